#include "CameraFactory.h"

#include <mutex>

#include <QRegularExpression>

#include "Camera.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "KernelPoolLock.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    //! What a camera plug-in exports for each of its cameras.
    using CameraCreator = Camera *(*)(Cube &cube);

    /**
     * The camera registry of the process: filled by the first use that finds
     * a registry file and never read again; while no registry file exists,
     * every use looks again.
     */
    struct CameraRegistry {
      std::mutex mutex;
      Plugin plugin;
    };

    CameraRegistry &registry() {
      static CameraRegistry theRegistry;
      return theRegistry;
    }

    //! The label's spacecraft and instrument, upper-cased, and the registry key they make.
    struct CameraKey {
      QString spacecraft;
      QString instrument;
      QString key;
    };

    CameraKey keyOf(Pvl &label) {
      const PvlGroup &instrument = label.findGroup("Instrument", Pvl::Traverse);
      CameraKey key;
      key.spacecraft = QString(instrument["SpacecraftName"][0]).toUpper();
      key.instrument = QString(instrument["InstrumentId"][0]).toUpper();
      key.key = key.spacecraft + "/" + key.instrument;
      key.key.remove(QRegularExpression("\\s"));
      return key;
    }

    IException unsupported(const IException &cause, const CameraKey &key) {
      return IException(cause, IException::UnclassifiedError,
                         "Unsupported camera model, unable to find plugin for SpacecraftName [" +
                             key.spacecraft + "] with InstrumentId [" + key.instrument + "]",
                         TAVI_FILEINFO);
    }

    PvlGroup &registryGroup(const CameraKey &key) {
      std::lock_guard<std::mutex> lock(registry().mutex);
      try {
        return registry().plugin.findGroup(key.key);
      }
      catch (IException &e) {
        throw unsupported(e, key);
      }
    }

    CameraCreator creatorOf(const CameraKey &key) {
      std::lock_guard<std::mutex> lock(registry().mutex);
      try {
        return reinterpret_cast<CameraCreator>(registry().plugin.GetPlugin(key.key));
      }
      catch (IException &e) {
        throw unsupported(e, key);
      }
    }

    //! The Kernels group's CameraVersion; a label without one was attached with version 1.
    int attachedVersion(Pvl &label) {
      PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
      if (!kernels.hasKeyword("CameraVersion")) {
        kernels.addKeyword(PvlKeyword("CameraVersion", "1"));
      }
      return toInt(kernels["CameraVersion"][0]);
    }

    //! Cubes make their cameras through this factory.
    const bool cubesUseThisFactory = [] {
      Cube::setCameraMaker(
          [](Cube &cube) { return std::shared_ptr<Camera>(CameraFactory::Create(cube)); });
      return true;
    }();
  }

  void CameraFactory::initPlugin() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    // A registry file that fails to read has still given its name, so it is
    // not read again.
    if (registry().plugin.fileName().isEmpty()) {
      for (const FileName &file : Plugin::registryFiles("Camera.plugin")) {
        registry().plugin.read(file.expanded());
      }
    }
  }

  int CameraFactory::CameraVersion(Pvl &label) {
    initPlugin();
    try {
      const CameraKey key = keyOf(label);
      const PvlGroup &group = registryGroup(key);
      if (!group.hasKeyword("Version")) {
        throw IException(IException::ProgrammerError,
                         "Camera model identified by [" + key.key +
                             "] does not have a version number",
                         TAVI_FILEINFO);
      }
      return toInt(group["Version"][0]);
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Unable to locate latest camera model version number from group "
                       "[Instrument]",
                       TAVI_FILEINFO);
    }
  }

  int CameraFactory::CameraVersion(Cube &cube) {
    return CameraVersion(*cube.label());
  }

  std::unique_ptr<Camera> CameraFactory::Create(Cube &cube) {
    initPlugin();
    try {
      Pvl &label = *cube.label();
      const CameraKey key = keyOf(label);
      if (attachedVersion(label) != CameraVersion(cube)) {
        throw IException(IException::UnclassifiedError,
                         "The camera model used to create a camera for this cube is out of date, "
                         "please re-run attachnav on the file or process with an old Tavi "
                         "version that has the correct camera model.",
                         TAVI_FILEINFO);
      }
      CameraCreator creator = creatorOf(key);
      // A camera's kernels stay loaded from its navigation state's first
      // load until its caches are made, and its constructor reads them.
      KernelPoolLock lock;
      std::unique_ptr<Camera> camera(creator(cube));
      if (!camera) {
        throw IException(IException::ProgrammerError,
                         "The plugin for camera [" + key.key + "] made no camera", TAVI_FILEINFO);
      }
      return camera;
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Unable to initialize camera model from group [Instrument]",
                       TAVI_FILEINFO);
    }
  }
}
