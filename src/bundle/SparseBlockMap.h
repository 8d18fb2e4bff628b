#ifndef SparseBlockMap_h
#define SparseBlockMap_h

#include <ostream>
#include <type_traits>

#include <QDebug>
#include <QMap>

#include <boost/numeric/ublas/matrix.hpp>

class QDataStream;

namespace Tavi {
  /**
   * The storage that a block row and a block column of the bundle
   * adjustment's block-sparse matrices share: an ordered map from a block
   * index to a dense block of doubles on the heap, which the map owns.
   *
   * An entry may hold no block: looking up a missing key through the map's
   * subscript operator leaves such an entry, and the block matrices rely on
   * that when they count their entries. Only wipe() removes entries.
   *
   * Copies are deep: every block is copied into a block of the copy's own,
   * so that the implicit sharing of QMap never hands one block to two
   * owners.
   */
  class SparseBlockMap : public QMap<int, boost::numeric::ublas::matrix<double> *> {
    public:
      using Block = boost::numeric::ublas::matrix<double>;

      //! Deletes every block and removes every entry.
      void wipe();
      //! Wipes, then copies every entry of the other map, empty entries as empty entries.
      void copy(const SparseBlockMap &other);
      //! Sets every value of every block to 0, keeping keys and sizes.
      void zeroBlocks();
      //! The sum of rows x columns over the blocks.
      int numberOfElements() const;

      //! The data-stream form: a count, then per block its key, sizes and raw values.
      void writeBlocks(QDataStream &stream) const;
      void readBlocks(QDataStream &stream);
      void debugBlocks(QDebug &dbg) const;

    protected:
      SparseBlockMap() = default;
      SparseBlockMap(const SparseBlockMap &other);
      SparseBlockMap &operator=(const SparseBlockMap &other);
      ~SparseBlockMap();

      //! Stores a new block of zeros under a key that holds none; false when the key has an entry.
      bool insertBlock(int key, int rows, int columns);

      //! The text form: a heading, then each key with its block or a note of an empty entry.
      void printBlocks(std::ostream &outstream, const char *name, const char *keyName) const;
      //! The values alone, row by row, at the given precision.
      void printBlocksClean(std::ostream &outstream, const char *name, int precision) const;

  };

  /**
   * The data-stream form of a block row or column: a count, then per block
   * its key, sizes and raw values (see the source). A record read under a
   * key that holds a block of another size fills only what fits that block.
   */
  template <typename Map, typename = std::enable_if_t<std::is_base_of_v<SparseBlockMap, Map>>>
  QDataStream &operator<<(QDataStream &stream, const Map &map) {
    map.writeBlocks(stream);
    return stream;
  }

  template <typename Map, typename = std::enable_if_t<std::is_base_of_v<SparseBlockMap, Map>>>
  QDataStream &operator>>(QDataStream &stream, Map &map) {
    map.readBlocks(stream);
    return stream;
  }

  //! A heading, then the rows of every block.
  template <typename Map, typename = std::enable_if_t<std::is_base_of_v<SparseBlockMap, Map>>>
  QDebug operator<<(QDebug dbg, const Map &map) {
    map.debugBlocks(dbg);
    return dbg;
  }
}

#endif
