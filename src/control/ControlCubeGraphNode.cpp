/*
 * Keeps, for one image, a map from points to measures and a map from adjacent nodes to the points
 * shared with them. Public calls that read or change either map first go through completeBacklog,
 * while the private "Noted" methods write directly and leave the backlog alone. Joins are stored
 * in one direction only, so whoever joins or parts two nodes must make the call on both. An
 * adjacent node keeps its entry only while points join it, and isConnected and adjacentNodes rely
 * on that.
 */
#include "ControlCubeGraphNode.h"

#include <algorithm>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "GraphBacklog.h"
#include "IException.h"

namespace Tavi {
  // The lowest bit of a joining point's word tells a set from a point.
  static_assert(alignof(ControlPoint) > 1 && alignof(InsertionOrderedSet<ControlPoint *>) > 1,
                "a joining point's word needs the lowest bit of both kinds of address");

  ControlCubeGraphNode::JoiningPoints::JoiningPoints(JoiningPoints &&other) noexcept
      : m_word(other.m_word) {
    // The source must let go of its set, or both destructors would delete it.
    other.m_word = 0;
  }


  ControlCubeGraphNode::JoiningPoints &ControlCubeGraphNode::JoiningPoints::operator=(
      JoiningPoints &&other) noexcept {
    // Without this test a move onto itself would delete its own set and end up empty.
    if (this != &other) {
      delete many();
      m_word = other.m_word;
      other.m_word = 0;
    }
    return *this;
  }


  ControlCubeGraphNode::JoiningPoints::JoiningPoints(const JoiningPoints &other)
      : m_word(other.m_word) {
    // A lone point's word is copied as it stands, since points are not owned. A set is owned, so
    // the copy needs one of its own, or it would be deleted twice.
    if (other.many()) {
      m_word = 0;
      setMany(new PointSet(*other.many()));
    }
  }


  ControlCubeGraphNode::JoiningPoints &ControlCubeGraphNode::JoiningPoints::operator=(
      const JoiningPoints &other) {
    if (this != &other) {
      // The copy is made before anything here changes, so a failed allocation leaves this object
      // as it was. The old set is deleted by the move.
      JoiningPoints copy(other);
      *this = std::move(copy);
    }
    return *this;
  }


  ControlCubeGraphNode::JoiningPoints::~JoiningPoints() {
    delete many();
  }


  // Null unless the word carries SetBit, which is masked off to get the address back: a set at
  // 0x5000 is stored as 0x5001, while a point at 0x5000 is stored unchanged.
  ControlCubeGraphNode::JoiningPoints::PointSet *ControlCubeGraphNode::JoiningPoints::many() const {
    return (m_word & SetBit) ? reinterpret_cast<PointSet *>(m_word & ~SetBit) : nullptr;
  }


  // Null both when there is no point and when the points are in a set, so callers ask many()
  // first.
  ControlPoint *ControlCubeGraphNode::JoiningPoints::single() const {
    return (m_word & SetBit) ? nullptr : reinterpret_cast<ControlPoint *>(m_word);
  }


  void ControlCubeGraphNode::JoiningPoints::setMany(PointSet *set) {
    m_word = reinterpret_cast<std::uintptr_t>(set) | SetBit;
  }


  bool ControlCubeGraphNode::JoiningPoints::insert(ControlPoint *point) {
    if (PointSet *set = many()) {
      return set->insert(point);
    }
    ControlPoint *first = single();
    if (!first) {
      m_word = reinterpret_cast<std::uintptr_t>(point);
      return true;
    }
    if (first == point) {
      return false;
    }
    // The word still holds the first point until the set is complete; if an insertion throws, the
    // set is freed and nothing has changed. The first point goes in first to keep the order of
    // joining.
    std::unique_ptr<PointSet> set(new PointSet);
    set->insert(first);
    set->insert(point);
    setMany(set.release());
    return true;
  }


  bool ControlCubeGraphNode::JoiningPoints::remove(ControlPoint *point) {
    if (PointSet *set = many()) {
      // The set stays even when one point or none is left in it; it is not turned back into a lone
      // point.
      return set->remove(point);
    }
    // An empty word also reads as a null single(), so without the test for null, removing a null
    // point would report success.
    if (point && single() == point) {
      m_word = 0;
      return true;
    }
    return false;
  }


  bool ControlCubeGraphNode::JoiningPoints::isEmpty() const {
    const PointSet *set = many();
    // A set emptied by removals still has a nonzero word, so the set itself must be asked.
    return set ? set->isEmpty() : m_word == 0;
  }


  QList<ControlPoint *> ControlCubeGraphNode::JoiningPoints::toList() const {
    if (const PointSet *set = many()) {
      return set->toList();
    }
    ControlPoint *first = single();
    return first ? QList<ControlPoint *>{first} : QList<ControlPoint *>();
  }


  ControlCubeGraphNode::ControlCubeGraphNode(QString sn, GraphBacklog *backlog)
      : QObject(), serialNumber(sn), m_backlog(backlog) {
  }


  // The QObject base starts afresh because QObjects cannot be copied. The other node's backlog is
  // completed before its measures are read, so the copy needs no backlog of its own. The copied
  // measures go on naming the other node in associatedCSN.
  ControlCubeGraphNode::ControlCubeGraphNode(const ControlCubeGraphNode &other)
      : QObject(), serialNumber(other.serialNumber), m_backlog(nullptr) {
    other.completeBacklog();
    measures = other.measures;
  }


  ControlCubeGraphNode::~ControlCubeGraphNode() {
  }


  // Both backlogs are completed: this node's owed joins must not land on
  // the copied connections later.
  const ControlCubeGraphNode &ControlCubeGraphNode::operator=(const ControlCubeGraphNode &other) {
    if (this != &other) {
      completeBacklog();
      other.completeBacklog();
      serialNumber = other.serialNumber;
      measures = other.measures;
      // The adjacent nodes are not told: their own connections do not gain this node. The backlog
      // pointer also stays as it was.
      connections = other.connections;
    }
    return *this;
  }


  void ControlCubeGraphNode::addMeasure(ControlMeasure *measure) {
    // Checked before anything is touched, so a refused measure leaves the node and the measure
    // unchanged.
    if (measure->GetCubeSerialNumber() != serialNumber) {
      throw IException(IException::UserError,
                       "Attempted to add Control Measure with Cube Serial Number " +
                           QString("[") + measure->GetCubeSerialNumber() +
                           "] does not match Serial " + "Number [" + serialNumber + "]",
                       TAVI_FILEINFO);
    }
    completeBacklog();
    linkNoted(measure);
    measures[measure->Parent()] = measure;
  }


  // The measure shares the node's text of their equal serial numbers: the
  // measures of an image then hold it once.
  void ControlCubeGraphNode::linkNoted(ControlMeasure *measure) {
    measure->p_serialNumber = serialNumber;
    measure->associatedCSN = this;
  }


  void ControlCubeGraphNode::unlinkNoted(ControlMeasure *measure) {
    if (measure->associatedCSN == this) {
      measure->associatedCSN = nullptr;
    }
  }


  // Enters the measure without completing the backlog, checking the serial number or linking the
  // measure to the node, all of which addMeasure does.
  void ControlCubeGraphNode::enterNoted(ControlPoint *point, ControlMeasure *measure) {
    measures[point] = measure;
  }


  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    completeBacklog();
    // The entry is found by the measure's parent, so the measure must still belong to its point
    // here. Connections made through that point are not touched; they go through removeConnection.
    measures.remove(measure->Parent());
    measure->associatedCSN = nullptr;
  }


  // It is const so that the reading methods can call it, although completing the backlog may
  // change this node's own maps.
  void ControlCubeGraphNode::completeBacklog() const {
    if (m_backlog && !m_backlog->isEmpty()) {
      m_backlog->complete();
    }
  }


  void ControlCubeGraphNode::joinNoted(ControlCubeGraphNode *node, ControlPoint *point) {
    connections[node].insert(point);
  }


  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    completeBacklog();
    connections[node].insert(point);
  }


  // Only a hint to the memory system, so it does without completing the backlog.
  void ControlCubeGraphNode::prefetchAdjacent() const {
    connections.prefetchSlots();
  }


  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    completeBacklog();
    JoiningPoints *adjacent = connections.find(node);
    // The entry goes with its last point. With points p and q joining the nodes, removing p keeps
    // the entry and removing q drops it; removing a point that is not there changes nothing.
    if (adjacent && adjacent->remove(point) && adjacent->isEmpty()) {
      connections.remove(node);
    }
  }


  bool ControlCubeGraphNode::contains(ControlPoint *point) const {
    completeBacklog();
    return measures.contains(point);
  }


  bool ControlCubeGraphNode::isConnected(ControlCubeGraphNode *other) const {
    completeBacklog();
    return connections.contains(other);
  }


  int ControlCubeGraphNode::getMeasureCount() const {
    completeBacklog();
    return measures.size();
  }


  QString ControlCubeGraphNode::getSerialNumber() const {
    return serialNumber;
  }


  QList<ControlMeasure *> ControlCubeGraphNode::getMeasures() const {
    completeBacklog();
    QList<ControlMeasure *> all;
    all.reserve(measures.size());
    measures.forEach([&all](ControlPoint *, ControlMeasure *measure) { all.append(measure); });
    return all;
  }


  QList<ControlMeasure *> ControlCubeGraphNode::getValidMeasures() const {
    completeBacklog();
    QList<ControlMeasure *> valid;
    measures.forEach([&valid](ControlPoint *, ControlMeasure *measure) {
      if (!measure->IsIgnored()) {
        valid.append(measure);
      }
    });
    return valid;
  }


  QList<ControlCubeGraphNode *> ControlCubeGraphNode::getAdjacentNodes() const {
    QList<ControlCubeGraphNode *> adjacent;
    adjacentNodes(adjacent);
    return adjacent;
  }


  void ControlCubeGraphNode::adjacentNodes(QList<ControlCubeGraphNode *> &adjacent) const {
    // Comes before the size is read, since the owed joins may add adjacent nodes.
    completeBacklog();
    adjacent.clear();
    adjacent.reserve(connections.size());
    connections.forEach(
        [&adjacent](ControlCubeGraphNode *node, const JoiningPoints &) { adjacent.append(node); });
  }


  QList<ControlPoint *> ControlCubeGraphNode::getConnectingPoints(ControlCubeGraphNode *other) const {
    completeBacklog();
    const JoiningPoints *adjacent = connections.find(other);
    return adjacent ? adjacent->toList() : QList<ControlPoint *>();
  }


  // Looks up with find, so asking for an unknown point throws and does not add an empty entry;
  // both getMeasure forms and both index operators behave this way.
  ControlMeasure *ControlCubeGraphNode::measureOf(ControlPoint *point) const {
    completeBacklog();
    ControlMeasure *const *found = measures.find(point);
    if (!found) {
      throw IException(IException::ProgrammerError,
                       "point [" + point->GetId() + "] not found in the ControlCubeGraphNode",
                       TAVI_FILEINFO);
    }
    return *found;
  }


  ControlMeasure *ControlCubeGraphNode::getMeasure(ControlPoint *point) {
    return measureOf(point);
  }


  const ControlMeasure *ControlCubeGraphNode::getMeasure(ControlPoint *point) const {
    return measureOf(point);
  }


  ControlMeasure *ControlCubeGraphNode::operator[](ControlPoint *point) {
    return measureOf(point);
  }


  const ControlMeasure *ControlCubeGraphNode::operator[](ControlPoint *point) const {
    return measureOf(point);
  }


  QString ControlCubeGraphNode::connectionsToString() const {
    completeBacklog();
    QStringList lines;
    connections.forEach([&lines](ControlCubeGraphNode *node, const JoiningPoints &points) {
      QStringList ids;
      for (ControlPoint *point : points.toList()) {
        ids.append(point->GetId());
      }
      lines.append("    " + node->getSerialNumber() + " :  " + ids.join(", "));
    });
    // The table's order depends on addresses, so the lines are sorted as text to give the same
    // output from run to run. The point ids within a line keep their order of joining.
    std::sort(lines.begin(), lines.end());
    return lines.join("\n");
  }
}
