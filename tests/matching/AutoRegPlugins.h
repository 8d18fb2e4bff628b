#ifndef AutoRegPlugins_h
#define AutoRegPlugins_h

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

#include "ProjectionPlugins.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The test algorithms' registry groups: the correlation, the absolute
     * difference, the scripted registrar, a routine that makes nothing, a
     * routine the library does not have and a library that is not there.
     */
    inline QByteArray testAutoRegGroups() {
      return "Group = PearsonCorrelation\n  Library = tavi_test_autoreg\n"
             "  Routine = PearsonCorrelationPlugin\nEnd_Group\n\n"
             "Group = MeanAbsoluteDifference\n  Library = tavi_test_autoreg\n"
             "  Routine = MeanAbsoluteDifferencePlugin\nEnd_Group\n\n"
             "Group = Scripted\n  Library = tavi_test_autoreg\n"
             "  Routine = ScriptedAutoRegPlugin\nEnd_Group\n\n"
             "Group = Nothing\n  Library = tavi_test_autoreg\n"
             "  Routine = NothingAutoRegPlugin\nEnd_Group\n\n"
             "Group = Unresolved\n  Library = tavi_test_autoreg\n"
             "  Routine = NoSuchRoutine\nEnd_Group\n\n"
             "Group = Missing\n  Library = tavi_no_such_library\n"
             "  Routine = MissingPlugin\nEnd_Group\n\n";
    }

    //! The registry of registration algorithms as it is installed.
    inline QByteArray builtAutoRegRegistry() {
      QFile registry(TAVI_AUTOREG_PLUGIN_DIR "/AutoReg.plugin");
      if (!registry.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the built registration registry cannot be read");
      }
      return registry.readAll();
    }

    //! The test algorithms' library and registry in the test's installation.
    inline void installAutoRegPlugins() {
      const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
      placeLibrary(TAVI_TEST_AUTOREG_LIBRARY, lib, "tavi_test_autoreg");
      // The adaptive matcher's routine lies in the library itself.
      placeLibrary(TAVI_LIBRARY_FILE, lib, "tavi");
      QFile registry(lib + "/AutoReg.plugin");
      if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write the test registration registry");
      }
      registry.write(testAutoRegGroups() + builtAutoRegRegistry());
    }
  }
}

#endif
