#include "CubeIoHandler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif
#include <sys/uio.h>

#include <QFile>
#include <QThreadPool>

#include "Buffer.h"
#include "ByteOrder.h"
#include "ChunkReadAhead.h"
#include "CubeCachingAlgorithm.h"
#include "CubePreferences.h"
#include "DnConversion.h"
#include "EndianSwapper.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "Pvl.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "SpareMemory.h"
#include "SpecialPixel.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace {
    //! Holds the data file mutex for one scope.
    class FileLock {
      public:
        explicit FileLock(DataFileMutex *mutex) : m_mutex(mutex) {
          m_mutex->lock();
        }
        ~FileLock() {
          m_mutex->unlock();
        }

      private:
        DataFileMutex *m_mutex;
    };

    const qint64 untrimmedCacheBytes = 1024 * 1024;
    const int flushThresholdMinimum = 32;
    const int flushThresholdMaximum = 5000;
    //! Bytes of written copies, and of freed chunks past the first, kept for reuse.
    const qint64 maximumSpareBytes = 32 * 1024 * 1024;
    //! Written copies the background writer hands back at a time.
    const int recycledAtOnce = 64;
    /*
     * Chunks larger than this are filled as they are used, a part at a time:
     * a pass by lines then converts each part while it is still in the
     * processor's cache, instead of a whole band after the file read has
     * pushed its first lines out.
     */
    const int largeChunkBytes = 256 * 1024;
    const int chunkPartBytes = 64 * 1024;
    /*
     * For a cube that is only read, the next part of a large chunk is read
     * on another thread, this far ahead, while the caller converts the part
     * before it: the copy out of the file system then costs the caller
     * nothing. Smaller parts cost more in handing over than they save.
     */
    const int readAheadBytes = 256 * 1024;
    //! Parts of a large chunk written ahead to the file, once written in full.
    const int storedPartBytes = 1024 * 1024;
    //! How far past a read the chunk's bytes are asked for ahead of need.
    const int prefetchedBytes = 64 * 1024;

    /*
     * Fresh memory costs a page fault for every page on first touch: for a
     * chunk of several megabytes, large pages cut thousands of faults to a
     * few. Only a hint; the system may decline it.
     */
    const size_t largePageBytes = 2 * 1024 * 1024;

    void askForLargePages(char *bytes, size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
      const uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
      const uintptr_t first = (start + largePageBytes - 1) & ~(largePageBytes - 1);
      const uintptr_t last = (start + count) & ~(largePageBytes - 1);
      if (last > first) {
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
      }
#else
      (void)bytes;
      (void)count;
#endif
    }

    //! Memory file systems hand out zeroed pages for a reservation, which costs more than it saves.
    bool keepsFilesInMemory(int handle) {
#if defined(__linux__)
      struct statfs system;
      return fstatfs(handle, &system) == 0 &&
             (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
#else
      (void)handle;
      return false;
#endif
    }

    /*
     * Every byte of a new cube's data is written before it is closed, Null
     * where nothing else was. Reserving the blocks at once spares a
     * disk-backed file system a reservation for each page written later,
     * about a third of the cost of the writes. Only a hint: where the file
     * system cannot reserve, the writes reserve as they go.
     */
    void reserveDiskSpace(QFile &file, qint64 start, qint64 length) {
#if defined(__linux__)
      const int handle = file.handle();
      if (length > 0 && handle >= 0 && !keepsFilesInMemory(handle)) {
        (void)fallocate(handle, 0, off_t(start), off_t(length));
      }
#else
      (void)file;
      (void)start;
      (void)length;
#endif
    }

    void askForLargePages(QByteArray &bytes) {
      if (size_t(bytes.size()) >= 2 * largePageBytes) {
        askForLargePages(bytes.data(), size_t(bytes.size()));
      }
    }

    /*
     * Write queue copies are small and many, and a new cube's first ones are
     * fresh memory: carved from slabs in large pages, they cost a page fault
     * per slab instead of one per copy. A slab lives while any copy in it does.
     */
    const size_t copySlabBytes = 2 * largePageBytes;
    const size_t copyAlignment = 64;

    //! Chunk bytes worth keeping for the next cube: smaller ones cost few page faults.
    const int minimumKeptBytes = int(2 * largePageBytes);

  }

  /**
   * A written buffer's place in the write queue: the buffer's shape and
   * position, with its values already converted to the file's stored elements
   * in the raw array. It has no doubles, which a queued write never reads, so
   * the queue holds only the bytes that reach the file.
   */
  class CubeIoHandler::QueuedCopy : public Buffer {
    public:
      //! Stored elements in a slab of copies (or in bytes of its own without one).
      QueuedCopy(int samples, int lines, int bands, PixelType type,
                 std::shared_ptr<char> slab, char *bytes) : m_slab(std::move(slab)) {
        p_nsamps = samples;
        p_nlines = lines;
        p_nbands = bands;
        p_npixels = samples * lines * bands;
        p_pixelType = type;
        p_rawbuf = bytes;
        if (!m_slab) {
          p_rawbuf = new (std::nothrow) char[size_t(byteCount())];
          if (!p_rawbuf) {
            throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(),
                             TAVI_FILEINFO);
          }
        }
      }

      /*
       * A whole line split by the columns of chunks it crosses: the slab is
       * cut into one region per column, and the line's piece for a column
       * lies in that column's region, so that the pieces of one column of
       * consecutive lines lie one after another and reach the file in one
       * call. The first piece is at first, the next ones columnStride apart.
       */
      QueuedCopy(int samples, PixelType type, int pieces, int pieceSamples,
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

      ~QueuedCopy() {
        if (m_slab) {
          // The bytes are the slab's, not the buffer's to free.
          p_rawbuf = nullptr;
        }
      }

      bool isSplit() const {
        return m_pieces > 0;
      }
      int pieceCount() const {
        return m_pieces;
      }
      char *piece(int column) const {
        return p_rawbuf + size_t(column) * m_columnStride;
      }

      //! Where the stored element of this index lies; a run read from there stays in one piece.
      const char *storedAt(qint64 index) const {
        const int elementSize = SizeOf(p_pixelType);
        if (!isSplit()) {
          return p_rawbuf + index * elementSize;
        }
        return piece(int(index / m_pieceSamples)) + (index % m_pieceSamples) * elementSize;
      }

      qint64 byteCount() const {
        return byteCount(p_npixels, p_pixelType);
      }

      /*
       * Asks for the stored elements ahead of their use. The writer takes
       * copies that the caller made long before, from another processor's
       * cache or from memory; asked for while the copy before is written,
       * they arrive in time. A large copy is asked for only in its front.
       */
      void prefetch() const {
        // A split copy's pieces go to the file as they are, untouched by the writer.
        if (isSplit()) {
          return;
        }
        const char *bytes = static_cast<const char *>(p_rawbuf);
        const qint64 count = std::min(byteCount(), qint64(prefetchedBytes));
        for (qint64 byte = 0; byte < count; byte += 64) {
          __builtin_prefetch(bytes + byte, 0, 3);
        }
      }

      static qint64 byteCount(int pixels, PixelType type) {
        return qint64(std::max(pixels, 0)) * std::max(SizeOf(type), 0);
      }

    private:
      std::shared_ptr<char> m_slab;
      int m_pieces = 0;
      int m_pieceSamples = 0;
      size_t m_columnStride = 0;
  };

  //! What a trim of the cache was asked with: the counts the default policy decides on.
  struct CubeIoHandler::TrimAsked {
    int cachedChunks;
    int samples;
    int lines;
    int bands;
    int usedChunks;

    bool operator==(const TrimAsked &other) const {
      return cachedChunks == other.cachedChunks && samples == other.samples &&
             lines == other.lines && bands == other.bands && usedChunks == other.usedChunks;
    }
  };

  /**
   * One batch of write-behind: takes over the queued buffers, holds the data
   * file for its whole life and writes the buffers in the pool's thread.
   */
  class CubeIoHandler::BufferToChunkWriter : public QRunnable {
    public:
      BufferToChunkWriter(CubeIoHandler *ioHandler, QList<QueuedCopy *> buffersToWrite)
          : m_ioHandler(ioHandler), m_buffersToWrite(buffersToWrite) {
        m_timer.start();
        m_ioHandler->m_writeThreadMutex->lock();
        // The thread pool queues this task inside Qt, where the thread
        // sanitizer cannot see; run() takes the hand-over back.
        handOffFrom(this);
      }

      ~BufferToChunkWriter() override {
        const int elapsed = int(m_timer.elapsed());
        const int threshold = m_ioHandler->m_idealFlushSize;
        int adjusted =
            threshold + int(((elapsed - 100) / 100.0) * double(-threshold));
        adjusted = std::max(adjusted, flushThresholdMinimum);
        adjusted = std::min(adjusted, flushThresholdMaximum);
        m_ioHandler->m_idealFlushSize = adjusted;
        qDeleteAll(m_buffersToWrite);
        // The handler's destructor waits for the pool inside Qt, so the
        // handler outlives this task; the hand-over after the unlock tells
        // the thread sanitizer that everything the writer did, its unlock
        // included, comes before that destructor.
        DataFileMutex *writeThreadMutex = m_ioHandler->m_writeThreadMutex.get();
        writeThreadMutex->unlock();
        handOffFrom(writeThreadMutex);
      }

      void run() override {
        handOffTo(this);
        // Written copies go back in groups: one lock of the queue for many.
        QList<QueuedCopy *> written;
        const int storeEvery = m_ioHandler->copiesPerStore();
        try {
          while (!m_buffersToWrite.isEmpty()) {
            // Listed as written first: a copy goes back only once the pieces
            // taken from it are stored.
            QueuedCopy *buffer = m_buffersToWrite.takeFirst();
            written.append(buffer);
            if (!m_buffersToWrite.isEmpty()) {
              m_buffersToWrite.first()->prefetch();
            }
            m_ioHandler->synchronousWrite(*buffer, true);
            if (written.size() >= storeEvery) {
              m_ioHandler->storeWaitingPieces();
              m_ioHandler->recycleCopies(written);
            }
          }
          m_ioHandler->storeWaitingPieces();
          m_ioHandler->recycleCopies(written);
          if (!m_ioHandler->m_dataFile->flush()) {
            throw IException(IException::IoError,
                             "Unable to write [" + m_ioHandler->m_dataFile->fileName() + "]",
                             TAVI_FILEINFO);
          }
        }
        catch (IException &e) {
          m_ioHandler->noteWriterError(e);
        }
        catch (std::exception &e) {
          m_ioHandler->noteWriterError(
              IException(IException::UnclassifiedError, QString(e.what()), TAVI_FILEINFO));
        }
        m_ioHandler->keepWaitingPieces();
        m_ioHandler->recycleCopies(written);
      }

    private:
      CubeIoHandler *m_ioHandler;
      QList<QueuedCopy *> m_buffersToWrite;
      QElapsedTimer m_timer;
  };

  CubeIoHandler::CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList,
                               const Pvl &label, bool alreadyOnDisk)
      : m_dataFile(dataFile), m_startByte(0), m_pixelType(None), m_base(0.0),
        m_multiplier(1.0), m_swapBytes(false), m_numSamples(0), m_numLines(0), m_numBands(0),
        m_samplesInChunk(-1), m_linesInChunk(-1), m_bandsInChunk(-1), m_spareBytes(0),
        m_copySlabUsed(0), m_splitSlabPieces(0), m_splitSlabUsed(0),
        m_lastOperationWasWrite(false), m_useOptimizedCubeWrite(false),
        m_writeThreadMutex(new DataFileMutex), m_idealFlushSize(flushThresholdMinimum),
        m_consecutiveOverflowCount(0), m_writerFailed(false), m_readAheadHandle(-1) {
    if (!m_dataFile) {
      throw IException(IException::ProgrammerError,
                       "Cannot create a CubeIoHandler with a NULL data file", TAVI_FILEINFO);
    }
    m_dataFileName = m_dataFile->fileName();

    const QString writeMode = CubePreferences::writeThreadMode();
    m_useOptimizedCubeWrite = (writeMode == "optimized");
    if ((m_useOptimizedCubeWrite && !alreadyOnDisk) || writeMode == "always") {
      m_ioThreadPool.reset(new QThreadPool);
      m_ioThreadPool->setMaxThreadCount(1);
    }

    readCoreProperties(label);
    chooseConversions();

    if (!alreadyOnDisk) {
      m_dataIsOnDiskMap.reset(new QMap<int, bool>);
    }
    setVirtualBands(virtualBandList);

    // Last, so that a label refused above leaves nothing behind: the
    // destructor does not run for a constructor that throws.
    m_cachingAlgorithms.append(new RegionalCachingAlgorithm);
  }

  CubeIoHandler::~CubeIoHandler() {
    m_readAhead.reset();
    if (m_ioThreadPool) {
      m_ioThreadPool->waitForDone();
      handOffTo(m_writeThreadMutex.get());
    }
    m_ioThreadPool.reset();
    qDeleteAll(m_cachingAlgorithms);
    for (RawCubeChunk *chunk : m_rawData) {
      m_spareChunkBytes.append(chunk->takeRawData());
      delete chunk;
    }
    qDeleteAll(m_writeCache);
    qDeleteAll(m_spareBuffers);
    for (QByteArray &bytes : m_spareChunkBytes) {
      if (bytes.size() >= minimumKeptBytes) {
        SpareMemory::keepBytes(std::move(bytes));
      }
    }
  }

  void CubeIoHandler::readCoreProperties(const Pvl &label) {
    const PvlObject &core = label.findObject("TaviCube").findObject("Core");
    const PvlGroup &pixelGroup = core.findGroup("Pixels");

    // The swapper refuses any order but LSB and MSB; the loops swap by themselves.
    const QString byteOrder = pixelGroup["ByteOrder"][0].toUpper();
    EndianSwapper validOrder(byteOrder);
    m_swapBytes = (byteOrderFromText(byteOrder) != hostByteOrder());
    m_base = toDouble(pixelGroup["Base"][0]);
    m_multiplier = toDouble(pixelGroup["Multiplier"][0]);
    m_pixelType = pixelTypeFromText(pixelGroup["Type"][0]);

    const PvlGroup &dimensions = core.findGroup("Dimensions");
    m_numSamples = toInt(dimensions["Samples"][0]);
    m_numLines = toInt(dimensions["Lines"][0]);
    m_numBands = toInt(dimensions["Bands"][0]);

    m_startByte = qint64(toInt(core["StartByte"][0])) - 1;

    // A type of size 0 leaves no chunk shape to compute and no element to
    // convert; such data cannot be read or written at all.
    if (m_pixelType == None) {
      throw IException(IException::IoError,
                       "The cube data in [" + m_dataFile->fileName() + "] have the pixel type [" +
                           pixelGroup["Type"][0] + "], which is not a known pixel type",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::chooseConversions() {
    m_conversion.reset(new DnConversion(m_pixelType, m_swapBytes, m_base, m_multiplier));
  }

  void CubeIoHandler::read(Buffer &bufferToFill) const {
    rethrowWriterError();

    // The cache is counted only once no writer runs: before that the
    // background writer may be adding chunks to it. Written chunks that the
    // flush brought in count as grown cache, as they did before.
    bool flushedWrites = false;
    if (m_lastOperationWasWrite) {
      flushWriteCache(true);
      flushedWrites = true;
      m_lastOperationWasWrite = false;
      if (m_useOptimizedCubeWrite) {
        m_ioThreadPool.reset();
      }
      rethrowWriterError();
    }

    FileLock lock(m_writeThreadMutex.get());
    const int cacheCountBefore = m_rawData.size();

    bool exact = false;
    const QPair<QList<RawCubeChunk *>, QList<int>> found = chunksOf(bufferToFill, exact);
    const QList<RawCubeChunk *> &chunks = found.first;
    const QList<int> &bands = found.second;
    // Pixels outside the cube read as Null; a buffer inside it is filled whole below.
    if (!exact && !liesInsideCube(bufferToFill)) {
      bufferToFill = Null;
    }

    for (int i = 0; i < chunks.size(); i++) {
      writeIntoDouble(*chunks[i], bufferToFill, bands[i]);
    }

    if (flushedWrites || m_rawData.size() != cacheCountBefore) {
      minimizeCache(chunks, bufferToFill);
    }
  }

  void CubeIoHandler::write(const Buffer &bufferToWrite) {
    rethrowWriterError();
    m_lastOperationWasWrite = true;

    if (m_ioThreadPool) {
      QueuedCopy *copy = copyOf(bufferToWrite);
      int queued;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        m_writeCache.append(copy);
        queued = m_writeCache.size();
      }
      flushWriteCache(false, queued);
    }
    else {
      FileLock lock(m_writeThreadMutex.get());
      synchronousWrite(bufferToWrite, false);
    }
  }

  void CubeIoHandler::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    m_cachingAlgorithms.prepend(algorithm);
  }

  void CubeIoHandler::clearCache(bool blockForWriteCache) const {
    if (blockForWriteCache) {
      flushWriteCache(true);
      rethrowWriterError();
    }

    // Chunks written straight from the queue come back into the cache to
    // be finished: the Null after their front is written with them below.
    for (const int chunkIndex : m_pendingChunks.chunks()) {
      getChunk(chunkIndex, true);
    }
    if (m_dataIsOnDiskMap) {
      writeNullDataToDisk();
    }

    // A chunk leaves the cache only once its bytes are safely in the file, so
    // a failed write loses nothing that a later attempt could still save.
    while (!m_rawData.isEmpty()) {
      auto first = m_rawData.begin();
      RawCubeChunk *chunk = first.value();
      if (chunk->isDirty()) {
        writeChunk(*chunk);
      }
      m_rawData.erase(first);
      recycle(chunk);
    }
    m_lastProcessByLineChunks.reset();
  }

  qint64 CubeIoHandler::getDataSize() const {
    return qint64(getChunkCount()) * qint64(getBytesPerChunk());
  }

  void CubeIoHandler::setVirtualBands(const QList<int> *virtualBandList) {
    if (virtualBandList && !virtualBandList->isEmpty()) {
      m_virtualBands.reset(new QList<int>(*virtualBandList));
    }
    else {
      m_virtualBands.reset();
    }
  }

  void CubeIoHandler::updateLabels(Pvl &) {
  }

  DataFileMutex *CubeIoHandler::dataFileMutex() {
    return m_writeThreadMutex.get();
  }

  qint64 CubeIoHandler::cachedBytes() const {
    // The background writer changes the cache while it runs.
    FileLock lock(m_writeThreadMutex.get());
    qint64 total = 0;
    for (const RawCubeChunk *chunk : m_rawData) {
      total += chunk->getByteCount();
    }
    return total;
  }

  QFile *CubeIoHandler::getDataFile() {
    return m_dataFile;
  }

  qint64 CubeIoHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return chunkStartByte(getChunkIndex(chunk));
  }

  qint64 CubeIoHandler::chunkStartByte(int chunkIndex) const {
    return getDataStartByte() + qint64(chunkIndex) * qint64(getBytesPerChunk());
  }


  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte) {
    QFile *file = getDataFile();
    const qint64 count = chunkToFill.getByteCount();
    if (!file->seek(startByte) || file->read(chunkToFill.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Reading from the file [" + file->fileName() + "] failed with reading [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }


  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte, int offset,
                                     int count) {
    QFile *file = getDataFile();
    const qint64 position = startByte + offset;
    if (!file->seek(position) || file->read(chunkToFill.getRawPointer() + offset, count) != count) {
      throw IException(IException::IoError,
                       "Reading from the file [" + file->fileName() + "] failed with reading [" +
                           toString(count) + "] bytes at position [" + toString(position) + "]",
                       TAVI_FILEINFO);
    }
  }

  bool CubeIoHandler::readRawPart(RawCubeChunk &chunkToFill, int offset, int count) {
    readChunkBytes(chunkToFill, getChunkStartByte(chunkToFill), offset, count);
    return true;
  }

  bool CubeIoHandler::writeRawPart(const RawCubeChunk &chunkToWrite, int offset, int count) {
    writeChunkBytes(chunkToWrite, getChunkStartByte(chunkToWrite), offset, count);
    return true;
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte,
                                      int offset, int count) {
    QFile *file = getDataFile();
    const qint64 position = startByte + offset;
    if (!file->seek(position) ||
        file->write(chunkToWrite.getRawPointer() + offset, count) != count) {
      throw IException(IException::IoError,
                       "Writing to the file [" + file->fileName() + "] failed with writing [" +
                           toString(count) + "] bytes at position [" + toString(position) + "]",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte) {
    QFile *file = getDataFile();
    const qint64 count = chunkToWrite.getByteCount();
    if (!file->seek(startByte) || file->write(chunkToWrite.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Writing to the file [" + file->fileName() + "] failed with writing [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }


  bool CubeIoHandler::writeRawPieces(int chunkIndex, int offset,
                                     const std::vector<iovec> &pieces) {
    if (getDataFile()->handle() < 0) {
      return false;
    }
    writeChunkPieces(chunkStartByte(chunkIndex), offset, pieces);
    return true;
  }

  void CubeIoHandler::writeChunkPieces(qint64 startByte, int offset,
                                       const std::vector<iovec> &pieces) {
    QFile *file = getDataFile();
    const int handle = file->handle();
    std::vector<iovec> rest(pieces);
    qint64 left = 0;
    for (const iovec &piece : rest) {
      left += qint64(piece.iov_len);
    }
    qint64 position = startByte + offset;
    size_t first = 0;
    while (left > 0) {
      const int count = int(std::min(rest.size() - first, size_t(IOV_MAX)));
      const ssize_t written = pwritev(handle, rest.data() + first, count, off_t(position));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        throw IException(IException::IoError,
                         "Writing to the file [" + file->fileName() + "] failed with writing [" +
                             toString(left) + "] bytes at position [" + toString(position) + "]",
                         TAVI_FILEINFO);
      }
      position += written;
      left -= written;
      // A short write ends inside some piece: go on from there.
      size_t done = size_t(written);
      while (first < rest.size() && done >= rest[first].iov_len) {
        done -= rest[first].iov_len;
        first++;
      }
      if (done > 0) {
        rest[first].iov_base = static_cast<char *>(rest[first].iov_base) + done;
        rest[first].iov_len -= done;
      }
    }
  }

  bool CubeIoHandler::readRawAhead(int, int, char *, int) {
    return false;
  }

  bool CubeIoHandler::readChunkBytesAhead(int chunkIndex, int offset, char *into,
                                          int count) const {
    if (m_readAheadHandle < 0) {
      return false;
    }
    off_t position = off_t(chunkStartByte(chunkIndex) + offset);
    while (count > 0) {
      const ssize_t read = pread(m_readAheadHandle, into, size_t(count), position);
      if (read < 0 && errno == EINTR) {
        continue;
      }
      if (read <= 0) {
        return false;
      }
      into += read;
      count -= int(read);
      position += read;
    }
    return true;
  }

  qint64 CubeIoHandler::getDataStartByte() const {
    return m_startByte;
  }

  int CubeIoHandler::sampleCount() const {
    return m_numSamples;
  }

  int CubeIoHandler::lineCount() const {
    return m_numLines;
  }

  int CubeIoHandler::bandCount() const {
    return m_numBands;
  }

  PixelType CubeIoHandler::pixelType() const {
    return m_pixelType;
  }

  int CubeIoHandler::getSampleCountInChunk() const {
    return m_samplesInChunk;
  }

  int CubeIoHandler::getLineCountInChunk() const {
    return m_linesInChunk;
  }

  int CubeIoHandler::getBandCountInChunk() const {
    return m_bandsInChunk;
  }

  int CubeIoHandler::getBytesPerChunk() const {
    return m_samplesInChunk * m_linesInChunk * m_bandsInChunk * SizeOf(m_pixelType);
  }

  int CubeIoHandler::getChunkCountInSampleDimension() const {
    return int(std::ceil(double(m_numSamples) / double(m_samplesInChunk)));
  }

  int CubeIoHandler::getChunkCountInLineDimension() const {
    return int(std::ceil(double(m_numLines) / double(m_linesInChunk)));
  }

  int CubeIoHandler::getChunkCountInBandDimension() const {
    return int(std::ceil(double(m_numBands) / double(m_bandsInChunk)));
  }

  int CubeIoHandler::getChunkIndex(const RawCubeChunk &chunk) const {
    const int sampleChunk = (chunk.getStartSample() - 1) / m_samplesInChunk;
    const int lineChunk = (chunk.getStartLine() - 1) / m_linesInChunk;
    const int bandChunk = (chunk.getStartBand() - 1) / m_bandsInChunk;
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    return sampleChunk + lineChunk * samplesChunks + bandChunk * samplesChunks * linesChunks;
  }

  void CubeIoHandler::setChunkSizes(int numSamples, int numLines, int numBands) {
    if (m_samplesInChunk != -1 || m_linesInChunk != -1 || m_bandsInChunk != -1) {
      throw IException(IException::ProgrammerError, "You cannot change the chunk sizes once set",
                       TAVI_FILEINFO);
    }
    if (numSamples <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, samples per chunk cannot "
                       "be [" + toString(numSamples) + "]",
                       TAVI_FILEINFO);
    }
    if (numLines <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, lines per chunk cannot "
                       "be [" + toString(numLines) + "]",
                       TAVI_FILEINFO);
    }
    if (numBands <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, bands per chunk cannot "
                       "be [" + toString(numBands) + "]",
                       TAVI_FILEINFO);
    }
    const qint64 chunkBytes =
        qint64(numSamples) * qint64(numLines) * qint64(numBands) * SizeOf(m_pixelType);
    if (chunkBytes > qint64(INT_MAX)) {
      throw IException(IException::ProgrammerError,
                       "A chunk of [" + toString(chunkBytes) + "] bytes is too large; chunks must "
                       "stay below 2147483648 bytes",
                       TAVI_FILEINFO);
    }

    m_samplesInChunk = numSamples;
    m_linesInChunk = numLines;
    m_bandsInChunk = numBands;

    if (m_dataIsOnDiskMap) {
      const qint64 fileSize = getDataStartByte() + getDataSize();
      if (!m_dataFile->resize(fileSize)) {
        throw IException(IException::IoError,
                         "Unable to resize the file [" + m_dataFile->fileName() + "] to [" +
                             toString(fileSize) + "] bytes: " + m_dataFile->errorString(),
                         TAVI_FILEINFO);
      }
      reserveDiskSpace(*m_dataFile, getDataStartByte(), getDataSize());
    }
  }

  void CubeIoHandler::blockUntilThreadPoolEmpty() const {
    if (m_ioThreadPool) {
      m_writeThreadMutex->lock();
      m_writeThreadMutex->unlock();
    }
  }

  void CubeIoHandler::flushWriteCache(bool force) const {
    if (!m_ioThreadPool) {
      return;
    }
    int queued;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      queued = m_writeCache.size();
    }
    flushWriteCache(force, queued);
  }

  void CubeIoHandler::flushWriteCache(bool force, int queued) const {
    if (!m_ioThreadPool) {
      return;
    }
    const bool cacheOverflowing = queued > 10 * m_idealFlushSize;
    const bool shouldFlush = queued >= m_idealFlushSize || force;
    bool canFlush = false;
    if (shouldFlush) {
      canFlush = m_writeThreadMutex->tryLock();
      if (canFlush) {
        m_writeThreadMutex->unlock();
      }
    }

    bool waitForWriter = false;
    if (cacheOverflowing && !canFlush) {
      m_consecutiveOverflowCount++;
      waitForWriter = true;
    }
    else if (force) {
      waitForWriter = true;
    }
    else if (!cacheOverflowing && canFlush) {
      m_consecutiveOverflowCount = 0;
    }

    if (waitForWriter) {
      blockUntilThreadPoolEmpty();
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      if (!m_writeCache.isEmpty()) {
        m_idealFlushSize = m_writeCache.size();
        canFlush = true;
      }
    }

    if (cacheOverflowing && m_useOptimizedCubeWrite) {
      blockUntilThreadPoolEmpty();
      if (m_consecutiveOverflowCount > 10) {
        m_ioThreadPool.reset();
      }
      QList<QueuedCopy *> pending;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        pending.swap(m_writeCache);
      }
      CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
      FileLock lock(m_writeThreadMutex.get());
      QList<QueuedCopy *> written;
      try {
        while (!pending.isEmpty()) {
          written.append(pending.takeFirst());
          self->synchronousWrite(*written.last(), true);
        }
        storeWaitingPieces();
      }
      catch (...) {
        qDeleteAll(pending);
        keepWaitingPieces();
        recycleCopies(written);
        throw;
      }
      recycleCopies(written);
    }

    if (canFlush && m_ioThreadPool) {
      QList<QueuedCopy *> batch;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        batch.swap(m_writeCache);
      }
      m_ioThreadPool->start(new BufferToChunkWriter(const_cast<CubeIoHandler *>(this), batch));
      m_lastOperationWasWrite = true;
    }

    if (force) {
      blockUntilThreadPoolEmpty();
    }
  }

  CubeIoHandler::QueuedCopy *CubeIoHandler::copyOf(const Buffer &buffer) const {
    const int pieces = splitPiecesFor(buffer);
    QueuedCopy *copy = nullptr;
    {
      // The oldest spare first: spares come back in the order they were
      // written, so that split copies taken in that order keep their pieces
      // one after another.
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      if (!m_spareBuffers.isEmpty()) {
        const QueuedCopy *spare = m_spareBuffers.first();
        if (spare->SampleDimension() == buffer.SampleDimension() &&
            spare->LineDimension() == buffer.LineDimension() &&
            spare->BandDimension() == buffer.BandDimension() && spare->pieceCount() == pieces) {
          copy = m_spareBuffers.takeFirst();
          m_spareBytes -= copy->byteCount();
        }
      }
    }
    if (!copy) {
      copy = pieces > 0 ? newSplitCopy(buffer, pieces) : newCopy(buffer);
    }
    copy->SetBasePosition(buffer.Sample(), buffer.Line(), buffer.Band());
    // Converting here, while the caller's values are still in the processor's
    // cache, leaves the queue a fraction of the doubles' size to hold and the
    // writer only bytes to place.
    if (pieces > 0) {
      for (int column = 0; column < pieces; column++) {
        m_conversion->toStored(buffer.DoubleData() + qint64(column) * m_samplesInChunk,
                               copy->piece(column), m_samplesInChunk);
      }
    }
    else if (buffer.size() > 0) {
      m_conversion->toStored(buffer.DoubleData(), static_cast<char *>(copy->RawData()),
                             buffer.size());
    }
    return copy;
  }

  int CubeIoHandler::splitPiecesFor(const Buffer &buffer) const {
    // Asked here, on the caller's thread, before the first writer starts.
    if (!m_layoutStoresPieces) {
      m_layoutStoresPieces = const_cast<CubeIoHandler *>(this)->writeRawPieces(0, 0, {});
    }
    const int columns = getChunkCountInSampleDimension();
    if (!linesGoStraight() || !isWholeLine(buffer) || columns < 2) {
      return 0;
    }
    return columns;
  }

  bool CubeIoHandler::isWholeLine(const Buffer &buffer) const {
    return buffer.Sample() == 1 && buffer.SampleDimension() == m_numSamples &&
           buffer.LineDimension() == 1 && buffer.BandDimension() == 1;
  }

  bool CubeIoHandler::linesGoStraight() const {
    // A chunk reaching past the last sample holds Null there, which a line does not bring.
    return m_dataIsOnDiskMap && m_layoutStoresPieces.value_or(false) &&
           getChunkCountInSampleDimension() * m_samplesInChunk == m_numSamples;
  }

  CubeIoHandler::QueuedCopy *CubeIoHandler::newSplitCopy(const Buffer &buffer,
                                                         int pieces) const {
    const size_t bytes = size_t(QueuedCopy::byteCount(m_samplesInChunk, m_pixelType));
    const size_t slot = (bytes + copyAlignment - 1) & ~(copyAlignment - 1);
    const size_t columnStride = copySlabBytes / size_t(pieces) & ~(copyAlignment - 1);
    if (!m_splitSlab || m_splitSlabPieces != pieces || m_splitSlabUsed + slot > columnStride) {
      m_splitSlab = newSlab();
      m_splitSlabPieces = pieces;
      m_splitSlabUsed = 0;
    }
    char *first = m_splitSlab.get() + m_splitSlabUsed;
    m_splitSlabUsed += slot;
    return new QueuedCopy(buffer.SampleDimension(), m_pixelType, pieces, m_samplesInChunk,
                          m_splitSlab, first, columnStride);
  }

  std::shared_ptr<char> CubeIoHandler::newSlab() const {
    char *slab = SpareMemory::takeSlab(copySlabBytes);
    if (!slab) {
      slab = static_cast<char *>(std::aligned_alloc(largePageBytes, copySlabBytes));
      if (!slab) {
        throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(),
                         TAVI_FILEINFO);
      }
      askForLargePages(slab, copySlabBytes);
    }
    return std::shared_ptr<char>(slab, [](char *bytes) { SpareMemory::keepSlab(bytes, copySlabBytes); });
  }

  CubeIoHandler::QueuedCopy *CubeIoHandler::newCopy(const Buffer &buffer) const {
    const size_t bytes = size_t(QueuedCopy::byteCount(buffer.size(), m_pixelType));
    const size_t slot = (bytes + copyAlignment - 1) & ~(copyAlignment - 1);
    if (slot == 0 || slot > copySlabBytes / 16) {
      return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                            buffer.BandDimension(), m_pixelType, nullptr, nullptr);
    }
    if (!m_copySlab || m_copySlabUsed + slot > copySlabBytes) {
      m_copySlab = newSlab();
      m_copySlabUsed = 0;
    }
    char *bytesOfCopy = m_copySlab.get() + m_copySlabUsed;
    m_copySlabUsed += slot;
    return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                          buffer.BandDimension(), m_pixelType, m_copySlab, bytesOfCopy);
  }

  void CubeIoHandler::recycleCopies(QList<QueuedCopy *> &written) const {
    // A pass writes buffers of one shape; keeping written copies spares an
    // allocation, and the page faults of fresh memory, for every write.
    QList<QueuedCopy *> surplus;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      for (QueuedCopy *copy : written) {
        if (m_spareBytes + copy->byteCount() <= maximumSpareBytes) {
          m_spareBuffers.append(copy);
          m_spareBytes += copy->byteCount();
        }
        else {
          surplus.append(copy);
        }
      }
    }
    written.clear();
    qDeleteAll(surplus);
  }

  void CubeIoHandler::noteWriterError(const IException &error) const {
    std::lock_guard<std::mutex> locker(m_writeCacheMutex);
    if (!m_writerError) {
      m_writerError.reset(new IException(error));
      m_writerFailed = true;
    }
  }

  void CubeIoHandler::rethrowWriterError() const {
    // Asked at every read and write: the queue's lock is taken only after a failure.
    if (!m_writerFailed) {
      return;
    }
    std::unique_ptr<IException> error;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      error.swap(m_writerError);
      m_writerFailed = false;
    }
    if (error) {
      throw IException(*error, IException::IoError,
                       "Writing cube data to [" + m_dataFileName + "] in the background failed",
                       TAVI_FILEINFO);
    }
  }

  bool CubeIoHandler::bufferLessThan(Buffer *const &lhs, Buffer *const &rhs) {
    const auto overlaps = [](int firstA, int countA, int firstB, int countB) {
      return firstA <= firstB + countB - 1 && firstB <= firstA + countA - 1;
    };
    if (overlaps(lhs->Sample(), lhs->SampleDimension(), rhs->Sample(), rhs->SampleDimension()) &&
        overlaps(lhs->Line(), lhs->LineDimension(), rhs->Line(), rhs->LineDimension()) &&
        overlaps(lhs->Band(), lhs->BandDimension(), rhs->Band(), rhs->BandDimension())) {
      return false;
    }
    if (lhs->Band() != rhs->Band()) return lhs->Band() < rhs->Band();
    if (lhs->Line() != rhs->Line()) return lhs->Line() < rhs->Line();
    return lhs->Sample() < rhs->Sample();
  }

  QPair<QList<RawCubeChunk *>, QList<int>> CubeIoHandler::findCubeChunks(
      int startSample, int numSamples, int startLine, int numLines, int startBand,
      int numBands) const {
    QList<RawCubeChunk *> chunks;
    QList<int> bands;
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();

    const int firstSample = std::max(startSample, 1);
    const int lastSample = std::min(startSample + numSamples - 1, m_numSamples);
    const int lastLine = std::min(startLine + numLines - 1, m_numLines);

    for (int band = startBand; band < startBand + numBands; band++) {
      const int physicalBand = physicalBandOf(band);
      if (physicalBand < 1) {
        continue;
      }
      const int bandChunk = (physicalBand - 1) / m_bandsInChunk;
      const int bandChunkStart = bandChunk * m_bandsInChunk + 1;
      if (bandChunkStart < 1 || bandChunkStart > m_numBands) {
        continue;
      }

      int line = std::max(startLine, 1);
      while (line <= lastLine && firstSample <= lastSample) {
        const int lineChunk = (line - 1) / m_linesInChunk;
        for (int sampleChunk = (firstSample - 1) / m_samplesInChunk;
             sampleChunk * m_samplesInChunk + 1 <= lastSample; sampleChunk++) {
          const int index = sampleChunk + lineChunk * samplesChunks +
                            bandChunk * samplesChunks * linesChunks;
          chunks.append(getChunk(index, true));
          bands.append(band);
        }
        line = (lineChunk + 1) * m_linesInChunk + 1;
      }
    }
    return qMakePair(chunks, bands);
  }

  bool CubeIoHandler::findExactChunk(const Buffer &buffer, int physicalFirstBand,
                                     RawCubeChunk *&chunk) const {
    if (buffer.SampleDimension() != m_samplesInChunk ||
        buffer.LineDimension() != m_linesInChunk || buffer.BandDimension() != m_bandsInChunk) {
      return false;
    }
    if (buffer.Sample() < 1 || buffer.Sample() > m_numSamples || buffer.Line() < 1 ||
        buffer.Line() > m_numLines || physicalFirstBand < 1 || physicalFirstBand > m_numBands) {
      return false;
    }
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    const int index = (buffer.Sample() - 1) / m_samplesInChunk +
                      ((buffer.Line() - 1) / m_linesInChunk) * samplesChunks +
                      ((physicalFirstBand - 1) / m_bandsInChunk) * samplesChunks * linesChunks;
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(index, startSample, startLine, startBand, endSample, endLine, endBand);
    if (startSample != buffer.Sample() || startLine != buffer.Line() ||
        startBand != buffer.Band()) {
      return false;
    }
    chunk = getChunk(index, true);
    return true;
  }

  bool CubeIoHandler::liesInsideCube(const Buffer &buffer) const {
    if (buffer.Sample() < 1 || buffer.Sample() + buffer.SampleDimension() - 1 > m_numSamples ||
        buffer.Line() < 1 || buffer.Line() + buffer.LineDimension() - 1 > m_numLines) {
      return false;
    }
    for (int band = buffer.Band(); band < buffer.Band() + buffer.BandDimension(); band++) {
      const int physicalBand = physicalBandOf(band);
      if (physicalBand < 1 || physicalBand > m_numBands) {
        return false;
      }
    }
    return true;
  }

  int CubeIoHandler::physicalBandOf(int virtualBand) const {
    if (!m_virtualBands) {
      return virtualBand;
    }
    if (virtualBand >= 1 && virtualBand <= m_virtualBands->size()) {
      return m_virtualBands->at(virtualBand - 1);
    }
    return 0;
  }

  RawCubeChunk *CubeIoHandler::getChunk(int chunkIndex, bool allocateIfNecessary) const {
    RawCubeChunk *chunk = m_rawData.value(chunkIndex, nullptr);
    if (chunk || !allocateIfNecessary) {
      return chunk;
    }

    if (m_pendingChunks.holds(chunkIndex)) {
      chunk = takeBackChunk(chunkIndex);
    }
    else if (!m_dataIsOnDiskMap || (*m_dataIsOnDiskMap)[chunkIndex]) {
      chunk = loadChunk(chunkIndex);
    }
    else {
      chunk = getNullChunk(chunkIndex);
      (*m_dataIsOnDiskMap)[chunkIndex] = true;
    }
    m_rawData.insert(chunkIndex, chunk);
    return chunk;
  }

  RawCubeChunk *CubeIoHandler::loadChunk(int chunkIndex) const {
    std::unique_ptr<RawCubeChunk> loaded(newChunkAt(chunkIndex));
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    // A file that ends inside the chunk fails at once, for the whole chunk.
    const qint64 total = loaded->getByteCount();
    const bool inParts = total > largeChunkBytes &&
                         m_dataFile->size() >= getChunkStartByte(*loaded) + total &&
                         self->readRawPart(*loaded, 0, chunkPartBytes);
    if (inParts) {
      loaded->setUnfilled(false);
      loaded->setFilledByteCount(chunkPartBytes);
      readNextPartAhead(*loaded, chunkIndex);
    }
    else {
      self->readRaw(*loaded);
    }
    loaded->setDirty(false);
    return loaded.release();
  }

  void CubeIoHandler::fillChunkThrough(RawCubeChunk &chunk, qint64 endByte) const {
    const int filled = chunk.filledByteCount();
    if (endByte <= filled) {
      return;
    }
    char *bytes = chunk.getRawPointer();
    if (chunk.restIsNull()) {
      // Every Null element has the same stored bytes: put one down, then repeat them.
      const int elementSize = SizeOf(m_pixelType);
      std::memcpy(bytes + filled, m_nullChunkData->constData(), size_t(elementSize));
      qint64 done = elementSize;
      const qint64 count = endByte - filled;
      while (done < count) {
        const qint64 step = std::min(done, count - done);
        std::memcpy(bytes + filled + done, bytes + filled, size_t(step));
        done += step;
      }
      chunk.setFilledByteCount(int(endByte));
      return;
    }
    const int chunkIndex = m_readAhead ? getChunkIndex(chunk) : -1;
    if (m_readAhead) {
      chunk.setFilledByteCount(filled + m_readAhead->take(chunkIndex, filled));
    }
    if (endByte > chunk.filledByteCount()) {
      const int from = chunk.filledByteCount();
      const int end = int(std::min(qint64(chunk.getByteCount()),
                                   std::max(endByte, qint64(from) + chunkPartBytes)));
      try {
        const_cast<CubeIoHandler *>(this)->readRawPart(chunk, from, end - from);
      }
      catch (...) {
        // A chunk that could not be read leaves nothing in the cache.
        if (!chunk.isDirty()) {
          dropChunk(&chunk);
        }
        throw;
      }
      chunk.setFilledByteCount(end);
    }
    if (m_readAhead) {
      readNextPartAhead(chunk, chunkIndex);
    }
  }

  ChunkReadAhead *CubeIoHandler::readAhead() const {
    if (!m_readsAhead) {
      CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
      // A file that this handler writes could change under a read ahead.
      m_readsAhead = !m_dataIsOnDiskMap && m_dataFile->handle() >= 0 &&
                     !(m_dataFile->openMode() & QIODevice::WriteOnly) &&
                     self->readRawAhead(0, 0, nullptr, 0);
      if (*m_readsAhead) {
        self->m_readAheadHandle = m_dataFile->handle();
        m_readAhead.reset(new ChunkReadAhead([self](int chunkIndex, int offset, char *into,
                                                    int count) {
          return self->readRawAhead(chunkIndex, offset, into, count);
        }));
      }
    }
    return m_readAhead.get();
  }

  void CubeIoHandler::readNextPartAhead(RawCubeChunk &chunk, int chunkIndex) const {
    ChunkReadAhead *ahead = readAhead();
    const int filled = chunk.filledByteCount();
    if (ahead && filled < chunk.getByteCount()) {
      ahead->start(chunkIndex, filled, chunk.getRawPointer() + filled,
                   std::min(readAheadBytes, chunk.getByteCount() - filled));
    }
  }

  void CubeIoHandler::writeChunk(RawCubeChunk &chunk) const {
    fillChunkThrough(chunk, chunk.getByteCount());
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    const int stored = chunk.storedByteCount();
    if (stored == 0 || !self->writeRawPart(chunk, stored, chunk.getByteCount() - stored)) {
      self->writeRaw(chunk);
    }
    chunk.setStoredByteCount(chunk.getByteCount());
  }

  void CubeIoHandler::writeAhead(RawCubeChunk &chunk) const {
    // A large chunk written line after line goes to the file a part at a
    // time, so that closing the cube leaves only its last part to write.
    const int stored = chunk.storedByteCount();
    const int ready = (chunk.filledByteCount() - stored) / storedPartBytes * storedPartBytes;
    if (chunk.getByteCount() <= largeChunkBytes || ready <= 0) {
      return;
    }
    if (const_cast<CubeIoHandler *>(this)->writeRawPart(chunk, stored, ready)) {
      chunk.setStoredByteCount(stored + ready);
    }
  }

  void CubeIoHandler::dropChunk(RawCubeChunk *chunk) const {
    if (m_readAhead) {
      m_readAhead->forget(getChunkIndex(*chunk));
    }
    m_rawData.remove(getChunkIndex(*chunk));
    m_lastProcessByLineChunks.reset();
    delete chunk;
  }

  int CubeIoHandler::getChunkCount() const {
    return getChunkCountInSampleDimension() * getChunkCountInLineDimension() *
           getChunkCountInBandDimension();
  }

  void CubeIoHandler::getChunkPlacement(int chunkIndex, int &startSample, int &startLine,
                                        int &startBand, int &endSample, int &endLine,
                                        int &endBand) const {
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    const int sampleChunk = chunkIndex % samplesChunks;
    const int rest = (chunkIndex - sampleChunk) / samplesChunks;
    const int lineChunk = rest % linesChunks;
    const int bandChunk = (rest - lineChunk) / linesChunks;

    startSample = sampleChunk * m_samplesInChunk + 1;
    endSample = startSample + m_samplesInChunk - 1;
    startLine = lineChunk * m_linesInChunk + 1;
    endLine = startLine + m_linesInChunk - 1;
    startBand = bandChunk * m_bandsInChunk + 1;
    endBand = startBand + m_bandsInChunk - 1;
  }

  RawCubeChunk *CubeIoHandler::newChunkAt(int chunkIndex) const {
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(chunkIndex, startSample, startLine, startBand, endSample, endLine,
                      endBand);
    return new RawCubeChunk(startSample, startLine, startBand, endSample, endLine, endBand,
                            chunkBytes());
  }

  RawCubeChunk *CubeIoHandler::getNullChunk(int chunkIndex) const {
    std::unique_ptr<RawCubeChunk> chunk(newChunkAt(chunkIndex));

    prepareNullElement();
    // A large chunk becomes Null as it is used, so that lines written over
    // in full are not set twice.
    chunk->setUnfilled(true);
    if (chunk->getByteCount() <= largeChunkBytes) {
      fillChunkThrough(*chunk, chunk->getByteCount());
    }
    chunk->setDirty(true);
    return chunk.release();
  }

  void CubeIoHandler::prepareNullElement() const {
    // Every Null element has the same stored bytes: convert one, then repeat it.
    if (!m_nullChunkData) {
      m_nullChunkData.reset(new QByteArray(SizeOf(m_pixelType), '\0'));
      const double null = Null;
      m_conversion->toStored(&null, m_nullChunkData->data(), 1);
    }
  }

  RawCubeChunk *CubeIoHandler::takeBackChunk(int chunkIndex) const {
    std::unique_ptr<RawCubeChunk> chunk(newChunkAt(chunkIndex));
    const int stored = m_pendingChunks.storedBytes(chunkIndex);
    if (stored > 0) {
      CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
      if (!self->readRawPart(*chunk, 0, stored)) {
        self->readRaw(*chunk);
      }
    }
    char *next = chunk->getRawPointer() + stored;
    for (const iovec &piece : m_pendingChunks.waitingPieces(chunkIndex)) {
      std::memcpy(next, piece.iov_base, piece.iov_len);
      next += piece.iov_len;
    }
    prepareNullElement();
    chunk->setUnfilled(true);
    chunk->setFilledByteCount(stored + m_pendingChunks.waitingBytes(chunkIndex));
    chunk->setStoredByteCount(stored);
    chunk->setDirty(true);
    m_pendingChunks.forget(chunkIndex);
    (*m_dataIsOnDiskMap)[chunkIndex] = true;
    return chunk.release();
  }

  void CubeIoHandler::storeWaitingPieces() const {
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    for (const int chunkIndex : m_pendingChunks.waitingChunks()) {
      // A failure leaves the pieces waiting; the caller keeps them (keepWaitingPieces).
      const bool stored = self->writeRawPieces(chunkIndex, m_pendingChunks.storedBytes(chunkIndex),
                                               m_pendingChunks.waitingPieces(chunkIndex));
      if (!stored) {
        getChunk(chunkIndex, true);
        continue;
      }
      m_pendingChunks.markStored(chunkIndex);
      if (m_pendingChunks.storedBytes(chunkIndex) == getBytesPerChunk()) {
        m_pendingChunks.forget(chunkIndex);
        (*m_dataIsOnDiskMap)[chunkIndex] = true;
      }
    }
  }

  int CubeIoHandler::copiesPerStore() const {
    // Lines written straight go to the file a part at a time, as cached
    // chunks do: the file system handles large writes best.
    const int rowBytes = m_samplesInChunk * SizeOf(m_pixelType);
    if (!m_layoutStoresPieces.value_or(false) || rowBytes <= 0) {
      return recycledAtOnce;
    }
    return std::max(recycledAtOnce, storedPartBytes / rowBytes);
  }

  void CubeIoHandler::keepWaitingPieces() const {
    for (const int chunkIndex : m_pendingChunks.waitingChunks()) {
      try {
        getChunk(chunkIndex, true);
      }
      catch (...) {
        // The chunk's front cannot be read back after a failed write: the
        // file keeps what it has, and the failure already on its way says so.
        m_pendingChunks.forget(chunkIndex);
        (*m_dataIsOnDiskMap)[chunkIndex] = true;
      }
    }
  }

  void CubeIoHandler::minimizeCache(const QList<RawCubeChunk *> &justUsed,
                                    const Buffer &justRequested) const {
    if (qint64(m_rawData.size()) * qint64(getBytesPerChunk()) <= untrimmedCacheBytes &&
        m_cachingAlgorithms.size() <= 1) {
      return;
    }

    // The default policy decides on counts alone: the number of cached
    // chunks, the request's extent and the number just used. A trim that
    // freed nothing frees nothing again while those stay the same, as they do
    // line after line of a pass.
    const TrimAsked asked{m_rawData.size(), justRequested.SampleDimension(),
                          justRequested.LineDimension(), justRequested.BandDimension(),
                          justUsed.size()};
    const bool onlyDefaultPolicy = m_cachingAlgorithms.size() == 1;
    if (onlyDefaultPolicy && m_fruitlessTrim && *m_fruitlessTrim == asked) {
      return;
    }
    m_fruitlessTrim.reset();

    for (CubeCachingAlgorithm *algorithm : m_cachingAlgorithms) {
      CubeCachingAlgorithm::CacheResult result =
          algorithm->recommendChunksToFree(m_rawData.values(), justUsed, justRequested);
      if (result.algorithmUnderstoodData()) {
        for (RawCubeChunk *chunk : result.getChunksToFree()) {
          freeChunk(chunk);
        }
        if (onlyDefaultPolicy && result.getChunksToFree().isEmpty()) {
          m_fruitlessTrim.reset(new TrimAsked(asked));
        }
        return;
      }
    }

    if (m_rawData.size() > 100) {
      clearCache(false);
    }
  }

  void CubeIoHandler::freeChunk(RawCubeChunk *chunkToFree) const {
    if (!chunkToFree) {
      return;
    }
    const int index = getChunkIndex(*chunkToFree);
    if (m_rawData.value(index, nullptr) != chunkToFree) {
      return;
    }
    if (chunkToFree->isDirty()) {
      writeChunk(*chunkToFree);
    }
    m_rawData.remove(index);
    recycle(chunkToFree);
    m_lastProcessByLineChunks.reset();
  }

  QByteArray CubeIoHandler::chunkBytes() const {
    while (!m_spareChunkBytes.isEmpty()) {
      QByteArray bytes = m_spareChunkBytes.takeLast();
      if (bytes.size() == getBytesPerChunk()) {
        return bytes;
      }
    }
    QByteArray kept = SpareMemory::takeBytes(getBytesPerChunk());
    if (!kept.isNull()) {
      return kept;
    }
    QByteArray bytes(getBytesPerChunk(), Qt::Uninitialized);
    askForLargePages(bytes);
    return bytes;
  }

  void CubeIoHandler::recycle(RawCubeChunk *chunk) const {
    // No read ahead may still be filling bytes that go on to another chunk.
    if (m_readAhead) {
      m_readAhead->forget(getChunkIndex(*chunk));
    }
    // Fresh memory for a large chunk costs a page fault per page on first
    // touch. A pass by lines frees a row of chunks (one band-sequential chunk,
    // a row of tiles) and loads the next row, so the bytes of one row are
    // kept, within a budget beyond the first.
    // Bytes beyond those go to the process-wide store, for the next chunk
    // of any cube.
    const int spares = m_spareChunkBytes.size();
    if (spares == 0 || (spares < getChunkCountInSampleDimension() &&
                        qint64(spares + 1) * getBytesPerChunk() <= maximumSpareBytes)) {
      m_spareChunkBytes.append(chunk->takeRawData());
    }
    else if (getBytesPerChunk() >= minimumKeptBytes) {
      SpareMemory::keepBytes(chunk->takeRawData());
    }
    delete chunk;
  }

  QPair<QList<RawCubeChunk *>, QList<int>> CubeIoHandler::chunksOf(const Buffer &buffer,
                                                                   bool &exact) const {
    QList<RawCubeChunk *> chunks;
    QList<int> bands;
    const int firstBand = buffer.Band();
    const int physicalFirstBand = physicalBandOf(firstBand);
    const bool wholeLine =
        isWholeLine(buffer) && buffer.Line() >= 1 && buffer.Line() <= m_numLines;

    exact = false;
    if (wholeLine && m_lastProcessByLineChunks && !m_lastProcessByLineChunks->isEmpty()) {
      // The next line of a pass lies in the same chunks as the last one.
      const RawCubeChunk *first = m_lastProcessByLineChunks->first();
      const int line = buffer.Line();
      if (line >= first->getStartLine() && line < first->getStartLine() + first->lineCount() &&
          physicalFirstBand >= first->getStartBand() &&
          physicalFirstBand < first->getStartBand() + first->bandCount()) {
        chunks = *m_lastProcessByLineChunks;
        for (int i = 0; i < chunks.size(); i++) {
          bands.append(firstBand);
        }
      }
    }
    if (chunks.isEmpty()) {
      RawCubeChunk *exactChunk = nullptr;
      if (findExactChunk(buffer, physicalFirstBand, exactChunk)) {
        chunks.append(exactChunk);
        bands.append(firstBand);
        exact = true;
      }
    }
    if (chunks.isEmpty()) {
      QPair<QList<RawCubeChunk *>, QList<int>> found = findCubeChunks(
          buffer.Sample(), buffer.SampleDimension(), buffer.Line(), buffer.LineDimension(),
          firstBand, buffer.BandDimension());
      chunks = found.first;
      bands = found.second;
    }

    if (wholeLine) {
      if (m_lastProcessByLineChunks) {
        *m_lastProcessByLineChunks = chunks;
      }
      else {
        m_lastProcessByLineChunks.reset(new QList<RawCubeChunk *>(chunks));
      }
    }
    return qMakePair(chunks, bands);
  }

  void CubeIoHandler::synchronousWrite(const Buffer &bufferToWrite, bool queuedCopy) {
    if (queuedCopy && isWholeLine(bufferToWrite) &&
        writeStraight(bufferToWrite, physicalBandOf(bufferToWrite.Band()))) {
      return;
    }

    bool exact = false;
    const QPair<QList<RawCubeChunk *>, QList<int>> found = chunksOf(bufferToWrite, exact);
    const QList<RawCubeChunk *> &chunks = found.first;
    const QList<int> &bands = found.second;
    for (int i = 0; i < chunks.size(); i++) {
      writeIntoRaw(bufferToWrite, *chunks[i], bands[i], queuedCopy);
    }

    minimizeCache(chunks, bufferToWrite);
  }

  bool CubeIoHandler::writeStraight(const Buffer &line, int physicalBand) {
    if (!linesGoStraight() || line.Line() < 1 || line.Line() > m_numLines || physicalBand < 1 ||
        physicalBand > m_numBands) {
      return false;
    }
    const int samplesChunks = getChunkCountInSampleDimension();
    const int pieceBytes = m_samplesInChunk * SizeOf(m_pixelType);
    const int offset = (((physicalBand - 1) % m_bandsInChunk) * m_linesInChunk +
                        (line.Line() - 1) % m_linesInChunk) *
                       pieceBytes;
    const int firstIndex = ((line.Line() - 1) / m_linesInChunk +
                            (physicalBand - 1) / m_bandsInChunk * getChunkCountInLineDimension()) *
                           samplesChunks;
    for (int index = firstIndex; index < firstIndex + samplesChunks; index++) {
      if (m_rawData.contains(index) || m_dataIsOnDiskMap->value(index, false) ||
          !m_pendingChunks.follows(index, offset)) {
        return false;
      }
    }
    const QueuedCopy &copy = static_cast<const QueuedCopy &>(line);
    for (int column = 0; column < samplesChunks; column++) {
      m_pendingChunks.append(firstIndex + column,
                             copy.storedAt(qint64(column) * m_samplesInChunk), pieceBytes);
    }
    return true;
  }

  void CubeIoHandler::writeIntoDouble(RawCubeChunk &chunk, Buffer &output,
                                      int bufferBand) const {
    if (bufferBand < output.Band() || bufferBand > output.Band() + output.BandDimension() - 1) {
      return;
    }
    const int physicalBand = physicalBandOf(bufferBand);
    if (physicalBand < chunk.getStartBand() ||
        physicalBand > chunk.getStartBand() + chunk.bandCount() - 1) {
      return;
    }

    const int firstSample = std::max(output.Sample(), chunk.getStartSample());
    const int lastSample = std::min(output.Sample() + output.SampleDimension() - 1,
                                    chunk.getStartSample() + chunk.sampleCount() - 1);
    const int firstLine = std::max(output.Line(), chunk.getStartLine());
    const int lastLine = std::min(output.Line() + output.LineDimension() - 1,
                                  chunk.getStartLine() + chunk.lineCount() - 1);
    if (firstSample > lastSample || firstLine > lastLine) {
      return;
    }

    const int elementSize = SizeOf(m_pixelType);
    const int runLength = lastSample - firstSample + 1;
    const char *chunkData = chunk.getRawPointer();
    double *values = output.DoubleData();
    // The raw array is sized for the buffer's own type; only the same type fits.
    char *raw = output.Type() == m_pixelType ? static_cast<char *>(output.RawData()) : nullptr;

    const qint64 chunkPlane = qint64(chunk.sampleCount()) * chunk.lineCount();
    const qint64 lastElement = (physicalBand - chunk.getStartBand()) * chunkPlane +
                               qint64(lastLine - chunk.getStartLine()) * chunk.sampleCount() +
                               (lastSample - chunk.getStartSample());
    fillChunkThrough(chunk, (lastElement + 1) * elementSize);
    for (int line = firstLine; line <= lastLine; line++) {
      const qint64 chunkOffset = (physicalBand - chunk.getStartBand()) * chunkPlane +
                                 qint64(line - chunk.getStartLine()) * chunk.sampleCount() +
                                 (firstSample - chunk.getStartSample());
      const qint64 bufferIndex =
          (firstSample - output.Sample()) +
          qint64(output.SampleDimension()) *
              ((line - output.Line()) + qint64(output.LineDimension()) * (bufferBand - output.Band()));
      m_conversion->toDoubles(chunkData + chunkOffset * elementSize, values + bufferIndex,
                              raw ? raw + bufferIndex * elementSize : nullptr, runLength);
    }

    // A pass by lines asks for the bytes after these next: requested now,
    // they reach the processor's cache while the caller works on these.
    const qint64 nextByte = (lastElement + 1) * elementSize;
    const qint64 ahead = std::min(qint64(runLength) * (lastLine - firstLine + 1) * elementSize,
                                  qint64(prefetchedBytes));
    const qint64 prefetchEnd = std::min(qint64(chunk.filledByteCount()), nextByte + ahead);
    for (qint64 byte = nextByte; byte < prefetchEnd; byte += 64) {
      __builtin_prefetch(chunkData + byte, 0, 2);
    }
  }

  void CubeIoHandler::writeIntoRaw(const Buffer &buffer, RawCubeChunk &output,
                                   int bufferBand, bool queuedCopy) const {
    output.setDirty(true);
    if (bufferBand < buffer.Band() || bufferBand > buffer.Band() + buffer.BandDimension() - 1) {
      return;
    }
    const int physicalBand = physicalBandOf(bufferBand);
    if (physicalBand < output.getStartBand() ||
        physicalBand > output.getStartBand() + output.bandCount() - 1) {
      return;
    }

    const int firstSample = std::max(buffer.Sample(), output.getStartSample());
    const int lastSample = std::min(buffer.Sample() + buffer.SampleDimension() - 1,
                                    output.getStartSample() + output.sampleCount() - 1);
    const int firstLine = std::max(buffer.Line(), output.getStartLine());
    const int lastLine = std::min(buffer.Line() + buffer.LineDimension() - 1,
                                  output.getStartLine() + output.lineCount() - 1);
    if (firstSample > lastSample || firstLine > lastLine) {
      return;
    }

    const int elementSize = SizeOf(m_pixelType);
    const int runLength = lastSample - firstSample + 1;
    char *chunkData = output.getRawPointer();
    const double *values = buffer.DoubleData();

    const qint64 chunkPlane = qint64(output.sampleCount()) * output.lineCount();
    const qint64 bandStart = (physicalBand - output.getStartBand()) * chunkPlane;
    const qint64 firstByte =
        (bandStart + qint64(firstLine - output.getStartLine()) * output.sampleCount()) *
        elementSize;
    const qint64 endByte =
        (bandStart + qint64(lastLine - output.getStartLine() + 1) * output.sampleCount()) *
        elementSize;
    // Lines written over in full need no filling first.
    const bool wholeLines = firstSample == output.getStartSample() &&
                            lastSample == output.getStartSample() + output.sampleCount() - 1;
    fillChunkThrough(output, wholeLines ? firstByte : endByte);
    for (int line = firstLine; line <= lastLine; line++) {
      const qint64 chunkOffset = (physicalBand - output.getStartBand()) * chunkPlane +
                                 qint64(line - output.getStartLine()) * output.sampleCount() +
                                 (firstSample - output.getStartSample());
      const qint64 bufferIndex =
          (firstSample - buffer.Sample()) +
          qint64(buffer.SampleDimension()) *
              ((line - buffer.Line()) + qint64(buffer.LineDimension()) * (bufferBand - buffer.Band()));
      char *stored = chunkData + chunkOffset * elementSize;
      if (queuedCopy) {
        std::memcpy(stored, static_cast<const QueuedCopy &>(buffer).storedAt(bufferIndex),
                    size_t(runLength) * size_t(elementSize));
      }
      else {
        m_conversion->toStored(values + bufferIndex, stored, runLength);
      }
    }
    const qint64 touchedByte =
        firstByte + qint64(firstSample - output.getStartSample()) * elementSize;
    if (touchedByte < output.storedByteCount()) {
      output.setStoredByteCount(int(touchedByte));
    }
    if (output.filledByteCount() >= firstByte) {
      output.setFilledByteCount(int(std::max(qint64(output.filledByteCount()), endByte)));
    }
    if (wholeLines) {
      writeAhead(output);
    }
  }

  void CubeIoHandler::writeNullDataToDisk() const {
    if (!m_dataIsOnDiskMap) {
      throw IException(IException::ProgrammerError,
                       "Cannot call CubeIoHandler::writeNullDataToDisk unless data is not already "
                       "on disk (Cube::Create was called)",
                       TAVI_FILEINFO);
    }
    const int chunkCount = getChunkCount();
    for (int index = 0; index < chunkCount; index++) {
      if (!(*m_dataIsOnDiskMap)[index]) {
        std::unique_ptr<RawCubeChunk> nullChunk(getNullChunk(index));
        writeChunk(*nullChunk);
        (*m_dataIsOnDiskMap)[index] = true;
        recycle(nullChunk.release());
      }
    }
  }
}
