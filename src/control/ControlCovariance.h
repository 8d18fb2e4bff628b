#ifndef ControlCovariance_h
#define ControlCovariance_h

#include <array>

#include "SurfacePoint.h"

namespace Tavi {
  /**
   * Network files keep a point's symmetric 3x3 rectangular covariance as its
   * six upper-triangle values in the order (0,0), (0,1), (0,2), (1,1),
   * (1,2), (2,2); these turn them into the surface point's matrix and back.
   */
  namespace ControlCovariance {
    //! The matrix of the first six values, which the caller makes sure exist.
    inline SurfacePoint::CovarianceMatrix fromUpperTriangle(const double *values) {
      SurfacePoint::CovarianceMatrix matrix(3);
      matrix(0, 0) = values[0];
      matrix(0, 1) = values[1];
      matrix(0, 2) = values[2];
      matrix(1, 1) = values[3];
      matrix(1, 2) = values[4];
      matrix(2, 2) = values[5];
      return matrix;
    }

    inline std::array<double, 6> upperTriangle(const SurfacePoint::CovarianceMatrix &matrix) {
      return {matrix(0, 0), matrix(0, 1), matrix(0, 2), matrix(1, 1), matrix(1, 2), matrix(2, 2)};
    }
  }
}

#endif
