/*
 * Keeps one process-wide tally that rises with each malloc, calloc or realloc call and never
 * falls, so a caller measures a stretch of work by subtracting two readings.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVI_BENCH_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested because a preprocessor lacking __has_feature could not parse this test on the #elif line.
#define TAVI_BENCH_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef TAVI_BENCH_COUNTS_ALLOCATIONS
#define TAVI_BENCH_COUNTS_ALLOCATIONS 1
#endif

#if TAVI_BENCH_COUNTS_ALLOCATIONS
namespace {
  // Constant-initialised, so allocations made by static constructors before main are counted too.
  std::atomic<long long> allocations{0};
}

// The program's own allocator entry points, ahead of the C library's in
// symbol lookup, count and hand over to the C library's.
extern "C" {
  // glibc's own names for its allocator; calling plain malloc from the replacement would recurse
  // without end.
  void *__libc_malloc(std::size_t size);
  void *__libc_calloc(std::size_t count, std::size_t size);
  void *__libc_realloc(void *pointer, std::size_t size);

  void *malloc(std::size_t size) {
    // Relaxed order suffices, as the count orders no other data; failed requests count too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
  }

  void *calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
  }

  void *realloc(void *pointer, std::size_t size) {
    // Counts one even when the block is resized in place.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
  }
}
#endif

namespace Tavi {
  namespace Bench {
    long long allocationCount() {
#if TAVI_BENCH_COUNTS_ALLOCATIONS
      return allocations.load(std::memory_order_relaxed);
#else
      return -1;
#endif
    }
  }
}
