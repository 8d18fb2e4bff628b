// Opening and closing a small attached cube whose label holds what a camera
// cube's does, read-only and read-write, beside the calls an open cannot do
// without: reading the same label with Pvl and opening the file.
//
//   tavi_bench_cube_open [--gtest-style benchmark flags]
//
// The cube is made in TAVI_BENCH_DIR (default: the system's temporary
// folder).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchmarkMain.h"
#include "Cube.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  QString cubeName() {
    const QString name = Bench::workFolder().filePath("camera.cub");
    if (!QFile::exists(name)) {
      Cube cube;
      cube.setDimensions(64, 64, 1);
      cube.create(name);
      PvlGroup instrument("Instrument");
      PvlGroup kernels("Kernels");
      for (int k = 0; k < 12; k++) {
        instrument += PvlKeyword("Keyword" + QString::number(k), "a value of some length");
        kernels += PvlKeyword("Kernel" + QString::number(k),
                              "/home/someone/mission/kernels/ck/pointing_" + QString::number(k) +
                                  ".bc");
      }
      cube.putGroup(instrument);
      cube.putGroup(kernels);
      cube.close();
    }
    return name;
  }

  void CubeOpen(benchmark::State &state, const char *access) {
    const QString name = cubeName();
    try {
      for (auto _ : state) {
        Cube cube;
        cube.open(name, access);
        benchmark::DoNotOptimize(cube.sampleCount());
        // Nothing changed: closing a read-write cube writes its label back.
        cube.close();
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  //! The baseline: the label read with Pvl and the file opened and closed.
  void LabelAndFile(benchmark::State &state) {
    const QString name = cubeName();
    for (auto _ : state) {
      const Pvl label(name);
      QFile file(name);
      benchmark::DoNotOptimize(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
      benchmark::DoNotOptimize(label.objects());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("LabelAndFile", LabelAndFile)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)
        ->ReportAggregatesOnly(true);
    for (const char *access : {"r", "rw"}) {
      benchmark::RegisterBenchmark((std::string("CubeOpen/") + access).c_str(), CubeOpen, access)
          ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
