// A keyword-type file and a label (separated by a "%%" line): the label is
// written in both output flavours with the types of the keyword-type file.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlFormatPds.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  void writeWith(PvlFormat &format, const std::string &labelText) {
    Pvl label;
    try {
      std::istringstream in(labelText);
      in >> label;
    }
    catch (IException &) {
      return;
    }
    try {
      label.setFormat(&format);
      std::ostringstream written;
      written << label;
    }
    catch (IException &) {
    }
    label.setFormat(nullptr);
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  Pvl keywordTypes;
  try {
    std::istringstream in(parts[0]);
    in >> keywordTypes;
  }
  catch (IException &) {
    return 0;
  }
  try {
    PvlFormat plain(keywordTypes);
    writeWith(plain, parts[1]);
    PvlFormatPds pds(keywordTypes);
    writeWith(pds, parts[1]);
  }
  catch (IException &) {
  }
  return 0;
}
