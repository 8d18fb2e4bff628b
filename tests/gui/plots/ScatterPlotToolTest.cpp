/*
 * Drives the scatter plot tool through its configuration dialog and plot windows, using small
 * cubes written to disk for each test. The fixture opens cubes in viewports, fills in the dialog
 * and hands back the resulting window. Tests then send mouse input to one side and look at the
 * other: a viewport position must alarm bins in the plot, and a canvas position must paint red
 * pixels in the viewport. Expected results are computed separately from the band values, with the
 * plot data used just to turn a value pair into a bin. Pending events have to be processed after
 * opening or closing viewports, before sizes and lists are read.
 */
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "Cube.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotData.h"
#include "ScatterPlotTool.h"
#include "ScatterPlotWindow.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double pairs(int sample, int line, int band) {
    if (band == 1) return sample + line;
    if (band == 2) return 3.0 * sample - line + 100.0;
    return sample * line;
  }

  class ScatterTool : public ToolWindowTest {
    protected:
      // The settings file has to go before a plot window is built. Otherwise a window would start
      // with the alarm settings saved by an earlier one, and tests that count on the default 25 by
      // 25 box would fail.
      ScatterTool() : ToolWindowTest(QSize(900, 700)) {
        QFile::remove(ScatterPlotWindow::settingsFilePath("Scatter Plot"));
        tool = addTool(new ScatterPlotTool(workspace));
        window->show();
      }

      // Deletes the plot windows a test leaves behind. This body runs before the base class is
      // destroyed, so the workspace and tool are still there while the windows go.
      ~ScatterTool() override {
        for (ScatterPlotWindow *w : tool->windows()) delete w;
      }

      // Writes a cube of Real pixels and opens it in the workspace. The new viewport is taken from
      // the end of the viewport list. The cube's file name without its extension is what the
      // dialog later offers in its combo boxes.
      MdiCubeViewport *open(const QString &name, int samples, int lines, int bands,
                            const CubeValues &values = pairs) {
        const QString path =
            writeCube(folder.filePath(name + ".cub"), samples, lines, bands, Real, values);
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        // The viewport's grandparent is its MDI subwindow. Events are processed after the resize
        // so that the layout is settled before a test converts between cube and screen positions.
        vp->parentWidget()->parentWidget()->resize(320, 320);
        QCoreApplication::processEvents();
        return vp;
      }

      // Closes the subwindow and makes sure it is really destroyed. With WA_DeleteOnClose, close()
      // merely posts a deferred delete, which processEvents() does not reliably deliver here, so
      // it is sent explicitly. The viewport pointer must not be used afterwards.
      void closeViewport(MdiCubeViewport *vp) {
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
      }

      static QStringList items(QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); i++) list << combo->itemText(i);
        return list;
      }

      ScatterPlotConfigDialog *dialog() {
        return tool->configDialog();
      }

      // Picks a combo box by its position among the dialog's children: 0 is the x axis cube, 1 the
      // y axis cube. The dialog must be open, and reordering its widgets changes what the index
      // means.
      QComboBox *combo(int which) {
        return dialog()->findChildren<QComboBox *>()[which];
      }

      // Indexes as the tests use them: 0 is the x band, 1 the x bin count, 2 the y band and 3 the
      // y bin count. As with combo(), they depend on the order of the child widgets.
      QSpinBox *spin(int which) {
        return dialog()->findChildren<QSpinBox *>()[which];
      }

      QPushButton *button(const QString &text) {
        for (QPushButton *b : dialog()->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      // The result is in whole screen pixels, so converting it back gives a cube position close to
      // the one asked for, not exactly equal to it.
      QPoint at(MdiCubeViewport *vp, double sample, double line) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      //! The bins that the pixels of the box from (sample, line) fall in.
      static std::set<int> expectedBins(const ScatterPlotData &data, Cube &cube, int xBand,
                                        int yBand, int sample, int line, int size) {
        const std::vector<double> xs = readBand(cube, xBand), ys = readBand(cube, yBand);
        std::set<int> bins;
        // The box starts at the given pixel and extends right and down. Both loops also stop at
        // the cube's last line and sample, so a box over the edge is cut, not wrapped.
        for (int l = line; l < line + size && l <= cube.lineCount(); l++) {
          for (int s = sample; s < sample + size && s <= cube.sampleCount(); s++) {
            const size_t k = size_t(l - 1) * cube.sampleCount() + size_t(s - 1);
            const int index = data.binIndex(xs[k], ys[k]);
            // A negative index means that the pair has no bin. The set drops duplicates, since
            // several pixels may share a bin.
            if (index >= 0) bins.insert(index);
          }
        }
        return bins;
      }

      // Collects the indices of the alarmed bins and checks on the way that value() reports the
      // highest count for them, whatever their own count is.
      static std::set<int> alarmed(const ScatterPlotData &data) {
        std::set<int> bins;
        // The data gives the x bins through its discrete x values, and the y bins follow by
        // dividing the total. With 32 by 32 bins that is 1024 / 32 = 32.
        const int xBins = int(data.discreteXValues().size());
        const int yBins = data.numberOfBins() / xBins;
        for (int i = 0; i < data.numberOfBins(); i++) {
          if (!data.isAlarmed(i)) continue;
          // value() at the bin's centre, as the spectrogram asks it.
          const std::pair<int, int> bin = data.binXYIndices(i);
          // The first and last bins are centred on the minimum and maximum, so n bins are n - 1
          // steps apart. A range of 0 to 126 in 64 bins has centres 0, 2, 4 and so on.
          const double x = data.xCubeMin() +
                           bin.first * (data.xCubeMax() - data.xCubeMin()) / (xBins - 1);
          const double y = data.yCubeMin() +
                           bin.second * (data.yCubeMax() - data.yCubeMin()) / (yBins - 1);
          EXPECT_EQ(data.value(x, y), double(data.maxCount()));
          bins.insert(i);
        }
        return bins;
      }

      // Creates a plot with the dialog's own choice of cubes and bands and the same bin count on
      // both axes. The null result tells of a failed creation as long as no other plot window was
      // open before.
      ScatterPlotWindow *create(int bins = 512) {
        tool->showNewScatterPlotConfig();
        spin(1)->setValue(bins);
        spin(3)->setValue(bins);
        button("Create")->click();
        QCoreApplication::processEvents();
        return tool->windows().isEmpty() ? nullptr : tool->windows().last();
      }

      ScatterPlotTool *tool = nullptr;
  };
}

TEST_F(ScatterTool, PadButtonAndPageOpenOneDialog) {
  QAction *pad = tool->toolAction();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->toolTip(), "Scatter Plot");
  EXPECT_EQ(pad->whatsThis().size(), 127);
  QPushButton *page = nullptr;
  for (QPushButton *b : tool->toolBarWidget()->findChildren<QPushButton *>()) {
    if (b->text() == "New Scatter Plot") page = b;
  }
  ASSERT_NE(page, nullptr);
  open("one", 10, 10, 1);
  tool->activate(true);
  page->click();
  ScatterPlotConfigDialog *first = dialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), "Configure Scatter Plot");
  pad->trigger();
  EXPECT_EQ(dialog(), first);
  // This counter hides the fixture's open() for the rest of the test, so cubes have to be opened
  // above it. The dialog is a top-level widget, and counting those shows that the second request
  // made no second dialog.
  int open = 0;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (qobject_cast<ScatterPlotConfigDialog *>(w)) open++;
  }
  EXPECT_EQ(open, 1);
  QCoreApplication::processEvents();
  GuiScreenshot::save(first, "config");
  button("Cancel")->click();
  EXPECT_EQ(dialog(), nullptr);
}

// Asked for again, a minimised configuration dialog comes back and takes the keyboard.
TEST_F(ScatterTool, AMinimisedDialogComesBackWhenAskedForAgain) {
  open("one", 10, 10, 1);
  tool->activate(true);
  tool->showNewScatterPlotConfig();
  ScatterPlotConfigDialog *first = dialog();
  ASSERT_NE(first, nullptr);
  first->setWindowState(Qt::WindowMinimized);
  tool->showNewScatterPlotConfig();
  EXPECT_EQ(dialog(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isMinimized());
  // The window system activates windows asynchronously, so the test waits for it instead of
  // checking at once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(first));
  button("Cancel")->click();
}

TEST_F(ScatterTool, TheDialogFollowsTheWorkspaceAndEnablesCreateForTwoDifferentBands) {
  MdiCubeViewport *one = open("one", 10, 10, 1);
  tool->activate(true);
  tool->showNewScatterPlotConfig();
  EXPECT_EQ(items(combo(0)), QStringList({"one"}));
  EXPECT_EQ(items(combo(1)), QStringList({"one"}));
  // The only cube has one band, so both axes are stuck on band 1 of the same cube, and Create must
  // stay disabled.
  EXPECT_EQ(spin(2)->maximum(), 1);
  EXPECT_EQ(spin(2)->value(), 1);
  EXPECT_EQ(spin(1)->value(), 512);
  EXPECT_EQ(spin(1)->minimum(), 8);
  EXPECT_EQ(spin(1)->maximum(), 1048576);
  EXPECT_FALSE(button("Create")->isEnabled());

  // Opened while the dialog is open: offered without touching a control.
  open("two", 10, 10, 3);
  open("big", 20, 10, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(items(combo(0)), QStringList({"one", "two", "big"}));
  // "big" has 20 samples against the 10 of the x cube. The y axis offers cubes of the same size,
  // because pixels are paired by position.
  EXPECT_EQ(items(combo(1)), QStringList({"one", "two"}));

  // Choosing "two" for x moves y to "two" as well. Both bands are still 1, so Create stays
  // disabled until the y band becomes 3.
  combo(0)->setCurrentIndex(1);
  EXPECT_EQ(combo(1)->currentText(), "two");
  EXPECT_EQ(spin(0)->maximum(), 3);
  EXPECT_FALSE(button("Create")->isEnabled());
  spin(2)->setValue(3);
  EXPECT_TRUE(button("Create")->isEnabled());
  // Back on "one", the y band can be 1 at most. Create stays enabled although both band numbers
  // are 1, because the cubes now differ.
  combo(1)->setCurrentIndex(0);
  EXPECT_TRUE(button("Create")->isEnabled());
  EXPECT_EQ(spin(2)->maximum(), 1);

  combo(0)->setCurrentIndex(2);
  EXPECT_EQ(items(combo(1)), QStringList({"big"}));
  EXPECT_EQ(combo(1)->currentText(), "big");
  EXPECT_EQ(dialog()->sampleRange(), QwtInterval(1, 20));
  EXPECT_EQ(dialog()->lineRange(), QwtInterval(1, 10));

  // A cube whose last viewport closes is neither offered nor used.
  combo(0)->setCurrentIndex(0);
  closeViewport(one);
  EXPECT_EQ(items(combo(0)), QStringList({"two", "big"}));
  EXPECT_FALSE(items(combo(1)).contains("one"));
  EXPECT_NE(dialog()->xAxisCube(), nullptr);

  QCheckBox *visible = dialog()->findChild<QCheckBox *>();
  visible->setChecked(true);
  EXPECT_FALSE(combo(1)->isEnabled());
  MdiCubeViewport *vp = dialog()->xAxisCubeViewport();
  ASSERT_NE(vp, nullptr);
  double s0, l0, s1, l1;
  vp->viewportToCube(0, 0, s0, l0);
  vp->viewportToCube(vp->viewport()->width() - 1, vp->viewport()->height() - 1, s1, l1);
  // A cube pixel n covers n - 0.5 to n + 0.5, so floor(x + 0.5) gives the pixel under a screen
  // corner: 4.4 becomes 4 and 4.6 becomes 5.
  EXPECT_EQ(dialog()->sampleRange(), QwtInterval(std::floor(s0 + 0.5), std::floor(s1 + 0.5)));
  EXPECT_EQ(dialog()->lineRange(), QwtInterval(std::floor(l0 + 0.5), std::floor(l1 + 0.5)));
  GuiScreenshot::save(dialog(), "config-two-cubes");

  // Iterates over a copy, because closing a viewport changes the workspace's own list.
  for (MdiCubeViewport *left : QVector<MdiCubeViewport *>(*workspace->cubeViewportList())) {
    closeViewport(left);
  }
  EXPECT_TRUE(items(combo(0)).isEmpty());
  EXPECT_TRUE(items(combo(1)).isEmpty());
  EXPECT_FALSE(button("Create")->isEnabled());
}

TEST_F(ScatterTool, AConstantBandShowsAnErrorThatDoesNotBlockAndMakesNoWindow) {
  // Band 2 is 4.0 everywhere, so its minimum equals its maximum and there is no range to divide
  // into bins.
  open("flat", 8, 8, 2, [](int s, int, int b) { return b == 2 ? 4.0 : s; });
  tool->activate(true);
  EXPECT_EQ(create(), nullptr);
  EXPECT_EQ(dialog(), nullptr);
  QMessageBox *box = nullptr;
  // The box is looked up after create() has returned. A box that ran its own event loop would have
  // held the test inside the click.
  for (QMessageBox *b : workspace->findChildren<QMessageBox *>()) {
    if (b->isVisible()) box = b;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Error");
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->text().contains("Input pairs must be in ascending order")) <<
      box->text().toStdString();
  GuiScreenshot::save(box, "error");
  box->close();
}

TEST_F(ScatterTool, AViewportMouseAlarmsTheBinsOfTheBoxToItsRightAndBelow) {
  // Values that repeat, so that bins hold several pixels and the box only some bins.
  MdiCubeViewport *vp = open("source", 40, 40, 3, [](int s, int l, int b) {
    // Band 1 runs through 0 to 30 and band 2 through 50 to 78, both repeating across the 1600
    // pixels.
    return b == 1 ? (s * 7 + l * 13) % 31 : b == 2 ? (s * 11 + l * 5) % 29 + 50.0 : s * l;
  });
  tool->activate(true);
  ScatterPlotWindow *w = create(32);
  ASSERT_NE(w, nullptr);
  ScatterPlotData *data = w->scatterPlotData();
  Cube *cube = vp->cube();
  int filled = 0;
  for (int i = 0; i < data->numberOfBins(); i++) filled += data->binCount(i) > 0;

  // Emitting the viewport's signal also tests the connection from viewport to plot window. The
  // later steps call setMousePosition() directly.
  emit vp->mouseMove(at(vp, 3, 4), Qt::NoButton);
  const std::set<int> box = expectedBins(*data, *cube, 1, 2, 3, 4, 25);
  // These two checks keep the comparison meaningful: the box must reach many bins, yet not all the
  // filled ones.
  EXPECT_GT(box.size(), 20u);
  EXPECT_LT(int(box.size()), filled);
  EXPECT_EQ(alarmed(*data), box);

  // Near the lower right corner the box is cut by the cube's edge.
  w->setMousePosition(vp, at(vp, 30, 35));
  EXPECT_EQ(alarmed(*data), expectedBins(*data, *cube, 1, 2, 30, 35, 25));
  // The largest box the dialog allows reads no further than the cube.
  w->setAlarmPlotBoxSize(2147483647, 2147483647);
  w->setMousePosition(vp, at(vp, 30, 35));
  EXPECT_EQ(alarmed(*data), expectedBins(*data, *cube, 1, 2, 30, 35, 1000));
  w->setAlarmPlotBoxSize(25, 25);

  emit vp->mouseLeave();
  EXPECT_TRUE(alarmed(*data).empty());

  w->setAlarmPlotBoxSize(3, 5);
  w->setMousePosition(vp, at(vp, 10, 10));
  std::set<int> small;
  {
    const std::vector<double> xs = readBand(*cube, 1), ys = readBand(*cube, 2);
    for (int l = 10; l < 15; l++) {
      for (int s = 10; s < 13; s++) {
        const size_t k = size_t(l - 1) * 40 + size_t(s - 1);
        small.insert(data->binIndex(xs[k], ys[k]));
      }
    }
  }
  EXPECT_EQ(alarmed(*data), small);
  w->resize(700, 560);
  QCoreApplication::processEvents();
  GuiScreenshot::save(w, "alarmed-bins");

  // Other bands, colour and closed sources highlight nothing.
  vp->viewGray(3);
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_TRUE(alarmed(*data).empty());
  vp->viewGray(2);
  EXPECT_TRUE(w->isYCube(vp));
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_EQ(alarmed(*data), small);
  vp->viewRGB(1, 2, 3);
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_TRUE(alarmed(*data).empty());
  // Alarms must come back before the next switch is tried. Otherwise the empty result after
  // setAlarmingPlot(false) could be left over from the colour display.
  vp->viewGray(1);
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_FALSE(alarmed(*data).empty());
  w->setAlarmingPlot(false);
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_TRUE(alarmed(*data).empty());
  w->setAlarmingPlot(true);
  w->forgetCubes();
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_TRUE(alarmed(*data).empty());
}

TEST_F(ScatterTool, AMouseOutsideTheAreaClearsTheAlarms) {
  MdiCubeViewport *vp = open("area", 30, 30, 2);
  tool->activate(true);
  ScatterPlotWindow *w = new ScatterPlotWindow("Scatter Plot", vp->cube(), 1, 64, vp->cube(), 2,
                                               64, QwtInterval(5, 20), QwtInterval(5, 20),
                                               workspace);
  w->setMousePosition(vp, at(vp, 10, 10));
  EXPECT_FALSE(alarmed(*w->scatterPlotData()).empty());
  w->setMousePosition(vp, at(vp, 4.4, 10));
  EXPECT_TRUE(alarmed(*w->scatterPlotData()).empty());
  w->setMousePosition(vp, at(vp, 4.6, 10));
  EXPECT_FALSE(alarmed(*w->scatterPlotData()).empty());
  w->setMousePosition(vp, at(vp, 10, 20.6));
  EXPECT_TRUE(alarmed(*w->scatterPlotData()).empty());
  delete w;
}

TEST_F(ScatterTool, ThePlotMouseHasTheViewportsDrawThePixelsOfItsRangeInRed) {
  MdiCubeViewport *vp = open("paint", 40, 40, 2);
  tool->activate(true);
  ASSERT_TRUE(QTest::qWaitFor([vp]() { return loaded(vp); }, 20000));
  ScatterPlotWindow *w = create();
  ASSERT_NE(w, nullptr);
  w->resize(700, 560);
  QCoreApplication::processEvents();
  w->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  // The box is centred on the pointer, so it covers about 35 to 45 in x and 115 to 145 in y. The
  // pointer falls on a whole canvas pixel, which is why the exact limits are read from
  // alarmRange() below.
  w->setAlarmViewportDnBoxSize(10.0, 30.0);
  // The pointer over the DN pair (40, 130).
  QwtPlot *plot = w->plot();
  const QPoint pointer(int(plot->transform(QwtPlot::xBottom, 40.0)),
                       int(plot->transform(QwtPlot::yLeft, 130.0)));
  QMouseEvent move(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(plot->canvas(), &move);
  const QList<double> range = w->alarmRange();
  // A special value here would mean that the canvas move set no range, and the pixel comparison
  // would have nothing to test.
  ASSERT_FALSE(IsSpecial(range[0]));

  QImage picture(vp->viewport()->size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter painter(&picture);
    tool->paintViewport(vp, &painter);
  }
  const std::vector<double> xs = readBand(*vp->cube(), 1), ys = readBand(*vp->cube(), 2);
  int wrong = 0, red = 0;
  for (int y = 0; y < picture.height(); y++) {
    for (int x = 0; x < picture.width(); x++) {
      double sample, line;
      vp->viewportToCube(x, y, sample, line);
      const int s = int(std::floor(sample + 0.5)), l = int(std::floor(line + 0.5));
      bool want = false;
      // The cube spans 0.5 to 40.5 in both directions. At exactly 40.5 the rounding gives 41, so
      // the extra tests on s and l keep the index inside the band.
      if (sample >= 0.5 && line >= 0.5 && sample <= 40.5 && line <= 40.5 && s <= 40 && l <= 40) {
        const size_t k = size_t(l - 1) * 40 + size_t(s - 1);
        want = xs[k] >= range[0] && xs[k] <= range[1] && ys[k] >= range[2] && ys[k] <= range[3];
      }
      const bool shown = picture.pixel(x, y) == qRgb(255, 0, 0);
      if (shown) red++;
      if (shown != want) wrong++;
    }
  }
  // Without a red pixel, the comparison could pass on an empty picture.
  EXPECT_GT(red, 0);
  EXPECT_EQ(wrong, 0);
  vp->viewport()->repaint();
  GuiScreenshot::save(vp->parentWidget()->parentWidget(), "viewport-alarm");

  // A viewport of another band, and a leave of the canvas, draw nothing.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot->canvas(), &leave);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    tool->paintViewport(vp, &painter);
  }
  int after = 0;
  for (int y = 0; y < picture.height(); y++) {
    for (int x = 0; x < picture.width(); x++) after += picture.pixel(x, y) == qRgb(255, 0, 0);
  }
  EXPECT_EQ(after, 0);
}

TEST_F(ScatterTool, ClosingTheSourceViewportStopsAlarming) {
  MdiCubeViewport *vp = open("closing", 20, 20, 2);
  MdiCubeViewport *other = open("again", 20, 20, 2);
  // "again" was opened last, so the first viewport is made active and its cube is then chosen in
  // the dialog by index.
  workspace->mdiArea()->setActiveSubWindow(
      qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget()));
  tool->activate(true);
  tool->showNewScatterPlotConfig();
  combo(0)->setCurrentIndex(0);
  spin(2)->setValue(2);
  button("Create")->click();
  ASSERT_EQ(tool->windows().size(), 1);
  ScatterPlotWindow *w = tool->windows()[0];
  EXPECT_TRUE(w->isXCube(vp));
  closeViewport(vp);
  // The other viewport shows a cube with equal size and values, yet it must not stand in for the
  // closed source.
  EXPECT_FALSE(w->isXCube(other));
  w->setMousePosition(other, at(other, 5, 5));
  EXPECT_TRUE(alarmed(*w->scatterPlotData()).empty());
  // The window stays, and goes when closed.
  EXPECT_EQ(tool->windows().size(), 1);
  w->close();
  // close() leaves the deletion pending. Delivering it removes the window from the tool's list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tool->windows().isEmpty());
}
