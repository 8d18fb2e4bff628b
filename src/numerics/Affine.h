#ifndef Affine_h
#define Affine_h

#include <tnt_array2d.h>

#include <vector>

namespace Tavi {
  /**
   * A two-dimensional affine transform between (x, y) and (x', y'), held as
   * a forward 3x3 homogeneous matrix and its inverse, both kept current by
   * every operation. It is the identity, a given matrix, or a least-squares
   * fit to point pairs, composed with translations, rotations and uniform
   * scales. Image chips map chip to cube coordinates with it; focal-plane and
   * fiducial maps read its coefficients.
   */
  class Affine {
    public:
      typedef TNT::Array2D<double> AMatrix;

      Affine();
      explicit Affine(const AMatrix &a);
      ~Affine();

      void Identity();
      void Solve(const double x[], const double y[], const double xp[], const double yp[], int n);
      static AMatrix getIdentity();
      void Translate(double tx, double ty);
      void Rotate(double angle);
      void Scale(double scaleFactor);

      void Compute(double x, double y);
      void ComputeInverse(double xp, double yp);

      double SourceX() const;
      double SourceY() const;
      double TargetX() const;
      double TargetY() const;

      std::vector<double> Coefficients(int var) const;
      std::vector<double> InverseCoefficients(int var) const;

      AMatrix ForwardMatrix() const;
      AMatrix InverseMatrix() const;

      AMatrix invert(const AMatrix &a) const;
      void checkDims(const AMatrix &am) const;

    private:

      AMatrix p_matrix;
      AMatrix p_invmat;
      double p_x;
      double p_y;
      double p_xp;
      double p_yp;
  };
}

#endif
