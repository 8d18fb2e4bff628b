// Time strings into str2et_c and utc2et_c, with the leapseconds kernel of the
// base data area loaded; what converts is written back out in two pictures.
#include <string>

#include "FuzzEnvironment.h"
#include "NaifToolkit.h"

using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  furnsh_c(TAVI_BASE_DATA_DIR "/kernels/lsk/naif0012.tls");
  if (failed_c()) {
    FuzzEnvironment::fail("cannot load the leapseconds kernel", TAVI_BASE_DATA_DIR);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The routines take C strings: the input ends at its first NUL.
  const std::string text = FuzzEnvironment::text(data, size);
  const char *time = text.c_str();

  SpiceDouble et = 0.0;
  str2et_c(time, &et);
  if (!failed_c()) {
    char out[128];
    et2utc_c(et, "ISOC", 3, sizeof(out), out);
    timout_c(et, "YYYY-DOYTHR:MN:SC.### ::TDB", sizeof(out), out);
  }
  reset_c();
  utc2et_c(time, &et);
  reset_c();
  return 0;
}
