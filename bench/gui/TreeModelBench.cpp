// The network editor's point tree over a network of 10^5 points and 10^6
// measures: a rebuild on 4 pool threads beside a plain loop on one thread
// that makes the same items in the network's order (goal: within 1.5
// times), a filter pass of a two-filter snapshot beside a plain loop asking
// the snapshot about every point and measure (goal: within 2 times), and the
// time getItems takes for the last screenful of the expanded tree. Both
// trees are compared item for item and the pass's verdicts with the plain
// ones; a difference fails the run. Medians of TAVI_BENCH_RUNS runs
// (default 5), with the machine's load.

#include <cstdio>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include "../BenchmarkMain.h"
#include "AbstractFilterSelector.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "MeasureLeafItem.h"
#include "PointMeasureTreeModel.h"
#include "PointParentItem.h"
#include "RootItem.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Bench;
using namespace Tavi::ZeruRir;

namespace {
  // Multiplied by MeasuresPerPoint this gives the 1,000,000 measures; every figure below scales
  // with the two together.
  const int Points = 100000;
  const int MeasuresPerPoint = 10;

  // Builds the network with fixed formulas, so each run of the program measures the same data. A
  // point's ten measures get ten different serial numbers, because j stays below the modulus of
  // 40.
  std::unique_ptr<ControlNet> network() {
    std::unique_ptr<ControlNet> net(new ControlNet);
    for (int i = 0; i < Points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      for (int j = 0; j < MeasuresPerPoint; j++) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(QString("S%1").arg((i + j) % 40));
        // Spreads the second coordinate over 0 to 999, so the filter at 500 meets values on both
        // sides. For i = 100 and j = 5 it is (700 + 65) % 1000 = 765.
        measure->SetCoordinate(1.0, (i * 7 + j * 13) % 1000, ControlMeasure::Candidate);
        point->Add(measure);
      }
      net->AddPoint(point);
      // Ignores points 0, 3, 6 and so on up to 99,999, which is 33,334 of them, so the flag filter
      // also gives both verdicts.
      point->SetIgnored(i % 3 == 0);
    }
    return net;
  }

  // Tests the condition before each wait and then sleeps until an event arrives. The work waited
  // for must therefore post an event to this thread when it ends, or the loop sleeps on.
  void waitUntil(const std::function<bool()> &done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  //! The items the rebuild makes, made on this thread in the network's order.
  std::unique_ptr<RootItem> plainTree(ControlNet &net, int avgCharWidth) {
    std::unique_ptr<RootItem> root(new RootItem);
    for (ControlPoint *point : net.GetPoints()) {
      PointParentItem *pointItem = new PointParentItem(point, avgCharWidth, root.get());
      pointItem->moveToThread(QThread::currentThread());
      for (int i = 0; i < point->GetNumMeasures(); i++) {
        MeasureLeafItem *measureItem =
            new MeasureLeafItem(point->GetMeasure(i), avgCharWidth, pointItem);
        measureItem->moveToThread(QThread::currentThread());
        pointItem->addChild(measureItem);
      }
      root->addChild(pointItem);
    }
    return root;
  }

  // Both trees stand for the same network, so equal items are recognised by the address getPointer
  // gives, position by position: the same items in another order count as different. The child
  // counts are compared first, which keeps each childAt index valid in both trees. Widths are
  // compared for the points.
  bool sameTrees(RootItem *a, RootItem *b) {
    if (a->childCount() != b->childCount()) return false;
    for (int i = 0; i < a->childCount(); i++) {
      AbstractTreeItem *x = a->childAt(i), *y = b->childAt(i);
      if (x->getPointer() != y->getPointer() || x->childCount() != y->childCount() ||
          x->getDataWidth() != y->getDataWidth()) {
        return false;
      }
      for (int j = 0; j < x->childCount(); j++) {
        if (x->childAt(j)->getPointer() != y->childAt(j)->getPointer()) return false;
      }
    }
    return true;
  }

  //! Lines of at least 500 on ignored points: a number filter and a flag filter, ANDed.
  void configure(FilterWidget &widget) {
    FilterGroup *group = widget.findChildren<FilterGroup *>()[0];
    // Looks the selectors up anew on each call, since the click on the add button below makes
    // another row. The kind must match the combo box text exactly; findText otherwise gives -1,
    // which clears the selection. The filter is fetched only after the kind is chosen.
    auto choose = [&](int row, const QString &kind) {
      AbstractFilterSelector *selector = group->findChildren<AbstractFilterSelector *>()[row];
      selector->getSelector()->setCurrentIndex(selector->getSelector()->findText(kind));
      return selector->getFilter();
    };
    AbstractFilter *line = choose(0, "Line");
    line->findChild<QLineEdit *>()->setText("500");
    for (QAbstractButton *button : line->findChildren<QAbstractButton *>()) {
      if (button->text() == ">=") button->click();
    }
    // Row 1 exists only after this click, so it must come before choose(1, ...). The loop walks a
    // list made beforehand, so buttons created by the click are not visited.
    for (QAbstractButton *button : group->findChildren<QAbstractButton *>()) {
      if (button->toolTip() == "Add new filter") button->click();
    }
    choose(1, "Ignored Points");
  }
}

int main(int argc, char **argv) {
  // Must be set before the QApplication is constructed, which is when Qt picks its platform
  // plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  useSourceTreeRoot(root);
  QApplication application(argc, argv);
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  const int runs = runsPerFigure(5);

  std::unique_ptr<ControlNet> net = network();
  // The network and the view are declared before the model that points to them, so they are
  // destroyed after it.
  TreeView view;
  // The plain tree takes its character width from the view's own font, because sameTrees compares
  // item widths that are made with it.
  const int avgCharWidth = QFontMetrics(view.getContentFont()).averageCharWidth();
  PointMeasureTreeModel model(net.get(), &view);
  // Lets any rebuild begun by the construction end, so that it does not run into the first timed
  // one.
  waitUntil([&]() { return !model.isRebuilding(); });

  std::vector<double> rebuildTimes, plainTreeTimes;
  bool treesEqual = true;
  for (int run = 0; run < runs; run++) {
    rebuildTimes.push_back(timeIt([&]() {
      model.rebuildItems();
      waitUntil([&]() { return !model.isRebuilding(); });
    }));
    // Declared outside the timed lambda, so the tree survives for the comparison and freeing it is
    // not counted in the plain time.
    std::unique_ptr<RootItem> plain;
    plainTreeTimes.push_back(timeIt([&]() { plain = plainTree(*net, avgCharWidth); }));
    treesEqual = treesEqual && sameTrees(model.getRootItem(), plain.get());
  }

  FilterWidget filter("Points and Measures");
  configure(filter);
  // Set only after the rebuild timings, which therefore run without a filter. A pass started here
  // is waited out before the timed ones begin.
  model.setFilter(&filter);
  waitUntil([&]() { return !model.isFiltering(); });
  std::vector<double> passTimes, plainPassTimes;
  for (int run = 0; run < runs; run++) {
    passTimes.push_back(timeIt([&]() {
      model.applyFilter();
      waitUntil([&]() { return !model.isFiltering(); });
    }));
  }
  // Copied after configure, so it carries both filters.
  const FilterWidget snapshot(filter);
  bool verdictsEqual = true;
  for (int run = 0; run < runs; run++) {
    std::vector<char> points, measures;
    plainPassTimes.push_back(timeIt([&]() {
      for (ControlPoint *point : net->GetPoints()) {
        points.push_back(snapshot.evaluate(point));
        for (int i = 0; i < point->GetNumMeasures(); i++) {
          measures.push_back(snapshot.evaluate(point->GetMeasure(i)));
        }
      }
    }));
    // The verdicts lie flat in network order, so p and m advance in step with the nested walk:
    // measure 3 of point 2, counted from 0, is at 2 * 10 + 3 = 23. This relies on the tree keeping
    // the network's order.
    size_t p = 0, m = 0;
    for (AbstractTreeItem *item : model.getRootItem()->getChildren()) {
      // After a first difference the && skips the increments too; the indices then no longer
      // matter, since the result stays false.
      verdictsEqual = verdictsEqual && bool(points[p++]) == item->isVisible();
      for (AbstractTreeItem *child : item->getChildren()) {
        verdictsEqual = verdictsEqual && bool(measures[m++]) == child->isVisible();
      }
    }
  }

  // Expanded before the rows are counted, so that the measures can count as rows too.
  for (AbstractTreeItem *item : model.getRootItem()->getChildren()) item->setExpanded(true);
  const int rows = model.getVisibleItemCount(AbstractTreeModel::AllItems, false);
  std::vector<double> screenfulTimes;
  int fetched = 0;
  for (int run = 0; run < runs; run++) {
    // The range is half open: from rows - 40 up to but not including rows, hence the 40 items
    // required below.
    screenfulTimes.push_back(timeIt([&]() { fetched = model.getItems(rows - 40, rows).size(); }));
  }

  // Only correctness decides the exit code; a ratio above its goal is printed but does not fail
  // the run.
  const bool same = treesEqual && verdictsEqual && fetched == 40;
  std::printf("point tree of %d points and %d measures, 4 threads: rebuild %.1f ms; plain "
              "loop %.1f ms; ratio %.2f (goal 1.5); trees %s\n",
              Points, Points * MeasuresPerPoint, median(rebuildTimes), median(plainTreeTimes),
              median(rebuildTimes) / median(plainTreeTimes), treesEqual ? "equal" : "DIFFER");
  std::printf("filter pass, two filters: %.1f ms; plain evaluation loop %.1f ms; ratio %.2f "
              "(goal 2); verdicts %s\n",
              median(passTimes), median(plainPassTimes),
              median(passTimes) / median(plainPassTimes), verdictsEqual ? "equal" : "DIFFER");
  std::printf("getItems of the last 40 of %d expanded rows: %.2f ms; load %.1f\n", rows,
              median(screenfulTimes), loadAverage());
  return same ? 0 : 1;
}
