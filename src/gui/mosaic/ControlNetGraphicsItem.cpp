#include "ControlNetGraphicsItem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QCoreApplication>
#include <QGraphicsScene>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointGraphicsItem.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicGraphicsScene.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"
#include "TabBar.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    bool farApart(const QPointF &a, const QPointF &b) {
      return std::fabs(a.x() - b.x()) > 1e-12 || std::fabs(a.y() - b.y()) > 1e-12;
    }
  }

  ControlNetGraphicsItem::ControlNetGraphicsItem(ControlNet *controlNet,
                                                 MosaicSceneWidget *sceneWidget)
      : m_controlNet(controlNet), m_sceneWidget(sceneWidget) {
    sceneWidget->getScene()->addItem(this);
    buildChildren();
    connect(sceneWidget, SIGNAL(projectionChanged(Projection *)), this, SLOT(buildChildren()));
    connect(sceneWidget, SIGNAL(cubesChanged()), this, SLOT(buildChildren()));
    setZValue(DBL_MAX);
  }

  ControlNetGraphicsItem::~ControlNetGraphicsItem() = default;

  QRectF ControlNetGraphicsItem::boundingRect() const {
    return QRectF();
  }

  void ControlNetGraphicsItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {
  }

  void ControlNetGraphicsItem::setArrowsVisible(bool visible, bool colorByMeasureCount,
                                                int brightestMeasureCount, bool colorByResidual,
                                                double brightestResidual) {
    for (QGraphicsItem *child : childItems()) {
      ControlPointGraphicsItem *mark = static_cast<ControlPointGraphicsItem *>(child);
      mark->setArrowSettings(visible, colorByMeasureCount, brightestMeasureCount,
                             colorByResidual, brightestResidual);
      mark->setRect(mark->calcRect());
      mark->update();
    }
  }

  QString ControlNetGraphicsItem::snToFileName(QString serialNumber) {
    if (!m_serialNumbers || m_serialNumbers->size() == 0) {
      return QString();
    }
    try {
      return m_serialNumbers->fileName(serialNumber);
    }
    catch (IException &) {
      return QString();
    }
  }

  QPointF ControlNetGraphicsItem::project(double latitude, double longitude) const {
    Projection *projection = m_sceneWidget->getProjection();
    if (!projection || !projection->SetUniversalGround(latitude, longitude)) {
      return QPointF();
    }
    return QPointF(projection->XCoord(), -projection->YCoord());
  }

  QPointF ControlNetGraphicsItem::projectCached(const QPointF &longitudeLatitude) const {
    if (longitudeLatitude.isNull()) {
      return QPointF();
    }
    return project(longitudeLatitude.y(), longitudeLatitude.x());
  }

  QPair<QPointF, QPointF> ControlNetGraphicsItem::pointToScene(ControlPoint *point) {
    const GroundPair cached = m_positionCache.value(point);
    if (!cached.second.isNull()) {
      // A ground position the new projection cannot place leaves the point
      // unplaced (or without its arrow): the cache keeps it for later ones.
      const QPointF position = projectCached(cached.second);
      if (position.isNull()) {
        return {QPointF(), QPointF()};
      }
      return {projectCached(cached.first), position};
    }
    if (!m_sceneWidget->getProjection()) {
      return {QPointF(), QPointF()};
    }

    QPointF adjusted;
    QPointF adjustedGround;
    const SurfacePoint adjustedPoint = point->GetAdjustedSurfacePoint();
    if (adjustedPoint.Valid()) {
      const double latitude = adjustedPoint.GetLatitude().degrees();
      const double longitude = adjustedPoint.GetLongitude().degrees();
      adjusted = project(latitude, longitude);
      if (!adjusted.isNull()) {
        adjustedGround = QPointF(longitude, latitude);
      }
    }

    QPointF apriori;
    QPointF aprioriGround;
    const SurfacePoint aprioriPoint = point->GetAprioriSurfacePoint();
    if (aprioriPoint.Valid()) {
      const double latitude = aprioriPoint.GetLatitude().degrees();
      const double longitude = aprioriPoint.GetLongitude().degrees();
      apriori = project(latitude, longitude);
      if (!apriori.isNull()) {
        aprioriGround = QPointF(longitude, latitude);
      }
    }

    if (apriori.isNull()) {
      const QPointF ground = referenceGround(point);
      if (!ground.isNull()) {
        apriori = project(ground.y(), ground.x());
        if (!apriori.isNull()) {
          aprioriGround = ground;
        }
      }
    }

    if (!adjusted.isNull() && farApart(adjusted, apriori)) {
      m_positionCache.insert(point, {apriori.isNull() ? QPointF() : aprioriGround, adjustedGround});
      return {apriori, adjusted};
    }
    m_positionCache.insert(point, {QPointF(), apriori.isNull() ? QPointF() : aprioriGround});
    return {QPointF(), apriori};
  }

  QPointF ControlNetGraphicsItem::referenceGround(ControlPoint *point) {
    try {
      const QString fileName = snToFileName(point->GetReferenceSN());
      if (fileName.isEmpty()) {
        return QPointF();
      }
      UniversalGroundMap *map = groundMap(fileName);
      const ControlMeasure *reference = point->GetRefMeasure();
      if (!map->SetImage(reference->GetSample(), reference->GetLine())) {
        return QPointF();
      }
      return QPointF(map->UniversalLongitude(), map->UniversalLatitude());
    }
    catch (IException &) {
      // No reference measure, cube, camera or projection: the point has no a priori position.
      return QPointF();
    }
  }

  UniversalGroundMap *ControlNetGraphicsItem::groundMap(const QString &fileName) {
    std::unique_ptr<UniversalGroundMap> &entry = m_groundMaps[fileName];
    if (!entry) {
      // A failed attempt leaves the null entry, to be tried again for the next point.
      Cube cube;
      cube.open(FileName(fileName).expanded(), "r");
      entry = std::make_unique<UniversalGroundMap>(cube, UniversalGroundMap::PreferCamera);
    }
    return entry.get();
  }

  void ControlNetGraphicsItem::buildChildren() {
    // Out of the scene while its children change: the scene then takes the old marks out and
    // the new ones in as one subtree each, instead of indexing them one at a time.
    QGraphicsScene *shownIn = scene();
    if (shownIn) {
      shownIn->removeItem(this);
    }
    const QList<QGraphicsItem *> children = childItems();
    // From the last, so that each removal leaves the sibling list unshifted.
    for (int i = children.count() - 1; i >= 0; i--) {
      delete children[i];
    }
    if (m_controlNet) {
      makeChildren();
    }
    if (shownIn) {
      shownIn->addItem(this);
      // The scene polishes new items on a queued call; taking one out before that searches
      // its whole waiting list, so the next rebuild would cost the points squared.
      QCoreApplication::sendPostedEvents(shownIn, QEvent::MetaCall);
    }
  }

  void ControlNetGraphicsItem::makeChildren() {
    m_serialNumbers = std::make_unique<SerialNumberList>(true);
    for (const QString &fileName : m_sceneWidget->cubeFileNames()) {
      try {
        m_serialNumbers->add(fileName);
      }
      catch (IException &) {
        // No serial number, a duplicate or another target: the image's points go unplaced.
      }
    }

    ProgressBar *progress = static_cast<ProgressBar *>(m_sceneWidget->getProgress());
    const int count = m_controlNet->GetNumPoints();
    if (progress) {
      progress->setText("Calculating CP Locations");
      progress->setRange(0, count - 1);
      progress->setValue(0);
      progress->setVisible(true);
    }
    // About a thousand steps show every change the bar can draw, for far less than one per point.
    const int step = std::max(1, count / 1000);
    for (int i = 0; i < count; i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      const QPair<QPointF, QPointF> placed = pointToScene(point);
      new ControlPointGraphicsItem(placed.second, placed.first, point, m_serialNumbers.get(),
                                   m_sceneWidget, this);
      if (progress && (i % step == 0 || i == count - 1)) {
        progress->setValue(i);
      }
    }
    if (progress) {
      progress->setVisible(false);
    }
  }
}
