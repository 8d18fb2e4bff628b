// Writes the seed corpora of the footprint scene's saved state, each saved
// by the scene itself (MosaicSceneWidget::toPvl for ScenePvlFuzzer, the
// "footprint2DView" element of MosaicSceneWidget::save for SceneXmlFuzzer)
// from scenes over the sample's three images (tests/fuzz/SceneSample.h):
// the images as added; the images moved in z order, the view zoomed and
// scrolled, the sample's network overlaid, the grid drawn with its own increments, extents and density,
// the find spot and the area box shown; a scene with a projection and no
// image; and the arranged scene's state with 20,000 more z values (near
// 1 MiB in PVL).
//   tavi_fuzz_scene_seeds CORPUS
#include <cstdio>
#include <sstream>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QXmlStreamWriter>

#include "Directory.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "Image.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "MosaicTool.h"
#include "Project.h"
#include "Projection.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SceneSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::SceneSample;

namespace {
  QString corpus;

  void writeSeed(const QString &target, const QString &name, const QByteArray &contents) {
    QDir().mkpath(corpus + "/" + target);
    QFile file(corpus + "/" + target + "/" + name);
    if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(contents) != contents.size()) {
      FuzzEnvironment::fail("cannot write", file.fileName().toStdString());
    }
  }

  QByteArray textOf(PvlObject object) {
    std::ostringstream text;
    text << object;
    return QByteArray::fromStdString(text.str());
  }

  //! The scene's state in both forms.
  void writeSeeds(const MosaicSceneWidget &scene, Directory &directory, const QString &name) {
    writeSeed("ScenePvlFuzzer", name + ".pvl", textOf(scene.toPvl()));
    QByteArray element;
    QXmlStreamWriter writer(&element);
    scene.save(writer, directory.project(), FileName(FuzzEnvironment::scratchFolder()));
    writeSeed("SceneXmlFuzzer", name + ".xml", element);
  }

  /**
   * Sets the tools by their own readers: the sample's network shown with
   * its movement coloured by residual magnitude, the grid drawn with its own
   * increments, extents and density, the find spot and the area box shown.
   */
  void setTools(MosaicSceneWidget &scene) {
    PvlObject state = scene.toPvl();
    PvlObject &find = state.findObject("MosaicFindTool");
    find["Latitude"].setValue("12.5");
    find["Longitude"].setValue("14.25");
    find["Visible"].setValue("1");
    PvlObject &area = state.findObject("MosaicAreaTool");
    area += PvlKeyword("Latitude", "13");
    area += PvlKeyword("Longitude", "17");
    area += PvlKeyword("Area", "50");
    area += PvlKeyword("Visible", "1");
    PvlObject &network = state.findObject("MosaicControlNetTool");
    network["FileName"].setValue(SceneSample::networkName());
    network["Visible"].setValue("1");
    network["Movement"].setValue("Movement arrows colored by residual magnitude");
    network += PvlKeyword("MovementColorMaxResidualMagnitude", "0.5");
    PvlObject &grid = state.findObject("MosaicGridTool");
    const QList<QPair<const char *, const char *>> gridValues = {
        {"BaseLatitude", "5"},        {"BaseLongitude", "7.5"},      {"LatitudeIncrement", "2"},
        {"LongitudeIncrement", "3"},  {"LatitudeExtentType", "2"},   {"MinimumLatitude", "-10"},
        {"MaximumLatitude", "40"},    {"LongitudeExtentType", "1"},  {"MinimumLongitude", "0"},
        {"MaximumLongitude", "90"},   {"Density", "5000"},           {"Visible", "1"}};
    for (const auto &value : gridValues) grid[value.first].setValue(value.second);
    grid += PvlKeyword("CheckTheBoxes", "true");
    for (MosaicTool *tool : scene.tools()) {
      const QString name = tool->projectPvlObjectName();
      if (state.hasObject(name)) tool->fromPvl(state.findObject(name));
    }
  }

  void arrange(MosaicSceneWidget &scene, ImageList &images) {
    scene.moveZ(images[0], 7.5, false);
    scene.moveToBottom(images[1]);
    scene.moveZ(images[2], -2.25, false);
    scene.getView()->scale(2.5, 2.5);
    scene.getView()->horizontalScrollBar()->setValue(scene.getView()->horizontalScrollBar()->maximum() / 3);
    scene.getView()->verticalScrollBar()->setValue(scene.getView()->verticalScrollBar()->maximum() / 2);
    setTools(scene);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  corpus = QString::fromLocal8Bit(argv[1]);
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TMPDIR", FuzzEnvironment::scratchFolder().toUtf8());
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  try {
    SceneSample::writeNetwork();
    Directory directory;
    ImageList images = SceneSample::addImages(directory);

    std::unique_ptr<MosaicSceneWidget> plain = SceneSample::makeScene(&directory);
    plain->addImages(images);
    writeSeeds(*plain, directory, "saved-plain");

    std::unique_ptr<MosaicSceneWidget> arranged = SceneSample::makeScene(&directory);
    arranged->addImages(images);
    arrange(*arranged, images);
    writeSeeds(*arranged, directory, "saved-arranged");

    std::unique_ptr<MosaicSceneWidget> empty = SceneSample::makeScene(&directory);
    empty->setProjection(plain->getProjection()->Mapping());
    writeSeeds(*empty, directory, "saved-no-image");

    PvlObject many = arranged->toPvl();
    PvlObject &zOrdering = many.findObject("ZOrdering");
    for (int i = 0; i < 20000; i++) {
      PvlKeyword zValue("ZValue");
      zValue += SceneSample::imageId(100 + i);
      zValue += QString::number(i * 0.5);
      zOrdering.addKeyword(zValue, PvlContainer::Append);
    }
    writeSeed("ScenePvlFuzzer", "saved-many-z-values.pvl", textOf(many));
  }
  catch (IException &e) {
    FuzzEnvironment::fail("a seed scene cannot be saved", e.toString().toStdString());
  }
  return 0;
}
