/*
 * Exercises TextFile on real files in a temporary folder: open modes, filtered line reading,
 * writing, whole-file transfer, counting and encoding. A case typically prepares bytes with
 * writeFile, acts through a TextFile, and then compares the raw bytes from contentsOf or the full
 * error text from failureOf. Output is buffered, so a writer is closed or goes out of scope before
 * its bytes are compared.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include <QFile>
#include <QString>

#include <vector>

#include "IException.h"
#include "IString.h"
#include "SpecialFiles.h"
#include "TemporaryFolder.h"
#include "TextFile.h"

using namespace Tavi;
using Tavi::Testing::contentsOf;
using Tavi::Testing::failureOf;
using Tavi::Testing::SpecialFiles;
using Tavi::Testing::TemporaryFolder;

namespace {
  // Every line ends in a newline, the last one too; a test that wants an unterminated last line
  // appends it itself. Numbering starts at 1, so a line's text tells its position.
  QByteArray numberedLines(int count) {
    QByteArray text;
    for (int line = 1; line <= count; line++) {
      text += "line" + QByteArray::number(line) + "\n";
    }
    return text;
  }
}

TEST(TextFile, ReadsLinesSkippingCommentsAtTheStartOnly) {
  TemporaryFolder folder;
  // Blanks and tabs before the # still make a comment, a # after text does not, and an empty line
  // counts as a line.
  QString path = folder.writeFile("a.txt", "first\n# comment\n  \t# indented comment\n"
                                           "text # trailing\n\nlast");
  TextFile file(path);
  QString line;

  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ("first", line);
  // This one call passes over both comment lines before it returns.
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ("text # trailing", line);
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ("", line);
  // The last line has no newline: its text is there, yet the result is false.
  EXPECT_FALSE(file.GetLine(line));
  EXPECT_EQ("last", line);
  // At the real end the argument is emptied rather than left at "last". A loop on the result alone
  // would lose an unterminated last line, so the text has to be looked at after a false result.
  EXPECT_FALSE(file.GetLine(line));
  EXPECT_EQ("", line);
}

TEST(TextFile, CarriageReturnStaysInTheLineAndNoFilterKeepsComments) {
  TemporaryFolder folder;
  TextFile file(folder.writeFile("a.txt", "#c\r\nx\n"));
  QString line;
  // Only the newline ends a line, so text from a file with CRLF endings keeps its carriage return.
  ASSERT_TRUE(file.GetLineNoFilter(line));
  EXPECT_EQ("#c\r", line);
}

// Reading begins after a byte-order mark before the first line, again after
// a rewind; a mark further on is text, and a file written to keeps its bytes.
TEST(TextFile, AByteOrderMarkBeforeTheFirstLineIsNoText) {
  TemporaryFolder folder;
  // The literals are split because a hex escape takes in every hex digit that follows, and the f
  // of "first" is one.
  const QString path = folder.writeFile("marked.txt", "\xEF\xBB\xBF" "first\r\n\xEF\xBB\xBF" "second\n");
  TextFile file(path);
  QString line;
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ("first\r", line);
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ(QChar(0xFEFF) + QString("second"), line);
  file.Rewind();
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ("first\r", line);
  EXPECT_EQ(2, file.LineCount());

  // Files shorter than the three-byte mark: part of a mark, plain text and nothing at all. The
  // search for a mark must not swallow their bytes. The result is false because no newline ends
  // the line.
  for (const QByteArray &text : {QByteArray("\xEF\xBB"), QByteArray("ab"), QByteArray()}) {
    TextFile shortFile(folder.writeFile("short.txt", text));
    EXPECT_FALSE(shortFile.GetLine(line));
    EXPECT_EQ(fromEightBit(text), line);
  }

  {
    TextFile appended(path, "append");
    appended.PutLine("third");
  }
  EXPECT_EQ("\xEF\xBB\xBF" "first\r\n\xEF\xBB\xBF" "second\nthird\n", contentsOf(path));
}

TEST(TextFile, DefaultConstructedFileHasNoCommentMarkerNorTerminator) {
  TemporaryFolder folder;
  QString path = folder.writeFile("in.txt", "# kept\n");
  TextFile reader;
  reader.Open(path);
  QString line;
  // A file that was constructed without arguments has no marker to filter by, so the line comes
  // back although it starts with #.
  ASSERT_TRUE(reader.GetLine(line, true));
  EXPECT_EQ("# kept", line);

  TextFile writer;
  writer.Open(folder.filePath("out.txt"), "overwrite");
  // With no terminator set, "a" and "b" run together. The settings made afterwards apply only to
  // what is written later, which gives "ab", then "//c" with its CRLF.
  writer.PutLine("a");
  writer.PutLine("b");
  writer.SetNewLine("\r\n");
  writer.SetComment("//");
  writer.PutLineComment("c");
  writer.Close();
  EXPECT_EQ(QByteArray("ab//c\r\n"), contentsOf(folder.filePath("out.txt")));
}

TEST(TextFile, OpenModes) {
  TemporaryFolder folder;
  QString empty = folder.writeFile("empty.txt", "");
  QString full = folder.writeFile("full.txt", "old\n");

  { TextFile output(empty, "OUTPUT"); output.PutLine("new"); }
  // The mode "output" accepts an existing file as long as it is empty, and refuses one with
  // content, as the next case shows. Mode names are read without regard to case.
  EXPECT_EQ(QByteArray("new\n"), contentsOf(empty));

  EXPECT_EQ("**I/O ERROR** TextFile:Open: -> Output file already exists [output]:[" + full + "].",
            failureOf([&] { TextFile output(full, "output"); }));

  { TextFile overwrite(full, "Overwrite"); overwrite.PutLine("over"); }
  EXPECT_EQ(QByteArray("over\n"), contentsOf(full));

  { TextFile append(full, "append"); append.PutLine("more"); }
  EXPECT_EQ(QByteArray("over\nmore\n"), contentsOf(full));

  // Append creates a file that is not there yet.
  QString missing = folder.filePath("created.txt");
  { TextFile append(missing, "append"); append.PutLine("one"); }
  EXPECT_EQ(QByteArray("one\n"), contentsOf(missing));

  EXPECT_EQ("**PROGRAMMER ERROR** TextFile::-> Unknown openmode: "
            "(input, output, overwrite, append):[read]:[" + full + "].",
            failureOf([&] { TextFile file(full, "read"); }));

  QString absent = folder.filePath("absent.txt");
  EXPECT_EQ("**I/O ERROR** TextFile:Open:-> Unable to open: [input]:[" + absent + "].",
            failureOf([&] { TextFile file(absent, "input"); }));
}

TEST(TextFile, OpenAndUseErrors) {
  TemporaryFolder folder;
  QString path = folder.writeFile("a.txt", "x\n");
  QString other = folder.writeFile("b.txt", "y\n");

  TextFile file(path);
  // The refused second open leaves the first file open and its mode unchanged: the write below
  // fails as one to a read-only file and names the first path.
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile:Open:-> Already opened with this object: "
            "[input]:[" + path + "].",
            failureOf([&] { file.Open(other, "input"); }));
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile:PutLine: -> Attempt to write to INPUT - "
            "Read Only text file: [" + path + "].",
            failureOf([&] { file.PutLine("z"); }));

  file.Close();
  EXPECT_FALSE(file.OpenChk());
  // The object still knows its path after the close, so the message can name it.
  EXPECT_EQ("**PROGRAMMER ERROR** TextFile::-> File not open: [" + path + "].",
            failureOf([&] { file.GetLine(); }));
  // A closed file can be opened again.
  file.Open(other);
  QString line;
  EXPECT_TRUE(file.GetLine(line));
  EXPECT_EQ("y", line);
}

TEST(TextFile, WritingAfterReadingToTheEndNeedsARewind) {
  TemporaryFolder folder;
  QString path = folder.writeFile("a.txt", "");
  TextFile file(path, "overwrite");
  file.PutLine("one");
  file.Rewind();
  // Reading up to the end leaves the stream in its end state, in which a write fails. Rewind
  // clears that state and goes back to the start.
  while (file.GetLine()) {
  }
  EXPECT_EQ("**I/O ERROR** TextFile:PutLine: -> Error writing text file: [" + path + "].",
            failureOf([&] { file.PutLine("two"); }));
  file.Rewind();
  // Written at the start, these four bytes cover "one" and its newline exactly, so the file holds
  // one line and not two.
  file.PutLine("two");
  file.Close();
  EXPECT_EQ(QByteArray("two\n"), contentsOf(path));
}

TEST(TextFile, AWriteThatDoesNotReachTheFileFailsTheClose) {
  TemporaryFolder folder;
  // Opens like any file, but every write fails as on a full disk.
  const QString full = folder.filePath("full.txt");
  ASSERT_TRUE(QFile::link("/dev/full", full));
  TextFile file(full, "overwrite");
  // This succeeds because the short line only reaches the buffer. The error appears when Close
  // flushes it, with the wording of a failed PutLine.
  file.PutLine("a line that waits in the buffer");
  EXPECT_EQ("**I/O ERROR** TextFile:PutLine: -> Error writing text file: [" + full + "].",
            failureOf([&] { file.Close(); }));
  // The file counts as closed even though Close threw.
  EXPECT_FALSE(file.OpenChk());

  // Reading to the end of a file is no write failure.
  TextFile read(folder.writeFile("a.txt", "x\n"));
  while (read.GetLine()) {
  }
  // The end state left by the loop must not be mistaken for a failed write.
  EXPECT_NO_THROW(read.Close());
}

TEST(TextFile, LineCountAndSizeKeepThePosition) {
  TemporaryFolder folder;
  TextFile hundred(folder.writeFile("100.txt", numberedLines(100)));
  TextFile five(folder.writeFile("5.txt", numberedLines(4) + "line5"));

  QString line;
  // Moves the position to line2, so that the read at the end can show that counting did not
  // disturb it.
  hundred.GetLine(line);
  // Counting stops as soon as the limit is passed, so 11 means "more than 10" and not the real
  // number of lines. A limit of 0 counts them all, and an unterminated last line counts as well.
  EXPECT_EQ(11, hundred.LineCount(10));
  EXPECT_EQ(100, hundred.LineCount(0));
  EXPECT_EQ(5, five.LineCount(10));
  EXPECT_EQ(5, five.LineCount(0));
  EXPECT_EQ(numberedLines(4).size() + 5, five.Size());

  ASSERT_TRUE(hundred.GetLine(line));
  EXPECT_EQ("line2", line);
}

TEST(TextFile, WholeFileReadingHonoursItsLimits) {
  TemporaryFolder folder;
  QString path = folder.writeFile("10.txt", numberedLines(10));

  TextFile limited(path);
  std::vector<QString> three;
  limited.GetFile(three, 3);
  EXPECT_EQ(std::vector<QString>({"line1", "line2", "line3"}), three);
  QString line;
  ASSERT_TRUE(limited.GetLine(line));
  EXPECT_EQ("line5", line);   // the fourth line was read and dropped

  // Without a limit the array's first empty entry marks its end.
  QString marked[4] = {"x", "x", "x", ""};
  // A plain array carries no length, so its entries must be non-empty before the call, except for
  // the one that ends it. Here three of the ten lines are stored and the fourth entry stays empty.
  TextFile unlimited(path);
  unlimited.GetFile(marked, 0);
  EXPECT_EQ("line3", marked[2]);
  EXPECT_EQ("", marked[3]);

}

TEST(TextFile, WholeFileWritingAndTheLastLineWithoutNewline) {
  TemporaryFolder folder;
  std::vector<QString> lines = {"a", "b", "c"};
  QString one = folder.filePath("one.txt");
  // When writing, the limit is the last index and not a count: 1 writes elements 0 and 1. The
  // temporary object closes the file at the end of the statement.
  TextFile(one, "output", lines, 1, true);
  EXPECT_EQ(QByteArray("a\nb\n"), contentsOf(one));

  QString all = folder.filePath("all.txt");
  // With limit 0 the empty string ends the array and is not written as a line.
  QString array[] = {"p", "q", ""};
  TextFile(all, "output", array, 0, true);
  EXPECT_EQ(QByteArray("p\nq\n"), contentsOf(all));

  std::vector<QString> read;
  // The unterminated "s" is kept, although GetLine returns false for such a line.
  TextFile(folder.writeFile("partial.txt", "# c\nr\ns"), "input", read, 0, true);
  EXPECT_EQ(std::vector<QString>({"r", "s"}), read);
}

// Lists and batch lists are read through this class: a FIFO blocked the
// open, a link to /dev/zero was read without end. A file that is no
// regular file cannot be opened for input, and the refusal says why.
TEST(TextFile, AnInputThatIsNoRegularFileCannotBeOpened) {
  const SpecialFiles special;
  for (const QString &name : special.names()) {
    SCOPED_TRACE(name.toStdString());
    QString error;
    // The guard turns an open or read that would never end into a test failure. The error text
    // leaves the lambda by reference and is compared afterwards.
    ASSERT_TRUE(special.endsByItself([&] {
      error = failureOf([&] {
        TextFile file(name, "input", "");
        std::vector<QString> lines;
        file.GetFile(lines, 0, false);
      });
    }));
    ASSERT_EQ("**I/O ERROR** TextFile:Open:-> Unable to open: [input]:[" + name +
                  "].\n**I/O ERROR** The text file [" + name +
                  "] is not a regular file (a FIFO, a device or a folder) and cannot be read as one.",
              error);
  }
}

TEST(TextFile, LinesOutsideAsciiAreWrittenAsUtf8AndReadBackWhole) {
  TemporaryFolder folder;
  // The texts cover characters of two, three and four bytes in UTF-8; the last one is also a
  // surrogate pair inside the QString.
  const QStringList lines = {QString::fromUtf8("Jérôme"), QString::fromUtf8("Ωmega"),
                             QString::fromUtf8("地図.cub"), QString::fromUtf8("smile🙂")};
  const QString path = folder.filePath(QString::fromUtf8("notes-é.txt"));
  {
    TextFile out(path, "output");
    for (const QString &line : lines) {
      out.PutLine(line);
    }
  }
  // The join puts newlines only between the lines, so the one after the last line is added by
  // hand.
  EXPECT_EQ(contentsOf(path), lines.join("\n").toUtf8() + "\n");
  TextFile in(path);
  QString line;
  for (const QString &expected : lines) {
    ASSERT_TRUE(in.GetLine(line));
    EXPECT_EQ(line, expected);
  }

  // Bytes that are no UTF-8, as a Latin-1 file holds them, read as Latin-1.
  TextFile latin1(folder.writeFile("latin1.txt", "caf\xe9\n5\xb0 north\n"));
  // The byte E9 opens a three-byte UTF-8 sequence, but a newline follows it, so the line is no
  // UTF-8. In Latin-1 the same byte is é.
  ASSERT_TRUE(latin1.GetLine(line));
  EXPECT_EQ(line, QString::fromUtf8("café"));
  // B0 is a UTF-8 continuation byte with no lead byte before it, so this line also falls back to
  // Latin-1.
  ASSERT_TRUE(latin1.GetLine(line));
  EXPECT_EQ(line, QString::fromUtf8("5° north"));
}
