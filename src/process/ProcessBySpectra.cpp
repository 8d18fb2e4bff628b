/*
 * Runs a program over spectra: every brick holds all bands of its cube, and the spectrum type
 * decides whether it covers one pixel, a whole line or a whole column. The StartProcess forms size
 * the bricks through spectrumShape and then hand over to the ProcessByBrick loop. The type is read
 * when the sizes are set, so SetType has to come before StartProcess to affect that run.
 */
#include "ProcessBySpectra.h"

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


  // The argument goes through SetType, so an invalid type throws here and no object comes into
  // being.
  ProcessBySpectra::ProcessBySpectra(int type) : p_spectraType(PerPixel) {
    SetType(type);
  }


  ProcessBySpectra::~ProcessBySpectra() = default;


  Cube *ProcessBySpectra::SetInputCube(const QString &parameter, int requirements) {
    return ProcessByBrick::SetInputCube(parameter, requirements | SpatialMatch);
  }


  Cube *ProcessBySpectra::SetInputCube(const QString &fileName, CubeAttributeInput &att,
                                       int requirements) {
    return ProcessByBrick::SetInputCube(fileName, att, requirements | SpatialMatch);
  }


  // The check comes before the assignment, so a refused type leaves the former one in force.
  void ProcessBySpectra::SetType(int type) {
    if (type != PerPixel && type != ByLine && type != BySample) {
      failProgrammer("The specified spectra type is invalid", TAVI_FILEINFO);
    }
    p_spectraType = type;
  }


  int ProcessBySpectra::Type() const {
    return p_spectraType;
  }


  void ProcessBySpectra::StartProcess(void funct(Buffer &in)) {
    SetBrickSizesForProcessCubeInPlace();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessBySpectra::StartProcess(void funct(Buffer &in, Buffer &out)) {
    SetBrickSizesForProcessCube();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessBySpectra::StartProcess(void funct(std::vector<Buffer *> &in,
                                                 std::vector<Buffer *> &out)) {
    SetBrickSizesForProcessCubes();
    ProcessByBrick::StartProcess(funct);
  }


  // Input and output are shaped separately, so their band counts may differ: by line, 100 samples
  // with 7 bands in and 3 out give bricks of 100 x 1 x 7 and 100 x 1 x 3.
  void ProcessBySpectra::SetBrickSizesForProcessCube() {
    requireOneInputAndOneOutput();
    int ns, nl, nb;
    spectrumShape(*InputCubes[0], ns, nl, nb);
    SetInputBrickSize(ns, nl, nb);
    spectrumShape(*OutputCubes[0], ns, nl, nb);
    SetOutputBrickSize(ns, nl, nb);
  }


  void ProcessBySpectra::SetBrickSizesForProcessCubeInPlace() {
    int ns, nl, nb;
    spectrumShape(requireOneCube(), ns, nl, nb);
    SetBrickSize(ns, nl, nb);
  }


  void ProcessBySpectra::SetBrickSizesForProcessCubes() {
    int ns, nl, nb;
    for (size_t i = 0; i < InputCubes.size(); i++) {
      spectrumShape(*InputCubes[i], ns, nl, nb);
      SetInputBrickSize(ns, nl, nb, int(i + 1));
    }
    for (size_t o = 0; o < OutputCubes.size(); o++) {
      spectrumShape(*OutputCubes[o], ns, nl, nb);
      SetOutputBrickSize(ns, nl, nb, int(o + 1));
    }
  }


  // At most one spatial axis is widened; PerPixel fails both tests and gets 1 x 1 x bands.
  void ProcessBySpectra::spectrumShape(const Cube &cube, int &samples, int &lines,
                                       int &bands) const {
    samples = (p_spectraType == ByLine) ? cube.sampleCount() : 1;
    lines = (p_spectraType == BySample) ? cube.lineCount() : 1;
    bands = cube.bandCount();
  }
}
