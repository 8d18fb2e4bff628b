#ifndef InlineCalculator_h
#define InlineCalculator_h

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVector>

#include "Calculator.h"

namespace Tavi {
  class CalculatorVariablePool;
  class InlineCalculator;

  //! The floating-point remainder of a divided by b, with the sign of a (fmod).
  double floatModulusOperator(double a, double b);

  /**
   * One entry of the inline calculator's function table: a named action on
   * the calculator's stack. A compiled equation is the list of binders of
   * its postfix tokens, executed in order.
   */
  class FxBinder {
    public:
      explicit FxBinder(const QString &name);
      virtual ~FxBinder();

      virtual void dispatch() = 0;
      //! The argument a parameter binder hands over; here, the binder's name.
      virtual QVariant args();

      void execute() { dispatch(); }
      void operator()() { dispatch(); }
      QString name() const { return m_name; }

    private:
      QString m_name;
  };

  //! Calls a parameterless operation of the stack calculator.
  class VoidFx : public FxBinder {
    public:
      VoidFx(const QString &name, void (Calculator::*function)(), InlineCalculator *calculator);
      void dispatch() override;

    private:
      void (Calculator::*m_function)();
      InlineCalculator *m_calculator;
  };

  //! Calls a parameterless operation of the inline calculator.
  class InlineVoidFx : public FxBinder {
    public:
      InlineVoidFx(const QString &name, void (InlineCalculator::*function)(),
                   InlineCalculator *calculator);
      void dispatch() override;

    private:
      void (InlineCalculator::*m_function)();
      InlineCalculator *m_calculator;
  };

  //! Calls an operation of the inline calculator with args(), the binder's name.
  class ParameterFx : public FxBinder {
    public:
      ParameterFx(const QString &name, void (InlineCalculator::*function)(const QVariant &),
                  InlineCalculator *calculator);
      void dispatch() override;

    protected:
      void (InlineCalculator::*m_function)(const QVariant &);
      InlineCalculator *m_calculator;
  };

  /**
   * Evaluates an infix equation over named variables whose values a caller
   * gives at evaluation time through a CalculatorVariablePool. The equation
   * is compiled once: converted to postfix by InlineInfixToPostfix, and
   * every token bound to an entry of the function table, so that an
   * evaluation is a plain walk over bound functions acting on the stack.
   * Numbers and variable names join the table the first time they are met
   * and stay for the calculator's life, so later equations reuse them.
   *
   * The table owns its binders; the compiled list points into it. Pools
   * belong to the caller and must outlive the evaluation they serve.
   */
  class InlineCalculator : public Calculator {
    public:
      InlineCalculator();
      explicit InlineCalculator(const QString &equation);
      ~InlineCalculator() override;

      //! The number of compiled functions.
      int size() const;
      QString equation() const;
      bool compile(const QString &equation);
      QVector<double> evaluate(CalculatorVariablePool *variablePool);
      QVector<double> evaluate();

      virtual QString toPostfix(const QString &equation) const;

      bool isScalar(const QString &scalar);
      bool isVariable(const QString &str);

      // The operations the binders call.
      void scalar(const QVariant &scalar);
      void variable(const QVariant &variable);
      void floatModulus();
      void radians();
      void degrees();
      void pi();
      void eConstant();

      virtual bool orphanTokenHandler(const QString &token);

      void pushVariables(CalculatorVariablePool *variablePool);
      CalculatorVariablePool *variables();
      void popVariables();

      //! Takes the binder over, unless one of its name exists (then it stays the caller's).
      FxBinder *addFunction(FxBinder *function);
      FxBinder *find(const QString &fxname);
      bool fxExists(const QString &fxname) const;

    private:
      InlineCalculator(const InlineCalculator &) = delete;
      InlineCalculator &operator=(const InlineCalculator &) = delete;

      void initialize();
      void pushVariableValues(const QString &name);
      friend class InlineVariableFx;

      std::vector<FxBinder *> m_functions;
      std::map<QString, std::unique_ptr<FxBinder>> m_fxPool;
      QString m_equation;
      //! The stack of pools; the last is current.
      std::vector<CalculatorVariablePool *> m_variablePool;
  };
}

#endif
