#ifndef ByteOrderMark_h
#define ByteOrderMark_h

namespace Tavi {
  /**
   * The UTF-8 byte-order mark that some editors (Windows Notepad) put
   * before the first line of a text file. It is no part of the text: text
   * files read past it, and the readers of lists drop it from the front of
   * a list's first line, where it would begin the first name.
   */
  namespace ByteOrderMark {
    inline constexpr char Utf8[] = "\xEF\xBB\xBF";
    inline constexpr int Utf8Bytes = 3;
    //! The mark as the character it decodes to.
    inline constexpr char16_t Character = 0xFEFF;
  }
}

#endif
