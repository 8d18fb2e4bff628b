#include "KernelLoader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BinaryKernel.h"
#include "DafFile.h"
#include "KernelPool.h"
#include "KernelRegistry.h"
#include "PoolChanges.h"
#include "TextKernelReader.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const char *const MetaVariables[] = {"KERNELS_TO_LOAD", "PATH_VALUES", "PATH_SYMBOLS"};

// Elements ending in "+" continue in the next element.
std::vector<std::string> joinedElements(const std::vector<std::string> &elements) {
  std::vector<std::string> joined;
  std::string pending;
  for (const std::string &element : elements) {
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
  return joined;
}

// Replaces each $NAME whose NAME is listed in PATH_SYMBOLS (in any case) by
// the matching PATH_VALUES element; other text stays as written.
std::string substituteSymbols(const std::string &name, const std::vector<std::string> &symbols,
                              const std::vector<std::string> &paths) {
  std::string expanded;
  size_t at = 0;
  while (at < name.size()) {
    if (name[at] != '$') {
      expanded += name[at++];
      continue;
    }
    size_t end = at + 1;
    while (end < name.size() && (std::isalnum(static_cast<unsigned char>(name[end])) || name[end] == '_')) {
      ++end;
    }
    std::string symbol = TextTools::upper(name.substr(at + 1, end - at - 1));
    auto match = std::find_if(symbols.begin(), symbols.end(), [&symbol](const std::string &candidate) {
      return TextTools::upper(TextTools::trim(candidate)) == symbol;
    });
    if (symbol.empty() || match == symbols.end()) {
      expanded += name[at++];
      continue;
    }
    expanded += paths[static_cast<size_t>(match - symbols.begin())];
    at = end;
  }
  return expanded;
}

// A meta-kernel's changes end by erasing its three control variables.
std::vector<PoolAssignment> withControlVariablesErased(const std::vector<PoolAssignment> &assignments) {
  std::vector<PoolAssignment> changes = assignments;
  for (const char *name : MetaVariables) {
    PoolAssignment erase;
    erase.kind = PoolAssignment::Kind::Erase;
    erase.name = name;
    changes.push_back(erase);
  }
  return changes;
}

// While a file holds the text of its most recent load, its loads share that
// load's changes; the entry is the file's, or null for a file not loaded.
std::shared_ptr<const PoolChanges> changesOf(const LoadedKernel *loaded, std::vector<PoolAssignment> assignments) {
  if (loaded != nullptr && !loaded->loads.empty()) {
    const std::shared_ptr<const PoolChanges> &latest = loaded->loads.back().changes;
    if (latest && latest->assignments() == assignments) {
      return latest;
    }
  }
  return std::make_shared<const PoolChanges>(std::move(assignments));
}

bool definesKernelsToLoad(const std::vector<PoolAssignment> &assignments) {
  for (const PoolAssignment &assignment : assignments) {
    if (assignment.name == "KERNELS_TO_LOAD") {
      return true;
    }
  }
  return false;
}

// A kernel file opened once for a load: its first bytes tell its kind, and a
// text kernel's text is read on from them, so that a load opens the file
// once, not once to tell its kind and again to read it.
class OpenKernelFile {
 public:
  explicit OpenKernelFile(const std::string &file)
      : m_file(file), m_descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status;
    bool found = m_descriptor >= 0 ? fstat(m_descriptor, &status) == 0 : stat(file.c_str(), &status) == 0;
    if (!found || S_ISDIR(status.st_mode)) {
      close();
      throw ToolkitError("SPICE(NOSUCHFILE)", "The kernel file [" + file + "] does not exist.");
    }
    if (m_descriptor < 0) {
      throw ToolkitError("SPICE(FILEOPENFAILED)", "The kernel file [" + file + "] cannot be opened for reading.");
    }
    m_size = status.st_size;
    readOn(m_head, WordBytes);
  }
  ~OpenKernelFile() { close(); }
  OpenKernelFile(const OpenKernelFile &) = delete;
  OpenKernelFile &operator=(const OpenKernelFile &) = delete;

  // The identification word of a binary kernel, or what a text kernel's
  // first bytes give in its place.
  std::string word() const { return TextTools::trim(m_head); }
  // The whole file, read to its end whatever its length said.
  std::string text() {
    std::string text = m_head;
    text.reserve(static_cast<size_t>(std::max<off_t>(m_size, 0)) + 1);
    readOn(text, std::string::npos);
    return text;
  }

 private:
  static const size_t WordBytes = 8;

  // Appends what the file holds next, up to the limit or to its end.
  void readOn(std::string &bytes, size_t limit) {
    char buffer[65536];
    for (size_t wanted = limit; wanted > 0;) {
      ssize_t got = ::read(m_descriptor, buffer, std::min(sizeof(buffer), wanted));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        throw ToolkitError("SPICE(FILEREADFAILED)",
                           "The kernel file [" + m_file + "] cannot be read: " + std::strerror(errno) + ".");
      }
      if (got == 0) {
        return;
      }
      bytes.append(buffer, static_cast<size_t>(got));
      wanted = limit == std::string::npos ? limit : wanted - static_cast<size_t>(got);
    }
  }

  void close() {
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
      m_descriptor = -1;
    }
  }

  std::string m_file;
  int m_descriptor;
  off_t m_size = 0;
  std::string m_head;
};

// Files of the old "NAIF/DAF" identification name no kernel kind: binary
// PCKs have five integer summary components, and C-kernel segments name an
// instrument (ID <= -1000) and an angular-rate flag of 0 or 1 where
// ephemeris segments name a body and a data type.
LoadedKernel::Type legacyDafType(const std::string &file) {
  DafFile daf(file);
  if (daf.integerComponents() == 5) {
    return LoadedKernel::Type::Pck;
  }
  if (daf.segments().empty() || daf.integerComponents() < 4) {
    return LoadedKernel::Type::Spk;
  }
  double dc[124];
  int ic[250];
  DafFile::unpack(daf.segments().front().summary.data(), daf.doubleComponents(), daf.integerComponents(), dc, ic);
  return (ic[0] <= -1000 && (ic[3] == 0 || ic[3] == 1)) ? LoadedKernel::Type::Ck : LoadedKernel::Type::Spk;
}

// The DAS readers (plate models, event kernels) come later; until then a
// DAS file is only checked for a whole file record in a known byte order
// (or none, as in files written before the format word existed).
void checkDasFileRecord(const std::string &file) {
  std::ifstream stream(file, std::ios::binary);
  char record[1024] = {0};
  stream.read(record, sizeof(record));
  if (stream.gcount() != static_cast<std::streamsize>(sizeof(record))) {
    throw ToolkitError("SPICE(FILEREADFAILED)", "The binary kernel [" + file + "] cannot be used: it has " +
                                                    std::to_string(stream.gcount()) +
                                                    " bytes, too few for the file record of 1024 bytes.");
  }
  std::string format(record + 84, 8);
  bool blank = format.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
  if (!blank && format != "BIG-IEEE" && format != "LTL-IEEE") {
    throw ToolkitError("SPICE(UNKNOWNBFF)", "The binary kernel [" + file + "] cannot be used: its binary format [" +
                                                TextTools::trim(format) + "] is neither BIG-IEEE nor LTL-IEEE.");
  }
}

// DAF kernels are opened and checked before they are registered, so that a
// damaged file is never listed as loaded.
std::shared_ptr<BinaryKernel> openBinary(const std::string &file, LoadedKernel::Type type) {
  if (type == LoadedKernel::Type::Dsk || type == LoadedKernel::Type::Ek) {
    checkDasFileRecord(file);
    return nullptr;
  }
  return std::make_shared<BinaryKernel>(file, type);
}

// The kind of the file its first bytes name.
LoadedKernel::Type identify(const std::string &file, const std::string &word) {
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
    return legacyDafType(file);
  }
  if (word.compare(0, 6, "DAFETF") == 0 || word.compare(0, 6, "DASETF") == 0) {
    throw ToolkitError("SPICE(TRANSFERFILE)",
                       "The file [" + file + "] is a kernel in transfer format; convert it to binary before "
                       "loading it.");
  }
  if (word.compare(0, 4, "DAF/") == 0 || word.compare(0, 4, "DAS/") == 0) {
    throw ToolkitError("SPICE(UNKNOWNKERNELTYPE)",
                       "The binary file [" + file + "] has the identification word [" + word +
                           "], which names no kernel type this layer loads.");
  }
  return LoadedKernel::Type::Text;
}

}

KernelLoader::KernelLoader(KernelPool &pool, KernelRegistry &registry) : m_pool(pool), m_registry(registry) {}

void KernelLoader::load(const std::string &file) {
  load(TextTools::trim(file), std::string());
}

int KernelLoader::load(const std::string &file, const std::string &metaKernel) {
  if (file.empty()) {
    throw ToolkitError("SPICE(EMPTYSTRING)", "The name of the kernel file to load is blank.");
  }
  LoadedKernel *loaded = m_registry.find(file);
  if (loaded != nullptr && !loaded->isText()) {
    return m_registry.addLoad(*loaded, metaKernel).id;
  }
  OpenKernelFile opened(file);
  LoadedKernel::Type type = loaded != nullptr ? loaded->type : identify(file, opened.word());
  if (type != LoadedKernel::Type::Text && type != LoadedKernel::Type::Meta) {
    std::shared_ptr<BinaryKernel> binary = openBinary(file, type);
    loaded = &m_registry.add(file, type);
    loaded->binary = binary;
    return m_registry.addLoad(*loaded, metaKernel).id;
  }
  return loadText(file, loaded, opened.text(), metaKernel);
}

// A text kernel's assignments reach the pool as one load's changes; nothing
// of a file that fails reaches the pool, and a file that failed on its first
// load is not registered. A meta-kernel's own variables stay in the pool,
// its three control variables do not; files it lists that were loaded
// before one that fails stay loaded.
int KernelLoader::loadText(const std::string &file, LoadedKernel *entry, const std::string &text,
                           const std::string &metaKernel) {
  std::vector<PoolAssignment> assignments = TextKernelReader(file).readText(text);
  bool meta = definesKernelsToLoad(assignments);
  if (meta && !metaKernel.empty()) {
    throw ToolkitError("SPICE(RECURSIVELOADING)",
                       "The meta-kernel [" + metaKernel + "] lists the meta-kernel [" + file +
                           "]; meta-kernels cannot load other meta-kernels.");
  }
  std::shared_ptr<const PoolChanges> changes =
      changesOf(entry, meta ? withControlVariablesErased(assignments) : std::move(assignments));
  KernelPool::Pending pending = m_pool.prepare(changes);
  std::vector<std::string> files = meta ? kernelsToLoad(file, assignments) : std::vector<std::string>();
  if (entry == nullptr) {
    entry = &m_registry.add(file, meta ? LoadedKernel::Type::Meta : LoadedKernel::Type::Text);
  }
  LoadedKernel::Load &load = m_registry.addLoad(*entry, metaKernel);
  load.changes = changes;
  load.stamp = m_pool.commit(std::move(pending));
  int id = load.id;
  for (const std::string &listed : files) {
    int made = this->load(listed, file);
    entry->load(id)->loadsMade.emplace_back(listed, made);
  }
  return id;
}

// The control variables as the meta-kernel's assignments leave them in the
// pool.
std::vector<std::string> KernelLoader::kernelsToLoad(const std::string &file,
                                                     const std::vector<PoolAssignment> &assignments) const {
  std::optional<KernelPool::Variable> listed = m_pool.valueAfter("KERNELS_TO_LOAD", assignments);
  std::optional<KernelPool::Variable> values = m_pool.valueAfter("PATH_VALUES", assignments);
  std::optional<KernelPool::Variable> symbols = m_pool.valueAfter("PATH_SYMBOLS", assignments);
  if (!listed || listed->numeric) {
    throw ToolkitError("SPICE(TYPEMISMATCH)",
                       "KERNELS_TO_LOAD of the meta-kernel [" + file + "] must be a list of strings.");
  }
  if (symbols && !values) {
    throw ToolkitError("SPICE(NOPATHVALUE)",
                       "The meta-kernel [" + file + "] defines PATH_SYMBOLS but no PATH_VALUES.");
  }
  std::vector<std::string> joined = joinedElements(listed->strings);
  if (!symbols) {
    return joined;
  }
  std::vector<std::string> paths = values->numeric ? std::vector<std::string>() : joinedElements(values->strings);
  if (symbols->numeric || values->numeric || symbols->size() != paths.size()) {
    throw ToolkitError("SPICE(PATHMISMATCH)",
                       "PATH_SYMBOLS and PATH_VALUES of the meta-kernel [" + file +
                           "] must be string lists of the same length.");
  }
  for (std::string &name : joined) {
    name = substituteSymbols(name, symbols->strings, paths);
  }
  return joined;
}

void KernelLoader::unload(const std::string &name) {
  std::string file = TextTools::trim(name);
  LoadedKernel *loaded = m_registry.find(file);
  if (loaded != nullptr) {
    takeBack(file, loaded->loads.back().id);
  }
}

void KernelLoader::collectLoads(const std::string &file, int loadId, std::vector<std::pair<std::string, int>> &loads) {
  LoadedKernel *entry = m_registry.find(file);
  LoadedKernel::Load *load = entry != nullptr ? entry->load(loadId) : nullptr;
  if (load == nullptr) {
    return;
  }
  loads.emplace_back(file, loadId);
  for (const std::pair<std::string, int> &made : load->loadsMade) {
    collectLoads(made.first, made.second, loads);
  }
}

void KernelLoader::takeBack(const std::string &file, int loadId) {
  std::vector<std::pair<std::string, int>> loads;
  collectLoads(file, loadId, loads);
  std::vector<KernelPool::Load> poolLoads;
  for (const std::pair<std::string, int> &load : loads) {
    const LoadedKernel::Load *made = m_registry.find(load.first)->load(load.second);
    if (made->changes) {
      poolLoads.push_back(KernelPool::Load{made->changes, made->stamp});
    }
  }
  try {
    m_pool.remove(poolLoads);
  }
  catch (const ToolkitError &error) {
    throw ToolkitError(error.shortMessage(), "The kernel [" + file +
                                                 "] stays loaded: without its assignments the kernel pool cannot "
                                                 "be rebuilt. " + error.longMessage());
  }
  for (const std::pair<std::string, int> &load : loads) {
    LoadedKernel *entry = m_registry.find(load.first);
    entry->loads.erase(std::remove_if(entry->loads.begin(), entry->loads.end(),
                                      [&load](const LoadedKernel::Load &l) { return l.id == load.second; }),
                       entry->loads.end());
    if (entry->loads.empty()) {
      m_registry.remove(load.first);
    }
  }
}

void KernelLoader::clear() {
  m_registry.clear();
  m_pool.clear();
}

}
