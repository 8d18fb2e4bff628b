/*
 * Feeds small texts and temporary files to a CSV reader and compares the header, rows and columns
 * it gives back. Settings such as header, skip count and comment handling are made before the text
 * is streamed in, since they decide which lines become data. Fields come back raw, and asking for
 * a row or column that does not exist gives an empty axis, not an error.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QStringList>

#include <sstream>

#include "CSVReader.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::expectError;

namespace {
  // Copies an axis into a QStringList, so that one comparison covers both the number of fields and
  // their text.
  QStringList texts(const CSVReader::CSVAxis &axis) {
    QStringList list;
    for (int index = 0; index < axis.dim(); index++) {
      list << axis[index];
    }
    return list;
  }

  // The header flag and the skip count are set before the extraction, so they apply to the lines
  // being read.
  CSVReader readText(const std::string &text, bool header = false, int skip = 0) {
    CSVReader reader;
    reader.setHeader(header);
    reader.setSkip(skip);
    std::istringstream in(text);
    in >> reader;
    return reader;
  }
}

TEST(CSVReader, HeaderSkipAndRows) {
  // The comment and the blank line do not use up the skip count: the two skipped lines are skip1
  // and skip2, which makes " Name ,Value" the header and leaves two rows.
  CSVReader reader = readText("# comment\nskip1\n\nskip2\n Name ,Value\na,1\nb,2\n", true, 2);
  EXPECT_EQ(QStringList({" Name ", "Value"}), texts(reader.getHeader()));
  EXPECT_EQ(2, reader.rows());
  EXPECT_EQ(QStringList({"a", "1"}), texts(reader.getRow(0)));
  // The lookup ignores case and outer blanks, so "  NAME" finds " Name ", although getHeader hands
  // out the name with its blanks.
  EXPECT_EQ(QStringList({"a", "b"}), texts(reader.getColumn("  NAME")));
  EXPECT_EQ(QStringList(), texts(reader.getColumn("missing")));
  EXPECT_EQ(QStringList(), texts(reader.getRow(2)));
  EXPECT_EQ(QStringList(), texts(reader.getRow(-1)));

  CSVReader headerOnly = readText("h1,h2\n", true);
  EXPECT_EQ(QStringList({"h1", "h2"}), texts(headerOnly.getHeader()));
  EXPECT_EQ(0, headerOnly.rows());
  // Columns are counted from the data rows, so a header with two names and no rows still gives
  // zero.
  EXPECT_EQ(0, headerOnly.columns());
}

TEST(CSVReader, FieldsAreRawAndEmptyPartsFollowTheSetting) {
  // Quotes have no special meaning: the comma inside them splits the field, and the carriage
  // return stays on the last one.
  CSVReader keep = readText("a,,\"b,c\",d \r\n");
  EXPECT_EQ(QStringList({"a", "", "\"b", "c\"", "d \r"}), texts(keep.getRow(0)));

  CSVReader skip = readText(",a,,b,");
  // This is set after reading and still takes effect, because a line is split when its row is
  // asked for.
  skip.setSkipEmptyParts();
  EXPECT_EQ(QStringList({"a", "b"}), texts(skip.getRow(0)));

  // A comment needs its # in the first column, so " #z" counts as a data row.
  CSVReader comments = readText("#x,y\n #z\n");
  EXPECT_EQ(1, comments.rows());
  // Assigning a fresh reader drops the row read above, which leaves the new line at index 0.
  comments = CSVReader();
  comments.setComment(false);
  std::istringstream in("#x,y\n");
  in >> comments;
  EXPECT_EQ(QStringList({"#x", "y"}), texts(comments.getRow(0)));
}

TEST(CSVReader, RaggedRowsColumnsAndSummary) {
  CSVReader reader = readText("1,2,3\n4,5\n6,7,8\n");
  CSVReader::CSVTable table = reader.getTable();
  EXPECT_EQ(2, reader.columns());
  EXPECT_FALSE(reader.isTableValid(table));
  // The short row "4,5" has no third field and supplies an empty string, so the column stays
  // aligned with the rows.
  EXPECT_EQ(QStringList({"3", "", "8"}), texts(reader.getColumn(2)));
  EXPECT_EQ(QStringList(), texts(reader.getColumn(5)));

  // The summary maps a field count to the number of rows having it, in ascending order: one row of
  // two fields, two rows of three.
  CSVReader::CSVColumnSummary summary = reader.getColumnSummary(table);
  ASSERT_EQ(2, summary.size());
  EXPECT_EQ(2, summary.key(0));
  EXPECT_EQ(1, summary.getNth(0));
  EXPECT_EQ(3, summary.key(1));
  EXPECT_EQ(2, summary.getNth(1));

  CSVReader empty = readText("# only comments\n\n");
  EXPECT_EQ(0, empty.rows());
  EXPECT_EQ(0, empty.columns());
  EXPECT_EQ(0, empty.getTable().dim());
  EXPECT_TRUE(empty.isTableValid(empty.getTable()));
}

TEST(CSVReader, ReadReplacesLoadAppends) {
  TemporaryFolder folder;
  QString path = folder.writeFile("t.csv", "x,y\n");
  CSVReader reader = readText("a,b\n");
  std::istringstream more("c,d\n");
  // Streaming adds to the rows already held, whereas read below starts over and leaves just the
  // file's single row.
  more >> reader;
  EXPECT_EQ(2, reader.rows());

  reader.read(path);
  EXPECT_EQ(1, reader.rows());
  EXPECT_EQ(QStringList({"x", "y"}), texts(reader.getRow(0)));

  QString missing = folder.filePath("missing.csv");
  try {
    CSVReader failing(missing);
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**USER ERROR** Unable to open file " + missing + ".", e.toString(false));
  }
}

TEST(CSVReader, NegativeSkipIsRefused) {
  const QString refusal = "Invalid number of lines to skip [-1]; it cannot be negative";
  // With one line skipped, "h1,h2" is passed over and "a,b" becomes the header.
  CSVReader reader = readText("h1,h2\na,b\n", true, 1);
  expectError([&] { reader.setSkip(-1); }, IException::ProgrammerError, refusal);
  // The refused count leaves the reader as it was, the header still in place.
  EXPECT_EQ(1, reader.getSkip());
  EXPECT_EQ(QStringList({"a", "b"}), texts(reader.getHeader()));

  TemporaryFolder folder;
  const QString path = folder.writeFile("t.csv", "x,y\n");
  // The constructor must refuse the count as the setter does, even though the file exists and
  // could be read.
  expectError([&] { CSVReader(path, true, -1); }, IException::ProgrammerError, refusal);
}

TEST(CSVReader, FilesAreReadUnderTheirOwnNames) {
  TemporaryFolder folder;
  // The name holds non-ASCII letters, so it has to survive the conversion from QString to the file
  // system's encoding for the file to be found.
  const QString path = folder.writeFile(QString::fromUtf8("mesures-été.csv"), "x,y\n1,2\n");
  CSVReader reader(path, true);
  EXPECT_EQ(1, reader.rows());
  EXPECT_EQ(QStringList({"1", "2"}), texts(reader.getRow(0)));
}
