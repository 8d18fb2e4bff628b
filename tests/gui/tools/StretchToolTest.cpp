/*
 * Tests how the stretch tool picks and applies the pairs that map pixel values to screen levels.
 * The expected pairs are computed apart from the tool, by running recipe over values read back
 * from the cube or regenerated by the same formula that wrote it. The first two tests call the
 * tool's static functions on a viewport fed by a fake data thread. The others share a window
 * fixture, open cubes in a workspace and drive the tool through its fields, buttons, menus and
 * signals. Loading goes on in the background there, so the tests wait for a viewport to settle
 * before they read its stretch or buffer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "AdvancedStretch.h"
#include "AdvancedStretchDialog.h"
#include "DamagedCubes.h"
#include "GuiTestApplication.h"
#include "ToolWindowTesting.h"
#include "GuiScreenshot.h"
#include "Histogram.h"
#include "HistogramWidget.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "StretchTool.h"
#include "ToolPad.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Pairs = StretchPairs;


  //! The recipe, computed here from the values with the numerics' own classes.
  Pairs recipe(const std::vector<double> &values) {
    // Ends at the 0.5 and 99.5 percent points of a 1024-bin histogram, mapped to 0 and 255, so
    // that a few outliers do not set the range. The histogram is built only when there are valid
    // pixels and they differ, because its bounds need a range.
    Statistics stats;
    stats.AddData(values.data(), unsigned(values.size()));
    if (stats.ValidPixels() > 0 && std::fabs(stats.Maximum() - stats.Minimum()) > 0) {
      Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 1024);
      hist.AddData(values.data(), unsigned(values.size()));
      if (std::fabs(hist.Percent(0.5) - hist.Percent(99.5)) > 2.220446049250313e-16) {
        return {{hist.Percent(0.5), 0.0}, {hist.Percent(99.5), 255.0}};
      }
    }
    // Reached for empty, all-special or constant data, and when the two percent points coincide.
    // Seven everywhere, for instance, has maximum minus minimum 0 and ends here, with ends that
    // enclose any ordinary value.
    return {{-DBL_MAX, 0.0}, {DBL_MAX, 255.0}};
  }

  double ramp(int sample, int line, int) {
    return double((sample * 7 + line * 3) % 250);
  }

  double withSpecials(int sample, int line, int band) {
    if (sample == 3) return Null;
    if (line == 2) return Hrs;
    return 1000.0 + ramp(sample, line, band) * 0.25;
  }

  //! Bands apart in range and spread, so that a pair from the wrong band shows.
  double banded(int sample, int line, int band) {
    // Band 1 stays within 1000 to 1062.25, band 2 within 1100 to 1224.5 and band 3 within 1200 to
    // 1386.75. Special pixels are passed through unscaled, since the arithmetic would turn them
    // into other numbers.
    const double value = withSpecials(sample, line, band);
    return IsSpecial(value) ? value : value * band - 900.0 * (band - 1);
  }

  //! The band's stretch with special-pixel and out-of-range targets of its own.
  Stretch withTargets(Stretch stretch, double null) {
    // Three targets from one number: 10 gives 10 for Null, 11 below the range and 12 above it.
    // Different numbers per band show a target that moved to the wrong band.
    stretch.SetNullTarget(null);
    stretch.SetBelowTarget(null + 1.0);
    stretch.SetAboveTarget(null + 2.0);
    return stretch;
  }

  // The counterpart of withTargets. It needs pairs that end inside -1e300 and 1e300; with the
  // fallback ends at DBL_MAX both probes would lie within the range and miss the targets.
  void expectTargets(const Stretch &stretch, double null) {
    EXPECT_EQ(stretch.Map(Null), null);
    EXPECT_EQ(stretch.Map(-1e300), null + 1.0);
    EXPECT_EQ(stretch.Map(1e300), null + 2.0);
  }

  //! Fills a host's buffers from its fake data thread, with the cube's own values.
  void fill(FakeCubeDataThread &thread, CubeValues values) {
    // The values must be set before the replies, which are made from them.
    thread.setValues(values);
    thread.replyAll();
  }
}

// The viewport first gets a stretch with pairs and targets of its own. The pairs must be replaced
// by the recipe's, while the targets must come through to the new stretch.
TEST(StretchToolRecipes, TheGlobalStretchOfABandFollowsTheRecipeAndKeepsItsTargets) {
  TemporaryFolder folder;
  struct Case {
    const char *name;
    PixelType type;
    CubeValues values;
  } cases[] = {
      {"8-bit ramp", UnsignedByte, ramp},
      {"all Null", Real, [](int, int, int) { return Null; }},
      {"constant", Real, [](int, int, int) { return 7.0; }},
      {"with specials", Real, withSpecials},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, named after it. The expected pairs are computed from this file
    // read back, so they rest on the values as stored in the pixel type.
    const QString path = writeCube(folder.filePath(QString(c.name) + ".cub"), 37, 23, 1, c.type,
                                   c.values);
    // Declared before the host, which is given its address, so it is destroyed after the host.
    FakeCubeDataThread thread;
    ViewerHost host(path, 40, 30, &thread);
    Stretch targets;
    targets.SetNullTarget(77.0);
    targets.SetAboveTarget(200.0);
    // A pair that must not survive: if the old pairs were kept, the comparison with the recipe
    // would fail.
    targets.AddPair(1.0, 2.0);
    host.viewport->stretchGray(targets);
    const Stretch stretch = StretchTool::stretchBand(host.viewport, StretchTool::Gray);
    EXPECT_EQ(stretchPairs(stretch), recipe(readBand(path, 1)));
    EXPECT_EQ(stretch.Map(Null), 77.0);
    // With the fallback pairs the upper end is DBL_MAX, so 1e300 lies inside the range and the
    // target for values above it does not apply.
    if (stretch.Input(1) < DBL_MAX) {
      EXPECT_EQ(stretch.Map(1e300), 200.0);
    }
  }
}

// Scale 1 on a viewport of the cube's own size keeps the mapping from screen to cube simple enough
// to compute the expected pixels here.
TEST(StretchToolRecipes, TheBufferStretchUsesTheBufferedPixelsInsideTheRectangle) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("ramp.cub"), 40, 30, 1, Real, withSpecials);
  FakeCubeDataThread thread;
  ViewerHost host(path, 40, 30, &thread);
  host.show();
  host.viewport->setScale(1.0);
  fill(thread, withSpecials);
  ViewportBuffer *buffer = host.viewport->grayBuffer();
  ASSERT_FALSE(buffer->working());

  // Collects what the buffer should hold under a rectangle. Each viewport position is mapped to
  // cube coordinates and rounded to the nearest whole sample and line, so 2.6 and 3.2 both mean
  // sample 3.
  auto valuesIn = [&](QRect rect) {
    std::vector<double> values;
    // The right and bottom of a QRect are inclusive, hence the <= in the loops. A rectangle that
    // misses the buffer gives an empty intersection, the loops do not run, and recipe answers with
    // its fallback.
    const QRect area = rect.intersected(buffer->bufferXYRect());
    for (int y = area.top(); y <= area.bottom(); y++) {
      for (int x = area.left(); x <= area.right(); x++) {
        double s = 0, l = 0;
        host.viewport->viewportToCube(x, y, s, l);
        values.push_back(withSpecials(int(s + 0.5), int(l + 0.5), 1));
      }
    }
    return values;
  };
  // Besides the full view and parts of it, there is a single pixel, which has no spread, and a
  // rectangle far outside the view. For both the ends at DBL_MAX are expected.
  for (QRect rect : {QRect(0, 0, 40, 30), QRect(0, 0, 20, 30), QRect(5, 4, 9, 7),
                     QRect(3, 3, 1, 1), QRect(500, 500, 10, 10), QRect(2, 0, 1, 30)}) {
    SCOPED_TRACE(QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width())
                     .arg(rect.height()).toStdString());
    const Stretch stretch = StretchTool::stretchBuffer(buffer, rect);
    EXPECT_EQ(stretchPairs(stretch), recipe(valuesIn(rect)));
  }

  // Bounds that give no histogram: the cause, wrapped with the bounds.
  try {
    // A minimum of 10 above a maximum of 5 must throw; getting past this call is the failure.
    StretchTool::histFromBuffer(buffer, QRect(0, 0, 40, 30), 10.0, 5.0);
    ADD_FAILURE() << "no error for inverted bounds";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::UnclassifiedError);
    const QStringList lines = e.toString(false).split('\n');
    ASSERT_GE(lines.size(), 2) << "the cause is chained";
    EXPECT_TRUE(lines[0].contains("Insufficient data Min [10.0], Max [5.0] in the stretch area"))
        << lines[0].toStdString();
  }

  // While the buffer loads there is nothing to stretch from.
  FakeCubeDataThread held;
  // Its thread has not replied yet, so the buffer is still working when the stretch is asked for.
  ViewerHost loading(path, 40, 30, &held);
  try {
    StretchTool::stretchBuffer(loading.viewport->grayBuffer(), QRect(0, 0, 40, 30));
    ADD_FAILURE() << "no error while loading";
  }
  catch (IException &e) {
    EXPECT_NE(QString(e.what()).indexOf("Cannot stretch while the cube is still loading"), -1);
  }
  held.replyAll();
}

namespace {
  // A window with a rubber band tool and the stretch tool, plus pointers to the controls on the
  // stretch tool's page. The tests find controls by their tooltips and texts, so a change of
  // wording there has to be made here too.
  class StretchWindow : public ToolWindowTest {
    protected:
      StretchWindow() : ToolWindowTest(QSize(800, 500)) {
        band = addRubberBand();
        tool = addTool(new StretchTool(workspace));
        // Has to be set before the calls of find below, which search under it.
        page = tool->toolBarWidget();
        minimum = find<QLineEdit>("Minimum");
        maximum = find<QLineEdit>("Maximum");
        copy = find<QToolButton>("Copy");
        chooser = find<QComboBox>("Select Color");
        // This button is looked up by its text instead of its tooltip; flash stays null if none
        // reads "Show Global".
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
          if (button->text() == "Show Global") flash = button;
        }
        window->show();
      }

      // Hides the base class's find and limits the search to the tool's own page, so that an equal
      // tooltip elsewhere in the window is not picked up.
      template <typename W> W *find(const QString &tip) {
        return ToolWindowTest::find<W>(page, tip);
      }

      //! A viewport whose bands all got their first stretch.
      MdiCubeViewport *open(const QString &name) {
        workspace->addCubeViewport(name);
        // The viewport just added is taken to be the last in the list.
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(300, 250);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot
        // stand in a function that returns a pointer. After a timeout the failure is recorded and
        // the viewport is returned all the same.
        EXPECT_TRUE(settle(
            [vp]() {
              // On a colour viewport only blue is looked at, so red and green must have their
              // stretches by the time blue has.
              const Stretch shown = vp->isColor() ? vp->blueStretch() : vp->grayStretch();
              return shown.PairCount() > 0 && loaded(vp);
            },
            20000));
        return vp;
      }

      // setText does not send returnPressed, so the signal is emitted by hand, and only after both
      // fields are filled: one Return applies the two values together.
      void type(const QString &min, const QString &max) {
        minimum->setText(min);
        maximum->setText(max);
        emit maximum->returnPressed();
      }

      RubberBandTool *band;
      StretchTool *tool;
      QWidget *page;
      // Null until the constructor has looked them up.
      QLineEdit *minimum = nullptr, *maximum = nullptr;
      QToolButton *copy = nullptr;
      QComboBox *chooser = nullptr;
      QPushButton *flash = nullptr;
  };
}

TEST_F(StretchWindow, ANewBandIsStretchedByTheGlobalRecipeAndTheFieldsFollowTheTypedRange) {
  // Larger than the view, so that the buffer does not hold the whole cube.
  const QString path = writeCube(folder.filePath("big.cub"), 400, 300, 1, Real, withSpecials);
  MdiCubeViewport *vp = open(path);
  // The first stretch, from the buffer of the whole cube at the fitting scale, is the known global one.
  const Pairs initial = stretchPairs(vp->grayStretch());
  // At scale 4 the 400 by 300 cube would need 1600 by 1200 screen pixels, far more than the
  // viewport has. This starts a new load, so the buffer is waited for before it is examined.
  vp->setScale(4.0);
  ASSERT_TRUE(settle([vp]() { return !vp->grayBuffer()->working(); }, 20000));
  ASSERT_FALSE(vp->grayBuffer()->hasEntireCube());
  // The result is checked on the next line with no pass of the event loop between, so the
  // restretch must be complete when the emit returns.
  emit vp->requestRestretch(vp, 0);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), recipe(readBand(path, 1)));
  tool->activate(true);
  // Fields show six significant digits, so the expected text is formatted the same way; 1060.25
  // still comes out whole.
  EXPECT_EQ(minimum->text(), QString::number(vp->grayStretch().Input(0), 'g', 6));

  // A range is applied only when both ends are given and the minimum is below the maximum. After
  // 1010 to 1040, typing 1040 and 1010 changes no pairs, and the fields go back to 1010 and 1040.
  struct Case {
    const char *min, *max;
    bool applied;
  } cases[] = {{"1010", "1040", true}, {"1040", "1010", false}, {"1020", "1020", false},
               {"", "1030", false},    {"1005", "", false},      {"1001.5", "1060.25", true}};
  // Carries the last accepted pairs from case to case, so the order of the cases matters.
  Pairs last = stretchPairs(vp->grayStretch());
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.min) + " " + c.max);
    type(c.min, c.max);
    if (c.applied) last = {{QString(c.min).toDouble(), 0.0}, {QString(c.max).toDouble(), 255.0}};
    EXPECT_EQ(stretchPairs(vp->grayStretch()), last);
    EXPECT_EQ(minimum->text(), QString::number(last.front().first, 'g', 6));
    EXPECT_EQ(maximum->text(), QString::number(last.back().first, 'g', 6));
  }

  // Held down, the global stretch shows; let go, the typed one returns exactly.
  const Stretch typed = vp->grayStretch();
  // The pairs expected while the button is down are those of the first stretch, not those the
  // restretch request gave.
  QTest::mousePress(flash, Qt::LeftButton);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), initial);
  QTest::mouseRelease(flash, Qt::LeftButton);
  EXPECT_TRUE(vp->grayStretch() == typed);

  // A stretch without pairs reads as -1 at both ends.
  const Stretch kept = vp->grayStretch();
  vp->stretchGray(Stretch());
  // The viewport was given the empty stretch directly, so the tool is told to read it before the
  // fields are checked.
  tool->updateTool();
  EXPECT_EQ(minimum->text(), "-1");
  EXPECT_EQ(maximum->text(), "-1");
  vp->stretchGray(kept);

  // A right click resets to the global stretch.
  QList<Stretch *> chips;
  QObject::connect(tool, &StretchTool::stretchChipViewport, tool,
          [&chips](Stretch *chip, CubeViewport *) { chips << chip; });
  emit vp->mouseButtonRelease(QPoint(5, 5), Qt::RightButton);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), initial);
  // The reset sends the signal once, with a null chip.
  EXPECT_EQ(chips, QList<Stretch *>{nullptr});
}

// A band shown for the first time where the buffer does not hold the whole
// cube gets its stretch from the cube's file. On a damaged cube, lines that
// cannot be read give no values there; the viewport says once that pixels
// it shows could not be read: one box, not one from each reader.
TEST_F(StretchWindow, ABandOfADamagedCubeShownOnceZoomedInGivesOneErrorBox) {
  // Each band is 200 * 200 pixels of 4 bytes, 160000 bytes, so the length of 240000 used below
  // covers one and a half bands.
  const QString path = writeCube(folder.filePath("cut.cub"), 200, 200, 2, Real, ramp);
  // The first band whole, the second cut short.
  DamagedCubes::cutShort(path, 200 * 200 * 4 * 3 / 2);
  MdiCubeViewport *vp = open(path);
  vp->setScale(4.0);
  ASSERT_TRUE(settle([vp]() { return loaded(vp); }, 20000));
  ASSERT_FALSE(vp->grayBuffer()->hasEntireCube());

  // Set up before the boxes are switched on and the bad band is shown, so that an answer is ready
  // when the box opens.
  ModalAnswerer answerer("damaged-band");
  answerer.answer("OK");
  GuiTestApplication::showErrorBoxes(true);
  vp->viewGray(2);
  // Kept in a variable and asserted later: an ASSERT here would leave the test with error boxes
  // still switched on for those that follow.
  const bool settled = settle([&]() {
    return loaded(vp) && vp->grayStretch().PairCount() > 0 && !answerer.seen().empty();
  });
  // What is already queued would bring a second box.
  QCoreApplication::processEvents();
  // A second pass gives events queued during the first one a chance to run too.
  QCoreApplication::processEvents();
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_TRUE(settled);
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Error", answerer.seen()[0].title);
  EXPECT_TRUE(answerer.seen()[0].text.contains("could be read"))
      << answerer.seen()[0].text.toStdString();
}

// The name with "+3,2,1" opens a colour viewport and the plain name a gray one. The viewport
// opened last is the active one, so the typed range lands there and is copied from there.
TEST_F(StretchWindow, CopiesGoToViewportsOfTheSameKindOnly) {
  const QString three = writeCube(folder.filePath("three.cub"), 30, 20, 3, Real, withSpecials);
  MdiCubeViewport *colour = open(three + "+3,2,1");
  MdiCubeViewport *other = open(three);
  MdiCubeViewport *current = open(three);
  tool->activate(true);
  const Stretch colourRed = colour->redStretch();
  type("1010", "1050");
  copy->click();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(stretchPairs(other->grayStretch()), (Pairs{{1010, 0}, {1050, 255}}));
  EXPECT_TRUE(colour->redStretch() == colourRed);
  EXPECT_EQ(stretchPairs(current->grayStretch()), (Pairs{{1010, 0}, {1050, 255}}));
}

// The first half uses a viewport built by hand on a thread that holds its replies back; the second
// uses one from the workspace, stretched by dragging a rectangle.
TEST_F(StretchWindow, ARegionalStretchWhileLoadingWarnsAndARectangleStretchesItsPixels) {
  const QString path = writeCube(folder.filePath("ramp.cub"), 40, 30, 1, UnsignedByte,
                                 [](int sample, int, int) { return sample * 6.0; });
  Cube cube;
  cube.open(path, "r");
  FakeCubeDataThread held;
  held.AddCube(&cube);
  QWidget host;
  host.resize(60, 60);
  // Declared after the cube, the thread and its parent widget, so it is destroyed before them. A
  // parent that went first would try to delete this object, which lives on the stack.
  MdiCubeViewport loading(&cube, &held, &host);
  loading.resize(60, 60);
  host.show();
  const Stretch before = loading.grayStretch();
  {
    // Has to exist before the call that opens the box, since a modal box waits for its answer.
    ModalAnswerer answerer("stretch-loading");
    answerer.answer("OK");
    tool->stretchRegional(&loading);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Warning");
    EXPECT_EQ(answerer.seen()[0].text, "Cannot stretch while the cube is still loading");
  }
  EXPECT_TRUE(loading.grayStretch() == before);
  held.replyAll();

  MdiCubeViewport *vp = open(path);
  // The cube then covers 160 by 120 screen pixels, centred on its middle, so all of it fits in the
  // view.
  vp->setScale(4.0);
  vp->center(20.5, 15.5);
  ASSERT_TRUE(settle([vp]() { return !vp->grayBuffer()->working(); }, 20000));
  tool->activate(true);
  GuiScreenshot::save(window.get(), "ramp-global");
  // A click draws no rectangle: nothing to stretch from.
  const Stretch global = vp->grayStretch();
  emit vp->mouseButtonPress(QPoint(30, 30), Qt::LeftButton);
  emit vp->mouseButtonRelease(QPoint(30, 30), Qt::LeftButton);
  EXPECT_TRUE(vp->grayStretch() == global);
  // Pixel centres lie on whole numbers, so 0.5 is the outer edge of the first pixel and 20.5 the
  // right edge of sample 20. The drag covers samples 1 to 20 over all 30 lines.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  vp->cubeToViewport(0.5, 0.5, x0, y0);
  vp->cubeToViewport(20.5, 30.5, x1, y1);
  emit vp->mouseButtonPress(QPoint(x0, y0), Qt::LeftButton);
  emit vp->mouseMove(QPoint(x1, y1), Qt::NoButton);
  emit vp->mouseButtonRelease(QPoint(x1, y1), Qt::LeftButton);
  // A QRect built from two points includes both corners. From x 100 to 180 it would be 81 wide;
  // taking one off leaves 80, which is 20 samples at scale 4.
  const QRect rect = QRect(QPoint(x0, y0), QPoint(x1, y1)).normalized().adjusted(0, 0, -1, -1);
  EXPECT_EQ(stretchPairs(vp->grayStretch()),
            stretchPairs(StretchTool::stretchBuffer(vp->grayBuffer(), rect)));
  ASSERT_TRUE(settle([vp]() { return !vp->grayBuffer()->working(); }, 20000));
  GuiScreenshot::save(window.get(), "ramp-left-half");
  const QImage image = vp->viewport()->grab().toImage();
  // Within the left half the stretch spans black to white; the brighter right half saturates.
  auto level = [&](int sample) {
    int x = 0, y = 0;
    vp->cubeToViewport(sample, 15, x, y);
    return qGray(image.pixel(x, y));
  };
  // The left half holds 6 to 120, so sample 1 is near black and sample 20 near white. Sample 25
  // has the value 150, above the upper end, and is drawn at full white.
  EXPECT_LE(level(1), 5);
  EXPECT_LT(level(8), level(14));
  EXPECT_GE(level(20), 250);
  EXPECT_EQ(level(25), 255);
  EXPECT_EQ(level(33), 255);
}

TEST_F(StretchWindow, TheBandChooserShowsOneColourAndToAllBandsReplacesThePairsOfTheOthers) {
  const QString three = writeCube(folder.filePath("colour.cub"), 30, 20, 3, Real, withSpecials);
  MdiCubeViewport *vp = open(three + "+3,2,1");
  tool->activate(true);
  ASSERT_TRUE(vp->isColor());
  EXPECT_FALSE(chooser->isHidden());
  EXPECT_EQ(chooser->currentText(), "All Bands");
  // Three bands have no single range to show, so the fields are hidden until one band is chosen.
  EXPECT_TRUE(minimum->isHidden());

  chooser->setCurrentIndex(chooser->findText("Green Band"));
  EXPECT_FALSE(minimum->isHidden());
  const Stretch green = vp->greenStretch();
  EXPECT_EQ(minimum->text(), QString::number(green.Input(0), 'g', 6));
  EXPECT_EQ(maximum->text(), QString::number(green.Input(green.PairCount() - 1), 'g', 6));

  // Held down on a colour viewport, even through a new choice of band, the
  // global stretches show; let go, all three come back exactly.
  vp->stretchRed(QString("1005:0 1050:255"));
  // Taken after red was given a range of its own, so that the global stretch and the one to
  // restore differ.
  const Stretch before[] = {vp->redStretch(), vp->greenStretch(), vp->blueStretch()};
  QTest::mousePress(flash, Qt::LeftButton);
  EXPECT_NE(stretchPairs(vp->redStretch()), stretchPairs(before[0]));
  // Choosing a band while the button is down must not take the temporary global stretches for the
  // ones to bring back on release.
  chooser->setCurrentIndex(chooser->findText("Blue Band"));
  EXPECT_NE(stretchPairs(vp->redStretch()), stretchPairs(before[0]));
  QTest::mouseRelease(flash, Qt::LeftButton);
  EXPECT_TRUE(vp->redStretch() == before[0]);
  EXPECT_TRUE(vp->greenStretch() == before[1]);
  EXPECT_TRUE(vp->blueStretch() == before[2]);

  chooser->setCurrentIndex(chooser->findText("Red Band"));
  type("1001", "1070");
  EXPECT_EQ(stretchPairs(vp->redStretch()), (Pairs{{1001, 0}, {1070, 255}}));
  EXPECT_TRUE(vp->greenStretch() == green) << "a typed range changes the chosen band only";
  // The menu entry is found by its text. If none matched, nothing would be triggered and the
  // checks on green and blue below would fail.
  for (QAction *action : copy->menu()->actions()) {
    if (action->text() == "to All Bands") action->trigger();
  }
  EXPECT_EQ(stretchPairs(vp->greenStretch()), (Pairs{{1001, 0}, {1070, 255}}));
  EXPECT_EQ(stretchPairs(vp->blueStretch()), (Pairs{{1001, 0}, {1070, 255}}));
}

TEST_F(StretchWindow, ARequestForAllBandsStretchesRedGreenAndBlueEachFromItsOwnBand) {
  // Shown as red 3, green 2, blue 1, so that a band's own pairs differ from the others'.
  const QString big = writeCube(folder.filePath("big3.cub"), 400, 300, 3, Real, banded);
  MdiCubeViewport *vp = open(big + "+3,2,1");
  // Zoomed in so that no buffer holds the whole cube; the pairs must then match each band as read
  // from the file.
  vp->setScale(4.0);
  ASSERT_TRUE(settle([vp]() { return loaded(vp); }, 20000));
  ASSERT_FALSE(vp->redBuffer()->hasEntireCube());
  vp->stretchRed(withTargets(vp->redStretch(), 10.0));
  vp->stretchGreen(withTargets(vp->greenStretch(), 20.0));
  vp->stretchBlue(withTargets(vp->blueStretch(), 30.0));
  emit vp->requestRestretch(vp, StretchTool::All);
  // Red shows band 3 and blue band 1, so the band numbers run against the order of the colours.
  EXPECT_EQ(stretchPairs(vp->redStretch()), recipe(readBand(big, 3)));
  EXPECT_EQ(stretchPairs(vp->greenStretch()), recipe(readBand(big, 2)));
  EXPECT_EQ(stretchPairs(vp->blueStretch()), recipe(readBand(big, 1)));
  expectTargets(vp->redStretch(), 10.0);
  expectTargets(vp->greenStretch(), 20.0);
  expectTargets(vp->blueStretch(), 30.0);

  // A buffer holding the whole cube gives the pairs of its visible pixels.
  const QString small = writeCube(folder.filePath("small3.cub"), 30, 20, 3, Real, banded);
  MdiCubeViewport *whole = open(small + "+3,2,1");
  ASSERT_TRUE(whole->redBuffer()->hasEntireCube());
  whole->stretchRed(withTargets(whole->redStretch(), 10.0));
  whole->stretchGreen(withTargets(whole->greenStretch(), 20.0));
  whole->stretchBlue(withTargets(whole->blueStretch(), 30.0));
  // Band 3 has no values below 1200, so the view cannot produce these pairs; a restretch that left
  // red out would show.
  whole->stretchRed(QString("0:0 1:255"));
  emit whole->requestRestretch(whole, StretchTool::All);
  // The whole widget, which may be larger than the drawn cube; only the part over the buffer
  // counts in stretchBuffer.
  const QRect view(0, 0, whole->viewport()->width(), whole->viewport()->height());
  EXPECT_EQ(stretchPairs(whole->redStretch()),
            stretchPairs(StretchTool::stretchBuffer(whole->redBuffer(), view)));
  EXPECT_EQ(stretchPairs(whole->greenStretch()),
            stretchPairs(StretchTool::stretchBuffer(whole->greenBuffer(), view)));
  EXPECT_EQ(stretchPairs(whole->blueStretch()),
            stretchPairs(StretchTool::stretchBuffer(whole->blueBuffer(), view)));
  // Guards the three checks above: if the bands gave equal pairs, a mix-up between them would go
  // unseen.
  EXPECT_NE(stretchPairs(whole->redStretch()), stretchPairs(whole->blueStretch()));
  expectTargets(whole->greenStretch(), 20.0);
}

TEST_F(StretchWindow, ResetsGiveTheKnownGlobalStretchToEveryViewportOrForgetTheBandsCopies) {
  const QString three = writeCube(folder.filePath("reset3.cub"), 30, 20, 3, Real, banded);
  MdiCubeViewport *colour = open(three + "+3,2,1");
  MdiCubeViewport *gray = open(three);
  // Saved before the stretches are changed by hand, as these are the pairs the resets have to
  // bring back.
  const Pairs colourRed = stretchPairs(colour->redStretch());
  const Pairs grayGlobal = stretchPairs(gray->grayStretch());
  colour->stretchRed(QString("1200:0 1300:255"));
  gray->stretchGray(QString("1010:0 1020:255"));
  tool->activate(true);

  QToolButton *reset = find<QToolButton>("Reset");
  // Looks up a reset entry by its exact text and reports a missing one by name.
  auto entry = [reset](const QString &text) -> QAction * {
    for (QAction *action : reset->menu()->actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  };
  QStringList texts;
  for (QAction *action : reset->menu()->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Active Viewport", "All Viewports", "All Bands"}));

  entry("All Viewports")->trigger();
  EXPECT_EQ(stretchPairs(colour->redStretch()), colourRed);
  EXPECT_EQ(stretchPairs(gray->grayStretch()), grayGlobal);
  // The gray viewport was opened last and is active, so the fields follow its pairs.
  EXPECT_EQ(minimum->text(), QString::number(grayGlobal.front().first, 'g', 6));

  // "to All Bands" makes the typed range every band's; the reset forgets those copies.
  type("1010", "1050");
  for (QAction *action : copy->menu()->actions()) {
    if (action->text() == "to All Bands") action->trigger();
  }
  // Band 2 has not been shown in this viewport before, so the pairs it gets can only be the copy.
  gray->viewGray(2);
  EXPECT_EQ(stretchPairs(gray->grayStretch()), (Pairs{{1010, 0}, {1050, 255}}));
  gray->viewGray(1);
  entry("All Bands")->trigger();
  EXPECT_EQ(stretchPairs(gray->grayStretch()), grayGlobal);
  // Band 3 is first shown after the reset. It was not visited while the copies were in force, so
  // this tells a forgotten copy from one that is still kept.
  gray->viewGray(3);
  ASSERT_TRUE(settle([gray]() { return loaded(gray); }, 20000));
  EXPECT_EQ(stretchPairs(gray->grayStretch()),
            stretchPairs(StretchTool::stretchBuffer(
                gray->grayBuffer(), QRect(0, 0, gray->viewport()->width(),
                                          gray->viewport()->height()))))
      << "band 3 gets a stretch of its own, not the forgotten copy";
}

TEST_F(StretchWindow, TheAdvancedDialogEditsTheShownBandsAndFollowsTheActiveViewport) {
  const QString three = writeCube(folder.filePath("advanced3.cub"), 30, 20, 3, Real, banded);
  MdiCubeViewport *gray = open(three);
  // Targets of 40, 41 and 42, which a change of pairs in the dialog must leave alone.
  gray->stretchGray(withTargets(gray->grayStretch(), 40.0));
  tool->activate(true);
  QList<const Stretch *> chips;
  QObject::connect(tool, &StretchTool::stretchChipViewport, tool,
                   [&chips](Stretch *chip, CubeViewport *) { chips << chip; });

  QPushButton *advanced = nullptr;
  for (QPushButton *button : page->findChildren<QPushButton *>()) {
    if (button->text() == "Advanced") advanced = button;
  }
  ASSERT_NE(advanced, nullptr);
  advanced->click();
  // The dialog is looked up after the click that opens it, among the descendants of the workspace.
  AdvancedStretchDialog *dialog = workspace->findChild<AdvancedStretchDialog *>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isRgbMode());
  EXPECT_FALSE(minimum->isEnabled()) << "the dialog edits the stretch while it is open";
  EXPECT_FALSE(maximum->isEnabled());
  QList<AdvancedStretch *> editors = dialog->findChildren<AdvancedStretch *>();
  ASSERT_EQ(editors.size(), 1);

  // Another kind of stretch in the dialog: its pairs on the band, the targets kept.
  editors[0]->findChild<QComboBox *>()->setCurrentIndex(2);
  const Pairs binary = stretchPairs(dialog->getGrayStretch());
  EXPECT_EQ(stretchPairs(gray->grayStretch()), binary);
  expectTargets(gray->grayStretch(), 40.0);
  ASSERT_FALSE(chips.isEmpty());
  // An edit sends the stretch itself as the chip, whereas a reset sends null.
  ASSERT_NE(chips.last(), nullptr);
  EXPECT_EQ(stretchPairs(*chips.last()), binary);
  EXPECT_EQ(minimum->text(), QString::number(binary.front().first, 'g', 6));
  // Editors added to a shown dialog show on the next pass of the event loop.
  QCoreApplication::processEvents();
  GuiScreenshot::save(dialog, "advanced-gray");

  // A colour viewport becomes active: three editors, each for its band.
  MdiCubeViewport *colour = open(three + "+3,2,1");
  ASSERT_TRUE(workspace->mdiArea()->activeSubWindow()->isAncestorOf(colour));
  // Rebuilt once the viewport says its loaded pixels are on the screen.
  EXPECT_TRUE(settle([dialog]() { return dialog->isRgbMode(); }, 20000));
  // Fetched again, because the dialog has rebuilt its editors for the three colours and the
  // earlier pointers no longer serve.
  editors = dialog->findChildren<AdvancedStretch *>();
  ASSERT_EQ(editors.size(), 3);
  const Pairs red = stretchPairs(colour->redStretch());
  EXPECT_EQ(stretchPairs(dialog->getRedStretch()), red);
  EXPECT_EQ(stretchPairs(dialog->getBluStretch()), stretchPairs(colour->blueStretch()));
  // The second editor is taken to be the green one; only that band may change, so red and blue are
  // compared as well.
  editors[1]->findChild<QComboBox *>()->setCurrentIndex(2);
  EXPECT_EQ(stretchPairs(colour->greenStretch()), stretchPairs(dialog->getGrnStretch()));
  EXPECT_NE(stretchPairs(colour->greenStretch()), stretchPairs(colour->blueStretch()));
  EXPECT_EQ(stretchPairs(colour->redStretch()), red);
  EXPECT_EQ(stretchPairs(gray->grayStretch()), binary) << "the other viewport keeps its stretch";
  QCoreApplication::processEvents();
  GuiScreenshot::save(dialog, "advanced-colour");
  // Whatever kind each shows, the editors share the width alike, and each
  // graph is wide enough for its bottom axis's title.
  for (AdvancedStretch *editor : editors) {
    // Two pixels of difference are allowed between the editors' widths.
    EXPECT_LE(std::abs(editor->width() - editors[0]->width()), 2) << editor->width();
    for (HistogramWidget *graph : editor->findChildren<HistogramWidget *>()) {
      // Hidden graphs are skipped; only those on display need room for the title.
      if (graph->isVisible()) {
        EXPECT_GE(graph->width(), graph->titleWidth());
      }
    }
  }

  // A typed range goes through the fields only once the dialog is closed.
  dialog->hide();
  // Closing the dialog gives the fields back, and the typed range below goes to the chosen band
  // again.
  EXPECT_TRUE(minimum->isEnabled());
  chooser->setCurrentIndex(chooser->findText("Blue Band"));
  type("1001", "1040");
  EXPECT_EQ(stretchPairs(colour->blueStretch()), (Pairs{{1001, 0}, {1040, 255}}));
}

TEST_F(StretchWindow, TheViewMenuAndThePadReachTheStretches) {
  QMenu view;
  tool->addTo(&view);
  QStringList texts;
  for (QAction *action : view.actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Global Stretch", "Regional Stretch"}));
  EXPECT_EQ(view.actions()[0]->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_G));
  EXPECT_EQ(view.actions()[1]->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_R));
  EXPECT_EQ(tool->menuName(), "&View");
  EXPECT_EQ(tool->padAction()->toolTip(), "Stretch (S)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_S));

  const QString path = writeCube(folder.filePath("menu.cub"), 40, 30, 1, Real, withSpecials);
  MdiCubeViewport *vp = open(path);
  const Pairs global = stretchPairs(vp->grayStretch());
  // At scale 16 a view at most 300 pixels wide shows fewer than 19 of the 40 samples, so the
  // regional stretch has only part of the cube to work from.
  vp->setScale(16.0, 10.0, 10.0);
  ASSERT_TRUE(settle([vp]() { return loaded(vp); }, 20000));
  // Triggered from the menu with no rectangle drawn, the regional stretch takes the whole visible
  // area.
  view.actions()[1]->trigger();
  const QRect visible(0, 0, vp->viewport()->width(), vp->viewport()->height());
  EXPECT_EQ(stretchPairs(vp->grayStretch()),
            stretchPairs(StretchTool::stretchBuffer(vp->grayBuffer(), visible)));
  // Without this difference the return to the global pairs below would prove nothing.
  EXPECT_NE(stretchPairs(vp->grayStretch()), global);
  view.actions()[0]->trigger();
  EXPECT_EQ(stretchPairs(vp->grayStretch()), global);
}
