#ifndef PointIdIndex_h
#define PointIdIndex_h

#include <cstdint>

#include <QString>

#include "LinearProbingTable.h"

namespace Tavi {
  class ControlPoint;

  /**
   * A control network's points by id, held in one LinearProbingTable at
   * most half full, each slot the point and the hash of the id it was
   * entered under. The id itself is not copied: a look-up compares the ids
   * of the points whose hash matches. A network of a million points would
   * otherwise hold a million hash nodes and a million more references to
   * the ids, which its teardown would visit in hash order, all over memory;
   * this table goes with one free.
   *
   * The index answers as a hash from id to point would; it is never walked,
   * so it has no order of its own (the network keeps its points' order
   * beside it). A point's entry is found by the id it was entered under:
   * a point whose id changes is removed under its old id, by pointer, and
   * entered again under the new one. Null is no point.
   *
   * The index owns its table, not the points. One thread at a time, as the
   * network that holds it.
   */
  class PointIdIndex {
    public:
      int size() const { return m_table.size(); }
      bool isEmpty() const { return m_table.isEmpty(); }

      //! The point of the id, or null.
      ControlPoint *find(const QString &id) const;
      bool contains(const QString &id) const { return find(id) != nullptr; }
      //! Enters the point under its present id, which no entry may have yet.
      void insert(ControlPoint *point);
      //! Removes the point entered under the id; false when it is not there.
      bool remove(const QString &id, const ControlPoint *point);
      void clear();
      void swap(PointIdIndex &other);

    private:
      struct Slot {
        ControlPoint *point = nullptr;
        uint hash = 0;

        bool holdsEntry() const { return point; }
        std::uint64_t probeHash() const { return hash; }
      };

      static uint hashOf(const QString &id);

      LinearProbingTable<Slot, 1, 2> m_table;
  };
}

#endif
