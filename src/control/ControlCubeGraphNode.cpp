#include "ControlCubeGraphNode.h"

#include <algorithm>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "IException.h"

namespace Tavi {
  ControlCubeGraphNode::JoiningPoints::JoiningPoints(const JoiningPoints &other)
      : m_single(other.m_single),
        m_many(other.m_many ? new InsertionOrderedSet<ControlPoint *>(*other.m_many) : nullptr) {
  }


  ControlCubeGraphNode::JoiningPoints &ControlCubeGraphNode::JoiningPoints::operator=(
      const JoiningPoints &other) {
    if (this != &other) {
      JoiningPoints copy(other);
      *this = std::move(copy);
    }
    return *this;
  }


  bool ControlCubeGraphNode::JoiningPoints::insert(ControlPoint *point) {
    if (m_many) {
      return m_many->insert(point);
    }
    if (!m_single) {
      m_single = point;
      return true;
    }
    if (m_single == point) {
      return false;
    }
    m_many.reset(new InsertionOrderedSet<ControlPoint *>);
    m_many->insert(m_single);
    m_many->insert(point);
    m_single = nullptr;
    return true;
  }


  bool ControlCubeGraphNode::JoiningPoints::remove(ControlPoint *point) {
    if (m_many) {
      return m_many->remove(point);
    }
    if (m_single && m_single == point) {
      m_single = nullptr;
      return true;
    }
    return false;
  }


  bool ControlCubeGraphNode::JoiningPoints::isEmpty() const {
    return m_many ? m_many->isEmpty() : !m_single;
  }


  QList<ControlPoint *> ControlCubeGraphNode::JoiningPoints::toList() const {
    if (m_many) {
      return m_many->toList();
    }
    return m_single ? QList<ControlPoint *>{m_single} : QList<ControlPoint *>();
  }


  ControlCubeGraphNode::ControlCubeGraphNode(QString sn) : QObject(), serialNumber(sn) {
  }


  ControlCubeGraphNode::ControlCubeGraphNode(const ControlCubeGraphNode &other)
      : QObject(), serialNumber(other.serialNumber), measures(other.measures) {
  }


  ControlCubeGraphNode::~ControlCubeGraphNode() {
  }


  const ControlCubeGraphNode &ControlCubeGraphNode::operator=(const ControlCubeGraphNode &other) {
    if (this != &other) {
      serialNumber = other.serialNumber;
      measures = other.measures;
      connections = other.connections;
    }
    return *this;
  }


  void ControlCubeGraphNode::addMeasure(ControlMeasure *measure) {
    if (measure->GetCubeSerialNumber() != serialNumber) {
      throw IException(IException::UserError,
                       "Attempted to add Control Measure with Cube Serial Number " +
                           QString("[") + measure->GetCubeSerialNumber() +
                           "] does not match Serial " + "Number [" + serialNumber + "]",
                       TAVI_FILEINFO);
    }
    // The measure shares the node's text of their equal serial numbers:
    // the measures of an image then hold it once.
    measure->p_serialNumber = serialNumber;
    measure->associatedCSN = this;
    measures[measure->Parent()] = measure;
  }


  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    measures.remove(measure->Parent());
    measure->associatedCSN = nullptr;
  }


  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    connections[node].insert(point);
  }


  void ControlCubeGraphNode::prefetch(ControlPoint *point, ControlCubeGraphNode *adjacent) const {
    if (point) measures.prefetch(point);
    if (adjacent) connections.prefetch(adjacent);
    if (!point && !adjacent) connections.prefetchSlots();
  }


  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    JoiningPoints *adjacent = connections.find(node);
    if (adjacent && adjacent->remove(point) && adjacent->isEmpty()) {
      connections.remove(node);
    }
  }


  bool ControlCubeGraphNode::contains(ControlPoint *point) const {
    return measures.contains(point);
  }


  bool ControlCubeGraphNode::isConnected(ControlCubeGraphNode *other) const {
    return connections.contains(other);
  }


  int ControlCubeGraphNode::getMeasureCount() const {
    return measures.size();
  }


  QString ControlCubeGraphNode::getSerialNumber() const {
    return serialNumber;
  }


  QList<ControlMeasure *> ControlCubeGraphNode::getMeasures() const {
    QList<ControlMeasure *> all;
    all.reserve(measures.size());
    measures.forEach([&all](ControlPoint *, ControlMeasure *measure) { all.append(measure); });
    return all;
  }


  QList<ControlMeasure *> ControlCubeGraphNode::getValidMeasures() const {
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
    adjacent.clear();
    adjacent.reserve(connections.size());
    connections.forEach(
        [&adjacent](ControlCubeGraphNode *node, const JoiningPoints &) { adjacent.append(node); });
  }


  QList<ControlPoint *> ControlCubeGraphNode::getConnectingPoints(ControlCubeGraphNode *other) const {
    const JoiningPoints *adjacent = connections.find(other);
    return adjacent ? adjacent->toList() : QList<ControlPoint *>();
  }


  ControlMeasure *ControlCubeGraphNode::measureOf(ControlPoint *point) const {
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
    QStringList lines;
    connections.forEach([&lines](ControlCubeGraphNode *node, const JoiningPoints &points) {
      QStringList ids;
      for (ControlPoint *point : points.toList()) {
        ids.append(point->GetId());
      }
      lines.append("    " + node->getSerialNumber() + " :  " + ids.join(", "));
    });
    std::sort(lines.begin(), lines.end());
    return lines.join("\n");
  }
}
