#ifndef GaussianDistribution_h
#define GaussianDistribution_h

#include "Statistics.h"

namespace Tavi {
  /**
   * The normal distribution of a given mean and standard deviation: its
   * density, its cumulative distribution in percent and the inverse of that,
   * which the Gaussian stretch uses to place a histogram's percentiles on
   * normal quantiles. The accumulator it derives from is not used.
   */
  class GaussianDistribution : public Statistics {
    public:
      GaussianDistribution(double mean, double standardDeviation);
      ~GaussianDistribution();

      double Probability(double value) const;
      double CumulativeDistribution(double value) const;
      double InverseCumulativeDistribution(double percent) const;

      double A(double x) const;
      double B(double x) const;
      double C(double x) const;
      double D(double x) const;

    private:
      double m_mean;
      double m_standardDeviation;
  };
}

#endif
