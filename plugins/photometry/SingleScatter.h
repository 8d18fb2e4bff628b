#ifndef SingleScatter_h
#define SingleScatter_h

#include "AtmosModel.h"

namespace Tavi {
  /**
   * A first-order atmosphere over a surface model: one Henyey-Greenstein
   * scattering of the sunlight on its way down and the direct paths in and
   * out. Its five results are the light the atmosphere scatters towards
   * the observer, the direct transmissions along the incidence and the
   * emission, the Hahg sum (the sky's illumination of the ground) and the
   * first Hahg table at the incidence (the diffuse part of the light
   * coming down). The tables are built on the first use and again whenever
   * Tau or Wha changed.
   */
  class SingleScatter : public AtmosModel {
    public:
      SingleScatter(Pvl &pvl, PhotoModel &pmodel);
      void AtmosphereFunction(double phase, double incidence, double emission) override;
  };
}

#endif
