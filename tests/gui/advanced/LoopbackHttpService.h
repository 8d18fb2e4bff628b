#ifndef LoopbackHttpService_h
#define LoopbackHttpService_h

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include "PreferenceSetting.h"

namespace Tavi {
  namespace Testing {
    /**
     * A small HTTP/1.1 server on 127.0.0.1 that stands in for the
     * nomenclature service: it records every request whole (method, path,
     * headers, the exact body, the connection it came on) and answers each
     * with a scripted reply: status, body, extra headers, a delay, or a
     * connection closed before anything is sent. Connections stay open
     * between requests (keep-alive), and several may be open at once.
     *
     * Replies come from the responder, given the request; by default from
     * the queue in the order requests arrive, then 404. Lives on the GUI
     * thread; nothing leaves the machine.
     */
    class LoopbackHttpService {
      public:
        struct Request {
          QByteArray method;
          QByteArray path;
          //! Header names in lower case.
          QMap<QByteArray, QByteArray> headers;
          QByteArray body;
          int connection = 0;

          //! A form field of the body.
          QString field(const QString &key) const {
            return QUrlQuery(QString::fromLatin1(body)).queryItemValue(key, QUrl::FullyDecoded);
          }
        };

        struct Reply {
          int status = 200;
          QByteArray body;
          int delayMilliseconds = 0;
          //! Close the connection without a byte of answer.
          bool closeWithoutAnswer = false;
          //! Raw header lines ("Name: value\r\n"); a Content-Length here replaces the real one.
          QByteArray headers;
          //! No length: the body ends where the connection is closed after it.
          bool untilClose = false;

          Reply() = default;
          Reply(int status, QByteArray body) : status(status), body(std::move(body)) {}

          Reply &delayed(int milliseconds) {
            delayMilliseconds = milliseconds;
            return *this;
          }
          Reply &closedWithoutAnswer() {
            closeWithoutAnswer = true;
            return *this;
          }
          Reply &withHeaders(const QByteArray &lines) {
            headers = lines;
            return *this;
          }
          Reply &endingAtClose() {
            untilClose = true;
            return *this;
          }
        };

        using Responder = std::function<Reply(const Request &)>;

        LoopbackHttpService() : m_connections(0), m_answered(0) {
          // No proxy of the environment may see the loopback requests.
          QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
          m_server.listen(QHostAddress::LocalHost, 0);
          QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) accept(socket);
          });
        }

        ~LoopbackHttpService() {
          // The sockets go first, quietly, while the buffers they name still exist.
          for (QPointer<QTcpSocket> &socket : m_sockets) {
            if (!socket) continue;
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            delete socket;
          }
        }

        QString host() const {
          return "127.0.0.1:" + QString::number(m_server.serverPort());
        }

        //! Points the nomenclature preference at this server.
        void useAsService() const {
          setPreference("Nomenclature", "ServiceHost", host());
        }

        void respondWith(Responder responder) {
          m_responder = std::move(responder);
        }

        void queue(const Reply &reply) {
          m_queue.push_back(reply);
        }

        const std::vector<Request> &requests() const {
          return m_requests;
        }

        int connections() const {
          return m_connections;
        }

        //! How many replies have been sent (or connections closed in place of one).
        int answered() const {
          return m_answered;
        }

        static QByteArray reason(int status) {
          switch (status) {
            case 200: return "OK";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
          }
        }

      private:
        void accept(QTcpSocket *socket) {
          const int connection = ++m_connections;
          m_sockets.append(socket);
          m_buffers[socket] = QByteArray();
          QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
            m_buffers[socket] += socket->readAll();
            serve(socket, connection);
          });
          QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
          QObject::connect(socket, &QObject::destroyed, [this, socket] { m_buffers.erase(socket); });
        }

        //! Answers every whole request in the socket's buffer.
        void serve(QTcpSocket *socket, int connection) {
          QByteArray &buffer = m_buffers[socket];
          for (;;) {
            const int headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            Request request;
            request.connection = connection;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); i++) {
              const int colon = lines[i].indexOf(':');
              if (colon < 0) continue;
              request.headers[lines[i].left(colon).trimmed().toLower()] =
                  lines[i].mid(colon + 1).trimmed();
            }
            const int length = request.headers.value("content-length", "0").toInt();
            if (buffer.size() < headerEnd + 4 + length) return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            m_requests.push_back(request);
            answer(socket, request);
          }
        }

        void answer(QTcpSocket *socket, const Request &request) {
          Reply reply;
          if (m_responder) {
            reply = m_responder(request);
          }
          else if (!m_queue.empty()) {
            reply = m_queue.front();
            m_queue.erase(m_queue.begin());
          }
          else {
            reply.status = 404;
          }
          QPointer<QTcpSocket> guarded(socket);
          auto send = [this, guarded, reply] {
            if (!guarded) return;
            m_answered++;
            if (reply.closeWithoutAnswer) {
              guarded->disconnectFromHost();
              return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                              reason(reply.status) + "\r\n";
            head += "Content-Type: text/xml\r\n";
            if (reply.untilClose) {
              head += "Connection: close\r\n";
            }
            else if (!reply.headers.toLower().contains("content-length:")) {
              head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            }
            head += reply.headers + "\r\n";
            guarded->write(head + reply.body);
            if (reply.untilClose) guarded->disconnectFromHost();
          };
          if (reply.delayMilliseconds > 0) {
            QTimer::singleShot(reply.delayMilliseconds, socket, send);
          }
          else {
            send();
          }
        }

        QTcpServer m_server;
        int m_connections;
        int m_answered;
        QList<QPointer<QTcpSocket>> m_sockets;
        std::map<QTcpSocket *, QByteArray> m_buffers;
        std::vector<Request> m_requests;
        std::vector<Reply> m_queue;
        Responder m_responder;
    };
  }
}

#endif
