// A spacecraft clock kernel and clock strings, one a line, separated by a
// "%%" line. The clock is the one the kernel's first SCLK_DATA_TYPE_<n>
// names (-n), else -82. Each string is converted to ephemeris time and to
// encoded ticks; ticks that encode are decoded, and the decoded string must
// encode to the same ticks again. Times are turned back into strings.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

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

  void convert(SpiceInt clock, const std::string &string) {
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
    if (exact(ticks)) {
      checkRoundTrip(clock, string, ticks);
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  erract_c("SET", 0, const_cast<char *>("RETURN"));
  errprt_c("SET", 0, const_cast<char *>("NONE"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  const std::string file = FuzzEnvironment::writeScratchFile("clock.tsc", parts[0]).toStdString();
  furnsh_c(file.c_str());
  if (!failed_c()) {
    const SpiceInt clock = clockOf(parts[0]);
    std::istringstream strings(parts[1]);
    std::string line;
    for (int count = 0; count < 64 && std::getline(strings, line); count++) {
      convert(clock, line);
    }
  }
  reset_c();
  kclear_c();
  reset_c();
  return 0;
}
