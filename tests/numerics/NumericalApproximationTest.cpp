/*
 * Exercises NumericalApproximation from choosing a type and adding points through validation,
 * evaluation, differentiation and integration. Expected values come from GSL called directly, from
 * functions with known results such as lines, squares, cubes and the sine, or from hand-worked
 * splines. Data are accepted unchecked by AddData and judged when the data set is validated, which
 * the first evaluation triggers, so many tests add points first and expect the failure later.
 * Error texts are compared in full, including the order in which nested errors are chained, so
 * rewording a message in the class means changing it here too.
 */
#include <gtest/gtest.h>

#include <gsl/gsl_spline.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IException.h"
#include "NumericalApproximation.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  using NA = NumericalApproximation;

  const char *const Programmer = "**PROGRAMMER ERROR** ";

  // Supplies the prefix and the closing period of a single programmer error, so callers pass the
  // bare message without a final period. Chained errors are written out in full instead.
  QString programmer(const std::string &message) {
    return Programmer + QString::fromStdString(message) + ".";
  }

  /** The value of a GSL interpolation built directly, for comparison. */
  double gslValue(const gsl_interp_type *type, const std::vector<double> &x,
                  const std::vector<double> &y, double a) {
    // The spline object is sized for exactly this many points and must be initialised before it is
    // evaluated. The point count has to reach the minimum size of the type, and the argument must
    // lie within the x range.
    gsl_spline *spline = gsl_spline_alloc(type, x.size());
    gsl_interp_accel *accel = gsl_interp_accel_alloc();
    gsl_spline_init(spline, x.data(), y.data(), x.size());
    double value = gsl_spline_eval(spline, a, accel);
    // GSL objects are plain C allocations that nobody else releases, so both are freed before the
    // value is returned.
    gsl_interp_accel_free(accel);
    gsl_spline_free(spline);
    return value;
  }
}


TEST(NumericalApproximationTypes, NamesAndMinimumPointsFollowTheirTypes) {
  // Names and minimum sizes of the types that GSL provides are read from GSL itself, so the table
  // follows the installed library. The literal entries are the types whose name or minimum the
  // class defines on its own.
  struct {
    NA::InterpType type;
    std::string name;
    int minPoints;
  } cases[] = {
    {NA::Linear, gsl_interp_linear->name, int(gsl_interp_linear->min_size)},
    {NA::Polynomial, gsl_interp_polynomial->name, int(gsl_interp_polynomial->min_size)},
    {NA::PolynomialNeville, "polynomial-Neville's", 3},
    {NA::CubicNatural, std::string(gsl_interp_cspline->name) + "-natural",
     int(gsl_interp_cspline->min_size)},
    {NA::CubicClamped, "cspline-clamped", 3},
    {NA::CubicPeriodic, gsl_interp_cspline_periodic->name,
     int(gsl_interp_cspline_periodic->min_size)},
    {NA::CubicNeighborhood, "cspline-neighborhood", 4},
    {NA::CubicHermite, "cspline-Hermite", 2},
    {NA::Akima, gsl_interp_akima->name, int(gsl_interp_akima->min_size)},
    {NA::AkimaPeriodic, gsl_interp_akima_periodic->name, int(gsl_interp_akima_periodic->min_size)},
  };
  // A linear object is asked about every type in the table, which shows that MinPoints(type)
  // answers for its argument and not for the object's own type.
  NA probe(NA::Linear);
  for (const auto &c : cases) {
    NA approx(c.type);
    EXPECT_EQ(approx.Name(), c.name);
    EXPECT_EQ(approx.MinPoints(), c.minPoints) << c.name;
    EXPECT_EQ(probe.MinPoints(c.type), c.minPoints) << c.name;
  }
  // Asking about other types must not have switched the probe's own type.
  EXPECT_EQ(probe.Name(), "linear");

  // The casts produce values that the class does not know; the number passed in has to appear in
  // the message.
  expectFailure([&] { probe.MinPoints(NA::InterpType(11)); }, IException::ProgrammerError,
                programmer("MinPoints() - Invalid argument. Unknown interpolation type: 11"));
  expectFailure([&] { probe.SetInterpType(NA::InterpType(10)); }, IException::ProgrammerError,
                programmer("SetInterpType() - Invalid argument. Unknown interpolation type: 10"));
}


TEST(NumericalApproximationValidation, RefusesBadDataSetsWithExactMessages) {
  // Each case breaks one rule: too few points, a repeated x, x out of order, and unequal y at the
  // two ends of a periodic spline.
  struct {
    NA::InterpType type;
    std::vector<double> x;
    std::vector<double> y;
    std::string message;
  } cases[] = {
    {NA::CubicNeighborhood, {0, 1, 2}, {0, 1, 2},
     "ValidateDataSet() - cspline-neighborhood interpolation requires a minimum of 4 data points "
     "- currently have 3"},
    {NA::Linear, {1, 2, 2}, {0, 1, 2},
     "ValidateDataSet() - Invalid data set, x-values must be unique: \n\t\tp_x[1] = 2.0 = p_x[2]"},
    {NA::CubicClamped, {3, 1, 2}, {0, 1, 2},
     "ValidateDataSet() - Invalid data set, x-values must be in ascending order for "
     "cspline-clamped interpolation: \n\t\tx[0] = 3.0 > x[1] = 1.0"},
    {NA::CubicPeriodic, {0, 1, 2, 3}, {0, 1, 2, 1},
     "ValidateDataSet() - First and last points of the data set must have the same y-value for "
     "cspline-periodicinterpolation to prevent discontinuity at the boundary"},
  };
  for (const auto &c : cases) {
    NA approx(c.type);
    // Adding the bad data raises nothing; the error belongs to the validation that follows.
    approx.AddData(c.x, c.y);
    expectFailure([&] { approx.ValidateDataSet(); }, IException::ProgrammerError,
                  programmer(c.message));
    // Failing again until the data change.
    expectFailure([&] { approx.ValidateDataSet(); }, IException::ProgrammerError,
                  programmer(c.message));
  }

  NA neville(NA::PolynomialNeville);
  // Neville's algorithm does not depend on the order of the points, so the same x values that the
  // clamped spline refuses pass here.
  neville.AddData({3, 1, 2}, {0, 1, 2});
  EXPECT_NO_THROW(neville.ValidateDataSet());

  NA akimaPeriodic(NA::AkimaPeriodic);
  // The end values 0 and 1 differ, yet validation accepts them: the check for equal ends applies
  // to the periodic cubic spline and not to this type.
  akimaPeriodic.AddData({0, 1, 2, 3, 4}, {0, 1, 2, 1, 1});
  EXPECT_NO_THROW(akimaPeriodic.ValidateDataSet());
}


TEST(NumericalApproximationValidation, FirstEvaluationReportsTheWholeChain) {
  NA approx(NA::CubicNeighborhood);
  approx.AddData({0, 1, 2}, {0, 1, 2});
  // Each layer adds its own error on top of the one it caught, so the text reads from the
  // outermost call, Evaluate(), down to the cause in ValidateDataSet(). Three points fall short of
  // the four required.
  expectFailure([&] { approx.Evaluate(1.5); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Evaluate() - Unable to evaluate the function at the point "
                "a = 1.5.\n"
                "**PROGRAMMER ERROR** InsideDomain() - Unable to compute domain boundaries.\n"
                "**PROGRAMMER ERROR** DomainMinimum() - Unable to calculate the domain minimum for "
                "the data set.\n"
                "**PROGRAMMER ERROR** ValidateDataSet() - cspline-neighborhood interpolation "
                "requires a minimum of 4 data points - currently have 3.");
}


TEST(NumericalApproximationData, MismatchedVectorsAreRefusedAndNothingIsAdded) {
  NA approx(NA::Linear);
  approx.AddData({0, 1}, {0, 2});
  expectFailure([&] { approx.AddData({2, 3, 4}, {1, 2, 3, 4}); }, IException::ProgrammerError,
                programmer("AddData() - Invalid arguments. The sizes of the input vectors do not "
                           "match"));
  // The maximum is still 1, so not even the x values that had a partner in the longer y vector
  // were added.
  EXPECT_DOUBLE_EQ(approx.DomainMaximum(), 1.0);
  EXPECT_DOUBLE_EQ(approx.Evaluate(0.5), 1.0);

  // Appending after an evaluation must make the earlier interpolation obsolete. The new segment
  // runs from (1, 2) to (2, 0), so its value at 1.5 is 1.
  approx.AddData(2.0, 0.0);
  EXPECT_DOUBLE_EQ(approx.DomainMaximum(), 2.0);
  EXPECT_DOUBLE_EQ(approx.Evaluate(1.5), 1.0);
  // Contains() looks for a stored x value, not for a position in the domain: 1.5 can be evaluated
  // but is no data point.
  EXPECT_TRUE(approx.Contains(1.0));
  EXPECT_FALSE(approx.Contains(1.5));
}


TEST(NumericalApproximationDomain, ToleranceIsTheMachineEpsilon) {
  NA approx(std::vector<double>{1, 2, 3}, std::vector<double>{1, 3, 2}, NA::Linear);
  // Just below 1 doubles are about 1.1e-16 apart, so 1 - 1e-16 is a distinct number below the
  // minimum, yet within the epsilon of about 2.2e-16. A distance of 1e-15 is beyond it.
  EXPECT_TRUE(approx.InsideDomain(1 - 1e-16));
  EXPECT_FALSE(approx.InsideDomain(1 - 1e-15));
  // Near 3 the spacing is about 4.4e-16, so 3 + 1e-16 rounds back to exactly 3, while 3 + 1e-15
  // lands about 8.9e-16 above it.
  EXPECT_TRUE(approx.InsideDomain(3 + 1e-16));
  EXPECT_FALSE(approx.InsideDomain(3 + 1e-15));
  // Accepted by the tolerance but below GSL's own minimum: still a value.
  EXPECT_DOUBLE_EQ(approx.Evaluate(1 - 1e-16), 1.0);
  // The slope of the first segment, (3 - 1) / (2 - 1) = 2, still applies at an argument a hair
  // outside the data.
  EXPECT_DOUBLE_EQ(approx.GslFirstDerivative(1 - 1e-16), 2.0);
  EXPECT_DOUBLE_EQ(approx.GslSecondDerivative(3 + 1e-16), 0.0);
  // The two trapezoids have the areas (1 + 3) / 2 = 2 and (3 + 2) / 2 = 2.5.
  EXPECT_DOUBLE_EQ(approx.GslIntegral(1 - 1e-16, 3 + 1e-16), 4.5);
}


TEST(NumericalApproximationDomain, FollowsTheDataAddedAfterAnEvaluation) {
  NA hermite(std::vector<double>{0, 2}, std::vector<double>{0, 2}, NA::CubicHermite);
  // A Hermite spline needs one derivative for each data point, added in the same order as the
  // points.
  hermite.AddCubicHermiteDeriv(0.0);
  hermite.AddCubicHermiteDeriv(0.0);
  EXPECT_EQ(2.0, hermite.Evaluate(2.0));
  EXPECT_EQ(2.0, hermite.DomainMaximum());
  // The bounds were already asked for with two points, so an answer remembered from then would
  // wrongly stay at 2.
  hermite.AddData(5.0, 1.0);
  // Without this third derivative the counts would differ and the evaluation below would be
  // refused.
  hermite.AddCubicHermiteDeriv(0.0);
  EXPECT_EQ(5.0, hermite.DomainMaximum());
  EXPECT_EQ(1.0, hermite.Evaluate(5.0));
  // Copying from a const object, and then copying the copy, must keep both bounds intact.
  const NA copy(hermite);
  NA copied(copy);
  EXPECT_EQ(0.0, copied.DomainMinimum());
  EXPECT_EQ(5.0, copied.DomainMaximum());

  // Neville's points may come in any order: the bounds are the extremes, not the ends.
  NA neville(std::vector<double>{2, -1, 7, 3}, std::vector<double>{0, 1, 2, 3},
             NA::PolynomialNeville);
  // The first and last x are 2 and 3, while the extremes -1 and 7 lie inside the vector, so taking
  // the ends would give the wrong domain.
  EXPECT_EQ(-1.0, neville.DomainMinimum());
  EXPECT_EQ(7.0, neville.DomainMaximum());
}


TEST(NumericalApproximationEvaluate, GslTypesMatchGslCalledDirectly) {
  // The first and last y are both 1, because the periodic cubic spline refuses a data set whose
  // ends differ.
  std::vector<double> x = {0, 0.7, 1.5, 2.2, 3.1, 4.0};
  std::vector<double> y = {1, 2.5, 0.5, -1, 0.25, 1};
  struct {
    NA::InterpType type;
    const gsl_interp_type *gslType;
  } cases[] = {
    {NA::Linear, gsl_interp_linear},
    {NA::Polynomial, gsl_interp_polynomial},
    {NA::CubicNatural, gsl_interp_cspline},
    {NA::CubicPeriodic, gsl_interp_cspline_periodic},
    {NA::Akima, gsl_interp_akima},
    {NA::AkimaPeriodic, gsl_interp_akima_periodic},
  };
  // Covers both ends of the domain, the data point 1.5 and two places between data points.
  std::vector<double> points = {0, 0.3, 1.5, 2.9, 4.0};
  for (const auto &c : cases) {
    NA approx(x, y, c.type);
    // The vector overload has to agree with the single-value one, and both with GSL.
    std::vector<double> values = approx.Evaluate(points);
    for (size_t i = 0; i < points.size(); i++) {
      double expected = gslValue(c.gslType, x, y, points[i]);
      EXPECT_DOUBLE_EQ(approx.Evaluate(points[i]), expected) << approx.Name() << " " << points[i];
      EXPECT_DOUBLE_EQ(values[i], expected);
    }
  }
}


TEST(NumericalApproximationEvaluate, CopiesAndTypeChangesBuildTheirOwnInterpolation) {
  std::vector<double> x = {0, 1, 2, 3};
  std::vector<double> y = {0, 1, 0, 1};
  NA approx(x, y, NA::CubicNatural);
  double natural = approx.Evaluate(0.5);

  // The source has already been evaluated, so it may hold a built interpolation; the copy must
  // give the same value without depending on it.
  NA copy(approx);
  EXPECT_DOUBLE_EQ(copy.Evaluate(0.5), natural);
  // Starting from another type shows that assignment replaces the type along with the data.
  NA assigned(NA::Akima);
  assigned = approx;
  EXPECT_EQ(assigned.Name(), "cspline-natural");
  EXPECT_DOUBLE_EQ(assigned.Evaluate(0.5), natural);

  // Changing the type after an evaluation has to discard the cubic result. Halfway between (0, 0)
  // and (1, 1) the line gives 0.5.
  approx.SetInterpType(NA::Linear);
  EXPECT_DOUBLE_EQ(approx.Evaluate(0.5), 0.5);
  // The copy stays a natural spline, so the change to its source did not reach it.
  EXPECT_DOUBLE_EQ(copy.Evaluate(0.5), natural);
}


TEST(NumericalApproximationEvaluate, ExtrapolationPolicies) {
  NA linear(std::vector<double>{0, 1, 2}, std::vector<double>{0, 2, 3}, NA::Linear);
  // An argument outside the domain is answered with the y value of the closer end: 0 at x = 0 and
  // 3 at x = 2.
  EXPECT_DOUBLE_EQ(linear.Evaluate(-5, NA::NearestEndpoint), 0.0);
  EXPECT_DOUBLE_EQ(linear.Evaluate(7, NA::NearestEndpoint), 3.0);
  expectFailure([&] { linear.Evaluate(2.5, NA::ThrowError); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Evaluate() - Unable to evaluate the function at the point "
                "a = 2.5.\n**PROGRAMMER ERROR** Evaluate() - Invalid argument. Value entered, "
                "a = 2.5, is outside of domain = [0.0, 2.0].");
  // Extrapolation depends on the type: linear refuses it even when the caller asks for it, and so
  // does the neighborhood spline below.
  expectFailure([&] { linear.Evaluate(2.5, NA::Extrapolate); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Evaluate() - Unable to evaluate the function at the point "
                "a = 2.5.\n**PROGRAMMER ERROR** Evaluate() - Invalid argument. Cannot extrapolate "
                "for type linear, must choose to throw error or return nearest neighbor.");

  NA neighborhood(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, 1, 0, 1},
                  NA::CubicNeighborhood);
  EXPECT_THROW(neighborhood.Evaluate(-1, NA::Extrapolate), IException);

  // The Hermite spline continues the last interval's cubic: with flat ends
  // through (0, 0) and (1, 1) that is -2t³ + 3t², -4 at t = 2.
  NA hermite(std::vector<double>{0, 1}, std::vector<double>{0, 1}, NA::CubicHermite);
  hermite.AddCubicHermiteDeriv(std::vector<double>{0, 0});
  EXPECT_DOUBLE_EQ(hermite.Evaluate(2, NA::Extrapolate), -4.0);
}


TEST(NumericalApproximationEvaluate, FindIntervalLowerIndex) {
  NA approx(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0}, NA::CubicHermite);
  // An argument on a data point belongs to the interval that starts there, so 1 gives index 1. The
  // last point starts no interval, so 2 also gives 1, and arguments outside the data fall to the
  // nearest interval: -5 to 0 and 7 to 1.
  struct { double a; int index; } cases[] = {{0.5, 0}, {1, 1}, {2, 1}, {-5, 0}, {7, 1}, {0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(approx.FindIntervalLowerIndex(c.a), c.index) << c.a;
  }
}


TEST(NumericalApproximationClamped, NaturalEndsAndMissingEndDerivatives) {
  NA clamped(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0}, NA::CubicClamped);
  // Validation passes, since the points are fine; it is the computation of the spline that misses
  // the end slopes.
  expectFailure([&] { clamped.Evaluate(0.5); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Evaluate() - Unable to evaluate the function at the point "
                "a = 0.5.\n**PROGRAMMER ERROR** ComputeCubicClamped() - Must set endpoint derivative "
                "values after adding data in order to compute cubic spline with clamped boundary "
                "conditions.");

  // With 1e30 for both end slopes the second derivatives at the ends come out as zero, which is a
  // natural spline.
  clamped.SetCubicClampedEndptDeriv(1e30, 1e30);
  std::vector<double> second = clamped.CubicClampedSecondDerivatives();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_NEAR(second[0], 0.0, 1e-15);
  // With zero second derivatives at the ends and unit spacing, the middle one satisfies 4 * s / 6
  // = slope change = -1 - 1, so s = -3.
  EXPECT_DOUBLE_EQ(second[1], -3.0);
  EXPECT_NEAR(second[2], 0.0, 1e-15);
  // The straight line gives 0.5 and the curvature adds (0.125 - 0.5) / 6 * -3 = 0.1875.
  EXPECT_DOUBLE_EQ(clamped.Evaluate(0.5), 0.6875);

  // New data make the end slopes stale, so evaluation fails until they are set again, even if the
  // values are the same.
  clamped.AddData(3, 1);
  EXPECT_THROW(clamped.Evaluate(0.5), IException);
  clamped.SetCubicClampedEndptDeriv(1e30, 1e30);
  EXPECT_NO_THROW(clamped.Evaluate(0.5));

  // A clamped spline with end slopes of a cubic reproduces that cubic.
  NA cubic(NA::CubicClamped);
  for (double x : {0.0, 0.5, 1.5, 2.0, 3.0}) {
    cubic.AddData(x, x * x * x);
  }
  // The slope of x cubed is 3x², which is 0 at x = 0 and 27 at x = 3. The value at 1.2 is then 1.2
  // cubed, 1.728.
  cubic.SetCubicClampedEndptDeriv(0.0, 27.0);
  EXPECT_NEAR(cubic.Evaluate(1.2), 1.728, 1e-12);

  NA linear(NA::Linear);
  // The type is checked first: an object without data gets the message about the type.
  expectFailure([&] { linear.SetCubicClampedEndptDeriv(0, 0); }, IException::ProgrammerError,
                programmer("SetCubicClampedEndptDeriv() - This method is only valid for "
                           "cspline-clamped interpolation, may not be used for linear interpolation"));
}


TEST(NumericalApproximationNeville, ValueAndErrorEstimates) {
  NA neville(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 4}, NA::PolynomialNeville);
  // The estimate is a by-product of Evaluate(), so there is nothing to return before the first
  // call.
  expectFailure([&] { neville.PolynomialNevilleErrorEstimate(); }, IException::ProgrammerError,
                programmer("PolynomialNevilleErrorEstimate() - Error not calculated. This method only "
                           "valid after Evaluate() has been called"));
  EXPECT_DOUBLE_EQ(neville.Evaluate(1.5), 2.25);
  // The estimate equals the last correction of Neville's scheme: the line through the first two
  // points gives 1.5 at x = 1.5, and the third point raises it by 0.75 to 2.25.
  EXPECT_EQ(neville.PolynomialNevilleErrorEstimate(), std::vector<double>{0.75});

  // The points lie on x², and a polynomial continues beyond them: 3 gives 9 and -1 gives 1, both
  // outside the domain [0, 2].
  std::vector<double> values = neville.Evaluate(std::vector<double>{0.5, 3.0, -1.0}, NA::Extrapolate);
  EXPECT_DOUBLE_EQ(values[0], 0.25);
  EXPECT_DOUBLE_EQ(values[1], 9.0);
  EXPECT_DOUBLE_EQ(values[2], 1.0);
  // One estimate for each argument of the latest call; the one left from the earlier evaluation is
  // gone, otherwise there would be four.
  EXPECT_EQ(neville.PolynomialNevilleErrorEstimate().size(), 3u);

  NA linear(NA::Linear);
  expectFailure([&] { linear.PolynomialNevilleErrorEstimate(); }, IException::ProgrammerError,
                programmer("PolynomialNevilleErrorEstimate() - This method is only valid for "
                           "polynomial-Neville's, may not be used for linear interpolation"));
}


TEST(NumericalApproximationHermite, ValuesAndDerivatives) {
  NA hermite(std::vector<double>{0, 2}, std::vector<double>{0, 2}, NA::CubicHermite);
  hermite.AddCubicHermiteDeriv(0.0);
  // One derivative for two points is noticed at evaluation, not when the derivative is added,
  // since more could still follow.
  expectFailure([&] { hermite.Evaluate(0.5); }, IException::UserError,
                "**USER ERROR** Evaluate() - Unable to evaluate the function at the point a = 0.5.\n"
                "**USER ERROR** EvaluateCubicHermite() - Invalid arguments. The size of the first "
                "derivative vector does not match the number of (x,y) data points.");
  double last = 0.0;
  // The pointer overload appends to the derivative already stored, which completes the set.
  hermite.AddCubicHermiteDeriv(1, &last);

  // With t = 0.5 / 2 = 0.25 and flat ends the curve is 2(3t² - 2t³) = 0.3125. Its first derivative
  // is 6t - 6t² = 1.125 and its second is (6 - 12t) / 2 = 1.5.
  EXPECT_DOUBLE_EQ(hermite.Evaluate(0.5), 0.3125);
  EXPECT_DOUBLE_EQ(hermite.EvaluateCubicHermiteFirstDeriv(0.5), 1.125);
  EXPECT_DOUBLE_EQ(hermite.EvaluateCubicHermiteSecDeriv(0.5), 1.5);
  EXPECT_DOUBLE_EQ(hermite.EvaluateCubicHermiteFirstDeriv(2), 0.0);
  EXPECT_DOUBLE_EQ(hermite.Evaluate(2), 2.0);

  NA linear(NA::Linear);
  expectFailure([&] { linear.AddCubicHermiteDeriv(1.0); }, IException::ProgrammerError,
                programmer("SetCubicHermiteDeriv() - This method is only valid for cspline-Hermite "
                           "interpolation, may not be used for linear interpolation"));
  // Evaluating with the wrong type is a user error, whereas adding a derivative with the wrong
  // type is a programmer error.
  expectFailure([&] { linear.EvaluateCubicHermiteFirstDeriv(1.0); }, IException::UserError,
                "**USER ERROR** EvaluateCubicHermiteFirstDeriv() - This method is only valid for "
                "cspline-Hermite interpolation, may not be used for linear interpolation.");
}


TEST(NumericalApproximationNeighborhood, UsesFourPointsAroundTheArgument) {
  std::vector<double> x = {0, 1, 2.5, 3, 4.5, 6};
  std::vector<double> y = {0, 2, 1, -1, 0.5, 2};
  NA approx(x, y, NA::CubicNeighborhood);

  // The start is the index of the first of the four points used. Normally one point precedes the
  // interval: 2.8 lies between x[2] and x[3], so the start is 1. Near the ends the window is
  // shifted to stay inside the data, so with six points it never starts after 2.
  struct { double a; int start; } cases[] = {
    {0.5, 0}, {1.7, 0}, {2.8, 1}, {3.5, 2}, {5.5, 2}, {0.0, 0}, {6.0, 2},
  };
  std::vector<double> points;
  for (const auto &c : cases) {
    std::vector<double> fourX(x.begin() + c.start, x.begin() + c.start + 4);
    std::vector<double> fourY(y.begin() + c.start, y.begin() + c.start + 4);
    // The expected value is a natural cubic spline through those four points alone, not a piece of
    // the spline through all six.
    double expected = gslValue(gsl_interp_cspline, fourX, fourY, c.a);
    EXPECT_DOUBLE_EQ(approx.Evaluate(c.a), expected) << c.a;
    points.push_back(c.a);
  }
  std::vector<double> values = approx.Evaluate(points);
  for (size_t i = 0; i < points.size(); i++) {
    EXPECT_DOUBLE_EQ(values[i], approx.Evaluate(points[i]));
  }
}


TEST(NumericalApproximationDifferences, FormulasAndDomainChecks) {
  NA line(std::vector<double>{0, 1}, std::vector<double>{0, 2}, NA::Linear);
  // The data follow y = 2x, so each first difference has to return the slope 2 whatever the step
  // or the number of points.
  EXPECT_DOUBLE_EQ(line.ForwardFirstDifference(0.25, 2, 0.5), 2.0);
  EXPECT_DOUBLE_EQ(line.ForwardFirstDifference(0.25, 3, 0.25), 2.0);
  EXPECT_DOUBLE_EQ(line.BackwardFirstDifference(0.75, 3, 0.25), 2.0);
  EXPECT_DOUBLE_EQ(line.CenterFirstDifference(0.5, 3, 0.25), 2.0);
  // The range a ± (n - 1)h runs from 0.1 to 0.9 and stays inside the domain. The step 0.1 is not
  // exact in binary, hence the tolerance.
  EXPECT_NEAR(line.CenterFirstDifference(0.5, 5, 0.1), 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(line.GslFirstDerivative(0.3), 2.0);
  EXPECT_DOUBLE_EQ(line.GslIntegral(0, 1), 1.0);

  // The center check asks for (n - 1)h on both sides of a: 0.7 + 2 * 0.25 = 1.2 lies beyond 1,
  // although 0.2 is inside.
  expectFailure([&] { line.CenterFirstDifference(0.7, 3, 0.25); }, IException::ProgrammerError,
                programmer("CenterFirstDifference() - Formula steps outside of domain. For 3-point "
                           "center difference, a-(n-1)h = 0.2 or a+(n-1)h = 1.2 is out of domain = "
                           "[0.0, 1.0].  Use smaller value for h or n"));
  expectFailure([&] { line.ForwardFirstDifference(0.5, 3, 0.5); }, IException::ProgrammerError,
                programmer("ForwardFirstDifference() - Formula steps outside of domain. For 3-point "
                           "forward difference, a+(n-1)h = 1.5 is greater than domain max = 1.0.  "
                           "Try backward difference or use smaller value for h or n"));
  expectFailure([&] { line.BackwardSecondDifference(0.5, 3, 0.5); }, IException::ProgrammerError,
                programmer("BackwardSecondDifference() - Formula steps outside of domain. For 3-point "
                           "backward difference, a-(n-1)h = -0.5 is smaller than domain min = 0.0.  "
                           "Try forward difference or use smaller value for h or n"));
  // The argument itself is outside the domain, and that is reported in place of the message about
  // formula steps.
  expectFailure([&] { line.ForwardFirstDifference(1.5, 2, 0.1); }, IException::ProgrammerError,
                programmer("ForwardFirstDifference() - Invalid argument. Value entered, a = 1.5, is "
                           "outside of domain = [0.0, 1.0]"));
  // Here 0.5 ± 3 * 0.1 fits the domain, so the refusal is due to the number of points alone. The
  // same holds for the 5-point case below, which reaches 0.5.
  expectFailure([&] { line.CenterFirstDifference(0.5, 4, 0.1); }, IException::ProgrammerError,
                programmer("CenterFirstDifference() - Invalid argument. There is no 4-point center "
                           "difference formula in use"));
  expectFailure([&] { line.ForwardSecondDifference(0.1, 5, 0.1); }, IException::ProgrammerError,
                programmer("ForwardSecondDifference() - Invalid argument. There is no 5-point "
                           "forward second difference formula in use"));

  // Four points of x² give a second derivative of 2 everywhere and a first derivative of 2x, which
  // is 3 at 1.5.
  NA square(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, 1, 4, 9}, NA::PolynomialNeville);
  EXPECT_NEAR(square.ForwardSecondDifference(0.5, 3, 0.5), 2.0, 1e-12);
  EXPECT_NEAR(square.BackwardSecondDifference(2.5, 3, 0.5), 2.0, 1e-12);
  EXPECT_NEAR(square.CenterSecondDifference(1.5, 5, 0.25), 2.0, 1e-10);
  EXPECT_NEAR(square.CenterFirstDifference(1.5, 3, 0.5), 3.0, 1e-12);
}


TEST(NumericalApproximationIntegration, NewtonCotesRules) {
  // The area under y = x from 0 to 1 is 0.5, and each of these rules is exact for a straight line.
  NA line(std::vector<double>{0, 0.5, 1}, std::vector<double>{0, 0.5, 1}, NA::Linear);
  EXPECT_DOUBLE_EQ(line.TrapezoidalRule(0, 1), 0.5);
  EXPECT_DOUBLE_EQ(line.Simpsons3PointRule(0, 1), 0.5);
  EXPECT_DOUBLE_EQ(line.Simpsons4PointRule(0, 1), 0.5);
  EXPECT_DOUBLE_EQ(line.BoolesRule(0, 1), 0.5);

  NA six(std::vector<double>{0, 1, 2, 3, 4, 5}, std::vector<double>{0, 1, 2, 3, 4, 5}, NA::Linear);
  // Returns nine samples, at 0, 0.5 and so on up to 4, followed by the step width 0.5 as the last
  // entry. Code that sums the samples has to leave that entry out.
  std::vector<double> samples = six.EvaluateForIntegration(0, 4, 5);
  ASSERT_EQ(samples.size(), 10u);
  EXPECT_DOUBLE_EQ(samples.back(), 0.5);
  EXPECT_DOUBLE_EQ(samples[8], 4.0);
  // The area under y = x up to 4 is 4 * 4 / 2 = 8.
  EXPECT_DOUBLE_EQ(six.BoolesRule(0, 4), 8.0);

  // Sample points rounded just past the end of the interval still count.
  NA seven(std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.3},
           std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.3}, NA::Linear);
  EXPECT_NEAR(seven.TrapezoidalRule(0, 3.3), 3.3 * 3.3 / 2, 1e-12);

  expectFailure([&] { six.EvaluateForIntegration(1, 0, 2); }, IException::ProgrammerError,
                programmer("EvaluatedForIntegration() - Invalid interval entered: [a,b] = [1.0, 0.0]"));
  // The domain ends at 5. The rule wraps the error from the sampling step, so both levels appear
  // in the text.
  expectFailure([&] { six.TrapezoidalRule(0, 6); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** TrapezoidalRule() - Unable to calculate the integral on the "
                "interval (a,b) = (0.0, 6.0) using the trapeziodal rule.\n**PROGRAMMER ERROR** "
                "EvaluateForIntegration() - Invalid arguments. Interval entered [0.0, 6.0] is not "
                "contained within domain [0.0, 5.0].");
}


TEST(NumericalApproximationIntegration, GslIntegralAndRomberg) {
  NA line(std::vector<double>{0, 1}, std::vector<double>{0, 1}, NA::Linear);
  EXPECT_DOUBLE_EQ(line.RombergsMethod(0, 1), 0.5);
  // A single trapezoid over the interval already gives (0 + 1) / 2 = 0.5.
  EXPECT_DOUBLE_EQ(line.RefineExtendedTrap(0, 1, 0, 1), 0.5);
  expectFailure([&] { line.GslIntegral(1, 0); }, IException::ProgrammerError,
                programmer("GslIntegral() - Invalid interval entered: [a,b] = [1.0, 0.0]"));

  std::vector<double> x;
  std::vector<double> y;
  // Samples the sine at 21 points from 0 to 3.
  for (int i = 0; i <= 20; i++) {
    x.push_back(i * 0.15);
    y.push_back(std::sin(i * 0.15));
  }
  NA spline(x, y, NA::CubicNatural);
  // The reference is the integral of the spline itself, not of the sine, so the comparisons below
  // measure the integration rules and not the quality of the fit.
  double exact = spline.GslIntegral(0.2, 2.7);
  EXPECT_NEAR(spline.RombergsMethod(0.2, 2.7), exact, 1e-4 * std::fabs(exact));
  EXPECT_NEAR(spline.BoolesRule(0.2, 2.7), exact, 1e-4);
  // The second derivative of the sine is its negative. The spline only approximates it, hence the
  // wide tolerance, and 1.0 is away from the ends, where a natural spline forces it to zero.
  EXPECT_NEAR(spline.GslSecondDerivative(1.0), -std::sin(1.0), 1e-2);

  NA clamped(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0}, NA::CubicClamped);
  // With the end slopes set the spline could be evaluated, so the refusal below comes from the
  // type: GSL does not compute the clamped spline.
  clamped.SetCubicClampedEndptDeriv(1e30, 1e30);
  expectFailure([&] { clamped.GslFirstDerivative(0.5); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** GslFirstDerivative() - Unable to compute the first derivative "
                "at a = 0.5 using the GSL interpolation.\n**PROGRAMMER ERROR** GslComputed() - "
                "Method only valid for GSL interpolation types, may not be used for cspline-clamped "
                "interpolation.");
}
