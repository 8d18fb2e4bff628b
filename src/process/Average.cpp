#include "Average.h"

#include <algorithm>

#include "Buffer.h"
#include "IException.h"
#include "IString.h"
#include "Portal.h"
#include "SpecialPixel.h"

namespace Tavi {
  Average::Average(Cube *inCube, const double sampleScale, const double lineScale,
                   const double validFraction, const QString &replacementMode)
      : Reduce(inCube, sampleScale, lineScale),
        mdValidPer(validFraction),
        msReplaceMode(replacementMode) {
    // Below 1 an input line would belong to more than two output lines, and
    // the shares of the two lines it is split between would turn negative.
    if (sampleScale < 1.0 || lineScale < 1.0) {
      throw IException(IException::ProgrammerError,
                       "Invalid averaging scales [" + toString(sampleScale) + "," +
                           toString(lineScale) + "]; they must be at least 1",
                       TAVI_FILEINFO);
    }
  }

  void Average::operator()(Buffer &out) const {
    if (out.Line() == 1 && miBandIndex == 1) {
      startRun();
    }

    // Line positions are absolute input lines; the end of the output line is
    // counted from the area's first line, so that areas starting further down
    // come out right as well.
    const int lastAreaLine = miStartLine + miInputLines - 1;
    const double lineEnd = (miStartLine - 1) + out.Line() * mdLineScale;

    while (mdLine <= lineEnd) {
      if (mdLine <= lastAreaLine) {
        readInputLine(int(mdLine));
      }
      // Past the area's last line nothing is read, and the line the portal still holds is added
      // again.
      spreadLine(1.0, 0.0);
      mdLine += 1.0;
    }

    // This input line straddles the end of the output line.
    if (mdLine <= lastAreaLine) {
      readInputLine(int(mdLine));
    }
    const double nextShare = mdLine - lineEnd;
    spreadLine(1.0 - nextShare, nextShare);
    if (mdLine < lastAreaLine) {
      mdLine += 1.0;
    }

    const Portal &in = *m_iPortal;
    const double minimumWeight = mdSampleScale * mdLineScale * mdValidPer;
    const bool replaceByNearest = (msReplaceMode == "NEAREST");
    for (int j = 0; j < miOutputSamples; j++) {
      if (j < out.size()) {
        if (mdNpts[j] > minimumWeight) {
          out[j] = mdSum[j] / mdNpts[j];
        }
        else if (replaceByNearest) {
          out[j] = in[int(mdIncTab[j] + 0.5) - 1];
        }
        else {
          out[j] = Null;
        }
      }
      mdSum[j] = mdSum2[j];
      mdNpts[j] = mdNpts2[j];
      mdSum2[j] = 0.0;
      mdNpts2[j] = 0.0;
    }

    if (out.Line() == miOutputLines) {
      endBand();
    }
  }

  void Average::startRun() const {
    mdIncTab.assign(miOutputSamples, 0.0);
    for (int i = 0; i < miOutputSamples; i++) {
      mdIncTab[i] = (i + 1) * mdSampleScale;
    }
    if (miOutputSamples > 0) {
      // The last output sample ends at the input's width, so it takes in what remains when the
      // scale does not divide that width.
      mdIncTab[miOutputSamples - 1] = miInputSamples;
    }
    mdSum.assign(miOutputSamples, 0.0);
    mdNpts.assign(miOutputSamples, 0.0);
    mdSum2.assign(miOutputSamples, 0.0);
    mdNpts2.assign(miOutputSamples, 0.0);
  }

  void Average::endBand() const {
    if (miBandIndex < miBands) {
      miBandIndex++;
      mdLine = miStartLine;
      std::fill(mdSum.begin(), mdSum.end(), 0.0);
      std::fill(mdNpts.begin(), mdNpts.end(), 0.0);
      std::fill(mdSum2.begin(), mdSum2.end(), 0.0);
      std::fill(mdNpts2.begin(), mdNpts2.end(), 0.0);
    }
    else {
      mdIncTab = std::vector<double>();
      mdSum = std::vector<double>();
      mdNpts = std::vector<double>();
      mdSum2 = std::vector<double>();
      mdNpts2 = std::vector<double>();
    }
  }

  void Average::spreadLine(double thisLineShare, double nextLineShare) const {
    const Portal &in = *m_iPortal;
    int s = 1;
    for (int j = 0; j < miOutputSamples; j++) {
      while (s <= mdIncTab[j] && s <= miInputSamples) {
        const double value = in[s - 1];
        if (IsValidPixel(value)) {
          addTo(j, value, 1.0, thisLineShare, nextLineShare);
        }
        s++;
      }
      if (s <= miInputSamples) {
        // Input sample s straddles the right edge of output sample j.
        const double f = s - mdIncTab[j];
        // With an edge at 2.5, sample 3 gives f = 0.5 and is halved between j and j + 1. With an
        // edge at 5, sample 6 gives f = 1 and counts for j + 1 alone.
        const double value = in[s - 1];
        if (IsValidPixel(value)) {
          addTo(j, value, 1.0 - f, thisLineShare, nextLineShare);
          if (j + 1 < miOutputSamples) {
            addTo(j + 1, value, f, thisLineShare, nextLineShare);
          }
        }
        s++;
      }
    }
  }

  void Average::addTo(int j, double value, double weight, double thisLineShare,
                      double nextLineShare) const {
    mdSum[j] += value * weight * thisLineShare;
    mdNpts[j] += weight * thisLineShare;
    mdSum2[j] += value * weight * nextLineShare;
    mdNpts2[j] += weight * nextLineShare;
  }
}
