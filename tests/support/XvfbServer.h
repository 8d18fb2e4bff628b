#ifndef XvfbServer_h
#define XvfbServer_h

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "EndProcess.h"

namespace Tavi {
  namespace Testing {
    /**
     * A virtual X server of its own for one test, with a screen of the size
     * asked for, on a display number the server picks among the free ones
     * (so tests and helpers running side by side never share one). It is
     * ready when the constructor returns and is ended, by its process, when
     * the object goes. Without the Xvfb program it is not available.
     */
    class XvfbServer {
      public:
        XvfbServer(int width, int height) {
          const QString program = QStandardPaths::findExecutable("Xvfb");
          if (program.isEmpty()) {
            return;
          }
          // -displayfd: the server writes its display number once it takes clients.
          m_server.start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                   QString("%1x%2x24").arg(width).arg(height)});
          if (!m_server.waitForStarted(10000)) {
            return;
          }
          QByteArray number;
          while (!number.contains('\n') && m_server.waitForReadyRead(10000)) {
            number += m_server.readAllStandardOutput();
          }
          if (number.contains('\n')) {
            m_display = ":" + QString::fromLatin1(number.trimmed());
          }
        }

        ~XvfbServer() {
          endProcess(m_server);
        }

        bool available() const {
          return !m_display.isEmpty();
        }

        //! The display name for DISPLAY, such as ":3".
        QString display() const {
          return m_display;
        }

      private:
        XvfbServer(const XvfbServer &) = delete;
        XvfbServer &operator=(const XvfbServer &) = delete;

        QProcess m_server;
        QString m_display;
    };
  }
}

#endif
