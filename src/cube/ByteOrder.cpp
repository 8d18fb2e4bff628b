/*
 * Converts byte orders to and from their label text and reports the order of the host.
 */
#include "ByteOrder.h"

#include <QSysInfo>

namespace Tavi {
  QString byteOrderText(ByteOrder order) {
    switch (order) {
      case NoByteOrder: return "None";
      case Lsb:         return "Lsb";
      case Msb:         return "Msb";
    }
    return "Error";
  }

  ByteOrder byteOrderFromText(const QString &text) {
    const QString upper = text.toUpper();
    if (upper == "LSB") return Lsb;
    if (upper == "MSB") return Msb;
    // "None" and unknown text both end here, so a caller cannot tell them apart.
    return NoByteOrder;
  }

  ByteOrder hostByteOrder() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? Lsb : Msb;
  }
}
