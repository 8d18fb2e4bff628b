#ifndef CubeTileHandler_h
#define CubeTileHandler_h

#include "CubeIoHandler.h"

namespace Tavi {
  /**
   * Tiled layout: chunks are tiles of one band, tile column fastest, then tile
   * row, then band, so that an area anywhere in the image touches few chunks.
   * The last tile column and row are padded to full size.
   */
  class CubeTileHandler : public CubeIoHandler {
    public:
      CubeTileHandler(QFile *dataFile, const QList<int> *virtualBandList, const Pvl &label,
                     bool alreadyOnDisk);
      ~CubeTileHandler() override;

      void updateLabels(Pvl &label) override;

    protected:
      void readRaw(RawCubeChunk &chunkToFill) override;
      void writeRaw(const RawCubeChunk &chunkToWrite) override;
      bool readRawAhead(int chunkIndex, int offset, char *into, int count) override;

    private:
      int findGoodSize(int maxSize, int dimensionSize) const;
  };
}

#endif
