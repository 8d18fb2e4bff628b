#include "CubeIoHandler.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <QFile>
#include <QThreadPool>

#include "BufferToChunkWriter.h"
#include "ByteOrder.h"
#include "ChunkOverlap.h"
#include "ChunkReadAhead.h"
#include "CubeCachingAlgorithm.h"
#include "CubePreferences.h"
#include "DataFileIo.h"
#include "DataFileLock.h"
#include "DnConversion.h"
#include "EndianSwapper.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "QueuedCopy.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "SpecialPixel.h"
#include "ThreadHandOff.h"
#include "WriteBackSchedule.h"

namespace Tavi {
  namespace {
    const qint64 untrimmedCacheBytes = 1024 * 1024;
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
    const qint64 prefetchedBytes = 64 * 1024;

    //! The last position of a run of count from first, which may lie past the largest int.
    qint64 lastOf(int first, int count) {
      return qint64(first) + count - 1;
    }
  }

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

  CubeIoHandler::CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList,
                               const Pvl &label, bool alreadyOnDisk,
                               const QString &dataFileName)
      : m_dataFile(dataFile), m_startByte(0), m_pixelType(None), m_base(0.0),
        m_multiplier(1.0), m_swapBytes(false), m_numSamples(0), m_numLines(0), m_numBands(0),
        m_lastOperationWasWrite(false), m_useOptimizedCubeWrite(false),
        m_writeThreadMutex(new DataFileMutex), m_idealFlushSize(BufferToChunkWriter::minimumThreshold),
        m_consecutiveOverflowCount(0), m_readAheadHandle(-1) {
    if (!m_dataFile) {
      throw IException(IException::ProgrammerError,
                       "Cannot create a CubeIoHandler with a NULL data file", TAVI_FILEINFO);
    }
    m_dataFileName = dataFileName.isEmpty() ? m_dataFile->fileName() : dataFileName;

    const QString writeMode = CubePreferences::writeThreadMode();
    m_useOptimizedCubeWrite = (writeMode == "optimized");
    if ((m_useOptimizedCubeWrite && !alreadyOnDisk) || writeMode == "always") {
      m_ioThreadPool.reset(new QThreadPool);
      m_ioThreadPool->setMaxThreadCount(1);
    }

    readCoreProperties(label);
    m_conversion.reset(new DnConversion(m_pixelType, m_swapBytes, m_base, m_multiplier));

    if (!alreadyOnDisk) {
      m_onDisk.reset(new std::vector<bool>);
      m_writeBack.reset(new WriteBackSchedule(m_dataFile->handle()));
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

    // A start before the file's first byte would serve label bytes as pixels.
    const BigInt startByte = toBigInt(core["StartByte"][0]);
    if (startByte < 1) {
      throw IException(IException::IoError,
                       "The StartByte [" + core["StartByte"][0] + "] of the cube data in [" +
                           m_dataFileName + "] lies before the file's first byte, which is 1",
                       TAVI_FILEINFO);
    }
    m_startByte = startByte - 1;

    // A type of size 0 leaves no chunk shape to compute and no element to
    // convert; such data cannot be read or written at all.
    if (m_pixelType == None) {
      throw IException(IException::IoError,
                       "The cube data in [" + m_dataFileName + "] have the pixel type [" +
                           pixelGroup["Type"][0] + "], which is not a known pixel type",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::read(Buffer &bufferToFill) const {
    raiseWriterFailure();

    // The cache is counted only once no writer runs: before that the
    // background writer may be adding chunks to it. Written chunks that the
    // flush brought in count as grown cache.
    bool flushedWrites = false;
    if (m_lastOperationWasWrite) {
      flushWriteCache(true);
      flushedWrites = true;
      m_lastOperationWasWrite = false;
      if (m_useOptimizedCubeWrite) {
        m_ioThreadPool.reset();
      }
      raiseWriterFailure();
    }

    DataFileLock lock(m_writeThreadMutex.get());
    writeQueuedNow();
    const int cacheCountBefore = m_cache.size();

    bool exact = false;
    const ChunkList found = chunksOf(bufferToFill, exact);
    // Pixels outside the cube read as Null; a buffer inside it is filled whole below.
    if (!exact && !liesInsideCube(bufferToFill)) {
      bufferToFill = Null;
    }

    for (int i = 0; i < found.chunks.size(); i++) {
      writeIntoDouble(*found.chunks[i], bufferToFill, found.bands[i]);
    }

    if (flushedWrites || m_cache.size() != cacheCountBefore) {
      minimizeCache(found.chunks, bufferToFill);
    }
  }

  void CubeIoHandler::write(const Buffer &bufferToWrite) {
    raiseWriterFailure();
    m_lastOperationWasWrite = true;

    if (m_ioThreadPool) {
      const int queued = m_queue.append(copyOf(bufferToWrite));
      flushWriteCache(false, queued);
    }
    else {
      DataFileLock lock(m_writeThreadMutex.get());
      writeQueuedNow();
      synchronousWrite(bufferToWrite, false);
    }
  }

  void CubeIoHandler::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    m_cachingAlgorithms.prepend(algorithm);
  }

  void CubeIoHandler::clearCache(bool blockForWriteCache) const {
    if (!blockForWriteCache) {
      clearChunks();
      return;
    }
    flushWriteCache(true);
    raiseWriterFailure();
    DataFileLock lock(m_writeThreadMutex.get());
    writeQueuedNow();
    clearChunks();
  }

  void CubeIoHandler::clearChunks() const {
    // Chunks written straight from the queue come back into the cache to
    // be finished: the Null after their front is written with them below.
    for (const qint64 chunkIndex : m_pendingChunks.chunks()) {
      getChunk(chunkIndex, true);
    }
    if (m_onDisk) {
      writeNullDataToDisk();
    }

    // A chunk leaves the cache only once its bytes are safely in the file.
    while (!m_cache.isEmpty()) {
      const qint64 index = m_cache.firstIndex();
      RawCubeChunk *chunk = m_cache.find(index);
      if (chunk->isDirty()) {
        writeChunk(*chunk);
      }
      releaseChunk(m_cache.take(index));
    }
  }

  qint64 CubeIoHandler::getDataSize() const {
    return m_geometry.dataBytes();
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
    DataFileLock lock(m_writeThreadMutex.get());
    return m_cache.bytesHeld();
  }

  QFile *CubeIoHandler::getDataFile() {
    return m_dataFile;
  }

  qint64 CubeIoHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return chunkStartByte(getChunkIndex(chunk));
  }

  qint64 CubeIoHandler::chunkStartByte(qint64 chunkIndex) const {
    return m_startByte + m_geometry.offsetOf(chunkIndex);
  }

  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte) {
    DataFileIo::read(*m_dataFile, m_dataFileName, startByte, chunkToFill.getRawPointer(),
                     chunkToFill.getByteCount());
  }

  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte, int offset,
                                     int count) {
    DataFileIo::read(*m_dataFile, m_dataFileName, startByte + offset,
                     chunkToFill.getRawPointer() + offset, count);
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte) {
    DataFileIo::write(*m_dataFile, m_dataFileName, startByte, chunkToWrite.getRawPointer(),
                      chunkToWrite.getByteCount());
    startedWriting(startByte, chunkToWrite.getByteCount());
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte,
                                      int offset, int count) {
    DataFileIo::write(*m_dataFile, m_dataFileName, startByte + offset,
                      chunkToWrite.getRawPointer() + offset, count);
    startedWriting(startByte + offset, count);
  }

  void CubeIoHandler::writeChunkPieces(qint64 startByte, int offset,
                                       const std::vector<iovec> &pieces) {
    const qint64 count = DataFileIo::writeGathered(*m_dataFile, m_dataFileName,
                                                   startByte + offset, pieces);
    startedWriting(startByte + offset, count);
  }

  void CubeIoHandler::startedWriting(qint64 position, qint64 count) {
    if (m_writeBack) {
      m_writeBack->written(position, count);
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

  bool CubeIoHandler::writeRawPieces(qint64 chunkIndex, int offset,
                                     const std::vector<iovec> &pieces) {
    if (m_dataFile->handle() < 0) {
      return false;
    }
    writeChunkPieces(chunkStartByte(chunkIndex), offset, pieces);
    return true;
  }

  bool CubeIoHandler::readRawAhead(qint64, int, char *, int) {
    return false;
  }

  bool CubeIoHandler::readChunkBytesAhead(qint64 chunkIndex, int offset, char *into,
                                          int count) const {
    return m_readAheadHandle >= 0 &&
           DataFileIo::readAhead(m_readAheadHandle, chunkStartByte(chunkIndex) + offset, into,
                                 count);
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
    return m_geometry.samplesInChunk();
  }

  int CubeIoHandler::getLineCountInChunk() const {
    return m_geometry.linesInChunk();
  }

  int CubeIoHandler::getBandCountInChunk() const {
    return m_geometry.bandsInChunk();
  }

  int CubeIoHandler::getBytesPerChunk() const {
    return m_geometry.bytesPerChunk();
  }

  qint64 CubeIoHandler::getChunkCountInSampleDimension() const {
    return m_geometry.chunksAcrossSamples();
  }

  qint64 CubeIoHandler::getChunkCountInLineDimension() const {
    return m_geometry.chunksAcrossLines();
  }

  qint64 CubeIoHandler::getChunkCountInBandDimension() const {
    return m_geometry.chunksAcrossBands();
  }

  qint64 CubeIoHandler::getChunkIndex(const RawCubeChunk &chunk) const {
    return m_geometry.indexOf(chunk);
  }

  void CubeIoHandler::setChunkSizes(int numSamples, int numLines, int numBands) {
    if (m_geometry.isSet()) {
      throw IException(IException::ProgrammerError, "You cannot change the chunk sizes once set",
                       TAVI_FILEINFO);
    }
    const struct {
      int size;
      const char *per;
    } sizes[] = {{numSamples, "samples"}, {numLines, "lines"}, {numBands, "bands"}};
    for (const auto &size : sizes) {
      if (size.size <= 0) {
        throw IException(IException::ProgrammerError,
                         QString("Negative and zero chunk sizes are not supported, %1 per chunk "
                                 "cannot be [")
                                 .arg(size.per) +
                             toString(size.size) + "]",
                         TAVI_FILEINFO);
      }
    }
    const ChunkGeometry geometry(m_numSamples, m_numLines, m_numBands, SizeOf(m_pixelType),
                                 numSamples, numLines, numBands, m_dataFileName);
    if (geometry.dataBytes() > LLONG_MAX - m_startByte) {
      throw IException(IException::IoError,
                       "The DN data of [" + m_dataFileName + "], [" +
                           toString(BigInt(geometry.dataBytes())) + "] bytes from byte [" +
                           toString(BigInt(m_startByte + 1)) +
                           "] on, would reach beyond the largest file position",
                       TAVI_FILEINFO);
    }

    if (m_onDisk) {
      try {
        m_onDisk->assign(size_t(geometry.chunkCount()), false);
      }
      catch (std::bad_alloc &) {
        throw IException(IException::IoError,
                         "Unable to allocate dynamic memory for the map of the [" +
                             toString(BigInt(geometry.chunkCount())) + "] chunks of [" +
                             m_dataFileName + "]",
                         TAVI_FILEINFO);
      }
      const qint64 fileSize = m_startByte + geometry.dataBytes();
      if (!m_dataFile->resize(fileSize)) {
        throw IException(IException::IoError,
                         "Unable to resize the file [" + m_dataFileName + "] to [" +
                             toString(BigInt(fileSize)) + "] bytes: " + m_dataFile->errorString(),
                         TAVI_FILEINFO);
      }
      DataFileIo::reserve(*m_dataFile, m_startByte, geometry.dataBytes());
    }
    m_geometry = geometry;
  }

  void CubeIoHandler::blockUntilThreadPoolEmpty() const {
    if (m_ioThreadPool) {
      m_writeThreadMutex->lock();
      m_writeThreadMutex->unlock();
    }
  }

  void CubeIoHandler::flushWriteCache(bool force) const {
    if (m_ioThreadPool) {
      flushWriteCache(force, m_queue.count());
    }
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
      const int waiting = m_queue.count();
      if (waiting > 0) {
        m_idealFlushSize = waiting;
        canFlush = true;
      }
    }

    if (cacheOverflowing && m_useOptimizedCubeWrite) {
      blockUntilThreadPoolEmpty();
      if (m_consecutiveOverflowCount > 10) {
        m_ioThreadPool.reset();
      }
      DataFileLock lock(m_writeThreadMutex.get());
      writeQueuedNow();
    }

    if (canFlush && m_ioThreadPool) {
      m_ioThreadPool->start(
          new BufferToChunkWriter(const_cast<CubeIoHandler *>(this), m_queue.takeAll()));
      m_lastOperationWasWrite = true;
    }

    if (force) {
      blockUntilThreadPoolEmpty();
    }
  }

  void CubeIoHandler::raiseWriterFailure() const {
    // Asked at every call: the queue's lock is taken only after a failure.
    if (!m_queue.hasFailed()) {
      return;
    }
    const std::unique_ptr<IException> failure = m_queue.takeFailure();
    if (failure) {
      throw IException(*failure, IException::IoError,
                       "Writing cube data to [" + m_dataFileName + "] in the background failed",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::writeQueuedNow() const {
    // Copies wait here after a failed background write, or when write-behind
    // ended with copies queued; they come before anything newer.
    if (m_queue.count() == 0) {
      return;
    }
    QList<QueuedCopy *> copies = m_queue.takeAll();
    const_cast<CubeIoHandler *>(this)->writeCopies(copies);
  }

  void CubeIoHandler::writeCopies(QList<QueuedCopy *> &copies) {
    QList<QueuedCopy *> written;
    const int storeEvery = copiesPerStore();
    try {
      while (!copies.isEmpty()) {
        if (copies.size() > 1) {
          copies[1]->prefetch();
        }
        synchronousWrite(*copies.first(), true);
        // Listed as written only now: a copy goes back to the queue's spares
        // only once the pieces taken from it are stored.
        written.append(copies.takeFirst());
        if (written.size() >= storeEvery) {
          storeWaitingPieces();
          m_queue.recycle(written);
        }
      }
      storeWaitingPieces();
    }
    catch (...) {
      keepWaitingPieces();
      m_queue.recycle(written);
      m_queue.putBack(copies);
      throw;
    }
    m_queue.recycle(written);
  }

  QueuedCopy *CubeIoHandler::copyOf(const Buffer &buffer) const {
    const int pieces = splitPiecesFor(buffer);
    const int pieceSamples = m_geometry.samplesInChunk();
    QueuedCopy *copy = m_queue.copyFor(buffer, m_pixelType, pieces, pieceSamples);
    copy->SetBasePosition(buffer.Sample(), buffer.Line(), buffer.Band());
    // Converting here, while the caller's values are still in the processor's
    // cache, leaves the queue a fraction of the doubles' size to hold and the
    // writer only bytes to place.
    if (pieces > 0) {
      for (int column = 0; column < pieces; column++) {
        m_conversion->toStored(buffer.DoubleData() + qint64(column) * pieceSamples,
                               copy->piece(column), pieceSamples);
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
    const qint64 columns = m_geometry.chunksAcrossSamples();
    if (!linesGoStraight() || !isWholeLine(buffer) || columns < 2 ||
        !WriteBehindQueue::splitFits(int(columns), m_geometry.samplesInChunk(), m_pixelType)) {
      return 0;
    }
    return int(columns);
  }

  bool CubeIoHandler::isWholeLine(const Buffer &buffer) const {
    return buffer.Sample() == 1 && buffer.SampleDimension() == m_numSamples &&
           buffer.LineDimension() == 1 && buffer.BandDimension() == 1;
  }

  bool CubeIoHandler::linesGoStraight() const {
    // A chunk reaching past the last sample holds Null there, which a line does not bring.
    return m_onDisk && m_layoutStoresPieces.value_or(false) &&
           m_geometry.chunksAcrossSamples() * m_geometry.samplesInChunk() == m_numSamples;
  }

  CubeIoHandler::ChunkList CubeIoHandler::findCubeChunks(int startSample, int numSamples,
                                                         int startLine, int numLines,
                                                         int startBand, int numBands) const {
    ChunkList found;
    // Clipped to the cube, the area's ends are ints again.
    const int firstSample = std::max(startSample, 1);
    const int lastSample = int(std::min(lastOf(startSample, numSamples), qint64(m_numSamples)));
    const int firstLine = std::max(startLine, 1);
    const int lastLine = int(std::min(lastOf(startLine, numLines), qint64(m_numLines)));
    if (firstSample > lastSample || firstLine > lastLine) {
      return found;
    }
    // No band past the largest int is a band of the cube.
    const qint64 lastBand = std::min(lastOf(startBand, numBands), qint64(INT_MAX));
    const int firstSampleChunk = (firstSample - 1) / m_geometry.samplesInChunk();
    const int lastSampleChunk = (lastSample - 1) / m_geometry.samplesInChunk();
    const int firstLineChunk = (firstLine - 1) / m_geometry.linesInChunk();
    const int lastLineChunk = (lastLine - 1) / m_geometry.linesInChunk();

    for (qint64 band = startBand; band <= lastBand; band++) {
      const int physicalBand = physicalBandOf(int(band));
      if (physicalBand < 1) {
        continue;
      }
      const int bandChunk = (physicalBand - 1) / m_geometry.bandsInChunk();
      if (qint64(bandChunk) * m_geometry.bandsInChunk() + 1 > m_numBands) {
        continue;
      }
      for (int lineChunk = firstLineChunk; lineChunk <= lastLineChunk; lineChunk++) {
        for (int sampleChunk = firstSampleChunk; sampleChunk <= lastSampleChunk; sampleChunk++) {
          found.chunks.append(
              getChunk(m_geometry.indexOfChunk(sampleChunk, lineChunk, bandChunk), true));
          found.bands.append(int(band));
        }
      }
    }
    return found;
  }

  RawCubeChunk *CubeIoHandler::findExactChunk(const Buffer &buffer, int physicalFirstBand) const {
    if (buffer.SampleDimension() != m_geometry.samplesInChunk() ||
        buffer.LineDimension() != m_geometry.linesInChunk() ||
        buffer.BandDimension() != m_geometry.bandsInChunk()) {
      return nullptr;
    }
    if (buffer.Sample() < 1 || buffer.Sample() > m_numSamples || buffer.Line() < 1 ||
        buffer.Line() > m_numLines || physicalFirstBand < 1 || physicalFirstBand > m_numBands) {
      return nullptr;
    }
    const qint64 index = m_geometry.indexAt(buffer.Sample(), buffer.Line(), physicalFirstBand);
    const ChunkGeometry::Placement where = m_geometry.placement(index);
    if (where.startSample != buffer.Sample() || where.startLine != buffer.Line() ||
        where.startBand != buffer.Band()) {
      return nullptr;
    }
    return getChunk(index, true);
  }

  bool CubeIoHandler::liesInsideCube(const Buffer &buffer) const {
    if (buffer.Sample() < 1 || lastOf(buffer.Sample(), buffer.SampleDimension()) > m_numSamples ||
        buffer.Line() < 1 || lastOf(buffer.Line(), buffer.LineDimension()) > m_numLines) {
      return false;
    }
    const qint64 lastBand = lastOf(buffer.Band(), buffer.BandDimension());
    for (qint64 band = buffer.Band(); band <= lastBand; band++) {
      const int physicalBand = band > INT_MAX ? 0 : physicalBandOf(int(band));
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

  RawCubeChunk *CubeIoHandler::getChunk(qint64 chunkIndex, bool allocateIfNecessary) const {
    RawCubeChunk *cached = m_cache.find(chunkIndex);
    if (cached || !allocateIfNecessary) {
      return cached;
    }

    std::unique_ptr<RawCubeChunk> chunk;
    if (m_pendingChunks.holds(chunkIndex)) {
      chunk = takeBackChunk(chunkIndex);
    }
    else if (!m_onDisk || (*m_onDisk)[size_t(chunkIndex)]) {
      chunk = loadChunk(chunkIndex);
    }
    else {
      chunk = getNullChunk(chunkIndex);
      // From now on the cache or the file holds it.
      (*m_onDisk)[size_t(chunkIndex)] = true;
    }
    RawCubeChunk *entered = chunk.get();
    m_cache.insert(chunkIndex, std::move(chunk));
    return entered;
  }

  std::unique_ptr<RawCubeChunk> CubeIoHandler::loadChunk(qint64 chunkIndex) const {
    // A file that ends inside the chunk fails at once, for the whole chunk,
    // and a large one before its memory is taken: a damaged label may give
    // a short file tiles of a gigabyte.
    const qint64 total = m_geometry.bytesPerChunk();
    const bool large = total > largeChunkBytes;
    if (large) {
      DataFileIo::requireReadable(*m_dataFile, m_dataFileName, chunkStartByte(chunkIndex), total);
    }
    std::unique_ptr<RawCubeChunk> loaded = newChunkAt(chunkIndex);
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    const bool inParts = large && self->readRawPart(*loaded, 0, chunkPartBytes);
    if (inParts) {
      loaded->setUnfilled(false);
      loaded->setFilledByteCount(chunkPartBytes);
      readNextPartAhead(*loaded, chunkIndex);
    }
    else {
      self->readRaw(*loaded);
    }
    loaded->setDirty(false);
    return loaded;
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
      std::memcpy(bytes + filled, m_nullElement.constData(), size_t(elementSize));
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
    const qint64 chunkIndex = getChunkIndex(chunk);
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
        if (!chunk.isDirty() && m_cache.find(chunkIndex) == &chunk) {
          dropChunk(chunkIndex);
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
      m_readsAhead = !m_onDisk && m_dataFile->handle() >= 0 &&
                     !(m_dataFile->openMode() & QIODevice::WriteOnly) &&
                     self->readRawAhead(0, 0, nullptr, 0);
      if (*m_readsAhead) {
        self->m_readAheadHandle = m_dataFile->handle();
        m_readAhead.reset(new ChunkReadAhead([self](qint64 chunkIndex, int offset, char *into,
                                                    int count) {
          return self->readRawAhead(chunkIndex, offset, into, count);
        }));
      }
    }
    return m_readAhead.get();
  }

  void CubeIoHandler::readNextPartAhead(RawCubeChunk &chunk, qint64 chunkIndex) const {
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
    chunk.setDirty(false);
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

  void CubeIoHandler::dropChunk(qint64 chunkIndex) const {
    releaseChunk(m_cache.take(chunkIndex));
  }

  void CubeIoHandler::releaseChunk(std::unique_ptr<RawCubeChunk> chunk) const {
    // No read ahead may still be filling bytes that go on to another chunk.
    if (m_readAhead) {
      m_readAhead->forget(getChunkIndex(*chunk));
    }
    m_cache.release(std::move(chunk), m_geometry.chunksAcrossSamples());
  }

  std::unique_ptr<RawCubeChunk> CubeIoHandler::newChunkAt(qint64 chunkIndex) const {
    const ChunkGeometry::Placement where = m_geometry.placement(chunkIndex);
    return std::unique_ptr<RawCubeChunk>(new RawCubeChunk(
        where.startSample, where.startLine, where.startBand, where.endSample, where.endLine,
        where.endBand, m_cache.bytesFor(m_geometry.bytesPerChunk(), "a chunk of [" + m_dataFileName + "]")));
  }

  std::unique_ptr<RawCubeChunk> CubeIoHandler::getNullChunk(qint64 chunkIndex) const {
    std::unique_ptr<RawCubeChunk> chunk = newChunkAt(chunkIndex);
    prepareNullElement();
    // A large chunk becomes Null as it is used, so that lines written over
    // in full are not set twice.
    chunk->setUnfilled(true);
    if (chunk->getByteCount() <= largeChunkBytes) {
      fillChunkThrough(*chunk, chunk->getByteCount());
    }
    chunk->setDirty(true);
    return chunk;
  }

  void CubeIoHandler::prepareNullElement() const {
    // Every Null element has the same stored bytes: convert one, then repeat it.
    if (m_nullElement.isEmpty()) {
      m_nullElement = QByteArray(SizeOf(m_pixelType), '\0');
      const double null = Null;
      m_conversion->toStored(&null, m_nullElement.data(), 1);
    }
  }

  std::unique_ptr<RawCubeChunk> CubeIoHandler::takeBackChunk(qint64 chunkIndex) const {
    std::unique_ptr<RawCubeChunk> chunk = newChunkAt(chunkIndex);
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
    (*m_onDisk)[size_t(chunkIndex)] = true;
    return chunk;
  }

  void CubeIoHandler::storeWaitingPieces() const {
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    for (const qint64 chunkIndex : m_pendingChunks.waitingChunks()) {
      // A failure leaves the pieces waiting; the caller keeps them (keepWaitingPieces).
      const bool stored = self->writeRawPieces(chunkIndex, m_pendingChunks.storedBytes(chunkIndex),
                                               m_pendingChunks.waitingPieces(chunkIndex));
      if (!stored) {
        getChunk(chunkIndex, true);
        continue;
      }
      m_pendingChunks.markStored(chunkIndex);
      if (m_pendingChunks.storedBytes(chunkIndex) == m_geometry.bytesPerChunk()) {
        m_pendingChunks.forget(chunkIndex);
        (*m_onDisk)[size_t(chunkIndex)] = true;
      }
    }
  }

  int CubeIoHandler::copiesPerStore() const {
    // Lines written straight go to the file a part at a time, as cached
    // chunks do: the file system handles large writes best.
    const int rowBytes = m_geometry.samplesInChunk() * SizeOf(m_pixelType);
    if (!m_layoutStoresPieces.value_or(false) || rowBytes <= 0) {
      return recycledAtOnce;
    }
    return std::max(recycledAtOnce, storedPartBytes / rowBytes);
  }

  void CubeIoHandler::keepWaitingPieces() const {
    for (const qint64 chunkIndex : m_pendingChunks.waitingChunks()) {
      try {
        getChunk(chunkIndex, true);
      }
      catch (...) {
        // The chunk's front cannot be read back after a failed write: the
        // file keeps what it has, and the failure already on its way says so.
        m_pendingChunks.forget(chunkIndex);
        (*m_onDisk)[size_t(chunkIndex)] = true;
      }
    }
  }

  void CubeIoHandler::minimizeCache(const QList<RawCubeChunk *> &justUsed,
                                    const Buffer &justRequested) const {
    if (qint64(m_cache.size()) * m_geometry.bytesPerChunk() <= untrimmedCacheBytes &&
        m_cachingAlgorithms.size() <= 1) {
      return;
    }

    // The default policy decides on counts alone: the number of cached
    // chunks, the request's extent and the number just used. A trim that
    // freed nothing frees nothing again while those stay the same, as they do
    // line after line of a pass.
    const TrimAsked asked{m_cache.size(), justRequested.SampleDimension(),
                          justRequested.LineDimension(), justRequested.BandDimension(),
                          justUsed.size()};
    const bool onlyDefaultPolicy = m_cachingAlgorithms.size() == 1;
    if (onlyDefaultPolicy && m_fruitlessTrim && *m_fruitlessTrim == asked) {
      return;
    }
    m_fruitlessTrim.reset();

    for (CubeCachingAlgorithm *algorithm : m_cachingAlgorithms) {
      CubeCachingAlgorithm::CacheResult result =
          algorithm->recommendChunksToFree(m_cache.chunks(), justUsed, justRequested);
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

    if (m_cache.size() > 100) {
      clearChunks();
    }
  }

  void CubeIoHandler::freeChunk(RawCubeChunk *chunkToFree) const {
    if (!chunkToFree) {
      return;
    }
    const qint64 index = getChunkIndex(*chunkToFree);
    if (m_cache.find(index) != chunkToFree) {
      return;
    }
    if (chunkToFree->isDirty()) {
      writeChunk(*chunkToFree);
    }
    dropChunk(index);
  }

  CubeIoHandler::ChunkList CubeIoHandler::chunksOf(const Buffer &buffer, bool &exact) const {
    ChunkList found;
    const int firstBand = buffer.Band();
    const int physicalFirstBand = physicalBandOf(firstBand);
    const bool wholeLine =
        isWholeLine(buffer) && buffer.Line() >= 1 && buffer.Line() <= m_numLines;

    exact = false;
    const QList<RawCubeChunk *> &lastLine = m_cache.lastLineChunks();
    if (wholeLine && !lastLine.isEmpty()) {
      // The next line of a pass lies in the same chunks as the last one.
      const RawCubeChunk *first = lastLine.first();
      const int line = buffer.Line();
      if (line >= first->getStartLine() && line < first->getStartLine() + first->lineCount() &&
          physicalFirstBand >= first->getStartBand() &&
          physicalFirstBand < first->getStartBand() + first->bandCount()) {
        found.chunks = lastLine;
        for (int i = 0; i < found.chunks.size(); i++) {
          found.bands.append(firstBand);
        }
      }
    }
    if (found.chunks.isEmpty()) {
      if (RawCubeChunk *exactChunk = findExactChunk(buffer, physicalFirstBand)) {
        found.chunks.append(exactChunk);
        found.bands.append(firstBand);
        exact = true;
      }
    }
    if (found.chunks.isEmpty()) {
      found = findCubeChunks(buffer.Sample(), buffer.SampleDimension(), buffer.Line(),
                             buffer.LineDimension(), firstBand, buffer.BandDimension());
    }

    if (wholeLine) {
      m_cache.rememberLastLine(found.chunks);
    }
    return found;
  }

  void CubeIoHandler::synchronousWrite(const Buffer &bufferToWrite, bool queuedCopy) {
    if (queuedCopy && isWholeLine(bufferToWrite) &&
        writeStraight(static_cast<const QueuedCopy &>(bufferToWrite),
                      physicalBandOf(bufferToWrite.Band()))) {
      return;
    }

    bool exact = false;
    const ChunkList found = chunksOf(bufferToWrite, exact);
    for (int i = 0; i < found.chunks.size(); i++) {
      writeIntoRaw(bufferToWrite, *found.chunks[i], found.bands[i], queuedCopy);
    }

    minimizeCache(found.chunks, bufferToWrite);
  }

  bool CubeIoHandler::writeStraight(const QueuedCopy &line, int physicalBand) {
    if (!linesGoStraight() || line.Line() < 1 || line.Line() > m_numLines || physicalBand < 1 ||
        physicalBand > m_numBands) {
      return false;
    }
    const int samplesInChunk = m_geometry.samplesInChunk();
    const int linesInChunk = m_geometry.linesInChunk();
    const qint64 columns = m_geometry.chunksAcrossSamples();
    const int pieceBytes = samplesInChunk * SizeOf(m_pixelType);
    const int offset = (((physicalBand - 1) % m_geometry.bandsInChunk()) * linesInChunk +
                        (line.Line() - 1) % linesInChunk) *
                       pieceBytes;
    const qint64 firstIndex = m_geometry.indexAt(1, line.Line(), physicalBand);
    for (qint64 index = firstIndex; index < firstIndex + columns; index++) {
      if (m_cache.holds(index) || (*m_onDisk)[size_t(index)] ||
          !m_pendingChunks.follows(index, offset)) {
        return false;
      }
    }
    for (qint64 column = 0; column < columns; column++) {
      m_pendingChunks.append(firstIndex + column, line.storedAt(column * samplesInChunk),
                             pieceBytes);
    }
    return true;
  }

  void CubeIoHandler::writeIntoDouble(RawCubeChunk &chunk, Buffer &output,
                                      int bufferBand) const {
    const ChunkOverlap box(chunk, output, bufferBand, physicalBandOf(bufferBand));
    if (box.isEmpty()) {
      return;
    }
    const int elementSize = SizeOf(m_pixelType);
    const int runLength = box.runLength();
    const char *chunkData = chunk.getRawPointer();
    double *values = output.DoubleData();
    // The raw array is sized for the buffer's own type; only the same type fits.
    char *raw = output.Type() == m_pixelType ? static_cast<char *>(output.RawData()) : nullptr;

    const qint64 endByte = box.endElement() * elementSize;
    fillChunkThrough(chunk, endByte);
    for (int line = box.firstLine(); line <= box.lastLine(); line++) {
      const qint64 bufferIndex = box.bufferIndex(line);
      m_conversion->toDoubles(chunkData + box.chunkElement(line) * elementSize,
                              values + bufferIndex,
                              raw ? raw + bufferIndex * elementSize : nullptr, runLength);
    }

    // A pass by lines asks for the bytes after these next: requested now,
    // they reach the processor's cache while the caller works on these.
    const qint64 ahead =
        std::min(qint64(runLength) * box.lineCount() * elementSize, prefetchedBytes);
    const qint64 prefetchEnd = std::min(qint64(chunk.filledByteCount()), endByte + ahead);
    for (qint64 byte = endByte; byte < prefetchEnd; byte += 64) {
      __builtin_prefetch(chunkData + byte, 0, 2);
    }
  }

  void CubeIoHandler::writeIntoRaw(const Buffer &buffer, RawCubeChunk &output,
                                   int bufferBand, bool queuedCopy) const {
    output.setDirty(true);
    const ChunkOverlap box(output, buffer, bufferBand, physicalBandOf(bufferBand));
    if (box.isEmpty()) {
      return;
    }
    const int elementSize = SizeOf(m_pixelType);
    const int runLength = box.runLength();
    char *chunkData = output.getRawPointer();
    const double *values = buffer.DoubleData();

    const qint64 firstByte = box.firstLineElement() * elementSize;
    const qint64 endByte = box.endOfLinesElement() * elementSize;
    // Lines written over in full need no filling first.
    fillChunkThrough(output, box.coversWholeChunkLines() ? firstByte : endByte);
    for (int line = box.firstLine(); line <= box.lastLine(); line++) {
      const qint64 bufferIndex = box.bufferIndex(line);
      char *stored = chunkData + box.chunkElement(line) * elementSize;
      if (queuedCopy) {
        std::memcpy(stored, static_cast<const QueuedCopy &>(buffer).storedAt(bufferIndex),
                    size_t(runLength) * size_t(elementSize));
      }
      else {
        m_conversion->toStored(values + bufferIndex, stored, runLength);
      }
    }
    const qint64 touchedByte = box.chunkElement(box.firstLine()) * elementSize;
    if (touchedByte < output.storedByteCount()) {
      output.setStoredByteCount(int(touchedByte));
    }
    if (output.filledByteCount() >= firstByte) {
      output.setFilledByteCount(int(std::max(qint64(output.filledByteCount()), endByte)));
    }
    if (box.coversWholeChunkLines()) {
      writeAhead(output);
    }
  }

  void CubeIoHandler::writeNullDataToDisk() const {
    if (!m_onDisk) {
      throw IException(IException::ProgrammerError,
                       "Cannot call CubeIoHandler::writeNullDataToDisk unless data is not already "
                       "on disk (Cube::Create was called)",
                       TAVI_FILEINFO);
    }
    const qint64 chunkCount = m_geometry.chunkCount();
    for (qint64 index = 0; index < chunkCount; index++) {
      if (!(*m_onDisk)[size_t(index)]) {
        std::unique_ptr<RawCubeChunk> nullChunk = getNullChunk(index);
        writeChunk(*nullChunk);
        (*m_onDisk)[size_t(index)] = true;
        releaseChunk(std::move(nullChunk));
      }
    }
  }
}
