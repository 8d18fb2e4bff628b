#ifndef GraphBacklog_h
#define GraphBacklog_h

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Tavi {
  class ControlCubeGraphNode;
  class ControlMeasure;
  class ControlPoint;

  /**
   * What a network's image graph still owes the points entered whole into
   * it: the entries of their measures in their images' nodes, and the
   * joins between those images, made all at once when the graph is next
   * read or changed in any other way.
   *
   * Entering a point's measures one at a time touches the tables of each
   * of its images, and joining them touches each image's adjacency table
   * for each other image: in a network of a million measures the tables
   * take hundreds of megabytes, and every touch waits on memory. Noted
   * here instead, they are made image by image: all the entries of one
   * image follow one another while its tables stay in the cache.
   *
   * What a node's tables hold, and in which order, follows only from the
   * sequence of keys entered into them and removed from them. Each point
   * is noted with its measures, their nodes and whether each joins (it and
   * its point are not ignored), as they were when it entered, in its
   * measures' order; completing enters, into each node's tables, the points
   * that pass through it in the order they were noted, and for each point
   * that joins there the nodes of its other joining measures in their
   * order: the sequences the measure hooks would have given those tables.
   * Nothing but the entry of whole points may happen to the graph while
   * entries are owed: every other change, and every reading of the nodes'
   * tables, completes the backlog first. A measure noted is linked to its
   * node at once (it shares the node's serial number and names its node).
   *
   * The network owns this backlog and the nodes point to it, so that a
   * node read on its own, however it was reached, completes it. It refers
   * to points, measures and nodes it does not own; the network clears it
   * before it lets go of any of them.
   *
   * Threads: noting, clearing and unlinking change the network and run one
   * thread at a time, as every change of it. Completing is a reading of the
   * network, which threads may do together: the first reader completes
   * under m_completing while the others wait on it, and m_owed, set last
   * with release order, tells every reader without the lock whether the
   * nodes' tables are whole.
   */
  class GraphBacklog {
    public:
      bool isEmpty() const { return !m_owed.load(std::memory_order_acquire); }

      /**
       * Notes a point with its measures and, for each, the node of its
       * image, in the measures' order; links each measure to its node.
       */
      void add(ControlPoint *point, const std::vector<ControlMeasure *> &measures,
               const std::vector<ControlCubeGraphNode *> &nodes);

      //! Makes every entry and join noted, node by node, and forgets them.
      void complete();

      //! Forgets what was noted, without making it: the points and nodes are going.
      void clear();

      //! Forgets what was noted, with each measure unlinked from its node: the nodes are going.
      void unlink();

    private:
      //! A point noted, and where its measures start and end among the items.
      struct Entry {
        ControlPoint *point;
        std::uint32_t firstItem;
        std::uint32_t endItem;
      };

      //! A measure noted, and its node's address with JoinsBit when it joins its images.
      struct Item {
        std::uintptr_t nodeWord;
        ControlMeasure *measure;

        ControlCubeGraphNode *node() const {
          return reinterpret_cast<ControlCubeGraphNode *>(nodeWord & ~JoinsBit);
        }
        bool joins() const { return nodeWord & JoinsBit; }
      };

      //! A node's share of a point: the point's entry and the node's item among the point's.
      struct Share {
        std::uint32_t entry;
        std::uint32_t item;
      };

      static constexpr std::uintptr_t JoinsBit = 1;

      //! Makes the entries and joins of a point in one node: the share's.
      void enter(const Share &share);

      //! Makes what is noted; the caller holds m_completing.
      void completeLocked();

      std::vector<Entry> m_points;
      std::vector<Item> m_items;
      std::mutex m_completing;
      std::atomic<bool> m_owed{false};
  };
}

#endif
