/*
 * Keeps three lists of names and answers whether a given name is in them. Nothing here filters a
 * PVL tree: PvlFlatMap asks for the list sizes and memberships while it flattens, and decides
 * there what an empty list means. Lists only grow, through the add methods or by reading a key
 * file, so names from several sources accumulate.
 */
#include "PvlConstraints.h"

#include <vector>

#include "FileName.h"
#include "TextFile.h"

namespace Tavi {
  PvlConstraints::PvlConstraints() {
  }

  PvlConstraints::PvlConstraints(const QString &keyListFile) {
    readKeyListFile(FileName(keyListFile));
  }

  PvlConstraints::~PvlConstraints() {
  }

  // Only the include list is filled, so the key list stays empty and every keyword of an included
  // object qualifies.
  PvlConstraints PvlConstraints::withIncludes(const QStringList &includes) {
    PvlConstraints constraints;
    constraints.addInclude(includes);
    return constraints;
  }

  PvlConstraints PvlConstraints::withExcludes(const QStringList &excludes) {
    PvlConstraints constraints;
    constraints.addExclude(excludes);
    return constraints;
  }

  int PvlConstraints::excludeSize() const {
    return m_excludes.size();
  }

  int PvlConstraints::includeSize() const {
    return m_includes.size();
  }

  int PvlConstraints::keyListSize() const {
    return m_keylist.size();
  }

  void PvlConstraints::addExclude(const QString &name) {
    m_excludes.append(name);
  }

  void PvlConstraints::addExclude(const QStringList &names) {
    m_excludes.append(names);
  }

  void PvlConstraints::addInclude(const QString &name) {
    m_includes.append(name);
  }

  void PvlConstraints::addInclude(const QStringList &names) {
    m_includes.append(names);
  }

  void PvlConstraints::addKeyToList(const QString &name) {
    m_keylist.append(name);
  }

  void PvlConstraints::addKeyToList(const QStringList &names) {
    m_keylist.append(names);
  }

  void PvlConstraints::addKeyToList(const FileName &fileName) {
    readKeyListFile(fileName);
  }

  const QStringList &PvlConstraints::excludes() const {
    return m_excludes;
  }

  const QStringList &PvlConstraints::includes() const {
    return m_includes;
  }

  const QStringList &PvlConstraints::keyList() const {
    return m_keylist;
  }

  // Compares whole names, not parts: an exclude of "Label" matches "LABEL" but not "Labels".
  bool PvlConstraints::isExcluded(const QString &name) const {
    return m_excludes.contains(name, Qt::CaseInsensitive);
  }

  // False for an empty list too, so callers check includeSize() first when an empty list is to
  // mean no restriction.
  bool PvlConstraints::isIncluded(const QString &name) const {
    return m_includes.contains(name, Qt::CaseInsensitive);
  }

  bool PvlConstraints::isKeyInList(const QString &name) const {
    return m_keylist.contains(name, Qt::CaseInsensitive);
  }

  // Read whole, so that a last line without its newline is a key too: line
  // by line, the reader reports the end of the file with that line.
  void PvlConstraints::readKeyListFile(const FileName &fileName) {
    TextFile keys(fileName.expanded(), "input", "");
    std::vector<QString> lines;
    keys.GetFile(lines, 0, true);
    for (const QString &line : lines) {
      // Blanks around a name stay part of the key, and a key with them does not match the bare
      // keyword name in isKeyInList.
      m_keylist.append(line);
    }
  }
}
