// Searches and sorts of double arrays (0-based indices) of the C interface.

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "RoutineGuard.h"

extern "C" {

// The index of value in the ascending array, or -1.
SpiceInt bsrchd_c(SpiceDouble value, SpiceInt ndim, ConstSpiceDouble *array) {
  if (ndim <= 0) {
    return -1;
  }
  const double *end = array + ndim;
  const double *at = std::lower_bound(array, end, value);
  return (at != end && *at == value) ? static_cast<SpiceInt>(at - array) : -1;
}

// iorder[i] is the index of the i-th smallest element; equal elements keep
// their order.
void orderd_c(ConstSpiceDouble *array, SpiceInt ndim, SpiceInt *iorder) {
  if (ndim <= 0) {
    return;
  }
  std::vector<SpiceInt> order(static_cast<size_t>(ndim));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [array](SpiceInt a, SpiceInt b) { return array[a] < array[b]; });
  std::copy(order.begin(), order.end(), iorder);
}

// Puts array into the order that orderd_c found: array[i] = old[iorder[i]].
void reordd_c(ConstSpiceInt *iorder, SpiceInt ndim, SpiceDouble *array) {
  if (ndim <= 0) {
    return;
  }
  for (SpiceInt i = 0; i < ndim; ++i) {
    if (iorder[i] < 0 || iorder[i] >= ndim) {
      TaviNaif::signalFailure("reordd_c", "SPICE(INVALIDINDEX)",
                              "The order vector holds the index " + std::to_string(iorder[i]) +
                                  ", outside an array of " + std::to_string(ndim) + " elements.");
      return;
    }
  }
  std::vector<double> old(array, array + ndim);
  for (SpiceInt i = 0; i < ndim; ++i) {
    array[i] = old[static_cast<size_t>(iorder[i])];
  }
}

SpiceDouble brcktd_c(SpiceDouble number, SpiceDouble end1, SpiceDouble end2) {
  double low = std::min(end1, end2), high = std::max(end1, end2);
  return std::max(low, std::min(high, number));
}

}
