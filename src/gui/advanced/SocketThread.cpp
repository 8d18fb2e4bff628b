#include "SocketThread.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>

#include "Application.h"

namespace Tavi {
  namespace {
    const char Separator = 27;

    void report(const std::string &message) {
      std::cerr << message << std::endl;
    }

    //! The address of the path, which must fit with its terminating NUL.
    bool socketAddress(const QByteArray &path, sockaddr_un &address) {
      std::memset(&address, 0, sizeof(address));
      address.sun_family = AF_UNIX;
      if (static_cast<size_t>(path.size()) + 1 > sizeof(address.sun_path)) return false;
      std::memcpy(address.sun_path, path.constData(), path.size() + 1);
      return true;
    }

    //! Accept failures after which the next pass may well succeed.
    bool passing(int error) {
      return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
             error == EMFILE;
    }
  }


  SocketThread::SocketThread(QObject *parent) : QThread(parent), m_done(false) {
  }


  SocketThread::~SocketThread() = default;


  QString SocketThread::socketPath() {
    return "/tmp/tavi_cubescope_" + Application::UserName();
  }


  void SocketThread::stop() {
    m_done = true;
  }


  void SocketThread::run() {
    const QByteArray path = QFile::encodeName(socketPath());
    const std::string shown = path.toStdString();
    sockaddr_un address;
    if (!socketAddress(path, address)) {
      // Nothing is bound, so nothing at the path is ours to remove.
      report("Unable to bind to socket [" + shown + "]");
      return;
    }

    // A socket that cannot be made touches nothing at the path.
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) {
      report("Unable to create socket");
      return;
    }
    fcntl(server, F_SETFL, fcntl(server, F_GETFL) | O_NONBLOCK);

    if (bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
      report("Unable to bind to socket [" + shown + "]");
      removeIfStale(path);
      close(server);
      return;
    }
    // The owner alone may connect; set on the file itself, since the umask is
    // shared with every other thread of the process.
    chmod(path.constData(), S_IRUSR | S_IWUSR);

    if (listen(server, 5) < 0) {
      report("Unable to listen to socket [" + shown + "]");
      unlink(path.constData());
      close(server);
      return;
    }

    acceptLoop(server, path);
    close(server);
  }


  void SocketThread::acceptLoop(int server, const QByteArray &path) {
    for (;;) {
      const int connection = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        serve(connection);
        close(connection);
      }
      else if (passing(errno)) {
        msleep(100);
      }
      else {
        report("Unable to read from socket [" + path.toStdString() + "]");
        unlink(path.constData());
        return;
      }
      if (m_done) return;
    }
  }


  void SocketThread::serve(int connection) {
    // Only this user's own processes may hand the viewer files.
    ucred peer;
    socklen_t length = sizeof(peer);
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != geteuid()) {
      return;
    }
    bool failed = false;
    const QByteArray message = readMessage(connection, failed);
    if (failed) {
      // One peer's broken connection does not end the listener.
      report("Unable to read from socket [" + QFile::encodeName(socketPath()).toStdString() + "]");
      return;
    }
    emitTokens(message);
  }


  QByteArray SocketThread::readMessage(int connection, bool &failed) {
    fcntl(connection, F_SETFL, fcntl(connection, F_GETFL) | O_NONBLOCK);
    QByteArray message(MaximumMessageBytes, '\0');
    int used = 0;
    QElapsedTimer clock;
    clock.start();
    // Until the end of the stream, the limit or the time allowed: a client
    // that says nothing cannot hold the listener.
    while (used < MaximumMessageBytes) {
      const int remaining = ReadTimeoutMilliseconds - static_cast<int>(clock.elapsed());
      if (remaining <= 0) break;
      pollfd ready = {connection, POLLIN, 0};
      const int polled = poll(&ready, 1, remaining);
      if (polled < 0 && errno == EINTR) continue;
      if (polled < 0) {
        failed = true;
        break;
      }
      if (polled == 0) break;
      const ssize_t got = read(connection, message.data() + used, MaximumMessageBytes - used);
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (got < 0) {
        failed = true;
        break;
      }
      if (got == 0) break;
      used += static_cast<int>(got);
    }
    message.resize(used);
    return message;
  }


  void SocketThread::emitTokens(const QByteArray &message) {
    int start = 0;
    while (start < message.size()) {
      const int separator = message.indexOf(Separator, start);
      const int end = separator < 0 ? message.size() : separator;
      QByteArray token = message.mid(start, end - start);
      start = end + 1;
      if (token == "raise") {
        emit focusApp();
        continue;
      }
      const int nul = token.indexOf('\0');
      if (nul >= 0) token.truncate(nul);
      emit newImage(QFile::decodeName(token));
    }
  }


  bool SocketThread::removeIfStale(const QByteArray &path) {
    // Only a socket of this user that nothing listens on is taken away: a
    // live viewer, another user's file and anything else stay.
    struct stat status;
    if (lstat(path.constData(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != geteuid()) {
      return false;
    }
    sockaddr_un address;
    if (!socketAddress(path, address)) return false;
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return false;
    const int connected = ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    const int error = errno;
    close(probe);
    if (connected == 0 || error != ECONNREFUSED) return false;
    return unlink(path.constData()) == 0;
  }
}
