// Processing-driver speed, each figure beside its baseline on the same machine.
//
//   tavi_bench_process [benchmark flags]
//
// LineCopy/<type> copies a cube line by line through ProcessByLine;
// PlainCopy/<type> copies the same number of bytes between two files with
// read and write calls, and CubeCopy/<type> the same copy through the cube
// layer without a driver. The line copy should run at no less than half the
// plain rate; LineCopyBesidePlain takes the two in turns, the plain copy as
// the best of three in blocks of the cube's chunk size, prints that share as
// "share_of_plain_rate" and dd's rate beside it. Every copy removes the output
// of its last pass with the clock stopped, so each side is timed for its copy
// alone.
//
// The copied cube is 4096 x 4096 x 3 by default (48 MiB of UnsignedByte
// pixels); TAVI_BENCH_SIZE=n makes it n x n x 3, and TAVI_BENCH_MIB=m a cube
// of m MiB of pixels of each type, 4096 samples by 4 bands by as many lines as
// that takes (TAVI_BENCH_MIB=64 and TAVI_BENCH_MIB=1024 are the sizes the
// line copy is judged at). The files go to TAVI_BENCH_DIR (default: the
// system's temporary folder), which needs room for four times the cube per
// pixel type: the input, its copy, and the plain copy's source and target.
//
// Threaded/<threads> runs a CPU-heavy function object over a 1024 x 1024 cube
// with the global pool limited to that many threads; "speedup" is the rate
// over the one-thread run, "identical" is 1 when the output's pixel bytes
// equal those of a serial run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "../BenchmarkMain.h"
#include "../PlainFileCopy.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlObject.h"

using namespace Tavi;

namespace {
  struct CubeShape {
    int samples;
    int lines;
    int bands;

    qint64 pixels() const {
      return qint64(samples) * lines * bands;
    }
  };

  const CubeShape threadedShape = {1024, 1024, 1};

  //! The shape of the copied cube of a pixel type, as the environment asks.
  CubeShape copyShape(PixelType type) {
    const QByteArray mebibytes = qgetenv("TAVI_BENCH_MIB");
    if (!mebibytes.isEmpty()) {
      const CubeShape row = {4096, 1, 4};
      const qint64 bytes = mebibytes.toLongLong() << 20;
      return {row.samples, int(bytes / (row.pixels() * SizeOf(type))), row.bands};
    }
    const QByteArray side = qgetenv("TAVI_BENCH_SIZE");
    const int n = side.isEmpty() ? 4096 : side.toInt();
    return {n, n, 3};
  }


  qint64 cubeBytes(PixelType type) {
    return copyShape(type).pixels() * SizeOf(type);
  }

  QString inputName(PixelType type, const CubeShape &shape) {
    return Bench::workFolder().filePath(QString("in%1%2x%3x%4.cub")
                                     .arg(pixelTypeText(type))
                                     .arg(shape.samples)
                                     .arg(shape.lines)
                                     .arg(shape.bands));
  }

  QByteArray outputName(const QString &what, PixelType type) {
    return Bench::workFolder().filePath(what + pixelTypeText(type) + ".cub").toLocal8Bit();
  }

  CubeAttributeOutput outputAttribute(PixelType type) {
    CubeAttributeOutput att;
    att.setPixelType(type);
    if (type != Real) {
      att.setMinimum(0.0);
      att.setMaximum(250.0);
    }
    return att;
  }

  void makeInput(PixelType type, const CubeShape &shape) {
    const QString name = inputName(type, shape);
    if (QFile::exists(name)) {
      return;
    }
    Cube cube;
    cube.setDimensions(shape.samples, shape.lines, shape.bands);
    cube.setPixelType(type);
    if (type != Real) {
      cube.setMinMax(0.0, 250.0);
    }
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = (i + line.Line()) % 250;
      }
      cube.write(line);
    }
  }

  void copyLine(Buffer &in, Buffer &out) {
    out.Copy(in, false);
  }

  //! One line-by-line copy of the input cube of the type into a new cube.
  void copyByLine(PixelType type, const QByteArray &out) {
    ProcessByLine p;
    p.Progress()->DisableAutomaticDisplay();
    p.SetInputCube(inputName(type, copyShape(type)), CubeAttributeInput());
    p.SetOutputCube(QString::fromLocal8Bit(out), outputAttribute(type));
    p.StartProcess(copyLine);
    p.EndProcess();
  }

  void LineCopy(benchmark::State &state, PixelType type) {
    try {
      makeInput(type, copyShape(type));
      const QByteArray out = outputName("copy", type);
      for (auto _ : state) {
        Tavi::Bench::removeOutsideClock(state, out);
        copyByLine(type, out);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  //! The cube layer alone: the same copy with line managers and no driver.
  void CubeCopy(benchmark::State &state, PixelType type) {
    try {
      makeInput(type, copyShape(type));
      const QByteArray out = outputName("cubecopy", type);
      for (auto _ : state) {
        Tavi::Bench::removeOutsideClock(state, out);
        Cube in;
        in.open(inputName(type, copyShape(type)));
        Cube copy;
        copy.setDimensions(in.sampleCount(), in.lineCount(), in.bandCount());
        copy.setPixelType(type);
        copy.setBaseMultiplier(in.base(), in.multiplier());
        copy.create(QString::fromLocal8Bit(out));
        LineManager inLine(in);
        LineManager outLine(copy);
        for (inLine.first(), outLine.first(); !inLine.atEnd(); inLine.advance(), outLine.advance()) {
          in.read(inLine);
          outLine.Copy(inLine, false);
          copy.write(outLine);
        }
        copy.close();
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  //! A file of the cube's pixel bytes for the plain copy to read.
  QByteArray plainSource(benchmark::State &state, PixelType type, std::vector<char> &block) {
    const QByteArray source = Bench::workFolder().filePath("plain" + pixelTypeText(type)).toLocal8Bit();
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (qint64 left = cubeBytes(type); left > 0; left -= qint64(block.size())) {
      const size_t bytes = size_t(std::min(left, qint64(block.size())));
      if (::write(fd, block.data(), bytes) != ssize_t(bytes)) {
        state.SkipWithError("plain write failed");
        break;
      }
    }
    ::close(fd);
    return source;
  }

  //! The baseline: the same number of bytes read from one file and written to another.
  void PlainCopy(benchmark::State &state, PixelType type) {
    std::vector<char> block(1 << 20, 7);
    const QByteArray source = plainSource(state, type, block);
    const QByteArray target = source + ".copy";
    for (auto _ : state) {
      Tavi::Bench::removeOutsideClock(state, target);
      Tavi::Bench::copyPlainFile(state, source, target, block);
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  //! The bytes of one chunk of a cube: what its I/O handler reads and writes at once.
  size_t chunkBytes(const QByteArray &cubeFile, PixelType type) {
    Cube cube;
    cube.open(QString::fromLocal8Bit(cubeFile));
    const PvlObject &core = cube.label()->findObject("TaviCube").findObject("Core");
    const qint64 samples = core.hasKeyword("TileSamples") ? toInt(core["TileSamples"][0])
                                                          : cube.sampleCount();
    const qint64 lines = core.hasKeyword("TileLines") ? toInt(core["TileLines"][0]) : 1;
    return size_t(samples * lines * SizeOf(type));
  }

  //! Wall seconds of dd copying source to target in blocks of the size, as a process.
  double timedDd(const QByteArray &source, const QByteArray &target, size_t blockBytes) {
    const auto start = std::chrono::steady_clock::now();
    const int status = QProcess::execute(
        "dd", {"if=" + QString::fromLocal8Bit(source), "of=" + QString::fromLocal8Bit(target),
               "bs=" + QString::number(blockBytes), "status=none"});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : HUGE_VAL;
  }

  /*
   * The line copy beside a plain copy of the same bytes, taken in turns so
   * that both meet the same machine. Every copy starts on a settled file
   * system with its old output removed, outside its clock. The plain copy
   * is one read-write loop in blocks of the cube's own chunk size, and each
   * turn takes the best of three of it: at a gibibyte a single plain copy
   * varies with the disk's write-back by a factor of three or more, and the
   * share would flatter the line copy. dd copies the same file in the same
   * blocks as a process of its own, the figure a user would measure.
   * "share_of_plain_rate" is the line copy's rate over the plain copy's (the
   * goal is at least 0.5), "share_of_dd_rate" over dd's, and
   * "share_of_reserving_rate" over a plain copy that reserves its target's
   * blocks first, as a new cube does. The time shown is the line copy's.
   */
  void LineCopyBesidePlain(benchmark::State &state, PixelType type) {
    using Clock = std::chrono::steady_clock;
    const int plainRuns = 3;
    // The line copy, the plain copy, the plain copy that reserves its blocks, dd.
    double seconds[4] = {0.0, 0.0, 0.0, 0.0};
    try {
      makeInput(type, copyShape(type));
      const QByteArray lineTarget = outputName("copy", type);
      copyByLine(type, lineTarget);
      std::vector<char> block(chunkBytes(lineTarget, type), 7);
      const QByteArray source = plainSource(state, type, block);
      const QByteArray plainTarget = source + ".copy";
      const auto settled = [&source](const QByteArray &target) {
        ::unlink(target.constData());
        Tavi::Bench::settleFileSystem(source);
      };
      const auto timed = [&settled](const QByteArray &target, const auto &copy) {
        settled(target);
        const auto start = Clock::now();
        copy();
        return std::chrono::duration<double>(Clock::now() - start).count();
      };
      for (auto _ : state) {
        const double line = timed(lineTarget, [&] { copyByLine(type, lineTarget); });
        seconds[0] += line;
        for (const bool reserve : {false, true}) {
          double best = HUGE_VAL;
          for (int run = 0; run < plainRuns; run++) {
            best = std::min(best, timed(plainTarget, [&] {
              Tavi::Bench::copyPlainFile(state, source, plainTarget, block, reserve);
            }));
          }
          seconds[reserve ? 2 : 1] += best;
        }
        settled(plainTarget);
        seconds[3] += timedDd(source, plainTarget, block.size());
        state.SetIterationTime(line);
      }
      state.counters["chunk_bytes"] = double(block.size());
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    if (seconds[0] > 0.0) {
      const double megabytes = double(state.iterations()) * cubeBytes(type) / 1e6;
      state.counters["line_MB_per_s"] = megabytes / seconds[0];
      state.counters["plain_MB_per_s"] = megabytes / seconds[1];
      state.counters["dd_MB_per_s"] = megabytes / seconds[3];
      state.counters["share_of_plain_rate"] = seconds[1] / seconds[0];
      state.counters["share_of_dd_rate"] = seconds[3] / seconds[0];
      state.counters["share_of_reserving_rate"] = seconds[2] / seconds[0];
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  //! Work enough per pixel that the pixels' I/O is a small part of the run.
  struct HeavyCurve {
    void operator()(Buffer &in, Buffer &out) const {
      for (int i = 0; i < in.size(); i++) {
        double x = in[i];
        for (int k = 0; k < 300; k++) {
          x = std::sin(x) * 0.5 + std::sqrt(std::fabs(x) + k);
        }
        out[i] = x;
      }
    }
  };

  QByteArray pixelBytes(const QString &name) {
    Cube cube;
    cube.open(name);
    const qint64 bytes = qint64(cube.sampleCount()) * cube.lineCount() * cube.bandCount() *
                         SizeOf(cube.pixelType());
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll().mid(cube.labelSize(false), bytes);
  }

  void runHeavy(const QString &out, bool threaded) {
    QFile::remove(out);
    ProcessByLine p;
    p.Progress()->DisableAutomaticDisplay();
    p.SetInputCube(inputName(Real, threadedShape), CubeAttributeInput());
    p.SetOutputCube(out, outputAttribute(Real));
    p.ProcessCube(HeavyCurve(), threaded);
    p.EndProcess();
  }

  const QByteArray &serialPixels() {
    static const QByteArray pixels = [] {
      const QString out = Bench::workFolder().filePath("serial.cub");
      runHeavy(out, false);
      return pixelBytes(out);
    }();
    return pixels;
  }

  std::map<int, double> &secondsByThreads() {
    static std::map<int, double> seconds;
    return seconds;
  }

  void Threaded(benchmark::State &state) {
    const int threads = int(state.range(0));
    const int before = QThreadPool::globalInstance()->maxThreadCount();
    const QString out = Bench::workFolder().filePath("threaded" + QString::number(threads) + ".cub");
    try {
      makeInput(Real, threadedShape);
      const QByteArray &expected = serialPixels();
      QThreadPool::globalInstance()->setMaxThreadCount(threads);
      double seconds = 0.0;
      for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runHeavy(out, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      seconds /= double(state.iterations());
      secondsByThreads()[threads] = seconds;
      if (secondsByThreads().count(1)) {
        state.counters["speedup"] = secondsByThreads()[1] / seconds;
      }
      state.counters["identical"] = (pixelBytes(out) == expected) ? 1.0 : 0.0;
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(before);
  }

  void registerAll() {
    for (PixelType type : {UnsignedByte, SignedWord, Real}) {
      const std::string typeName = pixelTypeText(type).toStdString();
      // Rates by wall-clock time: the cube's background writer works in a
      // thread of its own, which the main thread's processor time leaves out.
      benchmark::RegisterBenchmark(("PlainCopy/" + typeName).c_str(), PlainCopy, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("CubeCopy/" + typeName).c_str(), CubeCopy, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("LineCopy/" + typeName).c_str(), LineCopy, type)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("LineCopyBesidePlain/" + typeName).c_str(),
                                   LineCopyBesidePlain, type)
          ->Unit(benchmark::kMillisecond)->UseManualTime();
    }
    benchmark::RegisterBenchmark("Threaded", Threaded)
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
