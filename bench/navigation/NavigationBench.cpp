// Navigation caches at the pace of a line-scan camera walking down an image.
//
// 1. A Hermite position cache and an axis-angle interpolated rotation cache,
//    each evaluated at 10^6 increasing times, beside the bare cubic Hermite
//    evaluation of NumericalApproximation over the same knots (value and
//    first derivative of three axes, which is what the position does), at
//    cache sizes from 100 to 100,000: the cost per evaluation must grow with
//    the logarithm of the size (a binary search), never with the size (a
//    rebuilt interpolant or a linear scan).
// 2. The caches of a 50,000-line observation built from kernels the test
//    suite's writers make (LoadCache with Hermite down-sampling of the
//    position and thinning of the pointing through the kernel's own record
//    times), in milliseconds, beside the time the same toolkit queries take
//    alone.

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "NavigationKernels.h"
#include "NumericalApproximation.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Tavi;
using Tavi::Testing::NavigationKernels;

namespace {
  const int Evaluations = 1000000;
  const double Span = 10000.0;
  volatile double sink = 0.0;

  double milliseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  template <typename Action>
  double nanosecondsPerEvaluation(Action action, int evaluations = Evaluations) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < evaluations; i++) {
      action(Span * i / evaluations);
    }
    return milliseconds(start) * 1e6 / evaluations;
  }

  Table doubleTable(const QString &name, const QStringList &fields, const std::vector<std::vector<double>> &rows) {
    TableRecord record;
    for (const QString &field : fields) record += TableField(field, TableField::Double, 1);
    Table table(name, record);
    for (const std::vector<double> &row : rows) {
      for (size_t i = 0; i < row.size(); i++) record[static_cast<int>(i)] = row[i];
      table += record;
    }
    return table;
  }

  //! Knots of the craft's orbit, evenly over the span, as a Hermite position table.
  Table hermiteTable(int knots) {
    std::vector<std::vector<double>> rows;
    for (int k = 0; k < knots; k++) {
      const double t = Span * k / (knots - 1);
      double s[6];
      NavigationKernels::craftAboutMars(t, s);
      rows.push_back({s[0], s[1], s[2], s[3], s[4], s[5], t});
    }
    Table table = doubleTable("InstrumentPosition", {"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV", "J2000ZV", "ET"},
                              rows);
    table.Label().addKeyword(PvlKeyword("CacheType", "HermiteSpline", ""));
    return table;
  }

  //! The bus's uniform turn at evenly spaced times, as a quaternion table with angular velocity.
  Table pointingTable(int entries) {
    std::vector<std::vector<double>> rows;
    for (int k = 0; k < entries; k++) {
      const double t = Span * k / (entries - 1);
      const Testing::CkSegmentData::Record r = NavigationKernels::busRecord(t);
      rows.push_back({r.q[0], r.q[1], r.q[2], r.q[3], r.av[0], r.av[1], r.av[2], t});
    }
    return doubleTable("InstrumentPointing", {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"},
                       rows);
  }

  double bareHermite(Table &table, int evaluations) {
    NumericalApproximation axes[3] = {NumericalApproximation(NumericalApproximation::CubicHermite),
                                      NumericalApproximation(NumericalApproximation::CubicHermite),
                                      NumericalApproximation(NumericalApproximation::CubicHermite)};
    const double middle = Span / 2;
    for (int r = 0; r < table.Records(); r++) {
      TableRecord &record = table[r];
      for (int axis = 0; axis < 3; axis++) {
        axes[axis].AddData(double(record[6]) - middle, double(record[axis]));
        axes[axis].AddCubicHermiteDeriv(double(record[3 + axis]));
      }
    }
    return nanosecondsPerEvaluation([&](double t) {
      for (NumericalApproximation &axis : axes) {
        sink = sink + axis.Evaluate(t - middle, NumericalApproximation::Extrapolate) +
               axis.EvaluateCubicHermiteFirstDeriv(t - middle);
      }
    }, evaluations);
  }

  void cacheEvaluations() {
    std::printf("Evaluations at increasing times (ns each)\n");
    std::printf("%10s %12s %18s %18s %18s\n", "cache size", "evaluations", "Hermite position", "bare Hermite x3",
                "rotation");
    for (int size : {100, 1000, 10000, 100000}) {
      const int evaluations = Evaluations;
      Table positions = hermiteTable(size);
      SpicePosition position(NavigationKernels::Craft, NavigationKernels::Mars);
      position.LoadCache(positions);
      const double positionCost =
          nanosecondsPerEvaluation([&](double t) { sink = sink + position.SetEphemerisTime(t)[0]; }, evaluations);
      const double bareCost = bareHermite(positions, evaluations);

      Table pointing = pointingTable(size);
      SpiceRotation rotation(NavigationKernels::Camera);
      rotation.LoadCache(pointing);
      const double rotationCost = nanosecondsPerEvaluation([&](double t) {
        rotation.SetEphemerisTime(t);
        sink = sink + rotation.TimeBasedMatrix()[0];
      });
      std::printf("%10d %12d %18.1f %18.1f %18.1f\n", size, evaluations, positionCost, bareCost, rotationCost);
    }
  }

  void observationCaches() {
    QTemporaryDir folder;
    for (const std::string &kernel : NavigationKernels::writeAll(folder.path().toStdString())) {
      furnsh_c(kernel.c_str());
    }
    const int lines = 50000;
    const double start = 1000.0, end = 1000.0 + 0.002 * (lines - 1);  // 2 ms lines

    auto started = std::chrono::steady_clock::now();
    SpicePosition instrument(NavigationKernels::Craft, NavigationKernels::Mars);
    instrument.LoadCache(start, end, lines);
    instrument.Memcache2HermiteCache(1e-6);
    SpicePosition sun(NavigationKernels::Sun, NavigationKernels::Mars);
    sun.LoadCache(start, end, 2);
    SpiceRotation pointing(NavigationKernels::Camera);
    pointing.MinimizeCache(SpiceRotation::Wanted);
    pointing.LoadCache(start, end, lines);
    SpiceRotation body(NavigationKernels::MarsFrame);
    body.LoadCache(start, end, 2);
    const double total = milliseconds(started);
    const int knots = instrument.Cache("InstrumentPosition").Records();
    const int records = pointing.Cache("InstrumentPointing").Records();

    // The toolkit queries the caches made, alone.
    started = std::chrono::steady_clock::now();
    double state[6], lightTime = 0.0;
    for (int i = 0; i < lines; i++) {
      spkez_c(NavigationKernels::Craft, start + (end - start) * i / (lines - 1), "J2000", "LT+S",
              NavigationKernels::Mars, state, &lightTime);
      sink = sink + state[0];
    }
    double transform[36];
    SpiceInt from = 1, to = NavigationKernels::Bus;
    for (int i = 0; i < records; i++) {
      double t = start + (end - start) * i / std::max(records - 1, 1);
      frmchg_(&from, &to, &t, transform);
      sink = sink + transform[0];
    }
    const double toolkit = milliseconds(started);
    std::printf("\nCaches of a %d-line observation from kernels: %.1f ms (%d position knots, %d pointing records);"
                " the toolkit queries alone %.1f ms (%.0f%%)\n",
                lines, total, knots, records, toolkit, 100.0 * toolkit / total);
    kclear_c();
  }
}

int main() {
  cacheEvaluations();
  observationCaches();
  return 0;
}
