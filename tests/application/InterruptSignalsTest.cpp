// A program ended by a signal while it writes, as Ctrl+C, a batch system's
// kill or a closed terminal end it: the files it was writing under temporary
// names go, every file that was there before stays as it was, and the
// program ends with the signal's status.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include <QDir>
#include <QString>
#include <QStringList>

#include "Cube.h"
#include "FilesBelow.h"
#include "InterruptSignals.h"
#include "LineManager.h"
#include "PartialFile.h"
#include "PausedChild.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "QtPrinting.h"
#include "ReplacementFile.h"
#include "SignalAfterRename.h"
#include "Statistics.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  void writeLines(Cube &cube, int lines, double value) {
    LineManager line(cube);
    line.first();
    for (int i = 0; i < lines && !line.atEnd(); i++, line.advance()) {
      for (int s = 0; s < line.size(); s++) line[s] = value;
      cube.write(line);
    }
  }

  void writeCube(const QString &name, bool attached, double value) {
    Cube cube;
    cube.setDimensions(64, 64, 2);
    cube.setLabelsAttached(attached);
    cube.create(name);
    writeLines(cube, 128, value);
    cube.close();
  }

  //! As a program starts from a shell, whatever the test's process was started ignoring.
  void startedWithTheSystemsActions() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  }

  QStringList temporaryFilesIn(const QString &folder) {
    return QDir(folder).entryList({"*.new-*"}, QDir::Files, QDir::Name);
  }
}

TEST(InterruptSignals, ARunEndedByASignalLeavesOnlyTheFilesThatWereThere) {
  setPreference("CubeCustomization", "Overwrite", "Allow");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TemporaryFolder folder;
    writeCube(folder.filePath("earlier.cub"), true, 1.0);
    writeCube(folder.filePath("apart.cub"), false, 1.0);
    writeCube(folder.filePath("edited.cub"), true, 1.0);
    const QMap<QString, QByteArray> before = filesBelow(folder.path());

    PausedChild run([&] {
      startedWithTheSystemsActions();
      InterruptSignals::install();
      // Opened read-write and changed in memory: the signal neither removes nor writes it.
      Cube edited;
      edited.open(folder.filePath("edited.cub"), "rw");
      edited.putGroup(PvlGroup("Changed"));
      // New cubes over an earlier run's, attached and detached, and one of a new name.
      Cube overEarlier, overApart, fresh;
      overApart.setLabelsAttached(false);
      for (Cube *cube : {&overEarlier, &overApart, &fresh}) cube->setDimensions(64, 64, 2);
      overEarlier.create(folder.filePath("earlier.cub"));
      overApart.create(folder.filePath("apart.cub"));
      fresh.create(folder.filePath("fresh.cub"));
      for (Cube *cube : {&overEarlier, &overApart, &fresh}) writeLines(*cube, 40, 2.0);
      overEarlier.clearIoCache();
      PartialFile product(folder.filePath("product.img"));
      ReplacementFile text(folder.filePath("notes.txt"), "Unable to write the notes");
      text.writeContents("half");
      PausedChild::pauseHere();
    });
    ASSERT_TRUE(run.paused());
    EXPECT_EQ(temporaryFilesIn(folder.path()).size(), 6);
    EXPECT_EQ(run.endWith(signal), signal);
    EXPECT_EQ(filesBelow(folder.path()), before);
  }
}

// A run started with a signal ignored (nohup, a background job) keeps it
// ignored; a child process that a signal ends removes its own files, not
// those its parent was writing when it was forked.
TEST(InterruptSignals, AnIgnoredSignalStaysIgnoredAndAChildLeavesItsParentsFiles) {
  TemporaryFolder folder;
  PartialFile parents(folder.filePath("parent.img"));
  PausedChild run([&] {
    startedWithTheSystemsActions();
    std::signal(SIGHUP, SIG_IGN);
    InterruptSignals::install();
    PartialFile own(folder.filePath("own.img"));
    PausedChild::pauseHere();
  });
  ASSERT_TRUE(run.paused());
  ASSERT_EQ(temporaryFilesIn(folder.path()).size(), 2);
  // The lower signal is delivered first: had SIGHUP not been ignored, it would have ended the run.
  ::kill(run.pid(), SIGHUP);
  EXPECT_EQ(run.endWith(SIGTERM), SIGTERM);
  const QStringList left = temporaryFilesIn(folder.path());
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0].startsWith("parent.img.new-")) << left[0].toStdString();
}


// A detached cube created over an old one and a signal between the renames
// of its data file and its label, where a slow sync of the label met a kill:
// the signal acts once both are renamed, so the label over the data file is
// the one written with it, also where the system gives the signal to a
// thread other than the one renaming.
TEST(InterruptSignals, ASignalBetweenTheRenamesOfADetachedCubeActsAfterBoth) {
  setPreference("CubeCustomization", "Overwrite", "Allow");
  for (bool anotherThread : {false, true}) {
    SCOPED_TRACE(anotherThread ? "another thread" : "one thread");
    TemporaryFolder folder;
    writeCube(folder.filePath("pair.cub"), false, 1.0);
    PausedChild run([&] {
      startedWithTheSystemsActions();
      InterruptSignals::install();
      if (anotherThread) {
        std::thread([] {
          for (;;) ::pause();
        }).detach();
      }
      signalAfterRenaming("pair.cub", "pair.lbl", SIGTERM);
      Cube cube;
      cube.setLabelsAttached(false);
      cube.setDimensions(32, 16, 1);
      cube.create(folder.filePath("pair.cub"));
      writeLines(cube, 16, 2.0);
      cube.close();
    });
    EXPECT_EQ(run.ended(), SIGTERM);
    EXPECT_EQ(temporaryFilesIn(folder.path()), QStringList());
    Cube after;
    after.open(folder.filePath("pair.lbl"));
    EXPECT_EQ(QList<int>({after.sampleCount(), after.lineCount(), after.bandCount()}),
              QList<int>({32, 16, 1}));
    const std::unique_ptr<Statistics> values(after.statistics(1));
    EXPECT_EQ(values->ValidPixels(), 32 * 16);
    EXPECT_EQ(values->Minimum(), 2.0);
    EXPECT_EQ(values->Maximum(), 2.0);
  }
}
