// PVL text into a Pvl; what is accepted is written, read back and written
// again, and the two written texts must be the same.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Pvl.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  std::string written(Pvl &label) {
    std::ostringstream out;
    out << label;
    return out.str();
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl label;
  try {
    std::istringstream in(FuzzEnvironment::text(data, size));
    in >> label;
  }
  catch (IException &) {
    return 0;
  }

  const std::string first = written(label);
  Pvl again;
  try {
    std::istringstream in(first);
    in >> again;
  }
  catch (IException &e) {
    FuzzEnvironment::fail("written label does not read back",
                          first + "\n----\n" + e.toString(false).toStdString());
  }
  const std::string second = written(again);
  if (first != second) {
    FuzzEnvironment::fail("round trip changed the label", first + "\n----\n" + second);
  }
  return 0;
}
