#ifndef FourierTransform_h
#define FourierTransform_h

#include <complex>
#include <vector>

namespace Tavi {
  /**
   * The discrete Fourier transform of a complex sequence by the iterative
   * radix-2 algorithm. Sequences are extended with zeros to the next power
   * of two. The forward transform uses the negative exponent and is not
   * scaled; the inverse is scaled by the padded length.
   */
  class FourierTransform {
    public:
      FourierTransform();
      ~FourierTransform();

      std::vector<std::complex<double> > Transform(std::vector<std::complex<double> > input);
      std::vector<std::complex<double> > Inverse(std::vector<std::complex<double> > input);

      bool IsPowerOfTwo(int n);
      int lg(int n);
      int BitReverse(int n, int index);
      int NextPowerOfTwo(int n);
  };
}

#endif
