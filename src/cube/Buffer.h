#ifndef Buffer_h
#define Buffer_h

#include "PixelType.h"

namespace Tavi {
  /**
   * A block of samples x lines x bands pixels anchored at a base position in a
   * cube: the unit in which every program moves pixels to and from cubes.
   * Each pixel is held as a double for processing; beside that a raw array,
   * sized for the cube's stored pixel type, receives the stored values the I/O
   * engine read. Pixels run samples fastest, then lines, then bands.
   */
  class Buffer {
    public:
      Buffer();
      Buffer(int samples, int lines, int bands, PixelType type);
      Buffer(const Buffer &other);
      ~Buffer();

      Buffer &operator=(const double &value);
      //! Buffers of different shapes cannot be assigned; managers assign shape and walk.
      Buffer &operator=(const Buffer &) = delete;

      void SetBasePosition(int sample, int line, int band);

      int Sample(int index = 0) const {
        return p_sample + index % p_nsamps;
      }
      int Line(int index = 0) const {
        return p_line + (index % (p_nsamps * p_nlines)) / p_nsamps;
      }
      int Band(int index = 0) const {
        return p_band + index / (p_nsamps * p_nlines);
      }
      void Position(int index, int &sample, int &line, int &band) const;

      //! The array index of a cube position inside the buffer, checked.
      int Index(int sample, int line, int band) const;

      //! The pixel at index, checked.
      double at(int index) const;

      double &operator[](int index) {
        return p_buf[index];
      }
      const double &operator[](int index) const {
        return p_buf[index];
      }

      int size() const {
        return p_npixels;
      }
      int SampleDimension() const {
        return p_nsamps;
      }
      int LineDimension() const {
        return p_nlines;
      }
      int BandDimension() const {
        return p_nbands;
      }
      int SampleCount() const {
        return p_nsamps;
      }
      int LineCount() const {
        return p_nlines;
      }
      int BandCount() const {
        return p_nbands;
      }
      int PixelCount() const {
        return p_npixels;
      }

      double *DoubleData() const {
        return p_buf;
      }
      void *RawData() const {
        return p_rawbuf;
      }
      PixelType Type() const {
        return p_pixelType;
      }

      //! Copies the other buffer's doubles, and its raw pixels when includeRawBuf.
      void Copy(const Buffer &in, bool includeRawBuf);

      //! Copies from other when this buffer lies wholly inside it; says whether it did.
      bool CopyOverlapFrom(const Buffer &other);

    protected:
      //! samples x lines x bands, refused when the int pixel count cannot hold it.
      static int pixelCountOf(int samples, int lines, int bands);
      void Allocate();
      void Free();

      int p_sample;
      int p_nsamps;
      int p_line;
      int p_nlines;
      int p_band;
      int p_nbands;
      int p_npixels;
      double *p_buf;
      PixelType p_pixelType;
      char *p_rawbuf;
  };
}

#endif
