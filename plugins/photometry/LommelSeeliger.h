#ifndef LommelSeeliger_h
#define LommelSeeliger_h

#include "PhotoModel.h"

namespace Tavi {
  //! The Lommel-Seeliger surface of single scattering: mu0 / (mu0 + mu).
  class LommelSeeliger : public PhotoModel {
    public:
      LommelSeeliger(Pvl &pvl);
      double SurfaceFunction(double phase, double incidence, double emission) override;
  };
}

#endif
