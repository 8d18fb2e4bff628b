// The plot window's value table of four curves of 10^5 points each (x rising
// by 0.5, the curves offset so that their x values half overlap), beside the
// plain path: the same 14-digit labels sorted with std::sort and made
// distinct, then one pass per curve that walks its points beside the rows.
// Goal: within 5 times. Both tables are compared cell for cell; a
// difference is printed and fails the run. Medians of TAVI_BENCH_RUNS runs
// (default 5).

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>

#include <qwt_point_data.h>

#include "IString.h"
#include "PlotCurve.h"
#include "PlotWindow.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  PlotWindow::ValueTable plain(const std::vector<std::vector<QPointF>> &curves) {
    struct Label {
      double value;
      QString text;
    };
    std::vector<Label> all;
    std::vector<QStringList> texts;
    for (const auto &points : curves) {
      QStringList labels;
      for (const QPointF &point : points) {
        labels.append(toString(point.x(), 14));
        all.push_back({point.x(), labels.last()});
      }
      texts.push_back(labels);
    }
    std::sort(all.begin(), all.end(),
              [](const Label &a, const Label &b) { return a.value < b.value; });
    PlotWindow::ValueTable table;
    for (const Label &label : all) {
      if (table.labels.isEmpty() || table.labels.last() != label.text) {
        table.labels.append(label.text);
      }
    }
    for (size_t c = 0; c < curves.size(); c++) {
      QStringList cells;
      size_t i = 0;
      for (const QString &label : table.labels) {
        if (i < curves[c].size() && texts[c][int(i)] == label) {
          cells.append(toString(curves[c][i].y(), 14));
          i++;
        }
        else {
          cells.append("N/A");
        }
      }
      table.cells.append(cells);
    }
    return table;
  }

  double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const int runs = qEnvironmentVariableIsSet("TAVI_BENCH_RUNS")
                       ? qEnvironmentVariableIntValue("TAVI_BENCH_RUNS")
                       : 5;
  const int points = 100000;
  std::vector<std::vector<QPointF>> data(4);
  std::vector<std::unique_ptr<PlotCurve>> owned;
  QList<const PlotCurve *> curves;
  for (int c = 0; c < 4; c++) {
    QVector<QPointF> series;
    for (int i = 0; i < points; i++) {
      const QPointF point(c * points * 0.25 + i * 0.5, std::sin(i * 0.001) * 100 + c);
      series.append(point);
      data[size_t(c)].push_back(point);
    }
    owned.emplace_back(new PlotCurve(PlotCurve::Band, PlotCurve::PixelValue));
    owned.back()->setData(new QwtPointSeriesData(series));
    curves.append(owned.back().get());
  }

  std::vector<double> tavi, baseline;
  PlotWindow::ValueTable ours, theirs;
  for (int run = 0; run < runs; run++) {
    QElapsedTimer timer;
    timer.start();
    ours = PlotWindow::valueTable(curves);
    tavi.push_back(timer.nsecsElapsed() / 1e6);
    timer.restart();
    theirs = plain(data);
    baseline.push_back(timer.nsecsElapsed() / 1e6);
  }
  const bool same = ours.labels == theirs.labels && ours.cells == theirs.cells;
  std::printf("value table, 4 curves x %d points, %d rows: %.1f ms; std::sort + one pass: "
              "%.1f ms; ratio %.2f (goal 5); tables %s\n",
              points, int(ours.labels.size()), median(tavi), median(baseline),
              median(tavi) / median(baseline), same ? "equal" : "DIFFER");
  return same ? 0 : 1;
}
