#include "Histogram.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "BufferManager.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "Progress.h"

namespace Tavi {

  namespace {
    /**
     * The part of a cube a histogram is gathered over: a band (or all bands)
     * and sample and line ranges, Null ends meaning the cube's whole extent.
     */
    struct CubeArea {
      CubeArea(const Cube &cube, int band, double startSample, double startLine,
               double endSample, double endLine)
          : firstBand(band == 0 ? 1 : band),
            lastBand(band == 0 ? cube.bandCount() : band),
            startSample(startSample == Null ? 1.0 : startSample),
            startLine(startLine == Null ? 1.0 : startLine),
            endSample(endSample == Null ? cube.sampleCount() : endSample),
            endLine(endLine == Null ? cube.lineCount() : endLine) {
      }

      int samples() const { return int(endSample - startSample + 1.0); }
      int firstLine() const { return int(startLine); }

      /**
       * The lines the pass visits, from the truncated start line up to the
       * end line. For whole line numbers this is end - start + 1; counting
       * the visited lines keeps a fractional start from stepping the
       * progress reporter past its maximum.
       */
      int lines() const {
        return endLine < firstLine() ? 0 : int(std::floor(endLine)) - firstLine() + 1;
      }

      int firstBand;
      int lastBand;
      double startSample;
      double startLine;
      double endSample;
      double endLine;
    };

    /**
     * Reads the area line by line into one line buffer and hands each line's
     * values to the visitor, reporting progress once before and once per line.
     */
    template <class Visit>
    void forEachLine(Cube &cube, const CubeArea &area, Progress *progress, const QString &text,
                     Visit visit) {
      BufferManager line(cube.sampleCount(), cube.lineCount(), cube.bandCount(), area.samples(),
                         1, 1, cube.pixelType());
      if (progress) {
        progress->SetText(text);
        progress->SetMaximumSteps((area.lastBand - area.firstBand + 1) * area.lines());
        progress->CheckStatus();
      }

      const int firstSample = int(std::floor(area.startSample + 0.5));
      for (int band = area.firstBand; band <= area.lastBand; band++) {
        for (int lineNumber = area.firstLine(); lineNumber <= area.endLine; lineNumber++) {
          line.SetBasePosition(firstSample, lineNumber, band);
          cube.read(line);
          visit(line.DoubleData(), unsigned(line.size()));
          if (progress) progress->CheckStatus();
        }
      }
    }
  }

  Histogram::Histogram(double minimum, double maximum, int bins)
      : Statistics(nullptr), m_binRangeStart(minimum), m_binRangeEnd(maximum) {
    SetValidRange(minimum, maximum);
    SetBins(bins);
  }

  /**
   * A histogram of a band (0 for all bands) over an area; Null ends mean the
   * cube's last sample and line, and 0 bins the default of the pixel type.
   * The values themselves are gathered only when addCubeData is true.
   */
  Histogram::Histogram(Cube &cube, int band, Progress *progress, double startSample,
                       double startLine, double endSample, double endLine, int bins,
                       bool addCubeData)
      : Statistics(nullptr), m_binRangeStart(Tavi::ValidMinimum), m_binRangeEnd(Tavi::ValidMaximum) {
    InitializeFromCube(cube, band, progress, bins, startSample, startLine, endSample, endLine);
    if (!addCubeData) return;

    CubeArea area(cube, band, startSample, startLine, endSample, endLine);
    forEachLine(cube, area, progress, "Gathering histogram",
                [this](const double *values, unsigned int count) { AddData(values, count); });
  }

  Histogram::~Histogram() = default;

  /**
   * The binning range is the valid range: both change together, and
   * everything counted so far is discarded. The check comes first, so a
   * rejected range changes nothing.
   */
  void Histogram::SetValidRange(double start, double end) {
    if (end < start) {
      throw IException(IException::ProgrammerError,
                       "The binning range start [" + toString(start) +
                       "] must be less than the end [" + toString(end) + "].",
                       TAVI_FILEINFO);
    }
    Reset();
    Statistics::SetValidRange(start, end);
    m_binRangeStart = start;
    m_binRangeEnd = end;
  }

  //! Counting needs at least one bin; the counts and statistics are discarded.
  void Histogram::SetBins(int bins) {
    checkBinCount(bins);
    m_bins.assign(size_t(bins), 0);
    Reset();
  }

  void Histogram::Reset() {
    Statistics::Reset();
    std::fill(m_bins.begin(), m_bins.end(), 0);
  }

  void Histogram::AddData(double value) {
    Statistics::AddData(value);
    if (countsInBins(value)) {
      m_bins[size_t(binIndex(value, m_binRangeStart, binScale(), Bins() - 1))]++;
    }
  }

  void Histogram::AddData(const double *values, unsigned int count) {
    Statistics::AddData(values, count);

    const int lastBin = Bins() - 1;
    const double start = m_binRangeStart;
    const double scale = binScale();
    qint64 *bins = m_bins.data();
    for (unsigned int i = 0; i < count; i++) {
      double value = values[i];
      if (countsInBins(value)) {
        bins[binIndex(value, start, scale, lastBin)]++;
      }
    }
  }

  //! Undoes exactly what AddData did; values outside the bins change no bin.
  void Histogram::RemoveData(const double *values, unsigned int count) {
    Statistics::RemoveData(values, count);

    const int lastBin = Bins() - 1;
    const double scale = binScale();
    for (unsigned int i = 0; i < count; i++) {
      double value = values[i];
      if (countsInBins(value)) {
        m_bins[size_t(binIndex(value, m_binRangeStart, scale, lastBin))]--;
      }
    }
  }

  qint64 Histogram::BinCount(int bin) const {
    checkBinIndex(bin);
    return m_bins[size_t(bin)];
  }

  qint64 Histogram::MaxBinCount() const {
    if (m_bins.empty()) return 0;
    return *std::max_element(m_bins.begin(), m_bins.end());
  }

  /**
   * Bin i covers [start - w/2 + i w, start + w/2 + i w] with
   * w = (end - start) / (bins - 1). A single bin has no such width; it covers
   * the binning range itself.
   */
  void Histogram::BinRange(int bin, double &low, double &high) const {
    checkBinIndex(bin);
    if (Bins() == 1) {
      low = m_binRangeStart;
      high = m_binRangeEnd;
      return;
    }
    double width = (m_binRangeEnd - m_binRangeStart) / (Bins() - 1);
    low = m_binRangeStart - width * 0.5 + bin * width;
    high = low + width;
  }

  double Histogram::BinMiddle(int bin) const {
    double low, high;
    BinRange(bin, low, high);
    return (low + high) / 2.0;
  }

  double Histogram::BinSize() const {
    double low, high;
    BinRange(0, low, high);
    return high - low;
  }

  /**
   * The middle of the first bin at which the running count reaches the
   * percentage, or of the last bin when rounding keeps every bin short of it.
   */
  double Histogram::Percent(double percent) const {
    if (percent < 0.0 || percent > 100.0) {
      throw IException(IException::ProgrammerError,
                       "Argument percent outside of the range 0 to 100 in [Histogram::Percent]",
                       TAVI_FILEINFO);
    }
    if (ValidPixels() < 1) return Null;

    const double valid = double(ValidPixels());
    qint64 runningSum = 0;
    for (int bin = 0; bin < Bins(); bin++) {
      runningSum += m_bins[size_t(bin)];
      if (runningSum / valid * 100.0 >= percent) {
        return BinMiddle(bin);
      }
    }
    return BinMiddle(Bins() - 1);
  }

  double Histogram::Median() const {
    return Percent(50.0);
  }

  //! The middle of the fullest bin, the first one on ties.
  double Histogram::Mode() const {
    if (m_bins.empty()) return Null;
    auto fullest = std::max_element(m_bins.begin(), m_bins.end());
    if (*fullest <= 0) return Null;
    return BinMiddle(int(fullest - m_bins.begin()));
  }

  /**
   * Pearson's second skewness coefficient on the binned median; Null while
   * the standard deviation is undefined (fewer than two values).
   */
  double Histogram::Skew() const {
    if (ValidPixels() < 1) return Null;
    double deviation = StandardDeviation();
    if (deviation == Null) return Null;
    if (deviation == 0.0) return 0.0;
    return 3.0 * (Average() - Median()) / deviation;
  }

  /**
   * Chooses the binning range and the bin count for a band of the cube. The
   * stored range of 8- and 16-bit cubes gives one bin per stored value unless
   * a bin count is asked for; otherwise, and always for Real cubes, a pass
   * over the area finds the data range (0 to 1 when it holds no valid value).
   */
  void Histogram::InitializeFromCube(Cube &cube, int band, Progress *progress, int bins,
                                     double startSample, double startLine, double endSample,
                                     double endLine) {
    if (band < 0 || band > cube.bandCount()) {
      throw IException(IException::ProgrammerError,
                       "Cannot gather histogram for band [" + toString(band) + "]",
                       TAVI_FILEINFO);
    }

    double minimum = 0.0;
    double maximum = 0.0;
    bool rangeFromData = true;
    const double base = cube.base();
    const double multiplier = cube.multiplier();
    switch (cube.pixelType()) {
      case UnsignedByte:
        if (bins == 0) {
          minimum = base;
          maximum = 255.0 * multiplier + base;
          bins = 256;
          rangeFromData = false;
        }
        break;
      case SignedWord:
        if (bins == 0) {
          minimum = -32768.0 * multiplier + base;
          maximum = 32767.0 * multiplier + base;
          bins = 65536;
          rangeFromData = false;
        }
        break;
      case Real:
        if (bins == 0) bins = 65536;
        break;
      default:
        throw IException(IException::ProgrammerError, "Unsupported pixel type", TAVI_FILEINFO);
    }

    if (rangeFromData) {
      CubeArea area(cube, band, startSample, startLine, endSample, endLine);
      Statistics range;
      forEachLine(cube, area, progress, "Computing min/max for histogram",
                  [&range](const double *values, unsigned int count) {
                    range.AddData(values, count);
                  });
      minimum = range.ValidPixels() > 0 ? range.Minimum() : 0.0;
      maximum = range.ValidPixels() > 0 ? range.Maximum() : 1.0;
    }

    SetValidRange(minimum, maximum);
    SetBins(bins);
  }

  void Histogram::checkBinCount(int bins) {
    if (bins <= 0) {
      throw IException(IException::ProgrammerError,
                       "The number of Histogram Bins must be greater than 0", TAVI_FILEINFO);
    }
  }

  void Histogram::checkBinWidth(double binWidth) {
    if (!(binWidth > 0.0)) {
      throw IException(IException::ProgrammerError,
                       "The width of Histogram Bins must be greater than 0", TAVI_FILEINFO);
    }
  }

  int Histogram::binCountForWidth(double binWidth) const {
    double bins = std::ceil((ValidMaximum() - ValidMinimum()) / binWidth);
    if (!(bins < double(INT_MAX))) {
      throw IException(IException::ProgrammerError,
                       "The width of Histogram Bins [" + toString(binWidth) +
                       "] is too small for the range of the data", TAVI_FILEINFO);
    }
    return int(bins);
  }

  void Histogram::setRangeFromNetValues(double smallest, double largest) {
    if (!(smallest < largest)) {
      throw IException(IException::UserError,
                       "The net file appears to have 1 or fewer measures with residual data, "
                       "thus no histogram for this net file can be created;",
                       TAVI_FILEINFO);
    }
    SetValidRange(smallest, largest);
  }

  //! Zero when the range is a single value: every value then goes to bin 0.
  double Histogram::binScale() const {
    if (m_binRangeEnd == m_binRangeStart) return 0.0;
    return (Bins() - 1) / (m_binRangeEnd - m_binRangeStart);
  }

  void Histogram::checkBinIndex(int bin) const {
    if (bin < 0 || bin >= Bins()) {
      throw IException(IException::ProgrammerError,
                       Message::ArraySubscriptNotInRange(bin), TAVI_FILEINFO);
    }
  }
}
