#ifndef ByteOrderMark_h
#define ByteOrderMark_h

#include <string>

#include <QByteArray>

namespace Tavi {
  /**
   * The UTF-8 byte-order mark that some editors (Windows Notepad) put
   * before the first line of a text file. It is no part of the text: the
   * readers of lists drop it from the front of a file's first line, where
   * it would begin the first name.
   */
  namespace ByteOrderMark {
    inline constexpr char Utf8[] = "\xEF\xBB\xBF";
    inline constexpr int Utf8Bytes = 3;

    inline void drop(std::string &firstLine) {
      if (firstLine.compare(0, Utf8Bytes, Utf8) == 0) {
        firstLine.erase(0, Utf8Bytes);
      }
    }

    inline void drop(QByteArray &firstLine) {
      if (firstLine.startsWith(Utf8)) {
        firstLine.remove(0, Utf8Bytes);
      }
    }
  }
}

#endif
