/*
 * Builds spectral plot windows directly, without the tool, and checks how their four band markers
 * follow a viewport. Each test gives a cube's viewport a gray or colour band selection, passes the
 * viewport to the window's update() and reads back which markers are visible and where. Changing
 * the viewport's bands does not by itself alter what is checked: an update() comes in between. The
 * last test draws the window and examines its pixels.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_series_data.h>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpectralPlotWindow.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class SpectralPlotWindowTest : public ToolWindowTest {
    protected:
      SpectralPlotWindowTest() : ToolWindowTest(QSize(500, 400)) {
        window->show();
      }

      // The centres are written through a separate Cube that is closed before the workspace opens
      // the path, so the viewport finds them in the file. The counter gives each call its own
      // file, and a test can therefore hold two cubes open at once. The viewport last in the
      // workspace's list is taken as the new one.
      MdiCubeViewport *open(const QStringList &centers) {
        const QString path = writeCube(folder.filePath(QString("four%1.cub").arg(++made)), 6, 6, 4);
        if (!centers.isEmpty()) {
          Cube cube;
          cube.open(path, "rw");
          PvlGroup bandBin("BandBin");
          PvlKeyword center("Center");
          for (const QString &c : centers) center.addValue(c, "Micrometers");
          bandBin += center;
          cube.putGroup(bandBin);
          cube.close();
        }
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        QCoreApplication::processEvents();
        return vp;
      }

      static QAction *showMarkers(SpectralPlotWindow &w) {
        for (QAction *menu : w.menuBar()->actions()) {
          // Menu texts are compared as they were set, with the ampersand that marks the keyboard
          // shortcut.
          if (menu->text() != "&Options") continue;
          for (QAction *a : menu->menu()->actions()) {
            if (a->text() == "Show Band Markers") return a;
          }
        }
        return nullptr;
      }

      //! Which of gray, red, green and blue are shown, and where.
      static QString markers(SpectralPlotWindow &w) {
        QStringList shown;
        const char *names[] = {"gray", "red", "green", "blue"};
        QwtPlotMarker *all[] = {w.grayMarker(), w.redMarker(), w.greenMarker(), w.blueMarker()};
        for (int i = 0; i < 4; i++) {
          if (all[i]->isVisible()) shown << QString("%1@%2").arg(names[i]).arg(all[i]->xValue());
        }
        return shown.join(" ");
      }

      int made = 0;
      const QStringList centers = {"0.5", "0.6", "0.7", "0.8"};
  };
}

TEST_F(SpectralPlotWindowTest, MarkersAreVerticalLinesInTheirColoursAndStartShown) {
  SpectralPlotWindow w(PlotCurve::Band, window.get());
  EXPECT_EQ(w.windowTitle(), "Spectral Plot");
  EXPECT_EQ(w.xAxisUnits(), PlotCurve::Band);
  EXPECT_EQ(w.yAxisUnits(), PlotCurve::PixelValue);
  ASSERT_NE(showMarkers(w), nullptr);
  EXPECT_TRUE(showMarkers(w)->isCheckable());
  EXPECT_TRUE(showMarkers(w)->isChecked());
  EXPECT_TRUE(w.bandMarkersVisible());
  const QColor colours[] = {Qt::white, Qt::red, Qt::green, Qt::blue};
  QwtPlotMarker *all[] = {w.grayMarker(), w.redMarker(), w.greenMarker(), w.blueMarker()};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(all[i]->lineStyle(), QwtPlotMarker::VLine);
    EXPECT_EQ(all[i]->linePen().color(), colours[i]);
    EXPECT_EQ(all[i]->linePen().width(), 1);
    EXPECT_EQ(all[i]->plot(), w.plot());
  }
  // No viewport has been given yet, so all four markers are still visible at 0.
  EXPECT_EQ(markers(w), "gray@0 red@0 green@0 blue@0");
}

TEST_F(SpectralPlotWindowTest, MarkersFollowTheViewportsBandsInBothUnits) {
  MdiCubeViewport *vp = open(centers);
  vp->viewGray(3);
  SpectralPlotWindow bands(PlotCurve::Band, window.get());
  SpectralPlotWindow wavelengths(PlotCurve::Wavelength, window.get());
  bands.update(vp);
  wavelengths.update(vp);
  EXPECT_EQ(markers(bands), "gray@3");
  EXPECT_EQ(markers(wavelengths), "gray@0.7");

  vp->viewRGB(4, 3, 2);
  bands.update(nullptr);  // keeps the viewport it has
  wavelengths.update(vp);
  // The update with a null viewport still read the new bands from the remembered one: the gray
  // marker went and the three colour markers appeared.
  EXPECT_EQ(markers(bands), "red@4 green@3 blue@2");
  EXPECT_EQ(markers(wavelengths), "red@0.8 green@0.7 blue@0.6");

  showMarkers(bands)->setChecked(false);
  EXPECT_FALSE(bands.bandMarkersVisible());
  EXPECT_EQ(markers(bands), "");
  // An update moves markers but must not bring them back while the option is off.
  bands.update(vp);
  EXPECT_EQ(markers(bands), "");
  showMarkers(bands)->setChecked(true);
  // Switching the option on shows all four markers at their last positions without asking what the
  // viewport displays, so the gray one reappears at its old band 3. The update that follows hides
  // it again.
  EXPECT_EQ(markers(bands), "gray@3 red@4 green@3 blue@2");
  bands.update(vp);
  EXPECT_EQ(markers(bands), "red@4 green@3 blue@2");
}

TEST_F(SpectralPlotWindowTest, ABandWithoutAWavelengthHidesItsMarker) {
  MdiCubeViewport *vp = open({"0.5", "0.6"});
  // Band 4 has no entry among the two centres, so the blue marker has no x position and must be
  // hidden, while red and green are placed as usual.
  vp->viewRGB(1, 2, 4);
  SpectralPlotWindow w(PlotCurve::Wavelength, window.get());
  EXPECT_NO_THROW(w.update(vp));
  EXPECT_EQ(markers(w), "red@0.5 green@0.6");

  MdiCubeViewport *bare = open({});
  bare->viewGray(2);
  // The same window now changes to a viewport whose cube has no centres at all. The markers placed
  // for the first cube must go, not stay at their old wavelengths.
  EXPECT_NO_THROW(w.update(bare));
  EXPECT_EQ(markers(w), "");
}

TEST_F(SpectralPlotWindowTest, TheWindowShowsItsMarkerLineAndAverageCurve) {
  MdiCubeViewport *vp = open(centers);
  vp->viewGray(2);
  SpectralPlotWindow w(PlotCurve::Band, window.get());
  CubePlotCurve *average = new CubePlotCurve(PlotCurve::Band, PlotCurve::PixelValue);
  average->setTitle("Average");
  average->setPen(QPen(Qt::white, 1));
  average->setColor(Qt::white);
  // The curve takes ownership of the series object, so the test does not delete it.
  average->setData(new QwtPointSeriesData(
      QVector<QPointF>{{1, 1010.0}, {2, 2040.0}, {3, 2500.0}, {4, 4100.0}}));
  w.add(average);
  w.replot();
  w.update(vp);
  w.resize(500, 400);
  w.show();
  QCoreApplication::processEvents();

  const QImage shot = GuiScreenshot::save(&w, "spectral-plot-window");
  QWidget *canvas = w.plot()->canvas();
  const QImage picture = canvas->grab().toImage();
  // The canvas is black; the white marker line runs down it at band 2.
  const int x = qRound(w.plot()->transform(QwtPlot::xBottom, 2.0));
  // Counts rows, not pixels: the inner loop stops at the first white pixel within one column of
  // the marker, so a row adds at most 1.
  int white = 0;
  for (int y = 0; y < picture.height(); y++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (picture.pixelColor(x + dx, y) == QColor(Qt::white)) {
        white++;
        break;
      }
    }
  }
  // The curve is white too, but it crosses this column in just a few rows. Requiring more than
  // nine tenths, over 270 of 300 rows for instance, can be met only by the vertical line.
  EXPECT_GT(white, picture.height() * 9 / 10);
  EXPECT_FALSE(shot.isNull());
}
