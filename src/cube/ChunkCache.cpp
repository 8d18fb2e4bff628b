/*
 * Keeps chunks in a map by number and recycles their memory on two levels: a list of spare byte
 * arrays here and, for large blocks, the process-wide SpareMemory. A chunk leaves through take and
 * is handed to release, and bytesFor gives its bytes to a later chunk of the same size.
 */
#include "ChunkCache.h"

#include <utility>

#include "RawCubeChunk.h"
#include "SpareMemory.h"

namespace Tavi {
  namespace {
    //! Bytes of released chunks kept here, past the first one.
    const qint64 maximumKeptBytes = 32 * 1024 * 1024;
    //! Chunk bytes worth handing to the process-wide store: smaller ones cost few page faults.
    const int minimumStoredBytes = 4 * 1024 * 1024;
  }

  ChunkCache::ChunkCache() {
  }

  ChunkCache::~ChunkCache() {
    for (auto &held : m_chunks) {
      m_spareBytes.append(held.second->takeRawData());
    }
    for (QByteArray &bytes : m_spareBytes) {
      if (bytes.size() >= minimumStoredBytes) {
        SpareMemory::keepBytes(std::move(bytes));
      }
    }
  }

  RawCubeChunk *ChunkCache::find(qint64 index) const {
    const auto held = m_chunks.find(index);
    return held == m_chunks.end() ? nullptr : held->second.get();
  }

  void ChunkCache::insert(qint64 index, std::unique_ptr<RawCubeChunk> chunk) {
    // The assignment would delete a chunk already held under this number, while m_lastLine could
    // still point to it.
    m_chunks[index] = std::move(chunk);
  }

  std::unique_ptr<RawCubeChunk> ChunkCache::take(qint64 index) {
    m_lastLine.clear();
    const auto held = m_chunks.find(index);
    if (held == m_chunks.end()) {
      return nullptr;
    }
    std::unique_ptr<RawCubeChunk> chunk = std::move(held->second);
    m_chunks.erase(held);
    return chunk;
  }

  QList<RawCubeChunk *> ChunkCache::chunks() const {
    QList<RawCubeChunk *> all;
    all.reserve(size());
    for (const auto &held : m_chunks) {
      all.append(held.second.get());
    }
    return all;
  }

  qint64 ChunkCache::bytesHeld() const {
    qint64 total = 0;
    for (const auto &held : m_chunks) {
      total += held.second->getByteCount();
    }
    return total;
  }

  QByteArray ChunkCache::bytesFor(int size, const QString &what) {
    // Spares of another size are dropped as they are met, so after a change of chunk size the old
    // ones do not linger.
    while (!m_spareBytes.isEmpty()) {
      QByteArray bytes = m_spareBytes.takeLast();
      if (bytes.size() == size) {
        return bytes;
      }
    }
    return SpareMemory::bytes(size, what);
  }

  void ChunkCache::release(std::unique_ptr<RawCubeChunk> chunk, qint64 keptChunks) {
    const int bytes = chunk->getByteCount();
    const int spares = m_spareBytes.size();
    // The first spare is kept whatever its size. With 8 MiB chunks and keptChunks at 10, the
    // fourth spare makes exactly 32 MiB and is kept, and a fifth goes to SpareMemory. A chunk
    // below 4 MiB that finds no room is simply freed on return.
    if (spares == 0 ||
        (spares < keptChunks && qint64(spares + 1) * bytes <= maximumKeptBytes)) {
      m_spareBytes.append(chunk->takeRawData());
    }
    else if (bytes >= minimumStoredBytes) {
      SpareMemory::keepBytes(chunk->takeRawData());
    }
  }
}
