#ifndef SocketThread_h
#define SocketThread_h

#include <atomic>

#include <QByteArray>
#include <QString>
#include <QThread>

namespace Tavi {
  /**
   * The listener through which a running cube viewer takes, from later
   * starts by the same user, names of cubes to open and requests to come
   * to the front. It owns a UNIX-domain stream socket at
   * "/tmp/tavi_cubescope_" + the user name, accepts one connection after
   * another, reads one message from each (at most MaximumMessageBytes,
   * tokens separated by ESC) and emits newImage for every name and
   * focusApp for every "raise". Receivers on the GUI thread get both
   * queued, in the order of the tokens.
   *
   * Peers are other processes, so everything from them is hostile: the
   * socket file is made readable and writable by its owner only, a
   * connection from another user is closed unread, a message is read for
   * at most ReadTimeoutMilliseconds, and an unreadable connection is
   * dropped without ending the listener. A file left at the path is
   * removed only when it is a socket of this user that nothing listens on.
   * Failures are written to standard error; no exception leaves the thread.
   *
   * Threads: run() is the listener thread; stop() may be called from any
   * thread and takes effect within one pass of the accept loop (about 100
   * milliseconds while idle, two seconds at most while a message is read).
   * The stop flag is an atomic cleared only at construction, so a stop
   * asked before the loop has begun is not lost. The destructor neither
   * stops nor waits.
   */
  class SocketThread : public QThread {
      Q_OBJECT

    public:
      //! The longest message read from one connection.
      static const int MaximumMessageBytes = 1024 * 1024;
      //! How long one connection may take to send its message.
      static const int ReadTimeoutMilliseconds = 2000;

      explicit SocketThread(QObject *parent = nullptr);
      ~SocketThread() override;

      //! "/tmp/tavi_cubescope_" followed by the user's name.
      static QString socketPath();
      //! Asks the accept loop to end after its current pass.
      void stop();

    signals:
      void newImage(QString image);
      void focusApp();

    protected:
      void run() override;

    private:
      void acceptLoop(int server, const QByteArray &path);
      void serve(int connection);
      QByteArray readMessage(int connection, bool &failed);
      void emitTokens(const QByteArray &message);
      static bool removeIfStale(const QByteArray &path);

      std::atomic<bool> m_done;
  };
}

#endif
