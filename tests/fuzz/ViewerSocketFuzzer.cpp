// Whatever another process of the user may write into the viewer's local
// socket, sent to a running SocketThread as one connection: the input's
// first byte chooses the size of the pieces the bytes are sent in (1 to
// 32768 bytes, in at most 256 pieces), the rest is the message. The listener must hand on, in
// order, exactly the tokens the socket format gives for the message ("raise"
// as focusApp, any other token as a file name cut at a NUL byte), and keep
// listening. Each connection is made while the previous one is handled, so
// that the listener never waits for the next.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include "FuzzEnvironment.h"
#include "SocketThread.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  //! A token as the listener hands it on: a file name, or the raise request (null).
  using Token = QString;

  /**
   * The tokens the listener emitted, in order, taken on its own thread.
   * Guarded by m_mutex; the fuzzing thread waits on m_arrived.
   */
  class Recorder : public QObject {
    public:
      void image(const QString &name) { add(name.isNull() ? QString("") : name); }
      void raise() { add(QString()); }

      //! Waits until count tokens have come, at most five seconds; the tokens taken.
      std::deque<Token> take(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_tokens.size() >= count; });
        std::deque<Token> taken;
        while (!m_tokens.empty() && taken.size() < count) {
          taken.push_back(m_tokens.front());
          m_tokens.pop_front();
        }
        return taken;
      }

      //! Tokens that came beyond those asked for.
      size_t extra() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tokens.size();
      }

    private:
      void add(const Token &token) {
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          m_tokens.push_back(token);
        }
        m_arrived.notify_all();
      }

      std::mutex m_mutex;
      std::condition_variable m_arrived;
      std::deque<Token> m_tokens;
  };

  Recorder *recorder = nullptr;
  SocketThread *listener = nullptr;
  QByteArray socketPath;
  int pending = -1;

  int connectToViewer() {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size() + 1);
    if (client < 0 ||
        connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
      FuzzEnvironment::fail("the viewer's socket takes no connection", std::strerror(errno));
    }
    return client;
  }

  //! Sends the bytes in pieces; false when the listener closed before the first byte.
  bool send(int client, const QByteArray &message, int piece) {
    int done = 0;
    while (done < message.size()) {
      const ssize_t sent = ::send(client, message.constData() + done,
                                  std::min(piece, message.size() - done), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return done > 0;
      done += int(sent);
    }
    return true;
  }

  //! The tokens of a message as the socket format gives them.
  std::deque<Token> tokensOf(const QByteArray &message) {
    std::deque<Token> tokens;
    const QList<QByteArray> parts = message.split(char(27));
    for (int i = 0; i < parts.size(); i++) {
      // A separator at the very end adds no token, and an empty message has none.
      if (i == parts.size() - 1 && parts[i].isEmpty()) break;
      QByteArray token = parts[i];
      if (token == "raise") {
        tokens.push_back(QString());
        continue;
      }
      const int nul = token.indexOf('\0');
      if (nul >= 0) token.truncate(nul);
      tokens.push_back(QFile::decodeName(token).isNull() ? QString("") : QFile::decodeName(token));
    }
    return tokens;
  }

  QString shown(const Token &token) {
    return token.isNull() ? "(raise)" : "[" + token.left(80) + "]";
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  // A user name of its own gives each worker a socket path of its own.
  qputenv("USER", "tavifuzz-" + QByteArray::number(getpid()));
  socketPath = QFile::encodeName(SocketThread::socketPath());
  ::unlink(socketPath.constData());
  recorder = new Recorder;
  listener = new SocketThread;
  QObject::connect(listener, &SocketThread::newImage, recorder,
                   [](QString name) { recorder->image(name); }, Qt::DirectConnection);
  QObject::connect(listener, &SocketThread::focusApp, recorder, [] { recorder->raise(); },
                   Qt::DirectConnection);
  listener->start();
  for (int tries = 0; !QFile::exists(QFile::decodeName(socketPath)); tries++) {
    if (tries > 500) FuzzEnvironment::fail("the viewer's socket never appeared", "");
    usleep(10000);
  }
  std::atexit([] { ::unlink(socketPath.constData()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  QByteArray message(reinterpret_cast<const char *>(data + 1), int(size - 1));
  if (message.size() > SocketThread::MaximumMessageBytes) {
    message.truncate(SocketThread::MaximumMessageBytes);
  }
  // At most 256 pieces: more would only repeat the same reads, slowly.
  const int piece = std::max(1 << (data[0] % 16), message.size() / 256 + 1);
  const std::deque<Token> expected = tokensOf(message);

  if (pending < 0) pending = connectToViewer();
  int client = pending;
  // The next connection waits behind this one, so the listener finds it at once.
  pending = connectToViewer();
  while (!send(client, message, piece)) {
    // Only a listener that gave up waiting for this connection closes it unread.
    close(client);
    client = pending;
    pending = connectToViewer();
  }
  close(client);

  const std::deque<Token> received = recorder->take(expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    if (i >= received.size()) {
      FuzzEnvironment::fail("the listener handed on fewer tokens than the message holds",
                            std::to_string(received.size()) + " of " +
                                std::to_string(expected.size()));
    }
    if (received[i] != expected[i] || received[i].isNull() != expected[i].isNull()) {
      FuzzEnvironment::fail("the listener handed on another token",
                            (shown(received[i]) + " for " + shown(expected[i]) + " at " +
                             QString::number(i)).toStdString());
    }
  }
  if (recorder->extra() > 0) {
    FuzzEnvironment::fail("the listener handed on tokens the message does not hold",
                          std::to_string(recorder->extra()));
  }
  return 0;
}
