#include "CubeBsqHandler.h"

#include <QFile>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    const qint64 maximumChunkBytes = 1073741824;
  }

  CubeBsqHandler::CubeBsqHandler(QFile *dataFile, const QList<int> *virtualBandList,
                                 const Pvl &label, bool alreadyOnDisk)
      : CubeIoHandler(dataFile, virtualBandList, label, alreadyOnDisk) {
    int maxLines = int(maximumChunkBytes / (qint64(sampleCount()) * SizeOf(pixelType())));
    if (maxLines == 0) {
      maxLines = 1;
    }
    setChunkSizes(sampleCount(), findGoodSize(maxLines, lineCount()), 1);
  }

  CubeBsqHandler::~CubeBsqHandler() {
    try {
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
    QFile *file = getDataFile();
    const qint64 startByte = getChunkStartByte(chunkToFill);
    const qint64 count = chunkToFill.getByteCount();
    if (!file->seek(startByte) || file->read(chunkToFill.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Reading from the file [" + file->fileName() + "] failed with reading [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }

  void CubeBsqHandler::writeRaw(const RawCubeChunk &chunkToWrite) {
    QFile *file = getDataFile();
    const qint64 startByte = getChunkStartByte(chunkToWrite);
    const qint64 count = chunkToWrite.getByteCount();
    if (!file->seek(startByte) || file->write(chunkToWrite.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Writing to the file [" + file->fileName() + "] failed with writing [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }

  int CubeBsqHandler::findGoodSize(int maxSize, int dimensionSize) const {
    if (dimensionSize <= maxSize) {
      return dimensionSize;
    }
    for (int size = maxSize; size > 1; size--) {
      if (dimensionSize % size == 0) {
        return size;
      }
    }
    return 1;
  }

  qint64 CubeBsqHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return getDataStartByte() + qint64(getChunkIndex(chunk)) * qint64(getBytesPerChunk());
  }
}
