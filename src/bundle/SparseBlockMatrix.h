#ifndef SparseBlockMatrix_h
#define SparseBlockMatrix_h

#include <ostream>

#include <QDebug>
#include <QList>

#include <boost/numeric/ublas/matrix.hpp>

#include "SparseBlockColumnMatrix.h"

class QDataStream;

namespace Tavi {
  /**
   * A whole block-sparse matrix as a list of block columns: the bundle
   * adjustment's reduced normal equations, one column per image, its blocks
   * in the upper block triangle. The matrix makes its columns itself, never
   * holds a null one, and deletes them.
   *
   * The adjustment inserts its blocks in the first iteration and then only
   * zeroes and refills them, so the keys, sizes and order of the blocks stay
   * fixed from then on; the sparse factorisation reuses that structure.
   */
  class SparseBlockMatrix : public QList<SparseBlockColumnMatrix *> {
    public:
      using Block = SparseBlockMap::Block;

      SparseBlockMatrix() = default;
      SparseBlockMatrix(const SparseBlockMatrix &other);
      SparseBlockMatrix &operator=(const SparseBlockMatrix &other);
      ~SparseBlockMatrix();

      //! Deletes every column and empties the list.
      void wipe();
      //! Wipes, then appends a copy of every column of the other matrix.
      void copy(const SparseBlockMatrix &other);

      //! Appends n empty columns to those there are; always true.
      bool setNumberOfColumns(int n);
      bool insertMatrixBlock(int column, int row, int rows, int columns);
      /**
       * The block under key row of the column, or null; a lookup that finds
       * none leaves an empty entry there. A column outside the matrix is a
       * programmer error.
       */
      Block *getBlock(int column, int row);
      void zeroBlocks();

      //! The entries of all columns, empty entries included.
      int numberOfBlocks() const;
      //! The columns i that hold an entry under key i.
      int numberOfDiagonalBlocks() const;
      int numberOfOffDiagonalBlocks() const;
      int numberOfElements() const;
      //! The columns of the block columns before n.
      int getLeadingColumnsForBlock(int n) const;
      //! The rows of the diagonal blocks of the columns before n.
      int getLeadingRowsForBlock(int n) const;

      void print(std::ostream &outstream) const;
      void printClean(std::ostream &outstream) const;
  };

  QDataStream &operator<<(QDataStream &stream, const SparseBlockMatrix &matrix);
  QDataStream &operator>>(QDataStream &stream, SparseBlockMatrix &matrix);
  QDebug operator<<(QDebug dbg, const SparseBlockMatrix &matrix);
}

#endif
