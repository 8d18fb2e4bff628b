// New files at the disk's pace: each new cube or export is synced before it
// takes its name, and these figures say what that costs beside the disk's
// own pace and beside an earlier build.
//
//   tavi_bench_new_files [benchmark flags]
//
// NewCube/<type> makes a new tiled cube of TAVI_BENCH_MIB MiB of pixels
// (default 400; 4096 samples by 4 bands by as many lines as that takes) and
// writes it by lines. LineCopy copies a byte cube of that size through
// ProcessByLine into a new cube. PdsExport exports a 4096 x 4096 Real cube
// (64 MiB) as an attached PDS product through a PartialFile, as the
// examples write one. SmallCubes makes 1,000 new 64 x 64 cubes.
//
// Every measured run is a process of its own (this program started again
// for the one task), its old output removed and the file system written
// back first, outside its clock; a task times its work itself, from before
// its first file is made to after its last is closed, leaving out the
// start of a process that loads the library. Each round takes in turns: the task with
// this build's library; the same task with the libraries of earlier builds
// whose folders (colon-separated, put first in LD_LIBRARY_PATH) are named
// by TAVI_BENCH_BEFORE, a build that syncs its new files but truncates them
// when it opens them again (its examples' PDS product through its
// PartialFile's path and a truncating stream), and by TAVI_BENCH_UNSYNCED,
// a build from before the temporary names and syncs (its PDS product
// written under its own name); and the disk's own pace for the same bytes:
// `dd conv=fsync` of a file of the output's size, or, for the small cubes,
// one process that writes each small cube's bytes into a new file, syncs
// and renames it. The counters are the medians of TAVI_BENCH_ROUNDS rounds
// (default 5) with their ranges, and the ratios of the medians:
// "over_before", "over_unsynced" (this build's time over the other's) and
// "over_disk".
//
// The files go to TAVI_BENCH_DIR (default: the system's temporary folder).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <vector>

#include "BenchmarkMain.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "LineManager.h"
#include "PartialFile.h"
#include "ProcessByLine.h"
#include "ProcessExportPds.h"
#include "Progress.h"
#include "format/BenchRuns.h"

using namespace Tavi;

namespace {
  const int smallCubeCount = 1000;

  int cubeLines(PixelType type) {
    const QByteArray mebibytes = qgetenv("TAVI_BENCH_MIB");
    const qint64 bytes = (mebibytes.isEmpty() ? 400 : mebibytes.toLongLong()) << 20;
    return int(bytes / (4096 * 4 * SizeOf(type)));
  }

  void writeNewCube(const QString &name, PixelType type, int samples, int lines, int bands) {
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setPixelType(type);
    if (type != Real) cube.setMinMax(0.0, 250.0);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = (i + line.Line()) % 250;
      cube.write(line);
    }
    cube.close();
  }

  void copyLine(Buffer &in, Buffer &out) {
    out.Copy(in, false);
  }

  // The tasks, each run in a process of its own.

  /**
   * Times the work and writes its seconds into the file that
   * TAVI_BENCH_SECONDS names, for the benchmark to read.
   */
  void timed(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ofstream(qgetenv("TAVI_BENCH_SECONDS").constData()) << seconds;
  }

  //! cube: the name, the pixel type and the lines of a new 4096 x lines x 4 cube.
  void cubeTask(const QStringList &arguments) {
    timed([&] {
      writeNewCube(arguments[0], pixelTypeFromText(arguments[1]), 4096, arguments[2].toInt(), 4);
    });
  }

  //! copy: the input cube and the new copy's name.
  void copyTask(const QStringList &arguments) {
    ProcessByLine process;
    process.Progress()->DisableAutomaticDisplay();
    process.SetInputCube(arguments[0], CubeAttributeInput());
    CubeAttributeOutput bytes;
    bytes.setPixelType(UnsignedByte);
    timed([&] {
      process.SetOutputCube(arguments[1], bytes);
      process.StartProcess(copyLine);
      process.EndProcess();
    });
  }

  void exportPds(ProcessExportPds &process, const QString &path, std::ios::openmode mode) {
    std::ofstream stream(QFile::encodeName(path).constData(), mode | std::ios::binary);
    process.OutputLabel(stream);
    process.StartProcess(stream);
    stream.close();
    if (!stream) {
      throw IException(IException::IoError, "the product was not written", TAVI_FILEINFO);
    }
  }

  /**
   * pds: the cube, the product and how the product is written as each
   * build's examples write it: "stream" through a PartialFile and a stream
   * that does not truncate, "trunc" through one and a truncating stream,
   * "plain" under the product's own name.
   */
  void pdsTask(const QStringList &arguments) {
    ProcessExportPds process;
    process.Progress()->DisableAutomaticDisplay();
    process.SetInputCube(arguments[0], CubeAttributeInput());
    process.StandardPdsLabel(ProcessExportPds::Image);
    process.LabelSize();
    timed([&] {
      if (arguments[2] == "plain") {
        exportPds(process, arguments[1], std::ios::out | std::ios::trunc);
      }
      else {
        PartialFile product(arguments[1]);
        exportPds(process, product.path(),
                  arguments[2] == "trunc" ? std::ios::out | std::ios::trunc
                                          : std::ios::in | std::ios::out);
        product.keep();
      }
    });
    process.EndProcess();
  }

  //! small: the folder the small cubes go into.
  void smallTask(const QStringList &arguments) {
    timed([&] {
      for (int i = 0; i < smallCubeCount; i++) {
        writeNewCube(arguments[0] + "/" + QString::number(i) + ".cub", Real, 64, 64, 1);
      }
    });
  }

  /**
   * plainsmall: the folder and the bytes of one small cube. Each is written
   * into a new file, synced and renamed, with plain system calls.
   */
  void plainSmallTask(const QStringList &arguments) {
    const std::vector<char> bytes(size_t(arguments[1].toLongLong()), 7);
    timed([&] {
      for (int i = 0; i < smallCubeCount; i++) {
        const QByteArray name = QFile::encodeName(arguments[0] + "/" + QString::number(i));
        const QByteArray made = name + ".new";
        const int file =
            ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 || ::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
            ::fsync(file) != 0 || ::close(file) != 0 ||
            ::rename(made.constData(), (name + ".cub").constData()) != 0) {
          throw IException(IException::IoError, "a plain small file was not written",
                           TAVI_FILEINFO);
        }
      }
    });
  }

  // The measurement.

  QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString workPath(const QString &name) {
    return Bench::workFolder().filePath(name);
  }

  //! Empties the folder of what a run before left there, and writes the file system back.
  void emptyFolder(const QString &folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    Bench::settleFileSystem(QFile::encodeName(folder));
  }

  //! The sides of a round, in turns: this build, the earlier builds named, the disk.
  enum Side { ThisBuild, BuildBefore, UnsyncedBuild, Disk, SideCount };
  const char *const sideNames[SideCount] = {"this", "before", "unsynced", "disk"};
  const char *const sideLibraries[SideCount] = {nullptr, "TAVI_BENCH_BEFORE",
                                                "TAVI_BENCH_UNSYNCED", nullptr};

  bool measured(Side side) {
    return !sideLibraries[side] || !qgetenv(sideLibraries[side]).isEmpty();
  }

  //! The seconds a task took, with an earlier build's libraries first for its side.
  double timedTask(const QString &task, const QStringList &arguments, Side side) {
    const QByteArray libraries = qgetenv("LD_LIBRARY_PATH");
    if (sideLibraries[side]) {
      qputenv("LD_LIBRARY_PATH", qgetenv(sideLibraries[side]) + ":" + libraries);
    }
    const QString secondsFile = workPath("seconds");
    QFile::remove(secondsFile);
    qputenv("TAVI_BENCH_SECONDS", QFile::encodeName(secondsFile));
    const Bench::Measured run = Bench::runTask(task, arguments);
    if (libraries.isEmpty()) qunsetenv("LD_LIBRARY_PATH");
    else qputenv("LD_LIBRARY_PATH", libraries);
    Bench::secondsOf(run, task + " (" + sideNames[side] + ")");
    return contentsOf(secondsFile).toDouble();
  }

  double timedDd(const QString &target, qint64 bytes) {
    return Bench::secondsOf(
        Bench::runProcess({"dd", "if=/dev/zero", "of=" + target, "bs=1M", "iflag=count_bytes",
                           "count=" + QString::number(bytes), "conv=fsync", "status=none"}),
        "dd");
  }

  /**
   * The rounds of one case: run(side) times one side in its emptied
   * folder, this build first in each round so that it makes the output
   * whose size the disk's side writes.
   */
  void measure(benchmark::State &state, const std::function<double(Side)> &run) {
    std::vector<double> seconds[SideCount];
    try {
      for (auto _ : state) {
        for (int round = 0; round < Bench::rounds(5); round++) {
          for (int side = 0; side < SideCount; side++) {
            if (measured(Side(side))) seconds[side].push_back(run(Side(side)));
          }
        }
        state.SetIterationTime(Bench::median(seconds[ThisBuild]));
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
      return;
    }
    const double mine = Bench::median(seconds[ThisBuild]);
    for (int side = 0; side < SideCount; side++) {
      if (seconds[side].empty()) continue;
      const auto range = std::minmax_element(seconds[side].begin(), seconds[side].end());
      const std::string name(sideNames[side]);
      state.counters[name + "_s"] = Bench::median(seconds[side]);
      state.counters[name + "_min_s"] = *range.first;
      state.counters[name + "_max_s"] = *range.second;
      if (side != ThisBuild) state.counters["over_" + name] = mine / Bench::median(seconds[side]);
    }
  }

  //! A case whose output is one file: the task writes the file of the name, dd the same bytes.
  void measureOneFile(benchmark::State &state, const QString &task, const QString &name,
                      const std::function<QStringList(const QString &)> &arguments) {
    const QString folder = workPath(task);
    const QString target = folder + "/" + name;
    qint64 bytes = 0;
    measure(state, [&](Side side) {
      emptyFolder(folder);
      if (side == Disk) return timedDd(target, bytes);
      QStringList given = arguments(target);
      if (task == "pds") {
        given << (side == ThisBuild ? "stream" : side == BuildBefore ? "trunc" : "plain");
      }
      const double seconds = timedTask(task, given, side);
      if (side == ThisBuild) bytes = QFileInfo(target).size();
      return seconds;
    });
    state.counters["output_MB"] = double(bytes) / 1e6;
  }

  void NewCube(benchmark::State &state, PixelType type) {
    const QString typeName = pixelTypeText(type);
    measureOneFile(state, "cube", "out.cub", [&](const QString &target) {
      return QStringList{target, typeName, QString::number(cubeLines(type))};
    });
  }

  void LineCopy(benchmark::State &state) {
    const QString input = workPath("copied.cub");
    if (!QFile::exists(input)) writeNewCube(input, UnsignedByte, 4096, cubeLines(UnsignedByte), 4);
    measureOneFile(state, "copy", "out.cub", [&](const QString &target) {
      return QStringList{input, target};
    });
  }

  void PdsExport(benchmark::State &state) {
    const QString input = workPath("exported.cub");
    if (!QFile::exists(input)) writeNewCube(input, Real, 4096, 4096, 1);
    measureOneFile(state, "pds", "out.img", [&](const QString &target) {
      return QStringList{input, target};
    });
  }

  void SmallCubes(benchmark::State &state) {
    const QString folder = workPath("small");
    qint64 bytes = 0;
    measure(state, [&](Side side) {
      emptyFolder(folder);
      if (side == Disk) return timedTask("plainsmall", {folder, QString::number(bytes)}, side);
      const double seconds = timedTask("small", {folder}, side);
      if (side == ThisBuild) bytes = QFileInfo(folder + "/0.cub").size();
      return seconds;
    });
    state.counters["ms_per_cube"] = state.counters["this_s"] * 1000.0 / smallCubeCount;
  }

  void registerAll() {
    for (PixelType type : {UnsignedByte, Real}) {
      benchmark::RegisterBenchmark(("NewCube/" + pixelTypeText(type).toStdString()).c_str(),
                                   NewCube, type)
          ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
    benchmark::RegisterBenchmark("LineCopy", LineCopy)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("PdsExport", PdsExport)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("SmallCubes", SmallCubes)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  Bench::addTask("cube", cubeTask);
  Bench::addTask("copy", copyTask);
  Bench::addTask("pds", pdsTask);
  Bench::addTask("small", smallTask);
  Bench::addTask("plainsmall", plainSmallTask);
  const int task = Bench::runTaskIfAsked(argc, argv);
  if (task >= 0) return task;
  return Bench::runBenchmarks(argc, argv, registerAll);
}
