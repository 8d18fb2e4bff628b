// The footprint scene's saved state in its PVL form: a "MosaicScene" object
// (the projection's Mapping group, the view's transform and scroll position,
// the network overlay's, area, find and grid tools' objects and the images'
// z order; the sample's network lies at "$HOME/scene.net") restored
// by MosaicSceneWidget::fromPvl into a fresh scene, which then receives the
// sample's three images (tests/fuzz/SceneSample.h) that the z order and view
// wait for. Errors (IException) are the only allowed outcome besides
// success; a warning box a restored tool shows is answered "Ok". What
// restores is saved again (toPvl); that object restored into another fresh
// scene with the same images must save the same text.
#include <sstream>


#include "Directory.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "OffscreenApplication.h"
#include "MosaicSceneWidget.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SceneSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::SceneSample;

namespace {
  Directory *directory = nullptr;
  ImageList *images = nullptr;

  std::string textOf(PvlObject object) {
    std::ostringstream text;
    text << object;
    return text.str();
  }

  //! The state a fresh scene given the object and then the images saves.
  PvlObject restored(const PvlObject &state) {
    std::unique_ptr<MosaicSceneWidget> scene = SceneSample::makeScene(directory);
    scene->fromPvl(state);
    scene->addImages(*images);
    return scene->toPvl();
  }

  //! The object of the input: its "MosaicScene" object, or the whole text when it has none.
  PvlObject stateOf(const Pvl &label) {
    if (label.hasObject("MosaicScene")) {
      return label.findObject("MosaicScene");
    }
    return label;
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  Fuzzing::startOffscreenApplication(*argv);
  SceneSample::writeNetwork();
  directory = new Directory;
  images = new ImageList(SceneSample::addImages(*directory));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl label;
  if (!FuzzEnvironment::readLabel(data, size, label)) {
    return 0;
  }
  PvlObject first;
  bool restoredOnce = false;
  try {
    first = restored(stateOf(label));
    restoredOnce = true;
  }
  catch (IException &) {
  }
  if (restoredOnce) {
    try {
      const PvlObject second = restored(first);
      if (textOf(second) != textOf(first)) {
        FuzzEnvironment::fail("a restored scene state saved again differs",
                              textOf(first) + "\n----\n" + textOf(second));
      }
    }
    catch (IException &e) {
      FuzzEnvironment::fail("a scene state the scene saved does not restore",
                            textOf(first) + "\n----\n" + e.toString().toStdString());
    }
  }
  Fuzzing::dropWidgetLeftovers();
  return 0;
}
