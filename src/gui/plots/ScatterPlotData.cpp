#include "ScatterPlotData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <numeric>

#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Stretch.h"

namespace Tavi {
  namespace {
    //! Nearest whole number, halves upward, kept as a double so that NaN and huge values stay comparable.
    inline double roundHalfUp(double value) {
      return std::floor(value + 0.5);
    }

    void checkBand(const Cube &cube, int band) {
      if (band < 1 || band > cube.bandCount()) {
        throw IException(IException::ProgrammerError,
                         "Band [" + toString(band) + "] is not a band of the cube [" +
                             cube.fileName() + "], which has [" + toString(cube.bandCount()) +
                             "] bands",
                         TAVI_FILEINFO);
      }
    }

    //! The lines of one chunk (a tile row, or a band-sequential chunk) of the cube.
    int chunkLinesOf(const Cube &cube) {
      const PvlObject &core = cube.label()->findObject("TaviCube").findObject("Core");
      if (core.hasKeyword("Format") && core["Format"][0] == "Tile" &&
          core.hasKeyword("TileLines")) {
        return std::max(1, toInt(core["TileLines"][0]));
      }
      return cube.lineCount();
    }

    /**
     * The lines of the area, read from both cubes at the same samples and
     * lines a block of lines at a time: one brick per cube holds a block,
     * so each band's chunks are read once, however the two bands' chunks
     * would evict each other in the cubes' caches line after line. Blocks
     * end where the cubes' chunks end (a tile row, or both cubes' rows when
     * they differ), within a bound on the bricks' memory; a brick reaching
     * beyond a cube reads Null there. The values and the order of the lines
     * are those of one-line bricks read line after line.
     */
    class AreaReader {
      public:
        //! Bytes of one brick at most, unless a single line is more.
        static constexpr qint64 BrickBytes = 8 * 1024 * 1024;

        AreaReader(Cube &xCube, int xBand, Cube &yCube, int yBand, QwtInterval sampleRange,
                   QwtInterval lineRange)
            : m_xCube(xCube), m_yCube(yCube), m_xBand(xBand), m_yBand(yBand),
              m_samples(int(sampleRange.maxValue() - sampleRange.minValue() + 1.0)),
              m_firstSample(int(roundHalfUp(sampleRange.minValue()))),
              m_startLine(int(roundHalfUp(lineRange.minValue()))),
              m_endLine(int(roundHalfUp(lineRange.maxValue()))) {
          if (m_samples <= 0 || m_endLine < m_startLine) {
            return;
          }
          m_blockLines = blockLines(chunkLinesOf(xCube), chunkLinesOf(yCube));
          const int lines = std::min(m_blockLines, m_endLine - m_startLine + 1);
          m_xBrick.reset(new Brick(xCube, m_samples, lines, 1));
          m_yBrick.reset(new Brick(yCube, m_samples, lines, 1));
        }

        //! Calls visit(x values, y values, count) for every line of the area, in order.
        template <typename Visit> void forEachLine(Visit visit) {
          if (!m_xBrick) return;
          for (int first = m_startLine; first <= m_endLine;) {
            // Blocks are aligned to the chunks, counted from the cube's first line.
            const int last = std::min(m_endLine, (first - 1) / m_blockLines * m_blockLines +
                                                     m_blockLines);
            readBlock(first);
            for (int line = first; line <= last; line++) {
              const int offset = (line - first) * m_samples;
              visit(m_xBrick->DoubleData() + offset, m_yBrick->DoubleData() + offset, m_samples);
            }
            first = last + 1;
          }
        }

      private:
        /**
         * The lines of a block: a common multiple of both chunk heights
         * when it is small enough, else the taller one, bounded by the
         * bricks' memory.
         */
        int blockLines(int xChunk, int yChunk) const {
          qint64 lines = std::max(xChunk, yChunk);
          const qint64 common = qint64(xChunk) / std::gcd(xChunk, yChunk) * yChunk;
          const qint64 lineBytes = qint64(m_samples) * qint64(sizeof(double));
          const qint64 bound = std::max<qint64>(1, BrickBytes / lineBytes);
          if (common <= bound) {
            lines = common;
          }
          return int(std::max<qint64>(1, std::min(lines, bound)));
        }

        void readBlock(int firstLine) {
          m_xBrick->SetBasePosition(m_firstSample, firstLine, m_xBand);
          m_xCube.read(*m_xBrick);
          m_yBrick->SetBasePosition(m_firstSample, firstLine, m_yBand);
          m_yCube.read(*m_yBrick);
        }

        Cube &m_xCube;
        Cube &m_yCube;
        int m_xBand;
        int m_yBand;
        int m_samples;
        int m_firstSample;
        int m_startLine;
        int m_endLine;
        int m_blockLines = 1;
        std::unique_ptr<Brick> m_xBrick;
        std::unique_ptr<Brick> m_yBrick;
    };

    //! Smallest and largest valid value seen, Null before the first.
    struct Extremes {
      void add(const double *values, int count) {
        for (int i = 0; i < count; i++) {
          const double value = values[i];
          if (IsSpecial(value)) continue;
          if (minimum == Null || value < minimum) minimum = value;
          if (maximum == Null || value > maximum) maximum = value;
        }
      }

      double minimum = Null;
      double maximum = Null;
    };
  }


  ScatterPlotData::ScatterPlotData(Cube *xCube, int xCubeBand, int xBinCount, Cube *yCube,
                                   int yCubeBand, int yBinCount, QwtInterval sampleRange,
                                   QwtInterval lineRange)
      : QwtRasterData(), m_xDnToBinStretch(new Stretch), m_yDnToBinStretch(new Stretch),
        m_xBins(xBinCount), m_yBins(yBinCount), m_maxCount(0), m_xCubeMin(Null),
        m_xCubeMax(Null), m_yCubeMin(Null), m_yCubeMax(Null) {
    if (!xCube || !yCube) {
      throw IException(IException::ProgrammerError, "A scatter plot needs an x and a y cube",
                       TAVI_FILEINFO);
    }
    // Bin indices are 32-bit: more bins than that could neither be numbered nor held.
    if (xBinCount < 1 || yBinCount < 1 || qint64(xBinCount) * qint64(yBinCount) > INT_MAX) {
      throw IException(IException::UserError,
                       "A scatter plot of [" + toString(xBinCount) + "] by [" +
                           toString(yBinCount) + "] bins cannot be made; each bin count must be "
                           "at least 1 and their product at most [" + toString(INT_MAX) + "]",
                       TAVI_FILEINFO);
    }
    checkBand(*xCube, xCubeBand);
    checkBand(*yCube, yCubeBand);

    AreaReader reader(*xCube, xCubeBand, *yCube, yCubeBand, sampleRange, lineRange);
    Extremes x, y;
    reader.forEachLine([&x, &y](const double *xValues, const double *yValues, int count) {
      x.add(xValues, count);
      y.add(yValues, count);
    });
    m_xCubeMin = x.minimum;
    m_xCubeMax = x.maximum;
    m_yCubeMin = y.minimum;
    m_yCubeMax = y.maximum;

    // A constant band, or one without a valid pixel, fails here as its map does.
    m_xDnToBinStretch->AddPair(m_xCubeMin, 0.0);
    m_xDnToBinStretch->AddPair(m_xCubeMax, xBinCount - 1);
    m_yDnToBinStretch->AddPair(m_yCubeMin, 0.0);
    m_yDnToBinStretch->AddPair(m_yCubeMax, yBinCount - 1);

    try {
      m_counts.assign(size_t(xBinCount) * size_t(yBinCount), 0);
    }
    catch (std::bad_alloc &) {
      throw IException(IException::UserError,
                       "There is not enough memory for a scatter plot of [" +
                           toString(xBinCount) + "] by [" + toString(yBinCount) + "] bins",
                       TAVI_FILEINFO);
    }

    // The maps run over whole lines at once (MapValues gives Map's results
    // to the bit); special inputs map to special outputs and are skipped.
    std::vector<double> xBins, yBins;
    const double xLimit = xBinCount, yLimit = yBinCount;
    int *counts = m_counts.data();
    int maxCount = 0;
    reader.forEachLine([&](const double *xValues, const double *yValues, int count) {
      xBins.assign(xValues, xValues + count);
      yBins.assign(yValues, yValues + count);
      m_xDnToBinStretch->MapValues(xBins.data(), count);
      m_yDnToBinStretch->MapValues(yBins.data(), count);
      for (int k = 0; k < count; k++) {
        if (IsSpecial(xValues[k]) || IsSpecial(yValues[k])) continue;
        if (IsSpecial(xBins[k]) || IsSpecial(yBins[k])) continue;
        const double xBin = roundHalfUp(xBins[k]);
        const double yBin = roundHalfUp(yBins[k]);
        if (xBin >= 0.0 && xBin < xLimit && yBin >= 0.0 && yBin < yLimit) {
          int &bin = counts[size_t(yBin) * size_t(xBinCount) + size_t(xBin)];
          bin++;
          if (bin > maxCount) maxCount = bin;
        }
      }
    });
    m_maxCount = maxCount;

    setInterval(Qt::XAxis, QwtInterval(m_xCubeMin, m_xCubeMax));
    setInterval(Qt::YAxis, QwtInterval(m_yCubeMin, m_yCubeMax));
    setInterval(Qt::ZAxis, QwtInterval(0, m_maxCount));
  }


  ScatterPlotData::ScatterPlotData(const ScatterPlotData &other)
      : QwtRasterData(), m_xDnToBinStretch(new Stretch(*other.m_xDnToBinStretch)),
        m_yDnToBinStretch(new Stretch(*other.m_yDnToBinStretch)), m_counts(other.m_counts),
        m_xBins(other.m_xBins), m_yBins(other.m_yBins), m_maxCount(other.m_maxCount),
        m_alarmedBins(other.m_alarmedBins), m_xCubeMin(other.m_xCubeMin),
        m_xCubeMax(other.m_xCubeMax), m_yCubeMin(other.m_yCubeMin),
        m_yCubeMax(other.m_yCubeMax) {
  }


  ScatterPlotData &ScatterPlotData::operator=(const ScatterPlotData &other) {
    ScatterPlotData copy(other);
    swap(copy);
    return *this;
  }


  ScatterPlotData::~ScatterPlotData() {
  }


  ScatterPlotData *ScatterPlotData::copy() const {
    return new ScatterPlotData(*this);
  }


  void ScatterPlotData::swap(ScatterPlotData &other) {
    std::swap(m_xDnToBinStretch, other.m_xDnToBinStretch);
    std::swap(m_yDnToBinStretch, other.m_yDnToBinStretch);
    m_counts.swap(other.m_counts);
    std::swap(m_xBins, other.m_xBins);
    std::swap(m_yBins, other.m_yBins);
    std::swap(m_maxCount, other.m_maxCount);
    m_alarmedBins.swap(other.m_alarmedBins);
    std::swap(m_xCubeMin, other.m_xCubeMin);
    std::swap(m_xCubeMax, other.m_xCubeMax);
    std::swap(m_yCubeMin, other.m_yCubeMin);
    std::swap(m_yCubeMax, other.m_yCubeMax);
  }


  //! Empty: the raster is rendered at the resolution of the plot canvas.
  QRectF ScatterPlotData::pixelHint(const QRectF &) const {
    return QRectF();
  }


  double ScatterPlotData::value(double x, double y) const {
    const std::pair<int, int> bin = binXYIndices(x, y);
    const int index = binIndex(bin.first, bin.second);
    if (index >= 0 && !m_alarmedBins.empty() && m_alarmedBins.count(index)) return m_maxCount;
    return binCount(bin.first, bin.second);
  }


  double ScatterPlotData::xCubeMin() const {
    return m_xCubeMin;
  }


  double ScatterPlotData::xCubeMax() const {
    return m_xCubeMax;
  }


  double ScatterPlotData::yCubeMin() const {
    return m_yCubeMin;
  }


  double ScatterPlotData::yCubeMax() const {
    return m_yCubeMax;
  }


  int ScatterPlotData::xBinCount() const {
    return m_yBins > 0 ? m_xBins : 0;
  }


  int ScatterPlotData::yBinCount() const {
    return m_yBins;
  }


  int ScatterPlotData::numberOfBins() const {
    return xBinCount() * yBinCount();
  }


  int ScatterPlotData::maxCount() const {
    return m_maxCount;
  }


  std::vector<double> ScatterPlotData::discreteXValues() const {
    std::vector<double> values;
    const int bins = xBinCount();
    values.reserve(size_t(bins));
    for (int i = 0; i < bins; i++) {
      values.push_back(m_xCubeMin + double(i) / double(bins) * (m_xCubeMax - m_xCubeMin));
    }
    return values;
  }


  int ScatterPlotData::binIndex(int xIndex, int yIndex) const {
    if (xIndex < 0 || yIndex < 0 || xIndex >= xBinCount() || yIndex >= yBinCount()) return -1;
    return xIndex + yIndex * xBinCount();
  }


  int ScatterPlotData::binIndex(double x, double y) const {
    const std::pair<int, int> bin = binXYIndices(x, y);
    return binIndex(bin.first, bin.second);
  }


  std::pair<int, int> ScatterPlotData::binXYIndices(double x, double y) const {
    const std::pair<int, int> none(-1, -1);
    if (yBinCount() == 0 || xBinCount() == 0) return none;
    const double xMapped = m_xDnToBinStretch->Map(x);
    const double yMapped = m_yDnToBinStretch->Map(y);
    if (IsSpecial(xMapped) || IsSpecial(yMapped)) return none;
    const double xBin = roundHalfUp(xMapped);
    const double yBin = roundHalfUp(yMapped);
    if (!(xBin >= 0.0 && xBin < xBinCount() && yBin >= 0.0 && yBin < yBinCount())) return none;
    return std::pair<int, int>(int(xBin), int(yBin));
  }


  std::pair<int, int> ScatterPlotData::binXYIndices(int binIndex) const {
    const int xBins = xBinCount();
    if (xBins > 0) {
      const int yBin = binIndex / xBins;
      const int xBin = binIndex % xBins;
      if (xBin >= 0 && yBin >= 0 && xBin < xBins && yBin < yBinCount()) {
        return std::pair<int, int>(xBin, yBin);
      }
    }
    throw IException(IException::ProgrammerError,
                     "Bin at index [" + toString(binIndex) + "] not found. There are [" +
                         toString(numberOfBins()) + "] bins",
                     TAVI_FILEINFO);
  }


  std::pair<double, double> ScatterPlotData::binXY(int binIndex) const {
    const std::pair<int, int> bin = binXYIndices(binIndex);
    return std::pair<double, double>(
        m_xCubeMin + double(bin.first) / double(xBinCount()) * (m_xCubeMax - m_xCubeMin),
        m_yCubeMin + double(bin.second) / double(yBinCount()) * (m_yCubeMax - m_yCubeMin));
  }


  int ScatterPlotData::binCount(int xIndex, int yIndex) const {
    const int index = binIndex(xIndex, yIndex);
    return index < 0 ? 0 : m_counts[size_t(index)];
  }


  int ScatterPlotData::binCount(int binIndex) const {
    const std::pair<int, int> bin = binXYIndices(binIndex);
    return binCount(bin.first, bin.second);
  }


  void ScatterPlotData::alarm(double x, double y) {
    const int index = binIndex(x, y);
    if (index >= 0) m_alarmedBins.insert(index);
  }


  void ScatterPlotData::clearAlarms() {
    m_alarmedBins.clear();
  }


  bool ScatterPlotData::isAlarmed(int binIndex) const {
    return m_alarmedBins.count(binIndex) > 0;
  }
}
