#ifndef SpecialPixel_h
#define SpecialPixel_h

#include <cstdint>

#include <QString>

#include "IString.h"

namespace Tavi {
  // The special pixel values: five reserved values that travel through
  // processing beside ordinary numbers and mean "no data" or saturation.
  // They are defined by their bit patterns, which are stored in cube files
  // and exchanged with other programs, so the floating-point constants are
  // made from those patterns, never from decimal literals. All of them lie
  // below ValidMinimum, so a value is special when it is less than it.

  //! The bit patterns of the 8-byte special values.
  inline constexpr std::int64_t IVALID_MIN8 = static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFAULL);
  inline constexpr std::int64_t INULL8 = static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFBULL);
  inline constexpr std::int64_t ILOW_REPR_SAT8 = static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFCULL);
  inline constexpr std::int64_t ILOW_INSTR_SAT8 = static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFDULL);
  inline constexpr std::int64_t IHIGH_INSTR_SAT8 =
      static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFEULL);
  inline constexpr std::int64_t IHIGH_REPR_SAT8 = static_cast<std::int64_t>(0xFFEFFFFFFFFFFFFFULL);

  //! The bit patterns of the 4-byte special values.
  inline constexpr std::int32_t IVALID_MIN4 = static_cast<std::int32_t>(0xFF7FFFFAU);
  inline constexpr std::int32_t INULL4 = static_cast<std::int32_t>(0xFF7FFFFBU);
  inline constexpr std::int32_t ILOW_REPR_SAT4 = static_cast<std::int32_t>(0xFF7FFFFCU);
  inline constexpr std::int32_t ILOW_INSTR_SAT4 = static_cast<std::int32_t>(0xFF7FFFFDU);
  inline constexpr std::int32_t IHIGH_INSTR_SAT4 = static_cast<std::int32_t>(0xFF7FFFFEU);
  inline constexpr std::int32_t IHIGH_REPR_SAT4 = static_cast<std::int32_t>(0xFF7FFFFFU);

  // 8-byte (double) special values, long names.
  inline constexpr double VALID_MIN8 = __builtin_bit_cast(double, IVALID_MIN8);
  inline constexpr double NULL8 = __builtin_bit_cast(double, INULL8);
  inline constexpr double LOW_REPR_SAT8 = __builtin_bit_cast(double, ILOW_REPR_SAT8);
  inline constexpr double LOW_INSTR_SAT8 = __builtin_bit_cast(double, ILOW_INSTR_SAT8);
  inline constexpr double HIGH_INSTR_SAT8 = __builtin_bit_cast(double, IHIGH_INSTR_SAT8);
  inline constexpr double HIGH_REPR_SAT8 = __builtin_bit_cast(double, IHIGH_REPR_SAT8);
  //! The largest finite double.
  inline constexpr double VALID_MAX8 =
      __builtin_bit_cast(double, static_cast<std::int64_t>(0x7FEFFFFFFFFFFFFFULL));

  // The same values by their short names.
  inline constexpr double ValidMinimum = VALID_MIN8;
  inline constexpr double Null = NULL8;
  inline constexpr double Lrs = LOW_REPR_SAT8;
  inline constexpr double Lis = LOW_INSTR_SAT8;
  inline constexpr double His = HIGH_INSTR_SAT8;
  inline constexpr double Hrs = HIGH_REPR_SAT8;
  inline constexpr double ValidMaximum = VALID_MAX8;

  // 4-byte (float) special values, as Real pixels store them.
  inline constexpr float VALID_MIN4 = __builtin_bit_cast(float, IVALID_MIN4);
  inline constexpr float NULL4 = __builtin_bit_cast(float, INULL4);
  inline constexpr float LOW_REPR_SAT4 = __builtin_bit_cast(float, ILOW_REPR_SAT4);
  inline constexpr float LOW_INSTR_SAT4 = __builtin_bit_cast(float, ILOW_INSTR_SAT4);
  inline constexpr float HIGH_INSTR_SAT4 = __builtin_bit_cast(float, IHIGH_INSTR_SAT4);
  inline constexpr float HIGH_REPR_SAT4 = __builtin_bit_cast(float, IHIGH_REPR_SAT4);
  //! The largest finite float, the upper limit of 4-byte stored values.
  inline constexpr float VALID_MAX4 =
      __builtin_bit_cast(float, static_cast<std::int32_t>(0x7F7FFFFFU));

  // UnsignedByte stored codes: 0 and 255 are shared by the low and by the
  // high special values, so a stored 0 reads back as Null and 255 as Hrs.
  inline constexpr unsigned char VALID_MIN1 = 1;
  inline constexpr unsigned char NULL1 = 0;
  inline constexpr unsigned char LOW_REPR_SAT1 = 0;
  inline constexpr unsigned char LOW_INSTR_SAT1 = 0;
  inline constexpr unsigned char HIGH_INSTR_SAT1 = 255;
  inline constexpr unsigned char HIGH_REPR_SAT1 = 255;
  inline constexpr unsigned char VALID_MAX1 = 254;

  // SignedWord stored codes; -32763 to -32753 are reserved as well and read
  // back as Lrs.
  inline constexpr short VALID_MIN2 = -32752;
  inline constexpr short NULL2 = -32768;
  inline constexpr short LOW_REPR_SAT2 = -32767;
  inline constexpr short LOW_INSTR_SAT2 = -32766;
  inline constexpr short HIGH_INSTR_SAT2 = -32765;
  inline constexpr short HIGH_REPR_SAT2 = -32764;
  inline constexpr short VALID_MAX2 = 32767;

  // UnsignedWord stored codes: everything outside this range is reserved.
  // The codes below the range and the top two codes carry the special values,
  // in the same order as the SignedWord codes; the other reserved codes above
  // the range read back as Hrs.
  inline constexpr unsigned short VALID_MINU2 = 3;
  inline constexpr unsigned short NULLU2 = 0;
  inline constexpr unsigned short LOW_REPR_SATU2 = 1;
  inline constexpr unsigned short LOW_INSTR_SATU2 = 2;
  inline constexpr unsigned short HIGH_INSTR_SATU2 = 65534;
  inline constexpr unsigned short HIGH_REPR_SATU2 = 65535;
  inline constexpr unsigned short VALID_MAXU2 = 65522;

  // Tests of a value; each is one plain comparison, cheap enough for pixel loops.

  //! True for the five special values and everything else below ValidMinimum.
  inline bool IsSpecial(double value) {
    return value < VALID_MIN8;
  }

  inline bool IsSpecial(float value) {
    return value < VALID_MIN4;
  }

  //! Not special; NaN is neither special nor valid.
  inline bool IsValidPixel(double value) {
    return value >= VALID_MIN8;
  }

  inline bool IsValidPixel(float value) {
    return value >= VALID_MIN4;
  }

  inline bool IsNullPixel(double value) {
    return value == NULL8;
  }

  inline bool IsNullPixel(float value) {
    return value == NULL4;
  }

  inline bool IsLrsPixel(double value) {
    return value == LOW_REPR_SAT8;
  }

  inline bool IsLrsPixel(float value) {
    return value == LOW_REPR_SAT4;
  }

  inline bool IsLisPixel(double value) {
    return value == LOW_INSTR_SAT8;
  }

  inline bool IsLisPixel(float value) {
    return value == LOW_INSTR_SAT4;
  }

  inline bool IsHisPixel(double value) {
    return value == HIGH_INSTR_SAT8;
  }

  inline bool IsHisPixel(float value) {
    return value == HIGH_INSTR_SAT4;
  }

  inline bool IsHrsPixel(double value) {
    return value == HIGH_REPR_SAT8;
  }

  inline bool IsHrsPixel(float value) {
    return value == HIGH_REPR_SAT4;
  }

  //! Low saturation, of the representation or of the instrument.
  inline bool IsLowPixel(double value) {
    return value == LOW_REPR_SAT8 || value == LOW_INSTR_SAT8;
  }

  //! High saturation, of the representation or of the instrument.
  inline bool IsHighPixel(double value) {
    return value == HIGH_REPR_SAT8 || value == HIGH_INSTR_SAT8;
  }

  /**
   * A pixel value as shown to users (the viewer's tracking tools, camera
   * point information): "Null", "Lrs", "Hrs", "His" or "Lis" for the special
   * values, "Invalid" for any other value below ValidMinimum, and otherwise
   * the number in the general format of the C locale with the given
   * significant digits, as printf's %.*g writes it (plain notation for
   * decimal exponents from -4 to precision - 1, exponent notation beyond,
   * trailing zeros dropped). A NaN is not below ValidMinimum and prints as
   * nan.
   */
  inline QString PixelToString(double value, int precision = 8) {
    if (value < ValidMinimum) {
      if (value == NULL8) return "Null";
      if (value == LOW_REPR_SAT8) return "Lrs";
      if (value == HIGH_REPR_SAT8) return "Hrs";
      if (value == HIGH_INSTR_SAT8) return "His";
      if (value == LOW_INSTR_SAT8) return "Lis";
      return "Invalid";
    }
    return QString::number(value, 'g', precision);
  }
}

#endif
