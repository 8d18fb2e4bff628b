#include "ProjectionRangeSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    // Fifteen sweeps narrow an interval by a factor of about 3e10; a search
    // still apart after that is taken as one that converges nowhere.
    const int MostSweeps = 14;

    bool anyNull(double first, double second, double third) {
      return first == Null || second == Null || third == Null;
    }
  }


  ProjectionRangeSearch::ProjectionRangeSearch(TProjection &projection)
      : m_projection(projection), m_minimumX(DBL_MAX), m_maximumX(-DBL_MAX),
        m_minimumY(DBL_MAX), m_maximumY(-DBL_MAX) {
  }


  void ProjectionRangeSearch::setSearchGround(double variable, double fixed,
                                              bool variableIsLatitude) {
    if (variable == Null || fixed == Null) {
      return;
    }
    if (variableIsLatitude) {
      m_projection.SetGround(variable, fixed);
    }
    else {
      m_projection.SetGround(fixed, variable);
    }
  }


  void ProjectionRangeSearch::findExtreme(double &low, double &high, double &lowX, double &lowY,
                                          double &highX, double &highY, double fixed,
                                          bool wantX, bool variableIsLatitude,
                                          bool findMinimum) {
    auto nothingFound = [&] {
      lowX = lowY = highX = highY = Null;
    };
    if (anyNull(low, high, fixed)) {
      nothingFound();
      return;
    }

    // Along a pole every longitude gives the same point.
    if (!variableIsLatitude && std::fabs(std::fabs(fixed) - 90.0) < DBL_EPSILON) {
      setSearchGround(low, fixed, variableIsLatitude);
      lowX = highX = m_projection.XCoord();
      lowY = highY = m_projection.YCoord();
      return;
    }

    const double step = (high - low) / 10.0;
    const double end = high + step / 2.0;
    // A step past the pole comes back to it. A step that no longer moves
    // (a collapsed interval, or the pole reached again) ends the sweep:
    // without that a line valid nowhere near the pole would be swept forever.
    auto nextSample = [&](double cur) {
      const double next = cur + step;
      return variableIsLatitude && next - 90.0 > DBL_EPSILON ? 90.0 : next;
    };

    double cur = low;
    setSearchGround(cur, fixed, variableIsLatitude);
    while (!m_projection.IsGood()) {
      const double next = nextSample(cur);
      if (end < cur || !(next > cur)) {
        nothingFound();
        return;
      }
      cur = next;
      setSearchGround(cur, fixed, variableIsLatitude);
    }

    // Each valid sample is judged when the next valid one is found, so that
    // the bracket reaches from the sample before the best to the one after it.
    // When no sample beats the first valid one the interval collapses onto
    // it, not onto low: where low has no point, its x and y would be those
    // of whatever point was set last.
    double best = searched(wantX);
    double previous = best;
    double beforeBorder = cur;
    double lastBorder = cur;
    double bracketLow = cur;
    double bracketHigh = cur;
    while (end >= cur) {
      if (variableIsLatitude && cur - 90.0 > DBL_EPSILON) {
        cur = 90.0;
      }
      const double next = cur + step;
      if (!(next > cur)) {
        break;
      }
      cur = next;
      setSearchGround(cur, fixed, variableIsLatitude);
      if (!m_projection.IsGood()) {
        continue;
      }
      const double value = searched(wantX);
      if (findMinimum ? best > previous : previous > best) {
        bracketLow = beforeBorder;
        bracketHigh = cur;
        best = previous;
      }
      beforeBorder = lastBorder;
      lastBorder = cur;
      previous = value;
    }

    low = bracketLow;
    if (bracketHigh <= high) {
      high = bracketHigh;
    }
    setSearchGround(low, fixed, variableIsLatitude);
    lowX = m_projection.XCoord();
    lowY = m_projection.YCoord();
    setSearchGround(high, fixed, variableIsLatitude);
    highX = m_projection.XCoord();
    highY = m_projection.YCoord();
  }


  void ProjectionRangeSearch::doSearch(double low, double high, double &extreme, double fixed,
                                       bool wantX, bool variableIsLatitude, bool findMinimum) {
    if (anyNull(low, high, fixed)) {
      return;
    }
    const double tolerance = m_projection.PixelResolution() * 0.5;
    double lowX = Null;
    double lowY = Null;
    double highX = Null;
    double highY = Null;
    int attempts = 0;
    bool converged = false;
    while (!converged && attempts <= MostSweeps) {
      findExtreme(low, high, lowX, lowY, highX, highY, fixed, wantX, variableIsLatitude,
                  findMinimum);
      const bool nothingValid = lowX == Null && lowY == Null && highX == Null && highY == Null;
      attempts = nothingValid ? MostSweeps + 1 : attempts + 1;
      converged = std::fabs(lowX - highX) <= tolerance && std::fabs(lowY - highY) <= tolerance;
    }

    if (attempts > MostSweeps) {
      (variableIsLatitude ? m_specialLatitudes : m_specialLongitudes).push_back(low);
    }

    const double lowValue = wantX ? lowX : lowY;
    const double highValue = wantX ? highX : highY;
    extreme = findMinimum ? std::min(highValue, lowValue) : std::max(highValue, lowValue);
  }


  void ProjectionRangeSearch::searchGroundRange() {
    clearSpecialCases();
    m_minimumX = m_minimumY = DBL_MAX;
    m_maximumX = m_maximumY = -DBL_MAX;

    searchEdges(true);
    searchEdges(false);

    // Lines where an edge search did not converge are searched across; the
    // longitudes include those recorded while the latitudes are searched.
    const std::vector<double> latitudes = m_specialLatitudes;
    for (double latitude : latitudes) {
      searchAlong({latitude, false});
    }
    const std::vector<double> longitudes = m_specialLongitudes;
    for (double longitude : longitudes) {
      searchAlong({longitude, true});
    }
    clearSpecialCases();
  }


  double ProjectionRangeSearch::minimumX() const {
    return m_minimumX;
  }


  double ProjectionRangeSearch::maximumX() const {
    return m_maximumX;
  }


  double ProjectionRangeSearch::minimumY() const {
    return m_minimumY;
  }


  double ProjectionRangeSearch::maximumY() const {
    return m_maximumY;
  }


  const std::vector<double> &ProjectionRangeSearch::specialLatitudeCases() const {
    return m_specialLatitudes;
  }


  const std::vector<double> &ProjectionRangeSearch::specialLongitudeCases() const {
    return m_specialLongitudes;
  }


  void ProjectionRangeSearch::searchEdges(bool findMinimum) {
    const EdgeLine edges[] = {{m_projection.MinimumLongitude(), true},
                              {m_projection.MaximumLongitude(), true},
                              {m_projection.MinimumLatitude(), false},
                              {m_projection.MaximumLatitude(), false}};
    // Meridians for x, meridians for y, then parallels for x, parallels for y.
    for (int parallels = 0; parallels < 2; parallels++) {
      for (bool wantX : {true, false}) {
        for (int e = 0; e < 2; e++) {
          const EdgeLine &line = edges[2 * parallels + e];
          double extreme = Null;
          doSearch(lowBorder(line.variableIsLatitude), highBorder(line.variableIsLatitude),
                   extreme, line.fixed, wantX, line.variableIsLatitude, findMinimum);
          widen(extreme, wantX, findMinimum);
        }
      }
    }
  }


  void ProjectionRangeSearch::searchAlong(const EdgeLine &line) {
    for (bool findMinimum : {true, false}) {
      for (bool wantX : {true, false}) {
        double extreme = Null;
        doSearch(lowBorder(line.variableIsLatitude), highBorder(line.variableIsLatitude),
                 extreme, line.fixed, wantX, line.variableIsLatitude, findMinimum);
        widen(extreme, wantX, findMinimum);
      }
    }
  }


  void ProjectionRangeSearch::widen(double value, bool wantX, bool findMinimum) {
    if (value == Null) {
      return;
    }
    double &minimum = wantX ? m_minimumX : m_minimumY;
    double &maximum = wantX ? m_maximumX : m_maximumY;
    if (findMinimum) {
      minimum = std::min(minimum, value);
    }
    else {
      maximum = std::max(maximum, value);
    }
  }


  double ProjectionRangeSearch::lowBorder(bool variableIsLatitude) const {
    return variableIsLatitude ? m_projection.MinimumLatitude() : m_projection.MinimumLongitude();
  }


  double ProjectionRangeSearch::highBorder(bool variableIsLatitude) const {
    return variableIsLatitude ? m_projection.MaximumLatitude() : m_projection.MaximumLongitude();
  }


  double ProjectionRangeSearch::searched(bool wantX) const {
    return wantX ? m_projection.XCoord() : m_projection.YCoord();
  }


  void ProjectionRangeSearch::clearSpecialCases() {
    m_specialLatitudes.clear();
    m_specialLongitudes.clear();
  }
}
