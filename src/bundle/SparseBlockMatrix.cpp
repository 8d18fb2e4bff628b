/*
 * Holds a block-sparse matrix as a list of block columns it owns; a block is reached by its
 * column's place in the list and then by its row key. setNumberOfColumns() has to make the columns
 * before insertMatrixBlock() can fill them. Zeroing, printing and streaming walk the columns in
 * order and leave the blocks to each column.
 */
#include "SparseBlockMatrix.h"

#include <QDataStream>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  // The list starts empty because copying the base would copy the column pointers, and copy()
  // would then delete the other matrix's columns.
  SparseBlockMatrix::SparseBlockMatrix(const SparseBlockMatrix &other) : QList() {
    copy(other);
  }


  SparseBlockMatrix &SparseBlockMatrix::operator=(const SparseBlockMatrix &other) {
    if (&other != this) {
      copy(other);
    }
    return *this;
  }


  SparseBlockMatrix::~SparseBlockMatrix() {
    wipe();
  }


  void SparseBlockMatrix::wipe() {
    for (SparseBlockColumnMatrix *column : qAsConst(*this)) {
      delete column;
    }
    clear();
  }


  void SparseBlockMatrix::copy(const SparseBlockMatrix &other) {
    wipe();
    for (const SparseBlockColumnMatrix *column : other) {
      append(new SparseBlockColumnMatrix(*column));
    }
  }


  // Appends n empty columns to those already there: a matrix of 3 columns has 5 after a call with
  // 2. An n of 0 or less adds nothing.
  bool SparseBlockMatrix::setNumberOfColumns(int n) {
    for (int i = 0; i < n; i++) {
      append(new SparseBlockColumnMatrix);
    }
    return true;
  }


  bool SparseBlockMatrix::insertMatrixBlock(int column, int row, int rows, int columns) {
    return (*this)[column]->insertMatrixBlock(row, rows, columns);
  }


  SparseBlockMatrix::Block *SparseBlockMatrix::getBlock(int column, int row) {
    if (column < 0 || column >= size()) {
      throw IException(IException::ProgrammerError,
                       "Block column [" + toString(column) + "] out of range", TAVI_FILEINFO);
    }
    // The subscript creates a missing entry: asking for a row without a block returns null and
    // leaves an empty entry under that key, which numberOfBlocks() counts from then on.
    return (*at(column))[row];
  }


  void SparseBlockMatrix::zeroBlocks() {
    for (SparseBlockColumnMatrix *column : qAsConst(*this)) {
      column->zeroBlocks();
    }
  }


  int SparseBlockMatrix::numberOfBlocks() const {
    int blocks = 0;
    for (const SparseBlockColumnMatrix *column : *this) {
      blocks += column->size();
    }
    return blocks;
  }


  int SparseBlockMatrix::numberOfDiagonalBlocks() const {
    int blocks = 0;
    for (int i = 0; i < size(); i++) {
      if (at(i)->contains(i)) {
        blocks++;
      }
    }
    return blocks;
  }


  int SparseBlockMatrix::numberOfOffDiagonalBlocks() const {
    // Both counts go by keys, empty entries included, so they can be subtracted. Three columns
    // with their diagonal blocks plus one empty entry off the diagonal give 4 - 3 = 1.
    return numberOfBlocks() - numberOfDiagonalBlocks();
  }


  int SparseBlockMatrix::numberOfElements() const {
    int elements = 0;
    for (const SparseBlockColumnMatrix *column : *this) {
      elements += column->numberOfElements();
    }
    return elements;
  }


  int SparseBlockMatrix::getLeadingColumnsForBlock(int n) const {
    int columns = 0;
    for (int i = 0; i < n && i < size(); i++) {
      columns += at(i)->numberOfColumns();
    }
    return columns;
  }


  int SparseBlockMatrix::getLeadingRowsForBlock(int n) const {
    int rows = 0;
    for (int i = 0; i < n && i < size(); i++) {
      // Block row i takes its height from the diagonal block, and a row without one adds 0.
      // Diagonal blocks of 6, 6 and 3 rows give 12 for n = 2. Unlike the subscript, value() adds
      // no entry for a missing key.
      const Block *diagonal = at(i)->value(i, nullptr);
      if (diagonal) {
        rows += int(diagonal->size1());
      }
    }
    return rows;
  }


  void SparseBlockMatrix::print(std::ostream &outstream) const {
    if (isEmpty()) {
      outstream << "Empty SparseBlockMatrix..." << std::endl;
      return;
    }
    outstream << "Printing SparseBlockMatrix..." << std::endl;
    for (const SparseBlockColumnMatrix *column : *this) {
      column->print(outstream);
    }
  }


  void SparseBlockMatrix::printClean(std::ostream &outstream) const {
    if (isEmpty()) {
      outstream << "Empty SparseBlockMatrix..." << std::endl;
      return;
    }
    for (const SparseBlockColumnMatrix *column : *this) {
      column->printClean(outstream);
    }
  }


  QDataStream &operator<<(QDataStream &stream, const SparseBlockMatrix &matrix) {
    stream << qint32(matrix.size());
    for (const SparseBlockColumnMatrix *column : matrix) {
      stream << *column;
    }
    return stream;
  }


  // The columns are appended one by one as they are read, so that a count
  // read from damaged data makes no more columns than the stream holds.
  QDataStream &operator>>(QDataStream &stream, SparseBlockMatrix &matrix) {
    qint32 columns = 0;
    stream >> columns;
    // When the stream fails, the columns read so far stay in the matrix, along with the one being
    // read, so the stream's status tells whether the matrix is complete.
    for (qint32 i = 0; i < columns && stream.status() == QDataStream::Ok; i++) {
      matrix.setNumberOfColumns(1);
      stream >> *matrix[i];
    }
    return stream;
  }


  QDebug operator<<(QDebug dbg, const SparseBlockMatrix &matrix) {
    for (const SparseBlockColumnMatrix *column : matrix) {
      dbg << *column;
    }
    return dbg;
  }
}
