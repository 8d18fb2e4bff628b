// Writes the seeds of the geometry and overlap file targets with the
// library's own writers: overlap files written by ImageOverlapSet after a
// search of the footprint shapes the tests use (identical, nested,
// partial, a chain, one alone), and geometries as WKT and hexadecimal WKB
// as GEOS writes them (every geometry type, holes, the 0/360 seam, empty,
// three dimensions, a self-crossing ring, coordinates at the ends of the
// double range).
//   TAVIROOT=data tavi_fuzz_geometry_seeds CORPUS   (the search reads the preferences)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKBWriter.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>

#include "ImageOverlapSet.h"
#include "PolygonTools.h"

using namespace Tavi;

namespace {
  // Turns footprints and shapes given as WKT into seed files below folder. Footprints go through
  // an overlap search whose result file is copied into the corpus, and single shapes are parsed
  // once and written as both WKT and hexadecimal WKB. Both paths parse with read and store with
  // save, which needs the target folders that main creates first.
  std::string folder;

  // An output stream does not create folders, so the target's folder must exist. Binary mode keeps
  // line ends as they are.
  void save(const std::string &target, const std::string &name, const std::string &bytes) {
    std::ofstream out(folder + "/" + target + "/" + name, std::ios::binary);
    out << bytes;
  }

  std::unique_ptr<geos::geom::Geometry> read(const std::string &wkt) {
    geos::io::WKTReader reader(PolygonTools::globalFactory());
    return reader.read(wkt);
  }

  // The corner given is the lower left, and the ring repeats it at the end to close. Seventeen
  // digits let every double survive the trip through text. It is a multipolygon, even with one
  // part, because overlapFile casts to that type.
  std::string square(double x, double y, double size) {
    std::ostringstream text;
    text.precision(17);
    text << "MULTIPOLYGON (((" << x << " " << y << ", " << x + size << " " << y << ", " << x + size
         << " " << y + size << ", " << x << " " << y + size << ", " << x << " " << y << ")))";
    return text.str();
  }

  void overlapFile(const std::string &name, const std::vector<std::string> &footprints) {
    // Keeps the geometries alive during the search, since polygons holds only plain pointers to
    // them.
    std::vector<std::unique_ptr<geos::geom::Geometry>> owned;
    std::vector<geos::geom::MultiPolygon *> polygons;
    std::vector<QString> serialNumbers;
    for (size_t i = 0; i < footprints.size(); i++) {
      owned.push_back(read(footprints[i]));
      polygons.push_back(dynamic_cast<geos::geom::MultiPolygon *>(owned.back().get()));
      // Serial numbers and polygons are matched by position, so both lists grow together.
      serialNumbers.push_back(QString("TESTSAT/FRAMER/%1").arg(i + 1));
    }
    // The folder and the file in it vanish when this goes out of scope, so the overlaps are read
    // back before the function ends.
    QTemporaryDir scratch;
    const QString path = scratch.filePath("overlaps.lis");
    ImageOverlapSet set;
    set.FindImageOverlaps(serialNumbers, polygons);
    set.WriteImageOverlaps(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    save("OverlapListFuzzer", name, file.readAll().toStdString());
  }

  void geometry(const std::string &name, const std::string &wkt) {
    std::unique_ptr<geos::geom::Geometry> shape = read(wkt);
    // This GEOS's trimmed writer overruns its buffer on numbers past about
    // 1e128, so those are written with seventeen fixed decimals.
    geos::io::WKTWriter text;
    const geos::geom::Envelope *box = shape->getEnvelopeInternal();
    // An empty geometry has a null envelope without usable bounds, so it counts as 0 and takes the
    // trimmed form.
    const double largest = box->isNull() ? 0.0
                                         : std::max({std::fabs(box->getMinX()), std::fabs(box->getMaxX()),
                                                     std::fabs(box->getMinY()), std::fabs(box->getMaxY())});
    text.setTrim(largest < 1e100);
    if (largest >= 1e100) {
      text.setRoundingPrecision(17);
    }
    save("GisGeometryFuzzer", name + ".wkt", text.write(shape.get()));
    // Passing the geometry's own dimension keeps the z of "POINT Z (1 2 3)"; a writer set to two
    // dimensions would drop it.
    geos::io::WKBWriter binary(shape->getCoordinateDimension());
    std::ostringstream hex;
    binary.writeHEX(*shape, hex);
    save("GisGeometryFuzzer", name + ".wkb", hex.str());
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavi_fuzz_geometry_seeds CORPUS\n");
    return 2;
  }
  // Has to be set before save is first used, as the folders below are made from it too.
  folder = argv[1];
  QDir().mkpath(QString::fromStdString(folder + "/OverlapListFuzzer"));
  QDir().mkpath(QString::fromStdString(folder + "/GisGeometryFuzzer"));

  overlapFile("identical.lis", {square(0, 0, 10), square(0, 0, 10)});
  overlapFile("nested.lis", {square(0, 0, 10), square(2, 2, 4)});
  overlapFile("partial.lis", {square(0, 0, 10), square(5, 5, 10)});
  // The third square spans 2.5 to 6.5 and meets both others, so the area from 5 to 6.5 belongs to
  // all three.
  overlapFile("three.lis", {square(0, 0, 10), square(5, 5, 10), square(2.5, 2.5, 4)});
  overlapFile("alone.lis", {square(0, 0, 1)});
  // The first square spans longitudes 355 to 365 and the second 0 to 3. As plain coordinates they
  // do not touch; they would overlap only if 360 were taken as 0.
  overlapFile("seam.lis", {square(355, -5, 10), square(0, -2, 3)});

  geometry("point", "POINT (10 20)");
  geometry("point-z", "POINT Z (1 2 3)");
  geometry("multipoint", "MULTIPOINT ((0 0), (1 1), (2 0.5))");
  geometry("linestring", "LINESTRING (0 0, 10 10, 20 0)");
  geometry("multilinestring", "MULTILINESTRING ((0 0, 1 1), (2 2, 3 1, 4 4))");
  geometry("polygon", "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
  geometry("polygon-hole", "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2))");
  geometry("multipolygon", square(0, 0, 10));
  // The two parts touch at the seam, one ending at 360 and the other beginning at 0.
  geometry("multipolygon-seam",
           "MULTIPOLYGON (((350 -10, 360 -10, 360 10, 350 10, 350 -10)), "
           "((0 -10, 10 -10, 10 10, 0 10, 0 -10)))");
  // The edges cross at (5, 5), so the ring is closed but not a valid polygon.
  geometry("bowtie", "POLYGON ((0 0, 10 10, 10 0, 0 10, 0 0))");
  // The hole runs from x 5 to 15 and so leaves the shell, which ends at 10.
  geometry("hole-crossing-edge",
           "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (5 5, 15 5, 15 6, 5 6, 5 5)))");
  geometry("collection",
           "GEOMETRYCOLLECTION (POINT (1 1), LINESTRING (0 0, 1 2), "
           "POLYGON ((0 0, 3 0, 3 3, 0 0)))");
  geometry("empty", "POLYGON EMPTY");
  geometry("empty-collection", "GEOMETRYCOLLECTION EMPTY");
  // Its largest coordinate passes the 1e100 limit in geometry, so this shape takes the untrimmed
  // branch.
  geometry("extremes", "LINESTRING (1e308 -1e308, 4.9e-324 2.2250738585072014e-308)");
  // The values 0.3 and 0.30000000000000004 are neighbouring doubles and differ in text only when
  // all seventeen digits are kept.
  geometry("fine", "POLYGON ((0.1 0.2, 0.30000000000000004 0.2, 0.3 0.7, 0.1 0.2))");
  return 0;
}
