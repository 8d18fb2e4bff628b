/*
 * Turns a fractional cube position into the whole-pixel base position of a buffer.
 */
#include "Portal.h"

#include <cmath>

namespace Tavi {
  Portal::Portal(int bufSamps, int bufLines, PixelType type, double hotSamp, double hotLine)
      : Buffer(bufSamps, bufLines, 1, type), p_hotSample(hotSamp), p_hotLine(hotLine) {
  }

  Portal::~Portal() {
  }

  void Portal::SetHotSpot(double sample, double line) {
    p_hotSample = sample;
    p_hotLine = line;
  }

  void Portal::SetPosition(double sample, double line, int band) {
    // Floor, unlike a cast, rounds down below zero too; with hot spot -0.5, sample 10.4 gives 10
    // and 10.5 gives 11.
    SetBasePosition(int(std::floor(sample - p_hotSample)), int(std::floor(line - p_hotLine)),
                    band);
  }
}
