// A binary kernel (an SPK, CK or binary PCK in a double precision array
// file, in either byte order) loaded through furnsh_c. What loads has its
// comments and summaries walked and each segment's data read, and is then
// evaluated at its coverage's ends and at times drawn from a generator
// seeded by the input, inside and just outside: SPK states through
// spkez_c, pointing through ckfrot_ and a C-kernel frame, body orientation
// through a body-fixed frame made for the segment's body.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "NaifToolkit.h"

using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  //! A clock of 1000 ticks per second of TDB from ET 0, for every C-kernel ID met.
  const int fuzzClock = -9;
  const char *clockKernel =
      "KPL/SCLK\n\\begindata\n"
      "SCLK_KERNEL_ID = ( @2000-01-01/00:00:00 )\n"
      "SCLK_DATA_TYPE_9 = ( 1 )\n"
      "SCLK01_TIME_SYSTEM_9 = ( 1 )\n"
      "SCLK01_N_FIELDS_9 = ( 2 )\n"
      "SCLK01_MODULI_9 = ( 1000000000 1000 )\n"
      "SCLK01_OFFSETS_9 = ( 0 0 )\n"
      "SCLK01_OUTPUT_DELIM_9 = ( 2 )\n"
      "SCLK_PARTITION_START_9 = ( 0 )\n"
      "SCLK_PARTITION_END_9 = ( 1.0E12 )\n"
      "SCLK01_COEFFICIENTS_9 = ( 0 0.0 1.0 )\n";

  // A kernel of many tiny segments is walked in part: enough to reach every
  // kind of record without spending the run on one input.
  const int segmentsEvaluated = 8;
  const int timesPerSegment = 4;
  const int wordsRead = 4096;

  std::string clockKernelFile;

  struct Segment {
    double start;
    double stop;
    SpiceInt integers[6];
  };

  void readComments(SpiceInt handle) {
    char lines[8][81];
    SpiceInt n = 0;
    SpiceBoolean done = SPICEFALSE;
    for (int call = 0; call < 64 && !done && !failed_c(); call++) {
      dafec_c(handle, 8, 81, &n, lines, &done);
    }
    reset_c();
  }

  std::vector<Segment> summaries(SpiceInt handle, SpiceInt integerCount) {
    std::vector<Segment> segments;
    dafbfs_c(handle);
    SpiceBoolean found = SPICEFALSE;
    daffna_c(&found);
    while (found && !failed_c() && int(segments.size()) < segmentsEvaluated) {
      SpiceDouble summary[128];
      dafgs_c(summary);
      SpiceDouble doubles[2];
      Segment segment{};
      dafus_c(summary, 2, integerCount, doubles, segment.integers);
      segment.start = doubles[0];
      segment.stop = doubles[1];
      segments.push_back(segment);
      daffna_c(&found);
    }
    reset_c();
    return segments;
  }

  void readData(SpiceInt handle, SpiceInt begin, SpiceInt end) {
    static std::vector<SpiceDouble> words(wordsRead);
    const SpiceInt last = std::min<long long>(end, 1LL * begin + wordsRead - 1);
    dafgda_c(handle, begin, last, words.data());
    dafgda_c(handle, end, end, words.data());
    reset_c();
  }

  //! The segment's ends, and times within and just outside its coverage.
  std::vector<double> times(const Segment &segment, std::mt19937_64 &random) {
    std::vector<double> result = {segment.start, segment.stop};
    const double span = segment.stop - segment.start;
    std::uniform_real_distribution<double> fraction(-0.125, 1.125);
    while (int(result.size()) < timesPerSegment) {
      result.push_back(segment.start + fraction(random) * span);
    }
    return result;
  }

  void evaluateSpk(const Segment &segment, std::mt19937_64 &random) {
    const SpiceInt target = segment.integers[0], centre = segment.integers[1];
    for (double et : times(segment, random)) {
      SpiceDouble state[6], lightTime = 0;
      spkez_c(target, et, "J2000", "NONE", centre, state, &lightTime);
      reset_c();
      spkezp_c(target, et, "ECLIPJ2000", "CN+S", centre, state, &lightTime);
      reset_c();
    }
  }

  //! Defines a frame of the class for the class ID, named by the frame code.
  std::string defineFrame(SpiceInt code, SpiceInt frameClass, SpiceInt classId, SpiceInt centre) {
    const std::string prefix = "FRAME_" + std::to_string(code) + "_";
    const std::string name = "FUZZ" + std::to_string(code);
    pcpool_c((prefix + "NAME").c_str(), 1, int(name.size()) + 1, name.c_str());
    pipool_c((prefix + "CLASS").c_str(), 1, &frameClass);
    pipool_c((prefix + "CLASS_ID").c_str(), 1, &classId);
    pipool_c((prefix + "CENTER").c_str(), 1, &centre);
    pipool_c(("FRAME_" + name).c_str(), 1, &code);
    return name;
  }

  void rotateThrough(const std::string &frame, double et) {
    SpiceDouble rotation[3][3], transformation[6][6];
    pxform_c("J2000", frame.c_str(), et, rotation);
    reset_c();
    sxform_c(frame.c_str(), "ECLIPJ2000", et, transformation);
    reset_c();
  }

  void evaluateCk(const Segment &segment, int index, std::mt19937_64 &random) {
    SpiceInt instrument = segment.integers[0];
    pipool_c(("CK_" + std::to_string(instrument) + "_SCLK").c_str(), 1, &fuzzClock);
    const std::string frame = defineFrame(1400000 + index, 3, instrument, -9);
    reset_c();
    for (double ticks : times(segment, random)) {
      SpiceDouble et = 0;
      sct2e_c(fuzzClock, ticks, &et);
      SpiceDouble rotation[9];
      SpiceInt base = 0;
      SpiceBoolean found = SPICEFALSE;
      ckfrot_(&instrument, &et, rotation, &base, &found);
      reset_c();
      rotateThrough(frame, et);
    }
  }

  void evaluatePck(const Segment &segment, int index, std::mt19937_64 &random) {
    const std::string frame = defineFrame(1400000 + index, 2, segment.integers[0], segment.integers[0]);
    reset_c();
    for (double et : times(segment, random)) {
      rotateThrough(frame, et);
    }
  }

  void walk(SpiceInt handle, const std::string &type, std::mt19937_64 &random) {
    readComments(handle);
    const bool pck = type == "PCK";
    const std::vector<Segment> segments = summaries(handle, pck ? 5 : 6);
    for (size_t i = 0; i < segments.size(); i++) {
      const Segment &segment = segments[i];
      readData(handle, segment.integers[pck ? 3 : 4], segment.integers[pck ? 4 : 5]);
      if (type == "SPK") {
        evaluateSpk(segment, random);
      }
      else if (type == "CK") {
        evaluateCk(segment, int(i), random);
      }
      else if (pck) {
        evaluatePck(segment, int(i), random);
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  clockKernelFile = FuzzEnvironment::writeScratchFile("clock.tsc", clockKernel).toStdString();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = FuzzEnvironment::writeScratchFile("kernel.bin", data, size).toStdString();
  furnsh_c(clockKernelFile.c_str());
  furnsh_c(file.c_str());
  reset_c();
  char type[16], source[8];
  SpiceInt handle = 0;
  SpiceBoolean found = SPICEFALSE;
  kinfo_c(file.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
  reset_c();
  if (found) {
    std::mt19937_64 random(FuzzEnvironment::hashOf(data, size));
    walk(handle, type, random);
  }
  kclear_c();
  reset_c();
  return 0;
}
