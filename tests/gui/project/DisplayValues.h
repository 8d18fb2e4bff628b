#ifndef DisplayValues_h
#define DisplayValues_h

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QString>

namespace Tavi {
  namespace Testing {
    //! One decoded entry of a display value map: the variant's type id and its value as text.
    struct DisplayValue {
      unsigned typeId;
      std::string value;
      bool operator==(const DisplayValue &other) const {
        return typeId == other.typeId && value == other.value;
      }
    };
    using DisplayValues = std::map<int, DisplayValue>;

    /**
     * Decodes the hexadecimal value map of a display properties element byte
     * by byte, as a reader without Qt would: a 32-bit count, then per entry
     * a signed 32-bit key, a 32-bit type id, a null flag and the value (one
     * byte for a bool, "#aarrggbb" from a colour's spec and 16-bit
     * components, "invalid" for an invalid variant). All big-endian, the
     * keys in descending order.
     */
    inline DisplayValues decodeDisplayValues(const QString &hex) {
      const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
      int at = 0;
      auto take = [&](int size) {
        if (at + size > bytes.size()) {
          throw std::runtime_error("the value map ends too early");
        }
        unsigned value = 0;
        for (int i = 0; i < size; i++) {
          value = (value << 8) | unsigned(uchar(bytes[at++]));
        }
        return value;
      };
      DisplayValues values;
      const unsigned count = take(4);
      for (unsigned entry = 0; entry < count; entry++) {
        const int key = int(take(4));
        if (!values.empty() && key >= values.begin()->first) {
          throw std::runtime_error("keys out of descending order");
        }
        const unsigned typeId = take(4);
        take(1);
        std::string value;
        if (typeId == 1) {
          value = take(1) ? "true" : "false";
        }
        else if (typeId == 67) {
          if (take(1) != 1) {
            throw std::runtime_error("a colour that is not RGB");
          }
          char text[40];
          const unsigned alpha = take(2), red = take(2), green = take(2), blue = take(2);
          take(2);
          std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", alpha / 257, red / 257,
                        green / 257, blue / 257);
          value = text;
        }
        else if (typeId == 0) {
          // A version 12 stream follows an invalid variant with a null string.
          if (take(4) != 0xffffffffu) {
            throw std::runtime_error("an invalid variant without its null string");
          }
          value = "invalid";
        }
        else {
          throw std::runtime_error("an unexpected type id " + std::to_string(typeId));
        }
        values[key] = {typeId, value};
      }
      if (at != bytes.size()) {
        throw std::runtime_error("bytes follow the value map");
      }
      return values;
    }
  }
}

#endif
