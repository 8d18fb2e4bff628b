#ifndef BandManager_h
#define BandManager_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  //! Walks the spectrum of one pixel (every band at one sample and line) at a time.
  class BandManager : public BufferManager {
    public:
      using BufferManager::operator=;

      BandManager(const Cube &cube, bool reverse = false);

      bool SetBand(int sample, int line = 1);
  };
}

#endif
