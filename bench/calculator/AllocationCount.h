#ifndef AllocationCount_h
#define AllocationCount_h

namespace Tavi {
  namespace Bench {
    /**
     * The number of heap allocations (malloc, calloc and realloc, which new
     * and Qt's containers come down to) the program has made so far, or -1
     * in a sanitizer build, whose runtime owns the allocator and is not
     * interposed. Counted by AllocationCount.cpp, which a benchmark program
     * links in once.
     */
    long long allocationCount();
  }
}

#endif
