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

      double Determinant();
      double Trace();
      std::vector<double> Eigenvalues();
      Matrix Eigenvectors();
      Matrix Add(Matrix &matrix);
      Matrix Subtract(Matrix &matrix);
      Matrix Multiply(Matrix &matrix);
      Matrix Multiply(double scalar);
      Matrix MultiplyElementWise(Matrix &matrix);
      Matrix Transpose();
      Matrix Inverse();

    private:
      TNT::Array2D<double> p_matrix;
  };

  std::ostream &operator<<(std::ostream &os, Matrix &matrix);
}

#endif
