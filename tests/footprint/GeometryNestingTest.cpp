#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <QString>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FootprintText.h"
#include "GeometryNesting.h"
#include "GisGeometry.h"
#include "IException.h"
#include "ImageOverlapSet.h"
#include "ImagePolygon.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// GEOS reads geometry texts one call per level of nesting: a collection
// nested 40,000 deep overflows the stack inside its readers. Every reader of
// outside texts refuses nesting beyond the bound before GEOS sees the text.

namespace {
  //! A point inside collections nested that deep, as well-known text.
  std::string nestedText(int levels) {
    std::string text;
    for (int i = 0; i < levels; i++) text += "GEOMETRYCOLLECTION (";
    text += "POINT (1 2)";
    text.append(size_t(levels), ')');
    return text;
  }

  //! The same as hexadecimal little-endian well-known binary.
  std::string nestedHex(int levels) {
    std::string hex;
    for (int i = 0; i < levels; i++) hex += "01" "07000000" "01000000";
    return hex + "01" "01000000" "000000000000F03F" "0000000000000040";
  }

  //! A cube of the test whose footprint blob holds the text.
  QString cubeWithFootprint(const TemporaryFolder &folder, const std::string &text) {
    const QString path = folder.filePath("image.cub");
    {
      Cube cube;
      cube.setDimensions(3, 2, 1);
      cube.create(path);
      cube.close();
    }
    storeFootprint(path, QByteArray::fromStdString(text));
    return path;
  }

  //! An overlap file of one area whose polygon is the binary.
  QString overlapFile(const TemporaryFolder &folder, const std::string &hex) {
    const QString path = folder.filePath("overlaps.lis");
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "SN1\n" << hex;
    return path;
  }
}

TEST(GeometryNesting, DepthsAreCountedWithoutRecursion) {
  EXPECT_EQ(3, GeometryNesting::textDepth("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))"));
  EXPECT_EQ(1, GeometryNesting::textDepth("POINT (1 2)"));
  EXPECT_EQ(0, GeometryNesting::textDepth("damaged ) text"));
  EXPECT_EQ(GeometryNesting::Deepest + 1, GeometryNesting::textDepth(nestedText(40000)));
  EXPECT_EQ(1, GeometryNesting::hexDepth(nestedHex(0)));
  EXPECT_EQ(4, GeometryNesting::hexDepth(nestedHex(3)));
  EXPECT_EQ(GeometryNesting::Deepest + 1, GeometryNesting::hexDepth(nestedHex(40000)));
  // Two members: the second is a sibling of the first, not within it.
  const std::string point = "01" "01000000" "000000000000F03F" "0000000000000040";
  EXPECT_EQ(2, GeometryNesting::hexDepth("01" "07000000" "02000000" + point + point));
  // Big-endian counts, and a text the walk cannot follow ends its count.
  EXPECT_EQ(2, GeometryNesting::hexDepth("00" "00000007" "00000001" "00" "00000001"
                                         "3FF0000000000000" "4000000000000000"));
  EXPECT_EQ(1, GeometryNesting::hexDepth("01" "07000000" "01000000" "zz"));
  EXPECT_EQ(0, GeometryNesting::hexDepth(""));
}

TEST(GeometryNesting, EveryReaderOfOutsideTextsRefusesTooDeepANesting) {
  TemporaryFolder folder;
  const QString footprint = cubeWithFootprint(folder, nestedText(40000));
  const QString overlaps = overlapFile(folder, nestedHex(40000));
  const struct {
    const char *reader;
    std::function<void()> read;
    IException::ErrorType type;
    QString rendering;
  } cases[] = {
      {"GIS text", [] { GisGeometry(QString::fromStdString(nestedText(40000)), GisGeometry::WKT); },
       IException::UserError,
       renderedError(IException::UserError,
                     "The WKT string nests geometries more than [1000] levels deep")},
      {"GIS binary", [] { GisGeometry(QString::fromStdString(nestedHex(40000)), GisGeometry::WKB); },
       IException::UserError,
       renderedError(IException::UserError,
                     "The WKB string nests geometries more than [1000] levels deep")},
      {"footprint blob",
       [&] {
         Cube cube;
         cube.open(footprint, "r");
         ImagePolygon polygon;
         cube.read(polygon);
       },
       IException::IoError,
       renderedError(IException::IoError, "Unable to open Polygon [Footprint] in file [" +
                                              footprint + "]") +
           "\n" + renderedError(IException::IoError, "Unable to read Polygon [Footprint]") +
           "\n" +
           renderedError(IException::UserError,
                         "The Polygon [Footprint] nests geometries more than [1000] levels deep")},
      {"overlap file",
       [&] { ImageOverlapSet(true).ReadImageOverlaps(overlaps); },
       IException::UnclassifiedError,
       renderedError(IException::UnclassifiedError,
                     "The overlap file [" + overlaps +
                         "] does not contain a valid list of image overlaps") +
           "\n" +
           renderedError(IException::UserError,
                         "The overlap area's polygon nests geometries more than [1000] levels "
                         "deep")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reader);
    expectFailure(c.read, c.type, c.rendering);
  }

  // The bound itself is read.
  GisGeometry deep(QString::fromStdString(nestedText(GeometryNesting::Deepest - 1)),
                   GisGeometry::WKT);
  EXPECT_TRUE(deep.isValid());
  GisGeometry binary(QString::fromStdString(nestedHex(GeometryNesting::Deepest - 1)),
                     GisGeometry::WKB);
  EXPECT_TRUE(binary.isValid());
}
