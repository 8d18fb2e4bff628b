/*
 * Copies one input line into each output line, picking samples at steps of the scale; the position
 * carries over between calls, so lines must come in order.
 */
#include "Nearest.h"

#include <algorithm>

#include "Buffer.h"
#include "Portal.h"

namespace Tavi {
  Nearest::Nearest(Cube *inCube, const double sampleScale, const double lineScale)
      : Reduce(inCube, sampleScale, lineScale) {
  }

  void Nearest::operator()(Buffer &out) const {
    readInputLine(int(mdLine + 0.5));

    const Portal &in = *m_iPortal;
    const int samples = std::min(out.size(), miOutputSamples);
    for (int i = 0; i < samples; i++) {
      // At a scale of 2.5 the indices are 0, 2, 5.
      out[i] = in[int(i * mdSampleScale)];
    }

    if (out.Line() == miOutputLines) {
      miBandIndex++;
      mdLine = miStartLine;
    }
    else {
      mdLine += mdLineScale;
    }
  }
}
