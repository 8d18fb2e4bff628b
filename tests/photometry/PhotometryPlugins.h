#ifndef PhotometryPlugins_h
#define PhotometryPlugins_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sstream>
#include <stdexcept>

#include "Pvl.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    //! The installation's lib/ of the test process.
    inline QString installedLibraries() {
      return TestEnvironment::instance().taviRoot() + "/lib";
    }

    //! A registry file of the build, as it is installed.
    inline QByteArray builtPhotometryRegistry(const QString &name) {
      QFile registry(TAVI_PHOTOMETRY_PLUGIN_DIR "/" + name);
      if (!registry.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the built registry " + name.toStdString() + " cannot be read");
      }
      return registry.readAll();
    }

    //! Writes a registry file into the installation's lib/, replacing the one there.
    inline void writeInstalledRegistry(const QString &name, const QByteArray &text) {
      QFile registry(installedLibraries() + "/" + name);
      if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          registry.write(text) != text.size()) {
        throw std::runtime_error("cannot write the registry " + name.toStdString());
      }
    }

    //! A registry group naming a routine of the test library.
    inline QByteArray testGroup(const char *name, const char *routine,
                                const char *library = "tavi_test_photometry") {
      return QByteArray("Group = ") + name + "\n  Library = " + library + "\n  Routine = " +
             routine + "\nEnd_Group\n\n";
    }

    /**
     * Places the photometric library and the test library in the test's
     * installation, with the built registries followed by test groups:
     * routines that make nothing, a routine the library lacks and a library
     * that is not there.
     */
    inline void installPhotometryPlugins() {
      const QString lib = installedLibraries();
      QDir().mkpath(lib);
      const struct {
        QString built;
        QString name;
      } libraries[] = {{TAVI_PHOTOMETRY_PLUGIN_DIR "/libtaviphotometry.so", "taviphotometry"},
                       {TAVI_TEST_PHOTOMETRY_LIBRARY, "tavi_test_photometry"}};
      for (const auto &library : libraries) {
        const QString target = lib + "/lib" + library.name + ".so";
        if (!QFile::exists(target) && !QFile::link(library.built, target)) {
          throw std::runtime_error("cannot place " + target.toStdString());
        }
      }
      const QByteArray missing = testGroup("NoSuchRoutine", "NoSuchRoutinePlugin", "taviphotometry") +
                                 testGroup("NoSuchLibrary", "NoSuchPlugin", "tavi_no_such_library");
      auto registry = [&](const char *name, const QByteArray &groups) {
        QByteArray built = builtPhotometryRegistry(name);
        built.chop(built.size() - built.lastIndexOf("End"));
        writeInstalledRegistry(name, built + groups + missing + "End\n");
      };
      registry("PhotoModel.plugin", testGroup("Nothing", "NothingPhotoPlugin"));
      registry("AtmosModel.plugin", testGroup("Nothing", "NothingAtmosPlugin"));
      registry("NormModel.plugin", testGroup("Nothing", "NothingNormPlugin") +
                                       testGroup("AtmosNothing", "NothingAtmosNormPlugin"));
    }

    /**
     * A photometric definition: each non-empty text is the Algorithm group's
     * keywords (PVL lines) of that model's object.
     */
    inline Pvl photometricDefinition(const QByteArray &photometric,
                                     const QByteArray &atmospheric = QByteArray(),
                                     const QByteArray &normalization = QByteArray()) {
      QByteArray text;
      auto object = [&text](const char *name, const QByteArray &keywords) {
        if (!keywords.isEmpty()) {
          text += QByteArray("Object = ") + name + "\n  Group = Algorithm\n" + keywords +
                  "\n  End_Group\nEnd_Object\n";
        }
      };
      object("PhotometricModel", photometric);
      object("AtmosphericModel", atmospheric);
      object("NormalizationModel", normalization);
      text += "End\n";
      Pvl pvl;
      std::istringstream stream(text.toStdString());
      stream >> pvl;
      return pvl;
    }
  }
}

#endif
