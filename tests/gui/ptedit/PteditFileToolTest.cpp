#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "Application.h"
#include "BoxesOfAChoice.h"
#include "ExpandedPath.h"
#include "FilesBelow.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "GuiTestApplication.h"
#include "ListFileCases.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"
#include "SerialNumberList.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The file tool over the three images a, b and c, with a network of two
   * points (P1 on all three, P2 on a and b) written in both forms, a
   * damaged network, a list naming a missing cube, a list of two targets
   * and a list whose first image has no usable camera.
   */
  class PteditFileToolTest : public PteditWindow {
    protected:
      PteditFileToolTest() {
        makeCubes();
        ControlNet net;
        addTwoPoints(net);
        binaryNet = writeNet(net, "points.net");
        pvlNet = writeNet(net, "points.pvl", true);

        damagedNet = folder.filePath("damaged.net");
        QFile damaged(damagedNet);
        damaged.open(QIODevice::WriteOnly);
        damaged.write("Object = ControlNetwork\n  NetworkId = x\n  Object = ControlPoint\n");

        missingList = writeList("missing.lis", {files[0], folder.filePath("nothere.cub")});

        framer.navigation().observationCube(
            "venus.cub", FramerFrame{64, 64, 16, 1, 1}.instrumentGroup("Venus", 30),
            framer.navigation().kernelsGroup(), 64, 64);
        twoTargetList = writeList("targets.lis", {files[0], folder.filePath("venus.cub")});

        framer.navigation().observationCube(
            "blind.cub", FramerFrame{64, 64, 16, 1, 1}.instrumentGroup("Mars", 40),
            framer.navigation().kernelsGroup({{"InstrumentPointing", folder.filePath("no.bc")}}),
            64, 64);
        blindFirstList = writeList("blind.lis", {folder.filePath("blind.cub"), files[0]});
      }

      //! The file tool's signals, in the order they came.
      QStringList signalsSeen;

      void recordSignals() {
        QObject::connect(fileTool, &PteditFileTool::serialNumberListUpdated,
                         [this] { signalsSeen << "list"; });
        QObject::connect(fileTool, &PteditFileTool::controlNetworkUpdated,
                         [this](QString name) { signalsSeen << "network " + name; });
        QObject::connect(fileTool, &PteditFileTool::newControlNetwork, [this](ControlNet *net) {
          signalsSeen << (net == tool->controlNet() ? "new network" : "another network");
        });
      }

      //! Runs the event loop while the file tool exits; true when the loop was ended by it.
      bool exitQuits() {
        // Nothing else ends the loop: the watchdog does when the tool did not quit.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(42); });
        QTimer::singleShot(0, fileTool, [this, &watchdog] {
          fileTool->exit();
          watchdog.start(200);
        });
        return QApplication::exec() == 0;
      }

      static bool writtenAsBinary(const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.read(65536).contains("ProtoBuffer");
      }

      QString binaryNet, pvlNet, damagedNet, missingList, twoTargetList, blindFirstList;
  };
}


TEST_F(PteditFileToolTest, TheFileMenuLeadsWithTheSourcesAndRetextsOpenAndSaveAs) {
  EXPECT_EQ(fileTool->openAct()->text(), "Open control network and cube list");
  EXPECT_EQ(fileTool->openAct()->toolTip(), "Open control network and cube list");
  EXPECT_EQ(fileTool->openAct()->whatsThis(),
            "<b>Function:</b> Open a <i>control network</i>        <p><b>Shortcut:</b>  "
            "Ctrl+O\n</p>");
  EXPECT_EQ(fileTool->openAct()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_O));
  EXPECT_EQ(fileTool->saveAsAct()->text(), "Save Control Network &As...");
  EXPECT_TRUE(fileTool->saveAsAct()->isEnabled());

  QMenu menu;
  fileTool->addTo(&menu);
  QStringList texts;
  for (QAction *a : menu.actions()) texts << (a->isSeparator() ? "|" : a->text());
  EXPECT_EQ(texts.mid(0, 4), QStringList({"Open &Ground Source", "Open &Radius Source", "|",
                                          "Open control network and cube list"}));
  QAction *ground = menu.actions()[0];
  QAction *radius = menu.actions()[1];
  EXPECT_EQ(ground->statusTip(), "Open a ground source for choosing ground points");
  EXPECT_EQ(radius->statusTip(), "");
  EXPECT_FALSE(ground->isEnabled());
  EXPECT_FALSE(radius->isEnabled());

  // Save As follows the viewer's rule once the tool is told of the viewports: none, disabled.
  QMetaObject::invokeMethod(fileTool, "updateTool");
  EXPECT_FALSE(fileTool->saveAsAct()->isEnabled());

  openFiles(cubeList, binaryNet);
  EXPECT_TRUE(ground->isEnabled());
  EXPECT_TRUE(radius->isEnabled());
  QSignalSpy groundAsked(fileTool, &PteditFileTool::newGroundFile);
  QSignalSpy radiusAsked(fileTool, &PteditFileTool::newDemFile);
  ModalAnswerer answerer;
  GuiServiceRecorder recorder;
  ground->trigger();
  radius->trigger();
  EXPECT_EQ(groundAsked.count(), 1);
  EXPECT_EQ(radiusAsked.count(), 1);
  // Joined to the point editor: the ground chooser opened (and was cancelled).
  ASSERT_GE(recorder.choosers().size(), 1u);
  EXPECT_EQ(recorder.choosers()[0].caption, "Open ground source");
}


TEST_F(PteditFileToolTest, OpeningFillsTheSameNetworkAndListAndSignalsInOrder) {
  ControlNet *net = tool->controlNet();
  SerialNumberList *cubes = tool->serialNumberList();
  recordSignals();

  struct Case {
    const char *name;
    QString listFile;
    QString netFile;
    int points;
  };
  for (const Case &c : {Case{"binary", cubeList, binaryNet, 2}, Case{"pvl", cubeList, pvlNet, 2},
                        Case{"new", cubeList, "", 0}}) {
    SCOPED_TRACE(c.name);
    signalsSeen.clear();
    GuiServiceRecorder recorder;
    recorder.choose(c.listFile).choose(c.netFile);
    fileTool->open();
    EXPECT_EQ(tool->controlNet(), net);
    EXPECT_EQ(tool->serialNumberList(), cubes);
    EXPECT_EQ(fileTool->controlNet(), net);
    EXPECT_EQ(cubes->size(), 3);
    EXPECT_EQ(net->GetNumPoints(), c.points);
    EXPECT_EQ(signalsSeen, QStringList({"list", "network " + c.netFile, "new network"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(recorder.choosers().size(), 2u);
    EXPECT_EQ(recorder.choosers()[0].caption, "Select a list of cubes");
    EXPECT_EQ(recorder.choosers()[0].start, ".");
    EXPECT_EQ(recorder.choosers()[0].filter,
              "List of cubes (*.lis *.lst *.list);;Text file (*.txt);;All (*)");
    EXPECT_EQ(recorder.choosers()[1].caption, "Select a control network");
    EXPECT_EQ(recorder.choosers()[1].start, folder.path());
    EXPECT_EQ(recorder.choosers()[1].filter,
              "Control net (*.net *.cnet *.ctl);;Pvl file (*.pvl);;Text file (*.txt);;All (*)");
    // Every measure has its image's camera.
    for (int i = 0; i < net->GetNumPoints(); i++) {
      EXPECT_NE((*(*net)[i])[0]->Camera(), nullptr);
    }
  }
  // The new network: the running user's, on the first image's target.
  EXPECT_EQ(net->GetUserName(), Application::UserName());
  EXPECT_EQ(net->GetTarget(), "Mars");
  EXPECT_TRUE(net->GetTargetRadii()[0].isValid());
  EXPECT_EQ(toolWindow()->windowTitle(), "Ptedit Tool - Control Network File: ");
}


// The point being edited belongs to the network it came from: once another
// opens, Save Point put the old network's point into the new one.
TEST_F(PteditFileToolTest, ThePointBeingEditedEndsWithItsNetwork) {
  {
    GuiServiceRecorder recorder;
    recorder.choose(cubeList).choose(binaryNet);
    fileTool->open();
  }
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  ASSERT_TRUE(toolWindow()->isVisible());
  {
    GuiServiceRecorder recorder;
    recorder.choose(cubeList).choose("");
    fileTool->open();
  }
  ASSERT_EQ(tool->controlNet()->GetNumPoints(), 0);
  EXPECT_FALSE(toolWindow()->isVisible());
  widget<QPushButton>("Save Point")->click();
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);
}


TEST_F(PteditFileToolTest, AFailedOpenShowsItsBoxAndLeavesTheStateItsTableNames) {
  recordSignals();
  struct Case {
    const char *name;
    QString listFile;
    QString netFile;
    QString boxStart;
    int listSize;
    int points;
  };
  const Case cases[] = {
      {"list cancelled", "", "", "", 3, 2},
      {"missing cube", missingList, "", "Error processing cube list.  \n", 3, 2},
      {"two targets", twoTargetList, "", "Error processing cube list.  \n", 3, 2},
      {"damaged network", cubeList, damagedNet, "Invalid control network.  \n", 3, 2},
      {"no camera", blindFirstList, binaryNet, "Cannot initialize images in control network.  \n",
       3, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    openFiles(cubeList, binaryNet);
    signalsSeen.clear();
    ModalAnswerer answerer("ptedit-open-failure");
    answerer.answer("OK");
    GuiServiceRecorder recorder;
    recorder.choose(c.listFile).choose(c.netFile);
    fileTool->open();
    if (QString(c.boxStart).isEmpty()) {
      EXPECT_TRUE(answerer.seen().empty());
      EXPECT_EQ(recorder.choosers().size(), 1u);
    }
    else {
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "Error");
      EXPECT_TRUE(answerer.seen()[0].text.startsWith(c.boxStart))
          << answerer.seen()[0].text.toStdString();
    }
    EXPECT_TRUE(signalsSeen.isEmpty());
    EXPECT_EQ(tool->serialNumberList()->size(), c.listSize);
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), c.points);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The open network keeps its file: a save writes it there, whole.
    fileTool->save();
    EXPECT_EQ(ControlNet(binaryNet).GetNumPoints(), 2);
  }
}

// A list of cubes named in letters outside ASCII, written in UTF-8 as the
// shell writes one: read as Latin-1, its names were "caf\u00c3\u00a9.cub", and
// the editor refused the list.
TEST_F(PteditFileToolTest, AListInUtf8OfCubesNamedOutsideAsciiOpens) {
  const QStringList cubes{
      framerCube(QString::fromUtf8("caf\u00e9.cub"), 30),
      framerCube(QString::fromUtf8("\u03a9mega-\u5730\u56f3-\U0001F642.cub"), 40)};
  const QString list = writeList(QString::fromUtf8("list-\u00e9t\u00e9.lis"), cubes);
  ModalAnswerer answerer("ptedit-outside-ascii");
  GuiServiceRecorder recorder;
  recorder.choose(list).choose("");
  fileTool->open();
  EXPECT_TRUE(answerer.seen().empty())
      << (answerer.seen().empty() ? "" : answerer.seen()[0].text.toStdString());
  ASSERT_EQ(tool->serialNumberList()->size(), 2);
  EXPECT_EQ(tool->serialNumberList()->fileName(0), cubes[0]);
  EXPECT_EQ(tool->serialNumberList()->fileName(1), cubes[1]);
  EXPECT_EQ(tool->controlNet()->GetTarget(), "Mars")
      << "the new network's target is the first cube's";
}

// A cube list Windows Notepad wrote: a byte-order mark before the first name
// and CRLF line ends. The mark stayed in the first name, and the editor said
// "Unable to open" of a cube that is there.
TEST_F(PteditFileToolTest, AListWithAByteOrderMarkAndCrlfLinesOpens) {
  QByteArray text = "\xEF\xBB\xBF";
  for (const QString &file : files) text += file.toUtf8() + "\r\n";
  const QString list = folder.writeFile("windows.lis", text);
  ModalAnswerer answerer("ptedit-windows-list");
  GuiServiceRecorder recorder;
  recorder.choose(list).choose(binaryNet);
  fileTool->open();
  GuiScreenshot::save(window.get(), "windows-list-opened");
  EXPECT_TRUE(answerer.seen().empty())
      << (answerer.seen().empty() ? "" : answerer.seen()[0].text.toStdString());
  ASSERT_EQ(tool->serialNumberList()->size(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(tool->serialNumberList()->fileName(i), files[i]);
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);
}

// One cube list, however it was written, opens the same cubes. An empty line or a line of
// blanks between CRLF lines, or Notepad's Enter after the last name, refused the whole list
// ("Can't open or invalid file list [trail-crlf.lis]. ... Unable to open []."), and a list of
// CR line ends opened its first cube alone, without a word.
TEST_F(PteditFileToolTest, EveryWayOfWritingAListOpensTheSameCubes) {
  for (const ListFileCase &c : listFileCases(files)) {
    SCOPED_TRACE(c.name.toStdString());
    const QString list = folder.writeFile(c.name, c.text);
    ModalAnswerer answerer;
    GuiServiceRecorder recorder;
    recorder.choose(list).choose(binaryNet);
    fileTool->open();
    EXPECT_TRUE(answerer.seen().empty())
        << (answerer.seen().empty() ? "" : answerer.seen()[0].text.toStdString());
    ASSERT_EQ(tool->serialNumberList()->size(), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(tool->serialNumberList()->fileName(i), files[i]);
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);
  }
  GuiScreenshot::save(window.get(), "every-list-opened");
}

TEST_F(PteditFileToolTest, ANewNetworkOnAnImageWithoutCameraFailsInTheApplicationAndGivesTheCursorBack) {
  openFiles(cubeList, binaryNet);
  EventErrorCatcher catcher;
  GuiServiceRecorder recorder;
  recorder.choose(blindFirstList).choose("");
  QMetaObject::invokeMethod(fileTool, "open", Qt::QueuedConnection);
  ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The open list and network stay.
  EXPECT_EQ(tool->serialNumberList()->size(), 3);
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);
}


TEST_F(PteditFileToolTest, SavingAlwaysWritesTheBinaryFormAndSaveAsTellsItsFailures) {
  openFiles(cubeList, pvlNet);
  QSignalSpy named(fileTool, &PteditFileTool::controlNetworkUpdated);

  // Save writes where the network came from, in the binary form.
  fileTool->save();
  EXPECT_TRUE(writtenAsBinary(pvlNet));
  EXPECT_EQ(ControlNet(pvlNet).GetNumPoints(), 2);

  struct Case {
    const char *name;
    QString chosen;
    QString box;
    bool written;
  };
  const QString blocked = folder.filePath("nofolder/x.net");
  const Case cases[] = {
      {"cancelled", "", "Saving Aborted", false},
      {"unwritable", blocked, "Error saving control network.  \n", false},
      {"pvl name", folder.filePath("again.pvl"), "", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    named.clear();
    fileTool->setDirty();
    const QString title = toolWindow()->windowTitle();
    ModalAnswerer answerer("ptedit-save-as");
    answerer.answer("OK");
    GuiServiceRecorder recorder;
    recorder.choose(c.chosen);
    fileTool->saveAs();
    ASSERT_EQ(recorder.choosers().size(), 1u);
    EXPECT_TRUE(recorder.choosers()[0].save);
    EXPECT_EQ(recorder.choosers()[0].caption, "Choose filename to save under");
    if (c.written) {
      EXPECT_TRUE(answerer.seen().empty());
      EXPECT_TRUE(writtenAsBinary(c.chosen));
      ASSERT_EQ(named.count(), 1);
      EXPECT_EQ(named[0][0].toString(), c.chosen);
      EXPECT_EQ(toolWindow()->windowTitle(), "Ptedit Tool - Control Network File: " + c.chosen);
    }
    else {
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "Error");
      EXPECT_TRUE(answerer.seen()[0].text.startsWith(c.box));
      EXPECT_EQ(named.count(), 0);
      EXPECT_EQ(toolWindow()->windowTitle(), title);
    }
  }
}


TEST_F(PteditFileToolTest, AModifiedNetworkIsGivenUpOnlyWhenWrittenOrOnNo) {
  struct Case {
    const char *name;
    QStringList answers;
    QString saveAsName;
    bool quits;
    bool stillAsks;
  };
  const Case cases[] = {
      {"clean", {}, "", true, false},
      {"no", {"No"}, "", true, true},
      {"cancel", {"Cancel"}, "", false, true},
      {"yes, save-as cancelled", {"Yes", "OK"}, "", false, true},
      {"yes, saved", {"Yes"}, "saved.net", true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    openFiles(cubeList, binaryNet);
    if (!c.answers.isEmpty()) fileTool->setDirty();
    ModalAnswerer answerer("ptedit-exit");
    for (const QString &answer : c.answers) answerer.answer(answer);
    GuiServiceRecorder recorder;
    if (!c.saveAsName.isEmpty()) recorder.choose(folder.filePath(c.saveAsName));
    EXPECT_EQ(exitQuits(), c.quits);
    if (!c.answers.isEmpty()) {
      EXPECT_EQ(answerer.seen()[0].title, "PteditTool");
      EXPECT_EQ(answerer.seen()[0].text,
                "The control network files has been modified.\nDo you want to save your "
                "changes?");
    }
    if (!c.saveAsName.isEmpty()) {
      EXPECT_TRUE(QFile::exists(folder.filePath(c.saveAsName)));
    }

    // The flag: a later open asks again only when it is still set (No gives it up).
    ModalAnswerer check;
    check.answer("No");
    GuiServiceRecorder noList;
    fileTool->open();
    EXPECT_EQ(check.seen().size(), c.stillAsks ? 1u : 0u);
  }
}


TEST_F(PteditFileToolTest, TheOpenPromptEndsTheOpenUnlessTheNetworkWasWrittenOrGivenUp) {
  struct Case {
    const char *name;
    QStringList answers;
    QStringList chosen;
    int choosers;
    bool cleared;
  };
  const Case cases[] = {
      {"cancel", {"Cancel"}, {}, 0, false},
      {"no", {"No"}, {""}, 1, true},
      {"yes, save-as cancelled", {"Yes", "OK"}, {""}, 1, false},
      {"yes, saved", {"Yes"}, {folder.filePath("kept.net"), ""}, 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    openFiles(cubeList, binaryNet);
    fileTool->setDirty();
    ModalAnswerer answerer("ptedit-open-prompt");
    for (const QString &answer : c.answers) answerer.answer(answer);
    GuiServiceRecorder recorder;
    for (const QString &name : c.chosen) recorder.choose(name);
    fileTool->open();
    EXPECT_EQ(answerer.seen()[0].title, "Ptedit");
    EXPECT_EQ(int(recorder.choosers().size()), c.choosers);
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);

    ModalAnswerer check;
    check.answer("No");
    fileTool->open();
    EXPECT_EQ(check.seen().size(), c.cleared ? 0u : 1u);
  }
}


TEST_F(PteditFileToolTest, ImagesOpenOnceInMeasureOrderAndAShownOneIsActivated) {
  window->show();
  openFiles(cubeList, binaryNet);
  ControlPoint *p1 = tool->controlNet()->GetPoint("P1");
  // Measure order c, a, b: the viewports follow it.
  ControlPoint reordered("R");
  for (int i : {2, 0, 1}) reordered.Add(new ControlMeasure(*p1->GetMeasure(serial[i])));
  fileTool->loadPointImages(&reordered);
  QVector<MdiCubeViewport *> viewports = *window->workspace()->cubeViewportList();
  ASSERT_EQ(viewports.size(), 3);
  EXPECT_EQ(viewports[0]->cube()->fileName(), files[2]);
  EXPECT_EQ(viewports[1]->cube()->fileName(), files[0]);
  EXPECT_EQ(viewports[2]->cube()->fileName(), files[1]);

  fileTool->loadImage(serial[2]);
  EXPECT_EQ(window->workspace()->cubeViewportList()->size(), 3);
  QMdiSubWindow *active = window->workspace()->mdiArea()->activeSubWindow();
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(active->isAncestorOf(viewports[0]));
}


// The list and the network are read and written by their file names, where
// everything from the first "+", folders included, is attributes and a "$"
// starts a variable: a network saved as "a+b/x.net" went to the file "a",
// one in a folder named "$HOME" to the home folder. Each chooser refuses such
// a path in a box that names it, and nothing is read or written.
TEST_F(PteditFileToolTest, AChosenPathThatAPlusWouldCutIsRefusedAndNothingIsWritten) {
  openFiles(cubeList, binaryNet);
  folder.writeFile("a", "kept\n");
  QDir(folder.path()).mkdir("a+b");
  QFile::copy(cubeList, folder.filePath("a+b/cubes.lis"));
  QFile::copy(binaryNet, folder.filePath("a+b/x.net"));
  QFile::copy(binaryNet, folder.filePath("a+b.net"));
  // Read from where the variable leads, without the refusal each would open.
  auto opened = [&](const QString &name, const QString &from) {
    return expandedPathHolding(folder.path(), name, from);
  };
  const ExpandedPath list = opened("$base/cubes.lis", cubeList);
  const ExpandedPath inHome = opened("$HOME/x.net", binaryNet);
  const ExpandedPath namedHome = opened("c$HOME.net", binaryNet);
  const QString cut = folder.filePath("a");
  auto plus = [&](const char *name) { return ExpandedPath{folder.filePath(name), cut}; };
  struct Case {
    bool saving;
    QStringList chosen;
    ExpandedPath refused;
  };
  const std::vector<Case> cases{
      {false, {folder.filePath("a+b/cubes.lis")}, plus("a+b/cubes.lis")},
      {false, {cubeList, folder.filePath("a+b/x.net")}, plus("a+b/x.net")},
      {false, {cubeList, folder.filePath("a+b.net")}, plus("a+b.net")},
      {false, {list.chosen}, list},
      {false, {cubeList, inHome.chosen}, inHome},
      {false, {cubeList, namedHome.chosen}, namedHome},
      {true, {folder.filePath("a+b/new.net")}, plus("a+b/new.net")},
      {true, {folder.filePath("a+b.net")}, plus("a+b.net")},
      {true, {expandedPath(folder.path(), "$base/new.net").chosen},
       expandedPath(folder.path(), "$base/new.net")},
      {true, {expandedPath(folder.path(), "d$HOME.net").chosen},
       expandedPath(folder.path(), "d$HOME.net")},
  };
  const QMap<QString, QByteArray> before = filesBelow(folder.path());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.refused.chosen.toStdString());
    const std::vector<ModalAnswerer::Seen> shown =
        boxesOfAChoice(c.chosen, [this, &c] { c.saving ? fileTool->saveAs() : fileTool->open(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(refusalOf(c.refused.chosen, c.refused.taken)))
        << shown[0].text.toStdString();
    EXPECT_EQ(before, filesBelow(folder.path()));
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 2);
  }
}
