/*
 * Holds the state shared by the shapes: the current surface point, its normal, and flags that say
 * whether each may be used. A derived class intersects a ray and records the hit, which drops the
 * old normal; a normal is then calculated, and the angle methods measure from it. If none was
 * calculated, the angle methods ask the derived class for its default one. The ellipsoid
 * intersection and the radial normal here work on the same state.
 */
#include "ShapeModel.h"

#include <cmath>

#include "IException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Spice.h"
#include "SurfacePoint.h"
#include "Target.h"

namespace Tavi {
  void ShapeModel::requireThreeCoordinates(const std::vector<double> &vector, const char *what) {
    if (vector.size() != 3) {
      throw IException(IException::ProgrammerError,
                       QString("The %1 handed to a shape model has [%2] coordinates instead of "
                               "three")
                           .arg(what)
                           .arg(vector.size()),
                       TAVI_FILEINFO);
    }
  }

  ShapeModel::ShapeModel() : ShapeModel(nullptr) {
  }

  // The target is borrowed and may be null; the methods that need its radii or resolution throw in
  // that case.
  ShapeModel::ShapeModel(Target *target)
      : m_hasEllipsoidIntersection(false),
        m_hasIntersection(false),
        m_hasNormal(false),
        m_normal(3, 0.0),
        m_surfacePoint(std::make_unique<SurfacePoint>()),
        m_target(target) {
  }

  ShapeModel::ShapeModel(Target *target, Pvl &) : ShapeModel(target) {
  }

  ShapeModel::~ShapeModel() = default;

  double ShapeModel::emissionAngle(const std::vector<double> &sB) {
    return angleFromNormalToward(sB);
  }

  double ShapeModel::incidenceAngle(const std::vector<double> &uB) {
    return angleFromNormalToward(uB);
  }

  double ShapeModel::angleFromNormalToward(const std::vector<double> &position) {
    // The default normal comes from the derived class. Once set, it stays in use for later angles
    // until the intersection changes or another normal is set.
    if (!m_hasNormal) {
      calculateDefaultNormal();
    }
    double toward[3];
    unitVectorToward(position, toward);
    return angleBetweenUnitVectors(m_normal.data(), toward);
  }

  // Only the two directions from the surface point matter here, so no normal has to be calculated
  // first.
  double ShapeModel::phaseAngle(const std::vector<double> &sB, const std::vector<double> &uB) {
    double towardSpacecraft[3];
    double towardSun[3];
    unitVectorToward(sB, towardSpacecraft);
    unitVectorToward(uB, towardSun);
    return angleBetweenUnitVectors(towardSpacecraft, towardSun);
  }

  double ShapeModel::angleBetweenUnitVectors(const double first[3], const double second[3]) {
    const double cosine = vdot_c(first, second);
    // Rounding can give parallel unit vectors a dot product such as 1.0000000000000002, for which
    // acos returns NaN; the two limits answer 0 and 180 degrees instead.
    if (cosine >= 1.0) {
      return 0.0;
    }
    if (cosine <= -1.0) {
      return 180.0;
    }
    return std::acos(cosine) * 180.0 / M_PI;
  }

  void ShapeModel::unitVectorToward(const std::vector<double> &position, double unit[3]) const {
    requireThreeCoordinates(position, "position");
    double point[3];
    m_surfacePoint->ToNaifArray(point);
    double difference[3];
    vsub_c(position.data(), point, difference);
    double length = 0.0;
    // A position equal to the surface point gives the zero vector, whose dot product is 0, so the
    // angle comes out as 90 degrees.
    unorm_c(difference, unit, &length);
  }

  QString ShapeModel::name() const {
    return m_name;
  }

  void ShapeModel::setName(const QString &name) {
    m_name = name;
  }

  bool ShapeModel::hasIntersection() {
    return m_hasIntersection;
  }

  bool ShapeModel::hasNormal() const {
    return m_hasNormal;
  }

  bool ShapeModel::hasEllipsoidIntersection() {
    return m_hasEllipsoidIntersection;
  }

  bool ShapeModel::hasValidTarget() const {
    return m_target != nullptr;
  }

  SurfacePoint *ShapeModel::surfaceIntersection() const {
    return m_surfacePoint.get();
  }

  void ShapeModel::setSurfacePoint(const SurfacePoint &surfacePoint) {
    *m_surfacePoint = surfacePoint;
    m_hasIntersection = true;
    m_hasNormal = false;
  }

  // Only the flags are cleared. The surface point keeps its old coordinates, so hasIntersection
  // must be checked before reading it.
  void ShapeModel::clearSurfacePoint() {
    m_hasIntersection = false;
    m_hasNormal = false;
    m_hasEllipsoidIntersection = false;
  }

  // The normal is dropped for either value, so setNormal has to come after this call.
  void ShapeModel::setHasIntersection(bool b) {
    m_hasIntersection = b;
    m_hasNormal = false;
  }

  void ShapeModel::setHasNormal(bool status) {
    m_hasNormal = status;
  }

  std::vector<double> ShapeModel::normal() {
    if (!m_hasNormal) {
      throw IException(IException::UnclassifiedError, "The local normal has not been computed.",
                       TAVI_FILEINFO);
    }
    return m_normal;
  }

  // The vector is stored as given, without scaling, while the angle methods expect unit length.
  void ShapeModel::setNormal(const std::vector<double> normal) {
    if (!m_hasIntersection) {
      throw IException(IException::UnclassifiedError,
                       "No intersection point in known.  A normal can not be set.",
                       TAVI_FILEINFO);
    }
    requireThreeCoordinates(normal, "normal");
    m_normal = normal;
    m_hasNormal = true;
  }

  void ShapeModel::setNormal(const double a, const double b, const double c) {
    setNormal(std::vector<double>{a, b, c});
  }

  std::vector<Distance> ShapeModel::targetRadii() const {
    if (!m_target) {
      throw IException(IException::ProgrammerError,
                       "Unable to find target radii for ShapeModel. Target is NULL. ",
                       TAVI_FILEINFO);
    }
    return m_target->radii();
  }

  double ShapeModel::resolution() {
    if (!m_target || !m_target->spice() || !m_hasIntersection) {
      throw IException(IException::ProgrammerError,
                       "No valid intersection point for computing resolution.", TAVI_FILEINFO);
    }
    return m_target->spice()->resolution();
  }

  void ShapeModel::targetRadiiKilometers(double radii[3]) const {
    // targetRadii is called here only for the exception it throws on a null target.
    if (!m_target) {
      targetRadii();
    }
    const std::vector<Distance> &distances = m_target->radii();
    for (int axis = 0; axis < 3; ++axis) {
      radii[axis] = distances[axis].kilometers();
    }
  }

  Target *ShapeModel::target() const {
    return m_target;
  }

  // Fallback for shapes without an array version: it builds two vectors per ray and lets the
  // virtual intersectSurface do the work.
  bool ShapeModel::intersectRay(const double observerPos[3], const double lookDirection[3]) {
    return intersectSurface(std::vector<double>(observerPos, observerPos + 3),
                            std::vector<double>(lookDirection, lookDirection + 3));
  }

  bool ShapeModel::intersectEllipsoid(const std::vector<double> observerPosRelativeToTarget,
                                      const std::vector<double> &observerLookVectorToTarget) {
    requireThreeCoordinates(observerPosRelativeToTarget, "observer position");
    requireThreeCoordinates(observerLookVectorToTarget, "look direction");
    // Clearing comes before the check for a pending toolkit error, so an exception from it leaves
    // no earlier intersection marked as current.
    clearSurfacePoint();
    NaifStatus::CheckErrors();
    return intersectEllipsoidRay(observerPosRelativeToTarget.data(),
                                 observerLookVectorToTarget.data());
  }

  bool ShapeModel::intersectEllipsoidRay(const double observerPos[3],
                                         const double lookDirection[3]) {
    // Derived classes can call this directly, so it clears the state itself; an exception for a
    // missing target then leaves no intersection marked.
    clearSurfacePoint();
    double radii[3];
    targetRadiiKilometers(radii);
    double point[3];
    SpiceBoolean found = SPICEFALSE;
    surfpt_c(observerPos, lookDirection, radii[0], radii[1], radii[2], point, &found);
    NaifStatus::CheckErrors();
    if (found) {
      m_surfacePoint->FromNaifArray(point);
      m_hasIntersection = true;
    }
    else {
      m_hasIntersection = false;
    }
    m_hasEllipsoidIntersection = m_hasIntersection;
    return m_hasIntersection;
  }

  // Scaling the point's own position to unit length gives the radial direction: (0, 3, 4) becomes
  // (0, 0.6, 0.8). On a sphere this is the true surface normal; on a flattened body the two differ
  // in general.
  void ShapeModel::calculateEllipsoidalSurfaceNormal() {
    if (!m_hasIntersection || !m_surfacePoint->Valid()) {
      throw IException(IException::ProgrammerError,
                       "A valid intersection must be defined before computing the surface normal",
                       TAVI_FILEINFO);
    }
    double point[3];
    m_surfacePoint->ToNaifArray(point);
    double length = 0.0;
    unorm_c(point, m_normal.data(), &length);
    m_hasNormal = true;
  }
}
