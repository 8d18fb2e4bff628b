// Map mosaic speed beside its limit on the same machine.
//
//   tavi_bench_mosaic [benchmark flags]
//
// MapMosaic places 16 equirectangular inputs of 1024 x 1024 Real pixels, a
// 4 x 4 grid of them, into one 4096 x 4096 mosaic through ProcessMapMosaic
// (OnTop), the mosaic already made and filled with Null outside the clock;
// the clock runs from the first placement to the mosaic's close. PlainPlace
// copies the same input bytes, already in memory, into the same positions
// of a 4096 x 4096 array with memcpy, line by line: what the placement
// cannot beat. Both report MB/s of mosaic output (bytes_per_second), and
// MapMosaicBesidePlain prints the share as "share_of_plain_rate".
//
// TrackedMapMosaic is the same run with tracking on: the mosaic has an
// origin band, the first input starts the table of inputs (create) and
// every placement records its origin; its MB/s count the same data band.
// TrackedBesideUntracked runs both in turns and prints the tracked run's
// rate as "share_of_untracked_rate", and the same share by the process's
// CPU time (its background writer included) as "share_of_untracked_cpu".
//
// The files (16 MiB per input, 64 MiB of mosaic) go to TAVI_BENCH_DIR,
// default the system's temporary folder.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstring>
#include <vector>

#include "../BenchmarkMain.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "IString.h"
#include "LineManager.h"
#include "ProcessMapMosaic.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  const int InputSide = 1024;
  const int Grid = 4;
  const int MosaicSide = InputSide * Grid;
  // 32 pixels per degree on the equator of Mars: the mosaic spans 128
  // degrees of longitude and of latitude, centred on the equator.
  const double PixelsPerDegree = 32.0;
  const double Degree = 3396190.0 * M_PI / 180.0;
  const double Resolution = Degree / PixelsPerDegree;
  const double InputDegrees = InputSide / PixelsPerDegree;
  const double HalfSpan = InputDegrees * Grid / 2.0;

  PvlGroup mapping() {
    PvlGroup group("Mapping");
    auto add = [&group](const char *name, const QString &value) {
      group += PvlKeyword(name, value);
    };
    add("ProjectionName", "Equirectangular");
    add("EquatorialRadius", "3396190.0");
    add("PolarRadius", "3376200.0");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", toString(HalfSpan, 14));
    add("CenterLatitude", "0.0");
    add("MinimumLatitude", toString(-HalfSpan, 14));
    add("MaximumLatitude", toString(HalfSpan, 14));
    add("MinimumLongitude", "0.0");
    add("MaximumLongitude", toString(InputDegrees * Grid, 14));
    add("PixelResolution", toString(Resolution, 14));
    return group;
  }


  //! The 16 inputs and their pixels, made once.
  struct Inputs {
    QTemporaryDir folder{Bench::benchFolder() + "/tavi-bench-mosaic-XXXXXX"};
    std::vector<QString> files;
    std::vector<std::vector<float>> pixels;

    Inputs() {
      for (int row = 0; row < Grid; row++) {
        for (int column = 0; column < Grid; column++) {
          make(row, column);
        }
      }
    }

    void make(int row, int column) {
      const QString file = folder.filePath(QString("input%1%2.cub").arg(row).arg(column));
      std::vector<float> values(size_t(InputSide) * InputSide);
      Cube cube;
      cube.setDimensions(InputSide, InputSide, 1);
      cube.setPixelType(Real);
      cube.create(file);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          const float value = float(row * 100000 + column * 10000 + line.Line() + i);
          line[i] = value;
          values[size_t(line.Line() - 1) * InputSide + i] = value;
        }
        cube.write(line);
      }
      PvlGroup group = mapping();
      group.addKeyword(PvlKeyword("UpperLeftCornerX",
                                  toString((column * InputSide - MosaicSide / 2) * Resolution,
                                           14)),
                       PvlContainer::Replace);
      group.addKeyword(PvlKeyword("UpperLeftCornerY",
                                  toString((MosaicSide / 2 - row * InputSide) * Resolution,
                                           14)),
                       PvlContainer::Replace);
      cube.putGroup(group);
      files.push_back(file);
      pixels.push_back(std::move(values));
    }
  };

  Inputs &inputs() {
    static Inputs made;
    return made;
  }

  const double MosaicBytes = double(MosaicSide) * MosaicSide * sizeof(float);

  //! CPU seconds of the whole process, its background writer included.
  double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
  }

  double placeByMapMosaic(bool tracked = false, double *cpuSeconds = nullptr) {
    Inputs &in = inputs();
    const QString mosaicFile = in.folder.filePath("mosaic.cub");
    QFile::remove(mosaicFile);
    ProcessMapMosaic process;
    process.Progress()->DisableAutomaticDisplay();
    process.SetBandBinMatch(false);
    process.SetTrackFlag(tracked);
    CubeAttributeOutput attribute;
    attribute.setPixelType(Real);
    process.SetOutputCube(in.files[0], mapping(), attribute, mosaicFile);

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    for (const QString &file : in.files) {
      process.SetCreateFlag(tracked && file == in.files[0]);
      process.StartProcess(file);
    }
    process.EndProcess();
    if (cpuSeconds) {
      *cpuSeconds = processSeconds() - cpuStart;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  double placeByHand() {
    Inputs &in = inputs();
    std::vector<float> mosaic(size_t(MosaicSide) * MosaicSide);
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < Grid * Grid; index++) {
      const int row = index / Grid;
      const int column = index % Grid;
      const float *from = in.pixels[index].data();
      for (int line = 0; line < InputSide; line++) {
        float *to = mosaic.data() + (size_t(row) * InputSide + line) * MosaicSide +
                    size_t(column) * InputSide;
        std::memcpy(to, from + size_t(line) * InputSide, InputSide * sizeof(float));
      }
    }
    benchmark::DoNotOptimize(mosaic.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void MapMosaic(benchmark::State &state) {
    for (auto _ : state) {
      state.SetIterationTime(placeByMapMosaic());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * MosaicBytes));
  }

  void PlainPlace(benchmark::State &state) {
    for (auto _ : state) {
      state.SetIterationTime(placeByHand());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * MosaicBytes));
  }

  //! The two in turns, so that both see the machine in the same state.
  void MapMosaicBesidePlain(benchmark::State &state) {
    double mosaicSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state) {
      const double mosaic = placeByMapMosaic();
      plainSeconds += placeByHand();
      mosaicSeconds += mosaic;
      state.SetIterationTime(mosaic);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * MosaicBytes));
    state.counters["share_of_plain_rate"] = plainSeconds / mosaicSeconds;
  }

  void TrackedMapMosaic(benchmark::State &state) {
    for (auto _ : state) {
      state.SetIterationTime(placeByMapMosaic(true));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * MosaicBytes));
  }

  void TrackedBesideUntracked(benchmark::State &state) {
    double trackedSeconds = 0.0;
    double untrackedSeconds = 0.0;
    double trackedCpu = 0.0;
    double untrackedCpu = 0.0;
    for (auto _ : state) {
      double cpu = 0.0;
      const double tracked = placeByMapMosaic(true, &cpu);
      trackedCpu += cpu;
      untrackedSeconds += placeByMapMosaic(false, &cpu);
      untrackedCpu += cpu;
      trackedSeconds += tracked;
      state.SetIterationTime(tracked);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * MosaicBytes));
    state.counters["share_of_untracked_rate"] = untrackedSeconds / trackedSeconds;
    // The same share by CPU time, which a loaded machine disturbs less.
    state.counters["share_of_untracked_cpu"] = untrackedCpu / trackedCpu;
  }

  void registerAll() {
    benchmark::RegisterBenchmark("MapMosaic", MapMosaic)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("PlainPlace", PlainPlace)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    benchmark::RegisterBenchmark("MapMosaicBesidePlain", MapMosaicBesidePlain)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("TrackedMapMosaic", TrackedMapMosaic)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("TrackedBesideUntracked", TrackedBesideUntracked)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
