// A filter snapshot of two groups of two filters each (a line threshold and
// ignored points, ANDed; a minimum measure count and an id fragment, ANDed;
// the groups ORed) evaluated on one thread over every point and measure of a
// network of 10^5 points and 10^6 measures, beside a plain loop testing the
// same four conditions on the same objects. Goal: within 3 times. The two
// sets of answers are compared; a difference fails the run. Medians of
// TAVI_BENCH_RUNS runs (default 5), with the machine's load.

#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "../BenchmarkMain.h"
#include "AbstractFilter.h"
#include "AbstractFilterSelector.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FilterGroup.h"
#include "FilterWidget.h"

using namespace Tavi;
using namespace Tavi::Bench;
using namespace Tavi::ZeruRir;

namespace {
  const int Points = 100000;

  std::unique_ptr<ControlNet> network() {
    std::unique_ptr<ControlNet> net(new ControlNet);
    for (int i = 0; i < Points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      // 5 to 15 measures, 10 on average.
      const int measures = 5 + i % 11;
      for (int j = 0; j < measures; j++) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(QString("S%1").arg((i + j) % 50));
        measure->SetCoordinate(1.0, (i * 7 + j * 13) % 1000, ControlMeasure::Candidate);
        point->Add(measure);
      }
      net->AddPoint(point);
      point->SetIgnored(i % 3 == 0);
    }
    return net;
  }

  AbstractFilter *choose(FilterGroup *group, int row, const QString &kind) {
    AbstractFilterSelector *selector = group->findChildren<AbstractFilterSelector *>()[row];
    selector->getSelector()->setCurrentIndex(selector->getSelector()->findText(kind));
    return selector->getFilter();
  }

  void click(QWidget *widget, const QString &text) {
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
      if (button->text() == text || button->toolTip() == text) {
        button->click();
        return;
      }
    }
  }

  //! The live widget of the run: (line >= 500 and ignored) or (>= 10 measures and id with 7).
  void configure(FilterWidget &widget) {
    FilterGroup *first = widget.findChildren<FilterGroup *>()[0];
    AbstractFilter *line = choose(first, 0, "Line");
    line->findChild<QLineEdit *>()->setText("500");
    click(line, ">=");
    click(first, "Add new filter");
    choose(first, 1, "Ignored Points");

    click(&widget, "Add new filter group");
    FilterGroup *second = widget.findChildren<FilterGroup *>()[1];
    AbstractFilter *count = choose(second, 0, "Measure Count");
    count->findChild<QSpinBox *>()->setValue(10);
    click(second, "Add new filter");
    choose(second, 1, "Point ID")->findChild<QLineEdit *>()->setText("7");
  }

  bool plainPoint(const ControlPoint *point) {
    int passing = 0;
    for (const ControlMeasure *measure : point->getMeasures(false)) {
      if (measure->GetLine() >= 500.0) passing++;
    }
    return (passing >= 1 && point->IsIgnored()) ||
           (point->GetNumMeasures() >= 10 && point->GetId().contains("7", Qt::CaseInsensitive));
  }

  bool plainMeasure(const ControlMeasure *measure) {
    return measure->GetLine() >= 500.0;
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  useSourceTreeRoot(root);
  QApplication application(argc, argv);
  const int runs = runsPerFigure(5);

  std::unique_ptr<ControlNet> net = network();
  const QList<ControlPoint *> points = net->GetPoints();
  std::vector<const ControlMeasure *> measures;
  for (const ControlPoint *point : points) {
    for (const ControlMeasure *measure : point->getMeasures(false)) measures.push_back(measure);
  }

  FilterWidget live("Points and Measures");
  configure(live);
  const FilterWidget snapshot(live);

  std::vector<char> ours(points.size() + measures.size()), theirs(ours.size());
  std::vector<double> snapshotTimes, plainTimes;
  for (int run = 0; run < runs; run++) {
    snapshotTimes.push_back(timeIt([&]() {
      size_t n = 0;
      for (const ControlPoint *point : points) ours[n++] = snapshot.evaluate(point);
      for (const ControlMeasure *measure : measures) ours[n++] = snapshot.evaluate(measure);
    }));
    plainTimes.push_back(timeIt([&]() {
      size_t n = 0;
      for (const ControlPoint *point : points) theirs[n++] = plainPoint(point);
      for (const ControlMeasure *measure : measures) theirs[n++] = plainMeasure(measure);
    }));
  }

  const bool same = ours == theirs;
  std::printf("filter snapshot, %d points and %d measures: %.1f ms; plain loop: %.1f ms; "
              "ratio %.2f (goal 3); answers %s; load %.1f\n",
              int(points.size()), int(measures.size()), median(snapshotTimes),
              median(plainTimes), median(snapshotTimes) / median(plainTimes),
              same ? "equal" : "DIFFER", loadAverage());
  return same ? 0 : 1;
}
