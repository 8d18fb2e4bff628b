#ifndef Pixel_h
#define Pixel_h

#include <string>

namespace Tavi {
  /**
   * One cube pixel: where it lies (sample, line, band) and its value. It also
   * carries the conversions of a value between the four stored widths
   * (unsigned 8-bit, signed 16-bit, 32-bit and 64-bit floating point) that
   * keep every special pixel special, so that instrument programs that
   * handle raw values of one width move them to another without turning a
   * Null into a number or a saturated value into a valid one. Each
   * conversion exists as a static operation on a value and as a member
   * operation on the record's value.
   */
  class Pixel {
    public:
      Pixel();
      //! Note the order: sample first, then line.
      Pixel(int sample, int line, int band, double DN);
      Pixel(const Pixel &other);
      virtual ~Pixel();

      Pixel &operator=(const Pixel &other);

      int line() const;
      int sample() const;
      int band() const;
      double DN() const;

      static unsigned char To8Bit(double d);
      static short int To16Bit(double d);
      static float To32Bit(double d);
      //! The same mapping as To32Bit.
      static float ToFloat(double d);
      static float ToFloat(unsigned char d);
      static float ToFloat(short int d);
      static double ToDouble(unsigned char d);
      static double ToDouble(short int d);
      static double ToDouble(float d);
      //! The value in Qt's general notation with 6 digits, or the name of its special class.
      static std::string ToString(double d);

      unsigned char To8Bit() const;
      short int To16Bit() const;
      float To32Bit() const;
      float ToFloat() const;
      //! The value itself: it is stored as a double.
      double ToDouble() const;
      std::string ToString() const;

    private:
      int m_line;
      int m_sample;
      int m_band;
      double m_DN;
  };
}

#endif
