/*
 * Checks weighted least-squares fits solved densely, by SVD or QR, and through sparse normal
 * equations. A solver is built around a basis function for one of the two modes, takes its
 * equations through AddKnown, and on Solve writes the coefficients into that same basis object,
 * which is why the tests read results from the basis. Residuals, sigma0 and covariance are checked
 * after a solution exists, and asking for residuals without one must throw. Expected numbers come
 * from small systems that can be solved by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BasisFunction.h"
#include "IException.h"
#include "LeastSquares.h"
#include "ErrorExpectations.h"
#include "PolynomialUnivariate.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  // Also raised when knowns were added but the method asked for belongs to the mode the solver was
  // not built for.
  const char *const NoInput =
      "**ERROR** No solution available because no input data was provided.";

  const char *const NotSolvedResiduals =
      "**PROGRAMMER ERROR** Unable to return residuals until a solution has been computed.";
}


TEST(LeastSquaresDense, FitsALineBySvdAndByQr) {
  // The points lie exactly on 1 + 2x, so both methods must recover the same line with residuals of
  // zero.
  for (LeastSquares::SolveMethod method : {LeastSquares::SVD, LeastSquares::QRD}) {
    PolynomialUnivariate line(1);
    LeastSquares lsq(line, false, 0, 0, false);
    lsq.AddKnown({0}, 1);
    lsq.AddKnown({1}, 3);
    lsq.AddKnown({2}, 5);

    EXPECT_EQ(lsq.Solve(method), 0);
    EXPECT_NEAR(line.Coefficient(0), 1.0, 1e-12);
    EXPECT_NEAR(line.Coefficient(1), 2.0, 1e-12);
    EXPECT_NEAR(lsq.Evaluate({10}), 21.0, 1e-11);
    for (double residual : lsq.Residuals()) {
      EXPECT_NEAR(residual, 0.0, 1e-12);
    }
    // A dense solution reports 0 here although there are 3 knowns and 2 unknowns. Only the sparse
    // tests expect observations less parameters.
    EXPECT_EQ(lsq.DegreesOfFreedom(), 0);
    EXPECT_NEAR(lsq.Sigma0(), 0.0, 1e-12);
    EXPECT_EQ(lsq.Rows(), 3);
    EXPECT_EQ(lsq.KnownCount(), 3);
    EXPECT_EQ(lsq.GetInput(2), std::vector<double>{2});
    EXPECT_DOUBLE_EQ(lsq.GetExpected(1), 3.0);
  }
}


TEST(LeastSquaresDense, WeightsAreStoredAsSquareRoots) {
  // A constant fitted to 0 and 3 is their weighted mean, so the stored
  // weight shows in the solution: weight 4 gives 12/5, weight 9 gives 27/10.
  PolynomialUnivariate constant(0);
  LeastSquares lsq(constant, false, 0, 0, false);
  lsq.AddKnown({0}, 0.0, 1.0);
  lsq.AddKnown({0}, 3.0, 4.0);
  lsq.Solve(LeastSquares::SVD);
  EXPECT_NEAR(constant.Coefficient(0), 2.4, 1e-12);
  // A residual is the fitted value less the expected one, without the weight: 2.4 - 0 = 2.4 and
  // 2.4 - 3 = -0.6.
  EXPECT_NEAR(lsq.Residual(0), 2.4, 1e-12);
  EXPECT_NEAR(lsq.Residual(1), -0.6, 1e-12);
  // sigma0 is the root of the weighted square sum, not divided by anything.
  EXPECT_NEAR(lsq.Sigma0(), std::sqrt(2.4 * 2.4 + 4 * 0.36), 1e-12);

  // Changes the weight of the second known in place. The knowns are kept after a solution, so
  // solving again needs no new input.
  lsq.Weight(1, 9.0);
  lsq.Solve(LeastSquares::QRD);
  EXPECT_NEAR(constant.Coefficient(0), 2.7, 1e-12);
}


// Both knowns sit at x = 0, so the slope's column is all zeros and yields a zero singular value.
// Dividing by it would spoil the fit; leaving it out gives the mean of 1 and 3 as the constant and
// exactly 0 as the slope.
TEST(LeastSquaresDense, DropsExactlyZeroSingularValues) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  lsq.AddKnown({0}, 1);
  lsq.AddKnown({0}, 3);
  lsq.Solve(LeastSquares::SVD);
  EXPECT_NEAR(line.Coefficient(0), 2.0, 1e-12);
  EXPECT_EQ(line.Coefficient(1), 0.0);
}


TEST(LeastSquaresDense, RefusesUnderdeterminedProblems) {
  PolynomialUnivariate parabola(2);
  LeastSquares lsq(parabola, false, 0, 0, false);
  lsq.AddKnown({0}, 1);
  lsq.AddKnown({1}, 2);

  expectFailure([&] { lsq.Solve(LeastSquares::SVD); }, IException::UnclassifiedError,
                "**ERROR** Unable to solve least-squares using SVD method. No solution available. "
                "Not enough knowns or knowns are co-linear ... [Unknowns = 3] [Knowns = 2].");
  expectFailure([&] { lsq.Solve(LeastSquares::QRD); }, IException::UnclassifiedError,
                "**ERROR** Unable to solve-least squares using QR Decomposition. "
                "The upper triangular R matrix is not full rank.");
  // A failed solve must not leave the solver looking solved.
  expectFailure([&] { lsq.Evaluate({1}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to evaluate until a solution has been computed.");
}


// The decomposition of a design holding a NaN never ended; a negative
// weight is a NaN square root. An infinite term gave a NaN fit as if solved.
TEST(LeastSquaresDense, RefusesTermsThatAreNotFiniteNumbers) {
  struct Case {
    const char *what;
    double variable;
    double weight;
  };
  const Case cases[] = {{"NaN variable", NAN, 1.0},
                        {"infinite variable", INFINITY, 1.0},
                        {"negative weight", 1.0, -1.0}};
  // The bad known is the second of three, and the message names it by its index from zero. The
  // check must come before either decomposition, so both methods give the same text.
  for (const Case &c : cases) {
    for (LeastSquares::SolveMethod method : {LeastSquares::SVD, LeastSquares::QRD}) {
      SCOPED_TRACE(std::string(c.what) + (method == LeastSquares::SVD ? " SVD" : " QRD"));
      PolynomialUnivariate line(1);
      LeastSquares lsq(line, false, 0, 0, false);
      lsq.AddKnown({0}, 1);
      lsq.AddKnown({c.variable}, 3, c.weight);
      lsq.AddKnown({2}, 5);
      expectFailure([&] { lsq.Solve(method); }, IException::UnclassifiedError,
                    "**ERROR** Unable to solve least-squares, the weighted terms of known [1] "
                    "are not all finite numbers.");
      expectFailure([&] { lsq.Residuals(); }, IException::ProgrammerError, NotSolvedResiduals);
    }
  }
}


TEST(LeastSquaresDense, RefusesMisuse) {
  PolynomialUnivariate line(1);
  LeastSquares lsq(line, false, 0, 0, false);
  expectFailure([&] { lsq.Solve(LeastSquares::SVD); }, IException::UnclassifiedError, NoInput);
  expectFailure([&] { lsq.Residuals(); }, IException::ProgrammerError, NotSolvedResiduals);
  // A polynomial of one variable takes one value per known, so two are refused, and this known is
  // not stored: the rows are counted from the two added next.
  expectFailure([&] { lsq.AddKnown({1, 2}, 3); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Number of elements in data does not match basis "
                "[PolynomialUnivariate] requirements.");

  lsq.AddKnown({0}, 1);
  lsq.AddKnown({1}, 2);
  // The solver was built for dense solving, so the sparse method finds no input of its own despite
  // the two knowns.
  expectFailure([&] { lsq.Solve(LeastSquares::SPARSE); }, IException::UnclassifiedError, NoInput);
  for (int row : {-1, 2}) {
    expectFailure([&] { lsq.GetInput(row); }, IException::ProgrammerError,
                  "**PROGRAMMER ERROR** Index out of bounds [Given = " + QString::number(row) + "].");
  }

  lsq.Solve(LeastSquares::SVD);
  EXPECT_EQ(lsq.Residuals().size(), 2u);
  // Reset drops the solution together with the knowns, so the residuals that were readable a
  // moment ago are refused again.
  lsq.Reset();
  expectFailure([&] { lsq.Residuals(); }, IException::ProgrammerError, NotSolvedResiduals);
  expectFailure([&] { lsq.Residual(0); }, IException::ProgrammerError, NotSolvedResiduals);
  EXPECT_EQ(lsq.Rows(), 0);
}


TEST(LeastSquaresSparse, SolvesNormalEquationsAndPrintsItsSummary) {
  BasisFunction plane("Plane", 2, 2);
  // The sparse form needs its size in advance: 3 observations by 2 parameters.
  LeastSquares lsq(plane, true, 3, 2, false);
  lsq.AddKnown({1, 0}, 1.0);
  lsq.AddKnown({0, 1}, 2.0);
  lsq.AddKnown({1, 1}, 3.5);

  // The sparse solve prints its summary to standard output. Only one capture can be active at a
  // time, so each one must be ended before the next begins.
  testing::internal::CaptureStdout();
  EXPECT_EQ(lsq.Solve(LeastSquares::SPARSE), 0);
  std::string summary = testing::internal::GetCapturedStdout();

  // The normal matrix is {{2, 1}, {1, 2}} and the right side is {1 + 3.5, 2 + 3.5} = {4.5, 5.5}.
  // With determinant 3 the first coefficient is (2 * 4.5 - 5.5) / 3 = 3.5 / 3.
  EXPECT_NEAR(plane.Coefficient(0), 3.5 / 3, 1e-12);
  EXPECT_NEAR(plane.Coefficient(1), 6.5 / 3, 1e-12);
  std::vector<double> residuals = lsq.Residuals();
  ASSERT_EQ(residuals.size(), 3u);
  EXPECT_NEAR(residuals[0], 1.0 / 6, 1e-12);
  EXPECT_NEAR(residuals[1], 1.0 / 6, 1e-12);
  EXPECT_NEAR(residuals[2], -1.0 / 6, 1e-12);
  EXPECT_EQ(lsq.DegreesOfFreedom(), 1);
  // Unlike the dense form, this one divides by the degrees of freedom: the squares sum to 3 / 36
  // and 3 - 2 = 1, so sigma0 is the root of 1 / 12.
  EXPECT_NEAR(lsq.Sigma0(), std::sqrt(1.0 / 12), 1e-12);
  EXPECT_EQ(summary,
            "Sigma0 =         0.2886751346\nNumber of Observations = 3\n"
            "Number of Parameters = 2\nNumber of Constrained Parameters = 0\nDOF = 1\n");

  EXPECT_TRUE(lsq.SparseErrorPropagation());
  LeastSquares::SparseMatrix &covariance = lsq.CovarianceMatrix();
  // The covariance is sigma0 squared times the inverse normal matrix: 1/12 * 1/3 * {{2, -1}, {-1,
  // 2}}.
  double expected[2][2] = {{2.0 / 36, -1.0 / 36}, {-1.0 / 36, 2.0 / 36}};
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 2; j++) {
      EXPECT_NEAR(covariance(i, j), expected[i][j], 1e-14) << i << "," << j;
    }
  }
}


TEST(LeastSquaresSparse, AgreesWithTheDenseSolutionOnALargerProblem) {
  const int parameters = 6;
  const int observations = 40;
  // Each solver needs its own basis, since solving writes the coefficients there and a shared one
  // would compare a result with itself.
  BasisFunction sparseBasis("Linear", parameters, parameters);
  BasisFunction denseBasis("Linear", parameters, parameters);
  LeastSquares sparse(sparseBasis, true, observations, parameters, false);
  LeastSquares dense(denseBasis, false, 0, 0, false);

  // Each observation ties two parameters, as a tie point ties two images.
  for (int k = 0; k < observations; k++) {
    std::vector<double> row(parameters, 0.0);
    row[k % parameters] = 1.0 + 0.1 * k;
    // The two columns never coincide, because k and 5k + 1 always differ in parity and 6 is even.
    // For k = 2, column 2 gets 1.2 and column 11 % 6 = 5 gets -0.56.
    row[(k * 5 + 1) % parameters] -= 0.5 + 0.03 * k;
    double expected = std::sin(k) + 0.2 * k;
    double weight = 1.0 + (k % 3);
    sparse.AddKnown(row, expected, weight);
    dense.AddKnown(row, expected, weight);
  }

  testing::internal::CaptureStdout();
  EXPECT_EQ(sparse.Solve(LeastSquares::SPARSE), 0);
  testing::internal::GetCapturedStdout();
  dense.Solve(LeastSquares::SVD);

  for (int j = 0; j < parameters; j++) {
    EXPECT_NEAR(sparseBasis.Coefficient(j), denseBasis.Coefficient(j), 1e-10) << j;
  }
  std::vector<double> sparseResiduals = sparse.Residuals();
  std::vector<double> denseResiduals = dense.Residuals();
  for (int k = 0; k < observations; k++) {
    EXPECT_NEAR(sparseResiduals[k], denseResiduals[k], 1e-10) << k;
  }
  EXPECT_EQ(sparse.DegreesOfFreedom(), observations - parameters);
}


TEST(LeastSquaresSparse, ReportsTheFirstUnusedParameter) {
  BasisFunction linear("Linear", 3, 3);
  LeastSquares lsq(linear, true, 2, 3, false);
  lsq.AddKnown({1, 0, 0}, 1.0);
  lsq.AddKnown({0, 0, 2}, 2.0);
  // No known touches the second parameter, so its column is empty. This failure is returned as the
  // column counted from one, not thrown, so a caller has to check the result. No solution is
  // recorded.
  EXPECT_EQ(lsq.Solve(LeastSquares::SPARSE), 2);
  expectFailure([&] { lsq.Residuals(); }, IException::ProgrammerError, NotSolvedResiduals);
}


// Two observations and two parameters leave nothing to divide by, so sigma0 is set to 1 and the
// counts are printed once more ahead of the usual summary.
TEST(LeastSquaresSparse, WithoutDegreesOfFreedomSigma0IsOne) {
  BasisFunction linear("Linear", 2, 2);
  LeastSquares lsq(linear, true, 2, 2, false);
  lsq.AddKnown({1, 0}, 1.0);
  lsq.AddKnown({0, 1}, 2.0);

  testing::internal::CaptureStdout();
  lsq.Solve(LeastSquares::SPARSE);
  std::string summary = testing::internal::GetCapturedStdout();
  EXPECT_EQ(summary,
            "Observations: 2\nConstrained: 0\nParameters: 2\nDOF: 0\n"
            "Sigma0 =         1.0000000000\nNumber of Observations = 2\n"
            "Number of Parameters = 2\nNumber of Constrained Parameters = 0\nDOF = 0\n");
  EXPECT_DOUBLE_EQ(lsq.Sigma0(), 1.0);
}


TEST(LeastSquaresSparse, ConstraintModeAccumulatesCorrectionsAcrossReset) {
  BasisFunction linear("Linear", 2, 2);
  LeastSquares lsq(linear, true, 2, 2, true);
  // A constraint weight is added to the parameter's diagonal of the normal matrix. The first
  // parameter then solves as 1 / (1 + 1) = 0.5, while a weight of 0 leaves the second free at 2.
  lsq.SetConstraintWeights({1.0, 0.0});
  lsq.SetConstrainedParameterCount(1);

  auto addKnowns = [&] {
    lsq.AddKnown({1, 0}, 1.0);
    lsq.AddKnown({0, 1}, 2.0);
  };

  testing::internal::CaptureStdout();
  addKnowns();
  lsq.Solve(LeastSquares::SPARSE);
  EXPECT_NEAR(linear.Coefficient(0), 0.5, 1e-12);
  EXPECT_NEAR(linear.Coefficient(1), 2.0, 1e-12);
  // The constraint counts as an observation: 2 + 1 - 2 = 1 degree of freedom. The misfit 0.5
  // squared and the weighted correction 0.5 squared sum to 0.5.
  EXPECT_NEAR(lsq.Sigma0(), std::sqrt(0.5), 1e-12);

  // Reset clears the knowns but keeps the constraint weights and the corrections summed so far, as
  // an iterated adjustment needs.
  lsq.Reset();
  EXPECT_EQ(lsq.KnownCount(), 0);
  addKnowns();
  lsq.Solve(LeastSquares::SPARSE);
  testing::internal::GetCapturedStdout();

  // The constraint now pulls back the 0.5 already applied: (1 - 1 * 0.5) / 2 = 0.25. The
  // corrections add up to 0.5 + 0.25 = 0.75 and 2 + 2 = 4.
  EXPECT_NEAR(linear.Coefficient(0), 0.25, 1e-12);
  EXPECT_NEAR(linear.Coefficient(1), 2.0, 1e-12);
  EXPECT_THAT(lsq.ParameterCorrections(),
              testing::ElementsAre(testing::DoubleNear(0.75, 1e-12), testing::DoubleNear(4.0, 1e-12)));
}


TEST(LeastSquaresSparse, RefusesMisuse) {
  BasisFunction linear("Linear", 2, 2);
  expectFailure([&] { LeastSquares(linear, true, 0, 2, false); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** If solving using sparse matrices, you must enter the number "
                "of rows/columns.");

  LeastSquares lsq(linear, true, 1, 2, false);
  lsq.AddKnown({1, 1}, 2.0);
  // A sparse solver does not keep its knowns as readable rows, so the count stays 0 and even index
  // 0 is out of bounds.
  EXPECT_EQ(lsq.Rows(), 0);
  expectFailure([&] { lsq.GetExpected(0); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Index out of bounds [Given = 0].");
  expectFailure([&] { lsq.Solve(LeastSquares::SVD); }, IException::UnclassifiedError, NoInput);
  // The one row declared at construction is taken, and the sparse matrix does not grow.
  expectFailure([&] { lsq.AddKnown({1, 0}, 1.0); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to add a known, all [1] rows of the sparse matrix "
                "are filled.");
  expectFailure([&] { lsq.SparseErrorPropagation(); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to propagate errors until a sparse solution has been "
                "computed.");
}
