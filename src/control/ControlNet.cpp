#include "ControlNet.h"

#include <algorithm>
#include <cmath>

#include <QMutex>
#include <QMutexLocker>

#include "Application.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "IException.h"
#include "IString.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TProjection.h"

namespace Tavi {
  ControlNet::ControlNet() : QObject() {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    p_created = Application::DateTime();
    p_modified = Application::DateTime();
  }


  ControlNet::ControlNet(const QString &filename, Progress *progress) : QObject() {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    ReadControl(filename, progress);
  }


  ControlNet::ControlNet(const ControlNet &other) : QObject() {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    for (int i = 0; i < other.pointIds.size(); ++i) {
      AddPoint(new ControlPoint(*other.points.value(other.pointIds.at(i))));
    }
    m_ownPoints = true;
    p_targetName = other.p_targetName;
    p_targetRadii = other.p_targetRadii;
    p_networkId = other.p_networkId;
    p_created = other.p_created;
    p_modified = other.p_modified;
    p_description = other.p_description;
    p_userName = other.p_userName;
    p_invalid = other.p_invalid;
    p_cameraMap = other.p_cameraMap;
    p_cameraList = other.p_cameraList;
  }


  ControlNet::~ControlNet() {
    clear();
  }


  // The temporary takes this network's former points, nodes and tables
  // with it; the mutex and the per-image counters are those of a fresh copy.
  ControlNet &ControlNet::operator=(const ControlNet &other) {
    if (this != &other) {
      ControlNet copy(other);
      swap(copy);
    }
    return *this;
  }


  void ControlNet::swap(ControlNet &other) {
    points.swap(other.points);
    cubeGraphNodes.swap(other.cubeGraphNodes);
    std::swap(pointIds, other.pointIds);
    std::swap(m_mutex, other.m_mutex);
    p_targetName.swap(other.p_targetName);
    p_networkId.swap(other.p_networkId);
    p_created.swap(other.p_created);
    p_modified.swap(other.p_modified);
    p_description.swap(other.p_description);
    p_userName.swap(other.p_userName);
    p_cameraMap.swap(other.p_cameraMap);
    p_cameraValidMeasuresMap.swap(other.p_cameraValidMeasuresMap);
    p_cameraRejectedMeasuresMap.swap(other.p_cameraRejectedMeasuresMap);
    p_cameraList.swap(other.p_cameraList);
    p_targetRadii.swap(other.p_targetRadii);
    std::swap(p_invalid, other.p_invalid);

    for (ControlPoint *point : qAsConst(points)) {
      point->parentNetwork = this;
    }
    for (ControlPoint *point : qAsConst(other.points)) {
      point->parentNetwork = &other;
    }
  }


  // The measures' links to the nodes go with the nodes, so that no measure
  // of a point that outlives the network refers to a node that is gone.
  void ControlNet::clearGraph() {
    for (ControlCubeGraphNode *node : qAsConst(cubeGraphNodes)) {
      for (ControlMeasure *measure : node->getMeasures()) {
        if (measure->associatedCSN == node) {
          measure->associatedCSN = nullptr;
        }
      }
      delete node;
    }
    cubeGraphNodes.clear();
  }


  void ControlNet::clear() {
    clearGraph();
    if (m_ownPoints) {
      for (ControlPoint *point : qAsConst(points)) {
        delete point;
      }
    }
    points.clear();
    pointIds.clear();
  }


  QList<ControlPoint *> ControlNet::take() {
    if (!m_ownPoints) {
      throw IException(IException::ProgrammerError, "Ownership has already been taken",
                       TAVI_FILEINFO);
    }
    QList<ControlPoint *> taken = GetPoints();
    m_ownPoints = false;
    clear();
    for (ControlPoint *point : qAsConst(taken)) {
      point->parentNetwork = nullptr;
    }
    return taken;
  }


  // Network files are read and written by the control network file classes,
  // which this version does not have yet.
  void ControlNet::ReadControl(const QString &filename, Progress *) {
    throw IException(IException::UserError,
                     "Cannot read the control network file [" + filename +
                         "]: this version of Tavi does not read control network files yet",
                     TAVI_FILEINFO);
  }


  void ControlNet::Write(const QString &filename, bool) {
    throw IException(IException::UserError,
                     "Cannot write the control network file [" + filename +
                         "]: this version of Tavi does not write control network files yet",
                     TAVI_FILEINFO);
  }


  void ControlNet::AddPoint(ControlPoint *point) {
    if (!point) {
      throw IException(IException::ProgrammerError, "Null pointer passed to ControlNet::AddPoint!",
                       TAVI_FILEINFO);
    }
    if (points.contains(point->GetId())) {
      throw IException(IException::ProgrammerError, "ControlPoint must have unique Id",
                       TAVI_FILEINFO);
    }

    points.insert(point->GetId(), point);
    pointIds.insert(point->GetId());
    point->parentNetwork = this;
    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      measureAdded(point->GetMeasure(i));
    }
    emit networkStructureModified();
  }


  int ControlNet::DeletePoint(ControlPoint *point) {
    if (!point) {
      throw IException(IException::ProgrammerError,
                       "Null pointer passed to ControlNet::DeletePoint!", TAVI_FILEINFO);
    }
    // Looked up by id: a point belongs to the network when its id leads to it.
    if (points.value(point->GetId(), nullptr) != point) {
      throw IException(IException::UserError,
                       "point [" + point->GetId() + "] does not exist in the network",
                       TAVI_FILEINFO);
    }
    return DeletePoint(point->GetId());
  }


  // Every measure passes through the delete hook while the point is still
  // complete, so the hook still sees the point's other measures.
  int ControlNet::DeletePoint(QString pointId) {
    ControlPoint *point = points.value(pointId, nullptr);
    if (!point) {
      throw IException(IException::UserError,
                       "point Id [" + pointId + "] does not exist in the network",
                       TAVI_FILEINFO);
    }
    if (point->IsEditLocked()) {
      return ControlPoint::PointLocked;
    }

    const bool wasIgnored = point->IsIgnored();
    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      measureDeleted(point->GetMeasure(i));
    }
    points.remove(pointId);
    pointIds.remove(pointId);
    delete point;

    if (!wasIgnored) {
      emit networkStructureModified();
    }
    return ControlPoint::Success;
  }


  int ControlNet::DeletePoint(int index) {
    return DeletePoint(pointAt(index)->GetId());
  }


  bool ControlNet::ContainsPoint(QString pointId) const {
    return points.contains(pointId);
  }


  void ControlNet::UpdatePointReference(ControlPoint *point, QString oldId) {
    points.remove(oldId);
    points.insert(point->GetId(), point);
    pointIds.replace(oldId, point->GetId());
  }


  void ControlNet::checkMeasure(ControlMeasure *measure) const {
    if (!measure) {
      throw IException(IException::ProgrammerError,
                       "NULL measure passed to ControlNet::AddControlCubeGraphNode!",
                       TAVI_FILEINFO);
    }
    if (!measure->Parent()) {
      throw IException(IException::ProgrammerError,
                       "Control measure with NULL parent passed to "
                       "ControlNet::AddControlCubeGraphNode!",
                       TAVI_FILEINFO);
    }
  }


  void ControlNet::requirePointOf(ControlMeasure *measure) const {
    const QString pointId = measure->Parent()->GetId();
    if (!ContainsPoint(pointId)) {
      throw IException(IException::ProgrammerError,
                       "ControlNet does not contain the point [" + pointId + "]", TAVI_FILEINFO);
    }
  }


  //! Joins the image of a node with the image of every measure of the point that is not ignored.
  void ControlNet::joinThroughPoint(ControlCubeGraphNode *node, ControlPoint *point) {
    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      ControlMeasure *other = point->GetMeasure(i);
      if (other->IsIgnored()) continue;
      ControlCubeGraphNode *otherNode = cubeGraphNodes.value(other->GetCubeSerialNumber());
      if (otherNode != node) {
        node->addConnection(otherNode, point);
        otherNode->addConnection(node, point);
      }
    }
  }


  void ControlNet::measureAdded(ControlMeasure *measure) {
    checkMeasure(measure);
    requirePointOf(measure);
    ControlPoint *point = measure->Parent();

    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      const QString serial = point->GetMeasure(i)->GetCubeSerialNumber();
      if (!cubeGraphNodes.contains(serial)) {
        cubeGraphNodes.insert(serial, new ControlCubeGraphNode(serial));
      }
    }

    ControlCubeGraphNode *node = cubeGraphNodes.value(measure->GetCubeSerialNumber());
    node->addMeasure(measure);

    if (point->IsIgnored() || measure->IsIgnored()) {
      return;
    }
    joinThroughPoint(node, point);
  }


  void ControlNet::measureDeleted(ControlMeasure *measure) {
    ControlCubeGraphNode *node = cubeGraphNodes.value(measure->GetCubeSerialNumber(), nullptr);
    if (!node) {
      return;
    }
    if (!measure->IsIgnored() && !measure->Parent()->IsIgnored()) {
      measureIgnored(measure);
    }
    node->removeMeasure(measure);
    if (node->getMeasureCount() == 0) {
      cubeGraphNodes.remove(node->getSerialNumber());
      delete node;
    }
  }


  // The other measures' ignore flags are not consulted: a connection that
  // does not exist is not removed.
  void ControlNet::measureIgnored(ControlMeasure *measure) {
    checkMeasure(measure);
    const QString serial = measure->GetCubeSerialNumber();
    ControlCubeGraphNode *node = cubeGraphNodes.value(serial, nullptr);
    if (!node) {
      throw IException(IException::ProgrammerError, "Node does not exist for [" + serial + "]",
                       TAVI_FILEINFO);
    }

    ControlPoint *point = measure->Parent();
    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      ControlCubeGraphNode *otherNode =
          cubeGraphNodes.value(point->GetMeasure(i)->GetCubeSerialNumber(), nullptr);
      if (otherNode && otherNode != node) {
        otherNode->removeConnection(node, point);
        node->removeConnection(otherNode, point);
      }
    }
  }


  // The measure's own flag is not consulted: its callers clear it first.
  void ControlNet::measureUnIgnored(ControlMeasure *measure) {
    checkMeasure(measure);
    requirePointOf(measure);
    ControlPoint *point = measure->Parent();

    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      const QString serial = point->GetMeasure(i)->GetCubeSerialNumber();
      if (!cubeGraphNodes.contains(serial)) {
        throw IException(IException::ProgrammerError, "Node does not exist for [" + serial + "]",
                         TAVI_FILEINFO);
      }
    }
    if (point->IsIgnored()) {
      return;
    }

    ControlCubeGraphNode *node = cubeGraphNodes.value(measure->GetCubeSerialNumber());
    joinThroughPoint(node, point);
  }


  void ControlNet::emitNetworkStructureModified() {
    emit networkStructureModified();
  }


  ControlCubeGraphNode *ControlNet::getGraphNode(QString serialNumber) {
    ControlCubeGraphNode *node = cubeGraphNodes.value(serialNumber, nullptr);
    if (!node) {
      throw IException(IException::ProgrammerError,
                       "Serial Number [" + serialNumber + "] does not exist in the network.",
                       TAVI_FILEINFO);
    }
    return node;
  }


  const ControlCubeGraphNode *ControlNet::getGraphNode(QString serialNumber) const {
    return const_cast<ControlNet *>(this)->getGraphNode(serialNumber);
  }


  QList<ControlCubeGraphNode *> ControlNet::GetCubeGraphNodes() {
    return cubeGraphNodes.values();
  }


  QList<QString> ControlNet::GetCubeSerials() const {
    return cubeGraphNodes.keys();
  }


  ControlCubeGraphNode *ControlNet::nodeOf(const QString &serialNumber) const {
    ControlCubeGraphNode *node = cubeGraphNodes.value(serialNumber, nullptr);
    if (!node) {
      throw IException(IException::ProgrammerError,
                       "Cube Serial Number [" + serialNumber + "] not found in the network",
                       TAVI_FILEINFO);
    }
    return node;
  }


  void ControlNet::ValidateSerialNumber(QString serialNumber) const {
    nodeOf(serialNumber);
  }


  QList<ControlMeasure *> ControlNet::GetMeasuresInCube(QString serialNumber) {
    return nodeOf(serialNumber)->getMeasures();
  }


  // The list is made before the first deletion: deleting the image's last
  // measure deletes its node.
  void ControlNet::DeleteMeasuresWithId(QString serialNumber) {
    const QList<ControlMeasure *> measures = nodeOf(serialNumber)->getMeasures();
    for (ControlMeasure *measure : measures) {
      measure->Parent()->Delete(measure);
    }
  }


  ControlPoint *ControlNet::FindClosest(QString serialNumber, double sample, double line) {
    ControlCubeGraphNode *node = cubeGraphNodes.value(serialNumber, nullptr);
    if (!node) {
      throw IException(IException::ProgrammerError,
                       "serialNumber [" + serialNumber + "] not found in ControlNet",
                       TAVI_FILEINFO);
    }

    const double limit = 99999999.0;
    double minimumDistance = limit;
    ControlPoint *closest = nullptr;
    for (ControlMeasure *measure : node->getMeasures()) {
      const double lineDifference = line - measure->GetLine();
      const double sampleDifference = sample - measure->GetSample();
      const double distance =
          std::sqrt(lineDifference * lineDifference + sampleDifference * sampleDifference);
      if (minimumDistance > distance) {
        minimumDistance = distance;
        closest = measure->Parent();
      }
    }

    if (!closest) {
      throw IException(IException::ProgrammerError,
                       "No point found within " + toString(limit, 14) +
                           "pixels of sample/line [" + toString(sample, 14) + ", " +
                           toString(line, 14) + "]",
                       TAVI_FILEINFO);
    }
    return closest;
  }


  int ControlNet::getEdgeCount() const {
    int edges = 0;
    for (const ControlCubeGraphNode *node : cubeGraphNodes) {
      edges += node->getAdjacentNodes().size();
    }
    return edges;
  }


  QString ControlNet::CubeGraphToString() const {
    QStringList serials = cubeGraphNodes.keys();
    std::sort(serials.begin(), serials.end());
    QString text;
    for (const QString &serial : qAsConst(serials)) {
      text += "  " + serial + "\n" + cubeGraphNodes.value(serial)->connectionsToString() + "\n";
    }
    return text;
  }


  QString ControlNet::CreatedDate() const { return p_created; }
  QString ControlNet::Description() const { return p_description; }
  QString ControlNet::GetNetworkId() const { return p_networkId; }
  QString ControlNet::GetTarget() const { return p_targetName; }
  QString ControlNet::GetUserName() const { return p_userName; }
  bool ControlNet::IsValid() const { return !p_invalid; }


  int ControlNet::GetNumEditLockMeasures() {
    int count = 0;
    for (const ControlPoint *point : qAsConst(points)) {
      count += point->GetNumLockedMeasures();
    }
    return count;
  }


  int ControlNet::GetNumEditLockPoints() {
    int count = 0;
    for (const ControlPoint *point : qAsConst(points)) {
      if (point->IsEditLocked()) ++count;
    }
    return count;
  }


  int ControlNet::GetNumIgnoredMeasures() {
    int count = 0;
    for (const ControlPoint *point : qAsConst(points)) {
      count += point->GetNumMeasures() - point->GetNumValidMeasures();
    }
    return count;
  }


  int ControlNet::GetNumMeasures() const {
    int count = 0;
    for (const ControlPoint *point : points) {
      count += point->GetNumMeasures();
    }
    return count;
  }


  int ControlNet::GetNumPoints() const {
    return points.size();
  }


  int ControlNet::GetNumValidMeasures() {
    int count = 0;
    for (const ControlPoint *point : qAsConst(points)) {
      if (!point->IsIgnored()) {
        count += point->GetNumValidMeasures();
      }
    }
    return count;
  }


  int ControlNet::GetNumValidPoints() {
    int count = 0;
    for (const ControlPoint *point : qAsConst(points)) {
      if (!point->IsIgnored()) ++count;
    }
    return count;
  }


  void ControlNet::ClearTrueupRejected() {
    for (ControlPoint *point : qAsConst(points)) {
      point->ClearTrueupRejected();
    }
  }


  ControlPoint *ControlNet::pointOf(const QString &pointId) const {
    ControlPoint *point = points.value(pointId, nullptr);
    if (!point) {
      throw IException(IException::ProgrammerError,
                       "The control network has no control points with an ID equal to [" +
                           pointId + "]",
                       TAVI_FILEINFO);
    }
    return point;
  }


  ControlPoint *ControlNet::pointAt(int index) const {
    if (index < 0 || index >= pointIds.size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] out of range", TAVI_FILEINFO);
    }
    return points.value(pointIds.at(index));
  }


  const ControlPoint *ControlNet::GetPoint(QString pointId) const { return pointOf(pointId); }
  ControlPoint *ControlNet::GetPoint(QString pointId) { return pointOf(pointId); }
  const ControlPoint *ControlNet::GetPoint(int index) const { return pointAt(index); }
  ControlPoint *ControlNet::GetPoint(int index) { return pointAt(index); }
  const ControlPoint *ControlNet::operator[](QString pointId) const { return pointOf(pointId); }
  ControlPoint *ControlNet::operator[](QString pointId) { return pointOf(pointId); }
  const ControlPoint *ControlNet::operator[](int index) const { return pointAt(index); }
  ControlPoint *ControlNet::operator[](int index) { return pointAt(index); }


  QList<ControlPoint *> ControlNet::GetPoints() {
    QList<ControlPoint *> list;
    list.reserve(pointIds.size());
    pointIds.forEach([this, &list](const QString &pointId) { list.append(points.value(pointId)); });
    return list;
  }


  QList<QString> ControlNet::GetPointIds() const {
    return pointIds.toList();
  }


  std::vector<Distance> ControlNet::GetTargetRadii() {
    return p_targetRadii;
  }


  void ControlNet::SetCreatedDate(const QString &date) { p_created = date; }
  void ControlNet::SetDescription(const QString &newDescription) { p_description = newDescription; }
  void ControlNet::SetModifiedDate(const QString &date) { p_modified = date; }
  void ControlNet::SetMutex(QMutex *mutex) { m_mutex = mutex; }
  void ControlNet::SetNetworkId(const QString &id) { p_networkId = id; }
  void ControlNet::SetUserName(const QString &name) { p_userName = name; }


  // Networks read on several threads at once look their targets up one at
  // a time, under the mutex their reader registered.
  void ControlNet::SetTarget(const QString &target) {
    QMutexLocker locker(m_mutex);
    p_targetName = target;
    p_targetRadii.clear();
    if (target == "") {
      p_targetRadii = {Distance(), Distance(), Distance()};
      return;
    }
    const PvlGroup radii = TProjection::TargetRadii(target);
    const Distance equatorial(toDouble(radii["EquatorialRadius"][0]), Distance::Meters);
    const Distance polar(toDouble(radii["PolarRadius"][0]), Distance::Meters);
    p_targetRadii = {equatorial, equatorial, polar};
  }
}
