#include "Pixel.h"

#include <cmath>

#include <QString>

#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    //! A special double's code in another width: each class its own, any other special Lrs's.
    template <typename Code>
    Code specialCode(double d, Code null, Code lrs, Code lis, Code his, Code hrs) {
      if (d == NULL8) return null;
      if (d == LOW_INSTR_SAT8) return lis;
      if (d == HIGH_INSTR_SAT8) return his;
      if (d == HIGH_REPR_SAT8) return hrs;
      return lrs;
    }

    //! The double of a special code of another width; the width's other special codes read as Lrs.
    template <typename Code>
    double specialValue(Code d, Code null, Code lis, Code his, Code hrs) {
      if (d == null) return NULL8;
      if (d == lis) return LOW_INSTR_SAT8;
      if (d == his) return HIGH_INSTR_SAT8;
      if (d == hrs) return HIGH_REPR_SAT8;
      return LOW_REPR_SAT8;
    }
  }


  Pixel::Pixel() : m_line(0), m_sample(0), m_band(0), m_DN(Null) {
  }


  Pixel::Pixel(int sample, int line, int band, double DN)
      : m_line(line), m_sample(sample), m_band(band), m_DN(DN) {
  }


  Pixel::Pixel(const Pixel &other) = default;


  Pixel::~Pixel() = default;


  Pixel &Pixel::operator=(const Pixel &other) = default;


  int Pixel::line() const {
    return m_line;
  }


  int Pixel::sample() const {
    return m_sample;
  }


  int Pixel::band() const {
    return m_band;
  }


  double Pixel::DN() const {
    return m_DN;
  }


  // A NaN is not special, yet it has no integer value either; it takes the
  // code a low value takes, so that it never passes for a valid number.
  unsigned char Pixel::To8Bit(double d) {
    if (d < VALID_MIN8) {
      if (d == HIGH_INSTR_SAT8 || d == HIGH_REPR_SAT8) return HIGH_REPR_SAT1;
      return NULL1;
    }
    if (std::isnan(d) || d < VALID_MIN1 - 0.5) return LOW_REPR_SAT1;
    if (d > VALID_MAX1 + 0.5) return HIGH_REPR_SAT1;

    const int rounded = static_cast<int>(d + 0.5);
    if (rounded <= 0) return LOW_REPR_SAT1;
    if (rounded > VALID_MAX1) return HIGH_REPR_SAT1;
    return static_cast<unsigned char>(rounded);
  }


  short int Pixel::To16Bit(double d) {
    if (d < VALID_MIN8) {
      return specialCode(d, NULL2, LOW_REPR_SAT2, LOW_INSTR_SAT2, HIGH_INSTR_SAT2,
                         HIGH_REPR_SAT2);
    }
    if (std::isnan(d) || d < VALID_MIN2 - 0.5) return LOW_REPR_SAT2;
    if (d > VALID_MAX2 + 0.5) return HIGH_REPR_SAT2;

    const int rounded = d < 0.0 ? static_cast<int>(d - 0.5) : static_cast<int>(d + 0.5);
    if (rounded < VALID_MIN2) return LOW_REPR_SAT2;
    if (rounded > VALID_MAX2) return HIGH_REPR_SAT2;
    return static_cast<short int>(rounded);
  }


  float Pixel::To32Bit(double d) {
    if (d < VALID_MIN8) {
      return specialCode(d, NULL4, LOW_REPR_SAT4, LOW_INSTR_SAT4, HIGH_INSTR_SAT4,
                         HIGH_REPR_SAT4);
    }
    if (d > VALID_MAX8) return HIGH_REPR_SAT4;
    // Beyond the range of a float the nearest float is an infinity.
    return static_cast<float>(d);
  }


  float Pixel::ToFloat(double d) {
    return To32Bit(d);
  }


  // Every integer code and its special class is exact in a double and in a
  // float, so the way through the double is the direct conversion.
  float Pixel::ToFloat(unsigned char d) {
    return To32Bit(ToDouble(d));
  }


  float Pixel::ToFloat(short int d) {
    return To32Bit(ToDouble(d));
  }


  double Pixel::ToDouble(unsigned char d) {
    if (d == NULL1) return NULL8;
    if (d == HIGH_REPR_SAT1) return HIGH_REPR_SAT8;
    return static_cast<double>(d);
  }


  double Pixel::ToDouble(short int d) {
    if (d < VALID_MIN2) {
      return specialValue<short int>(d, NULL2, LOW_INSTR_SAT2, HIGH_INSTR_SAT2, HIGH_REPR_SAT2);
    }
    return static_cast<double>(d);
  }


  double Pixel::ToDouble(float d) {
    if (d < VALID_MIN4) {
      return specialValue(d, NULL4, LOW_INSTR_SAT4, HIGH_INSTR_SAT4, HIGH_REPR_SAT4);
    }
    if (d > VALID_MAX4) return HIGH_REPR_SAT8;
    return static_cast<double>(d);
  }


  std::string Pixel::ToString(double d) {
    if (!(d < VALID_MIN8)) {
      return QString::number(d, 'g', 6).toStdString();
    }
    if (d == NULL8) return "Null";
    if (d == LOW_REPR_SAT8) return "Lrs";
    if (d == HIGH_REPR_SAT8) return "Hrs";
    if (d == HIGH_INSTR_SAT8) return "His";
    if (d == LOW_INSTR_SAT8) return "Lis";
    return "Invalid";
  }


  unsigned char Pixel::To8Bit() const {
    return To8Bit(m_DN);
  }


  short int Pixel::To16Bit() const {
    return To16Bit(m_DN);
  }


  float Pixel::To32Bit() const {
    return To32Bit(m_DN);
  }


  float Pixel::ToFloat() const {
    return ToFloat(m_DN);
  }


  double Pixel::ToDouble() const {
    return m_DN;
  }


  std::string Pixel::ToString() const {
    return ToString(m_DN);
  }
}
