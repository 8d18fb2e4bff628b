#ifndef AllocationCount_h
#define AllocationCount_h

// Counts the program's heap allocations by replacing the global operator
// new. The replacements are definitions, so exactly one source file of a
// benchmark program includes this header.

#include <atomic>
#include <cstdlib>
#include <new>

namespace Tavi {
  namespace Bench {
    inline std::atomic<long long> allocations{0};
  }
}

void *operator new(std::size_t size) {
  Tavi::Bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void operator delete(void *memory) noexcept {
  std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
  std::free(memory);
}

#endif
