#ifndef DescriptorStreamBuffer_h
#define DescriptorStreamBuffer_h

#include <ios>
#include <streambuf>

#include <sys/types.h>

namespace Tavi {
  /**
   * What the stream buffers over a descriptor already open on a file share
   * (DescriptorReadBuffer, DescriptorWriteBuffer): the descriptor, and where
   * a seek leads, as in a file stream's buffer: from the file's start, the
   * current position or the file's end; a seek to a negative position fails
   * and one past the end leads there.
   *
   * The descriptor stays its holder's and must stay open while the buffer
   * is used. One thread at a time.
   */
  class DescriptorStreamBuffer : public std::streambuf {
    public:
      DescriptorStreamBuffer(const DescriptorStreamBuffer &) = delete;
      DescriptorStreamBuffer &operator=(const DescriptorStreamBuffer &) = delete;

    protected:
      explicit DescriptorStreamBuffer(int descriptor);

      //! A seek from the file's start (seekoff).
      pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

      /**
       * The file position a seek by the offset leads to, from the current
       * position given for a seek from there; -1 when it lies before the
       * file's start or the file's size, for a seek from its end, cannot be
       * had.
       */
      off_t seekTarget(off_type offset, std::ios_base::seekdir way, off_t current) const;

      int descriptor() const { return m_descriptor; }

    private:
      int m_descriptor;
  };
}

#endif
