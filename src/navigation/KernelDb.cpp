/*
 * Answers which kernel files suit a cube, from database objects named after the kind of kernel.
 * The database comes from a file, a stream, or the system directories, where loadSystemDb first
 * collects file names and then reads them all into one Pvl. Each query goes through findAll, which
 * tests the Selection groups of every object of that name against the observation's times, label
 * values and camera version, and queues the fitting ones by quality. findLast reduces that to a
 * single best Kernel. A database must be loaded before the queries can find anything.
 */
#include "KernelDb.h"

#include <QDir>

#include "CameraFactory.h"
#include "IException.h"
#include "IString.h"
#include "iTime.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    bool isSelection(const PvlGroup &group) {
      return PvlKeyword::stringEqual(group.name(), "Selection");
    }

    QString normalised(const QString &text) {
      return text.simplified().toUpper();
    }

    //! The group's Type, empty when it has none.
    QString typeText(const PvlGroup &group) {
      return group.hasKeyword("Type") ? group["Type"][0] : QString();
    }

    //! The observation's first and last times: the Instrument group's, else time 0.
    void observationSpan(const PvlObject &cube, iTime &start, iTime &end) {
      if (!cube.hasGroup("Instrument")) {
        return;
      }
      const PvlGroup &instrument = cube.findGroup("Instrument");
      start = iTime(instrument["StartTime"][0]);
      // Without a StopTime the observation is a single instant, so the start and end tests in
      // findAll agree.
      end = instrument.hasKeyword("StopTime") ? iTime(instrument["StopTime"][0]) : start;
    }
  }

  KernelDb::KernelDb(unsigned int allowedKernelTypes)
      : m_filename("None"), m_allowedKernelTypes(allowedKernelTypes) {
  }

  KernelDb::KernelDb(const QString &dbName, unsigned int allowedKernelTypes)
      : m_filename(dbName), m_allowedKernelTypes(allowedKernelTypes) {
    m_kernelData.read(dbName);
  }

  KernelDb::KernelDb(std::istream &dbStream, unsigned int allowedKernelTypes)
      : m_filename("internal stream"), m_allowedKernelTypes(allowedKernelTypes) {
    dbStream >> m_kernelData;
  }

  Kernel KernelDb::leapSecond(Pvl &lab) {
    return findLast("LeapSecond", lab);
  }

  Kernel KernelDb::targetAttitudeShape(Pvl &lab) {
    return findLast("TargetAttitudeShape", lab);
  }

  Kernel KernelDb::targetPosition(Pvl &lab) {
    return findLast("TargetPosition", lab);
  }

  // Unlike the queries that give one Kernel, this returns every queue, one per database object of
  // that name, and leaves the choice to the caller.
  std::vector<KernelDb::KernelQueue> KernelDb::spacecraftPointing(Pvl &lab) {
    return findAll("SpacecraftPointing", lab);
  }

  Kernel KernelDb::spacecraftClock(Pvl &lab) {
    return findLast("SpacecraftClock", lab);
  }

  Kernel KernelDb::spacecraftPosition(Pvl &lab) {
    return findLast("SpacecraftPosition", lab);
  }

  Kernel KernelDb::instrument(Pvl &lab) {
    return findLast("Instrument", lab);
  }

  Kernel KernelDb::frame(Pvl &lab) {
    return findLast("Frame", lab);
  }

  Kernel KernelDb::instrumentAddendum(Pvl &lab) {
    return findLast("InstrumentAddendum", lab);
  }

  Kernel KernelDb::dem(Pvl &lab) {
    return findLast("Dem", lab);
  }

  Kernel KernelDb::findLast(const QString &entry, Pvl &lab) {
    std::vector<KernelQueue> queues = findAll(entry, lab);
    // findAll returns at least one queue, so front is valid. It belongs to the first object of
    // that name; later ones play no part here. An empty queue means that no group fitted.
    if (queues.front().empty()) {
      return Kernel();
    }
    return queues.front().top();
  }

  std::vector<KernelDb::KernelQueue> KernelDb::findAll(const QString &entry, Pvl &lab) {
    const PvlObject &cube = lab.findObject("TaviCube");
    // When the version cannot be found, -1 stays. It equals no version counted from 0 up, so
    // groups that ask for such a version fail while groups without a CameraVersion can still
    // match.
    int cameraVersion = -1;
    try {
      cameraVersion = CameraFactory::CameraVersion(lab);
    }
    catch (const IException &) {
    }

    std::vector<KernelQueue> result;
    bool entryFound = false;
    for (int o = 0; o < m_kernelData.objects(); ++o) {
      entryFound = entryFound || PvlKeyword::stringEqual(m_kernelData.object(o).name(), entry);
    }
    // A missing entry gives one queue holding an empty Kernel, whereas an entry whose groups all
    // fail gives an empty queue, so a caller of findAll can tell them apart.
    if (!entryFound) {
      result.emplace_back();
      result.back().push(Kernel());
      return result;
    }

    iTime start;
    iTime end;
    observationSpan(cube, start, end);
    for (int o = 0; o < m_kernelData.objects(); ++o) {
      PvlObject &object = m_kernelData.object(o);
      if (!PvlKeyword::stringEqual(object.name(), entry)) {
        continue;
      }
      KernelQueue queue;
      for (int g = object.groups() - 1; g >= 0; --g) {
        PvlGroup &group = object.group(g);
        if (!isSelection(group)) {
          continue;
        }
        const QString type = typeText(group);
        // The allowed types are a bit mask: with 12 (Reconstructed and Smithed), Predicted gives 1
        // & 12 = 0 and is skipped. A group without a Type passes any mask, while an unrecognised
        // Type parses to 0 and passes none.
        if (!type.isEmpty() && !(Kernel::typeEnum(type) & m_allowedKernelTypes)) {
          continue;
        }
        // The two ends are tested separately because a group may have several Time ranges, and
        // each end may fall in a different one.
        const bool startMatches = matches(lab, group, start, cameraVersion);
        const bool endMatches = matches(lab, group, end, cameraVersion);
        if (startMatches && endMatches) {
          queue.push(Kernel(Kernel::typeEnum(type), files(group)));
        }
        else if (startMatches) {
          // Pairs are built only from the group that holds the start; one that holds just the end
          // comes in as the partner.
          pushSpanningPairs(queue, object, g, lab, start, end, cameraVersion);
        }
      }
      result.push_back(queue);
    }
    return result;
  }

  /*
   * A group that holds the start but not the end may be joined by another
   * group of its type that holds the end and covers the ends of the first's
   * time ranges: the pair's files are the first's followed by the second's
   * in reverse order.
   */
  void KernelDb::pushSpanningPairs(KernelQueue &queue, PvlObject &entry, int first,
                                   const Pvl &lab, const iTime &start, const iTime &end,
                                   int cameraVersion) {
    PvlGroup &group = entry.group(first);
    const QString type = typeText(group);
    for (int h = entry.groups() - 1; h >= 0; --h) {
      if (h == first) {
        continue;
      }
      PvlGroup &other = entry.group(h);
      // Both groups must have a Type or both must lack one. Types are then compared as parsed, so
      // case and extra blanks do not separate them.
      if (!isSelection(other) || group.hasKeyword("Type") != other.hasKeyword("Type")) {
        continue;
      }
      if (group.hasKeyword("Type") && Kernel::typeEnum(type) != Kernel::typeEnum(typeText(other))) {
        continue;
      }
      if (!matches(lab, other, end, cameraVersion)) {
        continue;
      }
      bool covered = true;
      bool pushedAlone = false;
      for (int k = 0; k < group.keywords() && !pushedAlone; ++k) {
        if (!PvlKeyword::stringEqual(group[k].name(), "Time")) {
          continue;
        }
        // The end of every Time range of the first group must lie in the partner, or a gap could
        // open between them. For an observation from 5 to 15, a first group of 0 to 10 and a
        // partner of 8 to 20 join, since 10 lies in 8 to 20; a first group of 0 to 7 would not.
        const iTime rangeEnd(group[k][1]);
        covered = covered && matches(lab, other, rangeEnd, cameraVersion);
        // A partner that holds both ends needs no first group, so its files are queued alone, and
        // the flag ends the loop so that further Time ranges do not queue it again.
        if (matches(lab, other, start, cameraVersion) && matches(lab, other, end, cameraVersion)) {
          queue.push(Kernel(Kernel::typeEnum(type), files(other)));
          pushedAlone = true;
        }
      }
      if (!pushedAlone && covered) {
        // Files A, B of the first group and C, D of the partner give A, B, D, C.
        QStringList joined = files(group);
        const QStringList second = files(other);
        for (auto name = second.rbegin(); name != second.rend(); ++name) {
          joined.append(*name);
        }
        queue.push(Kernel(Kernel::typeEnum(type), joined));
      }
    }
  }

  void KernelDb::loadSystemDb(const QString &mission, const Pvl &lab) {
    PvlGroup &dataDir = Preference::Preferences().findGroup("DataDirectory");
    const QString base = dataDir["Base"][0];
    const QString missionDir = dataDir[mission][0];
    // The mission's own directory is preferred, but only if it exists on disk; the test expands
    // the path, while the unexpanded text is what is passed on.
    const auto existingOr = [](const QString &preferred, const QString &fallback) {
      return QDir(FileName(preferred).expanded()).exists() ? preferred : fallback;
    };
    const QStringList directories{base + "/kernels/lsk",
                                  existingOr(missionDir + "/kernels/pck", base + "/kernels/pck"),
                                  existingOr(missionDir + "/kernels/tspk", base + "/kernels/spk"),
                                  base + "/dems",
                                  missionDir + "/kernels/ck",
                                  missionDir + "/kernels/fk",
                                  missionDir + "/kernels/ik",
                                  missionDir + "/kernels/sclk",
                                  missionDir + "/kernels/spk",
                                  missionDir + "/kernels/iak"};
    // Names from all directories are collected before any file is read, and the files are read in
    // this same order.
    for (const QString &directory : directories) {
      loadKernelDbFiles(dataDir, directory, lab);
    }
    readKernelDbFiles();
  }

  void KernelDb::loadKernelDbFiles(PvlGroup &dataDir, QString directory, const Pvl &lab) {
    FileName configuration;
    try {
      configuration = FileName(directory + "/kernels.????.conf").highestVersion();
    }
    catch (const IException &) {
      m_kernelDbFiles.append(FileName(directory + "/kernels.????.db").highestVersion());
      return;
    }
    Pvl config(configuration.expanded());
    PvlObject &instrument = config.findObject("Instrument");
    for (int g = 0; g < instrument.groups(); ++g) {
      PvlGroup &group = instrument.group(g);
      // No observation time or camera version is known at this point, so the default time and
      // version 1 are used; in practice the Match keywords make the choice.
      if (!isSelection(group) || !matches(lab, group, iTime(), 1)) {
        continue;
      }
      for (int k = 0; k < group.keywords(); ++k) {
        const PvlKeyword &keyword = group[k];
        if (PvlKeyword::stringEqual(keyword.name(), "File")) {
          // The first value names a DataDirectory entry and the second a path below it, which may
          // hold a version pattern.
          const QString area = dataDir[keyword[0]][0];
          m_kernelDbFiles.append(FileName(area + "/" + keyword[1]).highestVersion());
        }
      }
      // Only the first matching group counts, so the order of groups in the configuration matters.
      // If none matches, the directory adds no database.
      return;
    }
  }

  void KernelDb::readKernelDbFiles() {
    for (const FileName &file : m_kernelDbFiles) {
      try {
        m_kernelData.read(file.expanded());
      }
      catch (const IException &e) {
        // The original exception is kept inside the new one, so the message shows both the file
        // and the cause.
        throw IException(e, IException::UnclassifiedError,
                         "Unable to read kernel database file [" + file.expanded() + "].",
                         TAVI_FILEINFO);
      }
    }
  }

  QList<FileName> KernelDb::kernelDbFiles() {
    return m_kernelDbFiles;
  }

  bool KernelDb::matches(const Pvl &lab, PvlGroup &kernelDbGroup, iTime timeToMatch,
                         int cameraVersion) {
    const PvlObject &cube = lab.findObject("TaviCube");
    // A group without Time fits any time. With several Time keywords one hit is enough, while
    // every Match and CameraVersion must hold. Ranges 0 to 10 and 20 to 30 accept 25 but not 15.
    bool timeMatch = !kernelDbGroup.hasKeyword("Time");
    bool keywordMatch = true;
    for (int k = 0; k < kernelDbGroup.keywords(); ++k) {
      const PvlKeyword &keyword = kernelDbGroup[k];
      if (PvlKeyword::stringEqual(keyword.name(), "Time")) {
        const iTime start(keyword[0]);
        const iTime end(keyword[1]);
        // Both ends of the range are included.
        if (start <= timeToMatch && end >= timeToMatch) {
          timeMatch = true;
        }
      }
      else if (PvlKeyword::stringEqual(keyword.name(), "Match")) {
        keywordMatch = keywordMatch && keywordMatches(cube, keyword);
      }
      else if (PvlKeyword::stringEqual(keyword.name(), "CameraVersion")) {
        keywordMatch = keywordMatch && cameraVersionMatches(keyword, cameraVersion);
      }
    }
    return keywordMatch && timeMatch;
  }

  bool KernelDb::keywordMatches(const PvlObject &cube, const PvlKeyword &match) {
    try {
      // A Match holds a group name, a keyword name and the wanted value. A label without that
      // group or keyword lands in the catch and counts as no match, not as an error.
      const PvlGroup &group = cube.findGroup(match[0]);
      const QString actual = group[match[1]][0];
      return normalised(actual) == normalised(match[2]);
    }
    catch (const IException &) {
      return false;
    }
  }

  /*
   * Each value is a list of versions and ranges, such as 1,3 or 2-4 (a range
   * may run downwards); the version must appear in every value.
   */
  bool KernelDb::cameraVersionMatches(const PvlKeyword &versions, int cameraVersion) {
    for (int v = 0; v < versions.size(); ++v) {
      // For values "1,3" and "2-4", version 3 is found in both and passes, while version 1 fails
      // on the second. A keyword without values accepts any version.
      bool found = false;
      try {
        for (const QString &token : versions[v].split(',')) {
          // An empty item ends the reading of this value, so in "1,,3" the 3 is never reached.
          if (token.isEmpty()) {
            break;
          }
          if (token.contains('-')) {
            const int first = toInt(token.section('-', 0, 0));
            const int last = toInt(token.section('-', 1));
            // Ordering the bounds lets "4-2" mean the same as "2-4". Text that is not a number
            // throws in toInt and makes the whole test false.
            found = found || (cameraVersion >= std::min(first, last) &&
                              cameraVersion <= std::max(first, last));
          }
          else {
            found = found || toInt(token) == cameraVersion;
          }
        }
      }
      catch (const IException &) {
        return false;
      }
      if (!found) {
        return false;
      }
    }
    return true;
  }

  QStringList KernelDb::files(PvlGroup &kernelDbGroup) {
    QStringList result;
    for (int k = 0; k < kernelDbGroup.keywords(); ++k) {
      const PvlKeyword &keyword = kernelDbGroup[k];
      if (keyword.name() != "File") {
        continue;
      }
      QString name;
      if (keyword.size() == 2) {
        // Two values are an area and a path below it: "base" and "lsk/a.tls" become
        // "$base/lsk/a.tls". A single value is taken as the whole name.
        name = "$" + keyword[0] + "/" + keyword[1];
      }
      else if (keyword.size() == 1) {
        name = keyword[0];
      }
      else {
        throw IException(IException::UnclassifiedError,
                         "Invalid File keyword value in [Group = " + kernelDbGroup.name() +
                             "] in database file [" + m_filename + "]",
                         TAVI_FILEINFO);
      }
      FileName file(name);
      // Version patterns are resolved at query time, so the answer follows the files present then,
      // not those present when the database was read.
      if (file.isVersioned()) {
        file = file.highestVersion();
      }
      result.append(file.originalPath() + "/" + file.name());
    }
    return result;
  }

  bool KernelDb::better(Kernel::Type newType, Kernel::Type currentType) {
    // An equal type counts as better, so a later candidate of the same quality wins. With an
    // allowed mask of 12, Smithed against Reconstructed passes (8 >= 4), and Predicted fails
    // whatever the current type is.
    return (newType & m_allowedKernelTypes) && newType >= currentType;
  }

  bool KernelDb::better(QString newType, QString currentType) {
    return better(Kernel::typeEnum(newType), Kernel::typeEnum(currentType));
  }
}
