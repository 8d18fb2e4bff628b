/*
 * Drives a HelpTool through the actions it puts into a menu and a toolbar, and checks which
 * program it starts, with which argument, and what it tells the user when that fails. The fixture
 * changes process-wide state, namely the application name and the browser preference, and one case
 * changes TAVIROOT too; the destructor writes the saved values back. The browser is a recorder
 * script in a temporary folder, so a start is seen from both ends: as a request in the service
 * recorder and as arguments in the script. Starting is asynchronous, so the cases run the event
 * loop until the effect shows before they assert.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWidget>

#include "EventLoopWait.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "HelpTool.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "Preference.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RecorderScript.h"
#include "ScopedVariable.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A window with the help menu and the permanent bar, in an application
   * named like the cube viewer. The browser preference always names the
   * recorder, so no case can open a real browser.
   */
  class HelpWindow : public ::testing::Test {
    protected:
      // The initializers read the old name, root and browser before the body overwrites the name
      // and the preference; reading them later would save the test's own values.
      HelpWindow()
          : oldName(QApplication::applicationName()), oldRoot(qgetenv("TAVIROOT")),
            oldBrowser(browserPreference()),
            browser(folder.filePath("browser")) {
        // Set before the tool is built, because the text of the About entry and the path of the
        // help page both carry the application's name.
        QApplication::setApplicationName("cubescope");
        setPreference("UserInterface", "GuiHelpBrowser", browser.path());
        window.reset(new QWidget);
        menu = new QMenu("&Help", window.get());
        bar = new QToolBar("permanent", window.get());
        QVBoxLayout *layout = new QVBoxLayout(window.get());
        layout->addWidget(bar);
        // The menu is laid out like an ordinary child widget, so its entries are drawn inside the
        // window and appear in the screenshot without a popup.
        layout->addWidget(menu);
        tool = new HelpTool(window.get());
        tool->addTo(menu);
        tool->addToPermanent(bar);
        window->show();
      }

      // Runs before any member is destroyed, so the window and the tool still exist while the
      // global state is put back.
      ~HelpWindow() override {
        // The mode belongs to the whole application and would otherwise swallow the next click of
        // a later test.
        if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
        qputenv("TAVIROOT", oldRoot);
        QApplication::setApplicationName(oldName);
        // A null string means that there was no keyword at all, so it is removed again and not
        // written back as an empty value.
        if (oldBrowser.isNull()) {
          removeBrowserPreference();
        }
        else {
          setPreference("UserInterface", "GuiHelpBrowser", oldBrowser);
        }
      }

      //! The browser the preferences name; a null string without one.
      static QString browserPreference() {
        Preference &preferences = Preference::Preferences();
        // Group and keyword are each tested before they are looked up, so a missing one of either
        // gives the null string that the destructor relies on.
        if (!preferences.hasGroup("UserInterface")) return QString();
        PvlGroup &group = preferences.findGroup("UserInterface");
        return group.hasKeyword("GuiHelpBrowser") ? QString(group.findKeyword("GuiHelpBrowser")[0])
                                                  : QString();
      }

      // Does nothing when the group or the keyword is missing, so it can be called in either
      // state; the destructor calls it a second time after the case that has already removed the
      // preference.
      static void removeBrowserPreference() {
        Preference &preferences = Preference::Preferences();
        if (!preferences.hasGroup("UserInterface")) return;
        PvlGroup &group = preferences.findGroup("UserInterface");
        if (group.hasKeyword("GuiHelpBrowser")) group.deleteKeyword("GuiHelpBrowser");
      }

      QAction *about() const {
        // The About entry comes second, after What's This. value() gives a null pointer for a menu
        // that is too short, where operator[] would assert.
        return menu->actions().value(1);
      }

      QString oldName;
      QByteArray oldRoot;
      QString oldBrowser;
      // Must stay declared before the browser script, whose path is built from it: members are
      // initialized in the order of their declaration, whatever the initializer list says.
      TemporaryFolder folder;
      RecorderScript browser;
      GuiServiceRecorder services;
      // Owns the menu and the bar below as its Qt children. It is declared after the recorders and
      // the folder, so it is destroyed before them.
      std::unique_ptr<QWidget> window;
      QMenu *menu;
      QToolBar *bar;
      HelpTool *tool;
  };
}

TEST_F(HelpWindow, OffersWhatsThisInTheMenuAndOnThePermanentBar) {
  EXPECT_EQ(tool->menuName(), "&Help");
  ASSERT_EQ(menu->actions().size(), 2);
  QAction *whatsThis = menu->actions()[0];
  EXPECT_EQ(whatsThis->text(), "&What's This?");
  EXPECT_EQ(whatsThis->toolTip(), "What's This");
  EXPECT_EQ(whatsThis->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_F1));
  EXPECT_FALSE(whatsThis->icon().isNull());
  // Compares pointers: the bar holds the very action of the menu, so both places share one state
  // and one shortcut.
  EXPECT_EQ(bar->actions(), QList<QAction *>({whatsThis}));
  EXPECT_EQ(about()->text(), "About cubescope");
  EXPECT_EQ(about()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_H));
  EXPECT_TRUE(about()->icon().isNull());
  GuiScreenshot::save(window.get(), "help-menu");

  whatsThis->trigger();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
}

TEST_F(HelpWindow, AboutStartsTheBrowserOnTheApplicationsPage) {
  about()->trigger();
  // Waits for the script itself to have run, not just for the request, so its recorded arguments
  // are complete enough to compare below.
  ASSERT_TRUE(settleUntil([&] { return browser.wasRun(); }));
  // An assertion, not an expectation, because the next lines index the first start.
  ASSERT_EQ(services.starts().size(), 1u);
  EXPECT_EQ(services.starts()[0].program, browser.path());
  const QString page = TestEnvironment::instance().taviRoot() +
                       "/doc/Application/presentation/PrinterFriendly/cubescope/cubescope.html";
  EXPECT_EQ(services.starts()[0].arguments, QStringList("file:" + page));
  EXPECT_EQ(browser.arguments(), QStringList("file:" + page));
}

TEST_F(HelpWindow, AShellCharacterInThePageNameReachesTheBrowserAsItIs) {
  // Through a shell, the space would split the argument and the semicolon would end the command.
  // The exact list of one argument below shows that neither happened.
  const QString root = folder.filePath("two words;touch pwned");
  // Only the root directory is made. The page below it does not exist, and its path is still
  // handed to the browser.
  QDir().mkpath(root);
  qputenv("TAVIROOT", root.toLocal8Bit());
  about()->trigger();
  ASSERT_TRUE(settleUntil([&] { return browser.wasRun(); }));
  EXPECT_EQ(browser.arguments(),
            QStringList("file:" + root +
                        "/doc/Application/presentation/PrinterFriendly/cubescope/cubescope.html"));
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("pwned")));
}

TEST_F(HelpWindow, ABrowserThatCannotStartNamesThePageInABox) {
  const QString page = TestEnvironment::instance().taviRoot() +
                       "/doc/Application/presentation/PrinterFriendly/cubescope/cubescope.html";
  // Three ways to fail: an absolute path without a file, a bare name that the search path does not
  // find, and the existing script followed by an option. The last fails because the whole
  // preference is taken as one program name, space included.
  for (const QString &program :
       {folder.filePath("no-such-browser"), QString("no-such-browser-on-the-path"),
        browser.path() + " --new-window"}) {
    SCOPED_TRACE(program.toStdString());
    setPreference("UserInterface", "GuiHelpBrowser", program);
    // Set up before the trigger, since a modal box would wait for a click that nobody makes. A new
    // one in each round starts with an empty list.
    ModalAnswerer answerer("help-no-browser");
    answerer.answer("OK");
    about()->trigger();
    ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].className, "QMessageBox");
    EXPECT_EQ(answerer.seen()[0].title, "About cubescope");
    EXPECT_EQ(answerer.seen()[0].text,
              "Failed to execute [" + program + " file:" + page + "]\n\nThe help page of "
              "cubescope is " + page + "; open it in a web browser, or name a browser in the "
              "preference GuiHelpBrowser of the group UserInterface.");
  }
  // The third program begins with the script's own path, so this also shows that the preference
  // was not split at the space.
  EXPECT_FALSE(browser.wasRun());
}

// The preference names xdg-open, which on a machine without a browser
// starts, says so in many lines on the terminal and ends with status 1: the
// browser counted as started, and the user saw nothing. The launcher is
// watched from the event loop, the window not held meanwhile; its status
// decides, and its words go into the box's details.
TEST_F(HelpWindow, ALauncherThatEndsInFailureNamesThePageInABox) {
  const QString page = TestEnvironment::instance().taviRoot() +
                       "/doc/Application/presentation/PrinterFriendly/cubescope/cubescope.html";
  const QString bin = folder.filePath("bin");
  const QString temporary = folder.filePath("tmp");
  QDir().mkpath(bin);
  QDir().mkpath(temporary);
  // Put in front of the old path, so that the bare name xdg-open finds the script written below
  // before an installed one.
  const ScopedVariable path("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
  // Qt takes its temporary directory from this variable on Unix, so the check for leftovers at the
  // end sees only files made by this case.
  const ScopedVariable tmpdir("TMPDIR", temporary.toLocal8Bit());
  setPreference("UserInterface", "GuiHelpBrowser", "xdg-open");
  struct Case {
    const char *name;
    int status;
  };
  for (const Case &c : {Case{"no browser found", 1}, Case{"a browser opened the page", 0}}) {
    SCOPED_TRACE(c.name);
    QFile launcher(bin + "/xdg-open");
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Odd lines go to the error stream and even ones to the output, so the details must gather
    // both. The only marker that arg() replaces is the one after exit; the arithmetic's percent
    // sign is followed by a space and stays.
    launcher.write(QString("#!/bin/sh\n"
                           "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17; do\n"
                           "  if [ $((i % 2)) -eq 0 ]; then echo \"launcher line $i on $1\";\n"
                           "  else echo \"launcher line $i on $1\" >&2; fi\n"
                           "done\n"
                           // 8-bit text in UTF-8, and in Latin-1 where it is none.
                           "printf 'caf\\351 \\316\\251mega\\n' >&2\n"
                           "exit %1\n")
                       .arg(c.status)
                       .toUtf8());
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file that is
    // still open for writing.
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString details;
    ModalAnswerer answerer("help-launcher-failed");
    // The details are copied while the box is open, as the box may be gone once it is answered.
    answerer.answer("OK", [&](QDialog *box) { details = qobject_cast<QMessageBox *>(box)->detailedText(); });
    about()->trigger();
    // Nothing shows before the launcher has ended: the window goes on meanwhile.
    EXPECT_TRUE(answerer.seen().empty());
    // The tool keeps the launcher's process as its child while it watches it, so the end of the
    // watch shows as no child being left.
    ASSERT_TRUE(settleUntil([&] { return tool->findChildren<QProcess *>().isEmpty(); }));
    // One more pass delivers what the end of the process may have queued; without it, the check
    // that no box came could be made too early.
    QCoreApplication::processEvents();
    if (c.status == 0) {
      EXPECT_TRUE(answerer.seen().empty());
      continue;
    }
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "About cubescope");
    EXPECT_EQ(answerer.seen()[0].text,
              "Failed to execute [xdg-open file:" + page + "]: it ended with status 1\n\nThe help "
              "page of cubescope is " + page + "; open it in a web browser, or name a browser in "
              "the preference GuiHelpBrowser of the group UserInterface.");
    for (int i = 1; i <= 17; i++) {
      EXPECT_TRUE(details.contains(QString("launcher line %1 on file:%2\n").arg(i).arg(page)))
          << i << ": " << details.toStdString();
    }
    // The first word holds the single byte 351 octal, which is é in Latin-1 but no valid UTF-8;
    // the second holds 316 251, the UTF-8 form of Ω. Both must come out right from the same line.
    EXPECT_TRUE(details.contains(QString::fromUtf8("caf\u00e9 \u03a9mega\n")))
        << details.toStdString();
  }
  // The launchers' words went into files of which nothing is left.
  EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());
}

TEST_F(HelpWindow, WithoutABrowserPreferenceTheLookupsOwnErrorComesThrough) {
  removeBrowserPreference();
  try {
    about()->trigger();
    // Reached only if the trigger returns normally. The action calls its slot directly, so an
    // exception thrown there arrives in this frame.
    ADD_FAILURE() << "no exception";
  }
  catch (IException &e) {
    EXPECT_TRUE(e.toString(false).contains("GuiHelpBrowser")) << e.toString(false).toStdString();
  }
  EXPECT_TRUE(services.starts().empty());
}
