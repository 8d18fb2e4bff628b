#ifndef CubeIoHandler_h
#define CubeIoHandler_h

#include <sys/uio.h>

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "ChunkCache.h"
#include "ChunkGeometry.h"
#include "DataFileMutex.h"
#include "PendingChunkPieces.h"
#include "PixelType.h"
#include "WriteBehindQueue.h"

class QFile;
class QThreadPool;

namespace Tavi {
  class Buffer;
  class ChunkReadAhead;
  class CubeCachingAlgorithm;
  class DnConversion;
  class Pvl;
  class QueuedCopy;
  class RawCubeChunk;
  class WriteBackSchedule;

  /**
   * Moves pixel values between Buffers and the DN bytes of a cube's data
   * file. The DN area is cut into equal chunks (ChunkGeometry); a chunk is
   * loaded whole into memory, converted between its stored type and doubles
   * there (DnConversion), and written back whole. Loaded chunks stay in a
   * cache (ChunkCache) that caching algorithms trim. Writes can instead be
   * queued (WriteBehindQueue) for one background writer (BufferToChunkWriter),
   * which stores the whole lines of a new cube's chunks straight from the
   * queue (PendingChunkPieces). For a cube that is only read, a thread of its
   * own reads the next parts of large chunks ahead of need (ChunkReadAhead);
   * for a cube being created, the write-back of what is written starts as it
   * goes (WriteBackSchedule), so that the sync before the cube takes its
   * name has little left to do.
   * A layout subclass (CubeBsqHandler, CubeTileHandler) chooses the chunk
   * shape and moves one chunk's bytes to and from the file (DataFileIo).
   *
   * The rules that hold these mechanisms together:
   *
   * Where a chunk's bytes are, and who owns them. A chunk is in one of four
   * states.
   * - Absent: in memory nowhere. For a cube opened from disk its bytes in
   *   the file are current. For a cube being created, the on-disk map says
   *   whether the file holds it yet; a chunk that it does not hold reads as
   *   Null, is made in memory instead of being read, and is written as Null
   *   when the cache is cleared, so that a closed cube's DN area is complete.
   * - Pending (a new cube's chunk written straight from the queue): the
   *   front of its bytes stands in the file, the next pieces lie in the
   *   memory of queued copies, which the queue does not reuse until they are
   *   stored, and the rest is Null. It is not in the cache; any other use of
   *   it brings it into the cache first (its front read back, its pieces
   *   placed after it).
   * - Cached: the cache owns it. Its first filledByteCount bytes hold its
   *   data; the rest is still in the file, or Null for a chunk never
   *   written. Its first storedByteCount bytes stand in the file as they are
   *   in memory; a dirty chunk differs from the file after them and is
   *   written before it leaves the cache. A chunk that cannot be written
   *   stays in the cache, dirty, so that a failed write loses nothing that a
   *   later attempt could still save.
   * - Being read ahead: a cached chunk some of whose bytes after its filled
   *   front the read-ahead thread is filling. The caller touches those bytes
   *   only after taking them from the read-ahead, and a chunk's memory is
   *   released only after any read into it has ended.
   *
   * When the file is current. A read sees every write accepted before it:
   * it first waits until every queued copy is written. After clearCache
   * returns without an error, the file holds every chunk, and nothing
   * waits in memory. A failed background write is raised at the next read,
   * write or cache clearing; the copies it could not write stay queued, in
   * their order, and are written first by whatever comes next.
   *
   * Locks. The data file mutex (a binary semaphore, not recursive) is held
   * by read for its whole run, by a synchronous write, and by a background
   * writer from its making in the caller's thread to its end in the pool's
   * thread, so at most one writer exists and a read waits for it. Only its
   * holder touches the chunk cache, the on-disk map, the pending chunks, the
   * Null element, the write-back schedule and the file's position; the cube
   * takes it too around its label and blob I/O. The queue has its own
   * mutex, never held while a copy is converted or written. The read-ahead
   * thread uses no lock of the handler's: it reads through the file's
   * descriptor at positions of its own into the memory of its request
   * alone. The write-behind switches
   * (the pool, lastOpWasWrite, the overflow streak) belong to the caller's
   * thread; the flush threshold, set by a finishing writer, is atomic.
   *
   * Sizes. Every chunk number, count and file position is 64-bit and
   * checked when the chunk shape is set (ChunkGeometry); a chunk holds less
   * than 2^31 bytes, and memory that cannot be had is an I/O error.
   */
  class CubeIoHandler {
    public:
      /**
       * The data file's name in messages is dataFileName, the name the
       * user knows it by (a cube being created is written under a
       * temporary one), or the file's own when that is empty.
       */
      CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList, const Pvl &label,
                    bool alreadyOnDisk, const QString &dataFileName = QString());
      virtual ~CubeIoHandler();

      void read(Buffer &bufferToFill) const;
      void write(const Buffer &bufferToWrite);

      //! Takes ownership; the newest algorithm is asked first, the default one last.
      void addCachingAlgorithm(CubeCachingAlgorithm *algorithm);

      //! Writes out what is dirty and empties the cache (first finishing write-behind when blockForWriteCache).
      void clearCache(bool blockForWriteCache = true) const;

      qint64 getDataSize() const;

      //! Entry v-1 of the list is the physical band shown as band v; null or empty removes it.
      void setVirtualBands(const QList<int> *virtualBandList);

      virtual void updateLabels(Pvl &labels);

      //! Serialises all access to the data file.
      DataFileMutex *dataFileMutex();

      //! Bytes of DN data held in the chunk cache right now.
      qint64 cachedBytes() const;

    protected:
      QFile *getDataFile();
      qint64 getDataStartByte() const;
      int sampleCount() const;
      int lineCount() const;
      int bandCount() const;
      PixelType pixelType() const;

      int getSampleCountInChunk() const;
      int getLineCountInChunk() const;
      int getBandCountInChunk() const;
      int getBytesPerChunk() const;
      qint64 getChunkCountInSampleDimension() const;
      qint64 getChunkCountInLineDimension() const;
      qint64 getChunkCountInBandDimension() const;
      qint64 getChunkIndex(const RawCubeChunk &chunk) const;

      void setChunkSizes(int numSamples, int numLines, int numBands);

      //! Where the chunk starts when chunks follow the DN start in chunk-index order.
      qint64 getChunkStartByte(const RawCubeChunk &chunk) const;
      //! Fills the chunk's bytes from the file, from startByte on.
      void readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte);
      //! Stores the chunk's bytes in the file, from startByte on.
      void writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte);

      /*
       * What a layout does. Every one of these runs with the data file
       * mutex held, but readRawAhead, which runs on the read-ahead thread.
       */
      //! Fills the chunk's bytes from the file.
      virtual void readRaw(RawCubeChunk &chunkToFill) = 0;
      //! Stores the chunk's bytes in the file.
      virtual void writeRaw(const RawCubeChunk &chunkToWrite) = 0;
      /**
       * Fills count bytes of the chunk from its byte offset on, the chunk
       * lying at its start byte, and says so; a layout that reads only whole
       * chunks reads nothing and says false.
       */
      virtual bool readRawPart(RawCubeChunk &chunkToFill, int offset, int count);
      //! Fills count bytes of the chunk from its byte offset on, from startByte (the chunk's start) on.
      void readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte, int offset, int count);
      /**
       * Stores count bytes of the chunk from its byte offset on, the chunk
       * lying at its start byte, and says so; a layout that writes only whole
       * chunks writes nothing and says false.
       */
      virtual bool writeRawPart(const RawCubeChunk &chunkToWrite, int offset, int count);
      //! Stores count bytes of the chunk from its byte offset on, startByte being the chunk's start.
      void writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte, int offset,
                           int count);
      /**
       * Stores bytes of a chunk that is not in memory, gathered from pieces
       * of the caller's memory, from the chunk's byte offset on, and says so;
       * a layout that writes only whole chunks writes nothing and says false.
       * An empty list writes nothing: it asks whether the layout stores pieces.
       */
      virtual bool writeRawPieces(qint64 chunkIndex, int offset, const std::vector<iovec> &pieces);
      //! Stores the pieces one after another from startByte + offset on.
      void writeChunkPieces(qint64 startByte, int offset, const std::vector<iovec> &pieces);
      /**
       * Reads count bytes of a chunk from its byte offset on into the memory
       * given, and says whether all came. It runs on the read-ahead thread
       * while the handler's own calls go on, so it may use nothing that they
       * change; a layout that cannot read so says false (the default), and
       * its chunks are read by readRawPart when needed. A count of 0 reads
       * nothing: it asks whether the layout reads ahead.
       */
      virtual bool readRawAhead(qint64 chunkIndex, int offset, char *into, int count);
      //! Reads ahead from a file laid out in chunk-index order, with calls that leave the file's position alone.
      bool readChunkBytesAhead(qint64 chunkIndex, int offset, char *into, int count) const;

    private:
      class BufferToChunkWriter;
      struct TrimAsked;
      //! The chunks a buffer touches, each with the buffer band it serves.
      struct ChunkList {
        QList<RawCubeChunk *> chunks;
        QList<int> bands;
      };

      CubeIoHandler(const CubeIoHandler &) = delete;
      CubeIoHandler &operator=(const CubeIoHandler &) = delete;

      void readCoreProperties(const Pvl &label);

      // Write-behind: deciding when to write the queue, and writing it.
      void blockUntilThreadPoolEmpty() const;
      void flushWriteCache(bool force) const;
      //! The same, for a caller that has just counted the queued copies.
      void flushWriteCache(bool force, int queued) const;
      //! Raises the waiting failure of a background writer, if any.
      void raiseWriterFailure() const;
      //! Writes the queue's copies in the caller's thread; the data file mutex is held.
      void writeQueuedNow() const;
      /**
       * Writes the copies in order, taking each off the list once written;
       * on a failure the unwritten ones, the failing one first, go back to
       * the front of the queue, and the failure goes on.
       */
      void writeCopies(QList<QueuedCopy *> &copies);
      //! A copy of a buffer for the queue, holding its values as the file's stored elements.
      QueuedCopy *copyOf(const Buffer &buffer) const;
      //! How many pieces a copy of the buffer is split into (one per column of chunks), or 0 for a whole copy.
      int splitPiecesFor(const Buffer &buffer) const;

      // Finding the chunks of a buffer.
      //! Whether the buffer is one whole line of one band.
      bool isWholeLine(const Buffer &buffer) const;
      ChunkList findCubeChunks(int startSample, int numSamples, int startLine, int numLines,
                               int startBand, int numBands) const;
      //! The chunk that the buffer coincides with, or null.
      RawCubeChunk *findExactChunk(const Buffer &buffer, int physicalFirstBand) const;
      /**
       * The chunks of a buffer and the buffer band each one serves, loading
       * those not cached; exact tells whether the buffer is one chunk's shape
       * and place. A whole line's chunks are kept for the next line.
       */
      ChunkList chunksOf(const Buffer &buffer, bool &exact) const;
      int physicalBandOf(int virtualBand) const;
      //! Whether every pixel of the buffer is a pixel of the cube.
      bool liesInsideCube(const Buffer &buffer) const;

      // Chunks coming into memory.
      RawCubeChunk *getChunk(qint64 chunkIndex, bool allocateIfNecessary) const;
      qint64 chunkStartByte(qint64 chunkIndex) const;
      //! A chunk in its place, on reused bytes whose contents are still to be set.
      std::unique_ptr<RawCubeChunk> newChunkAt(qint64 chunkIndex) const;
      std::unique_ptr<RawCubeChunk> getNullChunk(qint64 chunkIndex) const;
      //! A chunk read from the file, a large one only in its first part.
      std::unique_ptr<RawCubeChunk> loadChunk(qint64 chunkIndex) const;
      //! Makes the chunk's first endByte bytes hold its data, reading ahead from the file.
      void fillChunkThrough(RawCubeChunk &chunk, qint64 endByte) const;
      //! The read-ahead thread, made on first use for a file that is only read and a layout that reads ahead; else null.
      ChunkReadAhead *readAhead() const;
      //! Asks the read-ahead thread for the part of the chunk after its filled front.
      void readNextPartAhead(RawCubeChunk &chunk, qint64 chunkIndex) const;
      //! Makes the stored bytes of one Null element ready for filling chunks.
      void prepareNullElement() const;

      // Chunks going to the file and out of memory.
      //! Fills the chunk whole and stores in the file what is not there yet.
      void writeChunk(RawCubeChunk &chunk) const;
      //! Stores the whole parts of a chunk's filled front that are not yet in the file.
      void writeAhead(RawCubeChunk &chunk) const;
      //! Takes a chunk out of the cache without writing it, and lets its memory go.
      void dropChunk(qint64 chunkIndex) const;
      //! Lets the memory of a chunk out of the cache go, once no read ahead fills it.
      void releaseChunk(std::unique_ptr<RawCubeChunk> chunk) const;
      void minimizeCache(const QList<RawCubeChunk *> &justUsed, const Buffer &justRequested) const;
      void freeChunk(RawCubeChunk *chunkToFree) const;
      //! Writes every dirty chunk and empties the cache; the data file is the caller's.
      void clearChunks() const;
      void writeNullDataToDisk() const;

      // Writing buffers into chunks.
      //! Writes a buffer into its chunks; a queued copy brings its stored elements.
      void synchronousWrite(const Buffer &bufferToWrite, bool queuedCopy);
      /**
       * Takes a queued whole line as pieces for the file where each of its
       * chunks is new, not in the cache, and filled in order up to it; false
       * (nothing taken) otherwise.
       */
      bool writeStraight(const QueuedCopy &line, int physicalBand);
      //! Whether queued whole lines of this cube can go to the file outside the cache.
      bool linesGoStraight() const;
      //! Stores every waiting piece; asked before the queued copies that hold them are reused.
      void storeWaitingPieces() const;
      //! How many written copies the writer holds before it stores their pieces and hands them back.
      int copiesPerStore() const;
      //! After a failure: the waiting pieces go into their chunks in the cache, so that nothing waits in queued copies.
      void keepWaitingPieces() const;
      //! A pending chunk brought into memory: its front read back, its waiting pieces after it, Null beyond.
      std::unique_ptr<RawCubeChunk> takeBackChunk(qint64 chunkIndex) const;

      //! Count bytes from the position on were written to the file: their write-back may start.
      void startedWriting(qint64 position, qint64 count);

      void writeIntoDouble(RawCubeChunk &chunk, Buffer &output, int bufferBand) const;
      void writeIntoRaw(const Buffer &buffer, RawCubeChunk &output, int bufferBand,
                        bool queuedCopy) const;

      QFile *m_dataFile;
      //! The data file's name, for messages raised while the writer uses the file.
      QString m_dataFileName;
      //! For a cube being created: starts the write-back of what is written as it goes.
      std::unique_ptr<WriteBackSchedule> m_writeBack;
      qint64 m_startByte;
      PixelType m_pixelType;
      double m_base;
      double m_multiplier;
      bool m_swapBytes;
      int m_numSamples;
      int m_numLines;
      int m_numBands;
      QList<CubeCachingAlgorithm *> m_cachingAlgorithms;
      mutable ChunkCache m_cache;
      //! For a cube being created: the chunks whose bytes the file holds already.
      mutable std::unique_ptr<std::vector<bool>> m_onDisk;
      std::unique_ptr<QList<int>> m_virtualBands;
      ChunkGeometry m_geometry;
      //! New chunks written straight from the write queue, outside the cache.
      mutable PendingChunkPieces m_pendingChunks;
      //! Whether the layout stores pieces of chunks, once asked.
      mutable std::optional<bool> m_layoutStoresPieces;
      //! The stored bytes of one Null element, made on first need.
      mutable QByteArray m_nullElement;
      mutable WriteBehindQueue m_queue;
      mutable std::unique_ptr<QThreadPool> m_ioThreadPool;
      mutable bool m_lastOperationWasWrite;
      bool m_useOptimizedCubeWrite;
      std::unique_ptr<DataFileMutex> m_writeThreadMutex;
      mutable std::atomic<int> m_idealFlushSize;
      mutable int m_consecutiveOverflowCount;

      //! The last trim of the cache, when it freed nothing and only the default policy is installed.
      mutable std::unique_ptr<TrimAsked> m_fruitlessTrim;

      std::unique_ptr<DnConversion> m_conversion;

      //! Whether chunks of this cube are read ahead, once asked.
      mutable std::optional<bool> m_readsAhead;
      //! The data file's descriptor for reads ahead, taken on the caller's thread.
      int m_readAheadHandle;
      //! Declared last: destroyed first, so that no read ahead outlives what it reads into.
      mutable std::unique_ptr<ChunkReadAhead> m_readAhead;
  };
}

#endif
