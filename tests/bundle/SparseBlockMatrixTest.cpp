/*
 * Exercises sparse block columns, rows and whole matrices: insertion, lookup, copying, counting,
 * streaming and printing. The containers are maps from an index to a block pointer, and a lookup
 * with square brackets adds a null entry for a missing key; many tests make such entries on
 * purpose and check how the other operations treat them. Blocks are filled with values that encode
 * their position, so a misplaced element shows up as a wrong number. The stream tests build
 * expected or damaged bytes by hand and compare them, or the resulting stream status, with what
 * the operators do.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QString>

#include <boost/numeric/ublas/matrix_sparse.hpp>

#include "IException.h"
#include "SparseBlockColumnMatrix.h"
#include "SparseBlockMatrix.h"
#include "SparseBlockRowMatrix.h"

using namespace Tavi;

namespace {
  using Block = SparseBlockMap::Block;

  //! Fills a block with value i * 10 + j + offset at (i, j).
  void fill(Block &block, double offset = 0.0) {
    // With offset 2.0 the element at (3, 2) becomes 3 * 10 + 2 + 2 = 34. Positions stay distinct
    // while a block has at most ten columns.
    for (size_t i = 0; i < block.size1(); i++) {
      for (size_t j = 0; j < block.size2(); j++) {
        block(i, j) = double(i * 10 + j) + offset;
      }
    }
  }

  template <typename T>
  std::string printed(const T &matrix, bool clean = false) {
    std::ostringstream text;
    if (clean) {
      matrix.printClean(text);
    }
    else {
      matrix.print(text);
    }
    return text.str();
  }

  // Fixes the stream version so that the bytes do not depend on the default of the Qt in use. The
  // order reaches the integers but not the block values, which are written raw.
  template <typename T>
  QByteArray streamed(const T &matrix, QDataStream::ByteOrder order = QDataStream::BigEndian) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream.setByteOrder(order);
    stream << matrix;
    return bytes;
  }

  // Reads big-endian, the stream's default, so it cannot take bytes made with LittleEndian. The
  // target is not cleared first, which the test of filled targets relies on.
  template <typename T>
  QDataStream::Status readInto(const QByteArray &bytes, T &matrix) {
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    stream >> matrix;
    return stream.status();
  }

  template <typename T>
  QString debugged(const T &matrix) {
    QString text;
    // The QDebug is a temporary that ends with this statement, so its text has reached the string
    // before the return.
    QDebug(&text) << matrix;
    return text;
  }

  QByteArray int32(qint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; i++) {
      // Most significant byte first. Going through quint32 gives negative values their two's
      // complement bytes: -2 becomes ff ff ff fe.
      bytes[i] = char((quint32(value) >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
  }

  // Keeps the machine's own byte order, unlike int32, because block values are stored that way.
  QByteArray rawDouble(double value) {
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(double));
  }
}

TEST(SparseBlockMaps, InsertingKeepsAnExistingBlockAndAnswersByKind) {
  SparseBlockColumnMatrix column;
  SparseBlockRowMatrix row;
  EXPECT_TRUE(column.insertMatrixBlock(1, 2, 2));
  EXPECT_TRUE(row.insertMatrixBlock(1, 2, 2));
  fill(*column[1], 1.0);
  fill(*row[1], 1.0);

  // The key is taken and the sizes differ. Both kinds keep the old 2 x 2 block, but the column
  // answers true and the row false, so the result does not tell whether a block was made.
  EXPECT_TRUE(column.insertMatrixBlock(1, 3, 3));
  EXPECT_FALSE(row.insertMatrixBlock(1, 3, 3));
  // The casts give both list elements one type, without which the braced list could not be
  // deduced.
  for (SparseBlockMap *map : {static_cast<SparseBlockMap *>(&column),
                              static_cast<SparseBlockMap *>(&row)}) {
    const Block &block = *(*map)[1];
    ASSERT_EQ(2u, block.size1());
    ASSERT_EQ(2u, block.size2());
    // 1 * 10 + 1 plus the offset 1 is 12, so the values survived along with the size.
    EXPECT_EQ(12.0, block(1, 1));
  }

  // A new block is all zeros; a new row block of 3 x 6 adds 18 elements.
  EXPECT_TRUE(row.insertMatrixBlock(4, 3, 6));
  for (double value : (*row[4]).data()) EXPECT_EQ(0.0, value);
  EXPECT_EQ(4 + 18, row.numberOfElements());
}

TEST(SparseBlockMaps, AnEntryLeftEmptyByALookupGetsItsBlockWhenInserted) {
  SparseBlockRowMatrix row;
  // The lookup itself adds key 2 with a null pointer, hence the size of 1 below. Insertion must
  // test the pointer and not just the presence of the key, or this entry would never get a block.
  EXPECT_EQ(nullptr, row[2]);
  ASSERT_EQ(1, row.size());
  EXPECT_TRUE(row.insertMatrixBlock(2, 3, 6));
  ASSERT_NE(nullptr, row[2]);
  EXPECT_EQ(18, row.numberOfElements());
}

TEST(SparseBlockMaps, CopiesAreDeepAndZeroingKeepsTheStructure) {
  SparseBlockColumnMatrix column;
  column.insertMatrixBlock(0, 2, 3);
  column.insertMatrixBlock(5, 4, 3);
  fill(*column[0], 1.0);
  fill(*column[5], 2.0);
  // Leaves a null entry at key 3, which the copy must carry over as null without following the
  // pointer.
  EXPECT_EQ(nullptr, column[3]);

  SparseBlockColumnMatrix copy(column);
  ASSERT_EQ(3, copy.size());
  EXPECT_EQ(nullptr, copy[3]);
  // Different addresses show that the copy owns its blocks; sharing them would let zeroBlocks on
  // one change the other.
  ASSERT_NE(column[0], copy[0]);
  EXPECT_EQ(11.0, (*copy[0])(1, 0));

  column.zeroBlocks();
  EXPECT_EQ(0.0, (*column[5])(3, 2));
  EXPECT_EQ(34.0, (*copy[5])(3, 2));
  EXPECT_EQ(2 * 3 + 4 * 3, column.numberOfElements());
  // Both blocks are three columns wide and their widths are not added up. The row count is 4, not
  // the sum 6.
  EXPECT_EQ(3, column.numberOfColumns());
  EXPECT_EQ(4, column.numberOfRows());

  SparseBlockColumnMatrix assigned;
  assigned.insertMatrixBlock(9, 1, 1);
  // The target's own block at key 9 must go. The self-assignment after it must not free the blocks
  // before copying them.
  assigned = copy;
  assigned = assigned;
  EXPECT_EQ(QList<int>({0, 3, 5}), assigned.keys());
  EXPECT_EQ(34.0, (*assigned[5])(3, 2));

  column.wipe();
  EXPECT_TRUE(column.isEmpty());
  EXPECT_EQ(0, column.numberOfColumns());
  EXPECT_EQ(0, column.numberOfRows());
}

TEST(SparseBlockMaps, LeadingColumnsOfARowLookUpEveryKeyBeforeIt) {
  SparseBlockRowMatrix row;
  EXPECT_EQ(0, row.getLeadingColumnsForBlock(0));
  row.insertMatrixBlock(1, 3, 6);
  // Keys 0, 1 and 2 are looked up and only key 1 has a block, so the sum is its width of 6. The
  // empty entries at 0 and 2 stay behind, so asking for this count changes the map.
  EXPECT_EQ(6, row.getLeadingColumnsForBlock(3));
  EXPECT_EQ(QList<int>({0, 1, 2}), row.keys());
  // value() reads without adding an entry, unlike the square brackets.
  EXPECT_EQ(nullptr, row.value(0));
  EXPECT_EQ(nullptr, row.value(2));
}

TEST(SparseBlockMaps, CopyToBoostPlacesEachBlockByItsKeyAndWidth) {
  SparseBlockRowMatrix row;
  row.insertMatrixBlock(0, 3, 2);
  row.insertMatrixBlock(2, 3, 2);
  fill(*row[0], 1.0);
  fill(*row[2], 100.0);
  (void)row[1];

  boost::numeric::ublas::compressed_matrix<double> target(3, 6);
  // An old element in the gap between the blocks; copyToBoost must clear the target, so it reads 0
  // afterwards.
  target(2, 3) = 7.0;
  row.copyToBoost(target);
  EXPECT_EQ(3u, target.size1());
  EXPECT_EQ(6u, target.size2());
  EXPECT_EQ(1.0, target(0, 0));
  EXPECT_EQ(22.0, target(2, 1));
  EXPECT_EQ(0.0, target(2, 3));
  // The start column is key times block width, 2 * 2 = 4, even though key 1 holds no block. The
  // last element is 2 * 10 + 1 + 100 = 121 at (2, 5).
  EXPECT_EQ(100.0, target(0, 4));
  EXPECT_EQ(121.0, target(2, 5));
  // Two blocks of 3 x 2 without a zero among their values make 12 stored elements.
  EXPECT_EQ(12u, target.nnz());

  // A matrix too small for a block is refused before anything is written past it.
  boost::numeric::ublas::compressed_matrix<double> small(3, 5);
  try {
    row.copyToBoost(small);
    FAIL() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::ProgrammerError, e.errorType());
  }
}

TEST(SparseBlockMatrices, CountsOverColumnsAndDiagonals) {
  SparseBlockMatrix matrix;
  EXPECT_TRUE(matrix.setNumberOfColumns(2));
  // The arguments are block column, block row, then the rows and columns of the block. The block
  // at column 1, row 0 is therefore above the diagonal, with the 6 rows of the first diagonal
  // block and the 4 columns of the second.
  matrix.insertMatrixBlock(0, 0, 6, 6);
  matrix.insertMatrixBlock(1, 0, 6, 4);
  matrix.insertMatrixBlock(1, 1, 4, 4);
  EXPECT_EQ(3, matrix.numberOfBlocks());
  EXPECT_EQ(2, matrix.numberOfDiagonalBlocks());
  EXPECT_EQ(1, matrix.numberOfOffDiagonalBlocks());
  EXPECT_EQ(36 + 24 + 16, matrix.numberOfElements());
  EXPECT_EQ(0, matrix.getLeadingColumnsForBlock(0));
  EXPECT_EQ(0, matrix.getLeadingRowsForBlock(0));
  EXPECT_EQ(6 + 4, matrix.getLeadingColumnsForBlock(2));
  EXPECT_EQ(6 + 4, matrix.getLeadingRowsForBlock(2));

  // An absent block is null and leaves an empty entry, counted as a block of no elements.
  EXPECT_EQ(nullptr, matrix.getBlock(0, 1));
  EXPECT_EQ(4, matrix.numberOfBlocks());
  EXPECT_EQ(76, matrix.numberOfElements());
  EXPECT_NE(std::string::npos, printed(*matrix[0]).find("NULL block pointer at row[1]!"));
  try {
    // Column 2 does not exist. That is an error, unlike a missing row in an existing column, which
    // gives null.
    matrix.getBlock(2, 0);
    FAIL() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::ProgrammerError, e.errorType());
  }

  // Despite its name this call adds columns to those present: 2 + 3 = 5. The blocks already there
  // are kept.
  EXPECT_TRUE(matrix.setNumberOfColumns(3));
  EXPECT_EQ(5, matrix.size());
  EXPECT_EQ(4, matrix.numberOfBlocks());

  SparseBlockMatrix copy(matrix);
  matrix.zeroBlocks();
  fill(*copy.getBlock(1, 1), 5.0);
  EXPECT_EQ(0.0, (*matrix.getBlock(1, 1))(3, 3));
  // 3 * 10 + 3 + 5 = 38. The copy is filled after the original was zeroed, and neither sees the
  // other's change.
  EXPECT_EQ(38.0, (*copy.getBlock(1, 1))(3, 3));
  matrix.wipe();
  EXPECT_TRUE(matrix.isEmpty());
  EXPECT_EQ(5, copy.size());
}

TEST(SparseBlockStreams, TheBytesOfAColumn) {
  SparseBlockColumnMatrix column;
  column.insertMatrixBlock(3, 1, 2);
  (*column[3])(0, 0) = 1.5;
  (*column[3])(0, 1) = -2.0;
  (void)column[1];

  // Counts, keys and sizes big-endian; values raw in the machine's order; empty entries left out.
  const QByteArray expected = int32(1) + int32(3) + int32(1) + int32(2) + rawDouble(1.5) +
                              rawDouble(-2.0);
  EXPECT_EQ(expected.toHex(), streamed(column).toHex());
  const QByteArray little = streamed(column, QDataStream::LittleEndian);
  // The last 16 bytes are the two values, unchanged by the stream's byte order; the leading count
  // of 1 does turn round.
  EXPECT_EQ(rawDouble(1.5) + rawDouble(-2.0), little.right(16));
  EXPECT_EQ(QByteArray::fromHex("01000000"), little.left(4));
}

TEST(SparseBlockStreams, ColumnsRowsAndMatricesReadBackWhatWasWritten) {
  SparseBlockColumnMatrix column;
  column.insertMatrixBlock(2, 6, 3);
  fill(*column[2], 0.25);
  SparseBlockColumnMatrix columnBack;
  EXPECT_EQ(QDataStream::Ok, readInto(streamed(column), columnBack));
  ASSERT_EQ(QList<int>({2}), columnBack.keys());
  ASSERT_EQ(6u, columnBack[2]->size1());
  ASSERT_EQ(3u, columnBack[2]->size2());
  for (size_t i = 0; i < 6; i++) {
    for (size_t j = 0; j < 3; j++) {
      EXPECT_EQ((*column[2])(i, j), (*columnBack[2])(i, j));
    }
  }

  SparseBlockRowMatrix row;
  row.insertMatrixBlock(0, 3, 6);
  row.insertMatrixBlock(4, 3, 6);
  fill(*row[4], -1.0);
  SparseBlockRowMatrix rowBack;
  EXPECT_EQ(QDataStream::Ok, readInto(streamed(row), rowBack));
  // The printed text holds keys, sizes and values, so one comparison covers them all, including
  // the all-zero block at key 0.
  EXPECT_EQ(printed(row), printed(rowBack));

  SparseBlockMatrix matrix;
  matrix.setNumberOfColumns(2);
  matrix.insertMatrixBlock(0, 0, 2, 2);
  matrix.insertMatrixBlock(1, 0, 2, 3);
  matrix.insertMatrixBlock(1, 1, 3, 3);
  fill(*matrix.getBlock(1, 0), 7.0);
  SparseBlockMatrix matrixBack;
  EXPECT_EQ(QDataStream::Ok, readInto(streamed(matrix), matrixBack));
  EXPECT_EQ(2, matrixBack.size());
  EXPECT_EQ(printed(matrix), printed(matrixBack));
  // Comparing bytes also catches differences too small for the printed digits.
  EXPECT_EQ(streamed(matrix), streamed(matrixBack));

  // An empty matrix is a count of 0; it reads as nothing.
  EXPECT_EQ(int32(0), streamed(SparseBlockMatrix()));
  SparseBlockMatrix none;
  EXPECT_EQ(QDataStream::Ok, readInto(int32(0), none));
  EXPECT_TRUE(none.isEmpty());
}

TEST(SparseBlockStreams, ReadingIntoAFilledTargetAppendsColumnsAndFillsTheFirst) {
  SparseBlockMatrix written;
  written.setNumberOfColumns(1);
  written.insertMatrixBlock(0, 0, 2, 2);
  fill(*written.getBlock(0, 0), 1.0);

  SparseBlockMatrix target;
  target.setNumberOfColumns(1);
  target.insertMatrixBlock(0, 0, 1, 1);
  // The column count 1 in the data is added to the one column present, giving 2, while the records
  // are read into columns from index 0. The new column therefore stays empty.
  EXPECT_EQ(QDataStream::Ok, readInto(streamed(written), target));
  EXPECT_EQ(2, target.size());
  // The record's block keeps the target's size and takes the values that fit it.
  const Block &block = *target.getBlock(0, 0);
  ASSERT_EQ(1u, block.size1());
  EXPECT_EQ(1.0, block(0, 0));
  EXPECT_TRUE(target[1]->isEmpty());
}

TEST(SparseBlockStreams, DamagedDataEndsTheReadingWithTheStreamsStatus) {
  struct Case {
    const char *what;
    QByteArray bytes;
    QDataStream::Status status;
  };
  // The first case promises 2 x 2 values and holds one. The huge size asks for 2^40 values, 2^43
  // bytes, and ends as a short read; the next asks for 2^60 values, 2^63 bytes, more than a signed
  // 64-bit size can hold, and is called corrupt. A negative count reads as no blocks, without an
  // error.
  const Case cases[] = {
      {"values cut short", int32(1) + int32(0) + int32(2) + int32(2) + rawDouble(1.0),
       QDataStream::ReadPastEnd},
      {"a negative size", int32(1) + int32(0) + int32(-2) + int32(2), QDataStream::ReadCorruptData},
      {"a huge size and no values", int32(1) + int32(0) + int32(1 << 20) + int32(1 << 20),
       QDataStream::ReadPastEnd},
      {"a size past any memory", int32(1) + int32(0) + int32(1 << 30) + int32(1 << 30),
       QDataStream::ReadCorruptData},
      {"more records than there are", int32(5) + int32(0) + int32(0) + int32(0),
       QDataStream::ReadPastEnd},
      {"a negative count", int32(-4), QDataStream::Ok},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SparseBlockColumnMatrix column;
    EXPECT_EQ(c.status, readInto(c.bytes, column));
    // A block whose values did not all arrive must not stay in the map, or its elements would be
    // counted here.
    EXPECT_EQ(0, column.numberOfElements());

    // A matrix of a huge column count makes no more columns than the stream holds.
    SparseBlockMatrix matrix;
    // The same bytes serve as the matrix's first column. Where that column reads well, the next of
    // the 2^30 promised columns finds no data, so Ok turns into ReadPastEnd.
    EXPECT_EQ(c.status == QDataStream::Ok ? QDataStream::ReadPastEnd : c.status,
              readInto(int32(1 << 30) + c.bytes, matrix));
    EXPECT_LE(matrix.size(), 6);
  }
}

TEST(SparseBlockText, PrintFormsOfEveryShape) {
  SparseBlockColumnMatrix column;
  EXPECT_EQ("Empty SparseBlockColumnMatrix...\n", printed(column));
  EXPECT_EQ("Empty SparseBlockColumnMatrix...\n", printed(column, true));
  EXPECT_EQ("Empty SparseBlockRowMatrix...\n", printed(SparseBlockRowMatrix()));
  EXPECT_EQ("Empty SparseBlockMatrix...\n", printed(SparseBlockMatrix()));
  EXPECT_EQ("Empty SparseBlockMatrix...\n", printed(SparseBlockMatrix(), true));

  column.insertMatrixBlock(0, 1, 2);
  column.insertMatrixBlock(2, 2, 1);
  fill(*column[0], 1.0);
  fill(*column[2], 0.5);
  (void)column[1];
  // Entries come in key order, each with its key, then the size in brackets and the values. A null
  // entry gets a notice in place of a block.
  EXPECT_EQ("Printing SparseBlockColumnMatrix...\n"
            "0\n[1,2]((1,2))\n\n"
            "NULL block pointer at row[1]!\n"
            "2\n[2,1]((0.5),(10.5))\n\n",
            printed(column));
  // The clean form drops keys, sizes and null entries, leaving one line per block row and an empty
  // line after each block. "1,2" here is a row of values, not a size.
  EXPECT_EQ("1,2\n0.5\n10.5\n\n", printed(column, true));

  SparseBlockRowMatrix row;
  row.insertMatrixBlock(1, 1, 1);
  (void)row[0];
  // The index of a row's map is a column number, so its notice says column where the column matrix
  // says row.
  EXPECT_EQ("Printing SparseBlockRowMatrix...\n"
            "NULL block pointer at column[0]!\n"
            "1\n[1,1]((0))\n\n",
            printed(row));

  SparseBlockMatrix matrix;
  matrix.setNumberOfColumns(2);
  matrix.insertMatrixBlock(1, 1, 1, 1);
  EXPECT_EQ("Printing SparseBlockMatrix...\n"
            "Empty SparseBlockColumnMatrix...\n"
            "Printing SparseBlockColumnMatrix...\n1\n[1,1]((0))\n\n",
            printed(matrix));
  // Even in the clean form a column without entries prints its notice.
  EXPECT_EQ("Empty SparseBlockColumnMatrix...\n0\n\n", printed(matrix, true));
}

TEST(SparseBlockText, CleanPrintsRowsToNineAndColumnsToTwelveDigits) {
  SparseBlockRowMatrix row;
  row.insertMatrixBlock(0, 1, 2);
  (*row[0])(0, 0) = 1.0 / 3.0;
  (*row[0])(0, 1) = 2.0;
  SparseBlockColumnMatrix column;
  column.insertMatrixBlock(0, 1, 1);
  (*column[0])(0, 0) = 1.0 / 3.0;
  EXPECT_EQ("0.333333333,2\n\n", printed(row, true));
  // Same value, different digits: nine for a row, twelve for a column. Code that compares clean
  // output has to know which kind wrote it.
  EXPECT_EQ("0.333333333333\n\n", printed(column, true));
}

TEST(SparseBlockText, TheDebugFormHasOneHeadingPerColumnAndARowPerLine) {
  SparseBlockColumnMatrix column;
  column.insertMatrixBlock(0, 2, 2);
  column.insertMatrixBlock(1, 1, 1);
  (*column[0])(0, 0) = 1.0 / 3.0;
  (void)column[5];
  const QString text = debugged(column);
  // Two blocks and a null entry still give one heading, because it belongs to the column and not
  // to the block.
  EXPECT_EQ(1, text.count("New Block"));
  EXPECT_TRUE(text.contains("0.33333333")) << text.toStdString();
  // Together with the line above this pins the text to exactly eight digits.
  EXPECT_FALSE(text.contains("0.333333333")) << text.toStdString();
  // A heading line, two rows and a closing line for the first block, a row and one for the second.
  EXPECT_EQ(1 + 3 + 2, text.count(QLatin1Char(10))) << text.toStdString();

  SparseBlockMatrix matrix;
  matrix.setNumberOfColumns(3);
  matrix.insertMatrixBlock(2, 0, 1, 1);
  // Two of the three columns are empty and still get their heading.
  EXPECT_EQ(3, debugged(matrix).count("New Block"));
  EXPECT_EQ(QString(), debugged(SparseBlockMatrix()).trimmed());
}
