#ifndef ControlCubeGraphNode_h
#define ControlCubeGraphNode_h

#include <cstdint>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>

#include "InsertionOrderedSet.h"
#include "PointerHashMap.h"

namespace Tavi {
  class ControlMeasure;
  class ControlPoint;
  class GraphBacklog;

  /**
   * The node of one image in a control network's image graph: the image's
   * serial number, its measures keyed by their points (one per point), and
   * for every image it shares a usable point with, the points that join the
   * two, in the order they were first joined.
   *
   * A node owns none of the measures, points and nodes it refers to; the
   * network owns its nodes and changes them only through its measure hooks.
   * The measures by point and the adjacent nodes are kept in pointer maps
   * of one table each (a network of a million measures would otherwise
   * hold millions of hash nodes); measures and adjacent nodes come out in
   * the tables' order, which, as a hash's, follows from the addresses. The
   * points joining two images are kept in insertion order: one point in
   * the table's own slot, more in an insertion-ordered set, so that images
   * sharing many points join and part in constant time per point.
   *
   * A network's nodes share its backlog of what points entered whole still
   * owe them (GraphBacklog): every operation that reads or changes a node's
   * measures or joins completes the backlog first, so a node answers as if
   * each measure had been entered and each join made when its point
   * entered.
   */
  class ControlCubeGraphNode : public QObject {
    public:
      //! A node of a network, which owes its joins to the backlog given (none: owes none).
      explicit ControlCubeGraphNode(QString sn, GraphBacklog *backlog = nullptr);
      //! Copies the serial number and the measures, not the connections nor the backlog.
      ControlCubeGraphNode(const ControlCubeGraphNode &other);
      ~ControlCubeGraphNode() override;

      //! Copies the connections too (a copy made for a by-value argument would have none).
      const ControlCubeGraphNode &operator=(const ControlCubeGraphNode &other);

      void addMeasure(ControlMeasure *measure);
      void removeMeasure(ControlMeasure *measure);
      void addConnection(ControlCubeGraphNode *node, ControlPoint *point);
      //! Has the start of the adjacent nodes brought in, ahead of a walk over them.
      void prefetchAdjacent() const;
      void removeConnection(ControlCubeGraphNode *node, ControlPoint *point);

      bool contains(ControlPoint *point) const;
      bool isConnected(ControlCubeGraphNode *other) const;
      int getMeasureCount() const;
      QString getSerialNumber() const;
      QList<ControlMeasure *> getMeasures() const;
      QList<ControlMeasure *> getValidMeasures() const;
      QList<ControlCubeGraphNode *> getAdjacentNodes() const;
      //! The same into a list the caller keeps (emptied first), so a walk allocates once.
      void adjacentNodes(QList<ControlCubeGraphNode *> &adjacent) const;
      //! The points joining this image and an adjacent one, in the order they were joined.
      QList<ControlPoint *> getConnectingPoints(ControlCubeGraphNode *other) const;

      ControlMeasure *getMeasure(ControlPoint *point);
      const ControlMeasure *getMeasure(ControlPoint *point) const;
      ControlMeasure *operator[](ControlPoint *point);
      const ControlMeasure *operator[](ControlPoint *point) const;

      QString connectionsToString() const;

    private:
      friend class GraphBacklog;

      /**
       * The points that join this image and one adjacent image, in the
       * order they were first joined: the first alone in place, and two or
       * more in a set of their own. Either fits one word (a set's address
       * is told from a point's by its lowest bit, which the alignment of
       * both leaves clear), so a slot of the adjacent nodes' table takes
       * two words and four fit a cache line: a network of a million
       * measures has millions of such slots, looked up all over memory.
       */
      class JoiningPoints {
        public:
          JoiningPoints() = default;
          JoiningPoints(JoiningPoints &&other) noexcept;
          JoiningPoints &operator=(JoiningPoints &&other) noexcept;
          JoiningPoints(const JoiningPoints &other);
          JoiningPoints &operator=(const JoiningPoints &other);
          ~JoiningPoints();

          //! Appends the point unless it is there; false when it was.
          bool insert(ControlPoint *point);
          //! Removes the point where it stands; false when it was not there.
          bool remove(ControlPoint *point);
          bool isEmpty() const;
          QList<ControlPoint *> toList() const;

        private:
          using PointSet = InsertionOrderedSet<ControlPoint *>;
          static constexpr std::uintptr_t SetBit = 1;

          PointSet *many() const;
          ControlPoint *single() const;
          void setMany(PointSet *set);

          //! Null, a point, or a set's address with SetBit.
          std::uintptr_t m_word = 0;
      };

      ControlMeasure *measureOf(ControlPoint *point) const;
      //! Makes what the backlog owes, so that the measures and connections are current.
      void completeBacklog() const;
      //! Has the measure share the node's serial number and name the node.
      void linkNoted(ControlMeasure *measure);
      //! Undoes linkNoted, unless the measure names another node.
      void unlinkNoted(ControlMeasure *measure);
      void enterNoted(ControlPoint *point, ControlMeasure *measure);
      void joinNoted(ControlCubeGraphNode *node, ControlPoint *point);

      QString serialNumber;
      GraphBacklog *m_backlog;
      PointerHashMap<ControlPoint, ControlMeasure *> measures;
      PointerHashMap<ControlCubeGraphNode, JoiningPoints> connections;
  };
}

#endif
