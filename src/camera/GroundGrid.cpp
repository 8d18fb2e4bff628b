#include "GroundGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QStringList>

#include "Camera.h"
#include "IException.h"
#include "IString.h"
#include "Progress.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    template <typename AngleType>
    void orderLimits(AngleType &minimum, AngleType &maximum) {
      if (minimum.isValid() && maximum.isValid() && minimum > maximum) {
        std::swap(minimum, maximum);
      }
    }

    //! Lets walked latitudes pass a pole, as the walk adds its steps without a check.
    Latitude walkedLatitude(const Angle &angle) {
      return Latitude(angle, Latitude::PermitPastPole);
    }

    Latitude mappingLatitude(const PvlGroup &mapping, const char *name) {
      if (!mapping.hasKeyword(name)) {
        return Latitude();
      }
      return Latitude(toDouble(mapping[name][0]), mapping, Angle::Degrees);
    }

    Longitude mappingLongitude(const PvlGroup &mapping, const char *name) {
      if (!mapping.hasKeyword(name)) {
        return Longitude();
      }
      return Longitude(toDouble(mapping[name][0]), mapping, Angle::Degrees);
    }

    PvlGroup mappingOf(UniversalGroundMap *groundMap) {
      // The grid's limits and target come from the ground map; without one
      // there is nothing to draw with.
      if (!groundMap) {
        throw IException(IException::ProgrammerError, "A ground grid needs a ground map",
                         TAVI_FILEINFO);
      }
      if (groundMap->camera()) {
        Pvl basic;
        groundMap->camera()->BasicMapping(basic);
        return basic.findGroup("Mapping");
      }
      return groundMap->projection()->Mapping();
    }

    //! The boundary lines of a range: both ends, one line when they are equal.
    std::vector<Angle> boundaryValues(const Angle &minimum, const Angle &maximum) {
      if (maximum < minimum) {
        return {};
      }
      if (minimum == maximum) {
        return {minimum};
      }
      return {minimum, maximum};
    }

    bool positive(const Angle &angle) {
      return angle.isValid() && angle.radians() > 0.0;
    }

    QString incrementText(const Angle &angle) {
      return angle.isValid() ? angle.toString() : "no value";
    }
  }

  GroundGrid::GroundGrid(UniversalGroundMap *groundMap, bool splitLatLon, unsigned int width,
                         unsigned int height)
      : m_splitLatLon(splitLatLon), m_width(width), m_height(height), m_groundMap(groundMap) {
    // Bit positions are 32-bit numbers.
    if (std::uint64_t(width) * height > 0xFFFFFFFFull) {
      throw IException(IException::ProgrammerError,
                       "A ground grid holds fewer than 2^32 pixels, not [" + toString(width) +
                           "] by [" + toString(height) + "]",
                       TAVI_FILEINFO);
    }
    m_byteCount = std::uint64_t(std::ceil(width * height * 0.125) + 0.5);
    if (splitLatLon) {
      m_latGrid.assign(m_byteCount, 0);
      m_lonGrid.assign(m_byteCount, 0);
    }
    else {
      m_grid.assign(m_byteCount, 0);
    }

    m_mapping = mappingOf(groundMap);
    const double radius = std::max(toDouble(m_mapping["EquatorialRadius"][0]),
                                   toDouble(m_mapping["PolarRadius"][0]));
    m_minLat = mappingLatitude(m_mapping, "MinimumLatitude");
    m_maxLat = mappingLatitude(m_mapping, "MaximumLatitude");
    m_minLon = mappingLongitude(m_mapping, "MinimumLongitude");
    m_maxLon = mappingLongitude(m_mapping, "MaximumLongitude");
    orderLimits(m_minLon, m_maxLon);

    // Ten pixels at the best resolution make 10 * r / R radians, but the
    // step is taken as that many degrees: 57 times finer than ten pixels.
    // Grids drawn before rely on it, so it stays; walkLine bounds what it
    // costs on a line far longer than the image.
    const double resolution = groundMap->camera() ? groundMap->camera()->HighestImageResolution()
                                                  : groundMap->Resolution();
    m_defaultStep = 10.0 * resolution / radius;
    if (m_defaultStep < 0.0) {
      m_defaultStep = 10.0 / radius;
    }
  }

  GroundGrid::~GroundGrid() = default;

  void GroundGrid::SetGroundLimits(Latitude minLat, Longitude minLon, Latitude maxLat,
                                   Longitude maxLon) {
    if (minLat.isValid()) {
      m_minLat = minLat;
    }
    if (maxLat.isValid()) {
      m_maxLat = maxLat;
    }
    if (minLon.isValid()) {
      m_minLon = minLon;
    }
    if (maxLon.isValid()) {
      m_maxLon = maxLon;
    }
    orderLimits(m_minLat, m_maxLat);
    orderLimits(m_minLon, m_maxLon);
  }

  void GroundGrid::CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                              Progress *progress) {
    CreateGrid(baseLat, baseLon, latInc, lonInc, progress, Angle(), Angle());
  }

  void GroundGrid::CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                              Progress *progress, Angle latStep, Angle lonStep) {
    if (!m_groundMap) {
      throw IException(IException::ProgrammerError,
                       "GroundGrid::CreateGrid missing ground map or grid array", TAVI_FILEINFO);
    }
    // A grid line follows the one before it by the increment; without a
    // positive one the lines would never reach the last.
    if (!positive(latInc) || !positive(lonInc)) {
      throw IException(IException::UserError,
                       "Grid increments must be positive, not [" + incrementText(latInc) +
                           "] in latitude and [" + incrementText(lonInc) + "] in longitude",
                       TAVI_FILEINFO);
    }
    if (m_created) {
      std::fill(m_grid.begin(), m_grid.end(), 0);
      std::fill(m_latGrid.begin(), m_latGrid.end(), 0);
      std::fill(m_lonGrid.begin(), m_lonGrid.end(), 0);
    }
    requireLimits();
    m_created = true;

    const Latitude firstLat(baseLat - latInc * std::floor((baseLat - m_minLat) / latInc),
                            m_mapping);
    const Longitude firstLon(baseLon - lonInc * std::floor((baseLon - m_minLon) / lonInc));
    const Angle defaultStep(m_defaultStep, Angle::Degrees);
    if (!positive(latStep)) {
      latStep = defaultStep;
    }
    if (!positive(lonStep)) {
      lonStep = defaultStep;
    }
    const Latitude lastLat(firstLat + latInc * std::trunc((m_maxLat - firstLat) / latInc),
                           m_mapping);
    const Longitude lastLon(firstLon + lonInc * std::trunc((m_maxLon - firstLon) / lonInc));

    if (progress) {
      const double steps =
          (lastLat - firstLat) / latInc + 1 + (lastLon - firstLon) / lonInc + 1;
      if (steps <= 0) {
        throw IException(IException::ProgrammerError, "No gridlines would intersect the image",
                         TAVI_FILEINFO);
      }
      progress->SetMaximumSteps(int(steps + 0.5));
      progress->CheckStatus();
    }

    for (Angle lat = firstLat; lat <= lastLat + latInc / 2; lat = lat + latInc) {
      walkLine(lat, m_minLon, m_maxLon, latStep, true);
      if (progress) {
        progress->CheckStatus();
      }
    }
    for (Angle lon = firstLon; lon <= lastLon + lonInc / 2; lon = lon + lonInc) {
      walkLine(lon, m_minLat, m_maxLat, lonStep, false);
      if (progress) {
        progress->CheckStatus();
      }
    }
  }

  void GroundGrid::WalkBoundary() {
    const Angle step(m_defaultStep, Angle::Degrees);
    for (const Angle &lat : boundaryValues(m_minLat, m_maxLat)) {
      walkLine(lat, m_minLon, m_maxLon, step, true);
    }
    for (const Angle &lon : boundaryValues(m_minLon, m_maxLon)) {
      walkLine(lon, m_minLat, m_maxLat, step, false);
    }
  }

  void GroundGrid::requireLimits() const {
    QStringList missing;
    if (!m_minLat.isValid()) {
      missing << "MinimumLatitude";
    }
    if (!m_maxLat.isValid()) {
      missing << "MaximumLatitude";
    }
    if (!m_minLon.isValid()) {
      missing << "MinimumLongitude";
    }
    if (!m_maxLon.isValid()) {
      missing << "MaximumLongitude";
    }
    if (!missing.isEmpty()) {
      throw IException(IException::UnclassifiedError,
                       "Could not determine values for [" + missing.join(",") +
                           "], please specify them explicitly",
                       TAVI_FILEINFO);
    }
  }

  /**
   * One grid line takes at most ten steps for every pixel of the image's
   * width and height together: more than any line inside the image needs
   * at the default step, which takes some six steps a pixel. A line whose
   * ground range reaches far beyond the image, or a step too small for its
   * range, is walked in that many steps instead, so that its cost is bound
   * by the image size and not by the range.
   */
  double GroundGrid::mostStepsOfALine() const {
    return 10.0 * (double(m_width) + double(m_height));
  }

  Angle GroundGrid::boundedStep(const Angle &from, const Angle &to, const Angle &step) const {
    const double mostSteps = mostStepsOfALine();
    const double span = to.radians() - from.radians();
    if (mostSteps > 0.0 && span / step.radians() > mostSteps) {
      return Angle(span / mostSteps, Angle::Radians);
    }
    return step;
  }

  void GroundGrid::walkLine(const Angle &fixed, const Angle &from, const Angle &to,
                            const Angle &step, bool latitudeLine) {
    const Angle along = boundedStep(from, to, step);
    // Counted as well, since a step below the rounding of the value would not move it.
    const double mostPoints = mostStepsOfALine() + 1.0;
    bool previousMapped = false;
    unsigned int previousX = 0;
    unsigned int previousY = 0;
    double points = 0.0;
    for (Angle value = from; value <= to && points <= mostPoints; value = value + along) {
      unsigned int x = 0;
      unsigned int y = 0;
      const bool mapped = latitudeLine ? GetXY(walkedLatitude(fixed), Longitude(value), x, y)
                                       : GetXY(walkedLatitude(value), Longitude(fixed), x, y);
      if (mapped && previousMapped && (x != previousX || y != previousY)) {
        DrawLineOnGrid(previousX, previousY, x, y, latitudeLine);
      }
      previousMapped = mapped;
      previousX = x;
      previousY = y;
      points += 1.0;
    }
  }

  bool GroundGrid::PixelOnGrid(int x, int y, bool latGrid) {
    if (x < 0 || y < 0 || unsigned(x) >= m_width || unsigned(y) >= m_height) {
      return false;
    }
    return GetGridBit(unsigned(x), unsigned(y), latGrid);
  }

  bool GroundGrid::PixelOnGrid(int x, int y) {
    return PixelOnGrid(x, y, true);
  }

  bool GroundGrid::GetXY(Latitude lat, Longitude lon, unsigned int &x, unsigned int &y) {
    if (!m_groundMap || !m_groundMap->SetGround(lat, lon)) {
      return false;
    }
    if (m_groundMap->Sample() < 0.5 || m_groundMap->Line() < 0.5) {
      return false;
    }
    x = unsigned(int(m_groundMap->Sample() - 0.5));
    y = unsigned(int(m_groundMap->Line() - 0.5));
    return x < m_width && y < m_height;
  }

  std::vector<std::uint8_t> &GroundGrid::gridFor(bool latGrid) {
    if (m_splitLatLon) {
      return latGrid ? m_latGrid : m_lonGrid;
    }
    return m_grid;
  }

  // A pixel outside the image has no bit: its position would otherwise
  // alias a pixel of another line.
  bool GroundGrid::bitPosition(unsigned int x, unsigned int y, std::uint64_t &byte,
                               std::uint8_t &mask) const {
    if (x >= m_width || y >= m_height) {
      return false;
    }
    const std::uint32_t bit = x + y * m_width;
    byte = bit / 8;
    mask = std::uint8_t(1u << (bit % 8));
    return byte < m_byteCount;
  }

  void GroundGrid::SetGridBit(unsigned int x, unsigned int y, bool latGrid) {
    std::uint64_t byte = 0;
    std::uint8_t mask = 0;
    if (bitPosition(x, y, byte, mask)) {
      gridFor(latGrid)[byte] |= mask;
    }
  }

  bool GroundGrid::GetGridBit(unsigned int x, unsigned int y, bool latGrid) {
    std::uint64_t byte = 0;
    std::uint8_t mask = 0;
    return bitPosition(x, y, byte, mask) && (gridFor(latGrid)[byte] & mask) != 0;
  }

  void GroundGrid::DrawLineOnGrid(unsigned int x1, unsigned int y1, unsigned int x2,
                                  unsigned int y2, bool latGrid) {
    SetGridBit(x1, y1, latGrid);
    if (x1 == x2) {
      return;
    }
    const double slope = double(int(y2) - int(y1)) / double(int(x2) - int(x1));
    const double intercept = y1 - x1 * slope;
    const int step = x2 > x1 ? 1 : -1;
    unsigned int x = x1;
    do {
      x += step;
      const unsigned int y = unsigned(int(x * slope + intercept + 0.5));
      SetGridBit(x, y, latGrid);
    } while (x != x2);
  }
}
