#ifndef TimePolynomial_h
#define TimePolynomial_h

#include <vector>

namespace Tavi {
  /**
   * The one-variable polynomials in normalised time that carry fitted
   * positions and pointing angles: coefficients in ascending powers,
   * evaluated, differentiated and fitted through the numerics toolbox, so
   * that the position and the rotation fits agree to the bit with any other
   * user of those polynomials.
   */
  class TimePolynomial {
    public:
      //! Raises the polynomial's own error when the list does not hold degree + 1 coefficients.
      static void checkCoefficients(int degree, const std::vector<double> &coefficients);

      static double value(const std::vector<double> &coefficients, double x);
      //! The derivative with respect to x.
      static double derivative(const std::vector<double> &coefficients, double x);

      //! Intercept and slope of the line through two points.
      static std::vector<double> line(double x1, double y1, double x2, double y2);

      //! The degree a fit over this many samples can carry: 0 for one, 1 for two, else the one asked for.
      static int degreeFor(double samples, int degree);

      //! A constant through one value, the line through two, the least-squares polynomial through more.
      static std::vector<double> fit(int degree, const std::vector<double> &x, const std::vector<double> &values);

      //! The degree + 1 coefficients of the least-squares fit, equal weights, solved by SVD.
      static std::vector<double> leastSquares(int degree, const std::vector<double> &x,
                                              const std::vector<double> &values);
  };
}

#endif
