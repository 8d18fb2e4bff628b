#include "EquatorialCylindricalShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Cube.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "SurfacePoint.h"
#include "Table.h"

namespace Tavi {
  namespace {
    const char *const StatisticsTable = "ShapeModelStatistics";
    const int MaximumRefinements = 100;

    bool isSpecialRadius(double radius) {
      return !(radius >= std::numeric_limits<double>::min());
    }

    //! Latitude and positive-east longitude (0 to 360) of a point, in degrees.
    void groundDegrees(const double point[3], double &latitude, double &longitude) {
      double radius = 0.0;
      reclat_c(point, &radius, &longitude, &latitude);
      latitude *= 180.0 / M_PI;
      longitude *= 180.0 / M_PI;
      if (longitude < 0.0) {
        longitude += 360.0;
      }
      if (longitude > 360.0) {
        longitude -= 360.0;
      }
    }

    /**
     * Where the ray meets the sphere of the radius: the first meeting, or,
     * for a ray that rises into the terrain, the second. The first, on its
     * way down, lies before it over lower ground; the second is the first
     * seen from a point beyond the sphere looking back along the ray.
     */
    SpiceBoolean sphereCrossing(const std::vector<double> &observer, const double unit[3],
                                double radius, bool rising, double point[3]) {
      SpiceBoolean hit = SPICEFALSE;
      if (!rising) {
        surfpt_c(observer.data(), unit, radius, radius, radius, point, &hit);
        return hit;
      }
      double beyond[3], back[3];
      vlcom_c(1.0, observer.data(), vnorm_c(observer.data()) + 2.0 * radius, unit, beyond);
      vminus_c(unit, back);
      surfpt_c(beyond, back, radius, radius, radius, point, &hit);
      return hit;
    }

    void alongRay(const std::vector<double> &observer, const double unit[3], double distance,
                  double point[3]) {
      for (int axis = 0; axis < 3; ++axis) {
        point[axis] = observer[axis] + distance * unit[axis];
      }
    }
  }

  //! A point on the ray: its distance from the body centre and the DEM radius under it.
  struct EquatorialCylindricalShape::RayPoint {
    double point[3];
    double distance;
    double demRadius;
  };

  EquatorialCylindricalShape::EquatorialCylindricalShape(Target *target, Pvl &pvl)
      : DemShape(target, pvl), m_minRadius(), m_maxRadius() {
    setName("EquatorialCylindricalShape");
    if (!demCube()->hasTable(StatisticsTable)) {
      throw IException(IException::UserError,
                       "The input cube references a ShapeModel that has not been updated for the "
                       "new ray tracing algorithm. All DEM files must now be padded at the poles "
                       "and contain a ShapeModelStatistics table defining their minimum and "
                       "maximum radii values. The polepad program should be used to prepare the "
                       "DEM before you can run this program. There is more information available "
                       "in the documentation of the polepad program.",
                       TAVI_FILEINFO);
    }
    Table table(StatisticsTable);
    demCube()->read(table);
    m_minRadius.reset(new Distance(double(table[0]["MinimumRadius"]), Distance::Kilometers));
    m_maxRadius.reset(new Distance(double(table[0]["MaximumRadius"]), Distance::Kilometers));
  }

  EquatorialCylindricalShape::~EquatorialCylindricalShape() {
  }

  double EquatorialCylindricalShape::radiusAt(const double point[3]) {
    double latitude = 0.0, longitude = 0.0;
    groundDegrees(point, latitude, longitude);
    return localRadius(Latitude(latitude, Angle::Degrees), Longitude(longitude, Angle::Degrees))
        .kilometers();
  }

  /*
   * Half a pixel of central angle in radians (a pixel is 1 / scale degrees),
   * narrowed by the cosine of the latitude where pixels shrink towards the
   * poles, but never below what it is half a pixel from a pole.
   */
  double EquatorialCylindricalShape::stepAngle(double latitudeDegrees) {
    const double scale = demScale();
    const double cmin = std::cos((90.0 - 1.0 / (2.0 * scale)) * M_PI / 180.0);
    return std::max(std::cos(latitudeDegrees * M_PI / 180.0), cmin) * M_PI / (360.0 * scale);
  }

  bool EquatorialCylindricalShape::missed() {
    setHasIntersection(false);
    return false;
  }

  bool EquatorialCylindricalShape::intersectSurface(std::vector<double> observerPos,
                                                    std::vector<double> lookDirection) {
    if (DemShape::intersectSurface(observerPos, lookDirection)) {
      setHasIntersection(true);
      return true;
    }
    requireThreeCoordinates(observerPos, "observer position");
    requireThreeCoordinates(lookDirection, "look direction");
    const double tolerance = 3e-8 * targetRadii()[0].kilometers();
    const double outerRadius = m_maxRadius->kilometers();
    double unit[3], towardCentre[3];
    vhat_c(lookDirection.data(), unit);
    vminus_c(observerPos.data(), towardCentre);
    const double angle = vsep_c(towardCentre, unit);
    // A ray that rises from outside the sphere points away from the body;
    // one that rises from inside it may still meet higher terrain ahead.
    if (angle > M_PI / 2.0 && !(vnorm_c(observerPos.data()) < outerRadius)) {
      return missed();
    }
    const double closest = vnorm_c(observerPos.data()) * std::cos(angle);
    double nearest[3];
    alongRay(observerPos, unit, closest, nearest);
    const double halfChord2 = outerRadius * outerRadius - vdot_c(nearest, nearest);
    if (halfChord2 < 0.0) {
      return missed();
    }
    const double halfChord = std::sqrt(halfChord2);
    // An observer inside the bounding sphere (a camera on the ground) sees
    // nothing behind it: the march starts where it stands, not where the ray
    // entered the sphere behind it, whose terrain would be taken as seen.
    double along = std::max(closest - halfChord, 0.0);
    const double exit = closest + halfChord;

    RayPoint above;
    alongRay(observerPos, unit, along, above.point);
    above.distance = vnorm_c(above.point);
    double latitude = 0.0, longitude = 0.0;
    groundDegrees(above.point, latitude, longitude);
    double fromCentre[3];
    vminus_c(above.point, fromCentre);
    double psi = vsep_c(fromCentre, unit);
    double delta = stepAngle(latitude);
    above.demRadius = radiusAt(above.point);
    if (isSpecialRadius(above.demRadius)) {
      return missed();
    }
    while (true) {
      psi += delta;
      const double step = std::sin(delta) * above.distance / std::sin(M_PI - psi);
      if (step < tolerance) {
        return missed();
      }
      along += step;
      RayPoint below;
      alongRay(observerPos, unit, along, below.point);
      below.distance = vnorm_c(below.point);
      below.demRadius = radiusAt(below.point);
      if (isSpecialRadius(below.demRadius)) {
        return missed();
      }
      if (below.demRadius > below.distance) {
        return refine(observerPos, unit, above, below, step, tolerance);
      }
      above = below;
      groundDegrees(above.point, latitude, longitude);
      delta = stepAngle(latitude);
      if (along > exit) {
        return missed();
      }
    }
  }

  /*
   * False position between a point above the surface and one below it, on
   * the ratio of each point's distance from the centre to the DEM radius
   * under it.
   */
  bool EquatorialCylindricalShape::refine(const std::vector<double> &observer,
                                          const double unit[3], RayPoint above, RayPoint below,
                                          double step, double tolerance) {
    double radius = 0.0;
    bool rising = false;
    bool found = false;
    for (int count = 0; !found; ++count) {
      if (count > MaximumRefinements - 1) {
        return missed();
      }
      const double t = (above.demRadius - above.distance) /
                       (below.distance * above.demRadius / below.demRadius - above.distance);
      RayPoint middle;
      for (int axis = 0; axis < 3; ++axis) {
        middle.point[axis] = above.point[axis] + t * step * unit[axis];
      }
      middle.distance = vnorm_c(middle.point);
      middle.demRadius = radiusAt(middle.point);
      if (isSpecialRadius(middle.demRadius)) {
        return missed();
      }
      const double error = middle.distance - middle.demRadius;
      if (error > tolerance) {
        above = middle;
        step = (1.0 - t) * step;
      }
      else if (error < -tolerance) {
        below = middle;
        step = t * step;
      }
      else {
        radius = middle.demRadius;
        // Moving away from the centre there.
        rising = vdot_c(middle.point, unit) > 0.0;
        found = true;
      }
    }
    setHasIntersection(true);
    NaifStatus::CheckErrors();
    double point[3];
    const SpiceBoolean hit = sphereCrossing(observer, unit, radius, rising, point);
    NaifStatus::CheckErrors();
    if (!hit) {
      return missed();
    }
    SurfacePoint surface;
    surface.FromNaifArray(point);
    setSurfacePoint(surface);
    return true;
  }
}
