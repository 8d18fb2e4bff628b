#ifndef FramerCamera_h
#define FramerCamera_h

#include "FramingCamera.h"

namespace Tavi {
  /**
   * The framing camera FRAMER of the test satellite TESTSAT: one square
   * detector exposed at once, its optics described by the instrument
   * kernel (focal length, pixel pitch, the detector-to-focal-plane
   * transforms, the boresight pixel, one radial distortion coefficient and
   * the direction the focal plane faces).
   *
   * The label's Instrument group gives StartTime (UTC) and
   * ExposureDuration (milliseconds), and for summed or cut images
   * optionally Summing and the detector's FirstSample and FirstLine; the
   * image is taken at the middle of the exposure.
   */
  class FramerCamera : public FramingCamera {
    public:
      explicit FramerCamera(Cube &cube);

      std::pair<iTime, iTime> ShutterOpenCloseTimes(double time,
                                                    double exposureDuration) override;

      int CkFrameId() const override;
      int CkReferenceId() const override;
      int SpkReferenceId() const override;

    private:
      double instrumentValue(const char *name);
      void makeMaps(const PvlGroup &instrument);
  };
}

#endif
