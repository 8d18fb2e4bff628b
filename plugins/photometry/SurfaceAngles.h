#ifndef SurfaceAngles_h
#define SurfaceAngles_h

#include <cmath>

namespace Tavi {
  /**
   * The cosines of the incidence and emission angles given in degrees,
   * and whether the point is lit and seen at all: a surface function is 0
   * where either angle reaches 90 degrees.
   */
  struct SurfaceAngles {
    SurfaceAngles(double incidence, double emission)
        : mu0(std::cos(incidence * 0.017453292519943295)),
          mu(std::cos(emission * 0.017453292519943295)),
          lit(std::fabs(incidence) < 90.0), seen(std::fabs(emission) < 90.0) {
    }

    //! Compared as angles: the cosine of 90 degrees is not quite 0.
    bool litAndSeen() const {
      return lit && seen;
    }

    double mu0;
    double mu;
    bool lit;
    bool seen;
  };
}

#endif
