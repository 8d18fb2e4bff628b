#ifndef MissionCameraOptics_h
#define MissionCameraOptics_h

#include <QString>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"

namespace Tavi {
  namespace Testing {
    /**
     * The optics of the mission camera of NavigationCube for the cameras a
     * test defines on its detector: focal length and pixel pitch, a
     * focal-plane map about the boresight pixel, and no distortion, facing
     * the kernel's z direction. Returns the focal-plane map, which the camera
     * owns, for the camera to place its active lines.
     */
    inline CameraFocalPlaneMap *makeMissionOptics(Camera &camera) {
      camera.SetFocalLength();
      camera.SetPixelPitch();
      const QString ins = "INS" + QString::number(camera.naifIkCode());
      auto *focalPlane = new CameraFocalPlaneMap(&camera, camera.naifIkCode());
      focalPlane->SetDetectorOrigin(camera.getDouble(ins + "_BORESIGHT_SAMPLE"),
                                    camera.getDouble(ins + "_BORESIGHT_LINE"));
      new CameraDistortionMap(&camera, camera.getDouble(ins + "_ZDIRECTION"));
      return focalPlane;
    }
  }
}

#endif
