/*
 * Smooths a series with a moving average and compares a series with a second one, element by
 * element. The methods share no state and return new vectors as long as the first input. Typically
 * LowPass makes the smoothed series that a HighPass call then takes as its second argument.
 */
#include "VecFilter.h"

#include <algorithm>

#include "IException.h"

namespace Tavi {
  namespace {
    // What the counted high pass gives where it has no result.
    const double noResult = -999999.0;

    void requireSameSize(const std::vector<double> &a, const std::vector<double> &b) {
      if (a.size() != b.size()) {
        throw IException(IException::ProgrammerError,
                         "Both vectors must be the same size in [VecFilter::HighPass]",
                         TAVI_FILEINFO);
      }
    }
  }


  VecFilter::VecFilter() {
  }


  VecFilter::~VecFilter() {
  }


  std::vector<double> VecFilter::LowPass(std::vector<double> vec, int boxsize) {
    if (boxsize <= 1 || boxsize % 2 == 0) {
      throw IException(IException::ProgrammerError,
                       "Boxcar size must be odd and greater than 1 in [VecFilter::LowPass]",
                       TAVI_FILEINFO);
    }

    const int n = int(vec.size());
    const int half = boxsize / 2;
    std::vector<double> result(vec.size(), 0.0);
    for (int i = 0; i < n; i++) {
      double sum = 0.0;
      int count = 0;
      // The window is cut at the ends rather than padded: with boxsize 3, element 0 averages
      // elements 0 and 1 only.
      for (int j = std::max(i - half, 0); j <= std::min(i + half, n - 1); j++) {
        // Zeros enter neither the sum nor the count, so a gap is filled from its neighbours: 2, 0,
        // 4 with boxsize 3 gives 6 / 2 = 3 in the middle.
        if (vec[j] != 0.0) {
          sum += vec[j];
          count++;
        }
      }
      result[i] = count > 0 ? sum / count : 0.0;
    }
    return result;
  }


  std::vector<double> VecFilter::HighPass(std::vector<double> vec1, std::vector<double> vec2) {
    requireSameSize(vec1, vec2);
    std::vector<double> result(vec1.size(), 0.0);
    for (size_t i = 0; i < vec1.size(); i++) {
      if (vec1[i] != 0.0 && vec2[i] != 0.0) {
        result[i] = vec1[i] - vec2[i];
      }
    }
    return result;
  }


  std::vector<double> VecFilter::HighPass(std::vector<double> vec1, std::vector<double> vec2,
                                          std::vector<int> vec3, int maxPoints,
                                          const QString &mode) {
    requireSameSize(vec1, vec2);
    // The comparison is case-sensitive, so "subtract" selects the ratio.
    const bool subtract = (mode == "SUBTRACT");
    std::vector<double> result(vec1.size(), noResult);
    for (size_t i = 0; i < vec1.size(); i++) {
      const bool counted = i < vec3.size() && vec3[i] == maxPoints;
      // The zero test on vec2 also keeps the ratio below from dividing by zero.
      if (vec1[i] == 0.0 || vec2[i] == 0.0 || !counted) {
        continue;
      }
      result[i] = subtract ? vec1[i] - vec2[i] : vec1[i] / vec2[i];
    }
    return result;
  }
}
