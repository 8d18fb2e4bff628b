#include "ProcessBySample.h"

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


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


  void ProcessBySample::SetBrickSizesForProcessCube() {
    if (InputCubes.size() != 1) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      failProgrammer("You must specify exactly one output cube", TAVI_FILEINFO);
    }
    const Cube &in = *InputCubes[0];
    const Cube &out = *OutputCubes[0];
    if (in.sampleCount() != out.sampleCount()) {
      failProgrammer("The number of samples in the input and output cubes must match",
                     TAVI_FILEINFO);
    }
    if (in.bandCount() != out.bandCount()) {
      failProgrammer("The number of bands in the input and output cubes must match",
                     TAVI_FILEINFO);
    }
    SetInputBrickSize(1, in.lineCount(), 1);
    SetOutputBrickSize(1, out.lineCount(), 1);
  }


  void ProcessBySample::SetBrickSizesForProcessCubeInPlace() {
    const size_t cubes = InputCubes.size() + OutputCubes.size();
    if (cubes > 1) {
      failProgrammer("You can only specify exactly one input or output cube", TAVI_FILEINFO);
    }
    if (cubes == 0) {
      failProgrammer("You haven't specified an input or output cube", TAVI_FILEINFO);
    }
    const Cube &cube = InputCubes.empty() ? *OutputCubes[0] : *InputCubes[0];
    SetBrickSize(1, cube.lineCount(), 1);
  }


  void ProcessBySample::SetBrickSizesForProcessCubes() {
    if (InputCubes.empty() && OutputCubes.empty()) {
      failProgrammer("You have not specified any input or output cubes", TAVI_FILEINFO);
    }
    for (const Cube *out : OutputCubes) {
      if (out->sampleCount() != OutputCubes[0]->sampleCount()) {
        failProgrammer("All output cubes must have the same number of samples "
                       "as the first input cube or output cube",
                       TAVI_FILEINFO);
      }
      if (out->bandCount() != OutputCubes[0]->bandCount()) {
        failProgrammer("All output cubes must have the same number of bands "
                       "as the first input cube or output cube",
                       TAVI_FILEINFO);
      }
    }
    for (size_t i = 0; i < InputCubes.size(); i++) {
      SetInputBrickSize(1, InputCubes[i]->lineCount(), 1, int(i + 1));
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      SetOutputBrickSize(1, OutputCubes[o]->lineCount(), 1, int(o + 1));
    }
  }
}
