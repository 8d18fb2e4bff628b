#ifndef QueuedCopy_h
#define QueuedCopy_h

#include <algorithm>
#include <memory>

#include "Buffer.h"

namespace Tavi {
  /**
   * A written buffer's place in the write-behind queue: the buffer's shape
   * and position, with its values already converted to the file's stored
   * elements in the raw array. It has no doubles, which a queued write never
   * reads, so the queue holds only the bytes that reach the file.
   *
   * Its bytes lie in a slab shared with other copies (the slab lives while
   * any copy in it does) or, for a large copy, in memory of its own. A whole
   * line that crosses several columns of chunks may be split: its piece for
   * each column lies in that column's region of the slab, so that the pieces
   * of one column of consecutive lines lie one after another.
   */
  class QueuedCopy : public Buffer {
    public:
      //! Stored elements in a slab of copies, or in bytes of its own when slab is null.
      QueuedCopy(int samples, int lines, int bands, PixelType type, std::shared_ptr<char> slab,
                 char *bytes);
      /**
       * A whole line in one piece per column of chunks: the first piece is
       * at first, the next ones columnStride apart, each pieceSamples long.
       */
      QueuedCopy(int samples, PixelType type, int pieces, int pieceSamples,
                 std::shared_ptr<char> slab, char *first, size_t columnStride);
      ~QueuedCopy();

      bool isSplit() const {
        return m_pieces > 0;
      }
      int pieceCount() const {
        return m_pieces;
      }
      char *piece(int column) const {
        return static_cast<char *>(p_rawbuf) + size_t(column) * m_columnStride;
      }

      //! Where the stored element of this index lies; a run read from there stays in one piece.
      const char *storedAt(qint64 index) const;

      qint64 byteCount() const {
        return byteCount(p_npixels, p_pixelType);
      }
      static qint64 byteCount(int pixels, PixelType type) {
        return qint64(std::max(pixels, 0)) * std::max(SizeOf(type), 0);
      }

      /*
       * Asks for the stored elements ahead of their use: the writer takes
       * copies that the caller made long before, from another processor's
       * cache or from memory. A large copy is asked for only in its front.
       */
      void prefetch() const;

    private:
      std::shared_ptr<char> m_slab;
      int m_pieces = 0;
      int m_pieceSamples = 0;
      size_t m_columnStride = 0;
  };
}

#endif
