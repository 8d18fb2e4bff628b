// Processing-driver speed, each figure beside its baseline on the same machine.
//
//   tavi_bench_process [benchmark flags]
//
// LineCopy/<type> copies a 4096 x 4096 x 3 cube (TAVI_BENCH_SIZE=n makes it
// n x n x 3) line by line through ProcessByLine; PlainCopy/<type> copies the
// same number of bytes between two files with read and write calls, and
// CubeCopy/<type> the same copy through the cube layer without a driver. The
// line copy should run at no less than half the plain rate; LineCopyBesidePlain
// takes the two in turns and prints that share as "share_of_plain_rate".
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
#include "LineManager.h"
#include "ProcessByLine.h"
#include "Progress.h"

using namespace Tavi;

namespace {
  const int bands = 3;
  const int threadedSide = 1024;

  int cubeSide() {
    const QByteArray size = qgetenv("TAVI_BENCH_SIZE");
    return size.isEmpty() ? 4096 : size.toInt();
  }

  QTemporaryDir &workFolder() {
    static QTemporaryDir folder(
        (qEnvironmentVariableIsSet("TAVI_BENCH_DIR") ? qEnvironmentVariable("TAVI_BENCH_DIR")
                                                     : QDir::tempPath()) +
        "/tavi-bench-process-XXXXXX");
    return folder;
  }

  qint64 cubeBytes(PixelType type) {
    return qint64(cubeSide()) * cubeSide() * bands * SizeOf(type);
  }

  QString inputName(PixelType type, int side) {
    return workFolder().filePath("in" + pixelTypeText(type) + QString::number(side) + ".cub");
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

  void makeInput(PixelType type, int side, int nb) {
    const QString name = inputName(type, side);
    if (QFile::exists(name)) {
      return;
    }
    Cube cube;
    cube.setDimensions(side, side, nb);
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

  //! One line-by-line copy of the input cube of the type, over the last one's output.
  void copyByLine(PixelType type) {
    const QString out = workFolder().filePath("copy" + pixelTypeText(type) + ".cub");
    QFile::remove(out);
    ProcessByLine p;
    p.Progress()->DisableAutomaticDisplay();
    p.SetInputCube(inputName(type, cubeSide()), CubeAttributeInput());
    p.SetOutputCube(out, outputAttribute(type));
    p.StartProcess(copyLine);
    p.EndProcess();
  }

  void LineCopy(benchmark::State &state, PixelType type) {
    try {
      makeInput(type, cubeSide(), bands);
      for (auto _ : state) {
        copyByLine(type);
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
      makeInput(type, cubeSide(), bands);
      const QString out = workFolder().filePath("cubecopy" + pixelTypeText(type) + ".cub");
      for (auto _ : state) {
        QFile::remove(out);
        Cube in;
        in.open(inputName(type, cubeSide()));
        Cube copy;
        copy.setDimensions(in.sampleCount(), in.lineCount(), in.bandCount());
        copy.setPixelType(type);
        copy.setBaseMultiplier(in.base(), in.multiplier());
        copy.create(out);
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
    const QByteArray source = workFolder().filePath("plain" + pixelTypeText(type)).toLocal8Bit();
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (qint64 done = 0; done < cubeBytes(type); done += qint64(block.size())) {
      if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) {
        state.SkipWithError("plain write failed");
      }
    }
    ::close(fd);
    return source;
  }

  //! The baseline: the same number of bytes read from one file and written to another.
  void PlainCopy(benchmark::State &state, PixelType type) {
    std::vector<char> block(1 << 20, 7);
    const QByteArray source = plainSource(state, type, block);
    for (auto _ : state) {
      Tavi::Bench::copyPlainFile(state, source, source + ".copy", block);
    }
    state.SetBytesProcessed(state.iterations() * cubeBytes(type));
  }

  /*
   * The line copy and the plain copy taken in turns, so that both meet the
   * same machine: on a shared machine the rate of either drifts between
   * runs. "share_of_plain_rate" is the line copy's rate over the plain
   * copy's (the goal is at least 0.5); the time shown is the line copy's.
   * "share_of_best_rates" sets the fastest line copy beside the fastest
   * plain copy: where other work comes and goes on the machine, the fastest
   * of each is the one it disturbed least.
   */
  void LineCopyBesidePlain(benchmark::State &state, PixelType type) {
    using Clock = std::chrono::steady_clock;
    std::vector<char> block(1 << 20, 7);
    double lineSeconds = 0.0;
    double plainSeconds = 0.0;
    double bestLine = HUGE_VAL;
    double bestPlain = HUGE_VAL;
    try {
      makeInput(type, cubeSide(), bands);
      const QByteArray source = plainSource(state, type, block);
      for (auto _ : state) {
        const auto start = Clock::now();
        copyByLine(type);
        const auto lineDone = Clock::now();
        state.PauseTiming();
        Tavi::Bench::copyPlainFile(state, source, source + ".copy", block);
        const double plain = std::chrono::duration<double>(Clock::now() - lineDone).count();
        state.ResumeTiming();
        const double line = std::chrono::duration<double>(lineDone - start).count();
        plainSeconds += plain;
        lineSeconds += line;
        bestPlain = std::min(bestPlain, plain);
        bestLine = std::min(bestLine, line);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    if (lineSeconds > 0.0) {
      state.counters["share_of_plain_rate"] = plainSeconds / lineSeconds;
      state.counters["share_of_best_rates"] = bestPlain / bestLine;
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
    p.SetInputCube(inputName(Real, threadedSide), CubeAttributeInput());
    p.SetOutputCube(out, outputAttribute(Real));
    p.ProcessCube(HeavyCurve(), threaded);
    p.EndProcess();
  }

  const QByteArray &serialPixels() {
    static const QByteArray pixels = [] {
      const QString out = workFolder().filePath("serial.cub");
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
    const QString out = workFolder().filePath("threaded" + QString::number(threads) + ".cub");
    try {
      makeInput(Real, threadedSide, 1);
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
    for (PixelType type : {UnsignedByte, Real}) {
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
          ->Unit(benchmark::kMillisecond)->UseRealTime();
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
