// The footprint scene showing the DNs of one 160 x 120 map-projected cube in an
// 800 x 600 view: a repaint of the view at 8x and at 64x beside the same
// repaint at fit (1x), the plain fit-view paint (goal: within 2 times at every
// zoom), and a scroll of 40 pixels at 64x beside it. The DNs are worked out
// for the repainted view pixels only, so the cost follows the viewport, not
// the zoomed footprint. Medians of TAVI_BENCH_RUNS runs (default 5).

#include <cmath>
#include <cstdio>
#include <vector>

#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include "BenchTiming.h"
#include "Cube.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "MosaicBenchSupport.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "OffscreenBenchApplication.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  const int Samples = 160;
  const int Lines = 120;
  //! Degrees per cube pixel; the cube's upper left corner lies at 10 east, 26 north.
  const double Resolution = 0.1;
  const double MetresPerDegree = 3396190.0 * M_PI / 180.0;

  //! The cube, map-projected onto a sphere, with its square footprint stored.
  QString projectedCube(const QString &path) {
    Bench::writtenCube(path, Samples, Lines, 1,
                       [](int s, int l, int) { return double((s * 7 + l * 13) % 251); });
    PvlGroup mapping = Bench::marsMapping("Equirectangular", 0, 3396190.0);
    mapping += PvlKeyword("PixelResolution", QString::number(Resolution * MetresPerDegree, 'g', 17));
    mapping += PvlKeyword("Scale", QString::number(1 / Resolution, 'g', 17));
    mapping += PvlKeyword("UpperLeftCornerX", QString::number(10 * MetresPerDegree, 'g', 17));
    mapping += PvlKeyword("UpperLeftCornerY", QString::number(26 * MetresPerDegree, 'g', 17));
    {
      Cube cube;
      cube.open(path, "rw");
      cube.putGroup(mapping);
    }
    Testing::storeFootprint(path, "MULTIPOLYGON (((10 14, 26 14, 26 26, 10 26, 10 14)))");
    return path;
  }

  //! One repaint of the whole viewport, as the view's paint event does it.
  double repaint(MosaicGraphicsView *view) {
    QImage picture(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    return Bench::timeIt([&] { view->viewport()->render(&picture); });
  }

  //! The view zoomed by that factor from fit, centred on the footprint, and shown so.
  void zoomTo(MosaicSceneWidget &scene, double zoom) {
    scene.refit();
    scene.getView()->scale(zoom, zoom);
    scene.getView()->centerOn(18 * MetresPerDegree, -20 * MetresPerDegree);
    // The repaint the zoom asked for, so that no figure counts it.
    QCoreApplication::processEvents();
  }
}

int main(int argc, char **argv) {
  Bench::OffscreenBenchApplication application(argc, argv, TAVI_PLUGIN_BUILD_DIR);
  QTemporaryDir folder;
  Image image(projectedCube(folder.filePath("dns.cub")));
  ImageDisplayProperties *properties = image.displayProperties();
  properties->setShowFill(false);
  properties->setShowDNs(true);

  MosaicSceneWidget scene(nullptr, true, false, nullptr);
  scene.resize(800, 600);
  scene.show();
  scene.addImages(ImageList(QList<Image *>{&image}));
  MosaicGraphicsView *view = scene.getView();
  // The first paint makes the stretch and the ground map; no figure counts it.
  zoomTo(scene, 1);
  repaint(view);

  const double zooms[] = {1, 8, 64};
  const int runs = Bench::runsPerFigure(5);
  std::vector<std::vector<double>> times(3);
  std::vector<double> scrolls;
  for (int run = 0; run < runs; run++) {
    for (int i = 0; i < 3; i++) {
      zoomTo(scene, zooms[i]);
      times[size_t(i)].push_back(repaint(view));
    }
    // A scroll repaints the strip it brings in.
    QScrollBar *bar = view->horizontalScrollBar();
    scrolls.push_back(Bench::timeIt([&] {
      bar->setValue(bar->value() + 40);
      QCoreApplication::processEvents();
    }));
  }

  const double fit = Bench::median(times[0]);
  std::printf("footprint scene DNs of a %d x %d cube in an 800 x 600 view, load %.1f:\n", Samples,
              Lines, Bench::loadAverage());
  std::printf("  repaint at fit (1x) %.1f ms: the plain fit-view paint, the baseline\n", fit);
  for (int i = 1; i < 3; i++) {
    const double zoomed = Bench::median(times[size_t(i)]);
    std::printf("  repaint at %.0fx %.1f ms; at fit %.1f ms; ratio %.2f (goal <= 2)\n", zooms[i],
                zoomed, fit, zoomed / fit);
  }
  const double scroll = Bench::median(scrolls);
  std::printf("  scroll by 40 pixels at 64x %.1f ms; at fit %.1f ms; ratio %.2f\n", scroll, fit,
              scroll / fit);
  return 0;
}
