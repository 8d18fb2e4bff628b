#ifndef KernelPoolLock_h
#define KernelPoolLock_h

#include <mutex>

namespace Tavi {
  /**
   * Holds the process-wide lock of the toolkit's kernel pool while it lives.
   *
   * The pool is one per process: a kernel loaded for one cube is seen by
   * every other, and a variable that two loaded kernels assign has the value
   * of the one loaded last. The toolkit layer makes each routine atomic, but
   * building a navigation state is a span of loads, queries and unloads that
   * must see its own kernels only, as it would if it were alone. Every such
   * span of the library holds this lock: a navigation state's construction,
   * its pool queries, its caching (which unloads its kernels) and its
   * destruction (which unloads what is left), and the camera factory's
   * construction of a camera, which contains its navigation state's and
   * ends once the camera's caches are made. So cameras made on several
   * threads at once come out as they would one after another.
   *
   * The lock is recursive, so that a span may contain others. Nothing waits
   * for another thread while holding it, and it is taken before any other
   * lock of the library (a cube's, a registry's) and before the toolkit's
   * own. The toolkit's arithmetic (vectors, matrices, rotations, ellipsoid
   * and plane intersections) reads no pool and takes no lock.
   */
  class KernelPoolLock {
    public:
      KernelPoolLock();
      ~KernelPoolLock();
      KernelPoolLock(const KernelPoolLock &) = delete;
      KernelPoolLock &operator=(const KernelPoolLock &) = delete;

    private:
      std::unique_lock<std::recursive_mutex> m_lock;
  };
}

#endif
