#ifndef LunarLambert_h
#define LunarLambert_h

#include "PhotoModel.h"

namespace Tavi {
  /**
   * The lunar-Lambert surface, (1 - L) mu0 + 2 L mu0 / (mu0 + mu): a blend
   * of the Lambert and Lommel-Seeliger surfaces weighted by the keyword
   * "L" (1 when absent), which must lie in [0, 1].
   */
  class LunarLambert : public PhotoModel {
    public:
      LunarLambert(Pvl &pvl);
      void SetPhotoL(double l) override;
      double SurfaceFunction(double phase, double incidence, double emission) override;
  };
}

#endif
