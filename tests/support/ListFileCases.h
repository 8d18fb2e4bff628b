#ifndef ListFileCases_h
#define ListFileCases_h

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    //! One way of writing a list file: its name and its text.
    struct ListFileCase {
      QString name;
      QByteArray text;
    };

    /**
     * The same names written as editors and shells write lists: LF, CR LF
     * and CR line ends, empty lines and lines of blanks in each, Notepad's
     * Enter after the last name, a byte-order mark, comments, quotes and
     * white space around the names. Every reader of lists, of words or of
     * whole lines, reads each case as exactly the names given, in order;
     * the names hold no blanks, commas or quotes, and none begins a comment.
     */
    inline std::vector<ListFileCase> listFileCases(const QStringList &names) {
      const auto joined = [&](const QByteArray &before, const QByteArray &after, int from = 0) {
        QByteArray text;
        for (const QString &name : names.mid(from)) text += before + name.toUtf8() + after;
        return text;
      };
      return {
          {"lf.lis", joined("", "\n")},
          {"crlf.lis", joined("", "\r\n")},
          {"cr.lis", joined("", "\r")},
          {"unended.lis", joined("", "\n").chopped(1)},
          {"mixed.lis", names.first().toUtf8() + "\r\n" + joined("", "\n", 1)},
          {"blank-lf.lis", "\n" + joined("", "\n   \n\t\n")},
          {"blank-crlf.lis", "\r\n" + joined("", "\r\n\r\n \t \r\n")},
          {"blank-cr.lis", "\r" + joined("", "\r\r  \r")},
          {"trail-crlf.lis", joined("", "\r\n") + "\r\n"},
          {"bom.lis", "\xEF\xBB\xBF" + joined("", "\r\n")},
          {"bom-comment.lis", "\xEF\xBB\xBF# the cubes\r\n" + joined("", "\r\n")},
          {"comments.lis", "# the cubes\n" + joined("", "\n  // and\n")},
          {"spaced.lis", joined("  \t", "  \t\n")},
          {"quoted.lis", joined("\"", "\"\n")},
          {"quoted-crlf.lis", joined("\"", "\"\r\n") + "\"\"\r\n\r\n"},
      };
    }
  }
}

#endif
