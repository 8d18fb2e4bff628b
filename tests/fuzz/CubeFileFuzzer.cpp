// A whole attached cube file (label and data in one) opened read-only and read.
#include "CubeReading.h"
#include "FuzzEnvironment.h"

using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Tavi::Fuzzing::openAndReadCube(FuzzEnvironment::writeScratchFile("attached.cub", data, size));
  return 0;
}
