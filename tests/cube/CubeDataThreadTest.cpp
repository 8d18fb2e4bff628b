#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>

#include "AsAnotherUser.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "DamagedCubes.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "ThreadHandOff.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  QCoreApplication &application() {
    static int argc = 1;
    static char name[] = "CubeDataThreadTest";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
  }

  //! Serves the test thread's events until the condition holds (or a generous bound passes).
  bool serveUntil(const std::function<bool()> &condition, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
  }

  struct Answer {
    void *requester;
    int cubeId;
    const Brick *brick;
  };

  /**
   * Viewers in the test thread: they ask the data thread by queued calls and
   * note the answers that arrive back in this thread.
   */
  class DataThreadTest : public ::testing::Test {
    protected:
      void SetUp() override {
        application();
        m_path = m_folder.filePath("shared.cub");
        Cube cube;
        cube.setDimensions(8, 6, 2);
        cube.create(m_path);
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) {
            line[i] = 100.0 * line.Band() + 10.0 * line.Line() + (i + 1);
          }
          cube.write(line);
        }
        cube.close();

        m_thread.reset(new CubeDataThread);
        QObject::connect(m_thread.get(), &CubeDataThread::ReadReady, &m_context,
                         [this](void *requester, int cubeId, const Brick *brick) {
                           handOffTo(brick);
                           m_reads.append({requester, cubeId, brick});
                         });
        QObject::connect(m_thread.get(), &CubeDataThread::ReadWriteReady, &m_context,
                         [this](void *requester, int cubeId, Brick *brick) {
                           handOffTo(brick);
                           m_writes.append({requester, cubeId, brick});
                         });
        // Change notices are noted in the data thread itself: Qt keeps the
        // arguments of a short queued call inside its own event, whose
        // hand-over between threads the thread sanitizer cannot see.
        QObject::connect(
            m_thread.get(), &CubeDataThread::BrickChanged, m_thread.get(),
            [this](int cubeId, const Brick *brick) {
              std::lock_guard<std::mutex> lock(m_changesMutex);
              m_changes.append({nullptr, cubeId, brick});
            },
            Qt::DirectConnection);
      }

      QList<Answer> changes() {
        std::lock_guard<std::mutex> lock(m_changesMutex);
        return m_changes;
      }

      void TearDown() override {
        m_thread.reset();
      }

      void request(const char *slot, int cubeId, int ss, int sl, int es, int el, int band,
                   void *caller) {
        QMetaObject::invokeMethod(m_thread.get(), slot, Qt::QueuedConnection, Q_ARG(int, cubeId),
                                  Q_ARG(int, ss), Q_ARG(int, sl), Q_ARG(int, es), Q_ARG(int, el),
                                  Q_ARG(int, band), Q_ARG(void *, caller));
      }

      void done(int cubeId, const Brick *brick) {
        handOffFrom(brick);
        QMetaObject::invokeMethod(m_thread.get(), "DoneWithData", Qt::QueuedConnection,
                                  Q_ARG(int, cubeId), Q_ARG(const Tavi::Brick *, brick));
      }

      /**
       * Waits until the data thread has handled everything asked of it so far.
       * The call holds no state of its own, and the flag it sets is handed
       * over explicitly, because the blocking call returns through Qt.
       */
      void settle() {
        static std::atomic<int> settled(0);
        const int before = settled.load();
        QMetaObject::invokeMethod(m_thread.get(), [] { settled++; }, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        ASSERT_EQ(settled.load(), before + 1);
      }

      Testing::TemporaryFolder m_folder;
      QString m_path;
      QObject m_context;
      std::unique_ptr<CubeDataThread> m_thread;
      QList<Answer> m_reads;
      QList<Answer> m_writes;
      std::mutex m_changesMutex;
      QList<Answer> m_changes;
      int m_firstReader = 0;
      int m_secondReader = 0;
      int m_writer = 0;
  };
}

TEST_F(DataThreadTest, CubeIdsAreNeverReused) {
  EXPECT_EQ(m_thread->AddCube(FileName(m_path)), 1);
  Cube own{FileName(m_path)};
  EXPECT_EQ(m_thread->AddCube(&own), 2);
  EXPECT_EQ(m_thread->FindCubeId(&own), 2);
  EXPECT_EQ(m_thread->GetCube(2), &own);
  m_thread->RemoveCube(1);
  EXPECT_EQ(m_thread->AddCube(FileName(m_path), true), 3);
  EXPECT_TRUE(m_thread->GetCube(3)->isReadWrite());

  expectError([&] { m_thread->RemoveCube(1); }, IException::ProgrammerError,
              "CubeDataThread::RemoveCube failed because cube ID [1] not found");
  expectError([&] { m_thread->GetCube(1); }, IException::ProgrammerError, "Invalid Cube ID [1]");
  expectError([&] { m_thread->FindCubeId(nullptr); }, IException::ProgrammerError,
              "Cube does not exist in this CubeDataThread");
  expectError([&] { m_thread->ReadCube(7, 1, 1, 2, 2, 1, nullptr); }, IException::ProgrammerError,
              "cube ID [7] is not a valid cube ID");
  m_thread->RemoveCube(2);
}

TEST_F(DataThreadTest, ReadersOfTheSameAreaShareOneBrick) {
  const int cube = m_thread->AddCube(FileName(m_path));
  request("ReadCube", cube, 2, 3, 5, 4, 2, &m_firstReader);
  request("ReadCube", cube, 2, 3, 5, 4, 2, &m_secondReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 2; }));
  EXPECT_EQ(m_reads[0].requester, &m_firstReader);
  EXPECT_EQ(m_reads[1].requester, &m_secondReader);
  EXPECT_EQ(m_reads[0].brick, m_reads[1].brick);
  const Brick &brick = *m_reads[0].brick;
  EXPECT_EQ(brick.size(), 8);
  EXPECT_EQ(brick[0], 232.0);
  EXPECT_EQ(brick[7], 245.0);
  EXPECT_EQ(m_thread->BricksInMemory(), 1);

  expectError([&] { m_thread->RemoveCube(cube); }, IException::ProgrammerError,
              "CubeDataThread::RemoveCube failed cube ID [1] has requested Bricks");

  done(cube, m_reads[0].brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 1);
  done(cube, m_reads[1].brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 0);
  m_thread->RemoveCube(cube);
}

TEST_F(DataThreadTest, WriterWaitsForReadersAndWritesBack) {
  const int cube = m_thread->AddCube(FileName(m_path), true);
  request("ReadCube", cube, 1, 1, 4, 2, 1, &m_firstReader);
  // Another part of the same band counts as overlapping.
  request("ReadCube", cube, 5, 5, 8, 6, 1, &m_secondReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 2; }));
  EXPECT_EQ(m_thread->BricksInMemory(), 2);

  request("ReadWriteCube", cube, 1, 1, 4, 2, 1, &m_writer);
  EXPECT_FALSE(serveUntil([&] { return !m_writes.isEmpty(); }, 100));
  done(cube, m_reads[0].brick);
  EXPECT_FALSE(serveUntil([&] { return !m_writes.isEmpty(); }, 100));
  done(cube, m_reads[1].brick);
  ASSERT_TRUE(serveUntil([&] { return m_writes.size() == 1; }));
  EXPECT_EQ(m_writes[0].requester, &m_writer);
  EXPECT_EQ(m_thread->BricksInMemory(), 1);

  Brick *written = const_cast<Brick *>(m_writes[0].brick);
  EXPECT_EQ((*written)[0], 111.0);
  (*written)[0] = -5.0;
  done(cube, written);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 0);

  request("ReadCube", cube, 1, 1, 1, 1, 1, &m_firstReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 3; }));
  EXPECT_EQ((*m_reads[2].brick)[0], -5.0);
  done(cube, m_reads[2].brick);
  settle();
}

TEST_F(DataThreadTest, ChangeListenersHoldTheWrittenBrick) {
  const int cube = m_thread->AddCube(FileName(m_path), true);
  m_thread->AddChangeListener();
  m_thread->AddChangeListener();
  request("ReadWriteCube", cube, 3, 3, 4, 4, 2, &m_writer);
  ASSERT_TRUE(serveUntil([&] { return m_writes.size() == 1; }));
  Brick *brick = const_cast<Brick *>(m_writes[0].brick);
  (*brick)[3] = 7.0;
  done(cube, brick);
  ASSERT_TRUE(serveUntil([&] { return changes().size() == 1; }));
  settle();
  ASSERT_EQ(changes().size(), 1);
  EXPECT_EQ(changes()[0].brick, brick);
  EXPECT_EQ(changes()[0].cubeId, cube);
  EXPECT_EQ(m_thread->BricksInMemory(), 1);

  done(cube, brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 1);
  done(cube, brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 0);
  m_thread->RemoveChangeListener();
  m_thread->RemoveChangeListener();

  // The thread's own cube reaches the file when the thread lets it go.
  m_thread.reset();
  Cube back{FileName(m_path)};
  LineManager line(back);
  line.SetLine(4, 2);
  back.read(line);
  EXPECT_EQ(line[3], 7.0);
}

TEST_F(DataThreadTest, AFailedQueuedRequestLeavesTheThreadServing) {
  const int cube = m_thread->AddCube(FileName(m_path));
  request("ReadCube", 42, 1, 1, 2, 2, 1, &m_firstReader);
  request("ReadCube", cube, 1, 1, 2, 2, 1, &m_secondReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 1; }));
  EXPECT_EQ(m_reads[0].requester, &m_secondReader);
  done(cube, m_reads[0].brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 0);
}

TEST_F(DataThreadTest, AReadPastTheEndOfACutFileAnswersNullsAndTheError) {
  const QString cut = m_folder.filePath("cut.cub");
  ASSERT_TRUE(QFile::copy(m_path, cut));
  Testing::DamagedCubes::cutShort(cut, 16);
  QList<IException> failures;
  QList<void *> failedRequesters;
  QObject::connect(m_thread.get(), &CubeDataThread::ReadFailed, &m_context,
                   [&](void *requester, int, const IException &error) {
                     failedRequesters.append(requester);
                     failures.append(error);
                   });
  const int damaged = m_thread->AddCube(FileName(cut));
  const int sound = m_thread->AddCube(FileName(m_path));
  request("ReadCube", damaged, 1, 1, 8, 6, 2, &m_firstReader);
  request("ReadCube", sound, 1, 1, 8, 6, 1, &m_secondReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 2 && failures.size() == 1; }));
  EXPECT_EQ(failedRequesters, QList<void *>({&m_firstReader}));
  EXPECT_EQ(failures[0].errorType(), IException::IoError);
  ASSERT_EQ(m_reads[0].requester, &m_firstReader);
  for (int i = 0; i < m_reads[0].brick->size(); i++) {
    EXPECT_EQ((*m_reads[0].brick)[i], Null) << i;
  }
  // The thread goes on serving.
  ASSERT_EQ(m_reads[1].requester, &m_secondReader);
  EXPECT_EQ((*m_reads[1].brick)[0], 111.0);
  EXPECT_EQ((*m_reads[1].brick)[47], 168.0);
  // A write request over what cannot be read gets no brick that would write Nulls back.
  request("ReadWriteCube", damaged, 1, 1, 8, 6, 1, &m_writer);
  settle();
  EXPECT_TRUE(m_writes.isEmpty());
  done(damaged, m_reads[0].brick);
  done(sound, m_reads[1].brick);
  // The write request waits inside the thread for the failed read's brick
  // and is refused only once that brick is released, after the settling
  // above may already have returned.
  EXPECT_TRUE(serveUntil([&] { return m_thread->BricksInMemory() == 0; }));
  settle();
  EXPECT_TRUE(m_writes.isEmpty());
}

// An edit in the viewer reopens its cube read-write. Where the file may not
// be written the cube is opened read-only again, and it still serves the
// bands its name chose: a viewport showing its band 1 shows the same pixels.
TEST_F(DataThreadTest, AReopenThatFailsKeepsTheBandsTheCubeServed) {
  const QFileDevice::Permissions readable =
      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const QFileDevice::Permissions folderPermissions = QFile::permissions(m_folder.path());
  ASSERT_TRUE(QFile::setPermissions(m_folder.path(), folderPermissions | readable |
                                                         QFileDevice::ExeGroup |
                                                         QFileDevice::ExeOther));
  ASSERT_TRUE(QFile::setPermissions(m_path, readable));
  const QByteArray answer = Testing::asAnotherUser([&]() {
    Cube cube;
    cube.setVirtualBands(QList<QString>{"2"});
    cube.open(m_path, "r");
    const int id = m_thread->AddCube(&cube);
    QString reopened = "refused";
    try {
      m_thread->ReopenCube(id, "rw");
      reopened = "reopened";
    }
    catch (IException &) {
    }
    Brick pixel(1, 1, 1, 1, 1, 1, cube.pixelType());
    pixel.SetBasePosition(1, 1, 1);
    if (cube.isOpen()) cube.read(pixel);
    m_thread->RemoveCube(id);
    return QString("%1 open=%2 readOnly=%3 bands=%4 physical=%5 value=%6")
        .arg(reopened)
        .arg(cube.isOpen())
        .arg(cube.isOpen() && cube.isReadOnly())
        .arg(cube.isOpen() ? cube.bandCount() : 0)
        .arg(cube.isOpen() ? cube.physicalBand(1) : 0)
        .arg(cube.isOpen() ? pixel[0] : 0.0)
        .toUtf8();
  });
  QFile::setPermissions(m_path, readable | QFileDevice::WriteOwner);
  QFile::setPermissions(m_folder.path(), folderPermissions);
  EXPECT_EQ(answer.toStdString(), "refused open=1 readOnly=1 bands=1 physical=2 value=211");

  // An open that fails only once the cube is closed (here on an access it does not know)
  // opens it again with the same bands.
  Cube cube;
  cube.setVirtualBands(QList<QString>{"2"});
  cube.open(m_path, "r");
  const int id = m_thread->AddCube(&cube);
  EXPECT_THROW(m_thread->ReopenCube(id, "write"), IException);
  ASSERT_TRUE(cube.isOpen());
  EXPECT_EQ(cube.bandCount(), 1);
  EXPECT_EQ(cube.physicalBand(1), 2);
  m_thread->RemoveCube(id);
}

// A cube whose file was moved or removed while it is shown cannot be opened
// again at all: the reopen is refused while the cube still reads it.
TEST_F(DataThreadTest, AReopenOfAFileThatIsGoneLeavesTheCubeOpen) {
  Cube cube;
  cube.open(m_path, "r");
  const int id = m_thread->AddCube(&cube);
  ASSERT_TRUE(QFile::rename(m_path, m_path + ".moved"));
  EXPECT_THROW(m_thread->ReopenCube(id, "rw"), IException);
  ASSERT_TRUE(cube.isOpen());
  EXPECT_TRUE(cube.isReadOnly());
  Brick pixel(1, 1, 1, 1, 1, 1, cube.pixelType());
  pixel.SetBasePosition(8, 6, 2);
  cube.read(pixel);
  EXPECT_EQ(pixel[0], 268.0);
  m_thread->RemoveCube(id);
}

// A writer's brick whose write-back the cube refuses (a cube opened
// read-only, a full disk) is let go: it stayed locked for writing, so every
// later request over that band waited inside the thread for ever.
TEST_F(DataThreadTest, AWriteBackTheCubeRefusesLetsTheBrickGo) {
  Cube readOnly(FileName(m_path), "r");
  const int cube = m_thread->AddCube(&readOnly);
  request("ReadWriteCube", cube, 1, 1, 4, 2, 1, &m_writer);
  ASSERT_TRUE(serveUntil([&] { return m_writes.size() == 1; }));
  Brick *edited = const_cast<Brick *>(m_writes[0].brick);
  (*edited)[0] = 5.0;
  done(cube, edited);

  request("ReadCube", cube, 1, 1, 4, 2, 1, &m_firstReader);
  ASSERT_TRUE(serveUntil([&] { return m_reads.size() == 1; }));
  // The file's value: the edit the cube refused is not shown as if it were there.
  EXPECT_EQ((*m_reads[0].brick)[0], 111.0);
  done(cube, m_reads[0].brick);
  settle();
  EXPECT_EQ(m_thread->BricksInMemory(), 0);
  m_thread->RemoveCube(cube);
}
