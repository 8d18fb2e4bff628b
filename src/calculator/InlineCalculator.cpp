/*
 * Compiles an equation into a list of binders and evaluates it on the inherited operand stack.
 * compile turns the infix text into postfix tokens and finds or creates a binder for each;
 * evaluate executes them in that order and takes the one result left. The binders belong to
 * m_fxPool, while m_functions borrows them. Variables are fetched during evaluation from the pool
 * on top of m_variablePool, so one compiled equation can run against different pools.
 */
#include "InlineCalculator.h"

#include <cmath>

#include <QStringList>

#include "CalculatorVariablePool.h"
#include "IException.h"
#include "IString.h"
#include "InfixToPostfix.h"
#include "InlineInfixToPostfix.h"
#include "NaifToolkit.h"

namespace Tavi {
  // The result keeps the sign of a: -7 and 4 give -3. A zero b gives NaN.
  double floatModulusOperator(double a, double b) {
    return std::fmod(a, b);
  }

  FxBinder::FxBinder(const QString &name) : m_name(name) {
  }

  FxBinder::~FxBinder() = default;

  QVariant FxBinder::args() {
    return QVariant(m_name);
  }

  VoidFx::VoidFx(const QString &name, void (Calculator::*function)(),
                 InlineCalculator *calculator)
      : FxBinder(name), m_function(function), m_calculator(calculator) {
  }

  void VoidFx::dispatch() {
    (m_calculator->*m_function)();
  }

  InlineVoidFx::InlineVoidFx(const QString &name, void (InlineCalculator::*function)(),
                             InlineCalculator *calculator)
      : FxBinder(name), m_function(function), m_calculator(calculator) {
  }

  void InlineVoidFx::dispatch() {
    (m_calculator->*m_function)();
  }

  ParameterFx::ParameterFx(const QString &name,
                           void (InlineCalculator::*function)(const QVariant &),
                           InlineCalculator *calculator)
      : FxBinder(name), m_function(function), m_calculator(calculator) {
  }

  // Passes the name through a QVariant at each call; the two subclasses below override this to
  // skip that step.
  void ParameterFx::dispatch() {
    (m_calculator->*m_function)(args());
  }

  /**
   * The binder compile makes for a number: the scalar operation with the
   * text converted once, at compile time, rather than at every evaluation.
   */
  class InlineScalarFx : public ParameterFx {
    public:
      InlineScalarFx(const QString &name, InlineCalculator *calculator)
          : ParameterFx(name, &InlineCalculator::scalar, calculator), m_value(toDouble(name)) {
      }

      void dispatch() override {
        m_calculator->Push(m_value);
      }

    private:
      double m_value;
  };

  //! The binder compile makes for a variable: the variable operation by its name.
  class InlineVariableFx : public ParameterFx {
    public:
      InlineVariableFx(const QString &name, InlineCalculator *calculator)
          : ParameterFx(name, &InlineCalculator::variable, calculator), m_name(name) {
      }

      void dispatch() override {
        m_calculator->pushVariableValues(m_name);
      }

    private:
      QString m_name;
  };

  InlineCalculator::InlineCalculator() {
    initialize();
  }

  InlineCalculator::InlineCalculator(const QString &equation) {
    initialize();
    compile(equation);
  }

  // The list borrows its pointers from the pool, so it is emptied before the pool destroys the
  // binders.
  InlineCalculator::~InlineCalculator() {
    m_functions.clear();
    m_fxPool.clear();
  }

  // A binder's name must be spelt as the postfix token, since find matches the two, and must occur
  // once, since addFunction refuses a repeat. The binders hold this calculator's address, so they
  // work on its stack alone.
  void InlineCalculator::initialize() {
    struct StackOperation {
      const char *name;
      void (Calculator::*function)();
    };
    struct OwnOperation {
      const char *name;
      void (InlineCalculator::*function)();
    };
    // The table in the order it is made; "%", "fmod", "pi", "degs", "rads"
    // and "e" are this calculator's own, the rest the stack calculator's.
    const StackOperation before[] = {
        {"^", &Calculator::Exponent},
        {"/", &Calculator::Divide},
        {"*", &Calculator::Multiply},
        {"<<", &Calculator::LeftShift},
        {">>", &Calculator::RightShift},
        {"+", &Calculator::Add},
        {"-", &Calculator::Subtract},
        {">", &Calculator::GreaterThan},
        {"<", &Calculator::LessThan},
        {">=", &Calculator::GreaterThanOrEqual},
        {"<=", &Calculator::LessThanOrEqual},
        {"==", &Calculator::Equal},
        {"!=", &Calculator::NotEqual},
        {"&", &Calculator::And},
        {"and", &Calculator::And},
        {"|", &Calculator::Or},
        {"or", &Calculator::Or}};
    for (const StackOperation &operation : before) {
      addFunction(new VoidFx(operation.name, operation.function, this));
    }
    addFunction(new InlineVoidFx("%", &InlineCalculator::floatModulus, this));
    addFunction(new VoidFx("mod", &Calculator::Modulus, this));
    addFunction(new InlineVoidFx("fmod", &InlineCalculator::floatModulus, this));
    const StackOperation middle[] = {
        {"--", &Calculator::Negative},      {"neg", &Calculator::Negative},
        {"min", &Calculator::MinimumPixel}, {"max", &Calculator::MaximumPixel},
        {"abs", &Calculator::AbsoluteValue}, {"sqrt", &Calculator::SquareRoot},
        {"log", &Calculator::Log},          {"ln", &Calculator::Log},
        {"log10", &Calculator::Log10}};
    for (const StackOperation &operation : middle) {
      addFunction(new VoidFx(operation.name, operation.function, this));
    }
    addFunction(new InlineVoidFx("pi", &InlineCalculator::pi, this));
    const StackOperation trigonometry[] = {
        {"sin", &Calculator::Sine},       {"cos", &Calculator::Cosine},
        {"tan", &Calculator::Tangent},    {"sec", &Calculator::Secant},
        {"csc", &Calculator::Cosecant},   {"cot", &Calculator::Cotangent},
        {"asin", &Calculator::Arcsine},   {"acos", &Calculator::Arccosine},
        {"atan", &Calculator::Arctangent}, {"atan2", &Calculator::Arctangent2}};
    for (const StackOperation &operation : trigonometry) {
      addFunction(new VoidFx(operation.name, operation.function, this));
    }
    const OwnOperation after[] = {{"degs", &InlineCalculator::degrees},
                                  {"rads", &InlineCalculator::radians},
                                  {"e", &InlineCalculator::eConstant}};
    for (const OwnOperation &operation : after) {
      addFunction(new InlineVoidFx(operation.name, operation.function, this));
    }
  }

  int InlineCalculator::size() const {
    return int(m_functions.size());
  }

  QString InlineCalculator::equation() const {
    return m_equation;
  }

  QString InlineCalculator::toPostfix(const QString &equation) const {
    InlineInfixToPostfix converter;
    return converter.convert(equation);
  }

  bool InlineCalculator::compile(const QString &equation) {
    // The conversion comes first, so an equation it rejects leaves the earlier program and
    // m_equation as they were.
    const QString postfix = toPostfix(equation).simplified();
    Clear();
    m_equation = equation;
    // Just the order list is dropped. Binders made for earlier numbers and variables stay in the
    // pool, where find meets them again.
    m_functions.clear();
    const QStringList tokens = postfix.split(' ', Qt::KeepEmptyParts);
    for (const QString &token : tokens) {
      if (token.isEmpty()) {
        continue;
      }
      FxBinder *function = find(token);
      if (!function) {
        // A repeated token shares its binder: x*x lists the one for x twice. Numbers are pooled by
        // their text, so 2 and 2.0 get separate binders. Whether a variable exists is not checked
        // until evaluation.
        function = isScalar(token) ? addFunction(new InlineScalarFx(token, this))
                                   : addFunction(new InlineVariableFx(token, this));
      }
      m_functions.push_back(function);
    }
    return true;
  }

  QVector<double> InlineCalculator::evaluate() {
    // What an earlier evaluation left on the stack, when it failed or left
    // operands over, must not fail this one.
    Clear();
    for (FxBinder *function : m_functions) {
      function->execute();
    }
    // A complete equation leaves one entry. An empty program leaves none and throws here too.
    if (StackSize() != 1) {
      throw IException(IException::UnclassifiedError,
                       "Too many operands in the equation [" + m_equation + "].", TAVI_FILEINFO);
    }
    return Pop(true);
  }

  // The pool is on m_variablePool just for this call: the normal return and both handlers remove
  // it. The result is held in a local because popVariables clears the operand stack.
  QVector<double> InlineCalculator::evaluate(CalculatorVariablePool *variablePool) {
    pushVariables(variablePool);
    QVector<double> result;
    try {
      result = evaluate();
    }
    catch (IException &e) {
      popVariables();
      throw IException(e, IException::ProgrammerError, "Calculation with variable pool failed.",
                       TAVI_FILEINFO);
    }
    catch (...) {
      popVariables();
      throw;
    }
    popVariables();
    return result;
  }

  bool InlineCalculator::isScalar(const QString &scalar) {
    return !scalar.isEmpty() && InfixToPostfix::isNumber(scalar);
  }

  // Judges the text alone, without asking the binders or a variable pool. Empty text is neither
  // scalar nor variable.
  bool InlineCalculator::isVariable(const QString &str) {
    return !str.isEmpty() && !isScalar(str);
  }

  void InlineCalculator::scalar(const QVariant &scalar) {
    Push(toDouble(scalar.toString()));
  }

  void InlineCalculator::variable(const QVariant &variable) {
    pushVariableValues(variable.toString());
  }

  // The name is tested first, so that a missing variable raises a user error that names it.
  void InlineCalculator::pushVariableValues(const QString &name) {
    CalculatorVariablePool *pool = variables();
    if (!pool->exists(name)) {
      throw IException(IException::UserError,
                       "Could not find variable [" + name + "] in variable pool.", TAVI_FILEINFO);
    }
    Push(pool->value(name, 0));
  }

  void InlineCalculator::floatModulus() {
    // The right operand was pushed last and comes off first: 7 4 % gives 3, and swapping these two
    // lines would give 4.
    QVector<double> right = Pop();
    QVector<double> left = Pop();
    QVector<double> result;
    // The operation only reads its ranges; writing access would copy them.
    double *leftBegin = const_cast<double *>(left.constData());
    double *rightBegin = const_cast<double *>(right.constData());
    PerformOperation(result, leftBegin, leftBegin + left.size(), rightBegin,
                     rightBegin + right.size(), floatModulusOperator);
    Push(result);
  }

  // The value waits on the stack beneath the factor: 180 becomes pi.
  void InlineCalculator::radians() {
    // Multiplying each element by the factor, as Multiply does with a scalar.
    Push(rpd_c());
    Multiply();
  }

  void InlineCalculator::degrees() {
    Push(dpr_c());
    Multiply();
  }

  void InlineCalculator::pi() {
    Push(pi_c());
  }

  void InlineCalculator::eConstant() {
    Push(2.718281828459045);
  }

  bool InlineCalculator::orphanTokenHandler(const QString &) {
    return false;
  }

  // Pools stack up, and the latest one serves the lookups. The pointer is borrowed: popVariables
  // removes it without deleting the pool.
  void InlineCalculator::pushVariables(CalculatorVariablePool *variablePool) {
    m_variablePool.push_back(variablePool);
  }

  // Throws instead of returning null, so pushVariableValues can use the result unchecked. An
  // equation with variables ends here when evaluated without a pool.
  CalculatorVariablePool *InlineCalculator::variables() {
    if (m_variablePool.empty()) {
      throw IException(IException::ProgrammerError, "Request for nonexistent variable pool.",
                       TAVI_FILEINFO);
    }
    return m_variablePool.back();
  }

  void InlineCalculator::popVariables() {
    // The operands go together with the pool, so a result has to be popped before this call.
    Clear();
    if (!m_variablePool.empty()) {
      m_variablePool.pop_back();
    }
  }

  // The pool takes ownership and the caller gets a borrowed pointer. A name already present is
  // refused, because replacing it would destroy a binder that m_functions may still point to.
  FxBinder *InlineCalculator::addFunction(FxBinder *function) {
    const QString name = function->name();
    if (m_fxPool.count(name) > 0) {
      throw IException(IException::ProgrammerError,
                       "Function operator [" + name +
                           "] exists!  Cannot replace existing functions in the pool :-(",
                       TAVI_FILEINFO);
    }
    m_fxPool[name].reset(function);
    return function;
  }

  // Null tells compile that the token needs a new binder.
  FxBinder *InlineCalculator::find(const QString &fxname) {
    const auto found = m_fxPool.find(fxname);
    return found == m_fxPool.end() ? nullptr : found->second.get();
  }

  // Numbers and variables compiled so far count as well, since their binders share the pool.
  bool InlineCalculator::fxExists(const QString &fxname) const {
    return m_fxPool.count(fxname) > 0;
  }
}
