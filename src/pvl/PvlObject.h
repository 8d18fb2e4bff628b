/*
 * Declares the tree node of a label and the rules for reaching into it. Access by index, iterator
 * or name yields references to the stored elements, so changes made through them alter the tree.
 * The const and non-const forms come in pairs with the same lookup rules. Reading and writing are
 * free stream operators, and the writer needs a non-const object.
 */
#ifndef PvlObject_h
#define PvlObject_h

#include <iosfwd>
#include <vector>

#include "PvlContainer.h"
#include "PvlGroup.h"

namespace Tavi {
  class Pvl;

  /**
   * A PVL object: a named container that holds keywords, groups and further
   * objects, so that a label is a tree. Lookups by name may stay with the
   * object's own items or descend breadth first into its nested objects, so
   * that items of an outer object are always found before those of objects
   * nested in it.
   */
  class PvlObject : public PvlContainer {
    public:
      /* None confines a search to the object's own items; Traverse continues into nested objects
         and, for keywords, into groups as well. */
      enum FindOptions {
        None = 0,
        Traverse = 1
      };

      /* Adding or deleting an element can invalidate these iterators, just as with the vectors
         behind them. */
      typedef std::vector<PvlGroup>::iterator PvlGroupIterator;
      typedef std::vector<PvlGroup>::const_iterator ConstPvlGroupIterator;
      typedef std::vector<PvlObject>::iterator PvlObjectIterator;
      typedef std::vector<PvlObject>::const_iterator ConstPvlObjectIterator;

      PvlObject();
      explicit PvlObject(const QString &name);

      bool operator==(const PvlObject &other) const;

      int groups() const;
      PvlGroup &group(int index);
      const PvlGroup &group(int index) const;
      PvlGroupIterator beginGroup();
      ConstPvlGroupIterator beginGroup() const;
      PvlGroupIterator endGroup();
      ConstPvlGroupIterator endGroup() const;

      PvlGroup &findGroup(const QString &name, FindOptions opts = None);
      const PvlGroup &findGroup(const QString &name, FindOptions opts = None) const;
      bool hasGroup(const QString &name) const;
      void addGroup(const PvlGroup &group);
      /* The two overloads throw when the name or index matches nothing, so a caller unsure of a
         name should ask hasGroup first. */
      void deleteGroup(const QString &name);
      void deleteGroup(int index);

      int objects() const;
      PvlObject &object(int index);
      const PvlObject &object(int index) const;
      PvlObjectIterator beginObject();
      ConstPvlObjectIterator beginObject() const;
      PvlObjectIterator endObject();
      ConstPvlObjectIterator endObject() const;

      PvlObject &findObject(const QString &name, FindOptions opts = None);
      const PvlObject &findObject(const QString &name, FindOptions opts = None) const;
      bool hasObject(const QString &name) const;
      void addObject(const PvlObject &object);
      void deleteObject(const QString &name);
      void deleteObject(int index);

      using PvlContainer::findKeyword;
      using PvlContainer::hasKeyword;
      /* Has no default for opts on purpose of overload choice: a call with the name alone goes to
         the container's version, and a default here would make that call ambiguous. */
      PvlKeyword &findKeyword(const QString &name, FindOptions opts);
      const PvlKeyword &findKeyword(const QString &name, FindOptions opts) const;
      bool hasKeyword(const QString &name, FindOptions opts) const;

      void clear();

      void validateObject(PvlObject &pvlObj) const;

    protected:
      void validateBlocks(const PvlObject &label, PvlObject &results) const;

    private:
      /* Friends because they need the private writeNestedBlocks. */
      friend std::ostream &operator<<(std::ostream &os, PvlObject &object);
      friend std::ostream &operator<<(std::ostream &os, Pvl &pvl);

      void writeNestedBlocks(std::ostream &os, const PvlObject &outTemplate, int innerIndent);

      const PvlKeyword *searchKeyword(const QString &name, FindOptions opts) const;
      const PvlGroup *searchGroup(const QString &name, FindOptions opts) const;
      const PvlObject *searchObject(const QString &name, FindOptions opts) const;
      QString inThisObject() const;

      /* Held by value, so copying an object copies the whole subtree below it. */
      std::vector<PvlObject> m_objects;
      std::vector<PvlGroup> m_groups;
  };

  std::istream &operator>>(std::istream &is, PvlObject &result);
  std::ostream &operator<<(std::ostream &os, PvlObject &object);
}

#endif
