#ifndef SelectionRandom_h
#define SelectionRandom_h

#include <cstddef>

#include <gsl/gsl_rng.h>

namespace Tavi {
  /**
   * The random draws of one elliptical reduction: GSL's taus generator,
   * seeded with the time in seconds when it is made and freed with it, so
   * that nothing random outlives the reduction. Two reductions begun in the
   * same second draw the same sequence.
   */
  class SelectionRandom {
    public:
      SelectionRandom();
      ~SelectionRandom();
      SelectionRandom(const SelectionRandom &) = delete;
      SelectionRandom &operator=(const SelectionRandom &) = delete;

      //! A whole number drawn uniformly from 0 to n - 1; n must be at least 1.
      std::size_t below(std::size_t n);

    private:
      gsl_rng *m_generator;
  };
}

#endif
