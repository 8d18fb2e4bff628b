#include "FocalPlaneProjection.h"

#include <cmath>
#include <vector>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "NaifToolkit.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Tavi {
  namespace {
    void copyMatrix(const std::vector<double> &rows, double matrix[3][3]) {
      for (int k = 0; k < 9; k++) matrix[k / 3][k % 3] = rows[size_t(k)];
    }
  }

  FocalPlaneProjection::FocalPlaneProjection(Camera &camera) {
    copyMatrix(camera.bodyRotation()->Matrix(), m_toBody);
    copyMatrix(camera.instrumentRotation()->Matrix(), m_toCamera);
    mxv_c(m_toBody, camera.instrumentPosition()->Coordinate().data(), m_spacecraft);
    m_focalLength = camera.FocalLength() * camera.DistortionMap()->ZDirection();
  }

  bool FocalPlaneProjection::project(const double pointB[3], double lookJ[3], double lookC[3],
                                     double *x, double *y) const {
    const double lookB[3] = {pointB[0] - m_spacecraft[0], pointB[1] - m_spacecraft[1],
                             pointB[2] - m_spacecraft[2]};

    // A look of no number, from a spacecraft position of no number, sees
    // nothing; its zero unit vector would put the point on the limb.
    if (!std::isfinite(lookB[0]) || !std::isfinite(lookB[1]) || !std::isfinite(lookB[2])) {
      return false;
    }

    // Seen from the spacecraft, a point whose radius turns more than 90
    // degrees away from it lies behind the limb.
    double toSpacecraft[3];
    double unitToSpacecraft[3];
    double magnitude = 0.0;
    vminus_c(lookB, toSpacecraft);
    unorm_c(toSpacecraft, unitToSpacecraft, &magnitude);
    double radial[3];
    unorm_c(pointB, radial, &magnitude);
    const double cosine = vdot_c(radial, unitToSpacecraft);
    if (!(cosine > 1.0)) {
      if (cosine < -1.0 || std::fabs(std::acos(cosine) * 180.0 / M_PI) > 90.0) {
        return false;
      }
    }

    mtxv_c(m_toBody, lookB, lookJ);
    mxv_c(m_toCamera, lookJ, lookC);
    const double scale = m_focalLength / lookC[2];
    *x = lookC[0] * scale;
    *y = lookC[1] * scale;
    return true;
  }

  void FocalPlaneProjection::bodyToCamera(const double dlookB[3], double dlookC[3]) const {
    double dlookJ[3];
    mtxv_c(m_toBody, dlookB, dlookJ);
    mxv_c(m_toCamera, dlookJ, dlookC);
  }

  void FocalPlaneProjection::j2000ToCamera(const double dlookJ[3], double dlookC[3]) const {
    mxv_c(m_toCamera, dlookJ, dlookC);
  }

  void FocalPlaneProjection::focalPlaneDerivative(const double lookC[3], const double dlookC[3],
                                                  double *dx, double *dy) const {
    const double squared = lookC[2] * lookC[2];
    *dx = m_focalLength * ((lookC[2] * dlookC[0] - lookC[0] * dlookC[2]) / squared);
    *dy = m_focalLength * ((lookC[2] * dlookC[1] - lookC[1] * dlookC[2]) / squared);
  }
}
