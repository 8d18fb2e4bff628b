#ifndef DbProfile_h
#define DbProfile_h

#include <QString>

#include "CollectorMap.h"
#include "IString.h"
#include "PvlKeyword.h"

namespace Tavi {
  class PvlContainer;

  /**
   * A named set of keywords, each with one or more text values, looked up by
   * keyword name without regard to letter case. A database profile says
   * which driver to use and how to reach and log into a database; other
   * subsystems use the same class as a generic parameter set built from a
   * PVL container. Every profile owns its keywords; copies are deep.
   */
  class DbProfile {
    public:
      using KeyList = CollectorMap<IString, PvlKeyword, NoCaseStringCompare>;

      explicit DbProfile(const QString &name = "Profile");
      DbProfile(const DbProfile &other);
      //! The first profile's keywords and name, with the second's keywords stored over them.
      DbProfile(const DbProfile &first, const DbProfile &second, const QString &name = "");
      explicit DbProfile(PvlContainer &container);
      virtual ~DbProfile();

      DbProfile &operator=(const DbProfile &other);

      //! Valid when it holds at least one keyword.
      bool isValid() const;
      int size() const;
      QString Name() const;
      void setName(const QString &name);
      bool exists(const QString &key) const;

      //! Adds a keyword with one value, or appends the value to an existing keyword.
      void add(const QString &key, const QString &value = "");
      //! Makes the keyword hold exactly this one value.
      void replace(const QString &key, const QString &value = "");
      //! Removes the keyword; an absent one is no error.
      void remove(const QString &key);
      //! The number of values of the keyword; 0 when it is absent.
      int count(const QString &key) const;
      QString value(const QString &key, int nth = 0) const;
      QString operator()(const QString &key, int nth = 0) const;

      //! The name of the keyword at a position in key order.
      QString key(int nth) const;

    protected:
      void loadkeys(PvlContainer &container);

    private:
      QString _name;
      KeyList _keys;
  };
}

#endif
