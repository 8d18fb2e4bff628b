/*
 * Evaluates Chebyshev series by recurrence and interpolates through tabulated nodes by Neville's
 * and Newton's schemes. The functions keep no state. The interpolations work in fixed arrays, so
 * callers must keep count within MaximumNodes, and the nodes must be distinct because their
 * differences are divisors.
 */
#include "Polynomials.h"

#include <array>
#include <cstddef>

namespace TaviNaif {
namespace Polynomials {

// Uses T_k = 2 s T_(k-1) - T_(k-2) and the derivative of that rule. Coefficients 1, 2, 3 at s =
// 0.5 give T_2 = -0.5, value 0.5 and derivative 8.
void chebyshev(const double *coefficients, int count, double s, double &value, double &derivative) {
  double previous = 1.0, current = s;
  double previousSlope = 0.0, currentSlope = 1.0;
  value = count > 0 ? coefficients[0] : 0.0;
  derivative = 0.0;
  if (count > 1) {
    value += coefficients[1] * s;
    derivative += coefficients[1];
  }
  for (int k = 2; k < count; ++k) {
    double next = 2.0 * s * current - previous;
    double nextSlope = 2.0 * current + 2.0 * s * currentSlope - previousSlope;
    value += coefficients[k] * next;
    derivative += coefficients[k] * nextSlope;
    previous = current;
    current = next;
    previousSlope = currentSlope;
    currentSlope = nextSlope;
  }
}

// Neville's scheme: stable and needs no weights.
double lagrange(const double *x, const double *y, int stride, int count, double at) {
  std::array<double, MaximumNodes> work;
  for (int i = 0; i < count; ++i) {
    work[static_cast<std::size_t>(i)] = y[i * stride];
  }
  for (int level = 1; level < count; ++level) {
    // After each level work[i] is the polynomial through nodes i to i + level. Going upwards reads
    // work[i + 1] before it is overwritten.
    for (int i = 0; i + level < count; ++i) {
      double left = x[i], right = x[i + level];
      std::size_t k = static_cast<std::size_t>(i);
      work[k] = ((at - right) * work[k] + (left - at) * work[k + 1]) / (left - right);
    }
  }
  return work[0];
}

// Newton divided differences on the doubled nodes, then the Newton form and
// its derivative by Horner's scheme.
void hermite(const double *x, const double *values, const double *derivatives, int stride, int count, double at,
             double &value, double &derivative) {
  value = 0.0;
  derivative = 0.0;
  if (count < 1) {
    return;
  }
  std::size_t n = static_cast<std::size_t>(2 * count);
  double z[2 * MaximumNodes], q[2 * MaximumNodes], coefficient[2 * MaximumNodes];
  for (std::size_t k = 0; k < n; ++k) {
    z[k] = x[k / 2];
    q[k] = values[static_cast<int>(k / 2) * stride];
  }
  coefficient[0] = q[0];
  // q holds one column of the table at a time, highest rows last.
  for (std::size_t level = 1; level < n; ++level) {
    // Going downwards keeps q[k - 1] in the previous column until it has been used.
    for (std::size_t k = n - 1; k >= level; --k) {
      // Here both z are the same node and the quotient would be 0/0, so the given derivative takes
      // its place.
      if (level == 1 && k % 2 == 1) {
        q[k] = derivatives[static_cast<int>(k / 2) * stride];
      }
      else {
        q[k] = (q[k] - q[k - 1]) / (z[k] - z[k - level]);
      }
    }
    coefficient[level] = q[level];
  }
  value = coefficient[n - 1];
  for (std::size_t k = n - 1; k-- > 0;) {
    // The derivative is updated first because it needs the value from before this step.
    derivative = derivative * (at - z[k]) + value;
    value = value * (at - z[k]) + coefficient[k];
  }
}

}
}
