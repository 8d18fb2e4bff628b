// A registration template or an interest-operator definition (PVL) through
// the two factories, with registries of the private installation naming
// the library's adaptive matcher, the test suite's correlation and
// difference matchers and its variance and mean operators. A registrar made
// reports its template and the parameters in force, and registers a pattern
// chip filled with a textured spot against a search chip holding it moved,
// when the chips it asks for are small enough to fill; an operator made
// reports its parameters and padding. Only the library's own errors may end
// any of these.
#include <cmath>
#include <memory>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QString>

#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "Chip.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "InterestOperator.h"
#include "InterestOperatorFactory.h"
#include "Pvl.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  void place(const QString &built, const QString &lib, const QString &name) {
    QFile::remove(lib + "/lib" + name + ".so");
    if (!QFile::link(built, lib + "/lib" + name + ".so")) {
      FuzzEnvironment::fail("cannot place a plug-in", built.toStdString());
    }
  }

  void installRegistries() {
    const QString lib = QString(qgetenv("TAVIROOT")) + "/lib";
    QDir().mkpath(lib);
    place(TAVI_FUZZ_AUTOREG_LIBRARY, lib, "tavi_fuzz_autoreg");
    place(TAVI_FUZZ_INTEREST_LIBRARY, lib, "tavi_fuzz_interest");
    place(TAVI_FUZZ_TAVI_LIBRARY, lib, "tavi");
    QFile autoreg(lib + "/AutoReg.plugin");
    autoreg.open(QIODevice::WriteOnly | QIODevice::Truncate);
    autoreg.write("Group = Gruen\n  Library = tavi\n  Routine = GruenPlugin\nEnd_Group\n"
                  "Group = PearsonCorrelation\n  Library = tavi_fuzz_autoreg\n"
                  "  Routine = PearsonCorrelationPlugin\nEnd_Group\n"
                  "Group = MeanAbsoluteDifference\n  Library = tavi_fuzz_autoreg\n"
                  "  Routine = MeanAbsoluteDifferencePlugin\nEnd_Group\nEnd\n");
    QFile interest(lib + "/InterestOperator.plugin");
    interest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    interest.write("Group = Variance\n  Library = tavi_fuzz_interest\n"
                   "  Routine = VarianceOperatorPlugin\nEnd_Group\n"
                   "Group = Mean\n  Library = tavi_fuzz_interest\n"
                   "  Routine = MeanOperatorPlugin\nEnd_Group\nEnd\n");
  }

  //! A spot with a ripple across it, so that both matchers find one best place.
  double texture(double sample, double line) {
    const double r2 = (sample - 8.0) * (sample - 8.0) + (line - 7.0) * (line - 7.0);
    return 100.0 * std::exp(-r2 / 18.0) + 10.0 * std::sin(sample * 0.9) * std::cos(line * 0.7);
  }

  bool fillable(const Chip &chip) {
    return chip.Samples() > 0 && chip.Lines() > 0 &&
           double(chip.Samples()) * chip.Lines() <= 4096.0;
  }

  void registerOnce(AutoReg &registrar) {
    Chip &pattern = *registrar.PatternChip();
    Chip &search = *registrar.SearchChip();
    if (!fillable(pattern) || !fillable(search)) {
      return;
    }
    for (int l = 1; l <= pattern.Lines(); l++) {
      for (int s = 1; s <= pattern.Samples(); s++) {
        pattern.SetValue(s, l, texture(s, l));
      }
    }
    const double offsetSample = (search.Samples() - pattern.Samples()) / 2.0 + 1.25;
    const double offsetLine = (search.Lines() - pattern.Lines()) / 2.0 - 0.75;
    for (int l = 1; l <= search.Lines(); l++) {
      for (int s = 1; s <= search.Samples(); s++) {
        search.SetValue(s, l, texture(s - offsetSample, l - offsetLine));
      }
    }
    pattern.TackCube(20.0, 20.0);
    search.TackCube(21.25, 19.25);
    registrar.Register();
    registrar.RegistrationStatistics();
  }

  void makeRegistrar(Pvl &definition) {
    std::unique_ptr<AutoReg> registrar;
    try {
      registrar.reset(AutoRegFactory::Create(definition));
    }
    catch (IException &) {
      return;
    }
    try {
      registrar->RegTemplate();
      registrar->UpdatedTemplate();
      registrar->MostLenientTolerance();
      registerOnce(*registrar);
      registrar->UpdatedTemplate();
    }
    catch (IException &) {
    }
  }

  void makeOperator(Pvl &definition) {
    std::unique_ptr<InterestOperator> interest;
    try {
      interest.reset(InterestOperatorFactory::Create(definition));
    }
    catch (IException &) {
      return;
    }
    try {
      interest->Operator();
      interest->Padding();
      interest->CompareInterests(1.0, 2.0);
    }
    catch (IException &) {
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  installRegistries();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl definition;
  if (!FuzzEnvironment::readLabel(data, size, definition)) {
    return 0;
  }
  Pvl copy = definition;
  makeRegistrar(definition);
  makeOperator(copy);
  return 0;
}
