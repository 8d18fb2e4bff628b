/*
 * Intersects rays with the plane z = 0 through the body centre and measures angles there.
 * intersectSurface writes the hit into the surface point held by ShapeModel, and the angle methods
 * and localRadius read it back, so a ray must have hit first. The angles do not use the stored
 * normal; they pick a face of the plane from the sign of the position's z.
 */
#include "PlaneShape.h"

#include <cmath>

#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    //! The unit normal of the ring plane on the side of a position.
    void faceToward(double z, double normal[3]) {
      normal[0] = 0.0;
      normal[1] = 0.0;
      // A z of exactly 0 counts as the upper side, so a position in the plane still gets a unit
      // normal.
      normal[2] = z < 0.0 ? -1.0 : 1.0;
    }
  }

  PlaneShape::PlaneShape() : ShapeModel() {
    setName("Plane");
  }

  PlaneShape::PlaneShape(Target *target) : ShapeModel(target) {
    setName("Plane");
  }

  PlaneShape::PlaneShape(Target *target, Pvl &label) : ShapeModel(target, label) {
    setName("Plane");
  }

  bool PlaneShape::intersectSurface(std::vector<double> observerPos,
                                    std::vector<double> lookDirection) {
    requireThreeCoordinates(observerPos, "observer position");
    requireThreeCoordinates(lookDirection, "look direction");
    NaifStatus::CheckErrors();
    double normal[3];
    faceToward(observerPos[2], normal);
    SpicePlane plane;
    nvc2pl_c(normal, 0.0, &plane);
    SpiceInt count = 0;
    double point[3];
    inrypl_c(observerPos.data(), lookDirection.data(), &plane, &count, point);
    NaifStatus::CheckErrors();
    // The toolkit counts 0 for a ray that misses and -1 for one lying in the plane; both are
    // treated as no intersection.
    if (count != 1) {
      setHasIntersection(false);
      return false;
    }
    setHasIntersection(true);
    setNormal(0.0, 0.0, 1.0);
    SurfacePoint intersection;
    intersection.FromNaifArray(point);
    *surfaceIntersection() = intersection;
    return true;
  }

  void PlaneShape::calculateDefaultNormal() {
  }

  void PlaneShape::calculateLocalNormal(QVector<double *>) {
  }

  void PlaneShape::calculateSurfaceNormal() {
  }

  double PlaneShape::emissionAngle(const std::vector<double> &sB) {
    return angleFromFaceToward(sB);
  }

  double PlaneShape::incidenceAngle(const std::vector<double> &uB) {
    return angleFromFaceToward(uB);
  }

  // A position at z = -5 is compared with (0, 0, -1) and one at z = 5 with (0, 0, 1), so straight
  // below and straight above the point both give 0 degrees.
  double PlaneShape::angleFromFaceToward(const std::vector<double> &position) const {
    requireThreeCoordinates(position, "position");
    double normal[3];
    faceToward(position[2], normal);
    double toward[3];
    unitVectorToward(position, toward);
    return angleBetweenUnitVectors(normal, toward);
  }

  Distance PlaneShape::localRadius(const Latitude &, const Longitude &) {
    double point[3];
    surfaceIntersection()->ToNaifArray(point);
    return Distance(std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]),
                    Distance::Kilometers);
  }

  bool PlaneShape::isDEM() const {
    return false;
  }
}
