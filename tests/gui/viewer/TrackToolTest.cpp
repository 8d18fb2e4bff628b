/*
 * Checks what the status bar labels show for the point under the mouse: sample and line, ground
 * position, and gray or colour values. Tests open a cube, wait for its buffers, turn a cube
 * position into a screen position, emit mouseMove there and compare a snapshot of the labels.
 * Expected ground values are worked out from the viewport's own projection or camera, and pixel
 * values from defaultValue. One test uses a fake data thread instead, to hold a buffer in its
 * loading state.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FakeCubeDataThread.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "GroundCubes.h"
#include "MdiCubeViewport.h"
#include "PixelToString.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RingPlaneProjection.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "TrackTool.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // A snapshot of texts and visibility. The two are kept apart because a hidden label still has a
  // text.
  struct Labels {
    QString sample, line, lat, lon, gray, red, green, blue;
    bool latShown, grayShown, redShown;
  };

  class TrackToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Runs before any cube is opened, as the framer cases need a camera.
        installCameraPlugins();
        window.reset(new QWidget);
        window->resize(300, 300);
        bar = new QStatusBar(window.get());
        workspace = new Workspace(false, window.get());
        workspace->resize(300, 260);
        track = new TrackTool(bar);
        track->addTo(workspace);
        window->show();
      }

      //! Opens the cube in the workspace and waits until its gray data is in.
      MdiCubeViewport *open(const QString &path) {
        workspace->addCubeViewport(path);
        MdiCubeViewport *viewport = workspace->cubeViewportList()->last();
        // At scale 1 one screen pixel stands for one cube pixel, so whole samples and lines
        // survive the conversion to integer screen positions.
        viewport->setScale(1.0, 1.0, 1.0);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return !viewport->grayBuffer()->working(); }, 20000));
        return viewport;
      }

      // The result depends on the viewport's current scale and scroll position, so it is computed
      // just before each move.
      QPoint at(MdiCubeViewport *viewport, double sample, double line) {
        int x = 0, y = 0;
        viewport->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      Labels labels() const {
        // The values fill Labels by position, so their order must match its fields. isHidden
        // reports whether the label itself was hidden, whereas isVisible would also depend on its
        // parents being shown.
        return {track->sampleLabel()->text(), track->lineLabel()->text(),
                track->latLabel()->text(),    track->lonLabel()->text(),
                track->grayLabel()->text(),   track->redLabel()->text(),
                track->greenLabel()->text(),  track->blueLabel()->text(),
                !track->latLabel()->isHidden(), !track->grayLabel()->isHidden(),
                !track->redLabel()->isHidden()};
      }

      // Compares texts only, not visibility. The gray text carries no letter, unlike red, green
      // and blue.
      void expectCleared() {
        const Labels l = labels();
        EXPECT_EQ(l.sample, "S N/A");
        EXPECT_EQ(l.line, "L N/A");
        EXPECT_EQ(l.lat, "Lat N/A");
        EXPECT_EQ(l.lon, "Lon N/A");
        EXPECT_EQ(l.gray, "N/A");
        EXPECT_EQ(l.red, "R N/A");
        EXPECT_EQ(l.green, "G N/A");
        EXPECT_EQ(l.blue, "B N/A");
      }

      QString mapCube(const QString &name, const PvlGroup &mapping) {
        return mappedCube(folder.filePath(name), mapping);
      }

      TemporaryFolder folder;
      std::unique_ptr<QWidget> window;
      QStatusBar *bar;
      Workspace *workspace;
      TrackTool *track;
  };
}

TEST_F(TrackToolTest, LabelsStartClearedWithTheirTipsAndWidths) {
  expectCleared();
  EXPECT_EQ(track->sampleLabel()->toolTip(), "Sample Position");
  EXPECT_EQ(track->blueLabel()->toolTip(), "Blue Pixel Value");
  EXPECT_TRUE(track->latLabel()->isHidden());
  EXPECT_TRUE(track->redLabel()->isHidden());
  // The expected minimum size is the size hint of a long sample value, so numbers up to that width
  // do not make the bar jump.
  QLabel probe("W 9.999999E-99");
  EXPECT_EQ(track->redLabel()->minimumSize(), probe.sizeHint());
  // Nothing in the fixture activates the tool, so it has to be active once it is added to the
  // workspace.
  EXPECT_TRUE(track->isActive());
}

TEST_F(TrackToolTest, APlainCubeShowsPositionAndValueWithoutGeometry) {
  MdiCubeViewport *viewport = open(writeCube(folder.filePath("plain.cub"), 20, 10, 1));
  emit viewport->mouseMove(at(viewport, 7.0, 4.0));
  Labels l = labels();
  EXPECT_EQ(l.sample, "S 7");
  EXPECT_EQ(l.line, "L 4");
  EXPECT_FALSE(l.latShown);
  EXPECT_TRUE(l.grayShown);
  EXPECT_EQ(l.gray, PixelToString(defaultValue(7, 4, 1)));
  GuiScreenshot::save(window.get(), "track-plain");

  // Beyond the last sample every label stays cleared.
  emit viewport->mouseMove(at(viewport, 20.9, 4.0));
  expectCleared();
  // The labels are already cleared at this point, so the mouse first moves to a valid pixel to
  // give the leave something to clear.
  emit viewport->mouseMove(at(viewport, 3.0, 3.0));
  emit viewport->mouseLeave();
  expectCleared();
}

TEST_F(TrackToolTest, GroundLabelsFollowTheGeometryOfTheCube) {
  FramerCube framer(folder.path());
  PvlGroup planeKernels = framer.navigation().kernelsGroup();
  // With a ring plane as shape the camera case is labelled by radius, "Rad", instead of latitude.
  planeKernels += PvlKeyword("ShapeModel", "RingPlane");
  struct Case {
    const char *name;
    QString path;
    const char *first;
  } cases[] = {
      {"equirectangular",
       mapCube("map.cub", equirectangularMapping()),
       "Lat"},
      {"planar rings",
       mapCube("ring.cub", planarRingMapping()),
       "Rad"},
      {"framer", framer.storedCube("framer.cub", FramerFrame{8, 6, 128, 1, 1}), "Lat"},
      {"framer on a plane", framer.kernelCube("plane.cub", FramerFrame{8, 6, 128, 1, 1}, planeKernels),
       "Rad"},
  };
  // Each pass adds a viewport to the same workspace, and the tool has to follow the newest one.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MdiCubeViewport *viewport = open(c.path);
    emit viewport->mouseMove(at(viewport, 4.0, 3.0));
    // The labels are read before the code below moves the same projection or camera itself.
    const Labels l = labels();
    EXPECT_EQ(l.sample, "S 4");
    EXPECT_TRUE(l.latShown);
    QString first, second;
    if (Projection *projection = viewport->projection()) {
      ASSERT_TRUE(projection->SetWorld(4.0, 3.0));
      // The type check decides which static_cast is valid, as latitude and ring radius live in
      // different subclasses.
      if (projection->projectionType() == Projection::Triaxial) {
        // Format 'g' with 6 keeps six significant digits, so 123.45678 becomes "123.457"; the
        // label has to match that text exactly.
        first = "Lat " + QString::number(static_cast<TProjection *>(projection)->Latitude(), 'g', 6);
        second = "Lon " + QString::number(static_cast<TProjection *>(projection)->Longitude(), 'g', 6);
      }
      else {
        auto *rings = static_cast<RingPlaneProjection *>(projection);
        first = "Rad " + QString::number(rings->RingRadius(), 'g', 6);
        second = "Lon " + QString::number(rings->RingLongitude(), 'g', 6);
      }
    }
    else {
      ASSERT_NE(viewport->camera(), nullptr);
      // If the camera finds no ground point, both labels fall back to N/A under their latitude and
      // longitude names.
      if (viewport->camera()->SetImage(4.0, 3.0)) {
        first = QString(c.first) == "Rad"
                    ? "Rad " + QString::number(viewport->camera()->LocalRadius().meters(), 'g', 6)
                    : "Lat " + QString::number(viewport->camera()->UniversalLatitude(), 'g', 6);
        second = "Lon " + QString::number(viewport->camera()->UniversalLongitude(), 'g', 6);
      }
      else {
        first = "Lat N/A";
        second = "Lon N/A";
      }
    }
    EXPECT_EQ(l.lat, first);
    EXPECT_EQ(l.lon, second);
    // For the "Rad" cases this also demands a real ground point, since the fallback text starts
    // with "Lat".
    EXPECT_TRUE(l.lat.startsWith(c.first)) << l.lat.toStdString();
  }
}

TEST_F(TrackToolTest, GrayIncludesTheBuffersLastRowAndColumnAndRgbExcludesThem) {
  MdiCubeViewport *viewport = open(writeCube(folder.filePath("rgb.cub"), 20, 10, 3));
  const QRect rect = viewport->grayBuffer()->bufferXYRect();
  // QRect::bottomRight is the last pixel inside the rectangle, at left + width - 1 and top +
  // height - 1. The same point is used for both modes: gray gives a value there, colour gives N/A.
  const QPoint corner = rect.bottomRight();
  emit viewport->mouseMove(corner);
  EXPECT_NE(labels().gray, "N/A");
  EXPECT_EQ(labels().sample, "S 20");

  viewport->viewRGB(3, 2, 1);
  // The three colour buffers load separately, so all of them must be finished before values are
  // compared.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !viewport->redBuffer()->working() && !viewport->greenBuffer()->working() &&
                               !viewport->blueBuffer()->working(); }, 20000));
  emit viewport->mouseMove(corner);
  Labels l = labels();
  EXPECT_FALSE(l.grayShown);
  EXPECT_TRUE(l.redShown);
  EXPECT_EQ(l.red, "R N/A");
  EXPECT_EQ(l.blue, "B N/A");
  emit viewport->mouseMove(at(viewport, 5.0, 6.0));
  l = labels();
  // viewRGB(3, 2, 1) puts band 3 in red, band 2 in green and band 1 in blue.
  EXPECT_EQ(l.red, "R " + PixelToString(defaultValue(5, 6, 3)));
  EXPECT_EQ(l.green, "G " + PixelToString(defaultValue(5, 6, 2)));
  EXPECT_EQ(l.blue, "B " + PixelToString(defaultValue(5, 6, 1)));
  GuiScreenshot::save(window.get(), "track-rgb");
}

TEST_F(TrackToolTest, AGrayBufferStillLoadingShowsBusy) {
  const QString path = writeCube(folder.filePath("slow.cub"), 20, 10, 1);
  Cube cube;
  cube.open(path, "r");
  FakeCubeDataThread thread;
  thread.AddCube(&cube);
  QWidget host;
  QWidget *content = new QWidget(&host);
  content->resize(100, 100);
  // Declared after the cube, thread and host, so it is destroyed before each of them.
  MdiCubeViewport viewport(&cube, &thread, content);
  viewport.resize(100, 100);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  // This viewport is not in the workspace, so the tool has to be given it by hand.
  track->setCubeViewport(&viewport);
  // The fake thread has not replied yet, which keeps the buffer working and makes the BUSY text
  // repeatable.
  ASSERT_TRUE(viewport.grayBuffer()->working());
  emit viewport.mouseMove(QPoint(40, 40));
  EXPECT_EQ(labels().gray, "BUSY");
  thread.replyAll();
  // The mouse moves again because the labels are refreshed by the move, which now finds a loaded
  // buffer.
  emit viewport.mouseMove(QPoint(40, 40));
  EXPECT_NE(labels().gray, "BUSY");
  // The viewport is a local and the tool outlives it, so the tool must let go before the test
  // returns.
  track->setCubeViewport(nullptr);
}
