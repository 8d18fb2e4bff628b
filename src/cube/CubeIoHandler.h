#ifndef CubeIoHandler_h
#define CubeIoHandler_h

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <mutex>
#include <memory>
#include <optional>
#include <vector>

#include "DataFileMutex.h"
#include "PendingChunkPieces.h"
#include "PixelType.h"

class QFile;
class QThreadPool;

namespace Tavi {
  class Buffer;
  class ChunkReadAhead;
  class CubeCachingAlgorithm;
  class DnConversion;
  class IException;
  class Pvl;
  class RawCubeChunk;

  /**
   * Moves pixel values between Buffers and the DN bytes of a cube's data file.
   * The DN area is cut into equal chunks; a chunk is loaded whole, converted
   * between its stored type and doubles in memory, and written back whole.
   * Loaded chunks stay in a cache that caching algorithms trim. Writes can be
   * queued for one background writer (write-behind) instead, which stores the
   * whole lines of a new cube's chunks straight from its queue, a part of a
   * chunk at a time, and brings such a chunk into the cache only when it is
   * asked for in another way. For a cube that is only read, a thread of its
   * own reads the next parts of large chunks ahead of need.
   *
   * A layout subclass chooses the chunk shape and moves one chunk's bytes to
   * and from the file. Every access to the data file is serialised by the data
   * file mutex, the cube taking it too around its own label and blob I/O;
   * only the reads ahead go without it, with calls that leave the file's
   * position alone.
   */
  class CubeIoHandler {
    public:
      CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList, const Pvl &label,
                    bool alreadyOnDisk);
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
      int getChunkCountInSampleDimension() const;
      int getChunkCountInLineDimension() const;
      int getChunkCountInBandDimension() const;
      int getChunkIndex(const RawCubeChunk &chunk) const;

      void setChunkSizes(int numSamples, int numLines, int numBands);

      //! Where the chunk starts when chunks follow the DN start in chunk-index order.
      qint64 getChunkStartByte(const RawCubeChunk &chunk) const;
      //! Fills the chunk's bytes from the file, from startByte on.
      void readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte);
      //! Stores the chunk's bytes in the file, from startByte on.
      void writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte);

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
      virtual bool writeRawPieces(int chunkIndex, int offset, const std::vector<iovec> &pieces);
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
      virtual bool readRawAhead(int chunkIndex, int offset, char *into, int count);
      //! Reads ahead from a file laid out in chunk-index order, with calls that leave the file's position alone.
      bool readChunkBytesAhead(int chunkIndex, int offset, char *into, int count) const;

    private:
      class BufferToChunkWriter;
      class QueuedCopy;
      struct TrimAsked;

      CubeIoHandler(const CubeIoHandler &) = delete;
      CubeIoHandler &operator=(const CubeIoHandler &) = delete;

      void readCoreProperties(const Pvl &label);
      void chooseConversions();

      void blockUntilThreadPoolEmpty() const;
      void flushWriteCache(bool force) const;
      //! The same, for a caller that has just counted the queued copies.
      void flushWriteCache(bool force, int queued) const;
      void rethrowWriterError() const;
      /**
       * A copy of a buffer for the write queue, made in a written copy of the
       * same shape. The copy holds the values already converted to the file's
       * stored elements.
       */
      QueuedCopy *copyOf(const Buffer &buffer) const;
      //! A new copy for a buffer of that shape, in the current slab of copies where it fits.
      QueuedCopy *newCopy(const Buffer &buffer) const;
      //! How many pieces a copy of the buffer is split into (one per column of chunks), or 0 for a whole copy.
      int splitPiecesFor(const Buffer &buffer) const;
      //! Whether the buffer is one whole line of one band.
      bool isWholeLine(const Buffer &buffer) const;
      //! Whether queued whole lines of this cube can go to the file outside the cache.
      bool linesGoStraight() const;
      //! A new copy of a whole line in pieces, each in its column's region of the current split slab.
      QueuedCopy *newSplitCopy(const Buffer &buffer, int pieces) const;
      //! A slab for copies, reusing a kept one.
      std::shared_ptr<char> newSlab() const;
      //! Keeps written copies for the next ones, as far as the spare budget goes; takes them all.
      void recycleCopies(QList<QueuedCopy *> &written) const;
      void noteWriterError(const IException &error) const;

      static bool bufferLessThan(Buffer *const &lhs, Buffer *const &rhs);

      QPair<QList<RawCubeChunk *>, QList<int>> findCubeChunks(int startSample, int numSamples,
                                                               int startLine, int numLines,
                                                               int startBand,
                                                               int numBands) const;
      bool findExactChunk(const Buffer &buffer, int physicalFirstBand,
                          RawCubeChunk *&chunk) const;
      /**
       * The chunks of a buffer and the buffer band each one serves, loading
       * those not cached; exact tells whether the buffer is one chunk's shape
       * and place. A whole line's chunks are kept for the next line.
       */
      QPair<QList<RawCubeChunk *>, QList<int>> chunksOf(const Buffer &buffer, bool &exact) const;

      int physicalBandOf(int virtualBand) const;
      //! Whether every pixel of the buffer is a pixel of the cube.
      bool liesInsideCube(const Buffer &buffer) const;

      RawCubeChunk *getChunk(int chunkIndex, bool allocateIfNecessary) const;
      qint64 chunkStartByte(int chunkIndex) const;
      int getChunkCount() const;
      void getChunkPlacement(int chunkIndex, int &startSample, int &startLine, int &startBand,
                             int &endSample, int &endLine, int &endBand) const;
      //! A chunk in its place, on reused bytes whose contents are still to be set.
      RawCubeChunk *newChunkAt(int chunkIndex) const;
      RawCubeChunk *getNullChunk(int chunkIndex) const;
      //! A chunk read from the file, a large one only in its first part.
      RawCubeChunk *loadChunk(int chunkIndex) const;
      //! Makes the chunk's first endByte bytes hold its data, reading ahead from the file.
      void fillChunkThrough(RawCubeChunk &chunk, qint64 endByte) const;
      //! The read-ahead thread, made on first use for a file that is only read and a layout that reads ahead; else null.
      ChunkReadAhead *readAhead() const;
      //! Asks the read-ahead thread for the part of the chunk after its filled front.
      void readNextPartAhead(RawCubeChunk &chunk, int chunkIndex) const;
      //! Fills the chunk whole and stores in the file what is not there yet.
      void writeChunk(RawCubeChunk &chunk) const;
      //! Stores the whole parts of a chunk's filled front that are not yet in the file.
      void writeAhead(RawCubeChunk &chunk) const;
      //! Takes a chunk out of the cache without writing it.
      void dropChunk(RawCubeChunk *chunk) const;

      void minimizeCache(const QList<RawCubeChunk *> &justUsed, const Buffer &justRequested) const;
      void freeChunk(RawCubeChunk *chunkToFree) const;
      //! The bytes for a new chunk, reusing those of a freed chunk.
      QByteArray chunkBytes() const;
      void recycle(RawCubeChunk *chunk) const;

      //! Writes a buffer into its chunks; a queued copy brings its stored elements.
      void synchronousWrite(const Buffer &bufferToWrite, bool queuedCopy);
      /**
       * Takes a queued whole line as pieces for the file where each of its
       * chunks is new, not in the cache, and filled in order up to it; false
       * (nothing taken) otherwise.
       */
      bool writeStraight(const Buffer &line, int physicalBand);
      //! Stores every waiting piece; asked before the queued copies that hold them are reused.
      void storeWaitingPieces() const;
      //! How many written copies the writer holds before it stores their pieces and hands them back.
      int copiesPerStore() const;
      //! After a failure: the waiting pieces go into their chunks in the cache, so that nothing waits in queued copies.
      void keepWaitingPieces() const;
      //! A pending chunk brought into memory: its front read back, its waiting pieces after it, Null beyond.
      RawCubeChunk *takeBackChunk(int chunkIndex) const;
      //! Makes the stored bytes of one Null element ready for filling chunks.
      void prepareNullElement() const;

      void writeIntoDouble(RawCubeChunk &chunk, Buffer &output, int bufferBand) const;
      void writeIntoRaw(const Buffer &buffer, RawCubeChunk &output, int bufferBand,
                        bool queuedCopy) const;

      void writeNullDataToDisk() const;

      QFile *m_dataFile;
      //! The data file's name, for messages raised while the writer uses the file.
      QString m_dataFileName;
      qint64 m_startByte;
      PixelType m_pixelType;
      double m_base;
      double m_multiplier;
      bool m_swapBytes;
      int m_numSamples;
      int m_numLines;
      int m_numBands;
      QList<CubeCachingAlgorithm *> m_cachingAlgorithms;
      mutable QMap<int, RawCubeChunk *> m_rawData;
      mutable std::unique_ptr<QMap<int, bool>> m_dataIsOnDiskMap;
      std::unique_ptr<QList<int>> m_virtualBands;
      int m_samplesInChunk;
      int m_linesInChunk;
      int m_bandsInChunk;
      mutable std::unique_ptr<QList<RawCubeChunk *>> m_lastProcessByLineChunks;
      //! New chunks written straight from the write queue, outside the cache.
      mutable PendingChunkPieces m_pendingChunks;
      //! Whether the layout stores pieces of chunks, once asked.
      mutable std::optional<bool> m_layoutStoresPieces;
      mutable std::unique_ptr<QByteArray> m_nullChunkData;
      mutable std::mutex m_writeCacheMutex;
      mutable QList<QueuedCopy *> m_writeCache;
      //! Written copies kept for the next ones, and their bytes (guarded like the queue).
      mutable QList<QueuedCopy *> m_spareBuffers;
      mutable qint64 m_spareBytes;
      //! The slab that new copies are carved from, and how much of it is taken (caller's thread only).
      mutable std::shared_ptr<char> m_copySlab;
      mutable size_t m_copySlabUsed;
      //! The slab that split copies are carved from, in regions of its pieces' columns, and how much of each region is taken.
      mutable std::shared_ptr<char> m_splitSlab;
      mutable int m_splitSlabPieces;
      mutable size_t m_splitSlabUsed;
      mutable std::unique_ptr<QThreadPool> m_ioThreadPool;
      mutable bool m_lastOperationWasWrite;
      bool m_useOptimizedCubeWrite;
      std::unique_ptr<DataFileMutex> m_writeThreadMutex;
      mutable std::atomic<int> m_idealFlushSize;
      mutable int m_consecutiveOverflowCount;

      //! The first failure of the background writer, raised at the next call.
      mutable std::unique_ptr<IException> m_writerError;
      //! Whether m_writerError holds a failure; set and cleared with it, read without the lock.
      mutable std::atomic<bool> m_writerFailed;

      //! The last trim of the cache, when it freed nothing and only the default policy is installed.
      mutable std::unique_ptr<TrimAsked> m_fruitlessTrim;

      //! The bytes of the last freed chunks (at most one row of chunks), kept for the next ones.
      mutable QList<QByteArray> m_spareChunkBytes;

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
