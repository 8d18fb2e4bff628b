#include "PolynomialBivariate.h"

namespace Tavi {
  PolynomialBivariate::PolynomialBivariate(int degree)
      : BasisFunction("PolynomialBivariate", 2, ((degree + 1) * (degree + 2)) / 2),
        p_degree(degree) {
  }


  PolynomialBivariate::~PolynomialBivariate() = default;


  /**
   * Builds the terms level by level: each level is the previous level times
   * x, followed by the previous level's last term times y.
   */
  void PolynomialBivariate::Expand(const std::vector<double> &vars) {
    double x = vars[0];
    double y = vars[1];

    p_terms.clear();
    p_terms.reserve(p_numCoefs);
    p_terms.push_back(1.0);

    size_t levelStart = 0;
    for (int level = 1; level <= p_degree; level++) {
      size_t levelEnd = p_terms.size();
      for (size_t i = levelStart; i < levelEnd; i++) {
        p_terms.push_back(p_terms[i] * x);
      }
      p_terms.push_back(p_terms[levelEnd - 1] * y);
      levelStart = levelEnd;
    }
  }
}
