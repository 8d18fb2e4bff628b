#ifndef Nearest_h
#define Nearest_h

#include "Reduce.h"

namespace Tavi {
  /**
   * Reduction that gives each output pixel the input pixel whose area holds
   * the output pixel's upper left corner: fast, and keeps the input's values.
   */
  class Nearest : public Reduce {
    public:
      Nearest(Cube *inCube, const double sampleScale, const double lineScale);

      //! Fills the next output line.
      void operator()(Buffer &out) const;
  };
}

#endif
