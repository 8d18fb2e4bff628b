#ifndef PvlBlobText_h
#define PvlBlobText_h

#include <cstring>
#include <sstream>
#include <string>

#include "Pvl.h"

namespace Tavi {
  /**
   * The data of the blobs that keep PVL text (history, original label): new
   * text is appended to what the blob already holds, after one line feed, so
   * that the runs of a history follow one another in the order they happened.
   */
  inline void appendPvlText(char *&buffer, qint64 &bytes, Pvl &text) {
    std::ostringstream rendered;
    if (bytes > 0) {
      rendered << '\n';
    }
    rendered << text;
    const std::string appended = rendered.str();

    char *combined = new char[size_t(bytes) + appended.size()];
    if (bytes > 0) {
      std::memcpy(combined, buffer, size_t(bytes));
    }
    std::memcpy(combined + bytes, appended.data(), appended.size());
    delete[] buffer;
    buffer = combined;
    bytes += qint64(appended.size());
  }

  //! The PVL read back from a blob's text; no text gives an empty label.
  inline Pvl pvlFromBlobText(const char *buffer, qint64 bytes) {
    Pvl result;
    if (bytes > 0) {
      std::istringstream stream(std::string(buffer, size_t(bytes)));
      stream >> result;
    }
    return result;
  }
}

#endif
