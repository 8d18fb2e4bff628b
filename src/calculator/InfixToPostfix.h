#ifndef InfixToPostfix_h
#define InfixToPostfix_h

#include <QHash>
#include <QList>
#include <QStack>
#include <QStringList>
#include <QVector>
#include <QString>

#include "InfixOperator.h"

namespace Tavi {
  /**
   * Turns an equation in ordinary infix notation, such as 2 * sin(f1 / 3),
   * into the blank-separated postfix token list the stack calculators
   * evaluate without parsing, here 2 f1 3 / sin *. It owns the table of
   * operators and functions, normalises the text (separates tokens,
   * lower-cases, recognises negation, rewrites every function call into a
   * fully parenthesised form) and converts by operator precedence, raising
   * a user error for missing operands or operators, unbalanced parentheses
   * and wrong argument counts. What a token computes is for the calculators
   * to decide; subclasses add symbols through the two virtual lookups.
   *
   * formatFunctionCalls rewrites the arguments of the calls it meets by
   * calling itself on them, one nesting level deeper each time; the levels
   * are limited to MaximumCallNesting, so that no text, however long, can
   * exhaust the stack. Each level steps over the calls inside an argument
   * by a table of matching parentheses, so the rewriting of a text takes
   * time in proportion to its length.
   */
  class InfixToPostfix {
    public:
      //! The deepest nesting of function calls (and negations) an equation may have.
      static constexpr int MaximumCallNesting = 256;

      InfixToPostfix();
      virtual ~InfixToPostfix();

      QString convert(const QString &infix);
      QString tokenizeEquation(const QString &equation);
      QString formatFunctionCalls(QString equation);
      QString cleanSpaces(QString equation);

      //! Whether the text is a number for the shared conversion toDouble.
      static bool isNumber(const QString &text);

      virtual bool isKnownSymbol(QString representation);
      virtual InfixOperator *findOperator(QString representation);
      bool isFunction(QString representation);

    protected:
      void checkArgument(QString funcName, int argNum, QString argument);
      void addOperator(QString &postfix, const InfixOperator &op,
                       QStack<InfixOperator> &theStack);
      void closeParenthesis(QString &postfix, QStack<InfixOperator> &theStack);

      //! Appends an entry to the table, which takes it over.
      void appendEntry(InfixOperator *entry);
      //! The first entry of the table for the token, or null.
      InfixOperator *entryOf(const QString &representation) const;

    private:
      InfixToPostfix(const InfixToPostfix &) = delete;
      InfixToPostfix &operator=(const InfixToPostfix &) = delete;

      void initialize();
      void uninitialize();
      struct CallText;
      void formatCalls(const CallText &text, int begin, int end, int nesting, QString &result);
      void checkRange(const CallText &text, const QString &name, int argumentIndex, int begin,
                      int end);

      QList<InfixOperator *> m_operators;
      //! The first entry of m_operators for each input token, for constant-time lookups.
      QHash<QString, InfixOperator *> m_firstEntries;
  };
}

#endif
