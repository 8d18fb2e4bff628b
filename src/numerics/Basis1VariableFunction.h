#ifndef Basis1VariableFunction_h
#define Basis1VariableFunction_h

#include "BasisFunction.h"

namespace Tavi {
  /**
   * A basis function of one variable that also knows its derivatives, with
   * respect to the variable and with respect to each coefficient; the
   * navigation polynomial fits need both.
   */
  class Basis1VariableFunction : public BasisFunction {
    public:
      Basis1VariableFunction(const QString &name, int numCoefs);
      ~Basis1VariableFunction() override;

      /** The derivative of the function with respect to its variable. */
      virtual double DerivativeVar(double value) = 0;
      /** The derivative of the function with respect to one coefficient. */
      virtual double DerivativeCoef(double value, int coefIndex) = 0;
  };
}

#endif
