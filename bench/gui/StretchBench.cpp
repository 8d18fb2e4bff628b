// The stretch tool's recipes, offscreen.
//
// Global: StretchTool::stretchBand of an 8192 x 8192 Real band and of a band
// of 10^7 pixels (3163 x 3162), beside the plain path: two line-by-line
// Cube::read passes feeding Statistics and then a 1024-bin Histogram
// directly. It runs on the GUI thread, so the figure is how long the viewer
// waits for a newly shown band. Goal: within 1.3 times.
//
// Regional: StretchTool::stretchBuffer over the visible 1024 x 768 pixels of
// a loaded viewport buffer, beside the same Statistics and Histogram over the
// same values held in memory. Goal: within 1.5 times.
//
// TAVI_BENCH_DIR names the folder of the cubes (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 5). Medians.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "LineManager.h"
#include "Statistics.h"
#include "StretchTool.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::timeIt;

namespace {
  constexpr int Width = 1024;
  constexpr int Height = 768;

  class BenchViewport : public CubeViewport {
    public:
      BenchViewport(Cube *cube, QWidget *parent) : CubeViewport(cube, nullptr, parent) {
      }
      void restretch(ViewportBuffer *) override {
      }
  };

  QString makeCube(const QString &folder, int samples, int lines) {
    return Bench::rampCube(folder, "stretch", samples, lines);
  }

  //! Two passes of Cube::read, line by line, into Statistics and a Histogram.
  void plainGlobal(Cube &cube) {
    Brick brick(cube.sampleCount(), 1, 1, cube.sampleCount(), 1, 1, cube.pixelType());
    Statistics stats;
    for (int line = 1; line <= cube.lineCount(); line++) {
      brick.SetBasePosition(1, line, 1);
      cube.read(brick);
      stats.AddData(brick.DoubleData(), unsigned(brick.size()));
    }
    Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 1024);
    for (int line = 1; line <= cube.lineCount(); line++) {
      brick.SetBasePosition(1, line, 1);
      cube.read(brick);
      hist.AddData(brick.DoubleData(), unsigned(brick.size()));
    }
    volatile double sink = hist.Percent(0.5) + hist.Percent(99.5);
    (void)sink;
  }

  void report(const char *what, double tool, double plain, double goal) {
    std::printf("%-34s tool %9.2f ms   plain %9.2f ms   ratio %5.2f   (goal <= %.1f)\n", what,
                tool, plain, tool / plain, goal);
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

  const struct {
    const char *name;
    int samples, lines;
  } bands[] = {{"global 8192 x 8192 Real band", 8192, 8192},
               {"global 10^7-pixel Real band", 3163, 3162}};
  for (const auto &band : bands) {
    const QString path = makeCube(folder, band.samples, band.lines);
    Cube cube;
    cube.open(path, "r");
    QWidget window;
    BenchViewport *viewport = new BenchViewport(&cube, &window);
    std::vector<double> tool, plain;
    for (int run = 0; run < runs; run++) {
      tool.push_back(timeIt([&] {
        const Stretch stretch = StretchTool::stretchBand(viewport, StretchTool::Gray);
        (void)stretch;
      }));
      plain.push_back(timeIt([&] { plainGlobal(cube); }));
    }
    report(band.name, median(tool), median(plain), 1.3);
  }

  {
    const QString path = makeCube(folder, 3163, 3162);
    Cube cube;
    cube.open(path, "r");
    QWidget window;
    BenchViewport *viewport = new BenchViewport(&cube, &window);
    const int extent = viewport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                      viewport->verticalScrollBar());
    viewport->setGeometry(0, 0, Width + extent, Height + extent);
    window.resize(Width + extent, Height + extent);
    window.show();
    viewport->setScale(1.0, 1500.0, 1500.0);
    while (viewport->grayBuffer()->working()) QCoreApplication::processEvents();
    ViewportBuffer *buffer = viewport->grayBuffer();
    const QRect view(0, 0, viewport->viewport()->width(), viewport->viewport()->height());
    std::vector<double> values;
    const QRect held = buffer->bufferXYRect().intersected(view);
    for (int y = held.top(); y <= held.bottom(); y++) {
      const std::vector<double> &line = buffer->getLine(y - buffer->bufferXYRect().top());
      values.insert(values.end(), line.begin() + (held.left() - buffer->bufferXYRect().left()),
                    line.begin() + (held.right() + 1 - buffer->bufferXYRect().left()));
    }
    std::vector<double> tool, plain;
    for (int run = 0; run < runs * 4; run++) {
      tool.push_back(timeIt([&] {
        const Stretch stretch = StretchTool::stretchBuffer(buffer, view);
        (void)stretch;
      }));
      plain.push_back(timeIt([&] {
        Statistics stats;
        stats.AddData(values.data(), unsigned(values.size()));
        Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 1024);
        hist.AddData(values.data(), unsigned(values.size()));
        volatile double sink = hist.Percent(0.5) + hist.Percent(99.5);
        (void)sink;
      }));
    }
    char what[64];
    std::snprintf(what, sizeof what, "regional %d x %d view", held.width(), held.height());
    report(what, median(tool), median(plain), 1.5);
  }
  std::printf("load average after: %.1f\n", loadAverage());
  return 0;
}
