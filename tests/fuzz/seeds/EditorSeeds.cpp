// Writes the seed corpus of EditorSettingsFuzzer: settings files written by
// the editors themselves as they go, three to a seed with a "%%" line
// between them (the network editor's, the tool window's, the navigator's):
// once as each writes them when nothing was changed, once after changes
// (sorting limits, point sorting off, two columns hidden, the tool window
// and the navigator moved and resized), and once with the network editor's
// file of an unknown version.
//   tavi_fuzz_editor_seeds CORPUS
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QThreadPool>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "PointgridWidget.h"
#include "PteditNavTool.h"
#include "PteditTool.h"
#include "TableView.h"
#include "ToolWindowSettings.h"
#include "ViewportMainWindow.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  //! Hides the first n columns the table's header offers.
  void hideColumns(PointgridWidget &editor, const char *table, int n) {
    // The view is looked up by its Qt object name, so the name passed must be the one the editor
    // gave its table.
    auto *view = editor.findChild<ZeruRir::TableView *>(table);
    const QList<QAction *> actions = view->getHorizontalHeader()->actions();
    // Unchecking a header action is what hides its column; asking for more columns than there are
    // actions stops at the last one.
    for (int i = 0; i < n && i < actions.size(); i++) actions[i]->setChecked(false);
  }

  QByteArray networkEditorFile(ControlNet *network, const QString &path, bool changed) {
    // Both rounds use the same path, so a file left by an earlier round would be loaded as the
    // starting settings.
    QFile::remove(path);
    {
      // The inner block ends the editor's life before the file is read, so whatever it saves on
      // closing is in the contents returned.
      PointgridWidget editor(network, path);
      editor.resize(800, 600);
      editor.show();
      FuzzEnvironment::settlePool();
      if (changed) {
        editor.setPointTableSortLimit(250);
        editor.setMeasureTableSortLimit(12345);
        editor.setPointTableSortingEnabled(false);
        hideColumns(editor, "m_pointTableView", 2);
      }
    }
    FuzzEnvironment::settlePool();
    return FuzzEnvironment::contents(path);
  }

  QByteArray toolWindowFile(const QString &path, bool changed) {
    QFile::remove(path);
    QMainWindow window;
    ToolWindowSettings::restore(&window, path);
    window.show();
    if (changed) {
      // The changes must fall between restore and store: earlier ones could be overridden by the
      // restore, later ones would miss the file.
      window.resize(640, 480);
      window.move(20, 30);
    }
    ToolWindowSettings::store(&window, path);
    return FuzzEnvironment::contents(path);
  }

  QByteArray navigatorFile(PteditTool *pointEditor, bool changed) {
    // The navigator is given no path, so this one has to match the place it picks itself. It
    // depends on the application name: with "seeds" it is $HOME/.Tavi/seeds/NavTool.config.
    const QString path =
        FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() + "/NavTool.config").expanded();
    QFile::remove(path);
    QWidget parent;
    parent.setGeometry(100, 80, 800, 600);
    {
      PteditNavTool navigator(pointEditor, &parent);
      if (changed) {
        // The parent is new in each call, so a dialog found beneath it comes from this navigator.
        QDialog *dialog = parent.findChild<QDialog *>();
        // Growing from the current size makes the saved size differ from the default, whatever
        // that is.
        dialog->resize(dialog->size() + QSize(100, 50));
        dialog->move(60, 70);
      }
    }
    return FuzzEnvironment::contents(path);
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  const QString corpus = QString::fromLocal8Bit(argv[1]) + "/EditorSettingsFuzzer";
  QDir().mkpath(corpus);
  FuzzEnvironment::prepare();
  FuzzEnvironment::installAdaptiveMatcher();
  // Qt reads the platform name while QApplication is constructed, so it must be set before;
  // offscreen lets the widgets run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A count of one keeps the corpus argument from Qt. QApplication holds a reference to this
  // variable, so it must live as long as the application.
  int applicationArgc = 1;
  QApplication application(applicationArgc, argv);
  QCoreApplication::setApplicationName("seeds");
  // The folder name repeats the application name set above; the two must change together, or the
  // navigator's folder may not exist.
  QDir().mkpath(FileName("$HOME/.Tavi/seeds").expanded());
  try {
    ControlNet network;
    for (int i = 1; i <= 2; i++) {
      ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
      for (const char *serial : {"S1", "S2"}) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(serial);
        // The coordinates grow with the point: P1 has both measures at 10, 20 and P2 at 20, 40.
        measure->SetCoordinate(10.0 * i, 20.0 * i);
        point->Add(measure);
      }
      network.AddPoint(point);
    }
    ViewportMainWindow editorWindow("ptedit");
    PteditTool *pointEditor = new PteditTool(&editorWindow);
    const QString scratch = FuzzEnvironment::scratchFolder();
    for (bool changed : {false, true}) {
      // The order in which the operands of + are evaluated is not fixed, but each call works on
      // its own file, so the parts still join in the order written here.
      const QByteArray seed = networkEditorFile(&network, scratch + "/editor.config", changed) +
                              "\n%%\n" + toolWindowFile(scratch + "/ToolWindow.config", changed) +
                              "\n%%\n" + navigatorFile(pointEditor, changed);
      QFile file(corpus + (changed ? "/saved-changed.seed" : "/saved-defaults.seed"));
      file.open(QFile::WriteOnly | QFile::Truncate);
      file.write(seed);
      if (!changed) {
        // Made from the unchanged round, so it differs from saved-defaults.seed in the version
        // text alone. The replacement searches the whole joined seed and changes nothing if the
        // text does not occur.
        QByteArray foreign = seed;
        foreign.replace("version=0.1", "version=7.3");
        QFile other(corpus + "/saved-unknown-version.seed");
        other.open(QFile::WriteOnly | QFile::Truncate);
        other.write(foreign);
      }
    }
    // Deleted by hand while the window it was built on still exists, and after the last navigator
    // that used it is gone.
    delete pointEditor;
  }
  catch (IException &e) {
    FuzzEnvironment::fail("a seed settings file cannot be written", e.toString().toStdString());
  }
  return 0;
}
