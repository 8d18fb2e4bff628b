#ifndef Statistics_h
#define Statistics_h

#include <memory>

#include <QObject>

#include "SpecialPixel.h"

class QDataStream;
class QXmlStreamWriter;

namespace Tavi {
  class Project;
  class XmlStackedHandlerReader;

  /**
   * The shared accumulator of pixel values: sums, moments, extremes and one
   * counter per class of value. Every value is classified first (one of the
   * five special pixels, below or above the valid range, or valid) and only
   * valid values reach the sums and the extremes. Cube band statistics, the
   * histogram and the two-variable statistics are all built on it, and its
   * 124-byte stream and its XML element are read back by other programs.
   *
   * None of its operations is virtual: derived classes hide AddData and the
   * like, so that the per-pixel path stays a direct call.
   */
  class Statistics : public QObject {
    public:
      /**
       * The running sums, extremes and counters of a Statistics taken out
       * into a value of their own while many values are added, so that they
       * stay in registers; store writes them back. The one classification
       * of a value: the arrays here and the pairs of MultivariateStatistics
       * add through it, in the order given, so every way of adding the same
       * values gives the same bits.
       */
      class Accumulator {
        public:
          explicit Accumulator(const Statistics &statistics);
          void add(double value);
          void store(Statistics &statistics) const;

        private:
          void addUncommon(double value);

          double m_sum;
          double m_sumSquares;
          double m_minimum;
          double m_maximum;
          const double m_validMinimum;
          const double m_validMaximum;
          qint64 m_totalPixels;
          qint64 m_validPixels;
          qint64 m_nullPixels;
          qint64 m_lrsPixels;
          qint64 m_lisPixels;
          qint64 m_hrsPixels;
          qint64 m_hisPixels;
          qint64 m_underRangePixels;
          qint64 m_overRangePixels;
      };

      explicit Statistics(QObject *parent = nullptr);
      Statistics(Project *project, XmlStackedHandlerReader *reader, QObject *parent = nullptr);
      Statistics(const Statistics &other);
      ~Statistics();
      Statistics &operator=(const Statistics &other);

      void Reset();

      void AddData(double value) { addOne(value); }
      void AddData(const double *values, unsigned int count);
      void RemoveData(double value);
      void RemoveData(const double *values, unsigned int count);

      void SetValidRange(double minimum, double maximum);
      double ValidMinimum() const { return m_validMinimum; }
      double ValidMaximum() const { return m_validMaximum; }
      bool InRange(double value) const { return !BelowRange(value) && !AboveRange(value); }
      bool AboveRange(double value) const { return value > m_validMaximum; }
      bool BelowRange(double value) const { return value < m_validMinimum; }

      double Average() const;
      double StandardDeviation() const;
      double Variance() const;
      double Rms() const;
      double Sum() const { return m_sum; }
      double SumSquare() const { return m_sumSquares; }
      double Minimum() const;
      double Maximum() const;
      double ChebyshevMinimum(double percent) const;
      double ChebyshevMaximum(double percent) const;
      double BestMinimum(double percent) const;
      double BestMaximum(double percent) const;
      double ZScore(double value) const;

      qint64 TotalPixels() const { return m_totalPixels; }
      qint64 ValidPixels() const { return m_validPixels; }
      qint64 NullPixels() const { return m_nullPixels; }
      qint64 LisPixels() const { return m_lisPixels; }
      qint64 LrsPixels() const { return m_lrsPixels; }
      qint64 HisPixels() const { return m_hisPixels; }
      qint64 HrsPixels() const { return m_hrsPixels; }
      qint64 UnderRangePixels() const { return m_underRangePixels; }
      qint64 OverRangePixels() const { return m_overRangePixels; }
      qint64 OutOfRangePixels() const { return m_underRangePixels + m_overRangePixels; }
      bool RemovedData() const { return m_removedData; }

      void save(QXmlStreamWriter &stream, const Project *project) const;
      QDataStream &write(QDataStream &stream) const;
      QDataStream &read(QDataStream &stream);

    private:
      class XmlHandler;

      void addOne(double value);
      double chebyshevSpread(double percent) const;

      double m_sum;
      double m_sumSquares;
      double m_minimum;
      double m_maximum;
      double m_validMinimum;
      double m_validMaximum;
      qint64 m_totalPixels;
      qint64 m_validPixels;
      qint64 m_nullPixels;
      qint64 m_lrsPixels;
      qint64 m_lisPixels;
      qint64 m_hrsPixels;
      qint64 m_hisPixels;
      qint64 m_underRangePixels;
      qint64 m_overRangePixels;
      bool m_removedData;
      //! Reads this object's XML element; kept until the object goes.
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };

  inline void Statistics::addOne(double value) {
    Accumulator accumulator(*this);
    accumulator.add(value);
    accumulator.store(*this);
  }

  inline Statistics::Accumulator::Accumulator(const Statistics &statistics)
      : m_sum(statistics.m_sum), m_sumSquares(statistics.m_sumSquares),
        m_minimum(statistics.m_minimum), m_maximum(statistics.m_maximum),
        m_validMinimum(statistics.m_validMinimum), m_validMaximum(statistics.m_validMaximum),
        m_totalPixels(statistics.m_totalPixels), m_validPixels(statistics.m_validPixels),
        m_nullPixels(statistics.m_nullPixels), m_lrsPixels(statistics.m_lrsPixels),
        m_lisPixels(statistics.m_lisPixels), m_hrsPixels(statistics.m_hrsPixels),
        m_hisPixels(statistics.m_hisPixels), m_underRangePixels(statistics.m_underRangePixels),
        m_overRangePixels(statistics.m_overRangePixels) {
  }

  inline void Statistics::Accumulator::store(Statistics &statistics) const {
    statistics.m_sum = m_sum;
    statistics.m_sumSquares = m_sumSquares;
    statistics.m_minimum = m_minimum;
    statistics.m_maximum = m_maximum;
    statistics.m_totalPixels = m_totalPixels;
    statistics.m_validPixels = m_validPixels;
    statistics.m_nullPixels = m_nullPixels;
    statistics.m_lrsPixels = m_lrsPixels;
    statistics.m_lisPixels = m_lisPixels;
    statistics.m_hrsPixels = m_hrsPixels;
    statistics.m_hisPixels = m_hisPixels;
    statistics.m_underRangePixels = m_underRangePixels;
    statistics.m_overRangePixels = m_overRangePixels;
  }

  // A valid value inside the valid range is the common case and is tested
  // first; anything else (NaN included) takes the full classification.
  inline void Statistics::Accumulator::add(double value) {
    m_totalPixels++;
    if (value >= Tavi::ValidMinimum && value <= m_validMaximum && value >= m_validMinimum) {
      m_sum += value;
      m_sumSquares += value * value;
      if (value < m_minimum) m_minimum = value;
      if (value > m_maximum) m_maximum = value;
      m_validPixels++;
      return;
    }
    addUncommon(value);
  }

  /**
   * The classification of what is not a valid value in range: the special
   * tests come first, so no valid range can hide a special value from its
   * own counter; a NaN fails every test and counts as valid.
   */
  inline void Statistics::Accumulator::addUncommon(double value) {
    if (!(value >= Tavi::ValidMinimum)) {
      if (value == Null) { m_nullPixels++; return; }
      if (value == His) { m_hisPixels++; return; }
      if (value == Hrs) { m_hrsPixels++; return; }
      if (value == Lis) { m_lisPixels++; return; }
      if (value == Lrs) { m_lrsPixels++; return; }
    }
    if (value > m_validMaximum) {
      m_overRangePixels++;
    }
    else if (value < m_validMinimum) {
      m_underRangePixels++;
    }
    else {
      m_sum += value;
      m_sumSquares += value * value;
      if (value < m_minimum) m_minimum = value;
      if (value > m_maximum) m_maximum = value;
      m_validPixels++;
    }
  }

  QDataStream &operator<<(QDataStream &stream, const Statistics &statistics);
  QDataStream &operator>>(QDataStream &stream, Statistics &statistics);
}

#endif
