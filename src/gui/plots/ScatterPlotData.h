#ifndef ScatterPlotData_h
#define ScatterPlotData_h

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QRectF>

#include <qwt_interval.h>
#include <qwt_raster_data.h>

namespace Tavi {
  class Cube;
  class Stretch;

  /**
   * The raster behind a two-band scatter plot: for every pixel position of
   * a rectangular area, the pair (x DN, y DN) of two equal-sized bands is
   * counted into a two-dimensional histogram whose bins span each band's
   * valid extremes in the area. A spectrogram draws it through value(); the
   * best-fit dialog fits a line through its bins, weighted by their counts.
   *
   * All counting happens in the constructor; afterwards only the alarmed
   * (highlighted) bins change. A bin's index is x bin + y bin × x bin count;
   * the counts are kept in that order. The object owns its maps, counts and
   * alarmed set by value; the cubes are read only while it is built. GUI
   * thread only (the spectrogram renders on it too).
   */
  class ScatterPlotData : public QwtRasterData {
    public:
      ScatterPlotData(Cube *xCube, int xCubeBand, int xBinCount, Cube *yCube, int yCubeBand,
                      int yBinCount, QwtInterval sampleRange, QwtInterval lineRange);
      //! The base part is made afresh: a copy's raster intervals are unset.
      ScatterPlotData(const ScatterPlotData &other);
      ScatterPlotData &operator=(const ScatterPlotData &other);
      ~ScatterPlotData() override;

      QRectF pixelHint(const QRectF &area) const override;
      double value(double x, double y) const override;
      virtual ScatterPlotData *copy() const;

      double xCubeMin() const;
      double xCubeMax() const;
      double yCubeMin() const;
      double yCubeMax() const;

      int numberOfBins() const;
      std::vector<double> discreteXValues() const;
      int binIndex(int xIndex, int yIndex) const;
      int binIndex(double x, double y) const;
      //! The bin pair of a DN pair, (-1, -1) when it is in no bin.
      std::pair<int, int> binXYIndices(double x, double y) const;
      std::pair<int, int> binXYIndices(int binIndex) const;
      //! The DN pair labelling a bin: its lower edge, dividing by the bin count.
      std::pair<double, double> binXY(int binIndex) const;
      int binCount(int xIndex, int yIndex) const;
      int binCount(int binIndex) const;
      int maxCount() const;

      void alarm(double x, double y);
      void clearAlarms();
      bool isAlarmed(int binIndex) const;

      //! Exchanges everything but the raster intervals.
      void swap(ScatterPlotData &other);

    private:
      int xBinCount() const;
      int yBinCount() const;

      std::unique_ptr<Stretch> m_xDnToBinStretch;
      std::unique_ptr<Stretch> m_yDnToBinStretch;
      //! Row after row, one row of x bins per y bin.
      std::vector<int> m_counts;
      int m_xBins;
      int m_yBins;
      int m_maxCount;
      std::set<int> m_alarmedBins;
      double m_xCubeMin;
      double m_xCubeMax;
      double m_yCubeMin;
      double m_yCubeMax;
  };
}

#endif
