#include "PlotCurveBytes.h"

#include <cstring>

#include <QtEndian>

#include "IException.h"

namespace Tavi {
  void PlotCurveBytes::Writer::raw(const char *text) {
    m_bytes.append(text);
  }


  void PlotCurveBytes::Writer::integer(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
  }


  void PlotCurveBytes::Writer::real(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_bytes.append(bytes, 8);
  }


  void PlotCurveBytes::Writer::text(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    integer(utf8.size());
    m_bytes.append(utf8);
  }


  const QByteArray &PlotCurveBytes::Writer::bytes() const {
    return m_bytes;
  }


  PlotCurveBytes::Reader::Reader(const QByteArray &bytes) : m_bytes(bytes), m_position(0) {
  }


  void PlotCurveBytes::Reader::header(const char *header) {
    const qint64 size = qint64(std::strlen(header));
    if (m_bytes.size() - m_position <= size) {
      throw IException(IException::ProgrammerError,
                       "The given byte array is not large enough to contain the required header",
                       TAVI_FILEINFO);
    }
    if (std::memcmp(m_bytes.constData() + m_position, header, size_t(size)) != 0) {
      throw IException(IException::ProgrammerError,
                       "The given byte array does not contain the required header",
                       TAVI_FILEINFO);
    }
    m_position += size;
  }


  qint32 PlotCurveBytes::Reader::integer() {
    return qFromLittleEndian<qint32>(take(4).constData());
  }


  double PlotCurveBytes::Reader::real() {
    const quint64 bits = qFromLittleEndian<quint64>(take(8).constData());
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
  }


  QString PlotCurveBytes::Reader::text() {
    return QString::fromUtf8(take(length()));
  }


  qint32 PlotCurveBytes::Reader::count(int itemSize) {
    const qint32 value = integer();
    if (value > 0 && qint64(value) * itemSize > m_bytes.size() - m_position) truncated();
    return value;
  }


  QByteArray PlotCurveBytes::Reader::rest() const {
    return m_bytes.mid(int(m_position));
  }


  qint32 PlotCurveBytes::Reader::length() {
    const qint32 value = integer();
    if (value < 0) truncated();
    return value;
  }


  QByteArray PlotCurveBytes::Reader::take(qint64 size) {
    if (size < 0 || size > m_bytes.size() - m_position) truncated();
    const QByteArray part = m_bytes.mid(int(m_position), int(size));
    m_position += size;
    return part;
  }


  void PlotCurveBytes::Reader::truncated() {
    throw IException(IException::ProgrammerError, "The given byte array is truncated",
                     TAVI_FILEINFO);
  }
}
