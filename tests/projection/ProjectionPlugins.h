#ifndef ProjectionPlugins_h
#define ProjectionPlugins_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <stdexcept>

#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The test projections' registry groups: a projection that keeps every
     * default of the triaxial base, its ring-plane twin, one whose
     * constructor raises, a routine that makes nothing, one whose x/y range
     * its Mapping group gives, one that refuses the ground outside a
     * box, and a projection whose library is not there.
     */
    inline QByteArray testProjectionGroups() {
      QByteArray groups;
      for (const char *name : {"Defaults", "RingDefaults", "Raising", "Nothing", "GivenRange",
                               "Clipped"}) {
        groups += QByteArray("Group = ") + name + "\n  Library = tavi_test_projections\n"
                  "  Routine = " + name + "Plugin\nEnd_Group\n\n";
      }
      groups += "Group = Missing\n  Library = tavi_no_such_library\n"
                "  Routine = MissingPlugin\nEnd_Group\n\n";
      return groups;
    }

    //! The registry of the built projection library, as it is installed.
    inline QByteArray builtProjectionRegistry() {
      QFile registry(TAVI_PROJECTION_PLUGIN_DIR "/Projection.plugin");
      if (!registry.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the built projection registry cannot be read");
      }
      return registry.readAll();
    }

    //! Places a library of the build under a name in a folder, once.
    inline void placeLibrary(const QString &built, const QString &folder, const QString &name) {
      QDir().mkpath(folder);
      const QString target = folder + "/lib" + name + ".so";
      if (!QFile::exists(target) && !QFile::link(built, target)) {
        throw std::runtime_error("cannot place " + target.toStdString());
      }
    }

    //! Places both projection libraries in a folder as the installation's lib/ holds them.
    inline void placeProjectionLibraries(const QString &folder) {
      placeLibrary(TAVI_PROJECTION_PLUGIN_DIR "/libtaviprojections.so", folder, "taviprojections");
      placeLibrary(TAVI_TEST_PROJECTIONS_LIBRARY, folder, "tavi_test_projections");
    }

    /**
     * Installs the projection libraries in the test's installation with a
     * registry that names the built projections and the test ones. Every
     * case writes the same registry, so the registry that the factory read
     * first in a process stays right for all.
     */
    inline void installProjectionPlugins() {
      const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
      placeProjectionLibraries(lib);
      QFile registry(lib + "/Projection.plugin");
      if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write the test registry");
      }
      registry.write(testProjectionGroups() + builtProjectionRegistry());
    }
  }
}

#endif
