// PVL text into a Pvl; what is accepted is written, read back and written
// again, and the two written texts must be the same. The writer quotes a
// keyword name that would not read back bare; only a name holding both
// kinds of quote, a block comment's opening or a control character can be
// written in no form, and a label holding one has no round trip to check.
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


  /**
   * Whether the writer has a form for the name: any name but one holding
   * both kinds of quote, the opening of a block comment (which opens one
   * wherever it stands on a line) or a control character (at which a
   * written label's text ends).
   */
  bool writesBack(const QString &name) {
    for (const QChar c : name) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return !(name.contains('"') && name.contains('\'')) && !name.contains("/*");
  }


  bool namesWriteBack(const PvlContainer &container) {
    for (PvlContainer::ConstPvlKeywordIterator it = container.begin(); it != container.end(); ++it) {
      if (!writesBack(it->name())) {
        return false;
      }
    }
    return true;
  }


  bool namesWriteBack(const PvlObject &object) {
    if (!namesWriteBack(static_cast<const PvlContainer &>(object))) {
      return false;
    }
    for (int g = 0; g < object.groups(); g++) {
      if (!namesWriteBack(static_cast<const PvlContainer &>(object.group(g)))) {
        return false;
      }
    }
    for (int o = 0; o < object.objects(); o++) {
      if (!namesWriteBack(object.object(o))) {
        return false;
      }
    }
    return true;
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl label;
  if (!FuzzEnvironment::readLabel(data, size, label)) {
    return 0;
  }
  if (!namesWriteBack(label)) {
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
