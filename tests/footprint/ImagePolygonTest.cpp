/*
 * Checks how a footprint polygon is stored in a cube file and read back, using real cubes in a
 * temporary folder. The fixture makes a small cube and can store any bytes as its footprint, so
 * that odd and damaged texts reach the reader. Reading gives a multipolygon whatever geometry was
 * stored; writing puts its WKT text into the file, and the tests look at those bytes directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QFile>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FootprintText.h"
#include "IException.h"
#include "IString.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ImagePolygonTest : public ::testing::Test {
    protected:
      // The cube is closed before its path is returned, so callers can open the file again in the
      // mode they need.
      QString newCube(const QString &name) const {
        const QString path = m_folder.filePath(name);
        Cube cube;
        cube.setDimensions(3, 2, 1);
        cube.create(path);
        cube.close();
        return path;
      }

      QString cubeWithFootprint(const QString &name, const QByteArray &bytes) const {
        const QString path = newCube(name);
        storeFootprint(path, bytes);
        return path;
      }

      static std::unique_ptr<geos::geom::Geometry> geometryOf(const std::string &wkt) {
        return geos::io::WKTReader(PolygonTools::globalFactory()).read(wkt);
      }

      // The test library builds a new fixture for each test, so the same cube name in two tests
      // does not clash.
      TemporaryFolder m_folder;
  };

  const char Square[] = "POLYGON ((100 10, 120 10, 120 30, 100 30, 100 10))";
  const char SquareAsMultiPolygon[] = "MULTIPOLYGON (((100 10, 120 10, 120 30, 100 30, 100 10)))";
  //! Coordinates that only their last digits tell from their neighbours.
  const char FineSquare[] = "POLYGON ((100.1 10.333333333333334, 120.00000000000001 10.1, "
                            "120.7 30.25, 100.1 30.25, 100.1 10.333333333333334))";
}

TEST_F(ImagePolygonTest, AStoredTextIsReadAsAMultiPolygon) {
  struct Case {
    QByteArray stored;
    const char *expected;
  };
  const QByteArray square(Square);
  // The third case gives its length, 8, because the bytes begin with a zero, where a plain C
  // string would end. A line has no area and reads as an empty multipolygon, not as an error.
  const std::vector<Case> cases{
      {square, SquareAsMultiPolygon},
      {SquareAsMultiPolygon, SquareAsMultiPolygon},
      // The text ends at a zero byte; what follows it is not read.
      {square + QByteArray("\0garbage", 8), SquareAsMultiPolygon},
      {"LINESTRING (0 0, 1 1)", "MULTIPOLYGON EMPTY"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    Cube cube;
    cube.open(cubeWithFootprint("image.cub", c.stored), "r");
    ImagePolygon footprint;
    cube.read(footprint);
    ASSERT_NE(nullptr, footprint.Polygons());
    EXPECT_TRUE(footprint.Polygons()->equalsExact(geometryOf(c.expected).get()));
    // The next case creates a cube of the same name.
    QFile::remove(cube.fileName());
  }
}

TEST_F(ImagePolygonTest, ADamagedTextIsTheLibrarysOwnReadError) {
  Cube cube;
  cube.open(cubeWithFootprint("image.cub", "POLYGON ((100 10, 120"), "r");
  ImagePolygon footprint;
  const QString failure = failureOf([&] { cube.read(footprint); });
  // Each level adds its own message, outermost first. The last one goes on with the detail of the
  // parse failure, so only the beginning is compared.
  const QString expected = "**I/O ERROR** Unable to open Polygon [Footprint] in file [" +
                           cube.fileName() +
                           "].\n**I/O ERROR** Unable to read Polygon [Footprint].\n"
                           "**I/O ERROR** The Polygon [Footprint] is not a readable geometry: ";
  EXPECT_TRUE(failure.startsWith(expected)) << failure.toStdString();
  EXPECT_EQ(nullptr, footprint.Polygons());
}

TEST_F(ImagePolygonTest, AFootprintReadFromOneCubeIsWrittenIntoAnotherAsItsText) {
  Cube source;
  source.open(cubeWithFootprint("source.cub", FineSquare), "r");
  ImagePolygon footprint;
  source.read(footprint);

  const QString targetPath = newCube("target.cub");
  Cube target;
  target.open(targetPath, "rw");
  target.write(footprint);
  // Closed and opened again, so that the copy comes from the file and not from memory.
  target.close();

  target.open(targetPath, "r");
  ImagePolygon copy;
  target.read(copy);
  // Compared without a tolerance: a coordinate that lost its last digit on the way would fail.
  EXPECT_TRUE(copy.Polygons()->equalsExact(footprint.Polygons()));
  const PvlObject &stored = target.label()->findObject("Polygon");
  EXPECT_EQ("Footprint", stored["Name"][0]);
  // The data are the WKT text alone, without a final zero byte.
  QFile file(targetPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // StartByte counts from 1 and seek from 0.
  ASSERT_TRUE(file.seek(toBigInt(stored["StartByte"][0]) - 1));
  const QByteArray data = file.read(toInt(stored["Bytes"][0]));
  EXPECT_TRUE(data.startsWith("MULTIPOLYGON (((100.1 10.333333333333334, 120.00000000000001"))
      << data.toStdString();
  EXPECT_TRUE(data.endsWith(")))")) << data.toStdString();
  EXPECT_FALSE(data.contains('\0'));
}

TEST_F(ImagePolygonTest, AFootprintWithoutAPolygonIsNotWritten) {
  Cube cube;
  cube.open(newCube("image.cub"), "rw");
  ImagePolygon footprint;
  const QString failure = failureOf([&] { cube.write(footprint); });
  EXPECT_TRUE(failure.contains("**PROGRAMMER ERROR** Cannot write a NULL polygon!")) << failure.toStdString();
  // The refused write must not leave a Polygon object in the label either.
  EXPECT_FALSE(cube.label()->hasObject("Polygon"));
}
