/*
 * Runs equations through a calculator that turns infix text into postfix tokens and evaluates them
 * over vectors, taking variable values from a pool. The table of equations goes through
 * evaluated(), which makes a fresh calculator for each, so no case can depend on another. The
 * other tests keep one calculator across several compiles and evaluations to check what persists:
 * its table of functions, its operand stack and its stack of pools. A pool is passed by address,
 * either to evaluate() for one call or to pushVariables() until it is popped, so it must outlive
 * that use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <QString>
#include <QVector>

#include "CalculatorVariablePool.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "InlineCalculator.h"
#include "NaifToolkit.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Variables by lower-case name, as a program's pool would hold its quantities.
  class Variables : public CalculatorVariablePool {
    public:
      // Keys must be lower case because the calculator folds equation text: "A * 2 - B" looks up a
      // and b.
      Variables(std::map<QString, QVector<double>> values) : m_values(std::move(values)) {}

      bool exists(const QString &variable) const override {
        return m_values.count(variable) > 0;
      }

      // Ignores the index and hands over the whole vector. A name not in the map makes at() throw
      // std::out_of_range, so exists() has to be asked first.
      QVector<double> value(const QString &variable, const int &) const override {
        return m_values.at(variable);
      }

      void add(const QString &key, QVector<double> &values) override {
        m_values[key] = values;
      }

    private:
      std::map<QString, QVector<double>> m_values;
  };

  // The copy gives evaluate() a pool it may modify while the caller's const one stays as it was.
  QVector<double> evaluated(const QString &equation, const Variables &pool) {
    InlineCalculator calculator;
    calculator.compile(equation);
    Variables copy = pool;
    return calculator.evaluate(&copy);
  }
}

TEST(InlineCalculator, EquationsOverVariablesEvaluateWithTheirOperatorsAndFunctions) {
  // One-element vectors combine with each element of a longer one, so a + b is {1+10, 2+10, 3+10}.
  const Variables pool({{"a", {1, 2, 3}},
                        {"b", {10}},
                        {"x", {7.5}},
                        {"y", {-7.5}},
                        {"angle", {180}}});
  struct Case {
    const char *equation;
    QVector<double> expected;
  };
  const double pi = pi_c();
  // Results are compared exactly, so expected values repeat the same double arithmetic. In "a > 1
  // and a < 3", a > 1 gives {0, 1, 1}, the bitwise and with a gives {0, 0, 1}, and < 3 makes that
  // {1, 1, 1}; the parenthesised form gives {0, 1, 0}. The shifts move elements along the vector,
  // not bits, and fill the vacated place with Null.
  const std::vector<Case> cases{
      {"a + b", {11, 12, 13}},
      {"A * 2 - B", {-8, -6, -4}},
      {"b - a - 1", {8, 7, 6}},
      {"x % 2", {1.5}},
      {"y % 2", {-1.5}},
      {"fmod(x, 2)", {1.5}},
      {"mod(x, 2)", {0}},
      {"(a > 1) and (a < 3)", {0, 1, 0}},
      // The bitwise operators share the comparisons' precedence and group from the left.
      {"a > 1 and a < 3", {1, 1, 1}},
      {"a & 6 | 8", {8, 10, 10}},
      {"(a == 2) or (a == 3)", {0, 1, 1}},
      {"neg(b) + --b", {-20}},
      {"min(a, 2) + max(a, 2)", {3, 4, 5}},
      {"abs(y) + sqrt(4)", {9.5}},
      {"ln(e) + log(1) + log10(100)", {std::log(2.718281828459045) + 0.0 + 2.0}},
      {"rads(angle)", {180 * rpd_c()}},
      {"degs(pi)", {pi * dpr_c()}},
      {"sin(0) + cos(0) + tan(0) + sec(0)", {2}},
      {"asin(1) + acos(1) + atan(0) + atan2(0, 1)", {std::asin(1.0)}},
      {"csc(0)", {Hrs}},
      {"cot(0)", {Hrs}},
      {"2 ^ b", {1024}},
      {"a << 1", {2, 3, Null}},
      {"a >> 1", {Null, 1, 2}},
      {"sqrt(-1)", {Null}},
      {"1e3 + 0.5", {1000.5}},
      {"a", {1, 2, 3}},
  };
  for (const Case &c : cases) {
    // Names the equation in a failure, since all cases fail at the same line.
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(c.expected, evaluated(c.equation, pool));
  }
}

TEST(InlineCalculator, CompilingBindsEveryTokenOnceInATableThatPersists) {
  InlineCalculator calculator;
  EXPECT_TRUE(calculator.compile("2 * pi * 2"));
  // Counts the tokens of the equation, not the table's entries: 2, *, pi, * and 2 make five
  // although both 2s share one entry.
  EXPECT_EQ(5, calculator.size());
  EXPECT_EQ("2 * pi * 2", calculator.equation());
  EXPECT_EQ((QVector<double>{4 * pi_c()}), calculator.evaluate());
  ASSERT_NE(nullptr, calculator.find("2"));
  EXPECT_EQ("2", calculator.find("2")->name());
  EXPECT_TRUE(calculator.fxExists("sin"));
  // Lookups by name are case-sensitive; only equation text is folded to lower case.
  EXPECT_FALSE(calculator.fxExists("SIN"));
  EXPECT_EQ(nullptr, calculator.find("Sin"));

  // The number and a variable stay in the table for the next equations.
  calculator.compile("q + 2");
  // Compiling registers q without any pool; its value is asked for at evaluation.
  EXPECT_TRUE(calculator.fxExists("q"));
  calculator.compile("q * 2 + 1.5");
  EXPECT_EQ(5, calculator.size());
  Variables pool({{"q", {3}}});
  EXPECT_EQ((QVector<double>{7.5}), calculator.evaluate(&pool));
  EXPECT_EQ("x 1 +", calculator.toPostfix("X + 1"));

  ParameterFx *duplicate = new ParameterFx("sin", &InlineCalculator::scalar, &calculator);
  // A refused function stays with the caller, who can still read it and must delete it.
  expectError([&] { calculator.addFunction(duplicate); }, IException::ProgrammerError,
              "Function operator [sin] exists!  Cannot replace existing functions in the pool :-(");
  EXPECT_EQ(QVariant("sin"), duplicate->args());
  delete duplicate;
  ParameterFx *seven = new ParameterFx("7", &InlineCalculator::scalar, &calculator);
  // An accepted function comes back as the same pointer and is not deleted here, unlike the
  // refused one.
  EXPECT_EQ(seven, calculator.addFunction(seven));
  // Empties the stack so that the size below counts just the two pushes, one by execute() and one
  // by the call operator.
  calculator.Clear();
  seven->execute();
  (*seven)();
  EXPECT_EQ(2, calculator.StackSize());
  EXPECT_EQ((QVector<double>{7}), calculator.Pop());

  EXPECT_TRUE(calculator.isScalar("1.5"));
  EXPECT_FALSE(calculator.isScalar(""));
  EXPECT_FALSE(calculator.isScalar("q"));
  EXPECT_TRUE(calculator.isVariable("q"));
  EXPECT_FALSE(calculator.isVariable("2"));
  EXPECT_FALSE(calculator.isVariable(""));
  EXPECT_FALSE(calculator.orphanTokenHandler("q"));
  // The remainder takes the sign of the dividend: -7.5 is -3 * 2 - 1.5.
  EXPECT_DOUBLE_EQ(1.5, floatModulusOperator(7.5, 2));
  EXPECT_DOUBLE_EQ(-1.5, floatModulusOperator(-7.5, 2));

  InlineCalculator compiled("3 - 1");
  EXPECT_EQ(3, compiled.size());
  EXPECT_EQ((QVector<double>{2}), compiled.evaluate());
}

TEST(InlineCalculator, FailuresCarryTheirMessagesAndWrapTheCauseWithAPool) {
  InlineCalculator calculator;
  calculator.compile("a + b");
  Variables onlyA({{"a", {1}}});
  expectFailure([&] { calculator.evaluate(&onlyA); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Calculation with variable pool failed.\n"
                "**USER ERROR** Could not find variable [b] in variable pool.");
  // The pool passed to the failed call is no longer current, so there is none to find here, and
  // without a pool argument the error comes unwrapped.
  expectError([&] { calculator.evaluate(); }, IException::ProgrammerError,
              "Request for nonexistent variable pool.");
  expectError([&] { calculator.variables(); }, IException::ProgrammerError,
              "Request for nonexistent variable pool.");
  // Popping with no pool pushed must not throw.
  calculator.popVariables();

  CalculatorVariablePool base;
  // The base class claims every variable exists, so evaluation gets as far as asking for the value
  // of a and fails there.
  EXPECT_TRUE(base.exists("anything"));
  expectFailure([&] { calculator.evaluate(&base); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Calculation with variable pool failed.\n"
                "**PROGRAMMER ERROR** No implementation in Calculator variable pool to provide  "
                "value for variable [a].");
  QVector<double> values{1};
  expectError([&] { base.add("a", values); }, IException::ProgrammerError,
              "No implementation in Calculator variable pool to add  value for variable [a].");

  // A comma outside a call is dropped: two numbers are left over.
  for (const char *equation : {"1, 2", ""}) {
    calculator.compile(equation);
    // The message covers any count other than one: "1, 2" leaves two operands, the empty equation
    // none.
    expectError([&] { calculator.evaluate(); }, IException::UnclassifiedError,
                "Too many operands in the equation [" + QString(equation) + "].");
  }
  EXPECT_EQ(0, calculator.size());
  // Compiles, because a missing operand shows only when + tries to take its second value from the
  // stack.
  calculator.compile("a +");
  Variables both({{"a", {1}}, {"b", {2}}});
  expectFailure([&] { calculator.evaluate(&both); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Calculation with variable pool failed.\n"
                "**ERROR** Math calculator stack is empty, cannot perform any more operations.");
  // A function name without its parenthesis is caught while compiling, before any pool is
  // involved.
  expectError([&] { calculator.compile("sin + 1"); }, IException::UserError,
              "Missing parenthesis after sin");
}

TEST(InlineCalculator, AFailedEvaluationLeavesNothingForTheNext) {
  InlineCalculator calculator;
  // In postfix this is a b c + *, so a is already on the stack when the addition runs.
  calculator.compile("a * (b + c)");
  Variables mismatched({{"a", {2}}, {"b", {1, 2}}, {"c", {1, 2, 3}}});
  Variables matching({{"a", {2}}, {"b", {1}}, {"c", {2}}});
  calculator.pushVariables(&mismatched);
  // b + c fails and leaves a on the stack.
  expectError([&] { calculator.evaluate(); }, IException::ProgrammerError,
              "The stack based calculator cannot operate on vectors of differing sizes.");
  calculator.pushVariables(&matching);
  // 2 * (1 + 2) is 6. A value left from the failure would be an extra operand, and the second call
  // shows that the equation and the pushed pool can be used again.
  EXPECT_EQ((QVector<double>{6}), calculator.evaluate());
  EXPECT_EQ((QVector<double>{6}), calculator.evaluate());
  EXPECT_EQ(&matching, calculator.variables());
  calculator.popVariables();
  // Pools come off in reverse order, uncovering the one pushed earlier.
  EXPECT_EQ(&mismatched, calculator.variables());
  calculator.popVariables();
}

TEST(InlineCalculator, ResultsKeptByTheCallerSurviveLaterEvaluations) {
  InlineCalculator calculator;
  calculator.compile("a * 2 + sin(b)");
  std::vector<QVector<double>> kept;
  for (int i = 0; i < 50; i++) {
    // The pool lives for one pass of the loop, and its values change with i so that a reused
    // result buffer would show.
    Variables pool({{"a", {double(i)}}, {"b", {0.25 * i, -0.5 * i}}});
    kept.push_back(calculator.evaluate(&pool));
    // A result let go at once, beside the kept ones.
    calculator.evaluate(&pool);
  }
  // Checked only after all evaluations, when any overwriting of earlier results has happened. For
  // i = 1 the pair is 2 + sin(0.25) and 2 + sin(-0.5).
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ((QVector<double>{i * 2 + std::sin(0.25 * i), i * 2 + std::sin(-0.5 * i)}),
              kept[size_t(i)])
        << i;
  }
}
