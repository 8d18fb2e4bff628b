// The point editor's navigator on a network of 10^5 points: "&Show All"
// (resetList) beside a plain loop adding the same ids, with their tips, to a
// QListWidget; the point id and image count filters (single passes) beside
// plain loops computing the same tests over the same points; and the point
// distance filter on 2,000 points beside a plain double loop of
// GetDistanceToPoint. Goals: within 2 times, and 1.5 times for the distance
// filter. Medians of TAVI_BENCH_RUNS runs (default 5), with the machine's load.

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegExp>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PteditNavTool.h"
#include "PteditPointDistanceFilter.h"
#include "PteditPointIdFilter.h"
#include "PteditPointImagesFilter.h"
#include "PteditTool.h"
#include "SurfacePoint.h"
#include "Workspace.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::runsPerFigure;
using Tavi::Bench::timeIt;

namespace {
  //! A network of that many points of one to three measures, each at its own a priori place.
  void fill(ControlNet &net, int points) {
    net = ControlNet();
    for (int i = 0; i < points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      for (int m = 0; m <= i % 3; m++) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(QString("S%1").arg(m));
        measure->SetCoordinate(10 + m, 10);
        point->Add(measure);
      }
      point->SetAprioriSurfacePoint(SurfacePoint(
          Latitude(-60 + (i * 0.37) - 120 * int((i * 0.37) / 120), Angle::Degrees),
          Longitude((i * 7.3) - 360 * int((i * 7.3) / 360), Angle::Degrees),
          Distance(3390000, Distance::Meters)));
      net.AddPoint(point);
    }
  }

  QList<int> allPositions(const ControlNet &net) {
    QList<int> positions;
    for (int i = 0; i < net.GetNumPoints(); i++) positions << i;
    return positions;
  }

  void report(const char *what, const std::vector<double> &tool,
              const std::vector<double> &plain, double goal) {
    const double toolTime = median(tool), plainTime = median(plain);
    std::printf("%s: navigator %.2f ms, plain %.2f ms, ratio %.2f (goal %.1f), load %.1f\n",
                what, toolTime, plainTime, toolTime / plainTime, goal, loadAverage());
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Tavi::Bench::useSourceTreeRoot(root);
  // The point editor's measuring widget makes a registrar from the installation's registry.
  QDir(root.path()).mkpath("lib");
  QFile::copy(TAVI_AUTOREG_REGISTRY, root.filePath("lib/AutoReg.plugin"));
  QFile::link(TAVI_LIBRARY_FILE, root.filePath("lib/libtavi.so"));
  QApplication application(argc, argv);
  const int runs = runsPerFigure(5);

  Workspace workspace(false);
  PteditTool tool(&workspace);
  PteditNavTool navigator(&tool, &workspace);
  ControlNet &net = *tool.controlNet();
  fill(net, 100000);

  std::vector<double> toolTimes, plainTimes;
  for (int run = 0; run < runs; run++) {
    toolTimes.push_back(timeIt([&] { navigator.resetList(); }));
    QListWidget plain;
    plainTimes.push_back(timeIt([&] {
      for (int i = 0; i < net.GetNumPoints(); i++) {
        QListWidgetItem *row = new QListWidgetItem(net[i]->GetId());
        row->setToolTip(QString::number(net[i]->GetNumMeasures()) + " image(s) in point");
        plain.addItem(row);
      }
    }));
  }
  report("show all of 10^5 points", toolTimes, plainTimes, 2);

  PteditPointIdFilter idFilter(&navigator);
  idFilter.findChild<QLineEdit *>()->setText("*7*");
  toolTimes.clear();
  plainTimes.clear();
  for (int run = 0; run < runs; run++) {
    navigator.filteredPoints() = allPositions(net);
    toolTimes.push_back(timeIt([&] { idFilter.filter(); }));
    QList<int> kept;
    plainTimes.push_back(timeIt([&] {
      const QRegExp wildcard("*7*", Qt::CaseSensitive, QRegExp::Wildcard);
      for (int i = 0; i < net.GetNumPoints(); i++) {
        if (wildcard.indexIn(net[i]->GetId()) >= 0) kept << i;
      }
    }));
  }
  report("point id filter on 10^5 points", toolTimes, plainTimes, 2);

  PteditPointImagesFilter imagesFilter(&navigator);
  imagesFilter.findChild<QLineEdit *>()->setText("3");
  toolTimes.clear();
  plainTimes.clear();
  for (int run = 0; run < runs; run++) {
    navigator.filteredPoints() = allPositions(net);
    toolTimes.push_back(timeIt([&] { imagesFilter.filter(); }));
    QList<int> kept;
    plainTimes.push_back(timeIt([&] {
      for (int i = 0; i < net.GetNumPoints(); i++) {
        if (net[i]->GetNumMeasures() < 3) kept << i;
      }
    }));
  }
  report("image count filter on 10^5 points", toolTimes, plainTimes, 2);

  fill(net, 2000);
  PteditPointDistanceFilter distanceFilter(&navigator);
  distanceFilter.findChild<QLineEdit *>()->setText("1");
  toolTimes.clear();
  plainTimes.clear();
  for (int run = 0; run < runs; run++) {
    navigator.filteredPoints() = allPositions(net);
    toolTimes.push_back(timeIt([&] { distanceFilter.filter(); }));
    int near = 0;
    plainTimes.push_back(timeIt([&] {
      std::vector<SurfacePoint> grounds;
      for (int i = 0; i < net.GetNumPoints(); i++) grounds.push_back(net[i]->GetBestSurfacePoint());
      for (size_t a = 0; a < grounds.size(); a++) {
        const Distance radius = grounds[a].GetLocalRadius();
        for (size_t b = 0; b < grounds.size(); b++) {
          if (a != b && grounds[a].GetDistanceToPoint(grounds[b], radius).meters() < 1) near++;
        }
      }
    }));
  }
  report("point distance filter on 2,000 points", toolTimes, plainTimes, 1.5);
  return 0;
}
