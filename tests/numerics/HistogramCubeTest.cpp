/*
 * Builds histograms straight from cubes and checks the bins, the range, the pixel counts and the
 * progress reports. A small fixture writes known values to a cube on disk and reopens it, so the
 * histogram reads stored pixels. The range comes from the pixel type or from a pass over the data,
 * and the pixels themselves are counted only when the last constructor argument asks for it.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QtGlobal>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "Histogram.h"
#include "LineManager.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  //! Cube labels name their template through "$base"; point it at the base data.
  const bool baseDataArea = [] {
    // Runs during static initialization, before a test can create a cube. A value already set in
    // the environment wins.
    if (!qEnvironmentVariableIsSet("base")) qputenv("base", QByteArray(TAVI_BASE_DATA_DIR));
    return true;
  }();

  /**
   * A cube of the given type whose band b, line l holds the values of
   * lines[b - 1][l - 1]; it is open for reading when returned.
   */
  class CubeFixture {
    public:
      // The first band and its first line give the dimensions, so neither may be missing and all
      // lines need the same length. Size, type and scaling are set before create, which lays out
      // the file by them.
      CubeFixture(PixelType type, const std::vector<std::vector<std::vector<double>>> &bands,
                  double base = 0.0, double multiplier = 1.0) {
        const int lineCount = int(bands[0].size());
        const int sampleCount = int(bands[0][0].size());
        m_name = m_folder.filePath("histogram.cub");
        m_cube.setDimensions(sampleCount, lineCount, int(bands.size()));
        m_cube.setPixelType(type);
        m_cube.setBaseMultiplier(base, multiplier);
        m_cube.create(m_name);
        for (int band = 1; band <= int(bands.size()); band++) {
          for (int line = 1; line <= lineCount; line++) {
            LineManager manager(m_cube);
            // Lines and bands count from 1 in the cube but from 0 in the vectors, hence the
            // subtractions below.
            manager.SetLine(line, band);
            for (int i = 0; i < sampleCount; i++) {
              manager[i] = bands[size_t(band - 1)][size_t(line - 1)][size_t(i)];
            }
            m_cube.write(manager);
          }
        }
        m_cube.close();
        m_cube.open(m_name);
      }

      ~CubeFixture() { m_cube.close(); }

      Cube &cube() { return m_cube; }

    private:
      // Declared before the cube so that it is destroyed after it: the folder outlives the open
      // file.
      Testing::TemporaryFolder m_folder;
      QString m_name;
      Cube m_cube;
  };

  // Two bands of three lines with four samples. Band 2 has one Null and one His, which leaves 22
  // valid pixels of 24.
  const std::vector<std::vector<std::vector<double>>> twoBands = {
    {{10, 20, 30, 40}, {11, 21, 31, 41}, {12, 22, 32, 42}},
    {{100, 101, 102, 103}, {104, Null, 106, 107}, {108, 109, His, 111}},
  };
}

TEST(HistogramCube, ByteCubeWithoutBinCountBinsEveryStoredValue) {
  CubeFixture fixture(UnsignedByte, twoBands, 0.0, 1.0);
  // For bytes the type alone fixes the range, so no pixel is read or counted.
  Histogram h(fixture.cube(), 1, nullptr);
  EXPECT_EQ(h.Bins(), 256);
  EXPECT_EQ(h.ValidMinimum(), 0.0);
  EXPECT_EQ(h.ValidMaximum(), 255.0);
  EXPECT_EQ(h.BinSize(), 1.0);
  EXPECT_EQ(h.TotalPixels(), 0);

  CubeFixture scaled(UnsignedByte, twoBands, -10.0, 0.5);
  Histogram s(scaled.cube(), 1, nullptr);
  EXPECT_EQ(s.ValidMinimum(), -10.0);
  // 255 * 0.5 - 10 = 117.5.
  EXPECT_EQ(s.ValidMaximum(), 117.5);
}

TEST(HistogramCube, BinCountMakesAPassForTheRange) {
  CubeFixture fixture(UnsignedByte, twoBands);
  Progress progress;
  // Asking for 100 bins makes the range come from band 2, 100 to 111. The pixels read for that are
  // not counted, so the total stays 0.
  Histogram h(fixture.cube(), 2, &progress, 1.0, 1.0, Null, Null, 100);
  EXPECT_EQ(h.Bins(), 100);
  EXPECT_EQ(h.ValidMinimum(), 100.0);
  EXPECT_EQ(h.ValidMaximum(), 111.0);
  EXPECT_EQ(h.TotalPixels(), 0);
  EXPECT_EQ(progress.MaximumSteps(), 3);
  // One step per line plus the initial one leaves the counter one past the maximum.
  EXPECT_EQ(progress.CurrentStep(), 4);
  EXPECT_EQ(progress.Text(), "Computing min/max for histogram");
}

TEST(HistogramCube, SignedWordRangeFollowsBaseAndMultiplier) {
  CubeFixture fixture(SignedWord, twoBands, 5.0, 2.0);
  Histogram h(fixture.cube(), 1, nullptr);
  EXPECT_EQ(h.Bins(), 65536);
  EXPECT_EQ(h.ValidMinimum(), -32768.0 * 2.0 + 5.0);
  EXPECT_EQ(h.ValidMaximum(), 32767.0 * 2.0 + 5.0);
}

TEST(HistogramCube, RealCubeOfSpecialPixelsGetsTheUnitRange) {
  // No valid pixel means no minimum or maximum to find, so the range falls back to 0 to 1.
  CubeFixture fixture(Real, {{{Null, His}, {Lrs, Null}}});
  Histogram h(fixture.cube(), 1, nullptr);
  EXPECT_EQ(h.Bins(), 65536);
  EXPECT_EQ(h.ValidMinimum(), 0.0);
  EXPECT_EQ(h.ValidMaximum(), 1.0);
}

TEST(HistogramCube, DataPassOverAnAreaOfOneBand) {
  CubeFixture fixture(Real, twoBands);
  Progress progress;
  // The numbers after progress are start sample, start line, end sample and end line; a Null end
  // reaches to the last line. The 0 leaves the bin count to the pixel type.
  Histogram h(fixture.cube(), 2, &progress, 2.0, 2.0, 3.0, Null, 0, true);
  // Band 2, samples 2..3, lines 2..3: Null, 106, 109, His.
  EXPECT_EQ(h.TotalPixels(), 4);
  EXPECT_EQ(h.ValidPixels(), 2);
  EXPECT_EQ(h.NullPixels(), 1);
  EXPECT_EQ(h.HisPixels(), 1);
  EXPECT_EQ(h.ValidMinimum(), 106.0);
  EXPECT_EQ(h.ValidMaximum(), 109.0);
  // The smallest value falls in the first bin and the largest in the last.
  EXPECT_EQ(h.BinCount(0), 1);
  EXPECT_EQ(h.BinCount(65535), 1);
  EXPECT_EQ(progress.MaximumSteps(), 2);
  EXPECT_EQ(progress.CurrentStep(), 3);
  EXPECT_EQ(progress.Text(), "Gathering histogram");
}

TEST(HistogramCube, FractionalStartLineCountsTheLinesItVisits) {
  CubeFixture fixture(Real, twoBands);
  Progress progress;
  Histogram h(fixture.cube(), 1, &progress, 1.0, 1.5, Null, 3.0, 0, true);
  EXPECT_EQ(h.TotalPixels(), 12);
  EXPECT_EQ(progress.MaximumSteps(), 3);
}

TEST(HistogramCube, BandZeroGathersEveryBand) {
  CubeFixture fixture(Real, twoBands);
  Histogram h(fixture.cube(), 0, nullptr, 1.0, 1.0, Null, Null, 0, true);
  EXPECT_EQ(h.TotalPixels(), 24);
  EXPECT_EQ(h.ValidPixels(), 22);
  EXPECT_EQ(h.ValidMinimum(), 10.0);
  EXPECT_EQ(h.ValidMaximum(), 111.0);
  EXPECT_EQ(h.Percent(100.0), 111.0);
}

TEST(HistogramCube, BadBandsAndPixelTypesAreRefused) {
  CubeFixture fixture(Real, twoBands);
  // Band 0 means all bands, so -1 is the nearest bad value below and 3 the nearest above two
  // bands.
  for (int band : {-1, 3}) {
    expectError([&] { Histogram(fixture.cube(), band, nullptr); }, IException::ProgrammerError,
                "Cannot gather histogram for band [" + QString::number(band) + "]");
  }
  CubeFixture doubles(Double, twoBands);
  // The band is valid here, so the pixel type alone causes the refusal.
  expectError([&] { Histogram(doubles.cube(), 1, nullptr); }, IException::ProgrammerError,
              "Unsupported pixel type");
}
