// Writes the seed corpus of MosFileFuzzer: ".mos" project files saved by the
// footprint mosaic's controller (MosaicController::saveProject) over the
// three cubes of tests/fuzz/SceneSample.h, which the files name relative to
// the scratch folder, the writer's current folder as the target's ("mosaic/
// scene0.cub" to "scene2.cub"): the images as opened; coloured, hidden, moved in z order, with
// the grid drawn and the view zoomed; and a file of the first version, the
// conversion's input, put together through the PVL writer from the first
// format's objects (Cubes with hexadecimal display values, MosaicFileList,
// MosaicScene with file names in its z order).
//   tavi_fuzz_mos_seeds CORPUS
#include <cstdio>

#include <QApplication>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThreadPool>

#include "FuzzEnvironment.h"
#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "MosaicController.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SceneSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::SceneSample;

namespace {
  QString corpus;

  void writeSeed(const QString &saved, const QString &name) {
    QFile file(saved);
    file.open(QFile::ReadOnly);
    const QByteArray text = file.readAll();
    QFile seed(corpus + "/" + name);
    if (!seed.open(QFile::WriteOnly | QFile::Truncate) || seed.write(text) != text.size()) {
      FuzzEnvironment::fail("cannot write", seed.fileName().toStdString());
    }
  }

  //! The first format's display values: a Qt 4.8 stream of the value map, in hexadecimal.
  QString oldValues(const QMap<int, QVariant> &values) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    stream << values;
    return QString::fromLatin1(bytes.toHex());
  }

  Pvl firstVersion(const QStringList &cubes, const PvlGroup &mapping) {
    Pvl project;
    PvlObject cubesObject("Cubes");
    const QMap<int, QVariant> values = {{0, QColor(200, 40, 10, 90)}, {1, false}, {2, true},
                                        {3, true}, {4, false}, {5, true}};
    for (int i = 0; i < cubes.size(); i++) {
      PvlObject cube(QString("Cube%1").arg(i + 1));
      cube += PvlKeyword("FileName", cubes[i]);
      cube += PvlKeyword("Values", oldValues(values));
      cubesObject.addObject(cube);
    }
    project.addObject(cubesObject);
    PvlObject fileList("MosaicFileList");
    fileList += PvlKeyword("SortColumn", "0");
    PvlObject group("Group1");
    group += PvlKeyword("Expanded", "Yes");
    for (const QString &cube : cubes) group += PvlKeyword("Cube", cube);
    fileList.addObject(group);
    project.addObject(fileList);
    PvlObject scene("MosaicScene");
    scene.addGroup(mapping);
    PvlObject zOrdering("ZOrdering");
    for (int i = 0; i < cubes.size(); i++) {
      PvlKeyword zValue("ZValue", cubes[i]);
      zValue += QString::number(3 - i);
      zOrdering += zValue;
    }
    scene.addObject(zOrdering);
    project.addObject(scene);
    return project;
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  corpus = QDir(QString::fromLocal8Bit(argv[1]) + "/MosFileFuzzer").absolutePath();
  QDir().mkpath(corpus);
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  try {
    QDir::setCurrent(FuzzEnvironment::scratchFolder());
    const QStringList cubes = SceneSample::writeCubes("mosaic");
    QSettings settings(FuzzEnvironment::scratchFolder() + "/footmap.config", QSettings::NativeFormat);
    const QString saved = FuzzEnvironment::scratchFolder() + "/saved.mos";

    MosaicController plain(nullptr, settings);
    plain.openImages(cubes);
    FuzzEnvironment::settlePool();
    plain.saveProject(saved);
    writeSeed(saved, "saved-plain.mos");

    MosaicController arranged(nullptr, settings);
    arranged.openImages(cubes);
    FuzzEnvironment::settlePool();
    const ImageList &images = arranged.images();
    images[0]->displayProperties()->setColor(QColor(10, 200, 30, 90));
    images[1]->displayProperties()->setShowFill(false);
    arranged.getMosaicScene()->moveZ(images[2], -4.5, false);
    arranged.getMosaicScene()->getView()->scale(2, 2);
    arranged.saveProject(saved);
    writeSeed(saved, "saved-arranged.mos");

    firstVersion(cubes, plain.getMosaicScene()->toPvl().findGroup("Mapping")).write(saved);
    writeSeed(saved, "first-version.mos");
  }
  catch (IException &e) {
    FuzzEnvironment::fail("a seed project cannot be saved", e.toString().toStdString());
  }
  return 0;
}
