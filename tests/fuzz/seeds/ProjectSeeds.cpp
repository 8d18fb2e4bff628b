// Writes the ProjectFolderFuzzer seeds from project folders the library
// saved itself: each XML file of the sample project (tests/fuzz/ProjectSample.h)
// after the byte that chooses it, and the warnings of a project that was
// warned often enough to fill nearly 1 MiB.
//   tavi_fuzz_project_seeds CORPUS
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "Directory.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "Project.h"
#include "ProjectSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::ProjectSample;

namespace {
  void writeSeed(const QString &path, int index, const QByteArray &contents) {
    QFile file(path);
    if (!file.open(QFile::WriteOnly | QFile::Truncate)) {
      FuzzEnvironment::fail("cannot write", path.toStdString());
    }
    file.write(QByteArray(1, char(index)) + contents);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  FuzzEnvironment::prepare();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TMPDIR", FuzzEnvironment::scratchFolder().toUtf8());
  // The application sees no argument: one argument is a project for the window to open.
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  const QString corpus = QString::fromLocal8Bit(argv[1]) + "/ProjectFolderFuzzer";
  QDir().mkpath(corpus);
  try {
    const QString sample = FuzzEnvironment::scratchFolder() + "/sample";
    QDir(sample).removeRecursively();
    ProjectSample::write(sample);
    const QMap<QString, QByteArray> contents = ProjectSample::xmlContents(sample);
    const QStringList files = ProjectSample::xmlFiles();
    for (int i = 0; i < files.size(); i++) {
      writeSeed(corpus + "/saved-" + QFileInfo(files[i]).baseName() + ".seed", i,
                contents.value(files[i]));
    }

    const QString warned = FuzzEnvironment::scratchFolder() + "/warned";
    QDir(warned).removeRecursively();
    {
      Directory directory;
      for (int i = 0; i < 12000; i++) {
        directory.project()->warn(QString("Warning %1 about <a> & \"b\" of the project").arg(i));
      }
      directory.project()->save(FileName(warned), true);
    }
    writeSeed(corpus + "/saved-many-warnings.seed", 2,
              ProjectSample::xmlContents(warned).value("warnings.xml"));
  }
  catch (IException &e) {
    FuzzEnvironment::fail("a seed project cannot be saved", e.toString().toStdString());
  }
  return 0;
}
