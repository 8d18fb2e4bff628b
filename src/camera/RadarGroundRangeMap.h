#ifndef RadarGroundRangeMap_h
#define RadarGroundRangeMap_h

#include "CameraFocalPlaneMap.h"
#include "Radar.h"

namespace Tavi {
  /**
   * The focal-plane map of a radar camera: detector sample to ground range
   * in metres (focal-plane x; y is always 0) and back, through the ordinary
   * affine transforms of the instrument.
   *
   * setTransform writes those transforms into the process-wide NAIF kernel
   * pool, where the map reads them like any instrument kernel value; the
   * values stay there after the camera is gone, replacing any loaded from an
   * instrument kernel under the same names.
   */
  class RadarGroundRangeMap : public CameraFocalPlaneMap {
    public:
      RadarGroundRangeMap(Camera *parent, int naifIkCode);

      /**
       * Sets the instrument's transforms so that focal-plane x is
       * (sample - 1) x resolution, in metres. The sample count and the look
       * direction do not change them.
       */
      static void setTransform(int naifIkCode, double groundRangeResolution, int samples,
                               Radar::LookDirection lookDirection);
  };
}

#endif
