#ifndef CubeTileHandler_h
#define CubeTileHandler_h

#include "CubeIoHandler.h"

namespace Tavi {
  /**
   * Tiled layout: chunks are tiles of one band, tile column fastest, then tile
   * row, then band, so that an area anywhere in the image touches few chunks.
   * The last tile column and row are padded to full size.
   *
   * A layout only moves bytes: it reads and writes whole chunks, parts of
   * them and gathered pieces at the places the engine's geometry gives,
   * always with the data file mutex held, and reads ahead through the
   * file's descriptor, without moving the file's position, on the
   * read-ahead thread. It keeps no state of its own after construction.
   */
  class CubeTileHandler : public CubeIoHandler {
    public:
      CubeTileHandler(QFile *dataFile, const QList<int> *virtualBandList, const Pvl &label,
                      bool alreadyOnDisk, const QString &dataFileName = QString());
      ~CubeTileHandler() override;

      void updateLabels(Pvl &label) override;

    protected:
      void readRaw(RawCubeChunk &chunkToFill) override;
      void writeRaw(const RawCubeChunk &chunkToWrite) override;
      bool readRawAhead(qint64 chunkIndex, int offset, char *into, int count) override;

    private:
      int findGoodSize(int maxSize, int dimensionSize) const;
  };
}

#endif
