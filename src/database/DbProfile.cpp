#include "DbProfile.h"

#include "IException.h"
#include "PvlContainer.h"

namespace Tavi {
  DbProfile::DbProfile(const QString &name) : _name(name), _keys(KeyList::UniqueKeys) {
  }


  DbProfile::DbProfile(const DbProfile &other) : _name(other._name), _keys(other._keys) {
  }


  DbProfile::DbProfile(const DbProfile &first, const DbProfile &second, const QString &name)
      : _name(first._name), _keys(first._keys) {
    for (int index = 0; index < second._keys.size(); index++) {
      _keys.add(second._keys.key(index), second._keys.getNth(index));
    }
    if (!name.isEmpty()) {
      _name = name;
    }
  }


  DbProfile::DbProfile(PvlContainer &container) : _name("Profile"),
      _keys(KeyList::UniqueKeys) {
    loadkeys(container);
    if (exists("Name")) {
      _name = value("Name");
    }
  }


  DbProfile::~DbProfile() {
  }


  DbProfile &DbProfile::operator=(const DbProfile &other) {
    _name = other._name;
    _keys = other._keys;
    return *this;
  }


  bool DbProfile::isValid() const {
    return size() > 0;
  }


  int DbProfile::size() const {
    return _keys.size();
  }


  QString DbProfile::Name() const {
    return _name;
  }


  void DbProfile::setName(const QString &name) {
    _name = name;
  }


  bool DbProfile::exists(const QString &key) const {
    return _keys.exists(IString(key));
  }


  void DbProfile::add(const QString &key, const QString &value) {
    if (exists(key)) {
      _keys.get(IString(key)).addValue(value);
    }
    else {
      _keys.add(IString(key), PvlKeyword(key, value));
    }
  }


  void DbProfile::replace(const QString &key, const QString &value) {
    _keys.add(IString(key), PvlKeyword(key, value));
  }


  void DbProfile::remove(const QString &key) {
    _keys.remove(IString(key));
  }


  int DbProfile::count(const QString &key) const {
    return exists(key) ? _keys.get(IString(key)).size() : 0;
  }


  QString DbProfile::value(const QString &key, int nth) const {
    try {
      return _keys.get(IString(key))[nth];
    }
    catch (IException &lookupFailure) {
      QString message = "Error fetching value from key " + key;
      if (nth != 0) {
        message += " (index=" + QString::number(nth) + ")";
      }
      throw IException(lookupFailure, IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }


  QString DbProfile::operator()(const QString &key, int nth) const {
    return value(key, nth);
  }


  QString DbProfile::key(int nth) const {
    return _keys.key(nth).ToQt();
  }


  void DbProfile::loadkeys(PvlContainer &container) {
    for (int index = 0; index < container.keywords(); index++) {
      const PvlKeyword &keyword = container[index];
      _keys.add(IString(keyword.name()), keyword);
    }
  }
}
