#ifndef PolynomialBivariate_h
#define PolynomialBivariate_h

#include "BasisFunction.h"

namespace Tavi {
  /**
   * The full polynomial in x and y of a given total degree. Its terms are
   * ordered by total degree and, within one degree, by descending power of
   * x: 1, x, y, x², xy, y², ...
   */
  class PolynomialBivariate : public BasisFunction {
    public:
      explicit PolynomialBivariate(int degree);
      ~PolynomialBivariate() override;

      void Expand(const std::vector<double> &vars) override;

    private:
      int p_degree;
  };
}

#endif
