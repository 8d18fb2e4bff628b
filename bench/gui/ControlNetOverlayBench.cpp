// The control network overlay on 10^5 points with a priori positions: the
// first build of the point marks beside a plain loop that reads each point's
// a priori ground, projects it with SetUniversalGround and makes one
// QGraphicsRectItem in a shown scene, both timed until their scene has taken
// the items in (goal within 3 times; the loop into a free parent item is
// printed too); the rebuild after a projection change, from the cache, beside
// the same loop (goal within 1.5 times); and a
// redraw at fit into a 1600 x 1200 image beside a scene of plain rect items
// of the same size (goal within 3 times). Medians of TAVI_BENCH_RUNS runs
// (default 3).

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "ControlPoint.h"
#include "ControlPointGraphicsItem.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"

using namespace Tavi;

namespace {
  const int Points = 100000;

  PvlGroup mapping(double centerLongitude) {
    PvlGroup group("Mapping");
    const QList<QPair<QString, QString>> keywords = {
        {"ProjectionName", "Equirectangular"}, {"TargetName", "Mars"},
        {"EquatorialRadius", "3396190.0"},     {"PolarRadius", "3396190.0"},
        {"LatitudeType", "Planetocentric"},    {"LongitudeDirection", "PositiveEast"},
        {"LongitudeDomain", "360"},            {"MinimumLatitude", "-90"},
        {"MaximumLatitude", "90"},             {"MinimumLongitude", "0"},
        {"MaximumLongitude", "360"},           {"CenterLatitude", "0"},
        {"CenterLongitude", QString::number(centerLongitude)}};
    for (const auto &keyword : keywords) group += PvlKeyword(keyword.first, keyword.second);
    return group;
  }

  //! Points on a 500 x 200 lattice over 60 south to 60 north, each with one measure.
  void fill(ControlNet &net) {
    const Distance radius(3396190.0, Distance::Meters);
    for (int i = 0; i < Points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber("Nowhere");
      measure->SetCoordinate(1, 1);
      point->Add(measure);
      const double longitude = 0.36 + 0.72 * (i % 500);
      const double latitude = -60.0 + 0.6 * (i / 500) + 0.3;
      point->SetAprioriSurfacePoint(SurfacePoint(Latitude(latitude, Angle::Degrees),
                                                 Longitude(longitude, Angle::Degrees), radius));
      net.AddPoint(point);
    }
  }

  //! The plain loop: a priori ground, projection, one rectangle item of the crosshair's size.
  void plainMarks(ControlNet &net, Projection &projection, QGraphicsItem *parent, double size) {
    const QPen pen(Qt::blue, 0);
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const SurfacePoint ground = net.GetPoint(i)->GetAprioriSurfacePoint();
      if (!projection.SetUniversalGround(ground.GetLatitude().degrees(), ground.GetLongitude().degrees())) {
        continue;
      }
      const QPointF at(projection.XCoord(), -projection.YCoord());
      QGraphicsRectItem *mark =
          new QGraphicsRectItem(QRectF(at.x() - size / 2, at.y() - size / 2, size, size), parent);
      mark->setPen(pen);
    }
  }

  double render(QGraphicsView *view) {
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return Bench::timeIt([&] {
      QPainter painter(&image);
      view->render(&painter);
    });
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-plugins-XXXXXX");
  Bench::useSourceTreeRootWithPlugins(root, TAVI_PLUGIN_BUILD_DIR);
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QApplication application(argc, argv);

  const int runs = Bench::runsPerFigure(3);
  ControlNet net;
  fill(net);
  // A scene with its own bars, so that its progress bar is placed as in a program's window.
  MosaicSceneWidget scene(nullptr, true, true, nullptr);
  scene.resize(1600, 1200);
  scene.show();
  QCoreApplication::processEvents();  // shown and painted before anything is timed
  scene.setProjection(mapping(180));
  MosaicGraphicsView *view = scene.getView();
  const QRectF world(-180 * 59274.7, -61 * 59274.7, 360 * 59274.7, 122 * 59274.7);
  view->fitInView(world, Qt::KeepAspectRatio);
  const double crossSize = 12.0 / view->transform().m11();

  std::printf("control network overlay, %d a priori points, load %.1f:\n", Points, Bench::loadAverage());
  std::vector<double> first, cached, plain, bare, redraw, plainRedraw;
  int marks = 0, plainCount = 0;
  for (int run = 0; run < runs; run++) {
    std::unique_ptr<ControlNetGraphicsItem> item;
    first.push_back(Bench::timeIt([&] { item = std::make_unique<ControlNetGraphicsItem>(&net, &scene); }));
    marks = item->childItems().count();
    // The scene's centre moves; the rebuild that follows projects the cached ground only.
    // It is timed alone, without the scene's own work for the new projection.
    scene.blockSignals(true);
    scene.setProjection(mapping(90));
    scene.blockSignals(false);
    cached.push_back(Bench::timeIt([&] { emit scene.projectionChanged(scene.getProjection()); }));
    scene.setProjection(mapping(180));
    view->fitInView(world, Qt::KeepAspectRatio);
    render(view);  // the marks take the new scale's rectangles
    redraw.push_back(render(view));
    item.reset();

    // The plain loop twice: into a free parent item, and into a parent shown in a scene of its
    // own, timed until that scene has taken the new items in (as the overlay's build is).
    auto bareParent = std::make_unique<QGraphicsRectItem>();
    bare.push_back(Bench::timeIt([&] { plainMarks(net, *scene.getProjection(), bareParent.get(), crossSize); }));
    bareParent.reset();
    QGraphicsScene plainScene;
    QGraphicsRectItem *parent = new QGraphicsRectItem;
    plainScene.addItem(parent);
    QGraphicsView plainView(&plainScene);
    plainView.resize(1600, 1200);
    plainView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plainView.show();
    QCoreApplication::processEvents();
    plainView.fitInView(world, Qt::KeepAspectRatio);
    plain.push_back(Bench::timeIt([&] {
      plainMarks(net, *scene.getProjection(), parent, crossSize);
      QCoreApplication::sendPostedEvents(&plainScene, QEvent::MetaCall);
    }));
    plainCount = parent->childItems().count();
    render(&plainView);
    plainRedraw.push_back(render(&plainView));
  }
  if (marks != Points || plainCount != Points) {
    std::printf("the overlays hold %d and %d marks\n", marks, plainCount);
    return 1;
  }
  const double plainMade = Bench::median(plain);
  std::printf("  plain loop into a shown scene %.1f ms (into a free parent item %.1f ms)\n", plainMade,
              Bench::median(bare));
  std::printf("  first build %.1f ms; ratio %.2f (goal <= 3)\n", Bench::median(first),
              Bench::median(first) / plainMade);
  std::printf("  rebuild after a projection change %.1f ms; ratio %.2f (goal <= 1.5)\n", Bench::median(cached),
              Bench::median(cached) / plainMade);
  std::printf("  redraw at fit into 1600 x 1200 %.1f ms; plain rect items %.1f ms; ratio %.2f (goal <= 3)\n",
              Bench::median(redraw), Bench::median(plainRedraw), Bench::median(redraw) / Bench::median(plainRedraw));
  return 0;
}
