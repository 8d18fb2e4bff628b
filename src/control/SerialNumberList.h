#ifndef SerialNumberList_h
#define SerialNumberList_h

#include <vector>

#include <QMap>
#include <QString>

namespace Tavi {
  class Progress;
  class PvlObject;

  /**
   * The ordered list of images a program works on, each with its expanded
   * file name, serial number, observation number, spacecraft name and
   * instrument id, found by serial number, by file name and by position.
   * It is filled from a list file or image by image and may insist that all
   * its images show one target. Networks attach their cameras through one,
   * overlap searches and bundle adjustments work on one.
   *
   * Serial numbers are unique within a list; the two indexes name each
   * entry's position, and a failed addition leaves entries and indexes as
   * they were (only the target remembered for the check may be new). A list
   * is used from one thread at a time; the serial and observation numbers
   * it composes may be composed on other threads meanwhile.
   */
  class SerialNumberList {
    public:
      //! One image of the list.
      struct Pair {
        QString filename;
        QString serialNumber;
        QString observationNumber;
        QString spacecraftName;
        QString instrumentId;
      };

      explicit SerialNumberList(bool checkTarget = true);
      SerialNumberList(const QString &listfile, bool checkTarget = true,
                       Progress *progress = nullptr);
      //! Keeps a literal list file name from choosing the flag's constructor.
      SerialNumberList(const char *listfile, bool checkTarget = true,
                       Progress *progress = nullptr);
      SerialNumberList(const SerialNumberList &other) = default;
      virtual ~SerialNumberList();

      //! Composes the image's numbers; the flag permits their file-name fallback.
      void add(const QString &filename, bool def2filename = false);
      void add(const QString &serialNumber, const QString &filename);
      void add(const char *serialNumber, const char *filename);
      //! Keeps a literal file name from being taken for the fallback flag.
      void add(const QString &serialNumber, const char *filename);
      void Delete(const QString &sn);

      int size() const;
      bool hasSerialNumber(QString sn);
      int serialNumberIndex(const QString &sn);
      int fileNameIndex(const QString &filename);
      QString fileName(const QString &sn);
      QString fileName(int index);
      QString serialNumber(const QString &filename);
      QString serialNumber(int index);
      QString observationNumber(int index);
      //! Spacecraft name, "/" and instrument id, upper-cased and without white space.
      QString spacecraftInstrumentId(const QString &sn);
      QString spacecraftInstrumentId(int index);
      std::vector<QString> possibleSerialNumbers(const QString &on);

    protected:
      /**
       * Compares the target of the cube's Instrument group, or with
       * mappingAllowed of its Mapping group when it has no Instrument group,
       * with the list's, and remembers the first.
       */
      void compareTarget(const PvlObject &cube, const QString &filename, bool mappingAllowed);
      //! Refuses "Unknown" and a serial number the list holds already.
      void requireNew(const QString &serialNumber, const QString &filename);
      //! Appends the entry and indexes it.
      void append(const Pair &pair);
      //! The entry at an index, or the failure's error naming the index.
      const Pair &entry(int index, const QString &failure) const;
      //! The index of a serial number, or the failure's error naming it.
      int indexOf(const QString &sn, const QString &failure) const;
      //! The index of a file (expanded), or the failure's error naming it.
      int fileIndexOf(const QString &filename, const QString &failure) const;
      //! That field of every entry of the observation, in list order.
      std::vector<QString> ofObservation(const QString &on, QString Pair::*field) const;

      std::vector<Pair> m_pairs;
      QMap<QString, int> m_serialMap;
      QMap<QString, int> m_fileMap;
      bool m_checkTarget;
      QString m_target;
  };
}

#endif
