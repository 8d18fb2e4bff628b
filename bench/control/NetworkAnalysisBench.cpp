// Speed of the network analysis passes that need images.
//
// Twenty 64 x 64 FRAMER images and 2,000 points without adjusted ground
// points, each measured in two images. The ground-distance filters need
// every point's position, which costs a cube opening and a camera; computed
// once per pass their count grows with the points (and, for the image filter,
// with the images), computed per pair with the pairs. The per-pair filter
// is the baseline: on the point filter it is timed on a 100-point network,
// as 2,000 points would take it hours, and its report is compared there
// byte for byte with the cached pass's. The image statistics over 200
// images open each cube once in all; the repeated passes, as a filter
// chain makes them, open none, and write the same image file.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFilter.h"
#include "ControlNetStatistics.h"
#include "ControlPoint.h"
#include "FileOpenCounter.h"
#include "FramerCube.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Clock = std::chrono::steady_clock;
  const FramerFrame Frame{64, 64, 16, 1, 1};

  double seconds(const std::function<void()> &work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  QByteArray contents(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  struct Images {
    QStringList files;
    QStringList serials;
    QString list;
  };

  Images makeImages(FramerCube &framer, const QString &folder, int count, bool cameras) {
    Images images;
    for (int i = 0; i < count; i++) {
      PvlGroup instrument = FramerCube::instrumentGroup(Frame);
      iTime start;
      start = FramerCube::ImageTime + 0.01 * i - FramerCube::ExposureMilliseconds / 2000.0;
      instrument.findKeyword("StartTime").setValue(start.UTC());
      images.serials << "TESTSAT/FRAMER/" + start.UTC();
      images.files << framer.navigation().observationCube(
          QString("image%1.cub").arg(i, 3, 10, QChar('0')), instrument,
          framer.navigation().kernelsGroup(), Frame.samples, Frame.lines);
      if (cameras) {
        CameraObservationCube::attachNavigation(
            images.files.last(), [](Cube &cube) { return CameraFactory::Create(cube); });
      }
    }
    images.list = folder + QString("/images%1.lis").arg(count);
    QFile file(images.list);
    file.open(QIODevice::WriteOnly);
    file.write(images.files.join("\n").toUtf8());
    return images;
  }

  //! Points spread over the images, each in image k and k + 1, a fixed pseudo-random walk.
  void addPoints(ControlNet &net, const Images &images, int count) {
    unsigned state = 12345;
    auto next = [&state]() {
      state = state * 1103515245u + 12345u;
      return 1.0 + ((state >> 8) % 6200) / 100.0;
    };
    const int numImages = images.serials.size();
    for (int i = 0; i < count; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i, 5, 10, QChar('0')));
      for (int k = 0; k < 2; k++) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(images.serials[(i + k) % numImages]);
        measure->SetCoordinate(next(), next());
        point->Add(measure);
      }
      net.AddPoint(point);
    }
  }

  struct Run {
    double seconds;
    int positions;
    QByteArray report;
  };

  using Filter = void (ControlNetFilter::*)(const PvlGroup &, bool);

  //! One pass of a filter in meters within 3 km, its time, positions and report.
  Run distances(Filter pass, const Images &images, int points, bool cached,
                const QString &report) {
    ControlNet net;
    addPoints(net, images, points);
    QString list = images.list;
    ControlNetFilter filter(&net, list);
    filter.setGroundPositionCaching(cached);
    filter.SetOutputFile(report);
    PvlGroup group("Distance");
    group += PvlKeyword("MaxDistance", "3000");
    group += PvlKeyword("Units", "meters");
    Run run;
    run.seconds = seconds([&] { (filter.*pass)(group, true); });
    run.positions = filter.groundPositionsComputed();
    run.report = contents(report);
    return run;
  }

  Run pointDistances(const Images &images, int points, bool cached, const QString &report) {
    return distances(&ControlNetFilter::PointDistanceFilter, images, points, cached, report);
  }

  Run cubeDistances(const Images &images, int points, bool cached, const QString &report) {
    return distances(&ControlNetFilter::CubeDistanceFilter, images, points, cached, report);
  }

  int cubeOpens(FileOpenCounter &counter) {
    int opens = 0;
    const QMap<QString, int> counts = counter.take();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
      if (it.key().endsWith(".cub")) opens += it.value();
    }
    return opens;
  }
}

int main() {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-analysis-XXXXXX");
  if (!qEnvironmentVariableIsSet("TAVIROOT")) {
    QFile::copy(QString(TAVI_SOURCE_DATA_DIR) + "/TaviPreferences",
                root.filePath("TaviPreferences"));
    QFile::link(QString(TAVI_SOURCE_DATA_DIR), root.filePath("data"));
    QFile::link(QString(TAVI_PLUGIN_BUILD_DIR), root.filePath("lib"));
    qputenv("TAVIROOT", root.path().toLocal8Bit());
  }
  QTemporaryDir folder(QDir::tempPath() + "/tavi-bench-analysis-data-XXXXXX");
  FramerCube framer(folder.path());
  const Images twenty = makeImages(framer, folder.path(), 20, true);

  const Run small = pointDistances(twenty, 100, true, folder.filePath("small-cached.txt"));
  const Run smallPlain = pointDistances(twenty, 100, false, folder.filePath("small-plain.txt"));
  std::printf("PointDistanceFilter, meters, 100 points: %.3f s, %d positions; per pair: %.3f s, "
              "%d positions; reports %s (%d bytes)\n",
              small.seconds, small.positions, smallPlain.seconds, smallPlain.positions,
              small.report == smallPlain.report ? "identical" : "DIFFER",
              int(small.report.size()));
  const Run full = pointDistances(twenty, 2000, true, folder.filePath("full-cached.txt"));
  std::printf("PointDistanceFilter, meters, 2000 points: %.3f s, %d positions (per pair it "
              "would compute about %lld)\n",
              full.seconds, full.positions, 2000LL * 1999LL);

  const Run cubes = cubeDistances(twenty, 2000, true, folder.filePath("cubes-cached.txt"));
  const Run cubesPlain = cubeDistances(twenty, 2000, false, folder.filePath("cubes-plain.txt"));
  std::printf("CubeDistanceFilter, meters, 20 images, 2000 points: %.3f s, %d camera mappings; "
              "per pair: %.3f s, %d mappings; reports %s (%d bytes)\n",
              cubes.seconds, cubes.positions, cubesPlain.seconds, cubesPlain.positions,
              cubes.report == cubesPlain.report ? "identical" : "DIFFER",
              int(cubes.report.size()));

  const Images many = makeImages(framer, folder.path(), 200, false);
  ControlNet net;
  addPoints(net, many, 2000);
  FileOpenCounter counter({folder.path()});
  counter.take();
  { SerialNumberList listOnly(many.list); }
  const int listOpens = cubeOpens(counter);
  std::unique_ptr<ControlNetStatistics> stats;
  const double first = seconds([&] { stats = std::make_unique<ControlNetStatistics>(&net, many.list); });
  const int firstOpens = cubeOpens(counter);
  stats->PrintImageStats(folder.filePath("first.csv"));
  counter.take();
  const double again = seconds([&] {
    for (int pass = 0; pass < 5; pass++) stats->GenerateImageStats();
  });
  const int againOpens = cubeOpens(counter);
  stats->PrintImageStats(folder.filePath("again.csv"));
  std::printf("GenerateImageStats, 200 images: construction %.3f s with %d cube-file opens (%d "
              "of them the image list's serial numbers); five more passes %.3f s with %d opens; "
              "image files %s\n",
              first, firstOpens, listOpens, again, againOpens,
              contents(folder.filePath("first.csv")) == contents(folder.filePath("again.csv"))
                  ? "identical"
                  : "DIFFER");
  return 0;
}
