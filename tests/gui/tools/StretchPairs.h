#ifndef StretchPairs_h
#define StretchPairs_h

#include <utility>
#include <vector>

#include "Stretch.h"

namespace Tavi {
  namespace Testing {
    //! A stretch of the given (input, output) pairs, in their order.
    inline Stretch pairs(const std::vector<std::pair<double, double>> &list) {
      Stretch stretch;
      for (auto [input, output] : list) stretch.AddPair(input, output);
      return stretch;
    }
  }
}

#endif
