/*
 * Wraps a TNT array of doubles, leaving sums and products to TNT and determinant, inverse and
 * eigenvalues to JAMA decompositions that are built afresh on each call. Shape rules are tested
 * first and a violation goes to refuse(), which throws, so the code after a test can rely on
 * fitting shapes. Array results become a Matrix through the constructor that copies the elements.
 */
#include "Matrix.h"

#include <ostream>

#include <jama_eig.h>
#include <jama_lu.h>
#include <tnt_array2d_utils.h>

#include "IException.h"

namespace Tavi {
  namespace {
    // Callers need no return after this, since it throws every time. TAVI_FILEINFO is expanded at
    // the call, so the exception names the method that refused and not this helper.
    void refuse(const char *message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


  Matrix::Matrix(int n, int m, double value) {
    if (n < 1 || m < 1) {
      refuse("Invalid matrix dimensions", TAVI_FILEINFO);
    }
    p_matrix = TNT::Array2D<double>(n, m, value);
  }


  // TNT arrays share their elements when copied, so copy() is what detaches the new matrix from
  // the caller's array. The size is taken as it comes, without the test for dimensions below 1.
  Matrix::Matrix(const TNT::Array2D<double> &matrix) : p_matrix(matrix.copy()) {
  }


  Matrix::~Matrix() = default;


  Matrix Matrix::Identity(int n) {
    if (n < 1) {
      refuse("Invalid matrix dimensions", TAVI_FILEINFO);
    }
    Matrix identity(n, n, 0.0);
    for (int i = 0; i < n; i++) {
      identity.p_matrix[i][i] = 1.0;
    }
    return identity;
  }


  int Matrix::Rows() const {
    return p_matrix.dim1();
  }


  int Matrix::Columns() const {
    return p_matrix.dim2();
  }


  /** The row of that 0-based index, to be indexed by column. */
  double *Matrix::operator[](int index) {
    // Points into the stored elements, so m[i][j] = v writes to the matrix itself. The column
    // index is a plain pointer offset without a range check.
    return p_matrix[index];
  }


  const double *Matrix::operator[](int index) const {
    return p_matrix[index];
  }


  /** Pivot sign times the product of the diagonal of the LU decomposition. */
  double Matrix::Determinant() const {
    if (Rows() != Columns()) {
      refuse("Unable to calculate the determinant, the matrix is not square.", TAVI_FILEINFO);
    }
    // Each row swap flips the pivot sign: the rows (0, 1) and (1, 0) have pivots 1 and 1 after one
    // swap, which gives -1. JAMA answers 0 for a shape that is not square, which would look like a
    // singular matrix, hence the test above.
    JAMA::LU<double> lu(p_matrix);
    return lu.det();
  }


  double Matrix::Trace() const {
    if (Rows() != Columns()) {
      refuse("Unable to calculate the trace, the matrix is not square.", TAVI_FILEINFO);
    }
    double trace = 0.0;
    for (int i = 0; i < Rows(); i++) {
      trace += p_matrix[i][i];
    }
    return trace;
  }


  /** The real parts of the eigenvalues, in the order of the decomposition. */
  std::vector<double> Matrix::Eigenvalues() const {
    if (Rows() != Columns()) {
      refuse("Unable to calculate eigenvalues, the matrix is not square.", TAVI_FILEINFO);
    }
    JAMA::Eigenvalue<double> eigen(p_matrix);
    TNT::Array2D<double> d;
    // D is block diagonal: a complex pair keeps its real part on the diagonal and its imaginary
    // parts beside it. The rows (0, -1) and (1, 0) have the eigenvalues i and -i, so the loop
    // returns 0 and 0.
    eigen.getD(d);
    std::vector<double> values;
    for (int i = 0; i < d.dim1(); i++) {
      values.push_back(d[i][i]);
    }
    return values;
  }


  /** The eigenvectors as the columns of the result. */
  Matrix Matrix::Eigenvectors() const {
    if (Rows() != Columns()) {
      refuse("Unable to calculate eigenvectors, the matrix is not square.", TAVI_FILEINFO);
    }
    JAMA::Eigenvalue<double> eigen(p_matrix);
    TNT::Array2D<double> v;
    eigen.getV(v);
    return Matrix(v);
  }


  Matrix Matrix::Add(const Matrix &matrix) const {
    // TNT returns an empty array for operands of different shape and raises no error, so the
    // mismatch has to be caught here.
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      refuse("Incompatible matrix dimensions, cannot add the matrices.", TAVI_FILEINFO);
    }
    return Matrix(p_matrix + matrix.p_matrix.copy());
  }


  Matrix Matrix::Subtract(const Matrix &matrix) const {
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      refuse("Incompatible matrix dimensions, cannot subtract the matrices.", TAVI_FILEINFO);
    }
    return Matrix(p_matrix - matrix.p_matrix.copy());
  }


  Matrix Matrix::Multiply(const Matrix &matrix) const {
    if (Columns() != matrix.Rows()) {
      refuse("Incompatible matrix dimensions, cannot multiply the matrices.", TAVI_FILEINFO);
    }
    return Matrix(TNT::matmult(p_matrix, matrix.p_matrix.copy()));
  }


  Matrix Matrix::Multiply(double scalar) const {
    // The array constructor copies, so scaling in place leaves this matrix as it was.
    Matrix product(p_matrix);
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) {
        product.p_matrix[i][j] *= scalar;
      }
    }
    return product;
  }


  Matrix Matrix::MultiplyElementWise(const Matrix &matrix) const {
    if (Rows() != matrix.Rows() || Columns() != matrix.Columns()) {
      refuse("Incompatible matrix dimensions, cannot multiply the matrices.", TAVI_FILEINFO);
    }
    // Between two TNT arrays, operator* multiplies element by element; the matrix product is
    // matmult().
    return Matrix(p_matrix * matrix.p_matrix.copy());
  }


  Matrix Matrix::Transpose() const {
    TNT::Array2D<double> transpose(Columns(), Rows());
    for (int i = 0; i < Rows(); i++) {
      for (int j = 0; j < Columns(); j++) {
        transpose[j][i] = p_matrix[i][j];
      }
    }
    return Matrix(transpose);
  }


  /**
   * Inverse through the LU decomposition. A determinant that is exactly 0
   * is refused; one that is NaN is not.
   */
  Matrix Matrix::Inverse() const {
    if (Rows() != Columns()) {
      refuse("Unable to calculate the inverse, the matrix is not square.", TAVI_FILEINFO);
    }
    JAMA::LU<double> lu(p_matrix);
    if (lu.det() == 0.0) {
      refuse("Cannot take the inverse of the matrix", TAVI_FILEINFO);
    }
    // A zero pivot beside an infinite one gives a NaN determinant; the
    // decomposition then solves nothing, which must not pass for an inverse.
    TNT::Array2D<double> inverse = lu.solve(Identity(Rows()).p_matrix);
    if (inverse.dim1() != Rows()) {
      refuse("Cannot take the inverse of the matrix", TAVI_FILEINFO);
    }
    return Matrix(inverse);
  }


  /** Rows on lines of their own, elements separated by one blank. */
  std::ostream &operator<<(std::ostream &os, const Matrix &matrix) {
    for (int i = 0; i < matrix.Rows(); i++) {
      if (i > 0) {
        os << std::endl;
      }
      for (int j = 0; j < matrix.Columns(); j++) {
        if (j > 0) {
          os << " ";
        }
        os << matrix[i][j];
      }
    }
    return os;
  }
}
