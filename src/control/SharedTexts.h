#ifndef SharedTexts_h
#define SharedTexts_h

#include <string>
#include <unordered_map>

#include <QString>

namespace Tavi {
  /**
   * The texts of a network's messages, each distinct one made once and
   * shared: a network read from its file holds the serial number of an
   * image, a chooser name or a time in every measure that has it, and equal
   * texts then hold one copy (Qt's texts are shared until changed). A text
   * is the message's bytes up to their first NUL, read as 8-bit text
   * (UTF-8, and Latin-1 where the bytes are not, as older files hold).
   *
   * Up to Capacity distinct texts are kept; texts beyond them are made
   * anew each time, so a file of distinct times costs no more than before.
   * The object owns its table; one thread at a time, for the one read that
   * made it.
   */
  class SharedTexts {
    public:
      static constexpr std::size_t Capacity = 1 << 16;

      QString text(const std::string &bytes);

    private:
      std::unordered_map<std::string, QString> m_texts;
  };
}

#endif
