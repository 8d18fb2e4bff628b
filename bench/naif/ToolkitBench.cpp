// Per-call cost of the navigation toolkit layer beside direct evaluation:
// spkez_c of an SPK type 2 segment (Chebyshev series) and of a type 13
// segment (Hermite interpolation), and pxform_c through a C-kernel type 3
// frame and a fixed offset, each beside the same evaluation on data held in
// memory; then the time and memory of loading an SPK of 10,000 segments
// beside reading its bytes, and the time of loading 500 distinct small text
// kernels beside reading their bytes and parsing their assignments. The kernels are written to a
// temporary folder by the test suite's writers.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CkSegmentData.h"
#include "DafWriter.h"
#include "Matrix3.h"
#include "NaifToolkit.h"
#include "Polynomials.h"
#include "SclkKernelText.h"
#include "SpkSegmentData.h"
#include "TextKernelReader.h"

using namespace Tavi::Testing;
using TaviNaif::Matrix3;

namespace {

// Each benchmark writes its kernel into the folder made by main, hands it to the toolkit through
// load, and times a loop of toolkit queries against a loop that evaluates the same numbers
// directly. In the per-call benchmarks both loops visit the same epochs, and report prints their
// ratio. The toolkit's error action has to be set before the first load, because load asks for a
// failure after the call. The first three kernels stay loaded until main clears the pool, so the
// benchmarks use separate body and frame ids.
const int Calls = 2000000;
const double Day = 86400.0;
// Volatile, so that adding a result to it obliges the compiler to carry out the loops being timed.
volatile double sink = 0.0;

// The action has to make Calls evaluations itself, since the elapsed time is divided by that
// number. The first run is not timed and lets caches and lazily built state settle.
template <typename Action>
double nanosecondsPerCall(Action action) {
  action();
  auto start = std::chrono::steady_clock::now();
  action();
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / Calls;
}

// Spreads the calls over the day in steps of 0.0432 s: call 1,000,000 falls at 43200. The last
// call stays just below Day, inside the coverage of every segment. Day comes first so that the
// product is formed in double.
double epoch(int i) {
  return Day * i / Calls;
}

// The last three components are the exact time derivatives of the first three. Keep them so when
// changing the path, since the Hermite evaluation takes them as slopes.
void orbit(double t, double s[6]) {
  double w = 2.0 * M_PI / 6000.0, a = 0.3 + w * t;
  s[0] = 7000.0 * std::cos(a);
  s[1] = 7000.0 * std::sin(a) * 0.9;
  s[2] = 7000.0 * std::sin(a) * 0.43;
  s[3] = -7000.0 * w * std::sin(a);
  s[4] = 7000.0 * w * std::cos(a) * 0.9;
  s[5] = 7000.0 * w * std::cos(a) * 0.43;
}

void report(const char *what, double layer, double direct) {
  // A ratio above 3 adds a remark to the line but does not change the exit status.
  std::printf("%-44s %8.1f ns/call   direct %8.1f ns   ratio %5.2f%s\n", what, layer, direct, layer / direct,
              layer <= 3.0 * direct ? "" : "   (above 3)");
}

void load(const std::string &path) {
  furnsh_c(path.c_str());
  // Under the RETURN action a failed furnsh_c comes back like a successful one, so the error
  // status has to be asked for. The buffer holds the toolkit's longest message, 1840 characters,
  // and its terminator.
  if (failed_c()) {
    char message[1841];
    getmsg_c("LONG", sizeof(message), message);
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), message);
    std::exit(1);
  }
}

// The geometric state of the target relative to Mars, epoch after epoch.
double spkezPerCall(int target) {
  return nanosecondsPerCall([target] {
    double state[6], lt;
    for (int i = 0; i < Calls; ++i) {
      spkez_c(target, epoch(i), "J2000", "NONE", 499, state, &lt);
      sink = sink + state[0] + state[3];
    }
  });
}

void chebyshevSegment(const std::string &folder) {
  const double length = 600.0;
  // 86400 / 600 gives 144 records of 44 doubles: midpoint, radius, then 14 coefficients for each
  // of x, y and z.
  const int records = static_cast<int>(Day / length), coefficients = 14, size = 2 + 3 * coefficients;
  std::vector<double> data = SpkSegmentData::chebyshev(2, orbit, 0.0, length, records, coefficients);
  DafWriter writer("DAF/SPK", 2, 6);
  writer.segment({0.0, Day}, {-1001, 499, 1, 2}, data);
  load(writer.write(folder + "/chebyshev.bsp"));
  double layer = spkezPerCall(-1001);
  double direct = nanosecondsPerCall([&] {
    for (int i = 0; i < Calls; ++i) {
      double et = epoch(i);
      // Epoch 43200 gives record 72. The bound keeps an epoch equal to Day, which would give 144,
      // in the last record.
      int index = std::min(records - 1, static_cast<int>(et / length));
      const double *record = data.data() + index * size;
      // Maps the epoch to -1 .. 1 within its record: record 72 has midpoint 43500 and radius 300,
      // so 43200 becomes -1.
      double s = (et - record[0]) / record[1], state[6];
      for (int c = 0; c < 3; ++c) {
        double slope;
        TaviNaif::Polynomials::chebyshev(record + 2 + c * coefficients, coefficients, s, state[c], slope);
        // The slope is per unit of s, so dividing by the radius in seconds turns it into a
        // velocity.
        state[c + 3] = slope / record[1];
      }
      sink = sink + state[0] + state[3];
    }
  });
  report("spkez_c, SPK type 2 (14 coefficients)", layer, direct);
}

void hermiteSegment(const std::string &folder) {
  std::vector<double> epochs;
  // The end of the day is included, which gives 1441 knots and covers the whole segment.
  for (double t = 0.0; t <= Day; t += 60.0) {
    epochs.push_back(t);
  }
  const int window = 8, count = static_cast<int>(epochs.size());
  std::vector<double> data = SpkSegmentData::unequalSteps(epochs, orbit, window - 1);
  DafWriter writer("DAF/SPK", 2, 6);
  writer.segment({0.0, Day}, {-1002, 499, 1, 13}, data);
  load(writer.write(folder + "/hermite.bsp"));
  double layer = spkezPerCall(-1002);
  double direct = nanosecondsPerCall([&] {
    for (int i = 0; i < Calls; ++i) {
      double et = epoch(i);
      // The knot before the epoch: at 90 s lower_bound finds knot 2 (120 s), so low is 1. At epoch
      // 0 it finds knot 0, and the outer bound stops low from becoming -1.
      int low = std::max(0, static_cast<int>(std::lower_bound(epochs.begin(), epochs.end(), et) - epochs.begin()) - 1);
      // Centres the eight knots on the epoch and shifts them inward at the ends. At 43230 s low is
      // 720 and the window is 717 to 724, four knots on each side; at 86399 s the start is held at
      // 1441 - 8 = 1433.
      int first = std::max(0, std::min(low - (window - 1) / 2, count - window));
      const double *states = data.data() + 6 * first;
      double state[6];
      for (int c = 0; c < 3; ++c) {
        // States lie six doubles apart, position before velocity, so the stride is 6 and the
        // slopes of axis c begin three places after its values.
        TaviNaif::Polynomials::hermite(epochs.data() + first, states + c, states + c + 3, 6, window, et, state[c],
                                       state[c + 3]);
      }
      sink = sink + state[0] + state[3];
    }
  });
  report("spkez_c, SPK type 13 (window of 8)", layer, direct);
}

// The camera is a fixed offset from the bus, and the bus takes its orientation from a C-kernel, so
// a query from J2000 to the camera passes through both. No clock is named for the bus; the toolkit
// then derives it as -95000 / 1000 = -95, the clock pointingChain writes.
const char *const Frames =
    "\\begindata\n"
    "FRAME_BENCH_BUS = -95000\nFRAME_-95000_NAME = 'BENCH_BUS'\nFRAME_-95000_CLASS = 3\n"
    "FRAME_-95000_CLASS_ID = -95000\nFRAME_-95000_CENTER = -95\n"
    "FRAME_BENCH_CAMERA = -95001\nFRAME_-95001_NAME = 'BENCH_CAMERA'\nFRAME_-95001_CLASS = 4\n"
    "FRAME_-95001_CLASS_ID = -95001\nFRAME_-95001_CENTER = -95\n"
    "TKFRAME_-95001_RELATIVE = 'BENCH_BUS'\nTKFRAME_-95001_SPEC = 'ANGLES'\nTKFRAME_-95001_UNITS = 'DEGREES'\n"
    "TKFRAME_-95001_AXES = ( 1 2 3 )\nTKFRAME_-95001_ANGLES = ( 10 -20 30 )\n";

void pointingChain(const std::string &folder) {
  std::string clockPath = folder + "/bench.tsc", framePath = folder + "/bench.tf";
  DafWriter::writeImage(clockPath, SclkKernelText::milliseconds(-95).text());
  DafWriter::writeImage(framePath, Frames);
  load(clockPath);
  load(framePath);
  std::vector<CkSegmentData::Record> records;
  const double axis[3] = {0.6, 0.0, 0.8};
  for (double t = 0.0; t <= Day; t += 1.0) {
    double r[3][3];
    // The turn rate grows from 0.001 to about 0.018 rad/s, so neighbouring records one second
    // apart differ by a small angle and the shortest rotation between them is unambiguous. The
    // axis has unit length (0.36 + 0.64).
    axisar_c(axis, 1e-3 * t + 1e-7 * t * t, r);
    CkSegmentData::Record record;
    // The clock counts milliseconds, so one second is 1000 ticks; the segment bounds and the
    // direct loop use the same factor.
    record.tag = 1000.0 * t;
    m2q_c(r, record.q);
    std::fill(record.av, record.av + 3, 0.0);
    records.push_back(record);
  }
  DafWriter writer("DAF/CK", 2, 6);
  // The single interval start at 0 puts all records in one interpolation interval, so every epoch
  // of the day has pointing.
  writer.segment({0.0, 1000.0 * Day}, {-95000, 1, 3, 1}, CkSegmentData::interpolated(records, {0.0}, true));
  load(writer.write(folder + "/bench.bc"));
  double layer = nanosecondsPerCall([] {
    double r[3][3];
    for (int i = 0; i < Calls; ++i) {
      pxform_c("J2000", "BENCH_CAMERA", epoch(i), r);
      sink = sink + r[0][1];
    }
  });
  std::vector<double> tags;
  for (const CkSegmentData::Record &record : records) {
    tags.push_back(record.tag);
  }
  // Built from the angles in Frames, this matrix takes camera coordinates to bus coordinates,
  // which is why the loop below applies its transpose. A change to the angles has to be made in
  // both places.
  Matrix3 offset = Matrix3::frameRotation(10 * M_PI / 180, 1) * Matrix3::frameRotation(-20 * M_PI / 180, 2) *
                   Matrix3::frameRotation(30 * M_PI / 180, 3);
  double direct = nanosecondsPerCall([&] {
    for (int i = 0; i < Calls; ++i) {
      double ticks = 1000.0 * epoch(i);
      // The last record at or before the epoch: 1500 ticks gives low 1, high 2 and fraction 0.5.
      // The first tag is 0 and ticks are never negative, so the subtraction cannot wrap.
      size_t low = static_cast<size_t>(std::upper_bound(tags.begin(), tags.end(), ticks) - tags.begin()) - 1;
      size_t high = std::min(low + 1, tags.size() - 1);
      Matrix3 c1 = Matrix3::ofQuaternion(records[low].q), c2 = Matrix3::ofQuaternion(records[high].q);
      double turn[3], angle = 0.0, fraction = high == low ? 0.0 : (ticks - tags[low]) / (tags[high] - tags[low]);
      (c2.transposed() * c1).axisAndAngle(turn, angle);
      // Turns from the first attitude towards the second by a share of the angle: fraction 0
      // leaves c1, and fraction 1 gives c1 * (c2' * c1)' = c2.
      Matrix3 c = c1 * Matrix3::vectorRotation(turn, fraction * angle).transposed();
      Matrix3 camera = offset.transposed() * c;
      sink = sink + camera.m[0][1];
    }
  });
  report("pxform_c, CK type 3 and a fixed offset", layer, direct);
}

double milliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void manySegments(const std::string &folder) {
  DafWriter writer("DAF/SPK", 2, 6);
  for (int body = 1; body <= 10000; ++body) {
    // Every segment has a target of its own, -100001 to -110000, and a single record of five
    // coefficients spanning the day.
    writer.segment({0.0, Day}, {-100000 - body, 499, 1, 2}, SpkSegmentData::chebyshev(2, orbit, 0.0, Day, 1, 5));
  }
  std::string path = writer.write(folder + "/many.bsp");
  std::vector<char> bytes(1 << 20);
  auto start = std::chrono::steady_clock::now();
  int descriptor = open(path.c_str(), O_RDONLY);
  size_t total = 0;
  for (ssize_t got; (got = read(descriptor, bytes.data(), bytes.size())) > 0;) {
    total += static_cast<size_t>(got);
  }
  close(descriptor);
  double plainRead = milliseconds(start);
  // Taken after the read buffer is allocated, so that the difference covers what the load leaves
  // allocated and not the buffer.
  size_t before = mallinfo2().uordblks;
  start = std::chrono::steady_clock::now();
  load(path);
  double loading = milliseconds(start);
  size_t held = mallinfo2().uordblks - before;
  double state[6], lt;
  start = std::chrono::steady_clock::now();
  spkez_c(-100001, 100.0, "J2000", "NONE", 499, state, &lt);
  double firstQuery = milliseconds(start);
  std::printf("furnsh_c, SPK of 10,000 segments (%.1f MB)     %8.2f ms   read of its bytes %6.2f ms\n",
              total / 1048576.0, loading, plainRead);
  std::printf("  memory it holds %.2f MB (%.0f bytes per segment); first query of its first segment %.3f ms\n",
              held / 1048576.0, static_cast<double>(held) / 10000, firstQuery);
  // Removes the 10,000 segments before the text kernels are timed.
  unload_c(path.c_str());
}

// An instrument kernel of its own for each of the instruments: what every
// load of the 500 costs is reading, listing and pooling a file the pool has
// not seen.
std::vector<std::string> instrumentKernels(const std::string &folder, int count) {
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) {
    // The id carries its minus sign, so names read INS-90000_FOCAL_LENGTH and no two files share a
    // variable. Each file holds ten assignments, 5000 for 500 files.
    std::string id = std::to_string(-90000 - k), prefix = "INS" + id;
    std::string text = "KPL/IK\n\\begintext\n   Camera " + id + ": focal plane and field of view.\n\\begindata\n";
    text += "   " + prefix + "_FOCAL_LENGTH = 1500.25\n";
    text += "   " + prefix + "_PIXEL_PITCH = 0.014\n";
    text += "   " + prefix + "_CCD_CENTER = ( 512.5 512.5 )\n";
    text += "   " + prefix + "_TRANSX = ( 0.0 0.014 0.0 )\n";
    text += "   " + prefix + "_TRANSY = ( 0.0 0.0 0.014 )\n";
    text += "   " + prefix + "_ITRANSS = ( 0.0 71.4285714 0.0 )\n";
    text += "   " + prefix + "_ITRANSL = ( 0.0 0.0 71.4285714 )\n";
    text += "   " + prefix + "_BORESIGHT = ( 0.0 0.0 1.0 )\n";
    text += "   " + prefix + "_FOV_SHAPE = 'RECTANGLE'\n";
    text += "   " + prefix + "_FOV_FRAME = 'CAMERA" + id + "'\n";
    paths.push_back(folder + "/camera" + id + ".ti");
    DafWriter::writeImage(paths.back(), text);
  }
  return paths;
}

// Sorts its own copy, leaving the caller's order alone. With 21 turns it returns element 10, the
// true middle; the list must not be empty.
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The file's bytes, read plainly.
std::string bytesOf(const std::string &path) {
  std::string bytes;
  char buffer[65536];
  int descriptor = open(path.c_str(), O_RDONLY);
  for (ssize_t got; (got = read(descriptor, buffer, sizeof(buffer))) > 0;) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  return bytes;
}

// Turn by turn, the bytes of every file read and their assignments parsed,
// then the files loaded one after another and unloaded in reverse order.
void manyTextKernels(const std::string &folder) {
  const int count = 500, turns = 21;
  std::vector<std::string> paths = instrumentKernels(folder, count);
  std::vector<double> reading, loading, unloading;
  size_t assignments = 0;
  for (int turn = 0; turn < turns; ++turn) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string &path : paths) {
      assignments += TaviNaif::TextKernelReader(path).readText(bytesOf(path)).size();
    }
    reading.push_back(milliseconds(start));
    start = std::chrono::steady_clock::now();
    for (const std::string &path : paths) {
      load(path);
    }
    loading.push_back(milliseconds(start));
    start = std::chrono::steady_clock::now();
    // Unloading everything makes the next turn's loads start without these files, so each turn
    // measures the same work.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
      unload_c(path->c_str());
    }
    unloading.push_back(milliseconds(start));
  }
  double layer = median(loading), plain = median(reading);
  std::printf("furnsh_c, %d distinct text kernels (%zu assignments) %8.2f ms (least %.2f)   reading and parsing "
              "them %6.2f ms   ratio %5.2f\n",
              count, assignments / turns, layer, *std::min_element(loading.begin(), loading.end()), plain,
              layer / plain);
  std::printf("  unload_c of them, last loaded first %.2f ms (medians of %d turns)\n", median(unloading), turns);
}

}

int main() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folderTemplate[] = "/tmp/tavi-bench-naif-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string folder = folderTemplate;
  char action[] = "RETURN", none[] = "NONE";
  erract_c("SET", 0, action);
  errprt_c("SET", 0, none);
  chebyshevSegment(folder);
  hermiteSegment(folder);
  pointingChain(folder);
  manySegments(folder);
  manyTextKernels(folder);
  // Releases the remaining kernels before their files are deleted.
  kclear_c();
  std::system(("rm -rf '" + folder + "'").c_str());
  return sink == 0.0 ? 1 : 0;
}
