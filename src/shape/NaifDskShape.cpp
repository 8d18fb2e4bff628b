/*
 * Answers rays and ground positions from a triangular plate model and feeds the results into the
 * state kept by ShapeModel. A hit stores both the plate intercept and the surface point; the
 * normal follows in a separate step, from the plate or from the target's ellipsoid. A miss leaves
 * neither an intercept nor an intersection, so asking for a normal right after one throws. The
 * ellipsoid normal also needs a target, which only the constructor that takes one can supply.
 */
#include "NaifDskShape.h"

#include <algorithm>

#include "IException.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    //! The first non-null value of ElevationModel, else the first of ShapeModel.
    QString plateModelFile(Pvl &pvl) {
      const PvlGroup &kernels = pvl.findGroup("Kernels", Pvl::Traverse);
      if (kernels.hasKeyword("ElevationModel") && !kernels["ElevationModel"].isNull(0)) {
        return kernels["ElevationModel"][0];
      }
      // ShapeModel is read without a null check of its own, so the caller must know that one of
      // the two keywords has a value.
      return kernels["ShapeModel"][0];
    }

    NaifVector arrayOf(const std::vector<double> &vector) {
      NaifVector array(3);
      // Three elements are read whatever the vector's size, so the size has to be checked before
      // the call.
      std::copy(vector.begin(), vector.begin() + 3, &array[0]);
      return array;
    }
  }

  NaifDskShape::NaifDskShape() : ShapeModel(), m_model(), m_intercept() {
    setName("DSK");
  }

  NaifDskShape::NaifDskShape(Target *target, Pvl &pvl)
      : ShapeModel(target), m_model(), m_intercept() {
    setName("DSK");
    m_model = NaifDskPlateModel(plateModelFile(pvl));
  }

  NaifDskShape::NaifDskShape(const NaifDskPlateModel &model)
      : ShapeModel(), m_model(model), m_intercept() {
    setName("DSK");
  }

  NaifDskShape::~NaifDskShape() {
  }

  bool NaifDskShape::intersectSurface(std::vector<double> observerPos,
                                      std::vector<double> lookDirection) {
    requireThreeCoordinates(observerPos, "observer position");
    requireThreeCoordinates(lookDirection, "look direction");
    m_intercept.reset(m_model.intercept(arrayOf(observerPos), arrayOf(lookDirection)));
    // The plate model signals a miss with a null intercept. The reset has by then dropped the
    // previous hit, so intercept() gives null too.
    if (!m_intercept) {
      setHasIntersection(false);
      return false;
    }
    // This marks the intersection and drops the old normal, so a normal has to be calculated again
    // after each hit.
    setSurfacePoint(m_intercept->location());
    return true;
  }

  Distance NaifDskShape::localRadius(const Latitude &lat, const Longitude &lon) {
    const std::unique_ptr<SurfacePoint> point(m_model.point(lat, lon));
    if (!point || !point->Valid()) {
      return Distance();
    }
    return point->GetLocalRadius();
  }

  void NaifDskShape::setLocalNormalFromIntercept() {
    if (!hasIntersection() || !m_intercept) {
      throw IException(IException::ProgrammerError,
                       "Intercept point does not exist - cannot provide normal vector",
                       TAVI_FILEINFO);
    }
    const NaifVector normal = m_intercept->normal();
    setNormal(normal[0], normal[1], normal[2]);
  }

  // The neighbouring points are ignored: the plate that was hit already has a normal of its own.
  void NaifDskShape::calculateLocalNormal(QVector<double *>) {
    setLocalNormalFromIntercept();
  }

  void NaifDskShape::calculateSurfaceNormal() {
    const QVector<double> normal = ellipsoidNormal();
    setNormal(normal[0], normal[1], normal[2]);
  }

  // ShapeModel calls this when an angle is wanted and no normal is set, so without a prior
  // calculateLocalNormal the angles are measured from the ellipsoid's normal, not the plate's.
  void NaifDskShape::calculateDefaultNormal() {
    calculateSurfaceNormal();
  }

  //! The geometric normal of the target's ellipsoid at the intersection, not the radial direction.
  QVector<double> NaifDskShape::ellipsoidNormal() {
    if (!hasIntersection()) {
      throw IException(IException::ProgrammerError,
                       "An intersection must be defined before computing the surface normal.",
                       TAVI_FILEINFO);
    }
    if (!surfaceIntersection()->Valid()) {
      throw IException(IException::ProgrammerError,
                       "The surface point intersection must be valid to compute the surface normal.",
                       TAVI_FILEINFO);
    }
    if (!hasValidTarget()) {
      throw IException(IException::ProgrammerError,
                       "A valid target must be defined before computing the surface normal.",
                       TAVI_FILEINFO);
    }
    double point[3];
    surfaceIntersection()->ToNaifArray(point);
    double radii[3];
    targetRadiiKilometers(radii);
    QVector<double> normal(3);
    NaifStatus::CheckErrors();
    surfnm_c(radii[0], radii[1], radii[2], point, normal.data());
    NaifStatus::CheckErrors();
    return normal;
  }

  bool NaifDskShape::isDEM() const {
    return false;
  }

  const NaifDskPlateModel &NaifDskShape::model() const {
    return m_model;
  }

  // The shape keeps ownership. The pointer is null before the first hit and after a miss, and the
  // next intersectSurface call invalidates it.
  const Intercept *NaifDskShape::intercept() const {
    return m_intercept.get();
  }
}
