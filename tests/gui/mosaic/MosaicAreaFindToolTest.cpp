/*
 * Drives a mosaic scene's area and find tools through their text fields, clicks and saved objects,
 * then checks the graphics items, dialogs and Qt warnings that result. The fixture builds one
 * scene on a sphere of 1000 km radius, so a ground point can be turned into scene metres by hand
 * and compared with what is drawn. Tools, fields and items are found by searching the live scene.
 * Where a dialog is expected, a ModalAnswerer is set up before the call that opens it, and its
 * record of seen dialogs is checked afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include <QAbstractSpinBox>

#include <QGraphicsPolygonItem>
#include <QLineEdit>
#include <QPushButton>

#include "FailureText.h"
#include "FindSpotGraphicsItem.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "MosaicAreaTool.h"
#include "MosaicFindTool.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // In metres, equal to both radii in the mapping of sphere(); expectedRange and at() would
  // describe another body than the scene if the two drifted apart.
  const double Radius = 1000000.0;

  // Comparing objects in written form makes keyword names, order and formatting count as well as
  // the values.
  std::string text(PvlObject object) {
    std::stringstream written;
    written << object;
    return written.str();
  }

  //! The box's range as the formulas give it, worked out apart from the tool.
  QRectF expectedRange(double latitude, double longitude, double size, bool domain360) {
    const double toRadians = M_PI / 180, toDegrees = 180 / M_PI;
    // Half the side over the radius. A 10000 m box gives r = 0.005 and dLat = 0.28648 degrees; a
    // side of 2000000 m gives r = 1, the largest value asin accepts, and dLat = 90.
    const double r = size / 2 / Radius;
    const double dLat = std::asin(r) * toDegrees;
    // A box that reaches past a pole is worked out again with its centre on that pole. The test
    // against the pole itself ends the recursion, since a centred box reaches past it too. For
    // latitude 89.99 and 10000 m, 89.99 + 0.28648 exceeds 90, so the call repeats once with 90.
    if (latitude - dLat < -90 && latitude != -90) return expectedRange(-90, longitude, size, domain360);
    if (latitude + dLat > 90 && latitude != 90) return expectedRange(90, longitude, size, domain360);
    const double q = std::sin(r) / std::cos(std::asin(std::sin(latitude * toRadians) / std::cos(r)));
    // Both tests are needed. At a pole sin(latitude) / cos(r) is above 1, asin gives NaN, and
    // comparing NaN with 1 is false, so only the latitude test selects the full circle there.
    if (std::fabs(q) > 1 || std::fabs(latitude) == 90) {
      return QRectF(domain360 ? 0 : -180, latitude - dLat, 360, 2 * dLat);
    }
    // Longitude and latitude spans differ even at the equator: for r = 0.05 there, dLon is 2.8648
    // degrees and dLat 2.8660.
    const double dLon = std::asin(q) * toDegrees;
    return QRectF(longitude - dLon, latitude - dLat, 2 * dLon, 2 * dLat);
  }

  //! Records Qt warnings while it lives.
  class WarningLog {
    public:
      // The list is shared by all instances, so each new log starts by emptying it. Only one log
      // should live at a time.
      WarningLog() {
        lines().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture this; that is why
        // the lines sit in a static function. Messages of other types are dropped while the log
        // lives.
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
          if (type == QtWarningMsg) lines() << text;
        });
      }
      // Puts the earlier handler back, also when an ASSERT leaves the test early.
      ~WarningLog() { qInstallMessageHandler(m_previous); }
      static QStringList &lines() {
        static QStringList seen;
        return seen;
      }

    private:
      QtMessageHandler m_previous;
  };

  class MosaicAreaFindToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        m_scene->resize(800, 500);
        m_scene->show();
        m_scene->setProjection(sphere());
        m_images.add(sceneCube(m_folder.filePath("a.cub"), squareFootprint(10, 10, 10)));
        // A faint blue keeps the footprint out of redPixels(), which counts strongly red pixels
        // only.
        m_images[0]->displayProperties()->setColor(QColor(0, 0, 255, 60));
        m_scene->addImages(m_images.list());
        settle();
        m_area = tool<MosaicAreaTool>();
        m_find = tool<MosaicFindTool>();
      }

      //! An equirectangular map of a 1000 km sphere in the given longitude domain.
      static PvlGroup sphere(bool domain360 = true) {
        return sceneMapping(10, 20, {{"EquatorialRadius", "1000000.0"}, {"PolarRadius", "1000000.0"},
                                     {"LongitudeDomain", domain360 ? "360" : "180"},
                                     {"MinimumLongitude", domain360 ? "0.0" : "-180.0"},
                                     {"MaximumLongitude", domain360 ? "360.0" : "180.0"}});
      }

      template <typename Tool>
      Tool *tool() {
        // Returns the first tool of the asked type, or null. The pointer is borrowed from the
        // scene widget and is good only while that widget lives.
        for (MosaicTool *each : m_scene->tools()) {
          if (Tool *found = dynamic_cast<Tool *>(each)) return found;
        }
        return nullptr;
      }

      //! The fields of a tool page, left to right: the area's latitude, longitude and size, the find tool's latitude and longitude.
      QList<QLineEdit *> fields(int page) {
        QList<QLineEdit *> all;
        for (QLineEdit *field : m_scene->findChildren<QLineEdit *>()) {
          // A spin box has a line edit of its own inside it; leaving those out keeps the positions
          // used below stable.
          if (!qobject_cast<QAbstractSpinBox *>(field->parent())) all << field;
        }
        // Relies on the search order: the area tool's three fields first, then the find tool's
        // two. A new plain line edit found ahead of them would shift both slices.
        return page == 0 ? all.mid(0, 3) : all.mid(3, 2);
      }

      // The huge z value and the lack of a parent tell the box from other polygons in the scene.
      // Null means no box is drawn. Call it again after anything that may redraw, rather than
      // keeping the pointer.
      QGraphicsPolygonItem *box() {
        for (QGraphicsItem *item : m_scene->getScene()->items()) {
          auto *polygon = dynamic_cast<QGraphicsPolygonItem *>(item);
          if (polygon && !polygon->parentItem() && polygon->zValue() > 1e300) return polygon;
        }
        return nullptr;
      }

      // Null when no spot is in the scene; otherwise the first one found.
      FindSpotGraphicsItem *spot() {
        for (QGraphicsItem *item : m_scene->getScene()->items()) {
          if (auto *found = dynamic_cast<FindSpotGraphicsItem *>(item)) return found;
        }
        return nullptr;
      }

      // Scene position in the equirectangular map of sphere(), in metres. Scene y grows downwards,
      // hence the minus: at(15, 15) is about (261799, -261799). It does not hold for the shifted,
      // ring or sinusoidal maps.
      QPointF at(double latitude, double longitude) {
        return QPointF(longitude * Radius * M_PI / 180, -latitude * Radius * M_PI / 180);
      }

      // Counts the red pixels of the view. The first grab forces a paint and is thrown away; the
      // second, taken after events have settled again, is the one counted.
      int redPixels() {
        settle();
        m_scene->getView()->viewport()->grab();
        settle();
        const QImage picture = m_scene->getView()->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < picture.height(); y++) {
          for (int x = 0; x < picture.width(); x++) {
            const QColor c(picture.pixel(x, y));
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
          }
        }
        return red;
      }

      // Members are destroyed in reverse order, so the scene goes before the images, and the
      // images before the folder their cube was written to.
      TemporaryFolder m_folder;
      SceneImages m_images;
      std::unique_ptr<MosaicSceneWidget> m_scene;
      MosaicAreaTool *m_area = nullptr;
      MosaicFindTool *m_find = nullptr;
  };
}

TEST_F(MosaicAreaFindToolTest, TheBoxRangeFollowsItsFormulas) {
  struct Row {
    double latitude, longitude, size;
    bool domain360;
  };
  // Covers plain boxes in both domains, boxes next to either pole, the widest side of 2000000 m,
  // and a centre exactly on a pole. The two 89.99 rows differ only in domain, so their full
  // circles start at 0 and at -180.
  const Row rows[] = {{0, 100, 100000, true},     {45, 100, 100000, true},   {-60, 10, 300000, false},
                      {89.99, 10, 10000, true},    {89.99, 10, 10000, false}, {-89.9, 200, 50000, true},
                      {80, 30, 2000000, true},     {90, 0, 1000, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.latitude << " " << row.longitude << " " << row.size);
    m_scene->setProjection(sphere(row.domain360));
    // Created after the projection is set, so only warnings from calcLatLonRange are compared.
    WarningLog log;
    // The point carries longitude as x and latitude as y, the reverse of the field order.
    const QRectF range = m_area->calcLatLonRange(QPointF(row.longitude, row.latitude),
                                                 Distance(row.size, Distance::Meters));
    const QRectF expected = expectedRange(row.latitude, row.longitude, row.size, row.domain360);
    EXPECT_NEAR(expected.x(), range.x(), 1e-9);
    EXPECT_NEAR(expected.y(), range.y(), 1e-9);
    EXPECT_NEAR(expected.width(), range.width(), 1e-9);
    EXPECT_NEAR(expected.height(), range.height(), 1e-9);
    // A warning is due only when the box had to be moved to the pole. The row at exactly 90 also
    // contains the pole but is already centred, so it expects none.
    const bool pastPole = std::fabs(row.latitude) != 90 &&
                          std::fabs(row.latitude) + std::asin(row.size / 2 / Radius) * 180 / M_PI > 90;
    EXPECT_EQ(pastPole ? QStringList{"The pole is included in the area but not centered"} : QStringList(),
              WarningLog::lines());
  }
  // The worked example: a box past the north pole is centred on it.
  m_scene->setProjection(sphere(false));
  const QRectF pole = m_area->calcLatLonRange(QPointF(10, 89.99), Distance(10000, Distance::Meters));
  // About 0.28648, so the range starts at latitude 89.71352 and is 0.57296 high, its upper end
  // running past 90.
  const double d = std::asin(5000 / Radius) * 180 / M_PI;
  EXPECT_NEAR(90 - d, pole.top(), 1e-12);
  EXPECT_NEAR(2 * d, pole.height(), 1e-12);
  // Takes y and height from the result itself, so this line checks only the full circle: x = -180
  // and width 360.
  EXPECT_EQ(QRectF(-180, pole.y(), 360, pole.height()), QRectF(pole.x(), pole.y(), pole.width(), pole.height()));
}

TEST_F(MosaicAreaFindToolTest, TheBoxIsDrawnFromTheFieldsWithItsWarnings) {
  QList<QLineEdit *> area = fields(0);
  ASSERT_EQ("10000", area[2]->text());
  struct Row {
    QString latitude, longitude, size;
    QString warning;
    bool drawn;
  };
  // Each row also fixes the order of the checks. An empty or "Null" latitude ends the attempt
  // silently before the bad longitude "x" is looked at, and an empty longitude does so before the
  // bad size "x". The size 2000001 is just above twice the radius, where half the side over the
  // radius exceeds 1.
  const Row rows[] = {{"", "15", "10000", "", false},
                      {"95", "15", "10000", "Latitude value must be in the range -90 to 90", false},
                      {"Null", "x", "10000", "", false},
                      {"15", "15x", "10000", "Longitude value invalid", false},
                      {"15", "", "x", "", false},
                      {"15", "15", "1e3x", "Area value invalid", false},
                      // A box of no size, or wider than the sphere allows, is refused too.
                      {"15", "15", "0", "Area value invalid", false},
                      {"15", "15", "2000001", "Area value invalid", false},
                      {"15", "15", "100000", "", true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.latitude.toStdString() + "/" + row.longitude.toStdString() + "/" + row.size.toStdString());
    ModalAnswerer answerer;
    answerer.answer("OK");
    area[0]->setText(row.latitude);
    area[1]->setText(row.longitude);
    area[2]->setText(row.size);
    // Removes what an earlier step left, so that box() below speaks for this row alone.
    m_area->clearBox();
    m_area->userChangedBox();
    if (row.warning.isEmpty()) {
      EXPECT_TRUE(answerer.seen().empty());
    }
    else {
      // An ASSERT, because the next lines index the first entry.
      ASSERT_EQ(1u, answerer.seen().size());
      EXPECT_EQ("Error", answerer.seen()[0].title);
      EXPECT_EQ(row.warning, answerer.seen()[0].text);
    }
    EXPECT_EQ(row.drawn, box() != nullptr);
  }

  // The thin black box around the point, and the view centred on it.
  QGraphicsPolygonItem *drawn = box();
  ASSERT_NE(nullptr, drawn);
  // Qt draws a pen of width 0 one pixel wide at every zoom.
  EXPECT_EQ(0, drawn->pen().width());
  EXPECT_EQ(drawn->polygon().first(), drawn->polygon().last()) << "a closed ring";
  const QImage picture = m_scene->getView()->viewport()->grab().toImage();
  GuiScreenshot::save(m_scene.get(), "box");
  // The view pixel where the box's left side crosses the latitude of its centre.
  const QPoint west = m_scene->getView()->mapFromScene(drawn->boundingRect().left(), at(15, 15).y());
  // Looks at five pixels across that side, since mapping to whole pixels can be off by one. One or
  // two dark ones mean a thin line; more would mean a scene-sized pen.
  int black = 0;
  for (int dx = -2; dx <= 2; dx++) black += QColor(picture.pixel(west + QPoint(dx, 0))).value() < 60;
  EXPECT_GE(black, 1);
  EXPECT_LE(black, 2);
  EXPECT_LE((m_scene->getView()->mapFromScene(at(15, 15)) - m_scene->getView()->viewport()->rect().center())
                .manhattanLength(), 2);

  // A negative size is the Distance error, after the old box went.
  area[2]->setText("-5");
  EXPECT_TRUE(failureOf([&] { m_area->userChangedBox(); }).contains("Negative distances are not supported"));
  EXPECT_EQ(nullptr, box());

  // A centre outside the scene keeps the old box.
  area[2]->setText("100000");
  // Draws a box again, as the negative size has just removed it and the next step needs one to
  // keep.
  m_area->userChangedBox();
  ModalAnswerer outside;
  outside.answer("OK");
  area[0]->setText("15");
  area[1]->setText("-100");
  // A copy of the rectangle, so the comparison does not depend on the old item still existing.
  const QRectF before = box()->boundingRect();
  // Longitude -100 lies at x = -1745329, left of this rectangle, which begins at x = 0.
  m_scene->getView()->setSceneRect(QRectF(0, -3e6, 6e6, 3e6));
  m_area->userChangedBox();
  ASSERT_EQ(1u, outside.seen().size());
  EXPECT_EQ("Cannot Calculate Box", outside.seen()[0].title);
  EXPECT_EQ("Lat/Lon not within this view.", outside.seen()[0].text);
  EXPECT_EQ(before, box()->boundingRect());
}

TEST_F(MosaicAreaFindToolTest, ClicksFillTheFieldsAndProjectionsRedrawTheBox) {
  QList<QLineEdit *> area = fields(0);
  QList<QLineEdit *> find = fields(1);
  // Inactive tools ignore clicks.
  m_area->mouseButtonRelease(at(12.3456789012, 14.5), Qt::LeftButton);
  EXPECT_EQ("", area[0]->text());
  m_area->activate(true);
  // The same click now counts. The latitude is shortened to 12.3456789 and 14.5 gets no padding
  // zeros; the size field keeps its starting text, so the click alone is enough to draw a box.
  m_area->mouseButtonRelease(at(12.3456789012, 14.5), Qt::LeftButton);
  EXPECT_EQ("12.3456789", area[0]->text());
  EXPECT_EQ("14.5", area[1]->text());
  ASSERT_NE(nullptr, box());
  m_area->activate(false);

  m_find->activate(true);
  // The view position of a fixed ground point; it would change if the click scrolled the view.
  const QPoint centreBefore = m_scene->getView()->mapFromScene(at(0, 0));
  m_find->mouseButtonRelease(at(-11.25, 13), Qt::LeftButton);
  EXPECT_EQ("-11.25", find[0]->text());
  EXPECT_EQ("13", find[1]->text());
  ASSERT_NE(nullptr, spot());
  EXPECT_EQ(centreBefore, m_scene->getView()->mapFromScene(at(0, 0))) << "a click does not re-centre";

  // A new projection redraws the box from the fields; the spot stays where it was.
  const QRectF oldBox = box()->boundingRect();
  const QPointF oldSpot = spot()->rect().center();
  m_scene->setProjection(sphere(false));
  PvlGroup shifted = sphere();
  // Moving the centre longitude from 0 to 30 shifts an equirectangular map by 30 * 17453.29 =
  // 523599 m, well over the 1e5 asked for below.
  shifted["CenterLongitude"].setValue("30.0");
  m_scene->setProjection(shifted);
  ASSERT_NE(nullptr, box());
  EXPECT_GT(std::fabs(box()->boundingRect().center().x() - oldBox.center().x()), 1e5);
  EXPECT_NEAR(oldSpot.x(), spot()->rect().center().x(), 1e3);

  // A ring-plane projection: the tools do nothing.
  m_area->clearBox();
  // Both items are cleared while the fields stay filled from the clicks, so finding neither item
  // afterwards shows that the tools declined to draw.
  m_find->clearPoint();
  m_scene->setProjection(ringMapping("Planar", {{"CenterRingLongitude", "0.0"}, {"CenterRingRadius", "0.0"}}));
  m_area->userChangedBox();
  m_find->getUserGroundPoint();
  EXPECT_EQ(nullptr, box());
  EXPECT_EQ(nullptr, spot());
}

TEST_F(MosaicAreaFindToolTest, TheSpotStaysEightPixelsAndGoToPointWarns) {
  QList<QLineEdit *> find = fields(1);
  struct Row {
    QString latitude, longitude;
    QString title, text;
  };
  // Unlike the area tool, the find tool warns about an empty latitude instead of staying silent.
  const Row rows[] = {{"95", "10", "Error", "Latitude value must be in the range -90 to 90"},
                      {"", "10", "Error", "Latitude value must be in the range -90 to 90"},
                      {"10", "x", "Error", "Longitude value must be a double"}};
  for (const Row &row : rows) {
    ModalAnswerer answerer;
    answerer.answer("OK");
    find[0]->setText(row.latitude);
    find[1]->setText(row.longitude);
    m_find->getUserGroundPoint();
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ(row.title, answerer.seen()[0].title);
    EXPECT_EQ(row.text, answerer.seen()[0].text);
  }

  find[0]->setText("15");
  find[1]->setText("15");
  m_find->getUserGroundPoint();
  ASSERT_NE(nullptr, spot());
  EXPECT_LE((m_scene->getView()->mapFromScene(at(15, 15)) - m_scene->getView()->viewport()->rect().center())
                .manhattanLength(), 2);
  const int fitted = redPixels();
  GuiScreenshot::save(m_scene.get(), "spot");
  // The zoom could move the spot out of sight, so the view is centred on it again. A spot that
  // grew with the scene would be 64 pixels wide and its red count far above the limit.
  m_scene->getView()->scale(8, 8);
  m_scene->getView()->centerOn(at(15, 15));
  const int zoomed = redPixels();
  // 64 is the full 8 by 8 square; the lower limit leaves room for edge pixels that are not red
  // enough to count.
  EXPECT_GT(fitted, 35);
  EXPECT_LE(fitted, 64);
  EXPECT_NEAR(fitted, zoomed, 6) << "8 by 8 pixels at every zoom";

  // Outside the scene: "Point Not Found", the old spot stays.
  ModalAnswerer outside;
  outside.answer("OK");
  // As with the box, longitude -100 falls at a negative x, outside this rectangle.
  m_scene->getView()->setSceneRect(QRectF(0, -3e6, 6e6, 3e6));
  find[1]->setText("-100");
  m_find->getUserGroundPoint();
  ASSERT_EQ(1u, outside.seen().size());
  EXPECT_EQ("Point Not Found", outside.seen()[0].title);
  EXPECT_NE(nullptr, spot());

  // A spot made at scene point (0, 0) gets a rectangle of no width and no height.
  FindSpotGraphicsItem origin(QPointF(0, 0), m_scene.get());
  EXPECT_TRUE(origin.rect().isNull());
}

TEST_F(MosaicAreaFindToolTest, BothToolsSaveAndRestoreTheirObjects) {
  QList<QLineEdit *> area = fields(0);
  QList<QLineEdit *> find = fields(1);
  EXPECT_EQ("MosaicAreaTool", m_area->projectPvlObjectName());
  EXPECT_EQ(0, m_area->toPvl().keywords()) << "no box, no keywords";

  area[0]->setText("15");
  area[1]->setText("16");
  area[2]->setText("50000");
  // The box must be drawn before toPvl, which gives no keywords without one.
  m_area->userChangedBox();
  find[0]->setText("12");
  find[1]->setText("13");
  m_find->getUserGroundPoint();
  PvlObject areaObject = m_area->toPvl();
  PvlObject findObject = m_find->toPvl();
  EXPECT_EQ("MosaicAreaTool", areaObject.name());
  EXPECT_EQ("1", areaObject["Visible"][0]);
  EXPECT_EQ("50000", areaObject["Area"][0]);
  EXPECT_EQ("MosaicFindTool", findObject.name());
  EXPECT_EQ("1", findObject["Visible"][0]);

  // A second scene with the same map and images but untouched tools, so whatever its tools write
  // back can only have come from fromPvl.
  MosaicSceneWidget other(nullptr, true, true, nullptr);
  other.resize(800, 500);
  other.setProjection(sphere());
  other.addImages(m_images.list());
  MosaicAreaTool *otherArea = nullptr;
  MosaicFindTool *otherFind = nullptr;
  for (MosaicTool *each : other.tools()) {
    if (!otherArea) otherArea = dynamic_cast<MosaicAreaTool *>(each);
    if (!otherFind) otherFind = dynamic_cast<MosaicFindTool *>(each);
  }
  otherArea->fromPvl(areaObject);
  otherFind->fromPvl(findObject);
  EXPECT_EQ(text(areaObject), text(otherArea->toPvl()));
  EXPECT_EQ(text(findObject), text(otherFind->toPvl()));

  // Visible through toBool: "Yes" draws, "0" only fills the fields.
  m_find->clearPoint();
  findObject["Visible"].setValue("0");
  m_find->fromPvl(findObject);
  EXPECT_EQ(nullptr, spot());
  findObject["Visible"].setValue("Yes");
  m_find->fromPvl(findObject);
  EXPECT_NE(nullptr, spot());

  // Bad objects give their errors to the caller.
  PvlObject noLatitude("MosaicFindTool");
  noLatitude += PvlKeyword("Longitude", "1");
  noLatitude += PvlKeyword("Visible", "1");
  EXPECT_TRUE(failureOf([&] { m_find->fromPvl(noLatitude); }).contains("PVL Keyword [Latitude]"));
  findObject["Visible"].setValue("maybe");
  EXPECT_TRUE(failureOf([&] { m_find->fromPvl(findObject); }).contains("Failed to convert string [maybe] to a boolean"));

  // An empty area object changes nothing; a scene without its tools' fields writes "Null".
  m_area->fromPvl(PvlObject("MosaicAreaTool"));
  // This is the box drawn at the start of the test.
  EXPECT_NE(nullptr, box());
  MosaicSceneWidget bare(nullptr, false, false, nullptr);
  for (MosaicTool *each : bare.tools()) {
    if (auto *bareFind = dynamic_cast<MosaicFindTool *>(each)) {
      PvlObject written = bareFind->toPvl();
      EXPECT_EQ("Null", written["Latitude"][0]);
      EXPECT_EQ("0", written["Visible"][0]);
    }
  }
}

TEST_F(MosaicAreaFindToolTest, ABoxAroundAPoleWalksOnlyTheGroundThatExists) {
  // In a sinusoidal map the pole is one point and parallels are straight: the box is the parallel
  // d below the pole with its two sides meeting at the pole, whether it was asked for at the pole
  // or next to it (then re-centred with the warning). Points past the pole are not drawn.
  PvlGroup sinusoidal = sphere();
  sinusoidal["ProjectionName"].setValue("Sinusoidal");
  m_scene->setProjection(sinusoidal);
  // Must contain the pole at (0, -1570796), because a centre outside the view's scene rectangle is
  // refused with a dialog.
  m_scene->getView()->setSceneRect(QRectF(-4e6, -2e6, 8e6, 4e6));
  // d = 0.005 radians, so the parallel runs about 5000 m below the pole, at y = -1565796.
  const double d = std::asin(5000 / Radius);
  const double poleY = -Radius * M_PI / 2;
  const double parallelY = -Radius * (M_PI / 2 - d);
  QList<QLineEdit *> area = fields(0);
  // Both latitudes must give the same box: 89.99 + 0.28648 passes the pole, so the second is moved
  // to 90 and differs only by its warning.
  for (const QString latitude : {"90", "89.99"}) {
    SCOPED_TRACE(latitude.toStdString());
    WarningLog log;
    area[0]->setText(latitude);
    area[1]->setText("10");
    area[2]->setText("10000");
    m_area->userChangedBox();
    ASSERT_NE(nullptr, box());
    const QRectF drawn = box()->boundingRect();
    EXPECT_NEAR(poleY, drawn.top(), 1);
    EXPECT_NEAR(parallelY, drawn.bottom(), 1);
    // The whole parallel is 2 * pi * 5000 = 31416 m long; 2 percent allows about 628 m of
    // difference.
    EXPECT_NEAR(2 * M_PI * Radius * std::sin(d), drawn.width(), 0.02 * drawn.width());
    // Counts the corners within a metre of the pole, where the two sides have to meet.
    int atPole = 0;
    for (const QPointF &point : box()->polygon()) atPole += std::fabs(point.y() - poleY) < 1 && std::fabs(point.x()) < 1;
    EXPECT_GE(atPole, 1);
    EXPECT_EQ(latitude == "90" ? QStringList() : QStringList{"The pole is included in the area but not centered"},
              WarningLog::lines());
  }
}

// A spot whose view position lies past an int's range (the view zoomed a
// billion times, centred far from it) keeps its 8 by 8 pixels; the view
// position of the spot was rounded into an int and overflowed.
TEST_F(MosaicAreaFindToolTest, ASpotFarOutsideAZoomedViewKeepsItsSize) {
  m_scene->getView()->scale(1e9, 1e9);
  // The spot is 5 degrees away on each axis, or 87266 m. At a million pixels per metre that is
  // about 8.7e10 pixels, while an int ends at 2147483647.
  m_scene->getView()->centerOn(at(10, 10));
  FindSpotGraphicsItem spot(at(15, 15), m_scene.get());
  // Uses the view's transform in floating point; mapFromScene would give whole-number points and
  // run into the same int limit.
  const QRectF inView = m_scene->getView()->viewportTransform().mapRect(spot.rect());
  EXPECT_NEAR(8.0, inView.width(), 0.01);
  EXPECT_NEAR(8.0, inView.height(), 0.01);
  GuiScreenshot::save(m_scene.get(), "farSpot");
}
