#include "QueuedCopy.h"

#include <new>
#include <utility>

#include "IException.h"
#include "IString.h"
#include "Message.h"

namespace Tavi {
  namespace {
    //! How far into a copy its bytes are asked for ahead of their use.
    const qint64 prefetchedBytes = 64 * 1024;
  }

  QueuedCopy::QueuedCopy(int samples, int lines, int bands, PixelType type,
                         std::shared_ptr<char> slab, char *bytes)
      : m_slab(std::move(slab)) {
    p_nsamps = samples;
    p_nlines = lines;
    p_nbands = bands;
    p_npixels = samples * lines * bands;
    p_pixelType = type;
    p_rawbuf = bytes;
    if (!m_slab) {
      p_rawbuf = new (std::nothrow) char[size_t(byteCount())];
      if (!p_rawbuf) {
        throw IException(IException::IoError,
                         Message::MemoryAllocationFailed() + " for [" +
                             toString(BigInt(byteCount())) + "] bytes of a queued cube write",
                         TAVI_FILEINFO);
      }
    }
  }

  QueuedCopy::QueuedCopy(int samples, PixelType type, int pieces, int pieceSamples,
                         std::shared_ptr<char> slab, char *first, size_t columnStride)
      : m_slab(std::move(slab)), m_pieces(pieces), m_pieceSamples(pieceSamples),
        m_columnStride(columnStride) {
    p_rawbuf = first;
    p_nsamps = samples;
    p_nlines = 1;
    p_nbands = 1;
    p_npixels = samples;
    p_pixelType = type;
  }

  QueuedCopy::~QueuedCopy() {
    if (m_slab) {
      // The bytes are the slab's, not the buffer's to free.
      p_rawbuf = nullptr;
    }
  }

  const char *QueuedCopy::storedAt(qint64 index) const {
    const int elementSize = SizeOf(p_pixelType);
    if (!isSplit()) {
      return p_rawbuf + index * elementSize;
    }
    return piece(int(index / m_pieceSamples)) + (index % m_pieceSamples) * elementSize;
  }

  void QueuedCopy::prefetch() const {
    // A split copy's pieces go to the file as they are, untouched by the writer.
    if (isSplit()) {
      return;
    }
    const qint64 count = std::min(byteCount(), prefetchedBytes);
    for (qint64 byte = 0; byte < count; byte += 64) {
      __builtin_prefetch(p_rawbuf + byte, 0, 3);
    }
  }
}
