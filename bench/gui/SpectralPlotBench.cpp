// The spectral plot tool's statistics of a polygon of about 10^6 pixels (a
// diamond) on a 10-band Real cube, beside the plain path: the same pixels
// read once per band, one brick per line of the polygon's box, their values
// added in the same order. Figures: the tool's whole pass (pixel set and
// reads), its pixel set alone, and the plain reads. The statistics of the
// two are compared band by band; a difference is printed and fails the run.
// Medians of TAVI_BENCH_RUNS runs (default 3).

#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "SpectralStatistics.h"
#include "Statistics.h"

using namespace Tavi;

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  const int runs = Bench::runsPerFigure(3);
  const int size = 1420;
  const int bands = 10;
  QTemporaryDir folder;
  const QString path = folder.filePath("spectrum.cub");
  Bench::writtenCube(path, size, size, bands, [](int sample, int line, int band) {
    return std::sin(0.01 * sample) * 100.0 + line * 0.5 + band;
  });
  Cube cube;
  cube.open(path);

  const double c = size / 2.0 + 0.5;
  const double r = size / 2.0 - 1.0;
  const QList<QPointF> diamond = {QPointF(c, c - r), QPointF(c + r, c), QPointF(c, c + r),
                                  QPointF(c - r, c)};
  const QVector<QPoint> pixels = SpectralStatistics::polygonPixels(diamond);

  std::vector<double> tool, pixelSet, plain;
  QVector<Statistics> ours, theirs;
  for (int run = 0; run < runs; run++) {
    QVector<double> x;
    ours.clear();
    tool.push_back(Bench::timeIt([&] {
      SpectralStatistics::gather(cube, SpectralStatistics::Polygon, diamond, PlotCurve::Band, x,
                                 ours);
    }));
    pixelSet.push_back(Bench::timeIt([&] { SpectralStatistics::polygonPixels(diamond); }));

    theirs.clear();
    plain.push_back(Bench::timeIt([&] {
      const int first = pixels.first().y();
      const int last = pixels.last().y();
      Brick row(cube, size, 1, 1, false);
      for (int band = 1; band <= bands; band++) {
        Statistics stats;
        int p = 0;
        for (int line = first; line <= last; line++) {
          row.SetBasePosition(1, line, band);
          cube.read(row);
          for (; p < pixels.size() && pixels[p].y() == line; p++) {
            stats.AddData(row[pixels[p].x() - 1]);
          }
        }
        theirs.append(stats);
      }
    }));
  }

  bool same = ours.size() == theirs.size();
  for (int b = 0; same && b < ours.size(); b++) {
    same = ours[b].TotalPixels() == theirs[b].TotalPixels() &&
           ours[b].Average() == theirs[b].Average() &&
           ours[b].StandardDeviation() == theirs[b].StandardDeviation() &&
           ours[b].Minimum() == theirs[b].Minimum() && ours[b].Maximum() == theirs[b].Maximum();
  }
  std::printf("spectral polygon, %d pixels x %d bands: tool %.1f ms (pixel set %.1f ms); "
              "reading those pixels once per band: %.1f ms; ratio %.2f; statistics %s; "
              "load %.1f\n",
              int(pixels.size()), bands, Bench::median(tool), Bench::median(pixelSet),
              Bench::median(plain), Bench::median(tool) / Bench::median(plain),
              same ? "equal" : "DIFFER", Bench::loadAverage());
  return same ? 0 : 1;
}
