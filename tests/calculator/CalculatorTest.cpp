/*
 * Checks the stack calculator by pushing operands, calling an operation through a member pointer
 * and comparing what Pop returns with literal values or with a plain element loop. Buffers are the
 * way in that converts special pixels to NaN and infinities, and Pop(true) is the way out that
 * converts them back, so the tables can be written in special pixels. Two comparisons serve
 * different ends: expectValues compares numerically, sameBits compares storage. The later tests
 * turn to what is left on the stack after an error, and to vectors that the caller and the
 * calculator might both refer to.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include <QVector>

#include "Buffer.h"
#include "Calculator.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  // The stored form of Null on the stack. NaN differs from itself under ==, so expected values
  // that contain it have to go through expectValues or std::isnan.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The stored form of high saturation; its negative stands for low saturation.
  const double Inf = std::numeric_limits<double>::infinity();

  using Operation = void (Calculator::*)();

  // Gives a buffer of one line and one band with a sample per value. Pushing it takes the
  // converting path, unlike pushing the result of vectorOf, which stores the numbers as they are.
  Buffer lineOf(const std::vector<double> &values) {
    Buffer buffer(int(values.size()), 1, 1, Real);
    for (size_t i = 0; i < values.size(); i++) {
      buffer[int(i)] = values[i];
    }
    return buffer;
  }

  // For operands that must reach the stack unconverted: a His given here stays the finite number
  // His instead of turning into infinity.
  QVector<double> vectorOf(const std::vector<double> &values) {
    return QVector<double>(values.begin(), values.end());
  }

  //! Equal element by element, NaN equal to NaN; special pixels compare as the numbers they are.
  void expectValues(const std::vector<double> &expected, const QVector<double> &actual,
                    const std::string &what) {
    // A fatal check, because the loop below indexes actual by the length of expected. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(int(expected.size()), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); i++) {
      if (std::isnan(expected[i])) {
        EXPECT_TRUE(std::isnan(actual[int(i)])) << what << " at " << i;
      }
      else {
        // Numeric equality takes 0.0 and -0.0 as equal, so a wrong sign of zero passes here.
        // Infinities compare equal to themselves and need no branch of their own.
        EXPECT_EQ(expected[i], actual[int(i)]) << what << " at " << i;
      }
    }
  }

  // Stricter than expectValues: it tells 0.0 from -0.0 and one NaN pattern from another. The sizes
  // are compared first, so memcmp does not read past the shorter vector.
  bool sameBits(const QVector<double> &a, const QVector<double> &b) {
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0;
  }

  //! Runs the operation on entries pushed as buffers, so special pixels convert, and pops with true.
  QVector<double> evaluated(Operation op, const std::vector<std::vector<double>> &operands) {
    // A new calculator for each evaluation, so an entry left behind by one case cannot serve as an
    // operand of the next.
    Calculator calculator;
    for (const std::vector<double> &operand : operands) {
      // An empty operand goes in as an empty vector, which avoids building a buffer of zero
      // samples. There is nothing in it to convert, so both ways in mean the same.
      if (operand.empty()) {
        QVector<double> nothing;
        calculator.Push(nothing);
        continue;
      }
      Buffer buffer = lineOf(operand);
      calculator.Push(buffer);
    }
    (calculator.*op)();
    // Shows that the operation consumed its operands and left one result. It is an EXPECT because
    // the fatal ASSERT form cannot be used in a function that returns a value.
    EXPECT_EQ(1, calculator.StackSize());
    return calculator.Pop(true);
  }
}

TEST(Calculator, BuffersEnterAsNaNAndInfinitiesAndLeaveAsSpecialPixels) {
  // -infinity in a buffer of doubles enters as low saturation rather than as 0.
  // NaN, +infinity and the valid extremes are no special pixels and pass as they are.
  const std::vector<double> line{1,   Null, His, Lis,          5,  Hrs,          Lrs,
                                 -Inf, -0.0, NaN, ValidMinimum, Inf, ValidMaximum};
  Calculator calculator;
  Buffer buffer = lineOf(line);
  // Pushed twice because Pop removes the entry: one copy is read with conversion, the other as
  // stored.
  calculator.Push(buffer);
  calculator.Push(buffer);
  const QVector<double> restored = calculator.Pop(true);
  const QVector<double> stored = calculator.Pop(false);
  // The round trip keeps the direction of saturation but not its kind. His and Hrs both become
  // +infinity, which comes back as Hrs; Lis and Lrs both come back as Lrs. The -0.0 matches the
  // expected 0 because the comparison is numeric.
  expectValues({1, Null, Hrs, Lrs, 5, Hrs, Lrs, Lrs, 0, Null, ValidMinimum, Hrs, ValidMaximum},
               restored, "pop with true");
  expectValues({1, NaN, Inf, -Inf, 5, Inf, -Inf, -Inf, 0, NaN, ValidMinimum, Inf, ValidMaximum},
               stored, "pop as stored");
  EXPECT_TRUE(calculator.Empty());
  // A line of one pixel is held as a single value: it converts alike, bit for bit.
  for (size_t i = 0; i < line.size(); i++) {
    // The one-element slice of the long line's result is the reference, so the single-value path
    // is held to the same bits, including the sign of -0.0, which expectValues would let through.
    Buffer one = lineOf({line[i]});
    calculator.Push(one);
    EXPECT_TRUE(sameBits(restored.mid(int(i), 1), calculator.Pop(true))) << i;
    calculator.Push(one);
    EXPECT_TRUE(sameBits(stored.mid(int(i), 1), calculator.Pop(false))) << i;
  }

  // Values pushed as numbers are stored unconverted.
  calculator.Push(Null);
  // His stays a finite number inside a pushed vector, so Pop(true) finds no infinity to convert
  // and returns His rather than Hrs. The vector was pushed after Null, so it comes off first.
  QVector<double> values = vectorOf({His, 2});
  calculator.Push(values);
  expectValues({His, 2}, calculator.Pop(true), "pushed vector");
  expectValues({Null}, calculator.Pop(false), "pushed number");
}

TEST(Calculator, EveryOperationComputesItsElementsWithSpecialPixelsAndBroadcasting) {
  struct Case {
    const char *name;
    Operation op;
    // Pushed in the order written, so the last one is the top of the stack: {10}, {1, 2, 3} under
    // Subtract means 10 minus each element. An inner {} is an empty entry, not a missing operand.
    std::vector<std::vector<double>> operands;
    // Written as Pop(true) delivers it: Null for NaN, Hrs for +infinity, Lrs for -infinity.
    std::vector<double> expected;
  };
  // The lower entry is the first argument of atan2, so operands 1 and 2 give atan2(1, 2). Taking
  // the value from the same library function lets the table demand exact equality.
  const double atan21 = std::atan2(1.0, 2.0);
  // Special pixels follow floating-point rules: Hrs + Lrs and Hrs * 0 are NaN, hence Null, and
  // Null Equal Null is 0. Modulus, And and Or round their operands to 32-bit integers first: 7.5
  // becomes 8, so 7.5 mod 2 is 0 and 7.5 And 12 is 8. Null rounds to -2147483648, which gives -3
  // modulo 5 and 0 under And with 5. Shifts drop the fraction of the amount, fill vacated places
  // with Null, and reverse direction when the amount is negative.
  const std::vector<Case> cases{
      {"Add broadcast", &Calculator::Add, {{1, 2, 3}, {10}}, {11, 12, 13}},
      {"Subtract scalar first", &Calculator::Subtract, {{10}, {1, 2, 3}}, {9, 8, 7}},
      {"Add pairs", &Calculator::Add, {{1, Null, His}, {2, 3, Lrs}}, {3, Null, Null}},
      {"Multiply", &Calculator::Multiply, {{2, Hrs, -2}, {3, 0, Hrs}}, {6, Null, Lrs}},
      {"Divide", &Calculator::Divide, {{1, 0, -1, 6}, {0, 0, 0, 3}}, {Hrs, Null, Lrs, 2}},
      {"Modulus", &Calculator::Modulus, {{7.5, -7, 7, Null}, {2, 3, -3, 5}}, {0, -1, 1, -3}},
      {"Modulus by a divisor rounding to 0", &Calculator::Modulus, {{5, Null}, {0.4, 0}},
       {Null, Null}},
      {"Modulus by -1", &Calculator::Modulus, {{-2147483648.0, 5, Null}, {-1}}, {0, 0, 0}},
      {"Exponent", &Calculator::Exponent, {{2, -8, 0}, {3, 1.0 / 3, -1}}, {8, Null, Hrs}},
      {"SquareRoot", &Calculator::SquareRoot, {{4, -1, His}}, {2, Null, Hrs}},
      {"AbsoluteValue", &Calculator::AbsoluteValue, {{-3, Lis, Null}}, {3, Hrs, Null}},
      {"Log", &Calculator::Log, {{1, 0, -1}}, {0, Lrs, Null}},
      {"Log10", &Calculator::Log10, {{100, 0, -1}}, {2, Lrs, Null}},
      {"Negative", &Calculator::Negative, {{1, Null, His, Lrs}}, {-1, Null, Lrs, Hrs}},
      {"MinimumPixel", &Calculator::MinimumPixel, {{Null, 1, 5}, {3}}, {Null, 1, 3}},
      {"MaximumPixel", &Calculator::MaximumPixel, {{3}, {Null, 1, 5}}, {Null, 3, 5}},
      {"GreaterThan", &Calculator::GreaterThan, {{Null, 6, 5, His}, {5, 5, 6, 5}},
       {0, 1, 0, 1}},
      {"LessThan", &Calculator::LessThan, {{Null, 4, 5, Lrs}, {5}}, {0, 1, 0, 1}},
      {"GreaterThanOrEqual", &Calculator::GreaterThanOrEqual, {{5, 4, Null}, {5}}, {1, 0, 0}},
      {"LessThanOrEqual", &Calculator::LessThanOrEqual, {{5, 6, Null}, {5}}, {1, 0, 0}},
      {"Equal", &Calculator::Equal, {{Null, 2, His}, {Null, 2, Hrs}}, {0, 1, 1}},
      {"NotEqual", &Calculator::NotEqual, {{Null, 2, 3}, {1, 2, 2}}, {1, 0, 1}},
      {"And", &Calculator::And, {{6, Null, 7.5}, {3, 5, 12}}, {2, 0, 8}},
      {"Or", &Calculator::Or, {{6, 0}, {3, Null}}, {7, -2147483648.0}},
      {"Sine", &Calculator::Sine, {{0, M_PI / 2}}, {0, 1}},
      {"Cosine", &Calculator::Cosine, {{0}}, {1}},
      {"Tangent", &Calculator::Tangent, {{0, Null}}, {0, Null}},
      {"Secant", &Calculator::Secant, {{0}}, {1}},
      {"Cosecant", &Calculator::Cosecant, {{0, -0.0}}, {Hrs, Lrs}},
      {"Cotangent", &Calculator::Cotangent, {{0}}, {Hrs}},
      {"Arcsine", &Calculator::Arcsine, {{1, 2}}, {M_PI / 2, Null}},
      {"Arccosine", &Calculator::Arccosine, {{1, -2}}, {0, Null}},
      {"Arctangent", &Calculator::Arctangent, {{His, Lis}}, {M_PI / 2, -M_PI / 2}},
      {"Arctangent2", &Calculator::Arctangent2, {{1}, {2}}, {atan21}},
      {"SineH", &Calculator::SineH, {{0, His}}, {0, Hrs}},
      {"CosineH", &Calculator::CosineH, {{0, Lis}}, {1, Hrs}},
      {"TangentH", &Calculator::TangentH, {{0, His}}, {0, 1}},
      {"ArcsineH", &Calculator::ArcsineH, {{0, Lrs}}, {0, Lrs}},
      {"ArccosineH", &Calculator::ArccosineH, {{1, 0.5}}, {0, Null}},
      {"ArctangentH", &Calculator::ArctangentH, {{1, -1, 2}}, {Hrs, Lrs, Null}},
      {"MaximumLine", &Calculator::MaximumLine, {{3, Lrs, 7}}, {7}},
      {"MaximumLine of a leading Null", &Calculator::MaximumLine, {{Null, 1}}, {Null}},
      {"MaximumLine with high saturation", &Calculator::MaximumLine, {{1, His}}, {Hrs}},
      {"MinimumLine", &Calculator::MinimumLine, {{3, Lis, 1}}, {1}},
      {"MinimumLine of an empty entry", &Calculator::MinimumLine, {{}}, {Null}},
      {"MaximumLine of an empty entry", &Calculator::MaximumLine, {{}}, {Null}},
      {"LeftShift", &Calculator::LeftShift, {{1, 2, 3, 4}, {1}}, {2, 3, 4, Null}},
      {"RightShift", &Calculator::RightShift, {{1, 2, 3, 4}, {1}}, {Null, 1, 2, 3}},
      {"LeftShift by the length", &Calculator::LeftShift, {{1, 2, 3, 4}, {4}},
       {Null, Null, Null, Null}},
      {"LeftShift truncates", &Calculator::LeftShift, {{1, 2, 3}, {1.9}}, {2, 3, Null}},
      {"LeftShift backwards", &Calculator::LeftShift, {{1, 2, 3}, {-1}}, {Null, 1, 2}},
      {"RightShift backwards", &Calculator::RightShift, {{1, 2, 3}, {-2}}, {3, Null, Null}},
      {"RightShift far backwards", &Calculator::RightShift, {{1, 2}, {-1e12}}, {Null, Null}},
      {"LeftShift by Null", &Calculator::LeftShift, {{1, 2}, {Null}}, {Null, Null}},
      {"Add of an empty and a scalar", &Calculator::Add, {{}, {1}}, {}},
      {"Subtract of a scalar and an empty", &Calculator::Subtract, {{1}, {}}, {}},
      {"Multiply of two empties", &Calculator::Multiply, {{}, {}}, {}},
  };
  for (const Case &c : cases) {
    // The case name goes into each failure message, since all rows share this one line.
    expectValues(c.expected, evaluated(c.op, c.operands), c.name);
  }
}

TEST(Calculator, RoundGoesAwayFromZeroAndGivesTheLowestIntegerOutside32Bits) {
  struct Case {
    double value;
    int expected;
  };
  // The range test applies to the rounded value: 2147483647.4 rounds to 2147483647 and fits, while
  // 2147483647.5 rounds to 2147483648 and does not. INT_MIN is therefore ambiguous: for
  // -2147483648.4 it is the true result, for -2147483648.6, which rounds to -2147483649, it marks
  // a value out of range.
  const std::vector<Case> cases{{2.5, 3},
                                {-2.5, -3},
                                {0.0, 0},
                                {0.49, 0},
                                {-0.49, 0},
                                {2147483647.4, 2147483647},
                                {2147483647.5, INT_MIN},
                                {-2147483648.4, INT_MIN},
                                {-2147483647.4, -2147483647},
                                {-2147483648.6, INT_MIN},
                                {1e300, INT_MIN},
                                {-1e300, INT_MIN},
                                {NaN, INT_MIN},
                                {Inf, INT_MIN},
                                {-Inf, INT_MIN}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, Round(c.value)) << c.value;
  }
  // The divisor 0.3 rounds to 0, and the answer is NaN instead of an integer division by zero.
  EXPECT_TRUE(std::isnan(ModulusOperator(5, 0.3)));
  // The quotient 2147483648 does not fit in an int, so a plain int remainder would be undefined
  // here; the mathematical remainder is 0.
  EXPECT_EQ(0.0, ModulusOperator(-2147483648.0, -1));
  // Both arguments round to INT_MIN, and a number modulo itself is 0.
  EXPECT_EQ(0.0, ModulusOperator(NaN, Inf));
  // The remainder takes the sign of the dividend: 2147483648 is 3 * 715827882 + 2, so the result
  // is -2.
  EXPECT_EQ(-2.0, ModulusOperator(-2147483648.0, 3));
}

TEST(Calculator, FailedOperationsLeaveTheStackAsTheyFoundItLessWhatTheyPopped) {
  const QString empty = "Math calculator stack is empty, cannot perform any more operations.";
  Calculator calculator;
  expectError([&] { calculator.Pop(); }, IException::UnclassifiedError, empty);
  expectError([&] { calculator.Negative(); }, IException::UnclassifiedError, empty);

  calculator.Push(42.0);
  // Add takes 42 off as its top operand and only then finds nothing below. The entry is not put
  // back, so the stack ends up empty.
  expectError([&] { calculator.Add(); }, IException::UnclassifiedError, empty);
  EXPECT_TRUE(calculator.Empty());

  // Mismatched lengths lose both operands and nothing below them.
  calculator.Push(42.0);
  QVector<double> three = vectorOf({1, 2, 3});
  QVector<double> two = vectorOf({1, 2});
  calculator.Push(three);
  calculator.Push(two);
  expectError([&] { calculator.Add(); }, IException::ProgrammerError,
              "The stack based calculator cannot operate on vectors of differing sizes.");
  // Fatal, because the Pop that follows would itself throw on an empty stack.
  ASSERT_EQ(1, calculator.StackSize());
  expectValues({42}, calculator.Pop(), "below the failed addition");

  // A non-scalar shift value loses only itself; a shift too large loses both.
  for (bool left : {true, false}) {
    // The two directions differ in their messages by this word alone. Each pass of the loop ends
    // with an empty stack, so the second starts as the first did.
    const QString direction = left ? "left" : "right";
    const Operation shift = left ? &Calculator::LeftShift : &Calculator::RightShift;
    calculator.Push(three);
    calculator.Push(two);
    // The top entry has two elements and is rejected as a shift value before the data below it is
    // popped, which is why {1, 2, 3} survives.
    expectError([&] { (calculator.*shift)(); }, IException::UnclassifiedError,
                "When trying to do a " + direction +
                    " shift calculation, a non-scalar shift value was encountered. Shifting "
                    "requires scalars.");
    ASSERT_EQ(1, calculator.StackSize());
    expectValues({1, 2, 3}, calculator.Pop(), "after the non-scalar shift");
    // For three elements, 4 is the first whole amount that fails; a shift by exactly the length is
    // allowed and clears the line. Infinity has to be refused as well.
    for (double by : {4.0, Inf}) {
      calculator.Push(three);
      calculator.Push(by);
      expectError([&] { (calculator.*shift)(); }, IException::UnclassifiedError,
                  "When trying to do a " + direction +
                      " shift calculation, a shift value greater than the data size was "
                      "encountered. Shifting by this value would erase all of the data.");
      EXPECT_TRUE(calculator.Empty());
    }
    // A valid scalar with no data beneath it: the shift value is popped, then the empty stack is
    // reported.
    calculator.Push(1.0);
    expectError([&] { (calculator.*shift)(); }, IException::UnclassifiedError, empty);
    EXPECT_TRUE(calculator.Empty());
  }
  calculator.Push(three);
  calculator.Push(2.0);
  calculator.LeftShift();
  // Pop without an argument returns the stored form, so the vacated places read as NaN here and
  // not as Null.
  expectValues({3, NaN, NaN}, calculator.Pop(), "a shift within the length");
}

TEST(Calculator, PrintTopWritesTheTopEntryAndClearEmptiesTheStack) {
  Calculator calculator;
  std::ostringstream captured;
  // rdbuf returns the buffer it replaces. It must be put back before captured goes out of scope,
  // or std::cout would be left writing to a destroyed buffer.
  std::streambuf *standard = std::cout.rdbuf(captured.rdbuf());
  // Called on an empty stack, this must print nothing and not throw; the captured text below holds
  // the output of the second call alone.
  calculator.PrintTop();
  calculator.Push(7.0);
  QVector<double> top = vectorOf({1, 2.5, 1.0 / 3});
  calculator.Push(top);
  calculator.PrintTop();
  std::cout.rdbuf(standard);
  // Only the top entry appears, not the 7 below it, and 1/3 shows the stream's default of six
  // significant digits.
  EXPECT_EQ("[ 1 2.5 0.333333 ]\n", captured.str());
  EXPECT_EQ(2, calculator.StackSize());

  calculator.Clear();
  EXPECT_TRUE(calculator.Empty());
  EXPECT_EQ(0, calculator.StackSize());
  // Clearing a stack that is already empty must be accepted.
  calculator.Clear();
  EXPECT_TRUE(calculator.Empty());
}

TEST(Calculator, PerformOperationAppliesTheElementFunctionWithBroadcasting) {
  Calculator calculator;
  QVector<double> results;
  QVector<double> a = vectorOf({1, 2, 3});
  QVector<double> b = vectorOf({10});
  // Operands are passed as begin and end pointers, and the first range is the left argument
  // whatever its length: 10 - 1, 10 - 2, 10 - 3.
  calculator.PerformOperation(results, b.data(), b.data() + 1, a.data(), a.data() + 3,
                              SubtractOperator);
  expectValues({9, 8, 7}, results, "scalar first");
  calculator.PerformOperation(results, a.data(), a.data() + 3, a.data(), a.data() + 3,
                              MultiplyOperator);
  expectValues({1, 4, 9}, results, "pairs");
  // The results may be the vector that holds the range, as the unary operations use it.
  calculator.PerformOperation(a, a.data(), a.data() + 3, NegateOperator);
  expectValues({-1, -2, -3}, a, "in place");
  // The result vector is also the one-element operand and has to grow to three. The 10 must be
  // read before the resize can move or overwrite it: 10 - 1, 10 - 2, 10 - 3.
  calculator.PerformOperation(b, b.data(), b.data() + 1, a.data(), a.data() + 3,
                              AddOperator);
  expectValues({9, 8, 7}, b, "a scalar result widened");
  // Equal pointers make an empty first range. The scalar beside it does not widen it, and the
  // three values left in results by an earlier call must go.
  calculator.PerformOperation(results, a.data(), a.data(), b.data(), b.data() + 1,
                              AddOperator);
  expectValues({}, results, "empty beside a scalar");
  QVector<double> two = vectorOf({1, 2});
  expectError(
      [&] {
        calculator.PerformOperation(results, a.data(), a.data() + 3, two.data(),
                                    two.data() + 2, AddOperator);
      },
      IException::ProgrammerError,
      "The stack based calculator cannot operate on vectors of differing sizes.");
  EXPECT_EQ(1.0, MinimumOperator(1, 2));
  // NaN wins over a number, unlike std::fmax, which would return 1.
  EXPECT_TRUE(std::isnan(MaximumOperator(1, NaN)));
  EXPECT_EQ(-0.0, NegateOperator(0.0));
  // The preceding comparison would accept +0.0 too; this one requires the sign to flip, which 0.0
  // - a would not do.
  EXPECT_TRUE(std::signbit(NegateOperator(0.0)));
}

// The stack operations run their element functions in kernels that work in
// place where they may; these must give PerformOperation's results bit for
// bit, for every operation, broadcasting form, length and ownership of the
// operands, and must never change a vector that a caller still holds.
TEST(Calculator, StackOperationsMatchThePlainElementLoopBitForBit) {
  using Unary = double (*)(double);
  using Binary = double (*)(double, double);
  struct UnaryCase {
    const char *name;
    Operation op;
    // The reference for one element, run through PerformOperation. It must be the same function
    // the calculator applies, since the results are compared by bits.
    Unary element;
  };
  struct BinaryCase {
    const char *name;
    Operation op;
    Binary element;
    // Set where the element function receives the top entry as its first argument. Order can
    // matter even for a minimum or maximum, for example in which of 0.0 and -0.0 a tie returns.
    bool topFirst;
  };
  const std::vector<UnaryCase> unaries{
      {"Negative", &Calculator::Negative, NegateOperator},
      {"SquareRoot", &Calculator::SquareRoot, [](double a) { return std::sqrt(a); }},
      {"AbsoluteValue", &Calculator::AbsoluteValue, [](double a) { return std::fabs(a); }},
      {"Log", &Calculator::Log, [](double a) { return std::log(a); }},
      {"Log10", &Calculator::Log10, [](double a) { return std::log10(a); }},
      {"Sine", &Calculator::Sine, [](double a) { return std::sin(a); }},
      {"Cosine", &Calculator::Cosine, [](double a) { return std::cos(a); }},
      {"Tangent", &Calculator::Tangent, [](double a) { return std::tan(a); }},
      {"Secant", &Calculator::Secant, SecantOperator},
      {"Cosecant", &Calculator::Cosecant, CosecantOperator},
      {"Cotangent", &Calculator::Cotangent, CotangentOperator},
      {"Arcsine", &Calculator::Arcsine, [](double a) { return std::asin(a); }},
      {"Arccosine", &Calculator::Arccosine, [](double a) { return std::acos(a); }},
      {"Arctangent", &Calculator::Arctangent, [](double a) { return std::atan(a); }},
      {"SineH", &Calculator::SineH, [](double a) { return std::sinh(a); }},
      {"CosineH", &Calculator::CosineH, [](double a) { return std::cosh(a); }},
      {"TangentH", &Calculator::TangentH, [](double a) { return std::tanh(a); }},
      {"ArcsineH", &Calculator::ArcsineH, [](double a) { return std::asinh(a); }},
      {"ArccosineH", &Calculator::ArccosineH, [](double a) { return std::acosh(a); }},
      {"ArctangentH", &Calculator::ArctangentH, [](double a) { return std::atanh(a); }}};
  const std::vector<BinaryCase> binaries{
      {"Add", &Calculator::Add, AddOperator, false},
      {"Subtract", &Calculator::Subtract, SubtractOperator, false},
      {"Multiply", &Calculator::Multiply, MultiplyOperator, false},
      {"Divide", &Calculator::Divide, DivideOperator, false},
      {"Modulus", &Calculator::Modulus, ModulusOperator, false},
      {"Exponent", &Calculator::Exponent, [](double a, double b) { return std::pow(a, b); },
       false},
      {"MinimumPixel", &Calculator::MinimumPixel, MinimumOperator, true},
      {"MaximumPixel", &Calculator::MaximumPixel, MaximumOperator, true},
      {"GreaterThan", &Calculator::GreaterThan, GreaterThanOperator, false},
      {"LessThan", &Calculator::LessThan, LessThanOperator, false},
      {"GreaterThanOrEqual", &Calculator::GreaterThanOrEqual, GreaterThanOrEqualOperator,
       false},
      {"LessThanOrEqual", &Calculator::LessThanOrEqual, LessThanOrEqualOperator, false},
      {"Equal", &Calculator::Equal, EqualOperator, false},
      {"NotEqual", &Calculator::NotEqual, NotEqualOperator, false},
      {"And", &Calculator::And, BitwiseAndOperator, false},
      {"Or", &Calculator::Or, BitwiseOrOperator, false},
      {"Arctangent2", &Calculator::Arctangent2,
       [](double a, double b) { return std::atan2(a, b); }, false}};

  // Ordinary, signed zeros, halves, huge, tiny, NaN and infinite values.
  const double pool[] = {1.5,  -2.25, 0.0,  -0.0, 7.0,   -7.0,  0.5,   -0.5,     1e300, -1e300,
                         1e-310, NaN, Inf,  -Inf, 3.0,   2147483648.0, -2147483649.0, 0.999,
                         -1.0, 1.0, 12.0, 6.0};
  const int poolSize = int(sizeof(pool) / sizeof(pool[0]));
  auto valuesOf = [&](int n, int seed) {
    QVector<double> values(n);
    for (int i = 0; i < n; i++) {
      // A fixed scramble, so failures repeat from run to run. With seed 4 the first indices are
      // 52, 60 and 70 modulo 22, that is 8, 16 and 4: 1e300, -2147483649 and 7. As i * i + 7 * i
      // is even, a call draws from the even or the odd positions of the pool according to its
      // seed.
      values[i] = pool[(i * 7 + seed * 13 + i * i) % poolSize];
    }
    return values;
  };

  // Pushes the values either shared with a vector the test keeps, or as the calculator's own.
  auto push = [](Calculator &calculator, const QVector<double> &values, bool shared,
                 std::vector<QVector<double>> &kept) {
    QVector<double> copy = values;
    // Copying a QVector shares its storage. Detaching gives the pushed vector its own, so the
    // caller's values stay an independent reference for the later check.
    copy.detach();
    if (shared) {
      // This second holder shares the storage with copy and outlives the call, so an operation
      // working in place would show up in it. Without it, copy ends with the lambda and the test
      // holds no reference to what it pushed.
      kept.push_back(copy);
    }
    calculator.Push(copy);
  };

  // Empty, single, and lengths on both sides of 4, 8, 16 and 32, so that a kernel working in
  // blocks also meets leftover elements.
  const int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100};
  // One calculator for all cases, so anything it carries over from one length or operation to the
  // next is exercised as well.
  Calculator calculator;
  for (const UnaryCase &c : unaries) {
    for (int n : sizes) {
      for (bool shared : {false, true}) {
        const QVector<double> x = valuesOf(n, n + 1);
        QVector<double> expected;
        QVector<double> source = x;
        // The reference result is computed from a separate copy, before the calculator sees the
        // values.
        calculator.PerformOperation(expected, source.data(), source.data() + n, c.element);
        std::vector<QVector<double>> kept;
        push(calculator, x, shared, kept);
        (calculator.*c.op)();
        const QVector<double> result = calculator.Pop();
        EXPECT_TRUE(sameBits(expected, result)) << c.name << " n=" << n << " shared=" << shared;
        for (const QVector<double> &k : kept) {
          // x was detached from the pushed storage, so a difference means that the operation wrote
          // into a vector still held here.
          EXPECT_TRUE(sameBits(x, k)) << c.name << " changed a caller's vector";
        }
      }
    }
  }
  for (const BinaryCase &c : binaries) {
    for (int n : sizes) {
      // Form 0 pairs two operands of n elements, form 1 makes the lower one a scalar, form 2 the
      // top one. With n = 0 the last two give an empty entry beside a scalar.
      for (int form = 0; form < 3; form++) {
        const int nx = form == 1 ? 1 : n;
        const int ny = form == 2 ? 1 : n;
        // Two flags: bit 1 keeps a holder of x, bit 2 one of y. The value 3 leaves neither operand
        // free to be overwritten.
        for (int sharing = 0; sharing < 4; sharing++) {
          const QVector<double> x = valuesOf(nx, 3 * n + form);
          const QVector<double> y = valuesOf(ny, 5 * n + form + 1);
          QVector<double> expected;
          // x is pushed first and y ends on top, so the reference call swaps them for operations
          // that pass the top entry first.
          QVector<double> first = c.topFirst ? y : x;
          QVector<double> second = c.topFirst ? x : y;
          calculator.PerformOperation(expected, first.data(), first.data() + first.size(),
                                      second.data(), second.data() + second.size(), c.element);
          std::vector<QVector<double>> kept;
          push(calculator, x, sharing & 1, kept);
          push(calculator, y, sharing & 2, kept);
          (calculator.*c.op)();
          const QVector<double> result = calculator.Pop();
          EXPECT_TRUE(sameBits(expected, result))
              << c.name << " nx=" << nx << " ny=" << ny << " sharing=" << sharing;
          for (const QVector<double> &k : kept) {
            // kept does not record which operand each vector came from, so a match with either
            // counts as unchanged.
            EXPECT_TRUE(sameBits(k, x) || sameBits(k, y)) << c.name << " changed a caller's vector";
          }
          }
      }
    }
  }
  // Each operation must have consumed its operands and left one result; a surplus entry from any
  // case above would still be here.
  EXPECT_TRUE(calculator.Empty());
}

TEST(Calculator, ResultsHandedOutKeepTheirValuesWhileTheCalculatorGoesOn) {
  Calculator calculator;
  std::vector<QVector<double>> lines;
  std::vector<QVector<double>> values;
  // Repeated so that storage the calculator might reuse has many chances to collide with a result
  // handed out earlier.
  for (int i = 0; i < 20; i++) {
    Buffer line = lineOf({double(i), 1, 2});
    calculator.Push(line);
    calculator.Push(10.0);
    calculator.Multiply();
    // In round 3 this is {3, 1, 2} * 10 = {30, 10, 20}. It is kept while the calculator goes on
    // working.
    lines.push_back(calculator.Pop(true));
    calculator.Push(double(i));
    calculator.Negative();
    values.push_back(calculator.Pop(true));
    // Results dropped at once, and one written into, beside the kept ones.
    calculator.Push(line);
    calculator.Negative();
    // The result is discarded immediately, which frees its storage while the kept results are
    // still alive.
    calculator.Pop(true);
    calculator.Push(3.0);
    QVector<double> written = calculator.Pop(true);
    // Writing into a popped result must not reach the calculator: the 4 pushed next has to come
    // back as 4, and the written vector has to stay 99.
    written[0] = 99;
    calculator.Push(4.0);
    expectValues({4}, calculator.Pop(true), "after a result was written into");
    expectValues({99}, written, "the written result");
  }
  // Checked only after all rounds, so that a later round overwriting an earlier result is noticed.
  for (int i = 0; i < 20; i++) {
    expectValues({10.0 * i, 10, 20}, lines[size_t(i)], "kept line");
    expectValues({-double(i)}, values[size_t(i)], "kept value");
  }
}
