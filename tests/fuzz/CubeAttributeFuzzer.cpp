// Attribute strings after a cube file name, read as input and as output
// attributes; what is accepted is spelled back and read again.
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // The raw input need not match its spelling, but the spelling must be stable: parsed again, it
  // has to give the same text. A library error at either parse ends the check quietly.
  void asInput(const QString &name) {
    try {
      CubeAttributeInput attributes{FileName(name)};
      attributes.bands();
      const QString spelled = attributes.toString();
      // The spelling is appended as it is, without the plus sign that the entry point puts before
      // the raw input.
      CubeAttributeInput again{FileName("in.cub" + spelled)};
      if (again.toString() != spelled) {
        FuzzEnvironment::fail("input attributes do not read back",
                              (spelled + "\n" + again.toString()).toStdString());
      }
    }
    catch (IException &) {
    }
  }

  // The getters' results are dropped, and the first one that throws a library error skips the
  // rest.
  void asOutput(const QString &name) {
    try {
      CubeAttributeOutput attributes{FileName(name)};
      attributes.fileFormat();
      attributes.byteOrder();
      attributes.minimum();
      attributes.maximum();
      attributes.pixelType();
      attributes.labelAttachment();
      attributes.propagatePixelType();
      attributes.propagateMinimumMaximum();
    }
    catch (IException &) {
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The length is passed because the data has no terminating zero. An input of 3 becomes in.cub+3
  // and out.cub+3.
  const QString attributes = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  asInput("in.cub+" + attributes);
  asOutput("out.cub+" + attributes);
  return 0;
}
