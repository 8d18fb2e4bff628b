#ifndef DescriptorWriteBuffer_h
#define DescriptorWriteBuffer_h

#include <vector>

#include <sys/types.h>

#include "DescriptorStreamBuffer.h"

namespace Tavi {
  /**
   * A stream buffer that writes a file through a descriptor already open on
   * it, for an std::ostream over a file that a writer holds open: what it
   * writes goes into that file, even after another file has been renamed
   * over its name or the name removed, and nothing is opened again. It
   * writes at positions of its own (pwrite), so the descriptor's offset,
   * which the holder's other reads and writes rely on, never moves.
   *
   * It seeks and writes as a file stream's buffer does: a seek to a
   * negative position fails, a seek past the end succeeds and a write there
   * leaves zero bytes between the old end and what it writes. It holds
   * bytes until it is synced (the stream flushed), sought or full; a write
   * the file refuses (a full disk) fails that call, which the stream shows
   * as its bad state. Bytes still held when it is destroyed are written
   * then, where a failure can no longer be told: a writer flushes first.
   *
   * The descriptor stays its holder's (DescriptorStreamBuffer).
   */
  class DescriptorWriteBuffer : public DescriptorStreamBuffer {
    public:
      explicit DescriptorWriteBuffer(int descriptor);
      ~DescriptorWriteBuffer() override;

      //! The system's error number of the last write the file refused, 0 while none was.
      int writeError() const { return m_writeError; }

      /**
       * Writes every byte at the file position through the descriptor,
       * leaving its offset alone; false when the file refuses some, with
       * errno the reason (a write that takes nothing without an error can
       * only be a full file system).
       */
      static bool writeWhole(int descriptor, const char *source, size_t count, off_t position);

    protected:
      int_type overflow(int_type byte) override;
      std::streamsize xsputn(const char *source, std::streamsize count) override;
      int sync() override;
      pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                       std::ios_base::openmode which) override;

    private:
      //! The file position of the next byte written.
      off_t position() const;
      //! Holds no bytes; the next write goes to the file position.
      void emptyAt(off_t position);
      //! Writes the bytes held; false when the file took them not all.
      bool writeHeld();
      //! Writes every byte at the file position; false when the file refuses some.
      bool writeAt(const char *source, size_t count, off_t position);

      std::vector<char> m_bytes;
      //! The file position of the first byte held.
      off_t m_start;
      int m_writeError;
  };
}

#endif
