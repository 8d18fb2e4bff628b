/*
 * Computes brightness from both cosines; the lit-and-seen test keeps the denominator positive.
 * Incidence 60 and emission 0 give 0.5 / 1.5, about 0.333.
 */
#include "LommelSeeliger.h"

#include "SurfaceAngles.h"

namespace Tavi {
  LommelSeeliger::LommelSeeliger(Pvl &pvl) : PhotoModel(pvl) {
  }


  double LommelSeeliger::SurfaceFunction(double, double incidence, double emission) {
    const SurfaceAngles angles(incidence, emission);
    return angles.litAndSeen() ? angles.mu0 / (angles.mu0 + angles.mu) : 0.0;
  }
}


extern "C" Tavi::PhotoModel *LommelSeeligerPlugin(Tavi::Pvl &pvl) {
  return new Tavi::LommelSeeliger(pvl);
}
