/*
 * Keeps the images in one vector and finds them through two maps, from serial number and from
 * expanded file name to a position in that vector. An addition reads the label, runs its checks
 * and fills a complete entry before append touches the vector and the maps, so an entry is stored
 * whole or not at all. Delete is the one place where positions move, and it renumbers both maps.
 * Lookups that need a position go through indexOf, fileIndexOf or entry, which throw instead of
 * returning a marker, so their results can be used on the vector directly.
 */
#include "SerialNumberList.h"

#include "FileList.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ObservationNumber.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumber.h"

namespace Tavi {
  SerialNumberList::SerialNumberList(bool checkTarget) : m_checkTarget(checkTarget) {
  }


  // An image that add refuses ends the whole construction, and its error is wrapped as a list file
  // error. The file-name fallback is off here, so an image whose serial number comes out as
  // "Unknown" is refused.
  SerialNumberList::SerialNumberList(const QString &listfile, bool checkTarget,
                                     Progress *progress)
      : m_checkTarget(checkTarget) {
    try {
      const FileList list{FileName(listfile)};
      if (progress) {
        progress->SetText("Creating Tavi 3 serial numbers from list file.");
        // One step more than there are files, because CheckStatus is called once before the loop
        // and once after each file: three files make four steps and four calls.
        progress->SetMaximumSteps(list.size() + 1);
        progress->CheckStatus();
      }
      for (const FileName &file : list) {
        add(file.expanded(), false);
        if (progress) {
          progress->CheckStatus();
        }
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "Can't open or invalid file list [" + listfile + "].", TAVI_FILEINFO);
    }
  }


  SerialNumberList::SerialNumberList(const char *listfile, bool checkTarget, Progress *progress)
      : SerialNumberList(QString(listfile), checkTarget, progress) {
  }


  SerialNumberList::~SerialNumberList() {
  }


  void SerialNumberList::add(const QString &filename, bool def2filename) {
    const QString expanded = FileName(filename).expanded();
    // Reading the label and finding its TaviCube object happen outside the try, so errors from
    // there reach the caller without the "can not be added" wrapping.
    Pvl label(expanded);
    const PvlObject cube = label.findObject("TaviCube");

    try {
      // The target check comes first and may set m_target; if a later step throws, that target
      // stays although no entry is added. def2filename also decides whether a Mapping group may
      // supply the target.
      if (m_checkTarget) {
        compareTarget(cube, filename, def2filename);
      }

      Pair pair;
      pair.filename = expanded;
      pair.serialNumber = SerialNumber::Compose(label, def2filename);
      pair.observationNumber = ObservationNumber::Compose(label, def2filename);

      requireNew(pair.serialNumber, filename);

      // Both names are taken or neither: an image without the group, or with just one of the
      // keywords, is still added with both fields empty, and spacecraftInstrumentId then gives "/"
      // for it.
      if (cube.hasGroup("Instrument")) {
        const PvlGroup &instrument = cube.findGroup("Instrument");
        if (instrument.hasKeyword("SpacecraftName") && instrument.hasKeyword("InstrumentId")) {
          pair.spacecraftName = instrument["SpacecraftName"][0];
          pair.instrumentId = instrument["InstrumentId"][0];
        }
      }
      append(pair);
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "FileName [" + expanded + "] can not be added to serial number list.",
                       TAVI_FILEINFO);
    }
  }


  // Takes the caller's serial number as given instead of composing one from the label. The
  // spacecraft name and instrument id are required here, whereas the composing add lets them be
  // absent.
  void SerialNumberList::add(const QString &serialNumber, const QString &filename) {
    const QString expanded = FileName(filename).expanded();
    Pvl label(expanded);
    const PvlObject cube = label.findObject("TaviCube");

    try {
      if (m_checkTarget) {
        compareTarget(cube, filename, true);
      }
      requireNew(serialNumber, filename);
      if (!cube.hasGroup("Instrument")) {
        throw IException(IException::UserError,
                         "Unable to find Instrument group in " + filename +
                             " needed for performing bundle adjustment.",
                         TAVI_FILEINFO);
      }
      const PvlGroup &instrument = cube.findGroup("Instrument");
      if (!instrument.hasKeyword("SpacecraftName") || !instrument.hasKeyword("InstrumentId")) {
        throw IException(IException::UserError,
                         "Unable to find SpacecraftName or InstrumentId keywords in " + filename +
                             " needed for performing bundle adjustment.",
                         TAVI_FILEINFO);
      }

      Pair pair;
      pair.filename = expanded;
      pair.serialNumber = serialNumber;
      // No observation number is composed here, so possibleSerialNumbers finds this entry under
      // the text "Unknown", together with others added this way.
      pair.observationNumber = "Unknown";
      pair.spacecraftName = instrument["SpacecraftName"][0];
      pair.instrumentId = instrument["InstrumentId"][0];
      append(pair);
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "[SerialNumber, FileName] = [" + serialNumber + ", " + expanded +
                           "] can not be added to serial number list.",
                       TAVI_FILEINFO);
    }
  }


  void SerialNumberList::add(const char *serialNumber, const char *filename) {
    add(QString(serialNumber), QString(filename));
  }


  void SerialNumberList::add(const QString &serialNumber, const char *filename) {
    add(serialNumber, QString(filename));
  }


  // Has to run before append: inserting a serial number that m_serialMap already holds would
  // replace its position and leave the older entry unreachable by that number. The file named
  // first in the duplicate message is the one already listed.
  void SerialNumberList::requireNew(const QString &serialNumber, const QString &filename) {
    if (serialNumber == "Unknown") {
      throw IException(IException::UserError,
                       "Invalid serial number [Unknown] from file [" + filename + "].",
                       TAVI_FILEINFO);
    }
    if (hasSerialNumber(serialNumber)) {
      throw IException(IException::UserError,
                       "Duplicate, serial number [" + serialNumber + "] from files [" +
                           fileName(serialNumber) + "] and [" + filename + "].",
                       TAVI_FILEINFO);
    }
  }


  void SerialNumberList::compareTarget(const PvlObject &cube, const QString &filename,
                                       bool mappingAllowed) {
    // Points into cube, which the caller keeps alive during the call; no group is copied.
    const PvlGroup *group = nullptr;
    if (cube.hasGroup("Instrument")) {
      group = &cube.findGroup("Instrument");
    }
    else if (!mappingAllowed) {
      throw IException(IException::UserError,
                       "Unable to find Instrument group in " + filename + " for comparing target.",
                       TAVI_FILEINFO);
    }
    else if (cube.hasGroup("Mapping")) {
      group = &cube.findGroup("Mapping");
    }
    else {
      throw IException(IException::UserError,
                       "Unable to find Instrument or Mapping group in " + filename +
                           " for comparing target.",
                       TAVI_FILEINFO);
    }

    // Upper case makes the comparison ignore case: after a first image with "Mars", one with
    // "MARS" passes and one with "Moon" throws. An empty m_target means that no target has been
    // remembered yet.
    const QString target = QString((*group)["TargetName"][0]).toUpper();
    if (m_target.isEmpty()) {
      m_target = target;
    }
    else if (m_target != target) {
      throw IException(IException::UserError,
                       "Target name of [" + target + "] from file [" + filename +
                           "] does not match [" + m_target + "].",
                       TAVI_FILEINFO);
    }
  }


  // A file listed twice (under two serial numbers given by callers) stays
  // indexed to its first entry.
  void SerialNumberList::append(const Pair &pair) {
    // The size before the push is the position the new entry gets: 0 in an empty list.
    const int index = static_cast<int>(m_pairs.size());
    m_pairs.push_back(pair);
    m_serialMap.insert(pair.serialNumber, index);
    if (!m_fileMap.contains(pair.filename)) {
      m_fileMap.insert(pair.filename, index);
    }
  }


  // An unknown serial number throws at the first lookup, before anything has changed. The
  // remembered target is kept, even when the last entry goes.
  void SerialNumberList::Delete(const QString &sn) {
    const int index = serialNumberIndex(sn);
    // Fetched before the erase, since the lookup needs the entry still in place.
    const QString file = fileName(sn);

    m_pairs.erase(m_pairs.begin() + index);
    m_serialMap.remove(sn);
    for (int &position : m_serialMap) {
      if (position > index) --position;
    }

    // Only the entry the file index names takes the file with it: another
    // entry of the same file is then the one found by that name.
    if (m_fileMap.value(file) == index) {
      m_fileMap.remove(file);
      for (int i = 0; i < static_cast<int>(m_pairs.size()); i++) {
        if (m_pairs[i].filename == file) {
          // i counts in the shortened vector, while m_fileMap still holds positions from before
          // the erase, so the position is converted back and the loop below lowers it with the
          // rest. With files A, B, A and the first deleted, the other A is found at i = 1, stored
          // as 2 and lowered to 1.
          m_fileMap.insert(file, i >= index ? i + 1 : i);
          break;
        }
      }
    }
    for (int &position : m_fileMap) {
      if (position > index) --position;
    }
  }


  int SerialNumberList::size() const {
    return static_cast<int>(m_pairs.size());
  }


  bool SerialNumberList::hasSerialNumber(QString sn) {
    return m_serialMap.contains(sn);
  }


  int SerialNumberList::serialNumberIndex(const QString &sn) {
    return indexOf(sn, "Unable to get the SerialNumber index");
  }


  int SerialNumberList::fileNameIndex(const QString &filename) {
    return fileIndexOf(filename, "Unable to get the FileName index");
  }


  QString SerialNumberList::fileName(const QString &sn) {
    return m_pairs[indexOf(sn, "Unable to get the FileName")].filename;
  }


  QString SerialNumberList::fileName(int index) {
    return entry(index, "Unable to get the FileName").filename;
  }


  // For a file listed under several serial numbers this gives the one of its earliest entry, which
  // is the entry the file index names.
  QString SerialNumberList::serialNumber(const QString &filename) {
    return m_pairs[fileIndexOf(filename, "Unable to get the SerialNumber")].serialNumber;
  }


  QString SerialNumberList::serialNumber(int index) {
    return entry(index, "Unable to get the SerialNumber").serialNumber;
  }


  QString SerialNumberList::observationNumber(int index) {
    return entry(index, "Unable to get the ObservationNumber").observationNumber;
  }


  namespace {
    // Spacecraft "Orbiter 1" with instrument "Cam a" gives "ORBITER1/CAMA", so spellings that
    // differ only in case or spacing come out equal.
    QString spacecraftInstrumentIdOf(const SerialNumberList::Pair &pair) {
      const QString id = (pair.spacecraftName + "/" + pair.instrumentId).toUpper();
      QString compact;
      compact.reserve(id.size());
      for (const QChar c : id) {
        if (!c.isSpace()) compact += c;
      }
      return compact;
    }
  }


  QString SerialNumberList::spacecraftInstrumentId(const QString &sn) {
    const int index = indexOf(sn, "Unable to get the Spacecraft InstrumentId");
    return spacecraftInstrumentIdOf(m_pairs[index]);
  }


  QString SerialNumberList::spacecraftInstrumentId(int index) {
    return spacecraftInstrumentIdOf(entry(index, "Unable to get the Spacecraft InstrumentId"));
  }


  // An observation number that no entry has throws, so the returned vector is never empty.
  std::vector<QString> SerialNumberList::possibleSerialNumbers(const QString &on) {
    const std::vector<QString> serials = ofObservation(on, &Pair::serialNumber);
    if (serials.empty()) {
      throw IException(IException::ProgrammerError,
                       "Unable to get the possible serial numbers. The given observation number [" +
                           on + "] does not exist in the list.",
                       TAVI_FILEINFO);
    }
    return serials;
  }


  // The member pointer picks which text of the entry is collected. Matching is exact, case
  // included, and scans the whole list, since observation numbers have no index.
  std::vector<QString> SerialNumberList::ofObservation(const QString &on,
                                                      QString Pair::*field) const {
    std::vector<QString> values;
    for (const Pair &pair : m_pairs) {
      if (pair.observationNumber == on) {
        values.push_back(pair.*field);
      }
    }
    return values;
  }


  namespace {
    //! The index a key maps to, or the failure's error naming what was looked for.
    int indexIn(const QMap<QString, int> &index, const QString &key, const QString &failure,
                const QString &what) {
      const auto found = index.constFind(key);
      if (found == index.constEnd()) {
        throw IException(IException::ProgrammerError,
                         failure + ". The given " + what + " [" + key +
                             "] does not exist in the list.",
                         TAVI_FILEINFO);
      }
      return found.value();
    }
  }


  int SerialNumberList::indexOf(const QString &sn, const QString &failure) const {
    return indexIn(m_serialMap, sn, failure, "serial number");
  }


  int SerialNumberList::fileIndexOf(const QString &filename, const QString &failure) const {
    // Expanded the same way as in add, so a file is found by a spelling that expands to the stored
    // name.
    return indexIn(m_fileMap, FileName(filename).expanded(), failure, "file name");
  }


  // The reference points into m_pairs and holds until the list is next added to or deleted from.
  // Valid indexes run from 0 to size() - 1, so an empty list refuses every index.
  const SerialNumberList::Pair &SerialNumberList::entry(int index, const QString &failure) const {
    if (index < 0 || index >= size()) {
      throw IException(IException::ProgrammerError,
                       failure + ". The given index [" + toString(index) + "] is invalid.",
                       TAVI_FILEINFO);
    }
    return m_pairs[index];
  }
}
