// The application object as a build without a web view makes it. This
// program compiles the object's source itself with the web view left out,
// beside the browser watch that source uses, and links the core library
// alone (not the widget library, whose object has the web view), so that
// such a build's path runs here as it is built.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include "EventLoopWait.h"
#include "ModalAnswerer.h"
#include "Preference.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "QTaviApplication.h"
#include "RecorderScript.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A link the way a feature's website is one, with a character the browser gets escaped.
  const QUrl Link("http://127.0.0.1:9/Feature/12 34?target=MARS");
  const QString Address = "http://127.0.0.1:9/Feature/12%2034?target=MARS";

  //! Whether the browsers started for links have ended and told their ends.
  bool browsersEnded() {
    if (!qApp->findChildren<QProcess *>().isEmpty()) return false;
    QCoreApplication::processEvents();
    return true;
  }

  //! Whether a top-level web view has been made: a build without one has none to make.
  bool anyWebView() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (widget->inherits("QWebView")) return true;
    }
    return false;
  }

  void removeBrowserPreference() {
    PvlGroup &group = Preference::Preferences().findGroup("UserInterface");
    if (group.hasKeyword("GuiHelpBrowser")) group.deleteKeyword("GuiHelpBrowser");
  }
}

// The link went to "$TAVIROOT/bin/GuiHelpBrowser", which no installation
// holds, and nothing showed: it goes to the browser the preference names.
TEST(LinkWithoutWebView, AnHttpLinkGoesToTheBrowserThatThePreferenceNames) {
  TemporaryFolder folder;
  RecorderScript browser(folder.filePath("browser"));
  setPreference("UserInterface", "GuiHelpBrowser", browser.path());
  ModalAnswerer answerer("link-browser");
  EXPECT_TRUE(QDesktopServices::openUrl(Link));
  ASSERT_TRUE(settleUntil([&] { return browser.wasRun(); }));
  EXPECT_EQ(browser.arguments(), QStringList(Address));
  ASSERT_TRUE(settleUntil(browsersEnded));
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_FALSE(anyWebView());
}

TEST(LinkWithoutWebView, ABrowserThatFailsOrCannotStartNamesTheLinkInABox) {
  TemporaryFolder folder;
  const QString failing =
      folder.writeFile("failing", "#!/bin/sh\necho \"no browser for $1\"\nexit 3\n");
  const QString killed = folder.writeFile("killed", "#!/bin/sh\nkill -9 $$\n");
  for (const QString &script : {failing, killed}) {
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  struct Case {
    QString browser;
    QString reason;
    QString details;
  } cases[] = {
      {failing, ": it ended with status 3", "no browser for " + Address + "\n"},
      {killed, ": it ended on a signal", ""},
      {folder.filePath("no-such-browser"), "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.browser.toStdString());
    setPreference("UserInterface", "GuiHelpBrowser", c.browser);
    ModalAnswerer answerer("link-failed-" + QString::number(&c - cases));
    QString details;
    answerer.answer("OK", [&](QDialog *box) {
      details = qobject_cast<QMessageBox *>(box)->detailedText();
    });
    QDesktopServices::openUrl(Link);
    ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].className, "QMessageBox");
    EXPECT_EQ(answerer.seen()[0].title, "Open Link");
    EXPECT_EQ(answerer.seen()[0].text,
              "Failed to execute [" + c.browser + " " + Address + "]" + c.reason +
                  "\n\nThe page of the link is " + Address +
                  "; open it in a web browser, or name a browser in the preference "
                  "GuiHelpBrowser of the group UserInterface.");
    EXPECT_EQ(details, c.details);
  }
  EXPECT_FALSE(anyWebView());
}

// The slot is called by Qt's own frames, which an error must not cross: it
// is shown in the programs' "Error" box, and the program goes on.
TEST(LinkWithoutWebView, WithoutTheBrowserPreferenceTheErrorBoxShowsTheLookupsError) {
  removeBrowserPreference();
  ModalAnswerer answerer("link-no-preference");
  answerer.answer("OK");
  QDesktopServices::openUrl(Link);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.seen()[0].text.contains("GuiHelpBrowser"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(qApp->findChildren<QProcess *>().isEmpty());
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Tavi::Testing::TestEnvironment environment;
  Tavi::QTaviApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
