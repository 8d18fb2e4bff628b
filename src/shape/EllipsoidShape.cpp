/*
 * Models a target's surface as its triaxial ellipsoid, leaving ray intersection and the default
 * and surface normals to the base class. The local normal and the local radius are worked out
 * here, both from the target's three radii in kilometres. An intersection has to succeed before
 * the local normal is asked for, because that normal is taken at the stored surface point.
 */
#include "EllipsoidShape.h"

#include <cmath>
#include <typeinfo>

#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "SurfacePoint.h"

namespace Tavi {
  EllipsoidShape::EllipsoidShape() : ShapeModel() {
    setName("Ellipsoid");
  }

  EllipsoidShape::EllipsoidShape(Target *target) : ShapeModel(target) {
    setName("Ellipsoid");
  }

  EllipsoidShape::EllipsoidShape(Target *target, Pvl &label) : ShapeModel(target, label) {
    setName("Ellipsoid");
  }

  bool EllipsoidShape::intersectSurface(std::vector<double> observerPos,
                                        std::vector<double> lookDirection) {
    return intersectEllipsoid(observerPos, lookDirection);
  }

  bool EllipsoidShape::intersectRay(const double observerPos[3], const double lookDirection[3]) {
    // The exact type is compared, so an object of a derived class fails the test although it
    // inherits this method, and takes the base path instead of the direct ellipsoid one.
    if (typeid(*this) != typeid(EllipsoidShape)) {
      return ShapeModel::intersectRay(observerPos, lookDirection);
    }
    // A failure left pending before the intersection is raised after it,
    // as the intersection does nothing while one is pending.
    return intersectEllipsoidRay(observerPos, lookDirection);
  }

  void EllipsoidShape::calculateDefaultNormal() {
    calculateEllipsoidalSurfaceNormal();
  }

  void EllipsoidShape::calculateSurfaceNormal() {
    calculateEllipsoidalSurfaceNormal();
  }

  void EllipsoidShape::calculateLocalNormal(QVector<double *>) {
    if (!surfaceIntersection()->Valid() || !hasIntersection()) {
      throw IException(IException::ProgrammerError,
                       "A valid intersection must be defined before computing the surface normal",
                       TAVI_FILEINFO);
    }
    double radii[3];
    targetRadiiKilometers(radii);
    double point[3];
    surfaceIntersection()->ToNaifArray(point);
    double unitNormal[3];
    // Raises a failure left by earlier toolkit calls, so that the check after the call reports
    // this one alone.
    NaifStatus::CheckErrors();
    surfnm_c(radii[0], radii[1], radii[2], point, unitNormal);
    NaifStatus::CheckErrors();
    setNormal(unitNormal[0], unitNormal[1], unitNormal[2]);
  }

  //! A latitude or longitude without a value gives an invalid radius, as an elevation model does.
  Distance EllipsoidShape::localRadius(const Latitude &lat, const Longitude &lon) {
    if (!lat.isValid() || !lon.isValid()) {
      return Distance();
    }
    double radii[3];
    targetRadiiKilometers(radii);
    const double a = radii[0];
    const double b = radii[1];
    const double c = radii[2];
    const double latitude = lat.radians();
    const double longitude = lon.radians();
    // Radius of the equatorial ellipse at this longitude. With a = 2 and b = 1, longitude 0 gives
    // 2 / 1 = 2 and longitude 90 gives 2 / 2 = 1.
    const double equatorial =
        a * b / std::sqrt(std::pow(b * std::cos(longitude), 2) + std::pow(a * std::sin(longitude), 2));
    // The same formula in the meridian plane, with the equatorial radius and c as the half axes:
    // latitude 0 gives back the equatorial radius, a pole gives c.
    const double radius = equatorial * c /
                          std::sqrt(std::pow(c * std::cos(latitude), 2) +
                                    std::pow(equatorial * std::sin(latitude), 2));
    return Distance(radius, Distance::Kilometers);
  }

  bool EllipsoidShape::isDEM() const {
    return false;
  }
}
