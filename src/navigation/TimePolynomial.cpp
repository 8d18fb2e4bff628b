/*
 * Evaluates, differentiates and fits polynomials whose only state is the coefficient list passed
 * in or returned. Each evaluation builds a temporary PolynomialUnivariate sized from that list,
 * while fit picks a constant, a line or least squares by the number of samples.
 */
#include "TimePolynomial.h"

#include "LeastSquares.h"
#include "LineEquation.h"
#include "PolynomialUnivariate.h"

namespace Tavi {
  namespace {
    int degreeOf(const std::vector<double> &coefficients) {
      // Three coefficients mean degree 2.
      return static_cast<int>(coefficients.size()) - 1;
    }
  }


  void TimePolynomial::checkCoefficients(int degree, const std::vector<double> &coefficients) {
    // The temporary exists only for the size check that SetCoefficients makes.
    PolynomialUnivariate polynomial(degree);
    polynomial.SetCoefficients(coefficients);
  }


  double TimePolynomial::value(const std::vector<double> &coefficients, double x) {
    PolynomialUnivariate polynomial(degreeOf(coefficients));
    polynomial.SetCoefficients(coefficients);
    return polynomial.Evaluate(std::vector<double>{x});
  }


  double TimePolynomial::derivative(const std::vector<double> &coefficients, double x) {
    PolynomialUnivariate polynomial(degreeOf(coefficients));
    polynomial.SetCoefficients(coefficients);
    return polynomial.DerivativeVar(x);
  }


  std::vector<double> TimePolynomial::line(double x1, double y1, double x2, double y2) {
    LineEquation through(x1, y1, x2, y2);
    return {through.Intercept(), through.Slope()};
  }


  int TimePolynomial::degreeFor(double samples, int degree) {
    if (samples == 1) {
      return 0;
    }
    if (samples == 2) {
      return 1;
    }
    return degree;
  }


  // With one or two samples the requested degree is ignored, so the result may be shorter than
  // degree + 1: the points (0, 1) and (2, 5) give {1, 2} even for degree 2.
  std::vector<double> TimePolynomial::fit(int degree, const std::vector<double> &x, const std::vector<double> &values) {
    if (x.size() == 1) {
      return values;
    }
    if (x.size() == 2) {
      return line(x[0], values[0], x[1], values[1]);
    }
    return leastSquares(degree, x, values);
  }


  std::vector<double> TimePolynomial::leastSquares(int degree, const std::vector<double> &x,
                                                   const std::vector<double> &values) {
    PolynomialUnivariate polynomial(degree);
    LeastSquares fit(polynomial, false, 0, 0, false);
    for (size_t i = 0; i < x.size(); i++) {
      fit.AddKnown(std::vector<double>{x[i]}, values[i], 1.0);
    }
    fit.Solve(LeastSquares::SVD);
    std::vector<double> coefficients;
    for (int i = 0; i <= degree; i++) {
      // Solve has left its solution in the polynomial the fit was built on, so the coefficients
      // are read from there.
      coefficients.push_back(polynomial.Coefficient(i));
    }
    return coefficients;
  }
}
