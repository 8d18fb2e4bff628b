#include "PolynomialUnivariate.h"

#include <cmath>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  PolynomialUnivariate::PolynomialUnivariate(int degree)
      : Basis1VariableFunction("PolynomialUnivariate", degree + 1), p_degree(degree) {
  }


  PolynomialUnivariate::~PolynomialUnivariate() = default;


  /** Terms 1, x, x², ..., each the previous one times x. */
  void PolynomialUnivariate::Expand(const std::vector<double> &vars) {
    double x = vars[0];
    double term = 1.0;
    p_terms.clear();
    p_terms.reserve(p_degree + 1);
    p_terms.push_back(term);
    for (int i = 1; i <= p_degree; i++) {
      term *= x;
      p_terms.push_back(term);
    }
  }


  double PolynomialUnivariate::DerivativeVar(double value) {
    double derivative = 0.0;
    for (int i = 1; i < p_numCoefs; i++) {
      derivative += p_coefs[i] * i * std::pow(value, i - 1);
    }
    return derivative;
  }


  /**
   * The index may equal the coefficient count (one past the last
   * coefficient): callers rely on getting x to that power.
   */
  double PolynomialUnivariate::DerivativeCoef(double value, int coefIndex) {
    if (coefIndex == 0) {
      return 1.0;
    }
    if (coefIndex > 0 && coefIndex <= p_numCoefs) {
      return std::pow(value, coefIndex);
    }
    QString msg = "Unable to evaluate the derivative of the univariate polynomial for the "
                  "given coefficient index [" + toString(coefIndex)
                  + "]. Index is negative or exceeds degree of polynomial ["
                  + toString(p_numCoefs) + "]";
    throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
  }
}
