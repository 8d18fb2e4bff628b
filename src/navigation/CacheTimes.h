#ifndef CacheTimes_h
#define CacheTimes_h

#include <vector>

namespace Tavi {
  /**
   * The time grid shared by the position and rotation caches: the evenly
   * spaced times a cache is sampled at, the interval of the grid a time
   * falls in (the first or last interval for times outside it, so that
   * interpolation continues the end intervals), and the middle and half
   * span that normalise time for the polynomial fits.
   */
  class CacheTimes {
    public:
      //! size times from start, a step of (end - start) / (size - 1) apart; start alone when size is 1.
      static std::vector<double> evenlySpaced(double start, double end, int size);

      //! The index of the left end of the interval that holds t; at least two times are needed.
      static int intervalStart(const std::vector<double> &times, double t);

      /**
       * How far t lies along the interval that starts at index start, as a
       * fraction of its length; 0 for an interval of no length (a repeated
       * time), whose two ends are samples of one instant.
       */
      static double intervalFraction(const std::vector<double> &times, int start, double t);

      /**
       * The middle of the first and last time, and its distance from the
       * first, replaced by 1 when it is 0 (a single time).
       */
      static void middleAndHalfSpan(const std::vector<double> &times, double &middle, double &halfSpan);
  };
}

#endif
