#ifndef ControlPointList_h
#define ControlPointList_h

#include <vector>

#include <QString>
#include <QStringList>

namespace Tavi {
  class FileName;
  class Pvl;

  /**
   * The control point ids of a list file, for programs that work on the
   * points a user names. The list remembers which of its ids were asked for
   * and found while a network was gone through, and reports at the end how
   * many matched and which did not.
   */
  class ControlPointList {
    public:
      explicit ControlPointList(const FileName &psListFile);
      virtual ~ControlPointList();

      int Size() const;
      //! Whether the id is listed; a listed id is marked found.
      bool HasControlPoint(const QString &ps_cpId);
      QString ControlPointId(int piIndex);
      //! The id's position in the sorted list; the id is marked found.
      int ControlPointIndex(const QString &ps_cpId);
      //! Appends TotalPoints, ValidPoints, InvalidPoints and InvalidPointIds.
      void RegisterStatistics(Pvl &pcPvlLog);

    private:
      QStringList m_controlPoints;
      std::vector<bool> m_controlPointFound;
  };
}

#endif
