/*
 * Checks how the overlay of control points on a mosaic scene places, colours, draws and describes
 * its points. The fixture builds a scene with one projected cube whose serial number ties measures
 * to that image. A test first fills the control network, then calls overlay() to build the
 * graphics item over it, and then reads the child items through marks(), whose order is that of
 * the points in the network. Positions are compared in scene coordinates, where y is the
 * projection's y negated. Later steps change the projection, the arrow settings or the zoom and
 * read the same overlay again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ControlNetGraphicsItem.h"
#include "ControlPointGraphicsItem.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "NetworkScene.h"
#include "Projection.h"
#include "Pvl.h"
#include "SerialNumber.h"
#include "SpecialPixel.h"
#include "TabBar.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A projection of its own kind that cannot place longitudes beyond a
   * limit: x and y are the longitude and latitude in kilometres.
   */
  class BoundedProjection : public Projection {
    public:
      // The label has to come from a static function, because the base class is constructed before
      // any member of this class exists.
      explicit BoundedProjection(double easternmost) : Projection(label()), m_easternmost(easternmost) {}

      QString Name() const override { return "Bounded"; }
      double LocalRadius() const override { return 1000.0; }
      QString Version() const override { return "1.0"; }
      // A refused longitude returns before anything is computed, so the coordinates of the last
      // accepted ground stay in place and a caller must look at the result. With a limit of 14.5,
      // latitude 16 and longitude 13 give x 13000 and y 16000, while longitude 15 is refused.
      bool SetGround(double lat, double lon) override {
        if (lon > m_easternmost) return false;
        SetComputedXY(lon * 1000, lat * 1000);
        return true;
      }
      // Takes any coordinate and works out no latitude or longitude from it, so this projection is
      // of use from ground to x and y, not the other way.
      bool SetCoordinate(double x, double y) override {
        SetXY(x, y);
        return true;
      }
      // No conversion between kinds of latitude or longitude takes place, so the eastern limit
      // holds for universal ground too.
      bool SetUniversalGround(double lat, double lon) override { return SetGround(lat, lon); }
      double Scale() const override { return 1.0; }
      // The range spans the whole globe at 1000 per degree and is not narrowed to the eastern
      // limit, so a place inside the range can still be refused by SetGround.
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override {
        minX = 0;
        maxX = 360000;
        minY = -90000;
        maxY = 90000;
        return true;
      }
      PvlGroup Mapping() override {
        PvlGroup mapping("Mapping");
        mapping += PvlKeyword("ProjectionName", "Bounded");
        return mapping;
      }
      void XYRangeCheck(double, double) override {}

    private:
      // One label is shared by all instances and lives until the program ends. The group is added
      // on the first call and found on later ones, so it never doubles.
      static Pvl &label() {
        static Pvl pvl;
        if (!pvl.hasGroup("Mapping")) pvl.addGroup(PvlGroup("Mapping"));
        return pvl;
      }
      double m_easternmost;
  };

  //! What a point has: a priori and adjusted ground positions and its reference image.
  struct PointSetup {
    const char *id;
    // Latitude sits in the x of the point and longitude in its y, the order in which groundPoint
    // and scenePoint take them. An unset value means that the point lacks this position, which
    // differs from a position at 0, 0.
    std::optional<QPointF> apriori;   // latitude, longitude
    std::optional<QPointF> adjusted;  // latitude, longitude
    // False gives the reference measure the serial number "Elsewhere", which belongs to no image
    // of the scene, so no ground can be had from it.
    bool referenceInScene;
  };

  // Members are destroyed in reverse order of declaration, so the folder, the network and the
  // images must stay declared before the scene that uses them.
  class ControlNetGraphicsItemTest : public ::testing::Test {
    protected:
      // Plugins and serial tables are installed before the cube is written and its serial number
      // composed, and the projection is set before the images are added. The closing settle() lets
      // pending events run before a test starts.
      void SetUp() override {
        installCameraPlugins();
        installSerialTables();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        m_scene->resize(800, 600);
        m_scene->setProjection(sceneMapping());
        m_scene->show();
        const QString cube = serialSceneCube(m_folder.filePath("a.cub"), squareFootprint(10, 10, 10),
                                             "2026-03-01T10:00:00");
        m_serial = SerialNumber::Compose(cube);
        // Measures find their image by this serial number. If it differed, points meant to lie on
        // the image would act like those of "Elsewhere", so a mismatch ends the test here.
        ASSERT_EQ(framerSerial("2026-03-01T10:00:00"), m_serial);
        m_images.add(cube);
        m_scene->addImages(m_images.list());
        settle();
      }

      // The overlay holds the address of m_net and the scene shows the images of m_images, so the
      // scene is taken down while both still exist.
      void TearDown() override { m_scene.reset(); }

      //! A point of the setup; its reference measure lies at sample 3.5, line 4.5: 16 north, 13 east.
      ControlPoint *addPoint(const PointSetup &setup) {
        // The map's left edge is at 10 east and pixel edges start at 0.5, so sample 3.5 is three
        // pixels in, which gives 13 east.
        ControlPoint *point = measuredPoint(setup.id, setup.referenceInScene ? m_serial : "Elsewhere", 3.5, 4.5);
        if (setup.apriori) point->SetAprioriSurfacePoint(groundPoint(setup.apriori->x(), setup.apriori->y()));
        if (setup.adjusted) point->SetAdjustedSurfacePoint(groundPoint(setup.adjusted->x(), setup.adjusted->y()));
        m_net.AddPoint(point);
        return point;
      }

      // To be called after the points are in the network and before marks(), which follows m_item.
      // The new item enters the scene by itself, and the scene deletes it along with its other
      // items.
      ControlNetGraphicsItem *overlay() {
        m_item = new ControlNetGraphicsItem(&m_net, m_scene.get());
        return m_item;
      }

      // Read the list again after a change of projection, since the overlay rebuilds its points
      // and older pointers may no longer hold. A child of another class would appear as a null
      // entry and still be counted.
      QList<ControlPointGraphicsItem *> marks() const {
        QList<ControlPointGraphicsItem *> result;
        for (QGraphicsItem *child : m_item->childItems()) {
          result << dynamic_cast<ControlPointGraphicsItem *>(child);
        }
        return result;
      }

      // A null expected point stands for "no position" and demands a null actual one. QPointF
      // counts 0, 0 as null, so a real position to be checked here must not lie at the scene's
      // origin.
      static void expectAt(const QPointF &expected, const QPointF &actual, const char *what) {
        SCOPED_TRACE(what);
        if (expected.isNull()) {
          EXPECT_TRUE(actual.isNull()) << actual.x() << " " << actual.y();
          return;
        }
        EXPECT_NEAR(expected.x(), actual.x(), 1e-6);
        EXPECT_NEAR(expected.y(), actual.y(), 1e-6);
      }

      TemporaryFolder m_folder;
      ControlNet m_net;
      SceneImages m_images;
      std::unique_ptr<MosaicSceneWidget> m_scene;
      // Not owned: it points to an item of the scene and is stale once TearDown has reset m_scene.
      ControlNetGraphicsItem *m_item = nullptr;
      QString m_serial;
  };

  // Tests pick marks by row number, for example 1 for "Moved", 3 for "AdjustedFromReference" and 5
  // for "ReferenceOnly", so a new or moved row shifts those indexes and the expected table.
  const PointSetup Placements[] = {
      {"AprioriOnly", QPointF(15, 15), std::nullopt, true},
      {"Moved", QPointF(15, 15), QPointF(16, 16), true},
      {"Unmoved", QPointF(15, 15), QPointF(15, 15), true},
      {"AdjustedFromReference", std::nullopt, QPointF(17, 17), true},
      {"AdjustedOffScene", std::nullopt, QPointF(17, 17), false},
      {"ReferenceOnly", std::nullopt, std::nullopt, true},
      {"Nowhere", std::nullopt, std::nullopt, false},
  };
}

// The position is the adjusted ground, else the a priori one, else the ground of the reference
// measure. An arrow needs an adjusted position and starts at the a priori ground, or at the
// reference measure if there is none. "Unmoved" has no origin because both grounds are equal, and
// "AdjustedOffScene" has none because its measure lies on no image of the scene.
TEST_F(ControlNetGraphicsItemTest, PointsArePlacedAdjustedFirstWithTheirArrowOrigins) {
  for (const PointSetup &setup : Placements) addPoint(setup);
  overlay();
  EXPECT_EQ(DBL_MAX, m_item->zValue());
  EXPECT_EQ(m_scene->getScene(), m_item->scene());
  // The overlay has no area of its own; the rectangles belong to its children.
  EXPECT_TRUE(m_item->boundingRect().isEmpty());
  ProgressBar *progress = static_cast<ProgressBar *>(m_scene->getProgress());
  EXPECT_FALSE(progress->isVisible()) << "the progress bar hides after the rebuild";
  EXPECT_TRUE(progress->text().startsWith("Calculating CP Locations"));
  EXPECT_EQ(6, progress->value()) << "the last point's index";

  struct Expected {
    QPointF position;
    QPointF origin;
  };
  const Expected expected[] = {
      {scenePoint(15, 15), QPointF()},          {scenePoint(16, 16), scenePoint(15, 15)},
      {scenePoint(15, 15), QPointF()},          {scenePoint(17, 17), scenePoint(16, 13)},
      {scenePoint(17, 17), QPointF()},          {scenePoint(16, 13), QPointF()},
      {QPointF(), QPointF()},
  };
  const QList<ControlPointGraphicsItem *> shown = marks();
  // The loop below indexes both tables up to 6, so a wrong count has to end the test before it.
  ASSERT_EQ(7, shown.count()) << "every point has an item, also one without a position";
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(Placements[i].id);
    EXPECT_EQ(Placements[i].id, shown[i]->controlPoint()->GetId());
    expectAt(expected[i].position, shown[i]->position(), "position");
    expectAt(expected[i].origin, shown[i]->arrowOrigin(), "origin");
    EXPECT_EQ(DBL_MAX, shown[i]->zValue());
    // The pair pointToScene gives is the one the item holds.
    const QPair<QPointF, QPointF> again = m_item->pointToScene(shown[i]->controlPoint());
    // The pair holds the arrow's origin first and the position second, the reverse of the order in
    // Expected.
    expectAt(expected[i].position, again.second, "again");
    expectAt(expected[i].origin, again.first, "again origin");
  }
  EXPECT_TRUE(shown[6]->rect().isEmpty());
  EXPECT_EQ(m_images[0]->fileName(), m_item->snToFileName(m_serial));
  EXPECT_EQ("", m_item->snToFileName("Elsewhere"));

  // The crosshair keeps about 12 pixels on screen; the item's rectangle reaches the origin.
  const QRectF cross = shown[1]->calcCrosshairRect();
  // The view's m11 is the number of pixels per scene unit, so its inverse is the scene length of
  // one pixel. At m11 = 0.001, a pixel is 1000 units and the crosshair about 12000. The tolerance
  // leaves room for one pixel of rounding.
  const double pixel = 1.0 / m_scene->getView()->transform().m11();
  EXPECT_NEAR(12 * pixel, cross.width(), 1.01 * pixel);
  EXPECT_TRUE(shown[1]->rect().contains(expected[1].origin));
  EXPECT_TRUE(shown[1]->rect().contains(cross));
}

// The point has no a priori ground, so the arrow must start at the reference measure, whose ground
// here comes from a camera model instead of a map projection.
TEST_F(ControlNetGraphicsItemTest, TheReferenceMeasureOfACameraImageGivesTheArrowOrigin) {
  FramerCube framer(m_folder.path());
  QString serial;
  const QString camera = framer.timedStoredCube("framer.cub", FramerFrame{16, 16, 64, 1, 1}, 0, &serial);
  storeFootprint(camera, squareFootprint(30, 30, 2).toLatin1());
  SceneImages more;
  more.add(camera);
  m_scene->addImages(more.list());
  settle();

  ControlPoint *point = measuredPoint("OnCamera", serial, 8, 8);
  point->SetAdjustedSurfacePoint(groundPoint(1, 1));
  m_net.AddPoint(point);
  overlay();

  Cube cube(camera, "r");
  // Sample and line are those of the measure above, so the camera gives the ground that the
  // overlay should have found.
  ASSERT_TRUE(cube.camera()->SetImage(8, 8));
  Projection *projection = m_scene->getProjection();
  ASSERT_TRUE(projection->SetUniversalGround(cube.camera()->UniversalLatitude(),
                                             cube.camera()->UniversalLongitude()));
  // Projection y grows northwards and scene y downwards, hence the minus sign.
  expectAt(QPointF(projection->XCoord(), -projection->YCoord()), marks()[0]->arrowOrigin(), "camera ground");
  expectAt(scenePoint(1, 1), marks()[0]->position(), "adjusted");
}

TEST_F(ControlNetGraphicsItemTest, ANewProjectionReplacesPointsFromTheCacheAlone) {
  for (const PointSetup &setup : Placements) addPoint(setup);
  overlay();
  // Moving the image's map a degree east would move a reference ground read again.
  {
    // The block closes the cube, and so has the changed mapping written, before the projection
    // changes.
    Cube cube(m_images[0]->fileName(), "rw");
    PvlGroup mapping = cube.group("Mapping");
    // Seventeen significant digits carry a double through text without loss.
    mapping["UpperLeftCornerX"][0] = QString::number(11 * metresPerDegree(), 'g', 17);
    cube.putGroup(mapping);
  }
  QSignalSpy rebuilt(m_scene.get(), SIGNAL(projectionChanged(Projection *)));
  m_scene->setProjection(sceneMapping(10, 20, {{"CenterLongitude", "5.0"}}));
  ASSERT_EQ(1, rebuilt.count());
  // Moving the centre longitude from 0 to 5 shifts x by five degrees to the west. The cached
  // reference at 13 east lands at 8 degrees; read again from the moved map it would be 14 east and
  // land at 9.
  const QPointF shift(-5 * metresPerDegree(), 0);
  const QList<ControlPointGraphicsItem *> shown = marks();
  ASSERT_EQ(7, shown.count());
  expectAt(scenePoint(17, 17) + shift, shown[3]->position(), "adjusted");
  expectAt(scenePoint(16, 13) + shift, shown[3]->arrowOrigin(), "cached reference ground");
  expectAt(scenePoint(16, 13) + shift, shown[5]->position(), "cached reference position");
  expectAt(scenePoint(16, 16) + shift, shown[1]->position(), "moved");
  expectAt(scenePoint(15, 15) + shift, shown[1]->arrowOrigin(), "moved origin");
}

TEST_F(ControlNetGraphicsItemTest, ACachedPointTheNewProjectionCannotPlaceGetsNoPosition) {
  addPoint({"Placeable", std::nullopt, std::nullopt, true});             // 16 N, 13 E
  addPoint({"TooFarEast", QPointF(15, 15), QPointF(16, 16), true});
  addPoint({"OriginTooFarEast", QPointF(15, 16), QPointF(16, 14), true});
  overlay();
  // The limit lies between the longitudes used: 13 and 14 can be placed, 15 and 16 cannot. The
  // third point therefore keeps its position at 14 and loses its origin at 16.
  BoundedProjection bounded(14.5);
  m_scene->setProjection(&bounded);
  QList<ControlPointGraphicsItem *> shown = marks();
  expectAt(QPointF(13000, -16000), shown[0]->position(), "placeable");
  expectAt(QPointF(), shown[1]->position(), "beyond the projection: no position");
  expectAt(QPointF(), shown[1]->arrowOrigin(), "beyond the projection: no origin");
  EXPECT_TRUE(shown[1]->rect().isEmpty());
  expectAt(QPointF(14000, -16000), shown[2]->position(), "placed");
  expectAt(QPointF(), shown[2]->arrowOrigin(), "its origin is beyond: no arrow");

  // The cache kept what the bounded projection could not place.
  m_scene->setProjection(sceneMapping());
  shown = marks();
  expectAt(scenePoint(16, 16), shown[1]->position(), "back");
  expectAt(scenePoint(15, 15), shown[1]->arrowOrigin(), "back origin");
  expectAt(scenePoint(15, 16), shown[2]->arrowOrigin(), "back origin 2");
}

// Being ignored outranks the edit lock, and the lock outranks the point's type. The first row
// meets all three rules and must be red.
TEST_F(ControlNetGraphicsItemTest, PenColoursFollowTheFirstRuleThatHolds) {
  struct Row {
    const char *id;
    ControlPoint::PointType type;
    bool ignored;
    bool locked;
    QColor color;
  };
  const Row rows[] = {
      {"IgnoredLocked", ControlPoint::Fixed, true, true, Qt::red},
      {"Ignored", ControlPoint::Free, true, false, Qt::red},
      {"Locked", ControlPoint::Fixed, false, true, Qt::magenta},
      {"Fixed", ControlPoint::Fixed, false, false, Qt::green},
      {"Constrained", ControlPoint::Constrained, false, false, Qt::darkGreen},
      {"Free", ControlPoint::Free, false, false, Qt::blue},
  };
  for (const Row &row : rows) {
    ControlPoint *point = addPoint({row.id, QPointF(15, 15), std::nullopt, true});
    point->SetType(row.type);
    point->SetIgnored(row.ignored);
    // The lock is set last, so the type and the ignored flag are given while the point is still
    // unlocked.
    point->SetEditLock(row.locked);
  }
  overlay();
  const QList<ControlPointGraphicsItem *> shown = marks();
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(rows[i].color, shown[i]->pen().color());
    // A cosmetic pen keeps its width in pixels whatever the zoom of the view.
    EXPECT_TRUE(shown[i]->pen().isCosmetic());
    EXPECT_EQ(Qt::NoBrush, shown[i]->brush().style());
  }
}

TEST_F(ControlNetGraphicsItemTest, ToolTipsListTheMeasuresWithFileNamesAndResiduals) {
  ControlPoint *twoImages = newPoint("Pair", ControlPoint::Constrained,
                                     {newMeasure(m_serial, 3, 4), newMeasure("Elsewhere", 5, 6)});
  // The residual shown is the length of the two parts: the root of 0.09 + 0.16 is 0.5. The second
  // measure has no residual and no file in the scene, so its bare serial number is listed.
  twoImages->GetMeasure(m_serial)->SetResidual(0.3, 0.4);
  twoImages->SetAprioriSurfacePoint(groundPoint(15, 15));
  m_net.AddPoint(twoImages);
  ControlPoint *locked = addPoint({"Locked", QPointF(15, 15), std::nullopt, false});
  locked->SetIgnored(true);
  locked->SetEditLock(true);
  overlay();
  const QList<ControlPointGraphicsItem *> shown = marks();
  EXPECT_EQ("<div>Point ID: Pair<br />Point Type: Constrained<br />Number of Measures: 2"
            "<br />Ignored: No<br />Edit Locked: No<br />a.cub (" + m_serial +
                ") [residual: <font color='red'>0.5</font>]<br />Elsewhere</div>",
            shown[0]->toolTip());
  EXPECT_EQ("<div>Point ID: Locked<br />Point Type: Free<br />Number of Measures: 1"
            "<br />Ignored: Yes<br />Edit Locked: Yes<br />Elsewhere</div>",
            shown[1]->toolTip());

  // Without a serial number list the serial numbers stand joined by line ends.
  ControlPointGraphicsItem bare(QPointF(), QPointF(), twoImages, nullptr, m_scene.get(), nullptr);
  EXPECT_TRUE(bare.toolTip().endsWith("Edit Locked: No<br />" + m_serial + "\nElsewhere</div>"));
}

// Colours switch at a threshold instead of fading. One point has two measures and a residual of
// 0.5, the other a single measure without a residual, so each row shows on which side of the limit
// both fall.
TEST_F(ControlNetGraphicsItemTest, ArrowColoursAreTwoValued) {
  ControlPoint *point = newPoint("Moved", ControlPoint::Free,
                                 {newMeasure(m_serial, 3.5, 4.5), newMeasure("Other", 1, 1)});
  point->SetAprioriSurfacePoint(groundPoint(15, 15));
  point->SetAdjustedSurfacePoint(groundPoint(16, 16));
  m_net.AddPoint(point);
  ControlPoint *noResiduals = newPoint("Plain", ControlPoint::Free, {newMeasure(m_serial, 3.5, 4.5)});
  noResiduals->SetAprioriSurfacePoint(groundPoint(12, 12));
  noResiduals->SetAdjustedSurfacePoint(groundPoint(13, 13));
  m_net.AddPoint(noResiduals);
  point->GetMeasure(m_serial)->SetResidual(0.3, 0.4);
  overlay();
  // Both pointers are used through all the calls of setArrowsVisible below, so the test relies on
  // that call updating the items in place.
  ControlPointGraphicsItem *moved = marks()[0];
  ControlPointGraphicsItem *plain = marks()[1];

  struct Row {
    const char *what;
    bool byCount;
    int count;
    bool byResidual;
    double residual;
    QColor moved;
    QColor plain;
  };
  // A count of -1 or a residual of Null stands for an unset limit. Limits are inclusive: two
  // measures reach 2, and 0.5 reaches 0.5. With both criteria on, the count alone decides, so the
  // last row stays black although 0.5 exceeds 0.1. An unset residual limit still asks for a
  // residual, which the plain point lacks.
  const Row rows[] = {
      {"black arrows", false, -1, false, Null, Qt::black, Qt::black},
      {"count unset: one measure is enough", true, -1, false, Null, Qt::green, Qt::green},
      {"count reached", true, 2, false, Null, Qt::green, Qt::black},
      {"count not reached", true, 3, false, Null, Qt::black, Qt::black},
      {"residual reached", false, -1, true, 0.5, Qt::red, Qt::black},
      {"residual not reached", false, -1, true, 0.6, Qt::black, Qt::black},
      {"residual unset", false, -1, true, Null, Qt::red, Qt::black},
      {"the count wins", true, 3, true, 0.1, Qt::black, Qt::black},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    m_item->setArrowsVisible(true, row.byCount, row.count, row.byResidual, row.residual);
    EXPECT_EQ(row.moved, moved->arrowColor());
    EXPECT_EQ(row.plain, plain->arrowColor());
  }
  // An ignored measure does not count.
  point->GetMeasure("Other")->SetIgnored(true);
  // The same settings gave green before; with one of its two measures ignored, the point has one
  // left and misses the limit of 2.
  m_item->setArrowsVisible(true, true, 2, false, Null);
  EXPECT_EQ(QColor(Qt::black), moved->arrowColor());

  // The head: tip at the crosshair's centre, base h / tan 30 before the position, width h.
  const QPolygonF head = moved->calcArrowHead();
  ASSERT_EQ(3, head.count());
  const QRectF cross = moved->calcCrosshairRect();
  EXPECT_EQ(cross.center(), head[1]);
  // For a crosshair of 12 pixels, h is 9.6 pixels, and the head is 9.6 / 0.577, or about 16.6
  // pixels, long.
  const double h = cross.width() * 4 / 5;
  const QPointF base = (head[0] + head[2]) / 2;
  const double tangent = double(std::tan(0.5235988f));
  EXPECT_NEAR(h / tangent, std::hypot(base.x() - moved->position().x(), base.y() - moved->position().y()),
              1e-6 * h);
  EXPECT_NEAR(h, std::hypot(head[0].x() - head[2].x(), head[0].y() - head[2].y()), 1e-6 * h);
  // Qt expects an item to paint inside its rectangle, so the rectangle has to grow with the head.
  EXPECT_TRUE(moved->rect().contains(head.boundingRect()));

  m_item->setArrowsVisible(false, false, -1, false, Null);
  EXPECT_TRUE(moved->calcArrowHead().isEmpty()) << "hidden arrows have no head";
  EXPECT_TRUE(moved->rect().contains(moved->arrowOrigin())) << "the origin stays inside";
}

TEST_F(ControlNetGraphicsItemTest, CrosshairsAndArrowHeadsArePainted) {
  struct Row {
    const char *id;
    ControlPoint::PointType type;
    bool ignored;
    bool locked;
    QColor color;
  };
  const Row rows[] = {
      {"Ignored", ControlPoint::Free, true, false, Qt::red},
      {"Locked", ControlPoint::Free, false, true, Qt::magenta},
      {"Fixed", ControlPoint::Fixed, false, false, Qt::green},
      {"Constrained", ControlPoint::Constrained, false, false, Qt::darkGreen},
      {"Free", ControlPoint::Free, false, false, Qt::blue},
  };
  // The five points stand a degree apart on one parallel, so their crosshairs do not overlap at
  // the scales used.
  for (int i = 0; i < 5; i++) {
    ControlPoint *point = addPoint({rows[i].id, QPointF(14, 13 + i), std::nullopt, true});
    point->SetType(rows[i].type);
    point->SetIgnored(rows[i].ignored);
    point->SetEditLock(rows[i].locked);
  }
  // Longitude 15.5 runs between the crosshairs at 15 and 16, and a due north arrow gives a head
  // that is symmetrical about a pixel column.
  addPoint({"Arrow", QPointF(14.5, 15.5), QPointF(16.5, 15.5), true});  // pointing north
  overlay();
  m_item->setArrowsVisible(true, false, -1, false, Null);
  MosaicGraphicsView *view = m_scene->getView();

  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    // Scaling multiplies the view's present transform. The factors 1 and 2 give totals of 1 and 2,
    // but a further 2 in the list would give 4.
    view->scale(zoom, zoom);
    view->centerOn(scenePoint(15, 15));
    // The first pass resets the rectangles to the new scale, the second draws.
    view->viewport()->grab();
    settle();
    const QImage picture = GuiScreenshot::save(view->viewport(), QString("marks-zoom%1").arg(zoom));
    for (int i = 0; i < 5; i++) {
      SCOPED_TRACE(rows[i].id);
      const QPoint p = view->mapFromScene(scenePoint(14, 13 + i));
      ASSERT_TRUE(picture.rect().contains(p));
      // Each stroke lies on the mapped pixel's row (column) or the one before it.
      int horizontal = 0, vertical = 0;
      // Mapping to whole pixels can put the stroke on either of two rows or columns, so both are
      // counted and the better one is kept. The fourteen pixels from -7 to 6 leave room to notice
      // a stroke that is too long.
      for (int offset : {-1, 0}) {
        int across = 0, down = 0;
        for (int d = -7; d <= 6; d++) {
          across += near(picture.pixelColor(p.x() + d, p.y() + offset), rows[i].color, 40);
          down += near(picture.pixelColor(p.x() + offset, p.y() + d), rows[i].color, 40);
        }
        horizontal = std::max(horizontal, across);
        vertical = std::max(vertical, down);
      }
      EXPECT_GE(horizontal, 10) << "a stroke of about 12 pixels";
      EXPECT_LE(horizontal, 13);
      EXPECT_GE(vertical, 10);
      EXPECT_LE(vertical, 13);
      // Half a crosshair is about 6 pixels, so 8 to the right is past its end. The next check
      // looks between the arms, where nothing may be filled.
      EXPECT_FALSE(near(picture.pixelColor(p.x() + 8, p.y()), rows[i].color, 40)) << "no longer than that";
      EXPECT_FALSE(near(picture.pixelColor(p.x() + 3, p.y() + 3), rows[i].color, 40));
    }
    // Across the filled head, three quarters of its length short of the tip, beside the shaft.
    const QPoint tip = view->mapFromScene(scenePoint(16.5, 15.5));
    const double headPixels = 12 * 4.0 / 5.0 / std::tan(M_PI / 6);
    // The arrow points up on the screen, so its head lies below the tip. Three quarters of 16.6
    // pixels is 12 in whole pixels, where the head reaches about 3.5 pixels to each side: 2 is
    // inside it and 8 is outside.
    const QPoint across(tip.x(), tip.y() + int(headPixels * 0.75));
    for (int dx : {-2, 2}) {
      EXPECT_TRUE(near(picture.pixelColor(across + QPoint(dx, 0)), Qt::black, 40)) << dx;
    }
    EXPECT_FALSE(near(picture.pixelColor(across + QPoint(8, 0)), Qt::black, 40)) << "the head is that narrow";
  }
}

TEST_F(ControlNetGraphicsItemTest, TheMenuShowsThePointInformation) {
  addPoint({"Menu", QPointF(15, 15), std::nullopt, true});
  overlay();
  ModalAnswerer answerer("point-info");
  // The answer is queued before the menu opens, because the dialog comes up while sendEvent is
  // still running.
  answerer.answer("OK");
  QStringList shownMenu;
  // The menu runs its own event loop inside sendEvent, and the timer fires in that loop. The
  // captured locals are still alive then, and a failed ASSERT in here leaves the lambda, not the
  // test.
  QTimer::singleShot(0, [&] {
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    for (QAction *action : menu->actions()) {
      shownMenu << (action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "" : "(off)"));
    }
    GuiScreenshot::save(menu, "point-menu");
    // The last entry is made active first, so that Return triggers that one.
    menu->setActiveAction(menu->actions().last());
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // The scene position selects the point under the cursor; the screen position is separate and
  // need not match it.
  QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
  event.setScenePos(scenePoint(15, 15));
  event.setScreenPos(QPoint(100, 100));
  QApplication::sendEvent(m_scene->getScene(), &event);
  // The first entry is the point's ID, disabled so that it serves as a heading.
  EXPECT_EQ((QStringList{"Menu(off)", "-", "Show Point Info"}), shownMenu);
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Control Point Information", answerer.seen()[0].title);
  EXPECT_EQ(marks()[0]->toolTip(), answerer.seen()[0].text);
}
