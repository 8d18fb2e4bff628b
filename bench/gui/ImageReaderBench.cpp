// Reading 1,000 small cubes (8 x 8, each with a stored footprint) into
// project images with the image reader on a 4-thread pool, beside a plain
// loop that makes the same images one after another on the calling thread
// (open, statistics, footprint, fill and alpha). Goal: at most the plain
// loop's time. Both give the same file names in the same order; a difference
// fails the run. Medians of TAVI_BENCH_RUNS runs (default 5).

#include <cstdio>
#include <memory>
#include <vector>

#include <QEventLoop>
#include <QMutex>
#include <QTemporaryDir>
#include <QThreadPool>

#include "BenchTiming.h"
#include "Image.h"
#include "ImageList.h"
#include "ImageReader.h"
#include "MosaicBenchSupport.h"
#include "OffscreenBenchApplication.h"

using namespace Tavi;

namespace {
  QStringList writeCubes(const QString &folder, int count) {
    QStringList names;
    for (int i = 0; i < count; i++) {
      const QString path = folder + QString("/image%1.cub").arg(i);
      names << Bench::footprintedCube(path, 8, 8,
                                      "MULTIPOLYGON (((10 20, 11 20, 11 21, 10 21, 10 20)))");
    }
    return names;
  }

  QStringList readWithReader(const QStringList &names) {
    QMutex mutex;
    ImageReader reader(&mutex, false);
    QStringList read;
    QEventLoop loop;
    QObject::connect(&reader, &ImageReader::imagesReady, [&](ImageList images) {
      for (Image *image : images) {
        read << image->fileName();
        image->closeCube();
        delete image;
      }
      if (read.count() == names.count()) loop.quit();
    });
    reader.read(names);
    loop.exec();
    return read;
  }

  QStringList readInLoop(const QStringList &names) {
    QMutex mutex;
    QStringList read;
    for (const QString &name : names) {
      std::unique_ptr<Image> image = Bench::imageAsReaderMakesIt(name, &mutex);
      image->closeCube();
      read << image->fileName();
    }
    return read;
  }
}

int main(int argc, char **argv) {
  Bench::OffscreenBenchApplication application(argc, argv);
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  QTemporaryDir folder;
  const QStringList names = writeCubes(folder.path(), 1000);

  const int runs = Bench::runsPerFigure(5);
  std::vector<double> reader, plain;
  for (int run = 0; run < runs; run++) {
    QStringList byReader, byLoop;
    reader.push_back(Bench::timeIt([&] { byReader = readWithReader(names); }));
    plain.push_back(Bench::timeIt([&] { byLoop = readInLoop(names); }));
    if (byReader != byLoop || byReader != names) {
      std::printf("the reader's images differ from the plain loop's\n");
      return 1;
    }
  }
  const double readerMs = Bench::median(reader), plainMs = Bench::median(plain);
  std::printf("image reader, 1000 cubes, 4 threads: %.1f ms; plain loop: %.1f ms; ratio %.2f "
              "(goal <= 1); load %.1f\n",
              readerMs, plainMs, readerMs / plainMs, Bench::loadAverage());
  return 0;
}
