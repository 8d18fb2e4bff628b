// Reading one long value in the form the writer gives it (continued over
// many lines) beside reading a label of the same size made of short
// keywords, at 10^5 and 10^6 characters: the first should cost no more
// than a few times the second. Three kinds of value: words (quoted, broken
// at blanks), one word of letters (bare, continued with hyphens) and
// letters between commas (quoted, continued with hyphens). Each label is
// read from a string stream and from a file, the best of three runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Tavi;

namespace {
  //! A value of about `size` characters of the given kind.
  QString valueOf(const char *kind, int size) {
    QString value;
    value.reserve(size + 16);
    for (int i = 0; value.size() < size; i++) {
      if (std::string(kind) == "words") {
        value += (i ? " word" : "word") + QString::number(i % 1000);
      }
      else if (std::string(kind) == "letters") {
        value += QChar('a' + i % 26);
      }
      else {
        value += (i ? "," : "") + QString(QChar('a' + i % 26));
      }
    }
    return value;
  }


  //! The written form of a label holding one long value.
  std::string writtenLabel(const QString &value) {
    Pvl label;
    PvlObject images("Images");
    images += PvlKeyword("DisplayName", value);
    label.addObject(images);
    std::ostringstream out;
    out << label;
    return out.str();
  }


  //! A label of short keywords of at least `size` characters.
  std::string shortKeywords(size_t size, int &lastKey) {
    std::string text = "Object = Images\n";
    for (lastKey = 0; text.size() < size; lastKey++) {
      text += "  Key" + std::to_string(lastKey) + " = " + std::to_string(lastKey % 997) + "\n";
    }
    lastKey--;
    return text + "End_Object\nEnd\n";
  }


  template <class Action>
  double bestSeconds(Action action) {
    double best = 1e30;
    for (int run = 0; run < 3; run++) {
      auto start = std::chrono::steady_clock::now();
      action();
      auto end = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double>(end - start).count());
    }
    return best;
  }


  //! What a label read gives, to be held to what was written.
  QString firstValue(const Pvl &label) {
    const PvlObject &images = label.findObject("Images");
    const PvlKeyword &last = images[images.keywords() - 1];
    return images[0][0] + "|" + last.name() + "|" + last[0];
  }


  double readFromStream(const std::string &text, QString &read) {
    return bestSeconds([&] {
      std::istringstream in(text);
      Pvl label;
      in >> label;
      read = firstValue(label);
    });
  }


  double readFromFile(const std::string &text, const QString &path, QString &read) {
    std::ofstream(QFile::encodeName(path).constData()) << text;
    return bestSeconds([&] {
      Pvl label(path);
      read = firstValue(label);
    });
  }


  //! Stops the program when a read did not give what was written.
  void check(const QString &read, const QString &expected) {
    if (read != expected) {
      std::fprintf(stderr, "read back differs: %s\n", read.left(80).toLatin1().constData());
      std::exit(1);
    }
  }


  QString load() {
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly)) return "unknown";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
  }
}


//! Sizes other than 10^5 and 10^6 may be given as arguments.
int main(int argc, char **argv) {
  std::vector<int> sizes = {100000, 1000000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
  }
  QTemporaryDir folder(QDir::tempPath() + "/tavi-bench-pvl-XXXXXX");
  std::printf("load %s\n", load().toLatin1().constData());
  for (int size : sizes) {
    for (const char *kind : {"words", "letters", "commas"}) {
      const std::string text = writtenLabel(valueOf(kind, size));
      const QString value = valueOf(kind, size);
      const QString valueRead = value + "|DisplayName|" + value;
      int lastKey = 0;
      const std::string plain = shortKeywords(text.size(), lastKey);
      const QString plainRead =
          "0|Key" + QString::number(lastKey) + "|" + QString::number(lastKey % 997);
      QString read;
      const double stream = readFromStream(text, read);
      check(read, valueRead);
      const double plainStream = readFromStream(plain, read);
      check(read, plainRead);
      const double file = readFromFile(text, folder.filePath("value.pvl"), read);
      check(read, valueRead);
      const double plainFile = readFromFile(plain, folder.filePath("plain.pvl"), read);
      check(read, plainRead);
      std::printf("%7d characters of %-7s (%zu bytes): stream %.4f s beside %.4f s (%.2f times), "
                  "file %.4f s beside %.4f s (%.2f times)\n",
                  size, kind, text.size(), stream, plainStream, stream / plainStream, file,
                  plainFile, file / plainFile);
      std::fflush(stdout);
    }
  }
  return 0;
}
