/*
 * Holds the input area, scales, output size and reading position that a reduction works from, and
 * reports them afterwards. The constructor takes the whole cube as the area, and setInputBoundary
 * can narrow it, recomputing the output size and replacing the line portal. During the run
 * readInputLine fills that portal from the band in miBandIndex. UpdateOutputLabel then records the
 * geometry and passes it to SubArea for the output label.
 */
#include "Reduce.h"

#include <algorithm>

#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Portal.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SubArea.h"

namespace Tavi {
  Reduce::Reduce(Cube *inCube, const double sampleScale, const double lineScale)
      : mInCube(inCube),
        mdSampleScale(sampleScale),
        mdLineScale(lineScale),
        miStartSample(1),
        miEndSample(inCube->sampleCount()),
        miStartLine(1),
        miEndLine(inCube->lineCount()),
        mdLine(1.0),
        miOutputSamples(0),
        miOutputLines(0),
        miInputSamples(inCube->sampleCount()),
        miInputLines(inCube->lineCount()),
        miBands(inCube->bandCount()),
        miBandIndex(1) {
    // A scale of zero or less has no output size and would never end a line.
    if (!(sampleScale > 0.0) || !(lineScale > 0.0)) {
      throw IException(IException::ProgrammerError,
                       "Invalid reduction scales [" + toString(sampleScale) + "," +
                           toString(lineScale) + "]; they must be greater than zero",
                       TAVI_FILEINFO);
    }
    // Rounds to the nearest whole pixel: 5 samples at scale 2 give int(2.5 + 0.5) = 3, and 10 at
    // scale 3 give int(3.33 + 0.5) = 3.
    miOutputSamples = int(miInputSamples / mdSampleScale + 0.5);
    miOutputLines = int(miInputLines / mdLineScale + 0.5);
    m_iPortal = std::make_unique<Portal>(miInputSamples, 1, inCube->pixelType());
  }

  // Defined here, where Portal is a complete type; the header only declares it, and the unique_ptr
  // needs the full type to delete it.
  Reduce::~Reduce() {
  }

  void Reduce::setInputBoundary(int startSample, int endSample, int startLine, int endLine) {
    // A reversed range has no pixels; the output size and the averaging
    // tables would come out negative.
    if (startSample > endSample || startLine > endLine) {
      throw IException(IException::UserError,
                       "Invalid input boundary: samples [" + toString(startSample) + "," +
                           toString(endSample) + "], lines [" + toString(startLine) + "," +
                           toString(endLine) + "]; a range cannot start after its end",
                       TAVI_FILEINFO);
    }
    miStartSample = startSample;
    miEndSample = endSample;
    miStartLine = startLine;
    miEndLine = endLine;
    miInputSamples = endSample - startSample + 1;
    miInputLines = endLine - startLine + 1;
    // The reading position moves to the first line of the new area, so the boundary has to be set
    // before the run starts. Output sizes fetched before this call no longer apply.
    mdLine = startLine;
    miOutputSamples = int(miInputSamples / mdSampleScale + 0.5);
    miOutputLines = int(miInputLines / mdLineScale + 0.5);
    // The line portal spans the area, so that an area reaching past the cube
    // reads Null there instead of running off the portal's end.
    m_iPortal = std::make_unique<Portal>(std::max(miInputSamples, 1), 1, mInCube->pixelType());
  }

  PvlGroup Reduce::UpdateOutputLabel(Cube *outCube) {
    PvlGroup results("Results");
    results.addKeyword(PvlKeyword("InputLines", toString(miInputLines)));
    results.addKeyword(PvlKeyword("InputSamples", toString(miInputSamples)));
    results.addKeyword(PvlKeyword("StartingLine", toString(miStartLine)));
    results.addKeyword(PvlKeyword("StartingSample", toString(miStartSample)));
    results.addKeyword(PvlKeyword("EndingLine", toString(miEndLine)));
    results.addKeyword(PvlKeyword("EndingSample", toString(miEndSample)));
    results.addKeyword(PvlKeyword("LineIncrement", toString(mdLineScale, 14)));
    results.addKeyword(PvlKeyword("SampleIncrement", toString(mdSampleScale, 14)));
    results.addKeyword(PvlKeyword("OutputLines", toString(miOutputLines)));
    results.addKeyword(PvlKeyword("OutputSamples", toString(miOutputSamples)));

    SubArea subArea;
    // SubArea takes lines before samples and starts before ends, unlike setInputBoundary, which
    // takes both sample limits first.
    subArea.SetSubArea(mInCube->lineCount(), mInCube->sampleCount(), miStartLine, miStartSample,
                       miEndLine, miEndSample, mdLineScale, mdSampleScale);
    subArea.UpdateLabel(mInCube, outCube, results);
    return results;
  }

  // The portal is as wide as the area, so its first element holds miStartSample, not sample 1 of
  // the cube.
  void Reduce::readInputLine(int line) const {
    m_iPortal->SetPosition(miStartSample, line, miBandIndex);
    mInCube->read(*m_iPortal);
  }
}
