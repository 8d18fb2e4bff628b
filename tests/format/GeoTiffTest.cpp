/*
 * Checks what TiffImporter makes of the georeferencing in TIFF files that GDAL writes while the
 * test runs. The importer tests write a file with gdalTiff, open it, and look either at the
 * Mapping group of convertProjection or at one step of the conversion, run on a label from
 * withMapping. The last test goes the other way: it exports a projected cube and lets GDAL read
 * the georeferencing back.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

#include "ErrorExpectations.h"
#include "IString.h"
#include "ImageFormatFixture.h"
#include "PeerTool.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TiffImporter.h"
#include "../projection/ProjectionPlugins.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * GeoTIFF files written by GDAL: a 4 x 3 byte image with a coordinate
   * system (an EPSG code, or none), a geotransform and GDAL metadata items.
   */
  class GeoTiffTest : public ImageFormatFixture {
    protected:
      void SetUp() override { installProjectionPlugins(); }

      // The geotransform and the items are Python expressions that the script evaluates. The
      // geotransform holds corner x, pixel width, 0, corner y, 0 and the pixel height, negative
      // because lines run downwards. An epsg of 0 leaves the file without a coordinate system.
      QString gdalTiff(const QString &name, int epsg, const QString &geotransform,
                       const QString &items = "{}") {
        const QString path = m_folder.filePath(name);
        // Setting data to None closes the dataset, which makes GDAL finish the file before the
        // importer opens it.
        const PeerResult result = runPython(
            "import sys\nfrom osgeo import gdal, osr\n"
            "data = gdal.GetDriverByName('GTiff').Create(sys.argv[1], 4, 3, 1, gdal.GDT_Byte)\n"
            "data.GetRasterBand(1).WriteRaster(0, 0, 4, 3, bytes(range(1, 13)))\n"
            "if int(sys.argv[2]):\n"
            "  srs = osr.SpatialReference()\n"
            "  srs.ImportFromEPSG(int(sys.argv[2]))\n"
            "  data.SetProjection(srs.ExportToWkt())\n"
            "data.SetGeoTransform(eval(sys.argv[3]))\n"
            "for key, value in eval(sys.argv[4]).items(): data.SetMetadataItem(key, value)\n"
            "data = None\n",
            {path, QString::number(epsg), geotransform, items});
        // ASSERT_TRUE needs a void function, so after a failed script the test still goes on with
        // the path.
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return path;
      }

      // An empty list still gives a label with a Mapping group, which a single conversion step can
      // then fill.
      static Pvl withMapping(const std::vector<std::pair<QString, QString>> &keywords) {
        PvlGroup mapping("Mapping");
        for (const auto &keyword : keywords) mapping += PvlKeyword(keyword.first, keyword.second);
        Pvl label;
        label.addGroup(mapping);
        return label;
      }
  };
}


TEST_F(GeoTiffTest, TheCornerComesFromTheTiePointOfATranslatedSystem) {
  // WGS 84 / World Equidistant Cylindrical has no false origin; its table still gives one of 0.
  const QString path = gdalTiff("map.tif", 4087, "(100000.0, 1000.0, 0, 200000.0, 0, -1000.0)");
  TiffImporter importer{FileName(path)};
  const PvlGroup mapping = importer.convertProjection();
  EXPECT_EQ(mapping["ProjectionName"][0], "Equirectangular");
  // Values are compared as text, so the trailing .0 is part of what is expected.
  EXPECT_EQ(mapping["UpperLeftCornerX"][0], "100000.0");
  EXPECT_EQ(mapping["UpperLeftCornerX"].unit(), "meters");
  EXPECT_EQ(mapping["UpperLeftCornerY"][0], "200000.0");
  EXPECT_EQ(mapping["PixelResolution"][0], "1000.0");
  EXPECT_FALSE(mapping.hasKeyword("FalseEasting"));
  EXPECT_FALSE(mapping.hasKeyword("FalseNorthing"));
  // Metres per degree of the equator over metres per pixel.
  EXPECT_NEAR(toDouble(mapping["Scale"][0]), 6378137.0 * 2.0 * M_PI / 360000.0, 1e-9);
  // The scale comes to about 111.32: 111319.49 metres per degree over pixels of 1000 metres.
  EXPECT_EQ(mapping["Scale"].unit(), "pixels/degree");

  Cube *cube = importer.import(FileName(m_folder.filePath("map.cub")));
  EXPECT_TRUE(cube->label()->findObject("TaviCube").hasGroup("Mapping"));
  EXPECT_EQ(valuesOf(*cube), std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}


TEST_F(GeoTiffTest, TheFalseOriginIsAddedToTheTiePointAndRemoved) {
  const QString path = gdalTiff("plain.tif", 0, "(5000.0, 10.0, 0, -7000.0, 0, -10.0)");
  TiffImporter importer{FileName(path)};
  // In the first case the corner is 5000 + 1000 = 6000 and -7000 - 500 = -7500.
  const struct {
    const char *name;
    Pvl label;
    const char *x;
    const char *y;
  } cases[] = {
      {"both", withMapping({{"FalseEasting", "1000.0"}, {"FalseNorthing", "-500.0"}}), "6000.0",
       "-7500.0"},
      // Without a false origin the corner is 0, whatever the tie point says.
      {"none", withMapping({}), "0.0", "0.0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The case is const, so the step gets a copy it may change.
    Pvl label = c.label;
    const Pvl result = importer.upperLeftXY(label);
    const PvlGroup &mapping = result.findGroup("Mapping");
    EXPECT_EQ(mapping["UpperLeftCornerX"][0], c.x);
    EXPECT_EQ(mapping["UpperLeftCornerY"][0], c.y);
    EXPECT_FALSE(mapping.hasKeyword("FalseEasting"));
    EXPECT_FALSE(mapping.hasKeyword("FalseNorthing"));
  }
  // The resolution needs no false origin: an empty group still gets the pixel width of 10.
  Pvl label = withMapping({});
  EXPECT_EQ(importer.resolution(label).findGroup("Mapping")["PixelResolution"][0], "10.0");
  // No coordinate system code: nothing makes a projection, so no Mapping group at all.
  EXPECT_EQ(importer.convertProjection().keywords(), 0);
}


TEST_F(GeoTiffTest, PixelsThatAreNotSquareAreRefused) {
  // The sizes 10 and 20 differ. The negative height alone is no reason to refuse, as the other
  // files have one too.
  const QString path = gdalTiff("oblong.tif", 4087, "(0.0, 10.0, 0, 0.0, 0, -20.0)");
  TiffImporter importer{FileName(path)};
  expectError([&] { importer.convertProjection(); }, IException::UserError,
              "The pixel resolution could not be retrieved from the TIFF file. Unsupported "
              "PixelScale tag values.");
}


TEST_F(GeoTiffTest, ACodeWithoutATableGivesNoMappingGroup) {
  // UTM zone 33 N: the corner and resolution are found, but no table names a projection.
  const QString path = gdalTiff("utm.tif", 32633, "(500000.0, 30.0, 0, 4000000.0, 0, -30.0)");
  TiffImporter importer{FileName(path)};
  // The empty group is not an error, and the import below leaves it out of the cube's label.
  EXPECT_EQ(importer.convertProjection().keywords(), 0);
  Cube *cube = importer.import(FileName(m_folder.filePath("utm.cub")));
  EXPECT_FALSE(cube->label()->findObject("TaviCube").hasGroup("Mapping"));
}


TEST_F(GeoTiffTest, GdalItemsGiveTheGroundRangeInDegrees) {
  const QString path = gdalTiff(
      "items.tif", 4087, "(0.0, 1000.0, 0, 0.0, 0, -1000.0)",
      "{'WEST_LONGITUDE': '10 30 0', 'EAST_LONGITUDE': '20 0 0', 'SOUTH_LATITUDE': '-5 15 0', "
      "'NORTH_LATITUDE': '5 0 36', 'OTHER': '1 2 3'}");
  TiffImporter importer{FileName(path)};
  // Starting from an empty group, the count of 4 shows that OTHER adds no keyword.
  Pvl label = withMapping({});
  const PvlGroup mapping = importer.gdalItems(label).findGroup("Mapping");
  EXPECT_EQ(mapping.keywords(), 4);
  // Items are degrees, minutes and seconds: 10 + 30/60 = 10.5, and 5 + 36/3600 = 5.01 for the
  // north. A minus sign covers the whole value, so -5 15 0 is -5.25 and not -4.75.
  EXPECT_EQ(mapping["MinimumLongitude"][0], "10.5");
  EXPECT_EQ(mapping["MaximumLongitude"][0], "20.0");
  EXPECT_EQ(mapping["MinimumLatitude"][0], "-5.25");
  EXPECT_EQ(mapping["MaximumLatitude"][0], "5.01");
}


TEST_F(GeoTiffTest, GdalReadsTheWorldFilesOfExportedMaps) {
  // A world file holds the centre of the first pixel, here -5000 + 125 = -4875 and 3000 - 125 =
  // 2875. GDAL moves it back by half a pixel, so the corner must come out again.
  const PvlGroup mapping = equirectangular("250.0", "-5000.0", "3000.0");
  const QString map = channel("map.cub", 3, 2, {1, 2, 3, 4, 5, 6}, &mapping);
  const std::pair<const char *, const char *> formats[] = {
      {"png", "map.png"}, {"tiff", "map.tif"}, {"jpeg", "map.jpg"}, {"bmp", "map.bmp"}};
  for (const auto &format : formats) {
    SCOPED_TRACE(format.first);
    const QString image = exported(format.first, bytes({map}), format.second);
    // GDAL gets only the image's path and finds the world file beside it by name.
    const PeerResult result = runPython(
        "import sys\nfrom osgeo import gdal\nprint(gdal.Open(sys.argv[1]).GetGeoTransform())",
        {image});
    EXPECT_TRUE(result.ok) << result.errors.toStdString();
    EXPECT_EQ(QString::fromLatin1(result.output).trimmed(),
              "(-5000.0, 250.0, 0.0, 3000.0, 0.0, -250.0)");
  }
}
