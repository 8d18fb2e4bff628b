/*
 * Drives an affine transform forward and backward after it has been composed from steps, solved
 * from point pairs or built from a matrix. Compute and ComputeInverse keep their results inside
 * the object, and the Target and Source getters read them back. Refused operations are followed by
 * a mapping check, because a failure has to leave the earlier transform working.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Affine.h"
#include "IException.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;
using testing::DoubleNear;
using testing::ElementsAre;

namespace {
  // The inverse starts from the expected target, not the computed one, so an error in the forward
  // direction cannot cancel out in the way back.
  void expectMaps(Affine &affine, double x, double y, double xp, double yp) {
    affine.Compute(x, y);
    EXPECT_NEAR(affine.TargetX(), xp, 1e-12);
    EXPECT_NEAR(affine.TargetY(), yp, 1e-12);
    affine.ComputeInverse(xp, yp);
    EXPECT_NEAR(affine.SourceX(), x, 1e-12);
    EXPECT_NEAR(affine.SourceY(), y, 1e-12);
  }
}


TEST(Affine, IdentityAndCompositions) {
  Affine identity;
  expectMaps(identity, 3, 4, 3, 4);

  Affine turned;
  turned.Translate(1, 2);
  turned.Rotate(90);
  // Steps apply in call order: (0,0) moves to (1,2), and the quarter turn takes (x,y) to (-y,x),
  // giving (-2,1). Rotating first would give (1,2).
  expectMaps(turned, 0, 0, -2, 1);
  expectMaps(turned, 1, 0, -2, 2);

  Affine scaled;
  scaled.Scale(2);
  scaled.Translate(1, 0);
  expectMaps(scaled, 1, 1, 3, 2);
  // Rows are numbered from 1 and hold the x factor, the y factor and the offset, so row 1 reads x'
  // = 2x + 1.
  EXPECT_THAT(scaled.Coefficients(1), ElementsAre(2, 0, 1));
  EXPECT_THAT(scaled.InverseCoefficients(2), ElementsAre(0, 0.5, 0));
  EXPECT_THAT(scaled.Coefficients(3), ElementsAre(0, 0, 1));
}


TEST(Affine, IdentityKeepsTheLastCoordinates) {
  Affine affine;
  affine.Translate(1, 1);
  affine.Compute(5, 6);
  // Only the matrix is reset. The target y of 6 + 1 = 7 stays until the next Compute replaces it.
  affine.Identity();
  EXPECT_EQ(affine.SourceX(), 5);
  EXPECT_EQ(affine.TargetY(), 7);
  affine.Compute(5, 6);
  EXPECT_EQ(affine.TargetY(), 6);
}


TEST(Affine, SolvesFromPointPairs) {
  // The corners of the unit square under x' = 2x + 1 and y' = y - 3, which inverts to x = 0.5x' -
  // 0.5.
  double x[] = {0, 1, 0, 1};
  double y[] = {0, 0, 1, 1};
  double xp[] = {1, 3, 1, 3};
  double yp[] = {-3, -3, -2, -2};
  Affine affine;
  affine.Solve(x, y, xp, yp, 4);
  EXPECT_THAT(affine.Coefficients(1),
              ElementsAre(DoubleNear(2, 1e-12), DoubleNear(0, 1e-12), DoubleNear(1, 1e-12)));
  EXPECT_THAT(affine.Coefficients(2),
              ElementsAre(DoubleNear(0, 1e-12), DoubleNear(1, 1e-12), DoubleNear(-3, 1e-12)));
  EXPECT_THAT(affine.InverseCoefficients(1),
              ElementsAre(DoubleNear(0.5, 1e-12), DoubleNear(0, 1e-12), DoubleNear(-0.5, 1e-12)));

  expectFailure([&] { affine.Solve(x, y, xp, yp, 0); }, IException::UnclassifiedError,
                "**ERROR** No solution available because no input data was provided.");
  // Each output coordinate has three unknown coefficients, so two points cannot settle them.
  expectFailure([&] { affine.Solve(x, y, xp, yp, 2); }, IException::UnclassifiedError,
                "**ERROR** Unable to solve least-squares using SVD method. No solution available. "
                "Not enough knowns or knowns are co-linear ... [Unknowns = 3] [Knowns = 2].");
}


TEST(Affine, RefusesSingularAndMisshapenMatrices) {
  Affine affine;
  affine.Translate(2, 0);
  expectFailure([&] { affine.Scale(0); }, IException::UnclassifiedError,
                "**ERROR** Affine transform not invertible.");
  // A refused scale leaves the transform as it was.
  expectMaps(affine, 1, 1, 3, 1);
  // Values that are not finite are refused with the same message as a singular matrix, both on
  // construction and on scaling.
  for (double notFinite : {std::nan(""), HUGE_VAL}) {
    Affine::AMatrix matrix = Affine::getIdentity();
    matrix[1][2] = notFinite;
    expectFailure([&] { Affine bad(matrix); }, IException::UnclassifiedError,
                  "**ERROR** Affine transform not invertible.");
    expectFailure([&] { affine.Scale(notFinite); }, IException::UnclassifiedError,
                  "**ERROR** Affine transform not invertible.");
  }
  expectMaps(affine, 1, 1, 3, 1);

  struct { int rows; int columns; const char *text; } cases[] = {
    {3, 2, "**PROGRAMMER ERROR** Affine matrices must be 3x3 - this one is 3x2."},
    {2, 3, "**PROGRAMMER ERROR** Affine matrices must be 3x3 - this one is 2x3."},
  };
  for (const auto &c : cases) {
    Affine::AMatrix matrix(c.rows, c.columns, 1.0);
    expectFailure([&] { Affine bad(matrix); }, IException::ProgrammerError, c.text);
  }

  Affine::AMatrix given = Affine::getIdentity();
  given[0][2] = 5;
  Affine fromMatrix(given);
  // The transform must not follow later changes to the matrix it was built from: x = 1 maps to 1 +
  // 5 = 6, not 8.
  given[0][2] = 7;
  expectMaps(fromMatrix, 1, 1, 6, 1);
  Affine::AMatrix inverse = fromMatrix.InverseMatrix();
  EXPECT_NEAR(inverse[0][2], -5, 1e-12);
}
