#ifndef MosaicMapping_h
#define MosaicMapping_h

#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace Testing {
    //! Meters per pixel: whole numbers keep every map edge exact.
    const double MosaicResolution = 1000.0;

    /**
     * The equirectangular map of the equalization fixtures, benchmark and
     * fuzz target: pixel (1, 1) of a cube placed at mosaic offset (ox, oy)
     * is mosaic pixel (ox + 1, oy + 1).
     */
    inline PvlGroup mosaicMapping(int ox, int oy, double resolution = MosaicResolution) {
      PvlGroup mapping("Mapping");
      auto add = [&mapping](const char *name, const QString &value) {
        mapping += PvlKeyword(name, value);
      };
      add("ProjectionName", "Equirectangular");
      add("EquatorialRadius", "3396190.0");
      add("PolarRadius", "3376200.0");
      add("LatitudeType", "Planetocentric");
      add("LongitudeDirection", "PositiveEast");
      add("LongitudeDomain", "360");
      add("CenterLongitude", "0.0");
      add("CenterLatitude", "0.0");
      add("MinimumLatitude", "-10.0");
      add("MaximumLatitude", "10.0");
      add("MinimumLongitude", "0.0");
      add("MaximumLongitude", "10.0");
      add("PixelResolution", toString(resolution, 14));
      add("UpperLeftCornerX", toString(ox * resolution, 14));
      add("UpperLeftCornerY", toString(-oy * resolution, 14));
      return mapping;
    }
  }
}

#endif
