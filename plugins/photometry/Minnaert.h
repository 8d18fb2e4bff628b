#ifndef Minnaert_h
#define Minnaert_h

#include "PhotoModel.h"

namespace Tavi {
  /**
   * The Minnaert surface, mu0^K mu^(K - 1), its limb-darkening exponent K
   * from the keyword "K" (1, the Lambert surface, when absent); K must be
   * positive.
   */
  class Minnaert : public PhotoModel {
    public:
      Minnaert(Pvl &pvl);
      void SetPhotoK(double k) override;
      double SurfaceFunction(double phase, double incidence, double emission) override;
  };
}

#endif
