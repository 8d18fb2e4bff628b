/*
 * Checks the output size and the output-to-input mapping of Enlarge on 10 x 10 cubes whose pixel
 * values play no part. Each test keeps the owning pointer alive while Enlarge works on the raw
 * one. The expected positions follow in = (out - 0.5) / scale + start - 0.5, where start is the
 * first sample or line of the input area.
 */
#include <gtest/gtest.h>

#include "Cube.h"
#include "CubeFixtures.h"
#include "Enlarge.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double zero(int, int, int) {
    return 0.0;
  }
}

TEST(Enlarge, OutputEdgesMapToTheInputEdges) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, zero);
  Enlarge enlarge(in.get(), 2.5, 2.5);
  EXPECT_EQ(enlarge.OutputSamples(), 25);
  EXPECT_EQ(enlarge.OutputLines(), 25);

  double inSample = 0.0;
  double inLine = 0.0;
  EXPECT_TRUE(enlarge.Xform(inSample, inLine, 1.0, 25.0));
  EXPECT_DOUBLE_EQ(inSample, 0.7);
  EXPECT_DOUBLE_EQ(inLine, 10.3);
  // Whole numbers are pixel centres, so 0.5 and 25.5 are the outer edges of 25 output pixels and
  // must land on 0.5 and 10.5, the outer edges of 10 input pixels.
  EXPECT_TRUE(enlarge.Xform(inSample, inLine, 0.5, 25.5));
  EXPECT_DOUBLE_EQ(inSample, 0.5);
  EXPECT_DOUBLE_EQ(inLine, 10.5);
}

TEST(Enlarge, InputAreaKeepsBoundsOutsideTheCube) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, zero);
  Enlarge enlarge(in.get(), 2.0, 2.0);
  enlarge.SetInputArea(0, 20, 3, 5);
  EXPECT_EQ(enlarge.OutputSamples(), 20);
  EXPECT_EQ(enlarge.OutputLines(), 6);

  double inSample = 0.0;
  double inLine = 0.0;
  enlarge.Xform(inSample, inLine, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(inSample, 0.75);
  EXPECT_DOUBLE_EQ(inLine, 2.75);
}

TEST(Enlarge, ReversedAreasAndEmptyScalesAreRefused) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, zero);
  Enlarge enlarge(in.get(), 2.0, 3.0);
  expectError([&] { enlarge.SetInputArea(5, 4, 1, 10); }, IException::ProgrammerError,
              "Error in Input Area Dimesions");
  expectError([&] { enlarge.SetInputArea(1, 10, 7, 6); }, IException::ProgrammerError,
              "Error in Input Area Dimesions");
  // The end beyond the cube is not taken, and the old end lies before the new start.
  expectError([&] { enlarge.SetInputArea(15, 20, 1, 10); }, IException::ProgrammerError,
              "Error in Input Area Dimesions");
  // The refused areas leave the output size as it was: 10 * 2 samples and 10 * 3 lines.
  EXPECT_EQ(enlarge.OutputSamples(), 20);
  EXPECT_EQ(enlarge.OutputLines(), 30);

  expectError([&] { Enlarge(in.get(), 2.0, -1.0); }, IException::ProgrammerError,
              "Invalid enlargement scales [2.0,-1.0]; they must be greater than zero");
}
