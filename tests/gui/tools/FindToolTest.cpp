/*
 * Runs FindTool against real viewports: points go in as clicks or as typed coordinates, and the
 * checks read back the dialog's texts, the viewports' centres and scales, and the red pixels of
 * the painted dot. The fixture writes small cube files, opens them in a workspace and holds the
 * tool, its dialog and its tool bar controls for the tests. A test opens its viewports first, then
 * links them and chooses the active one, because the tool moves the linked viewports and takes the
 * texts from the active one. Expected positions come from the viewports' own ground maps and
 * coordinate conversions rather than from stored numbers. The last test does without the fixture
 * and puts the tool into a complete viewer window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FindTool.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "MappingLabels.h"
#include "MdiCubeViewport.h"
#include "ToolWindowTesting.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A window with the find tool and viewports of three geometries: plain
   * cubes, equirectangular maps of Mars around FRAMER's view at 2 and 4 km
   * per pixel over the same ground, and a FRAMER image. Viewports are
   * centred only where the cube reaches half a view beyond the point, so
   * the cubes and scales are chosen for that.
   */
  class FindWindow : public ToolWindowTest {
    protected:
      // The camera plugins are installed before a test can open the FRAMER cube. The dialog is
      // found by its title among the workspace's children, and the edits by their order within
      // each tab, so reordering the fields in the tool would swap the pointers here. The dot
      // button is looked up by its initial tip; a click changes that tip, so the tests keep the
      // pointer instead of searching again.
      FindWindow() : ToolWindowTest(QSize(900, 640)) {
        installCameraPlugins();
        tool = addTool(new FindTool(workspace));
        tool->addTo(&menu);
        for (QDialog *d : workspace->findChildren<QDialog *>()) {
          if (d->windowTitle() == "Find Latitude/Longitude Coordinate") dialog = d;
        }
        tabs = dialog->findChild<QTabWidget *>();
        QWidget *image = tabs->widget(0), *ground = tabs->widget(1);
        sampleEdit = image->findChildren<QLineEdit *>().value(0);
        lineEdit = image->findChildren<QLineEdit *>().value(1);
        latEdit = ground->findChildren<QLineEdit *>().value(0);
        lonEdit = ground->findChildren<QLineEdit *>().value(1);
        QWidget *page = tool->toolBarWidget();
        typeEdit = find<QLineEdit>(page, "Cube Type");
        linkButton = find<QToolButton>(page, "Link Georeferenced Images");
        dotButton = find<QToolButton>(page, "Hide red dot");
        sync = find<QCheckBox>(page, "Synchronize Scale");
        window->show();
      }

      // Closing a viewport under a read of its data thread is not this tool's to test.
      void TearDown() override {
        waitForPictures();
      }

      MdiCubeViewport *open(const QString &path, double scale = 1.0) {
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(280, 260);
        QCoreApplication::processEvents();
        vp->setScale(scale);
        return vp;
      }

      /**
       * Until every viewport has its lines, for the pictures only: the tool
       * never waits for them. The data thread's lines come one event at a
       * time, so the loop waits for events, not for a clock.
       */
      void waitForPictures() {
        // The 100 ms timer makes sure that the blocking event loop wakes up even if no data
        // arrives; without it the limit of 20 seconds might not be looked at. An empty viewport
        // list counts as loaded at once. On a timeout the last check records a failure, and the
        // test goes on.
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        wake.start(100);
        auto all = [this] {
          for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
            if (!loaded(vp)) return false;
          }
          return true;
        };
        while (!all() && clock.elapsed() < 20000) {
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        EXPECT_TRUE(all());
      }

      // The viewport sits in a container widget, and that in the MDI subwindow, hence the two
      // steps up to the parent. A failed ASSERT leaves this helper only, not the calling test.
      void activate(MdiCubeViewport *vp) {
        workspace->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget()));
        ASSERT_EQ(workspace->mdiArea()->activeSubWindow()->widget(), vp->parentWidget());
      }

      QString plainCube(const QString &name) {
        return writeCube(folder.filePath(name), 400, 300);
      }

      //! A map whose upper left corner lies at 235 east, 37 north.
      QString mapCube(const QString &name, int samples, int lines, double resolution) {
        // The cube is written first and then reopened to receive its mapping group. Scale is the
        // pixels per degree that match the resolution: a degree is about 59275 m, so 2000 m per
        // pixel gives about 29.64. 240 pixels then cover about 8.1 degrees, the same ground as 120
        // pixels at 4000 m. Seventeen significant digits carry the doubles through the label text
        // without loss.
        const QString path = writeCube(folder.filePath(name), samples, lines);
        const double metersPerDegree = 3396190.0 * M_PI / 180.0;
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(triaxialMapping(
            "Equirectangular",
            {{"CenterLongitude", "237.0"},
             {"CenterLatitude", "0.0"},
             {"PixelResolution", QString::number(resolution, 'g', 17)},
             {"Scale", QString::number(metersPerDegree / resolution, 'g', 17)},
             {"UpperLeftCornerX", QString::number(-2.0 * metersPerDegree, 'g', 17)},
             {"UpperLeftCornerY", QString::number(37.0 * metersPerDegree, 'g', 17)},
             {"MinimumLatitude", "20.0"},
             {"MaximumLatitude", "37.0"},
             {"MinimumLongitude", "235.0"},
             {"MaximumLongitude", "250.0"}}));
        // Closed before the path is returned, so that a viewport opens the file with the mapping
        // already in it.
        cube.close();
        return path;
      }

      QString framerCube() {
        return framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1});
      }

      // The cube position under the middle of the visible area, in samples and lines; at()
      // converts the other way, from a cube position to whole viewport pixels.
      static QPointF centre(MdiCubeViewport *vp) {
        double s = 0, l = 0;
        vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, s, l);
        return QPointF(s, l);
      }

      static QPoint at(MdiCubeViewport *vp, double sample, double line) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      //! The viewport's image position of a ground point.
      static QPointF groundToImage(MdiCubeViewport *vp, double lat, double lon) {
        // SetUniversalGround() stores its result in the map object, so sample and line have to be
        // read before anything else sets that map. A viewport without a map records a failure and
        // yields (0, 0).
        UniversalGroundMap *map = vp->universalGroundMap();
        EXPECT_TRUE(map && map->SetUniversalGround(lat, lon));
        return map ? QPointF(map->Sample(), map->Line()) : QPointF();
      }

      // The tolerance is one viewport pixel, expressed in cube pixels, plus half a cube pixel. At
      // scale 2 that is 1.0, at scale 8 it is 0.625.
      static void expectCentredOn(MdiCubeViewport *vp, QPointF point) {
        EXPECT_NEAR(centre(vp).x(), point.x(), 1.0 / vp->scale() + 0.5);
        EXPECT_NEAR(centre(vp).y(), point.y(), 1.0 / vp->scale() + 0.5);
      }

      // Emits the viewport's signals directly instead of sending mouse events, so p is in viewport
      // pixels, as at() returns them. Press and release share one position, which makes it a click
      // and not a drag.
      void click(MdiCubeViewport *vp, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        emit vp->mouseButtonPress(p, button);
        emit vp->mouseButtonRelease(p, button);
      }

      // The tab is chosen before the button is pressed, because "Ok" reads the tab that is
      // current. setText() is not held back by a validator, so texts such as "nan" reach the
      // latitude field although they could not be entered by hand.
      void ok(int tab, const QString &first, const QString &second) {
        tabs->setCurrentIndex(tab);
        (tab == 0 ? sampleEdit : latEdit)->setText(first);
        (tab == 0 ? lineEdit : lonEdit)->setText(second);
        button("Ok")->click();
      }

      QPushButton *button(const QString &text) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
      }

      //! Where the viewport's picture, as painted with the tools, is red.
      static QVector<QPoint> redPixels(MdiCubeViewport *vp) {
        // grab() renders the widget anew, so the result shows the dot as it stands now. The
        // thresholds leave room for smoothed edges: a pixel counts only with red above 200 and
        // both green and blue below 60.
        const QImage image = vp->viewport()->grab().toImage();
        QVector<QPoint> red;
        for (int y = 0; y < image.height(); y++) {
          for (int x = 0; x < image.width(); x++) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) red.append(QPoint(x, y));
          }
        }
        return red;
      }

      // Two conditions together: at least 8 red pixels, so that the dot exists, and none further
      // than 8 pixels from p, counted as horizontal plus vertical distance. A second dot elsewhere
      // in the viewport fails the check too.
      static void expectDotAt(MdiCubeViewport *vp, QPoint p) {
        const QVector<QPoint> red = redPixels(vp);
        EXPECT_GE(red.size(), 8);
        for (const QPoint &r : red) {
          EXPECT_LE((r - p).manhattanLength(), 8) << r.x() << "," << r.y();
        }
      }

      FramerCube framer{folder.path()};
      QMenu menu;
      FindTool *tool;
      // Stays null if the title matches no dialog; the tab and edit pointers below are derived
      // from it.
      QDialog *dialog = nullptr;
      QTabWidget *tabs;
      // The first two belong to the Image tab, the next two to the Ground tab, and typeEdit to the
      // tool bar page.
      QLineEdit *sampleEdit, *lineEdit, *latEdit, *lonEdit, *typeEdit;
      QToolButton *linkButton, *dotButton;
      QCheckBox *sync;
  };
}

// Walks through the states in order: no viewport, one, several of different geometry, and none
// again. The enabled controls and the cube type are checked after each change, so the steps depend
// on those before them.
TEST_F(FindWindow, ControlsCarryTheirTextsAndFollowTheViewports) {
  EXPECT_EQ(tool->menuName(), "&Options");
  ASSERT_EQ(menu.actions().size(), 1);
  QAction *findPoint = menu.actions()[0];
  EXPECT_EQ(findPoint->text(), "&Find Point");
  EXPECT_EQ(findPoint->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_F));
  EXPECT_EQ(tool->padAction()->toolTip(), "Find (F)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_F));
  EXPECT_FALSE(tool->padAction()->icon().isNull());
  EXPECT_FALSE(linkButton->icon().isNull());
  EXPECT_FALSE(dotButton->icon().isNull());

  // The page, left to right, and the dialog.
  QStringList page;
  QLayout *layout = tool->toolBarWidget()->layout();
  // Layout items without a widget, such as stretches, are passed over; only the order of the
  // controls counts.
  for (int i = 0; i < layout->count(); i++) {
    if (QWidget *w = layout->itemAt(i)->widget()) page << w->toolTip();
  }
  EXPECT_EQ(page, (QStringList{"Cube Type", "Find Point", "Link Georeferenced Images",
                               "Hide red dot", "Synchronize Scale"}));
  EXPECT_EQ(layout->contentsMargins(), QMargins());
  EXPECT_TRUE(typeEdit->isReadOnly());
  EXPECT_TRUE(dotButton->isCheckable() && dotButton->isChecked());
  EXPECT_TRUE(sync->isChecked());
  EXPECT_EQ(sync->text(), "Sync Scale");
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(tabs->tabText(0), "Image");
  EXPECT_EQ(tabs->tabText(1), "Ground");
  QStringList labels;
  for (int tab : {0, 1}) {
    for (QLabel *label : tabs->widget(tab)->findChildren<QLabel *>()) labels << label->text();
  }
  EXPECT_EQ(labels, (QStringList{"Sample", "Line", "Latitude", "Longitude"}));
  QStringList buttons;
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) buttons << b->text();
  EXPECT_EQ(buttons, (QStringList{"Ok", "Record Point", "Close"}));
  // The cast gives null for any other kind of validator, and the ASSERT then ends the test before
  // the limits are read.
  auto latitude = qobject_cast<const QDoubleValidator *>(latEdit->validator());
  ASSERT_TRUE(latitude);
  EXPECT_EQ(latitude->bottom(), -90.0);
  EXPECT_EQ(latitude->top(), 90.0);
  EXPECT_EQ(latitude->decimals(), 99);
  EXPECT_TRUE(lonEdit->validator());
  EXPECT_FALSE(sampleEdit->validator());

  EXPECT_FALSE(findPoint->isEnabled());
  MdiCubeViewport *plain = open(plainCube("plain.cub"));
  tool->activate(true);
  EXPECT_TRUE(findPoint->isEnabled());
  EXPECT_EQ(typeEdit->text(), "None");
  // One viewport: nothing to link or to scale alike.
  EXPECT_FALSE(linkButton->isEnabled());
  EXPECT_FALSE(sync->isEnabled());

  findPoint->trigger();
  EXPECT_TRUE(dialog->isVisible());
  button("Close")->click();
  EXPECT_FALSE(dialog->isVisible());

  // The new viewport becomes the active one, so the cube type changes without a call to
  // activate(). With the second viewport linking and scale syncing become available, though one of
  // the two has no geometry.
  MdiCubeViewport *map = open(mapCube("map.cub", 240, 240, 2000.0));
  EXPECT_EQ(typeEdit->text(), "Projection");
  EXPECT_TRUE(linkButton->isEnabled());
  EXPECT_TRUE(sync->isEnabled());
  MdiCubeViewport *camera = open(framerCube());
  EXPECT_EQ(typeEdit->text(), "Camera");
  activate(plain);
  EXPECT_EQ(typeEdit->text(), "None");

  // Linking takes the georeferenced viewports only, and unlinks the others.
  plain->setLinked(true);
  linkButton->click();
  EXPECT_FALSE(plain->isLinked());
  EXPECT_TRUE(map->isLinked());
  EXPECT_TRUE(camera->isLinked());

  // Closing the last viewport closes the dialog.
  findPoint->trigger();
  ASSERT_TRUE(dialog->isVisible());
  workspace->mdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  EXPECT_TRUE(workspace->cubeViewportList()->isEmpty());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(typeEdit->text(), "None");
  EXPECT_FALSE(findPoint->isEnabled());
  EXPECT_FALSE(linkButton->isEnabled());
  // Without a viewport "Ok" only keeps the point, and the update closes the dialog again.
  QList<QPoint> recorded;
  QObject::connect(tool, &FindTool::recordPoint, [&](QPoint p) { recorded << p; });
  dialog->show();
  // No point has been entered in this test so far, so there is nothing to hand on and the signal
  // must stay silent.
  button("Record Point")->click();
  ok(0, "12", "34");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(FindWindow, AnImagePointCentresTheLinkedViewportsOnOneSampleAndLine) {
  MdiCubeViewport *a = open(plainCube("a.cub"));
  MdiCubeViewport *b = open(plainCube("b.cub"), 2.0);
  MdiCubeViewport *c = open(mapCube("c.cub", 400, 300, 2000.0), 4.0);
  MdiCubeViewport *alone = open(plainCube("alone.cub"));
  for (MdiCubeViewport *vp : {a, b, c}) vp->setLinked(true);
  // Taken before the click as the reference for the one viewport that is not linked and must not
  // move.
  const QPointF aloneCentre = centre(alone);
  activate(a);
  tool->activate(true);

  // Uses the right button where the other tests click with the left; both have to store the point.
  // The active cube is a plain one, so the ground fields stay empty.
  click(a, at(a, 180.0, 140.0), Qt::RightButton);
  EXPECT_EQ(sampleEdit->text(), "180");
  EXPECT_EQ(lineEdit->text(), "140");
  EXPECT_TRUE(latEdit->text().isEmpty());
  // Every linked viewport, whatever its geometry, at its own scale (nothing to sync by).
  for (MdiCubeViewport *vp : {a, b, c}) expectCentredOn(vp, QPointF(180.0, 140.0));
  EXPECT_EQ(a->scale(), 1.0);
  EXPECT_EQ(b->scale(), 2.0);
  EXPECT_EQ(c->scale(), 4.0);
  EXPECT_EQ(centre(alone), aloneCentre);
  // Each viewport has its own scale, so the dot's pixel is worked out per viewport, after the
  // centring has moved the view.
  for (MdiCubeViewport *vp : {a, b, c}) expectDotAt(vp, at(vp, 180.0, 140.0));
  EXPECT_TRUE(redPixels(alone).isEmpty());

  // The image tab reads what it is given; what is no number is 0.
  ok(0, "200.5", "150");
  expectCentredOn(b, QPointF(200.5, 150.0));
  ok(0, "abc", "150");
  EXPECT_EQ(sampleEdit->text(), "0");
  EXPECT_EQ(lineEdit->text(), "150");
  // Nor is a text that reads as no number, an infinity or beyond the range of doubles.
  ok(0, "180", "0");
  const QPointF atZero = centre(a);
  for (const char *text : {"nan", "inf", "-inf", "1e400"}) {
    ok(0, "180", text);
    EXPECT_EQ(sampleEdit->text(), "180") << text;
    EXPECT_EQ(lineEdit->text(), "0") << text;
    EXPECT_EQ(centre(a), atZero) << text;
  }
  // The map's ground point of the image point fills the other tab.
  activate(c);
  ok(0, "30", "60");
  const QPointF ground = [&] {
    UniversalGroundMap *map = c->universalGroundMap();
    EXPECT_TRUE(map->SetImage(30.0, 60.0));
    return QPointF(map->UniversalLatitude(), map->UniversalLongitude());
  }();
  EXPECT_EQ(latEdit->text(), QString::number(ground.x(), 'g', 6));
  EXPECT_EQ(lonEdit->text(), QString::number(ground.y(), 'g', 6));

  // Record Point hands on where the point is on the screen.
  QList<QPoint> recorded;
  QObject::connect(tool, &FindTool::recordPoint, [&](QPoint p) { recorded << p; });
  button("Record Point")->click();
  // The signal carries a position in the active viewport's own pixels, the same system at() uses,
  // not one relative to the whole desktop.
  EXPECT_EQ(recorded, (QList<QPoint>{at(c, 30.0, 60.0)}));

  // Tiling resizes the viewports and so shifts what they show; it comes after the position checks
  // and serves the picture alone.
  workspace->mdiArea()->tileSubWindows();
  waitForPictures();
  GuiScreenshot::save(window.get(), "image-point");
}

TEST_F(FindWindow, AGroundPointFindsThePlaceInEveryGeometryAndSyncsTheScale) {
  MdiCubeViewport *fine = open(mapCube("fine.cub", 240, 240, 2000.0), 8.0);
  MdiCubeViewport *coarse = open(mapCube("coarse.cub", 120, 120, 4000.0), 10.0);
  MdiCubeViewport *camera = open(framerCube(), 8.0);
  MdiCubeViewport *plain = open(plainCube("plain.cub"));
  activate(camera);
  tool->activate(true);
  // Links the two maps and the camera and leaves the plain cube out, which is why that one is
  // expected to show no dot and to keep its centre.
  linkButton->click();
  // The active viewport decides which sample and line fill the Image tab and which scale the
  // others are matched to.
  activate(fine);

  // A point FRAMER sees: its image centre.
  QPointF point;
  {
    UniversalGroundMap *map = camera->universalGroundMap();
    // The centre of a 64 by 64 image is 32.5, since pixel centres lie on whole numbers and the
    // image runs from 0.5 to 64.5. The ASSERT stops the test here because all later positions rest
    // on this ground point.
    ASSERT_TRUE(map->SetImage(32.5, 32.5));
    point = QPointF(map->UniversalLatitude(), map->UniversalLongitude());
  }
  // Off for the first round, so that a centring which changes scales by itself shows up; the
  // second round repeats it with syncing on.
  sync->setChecked(false);
  dialog->show();
  // Seventeen digits pass the point on without rounding, whereas the tool's own texts are compared
  // at six.
  ok(1, QString::number(point.x(), 'g', 17), QString::number(point.y(), 'g', 17));
  EXPECT_EQ(fine->scale(), 8.0);
  EXPECT_EQ(coarse->scale(), 10.0);
  EXPECT_EQ(camera->scale(), 8.0);
  for (MdiCubeViewport *vp : {fine, coarse, camera}) {
    expectCentredOn(vp, groundToImage(vp, point.x(), point.y()));
  }
  const QPointF onFine = groundToImage(fine, point.x(), point.y());
  EXPECT_EQ(sampleEdit->text(), QString::number(onFine.x(), 'g', 6));
  EXPECT_EQ(lineEdit->text(), QString::number(onFine.y(), 'g', 6));
  for (MdiCubeViewport *vp : {fine, coarse, camera}) {
    const QPointF p = groundToImage(vp, point.x(), point.y());
    expectDotAt(vp, at(vp, p.x(), p.y()));
  }
  EXPECT_TRUE(redPixels(plain).isEmpty());
  workspace->mdiArea()->tileSubWindows();
  waitForPictures();
  GuiScreenshot::save(window.get(), "ground-point");
  GuiScreenshot::save(dialog, "dialog");

  // Synchronised: the active viewport keeps its scale, pixels of twice the
  // ground distance get twice it, and the camera's between.
  sync->setChecked(true);
  // The Ground tab is still current, so this repeats the same point. The scales follow the ground
  // size of a pixel: 8 times 4000 / 2000 gives 16 for the coarse map, allowed to be off by 0.016.
  // By the same rule the bounds 4 and 12 stand for camera pixels of 1 and 3 km.
  button("Ok")->click();
  EXPECT_EQ(fine->scale(), 8.0);
  EXPECT_NEAR(coarse->scale(), 16.0, 16.0e-3);
  EXPECT_GT(camera->scale(), 4.0);
  EXPECT_LT(camera->scale(), 12.0);
  for (MdiCubeViewport *vp : {fine, coarse, camera}) {
    expectCentredOn(vp, groundToImage(vp, point.x(), point.y()));
  }

  // Hiding the dot takes it from every linked viewport at once.
  dotButton->click();
  EXPECT_EQ(dotButton->toolTip(), "Show red dot");
  EXPECT_FALSE(dotButton->isChecked());
  for (MdiCubeViewport *vp : {fine, coarse, camera}) EXPECT_TRUE(redPixels(vp).isEmpty());
  dotButton->click();
  EXPECT_EQ(dotButton->toolTip(), "Hide red dot");
  EXPECT_FALSE(redPixels(coarse).isEmpty());

  // An empty latitude is the equator; a viewport without geometry does not move for it.
  const QPointF plainCentre = centre(plain);
  ok(1, "", "237");
  EXPECT_EQ(latEdit->text(), "0");
  EXPECT_EQ(lonEdit->text(), "237");
  // The equator is about 1097 lines below the map's upper edge, far outside its 240 lines. The
  // Image tab still shows that position, so a point need not lie within the cube to be converted.
  EXPECT_EQ(lineEdit->text(), QString::number(groundToImage(fine, 0.0, 237.0).y(), 'g', 6));
  EXPECT_EQ(centre(plain), plainCentre);
  // What reads as no number, an infinity or beyond the range of doubles is 0 too.
  ok(1, "nan", "1e400");
  EXPECT_EQ(latEdit->text(), "0");
  EXPECT_EQ(lonEdit->text(), "0");
}

// Stores a good point first and then clicks where there is no ground, to separate what a miss
// clears from what it leaves alone.
TEST_F(FindWindow, AClickStoresTheGroundPointOrNothingOffTheBody) {
  MdiCubeViewport *camera = open(framerCube(), 8.0);
  MdiCubeViewport *map = open(mapCube("map.cub", 240, 240, 2000.0), 4.0);
  activate(camera);
  tool->activate(true);
  linkButton->click();

  click(camera, at(camera, 20.0, 40.0));
  UniversalGroundMap *ground = camera->universalGroundMap();
  ASSERT_TRUE(ground->SetImage(20.0, 40.0));
  // Copied into locals because the search for the sky below sets the same map object again and
  // would replace these values.
  const double lat = ground->UniversalLatitude(), lon = ground->UniversalLongitude();
  EXPECT_EQ(latEdit->text(), QString::number(lat, 'g', 6));
  EXPECT_EQ(lonEdit->text(), QString::number(lon, 'g', 6));
  EXPECT_EQ(sampleEdit->text(), "20");
  EXPECT_EQ(lineEdit->text(), "40");
  const QPointF onMap = groundToImage(map, lat, lon);
  expectCentredOn(map, onMap);
  expectDotAt(map, at(map, onMap.x(), onMap.y()));

  // Far enough beside the frame the look passes the planet.
  camera->setScale(1.0 / 64);
  // (-1, -1) means that nothing was found. Both edges are tried at middle height, and SetImage()
  // returning false marks a look that misses the body; if both miss, the right edge is used.
  QPoint sky(-1, -1);
  for (QPoint p : {QPoint(0, camera->viewport()->height() / 2),
                   QPoint(camera->viewport()->width() - 1, camera->viewport()->height() / 2)}) {
    double s = 0, l = 0;
    camera->viewportToCube(p.x(), p.y(), s, l);
    if (!ground->SetImage(s, l)) sky = p;
  }
  ASSERT_NE(sky, QPoint(-1, -1)) << "no look off the body";
  const double cameraScale = camera->scale(), mapScale = map->scale();
  const QPointF cameraCentre = centre(camera), mapCentre = centre(map);
  // After a miss the texts, scales and centres stay as they were, but the stored point is gone:
  // the dot disappears from both viewports and Record Point emits nothing.
  click(camera, sky);
  EXPECT_EQ(latEdit->text(), QString::number(lat, 'g', 6));
  EXPECT_EQ(sampleEdit->text(), "20");
  EXPECT_EQ(camera->scale(), cameraScale);
  EXPECT_EQ(map->scale(), mapScale);
  EXPECT_EQ(centre(camera), cameraCentre);
  EXPECT_EQ(centre(map), mapCentre);
  EXPECT_TRUE(redPixels(map).isEmpty());
  EXPECT_TRUE(redPixels(camera).isEmpty());
  QList<QPoint> recorded;
  QObject::connect(tool, &FindTool::recordPoint, [&](QPoint p) { recorded << p; });
  button("Record Point")->click();
  EXPECT_TRUE(recorded.isEmpty());
}

// A ring plane counts as georeferenced for linking although it has no latitude. Its ground values
// are a ring radius and a ring longitude, and they go through the same two fields.
TEST_F(FindWindow, ARingPlaneClickKeepsRingRadiusAndLongitudeAndItsScale) {
  const QString path = writeCube(folder.filePath("ring.cub"), 400, 300);
  {
    Cube cube;
    cube.open(path, "rw");
    cube.putGroup(ringMapping("Planar", {{"CenterRingLongitude", "0.0"},
                                         {"CenterRingRadius", "0.0"},
                                         {"PixelResolution", "1000000.0"},
                                         {"UpperLeftCornerX", "70000000.0"},
                                         {"UpperLeftCornerY", "150000000.0"}}));
  }
  MdiCubeViewport *ring = open(path, 2.0);
  MdiCubeViewport *other = open(plainCube("other.cub"), 1.0);
  activate(ring);
  tool->activate(true);
  linkButton->click();
  EXPECT_TRUE(ring->isLinked());
  EXPECT_FALSE(other->isLinked());

  click(ring, at(ring, 150.0, 120.0));
  UniversalGroundMap *map = ring->universalGroundMap();
  ASSERT_TRUE(map->SetImage(150.0, 120.0));
  EXPECT_EQ(latEdit->text(), QString::number(map->UniversalLatitude(), 'g', 6));
  EXPECT_EQ(lonEdit->text(), QString::number(map->UniversalLongitude(), 'g', 6));
  EXPECT_EQ(sampleEdit->text(), "150");
  // Syncing is on by default, yet the only linked viewport is the active one, so its scale has to
  // remain as it was opened.
  EXPECT_EQ(ring->scale(), 2.0);
  expectCentredOn(ring, QPointF(150.0, 120.0));
  expectDotAt(ring, at(ring, 150.0, 120.0));
}

TEST(FindToolWindowTest, TheViewerWindowGetsTheOptionsEntryAndItsShortcut) {
  // Locals are destroyed in reverse order: the tool list goes first, then the window, and the
  // folder with the cube file last, after the viewport showing it is gone.
  TemporaryFolder folder;
  const QString cube = writeCube(folder.filePath("moon.cub"), 80, 60, 1);
  std::unique_ptr<ViewportMainWindow> window(new ViewportMainWindow("viewer"));
  FindTool *tool = new FindTool(window.get());
  ToolList list;
  list.append(tool);
  tool->addTo(window.get());
  window->resize(640, 480);
  window->show();
  QStringList options;
  for (QAction *a : window->getMenu("&Options")->actions()) options << a->text();
  EXPECT_EQ(options, QStringList{"&Find Point"});
  // value(0) gives null for an empty pad, so a missing action fails the comparison instead of
  // reading past the end.
  EXPECT_EQ(window->toolPad()->actions().value(0), tool->padAction());
  window->workspace()->addCubeViewport(cube);
  tool->padAction()->trigger();
  EXPECT_TRUE(tool->isActive());
  QDialog *dialog = nullptr;
  for (QDialog *d : window->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Find Latitude/Longitude Coordinate") dialog = d;
  }
  ASSERT_TRUE(dialog);
  // Qt delivers shortcuts by the active window, so the window is made active before the key is
  // sent. Control with F is the menu entry's shortcut and opens the dialog; F alone belongs to the
  // pad action.
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(tool->toolBarWidget()->isVisible());
  QCoreApplication::processEvents();
  GuiScreenshot::save(window.get(), "viewer-window-with-find-tool");
  dialog->hide();
}
