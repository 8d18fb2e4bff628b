/*
 * Checks a bracketing root search on functions with known roots, then on input it has to refuse.
 * Each table row gives a function, two bracket ends and a limit on evaluations. One parameterized
 * test turns the ends into points, runs the search through a counting wrapper and judges the
 * result, the residual and the count. A separate test covers ends of equal sign and a function
 * that throws, comparing the full error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include <QList>
#include <QString>

#include "ErrorExpectations.h"
#include "FunctionTools.h"
#include "IException.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The root is compared just when found is true; rows that expect a failure hold 0.0 there as
  // filler.
  struct RootCase {
    const char *name;
    std::function<double(double)> function;
    double a;
    double b;
    int maxIterations;
    bool found;
    double root;
  };

  void PrintTo(const RootCase &c, std::ostream *os) {
    *os << c.name;
  }

  class BrentsRootFinderTest : public ::testing::TestWithParam<RootCase> {};

  // Goes to the search and is also the bound on the residual. The cubic's slope at its root is
  // about 11, so a residual below 1e-10 puts x within about 1e-11, well inside the 1e-8 allowed
  // for the root.
  const double Tolerance = 1e-10;

  double cubic(double x) {
    return x * x * x - 2.0 * x - 5.0;
  }

  double step(double x) {
    return x < 0.5 ? -1.0 : 1.0;
  }

  QList<double> pointOf(const std::function<double(double)> &f, double x) {
    return {x, f(x)};
  }
}

TEST_P(BrentsRootFinderTest, FindsTheRootBetweenTwoPointsOfOppositeSign) {
  const RootCase &c = GetParam();
  int evaluations = 0;
  // The bracket ends are evaluated directly through c.function, so the count holds the search's
  // own calls and a limit of 0 must give exactly 0.
  auto counted = [&](double x) {
    evaluations++;
    return c.function(x);
  };
  // No row has this value as its root, so finding it again after a failed search shows that the
  // output was left alone.
  double root = -99.0;
  const bool found = FunctionTools::brentsRootFinder(counted, pointOf(c.function, c.a),
                                                     pointOf(c.function, c.b), Tolerance,
                                                     c.maxIterations, root);
  EXPECT_EQ(c.found, found);
  EXPECT_LE(evaluations, std::max(c.maxIterations, 0));
  if (c.found) {
    EXPECT_NEAR(c.root, root, 1e-8);
    EXPECT_LT(std::fabs(c.function(root)), Tolerance);
  }
  else {
    EXPECT_EQ(-99.0, root);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, BrentsRootFinderTest,
    ::testing::Values(
        RootCase{"Cubic", cubic, 2.0, 3.0, 100, true, 2.0945514815423265},
        RootCase{"CubicReversedBracket", cubic, 3.0, 2.0, 100, true, 2.0945514815423265},
        // Far from zero, as ephemeris times are: the work is done about the bracket's middle.
        RootCase{"FarFromZero", [](double x) { return (x - 8.0e8 - 0.25) * 3.0; }, 8.0e8 - 40.0,
                 8.0e8 + 60.0, 100, true, 8.0e8 + 0.25},
        RootCase{"RootAtAnEnd", [](double x) { return x - 1.0; }, 1.0, 2.0, 100, true, 1.0},
        RootCase{"Cosine", [](double x) { return std::cos(x); }, 0.0, 3.0, 100, true, M_PI / 2},
        // A jump changes sign without a root: the collapsed bracket is refused.
        RootCase{"JumpIsNoRoot", step, 0.0, 1.0, 200, false, 0.0},
        RootCase{"NoEvaluationsAllowed", cubic, 2.0, 3.0, 0, false, 0.0},
        RootCase{"TooFewEvaluations", cubic, 2.0, 3.0, 2, false, 0.0}),
    [](const ::testing::TestParamInfo<RootCase> &info) { return std::string(info.param.name); });

TEST(BrentsRootFinder, RefusesPointsOfTheSameSignAndWrapsAFailingFunction) {
  auto square = [](double x) { return x * x + 1.0; };
  double root = 0.0;
  expectFailure(
      [&] { FunctionTools::brentsRootFinder(square, {-1.0, 2.0}, {1.0, 2.0}, 1e-6, 10, root); },
      IException::ProgrammerError,
      "**PROGRAMMER ERROR** The function evaluations of two bounding points passed to Brents "
      "Method have the same sign.  Therefore, they don't necessary bound a root.  No root "
      "finding will be attempted.");

  // The straight line through (-2, -2) and (1, 1) crosses zero at 0, above the -0.25 limit, so
  // that trial throws and the message names 0.0. The midpoint, -0.5, would still evaluate.
  auto failing = [](double x) -> double {
    if (x > -0.25) {
      throw IException(IException::ProgrammerError, "Undefined here", TAVI_FILEINFO);
    }
    return x;
  };
  expectFailure(
      [&] { FunctionTools::brentsRootFinder(failing, {-2.0, -2.0}, {1.0, 1.0}, 1e-6, 10, root); },
      IException::ProgrammerError,
      "**PROGRAMMER ERROR** Function evaluation failed at:0.0.  Function must be continuous and "
      "defined for the entire interval inorder to gaurentee brentsRootFinder will work.\n"
      "**PROGRAMMER ERROR** Undefined here.");
}
