// A new cube is written under temporary names beside its own and takes them
// when it is closed whole: a writer killed part way (SIGKILL, which nothing
// can clean up after) leaves nothing under the cube's names, or the cube an
// earlier run left there, byte for byte, while the open cube still answers to
// its final names.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "CubePastAFileSizeLimit.h"
#include "FailureText.h"
#include "FilesBelow.h"
#include "History.h"
#include "LineManager.h"
#include "NumberedCube.h"
#include "PausedChild.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  //! The files below the folder with their bytes, those of temporary names left out.
  QMap<QString, QByteArray> withoutTemporaryFiles(const QString &folder) {
    QMap<QString, QByteArray> files = filesBelow(folder);
    for (const QString &file : files.keys()) {
      if (file.contains(".new-")) files.remove(file);
    }
    return files;
  }

  //! Creates the cube and writes its lines, flushing them to the file as it goes.
  void writeLines(const QString &name, bool attached, int lines, bool pauseHalfWay) {
    Cube cube;
    cube.setDimensions(256, lines, 2);
    cube.setLabelsAttached(attached);
    cube.create(name);
    LineManager line(cube);
    int written = 0;
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = 7.0;
      cube.write(line);
      if (pauseHalfWay && ++written == lines) {
        cube.clearIoCache();
        PausedChild::pauseHere();
      }
    }
    cube.close();
  }

  //! A table "Probe" of the values given, one a record.
  Table probeTable(const std::vector<double> &values) {
    TableRecord record;
    record += TableField("Value", TableField::Double);
    Table table("Probe", record);
    for (double value : values) {
      record[0] = value;
      table += record;
    }
    return table;
  }

  std::vector<double> probeValues(Cube &cube) {
    Table table("Probe");
    cube.read(table);
    std::vector<double> values;
    for (int i = 0; i < table.Records(); i++) values.push_back(double(table[i][0]));
    return values;
  }

  //! A detached cube of the name that holds the table and is left open.
  void createDetachedWithTable(Cube &cube, const QString &name, const std::vector<double> &values) {
    cube.setDimensions(8, 4, 1);
    cube.setLabelsAttached(false);
    cube.create(name);
    Table table = probeTable(values);
    cube.write(table);
  }

  class CubeUnderTemporaryName : public ::testing::Test {
    protected:
      void SetUp() override {
        setPreference("CubeCustomization", "Overwrite", "Allow");
      }
  };
}

TEST_F(CubeUnderTemporaryName, AWriterKilledPartWayLeavesNothingPartialUnderTheNames) {
  for (bool attached : {true, false}) {
    for (bool earlier : {false, true}) {
      SCOPED_TRACE((QString(attached ? "attached" : "detached") +
                   (earlier ? " over an earlier cube" : " of a new name")).toStdString());
      TemporaryFolder folder;
      const QString name = folder.filePath("out.cub");
      if (earlier) writeLines(name, attached, 16, false);
      const QMap<QString, QByteArray> before = filesBelow(folder.path());

      PausedChild writer([&] { writeLines(name, attached, 64, true); });
      ASSERT_TRUE(writer.paused());
      // Half written, its files are there under other names only.
      EXPECT_EQ(filesIn(folder.path()).filter(".new-").size(), attached ? 1 : 2);
      EXPECT_EQ(withoutTemporaryFiles(folder.path()), before);
      EXPECT_EQ(writer.endWith(SIGKILL), SIGKILL);
      EXPECT_EQ(withoutTemporaryFiles(folder.path()), before);
    }
  }
}

// Until it is closed the cube answers to its final names, and its label names
// its data file by the final name; a History written into it and a reopen
// find what was written.
TEST_F(CubeUnderTemporaryName, AnOpenCubeAnswersToItsFinalNames) {
  TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(8, 4, 1);
  cube.setLabelsAttached(false);
  cube.create(folder.filePath("apart.cub"));
  EXPECT_EQ(cube.fileName(), folder.filePath("apart.lbl"));
  EXPECT_EQ(cube.fileNames(), QStringList({folder.filePath("apart.lbl"),
                                           folder.filePath("apart.cub")}));
  EXPECT_EQ(filesIn(folder.path()).size(), 2);
  EXPECT_TRUE(filesIn(folder.path()).filter(".new-").size() == 2);

  LineManager line(cube);
  for (line.first(); !line.atEnd(); line.advance()) {
    for (int i = 0; i < line.size(); i++) line[i] = line.Line();
    cube.write(line);
  }
  cube.reopen("rw");
  EXPECT_EQ(filesIn(folder.path()), QStringList({"apart.cub", "apart.lbl"}));
  EXPECT_EQ(pixel(cube, 8, 4, 1), 4.0);
  cube.close();
  EXPECT_EQ(Pvl(folder.filePath("apart.lbl")).findObject("TaviCube").findObject("Core")["^Core"][0],
            "apart.cub");

  Cube attached;
  attached.setDimensions(8, 4, 1);
  attached.create(folder.filePath("attached.cub"));
  History history("TaviCube");
  PvlObject run("run");
  history.AddEntry(run);
  attached.write(history);
  History readBack("TaviCube");
  attached.read(readBack);
  EXPECT_EQ(readBack.ReturnHist().objects(), 1);
  // An external copy reads the DNs by the cube's name, as a project's import
  // of a copy does: the cube takes its name for it and stays open.
  LineManager attachedLine(attached);
  for (attachedLine.first(); !attachedLine.atEnd(); attachedLine.advance()) {
    for (int i = 0; i < attachedLine.size(); i++) attachedLine[i] = 9.0;
    attached.write(attachedLine);
  }
  std::unique_ptr<Cube> external(attached.copy(FileName(folder.filePath("light.ecub")),
                                               CubeAttributeOutput(FileName("+External"))));
  EXPECT_TRUE(attached.isReadWrite());
  EXPECT_EQ(pixel(*external, 8, 4, 1), 9.0);
  external->close();
  attached.close();
  EXPECT_EQ(filesIn(folder.path()),
            QStringList({"apart.cub", "apart.lbl", "attached.cub", "light.ecub"}));
}

// A write that fails (here past a file size limit, as on a full disk) leaves
// no cube of the new name: its chunks are not all there. The background
// writer's failure reaches a later write, or, on a slow machine where every
// line was queued first, the close itself.
TEST_F(CubeUnderTemporaryName, ACubeNotWrittenWholeTakesNoName) {
  TemporaryFolder folder;
  const QString name = folder.filePath("short.cub");
  QString writing;
  QString closing;
  {
    CubePastAFileSizeLimit cube(name);
    writing = cube.failureOfWritingItsLines();
    // Once a write has failed, a close without the limit still keeps no cube.
    // Where every line was queued, the limit stays for the close: lifted, it
    // could let the background writer write them all.
    if (writing != "no failure") cube.liftTheLimit();
    closing = cube.failureOfClosing();
  }
  if (writing != "no failure") {
    EXPECT_EQ(closing, "**I/O ERROR** The cube [" + name + "] was not written whole, so it is "
                       "not kept.");
  }
  else {
    EXPECT_TRUE(closing.contains("] in the background failed")) << closing.toStdString();
  }
  EXPECT_EQ(filesIn(folder.path()), QStringList());
}


// A detached cube keeps each blob in a file of its own beside its label. A
// cube being created wrote those files under their own names at once: over
// an earlier cube, a creation that failed or was closed to be removed left
// the old label and data beside a table they were not written with, and of a
// new name, a table of no cube. They are written under temporary names too,
// read back from there while the cube is open, and take their names with the
// data and the label.
TEST_F(CubeUnderTemporaryName, ADetachedCubesBlobFilesTakeTheirNamesWithItsLabel) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier cube" : "of a new name");
    TemporaryFolder folder;
    const QString name = folder.filePath("apart.cub");
    if (earlier) {
      Cube old;
      createDetachedWithTable(old, name, {1.0, 2.0});
      old.close();
    }
    const QMap<QString, QByteArray> before = filesBelow(folder.path());

    {
      Cube removed;
      createDetachedWithTable(removed, name, {7.0, 8.0, 9.0});
      EXPECT_EQ(changedFiles(before, withoutTemporaryFiles(folder.path())), QStringList());
      EXPECT_EQ(probeValues(removed), std::vector<double>({7.0, 8.0, 9.0}));
      removed.close(true);
    }
    EXPECT_EQ(changedFiles(before, filesBelow(folder.path())), QStringList());

    Cube kept;
    createDetachedWithTable(kept, name, {5.0});
    Table again = probeTable({4.0, 5.0, 6.0});
    kept.write(again);
    EXPECT_EQ(changedFiles(before, withoutTemporaryFiles(folder.path())), QStringList());
    kept.close();
    EXPECT_EQ(filesIn(folder.path()), QStringList({"apart.Table.Probe", "apart.cub", "apart.lbl"}));
    Cube reopened(folder.filePath("apart.lbl"));
    EXPECT_EQ(probeValues(reopened), std::vector<double>({4.0, 5.0, 6.0}));
  }
}
