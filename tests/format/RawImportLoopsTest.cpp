/*
 * Writes small raw files, mostly from a RawFixture, imports them through ProcessImport and
 * compares the result with values computed from the same fixture. Results are seen in two ways:
 * importToCube() makes a cube and reads it back, while record() keeps the shape, position and
 * first values of each buffer a function is handed. The second way works through the shared
 * delivered and deliveredSamples, which a test sets up before it calls StartProcess(). Later tests
 * cover the saved byte areas, and the errors for short files, oversized counts and descriptions
 * that cannot be imported.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include <QFile>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LineManager.h"
#include "ProcessImport.h"
#include "Progress.h"
#include "RawFixture.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! What a function received: the buffer's shape and position, and its first values.
  struct Delivered {
    int samples, lines, bands, sample, line, band;
    std::vector<double> values;
  };

  std::vector<Delivered> delivered;
  // How many values record() copies from each buffer. SetUp() does not reset it, so a test that
  // uses record() sets it before an import that is to succeed. With 0, only shape and position are
  // kept.
  int deliveredSamples = 0;

  void record(Buffer &buffer) {
    Delivered d{buffer.SampleDimension(), buffer.LineDimension(), buffer.BandDimension(),
                buffer.Sample(), buffer.Line(), buffer.Band(), {}};
    // Nothing checks the count against the buffer, so deliveredSamples must not exceed the number
    // of doubles it holds.
    d.values.assign(buffer.DoubleData(), buffer.DoubleData() + deliveredSamples);
    delivered.push_back(d);
  }

  // Opens the cube afresh by its path, so the import has to be finished with EndProcess() first.
  // The values come line by line, band after band, the order expectedValues() uses.
  std::vector<double> cubeValues(const QString &path) {
    Cube cube;
    cube.open(path);
    std::vector<double> values;
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      values.insert(values.end(), line.DoubleData(), line.DoubleData() + line.size());
    }
    return values;
  }

  //! The doubles a cube of the fixture should hold: every stored value scaled, band order.
  std::vector<double> expectedValues(const RawFixture &raw, double base, double multiplier) {
    std::vector<double> values;
    for (int b = 1; b <= raw.bands; b++) {
      for (int l = 1; l <= raw.lines; l++) {
        for (int s = 1; s <= raw.samples; s++) {
          // Special ranges are not applied here, so this suits imports that set none. The sum is
          // in doubles while the cube is Real, so exact comparison needs results that a float
          // holds exactly.
          values.push_back(raw.value(s, l, b) * multiplier + base);
        }
      }
    }
    return values;
  }

  CubeAttributeOutput realCube() {
    CubeAttributeOutput att;
    att.setPixelType(Real);
    return att;
  }

  QString layoutName(ProcessImport::Interleave layout) {
    return layout == ProcessImport::BSQ ? "BSQ" : layout == ProcessImport::BIL ? "BIL" : "BIP";
  }

  class RawImportLoopsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        delivered.clear();
      }

      QString write(const RawFixture &raw, const QString &name = "raw.dat") const {
        return folder.writeFile(name, raw.bytes());
      }

      //! Imports the fixture into a Real cube and returns the cube's values.
      std::vector<double> importToCube(ProcessImport &import, const RawFixture &raw) {
        // The caller sets base, multiplier and special ranges beforehand; describe() then sets the
        // file, its shape, type, order, layout and byte areas, replacing earlier settings of
        // those.
        raw.describe(import, write(raw));
        CubeAttributeOutput att = realCube();
        // A test may call this several times with the same folder, so the cube of the previous
        // round is removed before the next one is made.
        QFile::remove(folder.filePath("out.cub"));
        import.SetOutputCube(folder.filePath("out.cub"), att);
        import.StartProcess();
        import.EndProcess();
        return cubeValues(folder.filePath("out.cub"));
      }

      TemporaryFolder folder;
  };
}


// Every layout, type and byte order, each with every byte area it reads
// around the pixels, imports to the stored values scaled by base and multiplier.
TEST_F(RawImportLoopsTest, EveryLayoutTypeAndOrderImportsScaledValues) {
  const ProcessImport::Interleave layouts[] = {ProcessImport::BSQ, ProcessImport::BIL,
                                              ProcessImport::BIP};
  const PixelType types[] = {UnsignedByte, UnsignedWord, SignedWord, Real, Double};
  for (ProcessImport::Interleave layout : layouts) {
    for (PixelType type : types) {
      for (ByteOrder order : {Lsb, Msb}) {
        SCOPED_TRACE((layoutName(layout) + " " + pixelTypeText(type) + " " +
                      byteOrderText(order)).toStdString());
        // The default value function peaks at 5 + 10 * 3 + 100 * 2 = 235, which still fits an
        // unsigned byte. More samples, lines or bands could pass 255. Scaled, that pixel is 235 *
        // 2 + 10 = 480.
        RawFixture raw;
        raw.samples = 5;
        raw.lines = 3;
        raw.bands = 2;
        raw.type = type;
        raw.order = order;
        raw.layout = layout;
        raw.fileHeader = 7;
        raw.prefix = 3;
        raw.suffix = 2;
        raw.fileTrailer = 5;
        // RawFixture writes data headers and trailers for BSQ only, and the importer refuses them
        // for BIL, so the other layouts leave both at 0.
        if (layout == ProcessImport::BSQ) {
          raw.dataHeader = 4;
          raw.dataTrailer = 6;
        }
        if (type == SignedWord || type == Real || type == Double) {
          raw.value = [](int s, int l, int b) { return (s + 10 * l + 100 * b) * -1.5 + 0.5; };
          // A signed word would lose the fraction of the function above, so it gets whole numbers.
          // The furthest from zero is -235 * 97 = -22795, within the range of 16 bits, and both
          // bytes of the word carry information, so a wrong byte order shows.
          if (type == SignedWord) {
            raw.value = [](int s, int l, int b) { return -(s + 10 * l + 100 * b) * 97.0; };
          }
        }
        ProcessImport import;
        import.SetBase(10.0);
        import.SetMultiplier(2.0);
        EXPECT_EQ(importToCube(import, raw), expectedValues(raw, 10.0, 2.0));
      }
    }
  }
}


TEST_F(RawImportLoopsTest, SpecialRangesInStoredUnitsAreNeverScaled) {
  RawFixture raw;
  raw.samples = 2;
  raw.lines = 2;
  raw.value = [](int s, int l, int) { return double((l - 1) * 2 + s - 1 == 3 ? 255 : (l - 1) * 2 + s - 1); };
  ProcessImport import;
  import.SetBase(10.0);
  import.SetMultiplier(2.0);
  import.SetNull(255, 255);
  // The 2 x 2 file of bytes 0, 1, 2, 255.
  EXPECT_EQ(importToCube(import, raw), (std::vector<double>{10, 12, 14, Null}));
}


TEST_F(RawImportLoopsTest, EachSpecialRangeGivesItsPixel) {
  RawFixture raw;
  raw.samples = 6;
  raw.type = SignedWord;
  raw.order = Msb;
  // Stores 10, 20, 30, 40, 50 and 60. The 10 and 30 sit on the upper end of their ranges and the
  // 50 on the lower end, so both ends must count as inside. Only 60 is in no range, and it is
  // scaled to 30.
  raw.value = [](int s, int, int) { return double(s * 10); };
  ProcessImport import;
  import.SetNull(5, 10);
  import.SetLRS(20, 20);
  import.SetLIS(25, 30);
  import.SetHIS(40, 40);
  import.SetHRS(50, 55);
  import.SetMultiplier(0.5);
  EXPECT_EQ(importToCube(import, raw), (std::vector<double>{Null, Lrs, Lis, His, Hrs, 30.0}));
}


TEST_F(RawImportLoopsTest, SignedWordsFollowTheByteOrder) {
  folder.writeFile("word.dat", QByteArray("\xFF\xFE", 2));
  // The same two bytes read as 0xFFFE, or -2, with the high byte first, and as 0xFEFF, or -257,
  // with the low byte first.
  for (auto order : {std::make_pair(Msb, -2.0), std::make_pair(Lsb, -257.0)}) {
    ProcessImport import;
    import.SetInputFile(folder.filePath("word.dat"));
    import.SetDimensions(1, 1, 1);
    import.SetPixelType(SignedWord);
    import.SetByteOrder(order.first);
    deliveredSamples = 1;
    // SetUp() runs once per test, not once per round, so the list is emptied here for the size
    // check below to hold in the second round.
    delivered.clear();
    import.StartProcess(record);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].values[0], order.second);
  }
}


TEST_F(RawImportLoopsTest, PerBandBaseAndMultiplier) {
  RawFixture raw;
  raw.samples = 2;
  raw.bands = 2;
  raw.value = [](int s, int, int) { return double(s); };
  {
    ProcessImport import;
    import.SetBase(std::vector<double>{0, 100});
    import.SetMultiplier(std::vector<double>{1, 1});
    // Stored values are 1 and 2 in both bands; the base of 100 belongs to the second band alone.
    EXPECT_EQ(importToCube(import, raw), (std::vector<double>{1, 2, 101, 102}));
  }
  {
    // One base: the first pair serves every band.
    ProcessImport import;
    import.SetBase(std::vector<double>{100});
    import.SetMultiplier(std::vector<double>{1, 2});
    // The second multiplier goes unused: with it, band 2 would hold 102 and 104.
    EXPECT_EQ(importToCube(import, raw), (std::vector<double>{101, 102, 101, 102}));
  }
  {
    ProcessImport import;
    import.SetBase(std::vector<double>{0, 100});
    import.SetMultiplier(std::vector<double>{1});
    raw.describe(import, write(raw));
    // Unequal lists are accepted by the setters and refused by StartProcess(), once the number of
    // bands is known.
    expectError([&] { import.StartProcess(record); }, IException::ProgrammerError,
                "The base and multiplier lists hold [2] and [1] values, but [2] are needed"
                " for [2] bands");
  }
}


TEST_F(RawImportLoopsTest, VaxRealsAndTheirSpecialPatterns) {
  struct Case {
    QByteArray stored;
    ByteOrder order;
    double value;
  };
  // The first two rows store the same 1.0: the byte order swaps the bytes within each pair, not
  // all four.
  const Case cases[] = {
    {QByteArray("\x80\x40\x00\x00", 4), Lsb, 1.0},
    {QByteArray("\x40\x80\x00\x00", 4), Msb, 1.0},
    {QByteArray("\xC0\x40\x00\x00", 4), Lsb, 1.5},
    {QByteArray("\x80\xC0\x00\x00", 4), Lsb, -1.0},
    {QByteArray("\xFF\xFF\xFF\xFF", 4), Lsb, Null},
    {QByteArray("\xFF\xFF\xFF\xFF", 4), Msb, Null},
    {QByteArray("\xFF\xFF\xFD\xFF", 4), Lsb, Lis},
    {QByteArray("\xFF\xFF\xFE\xFF", 4), Msb, Lrs},
    {QByteArray("\xFF\xFF\xFC\xFF", 4), Lsb, His},
    {QByteArray("\xFF\xFF\xFB\xFF", 4), Lsb, Hrs},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored.toHex().toStdString());
    folder.writeFile("vax.dat", c.stored);
    ProcessImport import;
    import.SetInputFile(folder.filePath("vax.dat"));
    import.SetDimensions(1, 1, 1);
    import.SetPixelType(Real);
    import.SetByteOrder(c.order);
    import.SetVAXConvert(true);
    deliveredSamples = 1;
    delivered.clear();
    import.StartProcess(record);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].values[0], c.value);

    // VAXConversion() is given a writable pointer, so it works on a copy and the constant case
    // stays as it is. It takes no byte order, so the import set up for this case is used again.
    QByteArray bytes = c.stored;
    const double direct = import.VAXConversion(bytes.data());
    EXPECT_EQ(direct, c.value);
  }
  ProcessImport import;
  QByteArray null("\xFF\xFF\xFF\xFF", 4);
  // The pattern must match its own special value and no other one tried here, so a test for all
  // ones alone is tied to VaxNull.
  EXPECT_TRUE(import.IsVAXSpecial(reinterpret_cast<unsigned int *>(null.data()),
                                  ProcessImport::VaxNull));
  EXPECT_FALSE(import.IsVAXSpecial(reinterpret_cast<unsigned int *>(null.data()),
                                   ProcessImport::VaxHrs));
}


TEST_F(RawImportLoopsTest, NotANumberIsPassedUnscaled) {
  RawFixture raw;
  raw.samples = 2;
  raw.type = Double;
  // The 2.0 lies in the Null range and must become Null instead of 6. NaN lies in no range, since
  // its comparisons are false, and has to come through as NaN.
  raw.value = [](int s, int, int) { return s == 1 ? std::nan("") : 2.0; };
  ProcessImport import;
  raw.describe(import, write(raw));
  import.SetMultiplier(3.0);
  import.SetNull(0, 10);
  deliveredSamples = 2;
  import.StartProcess(record);
  ASSERT_EQ(delivered.size(), 1u);
  // NaN is unequal even to itself, so EXPECT_EQ could not check this value.
  EXPECT_TRUE(std::isnan(delivered[0].values[0]));
  EXPECT_EQ(delivered[0].values[1], Null);
}


// The buffers a function receives in each layout: their shape and the line
// and band they hold, in the order the file holds them.
TEST_F(RawImportLoopsTest, FunctionReceivesEachLineWhereItLies) {
  struct Case {
    ProcessImport::Interleave layout;
    int bufferBands;
    std::vector<std::pair<int, int>> order;   // (line, band) of each call
  };
  // BSQ finishes a band before the next one starts; the other two go through the bands of a line
  // first. BIP still makes one call per band, although its buffer has room for both.
  const Case cases[] = {
    {ProcessImport::BSQ, 1, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
    {ProcessImport::BIL, 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
    // One line of all bands: the buffer of a band-interleaved-by-pixel file
    // is samples x bands, not the whole image.
    {ProcessImport::BIP, 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(layoutName(c.layout).toStdString());
    RawFixture raw;
    raw.samples = 3;
    raw.lines = 2;
    raw.bands = 2;
    raw.layout = c.layout;
    ProcessImport import;
    raw.describe(import, write(raw));
    delivered.clear();
    deliveredSamples = 3;
    import.StartProcess(record);
    // Stops the test on a wrong number of calls, as the loop below indexes delivered by the
    // expected order.
    ASSERT_EQ(delivered.size(), c.order.size());
    for (size_t i = 0; i < c.order.size(); i++) {
      const Delivered &d = delivered[i];
      const int line = c.order[i].first;
      const int band = c.order[i].second;
      EXPECT_EQ(d.samples, 3);
      EXPECT_EQ(d.lines, 1);
      EXPECT_EQ(d.bands, c.bufferBands);
      EXPECT_EQ(d.sample, 1);
      EXPECT_EQ(d.line, line);
      EXPECT_EQ(d.band, band);
      EXPECT_EQ(d.values, (std::vector<double>{raw.value(1, line, band), raw.value(2, line, band),
                                               raw.value(3, line, band)}));
    }
  }
}


TEST_F(RawImportLoopsTest, ProgressCountsBandLinesExceptForPixelInterleaving) {
  // Three lines of two bands make 6 steps where each band line is read by itself; BIP reads a line
  // of both bands together and counts 3.
  for (auto layout : {std::make_pair(ProcessImport::BSQ, 6), std::make_pair(ProcessImport::BIL, 6),
                      std::make_pair(ProcessImport::BIP, 3)}) {
    RawFixture raw;
    raw.samples = 2;
    raw.lines = 3;
    raw.bands = 2;
    raw.layout = layout.first;
    ProcessImport import;
    raw.describe(import, write(raw));
    deliveredSamples = 0;
    import.StartProcess(record);
    EXPECT_EQ(import.Progress()->MaximumSteps(), layout.second);
  }
}


TEST_F(RawImportLoopsTest, SavedAreasAreKeptPerBandOrPerLine) {
  RawFixture raw;
  raw.samples = 2;
  raw.lines = 3;
  raw.bands = 2;
  raw.prefix = 4;
  raw.suffix = 2;
  raw.fileHeader = 100;
  raw.fileTrailer = 10;
  raw.dataHeader = 3;
  raw.dataTrailer = 5;
  ProcessImport bsq;
  raw.describe(bsq, write(raw));
  bsq.SaveDataPrefix();
  bsq.SaveDataSuffix();
  bsq.SaveDataHeader();
  bsq.SaveDataTrailer();
  bsq.SaveFileHeader();
  bsq.SaveFileTrailer();
  // The Save calls only ask for the areas to be kept. Nothing is available until StartProcess()
  // has read the file.
  EXPECT_EQ(bsq.FileHeader(), nullptr);
  EXPECT_TRUE(bsq.DataPrefix().empty());
  deliveredSamples = 0;
  bsq.StartProcess(record);
  ASSERT_EQ(bsq.DataPrefix().size(), 2u);
  EXPECT_EQ(bsq.DataPrefix()[1].size(), 3u);
  EXPECT_EQ(QByteArray(bsq.DataPrefix()[1][2], 4), QByteArray("PPPP"));
  EXPECT_EQ(QByteArray(bsq.DataSuffix()[0][0], 2), QByteArray("SS"));
  ASSERT_EQ(bsq.DataHeader().size(), 2u);
  EXPECT_EQ(QByteArray(bsq.DataHeader()[1], 3), QByteArray("HHH"));
  ASSERT_EQ(bsq.DataTrailer().size(), 2u);
  EXPECT_EQ(QByteArray(bsq.DataTrailer()[0], 5), QByteArray("TTTTT"));
  EXPECT_EQ(QByteArray(bsq.FileHeader(), 100), QByteArray(100, 'F'));
  EXPECT_EQ(bsq.FileTrailerBytes(), 10);
  EXPECT_EQ(QByteArray(bsq.FileTrailer(), 10), QByteArray(10, 'E'));

  raw.layout = ProcessImport::BIL;
  // Data headers and trailers are refused in BIL files, so both are cleared before the fixture is
  // reused.
  raw.dataHeader = 0;
  raw.dataTrailer = 0;
  ProcessImport bil;
  raw.describe(bil, write(raw));
  bil.SaveDataPrefix();
  bil.StartProcess(record);
  // BIL keeps a separate list for each line of each band, 3 * 2 = 6, with a single prefix in each.
  ASSERT_EQ(bil.DataPrefix().size(), 6u);
  for (const auto &list : bil.DataPrefix()) EXPECT_EQ(list.size(), 1u);

  raw.layout = ProcessImport::BIP;
  ProcessImport bip;
  raw.describe(bip, write(raw));
  bip.SaveDataPrefix();
  bip.SaveDataSuffix();
  bip.StartProcess(record);
  ASSERT_EQ(bip.DataPrefix().size(), 6u);
  ASSERT_EQ(bip.DataSuffix().size(), 6u);
  for (size_t i = 0; i < 6; i++) {
    // In BIP the bands of a line share one prefix and one suffix. There is still a list per line
    // and band, but only the first band's list is filled: lists 0, 2 and 4 hold one entry, lists
    // 1, 3 and 5 none.
    const size_t expected = i % 2 == 0 ? 1 : 0;
    EXPECT_EQ(bip.DataPrefix()[i].size(), expected);
    EXPECT_EQ(bip.DataSuffix()[i].size(), expected);
  }
  EXPECT_EQ(QByteArray(bip.DataSuffix()[4][0], 2), QByteArray("SS"));
}


// A saved file trailer is counted in an int: one past what that holds (of
// sparse files) is refused, naming the file, before the cube is filled,
// and the cube is not left; it was kept as its size modulo 2^32.
TEST_F(RawImportLoopsTest, ATrailerPastWhatItsCountHoldsIsRefused) {
  // The first size would wrap to a plausible positive count, 4640000000 - 4294967296 = 345032704;
  // the second is the smallest that an int cannot hold.
  for (const qint64 trailer : {qint64(4640000000), qint64(INT_MAX) + 1}) {
    SCOPED_TRACE(trailer);
    RawFixture raw;
    raw.samples = 2;
    raw.lines = 2;
    raw.fileTrailer = 1;
    const QString path = write(raw);
    // The 2 x 2 byte pixels take 4 bytes, and the rest of the resized file is its trailer. The
    // description still says 1 byte, so the size in the error has to come from the file itself.
    ASSERT_TRUE(QFile::resize(path, 4 + trailer));
    ProcessImport import;
    raw.describe(import, path);
    import.SaveFileTrailer();
    CubeAttributeOutput att = realCube();
    const QString out = folder.filePath("out.cub");
    import.SetOutputCube(out, att);
    expectError([&] { import.StartProcess(); }, IException::UserError,
                "The file trailer of [" + path + "] holds [" + QString::number(trailer) +
                    "] bytes; a saved file trailer holds at most [2147483647]");
    EXPECT_FALSE(QFile::exists(out));
  }
}


TEST_F(RawImportLoopsTest, SuffixOffsetMovesTheFirstPixel) {
  // The pixels 7 and 9 start at byte 150: 100 bytes of file header, then the 50 that the suffix
  // offset adds (5 * 2 * 5 * 1). The kept file header must remain 100 bytes long.
  QByteArray bytes(150, 'F');
  bytes += QByteArray("\x07\x09", 2);
  folder.writeFile("offset.dat", bytes);
  ProcessImport import;
  import.SetInputFile(folder.filePath("offset.dat"));
  import.SetDimensions(2, 1, 1);
  import.SetPixelType(UnsignedByte);
  import.SetByteOrder(Lsb);
  import.SetFileHeaderBytes(100);
  import.SaveFileHeader();
  import.SetSuffixOffset(5, 2, 5, 1);
  deliveredSamples = 2;
  import.StartProcess(record);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].values, (std::vector<double>{7, 9}));
  EXPECT_EQ(QByteArray(import.FileHeader(), 100), QByteArray(100, 'F'));
}


TEST_F(RawImportLoopsTest, ShortFilesNameWhereAndWhatCouldNotBeRead) {
  struct Case {
    QString name;
    int suffix, trailer;
    bool keepSuffix, keepFileTrailer;
    QString message;
  };
  // Each file lacks its last byte. Four lines of 3 pixels leave 11 bytes, so the line at 9 cannot
  // give 3. With suffixes the file has 19 of 20 bytes, and the last suffix starts at 4 * 5 - 2 =
  // 18. The data trailer starts at 12, after the pixels.
  const Case cases[] = {
    {"pixels", 0, 0, false, false, "Cannot read file [%1]. Position [9]. Byte count [3]"},
    {"suffix", 2, 0, true, false, "Cannot read file [%1]. Position [18]. Byte count [2]"},
    {"trailer", 0, 4, false, false, "Cannot read file [%1]. Position [12]. Byte count [4]"},
    // The last suffix skipped past the end leaves nothing for a kept file trailer.
    {"skipped suffix", 2, 0, false, true, "Cannot read file [%1]. Position [20]. Byte count [0]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    RawFixture raw;
    raw.samples = 3;
    raw.lines = 4;
    raw.suffix = c.suffix;
    raw.dataTrailer = c.trailer;
    QByteArray bytes = raw.bytes();
    bytes.chop(1);
    const QString path = folder.writeFile(c.name + ".dat", bytes);
    ProcessImport import;
    raw.describe(import, path);
    // An area skipped past the end is noticed by the next read; kept, it is read.
    if (c.keepSuffix) import.SaveDataSuffix();
    if (c.trailer > 0) import.SaveDataTrailer();
    // Comes after describe(), which sets the file trailer to the fixture's 0 bytes. The skipped
    // suffix ends at 20, past the 19 bytes present, so the failure is reported there with a count
    // of 0.
    if (c.keepFileTrailer) {
      import.SetFileTrailerBytes(1);
      import.SaveFileTrailer();
    }
    CubeAttributeOutput att = realCube();
    import.SetOutputCube(folder.filePath(c.name + ".cub"), att);
    expectError([&] { import.StartProcess(); }, IException::IoError, c.message.arg(path));
    // A cube filled part-way would pass for the import; it goes with the failure.
    EXPECT_FALSE(QFile::exists(folder.filePath(c.name + ".cub")));
  }
}


// A FIFO named as the file to import is refused when it is named: opening
// one waits for a writer for ever.
TEST_F(RawImportLoopsTest, AFifoIsRefusedBeforeItIsOpened) {
  const QString fifo = folder.filePath("fifo.dat");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  ProcessImport import;
  // The refusal has to come from SetInputFile() itself; no dimensions or type have been given yet.
  expectError([&] { import.SetInputFile(fifo); }, IException::IoError,
              "The input file [" + fifo +
                  "] is not a regular file (a FIFO, a device or a folder) and cannot be read as "
                  "one");
}


TEST_F(RawImportLoopsTest, FailuresBeforeTheFirstRead) {
  RawFixture raw;
  raw.samples = 2;
  // One import goes through most of the steps below, and a failed start leaves its settings in
  // place. Each step therefore puts right what the previous one broke, and moving a step changes
  // which error comes first.
  ProcessImport import;
  raw.describe(import, write(raw));
  import.SetByteOrder(NoByteOrder);
  expectError([&] { import.StartProcess(record); }, IException::ProgrammerError,
              "Invalid parameter-InputEndian must be LSB or MSB");

  import.SetByteOrder(Lsb);
  // Without a function the pixels need a cube to go to, so this form asks for one before reading.
  expectError([&] { import.StartProcess(); }, IException::ProgrammerError,
              "No output cube has been set for the import of [" + folder.filePath("raw.dat") +
                  "]; use SetOutputCube() first");

  import.SetOrganization(ProcessImport::BIL);
  import.SetDataHeaderBytes(4);
  expectError([&] { import.StartProcess(record); }, IException::ProgrammerError,
              "Data headers and data trailers are not supported in BIL files; [" +
                  folder.filePath("raw.dat") + "] would be misread");

  // There is still no output cube here, so the organization must be checked before the cube is
  // asked for.
  for (int organization : {0, 5}) {
    import.SetOrganization(ProcessImport::Interleave(organization));
    expectError([&] { import.StartProcess(); }, IException::ProgrammerError,
                "File [" + folder.filePath("raw.dat") + "] is not in a supported organization.");
  }

  // A description far larger than the file fails as its first read would,
  // before the memory for a line or a kept area is asked for.
  import.SetOrganization(ProcessImport::BSQ);
  import.SetDataHeaderBytes(0);
  import.SetDimensions(1 << 30, 1, 1);
  import.SetPixelType(Double);
  // 2^30 samples of 8 bytes are 8589934592 bytes, more than 32 bits can count, while the file
  // holds 2.
  expectError([&] { import.StartProcess(record); }, IException::IoError,
              "Cannot read file [" + folder.filePath("raw.dat") +
                  "]. Position [0]. Byte count [8589934592]");
  import.SetDimensions(2, 1, 1);
  import.SetPixelType(UnsignedByte);
  import.SetDataPrefixBytes(2147483647);
  import.SaveDataPrefix();
  // The prefix comes before the pixels of a line, so the first read that fails is the prefix's, at
  // position 0.
  expectError([&] { import.StartProcess(record); }, IException::IoError,
              "Cannot read file [" + folder.filePath("raw.dat") +
                  "]. Position [0]. Byte count [2147483647]");

  // More band lines than progress counts: refused as such, not counted as a
  // negative number of steps (which failed as a programmer's error).
  import.SetDataPrefixBytes(0);
  import.SetDimensions(1, 2147483647, 2);
  // Twice 2147483647 lines do not fit in an int. The file is far too short as well, but the number
  // of lines must be refused first.
  for (auto layout : {ProcessImport::BSQ, ProcessImport::BIL}) {
    SCOPED_TRACE(layoutName(layout).toStdString());
    import.SetOrganization(layout);
    expectError([&] { import.StartProcess(record); }, IException::UserError,
                "File [" + folder.filePath("raw.dat") + "] is described with [2147483647] lines in "
                "each of [2] bands; more than [2147483647] lines of all bands cannot be imported");
  }

  ProcessImport gone;
  gone.SetDimensions(2, 1, 1);
  gone.SetPixelType(UnsignedByte);
  gone.SetByteOrder(Lsb);
  expectError([&] { gone.SetInputFile(folder.filePath("missing.dat")); }, IException::UserError,
              "File [" + folder.filePath("missing.dat") + "] does not exist");
  // The refused name is still remembered: starting anyway fails with an error that names the file,
  // this time because it cannot be opened.
  expectError([&] { gone.StartProcess(record); }, IException::IoError,
              "Cannot open input file [" + folder.filePath("missing.dat") + "]");
}
