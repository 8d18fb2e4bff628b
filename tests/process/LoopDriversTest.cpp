/*
 * Tests how the line, sample, spectra and tile drivers cut a cube into buffers, and which
 * combinations of cubes they refuse. The callbacks record the size and first pixel of each buffer
 * in a shared list, in the order of the calls, so a single entry shows both the shape and the
 * direction of travel. The signature of the callback chooses the form of run: one buffer works in
 * place, two go from input to output, and two vectors take lists of cubes. Most output is checked
 * as twice the input, read back after EndProcess.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ProcessByLine.h"
#include "ProcessBySample.h"
#include "ProcessBySpectra.h"
#include "ProcessByTile.h"
#include "ProcessCubes.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Three sizes followed by the one-based position of the first pixel. Equality covers all six, so
  // the right size at the wrong place is still a failure.
  struct Shape {
    int samples, lines, bands, sample, line, band;
    bool operator==(const Shape &o) const {
      return samples == o.samples && lines == o.lines && bands == o.bands && sample == o.sample &&
             line == o.line && band == o.band;
    }
  };

  // Kept outside the fixture because the callbacks are plain functions without access to its
  // members. SetUp empties it before each test; a test with several runs has to empty it itself.
  std::vector<Shape> shapes;

  void recordShape(const Buffer &b) {
    shapes.push_back({b.SampleDimension(), b.LineDimension(), b.BandDimension(), b.Sample(),
                      b.Line(), b.Band()});
  }

  void doubleIt(Buffer &in, Buffer &out) {
    recordShape(in);
    for (int i = 0; i < out.size(); i++) {
      // The loop follows the output, whose buffer may differ in length from the input's: a shorter
      // one takes the first values, and in a longer one the rest would be Null. Special pixels
      // become Null instead of being doubled.
      out[i] = i < in.size() && !IsSpecial(in[i]) ? 2.0 * in[i] : Null;
    }
  }

  void look(Buffer &b) {
    recordShape(b);
  }

  // Reads the first input without checking that there is one. The runs below that use it are all
  // expected to be refused, some of them with no input at all.
  void many(std::vector<Buffer *> &in, std::vector<Buffer *> &) {
    recordShape(*in[0]);
  }

  const QString oneInput = "You must specify exactly one input cube";
  const QString oneOutput = "You must specify exactly one output cube";
  const QString oneInPlace = "You can only specify exactly one input or output cube";
  const QString noInPlace = "You haven't specified an input or output cube";

  class LoopDriversTest : public ::testing::Test {
    protected:
      void SetUp() override {
        shapes.clear();
      }
      QString cube(const QString &name, int ns, int nl, int nb) {
        const QString path = folder.filePath(name);
        makeCube(path, ns, nl, nb);
        return path;
      }
      QString path(const QString &name) const {
        return folder.filePath(name);
      }

      TemporaryFolder folder;
  };
}


TEST_F(LoopDriversTest, LineDriverHandsOverWholeLines) {
  ProcessByLine p;
  EXPECT_TRUE(p.Wraps());
  p.SetInputCube(cube("in.cub", 512, 64, 3), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput(), 256, 64, 3);
  p.StartProcess(doubleIt);
  ASSERT_EQ(shapes.size(), 64u * 3u);
  EXPECT_EQ(p.Progress()->MaximumSteps(), 192);
  EXPECT_EQ(p.Progress()->CurrentStep(), 193);
  EXPECT_EQ(shapes[65], (Shape{512, 1, 1, 1, 2, 2}));
  p.EndProcess();
  // The narrower output receives the first 256 samples of each line, doubled.
  EXPECT_EQ(cubePixels(path("out.cub")), expectedPixels(256, 64, 3, [](int s, int l, int b) {
              // Only lines and bands have to agree for this driver; the widths of 512 and 256
              // samples may differ.
              return 2.0 * countingValue(s, l, b);
            }));
}


TEST_F(LoopDriversTest, LineDriverChecks) {
  const QString in = cube("in.cub", 10, 8, 2);
  {
    ProcessByLine p;
    expectError([&]() { p.StartProcess(look); }, IException::ProgrammerError, noInPlace);
    expectError([&]() { p.StartProcess(many); }, IException::ProgrammerError,
                "You have not specified any input or output cubes");
    p.SetInputCube(in, CubeAttributeInput());
    p.SetOutputCube(path("o.cub"), realOutput(), 10, 7, 2);
    // Two cubes are one too many for the in-place form, while the same pair passes the count for
    // the two-buffer form and fails on 8 against 7 lines.
    expectError([&]() { p.StartProcess(look); }, IException::ProgrammerError, oneInPlace);
    expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError,
                "The number of lines in the input and output cubes must match");
  }
  {
    ProcessByLine p;
    p.SetInputCube(in, CubeAttributeInput());
    p.SetOutputCube(path("o2.cub"), realOutput(), 10, 8, 1);
    expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError,
                "The number of bands in the input and output cubes must match");
  }
  {
    ProcessByLine p;
    // Without an input the first output sets the measure, so the second one fails with 101 lines
    // against 100.
    p.SetOutputCube(path("a.cub"), realOutput(), 5, 100, 1);
    p.SetOutputCube(path("b.cub"), realOutput(), 5, 101, 1);
    expectError([&]() { p.StartProcess(many); }, IException::ProgrammerError,
                "All output cubes must have the same number of lines as the first input cube "
                "or output cube");
  }
}


TEST_F(LoopDriversTest, LineDriverInputRequirementsByWayOfNaming) {
  ProcessByLine p;
  p.SetInputCube(cube("first.cub", 6, 5, 3), CubeAttributeInput());
  // Through the brick driver's form any dimension may be one.
  EXPECT_NE(p.SetInputCube(cube("point.cub", 1, 1, 1), CubeAttributeInput()), nullptr);
  // Through the line driver's own form lines and samples must match.
  CubeAttributeInput att;
  const QString narrow = cube("narrow.cub", 1, 5, 1);
  // Handing over the named att instead of a temporary selects the stricter form, which turns down
  // a one-sample cube although its 5 lines match.
  expectError([&]() { p.SetInputCube(narrow, att); }, IException::UserError,
              "The number of samples in the input cubes must match");
  // A secondary cube may have one band or as many as the first: 1 is taken beside 3 bands, 2 is
  // not.
  EXPECT_NE(p.SetInputCube(cube("one.cub", 6, 5, 1), att), nullptr);
  expectError([&]() { p.SetInputCube(cube("two.cub", 6, 5, 2), att); }, IException::UserError,
              "The number of bands in the secondary input cubes must match the primary input "
              "cube or be exactly one");
}


TEST_F(LoopDriversTest, SampleDriverHandsOverColumns) {
  ProcessBySample p;
  p.SetInputCube(cube("in.cub", 30, 20, 2), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput());
  p.StartProcess(doubleIt);
  ASSERT_EQ(shapes.size(), 60u);
  // One buffer per column, 30 samples * 2 bands = 60 in all. Index 31 comes after the 30 columns
  // of band 1, so it is sample 2 of band 2, all 20 lines high.
  EXPECT_EQ(shapes[31], (Shape{1, 20, 1, 2, 1, 2}));
  p.EndProcess();
  EXPECT_EQ(cubePixels(path("out.cub")), expectedPixels(30, 20, 2, [](int s, int l, int b) {
              return 2.0 * countingValue(s, l, b);
            }));

  ProcessBySample wrong;
  wrong.SetInputCube(cube("in2.cub", 30, 20, 2), CubeAttributeInput());
  wrong.SetOutputCube(path("o.cub"), realOutput(), 29, 20, 2);
  expectError([&]() { wrong.StartProcess(doubleIt); }, IException::ProgrammerError,
              "The number of samples in the input and output cubes must match");
  // Here the samples are what has to agree, again measured by the first output when there is no
  // input: 6 against 5.
  ProcessBySample outs;
  outs.SetOutputCube(path("a.cub"), realOutput(), 5, 3, 1);
  outs.SetOutputCube(path("b.cub"), realOutput(), 6, 3, 1);
  expectError([&]() { outs.StartProcess(many); }, IException::ProgrammerError,
              "All output cubes must have the same number of samples as the first input cube "
              "or output cube");
}


TEST_F(LoopDriversTest, SpectraByType) {
  const QString in = cube("in.cub", 10, 5, 8);
  struct Case {
    int type;
    size_t steps;
    Shape second;
  };
  for (const Case &c : {Case{ProcessBySpectra::PerPixel, 50, {1, 1, 8, 2, 1, 1}},
                        Case{ProcessBySpectra::ByLine, 5, {10, 1, 8, 1, 2, 1}},
                        Case{ProcessBySpectra::BySample, 10, {1, 5, 8, 2, 1, 1}}}) {
    SCOPED_TRACE(c.type);
    // SetUp runs once for the whole test, so the shapes of the previous type have to go here or
    // the count would include them.
    shapes.clear();
    ProcessBySpectra p;
    p.SetType(c.type);
    p.SetInputCube(in, CubeAttributeInput());
    p.StartProcess(look);
    ASSERT_EQ(shapes.size(), c.steps);
    EXPECT_EQ(shapes[1], c.second);
  }

  ProcessBySpectra p(ProcessBySpectra::ByLine);
  expectError([&]() { p.SetType(3); }, IException::ProgrammerError,
              "The specified spectra type is invalid");
  expectError([&]() { p.SetType(-1); }, IException::ProgrammerError,
              "The specified spectra type is invalid");
  // A refused type leaves the one given to the constructor in force, and the run below relies on
  // it.
  EXPECT_EQ(p.Type(), ProcessBySpectra::ByLine);

  p.SetInputCube(in, CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput());
  p.StartProcess(doubleIt);
  p.EndProcess();
  EXPECT_EQ(cubePixels(path("out.cub")), expectedPixels(10, 5, 8, [](int s, int l, int b) {
              return 2.0 * countingValue(s, l, b);
            }));
}


TEST_F(LoopDriversTest, TilesReachPastTheEdges) {
  ProcessByTile p;
  p.SetInputCube(cube("in.cub", 100, 90, 2), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput());
  p.SetTileSize(32, 32);
  p.StartProcess(doubleIt);
  // 100 samples need 4 tiles of 32 and 90 lines need 3, for each of 2 bands.
  ASSERT_EQ(shapes.size(), 4u * 3u * 2u);
  EXPECT_EQ(shapes[3], (Shape{32, 32, 1, 97, 1, 1}));
  EXPECT_EQ(shapes[23], (Shape{32, 32, 1, 97, 65, 2}));
  p.EndProcess();
  EXPECT_EQ(cubePixels(path("out.cub")), expectedPixels(100, 90, 2, [](int s, int l, int b) {
              return 2.0 * countingValue(s, l, b);
            }));

  // The tile size is gone with the run.
  p.SetInputCube(cube("in2.cub", 10, 10, 1), CubeAttributeInput());
  p.SetOutputCube(path("out2.cub"), realOutput());
  expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError,
              "Use the SetTileSize method to set the tile size");
}


TEST_F(LoopDriversTest, TileDriverChecks) {
  ProcessByTile p;
  p.SetTileSize(4, 4);
  // An output alone does not do for either form of this driver: both the in-place and the
  // two-buffer run ask for an input.
  p.SetOutputCube(path("only.cub"), realOutput(), 8, 8, 1);
  expectError([&]() { p.StartProcess(look); }, IException::ProgrammerError, oneInput);
  expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError, oneInput);
  p.EndProcess();

  // The size is set again because ending a process drops it along with the cubes.
  p.SetTileSize(4, 4);
  p.SetInputCube(cube("in.cub", 8, 8, 1), CubeAttributeInput());
  expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError, oneOutput);
  p.SetOutputCube(path("o.cub"), realOutput(), 8, 8, 2);
  expectError([&]() { p.StartProcess(doubleIt); }, IException::ProgrammerError,
              "The number of bands in the input and output cubes must match");
  // The cubes are still the 1-band input and the 2-band output: the in-place form objects to their
  // number, the list form to their bands.
  expectError([&]() { p.StartProcess(look); }, IException::ProgrammerError, oneInPlace);
  expectError([&]() { p.StartProcess(many); }, IException::ProgrammerError,
              "All output cubes must have the same number of bands as the first input cube or "
              "output cube");
}
