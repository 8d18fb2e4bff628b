// A control network file of any stored form (binary versions 1 and 2, PVL
// text of versions 1 to 4) read through ControlNetVersioner::Read. What
// reads is written as binary version 2 and must read back into the same
// messages; it is also written as PVL and read again, and the network
// model builds its points from the input. Only the library's own errors
// may end any of these.
#include "ControlNetChecks.h"
#include "FuzzEnvironment.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Fuzzing::checkNetworkFile(FuzzEnvironment::writeScratchFile("input.net", data, size));
  return 0;
}
