#include "ImagePolygon.h"

#include <algorithm>
#include <cstring>

#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>
#include <geos/util/GEOSException.h>

#include "IException.h"
#include "PolygonTools.h"

namespace Tavi {
  ImagePolygon::ImagePolygon() : Blob("Footprint", "Polygon") {
  }

  ImagePolygon::~ImagePolygon() = default;

  geos::geom::MultiPolygon *ImagePolygon::Polygons() const {
    return m_polygons.get();
  }

  void ImagePolygon::ReadData(std::istream &is) {
    Blob::ReadData(is);
    // The text ends at the first zero byte, when the data holds one.
    m_text.assign(p_buffer, strnlen(p_buffer, std::size_t(std::max(p_nbytes, 0))));
    // A damaged text must reach callers as the library's own error: they
    // catch those to fall back on other sources of a cube's ground range.
    try {
      const geos::io::WKTReader reader(PolygonTools::globalFactory());
      const std::unique_ptr<geos::geom::Geometry> geometry = reader.read(m_text);
      m_polygons = PolygonTools::MakeMultiPolygon(geometry.get());
    }
    catch (const geos::util::GEOSException &e) {
      throw IException(IException::IoError,
                       "The " + p_type + " [" + p_blobName + "] is not a readable geometry: " +
                           QString::fromStdString(e.what()),
                       TAVI_FILEINFO);
    }
  }

  void ImagePolygon::WriteInit() {
    if (!m_polygons) {
      throw IException(IException::ProgrammerError, "Cannot write a NULL polygon!",
                       TAVI_FILEINFO);
    }
    // Trimmed numbers are the shortest that read back to the same doubles.
    geos::io::WKTWriter writer;
    writer.setTrim(true);
    m_text = writer.write(m_polygons.get());
    // The blob writes its buffer as it is: the text without a final zero.
    delete[] p_buffer;
    p_buffer = new char[m_text.size()];
    std::memcpy(p_buffer, m_text.data(), m_text.size());
    p_nbytes = int(m_text.size());
  }
}
