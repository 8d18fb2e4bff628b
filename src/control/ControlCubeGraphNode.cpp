#include "ControlCubeGraphNode.h"

#include <algorithm>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "IException.h"

namespace Tavi {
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
    measure->associatedCSN = this;
    measures.insert(measure->Parent(), measure);
  }


  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    measures.remove(measure->Parent());
    measure->associatedCSN = nullptr;
  }


  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    connections[node].insert(point);
  }


  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto adjacent = connections.find(node);
    if (adjacent == connections.end()) {
      return;
    }
    if (adjacent->remove(point) && adjacent->isEmpty()) {
      connections.erase(adjacent);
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
    return measures.values();
  }


  QList<ControlMeasure *> ControlCubeGraphNode::getValidMeasures() const {
    QList<ControlMeasure *> valid;
    for (ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) {
        valid.append(measure);
      }
    }
    return valid;
  }


  QList<ControlCubeGraphNode *> ControlCubeGraphNode::getAdjacentNodes() const {
    return connections.keys();
  }


  QList<ControlPoint *> ControlCubeGraphNode::getConnectingPoints(ControlCubeGraphNode *other) const {
    auto adjacent = connections.find(other);
    return adjacent == connections.end() ? QList<ControlPoint *>() : adjacent->toList();
  }


  ControlMeasure *ControlCubeGraphNode::measureOf(ControlPoint *point) const {
    auto found = measures.find(point);
    if (found == measures.end()) {
      throw IException(IException::ProgrammerError,
                       "point [" + point->GetId() + "] not found in the ControlCubeGraphNode",
                       TAVI_FILEINFO);
    }
    return found.value();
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
    for (auto adjacent = connections.begin(); adjacent != connections.end(); ++adjacent) {
      QStringList ids;
      adjacent.value().forEach([&ids](ControlPoint *point) { ids.append(point->GetId()); });
      lines.append("    " + adjacent.key()->getSerialNumber() + " :  " + ids.join(", "));
    }
    std::sort(lines.begin(), lines.end());
    return lines.join("\n");
  }
}
