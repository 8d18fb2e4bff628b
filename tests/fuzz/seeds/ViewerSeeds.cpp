// Writes the seeds of the viewer's two outside inputs. The nomenclature
// replies of NomenclatureReplyFuzzer are written by the reply writer of the
// nomenclature tests (tests/gui/advanced/NomenclatureReplies.h), whole and
// as a loopback server may send them wrong: cut short, nearly 1 MiB of
// features, nested past the reader's limit and just inside it, in UTF-16
// and Latin-1, with a document type. The library holds no sending side of
// the viewer's socket, so the messages of ViewerSocketFuzzer follow its
// format by hand: names and "raise" between ESC bytes, empty tokens, a NUL
// inside a name, control characters, an overlong name.
//   tavi_fuzz_viewer_seeds CORPUS
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include "NomenclatureReplies.h"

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

  void writeMessages() {
    const QString target = "ViewerSocketFuzzer";
    const char esc = 27;
    // The first byte chooses the size of the pieces the message is sent in.
    auto message = [&](const QString &name, char pieces, const QByteArray &bytes) {
      write(target, name, QByteArray(1, pieces) + bytes);
    };
    message("raise", 15, "raise");
    message("names-and-raise", 15,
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
  writeReplies();
  writeMessages();
  return 0;
}
