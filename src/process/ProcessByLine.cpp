#include "ProcessByLine.h"

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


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
    if (InputCubes.size() != 1) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      failProgrammer("You must specify exactly one output cube", TAVI_FILEINFO);
    }
    const Cube &in = *InputCubes[0];
    const Cube &out = *OutputCubes[0];
    if (in.lineCount() != out.lineCount()) {
      failProgrammer("The number of lines in the input and output cubes must match",
                     TAVI_FILEINFO);
    }
    if (in.bandCount() != out.bandCount()) {
      failProgrammer("The number of bands in the input and output cubes must match",
                     TAVI_FILEINFO);
    }
    SetInputBrickSize(in.sampleCount(), 1, 1);
    SetOutputBrickSize(out.sampleCount(), 1, 1);
  }


  void ProcessByLine::VerifyCubeInPlace() {
    const size_t cubes = InputCubes.size() + OutputCubes.size();
    if (cubes > 1) {
      failProgrammer("You can only specify exactly one input or output cube", TAVI_FILEINFO);
    }
    if (cubes == 0) {
      failProgrammer("You haven't specified an input or output cube", TAVI_FILEINFO);
    }
    const Cube &cube = InputCubes.empty() ? *OutputCubes[0] : *InputCubes[0];
    SetBrickSize(cube.sampleCount(), 1, 1);
  }


  void ProcessByLine::VerifyCubeIOList() {
    if (InputCubes.empty() && OutputCubes.empty()) {
      failProgrammer("You have not specified any input or output cubes", TAVI_FILEINFO);
    }
    for (const Cube *out : OutputCubes) {
      if (out->lineCount() != OutputCubes[0]->lineCount()) {
        failProgrammer("All output cubes must have the same number of lines "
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
      SetInputBrickSize(InputCubes[i]->sampleCount(), 1, 1, int(i + 1));
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      SetOutputBrickSize(OutputCubes[o]->sampleCount(), 1, 1, int(o + 1));
    }
  }
}
