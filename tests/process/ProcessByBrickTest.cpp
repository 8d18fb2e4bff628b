/*
 * Runs ProcessByBrick over small cubes with three kinds of brick function: one input to one
 * output, one cube in place, and lists of inputs and outputs. The functions note what they were
 * handed in the shared seen, which SetUp empties before each test, and the tests compare it with
 * the bricks they expect. A run needs its cubes and brick sizes before StartProcess, and
 * EndProcess comes before an output is read back from its file. Other tests leave a step out or
 * pass sizes that do not fit, and check the error raised.
 */
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <set>

#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ProcessByBrick.h"
#include "ProcessCubes.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // What the plain-function runs saw; the functions cannot capture.
  struct Seen {
    int calls = 0;
    std::vector<std::vector<int>> shapes;   //!< samples, lines, bands, base sample, line, band
    std::vector<double> values;
  } seen;

  // Elements 0 to 2 of a shape are the brick's size and 3 to 5 its first sample, line and band.
  // The tests index shapes by call order and nothing is locked here, so the calls must come one
  // after another.
  void record(const Buffer &b) {
    seen.calls++;
    seen.shapes.push_back({b.SampleDimension(), b.LineDimension(), b.BandDimension(), b.Sample(),
                           b.Line(), b.Band()});
  }

  void copyPlusOne(Buffer &in, Buffer &out) {
    record(in);
    for (int i = 0; i < in.size(); i++) {
      // Special pixels are copied without the addition, so the part of a brick outside the cube
      // stays Null in the output buffer.
      out[i] = IsSpecial(in[i]) ? in[i] : in[i] + 1.0;
    }
  }

  void observe(Buffer &brick) {
    record(brick);
    for (int i = 0; i < brick.size(); i++) {
      // The value is saved before the pixel is overwritten, so seen.values holds what was read,
      // and a -5.0 in the file shows that the brick was written back.
      seen.values.push_back(brick[i]);
      brick[i] = -5.0;
    }
  }

  void sumInputs(std::vector<Buffer *> &in, std::vector<Buffer *> &out) {
    // The second input is the one recorded, so shapes from these runs describe that cube. The
    // function needs two inputs and one output, and neither input brick may be smaller than the
    // output brick that bounds the loop.
    record(*in[1]);
    for (int i = 0; i < out[0]->size(); i++) {
      (*out[0])[i] = (*in[0])[i] + (*in[1])[i];
    }
  }

  class ProcessByBrickTest : public ::testing::Test {
    protected:
      void SetUp() override {
        seen = Seen();
      }
      QString input(const QString &name, int ns, int nl, int nb,
                    const PixelValue &value = countingValue) {
        const QString path = folder.filePath(name);
        makeCube(path, ns, nl, nb, value);
        return path;
      }
      QString out(const QString &name) const {
        return folder.filePath(name);
      }

      TemporaryFolder folder;
  };
}


TEST_F(ProcessByBrickTest, BricksPastTheEdgeReadNullAndWriteOnlyInside) {
  ProcessByBrick p;
  p.SetInputCube(input("in.cub", 250, 10, 2), CubeAttributeInput());
  p.SetOutputCube(out("out.cub"), realOutput());
  p.SetBrickSize(100, 1, 1);
  p.StartProcess(copyPlusOne);
  // 250 samples need three bricks of 100, and 10 lines in 2 bands make that 60.
  EXPECT_EQ(seen.calls, 60);
  EXPECT_EQ(p.Progress()->MaximumSteps(), 60);
  // After the last brick the current step stands one past the maximum.
  EXPECT_EQ(p.Progress()->CurrentStep(), 61);
  p.EndProcess();

  EXPECT_EQ(cubePixels(out("out.cub")),
            expectedPixels(250, 10, 2, [](int s, int l, int b) {
              return countingValue(s, l, b) + 1.0;
            }));
  // The third brick of each line covers samples 201 to 300.
  EXPECT_EQ(seen.shapes[2], (std::vector<int>{100, 1, 1, 201, 1, 1}));
}


TEST_F(ProcessByBrickTest, WithoutWrapEveryBrickWalksTheLargestSpace) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    // SetUp runs once per test, not once per pass, so each pass has to clear the counts itself.
    seen = Seen();
    ProcessByBrick p;
    p.SetWrap(wrap);
    p.SetInputCube(input("in.cub", 100, 100, 1), CubeAttributeInput());
    p.SetOutputCube(out(wrap ? "wrapped.cub" : "small.cub"), realOutput(), 50, 50, 1);
    p.SetBrickSize(10, 10, 1);
    p.StartProcess(copyPlusOne);
    // The 100 by 100 input divides into 100 bricks, the 50 by 50 output into just 25. The count
    // follows the larger cube, with wrap or without.
    EXPECT_EQ(seen.calls, 100);
    p.EndProcess();
    if (!wrap) {
      // Output positions beyond 50 x 50 are dropped; inside it the pixels line up.
      EXPECT_EQ(cubePixels(out("small.cub")),
                expectedPixels(50, 50, 1, [](int s, int l, int b) {
                  return countingValue(s, l, b) + 1.0;
                }));
    }
  }
}


TEST_F(ProcessByBrickTest, OneBandInputsAreReadForEveryBand) {
  ProcessByBrick p;
  p.SetWrap(true);
  p.SetInputCube(input("three.cub", 10, 10, 3), CubeAttributeInput());
  p.SetInputCube(input("one.cub", 10, 10, 1, [](int s, int l, int) { return 0.5 * (s + l); }),
                 CubeAttributeInput());
  p.SetOutputCube(out("sum.cub"), realOutput());
  p.SetBrickSize(10, 10, 1);
  p.StartProcess(sumInputs);
  p.EndProcess();
  EXPECT_EQ(seen.calls, 3);
  for (const std::vector<int> &shape : seen.shapes) {
    // Element 5 is the base band of the one-band input. It stays at 1 while the other input moves
    // through its three bands, so the same plane is added to each: pixel (1, 1) gains 1.0 in every
    // band.
    EXPECT_EQ(shape[5], 1);
  }
  EXPECT_EQ(cubePixels(out("sum.cub")), expectedPixels(10, 10, 3, [](int s, int l, int b) {
              return countingValue(s, l, b) + 0.5 * (s + l);
            }));
}


TEST_F(ProcessByBrickTest, BandsFirstHandsOverWholeSpectra) {
  ProcessByBrick p;
  p.SetProcessingDirection(ProcessByBrick::BandsFirst);
  EXPECT_EQ(p.GetProcessingDirection(), ProcessByBrick::BandsFirst);
  p.SetInputCube(input("in.cub", 2, 2, 3), CubeAttributeInput());
  p.SetOutputCube(out("out.cub"), realOutput());
  p.SetBrickSize(1, 1, 3);
  p.StartProcess(copyPlusOne);
  // Ends the test on a wrong count, since reading shapes[1] needs at least two entries.
  ASSERT_EQ(seen.calls, 4);
  // Bands vary fastest, then lines, then samples.
  EXPECT_EQ(seen.shapes[1], (std::vector<int>{1, 1, 3, 1, 2, 1}));
}


TEST_F(ProcessByBrickTest, InPlaceOnAReadOnlyCubeOnlyObserves) {
  const QString name = input("in.cub", 3, 2, 1);
  {
    // This object lives only inside the block, so it is gone before the file is read and opened
    // again for writing.
    ProcessByBrick p;
    p.SetInputCube(name, CubeAttributeInput());
    p.SetBrickSize(3, 1, 1);
    p.StartProcess(observe);
  }
  EXPECT_EQ(seen.values, expectedPixels(3, 2, 1, countingValue));
  // The function put -5.0 into every buffer, but the cube was attached without ReadWrite, so the
  // file keeps its values.
  EXPECT_EQ(cubePixels(name), expectedPixels(3, 2, 1, countingValue));

  ProcessByBrick p;
  p.SetInputCube(name, CubeAttributeInput(), ProcessByBrick::ReadWrite);
  p.SetBrickSize(3, 1, 1);
  p.StartProcess(observe);
  p.EndProcess();
  EXPECT_EQ(cubePixels(name), std::vector<double>(6, -5.0));
}


TEST_F(ProcessByBrickTest, DefaultSizesServeCubesNamedLater) {
  ProcessByBrick p;
  // Set while no cube is attached, so the size has to be remembered for those that follow. Each 5
  // by 2 cube then gives two bricks of one line.
  p.SetBrickSize(5, 1, 1);
  p.SetInputCube(input("a.cub", 5, 2, 1), CubeAttributeInput());
  p.SetInputCube(input("b.cub", 5, 2, 1), CubeAttributeInput());
  p.SetOutputCube(out("out.cub"), realOutput());
  p.StartProcess(sumInputs);
  EXPECT_EQ(seen.calls, 2);
  // Two inputs and one output are attached, so neither 3 nor -1 names a cube.
  expectError([&]() { p.SetInputBrickSize(5, 5, 1, 3); }, IException::ProgrammerError,
              "The specified cube is out of range");
  expectError([&]() { p.SetOutputBrickSize(5, 5, 1, -1); }, IException::ProgrammerError,
              "The specified cube is out of range");
}


TEST_F(ProcessByBrickTest, RunsRefuseMissingCubesAndSizes) {
  const QString in = input("in.cub", 4, 4, 1);
  {
    // One object is carried through all the refusals while the missing pieces are supplied one at
    // a time, so a refused run must leave it usable for the next.
    ProcessByBrick p;
    // The signature of the function picks the StartProcess overload, and each overload has its own
    // demands on the cubes and its own message.
    expectError([&]() { p.StartProcess(copyPlusOne); }, IException::ProgrammerError,
                "You must specify exactly one input cube");
    expectError([&]() { p.StartProcess(observe); }, IException::ProgrammerError,
                "You can only specify exactly one input or output cube");
    expectError([&]() { p.StartProcess(sumInputs); }, IException::ProgrammerError,
                "You have not specified any input or output cubes");
    p.SetInputCube(in, CubeAttributeInput());
    // One input satisfies the in-place and list forms, which now get as far as asking for a brick
    // size, while this form still lacks its output.
    expectError([&]() { p.StartProcess(copyPlusOne); }, IException::ProgrammerError,
                "You must specify exactly one output cube");
    expectError([&]() { p.StartProcess(observe); }, IException::ProgrammerError,
                "Use the SetBrickSize() or SetInputBrickSize() method to set the input brick "
                "size");
    expectError([&]() { p.StartProcess(sumInputs); }, IException::ProgrammerError,
                "Use the SetBrickSize() or SetInputBrick() method to set the input brick size(s)");
    // Sets the input side alone, so that the next refusals are about the output brick size.
    p.SetInputBrickSize(4, 1, 1);
    p.SetOutputCube(out("out.cub"), realOutput());
    expectError([&]() { p.StartProcess(copyPlusOne); }, IException::ProgrammerError,
                "Use the SetBrickSize(), SetInputBrickSize(), or SetOutputBrickSize() method to "
                "set the brick sizes");
    expectError([&]() { p.StartProcess(sumInputs); }, IException::ProgrammerError,
                "Use the SetBrickSize() or SetOutputBrick() method to set the output brick "
                "size(s)");
    p.SetOutputBrickSize(4, 1, 1);
    p.StartProcess(copyPlusOne);
    p.EndProcess();
  }

  ProcessByBrick p;
  // The dimensions are given outright because there is no input to take them from.
  p.SetOutputCube(out("only.cub"), realOutput(), 4, 4, 1);
  expectError([&]() { p.StartProcess(observe); }, IException::ProgrammerError,
              "Use the SetBrickSize() or SetOutputBrickSize() method to set the output brick "
              "size");
  // The output already attached does not serve as a source for the size; that takes an input.
  expectError([&]() { p.SetOutputCube(out("x.cub"), realOutput()); }, IException::ProgrammerError,
              "No input images have been selected ... therefore"
              "the output image size can not be determined");

  ProcessByBrick again;
  again.SetInputCube(in, CubeAttributeInput());
  again.SetOutputCube(out("again.cub"), realOutput());
  again.SetBrickSize(4, 1, 1);
  // EndProcess is called here without a run. It drops the brick sizes: the cubes are attached anew
  // below, yet the run is refused for lack of sizes.
  again.EndProcess();
  again.SetInputCube(in, CubeAttributeInput());
  again.SetOutputCube(out("again2.cub"), realOutput());
  expectError([&]() { again.StartProcess(copyPlusOne); }, IException::ProgrammerError,
              "Use the SetBrickSize(), SetInputBrickSize(), or SetOutputBrickSize() method to "
              "set the brick sizes");
}


TEST_F(ProcessByBrickTest, BrickDriverInputsMatchOrAreOne) {
  ProcessByBrick p;
  p.SetInputCube(input("a.cub", 6, 5, 2), CubeAttributeInput());
  // Accepted, because its 5 lines match and its single sample and single band may stand beside 6
  // and 2.
  p.SetInputCube(input("b.cub", 1, 5, 1), CubeAttributeInput(), ProcessByBrick::SizeMatch);
  // Four lines are neither 5 nor 1. The refusal comes while the cube is being attached, before any
  // brick size or run, and is a UserError, unlike the ProgrammerError of the setup mistakes above.
  expectError([&]() { p.SetInputCube(input("c.cub", 6, 4, 2), CubeAttributeInput()); },
              IException::UserError,
              "The number of lines in the secondary input cubes must match"
              " the primary input cube or be exactly one");
}
