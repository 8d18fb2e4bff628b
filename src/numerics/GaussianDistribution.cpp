#include "GaussianDistribution.h"

#include <cfloat>
#include <cmath>

#include "IException.h"

namespace Tavi {

  namespace {
    const double squareRootOfTwoPi = 2.5066282746310002;
    const double hundredOverSquareRootOfTwoPi = 39.894228040143275;

    /**
     * Beyond this many standard deviations the series loses as much to
     * cancellation as the whole tail holds (2e-8 percent), at 7 it is wrong
     * by 6e-6 where the tail is 1.3e-10, and from about 11 its terms
     * overflow and it would never end; there the tails are 0 and 100.
     */
    const double seriesLimit = 6.25;

    // The rational approximation of the normal quantile (Acklam).
    const double a[6] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                         1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00};
    const double b[5] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                         6.680131188771972e+01, -1.328068155288572e+01};
    const double c[6] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                         -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00};
    const double d[4] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                         3.754408661907416e+00};

    const double lowerRegion = 2.425;
    const double upperRegion = 97.575;

    //! An integer power, by repeated multiplication as the series needs.
    double integerPower(double base, int exponent) {
      double result = 1.0;
      for (int i = 0; i < exponent; i++) result *= base;
      return result;
    }
  }

  GaussianDistribution::GaussianDistribution(double mean, double standardDeviation)
      : Statistics(nullptr), m_mean(mean), m_standardDeviation(standardDeviation) {
  }

  GaussianDistribution::~GaussianDistribution() = default;

  double GaussianDistribution::Probability(double value) const {
    double z = (value - m_mean) / m_standardDeviation;
    return std::exp(-z * z / 2.0) / (squareRootOfTwoPi * m_standardDeviation);
  }

  /**
   * The percentage of the distribution at or below the value, from the
   * Taylor series of the error function. The smallest positive normal double
   * and the largest double, which the inverse returns for 0 and 100 percent,
   * map back to 0 and 100.
   */
  double GaussianDistribution::CumulativeDistribution(double value) const {
    if (value == DBL_MIN) return 0.0;
    if (value == DBL_MAX) return 100.0;

    // The mean is the middle whatever the deviation: with a deviation of 0
    // the quotient would be 0/0. A NaN has no percentage, and the series
    // below would never stop on it.
    double z = value == m_mean ? 0.0 : (value - m_mean) / m_standardDeviation;
    if (std::isnan(z)) return z;
    if (z < -seriesLimit) return 0.0;
    if (z > seriesLimit) return 100.0;

    double sum = 0.0;
    double factorial = 1.0;
    for (int i = 0;; i++) {
      if (i > 0) factorial *= i;
      double term = integerPower(z, 2 * i + 1) /
                    (integerPower(-2.0, i) * (2 * i + 1) * factorial);
      double previous = sum;
      sum += term;
      if (sum == previous) break;
    }
    return 50.0 + hundredOverSquareRootOfTwoPi * sum;
  }

  /**
   * The value below which the given percentage of the distribution lies:
   * the rational approximation in its three regions, then one correction
   * step through CumulativeDistribution. 0 and 100 percent give the
   * smallest positive normal double and the largest double.
   */
  double GaussianDistribution::InverseCumulativeDistribution(double percent) const {
    if (percent < 0.0 || percent > 100.0) {
      throw IException(IException::ProgrammerError,
                       "Argument percent outside of the range 0 to 100 in "
                       "[GaussianDistribution::InverseCumulativeDistribution]",
                       TAVI_FILEINFO);
    }
    if (percent == 0.0) return DBL_MIN;
    if (percent == 100.0) return DBL_MAX;

    double x;
    if (percent < lowerRegion) {
      double q = std::sqrt(-2.0 * std::log(percent / 100.0));
      x = C(q) / D(q);
    }
    else if (percent >= upperRegion) {
      double q = std::sqrt(-2.0 * std::log(1.0 - percent / 100.0));
      x = -C(q) / D(q);
    }
    else {
      double q = percent / 100.0 - 0.5;
      double r = q * q;
      x = A(r) * q / B(r);
    }

    // The difference is in percent and the factor is exp(-x^2/2), as the
    // stretches saved with this system were made; the step moves x slightly.
    double cdf = CumulativeDistribution(x * m_standardDeviation + m_mean);
    double u = std::exp(-0.5 * x * x) * ((cdf - percent) * squareRootOfTwoPi);
    x = x - u / (x * 0.5 * u + 1.0);

    return x * m_standardDeviation + m_mean;
  }

  double GaussianDistribution::A(double x) const {
    return ((((a[0] * x + a[1]) * x + a[2]) * x + a[3]) * x + a[4]) * x + a[5];
  }

  double GaussianDistribution::B(double x) const {
    return ((((b[0] * x + b[1]) * x + b[2]) * x + b[3]) * x + b[4]) * x + 1.0;
  }

  double GaussianDistribution::C(double x) const {
    return ((((c[0] * x + c[1]) * x + c[2]) * x + c[3]) * x + c[4]) * x + c[5];
  }

  double GaussianDistribution::D(double x) const {
    return (((d[0] * x + d[1]) * x + d[2]) * x + d[3]) * x + 1.0;
  }
}
