/*
 * Fills the operator table for equations with free names and answers lookups from it, registering
 * an unknown token as a variable on the spot. A lookup can therefore change the table: it tries
 * the existing entries first and only then appends one, while isKnownSymbol also rules out numbers
 * in between.
 */
#include "InlineInfixToPostfix.h"

#include "IException.h"
#include "IString.h"
#include "InfixFunction.h"

namespace Tavi {
  InlineInfixToPostfix::InlineInfixToPostfix() {
    initialize();
  }

  InlineInfixToPostfix::~InlineInfixToPostfix() = default;

  void InlineInfixToPostfix::initialize() {
    appendEntry(new InfixOperator(1, "%"));
    // The second argument is the number of arguments the function takes; isVariable registers
    // names with 0.
    appendEntry(new InfixFunction("mod", 2));
    appendEntry(new InfixFunction("fmod", 2));
    for (const char *name : {"&", "and", "|", "or"}) {
      appendEntry(new InfixOperator(1, name));
    }
  }

  bool InlineInfixToPostfix::isScalar(const QString &scalar) {
    return isNumber(scalar);
  }

  bool InlineInfixToPostfix::isVariable(const QString &str) {
    if (str.isEmpty()) {
      return false;
    }
    m_variables.append(str);
    appendEntry(new InfixFunction(str, 0));
    return true;
  }

  bool InlineInfixToPostfix::exists(const QString &str) {
    return m_variables.contains(str, Qt::CaseInsensitive);
  }

  bool InlineInfixToPostfix::isKnownSymbol(QString representation) {
    if (representation.isEmpty()) {
      return false;
    }
    if (InfixToPostfix::isKnownSymbol(representation)) {
      return true;
    }
    if (isScalar(representation)) {
      // Numbers must be caught before isVariable, which would register "3.5" as a name.
      return false;
    }
    return isVariable(representation);
  }

  InfixOperator *InlineInfixToPostfix::findOperator(QString representation) {
    if (InfixOperator *entry = entryOf(representation)) {
      return entry;
    }
    if (isVariable(representation)) {
      // The entry isVariable has just appended answers this second lookup, so the recursion goes
      // one level deep.
      return findOperator(representation);
    }
    // Only the empty text comes here.
    try {
      InfixToPostfix::findOperator(representation);
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "The token '" + representation +
                           "' is not recognized as an operator, function or variable.",
                       TAVI_FILEINFO);
    }
    return nullptr;
  }
}
