// Whole-cube passes by lines through the Cube, beside a plain copy of the same
// bytes with read and write system calls through the page cache.
//
//   tavi_bench_cube [--gtest-style benchmark flags]
//
// Cubes are 4096 x 4096 x 4 by default (TAVI_BENCH_SIZE=samples overrides the
// sample and line count) and are made in TAVI_BENCH_DIR (default: the system's
// temporary folder).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchmarkMain.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "PlainFileCopy.h"

using namespace Tavi;

namespace {
  // Reads the environment on each call, so writing, reading and the byte counts all follow the
  // same setting: 1024 gives cubes of 1024 x 1024 x 4.
  int cubeSide() {
    const QByteArray size = qgetenv("TAVI_BENCH_SIZE");
    return size.isEmpty() ? 4096 : size.toInt();
  }

  // Shared by writeCube and cubeBytes, so the reported rates keep matching the cubes that are
  // written.
  const int bands = 4;


  qint64 cubeBytes(PixelType type) {
    // The first factor is widened so that the whole product is computed in 64 bits: a side of
    // 16384 with 4-byte pixels gives 4,294,967,296 bytes, more than an int holds.
    return qint64(cubeSide()) * cubeSide() * bands * SizeOf(type);
  }

  // Type, byte order and format all go into the name, so each combination has its own file and
  // CubeRead finds the one CubeWrite left.
  QString cubeName(PixelType type, ByteOrder order, Cube::Format format) {
    return Bench::workFolder().filePath(pixelTypeText(type) + byteOrderText(order) +
                                 (format == Cube::Bsq ? "Bsq" : "Tile") + ".cub");
  }

  void writeCube(PixelType type, ByteOrder order, Cube::Format format) {
    const QString name = cubeName(type, order, format);
    // Each pass starts from a new file; on the first pass there is nothing to remove and the call
    // just returns false.
    QFile::remove(name);
    Cube cube;
    cube.setDimensions(cubeSide(), cubeSide(), bands);
    cube.setPixelType(type);
    cube.setByteOrder(order);
    cube.setFormat(format);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      const double value = line.Line() % 250 + 1;
      for (int i = 0; i < line.size(); i++) {
        line[i] = value;
      }
      cube.write(line);
    }
    cube.close();
  }

  // The cube must already exist. peakCache is only ever raised, so a caller passing the same
  // variable to several passes gets the maximum over all of them.
  double readCube(PixelType type, ByteOrder order, Cube::Format format, qint64 *peakCache) {
    Cube cube;
    cube.open(cubeName(type, order, format));
    LineManager line(cube);
    double sum = 0.0;
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      // One sample a line gives the pass a result to return while adding almost nothing to the
      // time of the reads.
      sum += line[0];
      *peakCache = std::max(*peakCache, cube.cachedDataBytes());
    }
    cube.close();
    return sum;
  }

  void CubeWrite(benchmark::State &state, PixelType type, ByteOrder order, Cube::Format format) {
    try {
      for (auto _ : state) {
        writeCube(type, order, format);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  void CubeRead(benchmark::State &state, PixelType type, ByteOrder order, Cube::Format format) {
    qint64 peakCache = 0;
    try {
      // Reuses the cube CubeWrite left and makes one only if it is absent, for instance when a
      // filter selects the reads alone. This stands before the loop, so it is not timed.
      if (!QFile::exists(cubeName(type, order, format))) {
        writeCube(type, order, format);
      }
      for (auto _ : state) {
        benchmark::DoNotOptimize(readCube(type, order, format, &peakCache));
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
    state.counters["peak_cache_MiB"] = double(peakCache) / (1024.0 * 1024.0);
  }

  //! The same bytes written and read with plain system calls, in 1 MiB blocks.
  void PlainWrite(benchmark::State &state, PixelType type) {
    const QByteArray path = Bench::workFolder().filePath("plain" + pixelTypeText(type)).toLocal8Bit();
    std::vector<char> block(1 << 20, 7);
    for (auto _ : state) {
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Writes whole blocks until the cube's size is reached: 67,108,864 bytes take 64 writes, and
      // a size that is no multiple of 1 MiB is rounded up to a full last block.
      for (qint64 done = 0; done < cubeBytes(type); done += qint64(block.size())) {
        // A short write counts as a failure too. The break leaves only the inner loop, so the
        // descriptor is still closed.
        if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) {
          state.SkipWithError("plain write failed");
          break;
        }
      }
      ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  // Reads the file PlainWrite left for the same type, so it has to run after it.
  void PlainRead(benchmark::State &state, PixelType type) {
    const QByteArray path = Bench::workFolder().filePath("plain" + pixelTypeText(type)).toLocal8Bit();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
      const int fd = ::open(path.constData(), O_RDONLY);
      qint64 total = 0;
      ssize_t got;
      // Ends on 0 at the end of the file and on -1 after an error.
      while ((got = ::read(fd, block.data(), block.size())) > 0) {
        total += got;
      }
      ::close(fd);
      benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  //! The baseline: the same bytes copied from one file to another.
  void PlainCopy(benchmark::State &state, PixelType type) {
    const QByteArray source = Bench::workFolder().filePath("plain" + pixelTypeText(type)).toLocal8Bit();
    const QByteArray target = source + ".copy";
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
      // The reserve argument keeps its default, so no blocks are reserved, and truncating the
      // previous copy falls within the measured time.
      Tavi::Bench::copyPlainFile(state, source, target, block);
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  // Benchmarks run in the order they are registered, so PlainWrite must come before PlainRead and
  // PlainCopy, which use its file. Each type gets 3 plain and 8 cube benchmarks, 33 in all. Real
  // time is used because waiting for the disk does not show up as CPU time.
  void registerAll() {
    for (PixelType type : {UnsignedByte, SignedWord, Real}) {
      const std::string typeName = pixelTypeText(type).toStdString();
      benchmark::RegisterBenchmark(("PlainWrite/" + typeName).c_str(), PlainWrite, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("PlainRead/" + typeName).c_str(), PlainRead, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("PlainCopy/" + typeName).c_str(), PlainCopy, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      for (Cube::Format format : {Cube::Bsq, Cube::Tile}) {
        for (ByteOrder order : {Lsb, Msb}) {
          const std::string name = typeName + "/" + byteOrderText(order).toStdString() + "/" +
                                   (format == Cube::Bsq ? "Bsq" : "Tile");
          benchmark::RegisterBenchmark(("CubeWrite/" + name).c_str(), CubeWrite, type, order,
                                       format)
              ->Unit(benchmark::kMillisecond)->UseRealTime();
          benchmark::RegisterBenchmark(("CubeRead/" + name).c_str(), CubeRead, type, order,
                                       format)
              ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
      }
    }
  }
}

// registerAll is handed over rather than called here, so that TAVIROOT is set and the benchmark
// flags are parsed before it runs.
int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
