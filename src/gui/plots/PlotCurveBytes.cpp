/*
 * Writes and reads the byte layout of a curve, and measures Qt stream blocks before Qt parses
 * them. The writer appends to one growing array; the reader walks its array with m_position, which
 * header and take move forward after checking the bytes that are left. The End functions add up
 * field sizes through skip, where -1 means no fit and is handed on from call to call.
 */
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
    // Copying the bits keeps the exact value, NaN included, and lets qToLittleEndian order them as
    // an integer.
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_bytes.append(bytes, 8);
  }


  void PlotCurveBytes::Writer::text(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // Counts UTF-8 bytes, not characters: "é" is written with length 2.
    integer(utf8.size());
    m_bytes.append(utf8);
  }


  const QByteArray &PlotCurveBytes::Writer::bytes() const {
    return m_bytes;
  }


  namespace {
    //! The position after size more bytes, or -1 when they are not there.
    qint64 skip(const QByteArray &bytes, qint64 position, qint64 size) {
      // Comparing with the bytes left avoids adding first, which could overflow. With 20 bytes,
      // position 15 and size 5 give 20, while size 6 gives -1.
      if (position < 0 || size < 0 || size > bytes.size() - position) return -1;
      return position + size;
    }

    qint64 bigEndianCount(const QByteArray &bytes, qint64 position) {
      return qFromBigEndian<quint32>(bytes.constData() + position);
    }
  }


  qint64 PlotCurveBytes::colorEnd(const QByteArray &bytes, qint64 start) {
    // Spec, then alpha, red, green, blue and padding as 16-bit values.
    return skip(bytes, start, 11);
  }


  qint64 PlotCurveBytes::brushEnd(const QByteArray &bytes, qint64 start) {
    // Refuses a start of -1 from penEnd too, before the style byte is read.
    if (skip(bytes, start, 1) < 0) return -1;
    const int style = quint8(bytes[int(start)]);
    qint64 position = colorEnd(bytes, start + 1);
    if (style == Qt::TexturePattern) return -1;
    if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
        style == Qt::ConicalGradientPattern) {
      // Type, spread, coordinate mode and interpolation mode, then the stops.
      if (skip(bytes, position, 20) < 0) return -1;
      const qint64 type = bigEndianCount(bytes, position);
      const qint64 stops = bigEndianCount(bytes, position + 16);
      position += 20;
      // Each stop is a double and a colour.
      if (stops > (bytes.size() - position) / 19) return -1;
      // With 8 bytes of offset and 11 of colour per stop, two stops take 38 bytes; the check above
      // keeps the product within the array.
      position += stops * 19;
      // Linear: start and end points; radial: centre, focal point, radius; conical: centre, angle.
      const qint64 geometry = type == 0 ? 32 : type == 1 ? 40 : type == 2 ? 24 : -1;
      position = skip(bytes, position, geometry);
    }
    // The brush's transform: nine doubles.
    return skip(bytes, position, 72);
  }


  qint64 PlotCurveBytes::penEnd(const QByteArray &bytes, qint64 start) {
    // Style bits, the cosmetic flag and the width, then the brush.
    qint64 position = brushEnd(bytes, skip(bytes, start, 11));
    // The miter limit, then the dash count.
    position = skip(bytes, position, 12);
    if (position < 0) return -1;
    // The dash count is the last 4 of the 12 bytes just skipped. With no dashes and a plain brush
    // of 84 bytes, the pen ends after 11 + 84 + 12 + 8 = 115 bytes.
    const qint64 dashes = bigEndianCount(bytes, position - 4);
    if (dashes > (bytes.size() - position) / 8) return -1;
    // The dashes and the dash offset.
    return skip(bytes, position + dashes * 8, 8);
  }


  qint64 PlotCurveBytes::symbolEnd(const QByteArray &bytes, qint64 start) {
    // Works from the inside out: brush, pen, then 12 bytes for width, height and style.
    return skip(bytes, penEnd(bytes, brushEnd(bytes, start)), 12);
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
    // The product is taken in 64 bits so that a huge count cannot wrap round. With 40 bytes left
    // and items of 16, a count of 2 passes and 3 is refused.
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
    // QByteArray::mid would quietly return fewer bytes, so the length is checked first.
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
