#include "DemShape.h"

#include <cmath>
#include <limits>

#include "Cube.h"
#include "CubeManager.h"
#include "IException.h"
#include "Interpolator.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Portal.h"
#include "Projection.h"
#include "Pvl.h"
#include "SurfacePoint.h"
#include "UniqueIOCachingAlgorithm.h"

namespace Tavi {
  namespace {
    const int MaximumRounds = 100;
    //! Successive radius lookups of one intersection and of neighbouring pixels hit these chunks.
    const int RememberedReads = 5;

    QString elevationModelFile(Pvl &pvl) {
      const PvlGroup &kernels = pvl.findGroup("Kernels", Pvl::Traverse);
      if (kernels.hasKeyword("ElevationModel") && !kernels["ElevationModel"].isNull(0)) {
        return kernels["ElevationModel"][0];
      }
      if (kernels.hasKeyword("ShapeModel")) {
        return kernels["ShapeModel"][0];
      }
      return QString();
    }

    //! Planetocentric latitude (past the poles allowed) and positive-east longitude of a point.
    void groundOf(const double point[3], Latitude &lat, Longitude &lon) {
      const double latitude =
          std::atan2(point[2], std::sqrt(point[0] * point[0] + point[1] * point[1])) * 180.0 / M_PI;
      double longitude = std::atan2(point[1], point[0]) * 180.0 / M_PI;
      if (longitude < 0.0) {
        longitude += 360.0;
      }
      lat = Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole);
      lon = Longitude(longitude, Angle::Degrees);
    }
  }

  DemShape::DemShape()
      : ShapeModel(), m_demCube(nullptr), m_demProj(nullptr), m_pixPerDegree(0.0), m_portal(),
        m_interp() {
    setName("DemShape");
  }

  DemShape::DemShape(Target *target, Pvl &pvl)
      : ShapeModel(target, pvl), m_demCube(nullptr), m_demProj(nullptr), m_pixPerDegree(0.0),
        m_portal(), m_interp() {
    setName("DemShape");
    m_demCube = CubeManager::instance().OpenCube(elevationModelFile(pvl));
    m_demCube->addCachingAlgorithm(new UniqueIOCachingAlgorithm(RememberedReads));
    m_demProj = m_demCube->projection();
    m_interp.reset(new Interpolator(Interpolator::BiLinearKernel));
    m_portal.reset(new Portal(m_interp->Samples(), m_interp->Lines(), m_demCube->pixelType(),
                              m_interp->HotSample(), m_interp->HotLine()));
    const PvlGroup &mapping = m_demCube->label()->findGroup("Mapping", Pvl::Traverse);
    m_pixPerDegree = mapping["Scale"][0].toDouble();
  }

  DemShape::~DemShape() {
  }

  double DemShape::squaredTolerance() {
    const double tolerance = resolution() / 100.0;
    return tolerance * tolerance;
  }

  bool DemShape::intersectSurface(std::vector<double> observerPos,
                                  std::vector<double> lookDirection) {
    if (!intersectEllipsoid(observerPos, lookDirection)) {
      return false;
    }
    double tolerance2 = squaredTolerance();
    NaifStatus::CheckErrors();
    double point[3];
    surfaceIntersection()->ToNaifArray(point);
    for (int round = 0; round < MaximumRounds; ++round) {
      Latitude lat;
      Longitude lon;
      groundOf(point, lat, lon);
      const double radius = localRadius(lat, lon).kilometers();
      if (!(radius >= std::numeric_limits<double>::min())) {
        setHasIntersection(false);
        return false;
      }
      double next[3];
      SpiceBoolean found = SPICEFALSE;
      surfpt_c(observerPos.data(), lookDirection.data(), radius, radius, radius, next, &found);
      setHasIntersection(found);
      if (!found) {
        return false;
      }
      const double dx = point[0] - next[0], dy = point[1] - next[1], dz = point[2] - next[2];
      const double distance2 = (dx * dx + dy * dy + dz * dz) * 1000.0 * 1000.0;
      std::copy(next, next + 3, point);
      if (distance2 < tolerance2) {
        SurfacePoint surface;
        surface.FromNaifArray(point);
        setSurfacePoint(surface);
        tolerance2 = squaredTolerance();
        if (tolerance2 > distance2) {
          setHasIntersection(true);
          NaifStatus::CheckErrors();
          return true;
        }
      }
    }
    setHasIntersection(false);
    NaifStatus::CheckErrors();
    return false;
  }

  /*
   * A ground point the projection cannot place, or a special pixel under it,
   * gives an invalid radius. So does a position of no number (a ray of NaNs
   * gives one), which the projection may take and place nowhere: the
   * interpolation would read outside its window there.
   */
  Distance DemShape::localRadius(const Latitude &lat, const Longitude &lon) {
    if (!lat.isValid() || !lon.isValid()) {
      return Distance();
    }
    if (!m_demProj->SetUniversalGround(lat.degrees(), lon.degrees())) {
      return Distance();
    }
    const double sample = m_demProj->WorldX();
    const double line = m_demProj->WorldY();
    if (!std::isfinite(sample) || !std::isfinite(line)) {
      return Distance();
    }
    m_portal->SetPosition(sample, line, 1);
    m_demCube->read(*m_portal);
    return Distance(m_interp->Interpolate(sample, line, m_portal->DoubleData()), Distance::Meters);
  }

  double DemShape::demScale() {
    return m_pixPerDegree;
  }

  Cube *DemShape::demCube() {
    return m_demCube;
  }

  void DemShape::calculateDefaultNormal() {
    calculateEllipsoidalSurfaceNormal();
  }

  void DemShape::calculateSurfaceNormal() {
    calculateEllipsoidalSurfaceNormal();
  }

  /*
   * The four neighbours lie left, right, above and below the intersection
   * in the caller's order; the cross product of the two chords is turned to
   * point away from the body, whichever way the neighbours wind.
   */
  void DemShape::calculateLocalNormal(QVector<double *> cornerNeighborPoints) {
    if (cornerNeighborPoints.isEmpty()) {
      clearNormal();
      return;
    }
    double across[3], along[3], normal[3];
    vsub_c(cornerNeighborPoints[0], cornerNeighborPoints[1], across);
    vsub_c(cornerNeighborPoints[3], cornerNeighborPoints[2], along);
    ucrss_c(across, along, normal);
    if (vnorm_c(normal) == 0.0) {
      clearNormal();
      return;
    }
    double point[3], radial[3], length = 0.0;
    surfaceIntersection()->ToNaifArray(point);
    unorm_c(point, radial, &length);
    if (vdot_c(normal, radial) < 0.0) {
      const double outward[3] = {-normal[0], -normal[1], -normal[2]};
      setNormal(outward[0], outward[1], outward[2]);
      return;
    }
    setNormal(normal[0], normal[1], normal[2]);
  }

  //! A zero normal, not computed; without an intersection there is no normal to set.
  void DemShape::clearNormal() {
    if (hasIntersection()) {
      setNormal(0.0, 0.0, 0.0);
    }
    setHasNormal(false);
  }

  bool DemShape::isDEM() const {
    return true;
  }
}
