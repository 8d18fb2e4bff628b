#ifndef SparseBlockRowMatrix_h
#define SparseBlockRowMatrix_h

#include <ostream>

#include <QDebug>

#include <boost/numeric/ublas/matrix_sparse.hpp>

#include "SparseBlockMap.h"

namespace Tavi {
  /**
   * One row of blocks of a block-sparse matrix, keyed by each block's
   * block-column index. The bundle adjustment keeps the elimination terms
   * of each ground point in one: a 3-row block for every image that
   * measures the point.
   */
  class SparseBlockRowMatrix : public SparseBlockMap {
    public:
      SparseBlockRowMatrix() = default;
      SparseBlockRowMatrix(const SparseBlockRowMatrix &other) = default;
      SparseBlockRowMatrix &operator=(const SparseBlockRowMatrix &other) = default;
      ~SparseBlockRowMatrix() = default;

      //! A new block of zeros under the key; false when the key already holds a block.
      bool insertMatrixBlock(int key, int rows, int columns);

      /**
       * The columns of the blocks under the keys before n. Each key is
       * looked up through the subscript operator, so a key without a block
       * gains an empty entry.
       */
      int getLeadingColumnsForBlock(int n);

      /**
       * Empties the matrix (keeping its size) and assigns every block of
       * key k and width w to rows 0 to 2 and columns k w to k w + w - 1.
       */
      void copyToBoost(boost::numeric::ublas::compressed_matrix<double> &matrix) const;

      void print(std::ostream &outstream) const;
      void printClean(std::ostream &outstream) const;
  };
}

#endif
