#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileSizeLimit.h"
#include "IString.h"
#include "JP2Encoder.h"
#include "LineManager.h"
#include "PdsFixture.h"
#include "PeerTool.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"
#include "../projection/ProjectionPlugins.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Cubes made in a folder of the test and PDS products written from them;
   * GDAL's PDS driver reads the products back as an independent reader.
   */
  class PdsExportFixture : public ::testing::Test {
    protected:
      void SetUp() override { installProjectionPlugins(); }

      //! A Real cube holding the values, samples fastest, then lines, then bands.
      Cube *cube(int samples, int lines, int bands, const std::vector<double> &values,
                 const PvlGroup *mapping = nullptr) {
        auto made = std::make_unique<Cube>();
        made->setDimensions(samples, lines, bands);
        made->setPixelType(Real);
        made->create(m_folder.filePath("in" + QString::number(m_cubes.size()) + ".cub"));
        if (mapping) made->putGroup(*mapping);
        LineManager line(*made);
        size_t next = 0;
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) line[i] = values[next++];
          made->write(line);
        }
        m_cubes.push_back(std::move(made));
        return m_cubes.back().get();
      }

      //! Writes an attached product: label, image, tables.
      QString writeAttached(ProcessExportPds &process, const QString &name = "out.img") {
        const QString path = m_folder.filePath(name);
        std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
        process.OutputLabel(stream);
        process.StartProcess(stream);
        return path;
      }

      //! The label text that precedes the image data.
      static QString labelText(const QByteArray &product) {
        return QString::fromLatin1(product.left(product.indexOf("\r\nEND\r\n") + 7));
      }

      /**
       * What GDAL reads of each product, five lines apiece: size, scale and
       * offset, geotransform, every pixel of band 1, then the projection and
       * central meridian of its coordinate system. One run reads them all,
       * since starting GDAL costs more than reading a small product.
       *
       * The projection offsets of a label are the 1-based pixel coordinates
       * of the projection's origin, which GDAL's documented shift options
       * say; left to itself it counts them from 0 and places the image one
       * pixel up and left.
       */
      static std::vector<QStringList> gdalRead(const QStringList &paths) {
        const PeerResult result = runPython(
            "import sys\n"
            "from osgeo import gdal, osr\n"
            "gdal.SetConfigOption('PDS_SampleProjOffset_Shift', '-0.5')\n"
            "gdal.SetConfigOption('PDS_LineProjOffset_Shift', '-0.5')\n"
            "for path in sys.argv[1:]:\n"
            "  d = gdal.Open(path)\n"
            "  b = d.GetRasterBand(1)\n"
            "  print(d.RasterXSize, d.RasterYSize, d.RasterCount)\n"
            "  print(b.GetScale(), b.GetOffset())\n"
            "  print(' '.join('%.6f' % v for v in d.GetGeoTransform()))\n"
            "  print(' '.join('%.6g' % v for v in b.ReadAsArray().ravel()))\n"
            "  srs = osr.SpatialReference(d.GetProjectionRef())\n"
            "  print(srs.GetAttrValue('PROJECTION'), srs.GetProjParm('central_meridian'))\n",
            paths);
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        const QStringList lines = QString::fromLatin1(result.output).split('\n');
        std::vector<QStringList> products;
        for (int first = 0; first + 5 <= lines.size(); first += 5) {
          products.push_back(lines.mid(first, 5));
        }
        return products;
      }

      static QStringList gdalRead(const QString &path) {
        const std::vector<QStringList> products = gdalRead(QStringList{path});
        return products.empty() ? QStringList() : products.front();
      }

      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };

  using ProcessExportPdsTest = PdsExportFixture;

}


// An attached byte product with a stretch: the label's counts, scale and
// offset, and GDAL reading the same pixels and the scaling that undoes it.
TEST_F(ProcessExportPdsTest, AttachedStreamByteImageReadsBackInGdal) {
  ProcessExportPds process;
  process.SetInputCube(cube(4, 2, 1, {100, 125, 150, 175, 200, Null, Lrs, His}));
  process.SetOutputType(UnsignedByte);
  process.SetOutputRange(1, 254);
  process.SetInputRange(100, 200);
  Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_EQ(label["LABEL_RECORDS"][0], "???????");

  const QByteArray product = contentsOf(writeAttached(process));
  const QString text = labelText(product);
  const int labelBytes = label["LABEL_RECORDS"][0].toInt();
  EXPECT_EQ(label["LABEL_RECORDS"].unit(), "BYTES");
  EXPECT_EQ(label["^IMAGE"][0].toInt(), labelBytes + 1);
  EXPECT_EQ(product.size(), labelBytes + 8);
  EXPECT_TRUE(text.startsWith("PDS_VERSION_ID = PDS3\r\nRECORD_TYPE    = UNDEFINED\r\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("= MSB_UNSIGNED_INTEGER\r\n"));
  EXPECT_TRUE(text.contains("= 2#11111111#\r\n"));
  const PvlObject &image = label.findObject("IMAGE");
  EXPECT_EQ(image["LINES"][0], "2");
  EXPECT_EQ(image["LINE_SAMPLES"][0], "4");
  EXPECT_EQ(image["SCALING_FACTOR"][0], "0.39525691699605");
  EXPECT_EQ(image["OFFSET"][0], "99.604743083004");
  EXPECT_EQ(image["CORE_NULL"][0], "1");
  EXPECT_EQ(image["CORE_HIGH_INSTR_SATURATION"][0], "254");

  const QStringList read = gdalRead(m_folder.filePath("out.img"));
  ASSERT_GE(read.size(), 4);
  EXPECT_EQ(read[0], "4 2 1");
  EXPECT_EQ(read[1], "0.39525691699605 99.604743083004");
  EXPECT_EQ(read[3], "1 64 128 191 254 1 1 254");
}


// Fixed records: counts in records, the label padded to whole records, and
// every pixel type and byte order described as GDAL reads it.
TEST_F(ProcessExportPdsTest, FixedProductsOfEveryPixelTypeReadBackInGdal) {
  struct Case {
    PixelType type;
    ByteOrder order;
    const char *sampleType;
    int sampleBytes;
  } cases[] = {{UnsignedByte, Lsb, "MSB_UNSIGNED_INTEGER", 1},
               {UnsignedWord, Msb, "MSB_UNSIGNED_INTEGER", 2},
               {UnsignedWord, Lsb, "LSB_UNSIGNED_INTEGER", 2},
               {SignedWord, Msb, "MSB_INTEGER", 2},
               {SignedWord, Lsb, "LSB_INTEGER", 2},
               {Real, Msb, "IEEE_REAL", 4},
               {Real, Lsb, "PC_REAL", 4}};
  Cube *in = cube(3, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  QStringList paths;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sampleType + QString::number(c.sampleBytes).toStdString());
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetOutputType(c.type);
    process.SetOutputEndian(c.order);
    process.SetExportType(ProcessExportPds::Fixed);
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
    EXPECT_EQ(label["RECORD_BYTES"][0], "???????");
    EXPECT_EQ(label["LABEL_RECORDS"][0], "????");
    EXPECT_EQ(label["^IMAGE"][0], "???");
    const QString path = writeAttached(process, "fixed" + QString::number(paths.size()) + ".img");
    paths << path;
    const QByteArray product = contentsOf(path);

    const int recordBytes = 3 * c.sampleBytes;
    const int labelRecords = label["LABEL_RECORDS"][0].toInt();
    EXPECT_EQ(label["RECORD_BYTES"][0].toInt(), recordBytes);
    EXPECT_EQ(label["FILE_RECORDS"][0].toInt(), labelRecords + 4);
    EXPECT_EQ(label["^IMAGE"][0].toInt(), labelRecords + 1);
    EXPECT_EQ(product.size(), (labelRecords + 4) * recordBytes);
    EXPECT_LE(labelText(product).size(), labelRecords * recordBytes);
    EXPECT_EQ(label.findObject("IMAGE")["SAMPLE_TYPE"][0], c.sampleType);
  }

  const std::vector<QStringList> read = gdalRead(paths);
  ASSERT_EQ(read.size(), std::size(cases));
  for (size_t i = 0; i < read.size(); i++) {
    SCOPED_TRACE(cases[i].sampleType);
    EXPECT_EQ(read[i][0], "3 2 2");
    EXPECT_EQ(read[i][3], "1 2 3 4 5 6");
  }
}


// A Real product's label names the cube's own special values; the pixels
// must hold them too, so that importing the product gives the cube back.
TEST_F(ProcessExportPdsTest, RealProductImportsBackWithItsSpecialPixels) {
  const std::vector<double> values = {1.5, Null, Lrs, Lis, Hrs, His, -2.25, 1e6};
  ProcessExportPds process;
  process.SetInputCube(cube(4, 2, 1, values));
  Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_EQ(label.findObject("IMAGE")["CORE_NULL"][0], "-8388613");
  EXPECT_EQ(label.findObject("IMAGE")["SCALING_FACTOR"][0], "1.0");
  const QString path = writeAttached(process);

  ProcessImportPds import;
  Pvl pdsLabel;
  import.SetPdsFile(path, "", pdsLabel);
  const QString back = m_folder.filePath("back.cub");
  CubeAttributeOutput att = realCubeAttribute();
  import.SetOutputCube(back, att);
  import.StartProcess();
  import.EndProcess();
  const std::vector<double> read = cubeValues(back);
  ASSERT_EQ(read.size(), values.size());
  for (size_t i = 0; i < values.size(); i++) {
    if (IsSpecial(values[i])) {
      EXPECT_EQ(read[i], values[i]) << i;
    }
    else {
      EXPECT_DOUBLE_EQ(read[i], values[i]) << i;
    }
  }
}


namespace {
  Table table(const QString &name, int rows) {
    TableRecord record;
    record += TableField("Count", TableField::Integer);
    record += TableField("Value", TableField::Double);
    Table made(name, record);
    for (int i = 0; i < rows; i++) {
      record[0] = i;
      record[1] = i * 0.5;
      made += record;
    }
    return made;
  }
}


// Attached tables follow the image; their pointers are record numbers that
// must name where their rows really are, even when the label grew after the
// table was exported.
TEST_F(ProcessExportPdsTest, AttachedTablePointersNameTheirRowsInBothRecordFormats) {
  for (ProcessExportPds::PdsExportType type : {ProcessExportPds::Stream, ProcessExportPds::Fixed}) {
    SCOPED_TRACE(int(type));
    ProcessExportPds process;
    process.SetInputCube(cube(8, 3, 1, std::vector<double>(24, 7.0)));
    process.SetOutputEndian(Msb);
    process.SetExportType(type);
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
    process.ExportTable(table("SunPosition", 5));
    process.ExportTable(table("MyTable", 10));
    // Added by the program after the tables: a whole record of label more.
    label += PvlKeyword("NOTE", QString(40, 'x'));
    const QByteArray product = contentsOf(writeAttached(process, "tables" + QString::number(type)));

    const int recordBytes = 32;
    const int first = label["^SUN_POSITION_TABLE"][0].toInt();
    const int second = label["^MY_TABLE"][0].toInt();
    EXPECT_EQ(second, first + 5);
    EXPECT_EQ(product.size(), (second - 1 + 10) * recordBytes);
    const int imageStart = type == ProcessExportPds::Fixed
                               ? (label["^IMAGE"][0].toInt() - 1) * recordBytes
                               : label["^IMAGE"][0].toInt() - 1;
    EXPECT_EQ((first - 1) * recordBytes, imageStart + 3 * recordBytes);
    // Row 1 of the second table: Count 1 big-endian, then 0.5.
    const QByteArray row = product.mid((second - 1 + 1) * recordBytes, 12);
    EXPECT_EQ(row.toHex().toStdString(), "000000013fe0000000000000");
    if (type == ProcessExportPds::Fixed) {
      EXPECT_EQ(label["FILE_RECORDS"][0].toInt(), second - 1 + 10);
    }
    const PvlObject &columns = label.findObject("MY_TABLE");
    EXPECT_EQ(columns["ROW_SUFFIX_BYTES"][0], "20");
  }
}


// A table row wider than a record is refused and leaves the product as it was.
TEST_F(ProcessExportPdsTest, TableWiderThanARecordIsRefusedWithoutTrace) {
  ProcessExportPds process;
  process.SetInputCube(cube(2, 1, 1, {1, 2}));
  process.SetOutputType(UnsignedByte);
  process.SetExportType(ProcessExportPds::Fixed);
  Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_NE(raisedError([&] { process.ExportTable(table("Wide", 2)); })
                .indexOf("The Tavi::Table record size [12] is larger than the record bytes allowed "
                         "in the PDS file [2]."),
            -1);
  EXPECT_FALSE(label.hasKeyword("^WIDE_TABLE"));
  EXPECT_FALSE(label.hasObject("WIDE_TABLE"));
  const QByteArray product = contentsOf(writeAttached(process));
  EXPECT_EQ(label["FILE_RECORDS"][0].toInt(), label["LABEL_RECORDS"][0].toInt() + 1);
  EXPECT_EQ(product.size(), label["FILE_RECORDS"][0].toInt() * 2);
}


// Detached products: the label names the image and table files beside it.
TEST_F(ProcessExportPdsTest, DetachedProductNamesItsFilesAndReadsBackInGdal) {
  ProcessExportPds process;
  process.SetInputCube(cube(8, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
  process.SetOutputType(SignedWord);
  process.SetOutputEndian(Lsb);
  process.SetOutputRange(-100, 100);
  process.SetInputRange(0, 10);
  const QString labelFile = m_folder.filePath("prod.lbl");
  process.SetDetached(labelFile);
  Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_EQ(label["^IMAGE"][0], "prod.img");
  process.ExportTable(table("Atlas", 3), "tab.dat");
  process.OutputDetachedLabel();
  {
    std::ofstream stream(m_folder.filePath("prod.img").toStdString(), std::ios::binary);
    process.StartProcess(stream);
  }
  EXPECT_EQ(label["^ATLAS_TABLE"][0], "tab.dat");
  EXPECT_EQ(contentsOf(m_folder.filePath("tab.dat")).size(), 3 * 16);
  EXPECT_EQ(contentsOf(m_folder.filePath("prod.img")).size(), 16);

  const QStringList read = gdalRead(labelFile);
  ASSERT_GE(read.size(), 4);
  EXPECT_EQ(read[0], "8 1 1");
  EXPECT_EQ(read[1], "0.05 5.0");
  EXPECT_EQ(read[3], "-80 -60 -40 -20 0 20 40 60");
}


TEST_F(ProcessExportPdsTest, DetachedImageFileNames) {
  const struct {
    const char *labelFile;
    const char *image;
  } cases[] = {{"out.lbl", "out.img"}, {"/work/prod/out.lbl", "out.img"}, {"prod", "prod.img"},
               {"OUT.LBL", "OUT.LBL.img"}, {"a.lbl.lbl", "a.img.lbl"}};
  Cube *in = cube(1, 1, 1, {1});
  for (const auto &c : cases) {
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetDetached(c.labelFile);
    EXPECT_EQ(process.StandardPdsLabel(ProcessExportPds::Image)["^IMAGE"][0], c.image);
  }
}


// JPEG 2000 labels describe one band of the uncompressed file and are never padded.
TEST_F(ProcessExportPdsTest, Jp2LabelCountsOneBand) {
  Cube *in = cube(10, 5, 3, std::vector<double>(150, 1.0));
  for (auto type : {ProcessExportPds::Stream, ProcessExportPds::Fixed}) {
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetOutputType(SignedWord);
    process.SetExportType(type);
    process.SetDetached(m_folder.filePath("prod.lbl"));
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::JP2Image);
    EXPECT_EQ(process.GetStorageOrder(), ProcessExport::JP2);
    const PvlObject &compressed = label.findObject("COMPRESSED_FILE");
    EXPECT_EQ(compressed["FILE_NAME"][0], "prod.jp2");
    EXPECT_EQ(compressed["UNCOMPRESSED_FILE_NAME"][0], "in0.cub");
    EXPECT_EQ(compressed["REQUIRED_STORAGE_BYTES"][0], "100");
    const PvlObject &uncompressed = label.findObject("UNCOMPRESSED_FILE");
    EXPECT_EQ(uncompressed["RECORD_BYTES"][0], "20");
    EXPECT_EQ(uncompressed["FILE_RECORDS"][0], "5");
    EXPECT_EQ(uncompressed.findObject("IMAGE")["BANDS"][0], "3");
    const int size = process.LabelSize();
    process.OutputDetachedLabel();
    EXPECT_EQ(contentsOf(m_folder.filePath("prod.lbl")).size(), size);
  }

  ProcessExportPds attached;
  attached.SetInputCube(in);
  EXPECT_NE(raisedError([&] { attached.StandardPdsLabel(ProcessExportPds::JP2Image); })
                .indexOf("Labels must be detached for JP2 files"),
            -1);
  ProcessExportPds qube;
  qube.SetInputCube(in);
  EXPECT_NE(raisedError([&] { qube.StandardPdsLabel(ProcessExportPds::Qube); })
                .indexOf("Unsupported PDS output type"),
            -1);
}


namespace {
  //! A map-projected product: the projection and conventions of its cube's Mapping group.
  struct MapCase {
    const char *projection;
    const char *direction;
    const char *latitudeType;
    ProcessExportPds::PdsResolution unit;
    double cornerX;
    double cornerY;
    double resolution;
  };

  std::string nameOf(const MapCase &c) {
    return std::string(c.projection) + " " + c.direction + " " + c.latitudeType +
           (c.unit == ProcessExportPds::Kilometer ? " km" : " m");
  }

  //! A Mapping group of Mars's ellipsoid with the case's projection, conventions and corner.
  PvlGroup mappingOf(const MapCase &c) {
    PvlGroup mapping("Mapping");
    const std::pair<const char *, QString> keywords[] = {
        {"ProjectionName", c.projection},   {"TargetName", "Mars"},
        {"LatitudeType", c.latitudeType},   {"LongitudeDirection", c.direction},
        {"LongitudeDomain", "360"},         {"MinimumLatitude", "-10.0"},
        {"MaximumLatitude", "20.0"},        {"MinimumLongitude", "30.0"},
        {"MaximumLongitude", "45.0"},       {"CenterLongitude", "37.5"},
        {"CenterLatitude", "5.0"},          {"UpperLeftCornerX", toString(c.cornerX)},
        {"UpperLeftCornerY", toString(c.cornerY)}};
    for (const auto &keyword : keywords) mapping += PvlKeyword(keyword.first, keyword.second);
    // Radii in metres under either spelling of the unit, which the export turns into KM.
    mapping += PvlKeyword("EquatorialRadius", "3396190.0", "Meters");
    mapping += PvlKeyword("PolarRadius", "3376200.0", "meters");
    mapping += PvlKeyword("PixelResolution", toString(c.resolution), "meters/pixel");
    mapping += PvlKeyword("Scale", "59.27", "pixels/degree");
    if (QString(c.projection) == "Sinusoidal") mapping.deleteKeyword("CenterLatitude");
    return mapping;
  }

  std::vector<double> numbersOf(const QString &line) {
    std::vector<double> numbers;
    for (const QString &word : line.split(' ', Qt::SkipEmptyParts)) {
      numbers.push_back(word.toDouble());
    }
    return numbers;
  }

  //! GDAL's geotransform is the upper-left corner and pixel size of the cube's projection.
  void expectGeoreferencingOf(Cube &cube, const QString &geotransform) {
    Projection &projection = *cube.projection();
    ASSERT_TRUE(projection.SetWorld(0.5, 0.5));
    const std::vector<double> transform = numbersOf(geotransform);
    ASSERT_EQ(transform.size(), 6u) << geotransform.toStdString();
    EXPECT_NEAR(transform[0], projection.XCoord(), 1e-6);
    EXPECT_NEAR(transform[3], projection.YCoord(), 1e-6);
    EXPECT_NEAR(transform[1], projection.Resolution(), 1e-6);
    EXPECT_NEAR(transform[5], -projection.Resolution(), 1e-6);
    EXPECT_EQ(transform[2], 0.0);
    EXPECT_EQ(transform[4], 0.0);
  }

  //! Both projections in both longitude directions and latitude types, with either scale unit.
  const MapCase MapCases[] = {
      {"Equirectangular", "PositiveEast", "Planetocentric", ProcessExportPds::Meter, -2250, 1750,
       1000},
      {"Equirectangular", "PositiveWest", "Planetocentric", ProcessExportPds::Meter, 1500, -375,
       250},
      {"Equirectangular", "PositiveEast", "Planetographic", ProcessExportPds::Kilometer, 12345,
       6000, 500},
      {"Equirectangular", "PositiveWest", "Planetographic", ProcessExportPds::Kilometer, -800,
       300, 200},
      {"Sinusoidal", "PositiveEast", "Planetocentric", ProcessExportPds::Kilometer, -7000, 4500,
       2000},
      {"Sinusoidal", "PositiveWest", "Planetocentric", ProcessExportPds::Meter, 350, 1050, 100},
      {"Sinusoidal", "PositiveEast", "Planetographic", ProcessExportPds::Meter, 0, 0, 300},
      {"Sinusoidal", "PositiveWest", "Planetographic", ProcessExportPds::Kilometer, -900, -450,
       600},
  };

  //! A projected cube's values: 10 to 120 in steps of 10.
  const std::vector<double> MapValues = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
}


// The map projection object of every projection the plug-ins export, in both
// longitude directions and both latitude types, gives GDAL the cube's
// georeferencing: its geotransform is the upper-left corner and pixel size of
// the cube's own projection, whatever unit the map scale is written in.
TEST_F(ProcessExportPdsTest, MapProjectionObjectGivesGdalTheCubesGeoreferencing) {
  QStringList paths;
  std::vector<Cube *> cubes;
  for (const MapCase &c : MapCases) {
    const PvlGroup mapping = mappingOf(c);
    cubes.push_back(cube(4, 3, 1, MapValues, &mapping));
    ProcessExportPds process;
    process.SetInputCube(cubes.back());
    process.SetOutputType(UnsignedByte);
    process.SetInputRange(10, 120);
    process.SetPdsResolution(c.unit);
    process.StandardPdsLabel(ProcessExportPds::Image);
    paths << writeAttached(process, "map" + QString::number(paths.size()) + ".img");
  }

  const std::vector<QStringList> read = gdalRead(paths);
  ASSERT_EQ(read.size(), std::size(MapCases));
  for (size_t i = 0; i < read.size(); i++) {
    const MapCase &c = MapCases[i];
    SCOPED_TRACE(nameOf(c));
    EXPECT_EQ(read[i][0], "4 3 1");
    expectGeoreferencingOf(*cubes[i], read[i][2]);
    EXPECT_EQ(read[i][4].section(' ', 0, 0), c.projection);
    if (QString(c.direction) == "PositiveEast") {
      EXPECT_EQ(read[i][4].section(' ', 1), "37.5");
    }

    // The stored bytes through GDAL's scale and offset are the cube's values.
    const std::vector<double> scaling = numbersOf(read[i][1]);
    const std::vector<double> pixels = numbersOf(read[i][3]);
    ASSERT_EQ(scaling.size(), 2u);
    ASSERT_EQ(pixels.size(), MapValues.size());
    for (size_t p = 0; p < pixels.size(); p++) {
      EXPECT_NEAR(scaling[1] + scaling[0] * pixels[p], MapValues[p], scaling[0] / 2) << p;
    }
  }
}


// Importing an exported map gives the cube's Mapping group back: the same
// projection, conventions, radii, ground range and upper-left corner.
TEST_F(ProcessExportPdsTest, ImportOfAnExportedMapGivesItsMappingBack) {
  int index = 0;
  for (const MapCase &c : MapCases) {
    SCOPED_TRACE(nameOf(c));
    const PvlGroup mapping = mappingOf(c);
    ProcessExportPds process;
    process.SetInputCube(cube(4, 3, 1, MapValues, &mapping));
    process.SetPdsResolution(c.unit);
    process.StandardPdsLabel(ProcessExportPds::Image);
    const QString product = writeAttached(process, "trip" + QString::number(index) + ".img");

    ProcessImportPds import;
    Pvl pdsLabel;
    import.SetPdsFile(product, "", pdsLabel);
    CubeAttributeOutput att = realCubeAttribute();
    import.SetOutputCube(m_folder.filePath("trip" + QString::number(index++) + ".cub"), att);
    Pvl out;
    import.TranslatePdsProjection(out);
    import.StartProcess();
    import.EndProcess();
    ASSERT_TRUE(out.hasGroup("Mapping"));
    const PvlGroup &back = out.findGroup("Mapping");
    for (const char *word : {"ProjectionName", "LatitudeType", "LongitudeDirection"}) {
      EXPECT_EQ(back[word][0], mapping[word][0]) << word;
    }
    for (const char *number : {"EquatorialRadius", "PolarRadius", "CenterLongitude",
                               "MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                               "MaximumLongitude", "PixelResolution", "UpperLeftCornerX",
                               "UpperLeftCornerY"}) {
      EXPECT_NEAR(toDouble(back[number][0]), toDouble(mapping[number][0]), 1e-6) << number;
    }
  }
}


namespace {
  const MapCase EastCentric = {"Equirectangular", "PositiveEast", "Planetocentric",
                               ProcessExportPds::Meter, -2250, 1750, 1000};

  QString textOf(PvlObject &object) {
    std::ostringstream text;
    text << object;
    return QString::fromStdString(text.str());
  }

  QString textOf(Pvl &label) {
    std::ostringstream text;
    text << label;
    return QString::fromStdString(text.str());
  }
}


// The qube helpers put a copy of the map projection object into the QUBE
// object that the program made, and nothing anywhere else; a cube without a
// Mapping group needs no QUBE object and changes nothing.
TEST_F(ProcessExportPdsTest, QubeHelpersPutTheMapProjectionIntoTheQube) {
  const PvlGroup mapping = mappingOf(EastCentric);
  Cube *projected = cube(4, 3, 1, MapValues, &mapping);
  Cube *plain = cube(4, 3, 1, MapValues);
  const std::pair<const char *, void (ProcessExportPds::*)()> helpers[] = {
      {"CreateQubeLabel", &ProcessExportPds::CreateQubeLabel},
      {"CreateSpectralQubeLabel", &ProcessExportPds::CreateSpectralQubeLabel}};
  for (const auto &helper : helpers) {
    SCOPED_TRACE(helper.first);
    ProcessExportPds process;
    process.SetInputCube(projected);
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
    label.addObject(PvlObject("QUBE"));
    const int rootKeywords = label.keywords();
    (process.*helper.second)();
    PvlObject &qube = label.findObject("QUBE");
    ASSERT_TRUE(qube.hasObject("IMAGE_MAP_PROJECTION"));
    EXPECT_EQ(qube.objects(), 1);
    EXPECT_EQ(textOf(qube.findObject("IMAGE_MAP_PROJECTION")),
              textOf(label.findObject("IMAGE_MAP_PROJECTION")));
    EXPECT_EQ(label.keywords(), rootKeywords);

    ProcessExportPds withoutQube;
    withoutQube.SetInputCube(projected);
    withoutQube.StandardPdsLabel(ProcessExportPds::Image);
    EXPECT_NE(raisedError([&] { (withoutQube.*helper.second)(); }).indexOf("[QUBE]"), -1);

    ProcessExportPds unprojected;
    unprojected.SetInputCube(plain);
    Pvl &plainLabel = unprojected.StandardPdsLabel(ProcessExportPds::Image);
    const QString before = textOf(plainLabel);
    (unprojected.*helper.second)();
    EXPECT_EQ(textOf(plainLabel), before);
  }
}


// Every operation that works on the label refuses to run before the label
// is built, rather than reaching for a label that is not there; a refused
// detached table leaves no file behind.
TEST_F(ProcessExportPdsTest, LabelOperationsBeforeTheLabelIsBuiltAreRefused) {
  const PvlGroup mapping = mappingOf(EastCentric);
  Cube *projected = cube(4, 3, 1, MapValues, &mapping);
  const QString tableFile = m_folder.filePath("early.dat");
  const std::pair<const char *, std::function<void(ProcessExportPds &)>> operations[] = {
      {"CreateImageLabel", [](ProcessExportPds &p) { p.CreateImageLabel(); }},
      {"CreateQubeLabel", [](ProcessExportPds &p) { p.CreateQubeLabel(); }},
      {"CreateQubeLabel", [](ProcessExportPds &p) { p.CreateSpectralQubeLabel(); }},
      {"LabelSize", [](ProcessExportPds &p) { p.LabelSize(); }},
      {"LabelSize", [this](ProcessExportPds &p) { writeAttached(p, "early.img"); }},
      {"ExportTable", [](ProcessExportPds &p) { p.ExportTable(table("Early", 2)); }},
      {"ExportTable",
       [this](ProcessExportPds &p) {
         p.SetDetached(m_folder.filePath("early.lbl"));
         p.ExportTable(table("Early", 2), "early.dat");
       }},
      {"OutputDetachedLabel",
       [this](ProcessExportPds &p) {
         p.SetDetached(m_folder.filePath("early.lbl"));
         p.OutputDetachedLabel();
       }},
  };
  for (const auto &operation : operations) {
    SCOPED_TRACE(operation.first);
    ProcessExportPds process;
    process.SetInputCube(projected);
    expectError([&] { operation.second(process); }, IException::ProgrammerError,
                QString("Unable to [") + operation.first +
                    "] before the label is built. Use ProcessExportPds::StandardPdsLabel() to "
                    "build it first.");
  }
  EXPECT_FALSE(QFile::exists(tableFile));
  EXPECT_FALSE(QFile::exists(m_folder.filePath("early.lbl")));
}


namespace {
  /**
   * Codes the stretched lines of a JPEG 2000 product as an export program
   * does: the driver hands over one line at a time, the program rounds it to
   * the output type and gives it to the encoder.
   */
  struct Jp2Lines {
    static JP2Encoder *encoder;
    static PixelType type;

    static void write(Buffer &line) {
      std::vector<unsigned char> bytes(size_t(line.size()));
      std::vector<short> words(size_t(line.size()));
      for (int i = 0; i < line.size(); i++) {
        bytes[size_t(i)] = static_cast<unsigned char>(std::lround(line[i]));
        words[size_t(i)] = static_cast<short>(std::lround(line[i]));
      }
      unsigned char *byteLines[] = {bytes.data()};
      short *wordLines[] = {words.data()};
      type == UnsignedByte ? encoder->Write(byteLines) : encoder->Write(wordLines);
    }
  };
  JP2Encoder *Jp2Lines::encoder = nullptr;
  PixelType Jp2Lines::type = UnsignedByte;
}


// A written JPEG 2000 product: the codestream that opj_dump reads has the
// size, precision and signedness that the detached label describes, the
// label names the file that was written, and GDAL opening the label finds
// the pixels and the georeferencing of the projected cube.
TEST_F(ProcessExportPdsTest, WrittenJp2ProductIsWhatItsLabelDescribes) {
  const struct {
    PixelType type;
    double outputMinimum;
    const char *precision;
    const char *sign;
    const char *sampleType;
    int sampleBytes;
  } cases[] = {{UnsignedByte, 1, "prec=8", "sgnd=0", "MSB_UNSIGNED_INTEGER", 1},
               {UnsignedWord, 100, "prec=16", "sgnd=0", "LSB_UNSIGNED_INTEGER", 2},
               {SignedWord, -12, "prec=16", "sgnd=1", "LSB_INTEGER", 2}};
  std::vector<double> values;
  for (int i = 0; i < 24; i++) values.push_back(10.0 * i);
  const PvlGroup mapping = mappingOf(EastCentric);
  Cube *in = cube(6, 4, 1, values, &mapping);
  QStringList labels;
  int index = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sampleType);
    const QString stem = m_folder.filePath("jp2product" + QString::number(index++));
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetOutputType(c.type);
    // Tens of DN become steps of one: every stored value is a whole number.
    process.SetOutputRange(c.outputMinimum, c.outputMinimum + 23);
    process.SetInputRange(0, 230);
    process.SetDetached(stem + ".lbl");
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::JP2Image);
    process.OutputDetachedLabel();
    {
      JP2Encoder encoder(stem + ".jp2", 6, 4, 1, c.type);
      encoder.OpenFile();
      Jp2Lines::encoder = &encoder;
      Jp2Lines::type = c.type;
      process.StartProcess(Jp2Lines::write);
      Jp2Lines::encoder = nullptr;
    }
    labels << stem + ".lbl";

    const PvlObject &compressed = label.findObject("COMPRESSED_FILE");
    EXPECT_EQ(m_folder.filePath(compressed["FILE_NAME"][0]), stem + ".jp2");
    EXPECT_EQ(compressed["REQUIRED_STORAGE_BYTES"][0].toInt(), 6 * 4 * c.sampleBytes);
    const PvlObject &image = label.findObject("UNCOMPRESSED_FILE").findObject("IMAGE");
    EXPECT_EQ(image["SAMPLE_TYPE"][0], c.sampleType);
    EXPECT_EQ(toDouble(image["SCALING_FACTOR"][0]), 10.0);

    const PeerResult dump = runPeer("opj_dump", {"-i", stem + ".jp2"});
    ASSERT_TRUE(dump.ok) << dump.errors.toStdString();
    const QString text = QString::fromLatin1(dump.output);
    for (const QString &field : {QString("x1=6, y1=4"), QString("numcomps=1"),
                                 QString(c.precision), QString(c.sign),
                                 "prec=" + image["SAMPLE_BITS"][0]}) {
      EXPECT_TRUE(text.contains(field)) << field.toStdString() << "\n" << text.toStdString();
    }
  }

  const std::vector<QStringList> read = gdalRead(labels);
  ASSERT_EQ(read.size(), std::size(cases));
  for (size_t i = 0; i < read.size(); i++) {
    SCOPED_TRACE(cases[i].sampleType);
    EXPECT_EQ(read[i][0], "6 4 1");
    expectGeoreferencingOf(*in, read[i][2]);
    const std::vector<double> pixels = numbersOf(read[i][3]);
    ASSERT_EQ(pixels.size(), values.size());
    for (size_t p = 0; p < pixels.size(); p++) {
      EXPECT_EQ(pixels[p], cases[i].outputMinimum + double(p)) << p;
    }
  }
}


// The map projection object as a PDS reader sees it: radii in KM, the map
// scale in the chosen unit, the longitude extent in the cube's direction,
// the offsets of the origin and the angles in DEG, in the tables' order.
TEST_F(ProcessExportPdsTest, MapProjectionObjectIsWrittenInTheUnitsOfTheLabel) {
  const struct {
    MapCase map;
    const char *object;
  } cases[] = {
      {{"Equirectangular", "PositiveWest", "Planetographic", ProcessExportPds::Kilometer, -800,
        300, 200},
       R"(OBJECT = IMAGE_MAP_PROJECTION
  COORDINATE_SYSTEM_TYPE       = "BODY-FIXED ROTATING"
  COORDINATE_SYSTEM_NAME       = PLANETOGRAPHIC
  POSITIVE_LONGITUDE_DIRECTION = WEST
  A_AXIS_RADIUS                = 3396.19 <KM>
  B_AXIS_RADIUS                = 3396.19 <KM>
  C_AXIS_RADIUS                = 3376.2 <KM>
  MAXIMUM_LATITUDE             = 20.0 <DEG>
  MINIMUM_LATITUDE             = -10.0 <DEG>
  MAP_SCALE                    = 0.2 <KM/PIXEL>
  MAP_RESOLUTION               = 59.27 <PIX/DEG>
  MAP_PROJECTION_ROTATION      = 0.0 <DEG>
  MAP_PROJECTION_TYPE          = "EQUIRECTANGULAR"
  CENTER_LATITUDE              = 5.0 <DEG>
  CENTER_LONGITUDE             = 37.5 <DEG>
  TARGET_NAME                  = Mars
  EASTERNMOST_LONGITUDE        = 30.0 <DEG>
  WESTERNMOST_LONGITUDE        = 45.0 <DEG>
  LINE_PROJECTION_OFFSET       = 2.0 <PIXEL>
  SAMPLE_PROJECTION_OFFSET     = 4.5 <PIXEL>
END_OBJECT = IMAGE_MAP_PROJECTION
)"},
      {{"Sinusoidal", "PositiveEast", "Planetocentric", ProcessExportPds::Meter, -2250, 1750,
        1000},
       R"(OBJECT = IMAGE_MAP_PROJECTION
  COORDINATE_SYSTEM_TYPE       = "BODY-FIXED ROTATING"
  COORDINATE_SYSTEM_NAME       = PLANETOCENTRIC
  POSITIVE_LONGITUDE_DIRECTION = EAST
  A_AXIS_RADIUS                = 3396.19 <KM>
  B_AXIS_RADIUS                = 3396.19 <KM>
  C_AXIS_RADIUS                = 3376.2 <KM>
  MAXIMUM_LATITUDE             = 20.0 <DEG>
  MINIMUM_LATITUDE             = -10.0 <DEG>
  MAP_SCALE                    = 1000.0 <METERS/PIXEL>
  MAP_RESOLUTION               = 59.27 <PIX/DEG>
  MAP_PROJECTION_ROTATION      = 0.0 <DEG>
  MAP_PROJECTION_TYPE          = "SINUSOIDAL"
  CENTER_LONGITUDE             = 37.5 <DEG>
  TARGET_NAME                  = Mars
  EASTERNMOST_LONGITUDE        = 45.0 <DEG>
  WESTERNMOST_LONGITUDE        = 30.0 <DEG>
  LINE_PROJECTION_OFFSET       = 2.25 <PIXEL>
  SAMPLE_PROJECTION_OFFSET     = 2.75 <PIXEL>
END_OBJECT = IMAGE_MAP_PROJECTION
)"}};
  int index = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(nameOf(c.map));
    const PvlGroup mapping = mappingOf(c.map);
    ProcessExportPds process;
    process.SetInputCube(cube(4, 3, 1, MapValues, &mapping));
    process.SetPdsResolution(c.map.unit);
    process.StandardPdsLabel(ProcessExportPds::Image);
    const QString text =
        labelText(contentsOf(writeAttached(process, "units" + QString::number(index++))));
    const QString end = "END_OBJECT = IMAGE_MAP_PROJECTION\r\n";
    const int first = text.indexOf("OBJECT = IMAGE_MAP_PROJECTION\r\n");
    ASSERT_GE(first, 0) << text.toStdString();
    EXPECT_EQ(text.mid(first, text.indexOf(end) + end.size() - first).toStdString(),
              QString(c.object).replace("\n", "\r\n").toStdString());
  }
}


// A detached label or table file the product cannot have (its folder is
// missing, a file size limit cuts it, it is the input cube) is the I/O or
// user error naming it, and no part of it is left.
TEST_F(ProcessExportPdsTest, ProductFilesThatCannotBeWrittenWholeAreErrors) {
  Cube *in = cube(8, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  const QString missing = m_folder.filePath("missing/prod.lbl");
  {
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetDetached(missing);
    process.StandardPdsLabel(ProcessExportPds::Image);
    const auto missingFolder = [](const QString &what, const QString &file) {
      return renderedError(IException::IoError, "Unable to create the " + what + " [" + file +
                                                    "]") + "\n" +
             renderedError(IException::IoError, "Creating a new file beside [" + file +
                                                    "] failed: No such file or directory");
    };
    expectFailure([&] { process.OutputDetachedLabel(); }, IException::IoError,
                  missingFolder("detached PDS label file", missing));
    expectFailure([&] { process.ExportTable(table("Atlas", 3), "tab.dat"); },
                  IException::IoError,
                  missingFolder("PDS table file", m_folder.filePath("missing") + "/tab.dat"));
  }
  {
    ProcessExportPds process;
    process.SetInputCube(in);
    const QString labelFile = m_folder.filePath("cut.lbl");
    process.SetDetached(labelFile);
    process.StandardPdsLabel(ProcessExportPds::Image);
    {
      FileSizeLimit limit(100);
      try {
        process.OutputDetachedLabel();
        ADD_FAILURE() << "the label was written";
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), IException::IoError);
        EXPECT_TRUE(e.toString(false).startsWith(
            "**I/O ERROR** Unable to write the detached PDS label file [" + labelFile + "]"))
            << e.toString(false).toStdString();
      }
    }
    EXPECT_FALSE(QFile::exists(labelFile));
  }
  {
    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetDetached(m_folder.filePath("in0.lbl"));
    process.StandardPdsLabel(ProcessExportPds::Image);
    try {
      process.ExportTable(table("Atlas", 3), "in0.cub");
      ADD_FAILURE() << "the table was written over the input";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
    }
    // The input was created in the test: closed, it takes its name whole.
    in->reopen("r");
    EXPECT_EQ(contentsOf(in->fileName()).size() > 65536, true);
  }
}


// A PDS label holds ASCII text only: a band name or a detached file name
// outside it is refused with the keyword and its text before any file of
// the product is opened, so that a product written before stays whole.
TEST_F(ProcessExportPdsTest, TextOutsideAsciiIsRefusedBeforeAFileOfTheProductIsTouched) {
  const QString omega = QString::fromUtf8("\xce\xa9mega");
  const QString cafe = QString::fromUtf8("caf\xc3\xa9");
  const struct {
    QString band;
    QString labelFile;
    QString keyword;
    QString text;
  } cases[] = {
      {omega, "prod.lbl", "BAND_NAME", omega},
      {"Red", cafe + ".lbl", "^IMAGE", cafe + ".img"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    PvlGroup bands("BandBin");
    bands += PvlKeyword("Name", c.band);
    Cube *in = cube(4, 1, 1, {1, 2, 3, 4});
    in->putGroup(bands);
    const QString labelFile = m_folder.filePath(c.labelFile);
    const QString tableFile = m_folder.filePath("tab.dat");
    m_folder.writeFile(c.labelFile, "the product written before\n");
    m_folder.writeFile("tab.dat", "its table\n");

    ProcessExportPds process;
    process.SetInputCube(in);
    process.SetDetached(labelFile);
    process.StandardPdsLabel(ProcessExportPds::Image);
    const QString refusal = "Keyword [" + c.keyword + "] holds [" + c.text +
                            "], which is not ASCII text; a PDS label holds ASCII text only";
    expectError([&] { process.ExportTable(table("Atlas", 3), "tab.dat"); }, IException::UserError,
                refusal);
    expectError([&] { process.OutputDetachedLabel(); }, IException::UserError, refusal);
    EXPECT_EQ(contentsOf(labelFile), QByteArray("the product written before\n"));
    EXPECT_EQ(contentsOf(tableFile), QByteArray("its table\n"));
  }
}


// A detached table whose name, field names, text or file name a PDS label
// cannot hold is refused before its file is opened, naming the table: the
// table file and the label written before stay whole, and the label being
// built keeps no pointer or object of it.
TEST_F(ProcessExportPdsTest, ARefusedDetachedTableLeavesBothOldFilesWhole) {
  const QString cafe = QString::fromUtf8("Tabcaf\xc3\xa9");
  const QString count = QString::fromUtf8("Co\xc3\xbcnt");
  const QString omega = QString::fromUtf8("\xce\xa9mega");
  const QString tableFile = QString::fromUtf8("tabl\xc3\xa9.dat");
  const struct {
    QString table, field, text, file, refusal;
  } cases[] = {
      {cafe, "Count", "text", "tab.dat",
       "The name of table [" + cafe + "] is not ASCII text; a PDS label holds ASCII text only"},
      {"Atlas", count, "text", "tab.dat",
       "The name of field [" + count + "] of table [Atlas] is not ASCII text; a PDS label holds "
       "ASCII text only"},
      {"Atlas", "Count", omega, "tab.dat",
       "Field [Name] of table [Atlas] holds [" + omega + "], which is not ASCII text; a PDS "
       "table holds ASCII text only"},
      {"Atlas", "Count", "text", tableFile,
       "Keyword [^ATLAS_TABLE] holds [" + tableFile + "], which is not ASCII text; a PDS label "
       "holds ASCII text only"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.refusal.toStdString());
    TableRecord record;
    record += TableField(c.field, TableField::Integer);
    record += TableField("Name", TableField::Text, 8);
    record[1] = c.text;
    Table refused(c.table, record);
    refused += record;
    const QString labelFile = m_folder.writeFile("prod.lbl", "the product written before\n");
    const QString oldTable = m_folder.writeFile(c.file, "its table\n");

    ProcessExportPds process;
    process.SetInputCube(cube(4, 1, 1, {1, 2, 3, 4}));
    process.SetDetached(labelFile);
    Pvl &label = process.StandardPdsLabel(ProcessExportPds::Image);
    const int keywords = label.keywords();
    const int objects = label.objects();
    expectError([&] { process.ExportTable(refused, c.file); }, IException::UserError,
                c.refusal);
    EXPECT_EQ(contentsOf(labelFile), QByteArray("the product written before\n"));
    EXPECT_EQ(contentsOf(oldTable), QByteArray("its table\n"));
    EXPECT_EQ(label.keywords(), keywords);
    EXPECT_EQ(label.objects(), objects);
  }
}


// An attached product whose stream cannot take its bytes fails in the
// driver, whatever the stream still buffered when the pixels were done.
TEST_F(ProcessExportPdsTest, AnAttachedProductOnAFullDiskIsAnError) {
  ProcessExportPds process;
  Cube *in = cube(100, 100, 1, std::vector<double>(10000, 3.0));
  // The input's own writes are done before the limit is set.
  in->clearIoCache();
  process.SetInputCube(in);
  process.StandardPdsLabel(ProcessExportPds::Image);
  const QString path = m_folder.filePath("full.img");
  std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
  FileSizeLimit limit(20000);
  process.OutputLabel(stream);
  expectError([&] { process.StartProcess(stream); }, IException::IoError,
              "Unable to write the exported image: the output file could not take all its "
              "bytes: File too large");
}
