/*
 * Fixes the chunk shape of a band-sequential cube at construction and afterwards passes its chunks
 * on to the base class's byte routines.
 */
#include "CubeBsqHandler.h"

#include <QFile>

#include "IException.h"
#include "Pvl.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    const qint64 maximumChunkBytes = 1073741824;
  }

  CubeBsqHandler::CubeBsqHandler(QFile *dataFile, const QList<int> *virtualBandList,
                                 const Pvl &label, bool alreadyOnDisk,
                                 const QString &dataFileName)
      : CubeIoHandler(dataFile, virtualBandList, label, alreadyOnDisk, dataFileName) {
    // Multiplied in 64 bits against overflow. With 1000 samples of 4 bytes the limit is 1073741824
    // / 4000 = 268435 lines; a single line above the limit gives 0, raised to 1 below.
    int maxLines = int(maximumChunkBytes / (qint64(sampleCount()) * SizeOf(pixelType())));
    if (maxLines == 0) {
      maxLines = 1;
    }
    setChunkSizes(sampleCount(), findGoodSize(maxLines, lineCount()), 1);
  }

  CubeBsqHandler::~CubeBsqHandler() {
    try {
      // Done here because virtual calls from the base destructor no longer reach this class's
      // writeRaw.
      clearCache(true);
    }
    catch (IException &e) {
      e.print();
    }
  }

  void CubeBsqHandler::updateLabels(Pvl &label) {
    PvlObject &core = label.findObject("TaviCube").findObject("Core");
    core.addKeyword(PvlKeyword("Format", "BandSequential"), PvlContainer::Replace);
  }

  void CubeBsqHandler::readRaw(RawCubeChunk &chunkToFill) {
    readChunkBytes(chunkToFill, getChunkStartByte(chunkToFill));
  }

  void CubeBsqHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    writeChunkBytes(chunkToWrite, getChunkStartByte(chunkToWrite));
  }

  bool CubeBsqHandler::readRawAhead(qint64 chunkIndex, int offset, char *into, int count) {
    return count == 0 || readChunkBytesAhead(chunkIndex, offset, into, count);
  }

  int CubeBsqHandler::findGoodSize(int maxSize, int dimensionSize) const {
    if (dimensionSize <= maxSize) {
      return dimensionSize;
    }
    // Takes the largest divisor, so that chunks fill the dimension exactly: 100 lines with at most
    // 30 give 25, and a prime count above the limit gives 1.
    for (int size = maxSize; size > 1; size--) {
      if (dimensionSize % size == 0) {
        return size;
      }
    }
    return 1;
  }
}
