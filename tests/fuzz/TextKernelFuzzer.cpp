// A text kernel or meta-kernel loaded through furnsh_c: whatever it holds
// reaches the pool or is refused with a toolkit error; the pool is read back
// and cleared for the next input.
#include <string>

#include "FuzzEnvironment.h"
#include "NaifToolkit.h"

using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  void readPool() {
    const char *names[] = {"DELTET/DELTA_AT", "BODY499_RADII", "PATH_VALUES", "KERNELS_TO_LOAD",
                           "NAME"};
    for (const char *name : names) {
      SpiceBoolean found = SPICEFALSE;
      SpiceInt n = 0;
      SpiceChar type[1];
      dtpool_c(name, &found, &n, type);
      SpiceDouble values[8];
      gdpool_c(name, 0, 8, &n, values, &found);
      reset_c();
      char strings[4][64];
      gcpool_c(name, 0, 4, 64, &n, strings, &found);
      reset_c();
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString file = FuzzEnvironment::writeScratchFile("kernel.tk", data, size);
  furnsh_c(file.toLocal8Bit().constData());
  reset_c();
  readPool();
  kclear_c();
  reset_c();
  return 0;
}
