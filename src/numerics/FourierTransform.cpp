#include "FourierTransform.h"

#include <cmath>

namespace Tavi {
  namespace {
    const double Pi = 3.141592653589793;
  }


  FourierTransform::FourierTransform() = default;


  FourierTransform::~FourierTransform() = default;


  std::vector<std::complex<double> > FourierTransform::Transform(
      std::vector<std::complex<double> > input) {
    int n = NextPowerOfTwo(static_cast<int>(input.size()));
    input.resize(n, std::complex<double>(0.0, 0.0));

    std::vector<std::complex<double> > result(n, std::complex<double>(0.0, 0.0));
    for (int i = 0; i < n; i++) {
      if (result[i] == std::complex<double>(0.0, 0.0)) {
        int j = BitReverse(n, i);
        result[i] = input[j];
        result[j] = input[i];
      }
    }

    for (int m = 1; m < n; m *= 2) {
      std::complex<double> wm(std::cos(-Pi / m), std::sin(-Pi / m));
      for (int k = 0; k < n; k += 2 * m) {
        std::complex<double> w(1.0, 0.0);
        for (int j = 0; j < m; j++) {
          std::complex<double> t = w * result[k + j + m];
          std::complex<double> u = result[k + j];
          result[k + j] = u + t;
          result[k + j + m] = u - t;
          w = w * wm;
        }
      }
    }
    return result;
  }


  /**
   * The inverse transform of the zero-padded sequence: every result is
   * conjugated and divided by the padded length, so that Inverse undoes
   * Transform for sequences of any length.
   */
  std::vector<std::complex<double> > FourierTransform::Inverse(
      std::vector<std::complex<double> > input) {
    for (std::complex<double> &value : input) {
      value = std::conj(value);
    }
    std::vector<std::complex<double> > result = Transform(input);
    double length = static_cast<double>(result.size());
    for (std::complex<double> &value : result) {
      value = std::conj(value) / length;
    }
    return result;
  }


  /** 0, 1 and negative numbers count as powers of two. */
  bool FourierTransform::IsPowerOfTwo(int n) {
    while (n > 1) {
      if (n % 2 == 1) {
        return false;
      }
      n /= 2;
    }
    return true;
  }


  /** floor(log2 n) for n >= 1, 0 otherwise. */
  int FourierTransform::lg(int n) {
    int halvings = 0;
    while (n > 1) {
      n /= 2;
      halvings++;
    }
    return halvings;
  }


  /** The index with its log2(n) low bits in reverse order. */
  int FourierTransform::BitReverse(int n, int index) {
    double sum = 0.0;
    double factor = 1.0;
    for (int bits = index; bits > 0; bits /= 2) {
      if (bits % 2 == 1) {
        sum += factor;
      }
      factor /= 2.0;
    }
    return static_cast<int>(n / 2.0 * sum);
  }


  int FourierTransform::NextPowerOfTwo(int n) {
    if (IsPowerOfTwo(n)) {
      return n;
    }
    return 1 << (lg(n) + 1);
  }
}
