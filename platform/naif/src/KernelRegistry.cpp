/*
 * Keeps the loaded files in the order they were first registered, with a map from file name to
 * each entry's place, and changes both together. Load IDs and handles come from counters that
 * clear leaves running.
 */
#include "KernelRegistry.h"

#include <iterator>

#include "TextTools.h"

namespace TaviNaif {

KernelRegistry::KernelRegistry() : m_nextLoad(1), m_nextHandle(1) {}

LoadedKernel *KernelRegistry::find(const std::string &file) {
  auto found = m_byFile.find(file);
  return found == m_byFile.end() ? nullptr : &*found->second;
}

BinaryKernel *KernelRegistry::binaryWithHandle(int handle) {
  for (LoadedKernel &entry : m_entries) {
    // Text entries carry handle 0, so 0 must match none of them. A DSK or EK entry can match, but
    // KernelLoader gives it no reader, so the answer is null.
    if (entry.handle == handle && handle != 0) {
      return entry.binary.get();
    }
  }
  return nullptr;
}

LoadedKernel &KernelRegistry::add(const std::string &file, LoadedKernel::Type type) {
  LoadedKernel &entry = m_entries.emplace_back();
  entry.file = file;
  entry.type = type;
  entry.handle = entry.isText() ? 0 : m_nextHandle++;
  // The caller must have found no entry for this file first, since emplace keeps a place already
  // mapped.
  m_byFile.emplace(file, std::prev(m_entries.end()));
  return entry;
}

LoadedKernel::Load &KernelRegistry::addLoad(LoadedKernel &entry, const std::string &metaKernel) {
  LoadedKernel::Load load;
  load.id = m_nextLoad++;
  load.source = metaKernel;
  entry.loads.push_back(load);
  return entry.loads.back();
}

void KernelRegistry::remove(const std::string &file) {
  auto found = m_byFile.find(file);
  if (found != m_byFile.end()) {
    // The map record holds the iterator this erase needs, so it goes second.
    m_entries.erase(found->second);
    m_byFile.erase(found);
  }
}

void KernelRegistry::clear() {
  m_byFile.clear();
  m_entries.clear();
}

std::vector<const LoadedKernel *> KernelRegistry::ofTypes(const std::set<LoadedKernel::Type> &types) const {
  std::vector<const LoadedKernel *> result;
  for (const LoadedKernel &entry : m_entries) {
    if (types.count(entry.type) > 0) {
      result.push_back(&entry);
    }
  }
  return result;
}

std::set<LoadedKernel::Type> KernelRegistry::typesNamed(const std::string &kinds) {
  using Type = LoadedKernel::Type;
  const Type all[] = {Type::Spk, Type::Ck, Type::Pck, Type::Dsk, Type::Ek, Type::Text, Type::Meta};
  std::set<Type> result;
  // Upper-casing makes "all" and "ALL" alike; a word that names no type is passed over.
  for (const std::string &word : TextTools::words(TextTools::upper(kinds))) {
    if (word == "ALL") {
      result.insert(std::begin(all), std::end(all));
      continue;
    }
    for (Type type : all) {
      if (word == LoadedKernel::typeName(type)) {
        result.insert(type);
      }
    }
  }
  return result;
}

}
