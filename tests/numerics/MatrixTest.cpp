/*
 * Checks matrix arithmetic, inversion, eigenvalues, printing and the refusal of unsuitable shapes.
 * Matrices are built from nested lists by matrixOf and compared entry by entry by expectNear, with
 * a small tolerance. Operations return new matrices, so one operand can serve several checks and
 * is compared at the end to show that it did not change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "IException.h"
#include "Matrix.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  // The first row sets the width, so there must be at least one row and no later row may be
  // longer.
  Matrix matrixOf(const std::vector<std::vector<double> > &rows) {
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), 0.0);
    for (size_t i = 0; i < rows.size(); i++) {
      for (size_t j = 0; j < rows[i].size(); j++) {
        m[i][j] = rows[i][j];
      }
    }
    return m;
  }

  // The matrix is taken by non-const reference, so a result has to be stored in a variable before
  // it can be passed. The shape is asserted first, which keeps the loops from indexing past the
  // end.
  void expectNear(Matrix &actual, const std::vector<std::vector<double> > &expected) {
    ASSERT_EQ(actual.Rows(), static_cast<int>(expected.size()));
    ASSERT_EQ(actual.Columns(), static_cast<int>(expected[0].size()));
    for (size_t i = 0; i < expected.size(); i++) {
      for (size_t j = 0; j < expected[i].size(); j++) {
        EXPECT_NEAR(actual[i][j], expected[i][j], 1e-12) << i << "," << j;
      }
    }
  }
}


TEST(Matrix, StreamsRowsSeparatedByBlanks) {
  Matrix identity = Matrix::Identity(3);
  std::ostringstream out;
  out << identity;
  // Blanks and line ends only separate; none follows the last column or the last row.
  EXPECT_EQ(out.str(), "1 0 0\n0 1 0\n0 0 1");
}


TEST(Matrix, ArithmeticLeavesOperandsUnchanged) {
  Matrix a = matrixOf({{1, 2, 3}, {4, 5, 6}});
  Matrix b = matrixOf({{1, 0}, {0, 1}, {2, 2}});
  Matrix product = a.Multiply(b);
  // The top left entry is 1 * 1 + 2 * 0 + 3 * 2 = 7.
  expectNear(product, {{7, 8}, {16, 17}});

  Matrix sum = a.Add(a);
  expectNear(sum, {{2, 4, 6}, {8, 10, 12}});
  Matrix difference = a.Subtract(sum);
  expectNear(difference, {{-1, -2, -3}, {-4, -5, -6}});
  Matrix squares = a.MultiplyElementWise(a);
  expectNear(squares, {{1, 4, 9}, {16, 25, 36}});
  Matrix scaled = a.Multiply(0.5);
  expectNear(scaled, {{0.5, 1, 1.5}, {2, 2.5, 3}});
  Matrix transposed = a.Transpose();
  expectNear(transposed, {{1, 4}, {2, 5}, {3, 6}});
  expectNear(a, {{1, 2, 3}, {4, 5, 6}});

  Matrix c = matrixOf({{1, 2}, {3, 4}});
  EXPECT_DOUBLE_EQ(c.Trace(), 5.0);
}


TEST(Matrix, DeterminantAndInverse) {
  // The zero in the top left corner cannot serve as a pivot, so rows must be exchanged, and the
  // exchange has to flip the sign of the determinant.
  Matrix swap = matrixOf({{0, 1}, {1, 0}});
  EXPECT_DOUBLE_EQ(swap.Determinant(), -1.0);

  Matrix m = matrixOf({{4, 7}, {2, 6}});
  EXPECT_NEAR(m.Determinant(), 10.0, 1e-12);
  Matrix inverse = m.Inverse();
  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {{6, -7}, {-2, 4}} / 10. The next
  // matrix has determinant 1 * 4 - 2 * 2 = 0.
  expectNear(inverse, {{0.6, -0.7}, {-0.2, 0.4}});

  Matrix singular = matrixOf({{1, 2}, {2, 4}});
  expectFailure([&] { singular.Inverse(); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Cannot take the inverse of the matrix.");
}


TEST(Matrix, Eigenvalues) {
  Matrix symmetric = matrixOf({{2, 0}, {0, 1}});
  // The values come in ascending order, not in the order of the diagonal.
  EXPECT_EQ(symmetric.Eigenvalues(), (std::vector<double>{1, 2}));
  Matrix vectors = symmetric.Eigenvectors();
  // Eigenvectors are columns in the order of the eigenvalues, so the one for 1 is the second axis.
  // Its sign is arbitrary, hence the absolute values.
  EXPECT_NEAR(std::fabs(vectors[0][1]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(vectors[1][0]), 1.0, 1e-12);

  // A quarter turn has the eigenvalues i and -i. Only the real parts are returned, both 0.
  Matrix rotation = matrixOf({{0, -1}, {1, 0}});
  std::vector<double> values = rotation.Eigenvalues();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 0.0, 1e-12);
  EXPECT_NEAR(values[1], 0.0, 1e-12);
}


TEST(Matrix, RefusesIncompatibleShapes) {
  Matrix wide(2, 3, 1.0);
  Matrix square(2, 2, 1.0);
  // The actions hold references to the two matrices above and run later in the loop, so the
  // matrices must outlive the table.
  struct { std::function<void()> action; const char *message; } cases[] = {
    {[&] { Matrix(0, 3, 1.0); }, "Invalid matrix dimensions"},
    {[&] { Matrix::Identity(-1); }, "Invalid matrix dimensions"},
    {[&] { wide.Add(square); }, "Incompatible matrix dimensions, cannot add the matrices."},
    {[&] { wide.Subtract(square); }, "Incompatible matrix dimensions, cannot subtract the matrices."},
    {[&] { wide.Multiply(wide); }, "Incompatible matrix dimensions, cannot multiply the matrices."},
    {[&] { wide.MultiplyElementWise(square); },
     "Incompatible matrix dimensions, cannot multiply the matrices."},
    {[&] { wide.Trace(); }, "Unable to calculate the trace, the matrix is not square."},
    {[&] { wide.Determinant(); }, "Unable to calculate the determinant, the matrix is not square."},
    {[&] { wide.Inverse(); }, "Unable to calculate the inverse, the matrix is not square."},
    {[&] { wide.Eigenvalues(); }, "Unable to calculate eigenvalues, the matrix is not square."},
    {[&] { wide.Eigenvectors(); }, "Unable to calculate eigenvectors, the matrix is not square."},
  };
  for (const auto &c : cases) {
    QString message = c.message;
    // Some texts in the table end with a full stop and some do not. Cutting it off and adding one
    // back gives both kinds the single stop that the full message has.
    if (message.endsWith(".")) {
      message.chop(1);
    }
    expectFailure(c.action, IException::ProgrammerError,
                  "**PROGRAMMER ERROR** " + message + ".");
  }
}
