#include "DescriptorReadBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Tavi {
  namespace {
    //! As much as a file stream reads at a time: small blobs and table records cost one read.
    const size_t HeldBytes = 8192;
  }

  DescriptorReadBuffer::DescriptorReadBuffer(int descriptor)
      : DescriptorStreamBuffer(descriptor), m_bytes(HeldBytes), m_start(0), m_putBack(0) {
    emptyAt(0);
  }


  DescriptorReadBuffer::int_type DescriptorReadBuffer::underflow() {
    if (gptr() < egptr()) {
      return traits_type::to_int_type(*gptr());
    }
    const off_t next = position();
    const ssize_t read = readAt(m_bytes.data(), m_bytes.size(), next);
    emptyAt(next);
    if (read <= 0) {
      return traits_type::eof();
    }
    setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + read);
    return traits_type::to_int_type(*gptr());
  }


  DescriptorReadBuffer::int_type DescriptorReadBuffer::pbackfail(int_type byte) {
    const bool hadPutBack = holdsPutBack();
    int_type before;
    if (gptr() > eback()) {
      gbump(-1);
      before = traits_type::to_int_type(*gptr());
    }
    else {
      // The step back drops a byte put back before, as a seek does.
      const off_t current = position();
      emptyAt(current);
      if (current == 0) {
        return traits_type::eof();
      }
      emptyAt(current - 1);
      before = underflow();
      if (traits_type::eq_int_type(before, traits_type::eof())) {
        return traits_type::eof();
      }
    }
    if (traits_type::eq_int_type(byte, traits_type::eof())) {
      return traits_type::not_eof(byte);
    }
    if (traits_type::eq_int_type(byte, before)) {
      return byte;
    }
    if (hadPutBack) {
      return traits_type::eof();
    }
    holdPutBack(traits_type::to_char_type(byte), position());
    return byte;
  }


  std::streamsize DescriptorReadBuffer::xsgetn(char *destination, std::streamsize count) {
    std::streamsize done = 0;
    if (holdsPutBack()) {
      // A read takes a byte put back and drops it, also when it reads nothing.
      if (count > 0 && gptr() < egptr()) {
        *destination = *gptr();
        gbump(1);
        done = 1;
      }
      emptyAt(position());
    }
    while (done < count) {
      const std::streamsize held = egptr() - gptr();
      if (held > 0) {
        const std::streamsize taken = std::min(held, count - done);
        std::memcpy(destination + done, gptr(), size_t(taken));
        gbump(int(taken));
        done += taken;
      }
      else if (size_t(count - done) >= m_bytes.size()) {
        // A large read goes straight to its destination, not through the held bytes.
        const off_t next = position();
        const ssize_t read = readAt(destination + done, size_t(count - done), next);
        if (read <= 0) {
          break;
        }
        done += read;
        emptyAt(next + read);
      }
      else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
        break;
      }
    }
    return done;
  }


  DescriptorReadBuffer::pos_type DescriptorReadBuffer::seekoff(off_type offset,
                                                               std::ios_base::seekdir way,
                                                               std::ios_base::openmode which) {
    const pos_type failed(off_type(-1));
    if (!(which & std::ios_base::in)) {
      return failed;
    }
    if (offset == 0 && way == std::ios_base::cur) {
      // Telling the position keeps a byte put back, as a file stream's does.
      return pos_type(position());
    }
    // Any other seek drops a byte put back, whether it succeeds or not.
    if (holdsPutBack()) {
      emptyAt(position());
    }
    const off_t target = seekTarget(offset, way, position());
    if (target < 0) {
      return failed;
    }
    if (target >= m_start && target - m_start < egptr() - eback()) {
      setg(eback(), eback() + (target - m_start), egptr());
    }
    else {
      emptyAt(target);
    }
    return pos_type(target);
  }


  off_t DescriptorReadBuffer::position() const {
    return m_start + (gptr() - eback());
  }


  void DescriptorReadBuffer::emptyAt(off_t position) {
    m_start = position;
    setg(m_bytes.data(), m_bytes.data(), m_bytes.data());
  }


  ssize_t DescriptorReadBuffer::readAt(char *destination, size_t count, off_t position) const {
    ssize_t read;
    do {
      read = ::pread(descriptor(), destination, count, position);
    } while (read < 0 && errno == EINTR);
    return read;
  }


  void DescriptorReadBuffer::holdPutBack(char byte, off_t position) {
    m_putBack = byte;
    m_start = position;
    setg(&m_putBack, &m_putBack, &m_putBack + 1);
  }


  bool DescriptorReadBuffer::holdsPutBack() const {
    return eback() == &m_putBack;
  }
}
