#include "PointIdIndex.h"

#include <cstdint>
#include <utility>

#include <QHash>

#include "ControlPoint.h"

namespace Tavi {
  ControlPoint *PointIdIndex::find(const QString &id) const {
    const std::size_t slot = slotOf(hashOf(id), id, nullptr);
    return slot == NotFound ? nullptr : m_slots[slot].point;
  }


  void PointIdIndex::insert(ControlPoint *point) {
    if (2 * (std::size_t(m_size) + 1) > m_slots.size()) {
      grow();
    }
    place(Slot{point, hashOf(point->GetId())});
    ++m_size;
  }


  // Every entry after the hole whose probe started at or before it moves
  // into it, until an empty slot ends the run: no tombstones are left.
  bool PointIdIndex::remove(const QString &id, const ControlPoint *point) {
    std::size_t hole = slotOf(hashOf(id), id, point);
    if (hole == NotFound) {
      return false;
    }
    for (std::size_t next = (hole + 1) & mask(); m_slots[next].point; next = (next + 1) & mask()) {
      const std::size_t start = home(m_slots[next].hash);
      if (((next - start) & mask()) >= ((next - hole) & mask())) {
        m_slots[hole] = m_slots[next];
        hole = next;
      }
    }
    m_slots[hole] = Slot();
    --m_size;
    return true;
  }


  void PointIdIndex::clear() {
    std::vector<Slot>().swap(m_slots);
    m_bits = 0;
    m_size = 0;
  }


  void PointIdIndex::swap(PointIdIndex &other) {
    m_slots.swap(other.m_slots);
    std::swap(m_bits, other.m_bits);
    std::swap(m_size, other.m_size);
  }


  uint PointIdIndex::hashOf(const QString &id) {
    return qHash(id, 0);
  }


  std::size_t PointIdIndex::home(uint hash) const {
    const std::uint64_t spread = std::uint64_t(hash) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(spread >> (64 - m_bits));
  }


  // With a point given, its own slot; else the first slot whose point has
  // the id (the ids entered are distinct, so there is at most one).
  std::size_t PointIdIndex::slotOf(uint hash, const QString &id, const ControlPoint *point) const {
    if (m_size == 0) {
      return NotFound;
    }
    for (std::size_t slot = home(hash); m_slots[slot].point; slot = (slot + 1) & mask()) {
      const Slot &entry = m_slots[slot];
      if (entry.hash != hash) continue;
      if (point ? entry.point == point : entry.point->GetId() == id) {
        return slot;
      }
    }
    return NotFound;
  }


  void PointIdIndex::place(const Slot &entry) {
    std::size_t slot = home(entry.hash);
    while (m_slots[slot].point) {
      slot = (slot + 1) & mask();
    }
    m_slots[slot] = entry;
  }


  void PointIdIndex::grow() {
    std::vector<Slot> old(std::size_t(1) << (m_bits == 0 ? 4 : m_bits + 1));
    old.swap(m_slots);
    m_bits = m_bits == 0 ? 4 : m_bits + 1;
    for (const Slot &entry : old) {
      if (entry.point) place(entry);
    }
  }
}
