// A cube read while other runs write their output of the same name over it:
// each write makes a new file and renames it over the old one, so a reader
// must take the label, the pixels and the blobs from one of the two files.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include <unistd.h>

#include <QFile>
#include <QString>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "History.h"
#include "IException.h"
#include "LineManager.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "ReplacingProcesses.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A version's table: one record of its number.
  Table versionTable(int version) {
    TableRecord record;
    record += TableField("Number", TableField::Integer);
    Table table("Version", record);
    record[0] = version;
    table += record;
    return table;
  }

  /**
   * A cube whose label names its version and whose every pixel holds it,
   * as do its table's record and its history's entry. Every version lays
   * its blobs out alike, so a blob read from another version's file is read
   * whole, with that version's number.
   */
  void writeVersion(const QString &name, int version) {
    Cube cube;
    cube.setDimensions(64, 64, 1);
    cube.create(name);
    PvlGroup group("Version");
    group += PvlKeyword("Number", QString::number(version));
    cube.putGroup(group);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = version;
      cube.write(line);
    }
    Table table = versionTable(version);
    cube.write(table);
    History history("TaviCube");
    PvlObject entry("run");
    entry += PvlKeyword("Number", QString::number(version));
    history.AddEntry(entry);
    cube.write(history);
    cube.close();
  }

  int tableVersion(const Cube &cube) {
    Table table("Version");
    cube.read(table);
    return table[0]["Number"];
  }

  int historyVersion(const Cube &cube) {
    History history("TaviCube");
    cube.read(history);
    return history.ReturnHist().findObject("run")["Number"][0].toInt();
  }

  QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
  }

  //! The version the label names; -1 when a pixel or a blob holds another.
  int versionRead(const QString &name) {
    Cube cube;
    cube.open(name);
    const int version = cube.group("Version")["Number"][0].toInt();
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) {
        if (line[i] != version) return -1;
      }
    }
    if (tableVersion(cube) != version || historyVersion(cube) != version) return -1;
    return version;
  }

  //! A table that no version has: 1,600 records, each half its index.
  Table probeTable() {
    TableRecord record;
    record += TableField("Value", TableField::Double);
    Table probe("Probe", record);
    for (int i = 0; i < 1600; i++) {
      record[0] = i * 0.5;
      probe += record;
    }
    return probe;
  }

  //! The cube holds the probe table whole, and the version table that names version 3.
  void expectProbeAndVersion3(const Cube &cube) {
    Table probe("Probe");
    cube.read(probe);
    ASSERT_EQ(probe.Records(), 1600);
    EXPECT_EQ(double(probe[7]["Value"]), 3.5);
    EXPECT_EQ(double(probe[1599]["Value"]), 799.5);
    EXPECT_EQ(tableVersion(cube), 3);
  }

  /**
   * Version 1 of a cube under its name and version 2 beside it, in a
   * folder of their own, for a cube opened on the first to lose its name.
   */
  struct NameToLose {
    NameToLose() : name(folder.filePath("shared.cub")), next(folder.filePath("next.cub")) {
      writeVersion(name, 1);
      writeVersion(next, 2);
    }

    //! The name removed, or the second cube renamed over it: whether that worked.
    bool lose(bool removed) const {
      return (removed ? std::remove(QFile::encodeName(name).constData())
                      : std::rename(QFile::encodeName(next).constData(),
                                    QFile::encodeName(name).constData())) == 0;
    }

    TemporaryFolder folder;
    const QString name;
    const QString next;
  };
}

TEST(CubeReadWhileReplaced, AReaderSeesTheOldCubeOrTheNewOneWhole) {
  // The label was read by the name and the file opened by it again for the
  // pixels: 263 of 1,600 reads took one cube's label with the next one's
  // pixels. The blobs were read by the name after that.
  setPreference("CubeCustomization", "Overwrite", "Allow");
  TemporaryFolder folder;
  const QString name = folder.filePath("shared.cub");
  ReplacingProcesses writers(4, [&](int child, int version) {
    writeVersion(name, child * 1000000 + version);
  });
  ASSERT_TRUE(writers.started());

  int mixed = 0;
  std::set<int> seen;
  QString failure;
  // At least 400 reads, and on until they met more than 10 versions: on a
  // busy machine the writers' synced saves may come slower than the reads.
  for (int read = 0; (read < 400 || seen.size() <= 10) && read < 40000 && failure.isEmpty();
       read++) {
    try {
      const int version = versionRead(name);
      mixed += version < 0 ? 1 : 0;
      seen.insert(version);
    }
    catch (IException &e) {
      failure = e.toString();
    }
  }
  EXPECT_TRUE(writers.stop());
  EXPECT_EQ(failure, QString());
  EXPECT_EQ(mixed, 0);
  // The reads met the writes: they saw many versions.
  EXPECT_GT(seen.size(), 10u);
}

TEST(CubeReadWhileReplaced, AnOpenCubeReadsItsOwnBlobsAfterItsNameIsReplacedOrRemoved) {
  // Its blobs were read by the name: the new cube's, or none.
  setPreference("CubeCustomization", "Overwrite", "Allow");
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "renamed over");
    const NameToLose files;

    Cube cube;
    cube.open(files.name);
    ASSERT_TRUE(files.lose(removed));
    EXPECT_EQ(tableVersion(cube), 1);
    EXPECT_EQ(historyVersion(cube), 1);
    // A copy takes the blobs of the cube it copies.
    std::unique_ptr<Cube> copy(cube.copy(FileName(files.folder.filePath("copy.cub")),
                                         CubeAttributeOutput(FileName("copy.cub"))));
    EXPECT_EQ(tableVersion(*copy), 1);
    EXPECT_EQ(historyVersion(*copy), 1);
  }
}

TEST(CubeReadWhileReplaced, AReadWriteCubeWritesItsBlobsIntoItsOwnFileAfterItsNameIsReplacedOrRemoved) {
  // Its blobs were written into the file that had the name by then: a cube
  // renamed over it grew by the new table (65,601 bytes to 78,632), and the
  // table read back through the cube's own file was not there.
  setPreference("CubeCustomization", "Overwrite", "Allow");
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "renamed over");
    const NameToLose files;
    // A second name for the cube's own file, to look at it after it has lost the first.
    const QString kept = files.folder.filePath("kept.cub");
    ASSERT_EQ(::link(QFile::encodeName(files.name).constData(), QFile::encodeName(kept).constData()),
              0);
    const QByteArray other = bytesOf(files.next);

    Cube cube;
    cube.open(files.name, "rw");
    ASSERT_TRUE(files.lose(removed));
    Table probe = probeTable();
    cube.write(probe);
    // An old blob rewritten in its place.
    Table version = versionTable(3);
    cube.write(version);

    expectProbeAndVersion3(cube);
    cube.close();
    if (!removed) {
      EXPECT_EQ(bytesOf(files.name), other);
    }

    Cube own;
    own.open(kept);
    expectProbeAndVersion3(own);
    EXPECT_EQ(historyVersion(own), 1);
  }
}
