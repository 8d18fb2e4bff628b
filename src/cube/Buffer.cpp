/*
 * Holds a block of pixels in two parallel arrays, doubles and raw stored values, and translates
 * between array indexes and cube positions. A buffer with a shape gets its arrays from Allocate,
 * which sets up both or throws with neither held, and gives them back through Free. Filling with a
 * value and CopyOverlapFrom change only the doubles, so the raw array may afterwards hold
 * something else. Moving the base position touches no pixels.
 */
#include "Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "IException.h"
#include "Message.h"

namespace Tavi {
  // An empty buffer has no arrays and zero dimensions. Sample, Line and Band divide by the
  // dimensions, so they must not be called on it.
  Buffer::Buffer()
      : p_sample(0), p_nsamps(0), p_line(0), p_nlines(0), p_band(0), p_nbands(0), p_npixels(0),
        p_buf(nullptr), p_pixelType(None), p_rawbuf(nullptr) {
  }

  Buffer::Buffer(int samples, int lines, int bands, PixelType type)
      : p_sample(0), p_nsamps(samples), p_line(0), p_nlines(lines), p_band(0), p_nbands(bands),
        p_npixels(0), p_buf(nullptr), p_pixelType(type), p_rawbuf(nullptr) {
    if (p_nsamps < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for sample dimensions (nsamps)",
                       TAVI_FILEINFO);
    }
    if (p_nlines < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for line dimensions (nlines)",
                       TAVI_FILEINFO);
    }
    if (p_nbands < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for band dimensions (nbands)",
                       TAVI_FILEINFO);
    }
    p_npixels = pixelCountOf(p_nsamps, p_nlines, p_nbands);
    Allocate();
  }

  Buffer::Buffer(const Buffer &other)
      : p_sample(other.p_sample), p_nsamps(other.p_nsamps), p_line(other.p_line),
        p_nlines(other.p_nlines), p_band(other.p_band), p_nbands(other.p_nbands),
        p_npixels(other.p_npixels), p_buf(nullptr), p_pixelType(other.p_pixelType),
        p_rawbuf(nullptr) {
    // An empty source has no arrays to copy, and this buffer then stays empty too.
    if (p_npixels > 0) {
      Allocate();
      Copy(other, true);
    }
  }

  Buffer::~Buffer() {
    Free();
  }

  Buffer &Buffer::operator=(const double &value) {
    std::fill(p_buf, p_buf + p_npixels, value);
    return *this;
  }

  // Nothing is checked here: a base may lie at zero, below it or past the cube's edge, as it does
  // for boxes near the edges.
  void Buffer::SetBasePosition(int sample, int line, int band) {
    p_sample = sample;
    p_line = line;
    p_band = band;
  }

  void Buffer::Position(int index, int &sample, int &line, int &band) const {
    sample = Sample(index);
    line = Line(index);
    band = Band(index);
  }

  int Buffer::Index(int sample, int line, int band) const {
    if (sample < p_sample || sample > p_sample + p_nsamps - 1) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(sample),
                       TAVI_FILEINFO);
    }
    if (line < p_line || line > p_line + p_nlines - 1) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(line),
                       TAVI_FILEINFO);
    }
    if (band < p_band || band > p_band + p_nbands - 1) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(band),
                       TAVI_FILEINFO);
    }
    // The inverse of Position. With base (1, 1, 1) and a shape of 10 x 5 x 2, position (3, 2, 2)
    // gives 2 + 10 * (1 + 5 * 1) = 62.
    return (sample - p_sample) + p_nsamps * ((line - p_line) + p_nlines * (band - p_band));
  }

  double Buffer::at(int index) const {
    if (index < 0 || index >= p_npixels) {
      throw IException(IException::ProgrammerError, Message::ArraySubscriptNotInRange(index),
                       TAVI_FILEINFO);
    }
    return p_buf[index];
  }

  // Only the pixel counts must agree, not the shapes, and the base position stays as it is. Both
  // checks come before the first write, so a refused copy changes nothing.
  void Buffer::Copy(const Buffer &in, bool includeRawBuf) {
    if (p_npixels != in.p_npixels) {
      throw IException(IException::ProgrammerError, "Input and output buffers are not the same size",
                       TAVI_FILEINFO);
    }
    if (includeRawBuf && p_pixelType != in.p_pixelType) {
      throw IException(IException::ProgrammerError,
                       "Input and output buffers are not the same pixel type", TAVI_FILEINFO);
    }
    std::copy(in.p_buf, in.p_buf + p_npixels, p_buf);
    if (includeRawBuf && p_rawbuf && in.p_rawbuf) {
      std::memcpy(p_rawbuf, in.p_rawbuf, size_t(p_npixels) * size_t(SizeOf(p_pixelType)));
    }
  }

  // All or nothing: a buffer that reaches outside other in any dimension is left untouched.
  bool Buffer::CopyOverlapFrom(const Buffer &other) {
    const bool isSubset = p_sample >= other.p_sample &&
                          p_sample + p_nsamps - 1 <= other.p_sample + other.p_nsamps - 1 &&
                          p_line >= other.p_line &&
                          p_line + p_nlines - 1 <= other.p_line + other.p_nlines - 1 &&
                          p_band >= other.p_band &&
                          p_band + p_nbands - 1 <= other.p_band + other.p_nbands - 1 &&
                          p_npixels <= other.p_npixels;
    if (isSubset) {
      for (int i = 0; i < p_npixels; i++) {
        p_buf[i] = other.p_buf[other.Index(Sample(i), Line(i), Band(i))];
      }
    }
    return isSubset;
  }

  // Pixels are counted and indexed in an int: a larger shape would wrap to a
  // count that no longer matches it, and a read of the shape would then fill
  // far past the end of the arrays. No such buffer could be allocated anyway.
  int Buffer::pixelCountOf(int samples, int lines, int bands) {
    // The cast on the first factor makes the products 64-bit: 50000 x 50000 x 1 gives 2500000000,
    // which is above the int maximum of 2147483647 and is refused.
    const qint64 count = qint64(samples) * lines * bands;
    if (count > std::numeric_limits<int>::max()) {
      throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(),
                       TAVI_FILEINFO);
    }
    return int(count);
  }

  void Buffer::Allocate() {
    // A type without a positive size gets a raw array of zero bytes. Such an allocation still
    // returns a non-null pointer, so the test below does not take it for a failure.
    const int pixelSize = std::max(SizeOf(p_pixelType), 0);
    p_buf = new (std::nothrow) double[size_t(p_npixels)];
    if (p_buf) {
      p_rawbuf = new (std::nothrow) char[size_t(p_npixels) * size_t(pixelSize)];
    }
    if (!p_buf || !p_rawbuf) {
      // The destructor does not run when a constructor throws, so an array already obtained has to
      // be released here.
      Free();
      throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(), TAVI_FILEINFO);
    }
  }

  void Buffer::Free() {
    delete[] p_buf;
    // Nulling the pointers makes a second Free harmless, as when Allocate has failed and the
    // destructor follows.
    p_buf = nullptr;
    delete[] p_rawbuf;
    p_rawbuf = nullptr;
  }
}
