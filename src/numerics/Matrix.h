#ifndef Matrix_h
#define Matrix_h

#include <tnt_array2d.h>

#include <iosfwd>
#include <vector>

namespace Tavi {
  /**
   * A small dense matrix of doubles with value-returning arithmetic,
   * transpose, trace, determinant, inverse and eigen-decomposition. Every
   * operation returns a new Matrix and leaves its operands unchanged.
   */
  class Matrix {
    public:
      Matrix(int n, int m, double value = 0.0);
      explicit Matrix(const TNT::Array2D<double> &matrix);
      ~Matrix();

      static Matrix Identity(int n);

      int Rows() const;
      int Columns() const;
      double *operator[](int index);
      const double *operator[](int index) const;

      double Determinant() const;
      double Trace() const;
      std::vector<double> Eigenvalues() const;
      Matrix Eigenvectors() const;
      Matrix Add(const Matrix &matrix) const;
      Matrix Subtract(const Matrix &matrix) const;
      Matrix Multiply(const Matrix &matrix) const;
      Matrix Multiply(double scalar) const;
      Matrix MultiplyElementWise(const Matrix &matrix) const;
      Matrix Transpose() const;
      Matrix Inverse() const;

    private:
      TNT::Array2D<double> p_matrix;
  };

  std::ostream &operator<<(std::ostream &os, const Matrix &matrix);
}

#endif
