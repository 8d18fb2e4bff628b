/*
 * Keeps open cubes in a map by key and the order of their requests in a queue beside it. A request
 * moves its key to the back of the queue, then closes cubes from the front until the queue fits
 * the limit. The map owns its cubes: whatever takes one out closes and deletes it, so a pointer
 * from OpenCube ends with eviction or cleaning.
 */
#include "CubeManager.h"

#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"

namespace Tavi {
  namespace {
    //! An open-cube limit of 0 would evict the cube a request is about to return.
    unsigned int atLeastOne(unsigned int count) {
      return std::max(count, 1u);
    }
  }

  CubeManager::CubeManager() {
    struct rlimit openFiles;
    if (getrlimit(RLIMIT_NOFILE, &openFiles) != 0) {
      throw IException(IException::ProgrammerError,
                       "Cannot read the maximum allowable open files from system resources.",
                       TAVI_FILEINFO);
    }
    // Leave room for the files other code opens besides these cubes; a
    // limit that does not fit in 32 bits (unlimited) is held at the top.
    const double share = double(openFiles.rlim_cur) * 0.6;
    const unsigned int limit =
        share >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(share);
    // A soft limit of 1024 descriptors gives 614 (1024 * 0.6 = 614.4, truncated).
    m_maximumCeiling = atLeastOne(limit);
    m_maxOpenFiles = m_maximumCeiling;
  }

  CubeManager::~CubeManager() {
    CleanCubes();
  }

  CubeManager &CubeManager::instance() {
    static CubeManager shared;
    return shared;
  }

  Cube *CubeManager::OpenCube(const QString &cubeFileName) {
    const CubeAttributeInput attributes{FileName(cubeFileName)};
    const QString key = FileName(cubeFileName).expanded() + attributes.toString();

    if (!m_cubes.contains(key)) {
      // Owned here until open succeeds, so that a throw neither leaks the cube nor leaves an
      // entry.
      std::unique_ptr<Cube> cube(new Cube);
      cube->setVirtualBands(attributes.bands());
      cube->open(FileName(cubeFileName).expanded(), "r");
      m_cubes.insert(key, cube.release());
    }

    // With a limit of 2, requests A, B, A, C leave the queue B, A, C, and B is closed.
    m_opened.removeAll(key);
    m_opened.enqueue(key);

    while (int(m_maxOpenFiles) < m_opened.size()) {
      const QString oldest = m_opened.dequeue();
      std::unique_ptr<Cube> evicted(m_cubes.take(oldest));
      // CleanCubes leaves keys in the queue, so the cube may be gone already.
      if (evicted) {
        evicted->close();
      }
    }
    return m_cubes.value(key);
  }

  void CubeManager::CleanCubes(const QString &cubeFileName) {
    std::unique_ptr<Cube> cube(m_cubes.take(FileName(cubeFileName).expanded()));
    if (cube) {
      cube->close();
    }
  }

  void CubeManager::CleanCubes() {
    while (!m_cubes.isEmpty()) {
      std::unique_ptr<Cube> cube(m_cubes.take(m_cubes.firstKey()));
      cube->close();
    }
  }

  void CubeManager::SetNumOpenCubes(unsigned int numCubes) {
    // A lowered limit closes nothing yet; the next OpenCube does.
    m_maxOpenFiles = atLeastOne(std::min(numCubes, m_maximumCeiling));
  }
}
