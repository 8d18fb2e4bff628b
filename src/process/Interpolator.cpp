/*
 * Computes a pixel value from a window whose size and placement depend on the chosen kernel. The
 * window must be read with the sizes and hot positions given for that same kernel, since the
 * arithmetic relies on fixed indices into it, row by row. Each query checks the type first, so the
 * kernel has to be set before anything is asked.
 */
#include "Interpolator.h"

#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    //! The four cubic-convolution weights (kernel parameter -1) for a fraction t.
    inline void cubicWeights(double t, double weights[4]) {
      // The weights sum to 1 for any t. At t = 0 they are 0, 1, 0, 0, which returns the second
      // pixel unchanged; at t = 0.5 they are -0.125, 0.625, 0.625, -0.125.
      const double t2 = t * t;
      const double t3 = t2 * t;
      weights[0] = -t + 2.0 * t2 - t3;
      weights[1] = 1.0 - 2.0 * t2 + t3;
      weights[2] = t + t2 - t3;
      weights[3] = -t2 + t3;
    }
  }

  Interpolator::Interpolator() {
    Init();
  }

  Interpolator::Interpolator(const interpType &type) {
    Init();
    p_type = type;
  }

  Interpolator::~Interpolator() {
  }

  void Interpolator::Init() {
    p_type = UnsetKernel;
  }

  void Interpolator::SetType(const interpType &type) {
    p_type = type;
  }

  void Interpolator::checkType() const {
    // Without a default case, a stored number that names no kind falls out of the switch to the
    // error below it.
    switch (p_type) {
      case NearestNeighborKernel:
      case BiLinearKernel:
      case CubicConvolutionKernel:
        return;
      case UnsetKernel:
        throw IException(IException::ProgrammerError, "Interpolator type not set",
                         TAVI_FILEINFO);
    }
    throw IException(IException::ProgrammerError, "Invalid interpolator", TAVI_FILEINFO);
  }

  int Interpolator::Samples() const {
    checkType();
    switch (p_type) {
      case NearestNeighborKernel:
        return 1;
      case BiLinearKernel:
        return 2;
      default:
        return 4;
    }
  }

  int Interpolator::Lines() const {
    return Samples();
  }

  // Taking the hot sample from position 7.6 gives 8.1 for nearest neighbour, 7.6 for bilinear and
  // 6.6 for cubic; the whole parts 8, 7 and 6 are the pixels those kernels expect first in the
  // window.
  double Interpolator::HotSample() const {
    checkType();
    switch (p_type) {
      case NearestNeighborKernel:
        return -0.5;
      case BiLinearKernel:
        return 0.0;
      default:
        return 1.0;
    }
  }

  double Interpolator::HotLine() const {
    return HotSample();
  }

  double Interpolator::Interpolate(double isamp, double iline, const double buf[]) const {
    checkType();
    switch (p_type) {
      case NearestNeighborKernel:
        return NearestNeighbor(isamp, iline, buf);
      case BiLinearKernel:
        return BiLinear(isamp, iline, buf);
      default:
        return CubicConvolution(isamp, iline, buf);
    }
  }

  double Interpolator::NearestNeighbor(double, double, const double buf[]) {
    return buf[0];
  }

  double Interpolator::BiLinear(double isamp, double iline, const double buf[]) {
    const double a = isamp - static_cast<int>(isamp);
    const double b = iline - static_cast<int>(iline);

    if (IsSpecial(buf[0]) || IsSpecial(buf[1]) || IsSpecial(buf[2]) || IsSpecial(buf[3])) {
      // For a = 0.3 and b = 0.7 the index is 0 + 2 * 1 = 2, the left pixel of the lower row. If
      // that pixel is itself special, it is returned as it is.
      const int nearest = static_cast<int>(a + 0.5) + 2 * static_cast<int>(b + 0.5);
      return buf[nearest];
    }

    return (1.0 - a) * (1.0 - b) * buf[0] + a * (1.0 - b) * buf[1] +
           (1.0 - a) * b * buf[2] + a * b * buf[3];
  }

  double Interpolator::CubicConvolution(double isamp, double iline, const double buf[]) {
    for (int i = 0; i < 16; i++) {
      if (IsSpecial(buf[i])) {
        // These are the two middle pixels of the two middle rows, so the same fractions apply to
        // them.
        const double centre[4] = {buf[5], buf[6], buf[9], buf[10]};
        return BiLinear(isamp, iline, centre);
      }
    }

    const double a = isamp - static_cast<int>(isamp);
    const double b = iline - static_cast<int>(iline);
    double sampleWeights[4];
    double lineWeights[4];
    cubicWeights(a, sampleWeights);
    cubicWeights(b, lineWeights);

    double result = 0.0;
    for (int j = 0; j < 4; j++) {
      const double *row = buf + 4 * j;
      const double rowValue = sampleWeights[0] * row[0] + sampleWeights[1] * row[1] +
                              sampleWeights[2] * row[2] + sampleWeights[3] * row[3];
      result += lineWeights[j] * rowValue;
    }
    return result;
  }
}
