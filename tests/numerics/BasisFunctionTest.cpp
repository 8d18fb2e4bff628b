/*
 * Checks functions that are a sum of coefficients times terms, from a plain linear basis to
 * polynomials in one and two variables. Expand turns the variables into terms, and Evaluate
 * expands and then combines the terms with the coefficients set earlier. The terms of the last
 * expansion stay readable, which lets the tests look at them directly. Size mismatches must be
 * refused without disturbing the stored state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BasisFunction.h"
#include "IException.h"
#include "ErrorExpectations.h"
#include "Parabola.h"
#include "PolynomialBivariate.h"
#include "PolynomialUnivariate.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  // Reads as many terms as there are coefficients, so the basis must already have been expanded,
  // by Expand or Evaluate, to at least that many.
  std::vector<double> termsOf(const BasisFunction &basis) {
    std::vector<double> terms;
    for (int i = 0; i < basis.CoefficientCount(); i++) {
      terms.push_back(basis.Term(i));
    }
    return terms;
  }
}


TEST(PolynomialUnivariate, EvaluatesAndDifferentiatesAQuadratic) {
  PolynomialUnivariate poly(2);
  EXPECT_EQ(poly.Name().toStdString(), "PolynomialUnivariate");
  EXPECT_EQ(poly.VariableCount(), 1);
  EXPECT_EQ(poly.CoefficientCount(), 3);

  poly.SetCoefficients({1, 2, 3});
  // 1 + 2*2 + 3*4 = 17, and the derivative below is 2 + 6*2 = 14.
  EXPECT_DOUBLE_EQ(poly.Evaluate({2}), 17.0);
  EXPECT_EQ(termsOf(poly), (std::vector<double>{1, 2, 4}));
  EXPECT_DOUBLE_EQ(poly.DerivativeVar(2), 14.0);

  // The derivative by coefficient i is x to the power i, whatever the coefficients are: at x = 2,
  // index 2 gives 4.
  struct { int index; double expected; } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}};
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(poly.DerivativeCoef(2, c.index), c.expected) << c.index;
  }
}


TEST(PolynomialUnivariate, RefusesCoefficientIndexOutsideTheAcceptedRange) {
  PolynomialUnivariate poly(2);
  poly.SetCoefficients({1, 2, 3});
  for (int index : {4, -1}) {
    expectFailure([&] { poly.DerivativeCoef(2, index); }, IException::ProgrammerError,
                  "**PROGRAMMER ERROR** Unable to evaluate the derivative of the univariate "
                  "polynomial for the given coefficient index [" + QString::number(index)
                  + "]. Index is negative or exceeds degree of polynomial [3].");
  }
}


TEST(PolynomialUnivariate, DegreeZeroHasZeroDerivative) {
  PolynomialUnivariate poly(0);
  // Degree zero still takes one coefficient, the constant, which contributes nothing to the
  // derivative.
  poly.SetCoefficients({5});
  EXPECT_DOUBLE_EQ(poly.Evaluate({3}), 5.0);
  EXPECT_DOUBLE_EQ(poly.DerivativeVar(3), 0.0);
}


TEST(PolynomialBivariate, ExpandsByTotalDegreeThenDescendingPowerOfX) {
  // With x = 2 and y = 3, degree two adds x*x, x*y and y*y, that is 4, 6, 9, after 1, 2, 3. Degree
  // d has (d+1)(d+2)/2 terms, so degree three has 10.
  struct {
    int degree;
    int coefficients;
    std::vector<double> terms;
  } cases[] = {
    {0, 1, {1}},
    {1, 3, {1, 2, 3}},
    {2, 6, {1, 2, 3, 4, 6, 9}},
    {3, 10, {1, 2, 3, 4, 6, 9, 8, 12, 18, 27}},
  };
  for (const auto &c : cases) {
    PolynomialBivariate poly(c.degree);
    EXPECT_EQ(poly.Name().toStdString(), "PolynomialBivariate");
    EXPECT_EQ(poly.VariableCount(), 2);
    EXPECT_EQ(poly.CoefficientCount(), c.coefficients);
    // Expanding needs no coefficients, only the variables.
    poly.Expand({2, 3});
    EXPECT_EQ(termsOf(poly), c.terms) << c.degree;
  }
}


TEST(BasisFunction, PlainBasisIsLinearInItsVariables) {
  // The base class uses the variables themselves as terms, with no constant: 2 + 5 + 7 = 14.
  BasisFunction basis("Linear", 3, 3);
  basis.SetCoefficients({1, 1, 1});
  EXPECT_DOUBLE_EQ(basis.Evaluate({2, 5, 7}), 14.0);
  EXPECT_EQ(termsOf(basis), (std::vector<double>{2, 5, 7}));
  EXPECT_DOUBLE_EQ(basis.Coefficient(2), 1.0);
}


TEST(BasisFunction, RefusesWrongSizesAndKeepsItsCoefficients) {
  PolynomialUnivariate poly(2);
  poly.SetCoefficients({1, 2, 3});

  // The size is checked before anything is stored, so the old third coefficient survives.
  expectFailure([&] { poly.SetCoefficients({4, 5}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to set coefficients vector. The size of the given "
                "vector [2] does not match number of coefficients in the basis equation [3].");
  EXPECT_DOUBLE_EQ(poly.Coefficient(2), 3.0);

  // Leaves a known term behind; the refused Evaluate must fail before it expands, or Term(1) would
  // no longer be 7.
  poly.Expand({7});
  expectFailure([&] { poly.Evaluate({1, 2}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to evaluate function for the given vector of values. "
                "The size of the given vector [2] does not match number of variables in the "
                "basis equation [1].");
  EXPECT_DOUBLE_EQ(poly.Term(1), 7.0);

  // Two variables but three coefficients: the given vector passes the first size check, and the
  // mismatch shows only once the two terms are compared with the coefficients.
  BasisFunction short2("Short", 2, 3);
  short2.SetCoefficients({1, 1, 1});
  expectFailure([&] { short2.Evaluate({1, 2}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to evaluate function for the given vector of values. "
                "The number of terms in the expansion [2] does not match number of coefficients "
                "in the basis equation [3].");
}


TEST(Parabola, ExpandsOneVariableAndRefusesOthers) {
  Parabola parabola;
  EXPECT_EQ(parabola.VariableCount(), 1);
  parabola.SetCoefficients({1, -2, 0.5});
  // 1 - 2*4 + 0.5*16 = 1.
  EXPECT_DOUBLE_EQ(parabola.Evaluate({4}), 1.0);

  expectFailure([&] { parabola.Expand({1, 2}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Number of variables given (2) does not match expected (1)!.");
}
