/*
 * Raises the two cosines to powers set by one checked exponent, returning 0 for unlit or unseen
 * points.
 */
#include "Minnaert.h"

#include <cmath>

#include "AlgorithmValue.h"
#include "IException.h"
#include "SurfaceAngles.h"

namespace Tavi {
  Minnaert::Minnaert(Pvl &pvl) : PhotoModel(pvl) {
    SetPhotoK(algorithmValue(pvl, "PhotometricModel", "K", 1.0));
  }


  void Minnaert::SetPhotoK(double k) {
    // NaN fails this test as well as zero and negatives.
    if (!(k > 0.0)) {
      throw IException(IException::UserError,
                       "Invalid value of Minnaert k [" + toString(k, 14) + "]", TAVI_FILEINFO);
    }
    p_photoK = k;
  }


  double Minnaert::SurfaceFunction(double, double incidence, double emission) {
    const SurfaceAngles angles(incidence, emission);
    if (!angles.litAndSeen()) {
      return 0.0;
    }
    // For K below 1 the second exponent is negative, so brightness grows as mu falls; the guard
    // above keeps mu from reaching 0.
    return std::pow(angles.mu0, p_photoK) * std::pow(angles.mu, p_photoK - 1.0);
  }
}


extern "C" Tavi::PhotoModel *MinnaertPlugin(Tavi::Pvl &pvl) {
  return new Tavi::Minnaert(pvl);
}
