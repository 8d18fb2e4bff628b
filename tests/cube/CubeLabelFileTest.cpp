// Label files of cubes: found under the names the cube was given, whatever
// they hold, and hostile labels refused with an error rather than followed
// without end or read into a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include "AsAnotherUser.h"
#include "Blob.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FileName.h"
#include "IException.h"
#include "NumberedCube.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::createCube;
using Tavi::Testing::pixel;

namespace {
  //! The error of opening the file read-only, rendered without file and line.
  QString openFailure(const QString &file) {
    return Testing::failureOf([&] {
      Cube cube;
      cube.open(file);
    }, "opened");
  }


  //! A blob of a few bytes, written into the label's own file or one beside it.
  class NoteBlob : public Blob {
    public:
      NoteBlob() : Blob("Note", "Table") {
      }

    protected:
      void WriteInit() override {
        const QByteArray note("noted");
        delete[] p_buffer;
        p_nbytes = note.size();
        p_buffer = new char[size_t(p_nbytes)];
        std::copy(note.begin(), note.end(), p_buffer);
      }
  };
}

TEST(CubeLabelFile, CubesOutsideAsciiAreFoundUnderTheirOwnNames) {
  // An attached cube named so, and a detached one in a folder named so; each
  // opens again and takes a blob in the label's file or in one beside it.
  const struct {
    const char *utf8;
    bool attached;
    const char *labelUtf8;
    int files;
  } cases[] = {
      {"caf\xc3\xa9.cub", true, "caf\xc3\xa9.cub", 1},
      {"\xe6\x97\xa5\xe6\x9c\xac/x.cub", false, "\xe6\x97\xa5\xe6\x9c\xac/x.lbl", 2},
  };
  for (const auto &c : cases) {
    Testing::TemporaryFolder folder;
    const QString name = folder.filePath(QString::fromUtf8(c.utf8));
    const QDir where = QFileInfo(name).dir();
    QDir().mkpath(where.path());
    createCube(name, 3, 2, 1, [&](Cube &cube) { cube.setLabelsAttached(c.attached); });
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromUtf8(c.labelUtf8)))) << c.utf8;
    EXPECT_EQ(where.entryList(QDir::Files).size(), c.files) << c.utf8;

    Cube cube;
    cube.open(folder.filePath(QString::fromUtf8(c.labelUtf8)), "rw");
    EXPECT_EQ(pixel(cube, 3, 2, 1), 102.75) << c.utf8;
    NoteBlob note;
    cube.write(note);
    cube.close();
    EXPECT_EQ(where.entryList(QDir::Files).size(), c.attached ? 1 : 3) << c.utf8;
  }
}

// A detached label indented by hand with tabs: the label reader stopped at
// the first top-level line that began with a tab, and the cube lost what
// followed (its table here), which a read-write open then left out for good.
TEST(CubeLabelFile, ALabelIndentedWithTabsKeepsEverythingAfterItsFirstObject) {
  Testing::TemporaryFolder folder;
  createCube(folder.filePath("tabbed.cub"), 3, 2, 1,
             [](Cube &cube) { cube.setLabelsAttached(false); });
  const QString label = folder.filePath("tabbed.lbl");
  {
    Cube cube(label, "rw");
    NoteBlob note;
    cube.write(note);
  }
  QByteArray tabbed;
  for (const QByteArray &line : Testing::contentsOf(label).split('\n')) {
    tabbed += (line.isEmpty() ? line : "\t" + line) + "\n";
  }
  folder.writeFile("tabbed.lbl", tabbed);

  for (const char *access : {"rw", "r"}) {
    Cube cube(label, access);
    EXPECT_TRUE(cube.hasTable("Note")) << access;
    EXPECT_EQ(pixel(cube, 3, 2, 1), 102.75) << access;
  }
}

TEST(CubeLabelFile, APointerNamingAFileWithANulIsRefusedWhenTheCubeIsCreated) {
  // A label's text ends at a NUL, so a label that named such a file could
  // never be followed to it again.
  Testing::TemporaryFolder folder;
  const QString detached = folder.filePath(QString("a") + QChar(0) + "b.cub");
  Cube cube;
  cube.setDimensions(3, 2, 1);
  cube.setLabelsAttached(false);
  Testing::expectError([&] { cube.create(detached); }, IException::UserError,
                       "The ^Core pointer of a cube label cannot name the file [" +
                           QFileInfo(detached).fileName() + "], which holds a NUL character");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// A label value is quoted with one kind of quote and written on one line: a
// name holding both kinds, or a line end, was written as another name
// ("O'Brien 'x'.cub"), which could not be opened.
TEST(CubeLabelFile, APointerNamingAFileALabelCannotHoldIsRefusedBeforeAnythingIsWritten) {
  Testing::TemporaryFolder folder;
  const QString quoted = "O'Brien \"x\".cub";
  const QString refusal =
      "The %1 pointer of a cube label cannot name the file [%2], which holds %3";
  const QString bothQuotes = "both a single and a double quote";

  const struct {
    QString name;
    QString holds;
  } detachedCases[] = {{quoted, bothQuotes}, {"two\nlines.cub", "a line end"}};
  for (const auto &c : detachedCases) {
    Cube detached;
    detached.setDimensions(3, 2, 1);
    detached.setLabelsAttached(false);
    Testing::expectError([&] { detached.create(folder.filePath(c.name)); }, IException::UserError,
                         refusal.arg("^Core", c.name, c.holds));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
  }

  // An attached cube names no file, so it may have such a name; a label
  // that would point at it may not.
  createCube(folder.filePath(quoted), 3, 2, 1);
  Cube external;
  external.setExternalDnData(FileName(folder.filePath(quoted)));
  Testing::expectError([&] { external.create(folder.filePath("external.ecub")); },
                       IException::UserError,
                       refusal.arg("^DnFile", folder.filePath(quoted), bothQuotes));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{quoted});

  createCube(folder.filePath("plain.cub"), 3, 2, 1);
  Cube moving;
  moving.setExternalDnData(FileName(folder.filePath("plain.cub")));
  moving.create(folder.filePath("moving.ecub"));
  Testing::expectError([&] { moving.relocateDnData(FileName(folder.filePath(quoted))); },
                       IException::UserError,
                       refusal.arg("^DnFile", folder.filePath(quoted), bothQuotes));
  moving.close();
  Cube reopened;
  reopened.open(folder.filePath("moving.ecub"));
  EXPECT_EQ(reopened.externalCubeFileName().original(), folder.filePath("plain.cub"));
}

TEST(CubeLabelFile, LabelsNestedBeyondReadingAreRefused) {
  // 220 KB of objects nested 20,000 deep.
  std::string text;
  for (int i = 0; i < 20000; i++) {
    text += "Object = O\n";
  }
  for (int i = 0; i < 20000; i++) {
    text += "End_Object\n";
  }
  Testing::TemporaryFolder folder;
  const QString name = folder.writeFile("deep.cub", QByteArray::fromStdString(text));
  EXPECT_TRUE(openFailure(name).startsWith("**I/O ERROR** Unable to open [" + name + "].\n"
                                           "**I/O ERROR** The file [" + name +
                                           "] is not a cube label.\n"))
      << openFailure(name).toStdString();
}

// A label that cannot be read says which file it was and why: missing, not a
// cube label, not readable, or a keyword whose value is no number.
TEST(CubeLabelFile, AnOpenThatFailsNamesTheFileAndTheReason) {
  Testing::TemporaryFolder folder;
  const QString missing = folder.filePath("nothing");
  const QString text = folder.writeFile("notes.cub", "Dear reader,\nthis is no cube.\n");
  const QString keywords = folder.writeFile("keywords.cub", "Samples = 3\nEnd\n");
  createCube(folder.filePath("wrong.cub"), 3, 2, 1);
  QFile wrong(folder.filePath("wrong.cub"));
  ASSERT_TRUE(wrong.open(QIODevice::ReadWrite));
  QByteArray label = wrong.read(65536);
  label.replace("Samples = 3", "Samples = abc");
  wrong.seek(0);
  wrong.write(label);
  wrong.close();
  const struct {
    QString file;
    QString failure;
  } cases[] = {
    {missing, "**I/O ERROR** Unable to open [" + missing + "].\n**I/O ERROR** No such file: [" +
                  missing + "], [" + missing + ".cub], [" + missing + ".lbl], [" + missing +
                  ".ecub]."},
    {text, "**I/O ERROR** Unable to open [" + text + "].\n**I/O ERROR** The file [" + text +
               "] is not a cube label.\n"},
    {keywords, "**I/O ERROR** Unable to open [" + keywords + "].\n**I/O ERROR** The file [" +
                   keywords + "] holds no cube label."},
    {wrong.fileName(), "**ERROR** Failed to convert string [abc] to an integer.\n"
                       "**I/O ERROR** The keyword [Samples] of group [Dimensions] in the cube "
                       "label [" + wrong.fileName() + "] holds [abc]."},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(openFailure(c.file).startsWith(c.failure)) << openFailure(c.file).toStdString();
  }
}

// A file its reader may not read, opened by another user than root (root
// reads every file).
TEST(CubeLabelFile, AFileThatMayNotBeReadSaysSo) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("private.cub");
  createCube(name, 3, 2, 1);
  ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner |
                                                       QFileDevice::ExeOther));
  const QByteArray failure = Testing::asAnotherUser([&]() { return openFailure(name).toUtf8(); });
  EXPECT_TRUE(QString::fromUtf8(failure).startsWith(
      "**I/O ERROR** Unable to open [" + name + "].\n**I/O ERROR** The file [" + name +
      "] cannot be read: Permission denied.\n"))
      << failure.toStdString();
}

TEST(CubeLabelFile, DnFileNamingADeviceEndsWithAnError) {
  // A device has no end to seek to and is no label: refused before it is read.
  if (!QFileInfo::exists("/dev/zero")) {
    GTEST_SKIP() << "no /dev/zero";
  }
  Testing::TemporaryFolder folder;
  const QString name = folder.writeFile("device.ecub",
                                        "Object = TaviCube\n"
                                        "  Object = Core\n"
                                        "    ^DnFile = /dev/zero\n"
                                        "  End_Object\n"
                                        "End_Object\n"
                                        "End\n");
  EXPECT_EQ(openFailure(name), "**I/O ERROR** The PVL file [/dev/zero] is not a regular file (a "
                               "FIFO, a device or a folder) and cannot be read as one.");
}


TEST(CubeLabelFile, FifosAreRefusedWithoutBlocking) {
  // Opening a FIFO waits for a writer for ever; its kind is asked first.
  Testing::TemporaryFolder folder;
  const QString fifo = folder.filePath("fifo.cub");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  EXPECT_EQ(openFailure(fifo), "**I/O ERROR** The cube [" + fifo +
                                   "] is not a regular file (a FIFO, a device or a folder) and "
                                   "cannot be read as one.");
  const QString label = folder.writeFile("apart.lbl",
                                         "Object = TaviCube\n"
                                         "  Object = Core\n"
                                         "    StartByte = 1\n"
                                         "    ^Core = fifo.cub\n"
                                         "    Group = Dimensions\n"
                                         "      Samples = 2\n      Lines = 2\n      Bands = 1\n"
                                         "    End_Group\n"
                                         "    Group = Pixels\n"
                                         "      Type = Real\n      ByteOrder = Lsb\n"
                                         "      Base = 0.0\n      Multiplier = 1.0\n"
                                         "    End_Group\n"
                                         "  End_Object\n"
                                         "End_Object\n"
                                         "End\n");
  EXPECT_EQ(openFailure(label), "**I/O ERROR** The cube data file [" + fifo +
                                    "] is not a regular file (a FIFO, a device or a folder) and "
                                    "cannot be read as one.");
}

// An attached cube opened for writing rewrites its label into the reserved
// bytes at close. A damaged Label object that reserves more than lies before
// the DNs had the label's padding written over the first pixels.
TEST(CubeLabelFile, ALabelReservingMoreThanLiesBeforeTheDnsLeavesThePixels) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("reserved.cub");
  createCube(name, 4, 3, 1);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const int reserved = bytes.indexOf("Bytes = 65536");
  ASSERT_GT(reserved, 0);
  bytes.replace(reserved, 13, "Bytes = 70000");
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();

  Cube written(name, "rw");
  written.close();
  Cube cube(name);
  for (int line = 1; line <= 3; line++) {
    for (int sample = 1; sample <= 4; sample++) {
      EXPECT_EQ(pixel(cube, sample, line, 1), 100.0 + line + 0.25 * sample);
    }
  }
}
