#ifndef PvlFlatMap_h
#define PvlFlatMap_h

#include <QMap>
#include <QString>
#include <QStringList>

#include "PvlConstraints.h"
#include "PvlKeyword.h"

namespace Tavi {
  class PvlContainer;
  class PvlGroup;
  class PvlObject;

  /**
   * A one-level dictionary of keywords, keyed by the lower-cased keyword
   * name, that resources keep their keywords in and strategies read their
   * definitions through. It is filled by hand or by flattening PVL
   * containers and object trees under PvlConstraints; since adding replaces,
   * the keyword loaded last under a name wins. Iteration follows the map's
   * order of the lower-cased names; the stored keywords keep their names as
   * written.
   */
  class PvlFlatMap : public QMap<QString, PvlKeyword> {
    public:
      PvlFlatMap();
      PvlFlatMap(const PvlFlatMap &other);
      //! The second map's keywords win on a clash.
      PvlFlatMap(const PvlFlatMap &pmap1, const PvlFlatMap &pmap2);
      explicit PvlFlatMap(const PvlContainer &pvl,
                          const PvlConstraints &constraints = PvlConstraints());
      explicit PvlFlatMap(const PvlObject &pvl,
                          const PvlConstraints &constraints = PvlConstraints());
      virtual ~PvlFlatMap();

      PvlFlatMap &operator=(const PvlFlatMap &other) = default;

      bool exists(const QString &key) const;
      int count(const QString &key) const;
      bool isNull(const QString &key, const int index = 0) const;

      void add(const QString &key, const QString &value);
      void add(const PvlKeyword &keyword);
      void append(const QString &key, const QString &value);
      void append(const PvlKeyword &keyword);
      bool erase(const QString &key);
      int merge(const PvlFlatMap &other);

      QString get(const QString &key, const QString &defValue, const int &index = 0) const;
      QString get(const QString &key, const int &index = 0) const;
      QString operator()(const QString &name) const;

      QStringList allValues(const QString &key) const;
      PvlKeyword keyword(const QString &key) const;
      static QStringList keywordValues(const PvlKeyword &keyword);

      int loadKeywords(const PvlContainer &pvl,
                       const PvlConstraints &constraints = PvlConstraints());
      int loadGroup(const PvlGroup &group,
                    const PvlConstraints &constraints = PvlConstraints());
      int loadGroups(const PvlObject &pvl,
                     const PvlConstraints &constraints = PvlConstraints());
      int loadObject(const PvlObject &pvl,
                     const PvlConstraints &constraints = PvlConstraints());

    private:
      //! Whether a group or object of that name is left out (groups and objects differ).
      static bool skipGroup(const QString &name, const PvlConstraints &constraints);
      static bool skipObject(const QString &name, const PvlConstraints &constraints);
  };
}

#endif
