#include "KernelLoader.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "KernelPool.h"
#include "KernelRegistry.h"
#include "TextKernelReader.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const char *const MetaVariables[] = {"KERNELS_TO_LOAD", "PATH_VALUES", "PATH_SYMBOLS"};

bool definesKernelsToLoad(const std::vector<PoolAssignment> &assignments) {
  for (const PoolAssignment &assignment : assignments) {
    if (assignment.name == "KERNELS_TO_LOAD") {
      return true;
    }
  }
  return false;
}

int32_t readInt(const unsigned char *bytes, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(bytes[bigEndian ? i : 3 - i]) << (8 * (3 - i));
  }
  return static_cast<int32_t>(value);
}

// Files of the old "NAIF/DAF" identification name no kernel kind: binary
// PCKs have five integer summary components, and C-kernel segments name an
// instrument (ID <= -1000) and an angular-rate flag of 0 or 1 where
// ephemeris segments name a body and a data type.
LoadedKernel::Type legacyDafType(std::ifstream &stream) {
  unsigned char record[1024] = {0};
  stream.seekg(0);
  stream.read(reinterpret_cast<char *>(record), sizeof(record));
  bool bigEndian = std::memcmp(record + 88, "BIG-IEEE", 8) == 0;
  int32_t nd = readInt(record + 8, bigEndian);
  if (nd < 0 || nd > 124) {
    bigEndian = !bigEndian;
    nd = readInt(record + 8, bigEndian);
  }
  int32_t ni = readInt(record + 12, bigEndian);
  int32_t forward = readInt(record + 76, bigEndian);
  if (ni == 5) {
    return LoadedKernel::Type::Pck;
  }
  unsigned char summary[1024] = {0};
  stream.clear();
  stream.seekg(static_cast<std::streamoff>(forward - 1) * 1024);
  stream.read(reinterpret_cast<char *>(summary), sizeof(summary));
  if (nd < 0 || nd > 124 || ni < 4 || forward < 2 || !stream || 8 * (3 + nd) + 16 > 1024) {
    return LoadedKernel::Type::Spk;
  }
  const unsigned char *integers = summary + 8 * (3 + nd);
  int32_t body = readInt(integers, bigEndian);
  int32_t fourth = readInt(integers + 12, bigEndian);
  return (body <= -1000 && (fourth == 0 || fourth == 1)) ? LoadedKernel::Type::Ck : LoadedKernel::Type::Spk;
}

}

KernelLoader::KernelLoader(KernelPool &pool, KernelRegistry &registry) : m_pool(pool), m_registry(registry) {}

void KernelLoader::load(const std::string &file) {
  load(TextTools::trim(file), std::string());
}

LoadedKernel::Type KernelLoader::identify(const std::string &file) {
  struct stat status;
  if (file.empty() || stat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
    throw ToolkitError("SPICE(NOSUCHFILE)", "The kernel file [" + file + "] does not exist.");
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw ToolkitError("SPICE(FILEOPENFAILED)", "The kernel file [" + file + "] cannot be opened for reading.");
  }
  char head[8] = {0};
  stream.read(head, sizeof(head));
  std::string word = TextTools::trim(std::string(head, static_cast<size_t>(stream.gcount())));
  if (word == "DAF/SPK") {
    return LoadedKernel::Type::Spk;
  }
  if (word == "DAF/CK") {
    return LoadedKernel::Type::Ck;
  }
  if (word == "DAF/PCK") {
    return LoadedKernel::Type::Pck;
  }
  if (word == "DAS/DSK") {
    return LoadedKernel::Type::Dsk;
  }
  if (word == "DAS/EK" || word == "NAIF/DAS") {
    return LoadedKernel::Type::Ek;
  }
  if (word == "NAIF/DAF") {
    return legacyDafType(stream);
  }
  if (word.compare(0, 4, "DAF/") == 0 || word.compare(0, 4, "DAS/") == 0) {
    throw ToolkitError("SPICE(UNKNOWNKERNELTYPE)",
                       "The binary file [" + file + "] has the identification word [" + word +
                           "], which names no kernel type this layer loads.");
  }
  return LoadedKernel::Type::Text;
}

void KernelLoader::load(const std::string &file, const std::string &metaKernel) {
  if (file.empty()) {
    throw ToolkitError("SPICE(EMPTYSTRING)", "The name of the kernel file to load is blank.");
  }
  if (LoadedKernel *loaded = m_registry.find(file)) {
    ++loaded->loadCount;
    return;
  }
  LoadedKernel::Type type = identify(file);
  if (type != LoadedKernel::Type::Text) {
    m_registry.add(file, type, metaKernel);
    return;
  }
  std::vector<PoolAssignment> assignments = TextKernelReader(file).readFile();
  if (!definesKernelsToLoad(assignments)) {
    int id = m_registry.add(file, type, metaKernel).id;
    try {
      m_pool.apply(id, assignments);
    }
    catch (...) {
      m_pool.removeSource(id);
      m_registry.remove(file);
      throw;
    }
    return;
  }
  if (!metaKernel.empty()) {
    throw ToolkitError("SPICE(RECURSIVELOADING)",
                       "The meta-kernel [" + metaKernel + "] lists the meta-kernel [" + file +
                           "]; meta-kernels cannot load other meta-kernels.");
  }
  int id = m_registry.add(file, LoadedKernel::Type::Meta, metaKernel).id;
  loadMetaKernel(id, file, assignments);
}

// The meta-kernel's own variables stay in the pool, its three control
// variables do not; files loaded before a failure stay loaded.
void KernelLoader::loadMetaKernel(int id, const std::string &file, std::vector<PoolAssignment> assignments) {
  std::vector<std::string> files;
  try {
    m_pool.apply(id, assignments);
    files = kernelsToLoad(file);
  }
  catch (...) {
    m_pool.removeSource(id);
    m_registry.remove(file);
    throw;
  }
  std::vector<PoolAssignment> erasures;
  for (const char *name : MetaVariables) {
    PoolAssignment erase;
    erase.kind = PoolAssignment::Kind::Erase;
    erase.name = name;
    erasures.push_back(erase);
  }
  m_pool.apply(id, erasures);
  for (const std::string &listed : files) {
    load(listed, file);
    m_registry.find(file)->loadedFiles.push_back(listed);
  }
}

std::vector<std::string> KernelLoader::kernelsToLoad(const std::string &file) const {
  const KernelPool::Variable *listed = m_pool.find("KERNELS_TO_LOAD");
  const KernelPool::Variable *values = m_pool.find("PATH_VALUES");
  const KernelPool::Variable *symbols = m_pool.find("PATH_SYMBOLS");
  if (listed == nullptr || listed->numeric) {
    throw ToolkitError("SPICE(TYPEMISMATCH)",
                       "KERNELS_TO_LOAD of the meta-kernel [" + file + "] must be a list of strings.");
  }
  if (symbols != nullptr && values == nullptr) {
    throw ToolkitError("SPICE(NOPATHVALUE)",
                       "The meta-kernel [" + file + "] defines PATH_SYMBOLS but no PATH_VALUES.");
  }
  if (symbols != nullptr && (symbols->numeric || values->numeric || symbols->size() != values->size())) {
    throw ToolkitError("SPICE(PATHMISMATCH)",
                       "PATH_SYMBOLS and PATH_VALUES of the meta-kernel [" + file +
                           "] must be string lists of the same length.");
  }
  std::vector<std::string> joined;
  std::string pending;
  for (const std::string &element : listed->strings) {
    std::string part = TextTools::trim(element);
    if (!part.empty() && part.back() == '+') {
      pending += part.substr(0, part.size() - 1);
      continue;
    }
    joined.push_back(pending + part);
    pending.clear();
  }
  if (!pending.empty()) {
    joined.push_back(pending);
  }
  if (symbols == nullptr) {
    return joined;
  }
  for (std::string &name : joined) {
    std::string expanded;
    for (size_t at = 0; at < name.size();) {
      size_t end = at + 1;
      while (name[at] == '$' && end < name.size() &&
             (std::isalnum(static_cast<unsigned char>(name[end])) || name[end] == '_')) {
        ++end;
      }
      std::string symbol = name[at] == '$' ? TextTools::upper(name.substr(at + 1, end - at - 1)) : std::string();
      bool replaced = false;
      for (size_t i = 0; !symbol.empty() && i < symbols->strings.size(); ++i) {
        if (TextTools::upper(TextTools::trim(symbols->strings[i])) == symbol) {
          expanded += values->strings[i];
          replaced = true;
          break;
        }
      }
      if (replaced) {
        at = end;
      }
      else {
        expanded += name[at++];
      }
    }
    name = expanded;
  }
  return joined;
}

void KernelLoader::unload(const std::string &name) {
  std::string file = TextTools::trim(name);
  LoadedKernel *loaded = m_registry.find(file);
  if (loaded == nullptr || --loaded->loadCount > 0) {
    return;
  }
  LoadedKernel entry = *loaded;
  m_registry.remove(file);
  if (entry.isText()) {
    m_pool.removeSource(entry.id);
  }
  for (const std::string &child : entry.loadedFiles) {
    unload(child);
  }
}

void KernelLoader::clear() {
  m_registry.clear();
  m_pool.clear();
}

}
