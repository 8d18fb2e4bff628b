/*
 * Computes a Lambert brightness modulated by the cosine of the phase angle, with a coefficient
 * checked by the same setter at construction and later.
 */
#include "Generic.h"

#include <cmath>

#include "AlgorithmValue.h"
#include "IException.h"
#include "SurfaceAngles.h"

namespace Tavi {
  Generic::Generic(Pvl &pvl) : PhotoModel(pvl) {
    SetPhotoBh(algorithmValue(pvl, "PhotometricModel", "B", 0.5));
  }


  void Generic::SetPhotoBh(double b) {
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(b >= -1.0 && b <= 1.0)) {
      throw IException(IException::UserError,
                       "Invalid value of Generic phase coefficient b [" + toString(b, 14) + "]",
                       TAVI_FILEINFO);
    }
    p_photoBh = b;
  }


  double Generic::SurfaceFunction(double phase, double incidence, double emission) {
    const SurfaceAngles angles(incidence, emission);
    if (!angles.litAndSeen()) {
      return 0.0;
    }
    // With B 0.5, incidence 60 and phase 0 this is 0.5 * 1.5 = 0.75.
    return angles.mu0 * (1.0 + p_photoBh * std::cos(phase * 0.017453292519943295));
  }
}


extern "C" Tavi::PhotoModel *GenericPlugin(Tavi::Pvl &pvl) {
  return new Tavi::Generic(pvl);
}
