/*
 * Recycles large blocks through one mutex-guarded store shared by the whole process. The bytes and
 * slab calls first look for a kept block of exactly the wanted size and allocate only when there
 * is none; keepBytes and keepSlab put blocks back while the common budget allows. A block leaves
 * the store when it is handed out, so it has one holder at a time, and its contents are whatever
 * the last user left.
 */
#include "SpareMemory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "IException.h"
#include "IString.h"
#include "Message.h"

namespace Tavi {
  namespace {
    // The size must be the one the slab was allocated with, as later requests are matched against
    // it.
    struct Slab {
      char *bytes;
      size_t size;
    };

    struct Store {
      std::mutex mutex;
      std::vector<QByteArray> arrays;
      std::vector<Slab> slabs;
      // The sum of the sizes in both lists; each change to a list must change it under the same
      // lock.
      qint64 kept = 0;
    };

    const size_t largePageBytes = 2 * 1024 * 1024;

    //! Only a hint; the system may decline it.
    void askForLargePages(char *bytes, size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
      const uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
      // The start is rounded up and the end down, so that only whole large pages inside the block
      // are named: 6 MiB starting at address 3 MiB gives the range from 4 to 8 MiB, two pages.
      const uintptr_t first = (start + largePageBytes - 1) & ~(largePageBytes - 1);
      const uintptr_t last = (start + count) & ~(largePageBytes - 1);
      if (last > first) {
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
      }
#else
      (void)bytes;
      (void)count;
#endif
    }

    //! Never destroyed: cubes closed during the program's exit still hand their blocks in.
    Store &store() {
      static Store *theStore = new Store;
      return *theStore;
    }
  }


  QByteArray SpareMemory::takeBytes(int size) {
    Store &s = store();
    std::lock_guard<std::mutex> locker(s.mutex);
    for (size_t i = 0; i < s.arrays.size(); i++) {
      if (s.arrays[i].size() == size) {
        QByteArray bytes = std::move(s.arrays[i]);
        s.arrays.erase(s.arrays.begin() + long(i));
        s.kept -= size;
        return bytes;
      }
    }
    return QByteArray();
  }


  void SpareMemory::keepBytes(QByteArray bytes) {
    // Only an array that nothing else shares can be handed out again as new.
    if (bytes.isEmpty() || !bytes.isDetached()) {
      return;
    }
    Store &s = store();
    std::lock_guard<std::mutex> locker(s.mutex);
    // Beyond the budget the array is not stored, and its memory goes with the parameter.
    if (s.kept + bytes.size() <= budgetBytes) {
      s.kept += bytes.size();
      s.arrays.push_back(std::move(bytes));
    }
  }


  char *SpareMemory::takeSlab(size_t size) {
    Store &s = store();
    std::lock_guard<std::mutex> locker(s.mutex);
    for (size_t i = 0; i < s.slabs.size(); i++) {
      if (s.slabs[i].size == size) {
        char *bytes = s.slabs[i].bytes;
        s.slabs.erase(s.slabs.begin() + long(i));
        s.kept -= qint64(size);
        return bytes;
      }
    }
    return nullptr;
  }


  void SpareMemory::keepSlab(char *slab, size_t size) {
    if (!slab) {
      return;
    }
    Store &s = store();
    {
      // The lock ends with this block, so a slab that does not fit is freed without holding up
      // other threads.
      std::lock_guard<std::mutex> locker(s.mutex);
      if (s.kept + qint64(size) <= budgetBytes) {
        s.kept += qint64(size);
        s.slabs.push_back(Slab{slab, size});
        return;
      }
    }
    std::free(slab);
  }


  QByteArray SpareMemory::bytes(int size, const QString &what) {
    QByteArray kept = takeBytes(size);
    // A null array means that none was kept; keepBytes turns empty arrays away, so a kept one is
    // not mistaken for it.
    if (!kept.isNull()) {
      return kept;
    }
    try {
      QByteArray fresh(size, Qt::Uninitialized);
      // An array may start anywhere within a large page; from twice that size on, it is sure to
      // contain a whole aligned one.
      if (size_t(size) >= 2 * largePageBytes) {
        askForLargePages(fresh.data(), size_t(size));
      }
      return fresh;
    }
    catch (std::bad_alloc &) {
      throw IException(IException::IoError,
                       Message::MemoryAllocationFailed() + " for [" + toString(size) +
                           "] bytes of " + what,
                       TAVI_FILEINFO);
    }
  }


  char *SpareMemory::slab(size_t size) {
    char *kept = takeSlab(size);
    if (kept) {
      return kept;
    }
    char *fresh = static_cast<char *>(std::aligned_alloc(largePageBytes, size));
    if (!fresh) {
      throw IException(IException::IoError,
                       Message::MemoryAllocationFailed() + " for [" +
                           toString(BigInt(size)) + "] bytes of queued cube writes",
                       TAVI_FILEINFO);
    }
    askForLargePages(fresh, size);
    return fresh;
  }


  qint64 SpareMemory::keptBytes() {
    Store &s = store();
    std::lock_guard<std::mutex> locker(s.mutex);
    return s.kept;
  }


  void SpareMemory::releaseAll() {
    Store &s = store();
    // The lists are swapped into locals so that the memory is freed after the lock is released;
    // the arrays go when the function returns.
    std::vector<QByteArray> arrays;
    std::vector<Slab> slabs;
    {
      std::lock_guard<std::mutex> locker(s.mutex);
      arrays.swap(s.arrays);
      slabs.swap(s.slabs);
      s.kept = 0;
    }
    for (const Slab &slab : slabs) {
      std::free(slab.bytes);
    }
  }
}
