/*
 * Implements a label tree in which an object owns its nested objects and groups by value in two
 * vectors, beside the keywords held by the container base. Lookups by name go through const
 * searches that return a pointer or null; the find methods turn null into an exception, the has
 * methods into false. Validation walks a template tree and cuts down a label tree in step with it.
 * Writing recurses through the stream operator, with write scopes handing format, indent and
 * template entry from an object to the blocks inside it.
 */
#include "PvlObject.h"

#include <deque>
#include <istream>
#include <ostream>

#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "PvlBlockReading.h"
#include "PvlFormat.h"
#include "PvlWriteScope.h"

namespace Tavi {

  PvlObject::PvlObject() : PvlContainer("Object") {
  }


  PvlObject::PvlObject(const QString &name) : PvlContainer("Object", name) {
  }


  // Compares names only: two objects with different keywords, groups or nested objects are still
  // equal when stringEqual accepts their names.
  bool PvlObject::operator==(const PvlObject &other) const {
    return PvlKeyword::stringEqual(name(), other.name());
  }


  int PvlObject::groups() const {
    return static_cast<int>(m_groups.size());
  }


  PvlGroup &PvlObject::group(int index) {
    // Valid indexes run from 0 to groups() - 1, so an object without groups rejects 0 too. The
    // test is needed because the vector's own subscript does no range check.
    if (index < 0 || index >= groups()) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
    return m_groups[index];
  }


  const PvlGroup &PvlObject::group(int index) const {
    // Borrows the non-const overload to keep the range check in one place. That overload changes
    // nothing, and the reference it returns becomes const again here.
    return const_cast<PvlObject *>(this)->group(index);
  }


  PvlObject::PvlGroupIterator PvlObject::beginGroup() {
    return m_groups.begin();
  }


  PvlObject::ConstPvlGroupIterator PvlObject::beginGroup() const {
    return m_groups.begin();
  }


  PvlObject::PvlGroupIterator PvlObject::endGroup() {
    return m_groups.end();
  }


  PvlObject::ConstPvlGroupIterator PvlObject::endGroup() const {
    return m_groups.end();
  }


  PvlGroup &PvlObject::findGroup(const QString &name, FindOptions opts) {
    // The cast to const picks the other overload; without it this method would call itself without
    // end. The const is taken off the result again because the caller reached the group through a
    // non-const object.
    return const_cast<PvlGroup &>(static_cast<const PvlObject *>(this)->findGroup(name, opts));
  }


  const PvlGroup &PvlObject::findGroup(const QString &name, FindOptions opts) const {
    const PvlGroup *found = searchGroup(name, opts);
    if (!found) {
      throw IException(IException::UnclassifiedError,
                       "Unable to find PVL group [" + name + "]" + fileSuffix(),
                       TAVI_FILEINFO);
    }
    return *found;
  }


  bool PvlObject::hasGroup(const QString &name) const {
    // None keeps the test to this object's own groups, so true means that findGroup with its
    // default option will succeed.
    return searchGroup(name, None) != nullptr;
  }


  void PvlObject::addGroup(const PvlGroup &group) {
    m_groups.push_back(group);
  }


  // Removes the first group of that name only; a later one with the same name stays and becomes
  // the one that lookups find.
  void PvlObject::deleteGroup(const QString &name) {
    for (PvlGroupIterator it = m_groups.begin(); it != m_groups.end(); ++it) {
      if (PvlKeyword::stringEqual(it->name(), name)) {
        m_groups.erase(it);
        // The erase has invalidated the iterator, so the loop must end here and not step on.
        return;
      }
    }
    throw IException(IException::UnclassifiedError,
                     "Unable to find PVL group [" + name + "] in " + inThisObject(),
                     TAVI_FILEINFO);
  }


  void PvlObject::deleteGroup(int index) {
    if (index < 0 || index >= groups()) {
      throw IException(IException::UnclassifiedError,
                       "The specified index is out of bounds in PVL " + inThisObject(),
                       TAVI_FILEINFO);
    }
    // Later groups move down by one: deleting index 1 of 4 turns the old group 2 into group 1. A
    // loop that deletes by index should therefore run from the end.
    m_groups.erase(m_groups.begin() + index);
  }


  int PvlObject::objects() const {
    return static_cast<int>(m_objects.size());
  }


  PvlObject &PvlObject::object(int index) {
    if (index < 0 || index >= objects()) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
    return m_objects[index];
  }


  const PvlObject &PvlObject::object(int index) const {
    return const_cast<PvlObject *>(this)->object(index);
  }


  PvlObject::PvlObjectIterator PvlObject::beginObject() {
    return m_objects.begin();
  }


  PvlObject::ConstPvlObjectIterator PvlObject::beginObject() const {
    return m_objects.begin();
  }


  PvlObject::PvlObjectIterator PvlObject::endObject() {
    return m_objects.end();
  }


  PvlObject::ConstPvlObjectIterator PvlObject::endObject() const {
    return m_objects.end();
  }


  PvlObject &PvlObject::findObject(const QString &name, FindOptions opts) {
    return const_cast<PvlObject &>(static_cast<const PvlObject *>(this)->findObject(name, opts));
  }


  const PvlObject &PvlObject::findObject(const QString &name, FindOptions opts) const {
    const PvlObject *found = searchObject(name, opts);
    if (!found) {
      throw IException(IException::UnclassifiedError,
                       "Unable to find PVL object [" + name + "]" + fileSuffix(),
                       TAVI_FILEINFO);
    }
    return *found;
  }


  bool PvlObject::hasObject(const QString &name) const {
    return searchObject(name, None) != nullptr;
  }


  //! The copy takes this object's file, so its lookup errors name that file.
  void PvlObject::addObject(const PvlObject &object) {
    m_objects.push_back(object);
    // Done on the stored copy after the push, so the caller's object keeps its own file name.
    m_objects.back().setFileName(fileName());
  }


  void PvlObject::deleteObject(const QString &name) {
    for (PvlObjectIterator it = m_objects.begin(); it != m_objects.end(); ++it) {
      if (PvlKeyword::stringEqual(it->name(), name)) {
        m_objects.erase(it);
        return;
      }
    }
    throw IException(IException::UnclassifiedError,
                     "Unable to find PVL object [" + name + "] in " + inThisObject(),
                     TAVI_FILEINFO);
  }


  void PvlObject::deleteObject(int index) {
    if (index < 0 || index >= objects()) {
      throw IException(IException::UnclassifiedError,
                       "The specified index is out of bounds in PVL " + inThisObject(),
                       TAVI_FILEINFO);
    }
    m_objects.erase(m_objects.begin() + index);
  }


  PvlKeyword &PvlObject::findKeyword(const QString &name, FindOptions opts) {
    return const_cast<PvlKeyword &>(static_cast<const PvlObject *>(this)->findKeyword(name, opts));
  }


  const PvlKeyword &PvlObject::findKeyword(const QString &name, FindOptions opts) const {
    // Without Traverse the container's lookup answers, including its way of failing, and neither
    // groups nor nested objects are looked into.
    if (opts == None) {
      return PvlContainer::findKeyword(name);
    }
    const PvlKeyword *found = searchKeyword(name, opts);
    if (!found) {
      throw IException(IException::UnclassifiedError,
                       "Unable to find PVL keyword [" + name + "]" + fileSuffix(),
                       TAVI_FILEINFO);
    }
    return *found;
  }


  bool PvlObject::hasKeyword(const QString &name, FindOptions opts) const {
    if (opts == None) {
      return PvlContainer::hasKeyword(name);
    }
    return searchKeyword(name, opts) != nullptr;
  }


  void PvlObject::clear() {
    PvlContainer::clear();
    m_objects.clear();
    m_groups.clear();
  }


  /**
   * Validates the objects and groups this template names against those of
   * the label, removing those that validation empties from the results.
   * The label decides what is present; the results are what is changed.
   */
  void PvlObject::validateBlocks(const PvlObject &label, PvlObject &results) const {
    for (const PvlObject &templateObject : m_objects) {
      const QString name = templateObject.name();
      if (label.hasObject(name)) {
        // The block is fetched from results, not from label, so results must hold the blocks that
        // label has or this throws.
        PvlObject &labelObject = results.findObject(name);
        // Recursion comes before the emptiness test, so an object can become empty, and be
        // removed, because its own children were removed first.
        templateObject.validateObject(labelObject);
        if (labelObject.keywords() == 0 && labelObject.groups() == 0 &&
            labelObject.objects() == 0) {
          // Removes the very element that findObject returned, since both take the first match
          // from the front. labelObject refers to nothing from here on and must not be used again.
          results.deleteObject(name);
        }
      }
      else if (templateObject.optionIsTrue(name, "__Required")) {
        // Reached only when the label lacks the object and the template marks it as required; a
        // missing object without that mark is passed over silently.
        throw IException(IException::UserError,
                         "Object \"" + name + "\" Not Found in the Template File\n",
                         TAVI_FILEINFO);
      }
    }

    for (const PvlGroup &templateGroup : m_groups) {
      const QString name = templateGroup.name();
      if (label.hasGroup(name)) {
        PvlGroup &labelGroup = results.findGroup(name);
        templateGroup.validateGroup(labelGroup);
        // A group that had no keywords to begin with is removed as well, not just one that
        // validation emptied.
        if (labelGroup.keywords() == 0) {
          results.deleteGroup(name);
        }
      }
      else if (templateGroup.hasKeyword(name + "__Required") &&
               templateGroup.findKeyword(name + "__Required")[0] == "true") {
        // For a group named Camera the mark is the template keyword Camera__Required with "true"
        // as its first value. The comparison is case-sensitive, so "True" does not make the group
        // required.
        throw IException(IException::UserError,
                         "Group \"" + name + "\" Not Found in the Template File\n",
                         TAVI_FILEINFO);
      }
    }
  }


  void PvlObject::validateObject(PvlObject &pvlObj) const {
    // The same object serves as label and results, so a block removed during the pass counts as
    // absent for the template entries that follow.
    validateBlocks(pvlObj, pvlObj);
    validateAllKeywords(pvlObj);
  }


  /**
   * Breadth-first search: an object's own keywords, then those of its groups,
   * before anything in the objects nested in it.
   */
  const PvlKeyword *PvlObject::searchKeyword(const QString &name, FindOptions opts) const {
    std::deque<const PvlObject *> queue(1, this);
    // If A holds B and C, and B holds D, the queue goes from A to B C, then C D, then D. A keyword
    // in C therefore wins over one of the same name in D.
    while (!queue.empty()) {
      const PvlObject *current = queue.front();
      queue.pop_front();

      ConstPvlKeywordIterator found = current->findKeyword(name, current->begin(), current->end());
      if (found != current->end()) {
        // Turns the iterator into a pointer to the stored keyword itself, not a copy, which is
        // what lets the non-const findKeyword hand out a reference that edits the label.
        return &*found;
      }
      // Without Traverse nothing is queued, so the loop ends after the starting object.
      if (opts == Traverse) {
        for (const PvlGroup &group : current->m_groups) {
          ConstPvlKeywordIterator inGroup = group.findKeyword(name, group.begin(), group.end());
          if (inGroup != group.end()) {
            return &*inGroup;
          }
        }
        for (const PvlObject &nested : current->m_objects) {
          queue.push_back(&nested);
        }
      }
    }
    return nullptr;
  }


  const PvlGroup *PvlObject::searchGroup(const QString &name, FindOptions opts) const {
    std::deque<const PvlObject *> queue(1, this);
    while (!queue.empty()) {
      const PvlObject *current = queue.front();
      queue.pop_front();

      for (const PvlGroup &group : current->m_groups) {
        if (PvlKeyword::stringEqual(group.name(), name)) {
          return &group;
        }
      }
      if (opts == Traverse) {
        for (const PvlObject &nested : current->m_objects) {
          queue.push_back(&nested);
        }
      }
    }
    return nullptr;
  }


  // The starting object is not compared with the name; only objects held in it can match.
  const PvlObject *PvlObject::searchObject(const QString &name, FindOptions opts) const {
    std::deque<const PvlObject *> queue(1, this);
    while (!queue.empty()) {
      const PvlObject *current = queue.front();
      queue.pop_front();

      for (const PvlObject &nested : current->m_objects) {
        if (PvlKeyword::stringEqual(nested.name(), name)) {
          return &nested;
        }
      }
      if (opts == Traverse) {
        // Queued in a second loop, after all siblings were compared. A match among the siblings
        // thus returns before anything nested in them is examined.
        for (const PvlObject &nested : current->m_objects) {
          queue.push_back(&nested);
        }
      }
    }
    return nullptr;
  }


  //! "Object [name]" and the file, as the object's own messages name it.
  QString PvlObject::inThisObject() const {
    return type() + " [" + name() + "]" + fileSuffix();
  }


  /**
   * Reads one object with everything nested in it. Nested groups and objects
   * are read by putting the stream back to their first keyword, so that
   * their own reader sees it and the comments before it.
   */
  std::istream &operator>>(std::istream &is, PvlObject &result) {
    PvlBlockReading::readObject(is, result, 1);
    return is;
  }


  /**
   * Writes the nested objects, then the groups, each kind first in the order
   * of the template and then the rest in stored order, separated by blank
   * lines. Each element is written with this object's format and its
   * matching template entry.
   */
  void PvlObject::writeNestedBlocks(std::ostream &os, const PvlObject &outTemplate,
                                    int innerIndent) {
    const std::string eol = format()->formatEOL().toStdString();

    // Pairs each object with its template entry, or null if it has none. Stored A, B, C with a
    // template of C, A gives the order C, A, B. The pointers lead into the two vectors, so neither
    // may grow or shrink until the writing is done.
    std::vector<std::pair<PvlObject *, const PvlObject *>> objectOrder;
    for (const PvlObject &entry : outTemplate.m_objects) {
      for (PvlObject &nested : m_objects) {
        // No break after a match: all stored objects with this name are taken, in stored order,
        // and share the one entry.
        if (PvlKeyword::stringEqual(nested.name(), entry.name())) {
          objectOrder.push_back(std::make_pair(&nested, &entry));
        }
      }
    }
    for (PvlObject &nested : m_objects) {
      // Looks at the template's direct entries only, the same ones as the loop above, so an object
      // is not picked up by both loops.
      if (!outTemplate.hasObject(nested.name())) {
        objectOrder.push_back(std::make_pair(&nested, nullptr));
      }
    }

    int written = 0;
    for (const auto &item : objectOrder) {
      // The blank line sets the first object off from the keywords; without keywords there is
      // nothing to separate, and none is written.
      if (written == 0 && keywords() > 0) {
        os << eol;
      }
      {
        // The inner braces end this scope as soon as the element is written, before the separator
        // and the next element.
        PvlWriteScope nestedScope(*item.first, format(), innerIndent,
                                  const_cast<PvlObject *>(item.second));
        os << *item.first << eol;
      }
      // Counts up before the test, so with three objects a blank line follows the first and second
      // but not the last.
      if (++written < objects()) {
        os << eol;
      }
    }

    std::vector<std::pair<PvlGroup *, const PvlGroup *>> groupOrder;
    for (const PvlGroup &entry : outTemplate.m_groups) {
      for (PvlGroup &nested : m_groups) {
        if (PvlKeyword::stringEqual(nested.name(), entry.name())) {
          groupOrder.push_back(std::make_pair(&nested, &entry));
        }
      }
    }
    for (PvlGroup &nested : m_groups) {
      if (!outTemplate.hasGroup(nested.name())) {
        groupOrder.push_back(std::make_pair(&nested, nullptr));
      }
    }

    written = 0;
    for (const auto &item : groupOrder) {
      // Objects were written before the groups, so they too call for a separating blank line here.
      if (written == 0 && (keywords() > 0 || objects() > 0)) {
        os << eol;
      }
      {
        PvlWriteScope nestedScope(*item.first, format(), innerIndent,
                                  const_cast<PvlGroup *>(item.second));
        os << *item.first << eol;
      }
      if (++written < groups()) {
        os << eol;
      }
    }
  }


  //! Writes the object block with everything nested in it.
  std::ostream &operator<<(std::ostream &os, PvlObject &object) {
    // The object is taken as non-const because writing changes its state, such as the indent,
    // along the way.
    PvlWriteScope scope(object);
    PvlFormat &format = scope.format();
    const std::string eol = format.formatEOL().toStdString();
    // Kept as a local for the whole write, since the nested scopes are given pointers to entries
    // inside it.
    const PvlObject outTemplate = PvlWriteScope::effectiveTemplate(
        object.formatTemplate(), true, "Could not open the following PVL template file: %1");

    for (int i = 0; i < outTemplate.comments(); i++) {
      PvlKeyword::writeSpaces(os, object.indent());
      os << toEightBit(outTemplate.comment(i)).constData() << eol;
    }

    os << object.nameKeyword() << eol;

    // Raised for the contents only: an object at indent 4 writes its keywords at 6, passes 6 to
    // its nested blocks and is back at 4 for its end line.
    object.setIndent(object.indent() + 2);
    if (object.keywords() > 0) {
      // The cast selects the container's writer, which handles the keywords; without it this
      // operator would call itself forever.
      os << static_cast<PvlContainer &>(object) << eol;
    }
    object.writeNestedBlocks(os, outTemplate, object.indent());
    object.setIndent(object.indent() - 2);

    PvlKeyword::writeSpaces(os, object.indent());
    // No line end follows the end line; the caller adds it, as writeNestedBlocks does for nested
    // objects.
    os << toEightBit(format.formatEnd("End_Object", object.nameKeyword())).constData();
    return os;
  }
}
