#ifndef PolynomialUnivariate_h
#define PolynomialUnivariate_h

#include "Basis1VariableFunction.h"

namespace Tavi {
  /**
   * The polynomial c0 + c1 x + ... + cn x^n of a given degree n, with its
   * derivatives.
   */
  class PolynomialUnivariate : public Basis1VariableFunction {
    public:
      explicit PolynomialUnivariate(int degree);
      ~PolynomialUnivariate() override;

      void Expand(const std::vector<double> &vars) override;
      double DerivativeVar(double value) override;
      double DerivativeCoef(double value, int coefIndex) override;

    private:
      int p_degree;
  };
}

#endif
