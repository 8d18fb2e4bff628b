// A translation table and an input label (separated by a "%%" line): the
// table is checked, every one of its groups is looked up and translated, and
// the automatic translation is run over the label.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlTranslationManager.h"
#include "PvlTranslationTable.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // Reading a table checks it; the lookups are what the importers call.
  class TableProbe : public PvlTranslationTable {
    public:
      explicit TableProbe(std::istream &in) {
        AddTable(in);
      }

      void lookUpEveryGroup() {
        for (int i = 0; i < TranslationTable().groups(); i++) {
          const QString name = TranslationTable().group(i).name();
          probe([&] { OutputName(name); });
          probe([&] { InputKeywordName(name); });
          probe([&] { InputDefault(name); });
          probe([&] { IsAuto(name); });
          probe([&] { IsOptional(name); });
          probe([&] { OutputPosition(name); });
          probe([&] { InputGroup(name); });
          probe([&] { InputGroup(name, 1); });
          probe([&] { Translate(name); });
          probe([&] { Translate(name, "VALUE"); });
        }
      }

    private:
      template <typename Call> static void probe(Call call) {
        try {
          call();
        }
        catch (IException &) {
        }
      }
  };
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  try {
    std::istringstream table(parts[0]);
    TableProbe probe(table);
    probe.lookUpEveryGroup();
  }
  catch (IException &) {
  }

  Pvl input;
  try {
    std::istringstream label(parts[1]);
    label >> input;
  }
  catch (IException &) {
    return 0;
  }
  try {
    std::istringstream table(parts[0]);
    PvlTranslationManager manager(input, table);
    Pvl output;
    manager.Auto(output);
    std::ostringstream written;
    written << output;
  }
  catch (IException &) {
  }
  return 0;
}
