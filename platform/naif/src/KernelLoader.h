#ifndef KernelLoader_h
#define KernelLoader_h

#include <string>
#include <utility>
#include <vector>

#include "LoadedKernel.h"
#include "PoolAssignment.h"

namespace TaviNaif {

class KernelPool;
class KernelRegistry;

// What furnsh_c, unload_c and kclear_c do: tells the kind of a file from its
// first bytes, puts a text kernel's assignments into the pool, follows a
// meta-kernel's KERNELS_TO_LOAD (with PATH_SYMBOLS and PATH_VALUES), and
// records binary kernels for their readers.
class KernelLoader {
 public:
  KernelLoader(KernelPool &pool, KernelRegistry &registry);

  void load(const std::string &file);
  void unload(const std::string &file);
  void clear();

 private:
  // Each returns the ID of the load it made.
  int load(const std::string &file, const std::string &metaKernel);
  // The entry is the file's in the registry, or null when it is not loaded;
  // the text is what the file holds.
  int loadText(const std::string &file, LoadedKernel *entry, const std::string &text, const std::string &metaKernel);
  std::vector<std::string> kernelsToLoad(const std::string &file, const std::vector<PoolAssignment> &assignments) const;
  // Takes back one load of the file and every load it made, all at once;
  // when the pool cannot be worked out without them nothing changes.
  void takeBack(const std::string &file, int loadId);
  void collectLoads(const std::string &file, int loadId, std::vector<std::pair<std::string, int>> &loads);

  KernelPool &m_pool;
  KernelRegistry &m_registry;
};

}

#endif
