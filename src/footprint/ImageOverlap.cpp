/*
 * Keeps one polygon with its list of distinct serial numbers, and reads and writes the pair as two
 * lines of text. Every way of giving it a polygon clears p_areaKnown, so Area measures again on
 * the next call and otherwise answers from p_area. Names come in through Add or the stream
 * constructor, and both end in refuseDuplicate when a name is already held. Measuring and writing
 * need a polygon and throw without one.
 */
#include "ImageOverlap.h"

#include <sstream>
#include <string>

#include <QSet>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKBReader.h>
#include <geos/io/WKBWriter.h>

#include "GeometryNesting.h"
#include "IException.h"
#include "IString.h"
#include "PolygonTools.h"

namespace Tavi {
  ImageOverlap::ImageOverlap() {
    Init();
  }

  ImageOverlap::ImageOverlap(QString serialNumber, geos::geom::MultiPolygon &polygon) {
    Init();
    SetPolygon(polygon);
    Add(serialNumber);
  }

  ImageOverlap::ImageOverlap(std::istream &inputStream) {
    Init();
    std::string serialNumbers;
    std::getline(inputStream, serialNumbers);
    // A record may list many thousands of images: duplicates are found by a
    // set, not by a search of the list for every name.
    const QStringList names =
        fromEightBit(serialNumbers.c_str()).split(",", Qt::KeepEmptyParts);
    QSet<QString> seen;
    seen.reserve(names.size());
    for (const QString &sn : names) {
      // Given "A,B,A", the third name is refused while the list holds A and B, and the message
      // says "serial numbers A,B". Empty parts count as names: "A,,B" gives three.
      if (seen.contains(sn)) {
        refuseDuplicate();
      }
      seen.insert(sn);
      p_serialNumbers.append(sn);
    }
    std::string hex;
    // This takes the line feed between two records along. The last record has none, so reading it
    // sets the stream's end flag, on which ImageOverlapSet's reading loop stops.
    std::getline(inputStream, hex);
    GeometryNesting::checkHex(hex, "overlap area's polygon");
    std::istringstream hexStream(hex);
    geos::io::WKBReader reader(PolygonTools::globalFactory());
    const std::unique_ptr<geos::geom::Geometry> geometry = reader.readHEX(hexStream);
    p_polygon = PolygonTools::MakeMultiPolygon(geometry.get());
    p_areaKnown = false;
  }

  ImageOverlap::~ImageOverlap() {
  }

  // p_area and p_areaKnown have no initialisers of their own, so each constructor calls this
  // before anything else.
  void ImageOverlap::Init() {
    p_serialNumbers.clear();
    p_polygon.reset();
    p_area = 0.0;
    p_areaKnown = false;
  }

  void ImageOverlap::SetPolygon(const geos::geom::MultiPolygon &polygon) {
    p_polygon = PolygonTools::CopyMultiPolygon(polygon);
    p_areaKnown = false;
  }

  void ImageOverlap::SetPolygon(const geos::geom::MultiPolygon *polygon) {
    p_polygon = PolygonTools::CopyMultiPolygon(polygon);
    p_areaKnown = false;
  }

  void ImageOverlap::takePolygon(std::unique_ptr<geos::geom::MultiPolygon> polygon) {
    const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
    // The copy is a multipolygon of that factory holding clones of the members.
    if (polygon && polygon->getFactory() == &factory && polygon->getSRID() == factory.getSRID()) {
      p_polygon = std::move(polygon);
      p_areaKnown = false;
      return;
    }
    // A null polygon, or one with another factory or reference id, comes here; the original is
    // freed when the parameter goes out of scope.
    SetPolygon(polygon.get());
  }

  double ImageOverlap::Area() {
    if (!p_polygon) {
      throw IException(IException::ProgrammerError, "The overlap has no polygon to measure",
                       TAVI_FILEINFO);
    }
    // A flag marks the area as known because 0 is a real result, that of an empty polygon.
    if (!p_areaKnown) {
      p_area = p_polygon->getArea();
      p_areaKnown = true;
    }
    return p_area;
  }

  void ImageOverlap::Add(QString &sn) {
    if (HasSerialNumber(sn)) {
      refuseDuplicate();
    }
    p_serialNumbers.append(sn);
  }

  void ImageOverlap::refuseDuplicate() const {
    // Read from a stream, an overlap gets its serial numbers before its polygon.
    const QString holder = p_polygon ? QString::fromStdString(p_polygon->toString())
                                     : "serial numbers " + p_serialNumbers.join(",");
    throw IException(IException::ProgrammerError, "Duplicate SN added to [" + holder + "]",
                     TAVI_FILEINFO);
  }

  bool ImageOverlap::HasSerialNumber(QString &sn) const {
    return p_serialNumbers.contains(sn);
  }

  bool ImageOverlap::HasAnySameSerialNumber(ImageOverlap &other) const {
    for (const QString &sn : other.p_serialNumbers) {
      if (p_serialNumbers.contains(sn)) {
        return true;
      }
    }
    return false;
  }

  void ImageOverlap::Write(std::ostream &outputStream) {
    // Tested before the first byte goes out, so a missing polygon leaves no half record in the
    // stream.
    if (!p_polygon) {
      throw IException(IException::ProgrammerError, "An overlap without a polygon cannot be written",
                       TAVI_FILEINFO);
    }
    const QByteArray serialNumbers = toEightBit(p_serialNumbers.join(",")) + "\n";
    outputStream.write(serialNumbers.constData(), serialNumbers.size());
    geos::io::WKBWriter writer;
    writer.setOutputDimension(2);
    // ImageOverlapSet puts the line feed in front of the next record, so a file ends with the last
    // hexadecimal digit.
    writer.writeHEX(*p_polygon, outputStream);
  }

  int ImageOverlap::Size() const {
    return p_serialNumbers.size();
  }

  QString ImageOverlap::operator[](int index) const {
    if (index < 0 || index >= p_serialNumbers.size()) {
      throw IException(IException::ProgrammerError,
                       "Serial number index [" + QString::number(index) + "] is out of range",
                       TAVI_FILEINFO);
    }
    return p_serialNumbers[index];
  }

  // The pointer holds only until the polygon is replaced or the overlap is destroyed.
  const geos::geom::MultiPolygon *ImageOverlap::Polygon() const {
    return p_polygon.get();
  }
}
