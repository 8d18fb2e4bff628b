/*
 * Checks the two ways to obtain a principal component transform: computing it from the correlation
 * of added bands, or passing in a finished matrix. Pixels are rows multiplied from the left, and
 * Inverse() has to undo Transform(). Once a transform exists the object takes no more data, while
 * a failed computation leaves it open for more.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <tnt_array2d.h>

#include "IException.h"
#include "ErrorExpectations.h"
#include "PrincipalComponentAnalysis.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  // Builds one pixel of two bands as a 1 x 2 matrix, the shape that Transform() expects.
  TNT::Array2D<double> row(double a, double b) {
    TNT::Array2D<double> r(1, 2);
    r[0][0] = a;
    r[0][1] = b;
    return r;
  }
}


TEST(PrincipalComponentAnalysis, CorrelatedBandsGiveTheDiagonalAsFirstComponent) {
  // Band 2 is twice band 1: the correlation matrix is all ones.
  double data[] = {1, 2, 3, 5, 8,  2, 4, 6, 10, 16};
  PrincipalComponentAnalysis pca(2);
  // The array holds one band after the other: the first five values are band 1, the next five band
  // 2.
  pca.AddData(data, 5);
  pca.ComputeTransform();

  TNT::Array2D<double> transform = pca.TransformMatrix();
  double root = 1 / std::sqrt(2.0);
  // The all-ones matrix has the eigenvectors (1, 1) and (1, -1), each divided by the root of 2,
  // and they form the columns. An eigenvector may come with either sign, so the tests compare
  // magnitudes and the relation between the two rows.
  EXPECT_NEAR(std::fabs(transform[0][0]), root, 1e-12);
  EXPECT_NEAR(transform[0][0], transform[1][0], 1e-12);
  EXPECT_NEAR(std::fabs(transform[0][1]), root, 1e-12);
  EXPECT_NEAR(transform[0][1], -transform[1][1], 1e-12);

  TNT::Array2D<double> rotated = pca.Transform(row(3, 4));
  TNT::Array2D<double> back = pca.Inverse(rotated);
  EXPECT_NEAR(back[0][0], 3, 1e-12);
  EXPECT_NEAR(back[0][1], 4, 1e-12);
  // The first component of (3, 4) is (3 + 4) / √2, again up to the sign.
  EXPECT_NEAR(std::fabs(rotated[0][0]), 7 * root, 1e-12);

  expectFailure([&] { pca.AddData(data, 5); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Cannot add data to a PCA that has a defined transform matrix.");
  expectFailure([&] { pca.ComputeTransform(); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** This PCA already has a computed transform.");
  // Two rows are refused because the input has to be a single pixel.
  TNT::Array2D<double> tall(2, 2, 1.0);
  expectFailure([&] { pca.Transform(tall); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Transform input must be of dimension 1 x 2.");
}


// A band of one value, or one without two valid pixels beside the other,
// has no correlation: the statistics give Null, which is no matrix element.
TEST(PrincipalComponentAnalysis, BandsWithoutCorrelationAreRefused) {
  struct Case {
    const char *what;
    std::vector<double> data;
    const char *message;
  };
  // A constant first band already fails against itself, so bands [1] and [1] are named. A constant
  // second band first shows up in the pair [1] and [2]. In the special case only (8, 6) is a
  // complete pair, one too few.
  const std::vector<Case> cases = {
      {"constant second band", {1, 2, 3, 5, 8, 4, 4, 4, 4, 4},
       "**USER ERROR** Unable to compute the principal components, the correlation of bands [1] "
       "and [2] is undefined: each band needs two or more valid values that are not all equal."},
      {"constant first band", {7, 7, 7, 7, 7, 1, 2, 3, 5, 8},
       "**USER ERROR** Unable to compute the principal components, the correlation of bands [1] "
       "and [1] is undefined: each band needs two or more valid values that are not all equal."},
      {"special second band", {1, 2, 3, 5, 8, Null, Null, Null, Null, 6},
       "**USER ERROR** Unable to compute the principal components, the correlation of bands [1] "
       "and [2] is undefined: each band needs two or more valid values that are not all equal."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PrincipalComponentAnalysis pca(2);
    pca.AddData(c.data.data(), 5);
    expectFailure([&] { pca.ComputeTransform(); }, IException::UserError, c.message);
    // Nothing was computed: more data may still come.
    pca.AddData(c.data.data(), 5);
  }
}


TEST(PrincipalComponentAnalysis, GivenTransformsMustBeSquareAndInvertible) {
  TNT::Array2D<double> wide(2, 3, 1.0);
  expectFailure([&] { PrincipalComponentAnalysis pca(wide); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Illegal transform matrix.");
  // The determinant is 1 * 1 - 1 * 1 = 0, and the constructor needs the inverse at once, so it
  // refuses before any pixel is transformed.
  TNT::Array2D<double> singular(2, 2, 1.0);
  expectFailure([&] { PrincipalComponentAnalysis pca(singular); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Cannot take the inverse of the transform matrix.");

  // The matrix is {0, 1; 2, 0}. The row (1, 3) becomes (1*0 + 3*2, 1*1 + 3*0) = (6, 1); a column
  // convention would give (3, 2) instead.
  TNT::Array2D<double> swap(2, 2, 0.0);
  swap[0][1] = 1;
  swap[1][0] = 2;
  PrincipalComponentAnalysis pca(swap);
  TNT::Array2D<double> rotated = pca.Transform(row(1, 3));
  EXPECT_DOUBLE_EQ(rotated[0][0], 6);
  EXPECT_DOUBLE_EQ(rotated[0][1], 1);
  TNT::Array2D<double> back = pca.Inverse(rotated);
  EXPECT_DOUBLE_EQ(back[0][0], 1);
  EXPECT_DOUBLE_EQ(back[0][1], 3);
  // A given matrix closes the object to data just as a computed one does, even for an empty data
  // set.
  expectFailure([&] { pca.AddData(nullptr, 0); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Cannot add data to a PCA that has a defined transform matrix.");
}
