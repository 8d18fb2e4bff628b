#ifndef FramingCamera_h
#define FramingCamera_h

#include <utility>

#include "Camera.h"
#include "iTime.h"

namespace Tavi {
  /**
   * The base of cameras that expose the whole frame at one time. The
   * instrument camera says when its shutter opens and closes.
   */
  class FramingCamera : public Camera {
    public:
      explicit FramingCamera(Cube &cube);

      int GetCameraType() const override;

      /**
       * Shutter open and close for a time and an exposure duration, in
       * ephemeris seconds. The base body gives (time, time + exposure), for
       * instrument cameras whose label times need nothing more.
       */
      virtual std::pair<iTime, iTime> ShutterOpenCloseTimes(double time,
                                                            double exposureDuration) = 0;
  };
}

#endif
