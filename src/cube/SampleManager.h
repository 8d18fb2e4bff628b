#ifndef SampleManager_h
#define SampleManager_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  //! Walks one whole column (every line at one sample) of one band at a time.
  class SampleManager : public BufferManager {
    public:
      using BufferManager::operator=;

      SampleManager(const Cube &cube, bool reverse = false);

      bool SetSample(int sample, int band = 1);
  };
}

#endif
