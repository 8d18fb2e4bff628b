/*
 * Computes the mean, variance and valid count of a boxcar that slides along a line, using totals
 * kept per column. AddLine and RemoveLine update the column totals; Average, Variance and Count go
 * through Compute, which sums the columns under the window and caches the result for one sample
 * index. Changing the column totals or the valid range drops that cache. Callers set the range
 * first, then add lines, and once the boxcar height is reached take one out before adding the
 * next.
 */
#include "QuickFilter.h"

#include <algorithm>
#include <limits>

#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // The cached window index when no window has been computed.
    const int nothingCached = -100;

    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


  QuickFilter::QuickFilter(int samples, int width, int height)
      : p_ns(samples),
        p_minimum(-std::numeric_limits<double>::max()),
        p_maximum(std::numeric_limits<double>::max()),
        p_minimumPixels(0),
        p_width(width),
        p_halfWidth(width / 2),
        p_height(height),
        p_halfHeight(height / 2),
        p_lastSum(0.0),
        p_lastSumsq(0.0),
        p_lastCount(0),
        p_lastIndex(nothingCached),
        p_linesAdded(0) {
    if (samples <= 0) {
      failProgrammer("Invalid value for [ns] in QuickFilter constructor", TAVI_FILEINFO);
    }
    if (width <= 0) {
      failProgrammer("[Width] must be must be greater than or equal to one in "
                     "QuickFilter constructor",
                     TAVI_FILEINFO);
    }
    if (width % 2 == 0) {
      failProgrammer("[Width] must be must be odd in QuickFilter constructor", TAVI_FILEINFO);
    }
    if (height <= 0) {
      failProgrammer("[Height] must be must be greater than or equal to one in "
                     "QuickFilter constructor",
                     TAVI_FILEINFO);
    }
    if (height % 2 == 0) {
      failProgrammer("[Height] must be must be odd in QuickFilter constructor", TAVI_FILEINFO);
    }
    // Reflection at the line ends covers at most one line length on each
    // side; a wider window would reach columns that do not exist.
    if (width > 2 * samples - 1) {
      failProgrammer("[Width] must be at most twice [ns] less one in QuickFilter constructor",
                     TAVI_FILEINFO);
    }

    p_sums.assign(samples, 0.0);
    p_sumsq.assign(samples, 0.0);
    p_counts.assign(samples, 0);
    Reset();
  }


  QuickFilter::~QuickFilter() = default;


  void QuickFilter::AddLine(const double *line) {
    // The count is raised before the check and lowered again before the throw, so a refused line
    // leaves the totals and the count as they were.
    p_linesAdded++;
    if (p_linesAdded > p_height) {
      p_linesAdded--;
      failProgrammer("Number of lines added exceeds boxcar height ... "
                     "use RemoveLine before AddLine",
                     TAVI_FILEINFO);
    }
    for (int i = 0; i < p_ns; i++) {
      const double value = line[i];
      if (counts(value)) {
        p_sums[i] += value;
        p_sumsq[i] += value * value;
        p_counts[i]++;
      }
    }
    p_lastIndex = nothingCached;
  }


  // Pass the same values that were given to AddLine, under the same valid range: no line is
  // stored, and counts() judges each value again to decide what to take out.
  void QuickFilter::RemoveLine(const double *line) {
    for (int i = 0; i < p_ns; i++) {
      const double value = line[i];
      if (counts(value)) {
        p_sums[i] -= value;
        p_sumsq[i] -= value * value;
        p_counts[i]--;
      }
    }
    p_lastIndex = nothingCached;
    p_linesAdded--;
  }


  double QuickFilter::Average(int index) {
    Compute(index);
    // The zero test matters while p_minimumPixels is 0, its initial value; without it an empty
    // window would divide by zero.
    if (p_lastCount < p_minimumPixels || p_lastCount == 0) {
      return Null;
    }
    return p_lastSum / p_lastCount;
  }


  double QuickFilter::Variance(int index) {
    Compute(index);
    if (p_lastCount < p_minimumPixels || p_lastCount <= 1) {
      return Null;
    }
    // The variance is (n * sumsq - sum * sum) / (n * (n - 1)). For the values 1, 2 and 3 the sum
    // is 6 and the sum of squares 14, so spread is 3 * 14 - 36 = 6 and the result 6 / (3 * 2) = 1.
    double spread = p_lastCount * p_lastSumsq - p_lastSum * p_lastSum;
    // Identical values can leave a tiny negative spread from rounding.
    if (spread < 0.0) {
      spread = 0.0;
    }
    return spread / (double(p_lastCount) * (p_lastCount - 1));
  }


  int QuickFilter::Count(int index) {
    Compute(index);
    return p_lastCount;
  }


  void QuickFilter::Compute(int index) {
    if (index == p_lastIndex) {
      return;
    }
    if (index < 0 || index >= p_ns) {
      failProgrammer("Sample index [" + QString::number(index) + "] is outside the line of [" +
                         QString::number(p_ns) + "] samples in QuickFilter",
                     TAVI_FILEINFO);
    }

    // Moving one sample to the right costs two columns instead of the full width. With width 5,
    // going from sample 7 to 8 takes out column 5 and adds column 10. After the cache is dropped,
    // p_lastIndex + 1 is -99, which the range check above refuses, so only a computed window is
    // slid.
    if (index == p_lastIndex + 1) {
      subtractColumn(index - p_halfWidth - 1);
      addColumn(index + p_halfWidth);
    }
    else {
      p_lastSum = 0.0;
      p_lastSumsq = 0.0;
      p_lastCount = 0;
      for (int column = index - p_halfWidth; column <= index + p_halfWidth; column++) {
        addColumn(column);
      }
    }
    p_lastIndex = index;
  }


  void QuickFilter::SetMinMax(double minimum, double maximum) {
    if (minimum >= maximum) {
      failProgrammer("Minimum must be less than maximum in [QuickFilter::SetMinMax]",
                     TAVI_FILEINFO);
    }
    p_minimum = minimum;
    p_maximum = maximum;
    p_lastIndex = nothingCached;
  }


  void QuickFilter::SetMinimumPixels(int minimumValid) {
    if (minimumValid < 0) {
      failProgrammer("Pixels must be greater than or equal to zero in "
                     "[QuickFilter::SetMinimumPixels]",
                     TAVI_FILEINFO);
    }
    // The cached window stays valid, since the minimum is compared only after the window has been
    // summed.
    p_minimumPixels = minimumValid;
    if (p_minimumPixels > p_width * p_height) {
      p_minimumPixels = p_width * p_height;
    }
  }


  // Readies the filter for another set of lines of the same length; the range, the minimum count
  // and the boxcar size are kept.
  void QuickFilter::Reset() {
    std::fill(p_sums.begin(), p_sums.end(), 0.0);
    std::fill(p_sumsq.begin(), p_sumsq.end(), 0.0);
    std::fill(p_counts.begin(), p_counts.end(), 0);
    p_lastSum = 0.0;
    p_lastSumsq = 0.0;
    p_lastCount = 0;
    p_lastIndex = nothingCached;
    p_linesAdded = 0;
  }


  int QuickFilter::Width() const {
    return p_width;
  }


  int QuickFilter::HalfWidth() const {
    return p_halfWidth;
  }


  int QuickFilter::Height() const {
    return p_height;
  }


  int QuickFilter::HalfHeight() const {
    return p_halfHeight;
  }


  int QuickFilter::Samples() const {
    return p_ns;
  }


  double QuickFilter::Low() const {
    return p_minimum;
  }


  double QuickFilter::High() const {
    return p_maximum;
  }


  int QuickFilter::MinimumPixels() const {
    return p_minimumPixels;
  }


  bool QuickFilter::counts(double value) const {
    return !IsSpecial(value) && value >= p_minimum && value <= p_maximum;
  }


  // Folds once at either end. With 10 samples, column -2 becomes 2 and column 10 becomes 2 * 10 -
  // 2 - 10 = 8. One fold is enough because the constructor limits the half width to p_ns - 1.
  int QuickFilter::reflectedColumn(int column) const {
    if (column < 0) {
      return -column;
    }
    if (column >= p_ns) {
      return 2 * p_ns - 2 - column;
    }
    return column;
  }


  void QuickFilter::addColumn(int column) {
    const int c = reflectedColumn(column);
    p_lastSum += p_sums[c];
    p_lastSumsq += p_sumsq[c];
    p_lastCount += p_counts[c];
  }


  void QuickFilter::subtractColumn(int column) {
    const int c = reflectedColumn(column);
    p_lastSum -= p_sums[c];
    p_lastSumsq -= p_sumsq[c];
    p_lastCount -= p_counts[c];
  }
}
