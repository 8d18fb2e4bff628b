// Tonal equalization speed beside its limits on the same machine.
//
//   tavi_bench_equalization [benchmark flags]
//
// Two 4096 x 4096 Real equirectangular cubes overlap by half (the second
// starts 2048 samples right of the first); the second is held.
//
// Statistics times calculateStatistics at 100 % sampling: every line of
// both cubes for their band statistics, then every line of the overlap
// window (2049 x 4097, one past each cube's edge) of both for the pair
// statistics, and the solve. PlainRead reads the same lines through the
// cube layer with nothing done to them: what the calculation cannot beat.
// Both report MB/s of pixels read, and StatisticsBesidePlain takes the two
// in turns and prints "share_of_plain_rate" (the goal is at least 0.7).
// Numpy times numpy's mean and standard deviation of both images and the
// mean, deviation and covariance of their overlapping halves, on the same
// float arrays already in memory (the interpreter's start and the loading
// are outside its clock), over the same byte count.
//
// Correction times applyCorrection writing both corrected cubes; LineCopy
// copies the same two cubes through ProcessByLine as the processing
// benchmark does. CorrectionBesideLineCopy prints "share_of_line_copy_rate"
// (the goal is at least 0.5). Old outputs are removed and the file system
// written back outside every clock.
//
// The files (64 MiB per cube and its raw copy for numpy, and the outputs)
// go to TAVI_BENCH_DIR, default the system's temporary folder.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <vector>

#include "../BenchmarkMain.h"
#include "../PlainFileCopy.h"
#include "Brick.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "Equalization.h"
#include "IException.h"
#include "IString.h"
#include "MosaicMapping.h"
#include "LineManager.h"
#include "Preference.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;

  const int Side = 4096;
  const int Shift = Side / 2;
  // The overlap window reaches one sample and one line past the cubes' edges.
  const int WindowWidth = Side - Shift + 1;
  const int WindowHeight = Side + 1;
  const double BytesRead =
      2.0 * Side * Side * sizeof(float) + 2.0 * WindowWidth * WindowHeight * sizeof(float);
  const double BytesCorrected = 2.0 * Side * Side * sizeof(float);


  //! The two cubes, their raw float copies for numpy, and their lists, made once.
  struct Inputs {
    QTemporaryDir folder{Bench::benchFolder() + "/tavi-bench-equalization-XXXXXX"};
    QString cubes[2];
    QString raws[2];
    QString fromList;
    QString holdList;

    Inputs() {
      for (int k = 0; k < 2; k++) {
        make(k);
      }
      fromList = folder.filePath("from.lis");
      writeText(fromList, cubes[0] + "\n" + cubes[1] + "\n");
      holdList = folder.filePath("hold.lis");
      writeText(holdList, cubes[1] + "\n");
    }

    static void writeText(const QString &path, const QString &text) {
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(text.toLatin1());
    }

    void make(int k) {
      cubes[k] = folder.filePath(QString("input%1.cub").arg(k));
      raws[k] = folder.filePath(QString("input%1.f32").arg(k));
      QFile raw(raws[k]);
      raw.open(QIODevice::WriteOnly);
      std::vector<float> row(Side);

      Cube cube;
      cube.setDimensions(Side, Side, 1);
      cube.setPixelType(Real);
      cube.create(cubes[k]);
      LineManager line(cube);
      const double gain = k ? 1.0 : 1.7;
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          const int s = i + 1 + k * Shift;
          row[i] = float(gain * (100.0 + 30.0 * std::sin(s * 0.01) * std::cos(line.Line() * 0.013) +
                                 (s * 7 + line.Line() * 13) % 17));
          line[i] = row[i];
        }
        cube.write(line);
        raw.write(reinterpret_cast<const char *>(row.data()), qint64(row.size() * sizeof(float)));
      }
      cube.putGroup(Testing::mosaicMapping(k * Shift, 0));
    }

    QByteArray folderPath() const {
      return folder.path().toLocal8Bit();
    }
  };

  Inputs &inputs() {
    static Inputs made;
    return made;
  }

  double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  double calculate() {
    Inputs &in = inputs();
    Equalization equalization(OverlapNormalization::SolveGainsAndOffsets, in.fromList);
    equalization.addHolds(in.holdList);
    Tavi::Bench::settleFileSystem(in.folderPath());
    const auto start = Clock::now();
    equalization.calculateStatistics(100.0, 1000, false, LeastSquares::QRD);
    return secondsSince(start);
  }

  //! The lines the calculation reads, read through the cube layer and left alone.
  double readPlainly() {
    Inputs &in = inputs();
    Tavi::Bench::settleFileSystem(in.folderPath());
    const auto start = Clock::now();
    double sink = 0.0;
    for (const QString &name : in.cubes) {
      Cube cube;
      cube.open(name);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        cube.read(line);
        sink += line[0];
      }
    }
    Cube first;
    first.open(in.cubes[0]);
    Cube second;
    second.open(in.cubes[1]);
    Brick x(WindowWidth, 1, 1, WindowWidth, 1, 1, Real);
    Brick y(WindowWidth, 1, 1, WindowWidth, 1, 1, Real);
    for (int offset = 0; offset < WindowHeight; offset++) {
      x.SetBasePosition(Shift + 1, 1 + offset, 1);
      y.SetBasePosition(1, 1 + offset, 1);
      first.read(x);
      second.read(y);
      sink += x[0] + y[0];
    }
    benchmark::DoNotOptimize(sink);
    return secondsSince(start);
  }

  using Pass = double (*)();

  //! One pass per iteration, its rate in bytes per second.
  void timed(benchmark::State &state, Pass pass, double bytes) {
    try {
      for (auto _ : state) {
        state.SetIterationTime(pass());
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  }

  /**
   * A pass and its baseline taken in turns, so that both meet the machine
   * in the same state; the time shown is the pass's, and the counter named
   * share its rate over the baseline's.
   */
  void inTurns(benchmark::State &state, Pass pass, Pass baseline, double bytes,
               const char *share) {
    double passSeconds = 0.0;
    double baselineSeconds = 0.0;
    try {
      for (auto _ : state) {
        const double seconds = pass();
        baselineSeconds += baseline();
        passSeconds += seconds;
        state.SetIterationTime(seconds);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
    if (passSeconds > 0.0) {
      state.counters[share] = baselineSeconds / passSeconds;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  }

  /**
   * numpy on the arrays in memory: the script loads both, then prints the
   * seconds its statistics took, which is the figure reported.
   */
  void Numpy(benchmark::State &state) {
    Inputs &in = inputs();
    const QString script =
        QString("import time, numpy as np\n"
                "a = np.fromfile('%1', dtype=np.float32).reshape(%3, %3)\n"
                "b = np.fromfile('%2', dtype=np.float32).reshape(%3, %3)\n"
                "t = time.perf_counter()\n"
                "r = [a.mean(), a.std(ddof=1), b.mean(), b.std(ddof=1)]\n"
                "x = a[:, %4:].ravel(); y = b[:, :%4].ravel()\n"
                "r += [x.mean(), x.std(ddof=1), y.mean(), y.std(ddof=1), np.cov(x, y)[0, 1]]\n"
                "print(time.perf_counter() - t)\n")
            .arg(in.raws[0], in.raws[1])
            .arg(Side)
            .arg(Shift);
    for (auto _ : state) {
      QProcess python;
      python.start("/usr/bin/python3", {"-c", script});
      python.waitForFinished(-1);
      bool ok = false;
      const double seconds = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&ok);
      if (!ok) {
        state.SkipWithError("numpy did not report its time");
        break;
      }
      state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * BytesRead));
  }

  //! The corrected cubes' names, removed with the file system settled.
  void clearOutputs() {
    Inputs &in = inputs();
    for (const QString &name : in.cubes) {
      QFile::remove(QString(name).replace(".cub", ".equ.cub"));
      QFile::remove(QString(name).replace(".cub", ".copy.cub"));
    }
    Tavi::Bench::settleFileSystem(in.folderPath());
  }

  Equalization &calculated() {
    static Equalization *equalization = [] {
      Equalization *made =
          new Equalization(OverlapNormalization::SolveGainsAndOffsets, inputs().fromList);
      made->addHolds(inputs().holdList);
      made->calculateStatistics(100.0, 1000, false, LeastSquares::QRD);
      return made;
    }();
    return *equalization;
  }

  double correct() {
    Equalization &equalization = calculated();
    clearOutputs();
    const auto start = Clock::now();
    equalization.applyCorrection("");
    return secondsSince(start);
  }

  void copyLine(Buffer &in, Buffer &out) {
    out.Copy(in, false);
  }

  double copyByLine() {
    clearOutputs();
    const auto start = Clock::now();
    for (const QString &name : inputs().cubes) {
      ProcessByLine p;
      p.Progress()->DisableAutomaticDisplay();
      p.SetInputCube(name, CubeAttributeInput());
      CubeAttributeOutput att;
      att.setPixelType(Real);
      p.SetOutputCube(QString(name).replace(".cub", ".copy.cub"), att);
      p.StartProcess(copyLine);
      p.EndProcess();
    }
    return secondsSince(start);
  }

  void registerAll() {
    // The drivers' own progress would fill the report.
    Preference::Preferences().findGroup("UserInterface").addKeyword(
        PvlKeyword("ProgressBar", "Off"), PvlContainer::Replace);
    using benchmark::RegisterBenchmark;
    using benchmark::State;
    for (auto *bench : {
             RegisterBenchmark("Statistics", [](State &s) { timed(s, calculate, BytesRead); }),
             RegisterBenchmark("PlainRead", [](State &s) { timed(s, readPlainly, BytesRead); }),
             RegisterBenchmark("StatisticsBesidePlain",
                               [](State &s) {
                                 inTurns(s, calculate, readPlainly, BytesRead,
                                         "share_of_plain_rate");
                               }),
             RegisterBenchmark("Numpy", Numpy),
             RegisterBenchmark("Correction", [](State &s) { timed(s, correct, BytesCorrected); }),
             RegisterBenchmark("LineCopy", [](State &s) { timed(s, copyByLine, BytesCorrected); }),
             RegisterBenchmark("CorrectionBesideLineCopy", [](State &s) {
               inTurns(s, correct, copyByLine, BytesCorrected, "share_of_line_copy_rate");
             })}) {
      bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
