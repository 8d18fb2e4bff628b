#include "SpareMemory.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace Tavi {
  namespace {
    struct Slab {
      char *bytes;
      size_t size;
    };

    struct Store {
      std::mutex mutex;
      std::vector<QByteArray> arrays;
      std::vector<Slab> slabs;
      qint64 kept = 0;
    };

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
      std::lock_guard<std::mutex> locker(s.mutex);
      if (s.kept + qint64(size) <= budgetBytes) {
        s.kept += qint64(size);
        s.slabs.push_back(Slab{slab, size});
        return;
      }
    }
    std::free(slab);
  }


  qint64 SpareMemory::keptBytes() {
    Store &s = store();
    std::lock_guard<std::mutex> locker(s.mutex);
    return s.kept;
  }


  void SpareMemory::releaseAll() {
    Store &s = store();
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
