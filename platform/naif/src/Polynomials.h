#ifndef Polynomials_h
#define Polynomials_h

namespace TaviNaif {

// The series and interpolating polynomials of the ephemeris, orientation
// and pointing segments.
namespace Polynomials {

// The most nodes an interpolation takes; segments that ask for more are refused.
const int MaximumNodes = 32;

// sum c_k T_k(s) for k < count, and its derivative with respect to s.
void chebyshev(const double *coefficients, int count, double s, double &value, double &derivative);
// The Lagrange polynomial through (x_i, y_i), i < count, at x; y is read
// with the given stride, so that one component of a table of states can be
// interpolated in place.
double lagrange(const double *x, const double *y, int stride, int count, double at);
// The polynomial of degree 2 count - 1 that matches the values and first
// derivatives at the nodes, and its derivative, at x.
void hermite(const double *x, const double *values, const double *derivatives, int stride, int count, double at,
             double &value, double &derivative);

}

}

#endif
