#ifndef Lambert_h
#define Lambert_h

#include "PhotoModel.h"

namespace Tavi {
  //! The Lambert surface: brightness proportional to the cosine of the incidence angle.
  class Lambert : public PhotoModel {
    public:
      Lambert(Pvl &pvl);
      double SurfaceFunction(double phase, double incidence, double emission) override;
  };
}

#endif
