// One of the four files of a project folder (project.xml, history.xml,
// warnings.xml or directory.xml, chosen by the input's first byte) replaced
// by the rest of the input, in an otherwise valid folder with one image
// list, one image, one network list and one network, opened into a fresh
// project. Errors (IException) are the only allowed outcome besides success.
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "Directory.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "LineManager.h"
#include "Project.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  const char *const ProjectFiles[] = {"project.xml", "history.xml", "warnings.xml",
                                      "directory.xml"};

  QString folder() {
    return FuzzEnvironment::scratchFolder() + "/project";
  }

  void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QFile::WriteOnly | QFile::Truncate)) {
      FuzzEnvironment::fail("cannot write", path.toStdString());
    }
    file.write(bytes);
  }

  //! The valid folder's data: an external label over a cube beside it, and a network.
  void writeData() {
    const QString images = folder() + "/images/import1";
    const QString cnets = folder() + "/cnets/controlNetworks1";
    QDir().mkpath(images);
    QDir().mkpath(cnets);
    Cube cube;
    cube.setDimensions(4, 4, 1);
    cube.create(images + "/a.cub");
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = i;
      cube.write(line);
    }
    std::unique_ptr<Cube> label(cube.copy(FileName(images + "/a.ecub"),
                                          CubeAttributeOutput(FileName("+External"))));
    label->relocateDnData(FileName("a.cub"));
    label->close();
    cube.close();
    writeFile(images + "/images.xml",
              "<?xml version=\"1.0\"?>\n<images><image id=\"{11111111-2222-4333-8444-555555555555}\" "
              "fileName=\"a.ecub\"/></images>\n");

    ControlNet net;
    net.SetTarget("Mars");
    ControlPoint *point = new ControlPoint("P1");
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber("S1");
    point->Add(measure);
    net.AddPoint(point);
    net.Write(cnets + "/a.net");
    writeFile(cnets + "/controlNetworks.xml",
              "<?xml version=\"1.0\"?>\n<controls><controlNet fileName=\"a.net\"/></controls>\n");
  }

  QByteArray validFile(int index) {
    switch (index) {
      case 0:
        return "<?xml version=\"1.0\"?>\n<project name=\"Fuzzed\"><controlNets><controlList "
               "name=\"controlNetworks1\" path=\"controlNetworks1\"/></controlNets><imageLists>"
               "<imageList name=\"import1\" path=\"import1\"/></imageLists></project>\n";
      case 1:
        return "<?xml version=\"1.0\"?>\n<history><workOrder actionText=\"&amp;Rename "
               "Project...\" undoText=\"Rename Project To [Fuzzed]\" type=\"Tavi::"
               "RenameProjectWorkOrder\" status=\"Completed\"><internalDataValues><dataValue "
               "value=\"Project\"/><dataValue value=\"Fuzzed\"/></internalDataValues></workOrder>"
               "</history>\n";
      case 2:
        return "<?xml version=\"1.0\"?>\n<warnings><warning text=\"old\"/></warnings>\n";
      default:
        return "<?xml version=\"1.0\"?>\n<directory/>\n";
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  FuzzEnvironment::prepare();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TMPDIR", FuzzEnvironment::scratchFolder().toUtf8());
  static QApplication application(*argc, *argv);
  writeData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const int replaced = data[0] % 4;
  for (int i = 0; i < 4; i++) {
    writeFile(folder() + "/" + ProjectFiles[i],
              i == replaced ? QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1))
                            : validFile(i));
  }
  try {
    Directory directory;
    try {
      directory.project()->open(folder());
    }
    catch (IException &) {
    }
  }
  catch (IException &) {
    FuzzEnvironment::fail("a project could not be made", "");
  }
  // An opened project leaves this process's temporary folder behind (a later process removes
  // it); the next input's project needs the place.
  const QString processSuffix = "_" + QString::number(QCoreApplication::applicationPid());
  QDir temp(FuzzEnvironment::scratchFolder());
  for (const QString &entry : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.endsWith(processSuffix)) {
      QDir(temp.filePath(entry)).removeRecursively();
    }
  }
  return 0;
}
