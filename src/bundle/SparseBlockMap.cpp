/*
 * Keeps heap blocks under integer keys and carries them through copying, printing and the data
 * stream. Blocks enter through insertBlock() or copy() and leave through wipe(), which copy() and
 * the destructor both call, so a block has one owning map. An entry may hold a null pointer, so
 * code that looks inside a block tests for it first. Writing skips such entries, and reading adds
 * its records to what the map already holds.
 */
#include "SparseBlockMap.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <limits>
#include <vector>

#include <QDataStream>

#include <boost/numeric/ublas/io.hpp>

namespace Tavi {
  namespace {
    //! Values are read in pieces of this many bytes, so that a size read from damaged data
    //! allocates no more than the stream holds.
    constexpr qint64 ReadPiece = 1 << 16;

    //! Reads count bytes, or fewer when the stream ends first (its status then says so).
    bool readValues(QDataStream &stream, qint64 count, std::vector<char> &bytes) {
      bytes.clear();
      while (qint64(bytes.size()) < count) {
        // The buffer grows only after the piece before has arrived. A 100 x 100 block of 80000
        // bytes comes as 65536 and then 14464; a count of 0 reads nothing and succeeds.
        const qint64 piece = std::min(ReadPiece, count - qint64(bytes.size()));
        const size_t start = bytes.size();
        bytes.resize(start + size_t(piece));
        if (stream.readRawData(bytes.data() + start, int(piece)) != piece) {
          stream.setStatus(QDataStream::ReadPastEnd);
          return false;
        }
      }
      return true;
    }
  }


  // The base starts empty instead of being copied: a copied base would hold the other map's
  // pointers, and the wipe() in copy() would then delete blocks the other map still owns.
  SparseBlockMap::SparseBlockMap(const SparseBlockMap &other) : QMap() {
    copy(other);
  }


  SparseBlockMap &SparseBlockMap::operator=(const SparseBlockMap &other) {
    // copy() wipes this map before it reads the other, so assigning a map to itself would lose
    // every block.
    if (&other != this) {
      copy(other);
    }
    return *this;
  }


  SparseBlockMap::~SparseBlockMap() {
    wipe();
  }


  void SparseBlockMap::wipe() {
    for (auto it = begin(); it != end(); ++it) {
      delete it.value();
    }
    clear();
  }


  void SparseBlockMap::copy(const SparseBlockMap &other) {
    wipe();
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
      insert(it.key(), it.value() ? new Block(*it.value()) : nullptr);
    }
  }


  void SparseBlockMap::zeroBlocks() {
    for (auto it = begin(); it != end(); ++it) {
      if (it.value()) {
        std::fill(it.value()->data().begin(), it.value()->data().end(), 0.0);
      }
    }
  }


  int SparseBlockMap::numberOfElements() const {
    int elements = 0;
    for (auto it = constBegin(); it != constEnd(); ++it) {
      if (it.value()) {
        elements += int(it.value()->size1() * it.value()->size2());
      }
    }
    return elements;
  }


  // An entry left empty by a lookup gets its block here: leaving it empty
  // while the insertion seemed done would hand the caller a null block.
  bool SparseBlockMap::insertBlock(int key, int rows, int columns) {
    // A block already under the key keeps its values and size, even when other sizes are asked
    // for. Either way the key holds a block afterwards, which readBlocks() relies on.
    auto it = find(key);
    if (it != end() && it.value()) {
      return false;
    }
    Block *block = new Block(size_t(rows), size_t(columns), 0.0);
    if (it != end()) {
      it.value() = block;
    }
    else {
      insert(key, block);
    }
    return true;
  }


  void SparseBlockMap::printBlocks(std::ostream &outstream, const char *name,
                                   const char *keyName) const {
    if (isEmpty()) {
      outstream << "Empty " << name << "..." << std::endl;
      return;
    }
    outstream << "Printing " << name << "..." << std::endl;
    for (auto it = constBegin(); it != constEnd(); ++it) {
      if (it.value()) {
        outstream << it.key() << std::endl << *it.value() << std::endl << std::endl;
      }
      else {
        outstream << "NULL block pointer at " << keyName << "[" << it.key() << "]!" << std::endl;
      }
    }
  }


  void SparseBlockMap::printBlocksClean(std::ostream &outstream, const char *name,
                                        int precision) const {
    if (isEmpty()) {
      outstream << "Empty " << name << "..." << std::endl;
      return;
    }
    for (auto it = constBegin(); it != constEnd(); ++it) {
      const Block *block = it.value();
      if (!block) {
        continue;
      }
      for (size_t i = 0; i < block->size1(); i++) {
        for (size_t j = 0; j < block->size2(); j++) {
          outstream << std::setprecision(precision) << (*block)(i, j);
          if (j + 1 < block->size2()) {
            outstream << ",";
          }
        }
        outstream << std::endl;
      }
    }
    outstream << std::endl;
  }


  void SparseBlockMap::writeBlocks(QDataStream &stream) const {
    // The reader expects exactly this many records, so the count must leave out the same empty
    // entries as the loop below. With keys 0, 1 and 4, where 1 holds no block, it is 2.
    qint32 count = 0;
    for (auto it = constBegin(); it != constEnd(); ++it) {
      if (it.value()) {
        count++;
      }
    }
    stream << count;
    for (auto it = constBegin(); it != constEnd(); ++it) {
      const Block *block = it.value();
      if (!block) {
        continue;
      }
      stream << qint32(it.key()) << qint32(block->size1()) << qint32(block->size2());
      // A block without rows or columns has no first element to take the address of; its record
      // ends after the sizes.
      if (block->data().size() > 0) {
        stream.writeRawData(reinterpret_cast<const char *>(&block->data()[0]),
                            int(block->data().size() * sizeof(double)));
      }
    }
  }


  // A record whose key already holds a block of another size writes only the
  // values that fall inside that block, rather than past its end.
  void SparseBlockMap::readBlocks(QDataStream &stream) {
    qint32 count = 0;
    stream >> count;
    std::vector<char> bytes;
    for (qint32 record = 0; record < count && stream.status() == QDataStream::Ok; record++) {
      qint32 key = 0, rows = 0, columns = 0;
      stream >> key >> rows >> columns;
      if (stream.status() != QDataStream::Ok) {
        return;
      }
      // The product of two 32-bit sizes fits in 64 bits, but its byte count may not: 2000000000 x
      // 2000000000 is 4e18 values but 3.2e19 bytes, above the limit of about 9.2e18. Dividing the
      // limit keeps the test itself from overflowing.
      if (rows < 0 || columns < 0 ||
          qint64(rows) * columns > std::numeric_limits<qint64>::max() / qint64(sizeof(double))) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
      }
      // The values are read in full before the map is touched, so a record cut short adds no
      // block, while the records before it stay.
      if (!readValues(stream, qint64(rows) * columns * qint64(sizeof(double)), bytes)) {
        return;
      }
      insertBlock(key, rows, columns);
      Block &block = *value(key);
      const size_t usedRows = std::min(size_t(rows), block.size1());
      const size_t usedColumns = std::min(size_t(columns), block.size2());
      for (size_t i = 0; i < usedRows; i++) {
        for (size_t j = 0; j < usedColumns; j++) {
          // The stride is the record's column count, not the block's. A 2 x 3 record read into a 2
          // x 2 block gives its values 0, 1, 3 and 4 and drops 2 and 5; in a larger block the
          // places beyond the record keep their values.
          std::memcpy(&block(i, j), bytes.data() + (i * size_t(columns) + j) * sizeof(double),
                      sizeof(double));
        }
      }
    }
  }


  void SparseBlockMap::debugBlocks(QDebug &dbg) const {
    dbg.space() << "New Block" << Qt::endl;
    for (auto it = constBegin(); it != constEnd(); ++it) {
      const Block *block = it.value();
      // Empty entries are passed over without the note that printBlocks() gives them.
      if (!block) {
        continue;
      }
      dbg.nospace() << qSetFieldWidth(4) << qSetRealNumberPrecision(8);
      for (size_t i = 0; i < block->size1(); i++) {
        for (size_t j = 0; j < block->size2(); j++) {
          dbg << " " << (*block)(i, j) << " ";
        }
        dbg << " " << Qt::endl;
      }
      dbg << " " << Qt::endl;
    }
  }
}
