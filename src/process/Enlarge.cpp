/*
 * Maps output pixels back to fractional input positions, from two scales and an input area that
 * starts out as the whole cube. Changing the area also recomputes the output size, so the area has
 * to be set before the sizes are used to create an output cube. The label step reports the same
 * area, scales and sizes, and therefore belongs after the last change to them.
 */
#include "Enlarge.h"

#include <cmath>

#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SubArea.h"

namespace Tavi {
  // The cube is asked for its size here and again later, and is not deleted by this class, so it
  // must outlive this object.
  Enlarge::Enlarge(Cube *inCube, const double sampleScale, const double lineScale)
      : mInCube(inCube),
        miOutputSamples(0),
        miOutputLines(0),
        mdSampleScale(sampleScale),
        mdLineScale(lineScale),
        mdStartSample(1.0),
        mdEndSample(inCube->sampleCount()),
        mdStartLine(1.0),
        mdEndLine(inCube->lineCount()) {
    // A scale of zero or less would make the output empty and Xform divide by zero.
    if (!(sampleScale > 0.0) || !(lineScale > 0.0)) {
      throw IException(IException::ProgrammerError,
                       "Invalid enlargement scales [" + toString(sampleScale) + "," +
                           toString(lineScale) + "]; they must be greater than zero",
                       TAVI_FILEINFO);
    }
    computeOutputSize();
  }

  Enlarge::~Enlarge() {
  }

  void Enlarge::SetInputArea(double pdStartSample, double pdEndSample, double pdStartLine,
                             double pdEndLine) {
    if (pdStartSample > pdEndSample || pdStartLine > pdEndLine) {
      throw IException(IException::ProgrammerError, "Error in Input Area Dimesions",
                       TAVI_FILEINFO);
    }

    // With an area of samples 20 to 60 in a cube of 100, a request for 0 to 50 keeps the start at
    // 20 and moves the end to 50.
    const double startSample = pdStartSample >= 1.0 ? pdStartSample : mdStartSample;
    const double endSample = pdEndSample <= mInCube->sampleCount() ? pdEndSample : mdEndSample;
    const double startLine = pdStartLine >= 1.0 ? pdStartLine : mdStartLine;
    const double endLine = pdEndLine <= mInCube->lineCount() ? pdEndLine : mdEndLine;
    // A start kept and an end replaced (or the reverse) can cross as well,
    // which would give the output a negative size.
    if (startSample > endSample || startLine > endLine) {
      throw IException(IException::ProgrammerError, "Error in Input Area Dimesions",
                       TAVI_FILEINFO);
    }

    // Members change only after both checks have passed, so a refused area leaves the former one
    // and its output size in force.
    mdStartSample = startSample;
    mdEndSample = endSample;
    mdStartLine = startLine;
    mdEndLine = endLine;
    computeOutputSize();
  }

  int Enlarge::OutputSamples() const {
    return miOutputSamples;
  }

  int Enlarge::OutputLines() const {
    return miOutputLines;
  }

  // At a scale of 2 over the whole cube, output samples 1 and 2 map to 0.75 and 1.25, evenly about
  // the centre of input pixel 1. An area starting at sample 11 shifts both by 10. The result is
  // true for every position, as no bounds are tested here.
  bool Enlarge::Xform(double &inSample, double &inLine, const double outSample,
                      const double outLine) {
    // The left edge of output pixel 1 (0.5) lands on the left edge of the area's first pixel.
    inSample = (outSample - 0.5) / mdSampleScale + 0.5 + (mdStartSample - 1.0);
    inLine = (outLine - 0.5) / mdLineScale + 0.5 + (mdStartLine - 1.0);
    return true;
  }

  PvlGroup Enlarge::UpdateOutputLabel(Cube *outCube) {
    const int startSample = int(mdStartSample);
    const int endSample = int(mdEndSample);
    const int startLine = int(mdStartLine);
    const int endLine = int(mdEndLine);
    // The label states input pixels per output pixel, the inverse of the scale: a scale of 2.5
    // becomes an increment of 0.4.
    const double lineIncrement = 1.0 / mdLineScale;
    const double sampleIncrement = 1.0 / mdSampleScale;

    PvlGroup results("Results");
    results.addKeyword(PvlKeyword("InputLines", toString(mInCube->lineCount())));
    results.addKeyword(PvlKeyword("InputSamples", toString(mInCube->sampleCount())));
    results.addKeyword(PvlKeyword("StartingLine", toString(startLine)));
    results.addKeyword(PvlKeyword("StartingSample", toString(startSample)));
    results.addKeyword(PvlKeyword("EndingLine", toString(endLine)));
    results.addKeyword(PvlKeyword("EndingSample", toString(endSample)));
    results.addKeyword(PvlKeyword("LineIncrement", toString(lineIncrement, 14)));
    results.addKeyword(PvlKeyword("SampleIncrement", toString(sampleIncrement, 14)));
    results.addKeyword(PvlKeyword("OutputLines", toString(miOutputLines)));
    results.addKeyword(PvlKeyword("OutputSamples", toString(miOutputSamples)));

    SubArea subArea;
    subArea.SetSubArea(mInCube->lineCount(), mInCube->sampleCount(), startLine, startSample,
                       endLine, endSample, lineIncrement, sampleIncrement);
    subArea.UpdateLabel(mInCube, outCube, results);
    return results;
  }

  void Enlarge::computeOutputSize() {
    // A partly covered last pixel still counts: 10 samples at a scale of 1.25 make 12.5, hence 13
    // output samples.
    miOutputSamples = int(std::ceil((mdEndSample - mdStartSample + 1.0) * mdSampleScale));
    miOutputLines = int(std::ceil((mdEndLine - mdStartLine + 1.0) * mdLineScale));
  }
}
