// The match tool's crosses, offscreen: a network of 10^4 points with a
// measure on each of two displayed 1000 x 1000 cubes, painted on both
// viewports by MatchTool::paintViewport (the fresh serial-number list of
// every paint included), beside a plain loop that draws the same crosses with
// the same pen through QPainter into the same images. Goal: within 2 times.
//
// TAVI_BENCH_DIR names the folder of the cubes (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 9). Medians.

#include <cstdio>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "MatchTool.h"
#include "MdiCubeViewport.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::timeIt;

namespace {
  constexpr int Size = 1000;
  constexpr int Points = 10000;
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  QDir(root.path()).mkpath("lib");
  QFile::copy(TAVI_AUTOREG_REGISTRY, root.filePath("lib/AutoReg.plugin"));
  QFile::link(TAVI_LIBRARY_FILE, root.filePath("lib/libtavi.so"));
  QApplication application(argc, argv);
  const QString folder = qEnvironmentVariable("TAVI_BENCH_DIR", QDir::tempPath());
  const int runs = Bench::runsPerFigure(9);
  std::printf("load average before: %.1f\n", loadAverage());
  const QString left = Bench::rampCube(folder, "matchleft", Size, Size);
  const QString right = Bench::rampCube(folder, "matchright", Size, Size);

  ViewportMainWindow window("viewer");
  window.resize(1000, 800);
  MatchTool *tool = new MatchTool(&window);
  ToolList list;
  list.append(tool);
  tool->addTo(&window);
  window.show();
  window.workspace()->addCubeViewport(left);
  window.workspace()->addCubeViewport(right);
  QCoreApplication::processEvents();
  QVector<MdiCubeViewport *> viewports = *window.workspace()->cubeViewportList();
  for (MdiCubeViewport *vp : viewports) {
    vp->parentWidget()->parentWidget()->resize(480, 480);
  }
  QCoreApplication::processEvents();
  for (MdiCubeViewport *vp : viewports) vp->setScale(vp->fitScale(), Size / 2.0, Size / 2.0);
  tool->activate(true);

  // Without a label serial number each cube goes by its file name.
  const QString serials[] = {QFileInfo(left).fileName(), QFileInfo(right).fileName()};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> position(1.0, Size);
  std::vector<double> samples[2], lines[2];
  for (int i = 0; i < Points; i++) {
    ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
    for (int side = 0; side < 2; side++) {
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serials[side]);
      const double s = position(random), l = position(random);
      measure->SetCoordinate(s, l);
      samples[side].push_back(s);
      lines[side].push_back(l);
      point->Add(measure);
    }
    tool->controlNet()->AddPoint(point);
  }

  std::vector<QImage> images;
  for (MdiCubeViewport *vp : viewports) {
    images.emplace_back(vp->viewport()->size(), QImage::Format_RGB32);
  }
  std::printf("%d points, viewports %d x %d at scale %.3f\n", Points, images[0].width(),
              images[0].height(), viewports[0]->scale());

  std::vector<double> toolTimes, plainTimes;
  for (int run = 0; run < runs; run++) {
    toolTimes.push_back(timeIt([&] {
      for (int side = 0; side < 2; side++) {
        QPainter painter(&images[side]);
        tool->paintViewport(viewports[side], &painter);
      }
    }));
    plainTimes.push_back(timeIt([&] {
      const QPen green(QColor(0, 255, 0), 1);
      for (int side = 0; side < 2; side++) {
        QPainter painter(&images[side]);
        painter.setPen(green);
        for (int i = 0; i < Points; i++) {
          int x = 0, y = 0;
          viewports[side]->cubeToViewport(samples[side][i], lines[side][i], x, y);
          painter.drawLine(x - 5, y, x + 5, y);
          painter.drawLine(x, y - 5, x, y + 5);
        }
      }
    }));
  }
  const double toolTime = median(toolTimes), plainTime = median(plainTimes);
  std::printf("%-36s %9.2f ms   %-28s %9.2f ms   ratio %5.2f   (goal <= 2.0)\n",
              "match tool crosses, two viewports", toolTime, "plain QPainter loop", plainTime,
              toolTime / plainTime);
  std::printf("load average after: %.1f\n", loadAverage());
  // The viewports end with their data thread's reads done.
  QElapsedTimer clock;
  clock.start();
  auto loading = [&] {
    for (MdiCubeViewport *vp : viewports) {
      if (vp->grayBuffer() && vp->grayBuffer()->working()) return true;
    }
    return false;
  };
  while (loading() && clock.elapsed() < 20000) QCoreApplication::processEvents();
  return 0;
}
