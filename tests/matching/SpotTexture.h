#ifndef SpotTexture_h
#define SpotTexture_h

#include <cmath>

namespace Tavi {
  namespace Testing {
    /**
     * A smooth texture of a few bright and dark spots, defined everywhere, so
     * that a chip of it can be taken at any fractional offset.
     */
    inline double spotTexture(double x, double y) {
      const double spots[][4] = {{3, 2, 90, 2.2},  {-4, 5, 60, 1.8}, {6, -5, -70, 2.5},
                                 {-6, -3, 80, 2.0}, {0, 0, 50, 3.0},  {9, 7, -40, 2.4},
                                 {-9, 9, 70, 2.6},  {12, -8, 55, 2.1}, {-13, -11, 65, 2.3}};
      double value = 100.0;
      for (const auto &spot : spots) {
        const double dx = x - spot[0];
        const double dy = y - spot[1];
        value += spot[2] * std::exp(-(dx * dx + dy * dy) / (2 * spot[3] * spot[3]));
      }
      return value;
    }
  }
}

#endif
