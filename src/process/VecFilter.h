#ifndef VecFilter_h
#define VecFilter_h

#include <QString>

#include <vector>

namespace Tavi {
  /**
   * Filters of one-dimensional series for programs: a moving-average low
   * pass and two high-pass comparisons of a series with a second one (for a
   * high-pass result, the low-passed form of the first). A value of exactly
   * 0 means no data in all three.
   */
  class VecFilter {
    public:
      VecFilter();
      ~VecFilter();

      //! Mean of the nonzero values in a window that shrinks at the ends of the series.
      std::vector<double> LowPass(std::vector<double> vec, int boxsize);
      //! The difference where both values are data, else 0.
      std::vector<double> HighPass(std::vector<double> vec1, std::vector<double> vec2);
      /**
       * The difference (mode "SUBTRACT") or ratio (any other mode) where both
       * values are data and the element's count is the required one, else
       * -999999. Counts missing at the end count as not the required one.
       */
      std::vector<double> HighPass(std::vector<double> vec1, std::vector<double> vec2,
                                   std::vector<int> vec3, int maxPoints, const QString &mode);
  };
}

#endif
