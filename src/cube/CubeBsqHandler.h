#ifndef CubeBsqHandler_h
#define CubeBsqHandler_h

#include "CubeIoHandler.h"

namespace Tavi {
  /**
   * Band-sequential layout: each chunk spans all samples of a block of whole
   * lines of one band, so the DN area is a plain raster, band after band and
   * line after line, with no padding. Chunks are as large as 1 GiB allows, so
   * that a pass over a band costs few file operations.
   *
   * Like every layout it only moves bytes at the places the engine's
   * geometry gives, with the data file mutex held, but for its reads ahead,
   * which go through the file's descriptor on the read-ahead thread.
   */
  class CubeBsqHandler : public CubeIoHandler {
    public:
      CubeBsqHandler(QFile *dataFile, const QList<int> *virtualBandList, const Pvl &label,
                     bool alreadyOnDisk, const QString &dataFileName = QString());
      ~CubeBsqHandler() override;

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
