/*
 * Fixes the variable count at one for the functions derived from it.
 */
#include "Basis1VariableFunction.h"

namespace Tavi {
  Basis1VariableFunction::Basis1VariableFunction(const QString &name, int numCoefs)
      : BasisFunction(name, 1, numCoefs) {
  }


  Basis1VariableFunction::~Basis1VariableFunction() = default;
}
