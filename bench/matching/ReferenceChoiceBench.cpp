// The reference choice over a network of 1,000 points, each measured in the
// same three 1024 x 1024 framing images, with the test suite's variance
// operator, 15 x 15 windows and deltas of 5 (121 candidates a measure).
//
//   tavi_bench_refpick [benchmark flags]
//
//   candidates_per_s  the rated candidates of the run per second;
//   limit_per_s       one camera SetImage plus one 15 x 15 window extract
//                     per candidate, the least a candidate can cost;
//   over_limit        the run's time over the limit's, the fastest of five
//                     runs beside the fastest of five limits;
//   cube_opens,       the cubes opened and cameras made during the run: the
//   cameras_made      manager and the cubes keep one of each per image.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>

#include "../BenchmarkMain.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "FramerCube.h"
#include "LineManager.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TestInterestOperators.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Clock = std::chrono::steady_clock;
  constexpr int Size = 1024;
  constexpr int Points = 1000;
  constexpr int Window = 15;
  constexpr int Delta = 5;

  //! The variance operator with the cube manager in view.
  class CountedVariance : public VarianceOperator {
    public:
      using VarianceOperator::VarianceOperator;
      long long candidates = 0;
      double Interest(Chip &window) override {
        ++candidates;
        return VarianceOperator::Interest(window);
      }
      Cube *cube(const QString &file) { return m_cubeManager.OpenCube(file); }
  };

  struct Scene {
    QTemporaryDir folder;
    QStringList files, serials;
    QString list;

    Scene() {
      setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DATA_DIR "/testsat");
      FramerCube framer(folder.path());
      const FramerFrame frame{Size, Size, 1, 1, 1};
      for (int i = 0; i < 3; i++) {
        QString serial;
        files << framer.timedStoredCube(QString("image%1.cub").arg(i), frame, 0.01 * i, &serial);
        serials << serial;
        Cube cube;
        cube.open(files.last(), "rw");
        LineManager line(cube);
        for (int l = 1; l <= Size; l++) {
          line.SetLine(l, 1);
          for (int s = 1; s <= Size; s++) line[s - 1] = double((s * 7 + l * 11) % 13 * (s * l % 5));
          cube.write(line);
        }
      }
      list = folder.path() + "/images.lis";
      QFile out(list);
      out.open(QIODevice::WriteOnly);
      out.write(files.join("\n").toUtf8());
    }

    void network(ControlNet &net) const {
      for (int p = 0; p < Points; p++) {
        ControlPoint *point = new ControlPoint(QString("P%1").arg(p));
        const double sample = 100 + (p % 40) * 20.5;
        const double line = 100 + (p / 40) * 30.25;
        for (int i = 0; i < 3; i++) {
          ControlMeasure *m = new ControlMeasure;
          m->SetCubeSerialNumber(serials[i]);
          m->SetCoordinate(sample + i, line + i);
          point->Add(m);
        }
        net.AddPoint(point);
      }
    }
  };

  Scene &scene() {
    static Scene theScene;
    return theScene;
  }

  Pvl definition() {
    PvlGroup op("Operator");
    op += PvlKeyword("Name", "Variance");
    op += PvlKeyword("Samples", QString::number(Window));
    op += PvlKeyword("Lines", QString::number(Window));
    op += PvlKeyword("DeltaLine", QString::number(Delta));
    op += PvlKeyword("DeltaSamp", QString::number(Delta));
    op += PvlKeyword("MinimumInterest", "0.0");
    Pvl pvl;
    pvl.addGroup(op);
    return pvl;
  }

  //! Seconds for n pairs of a SetImage and a window extract.
  double limitSeconds(long long n) {
    Cube cube;
    cube.open(scene().files[0], "r");
    Camera *camera = cube.camera();
    Chip search(2 * Delta + Window, 2 * Delta + Window);
    search.TackCube(512, 512);
    search.Load(cube);
    Chip window(Window, Window);
    double sum = 0;
    const auto start = Clock::now();
    for (long long i = 0; i < n; i++) {
      const int k = int(i % 121);
      camera->SetImage(100 + (i % 800), 100 + (i / 800) % 800);
      search.Extract(Window / 2 + 1 + k % 11, Window / 2 + 1 + k / 11, window);
      sum += window.GetValue(8, 8) + camera->Sample();
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  struct Run {
    double seconds;
    long long candidates;
    int opens, cameras;
  };

  //! One reference choice over a fresh network by a fresh operator.
  Run referenceChoice() {
    Pvl def = definition();
    CountedVariance op(def);
    op.ReadSerialNumbers(scene().list);
    Cube *before[3];
    Camera *camerasBefore[3];
    for (int i = 0; i < 3; i++) {
      before[i] = op.cube(scene().files[i]);
      camerasBefore[i] = before[i]->camera();
    }
    ControlNet net;
    scene().network(net);
    const auto start = Clock::now();
    op.FindRefpick(net);
    Run run{std::chrono::duration<double>(Clock::now() - start).count(), op.candidates, 3, 3};
    for (int i = 0; i < 3; i++) {
      Cube *after = op.cube(scene().files[i]);
      if (after != before[i]) run.opens++;
      if (after->camera() != camerasBefore[i]) run.cameras++;
    }
    return run;
  }

  // On a shared machine one timing is as much the neighbours' as ours: the
  // run and the limit are timed in turn, and the fastest of each counts.
  void ReferenceChoiceBesideLimit(benchmark::State &state) {
    constexpr int Rounds = 5;
    for (auto _ : state) {
      Run best{1e300, 0, 0, 0};
      double limit = 1e300;
      int opens = 0, cameras = 0;
      for (int round = 0; round < Rounds; round++) {
        const Run run = referenceChoice();
        if (run.seconds < best.seconds) best = run;
        opens = std::max(opens, run.opens);
        cameras = std::max(cameras, run.cameras);
        limit = std::min(limit, limitSeconds(run.candidates));
      }
      state.SetIterationTime(best.seconds);
      state.counters["candidates"] = double(best.candidates);
      state.counters["candidates_per_s"] = best.candidates / best.seconds;
      state.counters["limit_per_s"] = best.candidates / limit;
      state.counters["over_limit"] = best.seconds / limit;
      state.counters["cube_opens"] = opens;
      state.counters["cameras_made"] = cameras;
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("ReferenceChoiceBesideLimit", ReferenceChoiceBesideLimit)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
