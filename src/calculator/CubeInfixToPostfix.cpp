/*
 * Extends the base symbol table with the cube language. The base constructor has already filled
 * the table when initialize adds the function names here, and file operands join it on demand:
 * isKnownSymbol accepts their spelling, then findOperator creates the entry.
 */
#include "CubeInfixToPostfix.h"

#include "IException.h"
#include "InfixFunction.h"

namespace Tavi {
  CubeInfixToPostfix::CubeInfixToPostfix() {
    initialize();
  }

  CubeInfixToPostfix::~CubeInfixToPostfix() = default;

  void CubeInfixToPostfix::initialize() {
    for (const char *name : {"cubemin", "cubemax", "cubeavg", "cubestd", "pha", "ema", "ina",
                             "phal", "emal", "inal", "phac", "emac", "inac", "lat", "lon", "res",
                             "radius"}) {
      appendEntry(new InfixFunction(name, 1));
    }
  }

  bool CubeInfixToPostfix::isFileOperand(const QString &representation) {
    if (representation.size() < 2 || representation[0] != 'f') {
      return false;
    }
    for (int i = 1; i < representation.size(); i++) {
      if (representation[i] < '0' || representation[i] > '9') {
        return false;
      }
    }
    return true;
  }

  bool CubeInfixToPostfix::isKnownSymbol(QString representation) {
    return InfixToPostfix::isKnownSymbol(representation) || isFileOperand(representation);
  }

  InfixOperator *CubeInfixToPostfix::findOperator(QString representation) {
    if (InfixOperator *entry = entryOf(representation)) {
      return entry;
    }
    if (isFileOperand(representation)) {
      // The new entry stays in the table, which owns it, so a second f1 finds the same object
      // through entryOf above. With zero arguments, convert counts it as an operand.
      InfixOperator *operand = new InfixFunction(representation, 0);
      appendEntry(operand);
      return operand;
    }
    throw IException(IException::UserError,
                     "The operator '" + representation + "' is not recognized.", TAVI_FILEINFO);
  }
}
