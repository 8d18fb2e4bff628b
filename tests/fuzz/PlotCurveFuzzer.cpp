// Bytes of the plot-curve exchange format, as a plot window takes them from
// the clipboard or a drop, into a CubePlotCurve. A curve that reads is
// written, read again and written again: the two written byte strings must
// be the same, and the second curve must hold the first one's points.
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QGuiApplication>

#include "CubePlotCurve.h"
#include "FuzzEnvironment.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  FuzzEnvironment::prepare();
  // Pens and brushes can hold pictures, which need the GUI application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  QByteArray written;
  size_t points = 0;
  try {
    CubePlotCurve curve(bytes);
    written = curve.toByteArray();
    points = curve.dataSize();
  }
  catch (IException &) {
    return 0;
  }
  try {
    CubePlotCurve again(written);
    if (again.toByteArray() != written || again.dataSize() != points) std::abort();
  }
  catch (IException &) {
    // What one curve wrote, another must read.
    std::abort();
  }
  return 0;
}
