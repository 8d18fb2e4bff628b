#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include "AsAnotherUser.h"
#include "FailureText.h"
#include "IException.h"
#include "Preference.h"
#include "QtPrinting.h"
#include "ReplacementFile.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QStringList filesIn(const TemporaryFolder &folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name);
  }
}

// The old file stays what it was until the new one is committed whole; it
// keeps its permissions, and a link keeps leading to the file it named.
TEST(ReplacementFile, TheOldFileStaysUntilTheNewOneIsCommitted) {
  TemporaryFolder folder;
  const QString target = folder.writeFile("report.txt", "old");
  ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther));
  {
    ReplacementFile abandoned(target, "Unable to write [report.txt]");
    folder.writeFile(QFileInfo(abandoned.path()).fileName(), "new, never committed");
    EXPECT_EQ("old", contentsOf(target));
  }
  EXPECT_EQ(QStringList({"report.txt"}), filesIn(folder));

  ReplacementFile::write(target, "new", "Unable to write [report.txt]");
  EXPECT_EQ("new", contentsOf(target));
  EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther,
            QFile::permissions(target) & 0x7077);

  ASSERT_TRUE(QFile::link(target, folder.filePath("link.txt")));
  ReplacementFile::write(folder.filePath("link.txt"), "through the link", "failure");
  EXPECT_TRUE(QFileInfo(folder.filePath("link.txt")).isSymLink());
  EXPECT_EQ("through the link", contentsOf(target));
  EXPECT_EQ(QStringList({"link.txt", "report.txt"}), filesIn(folder));
}

// A name that leads to what is no regular file is refused: a rename would
// put a file in place of the FIFO, device or folder.
TEST(ReplacementFile, WhatIsNoRegularFileIsRefused) {
  TemporaryFolder folder;
  const QString fifo = folder.filePath("list.fifo");
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
  ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
  for (const QString &target : {fifo, folder.filePath("folder")}) {
    EXPECT_EQ("**I/O ERROR** Unable to write the list.\n**I/O ERROR** The file [" + target +
                  "] is not a regular file (a FIFO, a device or a folder), which a new file "
                  "must not take the place of.",
              failureOf([&] { ReplacementFile::write(target, "x", "Unable to write the list"); }));
  }
  EXPECT_EQ(QStringList({"list.fifo"}), filesIn(folder));
  const QString nowhere = folder.filePath("missing/list.txt");
  EXPECT_TRUE(failureOf([&] { ReplacementFile::write(nowhere, "x", "Unable to write the list"); })
                  .startsWith("**I/O ERROR** Unable to write the list.\n**I/O ERROR** Creating a "
                              "new file beside [" + nowhere + "] failed: No such file"));
}

// A file that this process may not write (as an open of it for writing in
// place would find) is not replaced behind its permissions; the reason names
// the file, not the new one beside it, which is gone.
TEST(ReplacementFile, AFileThatMayNotBeWrittenIsRefusedWithTheReason) {
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
  const QString target = folder.writeFile("kept.txt", "old");
  ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther));
  // Read here, as the other user may not read the test installation's.
  Preference::Preferences();
  const QString failure = QString::fromUtf8(asAnotherUser([&] {
    return failureOf([&] { ReplacementFile::write(target, "new", "Unable to write [kept.txt]"); })
        .toUtf8();
  }));
  EXPECT_EQ("**I/O ERROR** Unable to write [kept.txt].\n**I/O ERROR** Opening for writing [" +
                target + "] failed: Permission denied.",
            failure);
  EXPECT_EQ("old", contentsOf(target));
  EXPECT_EQ(QStringList({"kept.txt"}), filesIn(folder));
}
