// Speed of control network files.
//
// A generated network of 250,000 points of 4 measures each (10^6 measures,
// with ids, serial numbers, chooser names and dates of the lengths real
// networks have, two log entries per measure, positions and covariances)
// is written as binary version 2 through ControlNetVersioner::Write, beside
// the same messages serialized with SerializeToArray into one buffer and
// handed to one write(); the bytes after the label must be the same. The
// file is then read through ControlNetVersioner::Read, beside a bare
// ParsePartialFromArray loop over the mapped file with the header's sizes,
// each in a fresh process of its own that reports its own peak memory.
// Rates are the file's bytes over the least time of three runs. The PVL
// save and load of the same network, and the read of the binary file's
// label alone, are reported beside.
//
// Loading the file into a ControlNet (points, measures and the image graph)
// is timed in a process of its own, with its teardown (deleting the
// network) and the heap it holds once loaded, beside its peer: Python's
// protobuf (the C++-backed module Debian ships, its start and import
// outside the clock) decoding the same point messages from the file's
// bytes, plus a plain object build of the same points and measures in C++
// from parsed messages (plain structs, a hash of point ids, and per image
// its measures and the images it shares points with; the parse outside its
// clock). The messages' own heap is measured in that build's process.
// Goals: the load within 1.5 times the decode and the build, at most 1 KB
// per measure of peak beyond the messages' heap, the teardown within a
// quarter of the load.
//
// The file goes to TAVI_BENCH_DIR, else /dev/shm, else the temporary folder;
// TAVI_BENCH_POINTS changes the number of points; the argument "binary"
// leaves out the PVL save and load, which take minutes.
// A plain program: run it by hand.

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <unordered_map>

#include "BenchmarkMain.h"
#include "ProcessStatus.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "FileName.h"
#include "Pvl.h"

using namespace Tavi;

extern char **environ;

namespace {
  //! TAVI_BENCH_POINTS, 250,000 unless set.
  const int Points = qEnvironmentVariableIsSet("TAVI_BENCH_POINTS")
                         ? qEnvironmentVariableIntValue("TAVI_BENCH_POINTS")
                         : 250000;
  const int MeasuresPerPoint = 4;
  const long LabelArea = 65536;

  using Clock = std::chrono::steady_clock;

  double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  std::string padded(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
  }

  std::unique_ptr<ControlNetFileV0002> generatedNetwork() {
    std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
    ControlNetFileHeaderV0002 &header = network->HeaderMessage();
    header.set_networkid("CTX_Southern_Highlands_Mosaic_2013");
    header.set_targetname("Mars");
    header.set_created("2013-04-12T10:11:12");
    header.set_lastmodified("2013-05-01T08:09:10");
    header.set_description("Generated network of the file benchmark");
    header.set_username("benchmark");
    std::vector<ControlPointFileEntryV0002> &points = network->PointMessages();
    points.reserve(Points);
    for (int p = 0; p < Points; ++p) {
      points.emplace_back();
      ControlPointFileEntryV0002 &point = points.back();
      point.set_id("CTX_Highlands_" + padded(p, 7));
      point.set_type(p % 10 == 0 ? ControlPointFileEntryV0002::Constrained
                                 : ControlPointFileEntryV0002::Free);
      point.set_choosername("seeder");
      point.set_datetime("2013-04-12T10:" + padded(p % 60, 2) + ":" + padded(p % 59, 2));
      point.set_apriorix(1000000.0 + p * 3.25);
      point.set_aprioriy(2000000.0 - p * 1.5);
      point.set_aprioriz(-2500000.0 + p * 0.75);
      point.set_adjustedx(1000000.0 + p * 3.25 + 0.125);
      point.set_adjustedy(2000000.0 - p * 1.5 - 0.25);
      point.set_adjustedz(-2500000.0 + p * 0.75 + 0.5);
      if (p % 10 == 0) {
        for (double value : {2500.0, 1.5, -3.25, 2600.0, 4.75, 900.0}) point.add_aprioricovar(value);
        point.set_latitudeconstrained(true);
        point.set_longitudeconstrained(true);
        point.set_radiusconstrained(true);
        point.set_aprioriradiussource(ControlPointFileEntryV0002::DEM);
        point.set_aprioriradiussourcefile("$base/dems/molaMarsPlanetaryRadius0005.cub");
      }
      for (int m = 0; m < MeasuresPerPoint; ++m) {
        ControlPointFileEntryV0002_Measure *measure = point.add_measures();
        measure->set_serialnumber("MRO/CTX/" + padded(1016816309 + (p * 7 + m * 131) % 9000, 10) +
                                  ":" + padded(m * 17 % 256, 3));
        measure->set_type(m == 0 ? ControlPointFileEntryV0002_Measure::Candidate
                                 : ControlPointFileEntryV0002_Measure::RegisteredSubPixel);
        measure->set_choosername(m == 0 ? "seeder" : "registration");
        measure->set_datetime("2013-04-13T11:" + padded(m * 13 % 60, 2) + ":" + padded(p % 60, 2));
        measure->set_sample(100.0 + (p % 5000) * 0.37 + m);
        measure->set_line(2000.0 + (p % 7000) * 1.13 - m);
        measure->set_sampleresidual(0.015625 * (m + 1));
        measure->set_lineresidual(-0.03125 * (m + 1));
        if (m > 0) {
          measure->set_apriorisample(measure->sample() - 0.25);
          measure->set_aprioriline(measure->line() + 0.5);
        }
        for (int l = 0; l < 2; ++l) {
          ControlPointFileEntryV0002_Measure_MeasureLogData *log = measure->add_log();
          log->set_doubledatatype(l == 0 ? 2 : 5);
          log->set_doubledatavalue(l == 0 ? 0.9 + (p % 97) * 0.001 : 0.5 + m * 0.1);
        }
      }
      if (p % 3 == 0) point.set_referenceindex(1);
    }
    return network;
  }

  /**
   * The plain writer: the label area as zeros, then the header and every
   * point serialized with SerializeToArray into one buffer, and one write().
   * Returns the bytes after the label area.
   */
  QByteArray plainWrite(const ControlNetFileV0002 &network, const QString &path) {
    ControlNetFileHeaderV0002 header = network.HeaderMessage();
    size_t total = 0;
    for (const ControlPointFileEntryV0002 &point : network.PointMessages()) {
      total += point.ByteSizeLong();
    }
    total += header.ByteSizeLong();
    std::vector<char> buffer(LabelArea + total, '\0');
    char *at = buffer.data() + LabelArea;
    const int headerSize = static_cast<int>(header.ByteSizeLong());
    header.SerializeToArray(at, headerSize);
    at += headerSize;
    for (const ControlPointFileEntryV0002 &point : network.PointMessages()) {
      const int size = static_cast<int>(point.ByteSizeLong());
      point.SerializeToArray(at, size);
      at += size;
    }
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t written = ::write(handle, buffer.data(), buffer.size());
    ::close(handle);
    if (written != static_cast<ssize_t>(buffer.size())) {
      std::fprintf(stderr, "the plain write failed\n");
    }
    return QByteArray(buffer.data() + LabelArea, static_cast<int>(total));
  }

  /**
   * The process's peak resident size since it started its program. Taken by
   * the process itself: a child's resource usage would also count the
   * parent's memory, which the child shares until it starts its program.
   */
  long peakKilobytes() {
    return std::max(0L, Tavi::Bench::processStatusKilobytes("VmHWM:"));
  }

  //! Bytes the heap has handed out and not had back.
  long long heapInUse() {
    return static_cast<long long>(mallinfo2().uordblks);
  }

  //! The points and measures of a network as plain structs, with the indexes a network keeps.
  struct PlainMeasure {
    std::string serialNumber, chooserName, dateTime;
    int type = 0;
    double sample = 0, line = 0, aprioriSample = 0, aprioriLine = 0, sampleResidual = 0,
           lineResidual = 0;
    std::vector<std::pair<int, double>> log;
  };

  struct PlainPoint {
    std::string id, chooserName, dateTime;
    int type = 0, reference = -1;
    double apriori[3] = {0, 0, 0}, adjusted[3] = {0, 0, 0};
    std::vector<double> covariance;
    std::vector<PlainMeasure> measures;
  };

  struct PlainImage {
    std::vector<std::pair<int, int>> measures;
    std::unordered_map<int, std::vector<int>> joined;
  };

  //! The plain object build from parsed messages: what a network holds, as plain data.
  size_t plainBuild(const std::vector<ControlPointFileEntryV0002> &messages) {
    std::vector<PlainPoint> points(messages.size());
    std::unordered_map<std::string, int> ids;
    std::unordered_map<std::string, int> serials;
    std::vector<PlainImage> images;
    ids.reserve(messages.size());
    for (size_t p = 0; p < messages.size(); ++p) {
      const ControlPointFileEntryV0002 &message = messages[p];
      PlainPoint &point = points[p];
      point.id = message.id();
      point.chooserName = message.choosername();
      point.dateTime = message.datetime();
      point.type = message.type();
      point.reference = message.has_referenceindex() ? message.referenceindex() : -1;
      point.apriori[0] = message.apriorix();
      point.apriori[1] = message.aprioriy();
      point.apriori[2] = message.aprioriz();
      point.adjusted[0] = message.adjustedx();
      point.adjusted[1] = message.adjustedy();
      point.adjusted[2] = message.adjustedz();
      point.covariance.assign(message.aprioricovar().begin(), message.aprioricovar().end());
      ids.emplace(point.id, static_cast<int>(p));
      std::vector<int> own;
      for (const ControlPointFileEntryV0002_Measure &given : message.measures()) {
        point.measures.emplace_back();
        PlainMeasure &measure = point.measures.back();
        measure.serialNumber = given.serialnumber();
        measure.chooserName = given.choosername();
        measure.dateTime = given.datetime();
        measure.type = given.type();
        measure.sample = given.sample();
        measure.line = given.line();
        measure.aprioriSample = given.apriorisample();
        measure.aprioriLine = given.aprioriline();
        measure.sampleResidual = given.sampleresidual();
        measure.lineResidual = given.lineresidual();
        for (const auto &log : given.log()) {
          measure.log.emplace_back(log.doubledatatype(), log.doubledatavalue());
        }
        const auto image = serials.emplace(measure.serialNumber, static_cast<int>(images.size()));
        if (image.second) images.emplace_back();
        images[image.first->second].measures.emplace_back(static_cast<int>(p),
                                                          static_cast<int>(point.measures.size() - 1));
        own.push_back(image.first->second);
      }
      for (int a : own) {
        for (int b : own) {
          if (a == b) continue;
          std::vector<int> &joining = images[a].joined[b];
          if (std::find(joining.begin(), joining.end(), static_cast<int>(p)) == joining.end()) {
            joining.push_back(static_cast<int>(p));
          }
        }
      }
    }
    return points.size() + images.size();
  }

  //! The plain reader: the header and the points parsed from the mapped file.
  void parsedMessages(const QString &path, std::vector<ControlPointFileEntryV0002> &points) {
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    struct stat status;
    ::fstat(handle, &status);
    const char *file = static_cast<const char *>(
        ::mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE, handle, 0));
    const Pvl label(path);
    const PvlObject &core = label.findObject("ProtoBuffer").findObject("Core");
    const long start = core["HeaderStartByte"][0].toLong();
    const int headerBytes = core["HeaderBytes"][0].toInt();
    ControlNetFileHeaderV0002 header;
    header.ParseFromArray(file + start, headerBytes);
    points.reserve(header.pointmessagesizes_size());
    const char *at = file + start + headerBytes;
    for (const int size : header.pointmessagesizes()) {
      points.emplace_back();
      points.back().ParsePartialFromArray(at, size);
      at += size;
    }
    ::munmap(const_cast<char *>(file), status.st_size);
    ::close(handle);
  }

  /**
   * One run in this process: prints its seconds, its points, its peak
   * memory, a second figure (the teardown of a loaded network) and the
   * heap held (by the network, or by the parsed messages) for the parent.
   */
  int childRead(const std::string &kind, const QString &path) {
    const long long heapBefore = heapInUse();
    Clock::time_point start = Clock::now();
    size_t points = 0;
    double seconds = 0;
    double second = 0;
    long long heap = 0;
    if (kind == "versioner") {
      std::unique_ptr<ControlNetFileV0002> network(ControlNetVersioner::Read(FileName(path)));
      points = network->PointMessages().size();
      seconds = secondsSince(start);
    }
    else if (kind == "network") {
      // The network makes its image graph when the graph is first read:
      // that reading is part of the load.
      ControlNet *network = new ControlNet(path);
      network->GetCubeGraphNodes();
      seconds = secondsSince(start);
      heap = heapInUse() - heapBefore;
      points = static_cast<size_t>(network->GetNumPoints());
      start = Clock::now();
      delete network;
      second = secondsSince(start);
    }
    else if (kind == "build") {
      std::vector<ControlPointFileEntryV0002> messages;
      parsedMessages(path, messages);
      heap = heapInUse() - heapBefore;
      start = Clock::now();
      plainBuild(messages);
      seconds = secondsSince(start);
      points = messages.size();
    }
    else {
      std::vector<ControlPointFileEntryV0002> messages;
      parsedMessages(path, messages);
      points = messages.size();
      seconds = secondsSince(start);
    }
    std::printf("%.6f %zu %ld %.6f %lld\n", seconds, points, peakKilobytes(), second, heap);
    return points == static_cast<size_t>(Points) ? 0 : 1;
  }

  struct ChildRun {
    double seconds = 1e300;
    long peakKilobytes = 0;
    double second = 1e300;
    long long heapBytes = 0;
  };

  //! The read of a kind in a fresh process, the least time and the largest peak of three.
  ChildRun readInChildren(const char *self, const std::string &kind, const QString &path) {
    ChildRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
      int pipes[2];
      if (::pipe(pipes) != 0) return run;
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipes[0]);
      const QByteArray file = path.toLocal8Bit();
      char *arguments[] = {const_cast<char *>(self), const_cast<char *>("--read"),
                           const_cast<char *>(kind.c_str()), const_cast<char *>(file.constData()),
                           nullptr};
      pid_t child = 0;
      const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environ);
      posix_spawn_file_actions_destroy(&actions);
      ::close(pipes[1]);
      char text[128] = {0};
      const ssize_t got = spawned == 0 ? ::read(pipes[0], text, sizeof(text) - 1) : 0;
      ::close(pipes[0]);
      int status = 0;
      double seconds = 0;
      size_t points = 0;
      long peak = 0;
      double second = 0;
      long long heap = 0;
      if (spawned != 0 || ::waitpid(child, &status, 0) < 0 || got <= 0 || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0 ||
          std::sscanf(text, "%lf %zu %ld %lf %lld", &seconds, &points, &peak, &second, &heap) != 5) {
        std::fprintf(stderr, "the %s read failed: %s\n", kind.c_str(), text);
        continue;
      }
      run.seconds = std::min(run.seconds, seconds);
      run.peakKilobytes = std::max(run.peakKilobytes, peak);
      run.second = std::min(run.second, second);
      run.heapBytes = std::max(run.heapBytes, heap);
    }
    return run;
  }

  const char *const PythonDecode = R"(
import sys, time
sys.path.insert(0, sys.argv[1])
import ControlNetFileV0002_pb2 as messages
path, start, headerBytes, runs = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, 'rb').read()
header = messages.ControlNetFileHeaderV0002()
header.ParseFromString(data[start:start + headerBytes])
sizes = list(header.pointMessageSizes)
best = float('inf')
for run in range(runs):
    view = memoryview(data)
    t0 = time.perf_counter()
    at = start + headerBytes
    points = []
    for size in sizes:
        point = messages.ControlPointFileEntryV0002()
        point.ParseFromString(view[at:at + size])
        points.append(point)
        at += size
    best = min(best, time.perf_counter() - t0)
    del points
print('%.6f %d' % (best, len(sizes)))
)";

  //! Python's decode of the file's point messages, the least seconds of three; negative on failure.
  double pythonDecode(const QString &path, const QString &folder) {
    const QString proto = QString(TAVI_SOURCE_DIR) + "/src/control/ControlNetFileV0002.proto";
    if (QProcess::execute("protoc", {"--python_out=" + folder,
                                     "--proto_path=" + QFileInfo(proto).absolutePath(), proto}) != 0) {
      std::fprintf(stderr, "protoc failed\n");
      return -1;
    }
    const Pvl label(path);
    const PvlObject &core = label.findObject("ProtoBuffer").findObject("Core");
    QProcess python;
    python.start("/usr/bin/python3", {"-c", PythonDecode, folder, path, core["HeaderStartByte"][0],
                                      core["HeaderBytes"][0], "3"});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
      std::fprintf(stderr, "the Python decode failed: %s\n", python.readAllStandardError().constData());
      return -1;
    }
    return python.readAllStandardOutput().split(' ').value(0).toDouble();
  }

  QString benchFolder() {
    const QByteArray chosen = qgetenv("TAVI_BENCH_DIR");
    if (!chosen.isEmpty()) return QString::fromLocal8Bit(chosen);
    if (QFileInfo("/dev/shm").isWritable()) return "/dev/shm";
    return QDir::tempPath();
  }
}

int main(int argc, char **argv) {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  if (argc == 4 && std::string(argv[1]) == "--read") {
    return childRead(argv[2], QString::fromLocal8Bit(argv[3]));
  }

  QTemporaryDir folder(benchFolder() + "/tavi-bench-netfiles-XXXXXX");
  const QString binary = folder.filePath("network.net");
  const QString plain = folder.filePath("plain.net");
  const QString text = folder.filePath("network.pvl");

  const Clock::time_point made = Clock::now();
  std::unique_ptr<ControlNetFileV0002> network = generatedNetwork();
  std::printf("%d points, %d measures, made in %.2f s\n", Points, Points * MeasuresPerPoint,
              secondsSince(made));

  double writeSeconds = 1e300;
  double plainSeconds = 1e300;
  QByteArray plainBytes;
  for (int run = 0; run < 3; ++run) {
    QFile::remove(binary);
    Clock::time_point start = Clock::now();
    ControlNetVersioner::Write(FileName(binary), *network, false);
    writeSeconds = std::min(writeSeconds, secondsSince(start));

    QFile::remove(plain);
    start = Clock::now();
    plainBytes = plainWrite(*network, plain);
    plainSeconds = std::min(plainSeconds, secondsSince(start));
  }
  QFile written(binary);
  written.open(QIODevice::ReadOnly);
  const QByteArray all = written.readAll();
  const double megabytes = all.size() / 1e6;
  const bool same = all.mid(LabelArea) == plainBytes;
  std::printf("file: %.1f MB\n", megabytes);
  std::printf("write  ControlNetVersioner::Write %7.3f s %7.1f MB/s | SerializeToArray + one write %7.3f s "
              "%7.1f MB/s | %.2f times | same bytes: %s\n",
              writeSeconds, megabytes / writeSeconds, plainSeconds, megabytes / plainSeconds,
              writeSeconds / plainSeconds, same ? "yes" : "NO");

  const ChildRun versioner = readInChildren(argv[0], "versioner", binary);
  const ChildRun bare = readInChildren(argv[0], "plain", binary);

  std::printf("read   ControlNetVersioner::Read  %7.3f s %7.1f MB/s peak %6.0f MB | "
              "ParsePartialFromArray loop %7.3f s %7.1f MB/s peak %6.0f MB | %.2f times, %.2f of the memory\n",
              versioner.seconds, megabytes / versioner.seconds, versioner.peakKilobytes / 1024.0,
              bare.seconds, megabytes / bare.seconds, bare.peakKilobytes / 1024.0,
              versioner.seconds / bare.seconds,
              static_cast<double>(versioner.peakKilobytes) / bare.peakKilobytes);

  const ChildRun loaded = readInChildren(argv[0], "network", binary);
  const ChildRun built = readInChildren(argv[0], "build", binary);
  const double decode = pythonDecode(binary, folder.path());
  const double measures = double(Points) * MeasuresPerPoint;
  const double peer = decode + built.seconds;
  std::printf("load   ControlNet(file) %7.3f s, peak %6.0f MB, holds %5.0f B/measure (messages %5.0f "
              "B/measure), peak beyond the messages %5.0f B/measure (goal <= 1024) | teardown %6.3f s, "
              "%.2f of the load (goal <= 0.25) | Python decode %6.3f s + plain build %6.3f s = %6.3f s "
              "| %.2f times (goal <= 1.5)\n",
              loaded.seconds, loaded.peakKilobytes / 1024.0, loaded.heapBytes / measures,
              built.heapBytes / measures, (loaded.peakKilobytes * 1024.0 - built.heapBytes) / measures,
              loaded.second, loaded.second / loaded.seconds, decode, built.seconds, peer,
              loaded.seconds / peer);

  Clock::time_point start = Clock::now();
  for (int i = 0; i < 100; ++i) {
    const Pvl label(binary);
  }
  std::printf("label  the binary file's label read alone: %.1f microseconds\n",
              secondsSince(start) / 100 * 1e6);

  if (argc > 1 && std::string(argv[1]) == "binary") {
    return same ? 0 : 1;
  }
  start = Clock::now();
  ControlNetVersioner::Write(FileName(text), *network, true);
  const double pvlWrite = secondsSince(start);
  const double pvlMegabytes = QFileInfo(text).size() / 1e6;
  network.reset();
  start = Clock::now();
  std::unique_ptr<ControlNetFileV0002> fromText(ControlNetVersioner::Read(FileName(text)));
  const double pvlRead = secondsSince(start);
  std::printf("pvl    save %7.3f s, load %7.3f s (%.1f MB of text; %.1f and %.1f MB/s)\n", pvlWrite,
              pvlRead, pvlMegabytes, pvlMegabytes / pvlWrite, pvlMegabytes / pvlRead);
  return same ? 0 : 1;
}
