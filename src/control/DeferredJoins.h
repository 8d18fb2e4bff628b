#ifndef DeferredJoins_h
#define DeferredJoins_h

#include <cstddef>
#include <vector>

namespace Tavi {
  class ControlCubeGraphNode;
  class ControlPoint;

  /**
   * The joins between images that points entered whole into a network
   * still owe its image graph, made all at once when the graph is next
   * read or changed in any other way.
   *
   * Joining a point's images one pair at a time touches the adjacency
   * table of each of its images for each other image: in a network of a
   * million measures the tables take hundreds of megabytes, and every
   * touch waits on memory. Noted here instead, the joins are made image by
   * image: all the joins of one image follow one another while its table
   * stays in the cache.
   *
   * What an image's table holds, and in which order, follows only from the
   * sequence of keys entered into it and removed from it. Each point is
   * noted with the nodes of its usable measures as they were when it
   * entered, in its measures' order; completing enters, into each node's
   * table, the points that pass through it in the order they were noted,
   * and for each the point's other nodes in their order: the sequence the
   * measure hooks would have given that table. Nothing but the entry of
   * whole points may happen to the graph while joins are owed: every other
   * change, and every reading of the joins, completes them first.
   *
   * The network owns this backlog and the nodes point to it, so that a
   * node read on its own, however it was reached, completes it. It refers
   * to points and nodes it does not own; the network clears it before it
   * lets go of any of them. Completing changes the nodes: one thread at a
   * time, as the network; threads that read nodes together have the graph
   * completed before they start.
   */
  class DeferredJoins {
    public:
      bool isEmpty() const { return m_points.empty(); }

      /**
       * Notes the joins of a point between every two of the nodes, which
       * are those of its usable measures in the measures' order. Fewer than
       * two nodes join nothing and are not noted.
       */
      void add(ControlPoint *point, const std::vector<ControlCubeGraphNode *> &nodes);

      //! Makes every join noted, node by node, and forgets them.
      void complete();

      //! Forgets the joins noted, without making them.
      void clear();

    private:
      //! A point noted, and where its nodes start in the nodes noted.
      struct Entry {
        ControlPoint *point;
        std::size_t firstNode;
      };

      std::size_t nodeCount(std::size_t entry) const;

      std::vector<Entry> m_points;
      std::vector<ControlCubeGraphNode *> m_nodes;
  };
}

#endif
