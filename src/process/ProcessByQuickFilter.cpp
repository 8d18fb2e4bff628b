/*
 * Slides a window of lines down each band of one input cube and calls the program's function once
 * per output line, with the QuickFilter holding that window. Between output lines StartProcess
 * removes the line that leaves and adds the one that enters, rather than refilling the window.
 * Positions beyond the top or bottom edge go through reflectedLine, which relies on the height
 * check made before the loop.
 */
#include "ProcessByQuickFilter.h"

#include <limits>

#include "Application.h"
#include "Cube.h"
#include "FilterCachingAlgorithm.h"
#include "IException.h"
#include "LineManager.h"
#include "Progress.h"
#include "QuickFilter.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    // One cache slot for each of the three reads per output line: the line
    // filtered, the line entering the window and the line leaving it.
    const int readsPerLine = 3;
  }


  ProcessByQuickFilter::ProcessByQuickFilter() {
    SetFilterParameters(0, 0, -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::max(), 0);
    // Must follow the call above, which clears the flag; otherwise StartProcess would run with the
    // zero sizes instead of asking the user interface.
    p_getParametersFromUser = true;
  }


  ProcessByQuickFilter::~ProcessByQuickFilter() = default;


  void ProcessByQuickFilter::SetFilterParameters(int samples, int lines, double low,
                                                 double high, int minimum) {
    p_boxcarSamples = samples;
    p_boxcarLines = lines;
    p_low = low;
    p_high = high;
    p_minimum = minimum;
    p_getParametersFromUser = false;
  }


  void ProcessByQuickFilter::GetFilterParameters() {
    UserInterface &ui = Application::GetUserInterface();
    p_boxcarSamples = ui.GetInteger("SAMPLES");
    p_boxcarLines = ui.GetInteger("LINES");
    p_low = ui.WasEntered("LOW") ? ui.GetDouble("LOW") : -std::numeric_limits<double>::max();
    p_high = ui.WasEntered("HIGH") ? ui.GetDouble("HIGH") : std::numeric_limits<double>::max();
    p_minimum = ui.WasEntered("MINIMUM") ? ui.GetInteger("MINIMUM") : 0;
  }


  void ProcessByQuickFilter::StartProcess(void funct(Buffer &in, Buffer &out,
                                                     QuickFilter &filter)) {
    checkCubes();
    Cube &inCube = *InputCubes[0];
    Cube &outCube = *OutputCubes[0];

    LineManager line(inCube);
    LineManager entering(inCube);
    LineManager leaving(inCube);
    LineManager outLine(outCube);

    if (p_getParametersFromUser) {
      GetFilterParameters();
    }

    const int lines = inCube.lineCount();
    if (2 * lines - 1 < p_boxcarLines) {
      throw IException(IException::UserError, "Boxcar height is too big for cube size",
                       TAVI_FILEINFO);
    }
    if (2 * inCube.sampleCount() - 1 < p_boxcarSamples) {
      throw IException(IException::UserError, "Boxcar width is too big for cube size",
                       TAVI_FILEINFO);
    }

    inCube.addCachingAlgorithm(new FilterCachingAlgorithm(readsPerLine));

    QuickFilter filter(inCube.sampleCount(), p_boxcarSamples, p_boxcarLines);
    filter.SetMinMax(p_low, p_high);
    filter.SetMinimumPixels(p_minimum);

    p_progress->SetMaximumSteps(inCube.bandCount() * lines);
    p_progress->CheckStatus();

    const int halfHeight = filter.HalfHeight();
    for (int band = 1; band <= inCube.bandCount(); band++) {
      // After a band's last line most of its window is still in the filter and must not leak into
      // the next band.
      filter.Reset();
      for (int l = 1 - halfHeight; l <= 1 + halfHeight; l++) {
        entering.SetLine(reflectedLine(l, lines), band);
        inCube.read(entering);
        filter.AddLine(entering.DoubleData());
      }

      for (int l = 1; l <= lines; l++) {
        line.SetLine(l, band);
        inCube.read(line);
        outLine.SetLine(l, band);
        funct(line, outLine, filter);
        outCube.write(outLine);

        // Comes after funct, which needs the full window, and maps the line just as on entry, so
        // that what was added is what is taken out.
        leaving.SetLine(reflectedLine(l - halfHeight, lines), band);
        inCube.read(leaving);
        filter.RemoveLine(leaving.DoubleData());
        p_progress->CheckStatus();

        if (l < lines) {
          entering.SetLine(reflectedLine(l + halfHeight + 1, lines), band);
          inCube.read(entering);
          filter.AddLine(entering.DoubleData());
        }
      }
    }
  }


  void ProcessByQuickFilter::checkCubes() const {
    if (InputCubes.size() != 1) {
      failProgrammer("StartProcess only supports exactly one input file", TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      failProgrammer("StartProcess only supports exactly one output file", TAVI_FILEINFO);
    }
    const Cube &in = *InputCubes[0];
    const Cube &out = *OutputCubes[0];
    if (in.lineCount() != out.lineCount()) {
      failProgrammer("The lines in the input and output cube must match", TAVI_FILEINFO);
    }
    if (in.sampleCount() != out.sampleCount()) {
      failProgrammer("The samples in the input and output cube must match", TAVI_FILEINFO);
    }
    if (in.bandCount() != out.bandCount()) {
      failProgrammer("The bands in the input and output cube must match", TAVI_FILEINFO);
    }
  }


  //! Lines before the first and after the last stand for their mirror images.
  int ProcessByQuickFilter::reflectedLine(int line, int lines) {
    // The edge line is the mirror and is not repeated: 0 becomes 2 and -1 becomes 3.
    if (line < 1) {
      return 2 - line;
    }
    if (line > lines) {
      return 2 * lines - line;
    }
    return line;
  }
}
