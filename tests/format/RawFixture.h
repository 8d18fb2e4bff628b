#ifndef RawFixture_h
#define RawFixture_h

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include <QByteArray>

#include "ByteOrder.h"
#include "PixelType.h"
#include "ProcessImport.h"

namespace Tavi {
  namespace Testing {
    //! The stored value of a fixture pixel at a 1-based sample, line and band.
    using StoredValue = std::function<double(int sample, int line, int band)>;

    //! The bytes of one stored value of the type in the byte order.
    inline QByteArray storedBytes(double value, PixelType type, ByteOrder order) {
      unsigned char bytes[8] = {};
      int size = SizeOf(type);
      switch (type) {
        case UnsignedByte: bytes[0] = static_cast<unsigned char>(value); break;
        case UnsignedWord: {
          const std::uint16_t v = static_cast<std::uint16_t>(value);
          std::memcpy(bytes, &v, 2);
          break;
        }
        case SignedWord: {
          const std::int16_t v = static_cast<std::int16_t>(value);
          std::memcpy(bytes, &v, 2);
          break;
        }
        case Real: {
          const float v = static_cast<float>(value);
          std::memcpy(bytes, &v, 4);
          break;
        }
        case Double: std::memcpy(bytes, &value, 8); break;
        default: size = 0;
      }
      QByteArray result(reinterpret_cast<const char *>(bytes), size);
      if (order != hostByteOrder()) {
        std::reverse(result.begin(), result.end());
      }
      return result;
    }

    /**
     * A raw raster file as the importer describes it: the pixels in a layout,
     * type and byte order, with every byte area around them filled with a
     * letter of its own (file header 'F', band headers 'H', band trailers
     * 'T', line prefixes 'P', line suffixes 'S', file trailer 'E').
     */
    struct RawFixture {
      int samples = 1, lines = 1, bands = 1;
      PixelType type = UnsignedByte;
      ByteOrder order = Lsb;
      ProcessImport::Interleave layout = ProcessImport::BSQ;
      int fileHeader = 0, dataHeader = 0, dataTrailer = 0, prefix = 0, suffix = 0,
          fileTrailer = 0;
      StoredValue value = [](int s, int l, int b) { return double(s + 10 * l + 100 * b); };

      QByteArray pixel(int s, int l, int b) const {
        return storedBytes(value(s, l, b), type, order);
      }

      QByteArray lineOfBand(int l, int b) const {
        QByteArray bytes(prefix, 'P');
        for (int s = 1; s <= samples; s++) bytes += pixel(s, l, b);
        return bytes + QByteArray(suffix, 'S');
      }

      QByteArray bytes() const {
        QByteArray file(fileHeader, 'F');
        if (layout == ProcessImport::BSQ) {
          for (int b = 1; b <= bands; b++) {
            file += QByteArray(dataHeader, 'H');
            for (int l = 1; l <= lines; l++) file += lineOfBand(l, b);
            file += QByteArray(dataTrailer, 'T');
          }
        }
        else if (layout == ProcessImport::BIL) {
          for (int l = 1; l <= lines; l++) {
            for (int b = 1; b <= bands; b++) file += lineOfBand(l, b);
          }
        }
        else {
          for (int l = 1; l <= lines; l++) {
            file += QByteArray(prefix, 'P');
            for (int s = 1; s <= samples; s++) {
              for (int b = 1; b <= bands; b++) file += pixel(s, l, b);
            }
            file += QByteArray(suffix, 'S');
          }
        }
        return file + QByteArray(fileTrailer, 'E');
      }

      //! Describes the file to the importer.
      void describe(ProcessImport &import, const QString &path) const {
        import.SetInputFile(path);
        import.SetDimensions(samples, lines, bands);
        import.SetPixelType(type);
        import.SetByteOrder(order);
        import.SetOrganization(layout);
        import.SetFileHeaderBytes(fileHeader);
        import.SetDataHeaderBytes(dataHeader);
        import.SetDataTrailerBytes(dataTrailer);
        import.SetDataPrefixBytes(prefix);
        import.SetDataSuffixBytes(suffix);
        import.SetFileTrailerBytes(fileTrailer);
      }
    };
  }
}

#endif
