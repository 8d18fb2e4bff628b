#ifndef CalculatorVariablePool_h
#define CalculatorVariablePool_h

#include <QString>
#include <QVector>

namespace Tavi {
  /**
   * Where the inline calculator finds the values of an equation's
   * variables while it evaluates: programs derive from it and answer for
   * the names they know. The base knows every name and has no value for any.
   */
  class CalculatorVariablePool {
    public:
      CalculatorVariablePool();
      // Virtual so that a pool deleted through this type is deleted whole.
      virtual ~CalculatorVariablePool();

      virtual bool exists(const QString &variable) const;
      virtual QVector<double> value(const QString &variable, const int &index = 0) const;
      virtual void add(const QString &key, QVector<double> &values);
  };
}

#endif
