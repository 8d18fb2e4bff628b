// A geometry text through GisGeometry, read both as well-known text and as
// hexadecimal well-known binary. What reads is measured, tested against
// itself and a fixed square, and combined with both (envelope, hull,
// centroid, simplification, intersection, union). A WKT geometry is written
// as WKT (seventeen decimals) and read again: the second reading equals the
// first to the digits written; a WKB one is written as
// hexadecimal WKB, read again and written the same. A polygonal geometry is
// also written as GML through the footprint tools, which must give XML that
// reads to its end with every vertex in its coordinates. Only the library's
// own errors may end any of these.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <QString>
#include <QXmlStreamReader>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>
#include <geos/util/GEOSException.h>
#include <geos_c.h>

#include "FuzzEnvironment.h"
#include "GisGeometry.h"
#include "IException.h"
#include "PolygonTools.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // The target's own GEOS context, apart from whatever the library uses, so
  // that writing the geometries back shares no state with reading them.
  GEOSContextHandle_t theContext = nullptr;

  std::string wktOf(const GEOSGeometry *geometry) {
    GEOSWKTWriter *writer = GEOSWKTWriter_create_r(theContext);
    // Trimmed numbers overrun a buffer of this GEOS's writer past about
    // 1e128; seventeen fixed decimals are written for every size.
    GEOSWKTWriter_setTrim_r(theContext, writer, 0);
    GEOSWKTWriter_setRoundingPrecision_r(theContext, writer, 17);
    GEOSWKTWriter_setOutputDimension_r(theContext, writer, 3);
    char *text = GEOSWKTWriter_write_r(theContext, writer, geometry);
    GEOSWKTWriter_destroy_r(theContext, writer);
    std::string result = text ? text : "";
    GEOSFree_r(theContext, text);
    return result;
  }

  std::string wkbOf(const GEOSGeometry *geometry) {
    GEOSWKBWriter *writer = GEOSWKBWriter_create_r(theContext);
    GEOSWKBWriter_setOutputDimension_r(theContext, writer, 3);
    size_t size = 0;
    unsigned char *hex = GEOSWKBWriter_writeHEX_r(theContext, writer, geometry, &size);
    GEOSWKBWriter_destroy_r(theContext, writer);
    std::string result = hex ? std::string(reinterpret_cast<char *>(hex), size) : "";
    GEOSFree_r(theContext, hex);
    return result;
  }

  //! Whether every coordinate is a number, the condition of a comparison.
  bool finite(const std::string &wkt) {
    return wkt.find("nan") == std::string::npos && wkt.find("inf") == std::string::npos &&
           wkt.find("NaN") == std::string::npos && wkt.find("Inf") == std::string::npos;
  }

  /**
   * How far a coordinate may move through the written text: seventeen
   * decimals lose what lies below 1e-17, and a large number keeps about
   * sixteen significant digits.
   */
  double tolerance(const GEOSGeometry *geometry) {
    double largest = 1.0;
    double bound = 0;
    for (auto get : {GEOSGeom_getXMin_r, GEOSGeom_getXMax_r, GEOSGeom_getYMin_r,
                     GEOSGeom_getYMax_r}) {
      if (get(theContext, geometry, &bound) == 1) {
        largest = std::max(largest, std::fabs(bound));
      }
    }
    return 1e-15 * largest;
  }

  void exercise(const GisGeometry &geometry, const GisGeometry &square) {
    geometry.isValid();
    geometry.isValidReason();
    geometry.isEmpty();
    geometry.area();
    geometry.length();
    geometry.points();
    geometry.distance(square);
    geometry.intersects(square);
    geometry.contains(square);
    geometry.disjoint(square);
    geometry.overlaps(square);
    geometry.equals(geometry);
    geometry.intersectRatio(square);
    double x = 0;
    double y = 0;
    geometry.centroid(x, y);
    std::unique_ptr<GisGeometry> made[] = {
        std::unique_ptr<GisGeometry>(geometry.clone()),
        std::unique_ptr<GisGeometry>(geometry.envelope()),
        std::unique_ptr<GisGeometry>(geometry.convexHull()),
        std::unique_ptr<GisGeometry>(geometry.simplify(0.5)),
        std::unique_ptr<GisGeometry>(geometry.intersection(square)),
        std::unique_ptr<GisGeometry>(geometry.g_union(square)),
        std::unique_ptr<GisGeometry>(geometry.intersection(geometry)),
        std::unique_ptr<GisGeometry>(geometry.centroid())};
    for (const auto &shape : made) {
      if (shape) {
        shape->area();
        shape->points();
      }
    }
  }

  void checkWkt(const GisGeometry &first, const std::string &input) {
    const std::string written = wktOf(first.geometry());
    if (written.empty()) {
      return;
    }
    GisGeometry again(QString::fromStdString(written), GisGeometry::WKT);
    if (!again.isDefined()) {
      FuzzEnvironment::fail("written WKT does not read back", input + "\n----\n" + written);
    }
    if (finite(written) &&
        GEOSEqualsExact_r(theContext, first.geometry(), again.geometry(),
                          tolerance(first.geometry())) != 1) {
      FuzzEnvironment::fail("WKT read back differs from the first reading",
                            input + "\n----\n" + written);
    }
  }

  void checkWkb(const GisGeometry &first) {
    const std::string written = wkbOf(first.geometry());
    if (written.empty()) {
      return;
    }
    GisGeometry again(QString::fromStdString(written), GisGeometry::WKB);
    if (!again.isDefined()) {
      FuzzEnvironment::fail("written WKB does not read back", written);
    }
    const std::string rewritten = wkbOf(again.geometry());
    if (written != rewritten) {
      FuzzEnvironment::fail("WKB round trip changed the bytes", written + "\n----\n" + rewritten);
    }
  }

  void checkGml(const std::string &wkt) {
    std::unique_ptr<geos::geom::MultiPolygon> polygons;
    try {
      geos::io::WKTReader reader(PolygonTools::globalFactory());
      std::unique_ptr<geos::geom::Geometry> shape = reader.read(wkt);
      polygons = PolygonTools::MakeMultiPolygon(shape.get());
    }
    catch (geos::util::GEOSException &) {
      return;
    }
    catch (IException &) {
      return;
    }
    if (!polygons || polygons->isEmpty()) {
      return;
    }
    QString gml;
    try {
      gml = PolygonTools::ToGML(polygons.get(), "fuzz <&\"'> id", "fuzz&schema\".xsd");
    }
    catch (IException &) {
      return;
    }
    QXmlStreamReader xml(gml);
    size_t coordinates = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("coordinates")) {
        coordinates = size_t(xml.readElementText().split(' ', Qt::SkipEmptyParts).size());
      }
    }
    if (xml.hasError()) {
      FuzzEnvironment::fail("GML is not well-formed XML",
                            xml.errorString().toStdString() + "\n----\n" + gml.toStdString());
    }
    if (coordinates != polygons->getNumPoints()) {
      FuzzEnvironment::fail("GML does not hold every vertex", gml.toStdString());
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  theContext = GEOS_init_r();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input = FuzzEnvironment::text(data, size);
  const QString text = QString::fromUtf8(input.data(), int(input.size()));
  static const GisGeometry square(
      QString("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))"), GisGeometry::WKT);

  for (GisGeometry::Type type : {GisGeometry::WKT, GisGeometry::WKB}) {
    std::unique_ptr<GisGeometry> geometry;
    try {
      geometry = std::make_unique<GisGeometry>(text, type);
    }
    catch (IException &) {
      continue;
    }
    if (!geometry->isDefined()) {
      continue;
    }
    try {
      exercise(*geometry, square);
    }
    catch (IException &) {
    }
    if (type == GisGeometry::WKT) {
      checkWkt(*geometry, input);
    }
    else {
      checkWkb(*geometry);
    }
    checkGml(wktOf(geometry->geometry()));
  }
  return 0;
}
