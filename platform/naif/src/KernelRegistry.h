#ifndef KernelRegistry_h
#define KernelRegistry_h

#include <set>
#include <string>
#include <vector>

#include "LoadedKernel.h"

namespace TaviNaif {

// The loaded kernel files in load order, as ktotal_c, kdata_c and kinfo_c
// report them.
class KernelRegistry {
 public:
  KernelRegistry();

  LoadedKernel *find(const std::string &file);
  // The SPK, CK or binary PCK file with the handle, or null.
  BinaryKernel *binaryWithHandle(int handle);
  // Every entry in load order.
  const std::vector<LoadedKernel> &entries() const { return m_entries; }
  // A new entry without loads; the caller records the first one.
  LoadedKernel &add(const std::string &file, LoadedKernel::Type type, const std::string &source);
  // A number no other load's pool changes use.
  int newPoolSource() { return m_nextPoolSource++; }
  void remove(const std::string &file);
  void clear();
  // The entries whose type is in the set, in load order.
  std::vector<const LoadedKernel *> ofTypes(const std::set<LoadedKernel::Type> &types) const;
  // Parses a blank or comma separated list of SPK, CK, PCK, DSK, EK, TEXT,
  // META and ALL, in any case; unknown words select nothing.
  static std::set<LoadedKernel::Type> typesNamed(const std::string &kinds);

 private:
  std::vector<LoadedKernel> m_entries;
  int m_nextPoolSource;
  int m_nextHandle;
};

}

#endif
