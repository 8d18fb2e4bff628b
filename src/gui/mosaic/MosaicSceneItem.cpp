/*
 * Turns an image's ground footprint into polygon items in scene coordinates and paints the cube's
 * DNs beneath them. Construction runs setupFootprint() and then reproject(), which rebuilds the
 * polygons and leaves pens, flags and the cached bounding rectangle to updateChildren(); later
 * property changes enter through cubeDisplayChanged(). Painting goes from drawImage() to
 * dnPicture(), which asks cubePixelAt() and getPixelValue() for the view pixels inside a polygon.
 * Nothing here moves the item from (0, 0), so item and scene coordinates agree; scene y is the
 * negated projection Y.
 */
#include "MosaicSceneItem.h"

#include <cmath>

#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QGraphicsPolygonItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "Buffer.h"
#include "Camera.h"
#include "Cube.h"
#include "Directory.h"
#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "LineManager.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "PolygonTools.h"
#include "Project.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Stretch.h"
#include "TProjection.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  MosaicSceneItem::MosaicSceneItem(Image *image, MosaicSceneWidget *parent)
      : QGraphicsObject(), m_scene(parent), m_image(nullptr), m_footprint(nullptr),
        m_stretchFailed(false), m_showingLabel(false), m_ignoreCubeDisplayChanged(false) {
    // Checked before anything is connected: reproject() uses the projection without a test of its
    // own.
    if (!parent->getProjection()) {
      throw IException(IException::UserError, "Parent does not have projection in MosaicWidget",
                       TAVI_FILEINFO);
    }

    m_image = image;
    // When the image dies these two run in this order: m_image is cleared at once, while the item
    // goes later, from the event loop. In between, methods are still called on an item without
    // image, which is why so many of them test m_image.
    connect(image, &QObject::destroyed, this, &MosaicSceneItem::lostCubeDisplay);
    connect(image, &QObject::destroyed, this, &QObject::deleteLater);

    try {
      setupFootprint();
    }
    catch (...) {
      // The destructor does not run for an item that was never made.
      clearPolygons();
      throw;
    }

    setToolTip(m_image->displayProperties()->displayName());
    setAcceptHoverEvents(true);
    // The DN picture is worked out for the exposed part only, which Qt gives with this flag.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);

    // Zooming to one image is offered only where the scene has its tools.
    m_image->displayProperties()->addSupport(
        m_scene->userHasTools() ? ImageDisplayProperties::AllProperties
                                : ImageDisplayProperties::AllProperties &
                                      ~ImageDisplayProperties::Zooming);
    connect(m_image->displayProperties(), &DisplayProperties::propertyChanged, this,
            &MosaicSceneItem::cubeDisplayChanged);
  }

  MosaicSceneItem::~MosaicSceneItem() {
    if (scene()) {
      scene()->removeItem(this);
    }
    clearPolygons();
  }

  // Labels are children of their polygon items and are deleted with them. A polygon that is a
  // child of this item leaves the scene when it is deleted; only a top-level one is taken out
  // first. The cached bounds are emptied too, so a caller on a living item announces the geometry
  // change beforehand, as reproject() does.
  void MosaicSceneItem::clearPolygons() {
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->scene() && !polygon->parentItem()) {
        polygon->scene()->removeItem(polygon);
      }
      delete polygon;
    }
    m_polygons.clear();
    m_boundingRect = QRectF();
  }

  // A missing footprint only throws. A footprint that cannot be projected also schedules the image
  // itself for deletion, then throws with the cube's name added; the scene's addImages() prints
  // that and goes on with the next image.
  void MosaicSceneItem::setupFootprint() {
    if (!m_image) {
      return;
    }
    m_footprint = m_image->footprint();
    const QString name = m_image->displayProperties()->displayName();
    if (!m_footprint) {
      throw IException(IException::UnclassifiedError,
                       tr("Cannot display footprints of images which have no footprints. "
                          "Tried to display [%1]").arg(name),
                       TAVI_FILEINFO);
    }
    try {
      reproject();
    }
    catch (IException &e) {
      m_image->deleteLater();
      throw IException(e, IException::UnclassifiedError,
                       "Could not project the footprint from cube [" + name + "]", TAVI_FILEINFO);
    }
  }

  // Rebuilds the polygons from the unprojected footprint, so it can be repeated for a new
  // projection without adding up errors. The geometry change is announced first, because
  // clearPolygons() already alters what boundingRect() answers.
  void MosaicSceneItem::reproject() {
    prepareGeometryChange();
    clearPolygons();

    Projection *projection = m_scene->getProjection();
    TProjection *triaxial = dynamic_cast<TProjection *>(projection);
    const geos::geom::MultiPolygon *footprint = m_footprint;
    // With a 180 longitude domain a footprint at 350 degrees has to be given to the projection as
    // -10. The converted copy belongs to m_converted and is replaced at the next call; m_footprint
    // stays as the image holds it.
    if (triaxial && triaxial->Has180Domain()) {
      m_converted = PolygonTools::To180(m_footprint);
      footprint = m_converted.get();
    }
    else {
      m_converted.reset();
    }

    m_showingLabel = showing(ImageDisplayProperties::ShowLabel);
    // A label is a child of its polygon item and is drawn by the scene, so its polygon has to be
    // in the scene as well. One polygon with a label therefore becomes a child item, just as
    // several polygons do.
    const bool asChildren = footprint->getNumGeometries() > 1 || m_showingLabel;

    for (size_t i = 0; i < footprint->getNumGeometries(); i++) {
      const geos::geom::Geometry *part = footprint->getGeometryN(i);
      std::unique_ptr<geos::geom::CoordinateSequence> vertices = part->getCoordinates();
      QPolygonF polygon;
      // Coordinates hold longitude in x and latitude in y, while SetGround() takes latitude first.
      // A vertex that cannot be placed is left out and its neighbours are joined directly; if none
      // can be placed, an empty polygon item is still kept.
      for (size_t v = 0; v < vertices->getSize(); v++) {
        const geos::geom::Coordinate &vertex = vertices->getAt(v);
        // A vertex placed past the largest scene (a damaged mapping's) is one not placed.
        if (projection->SetGround(vertex.y, vertex.x)) {
          // Scene y grows downward: a point at projection Y 2500 lies at scene y -2500.
          // cubePixelAt() turns the sign back.
          const QPointF point(projection->XCoord(), -projection->YCoord());
          if (MosaicSceneWidget::withinLargestScene(point)) {
            polygon << point;
          }
        }
      }

      QGraphicsPolygonItem *polygonItem = new QGraphicsPolygonItem(polygon, asChildren ? this : nullptr);
      setFlag(QGraphicsItem::ItemIsSelectable);

      if (m_showingLabel) {
        QGraphicsSimpleTextItem *label = new QGraphicsSimpleTextItem(polygonItem);
        if (m_image) {
          label->setText(m_image->displayProperties()->displayName());
        }
        label->setFlag(QGraphicsItem::ItemIsMovable);
        label->setFont(QFont("Helvetica", 10));
        // The text keeps its size on the screen at any zoom, while its position stays tied to the
        // middle of the polygon's bounds.
        label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        const QRectF bounds = polygon.boundingRect();
        label->setPos(bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2);
        const QRectF itemBounds = polygonItem->boundingRect();
        // A polygon taller than it is wide has its label turned to run along the longer side.
        if (itemBounds.height() > itemBounds.width()) {
          label->setRotation(90);
        }
      }
      m_polygons.append(polygonItem);
    }
    updateChildren();
  }

  // False once the image is gone, so such an item draws no fill, outline, label or DNs.
  bool MosaicSceneItem::showing(int property) const {
    return m_image && m_image->displayProperties()->getValue(property).toBool();
  }

  QColor MosaicSceneItem::color() const {
    if (!m_image) {
      return QColor();
    }
    return m_image->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>();
  }

  // Brings pens, brushes, flags, label visibility and the cached bounds in line with the display
  // properties, without projecting anything. It has to run after the polygons change, as
  // reproject() does at its end.
  void MosaicSceneItem::updateChildren() {
    const bool selectable = m_scene->cubesSelectable();
    // The item takes the selection itself only while it paints its own polygon. With child items
    // the polygons are selected instead, and updateSelection() gathers their state.
    setFlag(QGraphicsItem::ItemIsSelectable, childItems().isEmpty() && selectable);

    QColor opaque = color();
    opaque.setAlpha(255);
    // A cosmetic pen: the scene is in metres, where a pen of width 1 would vanish or smear.
    QPen outline(opaque);
    outline.setWidth(0);

    for (QGraphicsPolygonItem *polygon : m_polygons) {
      polygon->setBrush(showing(ImageDisplayProperties::ShowFill) ? QBrush(color()) : QBrush(Qt::NoBrush));
      polygon->setPen(showing(ImageDisplayProperties::ShowOutline) ? outline : QPen(Qt::NoPen));
      polygon->setFlag(QGraphicsItem::ItemIsSelectable, selectable);

      for (QGraphicsItem *child : polygon->childItems()) {
        child->setVisible(showing(ImageDisplayProperties::ShowLabel));
        child->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
        if (QGraphicsSimpleTextItem *text = dynamic_cast<QGraphicsSimpleTextItem *>(child)) {
          text->setBrush(QBrush(opaque));
        }
      }
    }

    const QRectF bounds = computeBoundingRect();
    // Qt's scene index relies on the old rectangle until prepareGeometryChange() is called, so the
    // member is replaced only after that call.
    if (bounds != m_boundingRect) {
      prepareGeometryChange();
      m_boundingRect = bounds;
    }
    update();
    emit changed(QList<QRectF>());
  }

  QRectF MosaicSceneItem::boundingRect() const {
    return m_boundingRect;
  }

  // Polygon items sit at the item's origin and need no mapping. A label has its own position,
  // rotation and fixed screen size, so its rectangle is mapped into item coordinates; hidden
  // labels do not widen the bounds.
  QRectF MosaicSceneItem::computeBoundingRect() const {
    QRectF bounds;
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      bounds = bounds.united(polygon->boundingRect());
      for (QGraphicsItem *child : polygon->childItems()) {
        if (child->isVisible()) {
          bounds = bounds.united(mapRectFromItem(child, child->boundingRect()));
        }
      }
    }
    return bounds;
  }

  // The DNs go first, so that fill and outline lie over them. Without child items the polygons are
  // in no scene and Qt would not paint them, so they are painted here with this item's own option,
  // which carries the selected state.
  void MosaicSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                              QWidget *widget) {
    if (m_image && showing(ImageDisplayProperties::ShowDNs)) {
      drawImage(painter, option);
    }
    if (childItems().isEmpty()) {
      for (QGraphicsPolygonItem *polygon : m_polygons) {
        polygon->paint(painter, option, widget);
      }
    }
  }

  // An IException from reading or projecting is printed here and ends the drawing; it must not
  // leave the function, or the wait cursor would stay set and the exception would pass through
  // Qt's painting code.
  void MosaicSceneItem::drawImage(QPainter *painter, const QStyleOptionGraphicsItem *option) {
    Stretch *stretch = getStretch();
    if (!stretch) {
      return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      MosaicGraphicsView *view = m_scene->getView();
      // Only the view pixels being repainted are worked out, so a repaint costs what the
      // viewport shows however far the view is zoomed in.
      const QRect exposed =
          view->viewportTransform().mapRect(mapRectToScene(option->exposedRect)).toAlignedRect();
      for (QGraphicsPolygonItem *polygonItem : m_polygons) {
        const QRectF bounds = polygonItem->boundingRect();
        // The polygon's pixels (its rectangle's corners rounded), less any lying
        // wholly outside it: the picture is drawn within the item.
        const QRect whole = view->mapFromScene(bounds).boundingRect() &
                            view->viewportTransform().mapRect(bounds).toAlignedRect();
        const QRect part = whole & exposed;
        if (part.isEmpty()) {
          continue;
        }
        const QImage picture = dnPicture(polygonItem->polygon(), part, stretch);
        // Each picture pixel covers the view pixel it was sampled at.
        painter->drawImage(mapRectFromScene(view->mapToScene(part).boundingRect()), picture,
                           QRectF(picture.rect()));
      }
    }
    catch (IException &e) {
      e.print();
    }
    QApplication::restoreOverrideCursor();
  }

  // Works backwards from the screen: a view pixel is mapped to the scene, then to the ground, then
  // to a cube pixel. The picture starts fully transparent, so pixels outside the polygon, off the
  // cube or Null let the background through. A scene projection that is not a TProjection gives an
  // empty picture.
  QImage MosaicSceneItem::dnPicture(const QPolygonF &polygon, const QRect &viewPixels,
                                    Stretch *stretch) {
    MosaicGraphicsView *view = m_scene->getView();
    QImage picture(viewPixels.size(), QImage::Format_ARGB32);
    picture.fill(0);
    if (!dynamic_cast<TProjection *>(m_scene->getProjection())) {
      return picture;
    }
    // Zoomed in, neighbouring view pixels fall on one cube pixel: it is read once.
    QPoint lastPixel;
    double lastDn = Null;
    bool read = false;
    for (int y = 0; y < picture.height(); y++) {
      for (int x = 0; x < picture.width(); x++) {
        const QPointF scenePoint = view->mapToScene(viewPixels.topLeft() + QPoint(x, y));
        QPoint cubePixel;
        // The polygon test comes first, so the costlier way through projection and ground map is
        // taken only for points inside it.
        if (!polygon.containsPoint(scenePoint, Qt::OddEvenFill) || !cubePixelAt(scenePoint, &cubePixel)) {
          continue;
        }
        if (!read || cubePixel != lastPixel) {
          lastDn = getPixelValue(cubePixel.x(), cubePixel.y());
          lastPixel = cubePixel;
          read = true;
        }
        if (lastDn >= ValidMinimum) {
          const int gray = int(stretch->Map(lastDn)) & 0xff;
          picture.setPixel(x, y, qRgba(gray, gray, gray, 255));
        }
      }
    }
    return picture;
  }

  // The static_cast relies on dnPicture() having turned away other projections. The result is
  // written only when true is returned.
  bool MosaicSceneItem::cubePixelAt(const QPointF &scenePoint, QPoint *cubePixel) {
    TProjection *projection = static_cast<TProjection *>(m_scene->getProjection());
    if (!projection->SetCoordinate(scenePoint.x(), -scenePoint.y())) {
      return false;
    }
    const double latitude = projection->UniversalLatitude();
    const double longitude = projection->UniversalLongitude();
    // Made at the first pixel asked for and kept through later reprojections, since it depends on
    // the cube and not on the scene's projection.
    if (!m_groundMap) {
      m_groundMap = std::make_unique<UniversalGroundMap>(*m_image->cube());
    }
    if (!m_groundMap->SetUniversalGround(latitude, longitude)) {
      return false;
    }
    // Both are rounded to the nearest whole pixel at the end: 12.4 gives 12 and 12.6 gives 13.
    double sample;
    double line;
    Camera *camera = m_groundMap->camera();
    if (camera && camera->InCube()) {
      sample = camera->Sample();
      line = camera->Line();
    }
    else if (Projection *imageProjection = m_groundMap->projection()) {
      sample = imageProjection->WorldX();
      line = imageProjection->WorldY();
    }
    else {
      return false;
    }
    *cubePixel = QPoint(int(std::trunc(sample + 0.5)), int(std::trunc(line + 0.5)));
    return true;
  }

  // Reads a single pixel of band 1. Each call is a read from the cube, which is why dnPicture()
  // remembers the last pixel it asked for.
  double MosaicSceneItem::getPixelValue(int sample, int line) {
    if (!m_image) {
      return 0;
    }
    Cube *cube = m_image->cube();
    Buffer pixel(1, 1, 1, cube->pixelType());
    pixel.SetBasePosition(int(sample + 0.5), int(line + 0.5), 1);
    cube->read(pixel);
    const double value = pixel[0];
    if (value == Null) {
      return Null;
    }
    // Every other special value lies below 0 and so becomes 0.
    return qBound(0.0, value, 255.0);
  }

  // The first call reads the cube's lines for statistics, which can take long on a large cube;
  // later calls return the kept stretch. After a failure m_stretchFailed stops the read from being
  // repeated at every repaint.
  Stretch *MosaicSceneItem::getStretch() {
    if (m_stretchFailed || !m_image) {
      return nullptr;
    }
    if (m_stretch) {
      return m_stretch.get();
    }
    try {
      Cube *cube = m_image->cube();
      Statistics statistics;
      LineManager line(*cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        cube->read(line);
        statistics.AddData(line.DoubleData(), line.size());
      }
      // Filled completely before it moves into m_stretch, so an exception on the way leaves no
      // half-made stretch to be returned later.
      auto stretch = std::make_unique<Stretch>();
      stretch->AddPair(statistics.BestMinimum(99.5), 0);
      stretch->AddPair(statistics.BestMaximum(99.5), 255);
      stretch->SetNullTarget(0);
      stretch->SetLisTarget(0);
      stretch->SetLrsTarget(0);
      stretch->SetHisTarget(255);
      stretch->SetHrsTarget(255);
      stretch->SetBelowTarget(0);
      stretch->SetAboveTarget(255);
      m_stretch = std::move(stretch);
    }
    catch (IException &e) {
      // A cube without a range of values shows fill and outline only; told once.
      m_stretchFailed = true;
      e.print();
      return nullptr;
    }
    return m_stretch.get();
  }

  // With save, the selection in the scene is written to the image's Selected property, one
  // selected polygon being enough; without it, the property is the source. Either way the item and
  // its polygons are then set to the result. The flag keeps the property's change signal from
  // coming back through cubeDisplayChanged() meanwhile.
  void MosaicSceneItem::updateSelection(bool save) {
    m_ignoreCubeDisplayChanged = true;
    if (m_image) {
      ImageDisplayProperties *properties = m_image->displayProperties();
      bool selected = properties->getValue(ImageDisplayProperties::Selected).toBool();
      if (save) {
        selected = isSelected();
        for (QGraphicsPolygonItem *polygon : m_polygons) {
          if (polygon->scene() && polygon->isSelected()) {
            selected = true;
          }
        }
        properties->setSelected(selected);
      }
      if (isSelected() != selected) {
        // Blocked, so that this change is not queued as a new selection by the user; the previous
        // state is put back because the caller may be blocking already.
        const bool wasBlocked = m_scene->blockSelectionChange(true);
        setSelected(selected);
        m_scene->blockSelectionChange(wasBlocked);
      }
      for (QGraphicsPolygonItem *polygon : m_polygons) {
        if (polygon->isSelected() != selected) {
          polygon->setSelected(selected);
        }
      }
    }
    m_ignoreCubeDisplayChanged = false;
  }

  // Updates the selection first and the look afterwards. The polygons are projected again only
  // when the label setting differs from the one they were built with; a new color or fill needs
  // updateChildren() alone.
  void MosaicSceneItem::cubeDisplayChanged() {
    if (m_ignoreCubeDisplayChanged) {
      return;
    }
    const bool wasBlocked = m_scene->blockSelectionChange(true);
    updateSelection(false);
    m_scene->blockSelectionChange(wasBlocked);

    if (showing(ImageDisplayProperties::ShowLabel) == m_showingLabel) {
      updateChildren();
    }
    else {
      // Labels decide whether the polygons are child items.
      reproject();
    }
  }

  void MosaicSceneItem::lostCubeDisplay() {
    m_image = nullptr;
  }

  bool MosaicSceneItem::contains(const QPointF &point) const {
    if (point.isNull()) {
      return false;
    }
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->contains(point)) {
        return true;
      }
    }
    return false;
  }

  // An ignored event reported as handled is offered by Qt to the items below, so a click in the
  // empty corner of a bounding rectangle reaches the footprint under it. Event types without a
  // scene position go to the base class.
  bool MosaicSceneItem::sceneEvent(QEvent *event) {
    QPointF scenePosition;
    bool positioned = true;
    switch (event->type()) {
      case QEvent::GraphicsSceneMouseMove:
      case QEvent::GraphicsSceneMousePress:
      case QEvent::GraphicsSceneMouseRelease:
      case QEvent::GraphicsSceneMouseDoubleClick:
        scenePosition = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
        break;
      case QEvent::GraphicsSceneContextMenu:
        scenePosition = static_cast<QGraphicsSceneContextMenuEvent *>(event)->scenePos();
        break;
      case QEvent::GraphicsSceneHoverEnter:
      case QEvent::GraphicsSceneHoverMove:
      case QEvent::GraphicsSceneHoverLeave:
        scenePosition = static_cast<QGraphicsSceneHoverEvent *>(event)->scenePos();
        break;
      default:
        positioned = false;
        break;
    }
    // Outside the polygons the event belongs to the items below.
    if (positioned && !scenePosition.isNull() && !contains(scenePosition)) {
      event->ignore();
      return true;
    }
    return QGraphicsObject::sceneEvent(event);
  }

  // The menu runs modally, so the local image list outlives the actions that refer to it. A null
  // action stands for a separator, as addActions() reads it.
  void MosaicSceneItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    if (!m_image) {
      return;
    }
    QMenu menu;
    QAction *title = menu.addAction(m_image->displayProperties()->displayName());
    title->setEnabled(false);
    menu.addSeparator();

    Directory *directory = m_scene->directory();
    Project *project = directory ? directory->project() : nullptr;
    ImageList images;
    images.append(m_image);
    QList<QAction *> actions = images.supportedActions(project);
    // The directory's actions refer to their list, which must live as long as the menu.
    ImageList *directoryImages = nullptr;
    if (directory) {
      directoryImages = new ImageList(&menu);
      directoryImages->append(m_image);
      actions.append(nullptr);
      actions.append(directory->supportedActions(directoryImages));
    }
    MosaicSceneWidget::addActions(&menu, actions);
    menu.addSeparator();
    QAction *close = menu.addAction(tr("Close Cube"));
    // Closing deletes the image, not this item: the item follows through the connections made in
    // the constructor. The deletion is deferred, so the image outlives the menu call still running
    // here.
    connect(close, SIGNAL(triggered()), m_image, SLOT(deleteLater()));

    menu.exec(event->screenPos());
  }
}
