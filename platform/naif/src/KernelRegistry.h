#ifndef KernelRegistry_h
#define KernelRegistry_h

#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "LoadedKernel.h"

namespace TaviNaif {

// The loaded kernel files in load order, as ktotal_c, kdata_c and kinfo_c
// report them, with an index by file name so that a load finds its file's
// entry in constant time however many files are loaded.
//
// The index holds exactly the listed files, each once, with the position of
// its entry. An entry stays where it is until its file is removed, so what
// find and add return stays valid while other files come and go.
class KernelRegistry {
 public:
  KernelRegistry();
  // The index points into the entries of this registry.
  KernelRegistry(const KernelRegistry &) = delete;
  KernelRegistry &operator=(const KernelRegistry &) = delete;

  LoadedKernel *find(const std::string &file);
  // The SPK, CK or binary PCK file with the handle, or null.
  BinaryKernel *binaryWithHandle(int handle);
  // Calls visit with each open file of the type, the last loaded first,
  // until it returns true; true when one did.
  template <typename Visit>
  bool searchLastLoadedFirst(LoadedKernel::Type type, Visit visit) const {
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
      if (entry->type == type && entry->binary && visit(*entry->binary)) {
        return true;
      }
    }
    return false;
  }
  // A new entry without loads; the caller records the first one.
  LoadedKernel &add(const std::string &file, LoadedKernel::Type type);
  // Records a load of the file's entry and returns it, with an ID that no
  // other load has; the caller gives a text kernel's load its pool changes.
  LoadedKernel::Load &addLoad(LoadedKernel &entry, const std::string &metaKernel);
  void remove(const std::string &file);
  void clear();
  // The entries whose type is in the set, in load order.
  std::vector<const LoadedKernel *> ofTypes(const std::set<LoadedKernel::Type> &types) const;
  // Parses a blank or comma separated list of SPK, CK, PCK, DSK, EK, TEXT,
  // META and ALL, in any case; unknown words select nothing.
  static std::set<LoadedKernel::Type> typesNamed(const std::string &kinds);

 private:
  std::list<LoadedKernel> m_entries;
  std::unordered_map<std::string, std::list<LoadedKernel>::iterator> m_byFile;
  int m_nextLoad;
  int m_nextHandle;
};

}

#endif
