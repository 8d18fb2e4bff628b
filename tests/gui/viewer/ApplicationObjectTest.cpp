/*
 * Checks how the application object deals with failures that would otherwise end a program, then a
 * few small widgets of the viewer. An error thrown in a slot goes either to an error box, while
 * GuiTestApplication has boxes switched on, or to a catcher that records it. The file size limit
 * and the signals are tried on a separate saver program, so that they do not hit the test's own
 * process. The tab bar, progress bar and graphics view tests stand alone and need just a running
 * application.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ErrorExpectations.h"
#include "FileSizeLimitedProcess.h"
#include "GuiTestApplication.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "PausedChild.h"
#include "QtPrinting.h"
#include "QTaviApplication.h"
#include "TabBar.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A button whose slot fails the first time and counts the clicks after.
  struct FailingButton {
    // The count goes up before the throw, so the failing click is counted as well: after two
    // clicks it stands at 2. The slot keeps a pointer to this object, which therefore has to stay
    // where it was made.
    FailingButton() {
      QObject::connect(&button, &QPushButton::clicked, [this]() {
        if (clicks++ == 0) {
          throw IException(IException::UserError, "The slot failed [here]", TAVI_FILEINFO);
        }
      });
      button.show();
    }
    QPushButton button{"Go"};
    int clicks = 0;
  };
}

TEST(QTaviApplicationTest, AnErrorFromASlotShowsOneErrorBoxAndTheProgramGoesOn) {
  // Everything below rests on this class handling what escapes a slot, so a plain application
  // object ends the test here.
  ASSERT_NE(qobject_cast<QTaviApplication *>(qApp), nullptr);
  FailingButton failing;
  ModalAnswerer answerer("slot-error");
  answerer.answer("OK");
  // Boxes are on just around the failing click, and the answer is in place beforehand because the
  // box blocks the click until it is closed.
  GuiTestApplication::showErrorBoxes(true);
  QTest::mouseClick(&failing.button, Qt::LeftButton);
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  // The box shows the error's own full text.
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("**USER ERROR** The slot failed [here]"))
      << answerer.seen()[0].text.toStdString();
  QTest::mouseClick(&failing.button, Qt::LeftButton);
  // The second click reaches the slot, which shows that the first error did not break the
  // connection or the event loop. No further box appears.
  EXPECT_EQ(failing.clicks, 2);
  EXPECT_EQ(answerer.seen().size(), 1u);
}

// The counterpart of the test above, with the same failing slot: while a catcher is in scope the
// error is recorded in it. No answer is arranged, because no dialog may come up.
TEST(QTaviApplicationTest, TheTestApplicationRecordsTheErrorInsteadOfShowingIt) {
  FailingButton failing;
  ModalAnswerer answerer;
  EventErrorCatcher catcher;
  QTest::mouseClick(&failing.button, Qt::LeftButton);
  ASSERT_EQ(catcher.errors().size(), 1);
  EXPECT_EQ(catcher.errors()[0], renderedError(IException::UserError, "The slot failed [here]"));
  EXPECT_TRUE(answerer.seen().empty());
}

// Under "ulimit -f" a save past the limit fails with its error box and the
// program goes on, its table still there to be saved elsewhere. The saver is
// started with the system's own action for a write past the limit, which
// would end it without a word.
TEST(QTaviApplicationTest, ASavePastTheFileSizeLimitFailsWithItsMessageAndTheProgramLives) {
  TemporaryFolder folder;
  const QString limited = folder.filePath("limited.txt");
  const QString elsewhere = folder.filePath("elsewhere.txt");
  FileSizeLimitedProcess saver(8);
  saver.start(TAVI_TABLE_SAVER, {limited, elsewhere});
  ASSERT_TRUE(saver.waitForFinished(60000));
  EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(saver.exitCode(), 0);
  const QString shown = QString::fromLocal8Bit(saver.readAllStandardOutput());
  // Pins the start of the message and leaves the reason after the colon open.
  EXPECT_TRUE(shown.startsWith("Error: Cannot write the table to [" + limited + "]: "))
      << shown.toStdString() << saver.readAllStandardError().toStdString();
  // The failed save must not leave a cut-off file behind.
  EXPECT_FALSE(QFile::exists(limited));
  QFile saved(elsewhere);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The header and the one row written to the second name prove that the table survived the failed
  // save intact.
  EXPECT_EQ(saved.readAll(), "\"Id\",\"Sample\",\"Line\"\n1,10.5,20.25\n");
}

// A program ended by a signal while it saves over a file (a kill, a logout
// that closes its terminal) leaves the file as it was and no half-saved one
// beside it, and ends with the signal's status. The saver is "tablesaver",
// stopped inside the write of its table window's save; a signal the test's
// process was started ignoring stays ignored in it and is not tried.
TEST(QTaviApplicationTest, AProgramEndedByASignalWhileItSavesKeepsTheOldFile) {
  TemporaryFolder folder;
  const QString table = folder.writeFile("table.txt", "the table saved before\n");
  const std::vector<std::string> names = {
      QFile::encodeName(table).toStdString(),
      QFile::encodeName(folder.filePath("later.txt")).toStdString()};
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // With a null new action, sigaction just reads the current one. An ignored signal stays
    // ignored across exec, so the saver would not end by it, and the loop moves on to the next
    // signal.
    struct sigaction current;
    sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    PausedChild save(TAVI_TABLE_SAVER, names, 8);
    ASSERT_TRUE(save.paused());
    // Two files are the old table and the unfinished one beside it, which shows that the program
    // really was stopped in the middle of a save.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(save.endWith(signal), signal);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"table.txt"});
    // The old content has to be back for each round, since the next signal starts from the same
    // file.
    EXPECT_EQ(contentsOf(table), "the table saved before\n");
  }
}

#ifdef TAVI_TEST_WEBKIT
TEST(QTaviApplicationTest, AnHttpLinkOpensOneTopLevelWebView) {
  // Looks the class up by name, which needs no web view header, and counts visible windows. The
  // test compares with the count from before the link, so views already open do not matter.
  auto views = []() {
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (widget->inherits("QWebView") && widget->isVisible()) count++;
    }
    return count;
  };
  const int before = views();
  QDesktopServices::openUrl(QUrl("http://127.0.0.1:9/"));
  EXPECT_EQ(views(), before + 1);
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QWebView")) widget->close();
  }
  // A deferred deletion waits for the event loop, which does not run here, so those events are
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(views(), before);
}
#endif

namespace {
  // Four tabs in two radio groups, 0 and 1 in the first and 2 and 3 in the second. The widgets are
  // shown before they get a tab, so a first state of "----" also proves that an unselected tab
  // hides its widget.
  class TabBarTest : public ::testing::Test {
    protected:
      TabBarTest() {
        for (int i = 0; i < 4; i++) {
          widgets[i].reset(new QWidget);
          widgets[i]->show();
          Tab *tab = new Tab(widgets[i].get(), &owner);
          tab->setRadioGroup(i < 2 ? 1 : 2);
          bar.addTab(tab);
          tabs[i] = tab;
        }
      }

      // One character a tab, "x" for selected, so "-xx-" means tabs 1 and 2. On the way it checks
      // that the widget's visibility, the tab's check mark and the bar's selection agree.
      QString state() const {
        QString text;
        for (int i = 0; i < 4; i++) {
          EXPECT_EQ(widgets[i]->isVisible(), bar.isSelected(i));
          EXPECT_EQ(tabs[i]->isChecked(), bar.isSelected(i));
          text += bar.isSelected(i) ? "x" : "-";
        }
        return text;
      }

      QWidget owner;
      std::unique_ptr<QWidget> widgets[4];
      Tab *tabs[4];
      TabBar bar;
  };
}

TEST_F(TabBarTest, RadioGroupsMoveTheSelectionWithinAGroup) {
  EXPECT_EQ(state(), "----");
  EXPECT_TRUE(bar.noneSelected());
  // The steps run on from each other. In radio style a click on 1 moves the selection from 0, a
  // click on 2 adds one in the other group, a second click on 1 clears it, and a click on 3 takes
  // over from 2. Without radio style, 2 joins 3, and another click on 3 switches just that one
  // off.
  struct Step {
    bool radio;
    int click;
    const char *after;
  } steps[] = {{true, 0, "x---"}, {true, 1, "-x--"}, {true, 2, "-xx-"}, {true, 1, "--x-"},
               {true, 3, "---x"}, {false, 2, "--xx"}, {false, 3, "--x-"}};
  for (const Step &step : steps) {
    bar.setRadioStyle(step.radio);
    tabs[step.click]->trigger();
    EXPECT_EQ(state(), step.after) << "click " << step.click;
  }
  EXPECT_EQ(tabs[3]->getPosition(), 3);
  // Positions just outside the four tabs, on either side, are ignored and leave the selection as
  // it was.
  bar.setSelected(-1, true);
  bar.setSelected(4, true);
  EXPECT_FALSE(bar.isSelected(4));
  EXPECT_EQ(state(), "--x-");
}

TEST(TabTest, ATabWithoutAWidgetCannotBeSelected) {
  Tab tab(nullptr, nullptr);
  expectError([&]() { tab.setSelected(true); }, IException::ProgrammerError,
              "Tab::setSelected called but can't show or hide the associatedWidget because it is "
              "NULL!");
}

TEST(ProgressBarTest, TheLabelComesBeforeThePercentage) {
  // A plain Qt bar gives the reference, so an unlabelled bar must match Qt's own text whatever its
  // format.
  QProgressBar plain;
  ProgressBar unlabelled;
  plain.setValue(42);
  unlabelled.setValue(42);
  EXPECT_EQ(unlabelled.text(), plain.text());
  ProgressBar bar("Reading");
  bar.setValue(50);
  EXPECT_EQ(bar.text(), "Reading 50%");
  bar.setText("Loading");
  bar.setValue(42);
  EXPECT_EQ(bar.text(), "Loading 42%");
}

TEST(GraphicsViewTest, TheFirstSizingFitsTheSceneAndLaterOnesKeepTheView) {
  QGraphicsScene scene;
  scene.addRect(0, 0, 1000, 500);
  GraphicsView view(&scene);
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QTransform fitted = view.transform();
  // Fitting 1000 units into 200 pixels takes a scale of about 0.2, and the width decides because
  // the height alone would allow 0.4. An unfitted view would have 1.
  EXPECT_LT(fitted.m11(), 0.3);
  view.resize(400, 300);
  QApplication::processEvents();
  // Fitting again at 400 by 300 would give about 0.4, so an equal transform proves that the second
  // resize left the view alone.
  EXPECT_EQ(view.transform(), fitted);
}
