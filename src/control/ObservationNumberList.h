#ifndef ObservationNumberList_h
#define ObservationNumberList_h

#include <vector>

#include <QMultiMap>
#include <QString>

#include "SerialNumberList.h"

namespace Tavi {
  /**
   * A serial number list that also groups its images by observation number:
   * images sharing one belong to one observation, and observations are
   * numbered from 0 in the order they first occur in the list. Bundle
   * adjustments that solve per observation go through it from an image's
   * position to its observation. A second list can be left out of the
   * grouping afterwards; the images it names keep their entries in the list
   * itself.
   */
  class ObservationNumberList : public SerialNumberList {
    public:
      //! One image of the grouping.
      struct ObservationSet {
        int serialNumberIndex;
        int observationNumberIndex;
        QString observationNumber;
      };

      explicit ObservationNumberList(SerialNumberList *list);
      ObservationNumberList(const QString &listfile, bool checkTarget = true);
      ~ObservationNumberList() override;

      //! Regroups without the images whose serial numbers the other list holds.
      void Remove(SerialNumberList *removeList);
      void Remove(const QString &listfile);

      int observationSize() const;
      bool hasObservationNumber(const QString &on);
      QString observationNumber(const QString &filename);
      QString observationNumber(int index);
      //! The observation index of the image at a position of the list.
      int observationNumberMapIndex(int serialNumberIndex);
      std::vector<QString> possibleFileNames(const QString &on);

      using SerialNumberList::add;
      //! Records one image of the grouping.
      void add(int isn, int ion, QString on);
      //! Groups the images of the list.
      void init(SerialNumberList *list);

    private:
      //! Numbers the observations of the list's images that the removal list (if any) leaves.
      void group(SerialNumberList *list, SerialNumberList *removeList);

      std::vector<ObservationSet> m_sets;
      QMultiMap<int, int> m_indexMap;
      int m_numberObservations;
  };
}

#endif
