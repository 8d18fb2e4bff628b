#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <QFile>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "ProcessCubes.h"
#include "ProcessMosaic.h"
#include "ProgramApplication.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PreferenceSetting.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A mosaic process that opens its mosaic by file name and shows its pixel-type tables.
  class FileMosaic : public ProcessMosaic {
    public:
      using ProcessMosaic::GetIndexOffsetByPixelType;
      using ProcessMosaic::GetOriginDefaultByPixelType;
      using ProcessMosaic::openMosaic;
  };

  using Rows = std::vector<std::vector<double>>;

  //! A cube of one line per band, bands top to bottom.
  void makeRows(const QString &name, const Rows &bands, PixelType type = Real) {
    makeCube(name, int(bands[0].size()), 1, int(bands.size()),
             [bands](int s, int, int b) { return bands[b - 1][s - 1]; }, type);
  }

  Rows rowsOf(const QString &name) {
    Cube cube;
    cube.open(name);
    const int samples = cube.sampleCount();
    const std::vector<double> pixels = cubePixels(name);
    Rows rows;
    for (size_t start = 0; start < pixels.size(); start += samples) {
      rows.emplace_back(pixels.begin() + start, pixels.begin() + start + samples);
    }
    return rows;
  }

  struct Record {
    QString fileName;
    QString serialNumber;
    bool operator==(const Record &other) const {
      return fileName == other.fileName && serialNumber == other.serialNumber;
    }
  };

  void PrintTo(const Record &record, std::ostream *out) {
    *out << "(" << record.fileName.toStdString() << ", " << record.serialNumber.toStdString()
         << ")";
  }

  //! The table of inputs: its records and the sizes of its two fields.
  struct Tracking {
    std::vector<Record> records;
    std::vector<int> fieldSizes;
  };

  Tracking trackingOf(const QString &mosaic) {
    Cube cube;
    cube.open(mosaic);
    Table table(ProcessMosaic::TRACKING_TABLE_NAME);
    cube.read(table);
    Tracking tracking;
    for (int j = 0; j < table.Records(); j++) {
      tracking.records.push_back({QString(table[j][0]), QString(table[j][1])});
    }
    if (table.Records() > 0) {
      for (int f = 0; f < table[0].Fields(); f++) {
        tracking.fieldSizes.push_back(table[0][f].size());
      }
    }
    return tracking;
  }

  //! Writes a table of inputs of the given names into the mosaic, fields of one size.
  void writeTracking(const QString &mosaic, const QStringList &names, int size) {
    TableField name("FileName", TableField::Text, size);
    TableField serial("SerialNumber", TableField::Text, size);
    TableRecord record;
    record += name;
    record += serial;
    Table table(ProcessMosaic::TRACKING_TABLE_NAME, record);
    for (const QString &n : names) {
      record[0] = n;
      record[1] = QString("Unknown");
      table += record;
    }
    Cube cube;
    cube.open(mosaic, "rw");
    cube.write(table);
  }

  struct Options {
    bool create = false;
    ProcessMosaic::ImageOverlay overlay = ProcessMosaic::OnTop;
    bool allSpecials = false;
    int priorityBand = 1;
  };

  class MosaicTrackingTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // FRAMER images have serial numbers of the test mission's table.
        setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
      }

      QString file(const QString &name) const {
        return m_folder.filePath(name);
      }

      QString mosaicFile() const {
        return file("mosaic.cub");
      }

      //! Places the whole input at mosaic sample and line, tracked.
      void place(const QString &input, int sample, const Options &options = {}, int line = 1) {
        FileMosaic process;
        process.SetBandBinMatch(false);
        process.SetTrackFlag(true);
        process.SetCreateFlag(options.create);
        process.SetImageOverlay(options.overlay);
        process.SetBandNumber(options.priorityBand);
        process.SetHighSaturationFlag(options.allSpecials);
        process.SetLowSaturationFlag(options.allSpecials);
        process.SetNullFlag(options.allSpecials);
        process.openMosaic(mosaicFile());
        process.SetInputCube(input, CubeAttributeInput(), 1, 1, 1, -1, -1, -1);
        process.StartProcess(sample, line, 1);
        process.EndProcess();
      }

    private:
      TemporaryFolder m_folder;
  };
}

// Three inputs and one placed again, in every pixel type an origin band
// can be: each pixel names its input by the offset of the type plus the
// input's record, and the table grows its fields once, for the long name.
TEST_F(MosaicTrackingTest, OriginValuesNameTheInputOfEveryPixel) {
  const struct {
    PixelType type;
    int offset;
    int originDefault;
  } types[] = {{UnsignedByte, 1, 0},
               {SignedByte, 1, 0},
               {SignedWord, -32752, -32768},
               {SignedInteger, -16777215, -8388613},
               {Real, -16777215, -8388613}};
  for (const auto &t : types) {
    SCOPED_TRACE(pixelTypeText(t.type).toStdString());
    makeRows(mosaicFile(), {std::vector<double>(6, Null), std::vector<double>(6, Null)}, t.type);
    makeRows(file("a.cub"), {{11, 12}});
    makeRows(file("b.cub"), {{21, 22}});
    makeRows(file("third_input.cub"), {{31, 32}});
    Options create;
    create.create = true;
    place(file("a.cub"), 1, create);
    place(file("b.cub"), 3);
    place(file("third_input.cub"), 4);
    place(file("a.cub"), 6);

    const int o = t.offset;
    EXPECT_EQ(Rows({{11, 12, 21, 31, 32, 11}, {double(o), double(o), double(o + 1),
                                               double(o + 2), double(o + 2), double(o)}}),
              rowsOf(mosaicFile()));
    const Tracking tracking = trackingOf(mosaicFile());
    EXPECT_EQ(std::vector<Record>({{"a.cub", "Unknown"},
                                   {"b.cub", "Unknown"},
                                   {"third_input.cub", "Unknown"}}),
              tracking.records);
    EXPECT_EQ(std::vector<int>({15, 15}), tracking.fieldSizes);

    FileMosaic process;
    process.openMosaic(mosaicFile());
    EXPECT_EQ(o, process.GetIndexOffsetByPixelType());
    EXPECT_EQ(t.originDefault, process.GetOriginDefaultByPixelType());
    process.EndProcess();
    Cube mosaic;
    mosaic.open(mosaicFile());
    const PvlKeyword &filters = mosaic.group("BandBin")["FilterName"];
    ASSERT_EQ(2, filters.size());
    EXPECT_EQ("NA", filters[0]);
    EXPECT_EQ("TRACKING", filters[1]);
  }

  makeRows(mosaicFile(), {{Null}, {Null}}, Double);
  FileMosaic doubles;
  doubles.openMosaic(mosaicFile());
  EXPECT_EQ(0, doubles.GetIndexOffsetByPixelType());
  expectError([&] { doubles.GetOriginDefaultByPixelType(); }, IException::ProgrammerError,
              "ProcessMosaic::GetOriginDefaultByPixelType - Invalid Pixel Type");
}

// Stored names count up to their first NUL and without what follows
// their last ".cub"; a new input needing longer fields rewrites every
// record with them, by its name or by its serial number.
TEST_F(MosaicTrackingTest, TheTableIsMatchedByStoredNamesAndGrownForLongerOnes) {
  makeRows(mosaicFile(), {std::vector<double>(3, 1.0), std::vector<double>(3, Null)});
  writeTracking(mosaicFile(), {"first.cub", "input.cub.old"}, 20);
  makeRows(file("input.cub"), {{5}});
  place(file("input.cub"), 1);
  EXPECT_EQ(-16777215 + 1, rowsOf(mosaicFile())[1][0]);
  EXPECT_EQ(std::vector<int>({20, 20}), trackingOf(mosaicFile()).fieldSizes);
  EXPECT_EQ(2u, trackingOf(mosaicFile()).records.size());

  const QString longName = "an_input_of_thirty_chars_.cub";
  ASSERT_EQ(29, longName.size());
  makeRows(file(longName), {{6}});
  place(file(longName), 2);

  // A FRAMER image: its serial number is longer than its name.
  makeRows(file("framer.cub"), {{7}});
  {
    Cube cube;
    cube.open(file("framer.cub"), "rw");
    PvlGroup instrument("Instrument");
    instrument += PvlKeyword("SpacecraftName", "TESTSAT");
    instrument += PvlKeyword("InstrumentId", "FRAMER");
    instrument += PvlKeyword("StartTime", "2010-01-01T00:00:00.000");
    cube.putGroup(instrument);
  }
  place(file("framer.cub"), 3);

  const QString serial = "TESTSAT/FRAMER/2010-01-01T00:00:00.000";
  const Tracking tracking = trackingOf(mosaicFile());
  EXPECT_EQ(std::vector<Record>({{"first.cub", "Unknown"},
                                 {"input.cub.old", "Unknown"},
                                 {longName, "Unknown"},
                                 {"framer.cub", serial}}),
            tracking.records);
  EXPECT_EQ(std::vector<int>({serial.size(), serial.size()}), tracking.fieldSizes);
  EXPECT_EQ(Rows({{5, 6, 7}, {-16777214, -16777213, -16777212}}), rowsOf(mosaicFile()));
}

namespace {
  const char *const mosaicProgram =
      "<application name=\"trackin\"><brief>Places one input into a mosaic</brief><groups>"
      "<group name=\"Files\">"
      "<parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode></parameter>"
      "<parameter name=\"MOSAIC\"><type>cube</type><fileMode>input</fileMode></parameter>"
      "</group></groups></application>";

  const QString cafe = QString::fromUtf8("caf\xc3\xa9_input.cub");
  const QString omega = QString::fromUtf8("\xce\xa9mega_image.cub");
}

// A program names its input and mosaic by parameter; names outside ASCII
// take the bytes of their UTF-8 form in the table, where a field sized by
// their letters could not take them.
TEST_F(MosaicTrackingTest, InputsNamedOutsideAsciiAreTrackedThroughAProgramsParameters) {
  makeRows(mosaicFile(), {std::vector<double>(3, Null), std::vector<double>(3, Null)});
  makeRows(file(cafe), {{1}});
  makeRows(file(omega), {{2}});
  auto run = [&](const QString &input, int sample, bool create) {
    TemporaryFolder programFolder;
    ProgramApplication program(programFolder, "trackin", mosaicProgram,
                               {"FROM=" + file(input), "MOSAIC=" + mosaicFile()});
    ProcessMosaic process;
    process.SetBandBinMatch(false);
    process.SetTrackFlag(true);
    process.SetCreateFlag(create);
    process.SetOutputCube("MOSAIC");
    process.SetInputCube("FROM", 1, 1, 1, -1, -1, -1);
    process.StartProcess(sample, 1, 1);
    process.EndProcess();
  };
  run(cafe, 1, true);
  run(omega, 2, false);
  run(cafe, 3, false);

  const Tracking tracking = trackingOf(mosaicFile());
  EXPECT_EQ(std::vector<Record>({{cafe, "Unknown"}, {omega, "Unknown"}}), tracking.records);
  EXPECT_EQ(std::vector<int>({16, 16}), tracking.fieldSizes);
  const double o = -16777215;
  EXPECT_EQ(Rows({{1, 2, 1}, {o, o + 1, o}}), rowsOf(mosaicFile()));
}

// A mosaic made before keeps its names in Latin-1, one byte a letter.
// Such a table takes new inputs: a name that fits its fields leaves the
// stored records byte for byte, and a longer one rewrites every record
// with the fields the longest text takes in UTF-8.
TEST_F(MosaicTrackingTest, AMosaicWhoseTableHoldsLatin1NamesTakesNewInputs) {
  const QString stored = QString::fromUtf8("cr\xc3\xa8me_br\xc3\xbbl\xc3\xa9\x65.cub");
  ASSERT_EQ(16, stored.size());
  makeRows(mosaicFile(), {std::vector<double>(3, 4.0), std::vector<double>(3, Null)});
  writeTracking(mosaicFile(), {"creme_brulee.cub"}, 16);
  QFile mosaic(mosaicFile());
  ASSERT_TRUE(mosaic.open(QIODevice::ReadWrite));
  QByteArray bytes = mosaic.readAll();
  const int at = bytes.indexOf("creme_brulee.cub");
  ASSERT_GT(at, 0);
  ASSERT_EQ(-1, bytes.indexOf("creme_brulee.cub", at + 1));
  const QByteArray latin1 = stored.toLatin1();
  bytes.replace(at, latin1.size(), latin1);
  ASSERT_TRUE(mosaic.seek(0));
  ASSERT_EQ(bytes.size(), mosaic.write(bytes));
  mosaic.close();

  makeRows(file(cafe), {{5}});
  place(file(cafe), 2);
  QFile kept(mosaicFile());
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(latin1, kept.readAll().mid(at, latin1.size()));
  kept.close();

  // Eighteen bytes, more than the fields hold and fewer than the stored
  // name takes as UTF-8.
  const QString longer = QString::fromUtf8("\xce\xa9mega_image_1.cub");
  makeRows(file(longer), {{6}});
  place(file(longer), 3);
  place(file(cafe), 1);

  const Tracking tracking = trackingOf(mosaicFile());
  EXPECT_EQ(std::vector<Record>({{stored, "Unknown"}, {cafe, "Unknown"}, {longer, "Unknown"}}),
            tracking.records);
  EXPECT_EQ(std::vector<int>({19, 19}), tracking.fieldSizes);
  const double o = -16777215;
  EXPECT_EQ(Rows({{5, 5, 6}, {o + 1, o + 1, o + 2}}), rowsOf(mosaicFile()));
}

// Beyond the values its pixel type holds, an origin band would give a new
// input the value of another (or a special one): such an input is
// refused before anything is written, its table as it was.
TEST_F(MosaicTrackingTest, AnInputTheOriginBandCannotTellApartIsRefused) {
  const struct {
    const char *name;
    PixelType type;
    double base, multiplier;
    int records;
    QString message;
  } cases[] = {
      {"8 bits full", UnsignedByte, 0.0, 1.0, 254,
       "The origin band of mosaic [mosaic.cub] tells apart [254] inputs in pixel type "
       "[UnsignedByte]: input [input.cub] would be input [255]"},
      {"16 bits full", SignedWord, 0.0, 1.0, 65520,
       "The origin band of mosaic [mosaic.cub] tells apart [65520] inputs in pixel type "
       "[SignedWord]: input [input.cub] would be input [65521]"},
      {"signed bytes end at 127", SignedByte, 0.0, 1.0, 127,
       "The origin band of mosaic [mosaic.cub] cannot hold origin value [128] of input "
       "[input.cub]: pixel type [SignedByte] with base [0.0] and multiplier [1.0] stores it as "
       "another value"},
      {"a multiplier that skips values", UnsignedByte, 0.0, 2.0, 2,
       "The origin band of mosaic [mosaic.cub] cannot hold origin value [3] of input "
       "[input.cub]: pixel type [UnsignedByte] with base [0.0] and multiplier [2.0] stores it "
       "as another value"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    makeCube(mosaicFile(), 2, 1, 2, [](int, int, int b) { return b == 1 ? 4.0 : Null; }, c.type,
             c.base, c.multiplier);
    QStringList names;
    for (int j = 0; j < c.records; j++) {
      names << QString("in%1.cub").arg(j);
    }
    writeTracking(mosaicFile(), names, 12);
    const Rows before = rowsOf(mosaicFile());
    makeRows(file("input.cub"), {{8, 8}});
    expectError([&] { place(file("input.cub"), 1); }, IException::UserError, c.message);
    EXPECT_EQ(before, rowsOf(mosaicFile()));
    EXPECT_EQ(size_t(c.records), trackingOf(mosaicFile()).records.size());
  }
}

// Without a table nothing says which band is the origin band: the run is
// refused rather than overwrite the last data band.
TEST_F(MosaicTrackingTest, TrackingIsRefusedOnAMosaicMadeWithoutIt) {
  const Rows data = {{1, 2}, {3, 4}};
  makeRows(mosaicFile(), data);
  makeRows(file("input.cub"), {{8, 8}});
  expectError([&] { place(file("input.cub"), 1); }, IException::UserError,
              "The mosaic [mosaic.cub] has no table [InputImages] of tracked inputs: tracking "
              "can only be asked for on a mosaic made with it");
  EXPECT_EQ(data, rowsOf(mosaicFile()));
}

// A create run over a mosaic that still holds a table starts the table
// afresh: its one input is the first record and gets the offset itself.
TEST_F(MosaicTrackingTest, ACreateRunStartsTheTableAfresh) {
  makeRows(mosaicFile(), {{Null, Null}, {Null, Null}});
  writeTracking(mosaicFile(), {"old1.cub", "old2.cub"}, 10);
  makeRows(file("input.cub"), {{8}});
  Options create;
  create.create = true;
  place(file("input.cub"), 1, create);
  EXPECT_EQ(std::vector<Record>({{"input.cub", "Unknown"}}), trackingOf(mosaicFile()).records);
  const Rows rows = rowsOf(mosaicFile());
  EXPECT_EQ(8, rows[0][0]);
  EXPECT_EQ(-16777215, rows[1][0]);
  EXPECT_TRUE(IsNullPixel(rows[1][1]));
}

// Band priority with tracking: the priority band as it stood before the
// input decides for every band of a pixel, so that the origin band and
// all data bands name one input.
TEST_F(MosaicTrackingTest, BandPriorityGivesEveryBandOfAPixelToOneInput) {
  makeRows(mosaicFile(), {std::vector<double>(3, Null), std::vector<double>(3, Null),
                          std::vector<double>(3, Null)});
  makeRows(file("a.cub"), {{5, 5}, {50, 50}});
  makeRows(file("b.cub"), {{4, 6, 7}, {40, 60, 70}});
  Options create;
  create.create = true;
  create.overlay = ProcessMosaic::Band;
  place(file("a.cub"), 1, create);
  Options band;
  band.overlay = ProcessMosaic::Band;
  place(file("b.cub"), 1, band);
  const double a = -16777215;
  const double b = a + 1;
  const Rows rows = rowsOf(mosaicFile());
  EXPECT_EQ(Rows({{4, 5, 7}, {40, 50, 70}}), Rows(rows.begin(), rows.begin() + 2));
  EXPECT_EQ(std::vector<double>({b, a, b}), rows[2]) << std::fixed << rows[2][0] << " "
                                                     << rows[2][1] << " " << rows[2][2];
}

namespace {
  struct TrackedCase {
    PixelType type;
    int offset;
    //! The mosaic's size, and where and how large the input is.
    int mosaicSamples, mosaicLines;
    int sample, line, samples, lines;
    ProcessMosaic::ImageOverlay overlay;
    int dataBands;
    bool allSpecials;
    bool create;
    Cube::Format format;
    //! What the lines of the mosaic and of the input hold (as draw takes it); random when empty.
    std::vector<int> mosaicKinds, inputKinds;
  };
}

/*
 * The copy loop with tracking reads an origin line only when some of its
 * values stay, and writes runs of wholly taken lines at once. Random lines
 * (inputs all valid, all special or mixed, over mosaics with and without
 * data) into every pixel type and cube format, under every overlay
 * tracking takes, over the whole mosaic, at its edges and over lines too
 * wide for more than two of them in one run, against the rules applied
 * pixel by pixel to what the cubes held.
 */
TEST_F(MosaicTrackingTest, TrackedPlacementsFollowTheRulesPixelByPixel) {
  std::mt19937 random(51);
  const double specials[] = {Null, Lrs, Lis, His, Hrs};
  auto draw = [&](int kind) {
    if (kind == 0 || (kind == 2 && random() % 2)) {
      return double(1 + random() % 100);
    }
    return specials[random() % 5];
  };

  auto check = [&](const TrackedCase &c) {
    const int W = c.mosaicSamples;
    const int H = c.mosaicLines;
    const int D = c.dataBands;
    std::vector<int> kinds(H);
    for (int &k : kinds) k = int(random() % 3);
    if (!c.mosaicKinds.empty()) kinds = c.mosaicKinds;
    makeCube(mosaicFile(), W, H, D + 1, [&](int, int l, int b) {
      if (b <= D) return draw(kinds[l - 1]);
      return random() % 4 ? double(c.offset + int(random() % 3)) : Null;
    }, c.type, 0.0, 1.0, c.format);
    writeTracking(mosaicFile(), {"x.cub", "y.cub", "z.cub"}, 10);
    for (int &k : kinds) k = int(random() % 3);
    if (!c.inputKinds.empty()) kinds = c.inputKinds;
    makeCube(file("input.cub"), c.samples, c.lines, D,
             [&](int, int l, int) { return draw(kinds[(l - 1) % H]); }, c.type, 0.0, 1.0,
             c.format);

    std::vector<double> model = cubePixels(mosaicFile());
    const std::vector<double> in = cubePixels(file("input.cub"));
    auto at = [&](int s, int l, int b) -> double & {
      return model[size_t((b - 1) * H + l - 1) * W + s - 1];
    };
    auto input = [&](int s, int l, int b) {
      return in[size_t((b - 1) * c.lines + l - 1) * c.samples + s - 1];
    };
    // A create run starts the table afresh, and its origin band reads Null first.
    const double index = c.create ? c.offset : c.offset + 3;
    if (c.create) {
      makeCube(file("null.cub"), W, H, 1, [](int, int, int) { return Null; }, c.type, 0.0, 1.0,
               c.format);
      const std::vector<double> null = cubePixels(file("null.cub"));
      std::copy(null.begin(), null.end(), model.begin() + size_t(D) * W * H);
    }
    auto flagged = [&](double v) { return c.allSpecials && IsSpecial(v); };
    for (int il = 1; il <= c.lines; il++) {
      for (int is = 1; is <= c.samples; is++) {
        const int s = c.sample + is - 1;
        const int l = c.line + il - 1;
        if (s < 1 || s > W || l < 1 || l > H) continue;
        double &origin = at(s, l, D + 1);
        if (c.create) {
          for (int b = 1; b <= D; b++) at(s, l, b) = input(is, il, b);
          origin = index;
          continue;
        }
        if (c.overlay == ProcessMosaic::Band) {
          const double p = input(is, il, 1);
          const double q = at(s, l, 1);
          if (IsNullPixel(origin) || flagged(p) ||
              (IsValidPixel(p) && (!IsValidPixel(q) || p < q))) {
            origin = index;
          }
          if (!IsValidPixel(origin) || std::floor(origin + 0.5) != index) continue;
          const bool wins = IsValidPixel(p) && IsValidPixel(q) && p < q;
          for (int b = 1; b <= D; b++) {
            const double v = input(is, il, b);
            double &m = at(s, l, b);
            if (wins ? IsValidPixel(v) || flagged(v)
                     : (IsValidPixel(v) && !IsValidPixel(m)) || flagged(v)) {
              m = v;
            }
          }
          continue;
        }
        for (int b = 1; b <= D; b++) {
          const double v = input(is, il, b);
          double &m = at(s, l, b);
          const bool taken = c.overlay == ProcessMosaic::Beneath
                                 ? IsNullPixel(m)
                                 : IsNullPixel(m) || IsValidPixel(v) || flagged(v);
          if (taken) {
            m = v;
            origin = index;
          }
        }
      }
    }

    Options options;
    options.overlay = c.overlay;
    options.allSpecials = c.allSpecials;
    options.create = c.create;
    place(file("input.cub"), c.sample, options, c.line);
    const std::vector<double> placed = cubePixels(mosaicFile());
    ASSERT_EQ(model.size(), placed.size());
    size_t differences = 0;
    for (size_t i = 0; i < model.size(); i++) {
      // Compared as stored bits, so that special values compare too.
      differences += std::memcmp(&model[i], &placed[i], sizeof(double)) != 0;
    }
    EXPECT_EQ(0u, differences);
  };

  const struct {
    PixelType type;
    int offset;
  } types[] = {{UnsignedByte, 1}, {SignedByte, 1}, {SignedWord, -32752},
               {SignedInteger, -16777215}, {Real, -16777215}};
  const struct {
    const char *name;
    int mosaicSamples, mosaicLines, sample, line, samples, lines;
    std::vector<int> mosaicKinds, inputKinds;
  } layouts[] = {{"whole", 5, 3, 1, 1, 5, 3, {}, {}},
                 {"one sample at the right", 5, 3, 5, 2, 1, 1, {}, {}},
                 {"off the top left", 5, 3, -1, 0, 3, 2, {}, {}},
                 {"off the bottom right", 5, 3, 4, 3, 3, 2, {}, {}},
                 // Two of these lines make a run as long as one write takes; over
                 // valid lines the second input line is taken nowhere, the fourth
                 // in part.
                 {"wide", 32768, 5, 1, 1, 32768, 5, {0, 0, 0, 0, 0}, {0, 1, 0, 2, 0}}};
  const struct {
    ProcessMosaic::ImageOverlay overlay;
    int dataBands;
    bool allSpecials;
    bool create;
  } overlays[] = {{ProcessMosaic::OnTop, 1, false, false}, {ProcessMosaic::OnTop, 2, true, false},
                  {ProcessMosaic::Beneath, 1, false, false}, {ProcessMosaic::Band, 1, false, false},
                  {ProcessMosaic::Band, 2, true, false}, {ProcessMosaic::Band, 2, false, false},
                  {ProcessMosaic::OnTop, 1, false, true}, {ProcessMosaic::Band, 2, false, true}};
  for (const auto &t : types) {
    for (const auto &layout : layouts) {
      for (const auto &o : overlays) {
        for (Cube::Format format : {Cube::Tile, Cube::Bsq}) {
          const bool wide = layout.mosaicSamples > 5;
          // The wide lines only where runs are made: without Band.
          if (wide && (o.overlay == ProcessMosaic::Band || t.type == SignedByte ||
                       t.type == SignedInteger)) {
            continue;
          }
          SCOPED_TRACE(pixelTypeText(t.type).toStdString() + ", " + layout.name + ", overlay " +
                       std::to_string(int(o.overlay)) + " of " + std::to_string(o.dataBands) +
                       " bands" + (o.create ? ", creating" : "") +
                       (format == Cube::Bsq ? ", BSQ" : ", tiles"));
          check({t.type, t.offset, layout.mosaicSamples, layout.mosaicLines, layout.sample,
                 layout.line, layout.samples, layout.lines, o.overlay, o.dataBands,
                 o.allSpecials, o.create, format, layout.mosaicKinds, layout.inputKinds});
        }
      }
    }
  }
}
