// addImages of 10,000 images into an empty image file list, beside a plain
// QTreeWidget filled with the same 10,000 rows of 13 columns (name and the
// eight statistics as text). Goal: within 3 times. Then a property change on
// every image (its outline switched off), settling in the one queued pass;
// its time is printed. Medians of TAVI_BENCH_RUNS runs (default 3).

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"

using namespace Tavi;

// One set of 10,000 images, all over the same small cube, is built once and shared by every run. A
// run times filling a fresh file list widget, then a property change while that widget shows the
// images, then a plain tree whose texts are read from the same images. Whatever a run does to the
// images' properties is still there in the next one.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  Bench::useSourceTreeRoot(root);
  QTemporaryDir home;
  // Set before the application and widgets exist, so that what they look up under HOME comes from
  // an empty folder.
  qputenv("HOME", home.path().toUtf8());
  QApplication application(argc, argv);
  QTemporaryDir folder;
  const QString cube = Bench::writtenCube(folder.path() + "/image.cub", 8, 8, 1,
                                          [](int s, int l, int) { return double(s + l); });
  std::vector<std::unique_ptr<Image>> images;
  ImageList list;
  for (int i = 0; i < 10000; i++) {
    images.push_back(std::make_unique<Image>(cube));
    // Closed at once, since 10,000 cubes held open together could pass the process's limit on open
    // files.
    images.back()->closeCube();
    images.back()->displayProperties()->addSupport(ImageDisplayProperties::ShowOutline);
    // The list holds bare pointers; the vector owns the images and has to outlive every widget
    // filled from them.
    list.append(images.back().get());
  }

  const int runs = Bench::runsPerFigure(3);
  std::vector<double> fileList, plain, change;
  for (int run = 0; run < runs; run++) {
    {
      // The inner block destroys this widget before the plain tree is timed, so the two never
      // exist together.
      ImageFileListWidget widget;
      fileList.push_back(Bench::timeIt([&] { widget.addImages(&list); }));
      ImageTreeWidget *tree = widget.findChild<ImageTreeWidget *>("Tree");
      if (tree->topLevelItem(0)->childCount() != 10000) {
        std::printf("the file list lost images\n");
        return 1;
      }
      // The value flips because the images keep it: run 0 sets the outline off, run 1 on, run 2
      // off. Repeating one value would leave later runs nothing to change.
      const bool off = run % 2 == 0;
      change.push_back(Bench::timeIt([&] {
        for (auto &image : images) image->displayProperties()->setShowOutline(!off);
        // The queued pass runs only when events are delivered; without this the figure would cover
        // just the setter calls.
        QCoreApplication::processEvents();
      }));
    }
    plain.push_back(Bench::timeIt([&] {
      QTreeWidget tree;
      tree.setColumnCount(13);
      QTreeWidgetItem *group = new QTreeWidgetItem(&tree, QStringList("Group 1"));
      QList<QTreeWidgetItem *> rows;
      for (auto &image : images) {
        // The name and four blanks, then eight numbers, fill the 13 columns.
        QStringList texts{image->displayProperties()->displayName(), "", "", "", ""};
        for (double value : {image->resolution(), image->emissionAngle().degrees(),
                             image->incidenceAngle().degrees(), image->phaseAngle().degrees(),
                             image->aspectRatio(), image->sampleResolution(),
                             image->lineResolution(), image->northAzimuth().degrees()}) {
          texts << QString::number(value, 'g', 6);
        }
        rows << new QTreeWidgetItem(texts);
      }
      // The rows are made without a parent and go in with one call, so the tree handles one
      // insertion instead of 10,000; the group then owns them.
      group->addChildren(rows);
    }));
  }
  const double listMs = Bench::median(fileList), plainMs = Bench::median(plain);
  std::printf("file list addImages of 10000 images: %.1f ms; plain QTreeWidget of the same rows: "
              "%.1f ms; ratio %.2f (goal <= 3); a property change on every image settling in one "
              "pass: %.1f ms; load %.1f\n",
              listMs, plainMs, listMs / plainMs, Bench::median(change), Bench::loadAverage());
  return 0;
}
