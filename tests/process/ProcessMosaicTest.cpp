/*
 * Checks how ProcessMosaic combines, clips, refuses and labels inputs, by placing tiny one-line
 * cubes on a small mosaic and reading the result back from disk. Pixels are written as nested
 * lists, one inner list per band, so a test can state its mosaic, input and outcome side by side.
 * Options are set on a FileMosaic first; then the mosaic is opened, the input set, the placement
 * started and the process ended, and after that the file is read again. The mosaic and input keep
 * the same two paths within a test, so a later step can rewrite one and go on with the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ProcessCubes.h"
#include "ProcessMosaic.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A mosaic process that opens its mosaic by file name rather than by program parameter.
  class FileMosaic : public ProcessMosaic {
    public:
      using ProcessMosaic::openMosaic;
  };

  //! Bands of one line each, left to right.
  using Lines = std::vector<std::vector<double>>;

  // Captures the lists by value, so the returned function stays usable after the argument is gone.
  // Samples and bands count from 1 and are shifted to list indexes; the line is ignored because
  // these cubes have one.
  PixelValue valuesOf(const Lines &bands) {
    return [bands](int sample, int, int band) { return bands[band - 1][sample - 1]; };
  }

  // The first band sets the width, so there must be at least one band and the others must be as
  // long as the first.
  void makeLineCube(const QString &name, const Lines &bands, PixelType type = Real) {
    makeCube(name, int(bands[0].size()), 1, int(bands.size()), valuesOf(bands), type);
  }

  // With one line per band, cubePixels returns the bands one after another, and cutting at each
  // multiple of the width gives them back. The width passed must be the cube's own: 6 pixels at
  // width 3 give two bands of three.
  Lines linesOf(const QString &name, int samples) {
    const std::vector<double> pixels = cubePixels(name);
    Lines bands;
    for (size_t start = 0; start < pixels.size(); start += samples) {
      bands.emplace_back(pixels.begin() + start, pixels.begin() + start + samples);
    }
    return bands;
  }

  // Values are given in band order, one per band of the cube, which must already exist. Remaking
  // the cube with makeLineCube drops the group, so it has to be added again.
  void addBandBin(const QString &name, const QString &keyword, const QStringList &values) {
    Cube cube;
    cube.open(name, "rw");
    PvlGroup bandBin("BandBin");
    PvlKeyword key(keyword);
    for (const QString &value : values) key += value;
    bandBin += key;
    cube.putGroup(bandBin);
  }

  class ProcessMosaicTest : public ::testing::Test {
    protected:
      QString mosaicFile() const {
        return m_folder.filePath("mosaic.cub");
      }

      QString inputFile() const {
        return m_folder.filePath("input.cub");
      }

      //! Places the input's whole extent at a mosaic position with the options set.
      void place(FileMosaic &process, int sample, int line = 1, int band = 1) {
        process.openMosaic(mosaicFile());
        // The three ones are the first sample, line and band taken from the input; a count of -1
        // takes what remains from there.
        process.SetInputCube(inputFile(), CubeAttributeInput(), 1, 1, 1, -1, -1, -1);
        process.StartProcess(sample, line, band);
        process.EndProcess();
      }

      FileMosaic process;

    private:
      TemporaryFolder m_folder;
  };
}

TEST_F(ProcessMosaicTest, EachOverlayKeepsTheRightPixel) {
  struct Case {
    const char *name;
    ProcessMosaic::ImageOverlay overlay;
    bool nullFlag;
    Lines mosaic, input, expected;
  };
  // On top, a valid pixel replaces whatever is there, but Lrs fills a Null and leaves a 4 alone;
  // the Null flag lets Null through and still not Lrs. In the average, 4 counted twice plus 10
  // gives (4 * 2 + 10) / 3 = 6 with count 3, a Null pixel takes the 10 with count 1, Null resets
  // the count to 0, and Lrs changes nothing. In band priority, the tie 5 against 5 keeps the
  // mosaic, so its band 2 stays 1.
  const Case cases[] = {
      {"on top", ProcessMosaic::OnTop, false,
       {{Null, 4, 4, 4, Null}}, {{Lrs, Null, Lrs, 7, 5}}, {{Lrs, 4, 4, 7, 5}}},
      {"on top, Null overwrites", ProcessMosaic::OnTop, true,
       {{4, 4}}, {{Null, Lrs}}, {{Null, 4}}},
      {"beneath", ProcessMosaic::Beneath, false,
       {{Null, 4, Null}}, {{7, 7, Null}}, {{7, 4, Null}}},
      // Second band: how many inputs each pixel averages.
      {"average", ProcessMosaic::Average, true,
       {{4, Null, 4, 4}, {2, 0, 2, 2}}, {{10, 10, Null, Lrs}}, {{6, 10, Null, 4}, {3, 1, 0, 2}}},
      // Band 1 decides, the smaller value winning; band 2 follows it.
      {"band priority", ProcessMosaic::Band, false,
       {{5, 5, Null}, {1, 1, 1}}, {{5, 4, 3}, {2, 2, 2}}, {{5, 4, 3}, {1, 2, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    makeLineCube(mosaicFile(), c.mosaic);
    makeLineCube(inputFile(), c.input);
    FileMosaic mosaic;
    // Matching is on unless switched off, and it refuses an input without a BandBin group, which
    // these cubes lack.
    mosaic.SetBandBinMatch(false);
    mosaic.SetImageOverlay(c.overlay);
    mosaic.SetNullFlag(c.nullFlag);
    mosaic.SetBandNumber(1);
    mosaic.openMosaic(mosaicFile());
    mosaic.SetInputCube(inputFile(), CubeAttributeInput(), 1, 1, 1, -1, -1, -1);
    mosaic.StartProcess(1, 1, 1);
    mosaic.EndProcess();
    EXPECT_EQ(c.expected, linesOf(mosaicFile(), int(c.mosaic[0].size())));
  }
}

TEST_F(ProcessMosaicTest, InputsAreClippedAtTheMosaicsEdges) {
  makeLineCube(mosaicFile(), {{Null, Null, Null}});
  makeCube(inputFile(), 12, 1, 1, [](int s, int, int) { return s; });
  process.SetBandBinMatch(false);
  // Input sample s lands on mosaic sample s - 10, so samples 1 to 10 fall off the left edge, 11
  // and 12 land on 1 and 2, and mosaic sample 3 stays Null.
  place(process, -9);
  EXPECT_EQ(Lines({{11, 12, Null}}), linesOf(mosaicFile(), 3));
  // The start reported and recorded is the clipped one, not the -9 asked for.
  EXPECT_EQ(1, process.GetInputStartSampleInMosaic());
  EXPECT_EQ("1", process.imagePositions().group(0)["StartSample"][0]);

  // Wholly to the right: refused, but the try is recorded.
  FileMosaic right;
  right.SetBandBinMatch(false);
  expectError([&] { place(right, 4); }, IException::UserError,
              "The input cube does not overlap the mosaic");
  EXPECT_EQ(1, right.imagePositions().groups());

  // The used part of the input ends where the input ends, wherever it starts.
  makeLineCube(mosaicFile(), {{9, 9, 9, 9}});
  makeLineCube(inputFile(), {{1, 2, 3}});
  FileMosaic fromSecond;
  fromSecond.SetBandBinMatch(false);
  fromSecond.SetCreateFlag(true);
  fromSecond.openMosaic(mosaicFile());
  // Starting at sample 2 of 3 leaves two samples to place. Mosaic samples 3 and 4 keep their 9
  // even with the create flag on.
  fromSecond.SetInputCube(inputFile(), CubeAttributeInput(), 2, 1, 1, -1, -1, -1);
  fromSecond.StartProcess(1, 1, 1);
  fromSecond.EndProcess();
  EXPECT_EQ(Lines({{2, 3, 9, 9}}), linesOf(mosaicFile(), 4));
}

// Both refusals come before any pixel is written: the mosaic keeps its values.
TEST_F(ProcessMosaicTest, PlacementsThatCannotFitAreRefusedUntouched) {
  struct Case {
    const char *name;
    Lines mosaic;
    PixelType type;
    ProcessMosaic::ImageOverlay overlay;
    bool track;
    IException::ErrorType errorType;
    QString message;
  };
  // A count or origin band takes one band away from the data, so a two-band mosaic has room for
  // one. The input has two bands throughout, so the missing count band and the unsigned pixel
  // types are reported ahead of the bands that would not fit either.
  const Case cases[] = {
      {"two bands into one", {{4, 4}}, Real, ProcessMosaic::OnTop, false, IException::UserError,
       "The input's [2] bands placed from mosaic band [1] do not fit the mosaic's [1] data bands"},
      {"two bands over a count band", {{4, 4}, {1, 1}}, Real, ProcessMosaic::Average, false,
       IException::UserError,
       "The input's [2] bands placed from mosaic band [1] do not fit the mosaic's [1] data bands"},
      {"average without a count band", {{4, 4}}, Real, ProcessMosaic::Average, false,
       IException::UnclassifiedError, "The mosaic cube needs a count band."},
      // The second band would land in the origin band.
      {"tracked, two bands into one data band", {{4, 4}, {9, 9}}, Real, ProcessMosaic::OnTop,
       true, IException::UserError,
       "The input's [2] bands placed from mosaic band [1] do not fit the mosaic's [1] data bands"},
      {"tracked unsigned words", {{4, 4}, {9, 9}}, UnsignedWord, ProcessMosaic::OnTop, true,
       IException::UserError,
       "A tracked mosaic cannot be of pixel type [UnsignedWord]: its origin band cannot hold "
       "the negative origin values of its inputs"},
      {"tracked unsigned integers", {{4, 4}, {9, 9}}, UnsignedInteger, ProcessMosaic::OnTop, true,
       IException::UserError,
       "A tracked mosaic cannot be of pixel type [UnsignedInteger]: its origin band cannot hold "
       "the negative origin values of its inputs"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    makeLineCube(mosaicFile(), c.mosaic, c.type);
    makeLineCube(inputFile(), {{7, 7}, {8, 8}});
    FileMosaic mosaic;
    mosaic.SetBandBinMatch(false);
    mosaic.SetImageOverlay(c.overlay);
    mosaic.SetTrackFlag(c.track);
    mosaic.SetCreateFlag(true);
    expectError([&] { place(mosaic, 1); }, c.errorType, c.message);
    // The refusal leaves place before its own EndProcess, so the process is ended here before the
    // file is read back.
    mosaic.EndProcess();
    EXPECT_EQ(c.mosaic, linesOf(mosaicFile(), 2));
  }
}

TEST_F(ProcessMosaicTest, BandBinGroupsAreStartedAndMatched) {
  // A new averaged mosaic names its count bands after the input's filters.
  makeLineCube(mosaicFile(), {{Null}, {Null}});
  makeLineCube(inputFile(), {{7}});
  addBandBin(inputFile(), "FilterName", {"RED"});
  process.SetImageOverlay(ProcessMosaic::Average);
  // The mosaic has no BandBin group yet; under the create flag it is given one made from the
  // input's instead of being compared.
  process.SetCreateFlag(true);
  place(process, 1);
  {
    Cube mosaic;
    mosaic.open(mosaicFile());
    const PvlKeyword &filters = mosaic.group("BandBin")["FilterName"];
    ASSERT_EQ(2, filters.size());
    EXPECT_EQ("RED", filters[0]);
    EXPECT_EQ("RED_Count", filters[1]);
  }

  // An input of another filter does not match.
  makeLineCube(inputFile(), {{7}});
  addBandBin(inputFile(), "FilterName", {"BLUE"});
  // Without the create flag, the input's BLUE is compared with the RED that the first placement
  // left in the mosaic.
  FileMosaic second;
  second.SetImageOverlay(ProcessMosaic::Average);
  expectError([&] { place(second, 1); }, IException::UserError,
              "Pvl Group [BandBin] in Key[FilterName] In valueBLUEand Out value=RED do not match");

  // Band-bin matching asks the input for its group.
  makeLineCube(inputFile(), {{7}});
  FileMosaic third;
  expectError([&] { place(third, 1); }, IException::ProgrammerError,
              "Match BandBin cannot be True when the Image does not have the BandBin group");
}

// Matching the BandBin groups checks every band both hold, but the input's
// band count asked for still bounds what is placed.
TEST_F(ProcessMosaicTest, AMatchedPlacementWritesOnlyTheBandsAskedFor) {
  makeLineCube(mosaicFile(), {{1, 1}, {2, 2}, {3, 3}});
  addBandBin(mosaicFile(), "FilterName", {"RED", "GREEN", "BLUE"});
  makeLineCube(inputFile(), {{7, 7}, {8, 8}, {9, 9}});
  addBandBin(inputFile(), "FilterName", {"RED", "GREEN", "BLUE"});
  process.openMosaic(mosaicFile());
  // The last argument limits the input to one band, so bands 2 and 3 keep their values although
  // their filters match.
  process.SetInputCube(inputFile(), CubeAttributeInput(), 1, 1, 1, -1, -1, 1);
  process.StartProcess(1, 1, 1);
  process.EndProcess();
  EXPECT_EQ(Lines({{7, 7}, {2, 2}, {3, 3}}), linesOf(mosaicFile(), 2));
}

TEST_F(ProcessMosaicTest, OverlaysHaveTextForms) {
  EXPECT_EQ(ProcessMosaic::Beneath, ProcessMosaic::StringToOverlay("beneath"));
  EXPECT_EQ("Average", ProcessMosaic::OverlayToString(ProcessMosaic::Average));
  // The cast makes an overlay value that has no text form.
  expectError([] { ProcessMosaic::OverlayToString(ProcessMosaic::ImageOverlay(4)); },
              IException::UnclassifiedError, "Cannot convert overlay [4] to a string");
  expectError([] { ProcessMosaic::StringToOverlay("under"); }, IException::UnclassifiedError,
              "The text [under] does not correspond to any known image overlay modes (mosaic "
              "priorities)");
}
