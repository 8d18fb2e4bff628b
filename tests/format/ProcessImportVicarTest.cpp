#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <QFile>
#include <QStringList>

#include "Buffer.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "PeerTool.h"
#include "ProcessImportVicar.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * GDAL writes a VICAR file of each pixel format it shares with the
   * importer, and reads every VICAR file of the folder (those the tests
   * made by hand too) into "<file>.f64": its values as little-endian
   * doubles, band after band.
   */
  const char *const gdalFixtures = R"(
import sys, glob, numpy as np
from osgeo import gdal
gdal.UseExceptions()
folder = sys.argv[1]
values = (np.arange(2 * 3 * 5).reshape(2, 3, 5) * 7.25 - 40)
for name, kind in (('byte', gdal.GDT_Byte), ('half', gdal.GDT_Int16), ('real', gdal.GDT_Float32)):
    ds = gdal.GetDriverByName('VICAR').Create(folder + '/gdal_' + name + '.vic', 5, 3, 2, kind)
    for b in range(2):
        data = values[b] if kind == gdal.GDT_Float32 else np.abs(values[b]) * (1 if kind == gdal.GDT_Byte else -90)
        ds.GetRasterBand(b + 1).WriteArray(data)
    ds = None
for path in glob.glob(folder + '/*.vic'):
    ds = gdal.Open(path)
    ds.ReadAsArray().astype('<f8').tofile(path + '.f64')
)";

  //! A VICAR file made here: its label items, binary label records, image records and EOL label.
  struct VicarFixture {
    QString format = "HALF";
    QString org = "BSQ";
    QString intfmt = "LOW";
    int samples = 5, lines = 3, bands = 2, binaryRecords = 0, prefix = 0, labelBytes = 512;
    QStringList extraItems;
    QStringList endItems;
    char padding = '\0';
    //! Reals stored as a VAX host stores them: REALFMT='VAX', or no REALFMT at all.
    bool vaxReals = false;

    //! The four stored bytes of a VAX F-floating value: the IEEE bits with the
    //! exponent two higher, in the VAX order of their 16-bit halves.
    static QByteArray vaxBytes(float value) {
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      if (value != 0.0f) bits += 2u << 23;
      const unsigned char order[4] = {2, 3, 0, 1};
      QByteArray bytes(4, '\0');
      for (int i = 0; i < 4; i++) bytes[order[i]] = char((bits >> (8 * i)) & 0xFF);
      return bytes;
    }

    int pixelBytes() const {
      return format == "BYTE" ? 1 : format == "HALF" ? 2 : 4;
    }
    int recordBytes() const {
      return org == "BIP" ? bands * pixelBytes() : prefix + samples * pixelBytes();
    }
    //! The value of a pixel, 1-based; distinct in every sample, line and band.
    static int value(int s, int l, int b) {
      return s + 10 * l + 100 * b;
    }

    QByteArray pixel(int s, int l, int b) const {
      const int v = value(s, l, b);
      QByteArray bytes(pixelBytes(), '\0');
      if (format == "BYTE") {
        bytes[0] = char(v);
      }
      else if (format == "HALF") {
        const qint16 word = qint16(-v);
        std::memcpy(bytes.data(), &word, 2);
      }
      else {
        const float real = float(v) / 4;
        std::memcpy(bytes.data(), &real, 4);
      }
      if (intfmt == "HIGH" && !(format == "REAL" && vaxReals)) {
        std::reverse(bytes.begin(), bytes.end());
      }
      if (format == "REAL" && vaxReals) bytes = vaxBytes(float(v) / 4);
      return bytes;
    }

    QByteArray labelText(const QStringList &items, int size) const {
      return items.join(' ').toLatin1().leftJustified(size, padding);
    }

    QByteArray bytes() const {
      QStringList items{"LBLSIZE=" + QString::number(labelBytes), "FORMAT='" + format + "'",
                        "TYPE='IMAGE'", "ORG='" + org + "'", "NL=" + QString::number(lines),
                        "NS=" + QString::number(samples), "NB=" + QString::number(bands),
                        "NBB=" + QString::number(prefix), "NLB=" + QString::number(binaryRecords),
                        "RECSIZE=" + QString::number(recordBytes()),
                        "EOL=" + QString(endItems.isEmpty() ? "0" : "1")};
      // An empty INTFMT stands for a label written before the item existed.
      if (!intfmt.isEmpty()) items.insert(items.size() - 1, "INTFMT='" + intfmt + "'");
      QByteArray file = labelText(items + extraItems, labelBytes);
      file += QByteArray(binaryRecords * recordBytes(), 'B');
      if (org == "BIP") {
        for (int l = 1; l <= lines; l++)
          for (int s = 1; s <= samples; s++)
            for (int b = 1; b <= bands; b++) file += pixel(s, l, b);
      }
      else {
        for (int outer = 1; outer <= (org == "BSQ" ? bands : lines); outer++) {
          for (int inner = 1; inner <= (org == "BSQ" ? lines : bands); inner++) {
            file += QByteArray(prefix, 'P');
            for (int s = 1; s <= samples; s++) {
              file += org == "BSQ" ? pixel(s, inner, outer) : pixel(s, outer, inner);
            }
          }
        }
      }
      if (!endItems.isEmpty()) {
        file += labelText(QStringList{"LBLSIZE=128"} + endItems, 128);
      }
      return file;
    }

    //! The values the importer should deliver, band after band.
    std::vector<double> values() const {
      std::vector<double> result;
      for (int b = 1; b <= bands; b++)
        for (int l = 1; l <= lines; l++)
          for (int s = 1; s <= samples; s++) {
            const int v = value(s, l, b);
            result.push_back(format == "BYTE" ? v : format == "HALF" ? -v : v / 4.0);
          }
      return result;
    }
  };

  //! The delivered lines by band and line, so that every layout reads band after band.
  std::map<std::pair<int, int>, std::vector<double>> delivered;
  void record(Buffer &buffer) {
    delivered[{buffer.Band(), buffer.Line()}].assign(
        buffer.DoubleData(), buffer.DoubleData() + buffer.SampleDimension());
  }

  std::vector<double> deliveredValues() {
    std::vector<double> values;
    for (const auto &line : delivered) values.insert(values.end(), line.second.begin(), line.second.end());
    return values;
  }

  //! The hand-made files GDAL reads too: binary label records in every layout.
  std::vector<std::pair<QString, VicarFixture>> handMadeFiles() {
    std::vector<std::pair<QString, VicarFixture>> files;
    for (const QString org : {"BSQ", "BIL", "BIP"}) {
      VicarFixture vicar;
      vicar.org = org;
      vicar.binaryRecords = 2;
      // GDAL reads a BIL file's binary prefix once per line of all bands,
      // not once per record; only band-sequential files carry one here.
      vicar.prefix = org == "BSQ" ? 3 : 0;
      vicar.intfmt = org == "BIL" ? "HIGH" : "LOW";
      vicar.endItems = QStringList{"TYPE='LATE'", "TASK='END LABEL'"};
      files.push_back({"binary_" + org.toLower(), vicar});
    }
    return files;
  }

  class ProcessImportVicarTest : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        peerFolder.reset(new TemporaryFolder);
        for (const auto &file : handMadeFiles()) {
          peerFolder->writeFile(file.first + ".vic", file.second.bytes());
        }
        const PeerResult result = runPython(gdalFixtures, {peerFolder->path()});
        ASSERT_TRUE(result.ok) << result.errors.toStdString();
      }

      static void TearDownTestSuite() {
        peerFolder.reset();
      }

      static std::vector<double> imported(const QString &path, Pvl &label) {
        ProcessImportVicar import;
        import.SetVicarFile(path, label);
        delivered.clear();
        import.StartProcess(record);
        return deliveredValues();
      }

      static std::unique_ptr<TemporaryFolder> peerFolder;
      TemporaryFolder folder;
  };

  std::unique_ptr<TemporaryFolder> ProcessImportVicarTest::peerFolder;
}


TEST_F(ProcessImportVicarTest, FilesGdalWroteImportToTheValuesItReads) {
  for (const QString name : {"byte", "half", "real"}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = peerFolder->filePath("gdal_" + name + ".vic");
    Pvl label;
    EXPECT_EQ(imported(path, label), peerDoubles(path + ".f64"));
    EXPECT_EQ(label.findKeyword("FORMAT")[0], name.toUpper());
    EXPECT_EQ(label.findKeyword("NS")[0], "5");
  }
}


// Binary label records come once, after the text label, in every layout;
// the EOL label lies after the image records, whose count follows the
// layout. GDAL reads the same files to the same values.
TEST_F(ProcessImportVicarTest, BinaryLabelRecordsAndTheEndLabelInEveryLayout) {
  for (const auto &file : handMadeFiles()) {
    SCOPED_TRACE(file.first.toStdString());
    const QString path = peerFolder->filePath(file.first + ".vic");
    Pvl label;
    const std::vector<double> values = imported(path, label);
    EXPECT_EQ(values, file.second.values());
    EXPECT_EQ(values, peerDoubles(path + ".f64"));

    ProcessImportVicar import;
    import.SetVicarFile(path, label);
    EXPECT_EQ(import.FileHeaderBytes(), 512 + 2 * file.second.recordBytes());
    EXPECT_EQ(import.DataHeaderBytes(), 0);
    // The EOL label's keywords follow the first label's; its TYPE comes second.
    EXPECT_EQ(label.findKeyword("TYPE")[0], "IMAGE");
    EXPECT_EQ(label.findKeyword("TASK")[0], "END LABEL");
    EXPECT_EQ(label[label.keywords() - 2].name(), "TYPE");
    EXPECT_EQ(label[label.keywords() - 2][0], "LATE");
  }
}


TEST_F(ProcessImportVicarTest, LabelDescribesTheRawImage) {
  VicarFixture vicar;
  vicar.format = "REAL";
  vicar.intfmt = "HIGH";
  vicar.labelBytes = 1024;
  vicar.binaryRecords = 2;
  vicar.lines = 5;
  vicar.samples = 8;
  vicar.bands = 1;
  vicar.padding = ' ';
  vicar.extraItems = QStringList{"TASK='A TASK  WITH BLANKS'", "COMMENT=\"double quoted text\"",
                                 "REALFMT='IEEE'"};
  const QString path = folder.writeFile("real.vic", vicar.bytes());
  ProcessImportVicar import;
  Pvl label;
  label.addKeyword(PvlKeyword("Gone", "1"));
  import.SetVicarFile(path, label);
  EXPECT_FALSE(label.hasKeyword("Gone"));
  EXPECT_EQ(import.FileHeaderBytes(), 1024 + 2 * 32);
  EXPECT_EQ(import.DataPrefixBytes(), 0);
  EXPECT_EQ(import.Samples(), 8);
  EXPECT_EQ(import.Lines(), 5);
  EXPECT_EQ(import.Bands(), 1);
  EXPECT_EQ(import.Organization(), ProcessImport::BSQ);
  EXPECT_EQ(label.findKeyword("TASK")[0], "A TASK  WITH BLANKS");
  EXPECT_EQ(label.findKeyword("COMMENT")[0], "double quoted text");
  delivered.clear();
  import.StartProcess(record);
  EXPECT_EQ(deliveredValues(), vicar.values());
  EXPECT_EQ(import.InputFile(), path);
}


// Reals follow REALFMT where the label gives one: a VAX host's reals convert.
TEST_F(ProcessImportVicarTest, RealsFollowTheirOwnFormat) {
  VicarFixture vicar;
  vicar.format = "REAL";
  vicar.samples = 1;
  vicar.lines = 1;
  vicar.bands = 1;
  vicar.extraItems = QStringList{"REALFMT='VAX'"};
  QByteArray bytes = vicar.bytes();
  bytes.replace(512, 4, QByteArray("\x80\x40\x00\x00", 4));
  Pvl label;
  EXPECT_EQ(imported(folder.writeFile("vax.vic", bytes), label), (std::vector<double>{1.0}));

  vicar.extraItems = QStringList{"REALFMT='IEEE'"};
  vicar.intfmt = "LOW";
  bytes = vicar.bytes();
  bytes.replace(512, 4, QByteArray("\x3F\x80\x00\x00", 4));
  EXPECT_EQ(imported(folder.writeFile("ieee.vic", bytes), label), (std::vector<double>{1.0}));
}


TEST_F(ProcessImportVicarTest, FilesTheImporterRefuses) {
  struct Case {
    const char *name;
    QByteArray file;
    IException::ErrorType type;
    QString message;   // %1 the file
  };
  VicarFixture full;
  full.format = "FULL";
  VicarFixture doub;
  doub.format = "DOUB";
  VicarFixture org;
  org.org = "XYZ";
  VicarFixture prefixedPixels;
  prefixedPixels.org = "BIP";
  prefixedPixels.prefix = 2;
  QByteArray tooBig = VicarFixture().bytes();
  tooBig.replace(0, 11, "LBLSIZE=999");
  QByteArray lines = VicarFixture().bytes();
  lines.replace(lines.indexOf("NL=3"), 4, "NL=9");
  // The generic message comes first, what the import could not take under it.
  const QString generic = "Input file [%1] does not appear to be a vicar file";
  const QString item = "%3\n**USER ERROR** The vicar label item [%1] has the value [%2], which "
                       "cannot be imported.";
  const QString chained = "**USER ERROR** " + generic + ".";
  const Case cases[] = {
    {"full", full.bytes(), IException::UserError, item.arg("FORMAT", "FULL", chained)},
    {"doub", doub.bytes(), IException::UserError, item.arg("FORMAT", "DOUB", chained)},
    {"org", org.bytes(), IException::UserError, item.arg("ORG", "XYZ", chained)},
    {"pixel prefix", prefixedPixels.bytes(), IException::UserError,
     item.arg("NBB", "2", chained)},
    {"no label", QByteArray(2000, 'x'), IException::UserError,
     chained + "\n**ERROR** Failed to convert string [" + QString(1023, 'x') +
         "] to a big integer."},
    // Sizes the file cannot hold are said before anything is read.
    {"label too big", tooBig, IException::IoError,
     "The vicar label at byte [0] claims [999] bytes, but the file holds [572]"},
    {"lines too many", lines, IException::IoError,
     "The image of vicar file [%1] and its label need more than the [572] bytes the file holds"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.writeFile(QString(c.name).replace(' ', '_') + ".vic", c.file);
    Pvl label;
    ProcessImportVicar import;
    const QString message = c.message.contains("%1") ? c.message.arg(path) : c.message;
    if (message.startsWith("**")) {
      expectFailure([&] { import.SetVicarFile(path, label); }, c.type, message);
    }
    else {
      expectError([&] { import.SetVicarFile(path, label); }, c.type, message);
    }
  }
  Pvl label;
  ProcessImportVicar import;
  expectError([&] { import.SetVicarFile(folder.filePath("none.vic"), label); },
              IException::UserError, "Cannot open vicar file [" + folder.filePath("none.vic") + "]");
}


// A record is a line of one band, so a band-interleaved-by-line file has
// its binary prefix before every band's line, and padding after it.
TEST_F(ProcessImportVicarTest, BinaryPrefixesLieBeforeEveryRecord) {
  VicarFixture vicar;
  vicar.org = "BIL";
  vicar.prefix = 3;
  vicar.binaryRecords = 1;
  Pvl label;
  EXPECT_EQ(imported(folder.writeFile("bil.vic", vicar.bytes()), label), vicar.values());

  // Two bytes of padding at the end of every record are skipped as its suffix.
  QByteArray padded = vicar.labelText({"LBLSIZE=512", "FORMAT='BYTE'", "ORG='BSQ'", "NL=2",
                                       "NS=2", "NB=1", "NBB=0", "NLB=0", "RECSIZE=4",
                                       "INTFMT='LOW'"},
                                      512);
  padded += QByteArray("\x01\x02..\x03\x04..", 8);
  EXPECT_EQ(imported(folder.writeFile("padded.vic", padded), label),
            (std::vector<double>{1, 2, 3, 4}));
}


// A label written before INTFMT and REALFMT existed takes the format's
// defaults, LOW integers and VAX reals, as GDAL reads such files; one that
// gives them is read as it says.
TEST_F(ProcessImportVicarTest, LabelsWithoutTheFormatItemsTakeTheDefaults) {
  struct Case {
    const char *name;
    QString format;
    QString intfmt;
    QString realfmt;  // empty: the item is left out
    bool vaxReals;
  } cases[] = {
    {"half without INTFMT", "HALF", "", "", false},
    {"byte without INTFMT", "BYTE", "", "", false},
    {"real without either", "REAL", "", "", true},
    {"real HIGH without REALFMT", "REAL", "HIGH", "", true},
    {"real with VAX", "REAL", "LOW", "VAX", true},
    {"real HIGH with IEEE", "REAL", "HIGH", "IEEE", false},
    {"half HIGH", "HALF", "HIGH", "", false},
  };
  std::vector<std::pair<QString, std::vector<double>>> files;
  for (const Case &c : cases) {
    VicarFixture vicar;
    vicar.format = c.format;
    vicar.intfmt = c.intfmt;
    vicar.vaxReals = c.vaxReals;
    if (!c.realfmt.isEmpty()) vicar.extraItems = QStringList{"REALFMT='" + c.realfmt + "'"};
    files.push_back({folder.writeFile(QString(c.name).replace(' ', '_') + ".vic", vicar.bytes()),
                     vicar.values()});
  }
  const PeerResult gdal = runPython(
      "import sys, glob\nfrom osgeo import gdal\nfor p in glob.glob(sys.argv[1] + '/*.vic'):\n"
      "    gdal.Open(p).ReadAsArray().astype('<f8').tofile(p + '.f64')\n",
      {folder.path()});
  ASSERT_TRUE(gdal.ok) << gdal.errors.toStdString();
  for (const auto &file : files) {
    SCOPED_TRACE(file.first.toStdString());
    Pvl label;
    EXPECT_EQ(imported(file.first, label), file.second);
    EXPECT_EQ(peerDoubles(file.first + ".f64"), file.second);
  }
}


// What stopped the label's reading stays under the import's own message:
// here a quoted value whose closing quote never comes.
TEST_F(ProcessImportVicarTest, TheLabelReadersErrorIsKeptUnderTheMessage) {
  VicarFixture vicar;
  vicar.extraItems = QStringList{"NOTE='open"};
  const QString path = folder.writeFile("open_quote.vic", vicar.bytes());
  Pvl label;
  ProcessImportVicar import;
  try {
    import.SetVicarFile(path, label);
    ADD_FAILURE() << "the label was read";
  }
  catch (IException &e) {
    const QStringList entries = e.toString(false).split('\n');
    ASSERT_GE(entries.size(), 2) << e.toString(false).toStdString();
    EXPECT_EQ(entries[0], "**USER ERROR** Input file [" + path + "] does not appear to be a vicar "
                          "file.");
    EXPECT_TRUE(e.toString(false).contains("NOTE")) << e.toString(false).toStdString();
  }
}


// A byte above 127 is text: a label written in Latin-1, or in UTF-8, keeps its letters.
TEST_F(ProcessImportVicarTest, TextOutsideAsciiInTheLabelIsRead) {
  for (const QByteArray &note : {QByteArray("NOTE='caf\xe9'"), QByteArray("NOTE='caf\xc3\xa9'")}) {
    VicarFixture vicar;
    vicar.extraItems = QStringList{QString::fromLatin1(note)};
    const QString path = folder.writeFile("high_byte.vic", vicar.bytes());
    Pvl label;
    ProcessImportVicar import;
    import.SetVicarFile(path, label);
    EXPECT_EQ(label.findKeyword("NOTE")[0], QString::fromUtf8("café"))
        << note.toStdString();
  }
}


// Inside a single-quoted value two single quotes are one quote and a
// double quote is text, as the format writes them and GDAL reads them: the
// value reaches the label whole. The walk over the label flipped at every
// quote of either kind, and refused these labels as no vicar files.
TEST_F(ProcessImportVicarTest, QuotesInsideAQuotedValueAreText) {
  VicarFixture vicar;
  vicar.extraItems = QStringList{"NOTE='DON''T PANIC'", "DISK='5\" DISK'",
                                 "SAID='''QUOTED'' AND ''MORE'''", "EMPTY=''", "LAST='A  B'"};
  const QString path = folder.writeFile("quotes.vic", vicar.bytes());
  Pvl label;
  EXPECT_EQ(imported(path, label), vicar.values());
  const struct {
    const char *item;
    QString value;
  } items[] = {{"NOTE", "DON'T PANIC"}, {"DISK", "5\" DISK"}, {"SAID", "'QUOTED' AND 'MORE'"},
               {"EMPTY", ""}, {"LAST", "A  B"}};
  QString peerScript =
      "import sys, json\nfrom osgeo import gdal\ngdal.UseExceptions()\n"
      "label = json.loads(gdal.Open(sys.argv[1]).GetMetadata_List('json:VICAR')[0])\n";
  for (const auto &item : items) {
    EXPECT_EQ(label.findKeyword(item.item)[0], item.value) << item.item;
  }
  for (const char *item : {"NOTE", "DISK", "SAID"}) {
    peerScript += QString("print(label['%1'])\n").arg(item);
  }
  const PeerResult gdal = runPython(peerScript, {path});
  ASSERT_TRUE(gdal.ok) << gdal.errors.toStdString();
  const QStringList peer = QString::fromUtf8(gdal.output).split('\n');
  EXPECT_EQ(peer.value(0), "DON'T PANIC");
  EXPECT_EQ(peer.value(1), "5\" DISK");
  EXPECT_EQ(peer.value(2), "'QUOTED' AND 'MORE'");

  // No label value holds both kinds of quote: such a value is refused by name.
  vicar.extraItems = QStringList{"NOTE='5\" ''DISK'''"};
  const QString both = folder.writeFile("both.vic", vicar.bytes());
  expectFailure([&] { imported(both, label); }, IException::UserError,
                "**USER ERROR** Input file [" + both + "] does not appear to be a vicar file.\n"
                "**USER ERROR** The vicar label value ['5\" ''DISK'''] holds both a single and "
                "a double quote, which no label value can hold.");
}
