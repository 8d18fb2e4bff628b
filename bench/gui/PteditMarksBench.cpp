// The point editor's marks of 10^5 measures on one viewport: paintViewport
// of the tool (the network's measures in the viewport's cube, their colours
// chosen by point and measure state) into a 1024 x 768 image, beside the
// plain path on the same painter: a loop over the same measures of
// cubeToViewport and the two lines of a cross in one pen. Goal: within 2
// times. Medians of TAVI_BENCH_RUNS runs (default 7), with the machine's load.

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "MdiCubeViewport.h"
#include "PteditTool.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "Workspace.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::runsPerFigure;
using Tavi::Bench::timeIt;

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Tavi::Bench::useSourceTreeRoot(root);
  // The point editor's measuring widget makes a registrar from the installation's registry.
  QDir(root.path()).mkpath("lib");
  QFile::copy(TAVI_AUTOREG_REGISTRY, root.filePath("lib/AutoReg.plugin"));
  QFile::link(TAVI_LIBRARY_FILE, root.filePath("lib/libtavi.so"));
  QApplication application(argc, argv);
  constexpr int Measures = 100000;

  QTemporaryDir folder;
  const QString cubeFile = folder.filePath("marks.cub");
  {
    Cube cube;
    cube.setDimensions(1000, 1000, 1);
    cube.create(cubeFile);
    // The list checks every cube's target and instrument.
    PvlGroup instrument("Instrument");
    instrument += PvlKeyword("TargetName", "Mars");
    instrument += PvlKeyword("SpacecraftName", "Bench");
    instrument += PvlKeyword("InstrumentId", "Marks");
    cube.putGroup(instrument);
  }
  Cube cube;
  cube.open(cubeFile, "r");
  const QString serial = SerialNumber::Compose(cube, true);

  Workspace workspace(false);
  PteditTool tool(&workspace);
  tool.serialNumberList()->add(serial, cubeFile);
  ControlNet &net = *tool.controlNet();
  for (int i = 0; i < Measures; i++) {
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(serial);
    measure->SetCoordinate(1 + (i * 37) % 1000, 1 + (i * 91) % 1000);
    measure->SetIgnored(i % 7 == 0);
    ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
    point->SetType(i % 3 == 0 ? ControlPoint::Fixed : ControlPoint::Free);
    point->Add(measure);
    net.AddPoint(point);
  }

  MdiCubeViewport viewport(&cube);
  viewport.resize(1024, 768);
  viewport.setScale(0.75, 500.0, 500.0);
  QImage image(1024, 768, QImage::Format_ARGB32);
  const QList<ControlMeasure *> measures = net.GetMeasuresInCube(serial);

  std::vector<double> toolTimes, plainTimes;
  for (int run = 0; run < runsPerFigure(7); run++) {
    QPainter painter(&image);
    toolTimes.push_back(timeIt([&] { tool.paintViewport(&viewport, &painter); }));
    plainTimes.push_back(timeIt([&] {
      painter.setPen(QPen(Qt::green, 0));
      for (const ControlMeasure *measure : measures) {
        int x = 0, y = 0;
        viewport.cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
        painter.drawLine(x - 5, y, x + 5, y);
        painter.drawLine(x, y - 5, x, y + 5);
      }
    }));
  }
  const double toolTime = median(toolTimes), plainTime = median(plainTimes);
  std::printf("marks of %d measures: paintViewport %.2f ms, plain loop %.2f ms, ratio %.2f "
              "(goal 2), load %.1f\n",
              Measures, toolTime, plainTime, toolTime / plainTime, loadAverage());
  return 0;
}
