// The network editor's table sort: 10^5 point rows sorted by a numeric
// column (the a priori latitude) with the table's comparison, interrupt test
// and comparison count included, and its stable merge sort, beside
// std::stable_sort of the same rows with a strict comparison reading the same
// values through the items. Goal: within 3 times. Both orders are compared;
// a difference fails the run. Medians of TAVI_BENCH_RUNS runs (default 5),
// with the machine's load.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "AbstractTableModel.h"
#include "BenchTiming.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PointLeafItem.h"
#include "StableMergeSort.h"
#include "SurfacePoint.h"
#include "TableColumn.h"

using namespace Tavi;
using namespace Tavi::Bench;
using namespace Tavi::ZeruRir;

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  useSourceTreeRoot(root);
  QGuiApplication application(argc, argv);
  const int runs = runsPerFigure(5);
  const int rows = 100000;

  ControlNet net;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> latitudes(-800, 800);
  std::vector<std::unique_ptr<PointLeafItem>> items;
  QList<AbstractTreeItem *> incoming;
  for (int i = 0; i < rows; i++) {
    ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
    net.AddPoint(point);
    point->SetAprioriSurfacePoint(SurfacePoint(Latitude(latitudes(random) / 10.0, Angle::Degrees),
                                               Longitude(10.0, Angle::Degrees),
                                               Distance(1000.0, Distance::Meters)));
    items.emplace_back(new PointLeafItem(point, 7));
    incoming.append(items.back().get());
  }

  TableColumn column("A Priori SP Lat", false, false);
  column.setSortAscending(false);
  const QString title = column.getTitle();
  std::vector<double> tableTimes, plainTimes;
  QList<AbstractTreeItem *> ours, theirs;
  int comparisons = 0;
  for (int run = 0; run < runs; run++) {
    ours = incoming;
    theirs = incoming;
    tableTimes.push_back(timeIt([&]() {
      AbstractTableModel::LessThanFunctor lessThan(&column);
      StableMergeSort::sort(ours.begin(), ours.end(), lessThan);
      comparisons = lessThan.getCompareCount();
    }));
    plainTimes.push_back(timeIt([&]() {
      std::stable_sort(theirs.begin(), theirs.end(),
                       [&title](AbstractTreeItem *a, AbstractTreeItem *b) {
                         return a->getData(title).toDouble() < b->getData(title).toDouble();
                       });
    }));
  }

  const bool same = ours == theirs;
  std::printf("table sort of %d rows by a number, %d comparisons: %.1f ms; std::stable_sort: "
              "%.1f ms; ratio %.2f (goal 3); orders %s; load %.1f\n",
              rows, comparisons, median(tableTimes), median(plainTimes),
              median(tableTimes) / median(plainTimes), same ? "equal" : "DIFFER", loadAverage());
  return same ? 0 : 1;
}
