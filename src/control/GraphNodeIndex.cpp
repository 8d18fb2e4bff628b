/*
 * Maps serial numbers to nodes by handing a hash and an equality test to the probing table.
 * Insertion, look-up and removal must all use the same hash, or an entry would not be met again.
 */
#include "GraphNodeIndex.h"

#include <QHash>

namespace Tavi {
  namespace {
    //! The test of an entry for the serial number: texts at one address are equal, others are compared.
    auto entryOf(const QString &serialNumber) {
      // Holds the serial number by reference, so the test must not outlive the caller's string.
      return [&serialNumber](const auto &entry) {
        const bool sameText = entry.serialNumber.constData() == serialNumber.constData() &&
                              entry.serialNumber.size() == serialNumber.size();
        return sameText || entry.serialNumber == serialNumber;
      };
    }
  }


  uint GraphNodeIndex::hashOf(const QString &serialNumber) {
    // The fixed seed keeps hashes stored in slots comparable with later ones.
    return qHash(serialNumber, 0);
  }


  ControlCubeGraphNode *GraphNodeIndex::find(const QString &serialNumber, uint hash) const {
    const Slot *slot = m_table.find(hash, entryOf(serialNumber));
    return slot ? slot->node : nullptr;
  }


  void GraphNodeIndex::prefetch(uint hash) const {
    m_table.prefetch(hash);
  }


  // The node must not be null: a slot with a null node counts as empty.
  void GraphNodeIndex::insert(ControlCubeGraphNode *node, const QString &serialNumber) {
    m_table.insert(Slot{serialNumber, node, hashOf(serialNumber)});
  }


  bool GraphNodeIndex::remove(const QString &serialNumber) {
    return m_table.remove(hashOf(serialNumber), entryOf(serialNumber));
  }


  void GraphNodeIndex::clear() {
    m_table.clear();
  }


  void GraphNodeIndex::swap(GraphNodeIndex &other) {
    m_table.swap(other.m_table);
  }
}
