// Chips loaded from a cube beside the same interpolation from memory.
//
//   tavi_bench_chip [benchmark flags]
//
// TAVI_BENCH_CHIPS (default 20,000) chips of 31 x 31 pixels are loaded with
// cubic convolution through a rotation (0 to 360 degrees) and a scale (0.7
// to 1.6) at random places of a 2048 x 2048 Real cube, two ways:
//   chip     Chip::Load from the open cube;
//   memory   the same cube positions, Null rules and interpolation over an
//            in-memory copy of the whole cube: the limit of any reading.
// The cube is stored and kept three ways: tiled (128 x 128) under the
// default caching policy, which keeps the tiles of the last read only, so
// that each chip reads its tiles from the file (the page cache) again
// ("Tile"); tiled with a policy that keeps every chunk it has read, so that
// from the second round on the cube is in memory as the limit's copy is
// ("TileKept"); and band-sequential, whose one chunk of 16 MiB the default
// policy keeps ("Bsq").
// Each figure is chips per second, the median of TAVI_BENCH_ROUNDS rounds
// (default 5); "chip_over_memory" is the chip's rate over the limit's.
// The two must agree bit for bit on every value of every chip.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../BenchmarkMain.h"
#include "BenchFigures.h"
#include "Affine.h"
#include "Chip.h"
#include "Cube.h"
#include "CubeCachingAlgorithm.h"
#include "IException.h"
#include "Interpolator.h"
#include "LineManager.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;

  const int CubeSize = 2048;
  const int ChipSize = 31;

  using Bench::median;
  using Bench::setting;

  struct Placement {
    double sample, line, rotation, scale;
  };

  //! Frees no chunk: everything the cube reads stays in memory.
  class KeepEverything : public CubeCachingAlgorithm {
    public:
      CacheResult recommendChunksToFree(QList<RawCubeChunk *>, QList<RawCubeChunk *>,
                                        const Buffer &) override {
        return CacheResult(QList<RawCubeChunk *>());
      }
  };

  //! A cube of smooth values with a few special pixels, and its values in memory.
  std::vector<double> writeCube(const QString &path, Cube::Format format) {
    std::vector<double> values(std::size_t(CubeSize) * CubeSize);
    Cube cube;
    cube.setFormat(format);
    cube.setDimensions(CubeSize, CubeSize, 1);
    cube.create(path);
    LineManager line(cube);
    for (int l = 1; l <= CubeSize; l++) {
      line.SetLine(l, 1);
      for (int s = 1; s <= CubeSize; s++) {
        const double value = (s * l) % 997 == 0 ? Null
                             : float(100.0 + 50.0 * std::sin(s * 0.05) * std::cos(l * 0.031) +
                                     (s % 7) * 0.25);
        line[s - 1] = value;
        values[std::size_t(l - 1) * CubeSize + (s - 1)] = value;
      }
      cube.write(line);
    }
    cube.close();
    return values;
  }

  //! The transform Chip::Load makes for a placement.
  Affine transformOf(const Placement &p) {
    Affine transform;
    transform.Scale(p.scale);
    transform.Rotate(p.rotation);
    transform.Translate(p.sample, p.line);
    return transform;
  }

  //! One chip interpolated from the in-memory cube, as the chip's reading does it.
  void fromMemory(const std::vector<double> &cube, Affine transform, double *chip) {
    const int tack = (ChipSize - 1) / 2 + 1;
    double window[16];
    for (int l = 1; l <= ChipSize; l++) {
      for (int s = 1; s <= ChipSize; s++) {
        transform.Compute(s - tack, l - tack);
        const double cs = transform.TargetX();
        const double cl = transform.TargetY();
        double &value = chip[(l - 1) * ChipSize + (s - 1)];
        if (!(cs >= 0.5 && cl >= 0.5 && cs <= CubeSize + 0.5 && cl <= CubeSize + 0.5)) {
          value = Null;
          continue;
        }
        const int firstSample = int(std::floor(cs - 1.0));
        const int firstLine = int(std::floor(cl - 1.0));
        for (int j = 0; j < 4; j++) {
          const int line = firstLine + j;
          for (int i = 0; i < 4; i++) {
            const int sample = firstSample + i;
            window[j * 4 + i] = (sample < 1 || sample > CubeSize || line < 1 || line > CubeSize)
                                    ? Null
                                    : cube[std::size_t(line - 1) * CubeSize + (sample - 1)];
          }
        }
        value = Interpolator::CubicConvolution(cs, cl, window);
      }
    }
  }

  void ChipLoadBesideMemory(benchmark::State &state, Cube::Format format, bool keep) {
    try {
      const int count = setting("TAVI_BENCH_CHIPS", 20000);
      const int rounds = setting("TAVI_BENCH_ROUNDS", 5);
      QTemporaryDir folder;
      const std::vector<double> memory = writeCube(folder.filePath("chips.cub"), format);
      Cube cube;
      cube.open(folder.filePath("chips.cub"), "r");
      if (keep) cube.addCachingAlgorithm(new KeepEverything);

      std::mt19937 random(20250101);
      // Some chips reach past the cube's edges.
      std::uniform_real_distribution<double> where(-10.0, CubeSize + 10.0);
      std::uniform_real_distribution<double> turn(0.0, 360.0);
      std::uniform_real_distribution<double> scale(0.7, 1.6);
      std::vector<Placement> placements(count);
      for (Placement &p : placements) p = {where(random), where(random), turn(random), scale(random)};

      const std::size_t chipValues = std::size_t(ChipSize) * ChipSize;
      std::vector<double> viaChip(chipValues * count);
      std::vector<double> viaMemory(chipValues * count);
      for (auto _ : state) {
        std::vector<double> chipSeconds, memorySeconds;
        for (int round = 0; round < rounds; round++) {
          Chip chip(ChipSize, ChipSize);
          auto start = Clock::now();
          for (int i = 0; i < count; i++) {
            chip.TackCube(placements[i].sample, placements[i].line);
            chip.Load(cube, placements[i].rotation, placements[i].scale);
            for (int l = 1; l <= ChipSize; l++) {
              for (int s = 1; s <= ChipSize; s++) {
                viaChip[i * chipValues + (l - 1) * ChipSize + (s - 1)] = chip.GetValue(s, l);
              }
            }
          }
          chipSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());

          start = Clock::now();
          for (int i = 0; i < count; i++) {
            fromMemory(memory, transformOf(placements[i]), &viaMemory[i * chipValues]);
          }
          memorySeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const double chipRate = count / median(chipSeconds);
        const double memoryRate = count / median(memorySeconds);
        state.counters["chip_per_second"] = chipRate;
        state.counters["memory_per_second"] = memoryRate;
        state.counters["chip_over_memory"] = chipRate / memoryRate;
        state.SetIterationTime(median(chipSeconds));
        if (std::memcmp(viaChip.data(), viaMemory.data(), viaChip.size() * sizeof(double)) != 0) {
          state.SkipWithError("the chips differ from the in-memory interpolation");
        }
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    const struct {
      const char *name;
      Cube::Format format;
      bool keep;
    } layouts[] = {{"ChipLoadBesideMemory/Tile", Cube::Tile, false},
                   {"ChipLoadBesideMemory/TileKept", Cube::Tile, true},
                   {"ChipLoadBesideMemory/Bsq", Cube::Bsq, false}};
    for (const auto &layout : layouts) {
      benchmark::RegisterBenchmark(layout.name, ChipLoadBesideMemory, layout.format, layout.keep)
          ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
