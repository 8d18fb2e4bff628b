// The footprint scene with 10,000 footprints of 50 to 200 vertices each:
// addImages beside projecting the same vertices in a plain loop into plain
// QGraphicsPolygonItems of a QGraphicsScene (goal within 2 times); a full
// redraw at fit into a 1600 x 1200 image beside rendering that plain scene
// (goal within 4 times); and reprojectItems into a second projection beside
// the plain loop in that projection (goal within 2 times). Both scenes must
// hold the 10,000 footprints; a difference fails the run. Medians of
// TAVI_BENCH_RUNS runs (default 3).

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QTemporaryDir>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/MultiPolygon.h>

#include "BenchTiming.h"
#include "Image.h"
#include "ImageList.h"
#include "MosaicBenchSupport.h"
#include "MosaicGraphicsScene.h"
#include "MosaicSceneWidget.h"
#include "OffscreenBenchApplication.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"

using namespace Tavi;

namespace {
  // Fills the 100 x 100 grid of footprintText exactly. Its rows climb 1.6 degrees per 100 images,
  // so a count above 10,600 would put vertices past 90 north.
  const int ImageCount = 10000;

  //! A ring of vertices around a point of a 100 x 100 grid of 2-degree cells.
  QByteArray footprintText(int i) {
    // Runs from 50 at i = 0 to 200 at i = 150, then starts again at 50.
    const int vertices = 50 + i % 151;
    // Centres run from 10 to 346.6 east and from -80 to 78.4 north. With half-widths of 1.5 and
    // 0.7 degrees, neighbours 3.4 and 1.6 degrees apart never overlap, and no ring crosses the
    // 0/360 meridian.
    const double centerLon = 10 + 3.4 * (i % 100);
    const double centerLat = -80 + 1.6 * (i / 100);
    QByteArray wkt = "MULTIPOLYGON (((";
    for (int v = 0; v <= vertices; v++) {
      // The modulo makes the last pair repeat the first digit for digit, as a WKT ring must close:
      // 50 vertices give 51 pairs.
      const double angle = 2 * M_PI * (v % vertices) / vertices;
      wkt += QByteArray::number(centerLon + 1.5 * std::cos(angle), 'g', 12) + " " +
             QByteArray::number(centerLat + 0.7 * std::sin(angle), 'g', 12);
      wkt += v < vertices ? ", " : ")))";
    }
    return wkt;
  }

  std::vector<std::unique_ptr<Image>> makeImages(const QString &folder) {
    std::vector<std::unique_ptr<Image>> images;
    for (int i = 0; i < ImageCount; i++) {
      const QString path = folder + QString("/f%1.cub").arg(i);
      Bench::footprintedCube(path, 4, 4, footprintText(i));
      images.push_back(std::make_unique<Image>(path));
      // Closed at once, so that 10,000 cubes are not held open together.
      images.back()->closeCube();
    }
    return images;
  }

  //! The plain loop: every vertex projected into a plain polygon item.
  void plainScene(QGraphicsScene &scene, Projection &projection, const ImageList &images) {
    // Deletes the items of an earlier call, so the loop into the second projection also pays for
    // removing the first one's items.
    scene.clear();
    for (Image *image : images) {
      const geos::geom::MultiPolygon *footprint = image->footprint();
      for (size_t p = 0; p < footprint->getNumGeometries(); p++) {
        std::unique_ptr<geos::geom::CoordinateSequence> coordinates =
            footprint->getGeometryN(p)->getCoordinates();
        QPolygonF polygon;
        for (size_t c = 0; c < coordinates->getSize(); c++) {
          const geos::geom::Coordinate &vertex = coordinates->getAt(c);
          // The WKT pairs are longitude then latitude, so y is the latitude that SetGround takes
          // first. A vertex that cannot be projected is left out of its polygon.
          if (projection.SetGround(vertex.y, vertex.x)) {
            // Scene y grows downwards, projection y upwards.
            polygon << QPointF(projection.XCoord(), -projection.YCoord());
          }
        }
        // One item per polygon; each footprint here has a single polygon, so the item count equals
        // the image count that main checks. Pen width 0 keeps the outline one pixel wide at any
        // scale.
        QGraphicsPolygonItem *item = scene.addPolygon(polygon, QPen(Qt::black, 0), QBrush(QColor(200, 40, 40, 60)));
        item->setFlag(QGraphicsItem::ItemIsSelectable);
      }
    }
  }

  // Fits the source rectangle into 1600 x 1200 with its aspect ratio kept, so each scene is drawn
  // whole.
  double render(QGraphicsScene *scene, const QRectF &source) {
    return Bench::timedRedraw(
        [&](QPainter &painter) { scene->render(&painter, QRectF(0, 0, 1600, 1200), source); });
  }
}

int main(int argc, char **argv) {
  Bench::OffscreenBenchApplication application(argc, argv, TAVI_PLUGIN_BUILD_DIR);

  QTemporaryDir folder;
  // Owns the images; the list below holds bare pointers, so this must outlive every scene that
  // shows them.
  std::vector<std::unique_ptr<Image>> owned = makeImages(folder.path());
  ImageList images;
  for (const auto &image : owned) images.append(image.get());

  // The plain loop's projections use the same mappings as the scene, centred on 180 and then 90,
  // and are made before any timing.
  Pvl firstLabel, secondLabel;
  firstLabel.addGroup(Bench::marsMapping("Equirectangular", 180));
  secondLabel.addGroup(Bench::marsMapping("Equirectangular", 90));
  std::unique_ptr<Projection> first = ProjectionFactory::Create(firstLabel);
  std::unique_ptr<Projection> second = ProjectionFactory::Create(secondLabel);

  const int runs = Bench::runsPerFigure(3);
  std::vector<double> adding, plainAdding, redraw, plainRedraw, reprojecting, plainReprojecting;
  for (int run = 0; run < runs; run++) {
    // A new scene for each run, so addImages starts from an empty one every time.
    MosaicSceneWidget scene(nullptr, true, false, nullptr);
    scene.resize(1600, 1200);
    // Set before the images are added, so that the timed call projects into the same mapping as
    // the plain loop.
    scene.setProjection(Bench::marsMapping("Equirectangular", 180));
    adding.push_back(Bench::timeIt([&] { scene.addImages(images); }));

    QGraphicsScene plain;
    plainAdding.push_back(Bench::timeIt([&] { plainScene(plain, *first, images); }));
    if (scene.images().count() != ImageCount || plain.items().count() != ImageCount) {
      std::printf("the scenes hold %d and %d footprints instead of %d\n", scene.images().count(),
                  plain.items().count(), ImageCount);
      return 1;
    }

    // Taken before the reprojection below, while both scenes still hold the first projection's
    // coordinates.
    const QRectF bounds = scene.cubesBoundingRect();
    redraw.push_back(render(scene.getScene(), bounds));
    plainRedraw.push_back(render(&plain, plain.itemsBoundingRect()));

    reprojecting.push_back(
        Bench::timeIt([&] { scene.setProjection(Bench::marsMapping("Equirectangular", 90)); }));
    plainReprojecting.push_back(Bench::timeIt([&] { plainScene(plain, *second, images); }));
  }

  // Medians keep a single slow run out of the ratios: of 90, 100 and 400 ms, 100 counts.
  const double add = Bench::median(adding), plainAdd = Bench::median(plainAdding);
  const double draw = Bench::median(redraw), plainDraw = Bench::median(plainRedraw);
  const double again = Bench::median(reprojecting), plainAgain = Bench::median(plainReprojecting);
  std::printf("footprint scene, %d footprints of 50 to 200 vertices, load %.1f:\n", ImageCount,
              Bench::loadAverage());
  std::printf("  addImages %.1f ms; plain loop %.1f ms; ratio %.2f (goal <= 2)\n", add, plainAdd,
              add / plainAdd);
  std::printf("  redraw at fit into 1600 x 1200 %.1f ms; plain scene %.1f ms; ratio %.2f (goal <= 4)\n",
              draw, plainDraw, draw / plainDraw);
  std::printf("  reprojectItems %.1f ms; plain loop %.1f ms; ratio %.2f (goal <= 2)\n", again,
              plainAgain, again / plainAgain);
  return 0;
}
