/*
 * Holds a footprint both as the blob's bytes and as decoded text, and renews the text through
 * scrub whenever the bytes are read or replaced.
 */
#include "GisBlob.h"

#include <algorithm>

#include <QByteArray>

#include "Cube.h"

namespace Tavi {
  GisBlob::GisBlob() : Blob("Footprint", "Polygon"), m_wkt() {
  }

  GisBlob::GisBlob(Cube &cube) : Blob("Footprint", "Polygon"), m_wkt() {
    cube.read(*this);
    m_wkt = scrub(p_buffer, p_nbytes);
  }

  GisBlob::~GisBlob() {
  }

  QString GisBlob::polygon() const {
    return m_wkt;
  }

  void GisBlob::setPolygon(const QString &wkt) {
    const QByteArray bytes = wkt.toLatin1();
    delete[] p_buffer;
    p_nbytes = bytes.size();
    p_buffer = new char[std::size_t(p_nbytes) + 1];
    std::copy(bytes.constData(), bytes.constData() + p_nbytes, p_buffer);
    // The closing zero lies past p_nbytes, so it is not counted as footprint text.
    p_buffer[p_nbytes] = '\0';
    m_wkt = scrub(p_buffer, p_nbytes);
  }

  QString GisBlob::scrub(const char *rawbuf, int rbytes) const {
    if (!rawbuf || rbytes < 1) {
      return QString();
    }
    int start = 0;
    while (start < rbytes && rawbuf[start] == '\0') {
      // A buffer of zeros alone ends with start equal to rbytes and gives an empty text.
      ++start;
    }
    return QString::fromLatin1(rawbuf + start, rbytes - start);
  }
}
