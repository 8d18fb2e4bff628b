// The example program of make run, run from its command line as a user runs
// it, on names outside ASCII: a cube named so, and folders named so, which
// the Kernels group's full paths and every log of the run then hold.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include "Cube.h"
#include "ExampleEnvironment.h"
#include "FileName.h"
#include "FilesBelow.h"
#include "History.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  struct ExampleResult {
    int status;
    QByteArray out;
    QByteArray err;
  };

  /**
   * A folder to run the example in, under a home of its own whose
   * preferences record the parameter history, write the session log and,
   * as the installation's do, let a run replace what an earlier one made.
   */
  class ExampleFolder {
    public:
      explicit ExampleFolder(const QString &name, int historyLength = 10)
          : m_run(m_home.filePath(name)) {
        QDir().mkpath(m_run);
        m_environment = Testing::exampleEnvironment(
            m_home,
            "Group = UserInterface\n  ProgressBar = Off\n  HistoryRecording = On\n"
            "  HistoryPath = $HOME/.Tavi/history\n  HistoryLength = " +
                QByteArray::number(historyLength) + "\nEnd_Group\n"
            "Group = SessionLog\n  TerminalOutput = Off\n  FileOutput = On\n"
            "  FileName = print.prt\n  FileAccess = Append\nEnd_Group\n"
            "Group = FileCustomization\n  Overwrite = Allow\nEnd_Group\n"
            "Group = CubeCustomization\n  MaximumSize = 12\n  Overwrite = Allow\n"
            "End_Group\nEnd\n");
      }

      ExampleResult run(const QStringList &arguments) const {
        return finished(*start(arguments));
      }

      //! A run started in the folder, for runs side by side.
      std::unique_ptr<QProcess> start(const QStringList &arguments) const {
        std::unique_ptr<QProcess> example(new QProcess);
        example->setProcessEnvironment(m_environment);
        example->setWorkingDirectory(m_run);
        example->start(TAVI_EXAMPLE_PROGRAM, arguments);
        return example;
      }

      static ExampleResult finished(QProcess &example) {
        example.waitForFinished(120000);
        return {example.exitCode(), example.readAllStandardOutput(),
                example.readAllStandardError()};
      }

      QString path(const QString &name) const {
        return m_run + "/" + name;
      }

      QString history() const {
        return m_home.filePath(".Tavi/history/tavi_example.par");
      }

    private:
      Testing::TemporaryFolder m_home;
      QString m_run;
      QProcessEnvironment m_environment;
  };

  //! The file's inode: the same file, not a copy of its bytes, keeps it.
  ino_t inodeOf(const QString &path) {
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
  }

  //! The CUBE parameter of every run a cube's history holds, oldest first.
  QStringList cubesOfTheRuns(const QString &cubeFile) {
    Cube cube(cubeFile);
    History history("TaviCube");
    cube.read(history);
    const Pvl runs = history.ReturnHist();
    QStringList cubes;
    for (int o = 0; o < runs.objects(); o++) {
      const PvlGroup &parameters = runs.object(o).findGroup("UserParameters");
      cubes << (parameters.hasKeyword("CUBE") ? parameters["CUBE"][0] : QString("(none)"));
    }
    return cubes;
  }

  //! The CUBE parameter of every run the session log holds.
  QStringList cubesOfTheLog(const QString &log) {
    const Pvl runs(log);
    QStringList cubes;
    for (int o = 0; o < runs.objects(); o++) {
      cubes << runs.object(o).findGroup("Import")["Cube"][0];
    }
    return cubes;
  }
}

TEST(ExampleRun, ACubeAndAFolderNamedOutsideAsciiLeaveRecordsThatReadBack) {
  // Their History blobs and print.prt once ended at the "é"; the next run
  // moved the parameter history aside as unreadable, and -LAST called it
  // corrupt. The Kernels group's paths held the folder's name as Latin-1
  // bytes, so the import's cube found none of its kernels.
  const QString cafe = QString::fromUtf8("caf\xc3\xa9");
  ExampleFolder folder("app_" + cafe);
  const ExampleResult first = folder.run({"RESOLUTION=1000", "CUBE=" + cafe + ".cub"});
  ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
  EXPECT_TRUE(first.out.contains(("Cube         = " + cafe + ".cub\n").toUtf8()))
      << first.out.toStdString();

  EXPECT_EQ(cubesOfTheRuns(folder.path(cafe + ".cub")), QStringList{cafe + ".cub"});
  // The map keeps the history of the cube it was projected from.
  EXPECT_EQ(cubesOfTheRuns(folder.path("framer_map.cub")),
            QStringList({cafe + ".cub", cafe + ".cub"}));
  {
    Cube cube(folder.path(cafe + ".cub"));
    const PvlGroup &kernels = cube.group("Kernels");
    EXPECT_TRUE(kernels["TargetPosition"][0].startsWith(QDir(folder.path("kernels")).path() + "/"))
        << kernels["TargetPosition"][0].toStdString();
  }
  EXPECT_EQ(cubesOfTheLog(folder.path("print.prt")), QStringList{cafe + ".cub"});

  const ExampleResult again = folder.run({"-LAST"});
  ASSERT_EQ(again.status, 0) << again.out.toStdString() << again.err.toStdString();
  EXPECT_EQ(again.err, QByteArray());
  EXPECT_FALSE(QFileInfo::exists(folder.history() + ".bad"));
  const Pvl history(folder.history());
  ASSERT_EQ(history.groups(), 2);
  EXPECT_EQ(history.group(1)["CUBE"][0], cafe + ".cub");
  EXPECT_EQ(cubesOfTheLog(folder.path("print.prt")), QStringList({cafe + ".cub", cafe + ".cub"}));
}

TEST(ExampleRun, AFolderNamedBeyondLatin1KeepsItsLetters) {
  // "Ω" became "?" in the Kernels group's paths: "Spice file does not exist".
  const QString omega = QString::fromUtf8("app_\xce\xa9mega");
  ExampleFolder folder(omega);
  const ExampleResult run = folder.run({"RESOLUTION=1000"});
  ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
  Cube cube(folder.path("framer.cub"));
  EXPECT_TRUE(cube.group("Kernels")["InstrumentPointing"][0].contains("/" + omega + "/kernels/"))
      << cube.group("Kernels")["InstrumentPointing"][0].toStdString();
}

TEST(ExampleRun, AnErrorShowsTheNamesAsTheyAreOnTheTerminalAndInTheLog) {
  const QString name = QString::fromUtf8("\xe5\x9c\xb0\xe5\x9b\xb3/smile\xf0\x9f\x99\x82.img");
  ExampleFolder folder("run");
  const ExampleResult run = folder.run({"IMAGE=" + name});
  EXPECT_EQ(run.status, 4) << run.out.toStdString() << run.err.toStdString();
  const QByteArray message = ("Unable to write the image [" + name + "]").toUtf8();
  EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();

  const Pvl log(folder.path("print.prt"));
  ASSERT_EQ(log.objects(), 1);
  const PvlObject &entry = log.object(0);
  EXPECT_EQ(entry.findGroup("UserParameters")["IMAGE"][0], name);
  ASSERT_TRUE(entry.hasGroup("Error"));
  EXPECT_EQ(entry.findGroup("Error")["Message"][0], "Unable to write the image [" + name + "]");
}

// A PDS product that a full disk does not take whole: the driver's error
// named neither the product nor why ("Unable to write the exported image: the
// output file could not take all its bytes"). Nothing of it is left there.
TEST(ExampleRun, AProductTheDiskDoesNotTakeIsNamedWithTheSystemsReason) {
  Testing::SmallFileSystem small(100);
  if (!small.mounted()) GTEST_SKIP() << small.whyNot();
  ExampleFolder folder("run");
  const QString product = small.filePath("framer_map.img");
  const ExampleResult run = folder.run({"RESOLUTION=1000", "PDS=" + product});
  EXPECT_EQ(run.status, 4) << run.out.toStdString() << run.err.toStdString();
  const QStringList lines = QString::fromUtf8(run.err).split('\n');
  ASSERT_GE(lines.size(), 2) << run.err.toStdString();
  EXPECT_TRUE(lines[0].startsWith("**I/O ERROR** Unable to write the PDS product [" + product + "]"))
      << run.err.toStdString();
  EXPECT_TRUE(lines[1].startsWith("**I/O ERROR** Unable to write the exported image: the output "
                                  "file could not take all its bytes: No space left on device"))
      << run.err.toStdString();
  EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ExampleRun, RunsSideBySideSharingAHomeAndAKernelsFolderAllSucceedAndAreAllRecorded) {
  // 120 runs at 12 at a time kept 56 entries in the parameter history (each
  // read it, added its entry and renamed a new file over it, so the last
  // rename won), and 43 failed on kernels another run was writing in place.
  ExampleFolder folder("run", 1000);
  const int waves = 3, together = 12;
  QStringList cubes;
  for (int wave = 0; wave < waves; wave++) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < together; i++) {
      const QString run = QString::number(wave * together + i);
      cubes << "c" + run + ".cub";
      runs.push_back(folder.start({"CUBE=" + cubes.back(), "IMAGE=i" + run + ".img",
                                   "MAP=m" + run + ".cub", "PNG=m" + run + ".png",
                                   "PDS=m" + run + ".img"}));
    }
    for (const std::unique_ptr<QProcess> &run : runs) {
      const ExampleResult result = ExampleFolder::finished(*run);
      EXPECT_EQ(result.status, 0) << result.err.toStdString();
    }
  }

  const Pvl history(folder.history());
  QStringList recorded;
  for (int g = 0; g < history.groups(); g++) {
    recorded << history.group(g)["CUBE"][0];
  }
  recorded.sort();
  cubes.sort();
  EXPECT_EQ(recorded, cubes);
}

TEST(ExampleRun, ACubeNamedWithBothQuotesIsLeftOutOfTheHistoryWithAWarning) {
  // PVL cannot quote such a value: the history recorded O'Brien 'x'.cub,
  // and -LAST wrote another cube.
  ExampleFolder folder("run");
  const ExampleResult plain = folder.run({"CUBE=plain.cub"});
  ASSERT_EQ(plain.status, 0) << plain.err.toStdString();

  const QString quoted = "O'Brien \"x\".cub";
  const ExampleResult run = folder.run({"CUBE=" + quoted});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder.path(quoted)));
  EXPECT_TRUE(run.err.startsWith(("**WARNING** The parameter [CUBE] holds both kinds of quote, "
                                  "which the parameter history [" + folder.history() +
                                  "] cannot record; this run is not added to it\n")
                                     .toUtf8()))
      << run.err.toStdString();
  const Pvl history(folder.history());
  ASSERT_EQ(history.groups(), 1);
  EXPECT_EQ(history.group(0)["CUBE"][0], "plain.cub");
}

TEST(ExampleRun, AResolutionTooCoarseForTheImageIsRefusedNamingIt) {
  // The map then held no valid pixel, or a single one, and the PNG export
  // ended with a programmer error and left the map behind.
  ExampleFolder folder("coarse");
  const struct {
    const char *resolution;
    QString holds;
  } cases[] = {{"120000", "[2] x [2] pixels would hold one value only, ["},
               {"250000", "[2] x [1] pixels would hold no valid pixel"},
               {"1e9", "[1] x [1] pixels would hold no valid pixel"}};
  for (const auto &c : cases) {
    const ExampleResult run = folder.run({QString("RESOLUTION=") + c.resolution});
    EXPECT_EQ(run.status, 2) << run.out.toStdString() << run.err.toStdString();
    const QString message = QString("**USER ERROR** RESOLUTION [") + c.resolution +
                            "] is too coarse for the image: its map of " + c.holds;
    EXPECT_TRUE(run.err.startsWith(message.toUtf8())) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path("framer_map.cub"))) << c.resolution;
    EXPECT_FALSE(QFileInfo::exists(folder.path("framer_map.png"))) << c.resolution;
  }
}


TEST(ExampleRun, ARefusedResolutionLeavesAnEarlierRunsFilesAsTheyWere) {
  // The refusal removed the good map of the earlier run and left its PNG,
  // world file and PDS product without it, beside the refused run's camera
  // cube; and it wrote its raw image again, the same bytes in a new file.
  // No file is touched: the image and the kernels, which hold the program's
  // own bytes already, are left as they are.
  ExampleFolder folder("run");
  const ExampleResult first = folder.run({"RESOLUTION=1000"});
  ASSERT_EQ(first.status, 0) << first.out.toStdString() << first.err.toStdString();
  QMap<QString, QByteArray> earlier = Testing::filesBelow(folder.path("."));
  earlier.remove("print.prt");
  const QStringList untouched = earlier.keys();
  QList<ino_t> inodes;
  for (const QString &name : untouched) inodes << inodeOf(folder.path(name));

  const ExampleResult refused = folder.run({"RESOLUTION=200000"});
  EXPECT_EQ(refused.status, 2) << refused.out.toStdString() << refused.err.toStdString();
  EXPECT_TRUE(refused.err.startsWith("**USER ERROR** RESOLUTION [200000] is too coarse"))
      << refused.err.toStdString();
  QMap<QString, QByteArray> after = Testing::filesBelow(folder.path("."));
  after.remove("print.prt");
  EXPECT_EQ(Testing::changedFiles(earlier, after), QStringList());
  for (int i = 0; i < untouched.size(); i++) {
    EXPECT_EQ(inodeOf(folder.path(untouched[i])), inodes[i]) << untouched[i].toStdString();
  }
}
