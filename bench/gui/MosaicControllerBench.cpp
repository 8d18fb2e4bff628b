// Opening 2,000 small footprinted cubes through the mosaic controller (the
// reader's batches handed to the file list and both scenes) beside a plain
// loop that makes the same images one after another and gives them to a
// second pair of scenes and file list in one batch. Goal: within 1.5 times
// the plain loop. Both must end with the same images in the same order in
// both scenes and the file list; a difference fails the run. Medians of
// TAVI_BENCH_RUNS runs (default 3).

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Blob.h"
#include "Cube.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "MosaicController.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  // Each run sends the same file names down two paths and reduces each result to an Outcome, four
  // lists of file names that can be compared after the widgets are gone. The controller's path is
  // asynchronous and needs an event loop to finish, while the plain path does its work in direct
  // calls on the calling thread. Both set the same projection before their clock starts, so
  // neither figure includes it. The cubes are written once, ahead of all runs, and main compares
  // the two outcomes after each pair.
  const int ImageCount = 2000;

  //! The footprint blob of a bench cube: a small square's WKT text.
  class TextFootprint : public Blob {
    public:
      // The text is kept as a member because the blob's buffer is filled later, in WriteInit.
      explicit TextFootprint(const QByteArray &wkt) : Blob("Footprint", "Polygon"), m_wkt(wkt) {}

    protected:
      void WriteInit() override {
        // An earlier buffer is released first, so a repeated call does not leak it.
        delete[] p_buffer;
        // The size is the text's own length with no terminating zero, and it has to be set before
        // the allocation and copy that use it.
        p_nbytes = int(m_wkt.size());
        p_buffer = new char[p_nbytes];
        std::memcpy(p_buffer, m_wkt.constData(), size_t(p_nbytes));
      }

    private:
      QByteArray m_wkt;
  };

  //! A one-degree square on a 50 x 40 grid of two-degree cells.
  QByteArray footprintText(int i) {
    // The remainder picks the column and the integer division the row. Image 0 starts at 10 east,
    // -40; image 50 at 10, -38; image 1999 (column 49, row 39) at 108, 38. The step of two leaves
    // a one-degree gap between neighbours, so no squares touch.
    const double west = 10 + 2 * (i % 50), south = -40 + 2 * (i / 50);
    // The ring goes round the four corners and repeats the first, as WKT requires of a closed
    // polygon.
    return QString("MULTIPOLYGON (((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2)))")
        .arg(west).arg(south).arg(west + 1).arg(south + 1).toLatin1();
  }

  // The ranges take in the whole globe, so every square from footprintText, 10 to 109 east and -40
  // to 39 north, lies inside them.
  PvlGroup mapping() {
    PvlGroup group("Mapping");
    const QList<QPair<QString, QString>> keywords = {
        {"ProjectionName", "Equirectangular"}, {"TargetName", "Mars"},
        {"EquatorialRadius", "3396190.0"},     {"PolarRadius", "3376200.0"},
        {"LatitudeType", "Planetocentric"},    {"LongitudeDirection", "PositiveEast"},
        {"LongitudeDomain", "360"},            {"MinimumLatitude", "-90"},
        {"MaximumLatitude", "90"},             {"MinimumLongitude", "0"},
        {"MaximumLongitude", "360"},           {"CenterLatitude", "0"},
        {"CenterLongitude", "180"}};
    for (const auto &keyword : keywords) group += PvlKeyword(keyword.first, keyword.second);
    return group;
  }

  QStringList writeCubes(const QString &folder) {
    QStringList names;
    for (int i = 0; i < ImageCount; i++) {
      const QString path = folder + QString("/m%1.cub").arg(i);
      Bench::writtenCube(path, 4, 4, 1, [](int s, int l, int) { return double(s + l); });
      // The finished cube is reopened for writing to add the footprint. The local object is
      // destroyed at the end of each pass, before any image is made from the file.
      Cube cube(path, "rw");
      TextFootprint footprint(footprintText(i));
      cube.write(footprint);
      names << path;
    }
    return names;
  }

  //! What one run ends with: the file names of the images, the scenes' and the list's.
  struct Outcome {
    QStringList images, scene, worldScene, fileList;
    // List equality depends on order, so the same images in another order count as a difference.
    bool operator==(const Outcome &other) const {
      return images == other.images && scene == other.scene && worldScene == other.worldScene &&
             fileList == other.fileList;
    }
  };

  // The two paths make separate Image objects, so pointers could never match; file names are what
  // they share.
  QStringList namesOf(const ImageList &images) {
    QStringList names;
    for (Image *image : images) names << image->fileName();
    return names;
  }

  // Has to be called while the images and widgets still exist, as it reads the names from them.
  Outcome outcomeOf(const ImageList &images, MosaicSceneWidget &scene, MosaicSceneWidget &world,
                    ImageFileListWidget &fileList) {
    return {namesOf(images), scene.cubeFileNames(), world.cubeFileNames(),
            namesOf(fileList.findChild<ImageTreeWidget *>()->imagesInView())};
  }

  // Returns the time from the request until the controller holds an image for every name. Building
  // the controller and taking the outcome stay outside the clock.
  double throughController(const QStringList &names, QSettings &settings, Outcome *outcome) {
    MosaicController controller(nullptr, settings);
    controller.getMosaicScene()->setProjection(mapping());
    QEventLoop loop;
    // The cast picks the overload of imagesAdded that carries an ImageList.
    QObject::connect(&controller, static_cast<void (MosaicController::*)(ImageList)>(&MosaicController::imagesAdded),
                     [&](ImageList) {
                       // Images may arrive over several signals, so the total held is compared,
                       // not the size of one batch. The zero timer puts the quit off to a later
                       // pass of the event loop: other receivers of this signal finish first, and
                       // a signal sent before exec starts still ends the loop, where a direct quit
                       // would be lost.
                       if (controller.images().count() == names.count()) QTimer::singleShot(0, &loop, &QEventLoop::quit);
                     });
    const double ms = Bench::timeIt([&] {
      controller.openImages(names);
      loop.exec();
    });
    *outcome = outcomeOf(controller.images(), *controller.getMosaicScene(), *controller.getMosaicWorldScene(),
                         *controller.getImageFileList());
    return ms;
  }

  double inPlainLoop(const QStringList &names, Outcome *outcome) {
    ImageFileListWidget fileList;
    MosaicSceneWidget scene(nullptr, true, false, nullptr);
    MosaicSceneWidget world(nullptr, false, false, nullptr);
    // Connected before setProjection below, because the world scene gets its projection only
    // through this signal.
    QObject::connect(&scene, &MosaicSceneWidget::projectionChanged, &world,
                     static_cast<void (MosaicSceneWidget::*)(Projection *)>(&MosaicSceneWidget::setProjection));
    QObject::connect(&scene, &MosaicSceneWidget::visibleRectChanged, &world, &MosaicSceneWidget::setOutlineRect);
    scene.setProjection(mapping());
    // Owns the images up to the return, past the point where outcomeOf reads them; the ImageList
    // beside it holds bare pointers.
    std::vector<std::unique_ptr<Image>> owned;
    ImageList images;
    QMutex mutex;
    const double ms = Bench::timeIt([&] {
      for (const QString &name : names) {
        owned.push_back(std::make_unique<Image>(name));
        Image *image = owned.back().get();
        ImageDisplayProperties *properties = image->displayProperties();
        properties->setShowFill(true);
        // Only the alpha is replaced, so each image keeps its own colour; 60 of 255 is about a
        // quarter opaque.
        QColor color = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
        color.setAlpha(60);
        properties->setColor(color);
        // The call takes a mutex, though this loop makes its images on one thread.
        image->initFootprint(&mutex);
        images.append(image);
      }
      // The scenes and the file list get all 2,000 images in one call each, once the last
      // footprint is read.
      scene.addImages(images);
      world.addImages(images);
      fileList.addImages(&images);
      // Closing the cubes counts in the plain loop's time.
      for (Image *image : images) image->closeCube();
    });
    *outcome = outcomeOf(images, scene, world, fileList);
    return ms;
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  Bench::useSourceTreeRootWithPlugins(root, TAVI_PLUGIN_BUILD_DIR);
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QApplication application(argc, argv);
  QTemporaryDir folder;
  const QStringList names = writeCubes(folder.path());
  // No stored limit: the controller gives the pool the machine's ideal thread count.
  QSettings settings(home.filePath("footmap.config"), QSettings::NativeFormat);

  const int runs = Bench::runsPerFigure(3);
  std::vector<double> controller, plain;
  for (int run = 0; run < runs; run++) {
    Outcome byController, byLoop;
    controller.push_back(throughController(names, settings, &byController));
    plain.push_back(inPlainLoop(names, &byLoop));
    // The check against names ties the result to the input, since two equal outcomes alone would
    // not show that the requested files were opened in the requested order.
    if (!(byController == byLoop) || byController.images != names) {
      std::printf("the controller's mosaic differs from the plain loop's\n");
      return 1;
    }
  }
  const double controllerMs = Bench::median(controller), plainMs = Bench::median(plain);
  // A ratio below 1 means the controller was faster. The goal is only printed: missing it does not
  // change the exit status, which turns to 1 only when outcomes differ.
  std::printf("mosaic controller, %d cubes, %d threads: %.1f ms; plain loop in one batch: %.1f ms; "
              "ratio %.2f (goal <= 1.5); load %.1f\n",
              ImageCount, QThread::idealThreadCount(), controllerMs, plainMs, controllerMs / plainMs,
              Bench::loadAverage());
  return 0;
}
