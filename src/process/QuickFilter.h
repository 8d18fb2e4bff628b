#ifndef QuickFilter_h
#define QuickFilter_h

#include <vector>

namespace Tavi {
  /**
   * Running sums of a moving window over the lines of one band: the sum,
   * the sum of squares and the count of the valid values in a window of
   * width x height pixels centred on a sample. The filter keeps totals per
   * column, so that adding or removing a line is one pass over the line and
   * moving the window one sample to the right takes one column out and puts
   * one in. Columns beyond the line's ends are reflected without repeating
   * the edge column (column -1 stands for column 1).
   *
   * A value is valid when it is not a special pixel and lies within the
   * low..high range, both ends included.
   */
  class QuickFilter {
    public:
      QuickFilter(int samples, int width, int height);
      ~QuickFilter();

      void AddLine(const double *line);
      //! Takes out a line added earlier, so that the totals return exactly.
      void RemoveLine(const double *line);

      //! Mean of the window centred on the 0-based sample; Null with too few valid pixels.
      double Average(int index);
      //! Sample variance of the window; Null with too few valid pixels or only one.
      double Variance(int index);
      int Count(int index);
      //! Brings the window totals to the window centred on the sample.
      void Compute(int index);

      //! Set before lines are added: the column totals are not recomputed.
      void SetMinMax(double minimum, double maximum);
      //! Fewer valid pixels than this make Average and Variance Null; at most width x height.
      void SetMinimumPixels(int minimumValid);
      void Reset();

      int Width() const;
      int HalfWidth() const;
      int Height() const;
      int HalfHeight() const;
      int Samples() const;
      double Low() const;
      double High() const;
      int MinimumPixels() const;

    private:
      bool counts(double value) const;
      int reflectedColumn(int column) const;
      void addColumn(int column);
      void subtractColumn(int column);

      std::vector<double> p_sums;
      std::vector<double> p_sumsq;
      std::vector<int> p_counts;
      int p_ns;
      double p_minimum;
      double p_maximum;
      int p_minimumPixels;
      int p_width;
      int p_halfWidth;
      int p_height;
      int p_halfHeight;
      double p_lastSum;
      double p_lastSumsq;
      int p_lastCount;
      int p_lastIndex;
      int p_linesAdded;
  };
}

#endif
