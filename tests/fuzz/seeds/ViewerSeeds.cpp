// Writes the seeds of the viewer's two outside inputs. The nomenclature
// replies of NomenclatureReplyFuzzer are written by the reply writer of the
// nomenclature tests (tests/gui/advanced/NomenclatureReplies.h), whole and
// as a loopback server may send them wrong: cut short, nearly 1 MiB of
// features, nested past the reader's limit and just inside it, in UTF-16
// and Latin-1, with a document type. The messages of ViewerSocketFuzzer are
// those the cube viewer program sends to a running viewer
// (CubeViewerProgram::passToRunningViewer), caught on a socket of this
// program's own, and hand-made ones after the socket format: empty tokens, a
// NUL inside a name, control characters, an overlong name.
//   tavi_fuzz_viewer_seeds CORPUS
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include "CubeViewerProgram.h"
#include "FuzzEnvironment.h"
#include "NomenclatureReplies.h"
#include "SocketThread.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString corpus;

  void write(const QString &target, const QString &name, const QByteArray &bytes) {
    QDir().mkpath(corpus + "/" + target);
    QFile file(corpus + "/" + target + "/" + name);
    file.open(QFile::WriteOnly | QFile::Truncate);
    file.write(bytes);
  }

  QByteArray nested(int depth) {
    QByteArray body = "<?xml version=\"1.0\"?>\n<searchresults>";
    for (int i = 1; i < depth; i++) body += "<a>";
    for (int i = 1; i < depth; i++) body += "</a>";
    return body + "</searchresults>\n";
  }

  void writeReplies() {
    const QString target = "NomenclatureReplyFuzzer";
    ReplyFeature alpha;
    ReplyFeature beta;
    beta.id = "2";
    beta.name = "Beta & <Gamma>";
    beta.cleanName = "Beta";
    beta.diameter = "150.5";
    beta.centerLatitude = "-45";
    beta.centerLongitude = "359.5";
    beta.withExtent(2);
    beta.statusId = "6";
    ReplyFeature sparse;
    sparse.id = "3";
    sparse.diameter = "";
    sparse.omit = QStringList{"centerlatitude", "cleanName", "system"};
    sparse.statusId = "7";
    const QByteArray whole = searchResults({alpha, beta, sparse});
    write(target, "reply-three-features.xml", whole);
    write(target, "reply-empty.xml", searchResults({}));
    write(target, "reply-cut.xml", whole.left(whole.size() / 2));

    QList<ReplyFeature> many;
    for (int i = 0; i < 1300; i++) {
      ReplyFeature feature;
      feature.id = QString::number(i);
      feature.name = QString("Feature %1").arg(i);
      feature.diameter = QString::number(i % 97);
      many.append(feature);
    }
    write(target, "reply-many-features.xml", searchResults(many));
    write(target, "reply-nested-deep.xml", nested(300));
    write(target, "reply-nested-at-limit.xml", nested(256));

    QTextCodec *utf16 = QTextCodec::codecForName("UTF-16LE");
    QString text = QString::fromUtf8(whole);
    text.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    write(target, "reply-utf16.xml", QByteArray("\xff\xfe", 2) + utf16->fromUnicode(text));
    QTextCodec *latin1 = QTextCodec::codecForName("ISO-8859-1");
    ReplyFeature accented;
    accented.name = QString::fromUtf8("\xc3\x89tude \xc3\xa0 l'\xc3\xa9st");
    QString declaredLatin1 = QString::fromUtf8(searchResults({accented}));
    declaredLatin1.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    write(target, "reply-latin1.xml", latin1->fromUnicode(declaredLatin1));
    write(target, "reply-undeclared-bytes.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchresults><feature><name>\xe9\xff"
          "</name></feature></searchresults>");
    write(target, "reply-doctype.xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE searchresults [<!ENTITY e \"eeeeeeeeee\">"
          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">]>\n<searchresults><feature><name>&f;"
          "</name></feature></searchresults>\n");
    write(target, "reply-html-error.xml",
          "<html><head><title>502 Bad Gateway</title></head><body>Bad Gateway</body></html>\n");
  }

  /**
   * What the viewer program sends a running viewer for the cube names: a
   * socket of this program's own listens at the viewer's path, under a user
   * name of its own, and takes the message.
   */
  QByteArray sentFor(const QStringList &cubeNames) {
    qputenv("USER", "tavifuzzseeds-" + QByteArray::number(getpid()));
    const QByteArray path = QFile::encodeName(SocketThread::socketPath());
    ::unlink(path.constData());
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    QByteArray message;
    if (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::listen(server, 1) == 0 && CubeViewerProgram::passToRunningViewer(cubeNames)) {
      const int connection = ::accept(server, nullptr, nullptr);
      char buffer[4096];
      for (ssize_t got; (got = ::read(connection, buffer, sizeof(buffer))) > 0;) {
        message.append(buffer, int(got));
      }
      ::close(connection);
    }
    ::close(server);
    ::unlink(path.constData());
    return message;
  }

  void writeMessages() {
    const QString target = "ViewerSocketFuzzer";
    const char esc = 27;
    // The first byte chooses the size of the pieces the message is sent in.
    auto message = [&](const QString &name, char pieces, const QByteArray &bytes) {
      write(target, name, QByteArray(1, pieces) + bytes);
    };
    message("sent-raise", 15, sentFor({}));
    message("sent-names", 15, sentFor({"/data/a.cub", "/data/b b.cub", "/data/c.cub+1"}));
    message("names-and-raise", 4,
            QByteArray("/data/a.cub") + esc + "raise" + esc + "/data/b b.cub" + esc);
    message("empty-tokens", 0, QByteArray(1, esc) + esc + "x.cub" + esc + esc);
    message("raise-lookalikes", 2, QByteArray("Raise") + esc + "raise " + esc + " raise" + esc +
                                       "rais" + esc + "raisee");
    message("nul-in-name", 3, QByteArray("a.cub\0rest", 10) + esc + QByteArray("\0", 1) + esc);
    message("control-characters", 1,
            QByteArray("\x01\x02\n\r\t\x7f.cub") + esc + "\xff\xfe\xc3(" + esc + "$HOME/~/..");
    message("overlong-name", 15, QByteArray(300000, 'n') + esc + "raise");
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  corpus = QString::fromLocal8Bit(argv[1]);
  // The sender expands names through the preferences of a private installation.
  Fuzzing::FuzzEnvironment::prepare();
  writeReplies();
  writeMessages();
  return 0;
}
