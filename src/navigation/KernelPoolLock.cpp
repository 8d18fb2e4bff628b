/*
 * Hands each lock object one shared recursive mutex, built on first use.
 */
#include "KernelPoolLock.h"

namespace Tavi {
  namespace {
    std::recursive_mutex &kernelPoolMutex() {
      static std::recursive_mutex mutex;
      return mutex;
    }
  }

  KernelPoolLock::KernelPoolLock() : m_lock(kernelPoolMutex()) {
  }

  KernelPoolLock::~KernelPoolLock() = default;
}
