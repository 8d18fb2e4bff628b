#include "BufferToChunkWriter.h"

#include <algorithm>

#include <QFile>

#include "IException.h"
#include "QueuedCopy.h"
#include "ThreadHandOff.h"

namespace Tavi {
  CubeIoHandler::BufferToChunkWriter::BufferToChunkWriter(CubeIoHandler *handler,
                                                          QList<QueuedCopy *> buffers)
      : m_handler(handler),
        m_buffers(buffers),
        m_copyBytes(buffers.isEmpty() ? 0 : buffers.first()->byteCount()) {
    m_timer.start();
    m_handler->m_writeThreadMutex->lock();
    // The thread pool queues this task inside Qt, where the thread
    // sanitizer cannot see; run() takes the hand-over back.
    handOffFrom(this);
  }

  CubeIoHandler::BufferToChunkWriter::~BufferToChunkWriter() {
    const int elapsed = int(m_timer.elapsed());
    const int threshold = m_handler->m_idealFlushSize;
    int adjusted = threshold + int(((elapsed - 100) / 100.0) * double(-threshold));
    adjusted = std::max(adjusted, int(minimumThreshold));
    adjusted = std::min(adjusted, int(maximumThreshold));
    if (m_copyBytes > 0) {
      adjusted = std::min(adjusted, int(std::max<qint64>(minimumThreshold,
                                                         maximumBatchBytes / m_copyBytes)));
    }
    m_handler->m_idealFlushSize = adjusted;
    // Nothing is left here after run(); a writer that never ran gives its
    // copies back rather than lose them.
    m_handler->m_queue.putBack(m_buffers);
    // The handler's destructor waits for the pool inside Qt, so the handler
    // outlives this task; the hand-over after the unlock tells the thread
    // sanitizer that everything the writer did, its unlock included, comes
    // before that destructor.
    DataFileMutex *fileMutex = m_handler->m_writeThreadMutex.get();
    fileMutex->unlock();
    handOffFrom(fileMutex);
  }

  void CubeIoHandler::BufferToChunkWriter::run() {
    handOffTo(this);
    try {
      m_handler->writeCopies(m_buffers);
      if (!m_handler->m_dataFile->flush()) {
        throw IException(IException::IoError,
                         "Unable to write [" + m_handler->m_dataFileName + "]", TAVI_FILEINFO);
      }
    }
    catch (IException &e) {
      m_handler->m_queue.noteFailure(e);
    }
    catch (std::exception &e) {
      m_handler->m_queue.noteFailure(
          IException(IException::UnclassifiedError, QString(e.what()), TAVI_FILEINFO));
    }
  }
}
