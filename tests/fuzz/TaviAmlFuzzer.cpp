// A program description into TaviAml: what reads is queried through every
// parameter's defaults and verified as a run would verify it.
#include "FuzzEnvironment.h"
#include "IException.h"
#include "TaviAml.h"
#include "XmlPlatform.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // Gives each call its own try, so a getter that refuses one parameter does not keep the next
  // getter from running. Exceptions other than IException still escape.
  template <typename Call> void probe(Call call) {
    try {
      call();
    }
    catch (IException &) {
    }
  }

  // The calls made outside probe are not expected to refuse an index below the store's own counts;
  // should one raise an IException, it ends the whole walk and the caller skips VerifyAll.
  void queryEveryParameter(TaviAml &store) {
    store.ProgramName();
    store.Version();
    for (int group = 0; group < store.NumGroups(); group++) {
      for (int param = 0; param < store.NumParams(group); param++) {
        const QString name = store.ParamName(group, param);
        store.ParamType(group, param);
        store.ParamDefault(group, param);
        for (int option = 0; option < store.ParamListSize(group, param); option++) {
          store.ParamListValue(group, param, option);
        }
        probe([&] { store.GetAsString(name); });
        probe([&] { store.GetString(name); });
        probe([&] { store.GetInteger(name); });
        probe([&] { store.GetDouble(name); });
        probe([&] { store.GetBoolean(name); });
        probe([&] { store.GetFileName(name); });
        probe([&] { store.GetInputAttribute(name); });
        probe([&] { store.GetOutputAttribute(name); });
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  Tavi::Fuzzing::keepXmlPlatformStarted();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString file = FuzzEnvironment::writeScratchFile("program.xml", data, size);
  try {
    // A description that cannot be read raises here, and the input ends without queries.
    TaviAml store(file);
    queryEveryParameter(store);
    // No value is put into the store beforehand, so verification works on what the description
    // itself supplies.
    probe([&] { store.VerifyAll(); });
  }
  catch (IException &) {
  }
  return 0;
}
