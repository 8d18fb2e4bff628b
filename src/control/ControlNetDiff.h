#ifndef ControlNetDiff_h
#define ControlNetDiff_h

#include <memory>

#include <QMap>
#include <QSet>
#include <QString>

namespace Tavi {
  class FileName;
  class Pvl;
  class PvlContainer;
  class PvlKeyword;
  class PvlObject;

  /**
   * Compares two control network files of any stored version on their PVL
   * renderings: the network's file name, point count, id and target, points
   * matched by id, measures by serial number and keywords by name, and
   * returns what differs as the object "Differences". Numeric keywords may
   * be given a tolerance and keywords may be left out through a definition
   * with the groups "Tolerances" and "IgnoreKeys"; "DateTime" is never
   * compared. Only the first value of a keyword counts.
   *
   * The settings belong to the object and change only through
   * addTolerances; every compare builds a fresh report.
   */
  class ControlNetDiff {
    public:
      ControlNetDiff();
      explicit ControlNetDiff(Pvl &diffFile);
      virtual ~ControlNetDiff();

      ControlNetDiff(const ControlNetDiff &) = delete;
      ControlNetDiff &operator=(const ControlNetDiff &) = delete;

      void addTolerances(Pvl &diffFile);
      Pvl compare(FileName &netFile1, FileName &netFile2);

    private:
      void init();
      void compare(PvlObject &point1, PvlObject &point2, PvlObject &report);
      void compareGroups(PvlContainer &first, PvlContainer &second, PvlObject &report);
      void compare(PvlKeyword &first, PvlKeyword &second, PvlContainer &target);
      void diff(QString name, QString value1, QString value2, PvlContainer &target);
      void diff(QString name, double value1, double value2, double tolerance,
                PvlContainer &target);
      void diff(QString name, PvlObject &object1, PvlObject &object2, PvlContainer &target);
      PvlKeyword makeKeyword(QString name, QString value1, QString value2);
      PvlKeyword makeKeyword(QString name, double value1, double value2, double tolerance);
      void addUniquePoint(QString label, QString first, QString second, PvlObject &report);
      void addUniqueMeasure(QString label, QString first, QString second, PvlObject &report);

      std::unique_ptr<QMap<QString, double>> m_tolerances;
      std::unique_ptr<QSet<QString>> m_ignoreKeys;
  };
}

#endif
