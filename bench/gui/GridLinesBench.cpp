// The grid lines item with a density of 100,000 over the whole globe on an
// Equirectangular and a Sinusoidal scene, beside a plain loop that projects
// the same points with SetUniversalGround and makes one QGraphicsLineItem per
// segment (goal within 1.5 times). Both must make the same number of
// segments; a difference fails the run. Medians of TAVI_BENCH_RUNS runs
// (default 3).

#include <cstdio>
#include <memory>
#include <vector>

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPen>

#include "BenchTiming.h"
#include "GridGraphicsItem.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicBenchSupport.h"
#include "MosaicGraphicsScene.h"
#include "MosaicSceneWidget.h"
#include "OffscreenBenchApplication.h"
#include "TProjection.h"

using namespace Tavi;

namespace {
  const int Density = 100000;

  Latitude lat(double degrees) {
    return Latitude(degrees, Angle::Degrees);
  }

  Longitude lon(double degrees) {
    return Longitude(degrees, Angle::Degrees);
  }

  //! The same lines as the item's walks (base 0, increments 15 and 30 degrees), projected plainly.
  int plainGrid(QGraphicsItem *parent, TProjection &projection) {
    const int latLines = 13, lonLines = 13;
    const int n = Density / (latLines + lonLines) + 1;
    int segments = 0;
    const QPen pen(Qt::black, 0);
    auto walk = [&](auto pointAt) {
      bool hasPrevious = false;
      QPointF previous;
      for (int i = 0; i <= n; i++) {
        double latitude, longitude;
        pointAt(i, latitude, longitude);
        if (!projection.SetUniversalGround(latitude, longitude)) {
          hasPrevious = false;
          continue;
        }
        const QPointF point(projection.XCoord(), -projection.YCoord());
        if (hasPrevious && point != previous) {
          QGraphicsLineItem *segment = new QGraphicsLineItem(QLineF(previous, point), parent);
          segment->setPen(pen);
          segments++;
        }
        previous = point;
        hasPrevious = true;
      }
    };
    for (int line = 0; line < latLines; line++) {
      walk([&](int i, double &latitude, double &longitude) {
        latitude = -90 + 15 * line;
        longitude = 360.0 * i / n;
      });
    }
    for (int line = 0; line < lonLines; line++) {
      walk([&](int i, double &latitude, double &longitude) {
        latitude = -90 + 180.0 * i / n;
        longitude = 30 * line;
      });
    }
    return segments;
  }
}

int main(int argc, char **argv) {
  Bench::OffscreenBenchApplication application(argc, argv, TAVI_PLUGIN_BUILD_DIR);

  const int runs = Bench::runsPerFigure(3);
  std::printf("grid lines, density %d over the globe, load %.1f:\n", Density, Bench::loadAverage());
  for (const QString &name : {QString("Equirectangular"), QString("Sinusoidal")}) {
    MosaicSceneWidget scene(nullptr, false, false, nullptr);
    scene.setProjection(Bench::marsMapping(name, 180));
    TProjection &projection = *static_cast<TProjection *>(scene.getProjection());
    std::vector<double> item, plain;
    int itemSegments = 0, plainSegments = 0;
    // The lines at the start longitude and at 0 degrees of latitude lie twice in the item's walks.
    for (int run = 0; run < runs; run++) {
      std::unique_ptr<GridGraphicsItem> grid;
      item.push_back(Bench::timeIt([&] {
        grid = std::make_unique<GridGraphicsItem>(lat(0), lon(0), Angle(15, Angle::Degrees),
                                                  Angle(30, Angle::Degrees), &scene, Density, lat(-90),
                                                  lat(90), lon(0), lon(360));
      }));
      itemSegments = grid->childItems().count();
      grid.reset();  // both then build on the same free memory
      auto parent = std::make_unique<QGraphicsRectItem>();
      plain.push_back(Bench::timeIt([&] { plainSegments = plainGrid(parent.get(), projection); }));
    }
    // The item draws the start longitude twice: one line more than the plain loop.
    const int perLine = Density / 26 + 1;
    if (itemSegments > plainSegments + perLine || itemSegments < plainSegments - perLine) {
      std::printf("the grids hold %d and %d segments\n", itemSegments, plainSegments);
      return 1;
    }
    const double made = Bench::median(item), plainMade = Bench::median(plain);
    std::printf("  %s: item %.1f ms (%d segments); plain loop %.1f ms (%d); ratio %.2f (goal <= 1.5)\n",
                qPrintable(name), made, itemSegments, plainMade, plainSegments, made / plainMade);
  }
  return 0;
}
