#ifndef CubeInfixToPostfix_h
#define CubeInfixToPostfix_h

#include "InfixToPostfix.h"

namespace Tavi {
  /**
   * The infix converter of equations over cubes: the base language with
   * file operands (f1, f2, ... for the input cubes, taken as constants
   * without arguments) and the one-argument functions of cube statistics
   * and camera quantities that the cube calculator understands.
   */
  class CubeInfixToPostfix : public InfixToPostfix {
    public:
      CubeInfixToPostfix();
      ~CubeInfixToPostfix() override;

      bool isKnownSymbol(QString representation) override;
      InfixOperator *findOperator(QString representation) override;

    private:
      void initialize();
      //! "f" followed by one or more decimal digits.
      static bool isFileOperand(const QString &representation);
  };
}

#endif
