/*
 * Gives a program one sample column of one band per call by fixing the brick size at 1 x lines x 1
 * and leaving the traversal to ProcessByBrick. Each StartProcess form first runs the size setter
 * for its kind of program, which also checks the cubes, and then the base class loop. The cubes
 * must therefore be set before processing starts.
 */
#include "ProcessBySample.h"

#include "Cube.h"
#include "CubeAttributeInput.h"

namespace Tavi {
  ProcessBySample::ProcessBySample() {
    SetWrap(true);
  }


  ProcessBySample::~ProcessBySample() = default;


  Cube *ProcessBySample::SetInputCube(const QString &parameter, int requirements) {
    return ProcessByBrick::SetInputCube(parameter, requirements | SpatialMatch | BandMatchOrOne);
  }


  Cube *ProcessBySample::SetInputCube(const QString &fileName, CubeAttributeInput &att,
                                      int requirements) {
    return Process::SetInputCube(fileName, att, requirements | SpatialMatch | BandMatchOrOne);
  }


  void ProcessBySample::StartProcess(void funct(Buffer &in)) {
    SetBrickSizesForProcessCubeInPlace();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessBySample::StartProcess(void funct(Buffer &in, Buffer &out)) {
    SetBrickSizesForProcessCube();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessBySample::StartProcess(void funct(std::vector<Buffer *> &in,
                                                std::vector<Buffer *> &out)) {
    SetBrickSizesForProcessCubes();
    ProcessByBrick::StartProcess(funct);
  }


  // Only samples and bands are compared, so the line counts may differ: with 100 lines in and 50
  // out, the program reads a 1 x 100 x 1 brick and fills a 1 x 50 x 1 brick.
  void ProcessBySample::SetBrickSizesForProcessCube() {
    requireOneInputAndOneOutput();
    const Cube &in = *InputCubes[0];
    const Cube &out = *OutputCubes[0];
    requireSameDimensions(in, out, SameSamples | SameBands);
    SetInputBrickSize(1, in.lineCount(), 1);
    SetOutputBrickSize(1, out.lineCount(), 1);
  }


  void ProcessBySample::SetBrickSizesForProcessCubeInPlace() {
    const Cube &cube = requireOneCube();
    SetBrickSize(1, cube.lineCount(), 1);
  }


  void ProcessBySample::SetBrickSizesForProcessCubes() {
    requireSomeCube();
    if (!OutputCubes.empty()) {
      requireOutputsLike(*OutputCubes[0], SameSamples | SameBands);
    }
    for (size_t i = 0; i < InputCubes.size(); i++) {
      // Cube numbers count from one here, so the cube at index 0 is sized as number 1.
      SetInputBrickSize(1, InputCubes[i]->lineCount(), 1, int(i + 1));
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      SetOutputBrickSize(1, OutputCubes[o]->lineCount(), 1, int(o + 1));
    }
  }
}
