/*
 * Settles the tile size at construction, from the label if it states a format, otherwise from the
 * pixel type and the image's size. Reads and writes then pair a chunk's start byte with the base
 * class's byte moves. updateLabels records the size under the keywords the constructor looks for,
 * so that a reopened cube gets the same tiles.
 */
#include "CubeTileHandler.h"

#include <QFile>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    //! A tile row is at most this many bytes, whatever the pixel type.
    const int maximumTileRowBytes = 2048;
    const int minimumDivisorSide = 128;
  }

  CubeTileHandler::CubeTileHandler(QFile *dataFile, const QList<int> *virtualBandList,
                                   const Pvl &label, bool alreadyOnDisk,
                                   const QString &dataFileName)
      : CubeIoHandler(dataFile, virtualBandList, label, alreadyOnDisk, dataFileName) {
    const PvlObject &core = label.findObject("TaviCube").findObject("Core");
    if (core.hasKeyword("Format")) {
      setChunkSizes(toInt(core["TileSamples"][0]), toInt(core["TileLines"][0]), 1);
    }
    else {
      // 2048 bytes hold 512 four-byte pixels or 256 eight-byte ones.
      const int maxSide = maximumTileRowBytes / SizeOf(pixelType());
      setChunkSizes(findGoodSize(maxSide, sampleCount()), findGoodSize(maxSide, lineCount()), 1);
    }
  }

  CubeTileHandler::~CubeTileHandler() {
    try {
      // Done here because writeRaw of this class is out of reach once the base destructor runs; an
      // exception leaving a destructor would end the program.
      clearCache(true);
    }
    catch (IException &e) {
      e.print();
    }
  }

  void CubeTileHandler::updateLabels(Pvl &label) {
    PvlObject &core = label.findObject("TaviCube").findObject("Core");
    core.addKeyword(PvlKeyword("Format", "Tile"), PvlContainer::Replace);
    core.addKeyword(PvlKeyword("TileSamples", toString(getSampleCountInChunk())),
                    PvlContainer::Replace);
    core.addKeyword(PvlKeyword("TileLines", toString(getLineCountInChunk())),
                    PvlContainer::Replace);
  }

  void CubeTileHandler::readRaw(RawCubeChunk &chunkToFill) {
    readChunkBytes(chunkToFill, getChunkStartByte(chunkToFill));
  }

  void CubeTileHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    writeChunkBytes(chunkToWrite, getChunkStartByte(chunkToWrite));
  }

  bool CubeTileHandler::readRawAhead(qint64 chunkIndex, int offset, char *into, int count) {
    return count == 0 || readChunkBytesAhead(chunkIndex, offset, into, count);
  }

  int CubeTileHandler::findGoodSize(int maxSize, int dimensionSize) const {
    if (dimensionSize <= maxSize) {
      return dimensionSize;
    }
    // Prefers an exact divisor, which needs no padding: with a maximum of 512, 1000 gives 500,
    // while the prime 1009 falls to 128 and takes 8 tiles.
    for (int size = maxSize; size > minimumDivisorSide; size--) {
      if (dimensionSize % size == 0) {
        return size;
      }
    }
    return minimumDivisorSide;
  }
}
