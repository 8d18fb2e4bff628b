#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QStringList>

#include "FileList.h"
#include "IString.h"
#include "ListFileLines.h"
#include "ListLineReader.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

// The file reader passes the list's byte-order mark before the list reader
// sees the first line, which dropped a second mark too: footmap and the
// workbench read "a.cub" where pointgrid and FileList read the name that
// begins with the mark's character.
TEST(ListFileLines, OnlyTheListsOwnByteOrderMarkIsPassed) {
  const QByteArray text = "\xEF\xBB\xBF\xEF\xBB\xBF" "a.cub\r\nb.cub\n";
  const QStringList names{QChar(0xFEFF) + QString("a.cub"), "b.cub"};
  TemporaryFolder folder;
  const QString list = folder.writeFile("marks.lis", text);

  EXPECT_EQ(names, ListFileLines::read(list));
  EXPECT_EQ(names, ListLineReader(ListLineReader::WholeLine).read(fromEightBit(text)));
  QStringList words;
  for (const FileName &name : FileList(FileName(list))) words << name.original();
  EXPECT_EQ(names, words);
}
