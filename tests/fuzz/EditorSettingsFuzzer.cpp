// The settings files of the network editor and the point editor (Qt's
// native format: INI text), three texts with a "%%" line between them: the
// network editor's file, read by a PointgridWidget over a small network
// (layout, column choices, sorting options; shown at 800 x 600) and by its two table views
// (column widths, directions, sorting order); the tool window's file of the
// point editor and the match tool, read by ToolWindowSettings::restore
// (place and size); and the point editor navigator's file, read by the
// PteditNavTool its window opens with. Nothing may raise or crash (a
// message box is answered "Ok"). Each
// reader writes its file again as it goes; the written file read once more
// by a fresh reader and written again must be the same file. Every stored
// sorting limit must read back positive.
//
// Each input's files lie in a folder of their own (named by the application
// name, which names the navigator's folder too): Qt keeps read settings
// files in a cache that a file rewritten within the same millisecond at the
// same size would not refresh.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QThreadPool>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "OffscreenApplication.h"
#include "PointgridWidget.h"
#include "PteditNavTool.h"
#include "PteditTool.h"
#include "ToolWindowSettings.h"
#include "ViewportMainWindow.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  ControlNet *network = nullptr;
  ViewportMainWindow *editorWindow = nullptr;
  PteditTool *pointEditor = nullptr;
  long inputNumber = 0;

  //! Two points of two measures on images "S1" and "S2".
  ControlNet *makeNetwork() {
    ControlNet *net = new ControlNet;
    for (int i = 1; i <= 2; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      for (const char *serial : {"S1", "S2"}) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(serial);
        measure->SetCoordinate(10.0 * i, 20.0 * i);
        point->Add(measure);
      }
      net->AddPoint(point);
    }
    return net;
  }

  void writeFile(const QString &path, const std::string &bytes) {
    QFile file(path);
    if (!file.open(QFile::WriteOnly | QFile::Truncate) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
      FuzzEnvironment::fail("cannot write", path.toStdString());
    }
  }

  /**
   * Each reader opens a file twice: on the screen for the input's file, then
   * laid out but not painted for the file it wrote. Painting is what a
   * damaged layout breaks, and the written file holds nothing the input
   * did not; painting took a quarter of an input's time.
   */
  enum class Showing { OnScreen, LaidOutOnly };

  /**
   * Swallows every paint event while it lives. A widget shown with
   * Qt::WA_DontShowOnScreen is painted all the same (as it shows, and again
   * as its contents change), and the navigator shows its own window, so
   * that without this the second reading painted as much as the first.
   */
  class NoPainting : public QObject {
    public:
      NoPainting() { qApp->installEventFilter(this); }
      ~NoPainting() override { qApp->removeEventFilter(this); }

    protected:
      bool eventFilter(QObject *, QEvent *event) override {
        return event->type() == QEvent::Paint;
      }
  };

  void showAs(QWidget &widget, Showing showing) {
    widget.setAttribute(Qt::WA_DontShowOnScreen, showing == Showing::LaidOutOnly);
    widget.show();
  }

  void openNetworkEditor(const QString &settings, Showing showing) {
    std::unique_ptr<PointgridWidget> editor(new PointgridWidget(network, settings));
    // Shown as its window shows it: a splitter never laid out stores no sizes of its own.
    editor->resize(800, 600);
    showAs(*editor, showing);
    FuzzEnvironment::settlePool();
    if (editor->pointTableSortLimit() <= 0 || editor->measureTableSortLimit() <= 0) {
      FuzzEnvironment::fail("a sorting limit read from the settings is not positive",
                            FuzzEnvironment::contents(settings).toStdString());
    }
    editor.reset();
    FuzzEnvironment::settlePool();
  }

  void openToolWindow(const QString &settings, Showing showing) {
    QMainWindow window;
    ToolWindowSettings::restore(&window, settings);
    showAs(window, showing);
    QCoreApplication::processEvents();
    ToolWindowSettings::store(&window, settings);
  }

  void openNavigator(const QString &, Showing) {
    QWidget parent;
    parent.setGeometry(100, 80, 800, 600);
    {
      PteditNavTool navigator(pointEditor, &parent);
      QCoreApplication::processEvents();
    }
  }

  //! The reader opened on the file twice: the file it writes must write itself again.
  void checkRoundTrip(const char *what, const QString &path,
                      void (*open)(const QString &, Showing)) {
    open(path, Showing::OnScreen);
    const QByteArray first = FuzzEnvironment::contents(path);
    {
      NoPainting unpainted;
      open(path, Showing::LaidOutOnly);
    }
    const QByteArray second = FuzzEnvironment::contents(path);
    if (first != second) {
      FuzzEnvironment::fail(std::string("the ") + what + " settings written again differ",
                            (first + "\n----\n" + second).toStdString());
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  // Every input writes, syncs and removes three settings files.
  FuzzEnvironment::prepareInMemory();
  FuzzEnvironment::installAdaptiveMatcher();
  Fuzzing::startOffscreenApplication(*argv);
  network = makeNetwork();
  editorWindow = new ViewportMainWindow("ptedit");
  pointEditor = new PteditTool(editorWindow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> files = FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 3);
  const QString name = QString("input%1").arg(++inputNumber);
  QCoreApplication::setApplicationName(name);
  const QString folder = FileName("$HOME/.Tavi/" + name).expanded();
  QDir().mkpath(folder);
  writeFile(folder + "/editor.config", files[0]);
  writeFile(folder + "/ToolWindow.config", files[1]);
  writeFile(folder + "/NavTool.config", files[2]);
  try {
    checkRoundTrip("network editor's", folder + "/editor.config", openNetworkEditor);
    checkRoundTrip("tool window's", folder + "/ToolWindow.config", openToolWindow);
    checkRoundTrip("navigator's", folder + "/NavTool.config", openNavigator);
  }
  catch (IException &e) {
    FuzzEnvironment::fail("reading settings raised", e.toString().toStdString());
  }
  QDir(folder).removeRecursively();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
