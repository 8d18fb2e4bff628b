#ifndef Histogram_h
#define Histogram_h

#include <vector>

#include "Statistics.h"

namespace Tavi {
  class Cube;
  class Progress;

  /**
   * A Statistics accumulator that also counts its valid values into equally
   * spaced bins over its valid range, and answers percentiles, the median,
   * the mode and the skew from those bins. The first bin is centred on the
   * start of the range and the last on its end, so the bins reach half a bin
   * beyond either end; a value goes to the bin whose centre is nearest, halves
   * to the upper one.
   *
   * Stretches are parsed against its percentiles, cubes hand out histograms
   * of a band (or of all bands, band 0) over an area of sample and line
   * ranges, and the control-network reports build one from a value of every
   * measure. The network constructors are templates over the
   * network type: any network with GetNumPoints() and GetPoint(int) whose
   * points offer IsIgnored(), GetNumMeasures() and GetMeasure(int) will do.
   */
  class Histogram : public Statistics {
    public:
      Histogram(double minimum, double maximum, int bins);
      Histogram(Cube &cube, int band, Progress *progress, double startSample = 1.0,
                double startLine = 1.0, double endSample = Null, double endLine = Null,
                int bins = 0, bool addCubeData = false);

      template <class Net, class Measure>
      Histogram(Net &net, double (Measure::*statFunc)() const, int bins);
      template <class Net, class Measure>
      Histogram(Net &net, double (Measure::*statFunc)() const, double binWidth);

      ~Histogram();

      void SetValidRange(double start, double end);
      void SetBins(int bins);
      void Reset();

      void AddData(double value);
      void AddData(const double *values, unsigned int count);
      void RemoveData(const double *values, unsigned int count);

      int Bins() const { return int(m_bins.size()); }
      qint64 BinCount(int bin) const;
      qint64 MaxBinCount() const;
      void BinRange(int bin, double &low, double &high) const;
      double BinMiddle(int bin) const;
      double BinSize() const;

      double Percent(double percent) const;
      double Median() const;
      double Mode() const;
      double Skew() const;

      void InitializeFromCube(Cube &cube, int band, Progress *progress, int bins,
                              double startSample, double startLine, double endSample,
                              double endLine);

      template <class Net, class Measure>
      void rangesFromNet(Net &net, double (Measure::*statFunc)() const);
      template <class Net, class Measure>
      void addMeasureDataFromNet(Net &net, double (Measure::*statFunc)() const);

    private:
      template <class Net, class Measure, class Visit>
      static void forEachMeasureValue(Net &net, double (Measure::*statFunc)() const,
                                      Visit visit);
      template <class T> static T &dereference(T *pointer) { return *pointer; }
      template <class T> static T &dereference(T &reference) { return reference; }

      static void checkBinCount(int bins);
      static void checkBinWidth(double binWidth);
      int binCountForWidth(double binWidth) const;
      void setRangeFromNetValues(double smallest, double largest);

      bool countsInBins(double value) const {
        return value >= Tavi::ValidMinimum && !BelowRange(value) && !AboveRange(value);
      }
      double binScale() const;
      static int binIndex(double value, double start, double scale, int lastBin);
      void checkBinIndex(int bin) const;

      std::vector<qint64> m_bins;
      double m_binRangeStart;
      double m_binRangeEnd;
  };

  /**
   * The index rule: floor(scale * (value - start) + 0.5) with
   * scale = (bins - 1) / (end - start), clamped to the bins. Below 1 the
   * clamped floor is 0 and above it the floor is the truncation, so no call
   * of floor is needed; the comparisons also keep NaN in bin 0.
   */
  inline int Histogram::binIndex(double value, double start, double scale, int lastBin) {
    double index = scale * (value - start) + 0.5;
    if (!(index >= 1.0)) return 0;
    if (index >= lastBin) return lastBin;
    return int(index);
  }

  template <class Net, class Measure>
  Histogram::Histogram(Net &net, double (Measure::*statFunc)() const, int bins)
      : Statistics(nullptr), m_binRangeStart(Tavi::ValidMinimum), m_binRangeEnd(Tavi::ValidMaximum) {
    checkBinCount(bins);
    SetBins(bins);
    rangesFromNet(net, statFunc);
    addMeasureDataFromNet(net, statFunc);
  }

  template <class Net, class Measure>
  Histogram::Histogram(Net &net, double (Measure::*statFunc)() const, double binWidth)
      : Statistics(nullptr), m_binRangeStart(Tavi::ValidMinimum), m_binRangeEnd(Tavi::ValidMaximum) {
    checkBinWidth(binWidth);
    rangesFromNet(net, statFunc);
    SetBins(binCountForWidth(binWidth));
    addMeasureDataFromNet(net, statFunc);
  }

  //! The range of the getter's values over the measures that are not ignored.
  template <class Net, class Measure>
  void Histogram::rangesFromNet(Net &net, double (Measure::*statFunc)() const) {
    double smallest = Tavi::ValidMaximum;
    double largest = -Tavi::ValidMaximum;
    forEachMeasureValue(net, statFunc, [&](double value) {
      if (value < smallest) smallest = value;
      if (value > largest) largest = value;
    });
    setRangeFromNetValues(smallest, largest);
  }

  template <class Net, class Measure>
  void Histogram::addMeasureDataFromNet(Net &net, double (Measure::*statFunc)() const) {
    forEachMeasureValue(net, statFunc, [this](double value) { AddData(value); });
  }

  template <class Net, class Measure, class Visit>
  void Histogram::forEachMeasureValue(Net &net, double (Measure::*statFunc)() const,
                                      Visit visit) {
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const auto &point = dereference(net.GetPoint(i));
      if (point.IsIgnored()) continue;
      for (int j = 0; j < point.GetNumMeasures(); j++) {
        const auto &measure = dereference(point.GetMeasure(j));
        if (measure.IsIgnored()) continue;
        visit((measure.*statFunc)());
      }
    }
  }
}

#endif
