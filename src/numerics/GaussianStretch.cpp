#include "GaussianStretch.h"

#include <cfloat>
#include <cmath>

#include "GaussianDistribution.h"
#include "Histogram.h"

namespace Tavi {

  /**
   * One pair per bin's share of the percentages, skipping a percentile
   * whose input does not lie clearly above the previous pair's, so that
   * the inputs stay strictly ascending. A histogram without valid values
   * gives an empty stretch, which leaves every value as it is.
   */
  GaussianStretch::GaussianStretch(Histogram &histogram, double mean, double standardDeviation)
      : Statistics(nullptr) {
    GaussianDistribution distribution(mean, standardDeviation);
    double minimum = histogram.Minimum();
    double maximum = histogram.Maximum();
    if (histogram.ValidPixels() < 1) return;

    const double closeness = 100.0 * DBL_EPSILON;
    m_stretch.AddPair(minimum, minimum);
    double last = minimum;

    const int bins = histogram.Bins();
    for (int i = 1; i < bins; i++) {
      double percent = i * 100.0 / bins;
      double input = histogram.Percent(percent);
      if (last + DBL_EPSILON > input || std::fabs(input - last) < closeness) continue;
      m_stretch.AddPair(input, distribution.InverseCumulativeDistribution(percent));
      last = input;
    }

    if (maximum - last > closeness) {
      m_stretch.AddPair(maximum, maximum);
    }
  }

  GaussianStretch::~GaussianStretch() = default;
}

