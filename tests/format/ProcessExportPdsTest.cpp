#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <fstream>
#include <memory>
#include <vector>

#include "Cube.h"
#include "LineManager.h"
#include "PdsFixture.h"
#include "PeerTool.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Cubes made in a folder of the test and PDS products written from them;
   * GDAL's PDS driver reads the products back as an independent reader.
   */
  class PdsExportFixture : public ::testing::Test {
    protected:
      //! A Real cube holding the values, samples fastest, then lines, then bands.
      Cube *cube(int samples, int lines, int bands, const std::vector<double> &values) {
        auto made = std::make_unique<Cube>();
        made->setDimensions(samples, lines, bands);
        made->setPixelType(Real);
        made->create(m_folder.filePath("in" + QString::number(m_cubes.size()) + ".cub"));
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

      //! What GDAL reads: size, scale, offset, geotransform, then every pixel of band 1.
      static QStringList gdalRead(const QString &path) {
        const PeerResult result = runPython(
            "import sys\n"
            "from osgeo import gdal\n"
            "d = gdal.Open(sys.argv[1])\n"
            "b = d.GetRasterBand(1)\n"
            "print(d.RasterXSize, d.RasterYSize, d.RasterCount)\n"
            "print(b.GetScale(), b.GetOffset())\n"
            "print(' '.join('%.6f' % v for v in d.GetGeoTransform()))\n"
            "print(' '.join('%.6g' % v for v in b.ReadAsArray().ravel()))\n",
            {path});
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return QString::fromLatin1(result.output).split('\n');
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
  int index = 0;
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
    const QString path = writeAttached(process, "fixed" + QString::number(index++) + ".img");
    const QByteArray product = contentsOf(path);

    const int recordBytes = 3 * c.sampleBytes;
    const int labelRecords = label["LABEL_RECORDS"][0].toInt();
    EXPECT_EQ(label["RECORD_BYTES"][0].toInt(), recordBytes);
    EXPECT_EQ(label["FILE_RECORDS"][0].toInt(), labelRecords + 4);
    EXPECT_EQ(label["^IMAGE"][0].toInt(), labelRecords + 1);
    EXPECT_EQ(product.size(), (labelRecords + 4) * recordBytes);
    EXPECT_LE(labelText(product).size(), labelRecords * recordBytes);
    EXPECT_EQ(label.findObject("IMAGE")["SAMPLE_TYPE"][0], c.sampleType);

    const QStringList read = gdalRead(path);
    ASSERT_GE(read.size(), 4);
    EXPECT_EQ(read[0], "3 2 2");
    EXPECT_EQ(read[3], "1 2 3 4 5 6");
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
