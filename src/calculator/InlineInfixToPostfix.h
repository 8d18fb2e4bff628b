#ifndef InlineInfixToPostfix_h
#define InlineInfixToPostfix_h

#include <QStringList>

#include "InfixToPostfix.h"

namespace Tavi {
  /**
   * The infix converter of equations over named variables, for the inline
   * calculator: the base language with the remainder, modulus and bitwise
   * operators, and one more rule: any token that is neither in the table
   * nor a number is a variable. A variable joins the table as a constant
   * without arguments the first time it is met, so it reaches the postfix
   * by name; whether it has a value is for the calculator to find out.
   */
  class InlineInfixToPostfix : public InfixToPostfix {
    public:
      InlineInfixToPostfix();
      ~InlineInfixToPostfix() override;

      bool isScalar(const QString &scalar);
      //! Registers any non-empty token as a variable; false for the empty text.
      bool isVariable(const QString &str);
      //! Whether the variable has been met, without regard to case.
      bool exists(const QString &str);

      bool isKnownSymbol(QString representation) override;
      InfixOperator *findOperator(QString representation) override;

    private:
      void initialize();

      //! The variables in the order they were met.
      QStringList m_variables;
  };
}

#endif
