#ifndef GraphNodeIndex_h
#define GraphNodeIndex_h

#include <cstdint>

#include <QString>

#include "LinearProbingTable.h"

namespace Tavi {
  class ControlCubeGraphNode;

  /**
   * A control network's image-graph nodes by serial number, held in one
   * LinearProbingTable at most three quarters full, each slot the serial
   * number, its hash and the node. Entering a point looks up the node of
   * each of its measures: in a hash of nodes each look-up walks a chain of
   * entries all over memory and then reads the key, which a network of a
   * million measures has long pushed out of the cache. Here a look-up reads
   * one slot, and the slots of a point's images can be asked for together
   * beforehand. The measures of an image share the text of its serial
   * number (the node gives them its own), so a key is mostly told equal by
   * the address of its text without reading it.
   *
   * It answers as a hash from serial number to node would; it is never
   * walked, so it has no order of its own: the network keeps the order of
   * its nodes beside it.
   *
   * The index owns its table and shares the serial numbers' texts; it does
   * not own the nodes. One thread at a time, as the network that holds it.
   */
  class GraphNodeIndex {
    public:
      static uint hashOf(const QString &serialNumber);

      //! The node of the serial number, or null; the hash is hashOf(serialNumber).
      ControlCubeGraphNode *find(const QString &serialNumber, uint hash) const;
      ControlCubeGraphNode *find(const QString &serialNumber) const {
        return find(serialNumber, hashOf(serialNumber));
      }
      //! Asks for the slot where a look-up of the hash starts. Changes nothing.
      void prefetch(uint hash) const;
      //! Enters the node under its serial number, which no entry may have yet.
      void insert(ControlCubeGraphNode *node, const QString &serialNumber);
      //! Removes the node of the serial number; false when there is none.
      bool remove(const QString &serialNumber);
      void clear();
      void swap(GraphNodeIndex &other);

    private:
      struct Slot {
        QString serialNumber;
        ControlCubeGraphNode *node = nullptr;
        uint hash = 0;

        bool holdsEntry() const { return node; }
        std::uint64_t probeHash() const { return hash; }
      };

      LinearProbingTable<Slot, 3, 4> m_table;
  };
}

#endif
