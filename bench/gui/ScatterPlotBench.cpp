// The scatter plot's bins, offscreen.
//
// Bins: ScatterPlotData of the two bands of a 3163 x 3162 x 2 Real cube
// (10^7 pixels a band) at 512 x 512 bins, beside the plain path: one
// line-by-line Cube::read of each band, every pixel pair mapped with
// Stretch::Map and counted in a plain loop, the band extremes given. Goal:
// within 2 times. Both sets of counts are compared bin for bin; a
// difference is printed and fails the run.
//
// Peer: numpy on the same two bands, in a Python process of its own: the
// tiles of both bands read from the cube file (np.fromfile) and put in
// place, the special pixels masked, the extremes taken and every pair
// binned with np.bincount; timed inside Python (its start and import
// outside the clock), best of the runs. Goal: the tool within 3 times.
// The tool's bins are also compared with numpy's, bin for bin (printed).
//
// Rendering: the spectrogram of those bins rendered into an 800 x 800
// canvas (one value() per canvas pixel), beside 640,000 value() calls in a
// plain loop. A figure, no goal.
//
// TAVI_BENCH_DIR names the folder of the cube (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 5). Medians.

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <qwt_plot_spectrogram.h>
#include <qwt_scale_map.h>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "Pvl.h"
#include "PvlObject.h"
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

  const char *const NumpyBins = R"(
import sys, time
import numpy as np
path, start, samples, lines, tileSamples, tileLines, bins, runs = sys.argv[1:9]
start, samples, lines = int(start), int(samples), int(lines)
tileSamples, tileLines, bins, runs = int(tileSamples), int(tileLines), int(bins), int(runs)
validMinimum = np.array([0xFF7FFFFA], dtype='<u4').view('<f4')[0]
across = -(-samples // tileSamples)
down = -(-lines // tileLines)
def band(raw, b):
    tiles = raw[b].reshape(down, across, tileLines, tileSamples)
    return tiles.transpose(0, 2, 1, 3).reshape(down * tileLines, across * tileSamples)[:lines, :samples]
def binned():
    count = 2 * down * across * tileLines * tileSamples
    raw = np.fromfile(path, dtype='<f4', count=count, offset=start - 1).reshape(2, -1)
    x, y = band(raw, 0), band(raw, 1)
    valid = (x >= validMinimum) & (y >= validMinimum)
    xv, yv = x[x >= validMinimum], y[y >= validMinimum]
    xMin, xMax, yMin, yMax = float(xv.min()), float(xv.max()), float(yv.min()), float(yv.max())
    xs = x[valid].astype(np.float64)
    ys = y[valid].astype(np.float64)
    i = np.floor((xs - xMax) * (bins - 1) / (xMax - xMin) + (bins - 1) + 0.5).astype(np.int64)
    j = np.floor((ys - yMax) * (bins - 1) / (yMax - yMin) + (bins - 1) + 0.5).astype(np.int64)
    inside = (i >= 0) & (i < bins) & (j >= 0) & (j < bins)
    return np.bincount(j[inside] * bins + i[inside], minlength=bins * bins)
best = float('inf')
for run in range(runs):
    t0 = time.perf_counter()
    counts = binned()
    best = min(best, time.perf_counter() - t0)
sys.stdout.write('%.6f\n' % (best * 1000.0))
sys.stdout.write(' '.join(map(str, counts.tolist())) + '\n')
)";

  struct NumpyRun {
    double milliseconds = -1.0;
    std::vector<int> counts;
  };

  //! numpy's bins of the cube's two bands, its best time in milliseconds.
  NumpyRun numpyBins(Cube &cube, int runs) {
    const PvlObject &core = cube.label()->findObject("TaviCube").findObject("Core");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", NumpyBins, cube.fileName(), core["StartByte"][0],
                  QString::number(cube.sampleCount()), QString::number(cube.lineCount()),
                  core["TileSamples"][0], core["TileLines"][0], QString::number(Bins),
                  QString::number(runs)});
    NumpyRun run;
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
      std::fprintf(stderr, "numpy failed: %s\n", python.readAllStandardError().constData());
      return run;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    run.milliseconds = lines.value(0).toDouble();
    for (const QByteArray &count : lines.value(1).split(' ')) run.counts.push_back(count.toInt());
    return run;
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

  const NumpyRun numpy = numpyBins(cube, runs);
  int differNumpy = 0;
  for (int i = 0; i < made.numberOfBins(); i++) {
    differNumpy += size_t(i) >= numpy.counts.size() || made.binCount(i) != numpy.counts[size_t(i)];
  }
  std::printf("%-38s tool %9.2f ms   numpy %8.2f ms   ratio %5.2f   (goal <= 3.0)   bins %s\n",
              "beside numpy (best of runs)", *std::min_element(tool.begin(), tool.end()),
              numpy.milliseconds, *std::min_element(tool.begin(), tool.end()) / numpy.milliseconds,
              differNumpy == 0 ? "equal" : QByteArray::number(differNumpy).append(" differ").constData());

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
