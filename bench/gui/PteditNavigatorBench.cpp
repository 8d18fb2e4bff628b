// The point editor's navigator on a network of 10^5 points: "&Show All"
// (resetList) beside a plain loop adding the same ids, with their tips, to a
// QListWidget; each single-pass point filter (point id, image count, the two
// error filters, goodness of fit, point properties, range, measure
// properties and cube names) beside a plain loop computing the same test
// over the same points; and the point distance filter on 2,000 points beside
// a plain double loop of GetDistanceToPoint. A filter and its plain loop must
// keep the same positions in the same order; a difference fails the run.
// Goals: within 2 times, and 1.5 times for the distance filter. Medians of
// TAVI_BENCH_RUNS runs (default 5), with the machine's load.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegExp>
#include <QTemporaryDir>
#include <QTextStream>

#include "../BenchmarkMain.h"
#include "BenchTiming.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PteditNavTool.h"
#include "PteditPointCubeNameFilter.h"
#include "PteditPointDistanceFilter.h"
#include "PteditPointGoodnessFilter.h"
#include "PteditPointIdFilter.h"
#include "PteditPointImagesFilter.h"
#include "PteditPointMeasureFilter.h"
#include "PteditPointRangeFilter.h"
#include "PteditPointRegistrationErrorFilter.h"
#include "PteditPointTrueupErrorFilter.h"
#include "PteditPointTypeFilter.h"
#include "PteditTool.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "Workspace.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::runsPerFigure;
using Tavi::Bench::timeIt;

namespace {
  // A point has at most three measures and its serials step through five names, so no point names
  // the same cube twice. fill() and addCubes() must agree on this number, or measures would name
  // cubes that the serial number list does not hold.
  const int Cubes = 5;

  QString serial(int cube) {
    return QString("S%1").arg(cube);
  }

  /**
   * A network of that many points of one to three measures, each at its own
   * a priori place, with the types, ignore and lock flags, shifts, residuals
   * and goodness of fit varied so that every filter keeps some points and
   * drops others (and some values are Null).
   */
  void fill(ControlNet &net, int points) {
    // Assigned into the existing object rather than replaced by a new one: main() holds a
    // reference to the tool's network and fills it twice, and that reference has to stay valid.
    // The second call thus drops the points of the first.
    net = ControlNet();
    for (int i = 0; i < points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      // Measure counts cycle 1, 2, 3: point 0 has one measure, point 1 two and point 2 three.
      for (int m = 0; m <= i % 3; m++) {
        ControlMeasure *measure = new ControlMeasure;
        // Point 4, for instance, has two measures, on S4 and S0.
        measure->SetCubeSerialNumber(serial((i + m) % Cubes));
        measure->SetCoordinate(10 + m, 10);
        measure->SetType(ControlMeasure::MeasureType((i + m) % 4));
        // Every sixth value of i + m leaves the a priori position unset. Otherwise it lies 0 to
        // 1.6 samples and 0 to 1.0 lines from the coordinate: the first measure of point 1 is 1.3
        // samples and 0.5 lines away.
        if ((i + m) % 6 != 0) {
          measure->SetAprioriSample(10 + m + ((i * 13 + m) % 17) * 0.1);
          measure->SetAprioriLine(10 - ((i * 5 + m) % 11) * 0.1);
        }
        // Residuals come in steps of 0.25 and 0.5, so many points tie on the same magnitude, and
        // some, such as (0.5, 0), fall exactly on the trueup filter's lower bound of 0.5, which
        // must exclude them.
        if ((i + 2 * m) % 5 != 0) measure->SetResidual(((i * 3 + m) % 7) * 0.25, ((i + m) % 3) * 0.5);
        // Values run from 0.00 to 0.99. 60 / 100.0 is the same double as the goodness filter's
        // bound 0.6, so the strict comparison is put to the test at its edge.
        if ((i + m) % 4 != 0) {
          measure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit,
                                                    ((i * 11 + m) % 100) / 100.0));
        }
        // The remainder moves by one from measure to measure, so at most one measure of a point is
        // ignored. Only a point with a single measure can therefore have all of them ignored, as
        // point 15 has.
        measure->SetIgnored((i * 7 + m) % 5 == 0);
        measure->SetEditLock((i + m * 3) % 4 == 0);
        point->Add(measure);
      }
      // The int() terms are a remainder for doubles. Latitude runs from -60 to just below 60 and
      // longitude from 0 to just below 360: point 400 gives 148 - 120 - 60 = -32 degrees, point
      // 100 gives 730 - 720 = 10 degrees.
      point->SetAprioriSurfacePoint(SurfacePoint(
          Latitude(-60 + (i * 0.37) - 120 * int((i * 0.37) / 120), Angle::Degrees),
          Longitude((i * 7.3) - 360 * int((i * 7.3) / 360), Angle::Degrees),
          Distance(3390000, Distance::Meters)));
      // The same i % 3 sets the number of measures, so type and measure count go together. The
      // flags below use 11 and 13, which share no factor with 3, and so spread over all types.
      point->SetType(ControlPoint::PointType(i % 3));
      point->SetIgnored(i % 11 == 0);
      point->SetEditLock(i % 13 == 0);
      net.AddPoint(point);
    }
  }

  //! Labels of the cubes the measures name, enough for a serial number list.
  void addCubes(SerialNumberList &cubes, const QTemporaryDir &folder) {
    for (int cube = 0; cube < Cubes; cube++) {
      const QString path = folder.filePath(QString("cube%1.cub").arg(cube));
      QFile file(path);
      file.open(QIODevice::WriteOnly | QIODevice::Text);
      // The file is a bare text label without pixels. The stream is a temporary, so it flushes
      // into the file at the end of this statement.
      QTextStream(&file) << "Object = TaviCube\n  Group = Instrument\n    SpacecraftName = Probe\n"
                            "    InstrumentId = Camera\n    TargetName = Mars\n  End_Group\n"
                            "End_Object\nEnd\n";
      // Closed before the list is given the path, so that the whole label is on disk by then.
      file.close();
      cubes.add(serial(cube), path);
    }
  }

  // The unfiltered state of the navigator's list: indices into the network, in ascending order.
  QList<int> allPositions(const ControlNet &net) {
    QList<int> positions;
    for (int i = 0; i < net.GetNumPoints(); i++) positions << i;
    return positions;
  }

  //! The panel's widget of that class and text (a group box by its title).
  template <typename W> W *part(QWidget *panel, const QString &text) {
    // The first match wins, and the text must be equal in full. The class picked by the caller
    // tells apart widgets of different kinds that show the same words.
    for (W *w : panel->findChildren<W *>()) {
      const QString shown = w->property(w->inherits("QGroupBox") ? "title" : "text").toString();
      if (shown == text) return w;
    }
    // A missing widget ends the run here with status 1, so callers use the result without a null
    // test.
    std::printf("no \"%s\" on a filter panel\n", qPrintable(text));
    std::exit(1);
  }

  void tick(QWidget *panel, const QString &box, bool on) {
    QCheckBox *check = part<QCheckBox>(panel, box);
    // click() toggles and emits clicked() as a user's click does, while setChecked() would emit
    // only toggled(). Hence the test first: clicking a box already in the wanted state would undo
    // it.
    if (check->isChecked() != on) check->click();
  }

  //! The bounds' fields: the "less than" field, then the "greater than" one.
  void bounds(QWidget *panel, const QString &upper, const QString &lower) {
    // Both bounds are switched on first, then their values are entered.
    const QList<QCheckBox *> boxes = panel->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
      if (!box->isChecked()) box->click();
    }
    // The fields are told apart only by their order among the panel's children. If a panel created
    // them the other way round, the bounds would be swapped and no error could lie between them.
    const QList<QLineEdit *> fields = panel->findChildren<QLineEdit *>();
    fields[0]->setText(upper);
    fields[1]->setText(lower);
  }

  /**
   * Times the filter's run from the whole list beside the plain loop, checks
   * that both keep the same positions in the same order, and prints the
   * figures. False when they differ.
   */
  bool compare(const char *what, PteditNavTool &navigator, PteditFilter &filter,
               const std::function<QList<int>()> &plain, int runs, double goal) {
    std::vector<double> filterTimes, plainTimes;
    QList<int> filtered, plainKept;
    for (int run = 0; run < runs; run++) {
      // A filter narrows this list in place, so each run starts again from all positions;
      // otherwise the second run would only see what the first one kept. The refill stays outside
      // the timed part.
      navigator.filteredPoints() = allPositions(*navigator.controlNet());
      filterTimes.push_back(timeIt([&] { filter.filter(); }));
      filtered = navigator.filteredPoints();
      plainTimes.push_back(timeIt([&] { plainKept = plain(); }));
    }
    const double filterTime = median(filterTimes), plainTime = median(plainTimes);
    std::printf("%s: navigator %.2f ms, plain %.2f ms, ratio %.2f (goal %.1f), kept %d, load %.1f\n",
                what, filterTime, plainTime, filterTime / plainTime, goal, int(filtered.size()),
                loadAverage());
    // The lists of the last run are compared, order included. The goal is only printed: a ratio
    // above it does not make this return false.
    if (filtered != plainKept) {
      std::printf("  the filter kept %d positions, the plain loop %d, not the same\n",
                  int(filtered.size()), int(plainKept.size()));
      return false;
    }
    return true;
  }

  // For figures that have no kept positions to compare; it prints the medians and leaves the exit
  // status alone.
  void report(const char *what, const std::vector<double> &tool,
              const std::vector<double> &plain, double goal) {
    const double toolTime = median(tool), plainTime = median(plain);
    std::printf("%s: navigator %.2f ms, plain %.2f ms, ratio %.2f (goal %.1f), load %.1f\n",
                what, toolTime, plainTime, toolTime / plainTime, goal, loadAverage());
  }

  //! The largest valid error over the point's unignored measures, Null when none.
  double largestError(const ControlPoint &point, double (ControlMeasure::*getter)() const) {
    // Null stands for "nothing found yet", so the first valid error is taken whatever its size.
    // Errors of 0.4 and Null, beside an ignored measure's 1.1, give 0.4.
    double largest = Null;
    for (int m = 0; m < point.GetNumMeasures(); m++) {
      if (point[m]->IsIgnored()) continue;
      const double error = (point[m]->*getter)();
      if (!IsSpecial(error) && (largest == Null || error > largest)) largest = error;
    }
    return largest;
  }

  //! The points whose largest error lies strictly between the bounds, by error, then by position.
  QList<int> plainErrors(const ControlNet &net, double (ControlMeasure::*getter)() const,
                         double lower, double upper) {
    // Each entry pairs the error with the point's position, so the position survives the sort.
    std::vector<std::pair<double, int>> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const double error = largestError(*net[i], getter);
      if (lower < error && error < upper) kept.emplace_back(error, i);
    }
    // The comparison looks at the error alone and the sort is stable, so ties stay in network
    // order. Kept entries (0.9, 2), (0.7, 5), (0.9, 8) give the positions 5, 2, 8. compare()
    // checks order too, so an unstable sort could report a difference among ties.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<int> positions;
    for (const auto &entry : kept) positions << entry.second;
    return positions;
  }
}

int main(int argc, char **argv) {
  // Qt reads the platform when the application object is made, so this has to come before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before the application and the tools, so it is destroyed after them and the folder is
  // there as long as they are.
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
  // The points go straight into the tool's own network, the one the navigator and its filters work
  // on.
  fill(net, 100000);
  QTemporaryDir cubeFolder;
  addCubes(*tool.serialNumberList(), cubeFolder);

  std::vector<double> toolTimes, plainTimes;
  for (int run = 0; run < runs; run++) {
    toolTimes.push_back(timeIt([&] { navigator.resetList(); }));
    // A new list for each run, made outside the timed part; freeing its rows at the end of the
    // pass is not counted either.
    QListWidget plain;
    plainTimes.push_back(timeIt([&] {
      for (int i = 0; i < net.GetNumPoints(); i++) {
        // The row gets its tip before it joins the list, so setting the tip sends no change signal
        // through the list's model.
        QListWidgetItem *row = new QListWidgetItem(net[i]->GetId());
        row->setToolTip(QString::number(net[i]->GetNumMeasures()) + " image(s) in point");
        plain.addItem(row);
      }
    }));
  }
  report("show all of 10^5 points", toolTimes, plainTimes, 2);

  // Gathered with &=, which does not short-circuit: after a difference the remaining filters still
  // run and print their figures.
  bool same = true;
  PteditPointIdFilter idFilter(&navigator);
  // Keeps the ids with a 7 in them, such as P17 but not P18: 100,000 - 9^5 = 40,951 points.
  idFilter.findChild<QLineEdit *>()->setText("*7*");
  same &= compare("point id filter on 10^5 points", navigator, idFilter, [&] {
    QList<int> kept;
    const QRegExp wildcard("*7*", Qt::CaseSensitive, QRegExp::Wildcard);
    for (int i = 0; i < net.GetNumPoints(); i++) {
      if (wildcard.indexIn(net[i]->GetId()) >= 0) kept << i;
    }
    return kept;
  }, runs, 2);

  PteditPointImagesFilter imagesFilter(&navigator);
  // The bound is exclusive: points with one or two measures stay and those with three go, which
  // leaves 66,667 of the 100,000.
  imagesFilter.findChild<QLineEdit *>()->setText("3");
  same &= compare("image count filter on 10^5 points", navigator, imagesFilter, [&] {
    QList<int> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      if (net[i]->GetNumMeasures() < 3) kept << i;
    }
    return kept;
  }, runs, 2);

  PteditPointRegistrationErrorFilter registrationFilter(&navigator);
  // The upper bound comes first here, while plainErrors() takes the lower one first.
  bounds(&registrationFilter, "1.2", "0.35");
  same &= compare("registration error filter on 10^5 points", navigator, registrationFilter,
                  [&] { return plainErrors(net, &ControlMeasure::GetPixelShift, 0.35, 1.2); },
                  runs, 2);

  PteditPointTrueupErrorFilter trueupFilter(&navigator);
  bounds(&trueupFilter, "1.4", "0.5");
  same &= compare("trueup error filter on 10^5 points", navigator, trueupFilter,
                  [&] { return plainErrors(net, &ControlMeasure::GetResidualMagnitude, 0.5, 1.4); },
                  runs, 2);

  PteditPointGoodnessFilter goodnessFilter(&navigator);
  bounds(&goodnessFilter, "0.9", "0.6");
  same &= compare("goodness of fit filter on 10^5 points", navigator, goodnessFilter, [&] {
    QList<int> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const ControlPoint &point = *net[i];
      // One measure within the bounds is enough, and ignored measures count too, unlike in the
      // error filters. The break keeps a point with two such measures from being listed twice.
      for (int m = 0; m < point.GetNumMeasures(); m++) {
        const double goodness =
            point[m]->GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue();
        if (goodness != Null && 0.6 < goodness && goodness < 0.9) {
          kept << i;
          break;
        }
      }
    }
    return kept;
  }, runs, 2);

  PteditPointTypeFilter typeFilter(&navigator);
  // Only this type is ticked here, yet the plain loop also accepts Free: the comparison relies on
  // the panel starting with Free ticked.
  tick(&typeFilter, "Constrained", true);
  part<QGroupBox>(&typeFilter, "Filter by Ignore Status")->setChecked(true);
  part<QRadioButton>(&typeFilter, "Not Ignored")->setChecked(true);
  part<QGroupBox>(&typeFilter, "Filter by Edit Lock Status")->setChecked(true);
  part<QRadioButton>(&typeFilter, "Not Edit Locked")->setChecked(true);
  same &= compare("point properties filter on 10^5 points", navigator, typeFilter, [&] {
    QList<int> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const ControlPoint &point = *net[i];
      if (point.GetType() != ControlPoint::Free && point.GetType() != ControlPoint::Constrained) {
        continue;
      }
      // A point also counts as ignored when all its measures are. Point 15 does not carry the flag
      // itself, but its only measure is ignored, so it is dropped.
      int ignored = 0;
      for (int m = 0; m < point.GetNumMeasures(); m++) ignored += point[m]->IsIgnored();
      if (point.IsIgnored() || ignored == point.GetNumMeasures() || point.IsEditLocked()) continue;
      kept << i;
    }
    return kept;
  }, runs, 2);

  PteditPointRangeFilter rangeFilter(&navigator);
  // The fields are taken in child order: least and greatest latitude, then least and greatest
  // longitude.
  const QList<QLineEdit *> rangeFields = rangeFilter.findChildren<QLineEdit *>();
  const double range[] = {-30.123, 30.321, 100.111, 200.222};
  // QString::number() writes six significant digits by default, which is just enough for 100.111.
  // A bound with more digits would reach the filter rounded, while the plain loop used the full
  // value.
  for (int field = 0; field < 4; field++) rangeFields[field]->setText(QString::number(range[field]));
  same &= compare("range filter on 10^5 points", navigator, rangeFilter, [&] {
    QList<int> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const SurfacePoint ground = net[i]->GetBestSurfacePoint();
      const double latitude = ground.GetLatitude().degrees();
      const double longitude = ground.GetLongitude().degrees();
      // Both ends are inclusive. Point 115, at latitude -17.45 and longitude 119.5, is kept.
      if (range[0] <= latitude && latitude <= range[1] && range[2] <= longitude &&
          longitude <= range[3]) {
        kept << i;
      }
    }
    return kept;
  }, runs, 2);

  PteditPointMeasureFilter measureFilter(&navigator);
  part<QGroupBox>(&measureFilter, "Filter by Measure Type(s)")->setChecked(true);
  // The other measure types are left as the panel starts, and the plain loop takes them to be off.
  tick(&measureFilter, "Manual", true);
  tick(&measureFilter, "RegisteredSubPixel", true);
  part<QGroupBox>(&measureFilter, "Filter by Ignore Status")->setChecked(true);
  part<QRadioButton>(&measureFilter, "Not Ignored")->setChecked(true);
  part<QGroupBox>(&measureFilter, "Filter by Edit Lock Status")->setChecked(true);
  part<QRadioButton>(&measureFilter, "Edit Locked")->setChecked(true);
  same &= compare("measure properties filter on 10^5 points", navigator, measureFilter, [&] {
    QList<int> kept;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      const ControlPoint &point = *net[i];
      for (int m = 0; m < point.GetNumMeasures(); m++) {
        const ControlMeasure &measure = *point[m];
        const ControlMeasure::MeasureType type = measure.GetType();
        // A single measure has to pass all three tests. A point with an unlocked Manual measure
        // and a locked Candidate is dropped.
        if ((type == ControlMeasure::Manual || type == ControlMeasure::RegisteredSubPixel) &&
            !measure.IsIgnored() && measure.IsEditLocked()) {
          kept << i;
          break;
        }
      }
    }
    return kept;
  }, runs, 2);

  PteditPointCubeNameFilter cubeNameFilter(&navigator);
  // Fills the list from the tool's serial numbers, so the cubes must have been added before.
  cubeNameFilter.createCubeList();
  QListWidget *cubeList = cubeNameFilter.findChild<QListWidget *>();
  // The current row is set first because that can replace the selection; the second row is then
  // added to it.
  cubeList->setCurrentRow(1);
  cubeList->item(2)->setSelected(true);
  same &= compare("cube names filter on 10^5 points", navigator, cubeNameFilter, [&] {
    QList<int> kept;
    const QString first = tool.serialNumberList()->serialNumber(1);
    const QString second = tool.serialNumberList()->serialNumber(2);
    for (int i = 0; i < net.GetNumPoints(); i++) {
      // Both cubes are required, not either. With S1 and S2 selected, point 1 (S1, S2) is kept,
      // while point 6, whose only measure is on S1, is dropped.
      if (net[i]->HasSerialNumber(first) && net[i]->HasSerialNumber(second)) kept << i;
    }
    return kept;
  }, runs, 2);

  // The plain loop is quadratic: 2,000 points already take 3,998,000 distances, and 10^5 would
  // take about 10^10. This replaces the large network, so filters meant for that one have to run
  // above.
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
      // Fetching the surface points is part of the timed work, but done once per point instead of
      // once per pair.
      for (int i = 0; i < net.GetNumPoints(); i++) grounds.push_back(net[i]->GetBestSurfacePoint());
      for (size_t a = 0; a < grounds.size(); a++) {
        // The radius depends on the outer point alone, so it is taken once per row. Each pair is
        // visited in both directions, each time with the radius of its first point.
        const Distance radius = grounds[a].GetLocalRadius();
        for (size_t b = 0; b < grounds.size(); b++) {
          if (a != b && grounds[a].GetDistanceToPoint(grounds[b], radius).meters() < 1) near++;
        }
      }
    }));
  }
  report("point distance filter on 2,000 points", toolTimes, plainTimes, 1.5);
  // Only differing positions fail the run; a missed goal shows in the printed ratio alone.
  return same ? 0 : 1;
}
