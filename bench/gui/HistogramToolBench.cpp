// The histogram tool's refresh on a 10^7-pixel Real band (3163 x 3162),
// offscreen, with the rubber band's figure over the whole band at fit scale.
//
// Rectangle: HistogramTool::refreshPlot beside the plain path over the same
// pixels: the band-range pass of the 65,536-bin histogram of a Real band
// (part of both), then Cube::read of the rectangle's rows into it. Goal:
// within 1.5 times.
//
// Polygon: the refresh for a polygon with the rectangle's four corners, and
// for a five-cornered one over the same box, beside the tool's rectangle.
// Goal: within 3 times.
//
// TAVI_BENCH_DIR names the folder of the cube (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 5). Medians.

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "Histogram.h"
#include "HistogramTool.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "Tool.h"
#include "ToolPad.h"
#include "Workspace.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::timeIt;

namespace {
  constexpr int Samples = 3163;
  constexpr int Lines = 3162;

  void report(const char *what, const char *beside, double tool, double other, double goal) {
    std::printf("%-28s %9.2f ms   %-22s %9.2f ms   ratio %5.2f   (goal <= %.1f)\n", what, tool,
                beside, other, tool / other, goal);
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  QApplication application(argc, argv);
  const QString folder = qEnvironmentVariable("TAVI_BENCH_DIR", QDir::tempPath());
  const int runs = Bench::runsPerFigure(5);
  std::printf("load average before: %.1f\n", loadAverage());
  const QString path = Bench::rampCube(folder, "histogram", Samples, Lines);

  QWidget window;
  window.resize(900, 700);
  Workspace *workspace = new Workspace(false, &window);
  workspace->setGeometry(0, 50, 900, 650);
  QToolBar *active = new QToolBar("active", &window);
  ToolPad *pad = new ToolPad("Tool Pad", &window);
  ToolList list;
  RubberBandTool *band = new RubberBandTool(workspace);
  list.append(band);
  band->addTo(workspace);
  HistogramTool *tool = new HistogramTool(workspace);
  list.append(tool);
  tool->addTo(workspace);
  tool->addToActive(active);
  tool->addTo(pad);
  window.show();

  workspace->addCubeViewport(path);
  MdiCubeViewport *vp = workspace->cubeViewportList()->last();
  vp->parentWidget()->resize(640, 640);
  QCoreApplication::processEvents();
  vp->setScale(vp->fitScale(), (Samples + 1) / 2.0, (Lines + 1) / 2.0);
  QCoreApplication::processEvents();
  tool->activate(true);

  auto at = [&](double sample, double line) {
    int x = 0, y = 0;
    vp->cubeToViewport(sample, line, x, y);
    return QPoint(x, y);
  };
  const QPoint topLeft = at(1, 1), bottomRight = at(Samples, Lines);
  const QPoint topRight(bottomRight.x(), topLeft.y()), bottomLeft(topLeft.x(), bottomRight.y());

  // Rectangle.
  band->enable(RubberBandTool::RectangleMode);
  emit vp->mouseButtonPress(topLeft, Qt::LeftButton);
  emit vp->mouseMove(bottomRight, Qt::NoButton);
  emit vp->mouseButtonRelease(bottomRight, Qt::LeftButton);
  double s0, l0, s1, l1;
  vp->viewportToCube(topLeft.x(), topLeft.y(), s0, l0);
  vp->viewportToCube(bottomRight.x(), bottomRight.y(), s1, l1);
  const QVector<HistogramTool::PixelRun> rows = HistogramTool::rectanglePixels(s0, l0, s1, l1);
  std::printf("rectangle: %d rows of %d samples at scale %.4f\n", rows.size(),
              rows.isEmpty() ? 0 : rows[0].samples, vp->scale());

  Cube cube;
  cube.open(path, "r");
  std::vector<double> tool1, plain;
  for (int run = 0; run < runs; run++) {
    tool1.push_back(timeIt([&] { tool->refreshPlot(); }));
    plain.push_back(timeIt([&] {
      Histogram histogram(cube, 1, nullptr, 1.0, 1.0, Null, Null, 0, false);
      Brick row(cube, rows[0].samples, 1, 1);
      for (const HistogramTool::PixelRun &r : rows) {
        row.SetBasePosition(r.sample, r.line, 1);
        cube.read(row);
        histogram.AddData(row.DoubleData(), unsigned(row.size()));
      }
      volatile double sink = histogram.Median() + histogram.Average();
      (void)sink;
    }));
  }
  const double rectangle = median(tool1);
  report("rectangle refresh", "plain Histogram pass", rectangle, median(plain), 1.5);

  // Polygons over the same box: its four corners, and five corners.
  const QList<QList<QPoint>> polygons = {
      {topLeft, topRight, bottomRight, bottomLeft},
      {topLeft, topRight, bottomRight,
       QPoint((topLeft.x() + bottomRight.x()) / 2, bottomRight.y() - 40),
       bottomLeft},
  };
  const char *names[] = {"four-corner polygon refresh", "five-corner polygon refresh"};
  for (int p = 0; p < polygons.size(); p++) {
    band->enable(RubberBandTool::PolygonMode);
    for (const QPoint &corner : polygons[p]) {
      emit vp->mouseButtonPress(corner, Qt::LeftButton);
      emit vp->mouseButtonRelease(corner, Qt::LeftButton);
    }
    emit vp->mouseDoubleClick(polygons[p].last());
    emit vp->mouseButtonRelease(polygons[p].last(), Qt::LeftButton);
    if (!band->isValid()) {
      std::printf("%s: the figure is not valid\n", names[p]);
      continue;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; run++) times.push_back(timeIt([&] { tool->refreshPlot(); }));
    report(names[p], "rectangle refresh", median(times), rectangle, 3.0);
  }
  std::printf("load average after: %.1f\n", loadAverage());
  return 0;
}
