#ifndef RadialDistortionMap_h
#define RadialDistortionMap_h

#include "CameraDistortionMap.h"

namespace Tavi {
  /**
   * A distortion of one radial coefficient k1 (mm⁻²): the undistorted
   * position is the distorted one times 1 + k1 r², r the distorted radius.
   * The way back iterates on the distorted radius.
   */
  class RadialDistortionMap : public CameraDistortionMap {
    public:
      RadialDistortionMap(Camera *parent, double k1, double zDirection = 1.0);

      bool SetFocalPlane(double dx, double dy) override;
      //! False when the iteration has not settled within its passes.
      bool SetUndistortedFocalPlane(double ux, double uy) override;

    private:
      double p_k1;
  };
}

#endif
