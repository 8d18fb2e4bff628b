#ifndef SerialNumber_h
#define SerialNumber_h

#include <QString>

namespace Tavi {
  class Cube;
  class Pvl;
  class PvlGroup;
  class SerialNumberList;

  /**
   * The serial number of an image: the text that names one cube wherever
   * the system has to tell images apart (control measures, image lists,
   * overlap areas). It joins, with "/", values of the cube's label that the
   * instrument's serial-number translation table picks; which table applies
   * comes from the label through the base data area's mission and
   * instrument tables.
   *
   * The tables are read once per process: the mission and instrument tables
   * on first use, each instrument's serial-number table (the highest version
   * in its mission's data area) the first time an image of that mission and
   * instrument is met. Those translators are process-wide and each holds the
   * label of the composition in progress, so one lock guards them for the
   * whole translation: images may be composed from any thread, one at a
   * time inside, with the results a single thread would get.
   * ObservationNumber keeps a second, separate set of the same caches under
   * the same lock.
   */
  class SerialNumber {
    public:
      SerialNumber();
      virtual ~SerialNumber();

      /**
       * The serial number of a label. When the label cannot be translated,
       * "Unknown", or with the fallback permitted the name part of the file
       * the label was read from, where it records one.
       */
      static QString Compose(Pvl &label, bool def2filename = false);
      //! Reads the label first; a file that cannot be read raises the reader's error.
      static QString Compose(const QString &filename, bool def2filename = false);
      static QString Compose(Cube &cube, bool def2filename = false);

      //! The observation number of the file that the list holds for the serial number.
      static QString ComposeObservation(const QString &sn, SerialNumberList &list,
                                        bool def2filename = false);

      //! The label's serial-number group with "ObservationKeys" appended.
      static PvlGroup FindSerialTranslation(Pvl &label);
      //! "Keyword1" and then "/" and each further numbered keyword up to the key count.
      static QString CreateSerialNumber(PvlGroup &sn, int key);

    protected:
      //! Composes through the serial-number caches, or through the observation ones.
      static QString composeFrom(Pvl &label, bool def2filename, bool observation);
      static PvlGroup findTranslation(Pvl &label, bool observation);
  };
}

#endif
