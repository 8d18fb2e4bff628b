/*
 * Holds one GSL generator from construction to destruction and draws indices from it; the seed is
 * set once, before the first draw.
 */
#include "SelectionRandom.h"

#include <ctime>

#include <gsl/gsl_rng.h>

namespace Tavi {
  SelectionRandom::SelectionRandom() : m_generator(gsl_rng_alloc(gsl_rng_taus)) {
    gsl_rng_set(m_generator, static_cast<unsigned long>(std::time(nullptr)));
  }


  SelectionRandom::~SelectionRandom() {
    gsl_rng_free(m_generator);
  }


  std::size_t SelectionRandom::below(std::size_t n) {
    return gsl_rng_uniform_int(m_generator, n);
  }
}
