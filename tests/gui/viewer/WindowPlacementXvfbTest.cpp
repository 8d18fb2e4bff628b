#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QMargins>
#include <QWindow>

#include "AutoRegPlugins.h"
#include "CubeViewerProgram.h"
#include "EndProcess.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MainWindow.h"
#include "PteditProgram.h"
#include "TableMainWindow.h"
#include "ViewportMainWindow.h"

using namespace Tavi;
using namespace Tavi::Testing;

// A window's frame is the window manager's: these cases run on the display
// that scripts/with-xvfb gives the tests labelled xvfb, with a window manager
// of their own.
static const bool onX = useXDisplay();

namespace {
  /**
   * A window manager on the test's display while the object lives, ended by
   * its process when it goes. It frames the windows with a title bar, as a
   * desktop does; ready once a window it maps has a frame.
   */
  class WindowManager {
    public:
      WindowManager() : m_program(QStandardPaths::findExecutable("openbox")) {
        if (m_program.isEmpty()) return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_program, {"--sm-disable"});
        m_process.waitForStarted();
      }

      ~WindowManager() {
        endProcess(m_process);
      }

      bool installed() const {
        return !m_program.isEmpty();
      }

      //! Whether it frames the windows it maps: it has started when a probe gets a frame.
      bool framing() {
        // A probe mapped while the manager was still starting may stay unframed: each
        // try maps a new one.
        for (int tries = 0; tries < 20 && m_process.state() == QProcess::Running; tries++) {
          QWidget probe;
          probe.resize(80, 60);
          probe.show();
          if (QTest::qWaitFor([&] { return !probe.windowHandle()->frameMargins().isNull(); },
                              500)) {
            return true;
          }
        }
        return false;
      }

      //! Whether the shown window's widget knows its frame, which the manager gave it.
      static bool framed(QWidget *window) {
        const QMargins frame = window->windowHandle()->frameMargins();
        return !frame.isNull() && window->frameGeometry() == window->geometry().marginsAdded(frame);
      }

    private:
      QString m_program;
      QProcess m_process;
  };

  class WindowPlacement : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        installAutoRegPlugins();
      }

      void SetUp() override {
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        manager.reset(new WindowManager);
        if (!manager->installed()) {
          GTEST_SKIP() << "no window manager: scripts/install-deps --tests installs openbox";
        }
        ASSERT_TRUE(manager->framing());
      }

      void TearDown() override {
        manager.reset();
        QCoreApplication::setApplicationName(name);
      }

      QString name = QCoreApplication::applicationName();
      std::unique_ptr<WindowManager> manager;
  };
}


// The settings-aware main window restored its geometry and then moved to the
// position it had kept, which includes the frame: a window whose native
// window existed before it was shown took that as the place of its inside,
// so ptedit's window opened a title bar higher at every start. A window opens
// where it was closed, frame and all.
TEST_F(WindowPlacement, AWindowOpensWhereItWasClosed) {
  struct Case {
    const char *name;
    std::function<MainWindow *()> make;
  };
  const Case cases[] = {
      {"ptedit", [] { return PteditProgram::createWindow({}); }},
      {"cubescope", [] { return CubeViewerProgram::createWindow({}); }},
      {"a table window",
       [] {
         QCoreApplication::setApplicationName("placement");
         return new TableMainWindow("Placement Table");
       }},
  };
  const QPoint spot(137, 211);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MainWindow> first(c.make());
    first->show();
    // Mapped once the manager has placed and framed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowManager::framed(first.get()); }, 10000));
    // Moved as the window manager moves it: the inside goes, the frame with it.
    const QMargins frame = first->windowHandle()->frameMargins();
    first->setGeometry(QRect(spot + QPoint(frame.left(), frame.top()), first->size()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return WindowManager::framed(first.get()) && first->pos() == spot; }, 10000))
        << first->pos().x() << ", " << first->pos().y();
    const QRect closed = first->frameGeometry();
    ASSERT_TRUE(first->close());
    first.reset();

    std::unique_ptr<MainWindow> again(c.make());
    again->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return WindowManager::framed(again.get()) && again->frameGeometry() == closed; },
        3000))
        << "closed at " << closed.x() << ", " << closed.y() << ", opened at "
        << again->frameGeometry().x() << ", " << again->frameGeometry().y();
    GuiScreenshot::save(again.get(), "placement-" + QString(c.name).replace(' ', '-'));
    again->close();
  }
}
