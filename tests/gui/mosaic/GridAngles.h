#ifndef GridAngles_h
#define GridAngles_h

#include "Angle.h"
#include "Latitude.h"
#include "Longitude.h"

namespace Tavi {
  namespace Testing {
    //! A latitude without radii that, like the grid tool's defaults, accepts values past the poles.
    inline Latitude lat(double degrees) {
      return Latitude(degrees, Angle::Degrees, Latitude::PermitPastPole);
    }

    //! A positive-east longitude of the 360 domain, as the grid tool holds them.
    inline Longitude lon(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }
  }
}

#endif
