#include "GeometryNesting.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace {
    int hexValue(char digit) {
      if (digit >= '0' && digit <= '9') return digit - '0';
      if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
      if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
      return -1;
    }

    // Geometry types of well-known binary, after the flags are taken off.
    constexpr std::uint32_t Point = 1;
    constexpr std::uint32_t LineString = 2;
    constexpr std::uint32_t Polygon = 3;
    constexpr std::uint32_t MultiPoint = 4;
    constexpr std::uint32_t GeometryCollection = 7;
  }

  //! Bytes of well-known binary, read from raw bytes or from their hexadecimal digits.
  class GeometryNesting::Bytes {
    public:
      Bytes(const unsigned char *raw, std::size_t size) : m_raw(raw), m_digits(nullptr), m_size(size) {}
      explicit Bytes(const std::string &digits)
          : m_raw(nullptr), m_digits(digits.data()), m_size(digits.size() / 2) {}

      bool byteAt(std::size_t i, std::uint8_t &byte) const {
        if (i >= m_size) return false;
        if (m_raw) {
          byte = m_raw[i];
          return true;
        }
        const int high = hexValue(m_digits[2 * i]);
        const int low = hexValue(m_digits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        byte = std::uint8_t(high * 16 + low);
        return true;
      }

      bool word(std::size_t &at, bool littleEndian, std::uint32_t &value) const {
        value = 0;
        for (int k = 0; k < 4; k++) {
          std::uint8_t byte = 0;
          if (!byteAt(at + std::size_t(k), byte)) return false;
          const int shift = littleEndian ? 8 * k : 8 * (3 - k);
          value |= std::uint32_t(byte) << shift;
        }
        at += 4;
        return true;
      }

      //! Moves past count items of the given size, when the bytes hold them.
      bool skip(std::size_t &at, std::uint64_t count, std::size_t itemSize) const {
        if (at > m_size || count > (m_size - at) / itemSize) return false;
        at += std::size_t(count) * itemSize;
        return true;
      }

    private:
      const unsigned char *m_raw;
      const char *m_digits;
      std::size_t m_size;
  };


  void GeometryNesting::checkText(const std::string &text, const QString &what) {
    refuseBeyond(textDepth(text), what);
  }


  void GeometryNesting::checkBinary(const unsigned char *bytes, std::size_t size,
                                    const QString &what) {
    refuseBeyond(binaryDepth(bytes, size), what);
  }


  void GeometryNesting::checkHex(const std::string &digits, const QString &what) {
    refuseBeyond(hexDepth(digits), what);
  }


  int GeometryNesting::textDepth(const std::string &text) {
    int depth = 0;
    int deepest = 0;
    for (const char c : text) {
      if (c == '(') {
        deepest = std::max(deepest, ++depth);
        if (deepest > Deepest) break;
      }
      else if (c == ')' && depth > 0) {
        --depth;
      }
    }
    return deepest;
  }


  int GeometryNesting::binaryDepth(const unsigned char *bytes, std::size_t size) {
    return depthOf(Bytes(bytes, size));
  }


  int GeometryNesting::hexDepth(const std::string &digits) {
    return depthOf(Bytes(digits));
  }


  // Walks the geometries one header at a time, keeping for each collection
  // still open how many of its members are to come. Every step reads at
  // least five bytes, so the walk ends with the bytes; it ends sooner at
  // anything it cannot follow, which the reader will refuse in its own way.
  int GeometryNesting::depthOf(const Bytes &bytes) {
    std::vector<std::uint32_t> open;
    int deepest = 0;
    std::size_t at = 0;
    while (true) {
      std::uint8_t order = 0;
      if (!bytes.byteAt(at, order) || order > 1) return deepest;
      at++;
      const bool little = order == 1;
      std::uint32_t type = 0;
      if (!bytes.word(at, little, type)) return deepest;
      // Extended flags for Z, M and a reference id; ISO codes count by thousands.
      bool z = (type & 0x80000000u) != 0;
      bool m = (type & 0x40000000u) != 0;
      if ((type & 0x20000000u) != 0 && !bytes.skip(at, 1, 4)) return deepest;
      std::uint32_t base = type & 0x0fffffffu;
      if (base >= 1000) {
        const std::uint32_t iso = base / 1000;
        z = z || iso == 1 || iso == 3;
        m = m || iso == 2 || iso == 3;
        base %= 1000;
      }
      const std::size_t coordinate = 8 * (2 + std::size_t(z) + std::size_t(m));

      const int depth = int(open.size()) + 1;
      deepest = std::max(deepest, depth);
      if (deepest > Deepest) return deepest;

      std::uint32_t count = 0;
      if (base == Point) {
        if (!bytes.skip(at, 1, coordinate)) return deepest;
      }
      else if (base == LineString) {
        if (!bytes.word(at, little, count) || !bytes.skip(at, count, coordinate)) return deepest;
      }
      else if (base == Polygon) {
        std::uint32_t rings = 0;
        if (!bytes.word(at, little, rings)) return deepest;
        for (std::uint32_t r = 0; r < rings; r++) {
          if (!bytes.word(at, little, count) || !bytes.skip(at, count, coordinate)) {
            return deepest;
          }
        }
      }
      else if (base >= MultiPoint && base <= GeometryCollection) {
        if (!bytes.word(at, little, count)) return deepest;
        if (count > 0) {
          open.push_back(count);
          continue;
        }
      }
      else {
        return deepest;
      }
      // This geometry is whole: it ends the collections it was the last member of.
      while (!open.empty() && --open.back() == 0) {
        open.pop_back();
      }
      if (open.empty()) return deepest;
    }
  }


  void GeometryNesting::refuseBeyond(int depth, const QString &what) {
    if (depth > Deepest) {
      throw IException(IException::UserError,
                       "The " + what + " nests geometries more than [" + toString(Deepest) +
                           "] levels deep",
                       TAVI_FILEINFO);
    }
  }
}
