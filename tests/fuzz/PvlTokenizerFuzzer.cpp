// Raw text into the PVL tokenizer, with and without a terminator.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "PvlTokenizer.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text = FuzzEnvironment::text(data, size);
  for (const char *terminator : {"END", ""}) {
    // A new tokenizer for each terminator keeps the first pass's tokens out of the second.
    PvlTokenizer tokenizer;
    try {
      std::istringstream in(text);
      tokenizer.Load(in, terminator);
    }
    catch (IException &) {
    }
    // Outside the try block on purpose: tokens gathered before a failed load are walked too. The
    // bound from valueSize() skips tokens without values.
    for (PvlToken &token : tokenizer.GetTokenList()) {
      token.key();
      for (int i = 0; i < token.valueSize(); i++) {
        token.value(i);
      }
    }
  }
  return 0;
}
