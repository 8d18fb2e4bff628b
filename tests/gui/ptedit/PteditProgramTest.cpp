#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include "EventLoopWait.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PteditProgram.h"
#include "PteditTesting.h"
#include "SerialNumberList.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The editor program's window over the images a, b and c and a network of
   * two points (P1 on all three, P2 on a and b), made with the fixture's
   * helpers; the fixture's own window stays unused.
   */
  class PteditProgramTest : public PteditWindow {
    protected:
      PteditProgramTest() : name(QCoreApplication::applicationName()) {
        makeCubes();
        ControlNet net;
        addTwoPoints(net);
        network = writeNet(net, "points.net");
      }

      ~PteditProgramTest() override {
        program.reset();
        QCoreApplication::setApplicationName(name);
      }

      Workspace *workspace() const {
        return qobject_cast<Workspace *>(program->centralWidget());
      }

      //! The program's tool of that class.
      template <typename T> T *programTool() const {
        const ToolList &tools = *workspace()->toolList();
        for (int i = 0; i < tools.count(); i++) {
          if (T *tool = qobject_cast<T *>(tools[i])) return tool;
        }
        return nullptr;
      }

      QString name;
      QString network;
      std::unique_ptr<MainWindow> program;
  };
}


TEST_F(PteditProgramTest, TheWindowHoldsTheWholeToolSetAndOpensTheListAndNetworkGiven) {
  QFile::remove(QDir::homePath() + "/.Tavi/ptedit/MainWindow.config");
  program.reset(PteditProgram::createWindow({cubeList, network}));
  EXPECT_EQ(QCoreApplication::applicationName(), "ptedit");
  EXPECT_EQ(program->windowTitle(), "ptedit");
  program->show();
  ASSERT_TRUE(workspace());

  // Opened from the event loop, as the file tool opens a chosen list and network.
  PteditTool *editor = programTool<PteditTool>();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(settleUntil([&] { return editor->controlNet()->GetNumPoints() == 2; }));
  EXPECT_EQ(editor->serialNumberList()->size(), 3);
  EXPECT_EQ(editor->controlNet()->GetPoint(0)->GetId(), "P1");
  EXPECT_TRUE(programTool<PteditFileTool>());
  EXPECT_TRUE(programTool<PteditNavTool>());

  QStringList menus;
  for (QAction *menu : workspace()->findChild<QMenuBar *>()->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&View", "&Options", "&Window", "&Help"}));
  ToolPad *pad = workspace()->findChild<ToolPad *>("toolPad");
  ASSERT_TRUE(pad);
  EXPECT_TRUE(editor->padAction());
  EXPECT_TRUE(pad->actions().contains(editor->padAction())) << "the point editor's pad button";
  QMenu *help = workspace()->findChild<QMenuBar *>()->actions().last()->menu();
  EXPECT_EQ(help->actions().last()->text(), "About ptedit");

  // The cubes open as the navigator asks for them.
  programTool<PteditFileTool>()->loadImage(serial[0]);
  programTool<PteditFileTool>()->loadImage(serial[1]);
  ASSERT_TRUE(settleUntil([&] { return workspace()->cubeViewportList()->size() == 2; }));
  workspace()->mdiArea()->tileSubWindows();
  ASSERT_TRUE(settle([&] {
    for (MdiCubeViewport *vp : *workspace()->cubeViewportList()) {
      if (vp->grayBuffer() && vp->grayBuffer()->working()) return false;
    }
    return true;
  }));
  GuiScreenshot::save(program.get(), "ptedit-program");

  // Closing the window asks first about a network changed since it was opened.
  programTool<PteditFileTool>()->setDirty();
  {
    ModalAnswerer answerer;
    answerer.answer("Cancel").answer("No");
    EXPECT_FALSE(program->close());
    EXPECT_TRUE(program->isVisible());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "PteditTool");
    EXPECT_EQ(answerer.seen()[0].text,
              "The control network files has been modified.\nDo you want to save your changes?");
    // The window keeps its settings under the program's name.
    EXPECT_TRUE(program->close());
    EXPECT_EQ(answerer.seen().size(), 2u);
  }
  EXPECT_TRUE(QFile::exists(QDir::homePath() + "/.Tavi/ptedit/MainWindow.config"));
}


// The point editor's window, its measure table and the navigator are windows
// of their own: closing the main window hid it alone and left them on screen,
// the program running, until each was closed by hand. A close the user agrees
// to ends the program as File > Exit does; Cancel keeps every window.
TEST_F(PteditProgramTest, ClosingTheWindowWithThePointEditorOpenEndsTheProgram) {
  struct Case {
    const char *name;
    const char *answer;
    bool ends;
  };
  for (const Case &c : {Case{"Cancel keeps everything open", "Cancel", false},
                        Case{"No ends the program", "No", true}}) {
    SCOPED_TRACE(c.name);
    program.reset(PteditProgram::createWindow({cubeList, network}));
    program->show();
    PteditTool *editor = programTool<PteditTool>();
    ASSERT_TRUE(settleUntil([&] { return editor->controlNet()->GetNumPoints() == 2; }));

    // Modify Point on P1 from the navigator, then an edit saved into the network.
    QDialog *navigator = nullptr;
    for (QDialog *d : program->findChildren<QDialog *>()) {
      if (d->windowTitle() == "Control Network Navigator") navigator = d;
    }
    ASSERT_TRUE(navigator);
    QListWidget *rows = navigator->findChild<QListWidget *>();
    ASSERT_TRUE(settleUntil([&] { return rows->count() == 2; }));
    rows->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    for (QPushButton *b : navigator->findChildren<QPushButton *>()) {
      if (b->text() == "&Modify Point") b->click();
    }
    MainWindow *editorWindow = program->findChild<MainWindow *>("PteditTool");
    ASSERT_TRUE(editorWindow);
    ASSERT_TRUE(editorWindow->isVisible());
    for (QCheckBox *box : editorWindow->findChildren<QCheckBox *>()) {
      if (box->text() == "Edit Lock Point") box->click();
    }
    for (QPushButton *b : editorWindow->findChildren<QPushButton *>()) {
      if (b->text() == "Save Point") b->click();
    }
    QPointer<QWidget> measureTable;
    for (QWidget *w : QApplication::topLevelWidgets()) {
      // The measure table's window is a plain one (the tools' hidden table windows are not).
      QMainWindow *table = qobject_cast<QMainWindow *>(w);
      if (table && table->metaObject() == &QMainWindow::staticMetaObject &&
          qobject_cast<QTableWidget *>(table->centralWidget())) {
        measureTable = table;
      }
    }
    ASSERT_TRUE(measureTable);
    const QList<QPointer<QWidget>> others = {QPointer<QWidget>(editorWindow), measureTable,
                                             QPointer<QWidget>(navigator)};
    for (const QPointer<QWidget> &w : others) EXPECT_TRUE(w->isVisible());
    GuiScreenshot::save(editorWindow, "ptedit-close-editor");

    ModalAnswerer answerer("ptedit-close");
    answerer.answer(c.answer);
    // The window manager's close; the watchdog ends a loop that the close did not end.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    QTimer::singleShot(0, program.get(), [&] {
      program->close();
      watchdog.start(c.ends ? 2000 : 0);
    });
    const int status = QApplication::exec();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text,
              "The control network files has been modified.\nDo you want to save your changes?");
    EXPECT_EQ(status, c.ends ? 0 : 42);
    EXPECT_EQ(program->isVisible(), !c.ends);
    // What the program does once its loop returned: its window goes, and every other with it.
    if (c.ends) program.reset();
    for (const QPointer<QWidget> &w : others) EXPECT_EQ(w && w->isVisible(), !c.ends);
    ModalAnswerer discard;
    discard.answer("No");
    program.reset();
  }
}


TEST_F(PteditProgramTest, ADamagedArgumentGivesTheFileToolsBoxAndTheWindowStays) {
  const QString damaged = folder.filePath("damaged.net");
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Object = ControlNetwork\n  NetworkId = x\n  Object = ControlPoint\n");
  file.close();
  const QString missingList = writeList("missing.lis", {files[0], folder.filePath("nothere.cub")});
  struct Case {
    QString list;
    QString net;
    QString start;
  } cases[] = {
      {missingList, network, "Error processing cube list.  \n"},
      {cubeList, damaged, "Invalid control network.  \n"},
      {cubeList, folder.filePath("nothere.net"), "Invalid control network.  \n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.net.toStdString());
    ModalAnswerer answerer;
    answerer.answer("OK");
    program.reset(PteditProgram::createWindow({c.list, c.net}));
    program->show();
    // Only the message boxes: the navigator's window is a dialog of its own that may show.
    auto boxes = [&] {
      std::vector<ModalAnswerer::Seen> seen;
      for (const ModalAnswerer::Seen &dialog : answerer.seen()) {
        if (dialog.className == "QMessageBox") seen.push_back(dialog);
      }
      return seen;
    };
    ASSERT_TRUE(settleUntil([&] { return boxes().size() == 1u; }));
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_TRUE(boxes()[0].text.startsWith(c.start)) << boxes()[0].text.toStdString();
    EXPECT_TRUE(program->isVisible());
    EXPECT_EQ(programTool<PteditTool>()->controlNet()->GetNumPoints(), 0);
  }
}
