#ifndef Generic_h
#define Generic_h

#include "PhotoModel.h"

namespace Tavi {
  /**
   * A Lambert surface with a linear phase term, mu0 (1 + B cos(phase)),
   * B from the keyword "B" (0.5 when absent) in [-1, 1]. Its name is none
   * of those whose hemispheric albedo the atmospheric tables know in closed
   * form, so its tables are integrated over the sky; averaged over the
   * azimuth its hemispheric albedo is 1 + 2 B cos(incidence) / 3.
   */
  class Generic : public PhotoModel {
    public:
      Generic(Pvl &pvl);
      void SetPhotoBh(double b) override;
      double SurfaceFunction(double phase, double incidence, double emission) override;
  };
}

#endif
