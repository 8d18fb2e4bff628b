#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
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
