// A translation table and an input label (separated by a "%%" line): the
// table is read once and checked, every one of its groups is looked up and
// translated, and the automatic translation is run over the label.
#include <sstream>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlTranslationManager.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // Reading a table checks it; the lookups are what the importers call.
  class TranslationProbe : public PvlTranslationManager {
    public:
      TranslationProbe(Pvl &input, std::istream &table) : PvlTranslationManager(input, table) {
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
          probe([&] { PvlTranslationTable::Translate(name); });
          probe([&] { PvlTranslationTable::Translate(name, "VALUE"); });
          probe([&] { PvlTranslationManager::Translate(name); });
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
  Pvl input;
  bool labelRead = true;
  try {
    std::istringstream label(parts[1]);
    label >> input;
  }
  catch (IException &) {
    labelRead = false;
  }
  // A label that did not read is translated as no label at all.
  Pvl noLabel;
  try {
    std::istringstream table(parts[0]);
    TranslationProbe probe(labelRead ? input : noLabel, table);
    probe.lookUpEveryGroup();
    if (labelRead) {
      Pvl output;
      probe.Auto(output);
      std::ostringstream written;
      written << output;
    }
  }
  catch (IException &) {
  }
  return 0;
}
