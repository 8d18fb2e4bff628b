// A spacecraft clock kernel and clock strings, one a line, separated by a
// "%%" line. The clock is the one the kernel's first SCLK_DATA_TYPE_<n>
// names (-n), else -82. Each string is converted to ephemeris time and to
// encoded ticks; ticks that encode are decoded, and on a clock of whole
// moduli, offsets and partitions, each partition starting before it ends,
// the decoded string must encode to the same ticks again. Times are turned
// back into strings.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "NaifToolkit.h"

using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  SpiceInt clockOf(const std::string &kernel) {
    const std::string marker = "SCLK_DATA_TYPE_";
    const size_t at = kernel.find(marker);
    if (at != std::string::npos) {
      const long n = std::strtol(kernel.c_str() + at + marker.size(), nullptr, 10);
      if (n > 0 && n < 1000000) {
        return SpiceInt(-n);
      }
    }
    return -82;
  }

  std::vector<double> values(const std::string &name) {
    SpiceDouble numbers[64];
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name.c_str(), 0, 64, &n, numbers, &found);
    return found ? std::vector<double>(numbers, numbers + n) : std::vector<double>();
  }

  bool whole(const std::vector<double> &numbers) {
    for (double number : numbers) {
      if (number != std::floor(number)) {
        return false;
      }
    }
    return true;
  }

  //! Whether readings and ticks of the clock correspond one to one, so that a round trip can be asked.
  bool oneToOne(SpiceInt clock) {
    const std::string n = std::to_string(-clock);
    const std::vector<double> starts = values("SCLK_PARTITION_START_" + n);
    const std::vector<double> ends = values("SCLK_PARTITION_END_" + n);
    if (starts.size() != ends.size() || !whole(starts) || !whole(ends) ||
        !whole(values("SCLK01_MODULI_" + n)) || !whole(values("SCLK01_OFFSETS_" + n))) {
      return false;
    }
    for (size_t p = 0; p < starts.size(); p++) {
      if (!(starts[p] < ends[p])) {
        return false;
      }
    }
    return true;
  }

  //! Ticks that doubles hold exactly, so that a round trip can be asked of them.
  bool exact(double ticks) {
    return std::fabs(ticks) < 4503599627370496.0 && ticks == std::floor(ticks);
  }

  void checkRoundTrip(SpiceInt clock, const std::string &string, double ticks) {
    char decoded[256];
    scdecd_c(clock, ticks, sizeof(decoded), decoded);
    if (failed_c()) {
      reset_c();
      return;
    }
    SpiceDouble again = 0;
    scencd_c(clock, decoded, &again);
    if (failed_c() || again != ticks) {
      char message[1841] = "";
      getmsg_c("LONG", sizeof(message), message);
      FuzzEnvironment::fail("decoded clock string does not encode to its ticks",
                            "[" + string + "] -> " + std::to_string(ticks) + " -> [" + decoded +
                                "] -> " + std::to_string(again) + "\n" + message);
    }
  }

  void convert(SpiceInt clock, const std::string &string, bool roundTrip) {
    SpiceDouble et = 0;
    scs2e_c(clock, string.c_str(), &et);
    if (!failed_c()) {
      char text[256];
      sce2s_c(clock, et, sizeof(text), text);
      SpiceDouble ticks = 0;
      sce2c_c(clock, et, &ticks);
    }
    reset_c();
    SpiceDouble ticks = 0;
    scencd_c(clock, string.c_str(), &ticks);
    if (failed_c()) {
      reset_c();
      return;
    }
    sct2e_c(clock, ticks, &et);
    reset_c();
    if (roundTrip && exact(ticks)) {
      checkRoundTrip(clock, string, ticks);
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  const std::string file = FuzzEnvironment::writeScratchFile("clock.tsc", parts[0]).toStdString();
  furnsh_c(file.c_str());
  if (!failed_c()) {
    const SpiceInt clock = clockOf(parts[0]);
    const bool roundTrip = oneToOne(clock);
    reset_c();
    std::istringstream strings(parts[1]);
    std::string line;
    for (int count = 0; count < 64 && std::getline(strings, line); count++) {
      convert(clock, line, roundTrip);
    }
  }
  reset_c();
  kclear_c();
  reset_c();
  return 0;
}
