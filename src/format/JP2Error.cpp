/*
 * Gathers a codec's error lines into one string through a static callback, and turns them into a
 * single UserError exception once control is back in the wrapper's own code.
 */
#include "JP2Error.h"

#include "IException.h"

namespace Tavi {
  JP2Error::JP2Error() {
  }


  JP2Error::~JP2Error() {
  }


  void JP2Error::put_text(const char *text) {
    m_message += text;
  }


  void JP2Error::add_text(const std::string &text) {
    // The break goes in front of a later line, so "a" and "b" give "a\nb" with nothing trailing.
    if (!m_message.empty()) {
      m_message += '\n';
    }
    m_message += text;
  }


  bool JP2Error::hasMessage() const {
    return !m_message.empty();
  }


  void JP2Error::flush(bool) {
    const QString message = QString::fromStdString(m_message);
    m_message.clear();
    throw IException(IException::UserError, message, TAVI_FILEINFO);
  }


  void JP2Error::raise(const QString &whenSilent) {
    if (!hasMessage()) {
      add_text(whenSilent.toStdString());
    }
    flush();
  }


  void JP2Error::collect(const char *message, void *sink) noexcept {
    try {
      std::string line(message ? message : "");
      // add_text supplies the separators itself. A message of line breaks alone becomes empty, so
      // on its own it still counts as silence for raise().
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
      }
      static_cast<JP2Error *>(sink)->add_text(line);
    }
    catch (...) {
      // Out of memory while collecting: the codec's own failure still
      // reaches the caller, without this text.
    }
  }


  void JP2Error::ignore(const char *, void *) noexcept {
  }
}
