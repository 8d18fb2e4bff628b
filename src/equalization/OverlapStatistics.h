#ifndef OverlapStatistics_h
#define OverlapStatistics_h

#include <iosfwd>
#include <vector>

#include <QString>

#include "FileName.h"
#include "MultivariateStatistics.h"

namespace Tavi {
  class Cube;
  class PvlObject;

  /**
   * How two map-projected cubes of one mosaic compare where they overlap:
   * the window of samples and lines that both cover, found from their map
   * edges, and per band the two-variable statistics of the pixel pairs in a
   * sampled subset of the window's lines (the first cube's value as x, the
   * second's as y). The equalization driver keeps the pairs that overlap,
   * solves its gains and offsets from their band statistics and records
   * each pair in its statistics file through toPvl.
   */
  class OverlapStatistics {
    public:
      OverlapStatistics(Cube &x, Cube &y, QString progressMessage = "Gathering Overlap Statistics",
                        double sampPercent = 100.0);

      bool HasOverlap() const;
      PvlObject toPvl() const;

      /**
       * The line step of a sampling percent: 100 / percent rounded half up.
       * A percent outside (0, 100], or so small that the step leaves the int
       * range, is refused with the sampling-percent error.
       */
      static int SamplingIncrement(double samplingPercent);

      MultivariateStatistics BandStatistics(int band) const {
        return m_stats[band - 1];
      }
      bool IsValidOverlap(int band) const {
        return m_stats[band - 1].ValidPixels() > m_minCount;
      }
      void SetMinimumCount(int count) {
        m_minCount = count;
      }
      int MinimumCount() const {
        return m_minCount;
      }
      FileName FirstFile() const {
        return m_xFile;
      }
      FileName SecondFile() const {
        return m_yFile;
      }
      int BandCount() const {
        return m_bands;
      }
      int OverlapWidth() const {
        return m_width;
      }
      int OverlapHeight() const {
        return m_height;
      }
      double SamplingPercent() const {
        return m_sampPercent;
      }
      int FirstStartSample() const {
        return m_startSampX;
      }
      int FirstEndSample() const {
        return m_endSampX;
      }
      int FirstStartLine() const {
        return m_startLineX;
      }
      int FirstEndLine() const {
        return m_endLineX;
      }
      int SecondStartSample() const {
        return m_startSampY;
      }
      int SecondEndSample() const {
        return m_endSampY;
      }
      int SecondStartLine() const {
        return m_startLineY;
      }
      int SecondEndLine() const {
        return m_endLineY;
      }

    private:
      bool findWindow(Cube &x, Cube &y);
      void gatherStatistics(Cube &x, Cube &y, const QString &progressMessage);

      int m_bands;
      double m_sampPercent;
      FileName m_xFile;
      FileName m_yFile;
      int m_width;
      int m_height;
      int m_startSampX;
      int m_endSampX;
      int m_startSampY;
      int m_endSampY;
      int m_startLineX;
      int m_endLineX;
      int m_startLineY;
      int m_endLineY;
      int m_minCount;
      std::vector<MultivariateStatistics> m_stats;
  };

  std::ostream &operator<<(std::ostream &os, const OverlapStatistics &stats);
}

#endif
