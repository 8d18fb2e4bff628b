// The scatter plot's bins, offscreen.
//
// Bins: ScatterPlotData of the two bands of a 3163 x 3162 x 2 Real cube
// (10^7 pixels a band) at 512 x 512 bins, beside the plain path: one
// line-by-line Cube::read of each band, every pixel pair mapped with
// Stretch::Map and counted in a plain loop, the band extremes given. Goal:
// within 2 times. Both sets of counts are compared bin for bin; a
// difference is printed and fails the run.
//
// Rendering: the spectrogram of those bins rendered into an 800 x 800
// canvas (one value() per canvas pixel), beside 640,000 value() calls in a
// plain loop. A figure, no goal.
//
// TAVI_BENCH_DIR names the folder of the cube (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 5). Medians.

#include <cmath>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <qwt_plot_spectrogram.h>
#include <qwt_scale_map.h>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"
#include "Stretch.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::timeIt;

namespace {
  constexpr int Samples = 3163;
  constexpr int Lines = 3162;
  constexpr int Bins = 512;

  QString makeCube(const QString &folder) {
    const QString path = folder + QString("/scatter-bench-%1x%2x2.cub").arg(Samples).arg(Lines);
    return Bench::writtenCube(path, Samples, Lines, 2, [](int s, int l, int band) {
      const double x = double((s * 3 + l * 7) % 10007) * 0.5;
      return band == 1 ? x : x * 0.8 + double((s * l) % 997);
    });
  }

  //! The spectrogram's own rendering, as a plot asks it for a canvas.
  class RenderedSpectrogram : public QwtPlotSpectrogram {
    public:
      QImage render(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &area,
                    const QSize &size) const {
        return renderImage(xMap, yMap, area, size);
      }
  };

  //! One read of each band per line, each pair mapped and counted by hand.
  std::vector<int> plainBins(Cube &cube, double xMin, double xMax, double yMin, double yMax) {
    Stretch xMap, yMap;
    xMap.AddPair(xMin, 0.0);
    xMap.AddPair(xMax, Bins - 1);
    yMap.AddPair(yMin, 0.0);
    yMap.AddPair(yMax, Bins - 1);
    std::vector<int> counts(size_t(Bins) * Bins, 0);
    Brick x(cube, cube.sampleCount(), 1, 1), y(cube, cube.sampleCount(), 1, 1);
    for (int line = 1; line <= cube.lineCount(); line++) {
      x.SetBasePosition(1, line, 1);
      cube.read(x);
      y.SetBasePosition(1, line, 2);
      cube.read(y);
      for (int k = 0; k < x.size(); k++) {
        if (IsSpecial(x[k]) || IsSpecial(y[k])) continue;
        const double i = std::floor(xMap.Map(x[k]) + 0.5), j = std::floor(yMap.Map(y[k]) + 0.5);
        if (i >= 0 && i < Bins && j >= 0 && j < Bins) counts[size_t(j) * Bins + size_t(i)]++;
      }
    }
    return counts;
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

  Cube cube;
  cube.open(makeCube(folder), "r");
  const QwtInterval samples(1, Samples), lines(1, Lines);
  ScatterPlotData made(&cube, 1, Bins, &cube, 2, Bins, samples, lines);
  std::vector<double> tool, plain;
  std::vector<int> counts;
  for (int run = 0; run < runs; run++) {
    tool.push_back(timeIt([&] {
      ScatterPlotData data(&cube, 1, Bins, &cube, 2, Bins, samples, lines);
      (void)data;
    }));
    plain.push_back(timeIt([&] {
      counts = plainBins(cube, made.xCubeMin(), made.xCubeMax(), made.yCubeMin(),
                         made.yCubeMax());
    }));
  }
  int differ = 0;
  for (int i = 0; i < made.numberOfBins(); i++) differ += made.binCount(i) != counts[size_t(i)];
  std::printf("%-38s tool %9.2f ms   plain %9.2f ms   ratio %5.2f   (goal <= 2.0)   bins %s\n",
              "bins of two 10^7-pixel bands, 512^2", median(tool), median(plain),
              median(tool) / median(plain), differ == 0 ? "equal" : "DIFFER");

  RenderedSpectrogram spectrogram;
  spectrogram.setData(made.copy());
  ScatterPlotData *raster = static_cast<ScatterPlotData *>(spectrogram.data());
  raster->setInterval(Qt::XAxis, made.interval(Qt::XAxis));
  raster->setInterval(Qt::YAxis, made.interval(Qt::YAxis));
  raster->setInterval(Qt::ZAxis, made.interval(Qt::ZAxis));
  raster->alarm(made.xCubeMin(), made.yCubeMin());
  QwtScaleMap xMap, yMap;
  xMap.setPaintInterval(0, 800);
  xMap.setScaleInterval(made.xCubeMin(), made.xCubeMax());
  yMap.setPaintInterval(800, 0);
  yMap.setScaleInterval(made.yCubeMin(), made.yCubeMax());
  const QRectF area(made.xCubeMin(), made.yCubeMin(), made.xCubeMax() - made.xCubeMin(),
                    made.yCubeMax() - made.yCubeMin());
  std::vector<double> render, lookUps;
  for (int run = 0; run < runs; run++) {
    render.push_back(timeIt([&] {
      const QImage image = spectrogram.render(xMap, yMap, area, QSize(800, 800));
      (void)image;
    }));
    lookUps.push_back(timeIt([&] {
      volatile double sink = 0.0;
      for (int py = 0; py < 800; py++) {
        const double y = yMap.invTransform(py + 0.5);
        for (int px = 0; px < 800; px++) sink = sink + raster->value(xMap.invTransform(px + 0.5), y);
      }
    }));
  }
  std::printf("%-38s render %7.2f ms   640,000 value() %7.2f ms\n",
              "spectrogram into 800 x 800", median(render), median(lookUps));
  std::printf("load average after: %.1f\n", loadAverage());
  return differ == 0 ? 0 : 1;
}
