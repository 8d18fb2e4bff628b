/*
 * Gives the shared block map its block-column meaning: sizes are read off the stored blocks, and
 * text output goes through the base class.
 */
#include "SparseBlockColumnMatrix.h"

namespace Tavi {
  bool SparseBlockColumnMatrix::insertMatrixBlock(int key, int rows, int columns) {
    insertBlock(key, rows, columns);
    return true;
  }


  int SparseBlockColumnMatrix::numberOfColumns() const {
    for (auto it = constBegin(); it != constEnd(); ++it) {
      if (it.value()) {
        return int(it.value()->size2());
      }
    }
    return 0;
  }


  int SparseBlockColumnMatrix::numberOfRows() const {
    // The map's last() needs an entry, so isEmpty() is asked first; the highest key alone decides,
    // even when lower keys hold blocks.
    if (isEmpty() || !last()) {
      return 0;
    }
    return int(last()->size1());
  }


  void SparseBlockColumnMatrix::print(std::ostream &outstream) const {
    printBlocks(outstream, "SparseBlockColumnMatrix", "row");
  }


  void SparseBlockColumnMatrix::printClean(std::ostream &outstream) const {
    printBlocksClean(outstream, "SparseBlockColumnMatrix", 12);
  }
}
