/*
 * Stores keywords under their lower-cased names and fills itself from single keywords, other maps
 * or PVL trees. Loading an object runs down the tree: its own keywords, then its groups, then its
 * nested objects, with each kept keyword passing through `add`. Lookups lower-case the name they
 * are given, so that they meet the stored keys. Methods inherited from QMap, such as `contains`
 * and `insert`, skip that step and need a key that is already lower-case.
 */
#include "PvlFlatMap.h"

#include "IException.h"
#include "IString.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlObject.h"

namespace Tavi {
  PvlFlatMap::PvlFlatMap() : QMap<QString, PvlKeyword>() {
  }

  PvlFlatMap::PvlFlatMap(const PvlFlatMap &other) : QMap<QString, PvlKeyword>() {
    merge(other);
  }

  PvlFlatMap::PvlFlatMap(const PvlFlatMap &pmap1, const PvlFlatMap &pmap2)
      : QMap<QString, PvlKeyword>() {
    merge(pmap1);
    merge(pmap2);
  }

  // Takes the container's own keywords only; the PvlObject overload is the one that walks groups
  // and nested objects, and the argument's static type chooses between them.
  PvlFlatMap::PvlFlatMap(const PvlContainer &pvl, const PvlConstraints &constraints)
      : QMap<QString, PvlKeyword>() {
    loadKeywords(pvl, constraints);
  }

  PvlFlatMap::PvlFlatMap(const PvlObject &pvl, const PvlConstraints &constraints)
      : QMap<QString, PvlKeyword>() {
    loadObject(pvl, constraints);
  }

  PvlFlatMap::~PvlFlatMap() {
  }

  bool PvlFlatMap::exists(const QString &key) const {
    return contains(key.toLower());
  }

  // Counts the values of the keyword, not map entries: 0 when the keyword is absent, but also when
  // it is there without values.
  int PvlFlatMap::count(const QString &key) const {
    const_iterator k = find(key.toLower());
    return (k == end()) ? 0 : k.value().size();
  }

  // An absent keyword counts as null, so callers need no separate exists() test.
  bool PvlFlatMap::isNull(const QString &key, const int index) const {
    const_iterator k = find(key.toLower());
    if (k == end()) return true;
    return k.value().isNull(index);
  }

  void PvlFlatMap::add(const QString &key, const QString &value) {
    add(PvlKeyword(key, value, ""));
  }

  void PvlFlatMap::add(const PvlKeyword &keyword) {
    // An entry with the same lower-cased name is replaced whole: adding "Name" and then "NAME"
    // leaves one entry, under "name", whose keyword is spelled "NAME".
    insert(keyword.name().toLower(), keyword);
  }

  void PvlFlatMap::append(const QString &key, const QString &value) {
    append(PvlKeyword(key, value, ""));
  }

  // Extends the stored keyword instead of replacing it: with Band = (1) stored, appending band =
  // (2, 3) gives Band = (1, 2, 3), still spelled as first stored. Only the values are taken from
  // the incoming keyword.
  void PvlFlatMap::append(const PvlKeyword &keyword) {
    QString key = keyword.name().toLower();
    iterator k = find(key);
    int first = 0;
    if (k == end()) {
      // Value 0 is read before anything is stored, so that a keyword without
      // values raises the keyword's own index error and leaves the map alone.
      k = insert(key, PvlKeyword(keyword.name(), keyword[0], ""));
      // Value 0 went in with the new entry, so the loop starts at 1 to avoid storing it twice.
      first = 1;
    }
    for (int i = first; i < keyword.size(); i++) {
      k.value().addValue(keyword[i], "");
    }
  }

  bool PvlFlatMap::erase(const QString &key) {
    return remove(key.toLower()) > 0;
  }

  // Returns how many keywords were taken over, replacements included, so the map may grow by less
  // than the result.
  int PvlFlatMap::merge(const PvlFlatMap &other) {
    int added = 0;
    for (const_iterator k = other.begin(); k != other.end(); ++k) {
      add(k.value());
      added++;
    }
    return added;
  }

  // The default covers both an absent keyword and an index past the last value: with two values,
  // index 2 gives the default. A stored value is returned as it is, even when empty.
  QString PvlFlatMap::get(const QString &key, const QString &defValue, const int &index) const {
    const_iterator k = find(key.toLower());
    if (k == end()) return defValue;
    if (index < k.value().size()) return k.value()[index];
    return defValue;
  }

  QString PvlFlatMap::get(const QString &key, const int &index) const {
    const_iterator k = find(key.toLower());
    if (k == end()) {
      QString mess = "Keyword " + key + " does not exist!";
      throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
    }
    if (index >= k.value().size()) {
      QString mess = "Index " + toString(index) + " does not exist for keyword " + key + "!";
      throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
    }
    return k.value()[index];
  }

  QString PvlFlatMap::operator()(const QString &name) const {
    return get(name, 0);
  }

  // An absent keyword and one without values both give an empty list; use exists() to tell them
  // apart.
  QStringList PvlFlatMap::allValues(const QString &key) const {
    const_iterator k = find(key.toLower());
    if (k == end()) return QStringList();
    return keywordValues(k.value());
  }

  PvlKeyword PvlFlatMap::keyword(const QString &key) const {
    const_iterator k = find(key.toLower());
    if (k == end()) {
      QString mess = "Keyword " + key + " does not exist!";
      throw IException(IException::ProgrammerError, mess, TAVI_FILEINFO);
    }
    return k.value();
  }

  QStringList PvlFlatMap::keywordValues(const PvlKeyword &keyword) {
    QStringList values;
    for (int i = 0; i < keyword.size(); i++) {
      values.append(keyword[i]);
    }
    return values;
  }

  int PvlFlatMap::loadKeywords(const PvlContainer &pvl, const PvlConstraints &constraints) {
    int added = 0;
    // An empty key list means no restriction, so the membership test is skipped.
    bool all = constraints.keyListSize() == 0;
    for (int i = 0; i < pvl.keywords(); i++) {
      const PvlKeyword &key = pvl[i];
      if (all || constraints.isKeyInList(key.name())) {
        add(key);
        // Counts keywords loaded, not entries gained: two groups that each hold a "Name" add 2 to
        // the total but leave one entry.
        added++;
      }
    }
    return added;
  }

  int PvlFlatMap::loadGroup(const PvlGroup &group, const PvlConstraints &constraints) {
    if (skipGroup(group.name(), constraints)) return 0;
    return loadKeywords(group, constraints);
  }

  int PvlFlatMap::loadGroups(const PvlObject &pvl, const PvlConstraints &constraints) {
    int added = 0;
    for (int i = 0; i < pvl.groups(); i++) {
      added += loadGroup(pvl.group(i), constraints);
    }
    return added;
  }

  int PvlFlatMap::loadObject(const PvlObject &pvl, const PvlConstraints &constraints) {
    // A skipped object takes its whole subtree with it, the starting object included. With only
    // "Core" to include, a root called "Cube" loads nothing, even if a "Core" object lies inside
    // it.
    if (skipObject(pvl.name(), constraints)) return 0;
    int added = loadKeywords(pvl, constraints);
    added += loadGroups(pvl, constraints);
    // Nested objects come last, so on a clash their keywords replace those of the enclosing object
    // and its groups.
    for (int i = 0; i < pvl.objects(); i++) {
      added += loadObject(pvl.object(i), constraints);
    }
    return added;
  }

  // With both lists given, groups answer to the exclude list and objects to
  // the include list, so that a definition can name the objects it wants and
  // still drop single groups inside them.
  bool PvlFlatMap::skipGroup(const QString &name, const PvlConstraints &constraints) {
    // With "Label" excluded and "Core" included, a group "Label" is dropped and a group "Other" is
    // kept, although it is not on the include list.
    if (constraints.excludeSize() > 0) return constraints.isExcluded(name);
    if (constraints.includeSize() > 0) return !constraints.isIncluded(name);
    return false;
  }

  bool PvlFlatMap::skipObject(const QString &name, const PvlConstraints &constraints) {
    // The include list is asked first here, the reverse of skipGroup, so an object named in both
    // lists is kept.
    if (constraints.includeSize() > 0) return !constraints.isIncluded(name);
    if (constraints.excludeSize() > 0) return constraints.isExcluded(name);
    return false;
  }
}
