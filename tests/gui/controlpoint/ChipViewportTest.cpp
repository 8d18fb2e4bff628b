/*
 * Checks the chip viewport, a small widget that shows a chip cut from a cube, through its stretch,
 * its moves, its overlays and its failures. The fixture writes 400 x 400 cubes from a function of
 * sample and line, so the value behind a pixel can be worked out by hand. A test loads a chip,
 * hands it to a viewport, acts on it and then reads the stretch, the tack point, the signals sent
 * or a grabbed picture. The viewport moves the very chip it was given, so a test can compare its
 * results with that chip after a pan.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "Chip.h"
#include "ChipViewport.h"
#include "ControlNet.h"
#include "Cube.h"
#include "DamagedCubes.h"
#include "ErrorExpectations.h"
#include "GuiScreenshot.h"
#include "Histogram.h"
#include "MeasuringCubes.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "Statistics.h"
#include "Stretch.h"
#include "TemporaryFolder.h"
#include "ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A ramp that changes by 1 per sample and 2 per line.
  double ramp(int s, int l) {
    // The value at (200, 200) is 600. A step right adds 1 and a step down adds 2, so a pan in any
    // direction changes the chip's range of values and with it the automatic stretch.
    return s + 2.0 * l;
  }

  /**
   * Chip viewports on chips of 400 x 400 cubes (a ramp unless told
   * otherwise), tacked at (200, 200), in a host widget that stays hidden
   * unless a case needs focus.
   */
  class ChipViewportTest : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        installMeasuringPlugins();
      }

      // The host is the parent of the viewports made by viewOf() and deletes them when it goes.
      ChipViewportTest() : host(new QWidget) {
        host->resize(120, 120);
      }

      //! A cube of the values; its path.
      QString cubeOf(const QString &name, const std::function<double(int, int)> &value) {
        return writeCube(folder.filePath(name), 400, 400, value);
      }

      //! The viewport of a size x size chip of the cube, tacked at (sample, line).
      ChipViewport *viewOf(Cube &cube, Chip &chip, int size = 41, double sample = 200.0,
                           double line = 200.0) {
        // Size and tack point have to be set before the load, which reads the cube through them.
        // The viewport goes on using the chip and the cube it is given here, so both must stay
        // alive as long as it is worked with.
        chip.SetSize(size, size);
        chip.TackCube(sample, line);
        chip.Load(cube);
        ChipViewport *view = new ChipViewport(size, size, host.get());
        view->setChip(&chip, &cube);
        return view;
      }

      //! The automatic pairs of the chip's values, gathered as a plain pass would.
      static std::pair<double, double> plainPairs(const Chip &chip) {
        // Works in two passes, since the histogram needs its limits first: the statistics give the
        // range, then 1024 bins over that range give the values at 0.5 and 99.5 percent. The
        // figures have to match those of the viewport, because tests compare the pairs for
        // equality.
        const unsigned int count = unsigned(chip.Samples() * chip.Lines());
        Statistics stats;
        stats.AddData(chip.Values(), count);
        Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 1024);
        hist.AddData(chip.Values(), count);
        return {hist.Percent(0.5), hist.Percent(99.5)};
      }

      static std::pair<double, double> pairsOf(const Stretch &stretch) {
        EXPECT_EQ(stretch.PairCount(), 2);
        return {stretch.Input(0), stretch.Input(1)};
      }

      // Declared before the host and so destroyed after it: the viewports are gone before the
      // folder that holds their cube files.
      TemporaryFolder folder;
      std::unique_ptr<QWidget> host;
  };
}


TEST_F(ChipViewportTest, WithoutAChipItShowsItsBackgroundAndRefusesToReload) {
  ChipViewport view(41, 31, host.get());
  // Equal minimum and maximum sizes mean that a layout cannot stretch the widget away from its
  // chip size.
  EXPECT_EQ(view.minimumSize(), QSize(41, 31));
  EXPECT_EQ(view.maximumSize(), QSize(41, 31));

  const QImage empty = view.grab().toImage();
  const QRgb dark = view.palette().color(QPalette::Dark).rgb();
  // The pixels that differ are counted, so a wrong background gives one failure and not up to 41 *
  // 31 = 1271 of them.
  int other = 0;
  for (int y = 0; y < empty.height(); y++) {
    for (int x = 0; x < empty.width(); x++) other += pixelIs(empty, x, y, dark) ? 0 : 1;
  }
  EXPECT_EQ(other, 0);

  Cube cube;
  cube.open(cubeOf("ramp.cub", ramp), "r");
  Chip chip(41, 31);
  const QString nullChip = "Can not view NULL chip pointer";
  // A missing cube is refused with the same message as a missing chip, and so is an action that
  // has to reload the chip.
  expectError([&] { view.setChip(nullptr, &cube); }, IException::ProgrammerError, nullChip);
  expectError([&] { view.setChip(&chip, nullptr); }, IException::ProgrammerError, nullChip);
  expectError([&] { view.zoomIn(); }, IException::ProgrammerError, nullChip);
  expectError([&] { view.refreshView(10, 10); }, IException::ProgrammerError, nullChip);

  QSignalSpy moved(&view, &ChipViewport::userMovedTackPoint);
  QSignalSpy changed(&view, &ChipViewport::tackPointChanged);
  // Pans, clicks and keys differ from the zooms above: without a chip they do nothing, with
  // neither an exception nor a signal.
  view.panUp();
  view.panRight();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::keyClick(&view, Qt::Key_Up);
  EXPECT_EQ(moved.count() + changed.count(), 0);
}


TEST_F(ChipViewportTest, TheAutomaticStretchComesFromTheChipOrTheWholeRangeWhenFlat) {
  struct Case {
    const char *name;
    std::function<double(int, int)> value;
    bool flat;
    unsigned int grey;  // what a valid pixel of a flat chip shows
  };
  // A constant chip has its low and high percentiles at the same value and a Null chip has no
  // valid pixels, so neither yields two separate inputs. Both then get the pair that spans the
  // range of a double, under which the 7 shows white and Null black.
  const Case cases[] = {
      {"ramp", ramp, false, 0},
      {"constant", [](int, int) { return 7.0; }, true, 255},
      {"null", [](int, int) { return Null; }, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Cube cube;
    cube.open(cubeOf(QString(c.name) + ".cub", c.value), "r");
    Chip chip;
    ChipViewport *view = viewOf(cube, chip);
    if (c.flat) {
      EXPECT_EQ(pairsOf(view->stretch()), std::make_pair(-DBL_MAX, DBL_MAX));
    }
    else {
      EXPECT_EQ(pairsOf(view->stretch()), plainPairs(chip));
      EXPECT_EQ(view->stretch().Output(0), 0.0);
      EXPECT_EQ(view->stretch().Output(1), 255.0);
    }
    const QImage picture = view->grab().toImage();
    if (c.flat) {
      EXPECT_TRUE(pixelIs(picture, 3, 3, qRgb(c.grey, c.grey, c.grey)));
    }
    else {
      // Truncated, not rounded, to the low 8 bits of the stretched value.
      const unsigned int v = unsigned(int(view->stretch().Map(chip.GetValue(4, 4)))) & 0xFF;
      // Widget pixels count from 0 and chip positions from 1, so pixel (3, 3) shows chip position
      // (4, 4). With the tack (21, 21) on cube (200, 200) that is cube position (183, 183), where
      // the ramp is 183 + 366 = 549.
      EXPECT_TRUE(pixelIs(picture, 3, 3, qRgb(v, v, v)));
    }
  }
}


TEST_F(ChipViewportTest, SpecialPixelsShowBlackOrWhite) {
  // The order matches the expected greys below: Null and the two low values are black, the two
  // high ones white.
  const double specials[] = {Null, Lis, Lrs, His, Hrs};
  Cube cube;
  cube.open(cubeOf("specials.cub",
                   [&specials](int s, int l) {
                     return l == 200 && s >= 200 && s < 205 ? specials[s - 200] : ramp(s, l);
                   }),
            "r");
  Chip chip;
  ChipViewport *view = viewOf(cube, chip, 41, 220.0, 220.0);
  const QImage picture = view->grab().toImage();
  // Cube line 200, samples 200 to 204 lie in chip line 1, samples 1 to 5.
  const unsigned int expected[] = {0, 0, 0, 255, 255};
  for (int i = 0; i < 5; i++) {
    EXPECT_TRUE(pixelIs(picture, i, 0, qRgb(expected[i], expected[i], expected[i]))) << i;
  }
}


TEST_F(ChipViewportTest, ALockedStretchStaysAndAnImposedOneTakesOver) {
  const QString path = cubeOf("ramp.cub", ramp);
  Cube cube;
  cube.open(path, "r");
  Chip chip;
  ChipViewport *view = viewOf(cube, chip);
  const auto first = pairsOf(view->stretch());

  // Unlocked, a pan restretches from the moved chip.
  view->panRight();
  EXPECT_EQ(pairsOf(view->stretch()), plainPairs(chip));
  // Shows that a pan really changes the pairs; without this the checks of the locked stretch could
  // pass for no reason.
  EXPECT_NE(pairsOf(view->stretch()), first);

  // Locked (checked or partly checked), a pan keeps the saved stretch.
  for (int state : {int(Qt::Checked), int(Qt::PartiallyChecked)}) {
    // Takes the state of a check box as an int; any state tried here other than Unchecked locks.
    view->changeStretchLock(state);
    EXPECT_TRUE(view->stretchLocked());
    const auto locked = pairsOf(view->stretch());
    view->panDown();
    EXPECT_EQ(pairsOf(view->stretch()), locked);
  }
  // Unlocking recomputes nothing until the next reload.
  const auto kept = pairsOf(view->stretch());
  view->changeStretchLock(Qt::Unchecked);
  EXPECT_EQ(pairsOf(view->stretch()), kept);
  view->panUp();
  EXPECT_EQ(pairsOf(view->stretch()), plainPairs(chip));

  // A stretch from a cube viewport of the same file replaces both stretches.
  ViewerHost same(path, 50, 50);
  // Has the same pixels as the first cube, so only the file can tell the two viewports apart.
  ViewerHost other(cubeOf("other.cub", ramp), 50, 50);
  Stretch imposed;
  imposed.AddPair(100.0, 0.0);
  imposed.AddPair(700.0, 255.0);
  view->changeStretchLock(Qt::Checked);
  // Neither call may change anything: the first viewport shows another file and the second is
  // null.
  view->stretchFromCubeViewport(&imposed, other.viewport);
  view->stretchFromCubeViewport(&imposed, nullptr);
  EXPECT_NE(view->stretch(), imposed);
  view->stretchFromCubeViewport(&imposed, same.viewport);
  EXPECT_EQ(view->stretch(), imposed);
  view->panLeft();
  // Locked, the pan restores the saved stretch, so this shows that the imposed one was saved too
  // and not just shown.
  EXPECT_EQ(view->stretch(), imposed);
  // Unlocked, it lasts until the next reload.
  view->changeStretchLock(Qt::Unchecked);
  view->stretchFromCubeViewport(&imposed, same.viewport);
  view->panLeft();
  EXPECT_EQ(pairsOf(view->stretch()), plainPairs(chip));

  // No stretch given: the automatic one, saved even while locked.
  view->changeStretchLock(Qt::Checked);
  // Imposes a stretch first, so that the call with a null stretch has something to replace.
  view->stretchFromCubeViewport(&imposed, same.viewport);
  view->stretchFromCubeViewport(nullptr, same.viewport);
  EXPECT_EQ(pairsOf(view->stretch()), plainPairs(chip));
  view->panDown();
  // The saved stretch dates from before the pan down, but the chip has moved since. The old chip
  // is rebuilt to compare with: one chip line above the tack is where the tack was, and a copy is
  // tacked and loaded there, which leaves the viewport's own chip in place.
  chip.SetChipPosition(chip.TackSample(), chip.TackLine() - 1);
  Chip before(chip);
  before.TackCube(chip.CubeSample(), chip.CubeLine());
  before.Load(cube);
  EXPECT_EQ(pairsOf(view->stretch()), plainPairs(before));
}


TEST_F(ChipViewportTest, ZoomsPansAndRefreshesMoveAsTheyShould) {
  Cube cube;
  cube.open(cubeOf("ramp.cub", ramp), "r");
  Chip chip;
  ChipViewport *view = viewOf(cube, chip);
  QSignalSpy changed(view, &ChipViewport::tackPointChanged);
  QSignalSpy moved(view, &ChipViewport::userMovedTackPoint);

  struct Step {
    const char *name;
    std::function<void()> action;
    double zoom;
    double sample;
    double line;
  };
  // The steps build on each other, so their order counts. The zoom factor is the number of cube
  // pixels to a chip pixel: zooming in halves it, zooming out doubles it, and a pan of one chip
  // pixel moves the tack by that many cube pixels, here from 200 to 202.
  const Step steps[] = {
      {"zoom in", [&] { view->zoomIn(); }, 0.5, 200.0, 200.0},
      {"zoom in again", [&] { view->zoomIn(); }, 0.25, 200.0, 200.0},
      {"zoom 1:1", [&] { view->zoom1(); }, 1.0, 200.0, 200.0},
      {"zoom out", [&] { view->zoomOut(); }, 2.0, 200.0, 200.0},
      {"pan right: one chip pixel, two cube pixels", [&] { view->panRight(); }, 2.0, 202.0,
       200.0},
      {"pan up", [&] { view->panUp(); }, 2.0, 202.0, 198.0},
      {"pan left", [&] { view->panLeft(); }, 2.0, 200.0, 198.0},
      {"pan down", [&] { view->panDown(); }, 2.0, 200.0, 200.0},
      {"zoom to any factor", [&] { view->zoom(1e-3); }, 1e-3, 200.0, 200.0},
      {"zoom far out", [&] { view->zoom(1e3); }, 1e3, 200.0, 200.0},
      {"a zero sample keeps the tack", [&] { view->refreshView(0, 250.5); }, 1e3, 200.0, 200.0},
      {"a zero line keeps it too", [&] { view->refreshView(120.5, 0); }, 1e3, 200.0, 200.0},
      {"both re-centre", [&] { view->refreshView(120.5, 250.5); }, 1e3, 120.5, 250.5},
  };
  int reloads = 0;
  for (const Step &step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    reloads++;
    EXPECT_EQ(view->zoomFactor(), step.zoom);
    EXPECT_DOUBLE_EQ(view->tackSample(), step.sample);
    EXPECT_DOUBLE_EQ(view->tackLine(), step.line);
    // A step sends the signal exactly once, even when a zero coordinate leaves the tack in place.
    // ASSERT stops the test before last() is called on an empty list.
    ASSERT_EQ(changed.count(), reloads);
    EXPECT_EQ(changed.last().at(0).toDouble(), step.zoom);
  }
  // Pans and zooms called from code do not count as moves by the user.
  EXPECT_EQ(moved.count(), 0);

  // A rotation reloads without a signal; a pan then steps along the turned chip.
  view->zoom1();
  // Drops the signal of the zoom above, so that the counts below start from the rotation.
  changed.clear();
  view->rotateChip(90);
  // The stored angle has the opposite sign of the one passed in.
  EXPECT_EQ(view->rotation(), -90);
  EXPECT_EQ(changed.count(), 0);
  view->panRight();
  EXPECT_NEAR(view->tackSample(), 120.5, 1e-9);
  // On a chip turned by a quarter, a step to the right runs along the cube's lines: the sample
  // stays and the line changes by 1. The direction is left open, and the tolerance covers the
  // rounding of the rotation.
  EXPECT_NEAR(std::fabs(view->tackLine() - 250.5), 1.0, 1e-9);

  // A new chip starts unzoomed and unrotated, and says so.
  view->setChip(&chip, &cube);
  EXPECT_EQ(view->zoomFactor(), 1.0);
  EXPECT_EQ(view->rotation(), 0);
  // One signal from the pan and one from setChip(); the rotation added none.
  EXPECT_EQ(changed.count(), 2);
}


TEST_F(ChipViewportTest, ClicksAndArrowKeysMoveTheTackPoint) {
  Cube cube;
  cube.open(cubeOf("ramp.cub", ramp), "r");
  Chip chip;
  ChipViewport *view = viewOf(cube, chip);
  // Keyboard focus needs a shown and active window, so this test cannot work with the hidden host.
  host->show();
  QApplication::setActiveWindow(host.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  QSignalSpy moved(view, &ChipViewport::userMovedTackPoint);
  QSignalSpy changed(view, &ChipViewport::tackPointChanged);

  // The cross pixel (20, 20) is chip position (20, 20): one up and left of the tack (21, 21).
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_DOUBLE_EQ(view->tackSample(), 199.0);
  EXPECT_DOUBLE_EQ(view->tackLine(), 199.0);
  EXPECT_TRUE(view->hasFocus());
  // Pixel (30, 5) is 9 to the right of the tack (21, 21) and 16 above it, which moves the tack
  // from (199, 199) to (208, 183).
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_DOUBLE_EQ(view->tackSample(), 199.0 + 9.0);
  EXPECT_DOUBLE_EQ(view->tackLine(), 199.0 - 16.0);
  EXPECT_EQ(moved.count(), 2);

  QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(moved.count(), 2);

  struct Key {
    Qt::Key key;
    double sample;
    double line;
  };
  // The tack starts at (208, 183) and the rows follow on from each other. The A key is no arrow
  // and must leave it where it is.
  const Key keys[] = {{Qt::Key_Right, 209.0, 183.0},
                      {Qt::Key_Down, 209.0, 184.0},
                      {Qt::Key_Left, 208.0, 184.0},
                      {Qt::Key_Up, 208.0, 183.0},
                      {Qt::Key_A, 208.0, 183.0}};
  for (const Key &k : keys) {
    QTest::keyClick(view, k.key);
    EXPECT_DOUBLE_EQ(view->tackSample(), k.sample) << k.key;
    EXPECT_DOUBLE_EQ(view->tackLine(), k.line) << k.key;
  }
  // Two left clicks and four arrow keys; the other buttons and the A key sent nothing.
  EXPECT_EQ(moved.count(), 6);
  EXPECT_EQ(changed.count(), 6);

  // The mouse entering a viewport gives it the keyboard.
  ChipViewport *second = viewOf(cube, chip);
  second->move(50, 0);
  // A child added to a window that already shows stays hidden until it is shown itself, and a
  // hidden widget cannot take the focus.
  second->show();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(second, &enter);
  EXPECT_TRUE(second->hasFocus());
}


TEST_F(ChipViewportTest, ThePictureShowsTheCrossTheCircleAndTheNetworksMeasures) {
  const QString start = "2000-01-01T00:17:30.000";
  const QString serial = "TESTSAT/FRAMER/" + start;
  Cube cube;
  // The constant value shows white, so the coloured overlays stand out from the picture. The
  // serial number built from the start time is what ties the measures to this cube.
  cube.open(serialCube(cubeOf("measured.cub", [](int, int) { return 5.0; }), start), "r");
  Chip chip;
  ChipViewport *view = viewOf(cube, chip);
  view->setPoints(true);

  // The tack pixel is (20, 20); a measure n cube pixels off lies n pixels off it.
  ControlNet net;
  net.AddPoint(newPoint("fixed", ControlPoint::Fixed, {newMeasure(serial, 192, 192)}));
  net.AddPoint(newPoint("free", ControlPoint::Free, {newMeasure(serial, 208, 192)}));
  ControlPoint *ignored = newPoint("ignored", ControlPoint::Fixed, {newMeasure(serial, 192, 208)});
  ignored->SetIgnored(true);
  net.AddPoint(ignored);
  ControlMeasure *ignoredMeasure = newMeasure(serial, 208, 208);
  ignoredMeasure->SetIgnored(true);
  net.AddPoint(newPoint("measureIgnored", ControlPoint::Constrained, {ignoredMeasure}));
  net.AddPoint(newPoint("atTack", ControlPoint::Free, {newMeasure(serial, 200, 200)}));
  view->setControlNet(&net);
  view->setCircleSize(10);
  view->setCircle(true);

  const QImage picture = GuiScreenshot::save(view, "measures");
  const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
  for (int i = 0; i < 41; i++) {
    // The row and the column must be red throughout, even where the free point at the tack would
    // have its green arms.
    EXPECT_TRUE(pixelIs(picture, i, 20, red)) << i;
    EXPECT_TRUE(pixelIs(picture, 20, i, red)) << i;
  }
  // The circle lies in the square from (15, 15), 10 pixels wide.
  int left = 41, top = 41, right = -1, bottom = -1;
  for (int y = 8; y < 33; y++) {
    for (int x = 8; x < 33; x++) {
      if (x == 20 || y == 20 || !pixelIs(picture, x, y, red)) continue;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  // A QRect made from two corners includes both, so 15 to 24 is a width of 10.
  EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), QRect(15, 15, 10, 10));

  struct Cross {
    int x, y;
    QRgb colour;
  };
  // Fixed is magenta and free is green. Yellow marks what is ignored, whether that is the point or
  // just the measure, and wins over the colour of the point's type.
  const Cross crosses[] = {{12, 12, qRgb(255, 0, 255)},
                           {28, 12, qRgb(0, 255, 0)},
                           {12, 28, qRgb(255, 255, 0)},
                           {28, 28, qRgb(255, 255, 0)}};
  for (const Cross &c : crosses) {
    // Tests both ends and the inner part of the arms, which reach at least 5 pixels from the
    // centre.
    for (int d : {-5, -1, 1, 5}) {
      EXPECT_TRUE(pixelIs(picture, c.x + d, c.y, c.colour)) << c.x << "," << c.y << " " << d;
      EXPECT_TRUE(pixelIs(picture, c.x, c.y + d, c.colour)) << c.x << "," << c.y << " " << d;
    }
  }
  EXPECT_TRUE(pixelIs(picture, 20, 15, red));
  EXPECT_TRUE(pixelIs(picture, 15, 20, red));

  // No crosses without the points shown, for a network of other images or
  // of no points, or for a cube without a serial number.
  auto greenAt = [&] { return pixelIs(view->grab().toImage(), 28, 12, qRgb(0, 255, 0)); };
  view->setPoints(false);
  EXPECT_FALSE(greenAt());
  view->setPoints(true);
  // Shows that the cross comes back, so that its absence in the cases below is due to the network
  // or the cube.
  EXPECT_TRUE(greenAt());
  ControlNet others, empty;
  // Lies at the same position as the free point above; the serial number is the only thing that
  // keeps it from being drawn.
  others.AddPoint(newPoint("elsewhere", ControlPoint::Free, {newMeasure("TESTSAT/FRAMER/x", 208, 192)}));
  for (ControlNet *net : {&others, &empty}) {
    view->setControlNet(net);
    EXPECT_FALSE(greenAt());
  }
  Cube unknown;
  unknown.open(cubeOf("unknown.cub", [](int, int) { return 5.0; }), "r");
  ControlNet unknownNet;
  // The measure's serial number is the plain word Unknown, which must not be taken as a match for
  // a cube that has none.
  unknownNet.AddPoint(newPoint("unknown", ControlPoint::Free, {newMeasure("Unknown", 208, 192)}));
  view->setChip(&chip, &unknown);
  view->setControlNet(&unknownNet);
  EXPECT_FALSE(greenAt());
  // The picture itself is still drawn, so the missing cross is not just the mark of an empty
  // viewport.
  EXPECT_TRUE(pixelIs(view->grab().toImage(), 3, 3, white));
}


TEST_F(ChipViewportTest, ABorrowedPictureShowsForOnePaintUnderTheOwnOverlays) {
  Cube flat, sloped;
  flat.open(cubeOf("flat.cub", [](int, int) { return 3.0; }), "r");
  sloped.open(cubeOf("ramp.cub", ramp), "r");
  Chip flatChip, rampChip;
  ChipViewport *left = viewOf(sloped, rampChip);
  ChipViewport *right = viewOf(flat, flatChip);
  // The cross is off on one side and on on the other, which shows whose overlays end up on the
  // borrowed picture.
  left->setCross(false);
  right->setCross(true);

  const QImage own = left->grab().toImage();
  left->loadView(*right);
  // A grab paints the widget. The first one uses up the borrowed picture, and the second must be
  // back to the viewport's own.
  const QImage borrowed = left->grab().toImage();
  const QImage again = left->grab().toImage();
  EXPECT_TRUE(pixelIs(borrowed, 3, 3, qRgb(255, 255, 255)));
  EXPECT_FALSE(pixelIs(own, 3, 3, qRgb(255, 255, 255)));
  // The left viewport's own overlays: no cross.
  EXPECT_TRUE(pixelIs(borrowed, 20, 3, qRgb(255, 255, 255)));
  EXPECT_EQ(again, own);
}


TEST_F(ChipViewportTest, FailedLoadsSayWhyAndKeepThePicture) {
  Cube plain, map;
  plain.open(cubeOf("plain.cub", ramp), "r");
  // The map cube has a projection and serves as the cube to match. The plain cube has neither
  // camera nor projection, and that is what makes the geom load fail.
  map.open(mapCube(folder.filePath("map.cub"), 40), "r");
  Chip mapChip, chip;
  mapChip.SetSize(41, 41);
  mapChip.TackCube(200, 200);
  mapChip.Load(map);
  ChipViewport *view = viewOf(plain, chip);
  QSignalSpy changed(view, &ChipViewport::tackPointChanged);
  const QImage before = view->grab().toImage();

  ModalAnswerer answerer("chip-viewport");
  // The answers are queued beforehand, because a modal box holds up the call that opens it. Two
  // are needed: the failed geomChip() leaves geom mode on, so the zoom after it fails in the same
  // way.
  answerer.answer("OK").answer("OK");
  view->geomChip(&mapChip, &map);
  EXPECT_TRUE(view->geomMode());
  view->zoomIn();
  ASSERT_EQ(answerer.seen().size(), 2u);
  const QString cause = "**USER ERROR** Can not geom chip. Chip cube [" + plain.fileName() +
                        "] is not a camera or map projection.\n";
  const char *failures[] = {"Cannot geom chip.\n", "Cannot reload chip.\n"};
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(answerer.seen()[i].title, "Error");
    EXPECT_EQ(answerer.seen()[i].buttons, QStringList("OK"));
    EXPECT_TRUE(withoutFileLines(answerer.seen()[i].text).startsWith(failures[i] + cause))
        << answerer.seen()[i].text.toStdString();
  }
  // A failed load sends no signal, and the picture from before stays on show.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(view->grab().toImage(), before);

  // Leaving geom mode loads plainly again; a match chip is needed in geom mode.
  view->nogeomChip();
  EXPECT_FALSE(view->geomMode());
  EXPECT_EQ(answerer.seen().size(), 2u);
  // A missing match chip throws and opens no box. Geom mode stays on here too, so the zoom that
  // follows throws the same error until nogeomChip() ends the mode.
  expectError([&] { view->geomChip(nullptr, nullptr); }, IException::UserError,
              "Invalid match chip");
  expectError([&] { view->zoom1(); }, IException::UserError, "Invalid match chip");
  view->nogeomChip();

  // A cube cut short under the chip fails the plain loads.
  Cube cut;
  // The cut cube still opens; the failure comes when its pixels are read.
  cut.open(DamagedCubes::cutShort(cubeOf("cut.cub", ramp), 0), "r");
  view->setChip(&chip, &cut);
  answerer.answer("OK").answer("OK");
  view->rotateChip(30);
  // The angle is kept although the rotated load failed.
  EXPECT_EQ(view->rotation(), -30);
  view->nogeomChip();
  // Two boxes from the geom part and two from here, one for the rotation and one for nogeomChip();
  // setChip() with the cut cube opened none.
  ASSERT_EQ(answerer.seen().size(), 4u);
  EXPECT_TRUE(answerer.seen()[2].text.startsWith("Cannot load rotated chip.\n**"));
  EXPECT_TRUE(answerer.seen()[3].text.startsWith("Cannot load no geom chip.\n**"));
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}
