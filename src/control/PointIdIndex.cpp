#include "PointIdIndex.h"

#include <QHash>

#include "ControlPoint.h"

namespace Tavi {
  namespace {
    /**
     * The test of an entry for the point entered under the id: with a point
     * given, its own entry (its id may have changed since); else the entry
     * whose point has the id (the ids entered are distinct, so there is at
     * most one).
     */
    auto entryOf(const QString &id, const ControlPoint *point) {
      return [&id, point](const auto &entry) {
        return point ? entry.point == point : entry.point->GetId() == id;
      };
    }
  }


  ControlPoint *PointIdIndex::find(const QString &id) const {
    const Slot *slot = m_table.find(hashOf(id), entryOf(id, nullptr));
    return slot ? slot->point : nullptr;
  }


  void PointIdIndex::insert(ControlPoint *point) {
    m_table.insert(Slot{point, hashOf(point->GetId())});
  }


  bool PointIdIndex::remove(const QString &id, const ControlPoint *point) {
    return m_table.remove(hashOf(id), entryOf(id, point));
  }


  void PointIdIndex::clear() {
    m_table.clear();
  }


  void PointIdIndex::swap(PointIdIndex &other) {
    m_table.swap(other.m_table);
  }


  uint PointIdIndex::hashOf(const QString &id) {
    return qHash(id, 0);
  }
}
