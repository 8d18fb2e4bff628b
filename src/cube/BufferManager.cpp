/*
 * Turns a single running number, the map, into a block position in the cube. SetIncrements fixes
 * the steps and from them the number of positions; setpos splits the map into sample, line and
 * band steps and moves the buffer's base there, and first and advance go through it. Setting
 * increments or offsets does not move the base, so a walk has to start with first or setpos before
 * the buffer's position means anything.
 */
#include "BufferManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "IException.h"

namespace Tavi {
  namespace {
    //! Steps of increment that cover maximum (the last one may reach past it).
    int stepsCovering(int maximum, int increment) {
      // Rounds up: maximum 100 with increment 30 gives 99 / 30 + 1 = 4 steps, starting at 1, 31,
      // 61 and 91.
      return (maximum - 1) / increment + 1;
    }
  }

  // With p_nmaps at 0, atEnd is true from the start.
  BufferManager::BufferManager()
      : p_maxSamps(0), p_maxLines(0), p_maxBands(0), p_sinc(1), p_linc(1), p_binc(1),
        p_soff(0), p_loff(0), p_boff(0), p_currentSample(1), p_currentLine(1),
        p_currentBand(1), p_nmaps(0), p_currentMap(0), p_reverse(false) {
  }

  BufferManager::BufferManager(int maxsamps, int maxlines, int maxbands, int bufsamps,
                               int buflines, int bufbands, PixelType type, bool reverse)
      : Buffer(bufsamps, buflines, bufbands, type), p_maxSamps(maxsamps), p_maxLines(maxlines),
        p_maxBands(maxbands), p_sinc(1), p_linc(1), p_binc(1), p_soff(0), p_loff(0),
        p_boff(0), p_currentSample(1), p_currentLine(1), p_currentBand(1), p_nmaps(0),
        p_currentMap(0), p_reverse(reverse) {
    // By default a step is as long as the buffer, so neighbouring blocks touch and none overlap.
    SetIncrements(bufsamps, buflines, bufbands);
  }

  BufferManager::BufferManager(const BufferManager &other)
      : Buffer(other), p_maxSamps(other.p_maxSamps), p_maxLines(other.p_maxLines),
        p_maxBands(other.p_maxBands), p_sinc(other.p_sinc), p_linc(other.p_linc),
        p_binc(other.p_binc), p_soff(other.p_soff), p_loff(other.p_loff),
        p_boff(other.p_boff), p_currentSample(other.p_currentSample),
        p_currentLine(other.p_currentLine), p_currentBand(other.p_currentBand),
        p_nmaps(other.p_nmaps), p_currentMap(other.p_currentMap), p_reverse(other.p_reverse) {
  }

  BufferManager::~BufferManager() {
  }

  BufferManager &BufferManager::operator=(const BufferManager &other) {
    if (this == &other) {
      return *this;
    }
    // The copy is made before anything here changes, so a failed allocation leaves this manager
    // intact.
    BufferManager copy(other);

    // The buffer part: exchange shapes and arrays with the copy, which frees ours.
    std::swap(p_sample, copy.p_sample);
    std::swap(p_nsamps, copy.p_nsamps);
    std::swap(p_line, copy.p_line);
    std::swap(p_nlines, copy.p_nlines);
    std::swap(p_band, copy.p_band);
    std::swap(p_nbands, copy.p_nbands);
    std::swap(p_npixels, copy.p_npixels);
    std::swap(p_buf, copy.p_buf);
    std::swap(p_pixelType, copy.p_pixelType);
    std::swap(p_rawbuf, copy.p_rawbuf);
    swap(copy);
    return *this;
  }

  void BufferManager::swap(BufferManager &other) {
    std::swap(p_maxSamps, other.p_maxSamps);
    std::swap(p_maxLines, other.p_maxLines);
    std::swap(p_maxBands, other.p_maxBands);
    std::swap(p_sinc, other.p_sinc);
    std::swap(p_linc, other.p_linc);
    std::swap(p_binc, other.p_binc);
    std::swap(p_soff, other.p_soff);
    std::swap(p_loff, other.p_loff);
    std::swap(p_boff, other.p_boff);
    std::swap(p_currentSample, other.p_currentSample);
    std::swap(p_currentLine, other.p_currentLine);
    std::swap(p_currentBand, other.p_currentBand);
    std::swap(p_nmaps, other.p_nmaps);
    std::swap(p_currentMap, other.p_currentMap);
    std::swap(p_reverse, other.p_reverse);
  }

  bool BufferManager::setpos(qint64 map) {
    if (map < 0) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [map]",
                       TAVI_FILEINFO);
    }
    p_currentMap = map;
    const qint64 lineSteps = stepsCovering(p_maxLines, p_linc);
    if (!p_reverse) {
      const qint64 sampleSteps = stepsCovering(p_maxSamps, p_sinc);
      p_currentSample = int(map % sampleSteps) * p_sinc + 1;
      const qint64 rest = map / sampleSteps;
      p_currentLine = int(rest % lineSteps) * p_linc + 1;
      p_currentBand = int(rest / lineSteps) * p_binc + 1;
    }
    else {
      const qint64 bandSteps = stepsCovering(p_maxBands, p_binc);
      p_currentBand = int(map % bandSteps) * p_binc + 1;
      const qint64 rest = map / bandSteps;
      p_currentLine = int(rest % lineSteps) * p_linc + 1;
      p_currentSample = int(rest / lineSteps) * p_sinc + 1;
    }
    // The offsets shift only the base. The current position stays on the grid, so they do not add
    // up from step to step.
    SetBasePosition(p_currentSample + p_soff, p_currentLine + p_loff, p_currentBand + p_boff);
    // A map past the end is still stored and positioned, which is how atEnd comes to be true after
    // the last advance.
    return p_currentMap < p_nmaps;
  }

  void BufferManager::SetIncrements(int sinc, int linc, int binc) {
    p_sinc = sinc;
    p_linc = linc;
    p_binc = binc;
    // Offsets are dropped along with the old position, so SetOffsets has to come after this call.
    p_soff = 0;
    p_loff = 0;
    p_boff = 0;
    p_currentSample = 1;
    p_currentLine = 1;
    p_currentBand = 1;
    p_currentMap = 0;
    // The product is taken in 64 bits because a walk by single pixels has as many positions as the
    // cube has pixels.
    p_nmaps = qint64(stepsCovering(p_maxSamps, p_sinc)) * stepsCovering(p_maxLines, p_linc) *
              stepsCovering(p_maxBands, p_binc);
  }

  // Takes effect at the next setpos; the present base stays where it is.
  void BufferManager::SetOffsets(int soff, int loff, int boff) {
    p_soff = soff;
    p_loff = loff;
    p_boff = boff;
  }
}
