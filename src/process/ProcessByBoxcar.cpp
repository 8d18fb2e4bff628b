/*
 * Runs a moving-window filter from one input cube to one output cube of the same size. The window
 * and an output line walk the two cubes side by side, one window position per output pixel. The
 * window size must be set before each run, as ending a run forgets it.
 */
#include "ProcessByBoxcar.h"

#include "BoxcarCachingAlgorithm.h"
#include "BoxcarManager.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "Progress.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


  ProcessByBoxcar::ProcessByBoxcar() : p_boxsizeSet(false), p_boxSamples(0), p_boxLines(0) {
  }


  ProcessByBoxcar::~ProcessByBoxcar() = default;


  void ProcessByBoxcar::SetBoxcarSize(int samples, int lines) {
    p_boxSamples = samples;
    p_boxLines = lines;
    p_boxsizeSet = true;
  }


  void ProcessByBoxcar::StartProcess(void funct(Buffer &window, double &result)) {
    requireOneInputAndOneOutput();
    Cube &in = *InputCubes[0];
    Cube &out = *OutputCubes[0];
    requireSameDimensions(in, out, SameLines | SameSamples | SameBands);
    if (!p_boxsizeSet) {
      failProgrammer("Use the SetBoxcarSize method to set the boxcar size", TAVI_FILEINFO);
    }

    BoxcarManager box(in, p_boxSamples, p_boxLines);
    LineManager line(out);
    in.addCachingAlgorithm(new BoxcarCachingAlgorithm);
    out.addCachingAlgorithm(new BoxcarCachingAlgorithm);

    // One step per output line in every band: 50 lines and 3 bands give 150 steps.
    p_progress->SetMaximumSteps(in.lineCount() * in.bandCount());
    p_progress->CheckStatus();

    double result = 0.0;
    // The window moves once per output pixel, across line ends and band changes too; a skipped or
    // extra move would shift all later results.
    box.first();
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        in.read(box);
        funct(box, result);
        line[i] = result;
        box.advance();
      }
      out.write(line);
      p_progress->CheckStatus();
    }
  }


  void ProcessByBoxcar::EndProcess() {
    p_boxsizeSet = false;
    Process::EndProcess();
  }


  void ProcessByBoxcar::Finalize() {
    p_boxsizeSet = false;
    Process::Finalize();
  }
}
