#ifndef RadarSkyMap_h
#define RadarSkyMap_h

#include "CameraSkyMap.h"

namespace Tavi {
  //! The sky map of a radar camera: a radar image never maps to the sky.
  class RadarSkyMap : public CameraSkyMap {
    public:
      explicit RadarSkyMap(Camera *parent);

      bool SetFocalPlane(double ux, double uy, double uz) override;
      bool SetSky(double ra, double dec) override;
  };
}

#endif
