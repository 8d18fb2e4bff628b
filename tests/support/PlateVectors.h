#ifndef PlateVectors_h
#define PlateVectors_h

#include "AbstractPlate.h"

namespace Tavi {
  namespace Testing {
    //! A three-element array of the plate code, body-fixed kilometres.
    inline NaifVector vector3(double x, double y, double z) {
      NaifVector v(3);
      v[0] = x;
      v[1] = y;
      v[2] = z;
      return v;
    }
  }
}

#endif
