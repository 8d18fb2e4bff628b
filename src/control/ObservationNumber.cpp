/*
 * Composes observation numbers through the routines inherited from SerialNumber, passing true
 * where the observation form is wanted. The file name and cube overloads both end in the label
 * overload, so one path does the composing.
 */
#include "ObservationNumber.h"

#include "Cube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "SerialNumberList.h"

namespace Tavi {
  ObservationNumber::ObservationNumber() {
  }


  ObservationNumber::~ObservationNumber() {
  }


  QString ObservationNumber::Compose(Pvl &label, bool def2filename) {
    return composeFrom(label, def2filename, true);
  }


  QString ObservationNumber::Compose(const QString &filename, bool def2filename) {
    Pvl label(filename);
    return Compose(label, def2filename);
  }


  QString ObservationNumber::Compose(Cube &cube, bool def2filename) {
    return Compose(*cube.label(), def2filename);
  }


  PvlGroup ObservationNumber::FindObservationTranslation(Pvl &label) {
    return findTranslation(label, true);
  }


  std::vector<QString> ObservationNumber::PossibleSerial(const QString &on,
                                                         SerialNumberList &list) {
    std::vector<QString> serials;
    for (int i = 0; i < list.size(); i++) {
      const QString serial = list.serialNumber(i);
      // A plain text prefix decides, with no regard to where a keyword ends: "X/1" also takes
      // "X/12/3", and an empty text takes every serial number.
      if (serial.startsWith(on)) {
        serials.push_back(serial);
      }
    }
    return serials;
  }
}
