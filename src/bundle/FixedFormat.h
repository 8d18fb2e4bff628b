#ifndef FixedFormat_h
#define FixedFormat_h

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "SpecialPixel.h"

namespace Tavi {
  /**
   * Appends a double as printf's "%<width>.<precision>lf" would write it
   * (right-aligned, blank-padded, exactly rounded), without printf's
   * format parsing: the reports write millions of such fields. Values
   * that are not finite go through snprintf itself, so their spelling
   * ("nan", "-nan", "inf") is printf's. The reports' tests compare every
   * field with snprintf's over values of every magnitude and sign, ties
   * included.
   */
  inline void appendFixed(std::string &out, double value, int width, int precision) {
    char buffer[400];
    int length = 0;
    if (std::isfinite(value)) {
      const std::to_chars_result result = std::to_chars(
          buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
      if (result.ec == std::errc()) {
        length = int(result.ptr - buffer);
      }
    }
    if (length == 0) {
      length = std::snprintf(buffer, sizeof(buffer), "%.*f", precision, value);
      if (length < 0) return;
      if (length >= int(sizeof(buffer))) length = int(sizeof(buffer)) - 1;
    }
    if (length < width) out.append(size_t(width - length), ' ');
    out.append(buffer, size_t(length));
  }

  //! Appends a text right-aligned in a field, as printf's "%<width>s".
  inline void appendRight(std::string &out, const char *text, int width) {
    const std::string value(text);
    if (int(value.size()) < width) out.append(size_t(width) - value.size(), ' ');
    out += value;
  }

  /**
   * Appends an adjusted sigma as appendFixed does, or "N/A" right-aligned
   * where the solve computed none (a sigma that reads as Null): the dense
   * least-squares methods keep no covariance.
   */
  inline void appendSigma(std::string &out, double value, int width, int precision) {
    if (IsSpecial(value)) {
      appendRight(out, "N/A", width);
    }
    else {
      appendFixed(out, value, width, precision);
    }
  }
}

#endif
