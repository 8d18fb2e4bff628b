#ifndef ObservationNumber_h
#define ObservationNumber_h

#include <vector>

#include <QString>

#include "SerialNumber.h"

namespace Tavi {
  class Cube;
  class Pvl;
  class PvlGroup;
  class SerialNumberList;

  /**
   * The observation an image belongs to: composed like its serial number,
   * but from only the first few serial-number keywords, as many as the
   * top-level "ObservationKeys" of the instrument's serial-number table
   * says. Images that one exposure recorded as several (detectors,
   * channels, frames) share it; where the table says nothing, it is the
   * serial number.
   *
   * It keeps its own process-wide translators, separate from the serial
   * number's and locked the same way, so it too may be composed from any
   * thread.
   */
  class ObservationNumber : public SerialNumber {
    public:
      ObservationNumber();
      ~ObservationNumber() override;

      static QString Compose(Pvl &label, bool def2filename = false);
      //! Reads the label first; a file that cannot be read raises the reader's error.
      static QString Compose(const QString &filename, bool def2filename = false);
      static QString Compose(Cube &cube, bool def2filename = false);

      //! The label's serial-number group with the observation key count appended.
      static PvlGroup FindObservationTranslation(Pvl &label);

      //! The serial numbers of the list that begin with the text, in list order.
      std::vector<QString> PossibleSerial(const QString &on, SerialNumberList &list);
  };
}

#endif
