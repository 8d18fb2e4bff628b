/*
 * Steps a one-band buffer over a cube, turning a one-based tile and band into the zero-based
 * position that setpos takes.
 */
#include "TileManager.h"

#include "Cube.h"
#include "IException.h"

namespace Tavi {
  TileManager::TileManager(const Cube &cube, const int &bufNumSamples, const int &bufNumLines)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), bufNumSamples,
                      bufNumLines, 1, cube.pixelType()) {
    // Rounds up so that a partial tile at the edge counts: 1000 samples in tiles of 128 give 999 /
    // 128 + 1 = 8.
    m_numSampTiles = (cube.sampleCount() - 1) / bufNumSamples + 1;
    m_numLineTiles = (cube.lineCount() - 1) / bufNumLines + 1;
  }

  bool TileManager::SetTile(int tile, int band) {
    if (tile < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [tile]",
                       TAVI_FILEINFO);
    }
    if (band < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [band]",
                       TAVI_FILEINFO);
    }
    // With 8 by 8 tiles, tile 3 of band 2 is position 64 + 3 - 1 = 66. Widening the first factor
    // makes the whole product 64-bit.
    return setpos(qint64(band - 1) * m_numSampTiles * m_numLineTiles + tile - 1);
  }
}
