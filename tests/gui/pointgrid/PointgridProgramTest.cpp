#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QGroupBox>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include "AbstractTreeModel.h"
#include "BoxesOfAChoice.h"
#include "CnetDisplayProperties.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "EventLoopWait.h"
#include "ExpandedPath.h"
#include "FileName.h"
#include "FilesBelow.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ListFileCases.h"
#include "ModalAnswerer.h"
#include "PointgridMainWindow.h"
#include "PointgridProgram.h"
#include "PointgridWidget.h"
#include "PreferenceSetting.h"
#include "RootItem.h"
#include "SpecialFiles.h"
#include "TableModelFixtures.h"
#include "TemporaryFolder.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Two FRAMER cubes a and b, their list, and a network of three points
   * with a measure on each cube, written in the binary form.
   */
  class PointgridProgramTest : public ::testing::Test {
    protected:
      PointgridProgramTest() : name(QCoreApplication::applicationName()) {
        useEnglishNumbers();
        a = cubes.write("a.cub", "2020-01-01T00:00:01");
        b = cubes.write("b.cub", "2020-01-01T00:00:02");
        list = cubes.list("cubes.lis", {a, b});
        network = cubes.folder().filePath("points.net");
        editorNetwork(3, {FramerLabelCubes::serialOf("2020-01-01T00:00:01"),
                          FramerLabelCubes::serialOf("2020-01-01T00:00:02")},
                      "Mars")
            ->Write(network);
      }

      ~PointgridProgramTest() override {
        window.reset();
        QCoreApplication::setApplicationName(name);
      }

      //! The image names the point tree shows for the measures of its first point.
      QStringList imageNames() const {
        QStringList names;
        ZeruRir::AbstractTreeItem *root = window->editor()->pointTreeView()->getModel()->getRootItem();
        if (root->childCount() == 0) return names;
        ZeruRir::AbstractTreeItem *point = root->childAt(0);
        for (int i = 0; i < point->childCount(); i++) names << point->childAt(i)->getData().toString();
        return names;
      }

      //! The title of the box around the point table.
      QString pointTableTitle() const {
        for (QGroupBox *box : window->findChildren<QGroupBox *>()) {
          if (box->title().startsWith("Control Point Table")) return box->title();
        }
        return QString();
      }

      QString name;
      FramerLabelCubes cubes;
      QString a, b, list, network;
      std::unique_ptr<PointgridMainWindow> window;
  };
}


TEST_F(PointgridProgramTest, TheWindowShowsTheNetworksRowsAndAsksBeforeItsEditsGo) {
  window.reset(PointgridProgram::createWindow({network, list}));
  EXPECT_EQ(QCoreApplication::applicationName(), "pointgrid");
  window->show();
  EXPECT_EQ(window->networkFile(), network);
  QStringList menus;
  for (QAction *menu : window->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Tables", "&Help"}));
  QToolBar *bar = window->findChild<QToolBar *>("settingsToolBar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->actions(), window->editor()->toolBarActions().value("settingsToolBar"));
  EXPECT_EQ(window->menuBar()->actions().last()->menu()->actions().last()->text(),
            "About pointgrid");

  // The network's three points fill the point table; the list's cubes give the images' names.
  ASSERT_TRUE(settleUntil([&] { return pointTableTitle() == "Control Point Table (3 / 3)"; }))
      << pointTableTitle().toStdString();
  ASSERT_TRUE(settleUntil([] { return !CnetDisplayProperties::getInstance()->currentlyComposing(); }));
  EXPECT_EQ(CnetDisplayProperties::getInstance()->getImageName(
                FramerLabelCubes::serialOf("2020-01-01T00:00:02")),
            "b.cub");
  GuiScreenshot::save(window.get(), "pointgrid-program");

  // An edit through the tables marks the window; quitting asks, and Cancel keeps it open.
  window->network()->GetPoint(0)->SetIgnored(true);
  emit window->editor()->cnetModified();
  EXPECT_TRUE(window->isWindowModified());
  {
    ModalAnswerer answerer("pointgrid-quit");
    answerer.answer("Cancel");
    EXPECT_FALSE(window->close());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "pointgrid");
    EXPECT_EQ(answerer.seen()[0].text, "The control network [" + network +
                                           "] has changes that are not saved.\nSave them first?");
  }
  EXPECT_TRUE(window->isVisible());

  // Opening another network asks the same; Save writes the edit into the network's file first.
  {
    ModalAnswerer answerer;
    answerer.answer("Save");
    GuiServiceRecorder recorder;
    recorder.choose(network).choose("");
    window->open();
    EXPECT_EQ(answerer.seen().size(), 1u);
  }
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_TRUE(ControlNet(network).GetPoint(0)->IsIgnored());
  EXPECT_TRUE(window->network()->GetPoint(0)->IsIgnored()) << "the saved network, opened again";

  // Discarded, an edit goes with the window and the file keeps what was saved.
  window->network()->GetPoint(1)->SetIgnored(true);
  emit window->editor()->cnetModified();
  {
    ModalAnswerer answerer;
    answerer.answer("Discard");
    EXPECT_TRUE(window->close());
  }
  EXPECT_FALSE(ControlNet(network).GetPoint(1)->IsIgnored());
}


// One cube list, however it was written, names the network's images by their files. A quoted
// name kept its quotes, CR line ends made one name of the list and comments were names: such
// lines named no cube, and the images were shown by their serial numbers without a word.
TEST_F(PointgridProgramTest, EveryWayOfWritingTheCubeListNamesTheImages) {
  for (const ListFileCase &c : listFileCases({a, b})) {
    SCOPED_TRACE(c.name.toStdString());
    window.reset(PointgridProgram::createWindow({network, cubes.folder().writeFile(c.name, c.text)}));
    window->show();
    ASSERT_TRUE(settleUntil([] { return !CnetDisplayProperties::getInstance()->currentlyComposing(); }));
    EXPECT_TRUE(settleUntil([&] { return imageNames() == QStringList({"a.cub", "b.cub"}); }))
        << imageNames().join(", ").toStdString();
    EXPECT_EQ(a, CnetDisplayProperties::getInstance()->getImageName(
                     FramerLabelCubes::serialOf("2020-01-01T00:00:01"), true));
    EXPECT_TRUE(settleUntil([&] { return pointTableTitle() == "Control Point Table (3 / 3)"; }));
    GuiScreenshot::save(window.get(), "pointgrid-list-" + QFileInfo(c.name).baseName());
  }
}


TEST_F(PointgridProgramTest, ADamagedArgumentGivesItsBoxAndTheWindowStays) {
  const QString damaged = cubes.folder().writeFile(
      "damaged.net", "Object = ControlNetwork\n  NetworkId = x\n  Object = ControlPoint\n");
  // The network's last point given the id of the one before, in both forms.
  const std::unique_ptr<ControlNetFileV0002> repeated(ControlNetVersioner::Read(FileName(network)));
  std::vector<ControlPointFileEntryV0002> &points = repeated->PointMessages();
  points[2].set_id(points[1].id());
  const QString repeatedId = QString::fromStdString(points[1].id());
  const QString twice = cubes.folder().filePath("twice.net");
  const QString twiceText = cubes.folder().filePath("twice.pvl");
  ControlNetVersioner::Write(FileName(twice), *repeated, false);
  ControlNetVersioner::Write(FileName(twiceText), *repeated, true);
  const SpecialFiles special;
  const QString zero = special.folder().filePath("zero.lis");
  const QString notRegular =
      "] is not a regular file (a FIFO, a device or a folder) and cannot be read as one";
  struct Case {
    QStringList arguments;
    QString start;
    int points;
    //! What the box says further down, why the file was refused; empty when not asked.
    QString reason;
  } cases[] = {
      {{damaged}, "Unable to open the control network [" + damaged + "].\n", 0, ""},
      {{cubes.folder().filePath("nothere.net"), list},
       "Unable to open the control network [" + cubes.folder().filePath("nothere.net") + "].\n", 0,
       ""},
      {{network, cubes.folder().filePath("nothere.lis")},
       "Unable to read the cube list [" + cubes.folder().filePath("nothere.lis") + "].\n", 3, ""},
      // A cube list that is no regular file, and a network that repeats an
      // id, were refused without saying why; the repeated id was a
      // programmer's error.
      {{network, special.fifo()}, "Unable to read the cube list [" + special.fifo() + "].\n", 3,
       "**I/O ERROR** The cube list [" + special.fifo() + notRegular},
      {{network, zero}, "Unable to read the cube list [" + zero + "].\n", 3,
       "**I/O ERROR** The cube list [" + zero + notRegular},
      {{twice, list}, "Unable to open the control network [" + twice + "].\n", 0,
       "**USER ERROR** The control network [" + twice + "] holds two control points with the id [" +
           repeatedId + "]; control point ids must be unique"},
      {{twiceText, list}, "Unable to open the control network [" + twiceText + "].\n", 0,
       "**USER ERROR** The control network [" + twiceText +
           "] holds two control points with the id [" + repeatedId +
           "]; control point ids must be unique"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(" ").toStdString());
    ModalAnswerer answerer(c.reason.isEmpty() ? QString()
                                              : "pointgrid-refused-" +
                                                    QFileInfo(c.arguments.first()).fileName() + "-" +
                                                    QFileInfo(c.arguments.last()).fileName());
    answerer.answer("OK");
    window.reset(PointgridProgram::createWindow(c.arguments));
    window->show();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Error");
    EXPECT_TRUE(answerer.seen()[0].text.startsWith(c.start)) << answerer.seen()[0].text.toStdString();
    EXPECT_TRUE(answerer.seen()[0].text.contains(c.reason)) << answerer.seen()[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->network()->GetNumPoints(), c.points);
  }
}

// The network is read and written by its file name, where everything from
// the first "+", folders included, is attributes and a "$" starts a variable:
// a network saved as "a+b/x.net" went to the file "a", and one opened from
// there was read from "a"; one in a folder named "$HOME" went to the home
// folder. Open and Save As refuse such a path, naming it, and write nothing.
TEST_F(PointgridProgramTest, ANetworkPathThatAPlusWouldCutIsRefused) {
  const TemporaryFolder &folder = cubes.folder();
  folder.writeFile("a", "kept\n");
  QDir(folder.path()).mkdir("a+b");
  QFile::copy(network, folder.filePath("a+b/x.net"));
  QFile::copy(network, folder.filePath("a+b.net"));
  const ExpandedPath opened = expandedPathHolding(folder.path(), "$base/x.net", network);
  window.reset(PointgridProgram::createWindow({network, list}));
  window->show();
  const QString cut = folder.filePath("a");
  struct Case {
    const char *action;
    ExpandedPath path;
  };
  const std::vector<Case> cases{
      {"&Open...", {folder.filePath("a+b/x.net"), cut}},
      {"&Open...", {folder.filePath("a+b.net"), cut}},
      {"&Open...", opened},
      {"Save &As...", {folder.filePath("a+b/new.net"), cut}},
      {"Save &As...", {folder.filePath("a+b.net"), cut}},
      {"Save &As...", expandedPath(folder.path(), "$HOME/new.net")},
      {"Save &As...", expandedPath(folder.path(), "c$HOME.net")},
  };
  const QMap<QString, QByteArray> before = filesBelow(folder.path());
  for (const Case &trial : cases) {
    const QString &chosen = trial.path.chosen;
    SCOPED_TRACE(chosen.toStdString());
    QAction *action = nullptr;
    for (QAction *entry : window->menuBar()->actions().first()->menu()->actions()) {
      if (entry->text() == trial.action) action = entry;
    }
    ASSERT_TRUE(action);
    const std::vector<ModalAnswerer::Seen> shown =
        boxesOfAChoice({chosen, ""}, [action] { action->trigger(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(refusalOf(chosen, trial.path.taken)))
        << shown[0].text.toStdString();
    EXPECT_EQ(before, filesBelow(folder.path()));
    EXPECT_EQ(network, window->networkFile());
  }
}


// The window hands its network to the editor that shows it: neither opening
// another network nor the window's end waits for the old trees, which, and
// then the network, are freed on the pool after the window has moved on.
TEST_F(PointgridProgramTest, NeitherAnOpenNorTheWindowsEndWaitsForTheOldTrees) {
  const struct {
    const char *step;
    std::function<void()> take;
  } steps[] = {{"another network opened", [&] { ASSERT_TRUE(window->openNetwork(network)); }},
               {"the window's end", [&] { window.reset(); }}};
  window.reset(PointgridProgram::createWindow({network}));
  for (const auto &row : steps) {
    SCOPED_TRACE(row.step);
    settlePool();
    const QPointer<ZeruRir::AbstractTreeItem> item =
        window->editor()->pointTreeView()->getModel()->getRootItem()->childAt(0);
    const QPointer<ControlNet> shown = window->network();
    {
      PoolBlocker blocker;
      row.take();
      EXPECT_TRUE(item);
      EXPECT_TRUE(shown);
    }
    settlePool();
    EXPECT_TRUE(item.isNull());
    EXPECT_TRUE(shown.isNull());
    if (window) {
      window->show();
      EXPECT_EQ("Control Point Table (3 / 3)", pointTableTitle().toStdString());
      GuiScreenshot::save(window.get(), "pointgrid-program-reopened");
    }
  }
}
