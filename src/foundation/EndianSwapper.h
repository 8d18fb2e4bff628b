#ifndef EndianSwapper_h
#define EndianSwapper_h

#include <cstdint>
#include <cstring>

#include <QString>

namespace Tavi {
  /**
   * Converts 2-, 4- and 8-byte values between a stated byte order ("LSB" or
   * "MSB", from a label or a parameter) and the host's, one value at a time.
   * Reversing bytes is its own inverse, so one object serves for reading
   * (file order to host order) and for writing (host order to file order).
   *
   * The conversions run once per pixel or table field: they are inline,
   * allocate nothing, decide once on the swap flag and copy at most 8 bytes.
   * Each swapped conversion uses the object's scratch space, so one object
   * must not be shared by two threads at once.
   */
  class EndianSwapper {
    public:
      explicit EndianSwapper(QString inputEndian);
      ~EndianSwapper();

      double Double(void *source) {
        return convert<double>(source);
      }

      float Float(void *source) {
        return convert<float>(source);
      }

      int Int(void *source) {
        return convert<std::int32_t>(source);
      }

      long long int LongLongInt(void *source) {
        return convert<std::int64_t>(source);
      }

      short int ShortInt(void *source) {
        return convert<std::int16_t>(source);
      }

      unsigned short int UnsignedShortInt(unsigned short int *source) {
        return convert<std::uint16_t>(source);
      }

      //! The float's bytes reordered, carried as an integer so that the
      //! reordered pattern never travels as a floating-point value.
      int ExportFloat(void *source) {
        return convert<std::int32_t>(source);
      }

    private:
      template <typename Value>
      Value convert(const void *source) {
        static_assert(sizeof(Value) <= sizeof(m_scratch), "at most 8 bytes");
        Value result;
        if (!m_swap) {
          std::memcpy(&result, source, sizeof(Value));
          return result;
        }
        const unsigned char *bytes = static_cast<const unsigned char *>(source);
        for (int i = 0; i < static_cast<int>(sizeof(Value)); ++i) {
          m_scratch[i] = bytes[static_cast<int>(sizeof(Value)) - 1 + i * m_step];
        }
        std::memcpy(&result, m_scratch, sizeof(Value));
        return result;
      }

      bool m_swap;
      int m_step;
      unsigned char m_scratch[8];
  };
}

#endif
