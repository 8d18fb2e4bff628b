/*
 * Compresses a small two-band image of 16-bit words with opj_compress, once for the suite, and
 * checks how ProcessImport reads it back. stored() supplies both the words that go into the file
 * and the values the tests expect. The compressed file lives in the static folder peers, which the
 * tests share, while cubes go to a folder of each test's own. For the function form of
 * StartProcess(), record() appends what it is handed to the delivered list, which SetUp() empties
 * before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <QFile>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LineManager.h"
#include "PeerTool.h"
#include "ProcessImport.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int samples = 6, lines = 4, bands = 2;

  //! The stored value of a sample, 0-based; the last sample of every line is the largest word.
  int stored(int s, int l, int b) {
    return s == samples - 1 ? 65535 : 1000 * b + 10 * l + s;
  }

  struct Delivered {
    int samples, lines, bands, line, band;
    std::vector<double> values;
  };
  std::vector<Delivered> delivered;

  void record(Buffer &buffer) {
    // Copies the first line's worth of values, so the buffer must hold at least that many doubles.
    delivered.push_back({buffer.SampleDimension(), buffer.LineDimension(),
                         buffer.BandDimension(), buffer.Line(), buffer.Band(),
                         std::vector<double>(buffer.DoubleData(), buffer.DoubleData() + samples)});
  }

  /**
   * A two-band 16-bit file written by OpenJPEG's own compressor, read by
   * the raw driver's JPEG 2000 path.
   */
  class RawImportJp2Test : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        peers.reset(new TemporaryFolder);
        QByteArray raw;
        for (int b = 0; b < bands; b++)
          for (int l = 0; l < lines; l++)
            for (int s = 0; s < samples; s++) {
              // opj_compress reads a .raw file high byte first, so 1012 (0x03F4) goes in as 03 and
              // then F4, band after band.
              raw += char(stored(s, l, b) >> 8);
              raw += char(stored(s, l, b) & 0xFF);
            }
        // The text 6,4,2,16,u repeats the constants above and must change with them. One
        // resolution level suits an image only 4 lines high, and without a rate option the
        // compression is lossless, which the exact comparisons need.
        const PeerResult result =
            runPeer("opj_compress", {"-i", peers->writeFile("words.raw", raw), "-o",
                                     peers->filePath("words.jp2"), "-F", "6,4,2,16,u", "-n", "1"});
        ASSERT_TRUE(result.ok) << result.errors.toStdString();
      }

      static void TearDownTestSuite() {
        peers.reset();
      }

      void SetUp() override {
        delivered.clear();
      }

      static void describe(ProcessImport &import, int ns, int nl, int nb, PixelType type) {
        import.SetInputFile(peers->filePath("words.jp2"));
        import.SetOrganization(ProcessImport::JP2);
        import.SetDimensions(ns, nl, nb);
        import.SetPixelType(type);
      }

      static std::unique_ptr<TemporaryFolder> peers;
      TemporaryFolder folder;
  };

  std::unique_ptr<TemporaryFolder> RawImportJp2Test::peers;
}


TEST_F(RawImportJp2Test, DecodedLinesAreScaledAndClassifiedIntoTheCube) {
  ProcessImport import;
  describe(import, samples, lines, bands, UnsignedWord);
  import.SetBase(-5.0);
  import.SetMultiplier(0.5);
  import.SetHRS(65535, 65535);
  CubeAttributeOutput att;
  att.setPixelType(Real);
  Cube *cube = import.SetOutputCube(folder.filePath("words.cub"), att);
  import.StartProcess();
  LineManager line(*cube);
  for (int b = 1; b <= bands; b++) {
    for (int l = 1; l <= lines; l++) {
      line.SetLine(l, b);
      cube->read(line);
      for (int s = 0; s < samples; s++) {
        const double expected = s == samples - 1 ? Hrs : stored(s, l - 1, b - 1) * 0.5 - 5.0;
        EXPECT_EQ(line[s], expected) << s << " " << l << " " << b;
      }
    }
  }
  import.EndProcess();
}


// The function is handed one decoded line of one band at a time, in a
// buffer of one line, positioned where the line lies.
TEST_F(RawImportJp2Test, FunctionReceivesOneLineAtATime) {
  ProcessImport import;
  describe(import, samples, lines, bands, UnsignedWord);
  import.StartProcess(record);
  ASSERT_EQ(delivered.size(), size_t(lines * bands));
  for (size_t i = 0; i < delivered.size(); i++) {
    const Delivered &d = delivered[i];
    const int l = int(i) / bands + 1;
    const int b = int(i) % bands + 1;
    EXPECT_EQ(d.samples, samples);
    EXPECT_EQ(d.lines, 1);
    EXPECT_EQ(d.bands, 1);
    EXPECT_EQ(d.line, l);
    EXPECT_EQ(d.band, b);
    EXPECT_EQ(d.values[2], stored(2, l - 1, b - 1));
  }
}


// A description that disagrees with the file is refused before any cube
// is made, since the cube would be made in the wrong shape.
TEST_F(RawImportJp2Test, DescriptionThatDisagreesWithTheFileIsRefused) {
  struct Case {
    int ns, nl, nb;
    PixelType type;
    QString description;
  };
  // The type is compared by its size only: SignedWord also has 2 bytes, so the third case is
  // refused for its single band.
  const Case cases[] = {
    {samples + 1, lines, bands, UnsignedWord, "[7] samples, [4] lines and [2] bands of [2] bytes"},
    {samples, lines - 1, bands, UnsignedWord, "[6] samples, [3] lines and [2] bands of [2] bytes"},
    {samples, lines, 1, SignedWord, "[6] samples, [4] lines and [1] bands of [2] bytes"},
    {samples, lines, bands, UnsignedByte, "[6] samples, [4] lines and [2] bands of [1] bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    ProcessImport import;
    describe(import, c.ns, c.nl, c.nb, c.type);
    CubeAttributeOutput att;
    att.setPixelType(Real);
    const QString cube = folder.filePath("refused.cub");
    expectError([&] { import.SetOutputCube(cube, att); }, IException::IoError,
                "The JPEG 2000 file [" + peers->filePath("words.jp2") +
                    "] holds [6] samples, [4] lines and [2] bands of [2] bytes, but its "
                    "description gives " + c.description);
    EXPECT_FALSE(QFile::exists(cube));
    // The function form makes no cube, so StartProcess() has to find the same disagreement by
    // itself.
    expectError([&] { import.StartProcess(record); }, IException::IoError,
                "The JPEG 2000 file [" + peers->filePath("words.jp2") +
                    "] holds [6] samples, [4] lines and [2] bands of [2] bytes, but its "
                    "description gives " + c.description);
  }
}
