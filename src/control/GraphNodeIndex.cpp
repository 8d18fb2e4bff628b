#include "GraphNodeIndex.h"

#include <cstdint>
#include <utility>

#include <QHash>

namespace Tavi {
  uint GraphNodeIndex::hashOf(const QString &serialNumber) {
    return qHash(serialNumber, 0);
  }


  ControlCubeGraphNode *GraphNodeIndex::find(const QString &serialNumber, uint hash) const {
    const std::size_t slot = slotOf(serialNumber, hash);
    return slot == NotFound ? nullptr : m_slots[slot].node;
  }


  void GraphNodeIndex::prefetch(uint hash) const {
    if (m_slots.empty()) return;
    const Slot *slot = &m_slots[home(hash)];
    __builtin_prefetch(slot);
    // GCC drops a prefetch whose address nothing else uses once the call
    // is inlined; the empty statement uses it.
    asm volatile("" : : "r"(slot));
  }


  void GraphNodeIndex::insert(ControlCubeGraphNode *node, const QString &serialNumber) {
    if (4 * (std::size_t(m_size) + 1) > 3 * m_slots.size()) {
      grow();
    }
    place(Slot{serialNumber, node, hashOf(serialNumber)});
    ++m_size;
  }


  // Every entry after the hole whose probe started at or before it moves
  // into it, until an empty slot ends the run.
  bool GraphNodeIndex::remove(const QString &serialNumber) {
    std::size_t hole = slotOf(serialNumber, hashOf(serialNumber));
    if (hole == NotFound) {
      return false;
    }
    for (std::size_t next = (hole + 1) & mask(); m_slots[next].node; next = (next + 1) & mask()) {
      const std::size_t start = home(m_slots[next].hash);
      if (((next - start) & mask()) >= ((next - hole) & mask())) {
        m_slots[hole] = std::move(m_slots[next]);
        hole = next;
      }
    }
    m_slots[hole] = Slot();
    --m_size;
    return true;
  }


  void GraphNodeIndex::clear() {
    std::vector<Slot>().swap(m_slots);
    m_bits = 0;
    m_size = 0;
  }


  void GraphNodeIndex::swap(GraphNodeIndex &other) {
    m_slots.swap(other.m_slots);
    std::swap(m_bits, other.m_bits);
    std::swap(m_size, other.m_size);
  }


  std::size_t GraphNodeIndex::home(uint hash) const {
    const std::uint64_t spread = std::uint64_t(hash) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(spread >> (64 - m_bits));
  }


  // Texts at one address are equal; others are compared.
  std::size_t GraphNodeIndex::slotOf(const QString &serialNumber, uint hash) const {
    if (m_size == 0) {
      return NotFound;
    }
    for (std::size_t slot = home(hash); m_slots[slot].node; slot = (slot + 1) & mask()) {
      const Slot &entry = m_slots[slot];
      if (entry.hash != hash) continue;
      const bool sameText = entry.serialNumber.constData() == serialNumber.constData() &&
                            entry.serialNumber.size() == serialNumber.size();
      if (sameText || entry.serialNumber == serialNumber) {
        return slot;
      }
    }
    return NotFound;
  }


  void GraphNodeIndex::place(Slot &&entry) {
    std::size_t slot = home(entry.hash);
    while (m_slots[slot].node) {
      slot = (slot + 1) & mask();
    }
    m_slots[slot] = std::move(entry);
  }


  void GraphNodeIndex::grow() {
    std::vector<Slot> old(std::size_t(1) << (m_bits == 0 ? 4 : m_bits + 1));
    old.swap(m_slots);
    m_bits = m_bits == 0 ? 4 : m_bits + 1;
    for (Slot &entry : old) {
      if (entry.node) place(std::move(entry));
    }
  }
}
