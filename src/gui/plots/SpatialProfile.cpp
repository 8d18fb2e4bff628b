/*
 * Turns positions on one band of a cube into profile points, either along a line or as averages
 * across a rotated rectangle. Both profile methods read through value(), which refills one shared
 * portal, and take ground distances through project(), which moves the caller's ground map before
 * resultToSurfacePoint() reads it. The points and the reason a profile ended travel back together
 * in a Result, so a failed projection still delivers the points gathered before it.
 */
#include "SpatialProfile.h"

#include <cmath>

#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Portal.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "SurfacePoint.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    //! Pixel steps for a length: the nearest whole number, halves up.
    int steps(double length) {
      // A length of 2.5 gives 3 steps and 0.4 gives none, which the callers report as NoSteps.
      return static_cast<int>(std::floor(length + 0.5));
    }

    bool onGround(PlotCurve::Units units) {
      return units == PlotCurve::Meters || units == PlotCurve::Kilometers;
    }

    double distance(const SurfacePoint &from, const SurfacePoint &to, PlotCurve::Units units) {
      const Distance d = from.GetDistanceToPoint(to);
      return units == PlotCurve::Kilometers ? d.kilometers() : d.meters();
    }
  }

  SpatialProfile::SpatialProfile(Cube &cube, int band, Interpolator::interpType type)
      : m_cube(cube), m_band(band), m_interpolator(type) {
    // The portal takes its size and hot pixel from the interpolator, so value() can pass its
    // buffer straight to Interpolate(). Changing the interpolator later would need a new portal.
    m_portal.reset(new Portal(m_interpolator.Samples(), m_interpolator.Lines(),
                              cube.pixelType(), m_interpolator.HotSample(),
                              m_interpolator.HotLine()));
  }

  // Defined here, where Portal is a complete type; the header only declares it, and the unique_ptr
  // could not delete it there.
  SpatialProfile::~SpatialProfile() {
  }

  double SpatialProfile::value(double sample, double line) {
    m_portal->SetPosition(sample, line, m_band);
    m_cube.read(*m_portal);
    // Only the fraction places the value inside the window; taking it from
    // below keeps it right also where the window starts left of or above the
    // cube, where truncation towards zero would mirror it.
    const double s = sample - m_interpolator.Samples() / 2.0 + 1.0;
    // With a window two lines high, line -0.3 gives l = -0.3, whose floor is -1, so the fraction
    // is 0.7; truncation would give -0.3.
    const double l = line - m_interpolator.Lines() / 2.0 + 1.0;
    return m_interpolator.Interpolate(s - std::floor(s), l - std::floor(l),
                                      m_portal->DoubleData());
  }

  SpatialProfile::Result SpatialProfile::line(double s0, double l0, double s1, double l1,
                                              PlotCurve::Units xUnits,
                                              UniversalGroundMap *groundMap) {
    Result result;
    const int n = steps(std::sqrt((s0 - s1) * (s0 - s1) + (l0 - l1) * (l0 - l1)));

    SurfacePoint start;
    const bool ground = onGround(xUnits);
    // Checked before the step count, so a shape that is both too short and off the ground reports
    // StartNotProjected.
    if (ground && !project(groundMap, s0, l0, StartNotProjected, result, start)) return result;

    if (n <= 0) {
      result.outcome = NoSteps;
      return result;
    }

    // Both ends count, so n steps give n + 1 positions: from (10, 10) to (13, 14) the length is 5,
    // there are six positions, and i = 2 lies at (11.2, 11.6).
    for (int i = 0; i <= n; i++) {
      const double t = static_cast<double>(i) / n;
      const double s = s0 + (s1 - s0) * t;
      const double l = l0 + (l1 - l0) * t;
      const double dn = value(s, l);
      // Skipping comes before projecting, so a position without a valid value cannot end the
      // profile by failing to project.
      if (IsSpecial(dn)) continue;

      double x = i + 1;
      if (ground) {
        SurfacePoint point;
        if (!project(groundMap, s, l, PointNotProjected, result, point)) return result;
        x = distance(start, point, xUnits);
      }
      result.points.append(QPointF(x, dn));
    }
    return result;
  }

  SpatialProfile::Result SpatialProfile::rotatedRectangle(double s0, double l0, double s1,
                                                          double l1, double s3, double l3,
                                                          PlotCurve::Units xUnits,
                                                          UniversalGroundMap *groundMap) {
    Result result;
    const int n = steps(std::sqrt((s1 - s0) * (s1 - s0) + (l1 - l0) * (l1 - l0)));
    const int m = steps(std::sqrt((s3 - s0) * (s3 - s0) + (l3 - l0) * (l3 - l0)));

    SurfacePoint start;
    const bool ground = onGround(xUnits);
    // Distances run from the middle of the first edge, because each averaged row is placed on the
    // ground by its own middle.
    if (ground && !project(groundMap, (s0 + s1) / 2.0, (l0 + l1) / 2.0, StartNotProjected,
                           result, start)) {
      return result;
    }

    // Zoomed in far, an edge can be shorter than half a pixel; its step would
    // divide by zero, so such a rectangle has no profile at all.
    if (n <= 0 || m <= 0) {
      result.outcome = NoSteps;
      return result;
    }

    const double stepSample = (s1 - s0) / n;
    const double stepLine = (l1 - l0) / n;
    // Rows run parallel to the first edge and move towards the fourth corner. Corners (0, 0), (4,
    // 0) and (0, 2) give n = 4 and m = 2: three rows of five values each, with the middle row
    // centred on (2, 1).
    for (int j = 0; j <= m; j++) {
      const double startSample = s0 + (s3 - s0) * j / m;
      const double startLine = l0 + (l3 - l0) * j / m;

      Statistics along;
      for (int i = 0; i <= n; i++) {
        const double dn = value(startSample + i * stepSample, startLine + i * stepLine);
        if (!IsSpecial(dn)) along.AddData(dn);
      }
      const double average = along.Average();
      // The row's number stays unused, so later rows keep their place on the axis.
      if (IsSpecial(average)) continue;

      double x = j + 1;
      if (ground) {
        SurfacePoint point;
        if (!project(groundMap, startSample + (n / 2.0) * stepSample,
                     startLine + (n / 2.0) * stepLine, PointNotProjected, result, point)) {
          return result;
        }
        x = distance(start, point, xUnits);
      }
      result.points.append(QPointF(x, average));
    }
    return result;
  }

  bool SpatialProfile::project(UniversalGroundMap *groundMap, double sample, double line,
                               Outcome failure, Result &result, SurfacePoint &point) {
    // A missing ground map counts as a failed projection. On failure point is left untouched and
    // result keeps the position for the caller's message.
    if (!groundMap || !groundMap->SetImage(sample, line)) {
      result.outcome = failure;
      result.sample = sample;
      result.line = line;
      return false;
    }
    point = resultToSurfacePoint(groundMap);
    return true;
  }

  SurfacePoint SpatialProfile::resultToSurfacePoint(UniversalGroundMap *groundMap) {
    if (!groundMap) return SurfacePoint();

    Distance radius;
    // A camera gives its local radius as a Distance, a projection as a plain number taken as
    // meters. With neither, the radius stays default-constructed.
    if (groundMap->camera()) {
      radius = groundMap->camera()->LocalRadius();
    }
    else if (groundMap->projection()) {
      radius = Distance(groundMap->projection()->LocalRadius(), Distance::Meters);
    }
    return SurfacePoint(Latitude(groundMap->UniversalLatitude(), Angle::Degrees,
                                 Latitude::PermitPastPole),
                        Longitude(groundMap->UniversalLongitude(), Angle::Degrees), radius);
  }
}
