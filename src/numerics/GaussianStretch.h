#ifndef GaussianStretch_h
#define GaussianStretch_h

#include "Statistics.h"
#include "Stretch.h"

namespace Tavi {
  class Histogram;

  /**
   * A stretch that makes an image's values come out normally distributed:
   * it maps the percentiles of the image's histogram onto the quantiles of a
   * normal distribution of the given mean and standard deviation, and the
   * data extremes onto themselves, so the output keeps the data range.
   * The accumulator it derives from is not used.
   */
  class GaussianStretch : public Statistics {
    public:
      GaussianStretch(Histogram &histogram, double mean, double standardDeviation);
      ~GaussianStretch();

      double Map(double value) const { return m_stretch.Map(value); }

    private:
      Stretch m_stretch;
  };
}

#endif
