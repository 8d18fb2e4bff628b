/*
 * Returns the cosine of incidence, such as 0.5 at 60 degrees, and 0 for unlit or unseen points.
 */
#include "Lambert.h"

#include "SurfaceAngles.h"

namespace Tavi {
  Lambert::Lambert(Pvl &pvl) : PhotoModel(pvl) {
  }


  double Lambert::SurfaceFunction(double, double incidence, double emission) {
    const SurfaceAngles angles(incidence, emission);
    return angles.litAndSeen() ? angles.mu0 : 0.0;
  }
}


extern "C" Tavi::PhotoModel *LambertPlugin(Tavi::Pvl &pvl) {
  return new Tavi::Lambert(pvl);
}
