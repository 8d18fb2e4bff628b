#ifndef LineScanCameraSkyMap_h
#define LineScanCameraSkyMap_h

#include <optional>

#include "CameraSkyMap.h"

namespace Tavi {
  /**
   * The sky map of a line-scan camera: a right ascension and declination
   * falls on the active detector line at one exposure time, which it finds
   * by false position over the image's time span, leaving the camera there.
   */
  class LineScanCameraSkyMap : public CameraSkyMap {
    public:
      explicit LineScanCameraSkyMap(Camera *parent);

      //! False when the direction is not seen during the image or the search does not settle.
      bool SetSky(double ra, double dec) override;

    private:
      //! Where the direction falls at a time.
      struct Sample {
        double et;
        double offset;
        double ux;
        double uy;
      };
      //! The direction's offset from the active line at a time, in detector lines.
      std::optional<Sample> sampleAt(double et, double ra, double dec);
  };
}

#endif
