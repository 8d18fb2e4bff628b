// A template and a label (separated by a "%%" line): the label is validated
// against the template and the results written out.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Pvl.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  bool readInto(const std::string &text, Pvl &label) {
    try {
      std::istringstream in(text);
      in >> label;
      return true;
    }
    catch (IException &) {
      return false;
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  Pvl templateLabel;
  Pvl label;
  if (!readInto(parts[0], templateLabel) || !readInto(parts[1], label)) {
    return 0;
  }
  try {
    Pvl results;
    templateLabel.validatePvl(label, results);
    std::ostringstream written;
    written << results;
  }
  catch (IException &) {
  }
  return 0;
}
