/*
 * Hovers a real pointer over a scatter plot and then over a cube viewport, and checks that each
 * one highlights the matching places in the other. The one case loads two cubes into a main
 * window, builds the plot through the tool's dialog and then makes the two pointer moves. Loading
 * and pointer events take effect asynchronously, so the case waits for each effect to appear
 * before it goes on. Without an X display it skips itself.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include "../viewer/ViewerTesting.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MdiCubeViewport.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotData.h"
#include "ScatterPlotTool.h"
#include "ScatterPlotWindow.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Real pointer moves over the plot and a viewport: these cases run on the
// display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

TEST(ScatterPlotOnX, ThePointerOverThePlotAndAViewportAlarmsBothWays) {
  if (!onXDisplay()) {
    GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
  }
  QCoreApplication::setApplicationName("xvfbscatter");
  // Done before the tool exists, so that settings stored by an earlier run cannot influence this
  // plot.
  QFile::remove(ScatterPlotWindow::settingsFilePath("Scatter Plot"));
  TemporaryFolder folder;
  const QString first = writeCube(folder.filePath("first.cub"), 120, 100, 1, Real,
                                  [](int s, int l, int) { return s + l; });
  const QString second = writeCube(folder.filePath("second.cub"), 120, 100, 1, Real,
                                   [](int s, int l, int) { return 2.0 * s - l + (s * l) % 7; });

  ViewportMainWindow window("viewer");
  ToolList list;
  ScatterPlotTool *tool = new ScatterPlotTool(&window);
  list.append(tool);
  tool->addTo(&window);
  window.resize(760, 520);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.workspace()->addCubeViewport(first);
  window.workspace()->addCubeViewport(second);
  window.workspace()->mdiArea()->tileSubWindows();
  QVector<MdiCubeViewport *> viewports = *window.workspace()->cubeViewportList();
  ASSERT_EQ(viewports.size(), 2);
  // The viewports load their pixels in the background, and the alarm check below counts drawn
  // pixels, so each buffer gets up to 20 seconds to finish.
  for (MdiCubeViewport *viewport : viewports) {
    ASSERT_TRUE(QTest::qWaitFor([viewport] { return !viewport->grayBuffer()->working(); },
                                20000));
  }
  window.workspace()->mdiArea()->setActiveSubWindow(
      window.workspace()->mdiArea()->subWindowList().first());
  tool->padAction()->trigger();
  ScatterPlotConfigDialog *dialog = tool->configDialog();
  ASSERT_NE(dialog, nullptr);
  // The boxes are found by their position among the dialog's children, so inserting or reordering
  // one there shifts these indices.
  QComboBox *yCube = dialog->findChildren<QComboBox *>()[1];
  yCube->setCurrentIndex(yCube->findText("second"));
  // Coarse bins, so that the highlighted ones show.
  dialog->findChildren<QSpinBox *>()[1]->setValue(48);
  dialog->findChildren<QSpinBox *>()[3]->setValue(48);
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
    if (button->text() == "Create") button->click();
  }
  ASSERT_EQ(tool->windows().size(), 1);
  ScatterPlotWindow *plot = tool->windows()[0];
  // Placed to the right of the main window, so that the plot does not cover the viewport the
  // pointer visits later.
  plot->move(window.frameGeometry().right() + 10, 0);
  plot->resize(640, 520);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));

  // A DN range wide enough to show as a blob around sample 20, line 20.
  plot->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  plot->setAlarmViewportDnBoxSize(12.0, 24.0);
  QWidget *canvas = plot->plot()->canvas();
  const QPoint over(int(plot->plot()->transform(QwtPlot::xBottom, 40.0)),
                    int(plot->plot()->transform(QwtPlot::yLeft, 21.0)));
  QTest::mouseMove(canvas, over);
  ASSERT_TRUE(QTest::qWaitFor([plot] { return !IsSpecial(plot->alarmRange()[0]); }, 5000));
  QApplication::processEvents();
  const QImage viewer = GuiScreenshot::save(&window, "viewer-alarmed-from-plot");
  int red = 0;
  for (int y = 0; y < viewer.height(); y++) {
    for (int x = 0; x < viewer.width(); x++) red += viewer.pixel(x, y) == qRgb(255, 0, 0);
  }
  EXPECT_GT(red, 100);

  MdiCubeViewport *source = viewports[0];
  int x = 0, y = 0;
  source->cubeToViewport(40, 30, x, y);
  QTest::mouseMove(source->viewport(), QPoint(x, y));
  ASSERT_TRUE(QTest::qWaitFor(
      [plot] {
        const ScatterPlotData *data = plot->scatterPlotData();
        for (int i = 0; i < data->numberOfBins(); i++) {
          if (data->isAlarmed(i)) return true;
        }
        return false;
      },
      5000));
  QApplication::processEvents();
  GuiScreenshot::save(plot, "plot-alarmed-from-viewport");
  // Moving off the canvas must also have cleared the plot's own range, which the first move had
  // set to real values.
  EXPECT_TRUE(IsSpecial(plot->alarmRange()[0]));
  delete plot;
}
