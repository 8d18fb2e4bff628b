#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <QFile>

#include "../projection/MappingLabels.h"
#include "../projection/ProjectionPlugins.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FileList.h"
#include "IException.h"
#include "IString.h"
#include "ProcessCubes.h"
#include "ProcessMapMosaic.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Ten degrees of longitude on the equator of the Mapping groups' Mars.
  const double Resolution = 10.0 * 3396190.0 * M_PI / 180.0;

  /**
   * An equirectangular map of the whole equatorial band from 10 south to
   * 10 north: 36 samples of ten degrees make one turn, 2 lines.
   */
  PvlGroup bandMapping(const KeywordChanges &changes = {}) {
    PvlGroup mapping = triaxialMapping("Equirectangular", {{"MinimumLatitude", "-10.0"},
                                                           {"MaximumLatitude", "10.0"},
                                                           {"MinimumLongitude", "0.0"},
                                                           {"MaximumLongitude", "360.0"},
                                                           {"CenterLongitude", "180.0"},
                                                           {"CenterLatitude", "0.0"},
                                                           {"PixelResolution",
                                                            toString(Resolution, 14)}});
    change(mapping, changes);
    return mapping;
  }

  double value(int sample, int line, int) {
    return 10.0 * line + sample;
  }

  class ProcessMapMosaicTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! A projected cube whose first pixel lies at mosaic sample firstSample, line 1.
      QString projectedCube(const QString &name, int samples, int firstSample,
                            const KeywordChanges &changes = {}) {
        const QString path = m_folder.filePath(name);
        makeCube(path, samples, 2, 1, value);
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(bandMapping(
            {{"UpperLeftCornerX", toString(-180.0 * Resolution / 10.0 +
                                           (firstSample - 1) * Resolution, 14)},
             {"UpperLeftCornerY", toString(Resolution, 14)}}));
        PvlGroup &mapping = cube.group("Mapping");
        change(mapping, changes);
        return path;
      }

      QString mosaicFile() const {
        return m_folder.filePath("mosaic.cub");
      }

      //! The finished mosaic's pixels, by sample and line.
      std::function<double(int, int)> mosaicPixels() const {
        const std::vector<double> pixels = cubePixels(mosaicFile());
        return [pixels](int sample, int line) { return pixels[(line - 1) * 36 + sample - 1]; };
      }

      //! A new Null mosaic from the band map template, the input giving its bands.
      void createMosaic(ProcessMapMosaic &process, const QString &input) {
        CubeAttributeOutput attribute = realOutput();
        process.SetOutputCube(input, bandMapping(), attribute, mosaicFile());
      }

      //! A tracked mosaic created by the first input, the second placed after it.
      void placeTracked(const QString &first, const QString &second) {
        ProcessMapMosaic process;
        process.SetBandBinMatch(false);
        process.SetTrackFlag(true);
        createMosaic(process, first);
        process.SetCreateFlag(true);
        EXPECT_TRUE(process.StartProcess(first));
        process.SetCreateFlag(false);
        EXPECT_TRUE(process.StartProcess(second));
        process.EndProcess();
      }

    private:
      TemporaryFolder m_folder;
  };
}

TEST_F(ProcessMapMosaicTest, ANewMosaicIsSizedByItsTemplateAndFilledWithNull) {
  const QString input = projectedCube("input.cub", 4, 1);
  {
    ProcessMapMosaic process;
    process.SetImageOverlay(ProcessMosaic::Average);
    createMosaic(process, input);
  }
  Cube mosaic;
  mosaic.open(mosaicFile());
  EXPECT_EQ(36, mosaic.sampleCount());
  EXPECT_EQ(2, mosaic.lineCount());
  EXPECT_EQ(2, mosaic.bandCount());
  EXPECT_EQ(toString(-18.0 * Resolution, 14), mosaic.group("Mapping")["UpperLeftCornerX"][0]);
  for (double pixel : cubePixels(mosaicFile())) {
    EXPECT_TRUE(IsNullPixel(pixel));
  }
}

// The mosaic spans one turn; an input from mosaic sample 35 to 38 reaches
// round the seam and is placed once per turn: its last two samples land at
// the mosaic's start.
TEST_F(ProcessMapMosaicTest, InputsArePlacedByMapPositionAndAcrossTheSeam) {
  const QString first = projectedCube("first.cub", 4, 35);
  const QString second = projectedCube("second.cub", 3, 10);
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  createMosaic(process, first);
  EXPECT_TRUE(process.StartProcess(first));
  EXPECT_TRUE(process.StartProcess(second));
  process.EndProcess();

  const auto at = mosaicPixels();
  for (int line = 1; line <= 2; line++) {
    SCOPED_TRACE(line);
    EXPECT_EQ(value(3, line, 1), at(1, line));
    EXPECT_EQ(value(4, line, 1), at(2, line));
    EXPECT_TRUE(IsNullPixel(at(3, line)));
    EXPECT_EQ(value(1, line, 1), at(10, line));
    EXPECT_EQ(value(3, line, 1), at(12, line));
    EXPECT_EQ(value(1, line, 1), at(35, line));
    EXPECT_EQ(value(2, line, 1), at(36, line));
  }
}

TEST_F(ProcessMapMosaicTest, InputsOffTheMosaicOrOfAnotherProjectionArePlacedNowhere) {
  const QString below = projectedCube("below.cub", 3, 1, {{"UpperLeftCornerY",
                                                          toString(-5.0 * Resolution, 14)}});
  const QString other = projectedCube("other.cub", 3, 1,
                                      {{"PixelResolution", toString(Resolution / 2.0, 14)}});
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  createMosaic(process, below);
  EXPECT_FALSE(process.StartProcess(below));
  EXPECT_EQ(0, process.imagePositions().groups());

  expectError([&] { process.StartProcess(other); }, IException::UserError,
              "Mapping groups do not match between cube [" + other + "] and mosaic");
  expectError([&] { process.StartProcess(below); }, IException::ProgrammerError,
              "Input cubes already exist; do not call SetInputCube when using "
              "ProcessMosaic::StartProcess(QString)");
  process.EndProcess();
  for (double pixel : cubePixels(mosaicFile())) {
    EXPECT_TRUE(IsNullPixel(pixel));
  }
}

TEST_F(ProcessMapMosaicTest, AListOfInputsGivesTheMosaicThatCoversThemAll) {
  FileList inputs;
  inputs.append(FileName(projectedCube("left.cub", 3, 5)));
  inputs.append(FileName(projectedCube("right.cub", 2, 12)));
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  CubeAttributeOutput attribute = realOutput();
  Cube *mosaic = process.SetOutputCube(inputs, attribute, mosaicFile());
  EXPECT_EQ(9, mosaic->sampleCount());
  EXPECT_EQ(2, mosaic->lineCount());
  EXPECT_TRUE(process.StartProcess(inputs[1].toString()));
  process.EndProcess();
  const std::vector<double> pixels = cubePixels(mosaicFile());
  EXPECT_EQ(value(2, 1, 1), pixels[8]);
  EXPECT_TRUE(IsNullPixel(pixels[0]));

  FileList empty;
  ProcessMapMosaic none;
  expectError([&] { none.SetOutputCube(empty, attribute, mosaicFile()); },
              IException::ProgrammerError, "The list does not contain any data");
}


// A tracked map mosaic gets its origin band; the first input, across the
// seam, is placed twice and keeps its one record.
TEST_F(ProcessMapMosaicTest, ATrackedMosaicRecordsTheOriginOfEveryPixel) {
  const QString first = projectedCube("first.cub", 4, 35);
  const QString second = projectedCube("second.cub", 3, 2);
  placeTracked(first, second);

  Cube mosaic;
  mosaic.open(mosaicFile());
  ASSERT_EQ(2, mosaic.bandCount());
  EXPECT_EQ("TRACKING", mosaic.group("BandBin")["FilterName"][1]);
  Table table(ProcessMosaic::TRACKING_TABLE_NAME);
  mosaic.read(table);
  ASSERT_EQ(2, table.Records());
  EXPECT_EQ("first.cub", QString(table[0][0]));
  EXPECT_EQ("second.cub", QString(table[1][0]));

  const std::vector<double> pixels = cubePixels(mosaicFile());
  auto origin = [&](int sample) { return pixels[72 + sample - 1]; };
  const double first0 = -16777215;
  EXPECT_EQ(first0, origin(1));
  EXPECT_EQ(first0 + 1, origin(2));
  EXPECT_EQ(first0 + 1, origin(4));
  EXPECT_TRUE(IsNullPixel(origin(5)));
  EXPECT_EQ(first0, origin(35));
  EXPECT_EQ(first0, origin(36));
  EXPECT_EQ(value(1, 1, 1), pixels[1]);
}


// An input whose name lies outside ASCII is tracked by the bytes of the
// name, longer than its letters.
TEST_F(ProcessMapMosaicTest, ATrackedMosaicTakesAnInputNamedOutsideAscii) {
  const QString name = QString::fromUtf8("\xce\xa9mega_crater_region_map_projected_image_v2.cub");
  const QString first = projectedCube("first.cub", 2, 1);
  const QString second = projectedCube(name, 2, 3);
  placeTracked(first, second);

  Cube mosaic;
  mosaic.open(mosaicFile());
  Table table(ProcessMosaic::TRACKING_TABLE_NAME);
  mosaic.read(table);
  ASSERT_EQ(2, table.Records());
  EXPECT_EQ(name, QString(table[1][0]));
  EXPECT_EQ(name.toUtf8().size(), table[1][0].size());
  const std::vector<double> pixels = cubePixels(mosaicFile());
  EXPECT_EQ(-16777215 + 1, pixels[72 + 3 - 1]);
}


// The first input of an averaged mosaic reaches round the seam and is placed
// once per turn under the create switch; the second turn keeps the counts and
// the BandBin group the first turn made.
TEST_F(ProcessMapMosaicTest, ACreatingInputAcrossTheSeamIsCountedOnEveryTurn) {
  const QString first = projectedCube("first.cub", 4, 35);
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  process.SetImageOverlay(ProcessMosaic::Average);
  createMosaic(process, first);
  process.SetCreateFlag(true);
  EXPECT_TRUE(process.StartProcess(first));
  process.EndProcess();

  Cube mosaic;
  mosaic.open(mosaicFile());
  ASSERT_EQ(2, mosaic.bandCount());
  const PvlObject &cube = mosaic.label()->findObject("TaviCube");
  int bandBins = 0;
  for (int g = 0; g < cube.groups(); g++) {
    bandBins += cube.group(g).name() == "BandBin" ? 1 : 0;
  }
  EXPECT_EQ(1, bandBins);

  const std::vector<double> pixels = cubePixels(mosaicFile());
  auto count = [&](int sample) { return pixels[72 + sample - 1]; };
  for (int sample : {1, 2, 35, 36}) {
    SCOPED_TRACE(sample);
    EXPECT_EQ(1.0, count(sample));
  }
  EXPECT_EQ(0.0, count(3));
}


// Map positions a whole turn west of the mosaic are the same ground as the
// mosaic's own, as are those a turn east: both are placed where the mosaic
// holds that ground.
TEST_F(ProcessMapMosaicTest, AnInputAWholeTurnAwayIsPlacedOnTheMosaic) {
  const QString west = projectedCube("west.cub", 3, 6 - 36);
  const QString east = projectedCube("east.cub", 3, 20 + 36);
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  createMosaic(process, west);
  EXPECT_TRUE(process.StartProcess(west));
  EXPECT_TRUE(process.StartProcess(east));
  process.EndProcess();

  const auto at = mosaicPixels();
  for (int line = 1; line <= 2; line++) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(IsNullPixel(at(5, line)));
    for (int s = 1; s <= 3; s++) {
      EXPECT_EQ(value(s, line, 1), at(5 + s, line));
      EXPECT_EQ(value(s, line, 1), at(19 + s, line));
    }
    EXPECT_TRUE(IsNullPixel(at(9, line)));
  }
}

// An input whose first sample lies one sample west of the mosaic's first,
// at mosaic sample 0 or a turn east of it at 36, has that sample's ground
// in the mosaic's last column: its turn east places it there, one column
// wide.
TEST_F(ProcessMapMosaicTest, AnInputOneSampleWestOfTheMosaicFillsItsLastColumn) {
  for (int firstSample : {0, 36}) {
    SCOPED_TRACE(firstSample);
    const QString input = projectedCube(QString("input%1.cub").arg(firstSample), 4, firstSample);
    ProcessMapMosaic process;
    process.SetBandBinMatch(false);
    createMosaic(process, input);
    EXPECT_TRUE(process.StartProcess(input));
    process.EndProcess();

    const auto at = mosaicPixels();
    for (int line = 1; line <= 2; line++) {
      SCOPED_TRACE(line);
      EXPECT_EQ(value(1, line, 1), at(36, line));
      for (int s = 2; s <= 4; s++) {
        EXPECT_EQ(value(s, line, 1), at(s - 1, line));
      }
      EXPECT_TRUE(IsNullPixel(at(4, line)));
      EXPECT_TRUE(IsNullPixel(at(35, line)));
    }
    QFile::remove(mosaicFile());
  }
}

// A mosaic from 15 to 375 degrees, whose first pixel starts one and a half
// pixels east of longitude 0, still turns by its 36 samples: an input from
// 365 to 385 degrees lands in its last and first columns.
TEST_F(ProcessMapMosaicTest, AMosaicStartingEastOfTheMeridianTurnsByItsWholeWidth) {
  const QString input =
      projectedCube("seam.cub", 2, 0, {{"UpperLeftCornerX", toString(18.5 * Resolution, 14)}});
  ProcessMapMosaic process;
  process.SetBandBinMatch(false);
  CubeAttributeOutput attribute = realOutput();
  Cube *mosaic = process.SetOutputCube(input, -16.5 * Resolution, 19.5 * Resolution,
                                       -Resolution, Resolution, -10.0, 10.0, 15.0, 375.0, 1,
                                       attribute, mosaicFile(), true);
  ASSERT_EQ(36, mosaic->sampleCount());
  EXPECT_TRUE(process.StartProcess(input));
  process.EndProcess();

  const auto at = mosaicPixels();
  for (int line = 1; line <= 2; line++) {
    SCOPED_TRACE(line);
    EXPECT_EQ(value(1, line, 1), at(36, line));
    EXPECT_EQ(value(2, line, 1), at(1, line));
    for (int s = 2; s <= 35; s++) {
      EXPECT_TRUE(IsNullPixel(at(s, line))) << s;
    }
  }
}
