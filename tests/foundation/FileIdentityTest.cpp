#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "ErrorExpectations.h"
#include "FileIdentity.h"
#include "IException.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class FileIdentityTest : public ::testing::Test {
    protected:
      void SetUp() override {
        input = folder.writeFile("in.cub", "pixels");
        QDir().mkpath(folder.filePath("sub"));
      }

      TemporaryFolder folder;
      QString input;
  };
}


// Every spelling that reaches the file is the file; a sibling, a file in
// another folder and a file not made yet beside it are not.
TEST_F(FileIdentityTest, SpellingsOfOneFileAreOneFile) {
  ASSERT_EQ(::symlink(input.toLocal8Bit().constData(),
                      folder.filePath("link.cub").toLocal8Bit().constData()), 0);
  ASSERT_EQ(::link(input.toLocal8Bit().constData(),
                   folder.filePath("hard.cub").toLocal8Bit().constData()), 0);
  ASSERT_TRUE(QDir::setCurrent(folder.filePath("sub")));
  folder.writeFile("other.cub", "other");

  const FileIdentity in(input);
  for (const QString &same : {input, QString("../in.cub"), folder.filePath("sub/../in.cub"),
                              folder.filePath("./in.cub"), folder.filePath("link.cub"),
                              folder.filePath("hard.cub")}) {
    SCOPED_TRACE(same.toStdString());
    EXPECT_TRUE(FileIdentity(same).isSameFileAs(in));
  }
  for (const QString &other : {folder.filePath("other.cub"), folder.filePath("sub/in.cub"),
                               folder.filePath("new.cub")}) {
    SCOPED_TRACE(other.toStdString());
    EXPECT_FALSE(FileIdentity(other).isSameFileAs(in));
  }

  // Names of one file not made yet, in folders not made yet either, are one path.
  EXPECT_TRUE(FileIdentity(folder.filePath("a/b/../c.cub"))
                  .isSameFileAs(FileIdentity("../a/c.cub")));
  EXPECT_FALSE(FileIdentity(folder.filePath("a/c.cub")).isSameFileAs(FileIdentity("../a/d.cub")));
}


TEST_F(FileIdentityTest, OutputOverAnInputIsRefusedNamingBoth) {
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  expectError([&] { FileIdentity::refuseOutputOverInput({"x.lbl", "./in.cub"}, {"a.cub", input}); },
              IException::UserError,
              "The output file [./in.cub] is the input file [" + input +
                  "]; writing it would destroy the input before it is read");
  FileIdentity::refuseOutputOverInput({"out.cub"}, {input});
}


// A FIFO is refused before anything would open it (opening one blocks
// until a writer comes), so are devices and folders; a regular file and
// a name that leads nowhere pass.
TEST_F(FileIdentityTest, OnlyRegularFilesAreReadable) {
  const QString fifo = folder.filePath("fifo");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  for (const QString &special : {fifo, QString("/dev/zero"), folder.path()}) {
    SCOPED_TRACE(special.toStdString());
    EXPECT_TRUE(FileIdentity(special).isSpecial());
    expectError([&] { FileIdentity::requireRegularFile(special, "label"); }, IException::IoError,
                "The label [" + special +
                    "] is not a regular file (a FIFO, a device or a folder) and cannot be read "
                    "as one");
  }
  FileIdentity::requireRegularFile(input, "label");
  FileIdentity::requireRegularFile(folder.filePath("missing"), "label");
  EXPECT_FALSE(FileIdentity(input).isSpecial());
}


// A name of attributes only expands to no name at all: it is no file and no
// special one, and telling it apart ends (the climb to an existing folder
// never did, and a network tool restoring such a name hung).
TEST_F(FileIdentityTest, ANameWithoutAPathIsNoFile) {
  for (const QString &name : {QString(), QString("+Bsq"), QString("+223372036854775807Null")}) {
    SCOPED_TRACE(name.toStdString());
    const FileIdentity identity(name);
    EXPECT_FALSE(identity.isSpecial());
    EXPECT_FALSE(identity.isSameFileAs(FileIdentity(input)));
    FileIdentity::requireRegularFile(name, "label");
  }
}
