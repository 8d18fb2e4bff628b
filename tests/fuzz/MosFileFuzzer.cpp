// A footprint mosaic program's ".mos" project file, of either version (the
// second, or the first with its "Cubes" object, converted in memory), read
// by MosaicController::readProject into a fresh controller, whose reader then
// loads the images it names (the three cubes of tests/fuzz/SceneSample.h lie
// at "mosaic/scene0.cub" to "scene2.cub" of the scratch folder, the target's
// current folder, so that saved files name them alike in every process; an
// image's name is compared with the file's as written). Errors (IException) are the
// only allowed outcome besides success; a message box is answered "Ok".
// What reads, once its images have arrived, is saved (saveProject; a save
// refused for want of a projection is allowed); the saved file read into
// another fresh controller and saved again must be the same file.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThreadPool>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "OffscreenApplication.h"
#include "MosaicController.h"
#include "SceneSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::SceneSample;

namespace {
  QSettings *settings = nullptr;

  //! Reads the project into a fresh controller and saves it; false when the save is refused.
  bool readAndSave(const QString &project, const QString &saved) {
    MosaicController controller(nullptr, *settings);
    controller.readProject(project);
    FuzzEnvironment::settlePool();
    QFile::remove(saved);
    try {
      controller.saveProject(saved);
    }
    catch (IException &) {
      return false;
    }
    return true;
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  Fuzzing::startOffscreenApplication(*argv);
  QDir::setCurrent(FuzzEnvironment::scratchFolder());
  SceneSample::writeCubes("mosaic");
  settings = new QSettings(FuzzEnvironment::scratchFolder() + "/footmap.config", QSettings::NativeFormat);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString input = FuzzEnvironment::writeScratchFile("input.mos", data, size);
  const QString first = FuzzEnvironment::scratchFolder() + "/first.mos";
  const QString second = FuzzEnvironment::scratchFolder() + "/second.mos";
  bool saved = false;
  try {
    saved = readAndSave(input, first);
  }
  catch (IException &) {
  }
  if (saved) {
    try {
      if (!readAndSave(first, second)) {
        FuzzEnvironment::fail("a project the controller saved cannot be saved again",
                              FuzzEnvironment::contents(first).toStdString());
      }
    }
    catch (IException &e) {
      FuzzEnvironment::fail("a project the controller saved does not read",
                            FuzzEnvironment::contents(first).toStdString() + "\n----\n" + e.toString().toStdString());
    }
    if (FuzzEnvironment::contents(first) != FuzzEnvironment::contents(second)) {
      FuzzEnvironment::fail("a project read and saved again differs",
                            (FuzzEnvironment::contents(first) + "\n----\n" + FuzzEnvironment::contents(second)).toStdString());
    }
  }
  Fuzzing::dropWidgetLeftovers();
  return 0;
}
