#ifndef PixelType_h
#define PixelType_h

#include <QString>

namespace Tavi {
  /**
   * How a cube stores one pixel value on disk. The numeric values are part of
   * the system's vocabulary (other subsystems store and compare them), so they
   * must never be renumbered.
   */
  enum PixelType {
    None = 0,
    UnsignedByte,
    SignedByte,
    UnsignedWord,
    SignedWord,
    UnsignedInteger,
    SignedInteger,
    Real,
    Double
  };

  //! Bytes per stored pixel; 0 for None and -1 for a value that names no type.
  inline int SizeOf(PixelType type) {
    switch (type) {
      case None:            return 0;
      case UnsignedByte:    return 1;
      case SignedByte:      return 1;
      case UnsignedWord:    return 2;
      case SignedWord:      return 2;
      case UnsignedInteger: return 4;
      case SignedInteger:   return 4;
      case Real:            return 4;
      case Double:          return 8;
    }
    return -1;
  }

  //! The name written to labels ("Error" for a value that names no type).
  QString pixelTypeText(PixelType type);

  //! Reads a label's Type value; an unknown text gives None, the caller decides.
  PixelType pixelTypeFromText(const QString &text);
}

#endif
