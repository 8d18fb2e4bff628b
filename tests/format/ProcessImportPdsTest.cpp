#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "JP2Encoder.h"
#include "OriginalLabel.h"
#include "PdsFixture.h"
#include "PeerTool.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "RawFixture.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Reaches the label readers' results, which a program only sees in the cube.
  class InspectedImport : public ProcessImportPds {
    public:
      using ProcessImportPds::ProcessPdsM3Label;
  };

  //! The bytes of the values as 16-bit words in the byte order.
  QByteArray words(const std::vector<double> &values, PixelType type, ByteOrder order) {
    QByteArray bytes;
    for (double v : values) bytes += storedBytes(v, type, order);
    return bytes;
  }

  std::vector<double> ramp(int count, double start = 1.0) {
    std::vector<double> values;
    for (int i = 0; i < count; i++) values.push_back(start + i);
    return values;
  }

  const char *const imageLabel = R"(PDS_VERSION_ID = PDS3
/* A label in the form missions write: comments, units and a value
   continued over two lines. */
RECORD_TYPE = FIXED_LENGTH
RECORD_BYTES = 64
FILE_RECORDS = 40
^IMAGE = %DATA%
SPACECRAFT_NAME = "MARS
  RECONNAISSANCE ORBITER"
EXPOSURE_DURATION = 1.5 <MS>
OBJECT = IMAGE_INDEX
  NAME = "UNUSED"
END_OBJECT = IMAGE_INDEX
OBJECT = IMAGE
  LINES = 3
  LINE_SAMPLES = 4
  SAMPLE_TYPE = MSB_INTEGER
  SAMPLE_BITS = 16
  BANDS = 2
  BAND_STORAGE_TYPE = LINE_INTERLEAVED
  OFFSET = 10.0
  SCALING_FACTOR = 0.5
  CORE_NULL = 7
  FILTER_NAME = RED
END_OBJECT = IMAGE
OBJECT = HISTORY
  TEXT = "kept"
END_OBJECT = HISTORY
END
)";

  class ProcessImportPdsTest : public ::testing::Test {
    protected:
      QString product(const QString &name, const QString &label, const QByteArray &data,
                      int recordBytes = 64) const {
        return folder.writeFile(name, attachedProduct(label, recordBytes, data));
      }

      //! The values the importer writes into a Real cube, and the cube stays for inspection.
      std::vector<double> imported(ProcessImportPds &import) {
        CubeAttributeOutput att = realCubeAttribute();
        QFile::remove(out());
        import.SetOutputCube(out(), att);
        import.StartProcess();
        import.EndProcess();
        return cubeValues(out());
      }

      QString out() const {
        return folder.filePath("out.cub");
      }

      //! The image label with its data pointer given, written alone.
      QString labelWithPointer(const QString &pointer, const QString &name = "label.lbl") const {
        return folder.writeFile(name, QString(imageLabel).replace("%DATA%", pointer).toLatin1());
      }

      TemporaryFolder folder;
  };
}


// An attached, line-interleaved 16-bit image imports with its base,
// multiplier and null value; GDAL's PDS driver reads the same stored values.
TEST_F(ProcessImportPdsTest, AttachedImageImportsScaledPixelsAsGdalReadsThem) {
  // Stored BIL: line 1 band 1, line 1 band 2, ...; one null (7) in band 2.
  std::vector<double> stored = ramp(24, 100);
  stored[5] = 7;
  const QString path = product("image.img", imageLabel, words(stored, SignedWord, Msb));

  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(path, "", label);
  EXPECT_EQ(import.Organization(), ProcessImport::BIL);
  EXPECT_FALSE(import.IsTavi2());
  const std::vector<double> values = imported(import);

  std::vector<double> expected;
  for (int b = 0; b < 2; b++) {
    for (int l = 0; l < 3; l++) {
      for (int s = 0; s < 4; s++) {
        const double v = stored[l * 8 + b * 4 + s];
        expected.push_back(v == 7 ? Null : v * 0.5 + 10.0);
      }
    }
  }
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < values.size(); i++) EXPECT_EQ(values[i], expected[i]) << i;

  const PeerResult gdal = runPython(
      "import sys; from osgeo import gdal; d = gdal.Open(sys.argv[1]);"
      "print(' '.join(str(int(v)) for v in d.ReadAsArray().flatten()))", {path});
  if (!gdal.ok) GTEST_SKIP() << "GDAL could not read the product: " << gdal.errors.constData();
  const QStringList peer = QString(gdal.output).split(' ', Qt::SkipEmptyParts);
  ASSERT_EQ(peer.size(), 24);
  // GDAL gives band after band without scaling.
  int i = 0;
  for (int b = 0; b < 2; b++) {
    for (int l = 0; l < 3; l++) {
      for (int s = 0; s < 4; s++) EXPECT_EQ(peer[i++].toDouble(), stored[l * 8 + b * 4 + s]);
    }
  }
}


// The original label travels with the cube unless the program omits it.
TEST_F(ProcessImportPdsTest, OriginalLabelIsKeptUnlessOmitted) {
  const QString path = product("image.img", imageLabel, words(ramp(24), SignedWord, Msb));
  for (bool omit : {false, true}) {
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(path, "", label);
    if (omit) import.OmitOriginalLabel();
    imported(import);
    Cube cube;
    cube.open(out());
    EXPECT_EQ(cube.label()->hasObject("OriginalLabel"), !omit) << omit;
    if (!omit) {
      OriginalLabel original;
      cube.read(original);
      EXPECT_EQ(original.ReturnLabels().findObject("IMAGE")["FILTER_NAME"][0], "RED");
    }
  }
}


// Every form of the data pointer finds the samples and the bytes before them.
TEST_F(ProcessImportPdsTest, EveryPointerFormGivesItsFileAndHeader) {
  // Long enough for the image the label describes after each header.
  folder.writeFile("beside.img", QByteArray(200, 'x'));
  folder.writeFile("lower.img", QByteArray(200, 'x'));
  struct Case {
    const char *pointer;
    const char *file;
    int header;
  } cases[] = {
    {"3", "label.lbl", 2 * 64},
    {"3 <BYTES>", "label.lbl", 2},
    {"3 <bytes>", "label.lbl", 2 * 64},   // the unit comparison is exact: records
    {"\"beside.img\"", "beside.img", 0},
    {"(\"beside.img\", 2)", "beside.img", 64},
    {"(\"beside.img\", 5 <BYTES>)", "beside.img", 4},
    {"\"LOWER.IMG\"", "lower.img", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pointer);
    const QString path = labelWithPointer(c.pointer);
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(path, "", label);
    EXPECT_EQ(import.InputFile(), folder.filePath(c.file));
    EXPECT_EQ(import.FileHeaderBytes(), c.header);
  }

  const QString path = labelWithPointer("\"GONE.IMG\"");
  ProcessImportPds import;
  Pvl label;
  expectError([&] { import.SetPdsFile(path, "", label); }, IException::IoError,
              "Unable to find input file [" + folder.filePath("GONE.IMG") + "] or [" +
                  folder.filePath("gone.img") + "]");
}


// A detached label names its data file, or the program gives it.
TEST_F(ProcessImportPdsTest, DetachedLabelImportsTheGivenDataFile) {
  const QString labelPath = labelWithPointer("(\"IMAGE.DAT\", 2)", "image.lbl");
  const QByteArray data = QByteArray(64, 'H') + words(ramp(24, 20), SignedWord, Msb);
  folder.writeFile("image.dat", data);
  const QString other = folder.writeFile("other.dat", data);

  ProcessImportPds fromLabel;
  Pvl label;
  fromLabel.SetPdsFile(labelPath, "", label);
  EXPECT_EQ(imported(fromLabel)[0], 20 * 0.5 + 10.0);

  ProcessImportPds given;
  Pvl givenLabel;
  given.SetPdsFile(labelPath, other, givenLabel);
  EXPECT_EQ(given.InputFile(), other);
  EXPECT_EQ(given.FileHeaderBytes(), 64);
}


// A label indented by hand with tabs, its data pointer and its image object
// among the lines: the label reader stopped at the first tab-led line, and
// the product was an "Unknown label type". GDAL reads the same product.
TEST_F(ProcessImportPdsTest, ALabelWithTabLedLinesImports) {
  QString text = QString(imageLabel).replace("^IMAGE = %DATA%", "\t^IMAGE = \"IMAGE.DAT\"");
  text.replace("\nOBJECT = IMAGE\n", "\n\tOBJECT = IMAGE\n")
      .replace("\nEND_OBJECT = IMAGE\n", "\n\tEND_OBJECT = IMAGE\n");
  const QString labelPath = folder.writeFile("tabbed.lbl", text.toLatin1());
  const std::vector<double> stored = ramp(24, 20);
  folder.writeFile("image.dat", words(stored, SignedWord, Msb));

  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(labelPath, "", label);
  EXPECT_EQ(import.Samples(), 4);
  EXPECT_EQ(import.Bands(), 2);
  const std::vector<double> values = imported(import);
  ASSERT_EQ(values.size(), 24u);
  EXPECT_EQ(values[0], 20 * 0.5 + 10.0);
  EXPECT_TRUE(label.hasObject("HISTORY"));

  const PeerResult gdal = runPython(
      "import sys; from osgeo import gdal; d = gdal.Open(sys.argv[1]);"
      "print(d.RasterXSize, d.RasterYSize, d.RasterCount, int(d.ReadAsArray()[0][0][0]))",
      {labelPath});
  ASSERT_TRUE(gdal.ok) << gdal.errors.constData();
  EXPECT_EQ(QString(gdal.output).trimmed(), "4 3 2 20");
}


// Real products written by Tavi's export carry their special pixels as the
// integers of the 32-bit patterns; they read back as special pixels.
TEST_F(ProcessImportPdsTest, ExportedSpecialPatternsReadBackAsSpecialPixels) {
  const char *const label = R"(PDS_VERSION_ID = PDS3
RECORD_BYTES = 64
^IMAGE = %DATA%
OBJECT = IMAGE
  LINES = 1
  LINE_SAMPLES = 6
  SAMPLE_TYPE = PC_REAL
  SAMPLE_BITS = 32
  CORE_NULL = -8388613
  CORE_LOW_REPR_SATURATION = -8388612
  CORE_LOW_INSTR_SATURATION = -8388611
  CORE_HIGH_REPR_SATURATION = -8388609
  CORE_HIGH_INSTR_SATURATION = -8388610
END_OBJECT = IMAGE
END
)";
  const std::uint32_t patterns[] = {0xff7ffffbU, 0xff7ffffcU, 0xff7ffffdU, 0xff7fffffU,
                                    0xff7ffffeU};
  QByteArray data;
  for (std::uint32_t p : patterns) data += QByteArray(reinterpret_cast<const char *>(&p), 4);
  data += storedBytes(2.5, Real, Lsb);
  const QString path = product("real.img", label, data);

  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  const std::vector<double> values = imported(import);
  const std::vector<double> expected = {Null, Lrs, Lis, Hrs, His, 2.5};
  EXPECT_EQ(values, expected);
}


// Pixel type and bits choose the stored type; other pairs are refused.
TEST_F(ProcessImportPdsTest, SampleTypeAndBitsChooseThePixelType) {
  struct Case {
    const char *type;
    int bits;
    std::vector<double> stored;
    PixelType pixel;
    ByteOrder order;
  } cases[] = {
    {"MSB_UNSIGNED_INTEGER", 16, {1, 40000}, UnsignedWord, Msb},
    {"LSB_INTEGER", 16, {-5, 300}, SignedWord, Lsb},
    {"UNSIGNED_INTEGER", 8, {3, 200}, UnsignedByte, Msb},
    {"IEEE_REAL", 64, {-1.25, 1e10}, Double, Msb},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    QString text = imageLabel;
    text.replace("SAMPLE_TYPE = MSB_INTEGER", QString("SAMPLE_TYPE = ") + c.type)
        .replace("SAMPLE_BITS = 16", "SAMPLE_BITS = " + QString::number(c.bits))
        .replace("LINES = 3", "LINES = 1").replace("LINE_SAMPLES = 4", "LINE_SAMPLES = 2")
        .replace("BANDS = 2", "BANDS = 1").replace("OFFSET = 10.0", "OFFSET = 0")
        .replace("SCALING_FACTOR = 0.5", "SCALING_FACTOR = 1");
    const QString path = product("typed.img", text, words(c.stored, c.pixel, c.order));
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(path, "", label);
    QFile::remove(out());
    EXPECT_EQ(imported(import), c.stored);
  }

  QString bad = imageLabel;
  bad.replace("SAMPLE_BITS = 16", "SAMPLE_BITS = 12");
  const QString path = product("bad.img", bad, QByteArray(48, 0));
  ProcessImportPds import;
  Pvl label;
  expectError([&] { import.SetPdsFile(path, "", label); }, IException::IoError,
              "Invalid PixelType and BitsPerPixel combination [Integer, 12]");
}


namespace {
  const char *const qubeLabel = R"(PDS_VERSION_ID = PDS3
RECORD_BYTES = 32
^QUBE = %DATA%
^IMAGE = %DATA%
OBJECT = QUBE
  AXES = 3
  AXIS_NAME = (SAMPLE, LINE, BAND)
  CORE_ITEMS = (3, 2, 2)
  CORE_ITEM_BYTES = 2
  CORE_ITEM_TYPE = LSB_INTEGER
  CORE_NULL = -9
  SUFFIX_BYTES = 4
  SUFFIX_ITEMS = (1, 2, 0)
  MISSING_CONSTANT = 5
  GROUP = BAND_BIN
    BAND_BIN_CENTER = (1.0, 2.0) <MICROMETER>
    BAND_BIN_BASE = (100.0, 200.0)
    BAND_BIN_MULTIPLIER = (1.0, 2.0)
  END_GROUP = BAND_BIN
END_OBJECT = QUBE
OBJECT = IMAGE
  LINES = 1
  LINE_SAMPLES = 1
  SAMPLE_TYPE = LSB_INTEGER
  SAMPLE_BITS = 8
END_OBJECT = IMAGE
END
)";

  //! A BSQ qube of 3 x 2 x 2 16-bit samples with a 4-byte sample suffix per
  //! line and two suffix lines of 3 items per band.
  QByteArray qubeData(const std::vector<double> &core) {
    QByteArray data;
    int i = 0;
    for (int b = 0; b < 2; b++) {
      for (int l = 0; l < 2; l++) {
        for (int s = 0; s < 3; s++) data += storedBytes(core[i++], SignedWord, Lsb);
        data += QByteArray(4, 'S');
      }
      data += QByteArray(4 + 2 * 4 * 3, 'T');
    }
    return data;
  }
}


// A qube skips its suffix planes, scales every band by its own base and
// multiplier, and never takes the image-only second-choice special values.
TEST_F(ProcessImportPdsTest, QubeSkipsSuffixesAndScalesEachBand) {
  std::vector<double> core = {1, 2, 3, 4, 5, -9, 1, 2, 3, 4, 5, 6};
  const QString path = product("qube.qub", qubeLabel, qubeData(core), 32);

  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(path, "", label, ProcessImportPds::Qube);
  EXPECT_EQ(import.DataSuffixBytes(), 4);
  EXPECT_EQ(import.DataTrailerBytes(), 4 + 4 * 2 * 3);
  const std::vector<double> expected = {101, 102, 103, 104, 105, Null,
                                        202, 204, 206, 208, 210, 212};
  EXPECT_EQ(imported(import), expected);

  // The same label with ^IMAGE is an image when images are accepted.
  ProcessImportPds asImage;
  Pvl asImageLabel;
  asImage.SetPdsFile(path, "", asImageLabel, ProcessImportPds::PdsFileType(ProcessImportPds::Image |
                                                                    ProcessImportPds::Qube));
  EXPECT_EQ(asImage.Samples(), 1);

  ProcessImportPds none;
  Pvl noLabel;
  expectError([&] { none.SetPdsFile(path, "", noLabel, ProcessImportPds::SpectralQube); },
              IException::IoError, "Unknown label type in [" + path + "]");
}


// The axis order of a spectral qube chooses the layout; an unknown axis is refused.
TEST_F(ProcessImportPdsTest, SpectralQubeAxisOrderChoosesTheLayout) {
  struct Case {
    const char *axes;
    ProcessImport::Interleave layout;
  } cases[] = {
    {"(SAMPLE, LINE, BAND)", ProcessImport::BSQ},
    {"(SAMPLE, BAND, LINE)", ProcessImport::BIL},
    {"(BAND, SAMPLE, LINE)", ProcessImport::BIP},
  };
  QString text = qubeLabel;
  text.replace("^QUBE", "^SPECTRAL_QUBE").replace("OBJECT = QUBE", "OBJECT = SPECTRAL_QUBE")
      .replace("  SUFFIX_ITEMS = (1, 2, 0)\n", "");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.axes);
    QString label = text;
    label.replace("(SAMPLE, LINE, BAND)", c.axes);
    const QString path = product("spectral.qub", label, QByteArray(24, 0), 32);
    ProcessImportPds import;
    Pvl pvl;
    import.SetPdsFile(path, "", pvl, ProcessImportPds::SpectralQube);
    EXPECT_EQ(import.Organization(), c.layout);
    EXPECT_EQ(import.DataSuffixBytes(), 0);
  }
  QString unknown = text;
  unknown.replace("(SAMPLE, LINE, BAND)", "(SAMPLE, LINE, TIME)");
  const QString path = product("spectral.qub", unknown, QByteArray(24, 0), 32);
  ProcessImportPds import;
  Pvl pvl;
  expectError([&] { import.SetPdsFile(path, "", pvl, ProcessImportPds::SpectralQube); },
              IException::UserError, "Unknown file axis name [TIME]");
}


// Each of the four M3 files is read through its own table; their line
// prefix is the header before the samples.
TEST_F(ProcessImportPdsTest, M3FilesTakeTheirPrefixAsHeader) {
  const QString label = R"(PDS_VERSION_ID = PDS3
OBJECT = KIND_FILE
  RECORD_BYTES = 16
  ^KIND_IMAGE = "M3.IMG"
  OBJECT = KIND_IMAGE
    LINES = 2
    LINE_SAMPLES = 2
    BANDS = 1
    SAMPLE_TYPE = PC_REAL
    SAMPLE_BITS = 32
    LINE_PREFIX_BYTES = 12
    BAND_STORAGE_TYPE = BAND_SEQUENTIAL
  END_OBJECT = KIND_IMAGE
END_OBJECT = KIND_FILE
END
)";
  folder.writeFile("m3.img", QByteArray(12, 'H') + words({1.5, 2.5, 3.5, 4.5}, Real, Lsb));
  for (const char *kind : {"L0", "RDN", "LOC", "OBS"}) {
    SCOPED_TRACE(kind);
    const QString path = folder.writeFile("m3.lbl", QString(label).replace("KIND", kind).toLatin1());
    ProcessImportPds import;
    Pvl pvl;
    import.SetPdsFile(path, "", pvl);
    EXPECT_EQ(import.DataHeaderBytes(), 12);
    EXPECT_EQ(import.DataPrefixBytes(), 0);
    EXPECT_EQ(imported(import), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
  }

  InspectedImport wrongKind;
  expectError([&] { wrongKind.ProcessPdsM3Label("", ProcessImportPds::Qube); },
              IException::ProgrammerError,
              "ProcessImportPds::ProcessPdsM3Label can only be called with file type of L0, "
              "Rdn, Loc or Obs.");
}


// A VAX qube is converted only when both its items and its band suffixes are typed.
TEST_F(ProcessImportPdsTest, VaxConversionNeedsBothItemTypes) {
  const char *const label = R"(PDS_VERSION_ID = PDS3
RECORD_BYTES = 32
^QUBE = %DATA%
OBJECT = QUBE
  AXIS_NAME = (SAMPLE, LINE, BAND)
  CORE_ITEMS = (1, 1, 1)
  CORE_ITEM_BYTES = 4
  CORE_ITEM_TYPE = VAX_REAL
%SUFFIX%END_OBJECT = QUBE
END
)";
  // 2.5 in VAX F-floating: the IEEE bits of 10.0 with their 16-bit words exchanged.
  const QByteArray vax("\x20\x41\x00\x00", 4);
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    QString text = label;
    text.replace("%SUFFIX%", typed ? "  BAND_SUFFIX_ITEM_TYPE = VAX_REAL\n" : "");
    const QString path = product("vax.qub", text, vax, 32);
    ProcessImportPds import;
    Pvl pvl;
    import.SetPdsFile(path, "", pvl);
    const double value = imported(import)[0];
    if (typed) EXPECT_EQ(value, 2.5);
    else EXPECT_LT(std::abs(value), 1e-30);
  }
}


// A label handed in that held another product is replaced, not added to.
TEST_F(ProcessImportPdsTest, ReusedLabelHoldsOnlyTheNewProduct) {
  const QString image = product("image.img", imageLabel, words(ramp(24), SignedWord, Msb));
  QString qubeText = qubeLabel;
  qubeText.replace("^IMAGE = %DATA%\n", "");
  std::vector<double> core(12, 1.0);
  const QString qube = product("qube.qub", qubeText, qubeData(core), 32);
  Pvl label;
  ProcessImportPds first;
  first.SetPdsFile(image, "", label);
  ProcessImportPds second;
  second.SetPdsFile(qube, "", label);
  EXPECT_EQ(second.Samples(), 3);
  EXPECT_FALSE(label.hasObject("HISTORY"));
}


// Pointers that give no place, and offsets past what an importer can seek, are refused.
TEST_F(ProcessImportPdsTest, UnusablePointersAreRefused) {
  struct Case {
    const char *pointer;
    IException::ErrorType type;
    QString message;
  } cases[] = {
    {"(\"A.IMG\", 2, 3)", IException::UnclassifiedError,
     "Improperly formatted data file pointer keyword ^IMAGE or ^QUBE, in [%1], must contain "
     "filename  or offset or both"},
    {"40000000", IException::IoError,
     "The file header of [%1] is too large, [2559999936] bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pointer);
    const QString path = labelWithPointer(c.pointer);
    ProcessImportPds import;
    Pvl label;
    expectError([&] { import.SetPdsFile(path, "", label); }, c.type, c.message.arg(path));
  }
}


// An image without the first-choice special keywords takes the second choice.
TEST_F(ProcessImportPdsTest, ImageTakesSecondChoiceSpecialValues) {
  QString text = imageLabel;
  text.replace("CORE_NULL = 7", "MISSING_CONSTANT = 7\n  HIGH_REPR_SATURATION = 8");
  std::vector<double> stored = ramp(24, 100);
  stored[0] = 7;
  stored[1] = 8;
  const QString path = product("image.img", text, words(stored, SignedWord, Msb));
  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(path, "", label);
  const std::vector<double> values = imported(import);
  EXPECT_EQ(values[0], Null);
  EXPECT_EQ(values[1], Hrs);
  EXPECT_EQ(values[2], 102 * 0.5 + 10.0);
}


// A JPEG 2000 product names its coded file, found beside the label in lower
// case, and imports with the JPEG 2000 layout whatever its storage keyword says.
TEST_F(ProcessImportPdsTest, Jp2ProductDecodesItsCodedFile) {
  {
    JP2Encoder encoder(folder.filePath("coded.jp2"), 4, 2, 1, UnsignedByte);
    encoder.OpenFile();
    unsigned char line1[] = {1, 2, 3, 4}, line2[] = {50, 60, 70, 80};
    unsigned char *rows[] = {line1};
    encoder.Write(rows);
    rows[0] = line2;
    encoder.Write(rows);
  }
  const char *const label = R"(PDS_VERSION_ID = PDS3
OBJECT = COMPRESSED_FILE
  FILE_NAME = "CODED.JP2"
  RECORD_TYPE = UNDEFINED
  ENCODING_TYPE = JP2
END_OBJECT = COMPRESSED_FILE
OBJECT = UNCOMPRESSED_FILE
  FILE_NAME = "CODED.IMG"
  RECORD_BYTES = 4
  ^IMAGE = "CODED.IMG"
  OBJECT = IMAGE
    LINES = 2
    LINE_SAMPLES = 4
    SAMPLE_TYPE = MSB_UNSIGNED_INTEGER
    SAMPLE_BITS = 8
    BAND_STORAGE_TYPE = BAND_SEQUENTIAL
  END_OBJECT = IMAGE
END_OBJECT = UNCOMPRESSED_FILE
END
)";
  const QString path = folder.writeFile("coded.lbl", label);
  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  EXPECT_EQ(import.Organization(), ProcessImport::JP2);
  EXPECT_EQ(imported(import), (std::vector<double>{1, 2, 3, 4, 50, 60, 70, 80}));

  QString lower = label;
  lower.replace("ENCODING_TYPE = JP2", "ENCODING_TYPE = jp2");
  const QString refused = folder.writeFile("lower.lbl", lower.toLatin1());
  ProcessImportPds other;
  Pvl otherLabel;
  expectError([&] { other.SetPdsFile(refused, "", otherLabel); }, IException::IoError,
              "Unsupported encoding type in [" + refused + "]");
}


// An old-format cube is known by its SFDU keyword, read as a qube, and its
// labels translated into BandBin and Instrument groups.
TEST_F(ProcessImportPdsTest, OldFormatCubeImportsWithItsInstrumentGroup) {
  const char *const label = R"(CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL
RECORD_TYPE = FIXED_LENGTH
RECORD_BYTES = 32
^QUBE = %DATA%
OBJECT = QUBE
  AXES = 3
  AXIS_NAME = (SAMPLE, LINE, BAND)
  CORE_ITEMS = (2, 1, 1)
  CORE_ITEM_BYTES = 4
  CORE_ITEM_TYPE = PC_REAL
  SUFFIX_ITEMS = (0, 0, 0)
  GROUP = TAVI_INSTRUMENT
    SPACECRAFT_NAME = VOYAGER_2
    INSTRUMENT_ID = NARROW_ANGLE_CAMERA
    START_TIME = 1989-08-24T12:00:00.000zZ
  END_GROUP = TAVI_INSTRUMENT
  GROUP = BAND_BIN
    BAND_BIN_CENTER = 0.48 <MICROMETER>
  END_GROUP = BAND_BIN
END_OBJECT = QUBE
END
)";
  const QString path = product("old.cub", label, words({0.25, 0.5}, Real, Lsb), 32);
  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  EXPECT_TRUE(import.IsTavi2());
  Pvl groups;
  import.TranslateTavi2Labels(groups);
  const PvlGroup &instrument = groups.findGroup("Instrument");
  EXPECT_EQ(instrument["SpacecraftName"][0], "VOYAGER_2");
  // Only the last zone letter goes.
  EXPECT_EQ(instrument["StartTime"][0], "1989-08-24T12:00:00.000z");
  EXPECT_EQ(groups.findGroup("BandBin")["Center"][0], "0.48");
  EXPECT_EQ(groups.findGroup("BandBin")["Center"].unit(), "MICROMETER");
  EXPECT_EQ(imported(import), (std::vector<double>{0.25, 0.5}));
}


// The archive and band-bin tables fill their groups from a PDS label.
TEST_F(ProcessImportPdsTest, PdsLabelsTranslateIntoArchiveAndBandBin) {
  QString text = imageLabel;
  text.replace("RECORD_TYPE = FIXED_LENGTH",
               "RECORD_TYPE = FIXED_LENGTH\nDATA_SET_ID = \"MRO-M-HIRISE-2-EDR-V1.0\"\n"
               "PRODUCT_ID = \"PSP_001\"");
  const QString path = product("image.img", text, words(ramp(24), SignedWord, Msb));
  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  Pvl groups;
  import.TranslatePdsLabels(groups);
  EXPECT_EQ(groups.findGroup("Archive")["DataSetId"][0], "MRO-M-HIRISE-2-EDR-V1.0");
  EXPECT_EQ(groups.findGroup("Archive")["ProductId"][0], "PSP_001");
  EXPECT_FALSE(groups.findGroup("Archive").hasKeyword("ProducerId"));
  EXPECT_EQ(groups.findGroup("BandBin")["FilterName"][0], "RED");
}


namespace {
  struct Delivered {
    static std::vector<double> values;
    static void take(Buffer &buffer) {
      values.insert(values.end(), buffer.DoubleData(), buffer.DoubleData() + buffer.size());
    }
  };
  std::vector<double> Delivered::values;
}


// Tables named by the program go into the cube with the pixels, and only then.
TEST_F(ProcessImportPdsTest, ImportedTablesReachTheCubeWithThePixels) {
  QString text = imageLabel;
  text.replace("^IMAGE = %DATA%", "^IMAGE = %DATA%\n^TIMES_TABLE = \"TIMES.TAB\"");
  text.replace("END\n", R"(OBJECT = TIMES_TABLE
  INTERCHANGE_FORMAT = ASCII
  ROWS = 2
  COLUMNS = 1
  ROW_BYTES = 6
  OBJECT = COLUMN
    NAME = ET
    DATA_TYPE = ASCII_REAL
    START_BYTE = 1
    BYTES = 5
  END_OBJECT = COLUMN
END_OBJECT = TIMES_TABLE
END
)");
  folder.writeFile("times.tab", "1.25\n2.5\n");
  const QString path = product("image.img", text, words(ramp(24), SignedWord, Msb));

  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  Table &table = import.ImportTable("TIMES_TABLE");
  EXPECT_EQ(table.Name(), "Times");
  imported(import);
  Cube cube;
  cube.open(out());
  Table stored("Times");
  cube.read(stored);
  ASSERT_EQ(stored.Records(), 2);
  EXPECT_EQ(double(stored[1]["Et"]), 2.5);

  ProcessImportPds streamed;
  Pvl streamedLabel;
  streamed.SetPdsFile(path, "", streamedLabel);
  streamed.ImportTable("TIMES_TABLE");
  Delivered::values.clear();
  streamed.StartProcess(Delivered::take);
  EXPECT_EQ(Delivered::values.size(), 24u);
  streamed.EndProcess();
}


// A mission's index table beside its image: a CHARACTER column filled
// with a Latin-1 degree sign reaches the cube with its letter, its field a
// byte wider than the column; the other columns as the label gives them.
TEST_F(ProcessImportPdsTest, ATableWithALatin1CellImportsWithItsLetter) {
  QString text = imageLabel;
  text.replace("^IMAGE = %DATA%", "^IMAGE = %DATA%\n^INDEX_TABLE = (\"INDEX.TAB\", 1)");
  text.replace("END\n", R"label(OBJECT = INDEX_TABLE
  INTERCHANGE_FORMAT = ASCII
  ROWS = 2
  COLUMNS = 3
  ROW_BYTES = 28
  DESCRIPTION = "Filter and exposure of each frame."
  OBJECT = COLUMN
    NAME = START_TIME
    DATA_TYPE = TIME
    START_BYTE = 2
    BYTES = 10
  END_OBJECT = COLUMN
  OBJECT = COLUMN
    NAME = FILTER_NAME
    DATA_TYPE = CHARACTER
    START_BYTE = 16
    BYTES = 5
  END_OBJECT = COLUMN
  OBJECT = COLUMN
    NAME = "EXPOSURE (MS)"
    DATA_TYPE = ASCII_REAL
    START_BYTE = 24
    BYTES = 3
  END_OBJECT = COLUMN
END_OBJECT = INDEX_TABLE
END
)label");
  folder.writeFile("index.tab", "\"2010-01-01\", \"R\xb0" "DXY\", 1.5\r\n"
                                "\"2010-01-02\", \"CLEAR\", 2.0\r\n");
  const QString path = product("image.img", text, words(ramp(24), SignedWord, Msb));

  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  import.ImportTable("INDEX_TABLE");
  imported(import);
  Cube cube;
  cube.open(out());
  Table stored("Index");
  cube.read(stored);
  ASSERT_EQ(stored.Records(), 2);
  EXPECT_EQ(QString(stored[0]["FilterName"]), QString::fromUtf8("R\xc2\xb0" "DXY"));
  EXPECT_EQ(stored[0]["FilterName"].size(), 6);
  EXPECT_EQ(QString(stored[1]["FilterName"]), "CLEAR ");
  EXPECT_EQ(QString(stored[1]["StartTime"]), "2010-01-02");
  EXPECT_EQ(stored[1]["StartTime"].size(), 10);
  EXPECT_EQ(double(stored[1]["ExposureMs"]), 2.0);
}


// A long label of the kind missions write, many objects and groups before
// the image, keyword comments, units and sequences continued over lines,
// imports like a short one; a file without a label is refused.
TEST_F(ProcessImportPdsTest, LongMissionLabelImports) {
  QString objects;
  for (int i = 0; i < 40; i++) {
    objects += QString("OBJECT = INSTRUMENT_STATE_%1 /* state %1 */\n"
                       "  GROUP = TEMPERATURES\n"
                       "    FOCAL_PLANE_TEMPERATURE = (%1.5 <DEGC>, %1.75 <DEGC>,\n"
                       "                               %1.0 <DEGC>)\n"
                       "  END_GROUP = TEMPERATURES\n"
                       "  DESCRIPTION = \"A text that goes on\n    over a second line.\"\n"
                       "END_OBJECT = INSTRUMENT_STATE_%1\n").arg(i);
  }
  QString text = imageLabel;
  text.replace("\nOBJECT = IMAGE_INDEX", "\n" + objects + "OBJECT = IMAGE_INDEX");
  const QString path = product("long.img", text, words(ramp(24, 2), SignedWord, Msb));
  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(path, "", label);
  EXPECT_EQ(label.objects(), 43);
  EXPECT_EQ(imported(import)[23], 25 * 0.5 + 10.0);

  const QString junk = folder.writeFile("junk.img", QByteArray("\x01\x02 = = (\n", 9));
  ProcessImportPds refused;
  Pvl junkLabel;
  const QString error = raisedError([&] { refused.SetPdsFile(junk, "", junkLabel); });
  EXPECT_TRUE(error.contains("This image does not contain a pds label.")) << error.toStdString();
}


// A product whose data file is shorter than its label says is refused when
// the label is read, before any cube is made the size the label claims; one
// that fails while its pixels are read takes the cube it was filling with it.
TEST_F(ProcessImportPdsTest, ShortDataIsRefusedAndAFailedImportLeavesNoCube) {
  std::vector<double> stored = ramp(24, 100);
  const QByteArray data = words(stored, SignedWord, Msb);
  const QString path = product("short.img", imageLabel, data.left(data.size() - 1));
  ProcessImportPds refused;
  Pvl label;
  try {
    refused.SetPdsFile(path, "", label);
    ADD_FAILURE() << "the short product was accepted";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::IoError);
    EXPECT_TRUE(e.toString(false).contains("The file [" + path + "] holds ["))
        << e.toString(false).toStdString();
  }

  const QString whole = product("whole.img", imageLabel, data);
  ProcessImportPds import;
  import.SetPdsFile(whole, "", label);
  CubeAttributeOutput att = realCubeAttribute();
  import.SetOutputCube(out(), att);
  QFile::resize(whole, QFileInfo(whole).size() - 10);
  EXPECT_THROW(import.StartProcess(), IException);
  EXPECT_FALSE(QFile::exists(out()));
}


// An output cube that is the product itself, by any spelling, is refused
// before it is created, and the product keeps every byte.
TEST_F(ProcessImportPdsTest, AnOutputOverTheProductIsRefused) {
  const QString path = product("in.cub", imageLabel, words(ramp(24, 100), SignedWord, Msb));
  ASSERT_TRUE(QFile::link(path, folder.filePath("link.cub")));
  const QByteArray before = contentsOf(path);
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  for (const QString &output : {path, QString("./in.cub"), QString("link.cub")}) {
    SCOPED_TRACE(output.toStdString());
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(path, "", label);
    CubeAttributeOutput att = realCubeAttribute();
    const QString error = raisedError([&] { import.SetOutputCube(output, att); });
    EXPECT_TRUE(error.contains("] is the input file [" + path + "]")) << error.toStdString();
  }
  // A detached label is an input as well.
  const QString detached = labelWithPointer("(\"DATA.IMG\", 1)", "labels.cub");
  folder.writeFile("DATA.IMG", words(ramp(24, 100), SignedWord, Msb));
  ProcessImportPds import;
  Pvl label;
  import.SetPdsFile(detached, "", label);
  CubeAttributeOutput att = realCubeAttribute();
  EXPECT_TRUE(raisedError([&] { import.SetOutputCube("labels.cub", att); })
                  .contains("] is the input file [" + detached + "]"));
  EXPECT_EQ(contentsOf(path), before);
}


// Keywords whose values cannot place or size the image are refused naming
// the keyword and the label, not with a bare conversion or header error.
TEST_F(ProcessImportPdsTest, UnusableCountsNameTheirKeywordAndFile) {
  struct Case {
    const char *name;
    QString from;
    QString to;
    QString message;
  } cases[] = {
    {"record bytes 0", "RECORD_BYTES = 64", "RECORD_BYTES = 0",
     "The data pointer [^IMAGE] of [%1] counts records, but the record length [RECORD_BYTES] "
     "is [0]"},
    {"image 0", "^IMAGE = %DATA%", "^IMAGE = 0",
     "The data pointer [^IMAGE] of [%1] gives the offset [0]; offsets count from 1"},
    {"bands", "BANDS = 2", "BANDS = 2147483648",
     "The keyword [BANDS] of [%1] has the value [2147483648], which is not a whole number that "
     "can be imported"},
    {"offset nan", "OFFSET = 10.0", "OFFSET = NaN",
     "The keyword [OFFSET] of [%1] has the value [NaN], which is not a finite number that can "
     "be imported"},
    {"scaling inf", "SCALING_FACTOR = 0.5", "SCALING_FACTOR = 1E400",
     "The keyword [SCALING_FACTOR] of [%1] has the value [1E400], which is not a finite number "
     "that can be imported"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString text = imageLabel;
    text.replace(c.from, c.to);
    const QString path = product(QString(c.name).replace(' ', '_') + ".img", text,
                                 words(ramp(24, 100), SignedWord, Msb));
    ProcessImportPds import;
    Pvl label;
    const QString error = raisedError([&] { import.SetPdsFile(path, "", label); });
    EXPECT_TRUE(error.startsWith("**USER ERROR** " + c.message.arg(path)))
        << error.toStdString();
  }
}


// A FIFO named as the label or as the data file is refused before it is
// opened: opening one would wait for a writer for ever.
TEST_F(ProcessImportPdsTest, FifosAreRefusedWithoutBlocking) {
  const QString fifo = folder.filePath("fifo.img");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  ProcessImportPds import;
  Pvl label;
  EXPECT_TRUE(raisedError([&] { import.SetPdsFile(fifo, "", label); })
                  .contains("is not a regular file"));
  const QString detached = labelWithPointer("(\"fifo.img\", 1)");
  ProcessImportPds data;
  EXPECT_TRUE(raisedError([&] { data.SetPdsFile(detached, "", label); })
                  .contains("The input file [" + fifo + "] is not a regular file"));
}
