#include "SparseBlockRowMatrix.h"

#include <algorithm>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  bool SparseBlockRowMatrix::insertMatrixBlock(int key, int rows, int columns) {
    return insertBlock(key, rows, columns);
  }


  int SparseBlockRowMatrix::getLeadingColumnsForBlock(int n) {
    int columns = 0;
    for (int key = 0; key < n; key++) {
      const Block *block = (*this)[key];
      if (block) {
        columns += int(block->size2());
      }
    }
    return columns;
  }


  void SparseBlockRowMatrix::copyToBoost(
      boost::numeric::ublas::compressed_matrix<double> &matrix) const {
    matrix.clear();
    for (auto it = constBegin(); it != constEnd(); ++it) {
      const Block *block = it.value();
      if (!block) {
        continue;
      }
      const size_t width = block->size2();
      const size_t rows = std::min(block->size1(), size_t(3));
      const long long first = (long long)(it.key()) * (long long)(width);
      if (first < 0 || rows > matrix.size1() || size_t(first) + width > matrix.size2()) {
        throw IException(IException::ProgrammerError,
                         "The block of column [" + toString(it.key()) +
                             "] does not fit a matrix of [" + toString(int(matrix.size1())) +
                             "] rows and [" + toString(int(matrix.size2())) + "] columns",
                         TAVI_FILEINFO);
      }
      for (size_t i = 0; i < rows; i++) {
        for (size_t j = 0; j < width; j++) {
          matrix(i, size_t(first) + j) = (*block)(i, j);
        }
      }
    }
  }


  void SparseBlockRowMatrix::print(std::ostream &outstream) const {
    printBlocks(outstream, "SparseBlockRowMatrix", "column");
  }


  void SparseBlockRowMatrix::printClean(std::ostream &outstream) const {
    printBlocksClean(outstream, "SparseBlockRowMatrix", 9);
  }
}
