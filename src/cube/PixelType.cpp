/*
 * Translates pixel types to label text and back; reading ignores case and accepts more spellings
 * than writing produces.
 */
#include "PixelType.h"

namespace Tavi {
  QString pixelTypeText(PixelType type) {
    switch (type) {
      case None:            return "None";
      case UnsignedByte:    return "UnsignedByte";
      case SignedByte:      return "SignedByte";
      case UnsignedWord:    return "UnsignedWord";
      case SignedWord:      return "SignedWord";
      case UnsignedInteger: return "UnsignedInteger";
      case SignedInteger:   return "SignedInteger";
      case Real:            return "Real";
      case Double:          return "Double";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Error";
  }

  PixelType pixelTypeFromText(const QString &text) {
    const QString upper = text.toUpper();
    // The two 8-bit spellings are read as aliases, so writing such a type back gives
    // "UnsignedByte".
    if (upper == "UNSIGNEDBYTE" || upper == "8BIT" || upper == "8-BIT") return UnsignedByte;
    if (upper == "SIGNEDBYTE") return SignedByte;
    if (upper == "UNSIGNEDWORD") return UnsignedWord;
    if (upper == "SIGNEDWORD") return SignedWord;
    if (upper == "UNSIGNEDINTEGER") return UnsignedInteger;
    if (upper == "SIGNEDINTEGER") return SignedInteger;
    if (upper == "REAL") return Real;
    if (upper == "DOUBLE") return Double;
    // The text "None" also ends here, so a caller cannot tell it from an unknown or empty text by
    // the result.
    return None;
  }
}
