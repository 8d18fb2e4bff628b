#ifndef ByteOrder_h
#define ByteOrder_h

#include <QString>

namespace Tavi {
  //! Byte order of stored values; the numbers are shared with other subsystems.
  enum ByteOrder {
    NoByteOrder = 0,
    Lsb,
    Msb
  };

  //! "None", "Lsb" or "Msb" ("Error" for a value that names no order).
  QString byteOrderText(ByteOrder order);

  //! "LSB" and "MSB" in any letter case; anything else gives NoByteOrder.
  ByteOrder byteOrderFromText(const QString &text);

  //! The order in which this machine keeps its numbers.
  ByteOrder hostByteOrder();
}

#endif
