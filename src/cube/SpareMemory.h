#ifndef SpareMemory_h
#define SpareMemory_h

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace Tavi {
  /**
   * A process-wide store of large memory blocks that cube I/O has finished
   * with: chunk bytes and write-queue slabs. Fresh memory costs a page fault
   * for every page on first touch, so the next cube a program opens (the next
   * run of a batch list, the next file of a mosaic) starts on blocks already
   * faulted in. The store keeps at most `budgetBytes`, about what one pass
   * over a large cube holds at once (its write queue and a few chunks);
   * beyond that, blocks are released as they come.
   *
   * New large blocks are asked to lie in large pages: fresh memory costs a
   * page fault for every page on first touch, and for a block of several
   * megabytes large pages cut thousands of faults to a few.
   */
  class SpareMemory {
    public:
      static const qint64 budgetBytes = 96 * 1024 * 1024;

      //! A kept array of exactly `size` bytes, or a null array when none is kept.
      static QByteArray takeBytes(int size);
      static void keepBytes(QByteArray bytes);

      //! A kept slab of exactly `size` bytes, or null when none is kept.
      static char *takeSlab(size_t size);
      //! Keeps a slab allocated with std::aligned_alloc, or frees it.
      static void keepSlab(char *slab, size_t size);

      /**
       * A kept array of `size` bytes, or else a new one whose contents are
       * not set; what names the use in the I/O error raised when no memory
       * is left.
       */
      static QByteArray bytes(int size, const QString &what);
      /**
       * A kept slab of `size` bytes, or else a new one aligned to a large
       * page, to be handed back with keepSlab.
       */
      static char *slab(size_t size);

      static qint64 keptBytes();
      //! Releases every kept block.
      static void releaseAll();
  };
}

#endif
