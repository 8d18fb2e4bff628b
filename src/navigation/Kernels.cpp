/*
 * Builds an ordered list of kernel files and moves them in and out of the toolkit's process-wide
 * pool. Records made from a file name pass through examine, which settles the type and whether the
 * pool already holds the file; copied and merged records keep what was found earlier. Load and
 * UnLoad pick records by type through selection, act on them one at a time and update the loaded
 * and managed flags that decide what may be unloaded later. These flags are a snapshot, so
 * UpdateLoadStatus has to run before they are relied on once other code has changed the pool.
 */
#include "Kernels.h"

#include <algorithm>
#include <string>

#include <QByteArray>
#include <QFile>

#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    // The Kernels group keywords that name kernel files, in the order the
    // list is read; the order decides which of two kernels wins once loaded.
    const char *const kernelKeywords[] = {
        "TargetPosition", "InstrumentPosition", "InstrumentPointing", "Frame",
        "TargetAttitudeShape", "Instrument", "InstrumentAddendum", "LeapSecond",
        "SpacecraftClock", "ShapeModel", "Extra"};

    const std::string whiteSpace = " \n\r\f\t\v\b";

    // Room the toolkit fills with a kernel's type and source.
    const int typeLength = 32;
    const int sourceLength = 128;
    // Room for the name of a kernel in the pool: the longest path the system
    // allows, so that a kernel in a deep folder is never reported under a
    // cut-off name that names no file.
    const int fileLength = 4096;

    // The identification word is in the first bytes of every kernel file.
    const int identificationLength = 8;

    // Encodes a path the way the file system expects it. Discover decodes pool names with the
    // matching decodeName, so a name with non-ASCII letters survives the round trip.
    QByteArray toolkitName(const QString &file) {
      return QFile::encodeName(file);
    }
  }


  Kernels::Kernels() : m_cameraVersion(-1) {
  }


  Kernels::Kernels(const Kernels &other) : Kernels() {
    *this = other;
  }


  Kernels::Kernels(const QString &filename) : Kernels() {
    Pvl label(filename);
    Init(label);
  }


  Kernels::Kernels(Cube &cube) : Kernels() {
    Init(*cube.label());
  }


  Kernels::Kernels(Pvl &label) : Kernels() {
    Init(label);
  }


  Kernels::~Kernels() {
    try {
      NaifStatus::CheckErrors();
    }
    catch (IException &) {
      // A toolkit failure left pending by other code cannot be raised from
      // a destructor. Its check has cleared it, so that the kernels this
      // list loaded still leave the pool, rather than the first of them
      // staying loaded for good.
    }
    // Takes out only records that are both loaded and managed; kernels that were in the pool
    // before this list met them stay there.
    UnLoad();
  }


  // The copy manages none of the kernels loaded at this moment, so that
  // destroying it never takes kernels away from the list it was copied from.
  Kernels &Kernels::operator=(const Kernels &other) {
    if (this != &other) {
      Clear();
      m_kernelFiles = other.m_kernelFiles;
      m_cameraVersion = other.m_cameraVersion;
      // The order matters: the first call reads the pool afresh, the second derives ownership from
      // the result. A file found in the pool ends up unmanaged, one not found ends up managed, so
      // this list may load and later unload it.
      UpdateLoadStatus();
      UpdateManagedStatus();
    }
    return *this;
  }


  int Kernels::size() const {
    return static_cast<int>(m_kernelFiles.size());
  }


  int Kernels::CameraVersion() const {
    return m_cameraVersion;
  }


  void Kernels::Init(Pvl &label) {
    // Unloading must come before the list is emptied, because the records are the only note of
    // which files this list put in the pool.
    UnLoad();
    m_kernelFiles.clear();
    for (const char *keyword : kernelKeywords) {
      addKernels(findKernels(label, keyword, true));
    }
    m_cameraVersion = getCameraVersion(label);
  }


  bool Kernels::Add(const QString &kfile) {
    // A bare name matches a record in any folder. With "a/x.bsp" listed, adding "x.bsp" is
    // refused, while "b/x.bsp" is appended as a different file.
    if (findByName(kfile) != nullptr) {
      return false;
    }
    m_kernelFiles.push_back(examine(kfile, true));
    return true;
  }


  void Kernels::Clear() {
    m_kernelFiles.clear();
  }


  int Kernels::Discover() {
    m_kernelFiles.clear();
    NaifStatus::CheckErrors();
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    int added = 0;
    for (SpiceInt which = 0; which < count; which++) {
      // A fresh zero-filled buffer for each kernel; the name is read back only up to its first
      // null character.
      std::string file(fileLength, '\0');
      char type[typeLength] = "";
      char source[sourceLength] = "";
      SpiceInt handle = 0;
      SpiceBoolean found = SPICEFALSE;
      kdata_c(which, "ALL", fileLength, typeLength, sourceLength, &file[0], type, source,
              &handle, &found);
      if (found) {
        m_kernelFiles.push_back(examine(QFile::decodeName(file.c_str()), false));
        added++;
      }
    }
    NaifStatus::CheckErrors();
    return added;
  }


  int Kernels::Merge(const Kernels &other) {
    int added = 0;
    for (const KernelFile &record : other.m_kernelFiles) {
      // The lookup uses the expanded name, so one file written in two ways in the two lists is
      // still recognised as the same.
      KernelFile *present = findByName(record.fullpath);
      if (present == nullptr) {
        KernelFile copy = record;
        // The copy keeps its loaded flag but gives up the right to unload, which stays with the
        // other list.
        copy.managed = false;
        m_kernelFiles.push_back(copy);
        added++;
      }
      else if (record.loaded) {
        // The file is now taken as loaded by someone else, so unloading this list leaves it in the
        // pool.
        present->loaded = true;
        present->managed = false;
      }
    }
    return added;
  }


  void Kernels::Manage() {
    for (KernelFile &record : m_kernelFiles) {
      record.managed = true;
    }
  }


  void Kernels::UnManage() {
    for (KernelFile &record : m_kernelFiles) {
      record.managed = false;
    }
  }


  bool Kernels::IsManaged() const {
    // True for an empty list as well, since no record contradicts it.
    return std::all_of(m_kernelFiles.begin(), m_kernelFiles.end(),
                       [](const KernelFile &record) { return record.managed; });
  }


  void Kernels::InitializeNaifKernelPool() {
    NaifStatus::CheckErrors();
    kclear_c();
    NaifStatus::CheckErrors();
    // Without this reset a later Load would take the records for loaded and skip them. Other lists
    // are not told and need UpdateLoadStatus.
    for (KernelFile &record : m_kernelFiles) {
      record.loaded = false;
    }
  }


  // Counts successful actions, not distinct files: a type named twice has its records visited
  // twice.
  template <typename Action> int Kernels::countSucceeding(const QString &types, Action action) {
    int succeeded = 0;
    for (size_t index : selection(types)) {
      if (action(m_kernelFiles[index])) {
        succeeded++;
      }
    }
    return succeeded;
  }


  int Kernels::Load() {
    return Load(QString());
  }


  int Kernels::Load(const QString &types) {
    // A record that was already loaded counts as a success too, so the result is not the number of
    // files newly put in the pool.
    return countSucceeding(types, [this](KernelFile &record) { return Load(record); });
  }


  int Kernels::UnLoad() {
    return UnLoad(QString());
  }


  int Kernels::UnLoad(const QString &types) {
    return countSucceeding(types, [this](KernelFile &record) { return UnLoad(record); });
  }


  int Kernels::UpdateLoadStatus() {
    int changed = 0;
    for (KernelFile &record : m_kernelFiles) {
      // Files the toolkit does not load cannot be in the pool, so their flag is left alone and no
      // query is made.
      if (IsNaifType(record.ktype)) {
        const bool inPool = isInPool(record.fullpath);
        if (inPool != record.loaded) {
          changed++;
        }
        record.loaded = inPool;
      }
    }
    return changed;
  }


  int Kernels::UpdateManagedStatus() {
    int loaded = 0;
    for (KernelFile &record : m_kernelFiles) {
      // Relies on the loaded flags as they stand. Whatever is loaded now is treated as belonging
      // to other code, even if this list loaded it.
      record.managed = !record.loaded;
      if (record.loaded) {
        loaded++;
      }
    }
    return loaded;
  }


  int Kernels::Missing() const {
    // Existence was noted when each record was examined; the disk is not looked at again here.
    return static_cast<int>(std::count_if(m_kernelFiles.begin(), m_kernelFiles.end(),
                                          [](const KernelFile &record) { return !record.exists; }));
  }


  QStringList Kernels::getMissingList() const {
    QStringList missing;
    for (const KernelFile &record : m_kernelFiles) {
      if (!record.exists) {
        missing << record.pathname;
      }
    }
    return missing;
  }


  QStringList Kernels::getKernelList(const QString &types) const {
    QStringList names;
    for (size_t index : selection(types)) {
      names << m_kernelFiles[index].pathname;
    }
    return names;
  }


  QStringList Kernels::getLoadedList(const QString &types) const {
    QStringList names;
    for (size_t index : selection(types)) {
      // Goes by the recorded flag, not by a query of the pool.
      if (m_kernelFiles[index].loaded) {
        names << m_kernelFiles[index].pathname;
      }
    }
    return names;
  }


  Kernels::TypeList Kernels::categorizeByType() {
    TypeList types;
    for (KernelFile &record : m_kernelFiles) {
      if (!types.exists(record.ktype)) {
        types.add(record.ktype, {});
      }
      types.get(record.ktype).push_back(&record);
    }
    return types;
  }


  QStringList Kernels::getKernelTypes() const {
    QStringList types;
    for (const KernelFile &record : m_kernelFiles) {
      types << record.ktype;
    }
    types.removeDuplicates();
    types.sort(Qt::CaseSensitive);
    return types;
  }


  std::vector<Kernels::KernelFile> Kernels::findKernels(Pvl &label, const QString &keyword,
                                                         bool manage) const {
    const PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
    std::vector<KernelFile> records;
    if (!kernels.hasKeyword(keyword)) {
      return records;
    }
    const PvlKeyword &files = kernels.findKeyword(keyword);
    for (int index = 0; index < files.size(); index++) {
      // "Table" says the data are stored in the cube itself, not in a file.
      if (files.isNull(index) || files[index].toLower() == "table") {
        continue;
      }
      records.push_back(examine(files[index], manage));
    }
    return records;
  }


  int Kernels::getCameraVersion(Pvl &label) const {
    const PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
    if (!kernels.hasKeyword("CameraVersion")) {
      return 0;
    }
    return IString::ToInteger(kernels.findKeyword("CameraVersion")[0].toStdString());
  }


  Kernels::KernelFile Kernels::examine(const QString &file, bool manage) const {
    const FileName fileName(file);
    KernelFile record;
    record.pathname = file;
    record.name = fileName.name();
    record.fullpath = fileName.expanded();
    record.exists = fileName.fileExists();
    record.managed = manage;
    // A missing file keeps the type "UNKNOWN" and stays unloaded, so Load passes over it and the
    // toolkit is not asked to open it.
    if (record.exists) {
      record.ktype = resolveType(record.fullpath);
      QString poolType;
      if (IsNaifType(record.ktype) && isInPool(record.fullpath, &poolType)) {
        // Someone else loaded this file, so this list must not unload it. The pool's own type
        // replaces the one read from the file; the toolkit reports text kernels as "TEXT",
        // whatever their content.
        record.loaded = true;
        record.managed = false;
        record.ktype = poolType.toUpper();
      }
    }
    return record;
  }


  QString Kernels::resolveType(const QString &file) {
    QFile kernel(file);
    if (!kernel.open(QIODevice::ReadOnly)) {
      return "UNKNOWN";
    }
    QByteArray start = kernel.read(identificationLength);
    // Pads a file shorter than the word, so that the buffer has its full length.
    start.append(QByteArray(identificationLength - start.size(), '\0'));
    // A line end closes the word. "KPL/FK" followed by a newline and one more character would
    // otherwise yield a type with that character attached, since trimming works only at the ends.
    start.replace('\n', '\0');
    const QString word =
        IString::Trim(whiteSpace, std::string(start.constData())).ToQt();

    QString type = "UNKNOWN";
    // Kernel files start with a word of the form architecture/type.
    if (word.contains('/')) {
      type = word.split('/').last();
    }
    // "DAF" names only the container, as in "NAIF/DAF", so the extension has to tell the content:
    // ".bsp" gives "SPK", ".bc" gives "CK". With an unlisted extension the type stays "DAF", which
    // still counts as loadable.
    if (type == "UNKNOWN" || type == "DAF") {
      type = resolveTypeByExt(file, type);
    }
    return type;
  }


  QString Kernels::resolveTypeByExt(const QString &file, const QString &defaultType) {
    const FileName fileName(file);
    const QString extension = fileName.extension().toLower();
    if (extension == "cub") return "DEM";
    if (extension == "ti") {
      // Both kinds share the extension, so only the word "addendum" in the base name, in either
      // case, tells them apart.
      return fileName.baseName().toLower().contains("addendum") ? "IAK" : "IK";
    }
    if (extension == "tsc") return "SCLK";
    if (extension == "tf") return "FK";
    if (extension == "tls") return "LSK";
    if (extension == "tpc") return "PCK";
    if (extension == "bc") return "CK";
    if (extension == "bsp") return "SPK";
    if (extension == "bes") return "EK";
    if (extension == "bds") return "DSK";
    if (extension == "meta") return "META";
    return defaultType;
  }


  bool Kernels::IsNaifType(const QString &type) {
    const QString upper = type.toUpper();
    return upper != "UNKNOWN" && upper != "DEM";
  }


  bool Kernels::isInPool(const QString &fullpath, QString *poolType) {
    char type[typeLength] = "";
    char source[sourceLength] = "";
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    // Clears the way first: a failure pending from earlier calls is raised here rather than being
    // mixed up with this query.
    NaifStatus::CheckErrors();
    // The pool is searched by the name a kernel was loaded under, so this must be the same
    // expanded and encoded name that Load hands over.
    kinfo_c(toolkitName(fullpath).constData(), typeLength, sourceLength, type, source, &handle,
            &found);
    NaifStatus::CheckErrors();
    if (found && poolType != nullptr) {
      *poolType = QString::fromLatin1(type);
    }
    return found;
  }


  void Kernels::addKernels(const std::vector<KernelFile> &records) {
    // Unlike Add, this does not look for duplicates.
    m_kernelFiles.insert(m_kernelFiles.end(), records.begin(), records.end());
  }


  Kernels::KernelFile *Kernels::findByName(const QString &name) {
    for (KernelFile &record : m_kernelFiles) {
      if (record.pathname == name || record.name == name || record.fullpath == name) {
        // Points into the list's own storage, so appending to or clearing the list can leave it
        // dangling.
        return &record;
      }
    }
    return nullptr;
  }


  bool Kernels::Load(KernelFile &record) {
    if (!IsNaifType(record.ktype) || record.loaded) {
      return record.loaded;
    }
    // Stands outside the try block so that an older failure reaches the caller instead of being
    // reported as this file failing to load.
    NaifStatus::CheckErrors();
    try {
      furnsh_c(toolkitName(record.fullpath).constData());
      NaifStatus::CheckErrors();
    }
    catch (IException &) {
      return false;
    }
    record.loaded = true;
    // Loading makes this list the owner, even for a record that was unmanaged before, such as one
    // merged from another list while not loaded.
    record.managed = true;
    return true;
  }


  bool Kernels::UnLoad(KernelFile &record) {
    // Guards kernels owned by others, and makes a second unload of the same record return false,
    // so it is not counted again.
    if (!record.loaded || !record.managed) {
      return false;
    }
    NaifStatus::CheckErrors();
    try {
      unload_c(toolkitName(record.fullpath).constData());
      NaifStatus::CheckErrors();
    }
    catch (IException &) {
      // The list lets go of a kernel the toolkit would not unload.
    }
    record.loaded = false;
    return true;
  }


  QStringList Kernels::getTypes(const QString &types) {
    QStringList parts;
    for (const QString &part : types.split(",", Qt::KeepEmptyParts)) {
      // For example, " spk, Ck" becomes "SPK" and "CK", which is the form the comparison in
      // selection needs.
      parts << IString::Trim(whiteSpace, part.toStdString()).ToQt().toUpper();
    }
    return parts;
  }


  // The records an operation on types works on, in the order it works on
  // them: every record for an empty text, else the records of each type in
  // turn (a type named twice selects its records twice).
  std::vector<size_t> Kernels::selection(const QString &types) const {
    std::vector<size_t> selected;
    if (types.isEmpty()) {
      for (size_t index = 0; index < m_kernelFiles.size(); index++) {
        selected.push_back(index);
      }
      return selected;
    }
    // The order of the text outranks the order of the list: "CK,SPK" loads every CK before the
    // first SPK, and where two kernels overlap the one loaded later takes precedence.
    for (const QString &type : getTypes(types)) {
      for (size_t index = 0; index < m_kernelFiles.size(); index++) {
        if (m_kernelFiles[index].ktype == type) {
          selected.push_back(index);
        }
      }
    }
    return selected;
  }
}
