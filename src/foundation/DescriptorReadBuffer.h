#ifndef DescriptorReadBuffer_h
#define DescriptorReadBuffer_h

#include <vector>

#include <sys/types.h>

#include "DescriptorStreamBuffer.h"

namespace Tavi {
  /**
   * A stream buffer that reads a file through a descriptor already open on
   * it, for an std::istream over a file that a reader holds open: what it
   * reads is that file, even after another file has been renamed over its
   * name or the name removed, and nothing is opened again. It reads at
   * positions of its own (pread), so the descriptor's offset, which the
   * holder's other reads rely on, never moves.
   *
   * It reads, seeks and puts back as a file stream's buffer does: a seek to
   * a negative position fails, a seek past the end succeeds and the next
   * read there finds the end. A seek within the bytes it holds reads nothing
   * again. A byte can be put back before every position but the first, at
   * the end too (the label reader steps back there to count the lines up to
   * an error); a byte put back that differs from the file's is read once in
   * its place, one such byte at a time, and a seek drops it.
   *
   * The descriptor stays its holder's (DescriptorStreamBuffer).
   */
  class DescriptorReadBuffer : public DescriptorStreamBuffer {
    public:
      explicit DescriptorReadBuffer(int descriptor);

    protected:
      int_type underflow() override;
      int_type pbackfail(int_type byte) override;
      std::streamsize xsgetn(char *destination, std::streamsize count) override;
      pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                       std::ios_base::openmode which) override;

    private:
      //! The file position of the next byte to read.
      off_t position() const;
      //! Holds no bytes; the next read starts at the file position.
      void emptyAt(off_t position);
      //! Bytes read into the destination at the file position: 0 at the end, -1 on failure.
      ssize_t readAt(char *destination, size_t count, off_t position) const;
      //! Holds one byte put back in place of the file's at the file position.
      void holdPutBack(char byte, off_t position);
      bool holdsPutBack() const;

      std::vector<char> m_bytes;
      //! The file position of the first byte held.
      off_t m_start;
      //! A byte put back that differs from the file's, held while it is read.
      char m_putBack;
  };
}

#endif
