/*
 * Checks how main windows, palettes and the viewer window store their state under the .Tavi folder
 * and get it back, and how the viewer window builds its menus, closes and shows warnings. The
 * application name selects the settings folder of a main window, so many cases set their own for
 * their duration. The round trips follow one order: a first window writes its settings, then a
 * second one reads them. The layout case also damages the stored state to see that it is then
 * refused. The viewer cases share a fixture that starts without a settings file and provides a
 * small cube.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDataStream>
#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include "ErrorExpectations.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "ToolPad.h"
#include "ToolTesting.h"
#include "TrackTool.h"
#include "ViewerTesting.h"
#include "ViewportMainWindow.h"
#include "WarningWidget.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Builds the expected path from the home folder without asking settingsFileName(), so that the
  // two can disagree.
  QString tavi(const QString &relative) {
    return QDir(QDir::homePath()).filePath(".Tavi/" + relative);
  }

  //! Runs a case under an application name of its own, put back afterwards.
  class ApplicationName {
    public:
      explicit ApplicationName(const QString &name) : m_old(QCoreApplication::applicationName()) {
        QCoreApplication::setApplicationName(name);
      }
      // Runs also when a failed ASSERT leaves the case early, so the name does not leak into the
      // next case.
      ~ApplicationName() {
        QCoreApplication::setApplicationName(m_old);
      }

    private:
      QString m_old;
  };
}

TEST(MainWindowSettings, FilesAreNamedAfterTheApplicationAndTheWindow) {
  ApplicationName name("cubescope");
  EXPECT_EQ(MainWindow::settingsFileName("Pan Tool"), tavi("cubescope/Pan Tool.config"));
  MainWindow window("Some Title");
  // The object name, not the title, names the file: "Some Title" appears nowhere in the expected
  // path.
  window.setObjectName("Plotter");
  EXPECT_EQ(window.settingsFileName(), tavi("cubescope/Plotter.config"));
}

TEST(MainWindowSettings, NamesMissingGiveTheirErrors) {
  // The title is set but the object name is not; the title only serves to identify the window in
  // the message.
  MainWindow window("Untitled Plot");
  expectError([&]() { window.settingsFileName(); }, IException::ProgrammerError,
              "You must set the objectName of the widget titled [Untitled Plot] before using the "
              "instance. Window state and geometry can not be saved and restored");
  expectError([]() { MainWindow::settingsFileName(""); }, IException::ProgrammerError,
              "You must provide a valid objectTitle to MainWindow::settingsFileName");
}

TEST(MainWindowSettings, TitlesThatHoldPathsStayInsideTheSettingsFolder) {
  ApplicationName name("..");
  // cleanPath drops the trailing slash, and the checks below add it again, so that a sibling
  // folder whose name merely begins with .Tavi does not pass.
  const QString root = QDir::cleanPath(tavi(""));
  for (const QString &title : {QString("../../escape"), QString(".."), QString("a/b")}) {
    const QString file = QDir::cleanPath(MainWindow::settingsFileName(title));
    EXPECT_TRUE(file.startsWith(root + "/")) << file.toStdString();
    // Each title must land directly in the folder that the plain title "x" gets, so "a/b" may not
    // open a subfolder either.
    EXPECT_EQ(QFileInfo(file).dir().absolutePath(), QFileInfo(MainWindow::settingsFileName("x")).dir().absolutePath());
  }
  QWidget parent;
  parent.setWindowTitle("..");
  PaletteWindow palette(&parent);
  palette.setWindowTitle("../../palette");
  EXPECT_TRUE(QDir::cleanPath(palette.settingsFileName()).startsWith(root + "/"))
      << palette.settingsFileName().toStdString();
}

TEST(MainWindowSettings, GeometryRoundTripsAndAStoredOriginIsIgnored) {
  ApplicationName name("roundtrip");
  {
    MainWindow window("First");
    window.setObjectName("Keeper");
    // The size passed is the fallback for a window that has no stored size.
    window.readSettings(QSize(321, 234));
    EXPECT_EQ(window.size(), QSize(321, 234));
    window.resize(410, 330);
    window.writeSettings();
  }
  QSettings stored(tavi("roundtrip/Keeper.config"), QSettings::NativeFormat);
  EXPECT_EQ(stored.value("size").toSize(), QSize(410, 330));
  EXPECT_TRUE(stored.contains("geometry"));
  EXPECT_TRUE(stored.contains("windowState"));
  // With the geometry gone, the size can only come from the "size" key. If "pos" were obeyed, the
  // second window would end at (0, 0) instead of the (40, 50) it is moved to.
  stored.setValue("pos", QPoint(0, 0));
  stored.remove("geometry");
  // stored is still alive when the second window reads the file, so its edits are written out now.
  stored.sync();

  MainWindow again("Second");
  again.setObjectName("Keeper");
  again.move(40, 50);
  again.readSettings(QSize(10, 10));
  EXPECT_EQ(again.size(), QSize(410, 330));
  EXPECT_EQ(again.pos(), QPoint(40, 50));
}

TEST(MainWindowSettings, APaletteKeepsPositionAndSizeUnderItsParentsTitle) {
  QWidget parent;
  parent.setWindowTitle("Viewer One");
  {
    PaletteWindow palette(&parent);
    EXPECT_EQ(palette.size(), QSize(900, 500));
    // This palette has no title of its own, which leaves nothing before ".config"; the parent's
    // title gives the folder.
    EXPECT_EQ(palette.settingsFileName(), tavi("Viewer One/.config"));
    palette.show();
    palette.resize(300, 200);
    palette.close();
  }
  QSettings stored(tavi("Viewer One/.config"), QSettings::NativeFormat);
  EXPECT_EQ(stored.value("size").toSize(), QSize(300, 200));
  PaletteWindow again(&parent);
  EXPECT_EQ(again.size(), QSize(300, 200));
}

namespace {
  //! A window with two tool bars and two tabbed docks, the second bar hidden unless shown.
  class LaidOutWindow : public MainWindow {
    public:
      explicit LaidOutWindow(bool hideSecondBar) : MainWindow("Layout") {
        setObjectName("Layout");
        // QMainWindow's saved state finds bars and docks by object name, so each one needs its own
        // name to be restored.
        addToolBar("one")->setObjectName("one");
        QToolBar *second = addToolBar("two");
        second->setObjectName("two");
        second->setHidden(hideSecondBar);
        QDockWidget *left = new QDockWidget("left", this);
        QDockWidget *right = new QDockWidget("right", this);
        left->setObjectName("left");
        right->setObjectName("right");
        addDockWidget(Qt::LeftDockWidgetArea, left);
        addDockWidget(Qt::LeftDockWidgetArea, right);
        tabifyDockWidget(left, right);
      }

      bool secondBarHidden() const {
        // isHidden() reports the bar's own flag, even in a window that was never shown;
        // isVisible() would be false there either way.
        return findChild<QToolBar *>("two")->isHidden();
      }
  };

  //! The stored state with a count written over four of its bytes.
  void damageStoredState(const QString &file, int offset, quint32 count) {
    QSettings stored(file, QSettings::NativeFormat);
    QByteArray state = stored.value("windowState").toByteArray();
    // A failed ASSERT leaves only this helper; the calling case goes on.
    ASSERT_LE(offset + 4, state.size());
    for (int i = 0; i < 4; i++) {
      // Writes the highest byte first, the default order of QDataStream: 0x00100000 becomes the
      // bytes 00 10 00 00.
      state[offset + i] = char(count >> (24 - 8 * i));
    }
    stored.setValue("windowState", state);
  }
}

TEST(MainWindowSettings, OnlyTheToolBarStateAsWrittenIsRestored) {
  ApplicationName name("layouttest");
  const QString file = tavi("layouttest/Layout.config");
  // NoDigest leaves the state's bytes intact and removes only the digest stored beside them; such
  // a state must be refused as well.
  enum class Change { None, Damage, NoDigest };
  struct Case {
    Change change;
    int offset;
    bool restored;
  };
  // Counts over the dock areas' fields crashed Qt's reader; over the bars' lines they kept it
  // busy past 20 s.
  const Case cases[] = {{Change::None, 0, true},      {Change::Damage, 10, false},
                        {Change::Damage, 13, false},  {Change::Damage, 16, false},
                        {Change::Damage, 150, false}, {Change::NoDigest, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    QFile::remove(file);
    // The writer hides the second bar while the reader below starts with it shown, so the bar ends
    // up hidden only if the stored state was applied.
    LaidOutWindow(true).writeSettings();
    if (c.change == Change::Damage) {
      damageStoredState(file, c.offset, 0x00100000);
    }
    else if (c.change == Change::NoDigest) {
      // The temporary QSettings writes its change when it is destroyed at the end of this
      // statement, before the next window reads the file.
      QSettings(file, QSettings::NativeFormat).remove("windowStateDigest");
    }
    LaidOutWindow again(false);
    again.readSettings(QSize(300, 200));
    EXPECT_EQ(again.secondBarHidden(), c.restored);
    if (c.offset == 13) {
      again.show();
      GuiScreenshot::save(&again, "layoutAfterADamagedState");
    }
    // The window goes on: its own state is written and restored on the next run.
    again.writeSettings();
    // Starts with the opposite visibility, so that a match proves the state was restored and not
    // just left as constructed.
    LaidOutWindow next(!again.secondBarHidden());
    next.readSettings();
    EXPECT_EQ(next.secondBarHidden(), again.secondBarHidden());
  }
}

namespace {
  class ViewerWindow : public ::testing::Test {
    protected:
      ViewerWindow() : name("viewertest") {
        // Without this, a size left by an earlier case would replace the default one, and the
        // check that closing writes the file would prove nothing.
        QFile::remove(tavi("viewertest/MainWindow.config"));
        cubePath = writeCube(folder.filePath("plain.cub"), 40, 30, 3);
      }

      std::unique_ptr<ViewportMainWindow> makeWindow() {
        std::unique_ptr<ViewportMainWindow> window(new ViewportMainWindow("viewer"));
        return window;
      }

      ApplicationName name;
      TemporaryFolder folder;
      QString cubePath;
  };
}

TEST_F(ViewerWindow, HoldsTheWorkspaceBarsPadAndReadyStatus) {
  auto window = makeWindow();
  EXPECT_EQ(window->objectName(), "MainWindow");
  EXPECT_EQ(window->windowTitle(), "viewer");
  EXPECT_EQ(window->centralWidget(), window->workspace());
  EXPECT_EQ(window->permanentToolBar()->windowTitle(), "Standard Tools");
  EXPECT_EQ(window->permanentToolBar()->objectName(), "perm");
  EXPECT_EQ(window->activeToolBar()->windowTitle(), "Active Tool");
  EXPECT_EQ(window->activeToolBar()->objectName(), "Active");
  EXPECT_EQ(window->toolPad()->windowTitle(), "Tool Pad");
  EXPECT_EQ(window->toolPad()->objectName(), "ViewportMainWindow");
  EXPECT_EQ(window->toolBarArea(window->toolPad()), Qt::RightToolBarArea);
  EXPECT_EQ(window->toolPad()->iconSize(), QSize(22, 22));
  EXPECT_EQ(window->statusBar()->currentMessage(), "Ready");
  EXPECT_EQ(window->size(), QSize(800, 700));
  EXPECT_TRUE(window->trackTool()->isActive());
}

TEST_F(ViewerWindow, MenusComeInTheOrderToolsFirstNameThem) {
  auto window = makeWindow();
  ToolList list;
  // The repeated "&View" must join the menu that is already there: four tools give three menus,
  // but still four actions on the pad.
  QStringList names{"&View", "&Options", "&View", "&File"};
  for (const QString &menu : names) {
    RecordingTool *tool = new RecordingTool(window.get(), menu);
    tool->menu = menu;
    list.append(tool);
    tool->addTo(window.get());
  }
  QStringList shown;
  for (QAction *action : window->menuBar()->actions()) shown << action->text();
  EXPECT_EQ(shown, (QStringList{"&View", "&Options", "&File"}));
  EXPECT_EQ(window->getMenu("&View"), window->getMenu("&View"));
  EXPECT_EQ(window->toolPad()->actions().size(), 4);
}

TEST_F(ViewerWindow, GeometryIsRestoredOnTheNextRun) {
  {
    // The first window is closed and destroyed within this block, so the second is constructed
    // only after the settings are stored.
    auto window = makeWindow();
    window->resize(640, 480);
    window->show();
    window->close();
  }
  auto window = makeWindow();
  EXPECT_EQ(window->size(), QSize(640, 480));
}

TEST_F(ViewerWindow, ClosingAsksEveryViewportAndStaysOpenOnCancel) {
  auto window = makeWindow();
  window->show();
  window->workspace()->addCubeViewport(cubePath);
  window->workspace()->addCubeViewport(cubePath);
  // Only the second viewport is marked changed, so a close that looked at the first alone would go
  // through without a question.
  MdiCubeViewport *changed = window->workspace()->cubeViewportList()->at(1);
  changed->cubeChanged(true);
  QSignalSpy closing(window.get(), &ViewportMainWindow::closeWindow);
  ModalAnswerer answerer;
  // The answer is set up before close(), which does not return until its modal question is
  // answered.
  answerer.answer("Cancel");
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(closing.size(), 0);
  answerer.answer("Discard");
  answerer.answer("Discard");
  EXPECT_TRUE(window->close());
  // The signal announces only a close that goes ahead: none came from the cancelled attempt, one
  // from this.
  EXPECT_EQ(closing.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(tavi("viewertest/MainWindow.config")));
}

TEST_F(ViewerWindow, AWarningShowsItsIconAndRedNameAndComesBackUntilReset) {
  auto window = makeWindow();
  window->show();
  WarningWidget *warning = window->trackTool()->warningWidget();
  QStatusBar *bar = window->statusBar();
  EXPECT_FALSE(warning->noWarningButton()->isHidden());
  EXPECT_TRUE(warning->warningButton()->isHidden());
  EXPECT_EQ(warning->noWarningButton()->toolTip(), "No Warning");

  std::string message = "Unable to open [moon.cub] and [other]";
  window->displayWarning(message, "details here");
  EXPECT_FALSE(warning->warningButton()->isHidden());
  EXPECT_TRUE(warning->noWarningButton()->isHidden());
  const QString full = "**PROGRAMMER ERROR** Unable to open [<font color=#ff0000>moon.cub</font>] "
                       "and [other]<br>details here";
  EXPECT_EQ(warning->textEdit()->toHtml().contains("moon.cub"), true);
  // Either form is accepted here: the marked-up text with its details, or the plain message.
  EXPECT_TRUE(bar->currentMessage() == full ||
              bar->currentMessage() == "**PROGRAMMER ERROR** " + QString::fromStdString(message));
  GuiScreenshot::save(window.get(), "viewer-warning");

  // While a warning stands, any other message is replaced by the warning again, this time without
  // the font tags and details.
  bar->showMessage("something else");
  EXPECT_EQ(bar->currentMessage(), "**PROGRAMMER ERROR** Unable to open [moon.cub] and [other]");

  std::string second = "No brackets here";
  window->displayWarning(second, "");
  bar->showMessage("again");
  EXPECT_EQ(bar->currentMessage(), "**PROGRAMMER ERROR** No brackets here");
  EXPECT_FALSE(warning->warningButton()->isHidden());

  // click() returns with the dialog still open, which lets the case inspect it and press Ok
  // itself.
  warning->warningButton()->click();
  EXPECT_TRUE(warning->warningDialog()->isVisible());
  EXPECT_EQ(warning->warningDialog()->windowTitle(), "Warning");
  GuiScreenshot::save(warning->warningDialog(), "viewer-warning-dialog");
  ModalAnswerer::button(warning->warningDialog(), "Ok")->click();
  EXPECT_FALSE(warning->warningDialog()->isVisible());
  EXPECT_EQ(bar->currentMessage(), "Ready");
  EXPECT_TRUE(warning->warningButton()->isHidden());
  // After the reset the bar no longer puts the warning back, so an ordinary message stays.
  bar->showMessage("free again");
  EXPECT_EQ(bar->currentMessage(), "free again");
}

TEST(WarningText, TheFirstBracketedNameIsRed) {
  QStatusBar bar;
  WarningWidget warning(&bar);
  struct Case {
    const char *text;
    // Only the first complete pair is colored, so "d" stays plain. A bracket that never closes
    // changes nothing, a closing one before the first opening one is passed over, and an empty
    // pair still gets its tags.
    const char *shown;
  } cases[] = {{"a [b] c [d]", "a [<font color=#ff0000>b</font>] c [d]"},
               {"none", "none"},
               {"open [ only", "open [ only"},
               {"] then [x]", "] then [<font color=#ff0000>x</font>]"},
               {"[]", "[<font color=#ff0000></font>]"}};
  for (const Case &c : cases) {
    // One widget serves all the cases, so each call must also replace the text of the one before.
    warning.setWarningText(c.text);
    EXPECT_EQ(bar.currentMessage().toStdString(), c.shown);
  }
}
