#ifndef InfixOperator_h
#define InfixOperator_h

#include <QString>

namespace Tavi {
  /**
   * One entry of the operator table of the infix converters: the token as
   * the tokenised equation spells it, the token written to the postfix, and
   * the precedence the conversion compares (-1 for parentheses, the comma
   * and every function, which wait on the stack for their call's closing
   * parenthesis).
   */
  class InfixOperator {
    public:
      InfixOperator() : precedence(0), isFunction(false) {}
      InfixOperator(int prec, const QString &inString, const QString &outString = QString(),
                    bool isFunc = false)
          : precedence(prec), inputString(inString),
            outputString(outString.isNull() ? inString : outString), isFunction(isFunc) {
      }
      // The table deletes its functions through this type.
      virtual ~InfixOperator() = default;
      InfixOperator(const InfixOperator &) = default;
      InfixOperator &operator=(const InfixOperator &) = default;

      int precedence;
      QString inputString;
      QString outputString;
      bool isFunction;
  };
}

#endif
