#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QStringList>
#include <QtGlobal>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "FileName.h"
#include "GuiTestApplication.h"
#include "QtPrinting.h"
#include "LineManager.h"
#include "ThreadHandOff.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

// These cases run the viewport on the real cube data thread, which reads in
// a thread of its own and answers by queued calls; each waits, serving the
// test thread's events, until what it waits for has happened.

namespace {
  bool serveUntil(const std::function<bool()> &condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
  }

  bool loaded(CubeViewport *viewport) {
    for (ViewportBuffer *buffer : {viewport->grayBuffer(), viewport->redBuffer(),
                                   viewport->greenBuffer(), viewport->blueBuffer()}) {
      if (buffer && buffer->working()) {
        return false;
      }
    }
    return true;
  }

  const CubeValues pattern = [](int sample, int line, int) {
    return double((sample * 3 + line * 7) % 256);
  };

  /**
   * A viewer that asks the data thread itself, as an edit tool does: its
   * answers arrive on the test thread and are taken over from the data
   * thread there.
   */
  class Requester : public QObject {
    public:
      explicit Requester(CubeDataThread *thread) : m_thread(thread) {
        connect(thread, &CubeDataThread::ReadWriteReady, this,
                [this](void *requester, int, Brick *brick) {
                  if (requester == this) {
                    handOffTo(brick);
                    written = brick;
                  }
                });
      }

      void askToWrite(int cubeId, int sample, int line, int endSample, int endLine, int band) {
        written = nullptr;
        QMetaObject::invokeMethod(m_thread, "ReadWriteCube", Qt::QueuedConnection,
                                  Q_ARG(int, cubeId), Q_ARG(int, sample), Q_ARG(int, line),
                                  Q_ARG(int, endSample), Q_ARG(int, endLine), Q_ARG(int, band),
                                  Q_ARG(void *, this));
      }

      void done(int cubeId, const Brick *brick) {
        handOffFrom(brick);
        QMetaObject::invokeMethod(m_thread, "DoneWithData", Qt::QueuedConnection,
                                  Q_ARG(int, cubeId), Q_ARG(const Tavi::Brick *, brick));
      }

      Brick *written = nullptr;

    private:
      CubeDataThread *m_thread;
  };
}

namespace {
  /**
   * Collects, while it lives, Qt's messages about read-write locks (such
   * as the one of a lock destroyed while held), and passes every other
   * message on.
   */
  class LockMessages {
    public:
      LockMessages() {
        std::lock_guard<std::mutex> locker(s_mutex);
        s_collected = &m_messages;
        s_previous = qInstallMessageHandler(collect);
      }

      ~LockMessages() {
        std::lock_guard<std::mutex> locker(s_mutex);
        qInstallMessageHandler(s_previous);
        s_collected = nullptr;
      }

      QStringList messages() const {
        std::lock_guard<std::mutex> locker(s_mutex);
        return m_messages;
      }

    private:
      static void collect(QtMsgType type, const QMessageLogContext &context,
                          const QString &text) {
        std::lock_guard<std::mutex> locker(s_mutex);
        if (s_collected && text.contains("QReadWriteLock")) {
          s_collected->append(text);
        }
        else if (s_previous) {
          s_previous(type, context, text);
        }
      }

      QStringList m_messages;
      static std::mutex s_mutex;
      static QStringList *s_collected;
      static QtMessageHandler s_previous;
  };

  std::mutex LockMessages::s_mutex;
  QStringList *LockMessages::s_collected = nullptr;
  QtMessageHandler LockMessages::s_previous = nullptr;
}

TEST(CubeViewportOnTheDataThread, ACubeOpensFillsScrollsAndZoomsPixelForPixel) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("real.cub"), 120, 90, 1, Real, pattern);
  // Without a data thread the viewport runs one of its own.
  ViewerHost host(path, 50, 40);
  QSignalSpy progress(host.viewport, &CubeViewport::progressChanged);
  host.show();
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  expectPlainGray(host.viewport, readBand(path, host.viewport->grayBand()));
  // 100 as the last line came in, and again at the timer's poll; never before.
  ASSERT_GE(progress.size(), 2);
  EXPECT_EQ(progress.last()[0].toInt(), 100);
  host.viewport->onProgressTimer();
  EXPECT_EQ(progress.last()[0].toInt(), 100);
  EXPECT_EQ(progress.first()[0].toInt(), 0);
  int first100 = 0;
  while (progress[first100][0].toInt() < 100) first100++;
  for (int i = first100; i < progress.size(); i++) {
    EXPECT_EQ(progress[i][0].toInt(), 100);
  }

  host.viewport->setScale(3.0, 60.0, 45.0);
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  expectPlainGray(host.viewport, readBand(path, host.viewport->grayBand()));
  host.viewport->scrollBy(17, -11);
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  expectPlainGray(host.viewport, readBand(path, host.viewport->grayBand()));
  host.setDrawingArea(64, 33);
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  expectPlainGray(host.viewport, readBand(path, host.viewport->grayBand()));
  host.viewport->setScale(0.5);
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  expectPlainGray(host.viewport, readBand(path, host.viewport->grayBand()));
}

TEST(CubeViewportOnTheDataThread, AnEditThroughTheDataThreadShowsInTheViewport) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("edit.cub"), 60, 40, 1, Real, pattern);
  CubeDataThread thread;
  ViewerHost host(path, 40, 30, &thread, "rw");
  host.show();
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  host.viewport->setScale(2.0, 30.0, 20.0);
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));

  const int cubeId = thread.FindCubeId(&host.cube);
  Requester editor(&thread);
  editor.askToWrite(cubeId, 28, 19, 30, 20, 1);
  ASSERT_TRUE(serveUntil([&] { return editor.written != nullptr; }));
  Brick *brick = editor.written;
  for (int i = 0; i < brick->size(); i++) {
    (*brick)[i] = 250.0;
  }
  editor.done(cubeId, brick);
  // The viewport hears of the change, copies it and gives the brick back.
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));
  int x = 0, y = 0;
  host.viewport->cubeToViewport(29.0, 20.0, x, y);
  EXPECT_EQ(host.viewport->pixmap().toImage().pixel(x, y), qRgb(250, 250, 250));
  // The cube as the data thread wrote it, under the cube's own lock.
  expectPlainGray(host.viewport, readBand(host.cube, 1));
  EXPECT_FALSE(host.viewport->grayBuffer()->working());
}

TEST(CubeViewportOnTheDataThread, AReplyThatFailsStillReleasesItsBrickSoWritesGoOn) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("fail.cub"), 60, 40, 1, Real, pattern);
  CubeDataThread thread;
  ViewerHost host(path, 40, 30, &thread, "rw");
  host.show();
  ASSERT_TRUE(serveUntil([&] { return loaded(host.viewport); }));
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));
  const int cubeId = thread.FindCubeId(&host.cube);

  // A line the buffer never asked for: its reply fails in the buffer.
  EventErrorCatcher errors;
  QMetaObject::invokeMethod(&thread, "ReadCube", Qt::QueuedConnection, Q_ARG(int, cubeId),
                            Q_ARG(int, 1), Q_ARG(int, 5), Q_ARG(int, 60), Q_ARG(int, 5),
                            Q_ARG(int, 1), Q_ARG(void *, host.viewport->grayBuffer()));
  ASSERT_TRUE(serveUntil([&] { return !errors.errors().isEmpty(); }));
  EXPECT_EQ(errors.errors(), QStringList{"**PROGRAMMER ERROR** no actions."});
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));

  // No read lock is left behind: a write of that line is served.
  Requester editor(&thread);
  editor.askToWrite(cubeId, 1, 5, 60, 5, 1);
  ASSERT_TRUE(serveUntil([&] { return editor.written != nullptr; }));
  editor.done(cubeId, editor.written);
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));
}

TEST(CubeViewportOnTheDataThread, ViewportsSharingTheThreadEachLoadTheirOwnCube) {
  TemporaryFolder folder;
  const QString first = writeCube(folder.filePath("first.cub"), 50, 30, 1, Real, pattern);
  const QString second = writeCube(folder.filePath("second.cub"), 30, 50, 2, Real,
                                   [](int sample, int line, int band) {
                                     return double((sample + line * band) % 256);
                                   });
  CubeDataThread thread;
  ViewerHost one(first, 40, 30, &thread);
  ViewerHost two(second, 40, 30, &thread);
  one.show();
  two.show();
  two.viewport->viewGray(2);
  ASSERT_TRUE(serveUntil([&] { return loaded(one.viewport) && loaded(two.viewport); }));
  expectPlainGray(one.viewport, readBand(first, one.viewport->grayBand()));
  expectPlainGray(two.viewport, readBand(second, two.viewport->grayBand()));
  // Closing one while the other loads leaves the other's lines alone.
  two.viewport->setScale(4.0);
  one.window.reset();
  ASSERT_TRUE(serveUntil([&] { return loaded(two.viewport); }));
  expectPlainGray(two.viewport, readBand(second, two.viewport->grayBand()));
  ASSERT_TRUE(serveUntil([&] { return thread.BricksInMemory() == 0; }));
}

// A viewport closed while it loads leaves its data thread with bricks it
// never said it was done with, their read locks held; the thread lets them
// go before it destroys them.
TEST(CubeViewportOnTheDataThread, ClosingWhileLoadingDestroysNoHeldLock) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("close.cub"), 200, 150, 1, Real, pattern);
  LockMessages lockMessages;
  {
    std::unique_ptr<CubeDataThread> thread(new CubeDataThread);
    ViewerHost host(path, 120, 90, thread.get());
    host.show();
    // Serving no event here, the answers wait with their bricks held.
    QElapsedTimer timer;
    timer.start();
    while (thread->BricksInMemory() == 0 && timer.elapsed() < 20000) {
      std::this_thread::yield();
    }
    ASSERT_GT(thread->BricksInMemory(), 0);
    host.window.reset();
    thread.reset();
  }
  EXPECT_EQ(QStringList(), lockMessages.messages());
}
