/*
 * Walks a block over an extent with the steps BufferManager takes from the block's shape, so that
 * bricks adjoin without overlap.
 */
#include "Brick.h"

#include "Cube.h"
#include "IException.h"

namespace Tavi {
  Brick::Brick(const Cube &cube, const int &bufNumSamples, const int &bufNumLines,
               const int &bufNumBands, bool reverse)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), bufNumSamples,
                      bufNumLines, bufNumBands, cube.pixelType(), reverse) {
  }

  Brick::Brick(int maxSamples, int maxLines, int maxBands, int bufNumSamples, int bufNumLines,
               int bufNumBands, PixelType type, bool reverse)
      : BufferManager(maxSamples, maxLines, maxBands, bufNumSamples, bufNumLines, bufNumBands,
                      type, reverse) {
  }

  bool Brick::SetBrick(int brick) {
    if (brick < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [brick]",
                       TAVI_FILEINFO);
    }
    // Bricks count from 1, positions from 0. A number past Bricks() still moves the brick, but the
    // result is false.
    return setpos(brick - 1);
  }

  void Brick::Resize(int nsamps, int nlines, int nbands) {
    // Counted before Free, so that a shape refused as too large leaves the brick as it was.
    const int pixels = pixelCountOf(nsamps, nlines, nbands);
    Free();
    p_nsamps = nsamps;
    p_nlines = nlines;
    p_nbands = nbands;
    // Allocate sizes both arrays from p_npixels, so the count must be set first.
    p_npixels = pixels;
    Allocate();
  }
}
