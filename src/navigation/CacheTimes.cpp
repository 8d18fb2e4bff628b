/*
 * Builds a cache's time grid and places a time on it: intervalStart picks the interval, and
 * intervalFraction takes that index and gives the position between its two ends.
 */
#include "CacheTimes.h"

#include <algorithm>

#include "IException.h"

namespace Tavi {
  std::vector<double> CacheTimes::evenlySpaced(double start, double end, int size) {
    // A size of 1 would divide by zero, so its step is 0. From 0 to 10, a size of 5 gives a step
    // of 2.5.
    const double step = size > 1 ? (end - start) / (size - 1) : 0.0;
    std::vector<double> times;
    times.reserve(size > 0 ? static_cast<size_t>(size) : 0);
    for (int i = 0; i < size; i++) {
      times.push_back(start + i * step);
    }
    return times;
  }


  int CacheTimes::intervalStart(const std::vector<double> &times, double t) {
    // The times must ascend. For 0, 10, 20, a t of 10 gives 1, since a grid time opens its
    // interval; 20 and 25 also give 1, the last interval; -5 gives -1, raised to 0.
    auto later = std::upper_bound(times.begin(), times.end(), t);
    int index = (later == times.end()) ? static_cast<int>(times.size()) - 2
                                       : static_cast<int>(later - times.begin()) - 1;
    return std::max(index, 0);
  }


  double CacheTimes::intervalFraction(const std::vector<double> &times, int start, double t) {
    const size_t left = static_cast<size_t>(start);
    const double length = times[left + 1] - times[left];
    return length == 0.0 ? 0.0 : (t - times[left]) / length;
  }


  void CacheTimes::middleAndHalfSpan(const std::vector<double> &times, double &middle, double &halfSpan) {
    if (times.empty()) {
      throw IException(IException::ProgrammerError,
                       "A polynomial time origin needs at least one cache time", TAVI_FILEINFO);
    }
    middle = (times.front() + times.back()) * 0.5;
    // Times from 100 to 200 give 150 and 50, so (t - middle) / halfSpan runs from -1 to 1; the
    // replacement by 1 keeps that division defined.
    halfSpan = middle - times.front();
    if (halfSpan == 0.0) {
      halfSpan = 1.0;
    }
  }
}
