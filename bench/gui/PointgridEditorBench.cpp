// The whole network editor over a network of 10^6 points of 3 measures on
// 1,000 images: the longest stretch of work the GUI thread does at a time,
// in one event or outside any (the editor's construction with its placing
// and showing, and its close), while the editor is made and loads its three
// trees and two tables, while everything is rebuilt (as a finished cube
// list does), while the point tree is filtered again and while the editor
// closes and its trees and network are freed, beside a plain loop over the
// network's points and measures on one thread (goal: nothing over 200 ms).
// Each of TAVI_BENCH_RUNS runs (default 3) opens an editor on a network of
// its own, which goes with the editor when it closes, as the program's
// window hands it over; the worst stretch of every run is printed, and the
// medians of the durations. A further editor, whose caller keeps the
// network and takes none of its trees, times the close that waits for them;
// a last one, as a project's view, leaves its trees to the network's owner
// (as a project's control keeps them), and times its close and the end of
// the network, handed to the pool after the trees, and the GUI thread's
// longest stretch while they are freed there. Memory (of
// the first run): the network's own objects beside the process's peak with
// the editor on top of them (goal: at most 2 times). With the machine's
// load.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QThreadPool>

#include "../BenchmarkMain.h"
#include "../ProcessStatus.h"
#include "AbstractTreeModel.h"
#include "BenchTiming.h"
#include "ClosedEditorTrees.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "MeasureTableModel.h"
#include "PointTableModel.h"
#include "PointgridWidget.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Bench;
using namespace Tavi::ZeruRir;

namespace {
  const int Points = 1000000;
  const int MeasuresPerPoint = 3;
  const int Images = 1000;

  //! Times every event the GUI thread handles from its own loop, nested ones inside their outer one.
  class TimedApplication : public QApplication {
    public:
      TimedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

      bool notify(QObject *receiver, QEvent *event) override {
        if (m_depth++ > 0) {
          const bool handled = QApplication::notify(receiver, event);
          m_depth--;
          return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (elapsed > 200.0 && qEnvironmentVariableIsSet("TAVI_BENCH_SHOW_STALLS")) {
          std::fprintf(stderr, "stall %.0f ms: %s, event %d\n", elapsed,
                       receiver->metaObject()->className(), int(event->type()));
        }
        m_longest = std::max(m_longest, elapsed);
        m_depth--;
        return handled;
      }

      //! The longest event since the last call, in milliseconds.
      double takeLongest() {
        const double longest = m_longest;
        m_longest = 0.0;
        return longest;
      }

    private:
      int m_depth = 0;
      double m_longest = 0.0;
  };

  std::unique_ptr<ControlNet> network() {
    std::unique_ptr<ControlNet> net(new ControlNet);
    for (int i = 0; i < Points; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      for (int j = 0; j < MeasuresPerPoint; j++) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(QString("S%1").arg((i + j * 7) % Images));
        measure->SetCoordinate(1.0 + j, (i * 7 + j * 13) % 1000, ControlMeasure::Candidate);
        point->Add(measure);
      }
      net->AddPoint(point);
      point->SetIgnored(i % 3 == 0);
    }
    return net;
  }

  //! Resident and peak resident memory of the process, in MiB.
  struct Memory {
    double resident = 0.0;
    double peak = 0.0;
  };

  Memory memory() {
    return {processStatusKilobytes("VmRSS:") / 1024.0, processStatusKilobytes("VmHWM:") / 1024.0};
  }

  QList<AbstractTreeModel *> models(PointgridWidget &editor) {
    return {editor.pointTreeView()->getModel(), editor.serialTreeView()->getModel(),
            editor.connectionTreeView()->getModel()};
  }

  //! The editor on the network, placed in the window and shown.
  PointgridWidget *openEditor(QWidget &window, ControlNet *net, const QString &settings) {
    PointgridWidget *editor = new PointgridWidget(net, settings);
    QHBoxLayout *layout = new QHBoxLayout(&window);
    layout->addWidget(editor->pointTreeView());
    layout->addWidget(editor->serialTreeView());
    layout->addWidget(editor->connectionTreeView());
    layout->addWidget(editor->pointFilterWidget());
    layout->addWidget(editor);
    window.resize(1600, 900);
    window.show();
    return editor;
  }

  //! Runs the GUI thread's loop until the global pool has nothing left to do.
  void waitForPool() {
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (!QThreadPool::globalInstance()->waitForDone(0));
  }

  //! Runs the GUI thread's loop until no tree rebuilds or filters and no table sorts.
  void waitUntilIdle(PointgridWidget &editor) {
    auto busy = [&]() {
      for (AbstractTreeModel *model : models(editor)) {
        if (model->isRebuilding() || model->isFiltering()) return true;
      }
      return editor.pointTableModel()->isSorting() || editor.measureTableModel()->isSorting();
    };
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (busy());
    // What the last install posted (repaints, queued table signals).
    for (int i = 0; i < 10; i++) QCoreApplication::processEvents();
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  useSourceTreeRoot(root);
  TimedApplication application(argc, argv);
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  const int runs = runsPerFigure(3);
  QTemporaryDir settings(QDir::tempPath() + "/tavi-bench-pointgrid-XXXXXX");
  const QString settingsFile = settings.filePath("editor.config");

  const Memory before = memory();
  std::unique_ptr<ControlNet> net = network();
  const Memory withNetwork = memory();
  const double networkMiB = withNetwork.resident - before.resident;

  std::vector<double> plainTimes;
  long long touched = 0;
  for (int run = 0; run < runs; run++) {
    plainTimes.push_back(timeIt([&]() {
      for (ControlPoint *point : net->GetPoints()) {
        touched += point->IsIgnored();
        for (int i = 0; i < point->GetNumMeasures(); i++) {
          touched += point->GetMeasure(i)->GetLine() > 500.0;
        }
      }
    }));
  }

  // The GUI thread's longest stretches, and the durations, of each run.
  std::vector<double> constructions, loadStalls, rebuildStalls, filterStalls, closes, freeStalls;
  std::vector<double> loadTimes, rebuildTimes, filterTimes, freeTimes;
  Memory loaded, withEditor;
  int rows = 0;
  for (int run = 0; run < runs; run++) {
    if (!net) net = network();
    QWidget window;
    PointgridWidget *editor = nullptr;
    application.takeLongest();
    loadTimes.push_back(timeIt([&]() {
      constructions.push_back(
          timeIt([&]() { editor = openEditor(window, net.get(), settingsFile); }));
      waitUntilIdle(*editor);
    }));
    loadStalls.push_back(std::max(constructions.back(), application.takeLongest()));
    if (run == 0) loaded = memory();

    rebuildTimes.push_back(timeIt([&]() {
      QMetaObject::invokeMethod(editor, "rebuildModels", Qt::QueuedConnection);
      QCoreApplication::processEvents();
      waitUntilIdle(*editor);
    }));
    rebuildStalls.push_back(application.takeLongest());

    filterTimes.push_back(timeIt([&]() {
      QMetaObject::invokeMethod(editor->pointTreeView()->getModel(), "applyFilter",
                                Qt::QueuedConnection);
      QCoreApplication::processEvents();
      waitUntilIdle(*editor);
    }));
    filterStalls.push_back(application.takeLongest());
    if (run == 0) {
      withEditor = memory();
      rows = editor->measureTableModel()->getVisibleRowCount();
    }

    editor->adoptNetwork(std::move(net));
    closes.push_back(timeIt([&]() { delete editor; }));
    freeTimes.push_back(timeIt(waitForPool));
    freeStalls.push_back(application.takeLongest());
  }

  // A caller that deletes its network after the editor, and takes none of its trees.
  net = network();
  double keptClose = 0.0;
  {
    QWidget window;
    PointgridWidget *editor = openEditor(window, net.get(), settingsFile);
    waitUntilIdle(*editor);
    keptClose = timeIt([&]() { delete editor; });
  }
  net.reset();

  // As a project's view is closed, and then its network's control goes.
  net = network();
  double viewClose = 0.0, networkEnd = 0.0, viewFreeTime = 0.0, viewFreeStall = 0.0;
  {
    ClosedEditorTrees keeper;
    QWidget window;
    PointgridWidget *editor = openEditor(window, net.get(), settingsFile);
    editor->leaveTreesTo(&keeper);
    waitUntilIdle(*editor);
    application.takeLongest();
    viewClose = timeIt([&]() { delete editor; });
    networkEnd = timeIt([&]() { keeper.retireWith(std::move(net)); });
    viewFreeTime = timeIt(waitForPool);
    viewFreeStall = application.takeLongest();
  }

  std::printf("network of %d points, %d measures, %d images: plain loop over it %.1f ms "
              "(%lld)\n",
              Points, Points * MeasuresPerPoint, Images, median(plainTimes), touched);
  std::printf("the GUI thread's longest stretch of work, worst of %d runs (goal 200 ms): "
              "construction %.1f ms, load %.1f ms; rebuild of all trees %.1f ms; point filter "
              "pass %.1f ms; close %.1f ms, while the trees and the network are freed after it "
              "%.1f ms\n",
              runs, worst(constructions), worst(loadStalls), worst(rebuildStalls),
              worst(filterStalls), worst(closes), worst(freeStalls));
  std::printf("medians: editor load %.0f ms, rebuild %.0f ms, filter pass %.0f ms, trees and "
              "network freed %.0f ms after the close; %d measure rows; a close whose caller "
              "keeps the network waits %.0f ms for the trees\n",
              median(loadTimes), median(rebuildTimes), median(filterTimes), median(freeTimes),
              rows, keptClose);
  std::printf("a project's view: close %.1f ms, its network's end %.1f ms; the trees and the "
              "network freed %.0f ms after them, longest stretch of the GUI thread meanwhile "
              "%.1f ms\n",
              viewClose, networkEnd, viewFreeTime, viewFreeStall);
  std::printf("memory: network %.0f MiB; after the load %.0f MiB over the start, %.2f times "
              "the network, peak %.2f times (goal 2), %.0f MiB after the rebuild and "
              "pass; load %.1f\n",
              networkMiB, loaded.resident - before.resident,
              (loaded.resident - before.resident) / networkMiB,
              (withEditor.peak - before.resident) / networkMiB,
              withEditor.resident - before.resident, loadAverage());
  return 0;
}
