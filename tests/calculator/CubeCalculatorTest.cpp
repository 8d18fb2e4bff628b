/*
 * Runs equations through CubeCalculator over small cubes full of special pixels and compares the
 * resulting lines with formulas written in plain C++. The fixture writes two inputs and an output
 * cube, prepare() compiles a postfix equation against them, and run() feeds it the lines of the
 * inputs band by band. expectLines() joins these steps: it takes the known pixels to their stack
 * form, applies the formula and turns the result back into a pixel. The other tests cover lengths
 * of results, missing statistics, and errors at preparation and at evaluation, after which the
 * same calculator must still work.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <QString>
#include <QVector>

#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Stack form of a Null pixel. Arithmetic carries NaN along, which is how one Null operand makes
  // a result Null.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // Stack form of high saturation, and negated of low saturation.
  const double Inf = std::numeric_limits<double>::infinity();

  //! A pixel as the calculator carries it, and back.
  double onStack(double v) {
    // The special pixels are found by plain equality, which works because they are ordinary values
    // and not NaN themselves.
    if (v == Null) return NaN;
    // Both kinds of high saturation become the same infinity, so the way back cannot tell them
    // apart: a His pixel in f1 + 1 comes out as Hrs. The low pair on the next line ends as Lrs in
    // the same way.
    if (v == Hrs || v == His) return Inf;
    if (v == Lrs || v == Lis) return -Inf;
    return v;
  }

  double asPixel(double v) {
    // This has to be isnan(), since NaN does not compare equal even to itself.
    if (std::isnan(v)) return Null;
    if (v == Inf) return Hrs;
    if (v == -Inf) return Lrs;
    return v;
  }

  using PixelValue = std::function<double(int sample, int line, int band)>;

  /**
   * Two 3 x 2 x 2 Real inputs holding every special pixel, and a 5-sample
   * output: equations are run over every line and band as a program runs
   * them, each input's line read into a buffer of its own.
   */
  class CubeCalculatorTest : public ::testing::Test {
    protected:
      // The output cube has 5 samples, not 3, so a result that takes its length from the output
      // can be told from one that takes it from the inputs.
      static constexpr int Samples = 3;
      static constexpr int Lines = 2;
      static constexpr int Bands = 2;

      // Pixels of f1. Sample, line and band count from 1 and the table is indexed band first:
      // first(2, 2, 1) is values[0][1][1], which is -2.
      static double first(int s, int l, int b) {
        const double values[Bands][Lines][Samples] = {{{1, 4, Null}, {His, -2, 8}},
                                                      {{Lis, 10, 0.5}, {3, Hrs, Lrs}}};
        return values[b - 1][l - 1][s - 1];
      }

      // Pixels of f2, laid out like those of first(). Its special pixels sit at other positions,
      // apart from low saturation facing ordinary values, so each operand of an equation gets its
      // turn at being special.
      static double second(int s, int l, int b) {
        const double values[Bands][Lines][Samples] = {{{2, 4, 1}, {3, Null, -8}},
                                                      {{5, 0, 1.5}, {Lis, 6, 7}}};
        return values[b - 1][l - 1][s - 1];
      }

      void SetUp() override {
        // The order of adding is the file number: the first cube is f1 in an equation and the
        // second is f2.
        m_inputs.push_back(openCube("f1.cub", Samples, Lines, Bands, first));
        m_inputs.push_back(openCube("f2.cub", Samples, Lines, Bands, second));
        m_output = openCube("out.cub", 5, 1, 1, [](int, int, int) { return 0.0; });
      }

      // Creates a cube file, fills it pixel by pixel from the function, and returns it opened
      // again for reading. The function is called with sample, line and band counted from 1.
      std::unique_ptr<Cube> openCube(const QString &name, int ns, int nl, int nb,
                                     const PixelValue &value) {
        const QString path = m_folder.filePath(name);
        {
          // The block ends the life of the writing cube before the file is opened again below, so
          // the reader does not meet a file that is still open for writing.
          Cube cube;
          cube.setDimensions(ns, nl, nb);
          cube.setPixelType(Real);
          cube.create(path);
          LineManager lines(cube);
          for (int b = 1; b <= nb; b++) {
            for (int l = 1; l <= nl; l++) {
              lines.SetLine(l, b);
              for (int s = 1; s <= ns; s++) {
                // The buffer counts from 0 while samples count from 1.
                lines[s - 1] = value(s, l, b);
              }
              cube.write(lines);
            }
          }
        }
        auto cube = std::make_unique<Cube>();
        cube->open(path, "r");
        return cube;
      }

      // Plain pointers to cubes that m_inputs goes on owning, in file-number order. A test that
      // appends to m_inputs gets its cubes as f3, f4 and so on.
      QVector<Cube *> inputs() {
        QVector<Cube *> cubes;
        for (auto &cube : m_inputs) {
          cubes.append(cube.get());
        }
        return cubes;
      }

      // Takes postfix, so that a test can hand over token sequences no infix equation would
      // produce. The list of cubes is a local, but the cubes themselves live as long as the
      // fixture.
      void prepare(CubeCalculator &calculator, const QString &postfix) {
        QVector<Cube *> cubes = inputs();
        calculator.prepareCalculations(postfix, cubes, m_output.get());
      }

      //! The output line of every line and band, each input's line read as a program reads it.
      std::vector<QVector<double>> run(CubeCalculator &calculator) {
        std::vector<QVector<double>> lines;
        std::vector<std::unique_ptr<LineManager>> managers;
        QVector<Buffer *> buffers;
        for (auto &cube : m_inputs) {
          managers.push_back(std::make_unique<LineManager>(*cube));
          // The pointer stays good while managers grows, because the vector holds pointers and the
          // line managers themselves do not move.
          buffers.append(managers.back().get());
        }
        for (int b = 1; b <= Bands; b++) {
          for (int l = 1; l <= Lines; l++) {
            // Every input is read for each line, even one the equation does not name, so
            // buffers[i] always matches file i + 1.
            for (size_t i = 0; i < managers.size(); i++) {
              managers[i]->SetLine(l, b);
              m_inputs[i]->read(*managers[i]);
            }
            lines.push_back(calculator.runCalculations(buffers, l, b));
          }
        }
        return lines;
      }

      /**
       * Checks an equation line by line against an element formula on the
       * stack forms of both inputs' pixels at each sample, or against a
       * whole-line expectation when the formula gives a line of its own.
       */
      void expectLines(const QString &infix,
                       const std::function<double(double, double, int, int, int)> &formula,
                       int outputLength = Samples) {
        SCOPED_TRACE(infix.toStdString());
        CubeCalculator calculator;
        prepare(calculator, CubeInfixToPostfix().convert(infix));
        const std::vector<QVector<double>> lines = run(calculator);
        // Runs along with the two loops below, which must keep the order in which run() stored the
        // lines.
        size_t index = 0;
        for (int b = 1; b <= Bands; b++) {
          for (int l = 1; l <= Lines; l++) {
            const QVector<double> &line = lines[index++];
            // A wrong length stops this equation here, before the loop could index past the end of
            // the line.
            ASSERT_EQ(outputLength, line.size());
            for (int s = 1; s <= outputLength; s++) {
              // Keeps the pixel lookup within the 3 input samples if a longer output is expected.
              // The formula still receives the true sample number.
              const int at = std::min(s, Samples);
              const double expected =
                  asPixel(formula(onStack(first(at, l, b)), onStack(second(at, l, b)), s, l, b));
              EXPECT_EQ(expected, line[s - 1]) << "sample " << s << " line " << l << " band " << b;
            }
          }
        }
      }

      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Cube>> m_inputs;
      std::unique_ptr<Cube> m_output;
  };
}

TEST_F(CubeCalculatorTest, EquationsGiveTheirLinesForEveryLineAndBand) {
  using F = std::function<double(double, double, int, int, int)>;
  // The length is 3 for an equation that reads pixels, and 1 for one made up of constants only,
  // which gives a single value.
  struct Case {
    const char *infix;
    F formula;
    int length;
  };
  // The statistics are those of band 1 of f1 (1, 4, -2 and 8 besides His
  // and Null), whichever band is evaluated.
  std::unique_ptr<Statistics> stats(m_inputs[0]->statistics(1));
  // Band 1 of f1 has 6 pixels, and the saturated one and the Null one do not count as valid.
  ASSERT_EQ(4, stats->ValidPixels());
  const double minimum = stats->Minimum();
  const double maximum = stats->Maximum();
  const double average = stats->Average();
  const double deviation = stats->StandardDeviation();
  EXPECT_EQ(-2.0, minimum);
  EXPECT_EQ(8.0, maximum);
  // Each formula works on stack values, so the special pixels need no cases of their own. In the
  // first equation the first pixel gives (1 - 2) / (1 + 2), or -1/3. Where f1 is His and f2 is 3,
  // infinity is divided by infinity, which is NaN and so Null.
  const std::vector<Case> cases{
      {"(f1 - f2) / (f1 + f2)", [](double a, double b, int, int, int) { return (a - b) / (a + b); },
       Samples},
      {"f1 * 2 + band", [](double a, double, int, int, int band) { return a * 2 + band; }, Samples},
      {"f2 - line", [](double, double b, int, int line, int) { return b - line; }, Samples},
      {"f1 + 1", [](double a, double, int, int, int) { return a + 1; }, Samples},
      {"max(f1, f2)",
       [](double a, double b, int, int, int) {
         // NaN has to be tested first, because std::max compares with less-than and every such
         // comparison with NaN is false: std::max(4, NaN) would return 4 where Null is expected.
         return std::isnan(a) || std::isnan(b) ? NaN : std::max(a, b);
       },
       Samples},
      {"f1 >= f2", [](double a, double b, int, int, int) { return a >= b ? 1.0 : 0.0; }, Samples},
      {"-f1 ^ 2", [](double a, double, int, int, int) { return std::pow(-a, 2); }, Samples},
      {"abs(f2) + sqrt(f1)",
       [](double a, double b, int, int, int) { return std::fabs(b) + std::sqrt(a); }, Samples},
      {"log10(f1) * ln(f2)",
       [](double a, double b, int, int, int) { return std::log10(a) * std::log(b); }, Samples},
      {"atan2(f1, f2) + sinh(f2) - cosh(f1) * tanh(f2)",
       [](double a, double b, int, int, int) {
         return std::atan2(a, b) + std::sinh(b) - std::cosh(a) * std::tanh(b);
       },
       Samples},
      {"sec(f1) + csc(f2) + cot(f1) + asin(f2) + acos(f1) + atan(f2) + tan(f1) + cos(f2) + "
       "sin(f1)",
       [](double a, double b, int, int, int) {
         return 1 / std::cos(a) + 1 / std::sin(b) + 1 / std::tan(a) + std::asin(b) +
                std::acos(a) + std::atan(b) + std::tan(a) + std::cos(b) + std::sin(a);
       },
       Samples},
      {"f1 != f2", [](double a, double b, int, int, int) { return a != b ? 1.0 : 0.0; }, Samples},
      {"(f1 - cubemin(f1)) / (cubemax(f1) - cubemin(f1))",
       [&](double a, double, int, int, int) { return (a - minimum) / (maximum - minimum); },
       Samples},
      {"cubeavg(f1) + cubestd(f1) * 0 + f2 * 0 + cubeavg(f1)",
       [&](double, double b, int, int, int) { return average + deviation * 0 + b * 0 + average; },
       Samples},
      {"cubestd(f1)", [&](double, double, int, int, int) { return deviation; }, 1},
      {"degs(pi) + rads(180) - e",
       [](double, double, int, int, int) {
         // Pi radians are 180 degrees and 180 degrees are pi radians, so the result is 180 + pi -
         // e, about 180.4233. The factors are spelled out because the comparison is exact and the
         // rounding of each product matters.
         return 3.141592653589793 * 57.29577951308232 + 180 * 0.017453292519943295 -
                2.718281828459045;
       },
       1},
  };
  for (const Case &c : cases) {
    expectLines(c.infix, c.formula, c.length);
  }
}

TEST_F(CubeCalculatorTest, LineOperandsAndLineFunctionsKeepTheirOwnLengths) {
  CubeCalculator calculator;
  prepare(calculator, "sample");
  std::vector<QVector<double>> lines = run(calculator);
  // The sample operand runs over the 5 samples of the output cube, not the 3 of the inputs.
  EXPECT_EQ((QVector<double>{1, 2, 3, 4, 5}), lines[0]);

  prepare(calculator, "line band 10 * +");
  lines = run(calculator);
  EXPECT_EQ((QVector<double>{11}), lines[0]);
  EXPECT_EQ((QVector<double>{22}), lines[3]);

  // Line 2 of band 1 of f1 is His, -2, 8: the saturation wins the maximum.
  prepare(calculator, CubeInfixToPostfix().convert("linemax(f1) - linemin(f1)"));
  lines = run(calculator);
  EXPECT_EQ((QVector<double>{3}), lines[0]);
  // The maximum is infinity on the stack, and taking away the minimum of -2 leaves infinity, which
  // goes out as Hrs.
  EXPECT_EQ((QVector<double>{Hrs}), lines[1]);

  prepare(calculator, CubeInfixToPostfix().convert("f2 << 1"));
  lines = run(calculator);
  EXPECT_EQ((QVector<double>{4, 1, Null}), lines[0]);

  // The remainder has no infix form in cube equations, but compiles from postfix.
  prepare(calculator, "f1 3 %");
  lines = run(calculator);
  EXPECT_EQ((QVector<double>{1, 1, -2}), lines[0]);

  // A trailing or doubled blank is nothing.
  prepare(calculator, "f1  f2 + ");
  lines = run(calculator);
  // 1 + 2 = 3, 4 + 4 = 8, and Null + 1 stays Null.
  EXPECT_EQ((QVector<double>{3, 8, Null}), lines[0]);
}

// A statistic a cube does not have is Null, and makes every pixel it
// enters Null: f3 has no valid pixel in band 1, f4 only one, too few for a
// deviation.
TEST_F(CubeCalculatorTest, StatisticsACubeDoesNotHaveMakeNullPixels) {
  // This cube becomes f3. Its ones in band 2 show that statistics come from band 1 alone, as they
  // would otherwise give it valid pixels.
  m_inputs.push_back(openCube("f3.cub", Samples, Lines, Bands, [](int, int, int b) {
    return b == 1 ? Null : 1.0;
  }));
  m_inputs.push_back(openCube("f4.cub", Samples, Lines, Bands, [](int s, int l, int b) {
    return b == 1 && s == 1 && l == 1 ? 5.0 : Null;
  }));
  for (const char *infix : {"f2 + cubeavg(f3)", "f2 * cubemin(f3)", "f2 - cubemax(f3)",
                            "f2 / cubestd(f3)", "f2 / cubestd(f4)"}) {
    // The formula ignores the inputs: whatever f2 holds, the missing statistic makes the result
    // Null.
    expectLines(infix, [](double, double, int, int, int) { return NaN; });
  }
  // A single valid pixel is enough for an average, here 5, so the first pixel of f2 gives 2 - 5 =
  // -3.
  expectLines("f2 - cubeavg(f4)", [](double, double b, int, int, int) { return b - 5.0; });
}

TEST_F(CubeCalculatorTest, PreparationRefusesWhatItCannotCompile) {
  struct Case {
    const char *postfix;
    const char *message;
  };
  // File numbers start at 1 and there are two inputs, so both 0 and 3 are out of range. A cube
  // statistic or camera function must directly follow a file token, so a computed value, a
  // constant or nothing at all before it is refused, each with its own message.
  const std::vector<Case> cases{
      {"f0", "Invalid file number [0]"},
      {"f3", "Invalid file number [3]"},
      {"f1 f2 + cubemax", "This function must not contain calculations, only input cubes may be "
                          "specified."},
      {"2 cubemax", "This function must not contain constants, only input cubes may be "
                    "specified."},
      {"cubemax", "Not sure which file to get statistics from"},
      {"ina", "Not sure which file to get cameras from"},
      {"f1 f2 * phac", "This function must not contain calculations, only input cubes may be "
                       "specified."},
      {"line lat", "This function must not contain constants, only input cubes may be "
                   "specified."},
      {"f1 asinh", "Unidentified operator [asinh]"},
      {"f1 x +", "Unidentified operator [x]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.postfix);
    // A calculator for each row, so that no refusal can depend on what an earlier one left behind.
    CubeCalculator calculator;
    expectError([&] { prepare(calculator, c.postfix); }, IException::UnclassifiedError,
                c.message);
  }
  CubeCalculator calculator;
  // A token that starts with a digit is taken as a number and has to convert as a whole; the
  // leading 1 is not accepted on its own.
  expectError([&] { prepare(calculator, "1abc"); }, IException::UnclassifiedError,
              "Failed to convert string [1abc] to a double");
  expectError([&] { prepare(calculator, "fx"); }, IException::UnclassifiedError,
              "Failed to convert string [x] to an integer");
  // The digits are well formed but too large for a 32-bit integer, so the conversion itself fails.
  expectError([&] { prepare(calculator, "f99999999999"); }, IException::UnclassifiedError,
              "Failed to convert string [99999999999] to an integer");
  // The smallest 32-bit integer does convert, so here it is the range check that has to refuse it.
  expectError([&] { prepare(calculator, "f-2147483648"); }, IException::UnclassifiedError,
              "Invalid file number [-2147483648]");

  // These cubes have no camera: the cube's failure is the cause.
  try {
    // Caught by hand because only the first line of the message is compared. The lines below it
    // come from the cube, and the test asks only that there is at least one.
    prepare(calculator, "f2 ema");
    ADD_FAILURE() << "a camera function prepared without a camera";
  }
  catch (IException &e) {
    const QStringList lines = e.toString(false).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ("**ERROR** This function requires a camera and the input cube does not have one. "
              "You may need to run attachnav.",
              lines[0]);
  }
  // A calculator whose preparation failed is prepared again from nothing.
  prepare(calculator, "f1 f2 -");
  EXPECT_EQ((QVector<double>{-1, 0, Null}), run(calculator)[0]);
}

TEST_F(CubeCalculatorTest, EvaluationFailuresLeaveLaterLinesUntouched) {
  CubeCalculator calculator;
  for (const char *postfix : {"1 2", ""}) {
    // Preparation does not count operands, so an equation such as 1 2 passes here. It is found out
    // only when a line is run and two values remain at the end.
    prepare(calculator, postfix);
    expectError([&] { run(calculator); }, IException::UnclassifiedError,
                "Too many operands in the equation.");
  }
  // The file line is the only operand, so the addition finds the stack empty when it asks for its
  // second one.
  prepare(calculator, "f1 +");
  expectError([&] { run(calculator); }, IException::UnclassifiedError,
              "Math calculator stack is empty, cannot perform any more operations.");

  // A line that fails halfway leaves operands behind; the next line starts afresh.
  prepare(calculator, "f1 sample + f2 +");
  // A file line has 3 values and the sample operand has 5, so the first addition already fails and
  // the tokens after it are not reached.
  expectError([&] { run(calculator); }, IException::ProgrammerError,
              "The stack based calculator cannot operate on vectors of differing sizes.");
  // One addition and three more operands leave four values on the stack at the end of the line.
  prepare(calculator, "f1 f2 + 2 f1 f2");
  expectError([&] { run(calculator); }, IException::UnclassifiedError,
              "Too many operands in the equation.");
  // Buffers made by hand can have lengths that lines read from the input cubes would not have.
  Buffer one(Samples, 1, 1, Real);
  Buffer two(Samples, 1, 1, Real);
  for (int i = 0; i < Samples; i++) {
    one[i] = i;
    two[i] = 10 * i;
  }
  QVector<Buffer *> buffers{&one, &two};
  Buffer wide(4, 1, 1, Real);
  QVector<Buffer *> mismatched{&one, &wide};
  // The inner addition meets 4 values of f2 and 3 of f1 and fails while the first f1 still lies
  // beneath them. The next call has to clear that away.
  prepare(calculator, "f1 f2 f1 + +");
  expectError([&] { calculator.runCalculations(mismatched, 1, 1); }, IException::ProgrammerError,
              "The stack based calculator cannot operate on vectors of differing sizes.");
  // The same prepared equation runs again without a new preparation: f1 + (f2 + f1) gives 0, 1 +
  // 10 + 1 = 12 and 2 + 20 + 2 = 24.
  EXPECT_EQ((QVector<double>{0, 12, 24}), calculator.runCalculations(buffers, 1, 1));
  // The equation names f2 but only one buffer is passed, so the missing line has to be reported by
  // its file number.
  QVector<Buffer *> missing{&one};
  expectError([&] { calculator.runCalculations(missing, 1, 1); }, IException::ProgrammerError,
              "No line was given for input file [f2]");
}
