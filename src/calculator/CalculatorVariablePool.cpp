/*
 * Gives the default answers of a variable pool: exists accepts every name, while value and add
 * throw a programmer error naming the variable, so a derived pool must override those it is to
 * support.
 */
#include "CalculatorVariablePool.h"

#include "IException.h"

namespace Tavi {
  CalculatorVariablePool::CalculatorVariablePool() = default;

  CalculatorVariablePool::~CalculatorVariablePool() = default;

  // A derived pool that overrides only value still reports names it does not know as existing.
  bool CalculatorVariablePool::exists(const QString &) const {
    return true;
  }

  QVector<double> CalculatorVariablePool::value(const QString &variable, const int &) const {
    throw IException(IException::ProgrammerError,
                     "No implementation in Calculator variable pool to provide  value for "
                     "variable [" + variable + "].",
                     TAVI_FILEINFO);
  }

  void CalculatorVariablePool::add(const QString &key, QVector<double> &) {
    throw IException(IException::ProgrammerError,
                     "No implementation in Calculator variable pool to add  value for variable [" +
                         key + "].",
                     TAVI_FILEINFO);
  }
}
