/*
 * Evaluates a time-dependent cubic to get slant range from ground range, and inverts it with a
 * bracketed root search. Both conversions call ComputeA first, so the camera must already be at
 * the time of the pulse concerned. SetCoefficients fills the parallel tables that ComputeA
 * interpolates.
 */
#include "RadarSlantRangeMap.h"

#include <algorithm>
#include <cmath>

#include "Camera.h"
#include "IString.h"
#include "PvlKeyword.h"
#include "PvlSequence.h"
#include "iTime.h"

namespace Tavi {
  // Sample s lies at (s - 1) x resolution, so the search runs from a quarter width before the
  // image to a quarter width after it. For 1000 samples of 75 m that is -18825 m to 93675 m.
  RadarSlantRangeMap::RadarSlantRangeMap(Camera *parent, double groundRangeResolution)
      : CameraDistortionMap(parent, 1.0),
        m_initialMinGroundRange((-0.25 * parent->Samples() - 1.0) * groundRangeResolution),
        m_initialMaxGroundRange((1.25 * parent->Samples() - 1.0) * groundRangeResolution) {}

  double RadarSlantRangeMap::slantRange(double groundRange) const {
    return m_a0 + groundRange * (m_a1 + groundRange * (m_a2 + groundRange * m_a3));
  }

  bool RadarSlantRangeMap::SetFocalPlane(double dx, double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    ComputeA();
    const double slant = slantRange(dx);
    p_camera->SetFocalLength(slant);
    // The ground map multiplies by its range sigma to get metres back, so the range weight and
    // that sigma have to agree.
    p_undistortedFocalPlaneX = slant / m_rangeWeight;
    p_undistortedFocalPlaneY = 0.0;
    return true;
  }

  bool RadarSlantRangeMap::SetUndistortedFocalPlane(double ux, double uy) {
    p_undistortedFocalPlaneX = ux * m_rangeWeight;
    p_undistortedFocalPlaneY = uy * m_dopplerWeight;
    ComputeA();
    double groundRange = 0.0;
    if (!findGroundRange(p_undistortedFocalPlaneX, groundRange)) {
      return false;
    }
    p_focalPlaneX = groundRange;
    p_focalPlaneY = 0.0;
    return true;
  }

  void RadarSlantRangeMap::SetCoefficients(PvlKeyword &keyword) {
    PvlSequence rows;
    rows = keyword;
    // Element i of each table belongs to the same row. A second call appends, so its times must
    // follow the earlier ones.
    for (int i = 0; i < rows.Size(); i++) {
      const std::vector<QString> &row = rows[i];
      // The time's reader loads the leap seconds, which a stored-mode camera has not.
      m_time.push_back(iTime(row[0]).Et());
      m_a0Table.push_back(toDouble(row[1]));
      m_a1Table.push_back(toDouble(row[2]));
      m_a2Table.push_back(toDouble(row[3]));
      m_a3Table.push_back(toDouble(row[4]));
    }
  }

  void RadarSlantRangeMap::SetWeightFactors(double rangeWeight, double dopplerWeight) {
    m_rangeWeight = rangeWeight;
    m_dopplerWeight = dopplerWeight;
  }

  void RadarSlantRangeMap::ComputeA() {
    // Without rows the coefficients stay as they are.
    if (m_time.empty()) {
      return;
    }
    const double t = p_camera->time().Et();
    std::size_t i = 0;
    std::size_t j = 0;
    double w = 1.0;
    // Times outside the table take the first or last row unchanged, without extrapolation.
    if (t <= m_time.front()) {
      i = j = 0;
    }
    else if (t >= m_time.back()) {
      i = j = m_time.size() - 1;
    }
    else {
      // Here t is above the first time, so j is at least 1, and time i is strictly below t, which
      // keeps the divisor positive. With rows at 10 s and 20 s, t = 12.5 s gives w = 0.25: a
      // quarter of the later row and three quarters of the earlier.
      j = std::lower_bound(m_time.begin(), m_time.end(), t) - m_time.begin();
      i = j - 1;
      w = (t - m_time[i]) / (m_time[j] - m_time[i]);
    }
    m_a0 = w * m_a0Table[j] + (1.0 - w) * m_a0Table[i];
    m_a1 = w * m_a1Table[j] + (1.0 - w) * m_a1Table[i];
    m_a2 = w * m_a2Table[j] + (1.0 - w) * m_a2Table[i];
    m_a3 = w * m_a3Table[j] + (1.0 - w) * m_a3Table[i];
  }

  bool RadarSlantRangeMap::findGroundRange(double slant, double &groundRange) const {
    // Brent's method: inverse quadratic or secant steps while they stay
    // inside the bracket and shrink fast enough, bisection otherwise.
    const auto f = [&](double g) { return slant - slantRange(g); };
    double a = m_initialMinGroundRange;
    double b = m_initialMaxGroundRange;
    double fa = f(a);
    double fb = f(b);
    // Equal values, as a constant cubic gives, or equal signs bracket no root.
    if (fa == fb || (fa < 0.0 && fb < 0.0) || (fa > 0.0 && fb > 0.0)) {
      return false;
    }
    double c = b;
    double fc = fb;
    double d = 0.0;
    double e = 0.0;
    for (int iteration = 0; iteration < m_maxIterations; iteration++) {
      // The root must lie between b and c; when their signs agree, the previous point a takes the
      // place of c.
      if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
        c = a;
        fc = fa;
        d = b - a;
        e = d;
      }
      // Keeps the estimate with the smaller error in b, the one returned.
      if (std::fabs(fc) < std::fabs(fb)) {
        a = b;
        b = c;
        c = a;
        fa = fb;
        fb = fc;
        fc = fa;
      }
      const double tol1 = 6e-8 * std::fabs(b) + 0.5 * m_tolerance;
      const double xm = 0.5 * (c - b);
      if (std::fabs(xm) <= tol1 || fb == 0.0) {
        groundRange = b;
        return true;
      }
      if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
        const double s = fb / fa;
        double p = 0.0;
        double q = 0.0;
        // Two distinct points allow only a secant step; three allow the inverse quadratic one.
        if (a == c) {
          p = 2.0 * xm * s;
          q = 1.0 - s;
        }
        else {
          const double qa = fa / fc;
          const double r = fb / fc;
          p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
          q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
        }
        if (p > 0.0) {
          q = -q;
        }
        p = std::fabs(p);
        const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
        const double min2 = std::fabs(e * q);
        // The step p / q is taken only if it stays within three quarters of the way from b to c
        // and is under half the step before last.
        if (2.0 * p < std::min(min1, min2)) {
          e = d;
          d = p / q;
        }
        else {
          d = xm;
          e = d;
        }
      }
      else {
        d = xm;
        e = d;
      }
      a = b;
      fa = fb;
      // A step of at least tol1 towards c keeps the search from stalling beside the root.
      b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
      fb = f(b);
    }
    return false;
  }
}
