/*
 * Draws footprints and cube data through MosaicSceneItem and checks the result by child items, by
 * single pixels and by events sent to the scene. The fixture owns the scene, its images and a
 * folder for their files; show() adds an image and returns its item, and picture() with pixelAt()
 * reads colours back by longitude and latitude. Two of the tests call paint() directly on an image
 * of their own, which lets them choose the exposed rectangle and compare pixel for pixel. Scene
 * coordinates are metres with y pointing down, so latitudes are negated throughout.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include "FailureText.h"
#include "GuiScreenshot.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "Stretch.h"
#include "TProjection.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The members are destroyed in reverse order: the scene goes first, then the images it shows,
  // then the folder with their files.
  class MosaicSceneItemTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, true, false, nullptr);
        m_scene->resize(400, 300);
        m_scene->show();
      }

      // Writes a cube of 10 x 10 pixels and keeps its image in m_images, whose index follows the
      // order of these calls. The default DN is sample + 10 line, so each pixel has its own value,
      // from 11 at the first to 110 at the last.
      Image *image(const QString &name, const QString &footprint, const PvlGroup &mapping = sceneMapping(),
                   PixelValue value = [](int s, int l) { return s + 10.0 * l; }) {
        return m_images.add(sceneCube(m_folder.filePath(name + ".cub"), footprint, mapping, 10, 10, value));
      }

      MosaicSceneItem *show(Image *image) {
        ImageList list(QList<Image *>{image});
        m_scene->addImages(list);
        settle();
        // The lookup only reports a missing item and still returns null, because a function with a
        // return value cannot use the fatal assertions.
        MosaicSceneItem *item = m_scene->cubeToMosaic(image);
        EXPECT_NE(nullptr, item) << image->fileName().toStdString();
        return item;
      }

      //! Shows the image with its cube data alone, without fill or outline.
      MosaicSceneItem *showDnsAlone(Image *image) {
        // The image is added first: its display properties are then changed while the item is
        // already listening to them.
        MosaicSceneItem *item = show(image);
        ImageDisplayProperties *properties = image->displayProperties();
        properties->setShowFill(false);
        properties->setShowOutline(false);
        properties->setShowDNs(true);
        settle();
        return item;
      }

      // Looks at direct children only. An item that paints its single polygon itself gives an
      // empty list, and labels are not found here because they hang below the polygons.
      QList<QGraphicsPolygonItem *> polygons(MosaicSceneItem *item) {
        QList<QGraphicsPolygonItem *> found;
        for (QGraphicsItem *child : item->childItems()) {
          if (auto polygon = dynamic_cast<QGraphicsPolygonItem *>(child)) found << polygon;
        }
        return found;
      }

      QImage picture() { return m_scene->getView()->viewport()->grab().toImage(); }
      QColor pixelAt(const QImage &image, double longitude, double latitude) {
        // Works only for places inside the viewport, since the pixel is read from a picture of
        // exactly that area; the caller passes a picture taken at the current zoom.
        const QPoint p = m_scene->getView()->mapFromScene(longitude * metresPerDegree(),
                                                          -latitude * metresPerDegree());
        return QColor(image.pixel(p));
      }

      TemporaryFolder m_folder;
      SceneImages m_images;
      std::unique_ptr<MosaicSceneWidget> m_scene;
  };
}

TEST_F(MosaicSceneItemTest, OnePolygonIsPaintedByTheItemMoreAreChildren) {
  MosaicSceneItem *single = show(image("one", squareFootprint(10, 10, 10)));
  EXPECT_TRUE(single->childItems().isEmpty());
  EXPECT_TRUE(single->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_EQ(1, m_scene->getScene()->items().count()) << "one scene item per image";
  EXPECT_EQ("one.cub", single->toolTip());
  EXPECT_TRUE(m_images[0]->displayProperties()->supports(ImageDisplayProperties::AllProperties));

  // Two squares, from 30 to 32 and from 40 to 42 degrees east. Together they span 12 degrees, the
  // width expected of the bounding rectangle below.
  MosaicSceneItem *pair = show(image("two", "MULTIPOLYGON (((30 10, 32 10, 32 12, 30 12, 30 10)), "
                                            "((40 10, 42 10, 42 12, 40 12, 40 10)))"));
  ASSERT_EQ(2, polygons(pair).count());
  // With several polygons the children take the clicks, so the selectable flag moves from the item
  // to each of them.
  EXPECT_FALSE(pair->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_TRUE(polygons(pair)[0]->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_NEAR(12 * metresPerDegree(), pair->boundingRect().width(), 1);

  // Has to reach both forms of item: the flag on the children of the pair and the flag on the
  // single item itself.
  m_scene->setCubesSelectable(false);
  EXPECT_FALSE(polygons(pair)[1]->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_FALSE(single->flags() & QGraphicsItem::ItemIsSelectable);

  // Selecting one polygon selects the whole image after the queued pass.
  m_scene->setCubesSelectable(true);
  polygons(pair)[0]->setSelected(true);
  settle();
  // Index 1 is the pair, the second image made in this test.
  EXPECT_TRUE(m_images[1]->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());
  EXPECT_TRUE(polygons(pair)[1]->isSelected());

  // A world view offers no zooming to one image.
  MosaicSceneWidget world(nullptr, false, false, nullptr);
  // The fixture keeps this image, so it outlives the local world view that shows it.
  Image *third = image("three", squareFootprint(0, 0, 1));
  world.addImages(ImageList(QList<Image *>{third}));
  EXPECT_TRUE(third->displayProperties()->supports(ImageDisplayProperties::ZOrdering));
  EXPECT_FALSE(third->displayProperties()->supports(ImageDisplayProperties::Zooming));

  // This scene never gets an image or a mapping and therefore has no projection, which the item's
  // constructor refuses.
  MosaicSceneWidget noProjection(nullptr, true, false, nullptr);
  EXPECT_EQ("**USER ERROR** Parent does not have projection in MosaicWidget.",
            failureOf([&] { MosaicSceneItem item(third, &noProjection); }));
}

TEST_F(MosaicSceneItemTest, LabelsRebuildThePolygonsAndTurnWhenTall) {
  // The footprint is 4 degrees wide and 20 degrees tall, the shape for which the label is turned
  // by 90 degrees.
  MosaicSceneItem *item = show(image("tall", "MULTIPOLYGON (((10 10, 14 10, 14 30, 10 30, 10 10)))"));
  ImageDisplayProperties *properties = m_images[0]->displayProperties();
  properties->setColor(QColor(200, 40, 40, 60));
  properties->setShowFill(false);
  properties->setShowOutline(false);
  properties->setShowLabel(true);
  // One polygon is a child here although the first test found none for a single polygon: the label
  // needs a polygon item as its parent.
  ASSERT_EQ(1, polygons(item).count());
  auto labels = polygons(item)[0]->childItems();
  ASSERT_EQ(1, labels.count());
  auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(labels[0]);
  ASSERT_NE(nullptr, label);
  EXPECT_EQ("tall.cub", label->text());
  EXPECT_EQ("Helvetica", label->font().family());
  EXPECT_EQ(10, label->font().pointSize());
  EXPECT_TRUE(label->flags() & QGraphicsItem::ItemIgnoresTransformations);
  EXPECT_EQ(90, label->rotation());
  settle();

  // The label alone is drawn, in the opaque colour, taller than wide.
  const QImage shown = picture();
  GuiScreenshot::save(m_scene.get(), "turned-label");
  QRect inked;
  for (int y = 0; y < shown.height(); y++) {
    for (int x = 0; x < shown.width() - 20; x++) {
      const QColor c(shown.pixel(x, y));
      // The label colour (200, 40, 40) passes, as 40 < 150 and 200 > 80; the white background
      // fails on green. Uniting one-pixel rectangles grows the bounds of the ink.
      if (c.green() < 150 && c.red() > c.green() + 40) inked |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_GT(inked.height(), 2 * inked.width());

  // No settle() follows, so the children must be gone as soon as the property has changed.
  properties->setShowLabel(false);
  EXPECT_TRUE(item->childItems().isEmpty()) << "rebuilt without label, painted by the item";
}

TEST_F(MosaicSceneItemTest, FillIsTranslucentWhileOutlineAndLabelAreOpaque) {
  MosaicSceneItem *item = show(image("fill", squareFootprint(10, 10, 10)));
  ImageDisplayProperties *properties = m_images[0]->displayProperties();
  properties->setColor(QColor(200, 40, 40, 60));
  properties->setShowLabel(true);
  m_scene->refit();
  settle();
  const QImage shown = picture();
  GuiScreenshot::save(m_scene.get(), "filled-labelled");

  const double a = 60 / 255.0;
  // White shows through the fill: with a = 60 / 255 the red part is 195 + 47 = 242 and green and
  // blue are 195 + 9 = 204, each cut to an integer.
  const QColor fill(int(255 * (1 - a) + 200 * a), int(255 * (1 - a) + 40 * a), int(255 * (1 - a) + 40 * a));
  // The point at 12, 12 keeps clear of both the outline at 10 degrees and the label, which starts
  // at the centre.
  EXPECT_TRUE(near(fill, pixelAt(shown, 12, 12))) << pixelAt(shown, 12, 12).name().toStdString();

  // The outline: one opaque pixel at the western edge.
  const QPoint edge = m_scene->getView()->mapFromScene(10 * metresPerDegree(), -12 * metresPerDegree());
  int opaque = 0;
  // Five pixels across the edge are tried because the line may land a pixel beside the rounded
  // position. The fill at (242, 204, 204) is far outside the tolerance of 3 and is not counted.
  for (int dx = -2; dx <= 2; dx++) opaque += near(QColor(shown.pixel(edge + QPoint(dx, 0))), QColor(200, 40, 40), 3);
  EXPECT_GE(opaque, 1);
  EXPECT_LE(opaque, 2);

  // The label's ink is the same opaque colour.
  const QPoint centre = m_scene->getView()->mapFromScene(item->boundingRect().center());
  int ink = 0;
  for (int y = centre.y() - 10; y < centre.y() + 15; y++) {
    // The window reaches 60 pixels to the right of the centre. A tolerance of 20 admits slightly
    // blended letter edges but not the translucent fill.
    for (int x = centre.x(); x < centre.x() + 60; x++) ink += near(QColor(shown.pixel(x, y)), QColor(200, 40, 40), 20);
  }
  EXPECT_GT(ink, 10);
}

TEST_F(MosaicSceneItemTest, TheSeamSplitsInA180DomainAndBadVerticesAreSkipped) {
  m_scene->setProjection(sceneMapping(10, 20, {{"LongitudeDomain", "180"}, {"MinimumLongitude", "-180.0"},
                                               {"MaximumLongitude", "180.0"}}));
  // The square runs from 170 to 190 degrees. In a domain ending at 180 that becomes 170 to 180 and
  // -180 to -170, at opposite ends of the scene; an unsplit square would be only 20 degrees wide.
  MosaicSceneItem *seam = show(image("seam", squareFootprint(170, 0, 20)));
  ASSERT_EQ(2, polygons(seam).count()) << "drawn from the converted copy, split at 180";
  EXPECT_GT(seam->boundingRect().width(), 300 * metresPerDegree()) << "both ends of the domain";

  // A vertex past the pole cannot be placed and is left out of its polygon.
  MosaicSceneWidget plain(nullptr, true, false, nullptr);
  plain.setProjection(sceneMapping());
  SceneImages images;
  // The first ring has four vertices with the closing one; the vertex at latitude 95 drops out and
  // three remain. All four of the second ring lie past the pole, yet its empty polygon still
  // counts as a child.
  Image *pole = images.add(sceneCube(m_folder.filePath("pole.cub"),
                                     "MULTIPOLYGON (((10 80, 20 80, 15 95, 10 80)), ((30 95, 31 95, 31 96, 30 95)))"));
  plain.addImages(images.list());
  MosaicSceneItem *item = plain.cubeToMosaic(pole);
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(2, polygons(item).count());
  EXPECT_EQ(3, polygons(item)[0]->polygon().count());
  EXPECT_TRUE(polygons(item)[1]->polygon().isEmpty()) << "every vertex failed";
}

TEST_F(MosaicSceneItemTest, DnsAreDrawnThroughTheStretchUnderFillAndOutline) {
  // Quadrants: Null, 300, Lrs, and 100 with a column of -5 at the east.
  PixelValue value = [](int s, int l) -> double {
    // Low lines are in the north and low samples in the west, so Null fills the north-west
    // quadrant, 300 the north-east and Lrs the south-west.
    if (l <= 5) return s <= 5 ? Null : 300.0;
    if (s <= 5) return Lrs;
    return s >= 9 ? -5.0 : 100.0;
  };
  showDnsAlone(image("dns", squareFootprint(10, 10, 10), sceneMapping(), value));
  const QImage shown = picture();
  GuiScreenshot::save(m_scene.get(), "dns");
  // The stretch runs from -5 to 300; DNs are first limited to 0 .. 255.
  auto stretched = [](double dn) { int g = int((dn + 5) * 255 / 305); return QColor(g, g, g); };
  EXPECT_EQ(QColor(Qt::white), pixelAt(shown, 12.5, 17.5)) << "Null stays transparent";
  EXPECT_TRUE(near(stretched(255), pixelAt(shown, 17.5, 17.5), 1)) << pixelAt(shown, 17.5, 17.5).name().toStdString();
  EXPECT_TRUE(near(stretched(100), pixelAt(shown, 16.5, 12.5), 1));
  EXPECT_TRUE(near(stretched(0), pixelAt(shown, 19.5, 12.5), 1)) << "a negative DN counts as 0";
  EXPECT_TRUE(near(stretched(0), pixelAt(shown, 12.5, 12.5), 1)) << "so does a special value";

  // A cube without a range of values: told once, fill and outline still drawn.
  Image *blank = image("blank", squareFootprint(30, 10, 10), sceneMapping(30, 20),
                       [](int, int) { return Null; });
  show(blank);
  // An opaque fill, so the colour can be compared below without working out a blend.
  blank->displayProperties()->setColor(QColor(0, 0, 200, 255));
  blank->displayProperties()->setShowDNs(true);
  m_scene->refit();
  testing::internal::CaptureStderr();
  // Painting twice while the error output is captured shows that the failure is reported on the
  // first paint and not repeated on the next.
  picture();
  picture();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, QString::fromStdString(printed).count("Input pairs must be in ascending order")) << printed;
  EXPECT_TRUE(near(QColor(0, 0, 200), pixelAt(picture(), 35, 15)));
}

// The DNs are worked out only for the part of the item the view repaints. Over zooms and
// exposed parts (inside, across each edge, single pixels at the corners, outside, none), the
// part paints exactly the pixels the whole item's paint gives there, and nothing elsewhere.
TEST_F(MosaicSceneItemTest, TheExposedPartIsPaintedAsTheWholeItemPaintsIt) {
  m_scene->resize(180, 140);
  settle();
  // A slanted outline leaves corners of the bounding rectangle outside the polygon, so the
  // comparison covers pixels that must stay transparent too.
  MosaicSceneItem *item = showDnsAlone(image("dns", "MULTIPOLYGON (((10 10, 20 12, 18 20, 11 18, 10 10)))"));
  MosaicGraphicsView *view = m_scene->getView();
  const QSize size = view->viewport()->size();
  // Paints the item alone, with the transform the view would use, onto a cleared image. Whatever
  // is not transparent afterwards was drawn by this one call.
  auto paint = [&](const QRectF &exposed) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    QPainter painter(&picture);
    painter.setWorldTransform(item->deviceTransform(view->viewportTransform()));
    QStyleOptionGraphicsItem option;
    option.exposedRect = exposed;
    item->paint(&painter, &option, view->viewport());
    return picture;
  };

  const struct {
    double zoom;
    QPointF centre;  // degrees east and north
  } views[] = {{1, {15, 15}}, {2.5, {11, 11}}, {8, {17.5, 19}}, {8, {10.2, 14}}};
  for (const auto &shown : views) {
    SCOPED_TRACE(QString("zoom %1 at %2, %3").arg(shown.zoom).arg(shown.centre.x()).arg(shown.centre.y()).toStdString());
    // Scaling multiplies the current transform, so each view starts again from the fitted one;
    // otherwise 2.5 and then 8 would add up to 20.
    m_scene->refit();
    view->scale(shown.zoom, shown.zoom);
    view->centerOn(shown.centre.x() * metresPerDegree(), -shown.centre.y() * metresPerDegree());
    const QRectF bounds = item->boundingRect();
    const QImage whole = paint(bounds);
    // The item's rectangle in view pixels. Zoomed in, it can reach beyond the viewport, and so can
    // the parts placed at its corners.
    const QRect pixels = view->mapFromScene(bounds).boundingRect();
    const QRect viewport(QPoint(0, 0), size);
    const QRect parts[] = {viewport,
                           pixels,
                           QRect(viewport.center(), QSize(23, 17)),
                           QRect(pixels.left() - 3, pixels.top() + 5, 7, 40),
                           QRect(pixels.right() - 2, pixels.bottom() - 2, 6, 6),
                           QRect(pixels.topLeft(), QSize(1, 1)),
                           QRect(pixels.bottomRight(), QSize(1, 1)),
                           QRect(pixels.right() + 1, pixels.bottom() + 1, 1, 1),
                           QRect(pixels.left() - 20, pixels.top(), 10, 10),
                           QRect()};
    int drawn = 0;
    for (const QRect &part : parts) {
      SCOPED_TRACE(QString("part %1, %2 %3 x %4").arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height()).toStdString());
      // As the view hands an item its exposed part: within the item's rectangle.
      const QRectF exposed = view->mapToScene(part).boundingRect() & bounds;
      const QImage painted = paint(exposed);
      // Rounded outwards, so a pixel that is only partly exposed counts as covered and must match
      // the whole paint.
      const QRect covered = view->viewportTransform().mapRect(exposed).toAlignedRect();
      int differing = 0;
      int outside = 0;
      for (int y = 0; y < size.height(); y++) {
        for (int x = 0; x < size.width(); x++) {
          if (covered.contains(x, y)) {
            differing += painted.pixel(x, y) != whole.pixel(x, y);
            // Summed over all parts of one view, so overlapping parts count a pixel more than
            // once; it only serves to show that something was drawn.
            drawn += qAlpha(painted.pixel(x, y)) == 255;
          }
          else {
            outside += painted.pixel(x, y) != 0;
          }
        }
      }
      EXPECT_EQ(0, differing);
      EXPECT_EQ(0, outside) << "drawn outside the exposed part";
    }
    // Without this check, two paints that both drew nothing would agree and the test would pass.
    EXPECT_GT(drawn, 100) << "the parts hold DNs";
  }
}

// Zoomed in, many view pixels share one cube pixel, which the drawing reads once: every pixel
// drawn is still the stretched DN of the cube pixel under that view pixel, as a drawing that
// reads each view pixel's own cube pixel gives it.
TEST_F(MosaicSceneItemTest, EachViewPixelShowsTheCubePixelUnderIt) {
  m_scene->resize(180, 140);
  settle();
  MosaicSceneItem *item = showDnsAlone(image("dns", squareFootprint(10, 10, 10)));
  MosaicGraphicsView *view = m_scene->getView();
  // The cast gives access to the universal latitude and longitude, which the cube's ground map
  // needs as input.
  auto *projection = static_cast<TProjection *>(m_scene->getProjection());
  // A ground map separate from the item's own drawing, so the expected values do not come from the
  // code under test.
  UniversalGroundMap groundMap(*m_images[0]->cube());
  Stretch stretch;
  stretch.AddPair(11, 0);  // the fixture's DNs, sample + 10 line, run from 11 to 110
  stretch.AddPair(110, 255);
  // Goes from view pixel to scene point, to latitude and longitude, to cube pixel and to gray. The
  // result -1 means no cube pixel lies there; no real gray equals it, so a pixel drawn at such a
  // place counts as differing.
  auto plainGray = [&](QPoint viewPixel) {
    const QPointF at = view->mapToScene(viewPixel);
    if (!projection->SetCoordinate(at.x(), -at.y()) ||
        !groundMap.SetUniversalGround(projection->UniversalLatitude(), projection->UniversalLongitude())) {
      return -1;
    }
    // Rounds to the nearest pixel, whose centre lies on the whole number: 2.4 gives 2 and 2.5
    // gives 3. Positions below 0.5 give 0 and are refused below.
    const int sample = int(std::trunc(groundMap.Sample() + 0.5));
    const int line = int(std::trunc(groundMap.Line() + 0.5));
    if (sample < 1 || sample > 10 || line < 1 || line > 10) return -1;
    return int(stretch.Map(sample + 10.0 * line)) & 0xff;
  };

  for (double zoom : {1.0, 2.5, 8.0, 40.0}) {
    SCOPED_TRACE(zoom);
    m_scene->refit();
    view->scale(zoom, zoom);
    view->centerOn(13 * metresPerDegree(), -17 * metresPerDegree());  // a corner of four cube pixels
    QImage picture(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    QPainter painter(&picture);
    painter.setWorldTransform(item->deviceTransform(view->viewportTransform()));
    QStyleOptionGraphicsItem option;
    option.exposedRect = view->mapToScene(view->viewport()->rect()).boundingRect() & item->boundingRect();
    item->paint(&painter, &option, view->viewport());
    painter.end();
    int drawn = 0;
    int differing = 0;
    for (int y = 0; y < picture.height(); y++) {
      for (int x = 0; x < picture.width(); x++) {
        const QRgb shown = picture.pixel(x, y);
        // Only drawn pixels are compared. Pixels that should have been drawn but were not are
        // caught by the minimum count after the loops.
        if (qAlpha(shown) == 0) continue;
        drawn++;
        // Equal red and blue show that the pixel is a neutral gray, for which qGray() returns the
        // component itself.
        differing += qGray(shown) != plainGray(QPoint(x, y)) || qRed(shown) != qBlue(shown);
      }
    }
    EXPECT_GT(drawn, 5000);
    EXPECT_EQ(0, differing);
    if (zoom == 8.0) GuiScreenshot::save(m_scene.get(), "dns-at-8x");
  }
}

TEST_F(MosaicSceneItemTest, EventsOutsideThePolygonsReachTheItemsBelow) {
  MosaicSceneItem *below = show(image("below", squareFootprint(10, 10, 10)));
  // The slanted side runs where longitude and latitude add up to 30. The point used below, 18 and
  // 18, adds up to 36 and so lies beyond it.
  MosaicSceneItem *above = show(image("above", "MULTIPOLYGON (((10 10, 20 10, 10 20, 10 10)))"));
  ASSERT_GT(above->zValue(), below->zValue());
  // Inside the triangle's bounding rectangle, outside the triangle.
  const QPointF point(18 * metresPerDegree(), -18 * metresPerDegree());
  EXPECT_FALSE(above->contains(point));
  EXPECT_FALSE(above->contains(QPointF(0, 0)));
  EXPECT_TRUE(above->boundingRect().contains(point));
  QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
  press.setScenePos(point);
  press.setButton(Qt::LeftButton);
  press.setButtons(Qt::LeftButton);
  // Sent to the scene and not to an item, so the scene's own search for the item under the point
  // decides who gets the press.
  QApplication::sendEvent(m_scene->getScene(), &press);
  EXPECT_TRUE(below->isSelected());
  EXPECT_FALSE(above->isSelected());
}

TEST_F(MosaicSceneItemTest, CloseCubeLetsTheImageGo) {
  MosaicSceneItem *item = show(image("close", squareFootprint(10, 10, 10)));
  // Becomes null when the item is deleted, which makes the deletion visible without touching the
  // freed item.
  QPointer<MosaicSceneItem> guard(item);
  QStringList texts;
  // Set up before the event is sent, because the context menu runs its own event loop and
  // sendEvent() returns only once the menu has closed. The timer fires inside that loop.
  QTimer::singleShot(0, [&] {
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    for (QAction *action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    // The last entry is triggered by position here; the texts collected above confirm after the
    // loop that it was "Close Cube".
    menu->actions().last()->trigger();
    menu->close();
  });
  QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
  event.setScenePos(QPointF(15 * metresPerDegree(), -15 * metresPerDegree()));
  QApplication::sendEvent(m_scene->getScene(), &event);
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ("close.cub", texts.first());
  EXPECT_EQ("-", texts[1]);
  EXPECT_EQ("Close Cube", texts.last());
  // The fixture gives up ownership without deleting, or the image would be deleted a second time
  // when the fixture goes.
  m_images.release(0).release();  // the menu scheduled its deletion
  settle();
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(m_scene->images().isEmpty());
}
