#include "ControlNet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QMutex>
#include <QMutexLocker>
#include <QQueue>

#include "Application.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "GraphBacklog.h"
#include "GraphNodeIndex.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "PointerHashMap.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SharedTexts.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    /**
     * The target a file names. The PVL writer writes an empty value as its
     * null word, so a network saved without a target reads back with the
     * target "Null": that, like an empty or absent name, is no target.
     */
    QString targetOf(const ControlNetFileHeaderV0002 &header) {
      const QString target =
          header.has_targetname() ? fromEightBit(header.targetname()) : QString();
      return target.compare("Null", Qt::CaseInsensitive) == 0 ? QString() : target;
    }
  }


  ControlNet::ControlNet() : QObject(), m_backlog(new GraphBacklog) {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    p_created = Application::DateTime();
    p_modified = Application::DateTime();
  }


  // No destructor runs for a network whose construction fails, so the
  // points read before the failure are released here.
  ControlNet::ControlNet(const QString &filename, Progress *progress)
      : QObject(), m_backlog(new GraphBacklog) {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    try {
      ReadControl(filename, progress);
    }
    catch (...) {
      clear();
      throw;
    }
  }


  ControlNet::ControlNet(const ControlNet &other)
      : QObject(), m_backlog(new GraphBacklog) {
    m_mutex = nullptr;
    p_invalid = false;
    m_ownPoints = true;
    other.pointOrder.forEach(
        [this](ControlPoint *point) { AddPoint(new ControlPoint(*point)); });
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
    m_cameras = other.m_cameras;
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
    nodesBySerial.swap(other.nodesBySerial);
    m_backlog.swap(other.m_backlog);
    std::swap(pointOrder, other.pointOrder);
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
    m_cameras.swap(other.m_cameras);
    p_targetRadii.swap(other.p_targetRadii);
    std::swap(p_invalid, other.p_invalid);

    pointOrder.forEach([this](ControlPoint *point) { point->parentNetwork = this; });
    other.pointOrder.forEach([&other](ControlPoint *point) { point->parentNetwork = &other; });
  }


  // The measures' links to the nodes go with the nodes, those of measures
  // still in the backlog too, so that no measure of a point that outlives
  // the network refers to a node that is gone.
  void ControlNet::clearGraph() {
    m_backlog->unlink();
    for (ControlCubeGraphNode *node : qAsConst(cubeGraphNodes)) {
      for (ControlMeasure *measure : node->getMeasures()) {
        if (measure->associatedCSN == node) {
          measure->associatedCSN = nullptr;
        }
      }
      delete node;
    }
    cubeGraphNodes.clear();
    nodesBySerial.clear();
  }


  // Points the network owns go first, in the order they were added: that is
  // the order their memory was taken in, so the frees walk the heap rather
  // than jump about it. Their measures go with them, so the nodes need not
  // unlink them.
  void ControlNet::clear() {
    if (m_ownPoints && !points.isEmpty()) {
      m_backlog->clear();
      deleteOwnPoints();
      for (ControlCubeGraphNode *node : qAsConst(cubeGraphNodes)) {
        delete node;
      }
      cubeGraphNodes.clear();
      nodesBySerial.clear();
    }
    clearGraph();
    points.clear();
    pointOrder.clear();
  }


  // The texts the measures share with the nodes are asked for a few points
  // ahead of their deletion, so that their counts are not waited for one by
  // one. The points wait in a ring of their own, so the teardown allocates
  // nothing.
  void ControlNet::deleteOwnPoints() {
    const size_t ahead = 8;
    ControlPoint *waiting[ahead] = {};
    size_t visited = 0;
    pointOrder.forEach([&](ControlPoint *point) {
      point->prefetchMeasureTexts();
      ControlPoint *&place = waiting[visited % ahead];
      delete place;
      place = point;
      ++visited;
    });
    for (size_t k = 0; k < ahead; ++k) {
      delete waiting[(visited + k) % ahead];
    }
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


  // Points read are added to those already in the network; should one be
  // refused, those added before it stay.
  void ControlNet::ReadControl(const QString &filename, Progress *progress) {
    const int pointsBefore = pointOrder.size();
    const std::unique_ptr<ControlNetFileV0002> file(ControlNetVersioner::Read(FileName(filename)));
    const ControlNetFileHeaderV0002 &header = file->HeaderMessage();
    p_networkId = fromEightBit(header.networkid());
    SetTarget(targetOf(header));
    p_userName = fromEightBit(header.username());
    p_created = fromEightBit(header.created());
    p_modified = fromEightBit(header.lastmodified());
    p_description = fromEightBit(header.description());

    std::vector<ControlPointFileEntryV0002> &entries = file->PointMessages();
    if (!entries.empty() && progress) {
      progress->SetText("Loading Control Points...");
      progress->SetMaximumSteps(static_cast<int>(entries.size()));
      progress->CheckStatus();
    }
    // Each message is released once its point is made, so the messages
    // and the points they become are not all held at once; the texts that
    // repeat from measure to measure are held once.
    SharedTexts texts;
    for (ControlPointFileEntryV0002 &entry : entries) {
      std::unique_ptr<ControlPoint> point(
          new ControlPoint(entry, p_targetRadii[0], p_targetRadii[1], p_targetRadii[2], &texts));
      ControlPointFileEntryV0002().Swap(&entry);
      refuseRepeatedId(*point, filename, pointsBefore);
      try {
        AddPoint(point.get());
      }
      catch (...) {
        // A point the network took before the failure is the network's to free.
        if (points.find(point->GetId()) == point.get()) {
          point.release();
        }
        throw;
      }
      point.release();
      if (progress) {
        progress->CheckStatus();
      }
    }
  }


  // AddPoint's own refusal of a repeated id speaks to programmers; a file
  // holding one is the user's to mend.
  void ControlNet::refuseRepeatedId(const ControlPoint &point, const QString &filename,
                                    int pointsBefore) const {
    const ControlPoint *holder = points.find(point.GetId());
    if (!holder) {
      return;
    }
    bool readBefore = false;
    for (int i = 0; i < pointsBefore && !readBefore; ++i) {
      readBefore = pointOrder.at(i) == holder;
    }
    const QString what = readBefore ? "a control point with the id [" + point.GetId() +
                                          "] of a point already in the network"
                                    : "two control points with the id [" + point.GetId() + "]";
    throw IException(IException::UserError,
                     "The control network [" + filename + "] holds " + what +
                         "; control point ids must be unique",
                     TAVI_FILEINFO);
  }


  void ControlNet::Write(const QString &filename, bool pvl) {
    ControlNetFileV0002 file;
    ControlNetFileHeaderV0002 &header = file.HeaderMessage();
    header.set_networkid(toEightBit(p_networkId).toStdString());
    header.set_targetname(toEightBit(p_targetName).toStdString());
    header.set_username(toEightBit(p_userName).toStdString());
    header.set_created(toEightBit(p_created).toStdString());
    header.set_lastmodified(toEightBit(p_modified).toStdString());
    header.set_description(toEightBit(p_description).toStdString());

    std::vector<ControlPointFileEntryV0002> &entries = file.PointMessages();
    entries.reserve(static_cast<size_t>(pointOrder.size()));
    pointOrder.forEach(
        [&entries](ControlPoint *point) { entries.push_back(point->ToFileEntry()); });
    ControlNetVersioner::Write(FileName(filename), file, pvl);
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

    // The point is the network's once it is in both tables, and in neither
    // should either refuse it: the caller keeps it then.
    points.insert(point);
    try {
      pointOrder.insert(point);
    }
    catch (...) {
      points.remove(point->GetId(), point);
      throw;
    }
    point->parentNetwork = this;
    enterMeasures(point);
    emit networkStructureModified();
  }


  /**
   * What the measure-added hook does for each measure of a new point in
   * turn, with each image's node looked up once: the first hook makes the
   * nodes of all the point's images, in the measures' order, and each
   * measure enters its node. A measure's hook then joins its image with
   * every other usable one, where joins with the measures before it were
   * already made by theirs (the connections are sets, so those joins change
   * nothing): each image of a usable measure is joined with the others in
   * the measures' order. The nodes are made here; the entries and joins are
   * the backlog's to make, from the measures and nodes in their order, and
   * so the graph, its tables' insertions included, is the one the hooks
   * build.
   */
  void ControlNet::enterMeasures(ControlPoint *point) {
    const int count = point->GetNumMeasures();
    std::vector<ControlMeasure *> measures(static_cast<size_t>(count));
    std::vector<QString> serials(static_cast<size_t>(count));
    std::vector<uint> hashes(static_cast<size_t>(count));
    // The slots of the point's images are asked for together.
    for (int i = 0; i < count; ++i) {
      measures[size_t(i)] = point->GetMeasure(i);
      serials[size_t(i)] = measures[size_t(i)]->GetCubeSerialNumber();
      hashes[size_t(i)] = GraphNodeIndex::hashOf(serials[size_t(i)]);
      nodesBySerial.prefetch(hashes[size_t(i)]);
    }
    std::vector<ControlCubeGraphNode *> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      ControlCubeGraphNode *node = nodesBySerial.find(serials[size_t(i)], hashes[size_t(i)]);
      nodes[size_t(i)] = node ? node : makeNode(serials[size_t(i)]);
    }
    m_backlog->add(point, measures, nodes);
  }


  ControlCubeGraphNode *ControlNet::makeNode(const QString &serialNumber) {
    std::unique_ptr<ControlCubeGraphNode> made(
        new ControlCubeGraphNode(serialNumber, m_backlog.get()));
    cubeGraphNodes.insert(serialNumber, made.get());
    try {
      nodesBySerial.insert(made.get(), made->getSerialNumber());
    }
    catch (...) {
      cubeGraphNodes.remove(serialNumber);
      throw;
    }
    return made.release();
  }


  void ControlNet::completeBacklog() const {
    m_backlog->complete();
  }


  int ControlNet::DeletePoint(ControlPoint *point) {
    if (!point) {
      throw IException(IException::ProgrammerError,
                       "Null pointer passed to ControlNet::DeletePoint!", TAVI_FILEINFO);
    }
    // Looked up by id: a point belongs to the network when its id leads to it.
    if (points.find(point->GetId()) != point) {
      throw IException(IException::UserError,
                       "point [" + point->GetId() + "] does not exist in the network",
                       TAVI_FILEINFO);
    }
    return DeletePoint(point->GetId());
  }


  // Every measure passes through the delete hook while the point is still
  // complete, so the hook still sees the point's other measures.
  int ControlNet::DeletePoint(QString pointId) {
    ControlPoint *point = points.find(pointId);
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
    points.remove(pointId, point);
    pointOrder.remove(point);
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


  // The order holds the point itself, so its place is kept as it is.
  void ControlNet::UpdatePointReference(ControlPoint *point, QString oldId) {
    points.remove(oldId, point);
    points.insert(point);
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
      ControlCubeGraphNode *otherNode = nodesBySerial.find(other->GetCubeSerialNumber());
      if (otherNode != node) {
        node->addConnection(otherNode, point);
        otherNode->addConnection(node, point);
      }
    }
  }


  // Each hook first makes what the backlog owes, which must come before
  // its own changes as it would have without the backlog.
  void ControlNet::measureAdded(ControlMeasure *measure) {
    completeBacklog();
    checkMeasure(measure);
    requirePointOf(measure);
    ControlPoint *point = measure->Parent();

    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      const QString serial = point->GetMeasure(i)->GetCubeSerialNumber();
      if (!nodesBySerial.find(serial)) {
        makeNode(serial);
      }
    }

    ControlCubeGraphNode *node = nodesBySerial.find(measure->GetCubeSerialNumber());
    node->addMeasure(measure);

    if (point->IsIgnored() || measure->IsIgnored()) {
      return;
    }
    joinThroughPoint(node, point);
  }


  void ControlNet::measureDeleted(ControlMeasure *measure) {
    completeBacklog();
    ControlCubeGraphNode *node = nodesBySerial.find(measure->GetCubeSerialNumber());
    if (!node) {
      return;
    }
    if (!measure->IsIgnored() && !measure->Parent()->IsIgnored()) {
      measureIgnored(measure);
    }
    node->removeMeasure(measure);
    if (node->getMeasureCount() == 0) {
      cubeGraphNodes.remove(node->getSerialNumber());
      nodesBySerial.remove(node->getSerialNumber());
      delete node;
    }
  }


  // The other measures' ignore flags are not consulted: a connection that
  // does not exist is not removed.
  void ControlNet::measureIgnored(ControlMeasure *measure) {
    completeBacklog();
    checkMeasure(measure);
    const QString serial = measure->GetCubeSerialNumber();
    ControlCubeGraphNode *node = nodesBySerial.find(serial);
    if (!node) {
      throw IException(IException::ProgrammerError, "Node does not exist for [" + serial + "]",
                       TAVI_FILEINFO);
    }

    ControlPoint *point = measure->Parent();
    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      ControlCubeGraphNode *otherNode =
          nodesBySerial.find(point->GetMeasure(i)->GetCubeSerialNumber());
      if (otherNode && otherNode != node) {
        otherNode->removeConnection(node, point);
        node->removeConnection(otherNode, point);
      }
    }
  }


  // The measure's own flag is not consulted: its callers clear it first.
  void ControlNet::measureUnIgnored(ControlMeasure *measure) {
    completeBacklog();
    checkMeasure(measure);
    requirePointOf(measure);
    ControlPoint *point = measure->Parent();

    for (int i = 0; i < point->GetNumMeasures(); ++i) {
      const QString serial = point->GetMeasure(i)->GetCubeSerialNumber();
      if (!nodesBySerial.find(serial)) {
        throw IException(IException::ProgrammerError, "Node does not exist for [" + serial + "]",
                         TAVI_FILEINFO);
      }
    }
    if (point->IsIgnored()) {
      return;
    }

    ControlCubeGraphNode *node = nodesBySerial.find(measure->GetCubeSerialNumber());
    joinThroughPoint(node, point);
  }


  void ControlNet::emitNetworkStructureModified() {
    emit networkStructureModified();
  }


  ControlCubeGraphNode *ControlNet::getGraphNode(QString serialNumber) {
    completeBacklog();
    ControlCubeGraphNode *node = nodesBySerial.find(serialNumber);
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
    completeBacklog();
    return cubeGraphNodes.values();
  }


  QList<QString> ControlNet::GetCubeSerials() const {
    return cubeGraphNodes.keys();
  }


  ControlCubeGraphNode *ControlNet::nodeOf(const QString &serialNumber) const {
    ControlCubeGraphNode *node = nodesBySerial.find(serialNumber);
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
    ControlCubeGraphNode *node = nodesBySerial.find(serialNumber);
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
    pointOrder.forEach([&](const ControlPoint *point) {
      count += point->GetNumLockedMeasures();
    });
    return count;
  }


  int ControlNet::GetNumEditLockPoints() {
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      if (point->IsEditLocked()) ++count;
    });
    return count;
  }


  int ControlNet::GetNumIgnoredMeasures() {
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      count += point->GetNumMeasures() - point->GetNumValidMeasures();
    });
    return count;
  }


  int ControlNet::GetNumMeasures() const {
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      count += point->GetNumMeasures();
    });
    return count;
  }


  int ControlNet::GetNumPoints() const {
    return points.size();
  }


  int ControlNet::GetNumValidMeasures() {
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      if (!point->IsIgnored()) {
        count += point->GetNumValidMeasures();
      }
    });
    return count;
  }


  int ControlNet::GetNumValidPoints() {
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      if (!point->IsIgnored()) ++count;
    });
    return count;
  }


  void ControlNet::ClearTrueupRejected() {
    pointOrder.forEach([&](ControlPoint *point) {
      point->ClearTrueupRejected();
    });
  }


  ControlPoint *ControlNet::pointOf(const QString &pointId) const {
    ControlPoint *point = points.find(pointId);
    if (!point) {
      throw IException(IException::ProgrammerError,
                       "The control network has no control points with an ID equal to [" +
                           pointId + "]",
                       TAVI_FILEINFO);
    }
    return point;
  }


  ControlPoint *ControlNet::pointAt(int index) const {
    if (index < 0 || index >= pointOrder.size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(index) + "] out of range", TAVI_FILEINFO);
    }
    return pointOrder.at(index);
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
    list.reserve(pointOrder.size());
    pointOrder.forEach([&list](ControlPoint *point) { list.append(point); });
    return list;
  }


  QList<QString> ControlNet::GetPointIds() const {
    QList<QString> ids;
    ids.reserve(pointOrder.size());
    pointOrder.forEach([&ids](ControlPoint *point) { ids.append(point->GetId()); });
    return ids;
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


  // The cube is closed again before the next image; its camera stays. The
  // measures are walked in point-id order, so that of several measures
  // without an image the same one is named in every run.
  void ControlNet::SetImages(SerialNumberList &list, Progress *progress) {
    if (progress) {
      progress->SetText("Setting input images...");
      progress->SetMaximumSteps(list.size());
      progress->CheckStatus();
    }

    for (int i = 0; i < list.size(); i++) {
      const QString serialNumber = list.serialNumber(i);
      const QString fileName = list.fileName(i);
      Cube cube;
      cube.open(fileName, "r");
      std::shared_ptr<Tavi::Camera> camera;
      try {
        camera = CameraFactory::Create(cube);
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         "Unable to create camera for cube file " + fileName, TAVI_FILEINFO);
      }
      m_cameras.append(camera);
      p_cameraMap.insert(serialNumber, camera.get());
      p_cameraValidMeasuresMap.insert(serialNumber, 0);
      p_cameraRejectedMeasuresMap.insert(serialNumber, 0);
      p_cameraList.append(camera.get());
      cube.close();
      if (progress) {
        progress->CheckStatus();
      }
    }

    pointOrder.forEach([this, &list](ControlPoint *point) {
      for (const QString &serialNumber : point->getCubeSerialNumbers()) {
        if (!list.hasSerialNumber(serialNumber)) {
          throw IException(IException::UserError,
                           "Control point [" + point->GetId() + "], measure [" + serialNumber +
                               "] does not have a cube with a matching serial number",
                           TAVI_FILEINFO);
        }
        ControlMeasure *measure = point->GetMeasure(serialNumber);
        measure->SetCamera(p_cameraMap.value(serialNumber));
        if (!measure->IsIgnored()) {
          p_cameraValidMeasuresMap[serialNumber]++;
        }
      }
    });
  }


  void ControlNet::SetImages(const QString &imageListFile) {
    SerialNumberList list(imageListFile, true, nullptr);
    SetImages(list, nullptr);
  }


  // A position past the cameras would read outside the list.
  Tavi::Camera *ControlNet::Camera(int index) {
    if (index < 0 || index >= p_cameraList.size()) {
      throw IException(IException::ProgrammerError,
                       "Camera index [" + toString(index) + "] out of range", TAVI_FILEINFO);
    }
    return p_cameraList[index];
  }


  int ControlNet::GetNumberOfValidMeasuresInImage(const QString &serialNumber) {
    return p_cameraValidMeasuresMap.value(serialNumber, 0);
  }


  int ControlNet::GetNumberOfTrueupRejectedMeasuresInImage(const QString &serialNumber) {
    return p_cameraRejectedMeasuresMap.value(serialNumber, 0);
  }


  void ControlNet::IncrementNumberOfRejectedMeasuresInImage(const QString &serialNumber) {
    p_cameraRejectedMeasuresMap[serialNumber]++;
  }


  void ControlNet::DecrementNumberOfRejectedMeasuresInImage(const QString &serialNumber) {
    auto counter = p_cameraRejectedMeasuresMap.find(serialNumber);
    if (counter != p_cameraRejectedMeasuresMap.end() && counter.value() > 0) {
      counter.value()--;
    }
  }


  void ControlNet::ComputeResiduals() {
    pointOrder.forEach([&](ControlPoint *point) {
      point->ComputeResiduals();
    });
  }


  void ControlNet::ComputeApriori() {
    pointOrder.forEach([&](ControlPoint *point) {
      if (!point->IsIgnored()) {
        point->ComputeApriori();
      }
    });
  }


  // A point without a valid residual (never computed, or every measure
  // ignored) has no average; counted as its Null value it would swamp the
  // mean, so it is left out. The points are summed in the order they were
  // added, so the sum rounds the same way in every run.
  double ControlNet::AverageResidual() {
    double sum = 0.0;
    int count = 0;
    pointOrder.forEach([&](const ControlPoint *point) {
      if (point->IsIgnored()) return;
      const double average = point->GetStatistic(&ControlMeasure::GetResidualMagnitude).Average();
      if (average == Null) return;
      sum += average;
      count++;
    });
    return count == 0 ? 0.0 : sum / count;
  }


  // A point without a valid residual has Null as its maximum, which is
  // never the greater.
  double ControlNet::GetMaximumResidual() {
    double maximum = 0.0;
    pointOrder.forEach([&](const ControlPoint *point) {
      const double largest = point->GetStatistic(&ControlMeasure::GetResidualMagnitude).Maximum();
      if (largest > maximum) {
        maximum = largest;
      }
    });
    return maximum;
  }


  namespace {
    /**
     * The seeded shuffles draw from the C library's rand_r() with one seed
     * per thread: the generator behind Qt 4's qsrand() and qrand() on this
     * platform, whose orders the traversals keep (Qt 5's qrand() draws other
     * numbers). A thread that has not seeded it starts from 1, as qrand()
     * does.
     */
    thread_local unsigned shuffleSeed = 1;
  }


  void ControlNet::Shuffle(QList<ControlCubeGraphNode *> &list) const {
    for (int i = list.size() - 1; i > 0; i--) {
      const int j = static_cast<int>(rand_r(&shuffleSeed) * (1.0 / 2147483648.0) * (i + 1));
      list.swapItemsAt(i, j);
    }
  }


  // Every node met is queued with all its neighbours, visited or not; the
  // island comes back in the set's order, not in the order of discovery.
  // The walk marks the nodes it has met in a table of its own and fills the
  // island's set once, in the order of discovery: the set is the one the
  // walk would have filled as it went, so its order is the same.
  QList<ControlCubeGraphNode *> ControlNet::RandomBFS(QList<ControlCubeGraphNode *> list) const {
    completeBacklog();
    shuffleSeed = 42;
    if (list.isEmpty()) {
      return {};
    }
    Shuffle(list);

    std::vector<ControlCubeGraphNode *> queue{list.first()};
    std::vector<ControlCubeGraphNode *> discovered;
    PointerHashMap<ControlCubeGraphNode, bool> met;
    QList<ControlCubeGraphNode *> neighbours;
    for (std::size_t next = 0; next < queue.size(); ++next) {
      // The nodes a few places ahead lie anywhere in a large graph: their
      // lines are asked for before they are needed.
      if (next + 8 < queue.size()) {
        __builtin_prefetch(queue[next + 8]);
        met.prefetch(queue[next + 8]);
      }
      if (next + 4 < queue.size()) {
        queue[next + 4]->prefetchAdjacent();
      }
      ControlCubeGraphNode *node = queue[next];
      bool &seen = met[node];
      if (seen) continue;
      seen = true;
      discovered.push_back(node);
      node->adjacentNodes(neighbours);
      Shuffle(neighbours);
      queue.insert(queue.end(), neighbours.begin(), neighbours.end());
    }
    // Filled as the walk would fill it, without reserving: a set's order
    // follows from the sizes it grew through.
    QSet<ControlCubeGraphNode *> island;
    for (ControlCubeGraphNode *node : discovered) {
      island.insert(node);
    }
    return QList<ControlCubeGraphNode *>(island.begin(), island.end());
  }


  // The remaining nodes keep their order from one island to the next, which
  // fixes each island's seeded start; they are sifted once per island
  // rather than removed one by one.
  QList<QList<ControlCubeGraphNode *>> ControlNet::GetNodeConnections() const {
    completeBacklog();
    QList<ControlCubeGraphNode *> remaining = cubeGraphNodes.values();
    QList<QList<ControlCubeGraphNode *>> islands;
    while (!remaining.isEmpty()) {
      const QList<ControlCubeGraphNode *> island = RandomBFS(remaining);
      const QSet<ControlCubeGraphNode *> members(island.begin(), island.end());
      QList<ControlCubeGraphNode *> rest;
      rest.reserve(remaining.size() - members.size());
      for (ControlCubeGraphNode *node : qAsConst(remaining)) {
        if (!members.contains(node)) {
          rest.append(node);
        }
      }
      remaining.swap(rest);
      islands.append(island);
    }
    return islands;
  }


  QList<QList<QString>> ControlNet::GetSerialConnections() const {
    QList<QList<QString>> serialIslands;
    for (const QList<ControlCubeGraphNode *> &island : GetNodeConnections()) {
      QList<QString> serials;
      serials.reserve(island.size());
      for (const ControlCubeGraphNode *node : island) {
        serials.append(node->getSerialNumber());
      }
      serialIslands.append(serials);
    }
    return serialIslands;
  }


  namespace {
    /**
     * A stable merge sort of items that each point to an object the
     * comparison reads (a measure). A stable sort's order is unique, so this
     * gives std::stable_sort's; it differs in asking, during each merge, for
     * the objects of the items a few places ahead in both runs. The measures
     * of a large network lie far apart in the heap, and without that every
     * comparison would wait on memory.
     */
    template <typename Item, typename Object, typename Less>
    void stableSortReadingAhead(std::vector<Item> &items, Object *Item::*object, Less less) {
      const std::size_t count = items.size();
      const std::size_t Run = 16;
      const std::size_t Ahead = 16;
      auto readAhead = [object](const Item &item) {
        const char *bytes = reinterpret_cast<const char *>(item.*object);
        for (std::size_t offset = 0; offset < sizeof(Object); offset += 64) {
          __builtin_prefetch(bytes + offset);
        }
      };

      for (std::size_t start = 0; start < count; start += Run) {
        const std::size_t end = std::min(count, start + Run);
        for (std::size_t next = end; next < std::min(count, end + Run); next++) {
          readAhead(items[next]);
        }
        for (std::size_t i = start + 1; i < end; i++) {
          Item item = items[i];
          std::size_t j = i;
          for (; j > start && less(item, items[j - 1]); j--) {
            items[j] = items[j - 1];
          }
          items[j] = item;
        }
      }

      std::vector<Item> merged(count);
      for (std::size_t width = Run; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
          const std::size_t middle = std::min(count, low + width);
          const std::size_t high = std::min(count, low + 2 * width);
          std::size_t left = low, right = middle, to = low;
          while (left < middle && right < high) {
            if (left + Ahead < middle) readAhead(items[left + Ahead]);
            if (right + Ahead < high) readAhead(items[right + Ahead]);
            merged[to++] = less(items[right], items[left]) ? items[right++] : items[left++];
          }
          std::copy(items.begin() + left, items.begin() + middle, merged.begin() + to);
          std::copy(items.begin() + right, items.begin() + high,
                    merged.begin() + to + (middle - left));
        }
        items.swap(merged);
      }
    }
  }


  /**
   * Kruskal's construction over images and points, a measure being the
   * edge between its point and its image. Which measures join is decided by
   * whether the two ends are already joined, which the partition answers
   * whatever shape its trees have; so the forest joins the smaller tree
   * under the larger and points walked paths at their root, and chooses the
   * same measures as plain parent links in time that stays near linear.
   *
   * The measures are put in the order of their addresses before they are
   * sorted by the comparison, which reads them: the sort's early passes
   * then read neighbouring measures, not measures all over the heap. That
   * is also the order of measures that compare equal, which the
   * construction leaves open.
   */
  QSet<ControlMeasure *> ControlNet::MinimumSpanningTree(
      QList<ControlCubeGraphNode *> &island,
      bool lessThan(const ControlMeasure *, const ControlMeasure *)) const {
    struct Edge {
      ControlMeasure *measure;
      int image;
      int point;
    };

    // The island's images, each once, are the first vertices.
    std::vector<ControlCubeGraphNode *> images(island.begin(), island.end());
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    std::vector<ControlVertex> vertices;
    std::vector<Edge> edges;
    std::size_t measureCount = 0;
    for (const ControlCubeGraphNode *node : images) {
      measureCount += node->getMeasureCount();
    }
    edges.reserve(measureCount);
    vertices.reserve(images.size() + measureCount);
    for (std::size_t image = 0; image < images.size(); image++) {
      vertices.push_back(ControlVertex{images[image], nullptr, nullptr});
      for (ControlMeasure *measure : images[image]->getMeasures()) {
        edges.push_back(Edge{measure, static_cast<int>(image), -1});
      }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge &a, const Edge &b) { return a.measure < b.measure; });

    // Then the points of their measures.
    std::vector<std::pair<ControlPoint *, int>> pointsOfEdges;
    pointsOfEdges.reserve(edges.size());
    for (std::size_t e = 0; e < edges.size(); e++) {
      pointsOfEdges.push_back({edges[e].measure->Parent(), static_cast<int>(e)});
    }
    std::sort(pointsOfEdges.begin(), pointsOfEdges.end());
    for (std::size_t i = 0; i < pointsOfEdges.size(); i++) {
      if (i == 0 || pointsOfEdges[i].first != pointsOfEdges[i - 1].first) {
        vertices.push_back(ControlVertex{nullptr, pointsOfEdges[i].first, nullptr});
      }
      edges[pointsOfEdges[i].second].point = static_cast<int>(vertices.size()) - 1;
    }

    stableSortReadingAhead(edges, &Edge::measure, [lessThan](const Edge &a, const Edge &b) {
      return lessThan(a.measure, b.measure);
    });

    std::vector<int> treeSize(vertices.size(), 1);
    auto rootOf = [](ControlVertex *vertex) {
      ControlVertex *root = vertex;
      while (root->parent) {
        root = root->parent;
      }
      while (vertex != root) {
        ControlVertex *next = vertex->parent;
        vertex->parent = root;
        vertex = next;
      }
      return root;
    };

    std::vector<int> treeEdges(vertices.size(), 0);
    std::vector<const Edge *> joining;
    int unjoined = static_cast<int>(vertices.size());
    for (const Edge &edge : edges) {
      if (unjoined <= 1) break;
      ControlVertex *pointRoot = rootOf(&vertices[edge.point]);
      ControlVertex *imageRoot = rootOf(&vertices[edge.image]);
      if (pointRoot == imageRoot) continue;
      int &pointSize = treeSize[pointRoot - vertices.data()];
      int &imageSize = treeSize[imageRoot - vertices.data()];
      if (pointSize < imageSize) {
        pointRoot->parent = imageRoot;
        imageSize += pointSize;
      }
      else {
        imageRoot->parent = pointRoot;
        pointSize += imageSize;
      }
      joining.push_back(&edge);
      treeEdges[edge.point]++;
      unjoined--;
    }

    // A point reached by one tree edge joins no two images.
    QSet<ControlMeasure *> tree;
    tree.reserve(static_cast<int>(joining.size()));
    for (const Edge *edge : joining) {
      if (treeEdges[edge->point] > 1) {
        tree.insert(edge->measure);
      }
    }

    const int nodes = island.size();
    const int size = tree.size();
    if (nodes > 1 && (size < nodes || size > 2 * nodes)) {
      throw IException(IException::ProgrammerError,
                       "An island of n = [" + toString(nodes) +
                           "] > 1 nodes must have a minimum spanning tree of e edges such that "
                           " n <= e <= 2n, but e = [" + toString(size) + "]",
                       TAVI_FILEINFO);
    }
    return tree;
  }


  // Only the first and last positions of an adjacent image can be farthest.
  QPair<int, int> ControlNet::CalcBWAndCE(QList<QString> serials) const {
    QVector<const ControlCubeGraphNode *> nodes;
    nodes.reserve(serials.size());
    QHash<const ControlCubeGraphNode *, QPair<int, int>> positions;
    for (int i = 0; i < serials.size(); i++) {
      const ControlCubeGraphNode *node = getGraphNode(serials[i]);
      nodes.append(node);
      auto known = positions.find(node);
      if (known == positions.end()) {
        positions.insert(node, qMakePair(i, i));
      }
      else {
        known.value().second = i;
      }
    }

    QVector<int> widths(nodes.size(), 0);
    for (int i = 0; i < nodes.size(); i++) {
      for (ControlCubeGraphNode *neighbour : nodes[i]->getAdjacentNodes()) {
        const auto position = positions.constFind(neighbour);
        if (position == positions.constEnd()) continue;
        widths[i] = std::max({widths[i], std::abs(i - position.value().first),
                              std::abs(i - position.value().second)});
      }
    }

    const int bandwidth = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const int reaching = static_cast<int>(std::count(widths.begin(), widths.end(), bandwidth));
    return qMakePair(bandwidth, reaching);
  }


  bool ControlNet::ControlMeasureLessThanFunctor::operator()(ControlMeasure *const &a,
                                                             ControlMeasure *const &b) const {
    return (a->*m_accessor)() < (b->*m_accessor)();
  }


  QList<ControlMeasure *> ControlNet::sortedMeasureList(double (ControlMeasure::*statFunc)() const,
                                                        double min, double max) {
    QList<ControlMeasure *> measures;
    pointOrder.forEach([&](ControlPoint *point) {
      if (point->IsIgnored()) return;
      for (int i = 0; i < point->GetNumMeasures(); i++) {
        ControlMeasure *measure = point->GetMeasure(i);
        if (measure->IsIgnored()) continue;
        const double value = (measure->*statFunc)();
        if (min < value && value <= max) {
          measures.append(measure);
        }
      }
    });
    std::stable_sort(measures.begin(), measures.end(), ControlMeasureLessThanFunctor(statFunc));
    return measures;
  }
}
