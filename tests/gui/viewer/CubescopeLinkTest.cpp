#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>

#include "EventLoopWait.h"
#include "GuiScreenshot.h"
#include "InstalledProgram.h"
#include "RecorderScript.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A web server of one page on the loopback interface, answered from the
   * test's event loop: every request gets the page, and its first line is
   * kept.
   */
  class OnePageServer {
    public:
      OnePageServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
          QTcpSocket *socket = m_server.nextPendingConnection();
          QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
            const QByteArray request = socket->readAll();
            m_requests << QString::fromLatin1(request.left(request.indexOf("\r\n")));
            const QByteArray page = "<html><head><title>Crater 1234</title></head><body>"
                                    "<h1>Crater 1234</h1><p>The page of a feature, served by "
                                    "the test.</p></body></html>";
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
            socket->disconnectFromHost();
          });
          QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
      }

      QString address(const QString &path) const {
        return "http://127.0.0.1:" + QString::number(m_server.serverPort()) + path;
      }

      const QStringList &requests() const {
        return m_requests;
      }

    private:
      QTcpServer m_server;
      QStringList m_requests;
  };
}

// The plain installation is built as the build's packages allow: with Qt
// WebKit (scripts/install-deps installs it for every build) a link opens in
// the program's own web view; without it the browser that the preferences
// name gets the link. The installed viewer follows a link as its
// nomenclature tool does for a feature's website, through the desktop's
// handler, on Qt's offscreen platform.
TEST(InstalledCubescope, AnHttpLinkOpensInTheWayTheInstallationWasBuilt) {
  TemporaryFolder folder;
  const QString prefix = folder.filePath("installed");
  ASSERT_NO_FATAL_FAILURE(installBuild(prefix));
  OnePageServer server;
  const QString link = server.address("/Feature/1234");

  QProcessEnvironment environment = installedProgramEnvironment(folder, prefix);
  RecorderScript browser(folder.filePath("browser"));
  QDir().mkpath(folder.filePath("home/.Tavi"));
  folder.writeFile("home/.Tavi/TaviPreferences",
                   "Group = UserInterface\n  GuiHelpBrowser = \"" + browser.path().toUtf8() +
                       "\"\nEnd_Group\nEnd\n");
  const QString user = "cubescope-link-" + QString::number(QCoreApplication::applicationPid());
  const QString picture = GuiScreenshot::folder() + "/InstalledCubescope-link.png";
  QDir().mkpath(GuiScreenshot::folder());
  QFile::remove(picture);
  environment.remove("DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QT_PLUGIN_PATH", TAVI_LINK_DRIVER_DIR);
  environment.insert("QT_QPA_GENERIC_PLUGINS", "linkdriver");
  environment.insert("LINKDRIVER_URL", link);
  environment.insert("LINKDRIVER_BROWSER_RAN", browser.argvFile());
  environment.insert("LINKDRIVER_SCREENSHOT", picture);
  // A user of the test's own: the viewer's socket is one per user.
  environment.insert("USER", user);

  QProcess viewer;
  viewer.setProcessEnvironment(environment);
  viewer.setProcessChannelMode(QProcess::MergedChannels);
  viewer.start(prefix + "/bin/cubescope", QStringList());
  ASSERT_TRUE(viewer.waitForStarted(10000)) << viewer.errorString().toStdString();
  // The test's event loop runs meanwhile, which answers the viewer's request.
  const bool ended = settleUntil([&] { return viewer.state() == QProcess::NotRunning; }, 100000);
  if (!ended) viewer.kill();
  viewer.waitForFinished(10000);
  QFile::remove("/tmp/tavi_cubescope_" + user);
  const QString said = QString::fromLocal8Bit(viewer.readAll());
  ASSERT_TRUE(ended) << said.toStdString();
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("Opened = yes\n")) << said.toStdString();
#ifdef TAVI_TEST_WEBKIT
  EXPECT_TRUE(said.contains("Loaded = yes\nTitle = Crater 1234\nUrl = " + link + "\n"))
      << said.toStdString();
  EXPECT_EQ(server.requests().value(0), "GET /Feature/1234 HTTP/1.1");
  EXPECT_FALSE(browser.wasRun());
#else
  EXPECT_TRUE(said.contains("Browser = ran\n")) << said.toStdString();
  EXPECT_EQ(browser.arguments(), QStringList(link));
#endif
  EXPECT_TRUE(QFile::exists(picture));
}
