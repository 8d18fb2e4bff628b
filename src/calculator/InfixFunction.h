#ifndef InfixFunction_h
#define InfixFunction_h

#include "InfixOperator.h"

namespace Tavi {
  //! A function of the table: its name is both tokens, and it takes argumentCount arguments.
  class InfixFunction : public InfixOperator {
    public:
      InfixFunction(const QString &name, int argCount)
          : InfixOperator(-1, name, name, true), argumentCount(argCount) {
      }

      int argumentCount;
  };
}

#endif
