/*
 * Groups the images of a serial number list by observation and maps each image's list position to
 * an observation index. Both constructors fill the base list first and then group it; Remove
 * rebuilds the grouping alone. Look-ups by observation number or file name read the base list, so
 * they still answer for images left out of the grouping.
 */
#include "ObservationNumberList.h"

#include <QMap>

#include "FileName.h"
#include "IException.h"
#include "IString.h"

namespace Tavi {
  ObservationNumberList::ObservationNumberList(SerialNumberList *list)
      : SerialNumberList(*list), m_numberObservations(0) {
    // The base was copied from the same list, so positions counted in the argument hold for this
    // object too.
    init(list);
  }


  ObservationNumberList::ObservationNumberList(const QString &listfile, bool checkTarget)
      : SerialNumberList(listfile, checkTarget, nullptr), m_numberObservations(0) {
    init(this);
  }


  ObservationNumberList::~ObservationNumberList() {
  }


  void ObservationNumberList::init(SerialNumberList *list) {
    if (list->size() == 0) {
      throw IException(IException::UserError, "Serial number list is empty", TAVI_FILEINFO);
    }
    group(list, nullptr);
  }


  // Observation numbers A, B, A give the indexes 0, 1, 0 and a count of 2. If the removal list
  // names both A images, B becomes index 0 but keeps its list position 1, since positions are not
  // closed up.
  void ObservationNumberList::group(SerialNumberList *list, SerialNumberList *removeList) {
    QMap<QString, int> observations;
    int next = 0;
    for (int i = 0; i < list->size(); i++) {
      if (removeList && removeList->hasSerialNumber(list->serialNumber(i))) {
        continue;
      }
      const QString on = list->observationNumber(i);
      auto known = observations.find(on);
      if (known == observations.end()) {
        // The counter moves on only for a number not met before, which keeps the indexes
        // contiguous and makes its final value the observation count.
        known = observations.insert(on, next++);
      }
      add(i, known.value(), on);
    }
    m_numberObservations = next;
  }


  void ObservationNumberList::add(int isn, int ion, QString on) {
    m_sets.push_back(ObservationSet{isn, ion, on});
    m_indexMap.insert(isn, ion);
  }


  void ObservationNumberList::Remove(SerialNumberList *removeList) {
    if (removeList->size() == 0) {
      throw IException(IException::UserError, "Removing serial number list is empty",
                       TAVI_FILEINFO);
    }
    // Cleared only after the empty check, so a refused call leaves the old grouping whole.
    // Regrouping starts from the full base list: images left out by an earlier call return unless
    // this list names them too.
    m_sets.clear();
    m_indexMap.clear();
    group(this, removeList);
  }


  void ObservationNumberList::Remove(const QString &listfile) {
    SerialNumberList removeList(listfile, true, nullptr);
    Remove(&removeList);
  }


  int ObservationNumberList::observationSize() const {
    return m_numberObservations;
  }


  bool ObservationNumberList::hasObservationNumber(const QString &on) {
    return !ofObservation(on, &Pair::serialNumber).empty();
  }


  QString ObservationNumberList::observationNumber(const QString &filename) {
    // The file map is asked for the expanded name, so a path written with variables is expanded
    // before the test.
    const QString expanded = FileName(filename).expanded();
    if (!m_fileMap.contains(expanded)) {
      throw IException(IException::ProgrammerError,
                       "Requested filename [" + expanded + "] does not exist in the list",
                       TAVI_FILEINFO);
    }
    return m_pairs[fileNameIndex(filename)].observationNumber;
  }


  QString ObservationNumberList::observationNumber(int index) {
    if (index < 0 || index >= size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] is invalid", TAVI_FILEINFO);
    }
    return m_pairs[index].observationNumber;
  }


  int ObservationNumberList::observationNumberMapIndex(int serialNumberIndex) {
    // A position that is valid in the list still raises this error when Remove has left its image
    // out of the grouping.
    if (serialNumberIndex < 0 || !m_indexMap.contains(serialNumberIndex)) {
      throw IException(IException::ProgrammerError,
                       "Serial Number Index [" + toString(serialNumberIndex) + "] is invalid",
                       TAVI_FILEINFO);
    }
    return m_indexMap.value(serialNumberIndex);
  }


  std::vector<QString> ObservationNumberList::possibleFileNames(const QString &on) {
    const std::vector<QString> files = ofObservation(on, &Pair::filename);
    if (files.empty()) {
      throw IException(IException::ProgrammerError,
                       "Requested observation number [" + on + "] does not exist in the list",
                       TAVI_FILEINFO);
    }
    return files;
  }
}
