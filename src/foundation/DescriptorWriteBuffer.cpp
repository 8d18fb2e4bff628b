/*
 * Gathers small writes in memory and passes them to the file with pwrite, at a position it tracks
 * itself. The logical position is m_start plus the bytes between pbase and pptr, and emptyAt
 * resets both together. A full buffer, a sync, a real seek and a large write first go through
 * writeHeld, so bytes reach the file in the order they were written.
 */
#include "DescriptorWriteBuffer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Tavi {
  namespace {
    //! Records of a table, each a few bytes, go to the file in runs of this many.
    const size_t HeldBytes = 65536;
  }

  DescriptorWriteBuffer::DescriptorWriteBuffer(int descriptor)
      : DescriptorStreamBuffer(descriptor), m_bytes(HeldBytes), m_start(0), m_writeError(0) {
    emptyAt(0);
  }


  DescriptorWriteBuffer::~DescriptorWriteBuffer() {
    writeHeld();
  }


  DescriptorWriteBuffer::int_type DescriptorWriteBuffer::overflow(int_type byte) {
    if (!writeHeld()) {
      return traits_type::eof();
    }
    // writeHeld has left the whole buffer free, so the byte that found no room fits now; with eof
    // as the argument there is only the flush to do.
    if (!traits_type::eq_int_type(byte, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(byte);
      pbump(1);
    }
    return traits_type::not_eof(byte);
  }


  std::streamsize DescriptorWriteBuffer::xsputn(const char *source, std::streamsize count) {
    // With 65530 bytes held, 10 more do not fit in the 6 left: the held bytes are written first
    // and the 10 then start an empty buffer.
    if (count <= epptr() - pptr()) {
      std::memcpy(pptr(), source, size_t(count));
      pbump(int(count));
      return count;
    }
    if (!writeHeld()) {
      return 0;
    }
    if (size_t(count) < m_bytes.size()) {
      std::memcpy(pptr(), source, size_t(count));
      pbump(int(count));
      return count;
    }
    // A large write goes straight to the file, not through the held bytes.
    const off_t start = m_start;
    emptyAt(start + count);
    return writeAt(source, size_t(count), start) ? count : 0;
  }


  int DescriptorWriteBuffer::sync() {
    return writeHeld() ? 0 : -1;
  }


  DescriptorWriteBuffer::pos_type DescriptorWriteBuffer::seekoff(off_type offset,
                                                                 std::ios_base::seekdir way,
                                                                 std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if (!(which & std::ios_base::out)) {
      return failed;
    }
    if (offset == 0 && way == std::ios_base::cur) {
      return pos_type(position());
    }
    // Held bytes must be written before the target is worked out: this makes m_start the current
    // position and lets the file size from fstat include them.
    if (!writeHeld()) {
      return failed;
    }
    const off_t target = seekTarget(offset, way, m_start);
    if (target < 0) {
      return failed;
    }
    emptyAt(target);
    return pos_type(target);
  }


  off_t DescriptorWriteBuffer::position() const {
    return m_start + (pptr() - pbase());
  }


  void DescriptorWriteBuffer::emptyAt(off_t position) {
    m_start = position;
    setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
  }


  bool DescriptorWriteBuffer::writeHeld() {
    const off_t start = m_start;
    const size_t held = size_t(pptr() - pbase());
    // Dropped either way: bytes the file refused once are not offered again.
    emptyAt(start + off_t(held));
    // emptyAt only resets the pointers, so the bytes are still in m_bytes to be written.
    return writeAt(m_bytes.data(), held, start);
  }


  bool DescriptorWriteBuffer::writeAt(const char *source, size_t count, off_t position) {
    if (!writeWhole(descriptor(), source, count, position)) {
      m_writeError = errno;
      return false;
    }
    return true;
  }


  bool DescriptorWriteBuffer::writeWhole(int descriptor, const char *source, size_t count,
                                         off_t position) {
    while (count > 0) {
      const ssize_t written = ::pwrite(descriptor, source, count, position);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        if (written == 0) {
          errno = ENOSPC;
        }
        return false;
      }
      // pwrite may take only part: if 3000 of 8000 bytes go, the loop offers the other 5000 at a
      // position 3000 further on.
      source += written;
      count -= size_t(written);
      position += written;
    }
    return true;
  }
}
