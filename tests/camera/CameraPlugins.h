#ifndef CameraPlugins_h
#define CameraPlugins_h

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

#include "ProjectionPlugins.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The test cameras' registry groups: a camera that raises, a routine that
     * makes nothing, a group without Version, a camera of version 2, a
     * camera whose library is not there, and one whose names have blanks
     * and mixed case in the label.
     */
    inline QByteArray testCameraGroups() {
      return "Group = MIXEDCASEPROBE/CAMA\n  Library = tavi_test_cameras\n"
             "  Routine = NothingCameraPlugin\n  Version = 3\nEnd_Group\n\n"
             "Group = TESTSAT/RAISING\n  Library = tavi_test_cameras\n"
             "  Routine = RaisingCameraPlugin\n  Version = 1\nEnd_Group\n\n"
             "Group = TESTSAT/NOTHING\n  Library = tavi_test_cameras\n"
             "  Routine = NothingCameraPlugin\n  Version = 1\nEnd_Group\n\n"
             "Group = TESTSAT/UNVERSIONED\n  Library = tavi_test_cameras\n"
             "  Routine = NothingCameraPlugin\nEnd_Group\n\n"
             "Group = TESTSAT/SECOND\n  Library = tavi_test_cameras\n"
             "  Routine = NothingCameraPlugin\n  Version = 2\nEnd_Group\n\n"
             "Group = TESTSAT/MISSING\n  Library = tavi_no_such_library\n"
             "  Routine = MissingCameraPlugin\n  Version = 1\nEnd_Group\n\n";
    }

    //! The registry of the built camera library, as it is installed.
    inline QByteArray builtCameraRegistry() {
      QFile registry(TAVI_CAMERA_PLUGIN_DIR "/Camera.plugin");
      if (!registry.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the built camera registry cannot be read");
      }
      return registry.readAll();
    }

    /**
     * Installs the camera and projection libraries in the test's
     * installation, with a camera registry that names the built camera and
     * the test ones. Every case writes the same registry, so the registry
     * that the factory read first in a process stays right for all.
     */
    inline void installCameraPlugins() {
      installProjectionPlugins();
      const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
      placeLibrary(TAVI_CAMERA_PLUGIN_DIR "/libtavicameras.so", lib, "tavicameras");
      placeLibrary(TAVI_TEST_CAMERAS_LIBRARY, lib, "tavi_test_cameras");
      QFile registry(lib + "/Camera.plugin");
      if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write the test camera registry");
      }
      registry.write(testCameraGroups() + builtCameraRegistry());
    }
  }
}

#endif
