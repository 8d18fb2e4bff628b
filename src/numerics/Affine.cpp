#include "Affine.h"

#include <cmath>

#include <jama_svd.h>
#include <tnt_array2d_utils.h>

#include "IException.h"
#include "IString.h"
#include "LeastSquares.h"
#include "PolynomialBivariate.h"

namespace Tavi {
  namespace {
    const double Pi = 3.141592653589793;

    /** The rotation by an angle in radians, counter-clockwise when positive. */
    Affine::AMatrix rotation(double radians) {
      Affine::AMatrix m = Affine::getIdentity();
      m[0][0] = std::cos(radians);
      m[0][1] = -std::sin(radians);
      m[1][0] = std::sin(radians);
      m[1][1] = std::cos(radians);
      return m;
    }


    Affine::AMatrix translation(double tx, double ty) {
      Affine::AMatrix m = Affine::getIdentity();
      m[0][2] = tx;
      m[1][2] = ty;
      return m;
    }
  }


  Affine::Affine() : p_x(0.0), p_y(0.0), p_xp(0.0), p_yp(0.0) {
    Identity();
  }


  /** Takes the matrix as the forward transform and inverts it at once. */
  Affine::Affine(const AMatrix &a) : p_x(0.0), p_y(0.0), p_xp(0.0), p_yp(0.0) {
    checkDims(a);
    p_matrix = a.copy();
    p_invmat = invert(p_matrix);
  }


  Affine::~Affine() = default;


  void Affine::Identity() {
    p_matrix = getIdentity();
    p_invmat = getIdentity();
  }


  /**
   * Fits the forward transform mapping each (x[i], y[i]) onto (xp[i], yp[i])
   * by least squares, one first-degree bivariate polynomial per output.
   */
  void Affine::Solve(const double x[], const double y[], const double xp[], const double yp[],
                     int n) {
    PolynomialBivariate xpFunction(1);
    PolynomialBivariate ypFunction(1);
    LeastSquares xpFit(xpFunction, false, 0, 0, false);
    LeastSquares ypFit(ypFunction, false, 0, 0, false);

    for (int i = 0; i < n; i++) {
      std::vector<double> data = {x[i], y[i]};
      xpFit.AddKnown(data, xp[i], 1.0);
      ypFit.AddKnown(data, yp[i], 1.0);
    }
    xpFit.Solve(LeastSquares::SVD);
    ypFit.Solve(LeastSquares::SVD);

    // Term order of the polynomials is 1, x, y; matrix columns are x, y, 1.
    AMatrix forward = getIdentity();
    forward[0][0] = xpFunction.Coefficient(1);
    forward[0][1] = xpFunction.Coefficient(2);
    forward[0][2] = xpFunction.Coefficient(0);
    forward[1][0] = ypFunction.Coefficient(1);
    forward[1][1] = ypFunction.Coefficient(2);
    forward[1][2] = ypFunction.Coefficient(0);

    // Inverting first keeps the old transform whole when the fit is singular.
    AMatrix inverse = invert(forward);
    p_matrix = forward;
    p_invmat = inverse;
  }


  Affine::AMatrix Affine::getIdentity() {
    AMatrix identity(3, 3, 0.0);
    for (int i = 0; i < 3; i++) {
      identity[i][i] = 1.0;
    }
    return identity;
  }


  void Affine::Translate(double tx, double ty) {
    p_matrix = TNT::matmult(translation(tx, ty), p_matrix);
    p_invmat = TNT::matmult(p_invmat, translation(-tx, -ty));
  }


  /** Rotates by an angle in degrees after the current transform. */
  void Affine::Rotate(double angle) {
    double radians = angle * Pi / 180.0;
    p_matrix = TNT::matmult(rotation(radians), p_matrix);
    p_invmat = TNT::matmult(p_invmat, rotation(-radians));
  }


  void Affine::Scale(double scaleFactor) {
    AMatrix scale = getIdentity();
    scale[0][0] = scaleFactor;
    scale[1][1] = scaleFactor;
    AMatrix forward = TNT::matmult(scale, p_matrix);
    AMatrix inverse = invert(forward);
    p_matrix = forward;
    p_invmat = inverse;
  }


  void Affine::Compute(double x, double y) {
    p_x = x;
    p_y = y;
    p_xp = p_matrix[0][0] * x + p_matrix[0][1] * y + p_matrix[0][2];
    p_yp = p_matrix[1][0] * x + p_matrix[1][1] * y + p_matrix[1][2];
  }


  void Affine::ComputeInverse(double xp, double yp) {
    p_xp = xp;
    p_yp = yp;
    p_x = p_invmat[0][0] * xp + p_invmat[0][1] * yp + p_invmat[0][2];
    p_y = p_invmat[1][0] * xp + p_invmat[1][1] * yp + p_invmat[1][2];
  }


  double Affine::SourceX() const {
    return p_x;
  }


  double Affine::SourceY() const {
    return p_y;
  }


  double Affine::TargetX() const {
    return p_xp;
  }


  double Affine::TargetY() const {
    return p_yp;
  }


  /** The forward row of a 1-based variable: the factors of x and y, then the constant. */
  std::vector<double> Affine::Coefficients(int var) const {
    int row = var - 1;
    return {p_matrix[row][0], p_matrix[row][1], p_matrix[row][2]};
  }


  std::vector<double> Affine::InverseCoefficients(int var) const {
    int row = var - 1;
    return {p_invmat[row][0], p_invmat[row][1], p_invmat[row][2]};
  }


  Affine::AMatrix Affine::ForwardMatrix() const {
    return p_matrix.copy();
  }


  Affine::AMatrix Affine::InverseMatrix() const {
    return p_invmat.copy();
  }


  /**
   * Inverse by singular value decomposition; exactly zero singular values are
   * refused, and so is a matrix holding a value that is not a finite number,
   * on which the decomposition would iterate for ever.
   */
  Affine::AMatrix Affine::invert(const AMatrix &a) const {
    for (int i = 0; i < a.dim1(); i++) {
      for (int j = 0; j < a.dim2(); j++) {
        if (!std::isfinite(a[i][j])) {
          throw IException(IException::UnclassifiedError, "Affine transform not invertible",
                           TAVI_FILEINFO);
        }
      }
    }
    JAMA::SVD<double> svd(a);
    TNT::Array1D<double> singular;
    svd.getSingularValues(singular);

    AMatrix inverseSingular(3, 3, 0.0);
    for (int i = 0; i < singular.dim(); i++) {
      if (singular[i] == 0.0) {
        throw IException(IException::UnclassifiedError, "Affine transform not invertible",
                         TAVI_FILEINFO);
      }
      inverseSingular[i][i] = 1.0 / singular[i];
    }

    AMatrix U;
    AMatrix V;
    svd.getU(U);
    svd.getV(V);
    AMatrix Ut(U.dim2(), U.dim1());
    for (int i = 0; i < U.dim1(); i++) {
      for (int j = 0; j < U.dim2(); j++) {
        Ut[j][i] = U[i][j];
      }
    }
    return TNT::matmult(TNT::matmult(V, inverseSingular), Ut);
  }


  void Affine::checkDims(const AMatrix &am) const {
    if (am.dim1() != 3 || am.dim2() != 3) {
      QString msg = "Affine matrices must be 3x3 - this one is " + toString(am.dim1()) + "x"
                    + toString(am.dim2());
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
  }
}
