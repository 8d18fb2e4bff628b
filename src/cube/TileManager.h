#ifndef TileManager_h
#define TileManager_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  //! Walks tiles of a chosen size over each band in turn, across each row of tiles first.
  class TileManager : public BufferManager {
    public:
      using BufferManager::operator=;

      TileManager(const Cube &cube, const int &bufNumSamples = 128,
                  const int &bufNumLines = 128);

      bool SetTile(int tile, int band = 1);

      int Tiles() const {
        return positionCount();
      }

    private:
      int m_numSampTiles;
      int m_numLineTiles;
  };
}

#endif
