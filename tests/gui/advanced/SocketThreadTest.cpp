#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include "SocketThread.h"

using namespace Tavi;

namespace {
  //! A plain client of the socket, as another process of the viewer would be.
  class Client {
    public:
      explicit Client(const QByteArray &path) : m_socket(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address;
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), path.size() + 1);
        m_connected =
            connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
      }

      ~Client() {
        close(m_socket);
      }

      bool connected() const {
        return m_connected;
      }

      //! Writes the bytes, as far as the listener takes them; the count written.
      size_t write(const QByteArray &bytes) {
        size_t done = 0;
        while (done < static_cast<size_t>(bytes.size())) {
          const ssize_t sent = send(m_socket, bytes.constData() + done, bytes.size() - done,
                                    MSG_NOSIGNAL);
          if (sent <= 0) break;
          done += sent;
        }
        return done;
      }

      //! Whether the listener has closed its end: reads see the end of the stream.
      bool closedByPeer() {
        char byte;
        return recv(m_socket, &byte, 1, MSG_DONTWAIT) == 0;
      }

    private:
      int m_socket;
      bool m_connected;
  };

  /**
   * Every case runs under a user name of its own ("tavitest-<pid>-<n>"), so
   * that its socket path is its own, and removes the path afterwards. The
   * listener's signals are recorded on the test's thread, where they arrive
   * queued.
   */
  class SocketThreadTest : public ::testing::Test {
    protected:
      void SetUp() override {
        static int cases = 0;
        oldUser = qgetenv("USER");
        user = QString("tavitest-%1-%2").arg(getpid()).arg(++cases);
        qputenv("USER", user.toLocal8Bit());
        path = QFile::encodeName(SocketThread::socketPath());
        unlink(path.constData());
      }

      void TearDown() override {
        for (std::unique_ptr<SocketThread> &listener : listeners) {
          listener->stop();
          EXPECT_TRUE(listener->wait(5000));
        }
        listeners.clear();
        unlink(path.constData());
        qputenv("USER", oldUser);
      }

      //! A listener whose signals are recorded, started and, when asked, waited for.
      SocketThread *start(bool waitForSocket = true) {
        listeners.emplace_back(new SocketThread);
        SocketThread *listener = listeners.back().get();
        QObject::connect(listener, &SocketThread::newImage, &receiver, [this](QString image) {
          onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
          events << "image:" + image;
        });
        QObject::connect(listener, &SocketThread::focusApp, &receiver, [this] {
          onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
          events << "raise";
        });
        listener->start();
        if (waitForSocket) {
          EXPECT_TRUE(QTest::qWaitFor([this] { return Client(path).connected(); }, 5000));
        }
        return listener;
      }

      //! Sends the message on a connection of its own and closes it.
      void send(const QByteArray &message) {
        Client client(path);
        ASSERT_TRUE(client.connected());
        client.write(message);
      }

      //! The events after the last ones handed out, up to a marker sent after them.
      QStringList eventsUpToMarker() {
        static int markers = 0;
        const QString marker = QString("marker-%1").arg(++markers);
        send(marker.toLatin1());
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.contains("image:" + marker); }, 5000));
        QStringList taken = events.mid(0, events.indexOf("image:" + marker));
        events.clear();
        return taken;
      }

      bool isSocket() const {
        struct stat status;
        return lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
      }

      //! A socket file at the path that nothing listens on.
      void leaveStaleSocket() {
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address;
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), path.size() + 1);
        ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        close(stale);
        ASSERT_TRUE(isSocket());
      }

      //! Runs a listener that fails to set up, returning what it wrote to standard error.
      std::string failingStart() {
        testing::internal::CaptureStderr();
        SocketThread *listener = start(false);
        EXPECT_TRUE(listener->wait(5000));
        return testing::internal::GetCapturedStderr();
      }

      QByteArray oldUser;
      QString user;
      QByteArray path;
      QObject receiver;
      std::vector<std::unique_ptr<SocketThread>> listeners;
      QStringList events;
      bool onGuiThread = true;
  };
}


TEST_F(SocketThreadTest, TheSocketIsTheUsersOwnAndOnlyTheOwnerMayUseIt) {
  EXPECT_EQ(SocketThread::socketPath(), "/tmp/tavi_cubescope_" + user);
  // However permissive the process's umask, the file allows its owner only.
  const mode_t old = umask(0);
  start();
  umask(old);
  struct stat status;
  ASSERT_EQ(lstat(path.constData(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_uid, geteuid());

  // Without USER, as in many shells, the account still names the socket: two users are
  // never handed one socket name.
  qunsetenv("USER");
  const passwd *account = getpwuid(geteuid());
  ASSERT_TRUE(account);
  EXPECT_EQ(SocketThread::socketPath(),
            "/tmp/tavi_cubescope_" + QString::fromLocal8Bit(account->pw_name));
}


TEST_F(SocketThreadTest, TokensBecomeSignalsInTheirOrder) {
  start();
  // A name as the file system spells it, in the local 8-bit encoding.
  const QString accented = QString::fromUtf8("caf\xc3\xa9 \xc3\xa9t\xc3\xa9.cub");
  const QByteArray nonAscii = QFile::encodeName(accented);
  struct Case {
    QByteArray message;
    QStringList events;
  } cases[] = {
      {"raise", {"raise"}},
      {"a.cub\x1braise\x1b" "b.cub", {"image:a.cub", "raise", "image:b.cub"}},
      {"a.cub\x1b", {"image:a.cub"}},
      {"a.cub\x1b\x1b" "b.cub", {"image:a.cub", "image:", "image:b.cub"}},
      {"\x1b" "a.cub", {"image:", "image:a.cub"}},
      {"\x1b", {"image:"}},
      {"", {}},
      {"Raise\x1braise \x1b raise", {"image:Raise", "image:raise ", "image: raise"}},
      {QByteArray("na\0me.cub\x1braise", 15), {"image:na", "raise"}},
      {QByteArray("raise\0x", 7), {"image:raise"}},
      {"$HOME/../a b.cub+1,2,3", {"image:$HOME/../a b.cub+1,2,3"}},
      {nonAscii, {"image:" + accented}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    send(c.message);
    EXPECT_EQ(eventsUpToMarker(), c.events);
  }
  EXPECT_TRUE(onGuiThread);
}


TEST_F(SocketThreadTest, AMessageIsCutAfterOneMebibyteAndTheRestIsNeverRead) {
  start();
  {
    Client client(path);
    ASSERT_TRUE(client.connected());
    const size_t written = client.write(QByteArray(2 * 1024 * 1024, 'a'));
    EXPECT_LT(written, 2u * 1024 * 1024);
  }
  const QStringList taken = eventsUpToMarker();
  ASSERT_EQ(taken.size(), 1);
  EXPECT_EQ(taken[0], "image:" + QString(SocketThread::MaximumMessageBytes, 'a'));
}


TEST_F(SocketThreadTest, ClientsThatSendNothingAreDroppedAndTheLoopGoesOn) {
  start();
  // Connected and closed at once: no token.
  { Client client(path); }
  EXPECT_EQ(eventsUpToMarker(), QStringList());

  // Connected and silent: dropped after the time allowed, then the next is served.
  Client silent(path);
  ASSERT_TRUE(silent.connected());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(eventsUpToMarker(), QStringList());
  EXPECT_GE(clock.elapsed(), SocketThread::ReadTimeoutMilliseconds - 100);
  EXPECT_TRUE(silent.closedByPeer());

  // A name sent, then the connection kept open: the name still counts.
  Client lingering(path);
  lingering.write("late.cub");
  EXPECT_EQ(eventsUpToMarker(), QStringList({"image:late.cub"}));
}


TEST_F(SocketThreadTest, WithoutAFileDescriptorToSpareTheListenerWaitsAndGoesOn) {
  start();
  Client client(path);
  ASSERT_TRUE(client.connected());
  // No descriptor is left for the accepted connection: the pass fails with
  // EMFILE, and the listener tries again rather than ending.
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  int highest = 0;
  for (int fd = 0; fd < 4096; fd++) {
    if (fcntl(fd, F_GETFD) != -1) highest = fd;
  }
  rlimit tight = old;
  tight.rlim_cur = highest + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  client.write("waited.cub");
  const bool early = QTest::qWaitFor([this] { return !events.isEmpty(); }, 400);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_FALSE(early);
  EXPECT_TRUE(QTest::qWaitFor([this] { return events.contains("image:waited.cub"); }, 5000));
  EXPECT_TRUE(isSocket());
}


TEST_F(SocketThreadTest, AStopEndsTheLoopWithinOnePassAndKeepsTheSocketFile) {
  SocketThread *listener = start();
  QElapsedTimer clock;
  clock.start();
  listener->stop();
  EXPECT_TRUE(listener->wait(2000));
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(isSocket());

  // A stop asked before the loop begins is not lost.
  unlink(path.constData());
  SocketThread early;
  early.stop();
  early.start();
  EXPECT_TRUE(early.wait(2000));
}


TEST_F(SocketThreadTest, AStaleSocketFileIsRemovedAndTheNextStartListens) {
  leaveStaleSocket();
  EXPECT_EQ(failingStart(), "Unable to bind to socket [" + path.toStdString() + "]\n");
  EXPECT_FALSE(QFile::exists(path));
  start();
  send("after.cub");
  EXPECT_TRUE(QTest::qWaitFor([this] { return events.contains("image:after.cub"); }, 5000));
}


TEST_F(SocketThreadTest, ALiveListenerAnotherUsersFileAndOtherFilesAreLeftAlone) {
  // A running viewer keeps its socket and goes on receiving.
  start();
  EXPECT_EQ(failingStart(), "Unable to bind to socket [" + path.toStdString() + "]\n");
  ASSERT_TRUE(isSocket());
  send("still.cub");
  EXPECT_TRUE(QTest::qWaitFor([this] { return events.contains("image:still.cub"); }, 5000));
  listeners.front()->stop();
  ASSERT_TRUE(listeners.front()->wait(5000));
  unlink(path.constData());

  // A plain file stays as it was.
  {
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a socket");
  }
  EXPECT_EQ(failingStart(), "Unable to bind to socket [" + path.toStdString() + "]\n");
  QFile plain(path);
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(plain.readAll(), "not a socket");
  unlink(path.constData());

  // A stale socket of another user stays too (only root can make one here).
  if (geteuid() != 0) return;
  leaveStaleSocket();
  ASSERT_EQ(chown(path.constData(), 65534, 65534), 0);
  EXPECT_EQ(failingStart(), "Unable to bind to socket [" + path.toStdString() + "]\n");
  EXPECT_TRUE(isSocket());
}


TEST_F(SocketThreadTest, AConnectionOfAnotherUserIsClosedUnread) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's client needs root to be made";
  start();
  // The socket file allows its owner only; the other user's client reaches
  // it as root would have opened the way, and is still refused by its uid.
  chmod(path.constData(), 0666);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    Client intruder(path);
    if (!intruder.connected()) _exit(3);
    intruder.write("intruder.cub\x1braise");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(eventsUpToMarker(), QStringList());
}


TEST_F(SocketThreadTest, APathTooLongForTheAddressTouchesNothing) {
  qputenv("USER", QByteArray(100, 'u'));
  path = QFile::encodeName(SocketThread::socketPath());
  EXPECT_EQ(failingStart(), "Unable to bind to socket [" + path.toStdString() + "]\n");
  EXPECT_FALSE(QFile::exists(path));
}
