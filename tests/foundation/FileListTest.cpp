#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "FailureText.h"
#include "FileList.h"
#include "IException.h"
#include "ListFileCases.h"
#include "SpecialFiles.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::ListFileCase;
using Tavi::Testing::SpecialFiles;
using Tavi::Testing::contentsOf;
using Tavi::Testing::TemporaryFolder;

namespace {
  QStringList originals(const FileList &list) {
    QStringList names;
    for (const FileName &name : list) {
      names << name.original();
    }
    return names;
  }

  QStringList readStream(const std::string &text) {
    std::istringstream in(text);
    FileList list;
    list.read(in);
    return originals(list);
  }
}

TEST(FileList, ReadingRules) {
  struct Case {
    const char *text;
    QStringList expected;
  };
  const Case cases[] = {
    {"a.cub\n# comment\n\n// another comment\nb.cub\n", {"a.cub", "b.cub"}},
    {"a.cub\nb.cub", {"a.cub", "b.cub"}},
    {"a.cub, b.cub\n", {"a.cub"}},
    {"a.cub extra words\n", {"a.cub"}},
    {"\"x,y.cub\"\np,q.cub\n", {"x,y.cub", "p,q.cub"}},
    {"\"my file.cub\"\n", {"my"}},
    {"   # comment\n\t#\n", {"#"}},
    {"/x.cub\n", {"/x.cub"}},
    // Lines of blanks or tabs name nothing, as empty lines do.
    {"   \n\t\t\na.cub\n", {"a.cub"}},
    {"a.cub+2\n", {"a.cub+2"}},
    {"\r\n  c.cub\n", {"c.cub"}},
    // Each CR ends a line, so a name after one is not taken for the rest of its line.
    {"a.cub\rb.cub extra\r", {"a.cub", "b.cub"}},
    {"\"\"\n\"  \"\na.cub\n", {"a.cub"}},
    // A byte-order mark before the first line (Notepad writes one) is no text; later it is.
    {"\xEF\xBB\xBF" "a.cub\r\nb.cub\r\n", {"a.cub", "b.cub"}},
    {"\xEF\xBB\xBF# comment\n\"x,y.cub\"\n", {"x,y.cub"}},
    {"a.cub\n\xEF\xBB\xBF" "b.cub\n", {"a.cub", QChar(0xFEFF) + QString("b.cub")}},
    // The closing quote of a line written on Windows stands before its CR.
    {"\"x,y.cub\"\r\n\"my file.cub\"\r\n", {"x,y.cub", "my"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, readStream(c.text)) << c.text;
  }
}

// Empty lines and lines of blanks between CRLF lines, and Notepad's Enter
// after the last name, were names of no file, so that the whole list was
// refused ("Unable to open []"); a list of CR line ends read as its first
// name alone. Every way of writing the list names its files.
TEST(FileList, EveryLineEndAndBlankLineReadsTheSameNames) {
  const QStringList names{"/data/a.cub", "b.cub", "../c.cub+2"};
  TemporaryFolder folder;
  for (const ListFileCase &list : Testing::listFileCases(names)) {
    SCOPED_TRACE(list.name.toStdString());
    EXPECT_EQ(names, readStream(list.text.toStdString()));
    EXPECT_EQ(names, originals(FileList(FileName(folder.writeFile(list.name, list.text)))));
  }
  EXPECT_EQ("**USER ERROR** Input Stream Empty.",
            Testing::failureOf([] { readStream("\r\n \r\n\t\r\r\n"); }));
}

TEST(FileList, EmptyStreamAndEmptyFile) {
  try {
    readStream("# only\n\n");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**USER ERROR** Input Stream Empty.", e.toString(false));
  }

  TemporaryFolder folder;
  QString path = folder.writeFile("list.lis", "# nothing\n// here\n");
  try {
    FileList list{FileName(path)};
    FAIL();
  }
  catch (IException &e) {
    // The stream's own error is replaced, not chained.
    EXPECT_EQ("**USER ERROR** File [" + path + "] contains no data.", e.toString(false));
  }

  QString missing = folder.filePath("missing.lis");
  try {
    FileList list{FileName(missing)};
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**I/O ERROR** Unable to open [" + missing + "].", e.toString(false));
  }
}

TEST(FileList, WritesExpandedNamesWithoutAttributes) {
  TemporaryFolder folder;
  setenv("TAVILISTDIR", "/data/lists", 1);
  FileList list;
  list.read(*std::make_unique<std::istringstream>("$TAVILISTDIR/a.cub+2\nb.cub\n"));

  std::ostringstream out;
  list.write(out);
  EXPECT_EQ("/data/lists/a.cub\nb.cub\n", out.str());

  QString path = folder.filePath("out.lis");
  list.write(FileName(path));
  FileList reread{FileName(path)};
  EXPECT_EQ(QStringList({"/data/lists/a.cub", "b.cub"}), originals(reread));

  QString unwritable = folder.filePath("no/such/folder/out.lis");
  try {
    list.write(FileName(unwritable));
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**I/O ERROR** Unable to open [" + unwritable + "].", e.toString(false));
  }
}

// A list cannot hold a name its reader would cut or change: the write
// refuses it, naming it, before anything is written. A list of "My Data/"
// names wrote lines that all read back as ".../My".
TEST(FileList, AWriteRefusesANameTheListWouldNotReadBack) {
  const QString cut = "The file name [%1] cannot be written to a list, which would read it back as [%2]";
  const QString passed = "The file name [%1] cannot be written to a list, which would read its line "
                         "as a comment or an empty line";
  const struct {
    QStringList names;
    QString refusal;
  } cases[] = {
    {{"/data/a.cub", "/data/My Data/a b.cub"}, cut.arg("/data/My Data/a b.cub", "/data/My")},
    {{"a\tb.cub"}, cut.arg("a\tb.cub", "a")},
    {{"a,b.cub"}, cut.arg("a,b.cub", "a")},
    {{"a\nb.cub"}, cut.arg("a\nb.cub", "a")},
    {{"a\rb.cub"}, cut.arg("a\rb.cub", "a")},
    {{"\"q.cub\""}, cut.arg("\"q.cub\"", "q.cub")},
    {{QChar(0xFEFF) + QString("a.cub")}, cut.arg(QChar(0xFEFF) + QString("a.cub"), "a.cub")},
    {{"#a.cub"}, passed.arg("#a.cub")},
    {{"a.cub", ""}, passed.arg("")},
    {{"a.cub", " \t"}, passed.arg(" \t")},
    // What the list reads back whole is written: a comma is a name's own
    // once a line with a double quote came before it.
    {{"a\"b.cub", "p,q.cub", "x.cub"}, ""},
  };
  TemporaryFolder folder;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.names.join("|").toStdString());
    FileList list;
    for (const QString &name : c.names) list.append(FileName(name));
    const QString path = folder.writeFile("out.lis", "kept\n");
    std::ostringstream out;
    if (c.refusal.isEmpty()) {
      list.write(out);
      list.write(FileName(path));
      EXPECT_EQ(c.names, originals(FileList(FileName(path))));
      continue;
    }
    EXPECT_EQ("**USER ERROR** " + c.refusal + ".",
              Testing::failureOf([&] { list.write(out); }));
    EXPECT_EQ("", out.str());
    EXPECT_EQ("**USER ERROR** Unable to write [" + path + "].\n**USER ERROR** " + c.refusal + ".",
              Testing::failureOf([&] { list.write(FileName(path)); }));
    EXPECT_EQ("kept\n", contentsOf(path));
  }
}

TEST(FileList, AWriteThatDoesNotReachTheDiskIsAnError) {
  FileList list;
  list.append(FileName("a.cub"));
  // Every write to /dev/full fails as on a full disk.
  try {
    list.write(FileName("/dev/full"));
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**I/O ERROR** Unable to write [/dev/full].", e.toString(false));
  }
}

TEST(FileList, ListsAreWrittenAndReadUnderTheirOwnNames) {
  // The list file is opened by the name as the file system holds it, not a
  // Latin-1 rendering that turns every other letter into a question mark.
  TemporaryFolder folder;
  for (const QString &name : {QString::fromUtf8("café.lis"), QString::fromUtf8("日本.lis")}) {
    FileList list;
    list.read(*std::make_unique<std::istringstream>("a.cub\nb.cub\n"));
    const QString path = folder.filePath(name);
    list.write(FileName(path));
    EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
    FileList reread{FileName(path)};
    EXPECT_EQ(QStringList({"a.cub", "b.cub"}), originals(reread)) << name.toStdString();
  }
}

// A FIFO blocked the open until a writer came, and a link to a device was
// read as a list (/dev/zero without end): every file that is no regular
// file is one that cannot be opened, refused before anything is read, and
// the refusal says why.
TEST(FileList, AFileThatIsNoRegularFileCannotBeOpened) {
  const SpecialFiles special;
  for (const QString &name : special.names()) {
    SCOPED_TRACE(name.toStdString());
    QString error;
    ASSERT_TRUE(special.endsByItself([&] {
      try {
        FileList list{FileName(name)};
      }
      catch (IException &e) {
        error = e.toString(false);
      }
    }));
    ASSERT_EQ("**I/O ERROR** Unable to open [" + name + "].\n**I/O ERROR** The list file [" + name +
                  "] is not a regular file (a FIFO, a device or a folder) and cannot be read as one.",
              error);
  }
}

TEST(FileList, NamesOutsideAsciiAreReadAndWrittenAsUtf8) {
  // A list as `printf '%s\n' *.cub > list.lis` writes it on a UTF-8 system,
  // and one written in Latin-1 before.
  EXPECT_EQ(readStream("caf\xc3\xa9.cub\n\xce\xa9mega.cub\n\xe5\x9c\xb0\xe5\x9b\xb3.cub\n"
                       "smile\xf0\x9f\x99\x82.cub\n"),
            QStringList({QString::fromUtf8("café.cub"), QString::fromUtf8("Ωmega.cub"),
                         QString::fromUtf8("地図.cub"), QString::fromUtf8("smile🙂.cub")}));
  EXPECT_EQ(readStream("caf\xe9.cub\n"), QStringList({QString::fromUtf8("café.cub")}));

  TemporaryFolder folder;
  FileList list;
  list.append(FileName(QString::fromUtf8("/data/café.cub")));
  list.append(FileName(QString::fromUtf8("/data/smile🙂.cub")));
  const QString path = folder.filePath("list.lis");
  list.write(FileName(path));
  EXPECT_EQ(contentsOf(path), QByteArray("/data/caf\xc3\xa9.cub\n/data/smile\xf0\x9f\x99\x82.cub\n"));
  EXPECT_EQ(originals(FileList(FileName(path))),
            QStringList({QString::fromUtf8("/data/café.cub"), QString::fromUtf8("/data/smile🙂.cub")}));
}
