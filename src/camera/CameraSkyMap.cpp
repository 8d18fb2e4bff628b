#include "CameraSkyMap.h"

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Tavi {
  CameraSkyMap::CameraSkyMap(Camera *parent) : p_camera(parent) {
    p_camera->SetSkyMap(this);
  }

  CameraSkyMap::~CameraSkyMap() = default;

  bool CameraSkyMap::SetFocalPlane(double ux, double uy, double uz) {
    NaifStatus::CheckErrors();
    double look[3] = {ux, uy, uz};
    double unit[3];
    vhat_c(look, unit);
    // The look direction stands whether or not it meets a body.
    p_camera->Sensor::SetLookDirection(unit);
    NaifStatus::CheckErrors();
    return true;
  }

  bool CameraSkyMap::SetSky(double ra, double dec) {
    p_camera->Sensor::SetRightAscensionDeclination(ra, dec);
    double lookC[3];
    p_camera->Sensor::LookDirection(lookC);
    // The z direction belongs here as on the way out: a camera whose focal
    // plane faces -z would otherwise find every star at its mirror image.
    const double scale =
        p_camera->FocalLength() * p_camera->DistortionMap()->ZDirection() / lookC[2];
    p_focalPlaneX = lookC[0] * scale;
    p_focalPlaneY = lookC[1] * scale;
    return true;
  }
}
