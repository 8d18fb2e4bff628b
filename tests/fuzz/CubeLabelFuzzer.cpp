// A cube label and the bytes of a second file (separated by a "%%" line): the
// label is written as "label.lbl" and the bytes as "data.cub", so that ^Core
// and ^DnFile pointers (to either file, to themselves, to files that are not
// there) are followed as a read-only open follows them.
#include "CubeReading.h"
#include "FuzzEnvironment.h"

using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  const QString label = FuzzEnvironment::writeScratchFile("label.lbl", parts[0]);
  FuzzEnvironment::writeScratchFile("data.cub", parts[1]);
  Tavi::Fuzzing::openAndReadCube(label);
  return 0;
}
