/*
 * Blends two surface laws by a weight that the setter checks before storing it.
 */
#include "LunarLambert.h"

#include "AlgorithmValue.h"
#include "IException.h"
#include "SurfaceAngles.h"

namespace Tavi {
  LunarLambert::LunarLambert(Pvl &pvl) : PhotoModel(pvl) {
    SetPhotoL(algorithmValue(pvl, "PhotometricModel", "L", 1.0));
  }


  void LunarLambert::SetPhotoL(double l) {
    // Written negated so that NaN is rejected too.
    if (!(l >= 0.0 && l <= 1.0)) {
      throw IException(IException::UserError,
                       "Invalid value of Lunar-Lambert weight l [" + toString(l, 14) + "]",
                       TAVI_FILEINFO);
    }
    p_photoL = l;
  }


  double LunarLambert::SurfaceFunction(double, double incidence, double emission) {
    const SurfaceAngles angles(incidence, emission);
    if (!angles.litAndSeen()) {
      return 0.0;
    }
    // The factor 2 makes both laws 1 at vertical incidence and emission, so the blend is 1 there
    // for every weight.
    return (1.0 - p_photoL) * angles.mu0 +
           2.0 * p_photoL * angles.mu0 / (angles.mu0 + angles.mu);
  }
}


extern "C" Tavi::PhotoModel *LunarLambertPlugin(Tavi::Pvl &pvl) {
  return new Tavi::LunarLambert(pvl);
}
