/*
 * Tests the scatter plot window without a workspace: its look, alarm settings, alarm dialog and
 * best fit line. The fixture writes cubes to a temporary folder, keeps them open and builds
 * windows that plot band 1 against band 2. Mouse events go straight to the plot canvas, and the
 * tests read back the value range that the window derives from them. Settings pass from one window
 * to the next through a file written at destruction, so the fixture removes that file before each
 * test.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include <qwt_scale_map.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

#include <qwt_color_map.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include "../viewer/ViewerTesting.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "IString.h"
#include "MenuTesting.h"
#include "MultivariateStatistics.h"
#include "PlotWindowBestFitDialog.h"
#include "ScatterPlotAlarmConfigDialog.h"
#include "ScatterPlotData.h"
#include "ScatterPlotWindow.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Finds an entry of the Options menu by its exact text. Some entries change their text when
  // triggered, so tests look them up again instead of keeping the action. A missing entry records
  // a failure and gives nullptr.
  QAction *option(QMainWindow &window, const QString &text) {
    for (QAction *entry : menu(window, "&Options")->actions()) {
      if (entry->text() == text) return entry;
    }
    ADD_FAILURE() << "no option " << text.toStdString();
    return nullptr;
  }

  class ScatterWindow : public ::testing::Test {
    protected:
      ScatterWindow() : parent(new QWidget) {
        // Without this, the default settings checked below could be those of a window from an
        // earlier test.
        QFile::remove(ScatterPlotWindow::settingsFilePath("Scatter Plot"));
      }

      // The fixture owns the cube and the caller gets a plain pointer. It stays valid when the
      // vector grows, because the vector moves the unique_ptr and not the cube.
      Cube *cube(const QString &name, int samples, int lines, int bands,
                 const CubeValues &values) {
        const QString path = writeCube(folder.filePath(name + ".cub"), samples, lines, bands,
                                       Real, values);
        cubes.emplace_back(new Cube);
        cubes.back()->open(path, "r");
        return cubes.back().get();
      }

      //! Band 1 against band 2 of the cube, over the whole cube.
      std::unique_ptr<ScatterPlotWindow> window(Cube *c, int bins = 64) {
        // The window has two possible owners, the returned pointer and its Qt parent. The pointer
        // is local to a test and goes first, which also removes the window from the parent's
        // children. The constructor throws if a band is constant.
        std::unique_ptr<ScatterPlotWindow> made(new ScatterPlotWindow(
            "Scatter Plot", c, 1, bins, c, 2, bins, QwtInterval(1, c->sampleCount()),
            QwtInterval(1, c->lineCount()), parent.get()));
        made->resize(700, 560);
        return made;
      }

      //! A canvas move of the mouse with no button held.
      static void moveOnCanvas(ScatterPlotWindow &w, QPoint at) {
        // sendEvent() delivers the move before it returns, so the alarm range can be read straight
        // away. The position is in canvas pixels, not window pixels.
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.plot()->canvas(), &move);
      }

      // Members are destroyed in reverse order: the parent widget, then the open cubes, then the
      // folder holding their files.
      TemporaryFolder folder;
      std::vector<std::unique_ptr<Cube>> cubes;
      std::unique_ptr<QWidget> parent;
  };

  double ramp(int sample, int line, int) {
    return sample + 3.0 * line;
  }
}

TEST_F(ScatterWindow, ShowsTheCountsInColourWithMenusToolBarAndAxisTitles) {
  Cube *c = cube("diagonal", 60, 60, 2, ramp);
  std::unique_ptr<ScatterPlotWindow> w = window(c);
  EXPECT_EQ(w->windowTitle(), "Scatter Plot");
  EXPECT_EQ(texts(menu(*w, "&File")->actions()),
            QStringList({"&Save Plot As", "&Print Plot", "&Close"}));
  const QStringList options = texts(menu(*w, "&Options")->actions());
  ASSERT_GE(options.size(), 3);
  // Compares the last three entries, so that entries placed ahead of them do not matter.
  EXPECT_EQ(options.mid(options.size() - 3),
            QStringList({"Gray", "Show Contour Lines", "Change Alarming"}));
  EXPECT_TRUE(options.contains("Create Best Fit Line"));
  EXPECT_EQ(w->toolBar()->actions().size(), 7);
  EXPECT_EQ(w->plot()->axisTitle(QwtPlot::xBottom).text(), "diagonal Band 1 Pixel Value");
  EXPECT_EQ(w->plot()->axisTitle(QwtPlot::yLeft).text(), "diagonal Band 2 Pixel Value");
  EXPECT_EQ(w->plot()->axisTitle(QwtPlot::yRight).text(), "Counts");
  EXPECT_TRUE(w->plot()->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
  EXPECT_EQ(w->plotBackgroundColor(), QColor(Qt::darkCyan));
  EXPECT_FALSE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ContourMode));
  EXPECT_EQ(w->spectrogram()->title().text(), "Scatter Plot Counts");
  const ScatterPlotData *data = w->scatterPlotData();
  ASSERT_NE(data, nullptr);
  // The axes must end exactly at the data's extremes, without being rounded out to even tick
  // values.
  EXPECT_EQ(w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), data->xCubeMin());
  EXPECT_EQ(w->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), data->yCubeMax());
  EXPECT_EQ(w->plot()->axisScaleDiv(QwtPlot::yRight).upperBound(), double(data->maxCount()));
  const QList<double> levels = w->spectrogram()->contourLevels();
  ASSERT_EQ(levels.size(), 6);
  EXPECT_EQ(levels[0], 0.0);
  // The sixth level lies at five sixths of the highest count, so a maximum of 60 would put it at
  // 50 and leave the maximum itself without a contour.
  EXPECT_DOUBLE_EQ(levels[5], 5.0 * data->maxCount() / 6.0);
  w->show();
  QCoreApplication::processEvents();
  // The window may be made narrower than its first size, down to what the plot can draw.
  EXPECT_LT(w->minimumSizeHint().width(), 700);
  EXPECT_LE(w->minimumWidth(), w->minimumSizeHint().width());
  const QSize first = w->size();
  w->resize(640, first.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(640, w->width());
  // Fewer ticks on the narrower axis, apart by more than their slanted labels' height.
  w->plot()->replot();
  const QList<double> ticks =
      w->plot()->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
  const QwtScaleMap map = w->plot()->canvasMap(QwtPlot::xBottom);
  const int height = QFontMetrics(w->plot()->axisWidget(QwtPlot::xBottom)->font()).height();
  // With fewer than two ticks the loop below would compare nothing and pass.
  ASSERT_GE(ticks.size(), 2);
  for (int i = 0; i + 1 < ticks.size(); i++) {
    // The distance is taken in screen pixels, the unit of the font height, and not in pixel
    // values.
    EXPECT_GE(map.transform(ticks[i + 1]) - map.transform(ticks[i]), height) << ticks[i];
  }
  GuiScreenshot::save(w.get(), "narrow");
  w->resize(first);
  QCoreApplication::processEvents();
  const QImage shot = GuiScreenshot::save(w.get(), "colour");
  // The canvas shows the diagonal in colour and the empty bins in the background colour.
  const QImage canvas = w->plot()->canvas()->grab().toImage();
  EXPECT_EQ(QColor(canvas.pixel(canvas.width() - 10, 10)), QColor(Qt::darkCyan));

  option(*w, "Show Contour Lines")->trigger();
  EXPECT_TRUE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ContourMode));
  EXPECT_EQ(w->spectrogram()->defaultContourPen().color(), QColor(Qt::red));
  EXPECT_NE(option(*w, "Hide Contour Lines"), nullptr);
  GuiScreenshot::save(w.get(), "contours");

  // Going gray changes three things together: the menu text, the background and the contour pen,
  // which turns white to show on black.
  option(*w, "Gray")->trigger();
  EXPECT_NE(option(*w, "Colorize"), nullptr);
  EXPECT_EQ(w->plotBackgroundColor(), QColor(Qt::black));
  EXPECT_EQ(w->spectrogram()->defaultContourPen().color(), QColor(Qt::white));
  QCoreApplication::processEvents();
  GuiScreenshot::save(w.get(), "gray");
  const QImage grayCanvas = w->plot()->canvas()->grab().toImage();
  EXPECT_EQ(QColor(grayCanvas.pixel(grayCanvas.width() - 10, 10)), QColor(Qt::black));
}

TEST_F(ScatterWindow, APlotWithoutCountsHasNoContoursAndAColourBarToOne) {
  // Wherever one band is valid the other is Null: extremes, but no pair.
  Cube *c = cube("apart", 8, 8, 2, [](int s, int, int b) {
    // Band 1 is valid at even samples and band 2 at odd ones. At sample 2 the pair is (2, Null)
    // and at sample 3 (Null, 3). Band 1 therefore spans 2 to 8 and band 2 spans 1 to 7, which is
    // enough for axes, but nothing is counted.
    return (s % 2 == 0) == (b == 1) ? double(s) : Null;
  });
  std::unique_ptr<ScatterPlotWindow> w = window(c, 16);
  EXPECT_EQ(w->scatterPlotData()->maxCount(), 0);
  EXPECT_TRUE(w->spectrogram()->contourLevels().isEmpty());
  const QwtInterval bar = w->plot()->axisWidget(QwtPlot::yRight)->colorBarInterval();
  EXPECT_EQ(bar.minValue(), 0.0);
  // With a highest count of 0 the bar would have no extent, so it runs from 0 to 1 instead.
  EXPECT_EQ(bar.maxValue(), 1.0);
  EXPECT_EQ(w->plot()->axisScaleDiv(QwtPlot::yRight).upperBound(), 1.0);
  w->show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(w.get(), "empty");
}

TEST_F(ScatterWindow, ACanvasMoveSetsTheRangeAroundThePointer) {
  Cube *c = cube("range", 20, 20, 2, ramp);
  std::unique_ptr<ScatterPlotWindow> w = window(c);
  // Showing the window lays out the canvas, which gives the pixel to value conversions their final
  // scale.
  w->show();
  QCoreApplication::processEvents();
  QwtPlot *plot = w->plot();
  moveOnCanvas(*w, QPoint(100, 50));
  // The default box is 5 by 5 screen pixels, so it reaches 2 pixels to either side: 98 to 102
  // across and 48 to 52 down. Values grow upwards while pixels count downwards, so pixel 52 gives
  // the lower y limit and comes first.
  EXPECT_EQ(w->alarmRange(),
            QList<double>({plot->invTransform(QwtPlot::xBottom, 98),
                           plot->invTransform(QwtPlot::xBottom, 102),
                           plot->invTransform(QwtPlot::yLeft, 52),
                           plot->invTransform(QwtPlot::yLeft, 48)}));
  EXPECT_LT(w->alarmRange()[2], w->alarmRange()[3]);

  w->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  // In cube units the sizes are full widths in pixel values: 4.0 gives 2.0 to either side in x,
  // and 2.0 gives 1.0 in y.
  w->setAlarmViewportDnBoxSize(4.0, 2.0);
  moveOnCanvas(*w, QPoint(100, 50));
  const double x = plot->invTransform(QwtPlot::xBottom, 100);
  const double y = plot->invTransform(QwtPlot::yLeft, 50);
  EXPECT_EQ(w->alarmRange(), QList<double>({x - 2.0, x + 2.0, y - 1.0, y + 1.0}));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot->canvas(), &leave);
  EXPECT_EQ(w->alarmRange(), QList<double>({Null, Null, Null, Null}));
  // The range is already Null after the leave, so the next move shows that nothing is set while
  // viewport alarming is off.
  w->setAlarmingViewport(false);
  moveOnCanvas(*w, QPoint(100, 50));
  EXPECT_EQ(w->alarmRange(), QList<double>({Null, Null, Null, Null}));
}

TEST_F(ScatterWindow, AlarmSettingsAreWrittenAtDestructionAndReadByTheNextWindow) {
  Cube *c = cube("settings", 10, 10, 2, ramp);
  {
    // The inner block matters: the window writes its settings when it is destroyed at the closing
    // brace, before the next window is created.
    std::unique_ptr<ScatterPlotWindow> w = window(c);
    EXPECT_TRUE(w->alarmingPlot());
    EXPECT_TRUE(w->alarmingViewport());
    EXPECT_EQ(w->alarmPlotBoxSize(), QSize(25, 25));
    EXPECT_EQ(w->alarmViewportUnits(), ScatterPlotWindow::ScreenUnits);
    EXPECT_EQ(w->alarmViewportScreenBoxSize(), QSize(5, 5));
    EXPECT_EQ(w->alarmViewportDnBoxSize(), qMakePair(1.0, 1.0));
    w->setAlarmingPlot(false);
    // Width and height differ in the stored sizes, so that swapping them on writing or reading
    // would show. Viewport alarming is left alone to check that an unchanged setting survives too.
    w->setAlarmPlotBoxSize(7, 9);
    w->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
    w->setAlarmViewportScreenBoxSize(3, 11);
    // Both numbers are exact in binary, so they can be compared for equality after passing through
    // the text file.
    w->setAlarmViewportDnBoxSize(0.25, 12.5);
  }
  // The file is named after the window title, so windows with the same title share their settings.
  const QString path = FileName("$HOME/.Tavi/cubescope/Scatter Plot.config").expanded();
  EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  std::unique_ptr<ScatterPlotWindow> next = window(c);
  EXPECT_FALSE(next->alarmingPlot());
  EXPECT_TRUE(next->alarmingViewport());
  EXPECT_EQ(next->alarmPlotBoxSize(), QSize(7, 9));
  EXPECT_EQ(next->alarmViewportUnits(), ScatterPlotWindow::CubeUnits);
  EXPECT_EQ(next->alarmViewportScreenBoxSize(), QSize(3, 11));
  EXPECT_EQ(next->alarmViewportDnBoxSize(), qMakePair(0.25, 12.5));
}

TEST_F(ScatterWindow, AConstantBandMakesNoWindow) {
  Cube *c = cube("constant", 6, 6, 2, [](int s, int, int b) { return b == 2 ? 7.0 : s; });
  try {
    window(c);
    // Reached if the constructor does not throw, which must count as a failure.
    ADD_FAILURE() << "a window for a constant band";
  }
  catch (IException &e) {
    EXPECT_NE(std::string(e.what()).find("Input pairs must be in ascending order"),
              std::string::npos);
  }
}

TEST_F(ScatterWindow, TheAlarmDialogAllowsOddSizesAndAcceptableDnBoxesOnly) {
  Cube *c = cube("dialog", 10, 10, 2, ramp);
  std::unique_ptr<ScatterPlotWindow> w = window(c);
  ScatterPlotAlarmConfigDialog dialog(w.get());
  EXPECT_EQ(dialog.windowTitle(), "Configure Alarming - Scatter Plot");
  // The controls are told apart by their order among the dialog's children: samples, lines, then
  // width and height of the screen box. The size checks below stop the test if that set changes.
  QList<QSpinBox *> spins = dialog.findChildren<QSpinBox *>();
  QList<QCheckBox *> checks = dialog.findChildren<QCheckBox *>();
  // A spin box contains a line edit of its own. Searching direct children keeps those out and
  // leaves the two fields for the DN box.
  QList<QLineEdit *> edits = dialog.findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
  QComboBox *units = dialog.findChild<QComboBox *>();
  ASSERT_EQ(spins.size(), 4);
  ASSERT_EQ(checks.size(), 2);
  ASSERT_EQ(edits.size(), 2);
  QSpinBox *samples = spins[0], *lines = spins[1], *width = spins[2];
  QPushButton *ok = nullptr, *apply = nullptr;
  for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
    if (b->text() == "&Ok") ok = b;
    if (b->text() == "&Apply") apply = b;
  }
  ASSERT_TRUE(ok && apply);
  EXPECT_EQ(units->itemText(0), "Distance from mouse");
  EXPECT_EQ(units->itemText(1), "DN range around mouse");
  EXPECT_EQ(units->currentText(), "Distance from mouse");
  EXPECT_EQ(samples->value(), 25);
  EXPECT_EQ(edits[0]->text(), "1.0");
  EXPECT_EQ(samples->singleStep(), 2);
  EXPECT_EQ(samples->maximum(), 2147483647);

  // One change to the dialog, the state that Ok and Apply must have afterwards, and a text for the
  // failure message.
  struct Step {
    std::function<void()> change;
    bool enabled;
    const char *what;
  };
  // The steps build on each other and their order matters. Lines stays at the even 10, which
  // blocks Ok until plot alarming is switched off. The even width 4 blocks it until DN units are
  // chosen, and the empty DN text until viewport alarming is off. An unacceptable value thus
  // counts only while its setting is in use.
  const Step steps[] = {
      {[] {}, true, "defaults"},
      {[&] { samples->setValue(24); }, false, "even samples"},
      {[&] { samples->setValue(23); }, true, "odd samples"},
      {[&] { lines->setValue(10); }, false, "even lines"},
      {[&] { checks[0]->setChecked(false); }, true, "plot alarming off"},
      {[&] { width->setValue(4); }, false, "even width"},
      {[&] { units->setCurrentIndex(1); }, true, "DN units"},
      {[&] { edits[1]->setText(""); }, false, "empty DN text"},
      {[&] { checks[1]->setChecked(false); }, true, "viewport alarming off"},
  };
  for (const Step &step : steps) {
    step.change();
    EXPECT_EQ(ok->isEnabled(), step.enabled) << step.what;
    EXPECT_EQ(apply->isEnabled(), step.enabled) << step.what;
  }
  EXPECT_FALSE(samples->isEnabled());
  EXPECT_FALSE(units->isEnabled());
  EXPECT_FALSE(edits[0]->isEnabled());
  EXPECT_FALSE(width->isEnabled());

  // DN units are still selected, so switching viewport alarming back on enables the DN fields but
  // not the screen box.
  checks[1]->setChecked(true);
  EXPECT_TRUE(edits[0]->isEnabled());
  EXPECT_FALSE(width->isEnabled());
  edits[0]->setText("2.5");
  edits[1]->setText("3");
  // A disabled spin box can still be set from code. The 7 replaces the 4 and is applied below with
  // the untouched default height of 5.
  width->setValue(7);
  ASSERT_TRUE(apply->isEnabled());
  dialog.show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(&dialog, "alarm-dialog");
  apply->click();
  EXPECT_FALSE(w->alarmingPlot());
  // Apply also passes on values whose controls are disabled, including the even 10 left from the
  // earlier step.
  EXPECT_EQ(w->alarmPlotBoxSize(), QSize(23, 10));
  EXPECT_EQ(w->alarmViewportUnits(), ScatterPlotWindow::CubeUnits);
  EXPECT_EQ(w->alarmViewportDnBoxSize(), qMakePair(2.5, 3.0));
  EXPECT_EQ(w->alarmViewportScreenBoxSize(), QSize(7, 5));
  // Applying rewrites the field in the dialog's own number format, so the typed "3" becomes "3.0".
  EXPECT_EQ(edits[1]->text(), "3.0");

  // A dialog outliving its window applies nothing and does not fail.
  w.reset();
  apply->click();
  ok->click();
}

TEST_F(ScatterWindow, TheBestFitLineWeighsEachBinByItsCount) {
  // Band 2 is twice band 1 plus 0 to 4, so the points scatter slightly above a line of slope 2 and
  // the correlation is not perfect.
  Cube *c = cube("fit", 30, 20, 2, [](int s, int l, int b) {
    return b == 1 ? s + l : 2.0 * (s + l) + ((s * l) % 5);
  });
  std::unique_ptr<ScatterPlotWindow> w = window(c, 32);
  const ScatterPlotData *data = w->scatterPlotData();
  MultivariateStatistics expected;
  for (int i = 0; i < data->numberOfBins(); i++) {
    // A bin with a count of 3 is added three times at its centre. This gives the weighting without
    // relying on a weighted sum, and empty bins add nothing.
    for (int k = 0; k < data->binCount(i); k++) {
      expected.AddData(data->binXY(i).first, data->binXY(i).second, 1);
    }
  }
  double a = 0, b = 0;
  // The first result is the intercept and the second the slope, hence the swapped order in the
  // label checked below.
  expected.LinearRegression(a, b);

  PlotWindowBestFitDialog *dialog = new PlotWindowBestFitDialog(w.get(), w->plot());
  QComboBox *chooser = dialog->findChild<QComboBox *>();
  ASSERT_EQ(chooser->count(), 1);
  EXPECT_EQ(chooser->currentText(), "Scatter Plot Counts");
  QStringList labels;
  for (QLabel *label : dialog->findChildren<QLabel *>()) labels << label->text();
  // The numbers are compared as text with 14 digits, so the dialog has to use the same bin centres
  // and counts.
  EXPECT_TRUE(labels.contains("y = " + toString(b, 14) + "x + " + toString(a, 14)))
      << labels.join(" | ").toStdString();
  EXPECT_TRUE(labels.contains(toString(expected.Correlation(), 14)));
  dialog->show();
  GuiScreenshot::save(dialog, "best-fit");
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
    // Accepting the dialog is what adds the line to the plot as a curve.
    if (button->text() == "&Ok") button->click();
  }
  ASSERT_EQ(w->plotCurves().size(), 1);
  CubePlotCurve *line = w->plotCurves()[0];
  EXPECT_EQ(line->title().text(), "Scatter Plot Counts Best Fit");
  EXPECT_EQ(line->color(), QColor(Qt::red));
  EXPECT_TRUE(line->sourceCube().isEmpty());
  const std::vector<double> xs = data->discreteXValues();
  ASSERT_EQ(line->dataSize(), xs.size());
  // The curve has one point for each x bin, placed on the fitted line. Point 5 has the sixth bin's
  // x and a + b * x as its y.
  EXPECT_EQ(line->sample(5), QPointF(xs[5], a + b * xs[5]));
  w->show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(w.get(), "with-best-fit");
}
