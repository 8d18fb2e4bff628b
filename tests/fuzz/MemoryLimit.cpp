// The memory limit of every fuzz target. A label may claim any size, and the
// readers are read as far as the process allows, so a request the process
// cannot serve must fail the way it fails outside the sanitizers: malloc
// returns null and new throws std::bad_alloc. The address sanitizer instead
// ends the process on a failed new, so new and delete are replaced here by
// their plain forms over its malloc, and its allocator is told to refuse
// single requests above the limit rather than report them.
#include <cstdlib>
#include <new>

namespace {
  void *allocate(std::size_t size) {
    if (void *memory = std::malloc(size ? size : 1)) {
      return memory;
    }
    throw std::bad_alloc();
  }

  void *allocate(std::size_t size, std::align_val_t alignment) {
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size ? size : 1) + align - 1) / align * align;
    if (void *memory = std::aligned_alloc(align, rounded)) {
      return memory;
    }
    throw std::bad_alloc();
  }
}

// Reads beyond what a real file could hold fail from 1 GiB on; the whole
// process stays within libFuzzer's -rss_limit_mb (scripts/run-fuzzers).
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, alignment); }
void *operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, alignment); }

void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size ? size : 1); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size ? size : 1); }
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  try {
    return allocate(size, alignment);
  }
  catch (std::bad_alloc &) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return operator new(size, alignment, std::nothrow);
}

void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void *memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete(void *memory, std::align_val_t, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, std::align_val_t, const std::nothrow_t &) noexcept { std::free(memory); }
