#include "Statistics.h"

#include <cfloat>
#include <cmath>

#include <QDataStream>
#include <QXmlStreamWriter>

#include "IException.h"
#include "IString.h"
#include "XmlElementTextHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Fills a Statistics from its "statistics" element while the reader's
   * parse runs. Fields are matched by their element names at any depth, so
   * the "range" and "pixelCounts" wrappers are optional; a field that is
   * missing keeps its value, and the valid range is taken as read.
   */
  class Statistics::XmlHandler : public XmlElementTextHandler {
    public:
      XmlHandler(Statistics *statistics, Project *project);

    protected:
      void readElementText(const QString &localName, const QString &qName,
                           const QString &text) override;

    private:
      Statistics *m_statistics;
      Project *m_project;
  };

  QT_WARNING_POP

  Statistics::Statistics(QObject *parent) : QObject(parent) {
    SetValidRange(Tavi::ValidMinimum, Tavi::ValidMaximum);
    Reset();
  }

  /**
   * Pushes a handler on the reader, so that the element being read (or the
   * next one, when none is open) fills this object as the parse goes on.
   * The object has no QObject parent whatever the third argument: the caller
   * that reads a document owns what it reads.
   */
  Statistics::Statistics(Project *project, XmlStackedHandlerReader *reader, QObject *)
      : QObject(nullptr) {
    SetValidRange(Tavi::ValidMinimum, Tavi::ValidMaximum);
    Reset();
    m_xmlHandler = std::make_unique<XmlHandler>(this, project);
    reader->pushContentHandler(m_xmlHandler.get());
  }

  Statistics::Statistics(const Statistics &other)
      : QObject(nullptr),
        m_sum(other.m_sum),
        m_sumSquares(other.m_sumSquares),
        m_minimum(other.m_minimum),
        m_maximum(other.m_maximum),
        m_validMinimum(other.m_validMinimum),
        m_validMaximum(other.m_validMaximum),
        m_totalPixels(other.m_totalPixels),
        m_validPixels(other.m_validPixels),
        m_nullPixels(other.m_nullPixels),
        m_lrsPixels(other.m_lrsPixels),
        m_lisPixels(other.m_lisPixels),
        m_hrsPixels(other.m_hrsPixels),
        m_hisPixels(other.m_hisPixels),
        m_underRangePixels(other.m_underRangePixels),
        m_overRangePixels(other.m_overRangePixels),
        m_removedData(other.m_removedData) {
  }

  Statistics::~Statistics() = default;

  //! Copies the accumulated state only; the QObject parent and name stay.
  Statistics &Statistics::operator=(const Statistics &other) {
    if (this == &other) return *this;
    m_sum = other.m_sum;
    m_sumSquares = other.m_sumSquares;
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_validMinimum = other.m_validMinimum;
    m_validMaximum = other.m_validMaximum;
    m_totalPixels = other.m_totalPixels;
    m_validPixels = other.m_validPixels;
    m_nullPixels = other.m_nullPixels;
    m_lrsPixels = other.m_lrsPixels;
    m_lisPixels = other.m_lisPixels;
    m_hrsPixels = other.m_hrsPixels;
    m_hisPixels = other.m_hisPixels;
    m_underRangePixels = other.m_underRangePixels;
    m_overRangePixels = other.m_overRangePixels;
    m_removedData = other.m_removedData;
    return *this;
  }

  //! Empties the accumulator; the valid range stays.
  void Statistics::Reset() {
    m_sum = 0.0;
    m_sumSquares = 0.0;
    m_minimum = DBL_MAX;
    m_maximum = -DBL_MAX;
    m_totalPixels = 0;
    m_validPixels = 0;
    m_nullPixels = 0;
    m_lrsPixels = 0;
    m_lisPixels = 0;
    m_hrsPixels = 0;
    m_hisPixels = 0;
    m_underRangePixels = 0;
    m_overRangePixels = 0;
    m_removedData = false;
  }

  void Statistics::AddData(const double *values, unsigned int count) {
    Accumulator accumulator(*this);
    for (unsigned int i = 0; i < count; i++) {
      accumulator.add(values[i]);
    }
    accumulator.store(*this);
  }



  /**
   * Undoes AddData of a value. The extremes cannot be undone, so from now on
   * Minimum and Maximum refuse to answer until the next Reset.
   */
  void Statistics::RemoveData(double value) {
    m_removedData = true;
    m_totalPixels--;

    if (value == Null) {
      m_nullPixels--;
    }
    else if (value == His) {
      m_hisPixels--;
    }
    else if (value == Hrs) {
      m_hrsPixels--;
    }
    else if (value == Lis) {
      m_lisPixels--;
    }
    else if (value == Lrs) {
      m_lrsPixels--;
    }
    else if (AboveRange(value)) {
      m_overRangePixels--;
    }
    else if (BelowRange(value)) {
      m_underRangePixels--;
    }
    else {
      m_sum -= value;
      m_sumSquares -= value * value;
      m_validPixels--;
    }

    if (m_totalPixels < 0) {
      throw IException(IException::ProgrammerError,
                       "You are removing non-existant data in [Statistics::RemoveData]",
                       TAVI_FILEINFO);
    }
  }

  void Statistics::RemoveData(const double *values, unsigned int count) {
    for (unsigned int i = 0; i < count; i++) {
      RemoveData(values[i]);
    }
  }

  /**
   * Both bounds are stored before they are checked, so a rejected range is
   * what the object holds afterwards; values already added keep their class.
   */
  void Statistics::SetValidRange(double minimum, double maximum) {
    m_validMinimum = minimum;
    m_validMaximum = maximum;

    if (m_validMaximum < m_validMinimum) {
      throw IException(IException::ProgrammerError,
                       "Invalid Range: Minimum [" + toString(minimum) +
                       "] must be less than the Maximum [" + toString(maximum) + "].",
                       TAVI_FILEINFO);
    }
  }

  double Statistics::Average() const {
    if (m_validPixels <= 0) return Null;
    return m_sum / m_validPixels;
  }

  double Statistics::StandardDeviation() const {
    if (m_validPixels <= 1) return Null;
    return std::sqrt(Variance());
  }

  //! The sample variance, divided by n - 1.
  double Statistics::Variance() const {
    if (m_validPixels <= 1) return Null;
    double n = m_validPixels;
    double numerator = n * m_sumSquares - m_sum * m_sum;
    if (numerator < 0.0) numerator = 0.0;
    return numerator / (n * (n - 1.0));
  }

  double Statistics::Rms() const {
    if (m_validPixels <= 0) return Null;
    double meanSquare = m_sumSquares / m_validPixels;
    if (meanSquare < 0.0) meanSquare = 0.0;
    return std::sqrt(meanSquare);
  }

  double Statistics::Minimum() const {
    if (m_removedData) {
      throw IException(IException::ProgrammerError,
                       "Minimum is invalid since you removed data", TAVI_FILEINFO);
    }
    if (m_validPixels <= 0) return Null;
    return m_minimum;
  }

  double Statistics::Maximum() const {
    if (m_removedData) {
      throw IException(IException::ProgrammerError,
                       "Maximum is invalid since you removed data", TAVI_FILEINFO);
    }
    if (m_validPixels <= 0) return Null;
    return m_maximum;
  }

  /**
   * k standard deviations, k chosen so that by Chebyshev's inequality at
   * least the given percentage of the values lies within k of the average;
   * Null when the standard deviation is not defined (fewer than two values).
   */
  double Statistics::chebyshevSpread(double percent) const {
    if (percent <= 0.0 || percent >= 100.0) {
      throw IException(IException::ProgrammerError, "Invalid value for percent", TAVI_FILEINFO);
    }
    double deviation = StandardDeviation();
    if (deviation == Null) return Null;
    double k = std::sqrt(1.0 / (1.0 - percent / 100.0));
    return k * deviation;
  }

  double Statistics::ChebyshevMinimum(double percent) const {
    double spread = chebyshevSpread(percent);
    if (spread == Null) return Null;
    return Average() - spread;
  }

  double Statistics::ChebyshevMaximum(double percent) const {
    double spread = chebyshevSpread(percent);
    if (spread == Null) return Null;
    return Average() + spread;
  }

  /**
   * Null without valid values, whatever the percent. With a single value the
   * Chebyshev bound is undefined and the data bound is the answer.
   */
  double Statistics::BestMinimum(double percent) const {
    if (m_validPixels <= 0) return Null;
    double chebyshev = ChebyshevMinimum(percent);
    double minimum = Minimum();
    if (chebyshev == Null) return minimum;
    return std::max(chebyshev, minimum);
  }

  double Statistics::BestMaximum(double percent) const {
    if (m_validPixels <= 0) return Null;
    double chebyshev = ChebyshevMaximum(percent);
    double maximum = Maximum();
    if (chebyshev == Null) return maximum;
    return std::min(chebyshev, maximum);
  }

  /**
   * Null while the standard deviation is undefined (fewer than two values).
   * When every value is equal, only that value has a defined score of 0.
   */
  double Statistics::ZScore(double value) const {
    double deviation = StandardDeviation();
    if (deviation == Null) return Null;
    if (deviation != 0.0) return (value - Average()) / deviation;
    if (value == Maximum()) return 0.0;
    throw IException(IException::ProgrammerError,
                     "Undefined Z-score. Standard deviation is zero and the input value[" +
                     toString(value) + "] is out of range [" + toString(Maximum()) + "].",
                     TAVI_FILEINFO);
  }

  /**
   * The element lists Lis before Lrs and His before Hrs, unlike the data
   * stream; readers of both forms rely on these orders.
   */
  void Statistics::save(QXmlStreamWriter &stream, const Project *) const {
    stream.writeStartElement("statistics");
    stream.writeTextElement("sum", toString(m_sum));
    stream.writeTextElement("sumSquares", toString(m_sumSquares));

    stream.writeStartElement("range");
    stream.writeTextElement("minimum", toString(m_minimum));
    stream.writeTextElement("maximum", toString(m_maximum));
    stream.writeTextElement("validMinimum", toString(m_validMinimum));
    stream.writeTextElement("validMaximum", toString(m_validMaximum));
    stream.writeEndElement();

    stream.writeStartElement("pixelCounts");
    stream.writeTextElement("totalPixels", toString(m_totalPixels));
    stream.writeTextElement("validPixels", toString(m_validPixels));
    stream.writeTextElement("nullPixels", toString(m_nullPixels));
    stream.writeTextElement("lisPixels", toString(m_lisPixels));
    stream.writeTextElement("lrsPixels", toString(m_lrsPixels));
    stream.writeTextElement("hisPixels", toString(m_hisPixels));
    stream.writeTextElement("hrsPixels", toString(m_hrsPixels));
    stream.writeTextElement("underRangePixels", toString(m_underRangePixels));
    stream.writeTextElement("overRangePixels", toString(m_overRangePixels));
    stream.writeEndElement();

    stream.writeTextElement("removedData", toString(m_removedData));
    stream.writeEndElement();
  }

  /**
   * The 124-byte little-endian layout other programs read: six doubles,
   * nine 64-bit counts (Lrs before Lis, Hrs before His) and a 32-bit flag.
   */
  QDataStream &Statistics::write(QDataStream &stream) const {
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << m_sum
           << m_sumSquares
           << m_minimum
           << m_maximum
           << m_validMinimum
           << m_validMaximum
           << m_totalPixels
           << m_validPixels
           << m_nullPixels
           << m_lrsPixels
           << m_lisPixels
           << m_hrsPixels
           << m_hisPixels
           << m_underRangePixels
           << m_overRangePixels
           << qint32(m_removedData ? 1 : 0);
    return stream;
  }

  QDataStream &Statistics::read(QDataStream &stream) {
    stream.setByteOrder(QDataStream::LittleEndian);
    qint32 removedData = 0;
    stream >> m_sum
           >> m_sumSquares
           >> m_minimum
           >> m_maximum
           >> m_validMinimum
           >> m_validMaximum
           >> m_totalPixels
           >> m_validPixels
           >> m_nullPixels
           >> m_lrsPixels
           >> m_lisPixels
           >> m_hrsPixels
           >> m_hisPixels
           >> m_underRangePixels
           >> m_overRangePixels
           >> removedData;
    m_removedData = removedData != 0;
    return stream;
  }

  QDataStream &operator<<(QDataStream &stream, const Statistics &statistics) {
    return statistics.write(stream);
  }

  QDataStream &operator>>(QDataStream &stream, Statistics &statistics) {
    return statistics.read(stream);
  }


  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  Statistics::XmlHandler::XmlHandler(Statistics *statistics, Project *project)
      : m_statistics(statistics), m_project(project) {
  }

  void Statistics::XmlHandler::readElementText(const QString &localName, const QString &,
                                               const QString &text) {
    Statistics &s = *m_statistics;
    if (localName == "sum") s.m_sum = toDouble(text);
    else if (localName == "sumSquares") s.m_sumSquares = toDouble(text);
    else if (localName == "minimum") s.m_minimum = toDouble(text);
    else if (localName == "maximum") s.m_maximum = toDouble(text);
    else if (localName == "validMinimum") s.m_validMinimum = toDouble(text);
    else if (localName == "validMaximum") s.m_validMaximum = toDouble(text);
    else if (localName == "totalPixels") s.m_totalPixels = toBigInt(text);
    else if (localName == "validPixels") s.m_validPixels = toBigInt(text);
    else if (localName == "nullPixels") s.m_nullPixels = toBigInt(text);
    else if (localName == "lisPixels") s.m_lisPixels = toBigInt(text);
    else if (localName == "lrsPixels") s.m_lrsPixels = toBigInt(text);
    else if (localName == "hisPixels") s.m_hisPixels = toBigInt(text);
    else if (localName == "hrsPixels") s.m_hrsPixels = toBigInt(text);
    else if (localName == "underRangePixels") s.m_underRangePixels = toBigInt(text);
    else if (localName == "overRangePixels") s.m_overRangePixels = toBigInt(text);
    else if (localName == "removedData") s.m_removedData = toBool(text);
  }

  QT_WARNING_POP
}
