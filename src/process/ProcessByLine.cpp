/*
 * Sizes each brick to one full line of one band of its own cube, then leaves the looping to
 * ProcessByBrick. The StartProcess overloads first run the matching check, which also sets the
 * brick sizes for the base run, so the cubes must be set before the run starts.
 */
#include "ProcessByLine.h"

#include "Cube.h"
#include "CubeAttributeInput.h"

namespace Tavi {
  ProcessByLine::ProcessByLine() {
    SetWrap(true);
  }


  ProcessByLine::~ProcessByLine() = default;


  Cube *ProcessByLine::SetInputCube(const QString &parameter, int requirements) {
    return ProcessByBrick::SetInputCube(parameter, requirements | SpatialMatch | BandMatchOrOne);
  }


  Cube *ProcessByLine::SetInputCube(const QString &fileName, CubeAttributeInput &att,
                                    int requirements) {
    return Process::SetInputCube(fileName, att, requirements | SpatialMatch | BandMatchOrOne);
  }


  void ProcessByLine::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  void ProcessByLine::StartProcess(void funct(Buffer &in)) {
    VerifyCubeInPlace();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessByLine::StartProcess(void funct(Buffer &in, Buffer &out)) {
    VerifyCubeIO();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessByLine::StartProcess(void funct(std::vector<Buffer *> &in,
                                              std::vector<Buffer *> &out)) {
    VerifyCubeIOList();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessByLine::VerifyCubeIO() {
    requireOneInputAndOneOutput();
    const Cube &in = *InputCubes[0];
    const Cube &out = *OutputCubes[0];
    // Samples are left out: each brick takes the width of its own cube, so a 100-sample input can
    // feed a 50-sample output.
    requireSameDimensions(in, out, SameLines | SameBands);
    SetInputBrickSize(in.sampleCount(), 1, 1);
    SetOutputBrickSize(out.sampleCount(), 1, 1);
  }


  void ProcessByLine::VerifyCubeInPlace() {
    const Cube &cube = requireOneCube();
    SetBrickSize(cube.sampleCount(), 1, 1);
  }


  void ProcessByLine::VerifyCubeIOList() {
    requireSomeCube();
    // A run with inputs alone is allowed, and then there is no first output to compare with.
    if (!OutputCubes.empty()) {
      requireOutputsLike(*OutputCubes[0], SameLines | SameBands);
    }
    // Cube numbers count from 1 here; passing 0 would set the default for all inputs, hence i + 1.
    for (size_t i = 0; i < InputCubes.size(); i++) {
      SetInputBrickSize(InputCubes[i]->sampleCount(), 1, 1, int(i + 1));
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      SetOutputBrickSize(OutputCubes[o]->sampleCount(), 1, 1, int(o + 1));
    }
  }
}
