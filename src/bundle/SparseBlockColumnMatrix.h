#ifndef SparseBlockColumnMatrix_h
#define SparseBlockColumnMatrix_h

#include <ostream>

#include <QDebug>

#include "SparseBlockMap.h"

namespace Tavi {
  /**
   * One column of blocks of a block-sparse matrix, keyed by each block's
   * block-row index. The bundle adjustment's reduced normal matrix is a list
   * of these, one per image, and each ground point couples to the images
   * that measure it through one.
   */
  class SparseBlockColumnMatrix : public SparseBlockMap {
    public:
      SparseBlockColumnMatrix() = default;
      SparseBlockColumnMatrix(const SparseBlockColumnMatrix &other) = default;
      SparseBlockColumnMatrix &operator=(const SparseBlockColumnMatrix &other) = default;
      ~SparseBlockColumnMatrix() = default;

      //! A new block of zeros under the key; true also when the key already holds a block.
      bool insertMatrixBlock(int key, int rows, int columns);

      //! The column count of the first block; 0 without blocks.
      int numberOfColumns() const;
      //! The row count of the bottom block; 0 when the last entry holds none.
      int numberOfRows() const;

      void print(std::ostream &outstream) const;
      void printClean(std::ostream &outstream) const;
  };
}

#endif
