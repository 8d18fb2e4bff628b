#include <gtest/gtest.h>

#include <signal.h>

#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>

#include "GuiTestApplication.h"
#include "MosaicTesting.h"
#include "TemporaryFolder.h"

// Last: Xlib's macros (Bool, Status) would clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Tavi;
using namespace Tavi::Testing;

// The program's window is mapped on the X server: these cases run on the
// display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  //! A connection of the test's own to the X server, to find, size and close the program's window.
  class XConnection {
    public:
      XConnection() : m_display(XOpenDisplay(nullptr)) {}
      ~XConnection() {
        if (m_display) XCloseDisplay(m_display);
      }
      bool open() const { return m_display != nullptr; }

      //! The mapped window of that name, or 0.
      Window mappedWindow(const char *name) {
        return find(DefaultRootWindow(m_display), name);
      }

      QSize size(Window window) {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, window, &attributes);
        return QSize(attributes.width, attributes.height);
      }

      void resize(Window window, int width, int height) {
        XResizeWindow(m_display, window, unsigned(width), unsigned(height));
        XSync(m_display, False);
      }

      //! Asks the window to close, as a window manager's close button does.
      void askToClose(Window window) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
      }

    private:
      Window find(Window parent, const char *name) {
        Window root = 0, parentOfParent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; i++) {
          char *windowName = nullptr;
          XWindowAttributes attributes;
          if (XFetchName(m_display, children[i], &windowName) && windowName) {
            if (QByteArray(windowName) == name && XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
              found = children[i];
            }
            XFree(windowName);
          }
          if (!found) found = find(children[i], name);
        }
        if (children) XFree(children);
        return found;
      }

      Display *m_display;
  };

  //! Waits, while the program runs, until the condition holds; false after the time.
  bool waitWhileRunning(QProcess &program, const std::function<bool()> &condition, int milliseconds = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds && program.state() == QProcess::Running) {
      if (condition()) return true;
      program.waitForFinished(100);
    }
    return condition();
  }
}


TEST(FootmapOnX, TheInstalledProgramMapsItsWindowAndRestoresItsSize) {
  if (!onXDisplay()) {
    GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
  }
  TemporaryFolder folder;
  const QString prefix = folder.filePath("installed");
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(TAVI_CMAKE_COMMAND, {"--install", TAVI_BUILD_DIR, "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(180000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
  const QStringList cubes = {projectedCube(folder, "a.cub", 10, 10), projectedCube(folder, "b.cub", 16, 12)};

  // Nothing from the environment of the test but the display.
  QProcessEnvironment environment;
  environment.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
  environment.insert("TAVIROOT", prefix);
  environment.insert("HOME", folder.filePath("home"));
  environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
  environment.insert("PATH", qEnvironmentVariable("PATH"));
  QDir().mkpath(folder.filePath("home"));
  QDir().mkpath(folder.filePath("runtime"));
  QFile::setPermissions(folder.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  XConnection x;
  ASSERT_TRUE(x.open());
  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(prefix + "/bin/footmap", cubes);
  ASSERT_TRUE(first.waitForStarted(10000)) << first.errorString().toStdString();
  Window window = 0;
  EXPECT_TRUE(waitWhileRunning(first, [&] { return (window = x.mappedWindow("footmap")) != 0; }))
      << first.readAllStandardError().toStdString();
  ASSERT_NE(0u, window);
  EXPECT_EQ(QSize(800, 600), x.size(window)) << "the default size on a first start";

  // Sized and then closed as a window manager would: the window keeps its size for the next start.
  x.resize(window, 700, 520);
  EXPECT_TRUE(waitWhileRunning(first, [&] { return x.size(window) == QSize(700, 520); }));
  x.askToClose(window);
  EXPECT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(QProcess::NormalExit, first.exitStatus());
  EXPECT_TRUE(QFile::exists(folder.filePath("home/.Tavi/footmap/MosaicMainWindow.config")));

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(prefix + "/bin/footmap", cubes);
  ASSERT_TRUE(second.waitForStarted(10000));
  window = 0;
  EXPECT_TRUE(waitWhileRunning(second, [&] { return (window = x.mappedWindow("footmap")) != 0; }));
  ASSERT_NE(0u, window);
  EXPECT_TRUE(waitWhileRunning(second, [&] { return x.size(window) == QSize(700, 520); }, 10000))
      << x.size(window).width() << "x" << x.size(window).height();

  // Ended by its process id.
  ASSERT_EQ(::kill(pid_t(second.processId()), SIGTERM), 0);
  EXPECT_TRUE(second.waitForFinished(10000));
}
