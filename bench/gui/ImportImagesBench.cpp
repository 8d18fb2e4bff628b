// Importing 1,000 small cubes (8 x 8) into a project without copying their
// DN data, with the import work order on a 4-thread pool, beside a plain loop
// writing the same external labels with Cube::copy one after another.
// Goal: within 1.5 times. Both make the same label names; a difference fails
// the run. Medians of TAVI_BENCH_RUNS runs (default 3).

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "Directory.h"
#include "ImageList.h"
#include "ImportImagesWorkOrder.h"
#include "Project.h"

using namespace Tavi;

namespace {
  //! The import with its choices given, as the history gives them.
  class GivenImport : public ImportImagesWorkOrder {
    public:
      GivenImport(Project *project, const QStringList &data)
          : ImportImagesWorkOrder(project), m_data(data) {}
      bool execute() override {
        WorkOrder::execute();
        setInternalData(m_data);
        return true;
      }

    private:
      QStringList m_data;
  };

  QStringList importWithWorkOrder(const QStringList &names) {
    Directory directory;
    Project *project = directory.project();
    GivenImport *import = new GivenImport(project, QStringList{"nocopy"} + names);
    QEventLoop loop;
    QObject::connect(import, &WorkOrder::finished, &loop, &QEventLoop::quit);
    project->addToProject(import);
    loop.exec();
    return QDir(project->imageDataRoot() + "/import1").entryList(QDir::Files, QDir::Name);
  }

  QStringList importInLoop(const QStringList &names, const QString &folder) {
    QDir().mkpath(folder);
    for (const QString &name : names) {
      Cube source(name, "r");
      std::unique_ptr<Cube> label(source.copy(
          FileName(folder + "/" + FileName(name).setExtension("ecub").name()),
          CubeAttributeOutput(FileName("+External"))));
      label->close();
    }
    const QStringList made = QDir(folder).entryList(QDir::Files, QDir::Name);
    QDir(folder).removeRecursively();
    return made;
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  Bench::useSourceTreeRoot(root);
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  QTemporaryDir temp;
  qputenv("TMPDIR", temp.path().toUtf8());
  QApplication application(argc, argv);
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  QTemporaryDir sources;
  QStringList names;
  for (int i = 0; i < 1000; i++) {
    names << Bench::writtenCube(sources.path() + QString("/image%1.cub").arg(i), 8, 8, 1,
                                [](int s, int l, int) { return double(s * l); });
  }

  const int runs = Bench::runsPerFigure(3);
  std::vector<double> workOrder, plain;
  for (int run = 0; run < runs; run++) {
    QStringList byOrder, byLoop;
    workOrder.push_back(Bench::timeIt([&] { byOrder = importWithWorkOrder(names); }));
    plain.push_back(Bench::timeIt([&] { byLoop = importInLoop(names, temp.path() + "/plain"); }));
    if (byOrder != byLoop || byOrder.count() != names.count()) {
      std::printf("the import made other labels than the plain loop\n");
      return 1;
    }
  }
  const double orderMs = Bench::median(workOrder), plainMs = Bench::median(plain);
  std::printf("import of 1000 cubes without copy, 4 threads: %.1f ms; plain Cube::copy loop: "
              "%.1f ms; ratio %.2f (goal <= 1.5); load %.1f\n",
              orderMs, plainMs, orderMs / plainMs, Bench::loadAverage());
  return 0;
}
