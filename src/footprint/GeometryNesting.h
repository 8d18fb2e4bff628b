#ifndef GeometryNesting_h
#define GeometryNesting_h

#include <cstddef>
#include <string>

#include <QString>

namespace Tavi {
  /**
   * A bound on how deeply geometry texts may nest before GEOS reads them.
   * GEOS reads well-known text and binary recursively, one call per level,
   * so a collection nested some ten thousand levels deep (a few hundred
   * kilobytes of an overlap file or a footprint blob) overflows the stack.
   * No footprint comes near the bound: a multipolygon is three levels deep.
   *
   * A text is scanned once, without recursion, and only for its depth; one
   * that is damaged otherwise is left to GEOS's reader and its own errors.
   */
  class GeometryNesting {
    public:
      //! The deepest nesting read: parentheses of text, geometries within geometries of binary.
      static constexpr int Deepest = 1000;

      //! Refuses well-known text nested deeper than Deepest with a user error naming what it is.
      static void checkText(const std::string &text, const QString &what);
      //! The same for well-known binary given as bytes.
      static void checkBinary(const unsigned char *bytes, std::size_t size, const QString &what);
      //! The same for well-known binary given as hexadecimal digits, two a byte.
      static void checkHex(const std::string &digits, const QString &what);

      //! The depth of a text, counted up to Deepest + 1.
      static int textDepth(const std::string &text);
      //! The depth of binary given as bytes or as digits, counted up to Deepest + 1.
      static int binaryDepth(const unsigned char *bytes, std::size_t size);
      static int hexDepth(const std::string &digits);

    private:
      class Bytes;
      static int depthOf(const Bytes &bytes);
      static void refuseBeyond(int depth, const QString &what);
  };
}

#endif
