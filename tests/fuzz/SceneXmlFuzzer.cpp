// The footprint scene's saved state in its XML form: a "footprint2DView"
// element of a project's directory.xml (the projection's Mapping group as
// PVL text, the images with their z values, the view's transform with its
// scroll values, the tools' objects as PVL text) read by the scene's XML
// handler (MosaicSceneWidget::load) into a fresh scene of a directory whose
// project holds the sample's three images (tests/fuzz/SceneSample.h).
// Errors (IException, or the reader refusing the XML) are the only allowed
// outcomes besides success; a warning box a restored tool shows is answered
// "Ok". What reads is saved again
// (MosaicSceneWidget::save); that element read into another fresh scene
// must read and save the same element.
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "Directory.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "OffscreenApplication.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "SceneSample.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::SceneSample;

namespace {
  Directory *directory = nullptr;

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  //! Whether the reader took the element; the scene's handler may also raise the library's error.
  bool read(MosaicSceneWidget &scene, const QByteArray &element) {
    XmlStackedHandlerReader reader;
    scene.load(&reader);
    QXmlInputSource source;
    source.setData(element);
    return reader.parse(source);
  }
  QT_WARNING_POP

  //! The element the scene saves; empty without a projection.
  QByteArray saved(const MosaicSceneWidget &scene) {
    QByteArray element;
    QXmlStreamWriter writer(&element);
    scene.save(writer, directory->project(), FileName(FuzzEnvironment::scratchFolder()));
    return element;
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  Fuzzing::startOffscreenApplication(*argv);
  SceneSample::writeNetwork();
  directory = new Directory;
  SceneSample::addImages(*directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), int(size));
  QByteArray first;
  try {
    std::unique_ptr<MosaicSceneWidget> scene = SceneSample::makeScene(directory);
    if (read(*scene, input)) {
      first = saved(*scene);
    }
  }
  catch (IException &) {
  }
  if (!first.isEmpty()) {
    try {
      std::unique_ptr<MosaicSceneWidget> again = SceneSample::makeScene(directory);
      if (!read(*again, first)) {
        FuzzEnvironment::fail("an element the scene saved is refused", first.toStdString());
      }
      const QByteArray second = saved(*again);
      if (second != first) {
        FuzzEnvironment::fail("a restored scene element saved again differs",
                              (first + "\n----\n" + second).toStdString());
      }
    }
    catch (IException &e) {
      FuzzEnvironment::fail("an element the scene saved does not restore",
                            first.toStdString() + "\n----\n" + e.toString().toStdString());
    }
  }
  Fuzzing::dropWidgetLeftovers();
  return 0;
}
