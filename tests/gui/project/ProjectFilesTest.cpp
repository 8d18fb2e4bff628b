#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QUuid>

#include "Control.h"
#include "ControlList.h"
#include "ControlDisplayProperties.h"
#include "Directory.h"
#include "ExpandedPath.h"
#include "DisplayValues.h"
#include "FailureText.h"
#include "FileSizeLimit.h"
#include "FilesBelow.h"
#include "KilledPartWay.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageListActionWorkOrder.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "SmallFileSystem.h"
#include "WorkOrder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The warnings with the source file and line that the tests' error preference adds cut off.
  QStringList withoutFileInfo(QStringList warnings) {
    warnings.replaceInStrings(QRegularExpression(" in \\S+ at \\d+\\.$"), ".");
    return warnings;
  }

  QString valuesOf(const Image *image) {
    return image->displayProperties()->toPvl().findKeyword("Values")[0];
  }

  void writeFolder(const QString &folder, const QMap<QString, QByteArray> &files) {
    QDir().mkpath(folder);
    for (auto file = files.begin(); file != files.end(); ++file) {
      QFile out(folder + "/" + file.key());
      out.open(QFile::WriteOnly);
      out.write(file.value());
    }
  }

  const QByteArray Declaration = "<?xml version=\"1.0\"?>\n";

  //! The four project files of a project named so, with one network list "c" and one image
  //! list "i", no history, warnings or views.
  void writeProjectOfOneListEach(const QString &folder, const QString &name) {
    writeFolder(folder, {{"project.xml", Declaration + "<project name=\"" + name.toUtf8() +
                                             "\"><controlNets><controlList name=\"c\" path=\"c\"/>"
                                             "</controlNets><imageLists>"
                                             "<imageList name=\"i\" path=\"i\"/>"
                                             "</imageLists></project>\n"},
                         {"history.xml", Declaration + "<history/>\n"},
                         {"warnings.xml", Declaration + "<warnings/>\n"},
                         {"directory.xml", Declaration + "<directory/>\n"}});
  }
}

TEST(ProjectFilesTest, ASavedProjectOpensWithItsListsHistoryAndWarnings) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/copy";
  QStringList ids;
  QStringList values;
  QString networkId;
  {
    Directory directory;
    Project *project = directory.project();
    testing::internal::CaptureStderr();
    fill(project);
    project->warn("old warning");
    project->addToProject(new RenameProjectWorkOrder("Renamed", project));
    ImageListActionWorkOrder *toggle =
        new ImageListActionWorkOrder(ImageListActionWorkOrder::ToggleShowOutline, project);
    toggle->setData(project->images().first());
    project->addToProject(toggle);
    ASSERT_TRUE(settleHistory(project));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("Renamed", project->name());
    for (Image *image : *project->images().first()) {
      ids << image->id();
      values << valuesOf(image);
    }
    networkId = project->controls().first()->first()->id();
    project->save(FileName(saved), true);
    EXPECT_EQ("**I/O ERROR** Projects may not be saved to an existing path [" + saved +
                  "]; please select a new path or delete the current folder.",
              failureOf([&] { project->save(FileName(saved), true); }));
  }
  EXPECT_EQ((QStringList{"cnets", "directory.xml", "history.xml", "images", "project.xml",
                         "warnings.xml"}),
            QDir(saved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name));

  Directory directory;
  Project *project = directory.project();
  testing::internal::CaptureStderr();
  project->open(saved);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(project->isTemporaryProject());
  EXPECT_EQ(saved, project->projectRoot());
  EXPECT_EQ("Renamed", project->name());
  ASSERT_EQ(1, project->images().count());
  EXPECT_EQ("import1", project->images().first()->name());
  ASSERT_EQ(2, project->images().first()->count());
  for (int i = 0; i < 2; i++) {
    const Image *image = (*project->images().first())[i];
    EXPECT_EQ(ids[i], image->id());
    EXPECT_EQ(saved + "/images/import1", QFileInfo(image->fileName()).path());
    EXPECT_EQ(decodeDisplayValues(values[i]), decodeDisplayValues(valuesOf(image)));
    EXPECT_EQ(image, project->image(ids[i]));
  }
  ASSERT_EQ(1, project->controls().count());
  EXPECT_EQ(networkId, project->controls().first()->first()->id());
  EXPECT_EQ(2, project->controls().first()->first()->controlNet()->GetNumPoints());

  const QList<WorkOrder *> history = project->workOrderHistory();
  ASSERT_EQ(2, history.count());
  EXPECT_STREQ("Tavi::RenameProjectWorkOrder", history[0]->metaObject()->className());
  EXPECT_EQ(WorkOrder::StatusRedone, history[0]->status());
  EXPECT_STREQ("Tavi::ImageListActionWorkOrder", history[1]->metaObject()->className());
  EXPECT_EQ("Hide Outline on 2 images", history[1]->bestText());
  EXPECT_EQ((QStringList{"old warning"}), project->warnings());
  EXPECT_EQ(0, project->undoStack()->count()) << "nothing read from a file can be undone";

  // Saved again in place, the warnings of both sessions are kept, the old ones first.
  project->warn("new warning");
  project->save();
  const QByteArray warnings = contentsOf(saved + "/warnings.xml");
  EXPECT_LT(warnings.indexOf("old warning"), warnings.indexOf("new warning"));
}

// A warning is saved without the characters XML cannot hold (the writer
// failed on them, and with it the save), and not at all when nothing is
// left, as of an empty line: reading drops an empty warning, so that the
// project read back and saved again wrote another warnings file.
TEST(ProjectFilesTest, WarningsWithoutTextAreNotSaved) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/copy";
  {
    Directory directory;
    Project *project = directory.project();
    testing::internal::CaptureStderr();
    project->warn("first\n\nthird");
    project->warn(QString(QChar(1)) + QChar(0xFFFE) + QChar(0xD800));
    project->warn(QString("a") + QChar(2) + QChar(0xD83D) + QChar(0xDE00));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(5, project->warnings().count());
    project->save(FileName(saved), true);
  }
  const QByteArray first = contentsOf(saved + "/warnings.xml");
  EXPECT_FALSE(first.contains("text=\"\"")) << first.toStdString();

  Directory directory;
  Project *project = directory.project();
  testing::internal::CaptureStderr();
  project->open(saved);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ((QStringList{"first", "third", QString("a") + QChar(0xD83D) + QChar(0xDE00)}),
            project->warnings());
  project->save();
  EXPECT_EQ(first, contentsOf(saved + "/warnings.xml"));
}

TEST(ProjectFilesTest, HandWrittenFoldersReadAsFarAsTheyGo) {
  PrivateTemp temp;
  TemporaryFolder target;
  struct Case {
    const char *name;
    QMap<QString, QByteArray> files;
    const char *failure;
    QStringList warnings;
    const char *projectName;
  };
  const QByteArray project = Declaration + "<project name=\"Minimal\"/>\n";
  const QByteArray history = Declaration + "<history/>\n";
  const QByteArray warnings = Declaration + "<warnings><warning text=\"\"/><warning text=\"kept\"/></warnings>\n";
  const QByteArray directory = Declaration + "<directory/>\n";
  const std::vector<Case> cases{
      {"minimal", {{"project.xml", project}, {"history.xml", history}, {"warnings.xml", warnings},
                   {"directory.xml", directory}}, "no failure", {"kept"}, "Minimal"},
      {"no history", {{"project.xml", project}, {"warnings.xml", warnings}}, "history.xml",
       {}, "Minimal"},
      {"malformed warnings", {{"project.xml", project}, {"history.xml", history},
                              {"warnings.xml", "<warnings><warning text=\"a\"/>"},
                              {"directory.xml", directory}},
       "no failure",
       {"a", "Failed to read warnings from project [%1]",
        "**I/O ERROR** The XML document [%1/warnings.xml] could not be parsed at line 1, column 30: "
        "unexpected end of file."},
       "Minimal"},
      {"unknown type", {{"project.xml", project},
                        {"history.xml", Declaration + "<history><workOrder type=\"Tavi::NoSuchWorkOrder\"/></history>"},
                        {"warnings.xml", warnings}, {"directory.xml", directory}},
       "Could not create work order of type [Tavi::NoSuchWorkOrder] through WorkOrderFactory", {},
       "Minimal"},
      {"no project file", {}, "project.xml", {}, "Project"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = target.path() + "/" + c.name;
    writeFolder(folder, c.files);
    Directory window;
    testing::internal::CaptureStderr();
    const QString failure = failureOf([&] { window.project()->open(folder); });
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failure.contains(c.failure)) << failure.toStdString();
    QStringList expected;
    for (const QString &warning : c.warnings) {
      expected << (warning.contains("%1") ? QString(warning).arg(folder) : warning);
    }
    EXPECT_EQ(expected, withoutFileInfo(window.project()->warnings()));
    EXPECT_EQ(c.projectName, window.project()->name());
    // An opened project leaves its temporary folder; this process makes the next one there.
    QDir(QDir::tempPath()).entryList();
    for (const QString &entry : QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry.endsWith("_" + QString::number(QCoreApplication::applicationPid()))) {
        QDir(QDir::tempPath() + "/" + entry).removeRecursively();
      }
    }
  }
}

TEST(ProjectFilesTest, TheProjectFileListsOnlyListsThatExist) {
  PrivateTemp temp;
  TemporaryFolder target;
  Directory directory;
  directory.project()->save(FileName(target.path() + "/empty"), true);
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"Project\"/>\n",
            contentsOf(target.path() + "/empty/project.xml"));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<directory/>\n",
            contentsOf(target.path() + "/empty/directory.xml"));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history/>\n",
            contentsOf(target.path() + "/empty/history.xml"));
}

// A save that meets a full or read-only file system reports the error and
// leaves every file of the folder as it was (no file cut short, none left
// half written beside it); once the file system takes writes again the same
// project saves.
TEST(ProjectFilesTest, ASaveThatCannotWriteLeavesThePreviousFilesAsTheyWere) {
  struct Trial {
    const char *name;
    std::function<void(const SmallFileSystem &)> block;
    std::function<void(const SmallFileSystem &)> release;
    const char *failure;
  };
  const std::vector<Trial> trials{
      {"full", [](const SmallFileSystem &disk) { disk.fill("filler", 0); },
       [](const SmallFileSystem &disk) { QFile::remove(disk.filePath("filler")); },
       "could not be written: No space left on device"},
      {"read-only", [](const SmallFileSystem &disk) { ASSERT_TRUE(disk.setReadOnly(true)); },
       [](const SmallFileSystem &disk) { ASSERT_TRUE(disk.setReadOnly(false)); },
       "could not be opened for writing"},
  };
  for (const Trial &trial : trials) {
    SCOPED_TRACE(trial.name);
    PrivateTemp temp;
    SmallFileSystem disk(1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const QString root = disk.filePath("saved");
    testing::internal::CaptureStderr();
    saveFilledProject(root);
    Directory directory;
    Project *project = directory.project();
    project->open(root);
    testing::internal::GetCapturedStderr();
    project->warn("written by the second save only");
    const QMap<QString, QByteArray> before = filesBelow(root);
    ASSERT_TRUE(before.contains("images/import1/images.xml"));

    trial.block(disk);
    const QString failure = failureOf([&] { project->save(); });
    trial.release(disk);
    EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to save")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(trial.failure)) << failure.toStdString();
    EXPECT_EQ(before, filesBelow(root));

    project->save();
    EXPECT_TRUE(contentsOf(root + "/warnings.xml").contains("written by the second save only"));
    EXPECT_EQ(before.keys(), filesBelow(root).keys());
    removeOwnTemporaryFolders();
  }
}

// A "+" in a project folder's path starts the attributes of every file name made from it, folders
// included: a save to "other+copy" wrote over the project in "other", and an open of it read
// that project. A "$" starts a variable: a save to "$HOME/other" wrote over the project in the
// home folder's "other". Both are refused, and the other project is left as it was.
TEST(ProjectFilesTest, AFolderWhosePathHoldsAPlusIsNeitherSavedToNorOpened) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString other = target.path() + "/other";
  const std::vector<ExpandedPath> trials{
      {other + "+copy", other},
      expandedPath(target.path(), "$HOME/other"),
  };
  for (const ExpandedPath &trial : trials) {
    SCOPED_TRACE(trial.chosen.toStdString());
    testing::internal::CaptureStderr();
    {
      Directory first;
      first.project()->setName("Other");
      first.project()->save(FileName(trial.taken), true);
    }
    const QMap<QString, QByteArray> before = filesBelow(trial.taken);

    Directory directory;
    Project *project = directory.project();
    fill(project);
    const QString refusal = "**I/O ERROR** " + refusalOf(trial.chosen, trial.taken) + ".";
    for (bool checkFirst : {false, true}) {
      EXPECT_EQ(refusal, failureOf([&] { project->save(FileName(trial.chosen), checkFirst); }));
    }
    EXPECT_EQ(refusal, failureOf([&] { project->open(trial.chosen); }));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(project->isTemporaryProject());
    EXPECT_EQ("Project", project->name());
    EXPECT_FALSE(QFileInfo::exists(trial.chosen));
    EXPECT_EQ(before, filesBelow(trial.taken));
  }
}

// A project file that ends inside its network lists hands none of their networks to the project
// and keeps none of them either (the address sanitizer suite sees any it would keep).
// An open that found no project file left the project real in its temporary
// folder: the next save wrote there without asking, and the program's next
// start removed that folder with the project in it.
TEST(ProjectFilesTest, AFolderWithoutAProjectFileLeavesTheProjectAsItWas) {
  PrivateTemp temp;
  TemporaryFolder notAProject;
  Directory directory;
  Project *project = directory.project();
  const QString root = project->projectRoot();
  EXPECT_EQ("**I/O ERROR** Unable to open [" + notAProject.path() + "/project.xml] with read access.",
            failureOf([&] { project->open(notAProject.path()); }));
  EXPECT_TRUE(project->isTemporaryProject());
  EXPECT_EQ(root, project->projectRoot());
}

TEST(ProjectFilesTest, AProjectFileCutInsideItsNetworkListsHandsOnNoNetwork) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString folder = target.path() + "/cut";
  writeNetwork(folder + "/cnets/c/a.net");
  writeFolder(folder, {{"project.xml", Declaration + "<project name=\"Cut\"><controlNets>"
                                                     "<controlList name=\"c\" path=\"c\"/>"},
                       {"cnets/c/controlNetworks.xml",
                        Declaration + "<controls><controlNet fileName=\"a.net\"/></controls>\n"}});
  Directory window;
  testing::internal::CaptureStderr();
  const QString failure = failureOf([&] { window.project()->open(folder); });
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(failure.contains("history.xml")) << failure.toStdString();
  EXPECT_TRUE(window.project()->controls().isEmpty());
  EXPECT_EQ((QStringList{QString("Failed to open project [%1]").arg(folder),
                         "**I/O ERROR** The XML document [" + folder + "/project.xml] could not be "
                         "parsed at line 2, column 66: unexpected end of file."}),
            withoutFileInfo(window.project()->warnings()));
  removeOwnTemporaryFolders();
}

// A list's own file names no further file: a damaged images.xml or
// controlNetworks.xml holding its list's element (no path of its own, so
// the same folder) once read itself again until the stack ran out.
TEST(ProjectFilesTest, AListFileHoldingItsOwnListElementIsReadOnce) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString folder = target.path() + "/looped";
  writeNetwork(folder + "/cnets/c/a.net");
  writeImageCube(folder + "/images/i/a.cub", true, true);
  writeProjectOfOneListEach(folder, "Looped");
  writeFolder(folder + "/cnets/c",
              {{"controlNetworks.xml", Declaration + "<controls><controlList name=\"c\"/>"
                                                     "<controlNet fileName=\"a.net\"/></controls>\n"}});
  writeFolder(folder + "/images/i",
              {{"images.xml", Declaration + "<images><imageList name=\"i\"/>"
                                            "<image id=\"{00000000-0000-0000-0000-000000000001}\" "
                                            "fileName=\"a.cub\"/></images>\n"}});
  Directory window;
  testing::internal::CaptureStderr();
  const QString failure = failureOf([&] { window.project()->open(folder); });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ("no failure", failure);
  ASSERT_EQ(1, window.project()->controls().count());
  EXPECT_EQ(1, window.project()->controls().first()->count());
  ASSERT_EQ(1, window.project()->images().count());
  EXPECT_EQ(1, window.project()->images().first()->count());
  removeOwnTemporaryFolders();
}

// A first save that fails, as on a full disk, leaves nothing where the
// project was to go: the folders it had made (images/import1 among them)
// stayed, so the retry under the same name was refused as a save to an
// existing path.
TEST(ProjectFilesTest, AFailedSaveToANewFolderLeavesNothingThere) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  const QString nested = target.path() + "/new/copy";
  Directory directory;
  Project *project = directory.project();
  testing::internal::CaptureStderr();
  fill(project);
  ModalAnswerer where("first-save");
  auto choose = [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(saved); };
  where.answer("Save", choose).answer("Save", choose);
  QString failure;
  {
    FileSizeLimit full(100);
    failure = failureOf([&] { project->save(); });
    const QString nestedFailure = failureOf([&] { project->save(FileName(nested), true); });
    EXPECT_TRUE(nestedFailure.startsWith("**I/O ERROR**")) << nestedFailure.toStdString();
  }
  EXPECT_TRUE(failure.startsWith("**I/O ERROR**")) << failure.toStdString();
  EXPECT_EQ(QStringList(), QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      << "neither the folder nor the parents it made";
  EXPECT_TRUE(project->isTemporaryProject());
  EXPECT_TRUE(QFile::exists(project->imageDataRoot() + "/import1/a.ecub")) << "the project is whole";

  project->save();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(2u, where.seen().size());
  EXPECT_FALSE(project->isTemporaryProject());
  EXPECT_EQ(saved, project->projectRoot());
  EXPECT_TRUE(QFile::exists(saved + "/images/import1/images.xml"));
}

// A save writes the project's files in place, and a link among them led it
// out of the project's folder: warnings.xml, project.xml or a list's file
// linked to a file elsewhere, or a list folder linked to a folder elsewhere,
// had what was there replaced by the project's XML (the open had only warned).
// The open refuses such a link, naming it, and a save never writes through one.
TEST(ProjectFilesTest, ALinkAmongTheProjectsFilesIsRefusedAndNeverWrittenThrough) {
  PrivateTemp temp;
  TemporaryFolder target;
  testing::internal::CaptureStderr();
  for (const char *entry : {"warnings.xml", "project.xml", "directory.xml", "images",
                            "images/import1", "images/import1/images.xml", "cnets/controlNetworks1",
                            "cnets/controlNetworks1/controlNetworks.xml",
                            "cnets/controlNetworks1/a.net"}) {
    SCOPED_TRACE(entry);
    const QString root = target.filePath(QString(entry).replace('/', '_'));
    saveFilledProject(root, {"a warning"});
    const QString outside = root + "-outside";
    const QString linked = root + "/" + entry;
    ASSERT_TRUE(QFile::rename(linked, outside));
    ASSERT_TRUE(QFile::link(outside, linked));
    const QMap<QString, QByteArray> before =
        QFileInfo(outside).isDir() ? filesBelow(outside) : QMap<QString, QByteArray>{{"", contentsOf(outside)}};

    Directory directory;
    Project *project = directory.project();
    const QString failure = failureOf([&] { project->open(root); });
    EXPECT_TRUE(failure.contains("**I/O ERROR** [" + linked + "] is a link, which a project's "
                                 "files and folders may not be: a save would write where it "
                                 "leads, outside the project's folder"))
        << failure.toStdString();
    // An open that read part of the folder leaves a real project, which a user may change and save.
    if (!project->isTemporaryProject()) {
      project->setName("Changed");
      project->warn("written by a save");
      for (ImageList *list : project->images()) {
        for (Image *image : *list) image->displayProperties()->setShowOutline(false);
      }
      for (ControlList *list : project->controls()) {
        for (Control *control : *list) control->displayProperties()->setShowLabel(true);
      }
      failureOf([&] { project->save(); });
    }
    const QMap<QString, QByteArray> after =
        QFileInfo(outside).isDir() ? filesBelow(outside) : QMap<QString, QByteArray>{{"", contentsOf(outside)}};
    EXPECT_EQ(before, after) << "nothing written where the link leads";
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}

namespace {
  /**
   * Opens and closes the FIFO's writing end whenever a reader waits on it,
   * so that a reader that opened it (instead of refusing it) gets to its end
   * at once and the test goes on to fail, rather than waiting for ever.
   */
  class FifoReleaser {
    public:
      explicit FifoReleaser(const QString &fifo)
          : m_path(QFile::encodeName(fifo)), m_thread([this] {
              while (!m_done) {
                const int descriptor = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (descriptor >= 0) ::close(descriptor);
                std::this_thread::yield();
              }
            }) {}
      ~FifoReleaser() {
        m_done = true;
        m_thread.join();
      }

    private:
      QByteArray m_path;
      std::atomic<bool> m_done{false};
      std::thread m_thread;
  };
}

// A project's XML file that is a FIFO held its open for ever: the readers
// refuse what is no regular file before anything is read, with the open error
// and, beneath it, why (the refusal had not said).
TEST(ProjectFilesTest, AnXmlFileThatIsNoRegularFileIsRefusedBeforeItIsRead) {
  PrivateTemp temp;
  TemporaryFolder target;
  testing::internal::CaptureStderr();
  for (const char *file : {"project.xml", "history.xml", "warnings.xml", "directory.xml",
                           "images/import1/images.xml", "cnets/controlNetworks1/controlNetworks.xml"}) {
    SCOPED_TRACE(file);
    const QString root = target.filePath(QString(file).replace('/', '_'));
    saveFilledProject(root, {"a warning"});
    const QString fifo = root + "/" + file;
    ASSERT_TRUE(QFile::remove(fifo));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    Directory directory;
    QString failure;
    {
      FifoReleaser releaser(fifo);
      failure = failureOf([&] { directory.project()->open(root); });
    }
    EXPECT_TRUE(failure.endsWith("**I/O ERROR** Unable to open [" + fifo + "] with read access.\n"
                                 "**I/O ERROR** The file [" + fifo + "] is not a regular file (a "
                                 "FIFO, a device or a folder) and cannot be read as one."))
        << failure.toStdString();
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}

namespace {
  //! The files below a folder whose names are those of a replacement's new file.
  QStringList replacementFilesBelow(const QString &folder) {
    QStringList found;
    for (const QString &path : filesBelow(folder).keys()) {
      if (QFileInfo(path).fileName().contains(".new-")) found << path;
    }
    return found;
  }
}

// A save killed part-way leaves the new files of its replacements beside the
// project's files, and nothing removed them: the next open of the project
// removes those of its own folders. The images cost nothing to read (their
// footprints are in the list file, their cubes are never opened).
TEST(ProjectFilesTest, TheNextOpenRemovesWhatASaveKilledPartWayLeft) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString root = target.filePath("large");
  QByteArray images = Declaration + "<images>\n";
  for (int i = 0; i < 1000; i++) {
    images += QString("<image id=\"%1\" fileName=\"i%2.ecub\"><footprint>%3</footprint></image>\n")
                  .arg(QUuid::createUuid().toString())
                  .arg(i)
                  .arg(SquareFootprint)
                  .toUtf8();
  }
  writeProjectOfOneListEach(root, "Large");
  writeNetwork(root + "/cnets/c/a.net");
  writeFolder(root + "/cnets/c", {{"controlNetworks.xml",
                                   Declaration + "<controls><controlNet fileName=\"a.net\"/></controls>\n"}});
  writeFolder(root + "/images/i", {{"images.xml", images + "</images>\n"}});
  // Pictures beside the lists that are not the project's own replacements stay.
  writeFolder(root + "/images/i", {{"photo.new-york.cub", "kept"}});

  // The child makes pool threads of its own: none of this process's may be left to it.
  QThreadPool::globalInstance()->waitForDone();
  const int ended = killedPartWay(64 * 1024, [&] {
    Directory directory;
    directory.project()->open(root);
    directory.project()->warn("changed");
    directory.project()->save();
  });
  ASSERT_EQ(SIGXFSZ, ended);
  const QStringList left = replacementFilesBelow(root);
  ASSERT_GT(left.count(), 1) << "the kill left new files beside the project's";

  {
    Directory directory;
    testing::internal::CaptureStderr();
    directory.project()->open(root);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(1, directory.project()->images().count());
    EXPECT_EQ(1000, directory.project()->images().first()->count());
    EXPECT_EQ(QStringList{"images/i/photo.new-york.cub"}, replacementFilesBelow(root));
    // So does a save in place, of what another process left meanwhile.
    writeFolder(root, {{"warnings.xml.new-AbC123", "left"}});
    directory.project()->save();
    EXPECT_EQ(QStringList{"images/i/photo.new-york.cub"}, replacementFilesBelow(root));
  }
  removeOwnTemporaryFolders();
  QThreadPool::globalInstance()->waitForDone();
}

namespace {
  //! A project of one network list "c" and one image list "i" of one image each, whole.
  void writeProjectOfOneMemberEach(const QString &folder, const QString &name) {
    writeProjectOfOneListEach(folder, name);
    writeNetwork(folder + "/cnets/c/a.net");
    writeImageCube(folder + "/images/i/a.cub", true, true);
    writeFolder(folder + "/cnets/c", {{"controlNetworks.xml",
                                       Declaration + "<controls><controlNet fileName=\"a.net\"/></controls>\n"}});
    writeFolder(folder + "/images/i",
                {{"images.xml", Declaration + "<images><image id=\"{00000000-0000-0000-0000-000000000001}\" "
                                              "fileName=\"a.cub\"/></images>\n"}});
  }

  //! Puts the file beside the folder and a link to it in its place.
  void linkAway(const QString &file) {
    ASSERT_TRUE(QFile::rename(file, file + "-outside"));
    ASSERT_TRUE(QFile::link(file + "-outside", file));
  }

  void bringBack(const QString &file) {
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + "-outside", file));
  }
}

// A list whose own file did not read ended the open with its error: the
// images were never handed over (and with a network list, neither were the
// image lists after it), and the next save in place wrote project.xml
// without the lists, so that the folder no longer named them. The open now
// leaves out the list alone, reads on, and names it; a save in place keeps
// its entry as it was read and its folder untouched; a copy is refused.
TEST(ProjectFilesTest, AListThatDoesNotReadKeepsItsEntryThroughASaveInPlace) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QByteArray images = Declaration + "<images><image id=\"{00000000-0000-0000-0000-000000000001}\" "
                                          "fileName=\"a.cub\"/></images>\n";
  const struct {
    const char *name;
    const char *file;
    std::function<void(const QString &)> damage;
    std::function<void(const QString &)> mend;
    const char *unread;
    const char *reason;
  } cases[] = {
      {"images.xml cut short", "images/i/images.xml",
       [&](const QString &file) { writeFolder(QFileInfo(file).path(), {{"images.xml", images.left(60)}}); },
       [&](const QString &file) { writeFolder(QFileInfo(file).path(), {{"images.xml", images}}); },
       "i", "Failed to open image list XML [%1]"},
      {"images.xml a link", "images/i/images.xml", linkAway, bringBack, "i", "[%1] is a link"},
      {"controlNetworks.xml a link", "cnets/c/controlNetworks.xml", linkAway, bringBack, "c",
       "[%1] is a link"},
  };
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = target.filePath(QString(c.name).replace(' ', '_'));
    writeProjectOfOneMemberEach(root, "Kept");
    const QString damaged = root + "/" + c.file;
    c.damage(damaged);
    const QString listFolder = QFileInfo(damaged).path();
    const QMap<QString, QByteArray> before = filesBelow(listFolder);
    {
      Directory directory;
      Project *project = directory.project();
      const QString failure = failureOf([&] { project->open(root); });
      EXPECT_TRUE(failure.startsWith("**I/O ERROR** The project [" + root +
                                     "] opened without the lists [" + c.unread +
                                     "], which could not be read; a save in place keeps their "
                                     "entries in project.xml and leaves their folders as they are"))
          << failure.toStdString();
      EXPECT_TRUE(failure.contains(QString(c.reason).arg(damaged))) << failure.toStdString();
      // The window goes on with the other list and the rest of the folder.
      EXPECT_EQ("Kept", project->name());
      EXPECT_EQ(c.unread == QString("i") ? 0 : 1, project->images().count());
      EXPECT_EQ(c.unread == QString("c") ? 0 : 1, project->controls().count());

      project->setName("Renamed");
      project->save();
      const QByteArray written = contentsOf(root + "/project.xml");
      EXPECT_TRUE(written.contains("<controlList name=\"c\" path=\"c\"/>")) << written.toStdString();
      EXPECT_TRUE(written.contains("<imageList name=\"i\" path=\"i\"/>")) << written.toStdString();
      EXPECT_TRUE(written.contains("<project name=\"Renamed\">")) << written.toStdString();
      EXPECT_EQ(before, filesBelow(listFolder)) << "the list's folder is left as it was";

      // A copy could not hold what the open could not read.
      const QString copy = target.filePath(QString(c.name).replace(' ', '_') + "-copy");
      EXPECT_EQ("**I/O ERROR** Unable to save project at [" + copy + "] because the lists [" +
                    c.unread + "] could not be read when the project was opened, and a copy "
                               "would be without them; the project's own folder keeps them as "
                               "they are.",
                failureOf([&] { project->save(FileName(copy), true); }));
      EXPECT_FALSE(QFileInfo::exists(copy));
    }
    removeOwnTemporaryFolders();

    // Mended, the list opens again with the rest as saved.
    c.mend(damaged);
    Directory directory;
    EXPECT_EQ("no failure", failureOf([&] { directory.project()->open(root); }));
    EXPECT_EQ("Renamed", directory.project()->name());
    EXPECT_EQ(1, directory.project()->images().count());
    EXPECT_EQ(1, directory.project()->controls().count());
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}

// A project file that did not read to its end left out what followed the
// damage (a project.xml cut short every image list, since they are handed
// over as the project element ends; a history.xml that stopped the open the
// files after it), and the next save in place wrote each file anew without
// it: the lists were gone from the project. The save in place is refused,
// naming the files, and leaves every file as it was; a save as writes what
// was read to a new folder.
TEST(ProjectFilesTest, ASaveInPlaceIsRefusedWhenAProjectFileDidNotReadToItsEnd) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QByteArray lists = Declaration + "<project name=\"Damaged\"><controlNets>"
                                         "<controlList name=\"c\" path=\"c\"/></controlNets>"
                                         "<imageLists><imageList name=\"i\" path=\"i\"/></imageLists>";
  const struct {
    const char *name;
    const char *file;
    QByteArray contents;
    QStringList unread;
  } cases[] = {
      {"project cut after its lists", "project.xml", lists, {"project.xml"}},
      {"project damaged after its lists", "project.xml", lists + "<x></project>\n", {"project.xml"}},
      {"history naming an unknown order", "history.xml",
       Declaration + "<history><workOrder type=\"Tavi::NoSuchWorkOrder\"/></history>\n",
       {"history.xml", "warnings.xml", "directory.xml"}},
      {"no history", "history.xml", QByteArray(), {"warnings.xml", "directory.xml"}},
      {"warnings cut short", "warnings.xml", Declaration + "<warnings><warning text=\"a\"/>",
       {"warnings.xml"}},
      {"directory cut short", "directory.xml", Declaration + "<directory><fileListWidgets>",
       {"directory.xml"}},
  };
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = target.filePath(QString(c.name).replace(' ', '_'));
    writeProjectOfOneMemberEach(root, "Damaged");
    if (c.contents.isEmpty()) {
      QFile::remove(root + "/" + c.file);
    }
    else {
      writeFolder(root, {{c.file, c.contents}});
    }
    const QMap<QString, QByteArray> before = filesBelow(root);
    Directory directory;
    Project *project = directory.project();
    failureOf([&] { project->open(root); });
    project->setName("Renamed");

    QStringList unread;
    for (const QString &file : c.unread) {
      unread << root + "/" + file;
    }
    EXPECT_EQ("**I/O ERROR** Unable to save project at [" + root + "] because the files [" +
                  unread.join(", ") +
                  "] could not be read to their end when the project was opened, and a save in "
                  "place would write them without what they hold past that point; every file is "
                  "left as it is: mend them and open the project again, or write what was read "
                  "to a new folder with Save Project As.",
              failureOf([&] { project->save(); }));
    EXPECT_EQ(before, filesBelow(root)) << "every file is left as it was";

    const QString copy = root + "-copy";
    EXPECT_EQ("no failure", failureOf([&] { project->save(FileName(copy), true); }));
    EXPECT_TRUE(contentsOf(copy + "/project.xml").contains("<project name=\"Renamed\">"));
    EXPECT_EQ(before, filesBelow(root));
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}

// The cleanup of a killed save's new files removed every file of the
// project's folders whose name ended in ".new-" and six characters, a
// user's notes among them. Only the project's own names are taken now.
TEST(ProjectFilesTest, TheCleanupRemovesOnlyTheNewFilesOfTheProjectsOwnNames) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString root = target.filePath("cleaned");
  writeProjectOfOneMemberEach(root, "Cleaned");
  const struct {
    const char *file;
    bool removed;
  } cases[] = {
      {"project.xml.new-Ab12Cd", true},
      {"history.xml.new-abcdef", true},
      {"warnings.xml.new-ABCDEF", true},
      {"directory.xml.new-123456", true},
      {"notes.new-report", false},
      {"summary.txt.new-draft1", false},
      {"plan.new-abcdef.backup", false},
      {"images.xml.new-abcdef", false},
      {"project.xml.new-abcde", false},
      {"images/i/images.xml.new-x1y2z3", true},
      {"images/i/a.cub.new-abcdef", false},
      {"images/i/notes.new-report", false},
      {"cnets/c/controlNetworks.xml.new-abcdef", true},
      {"cnets/c/a.net.new-abcdef", true},
      {"cnets/c/a.net.new-abcdef.Xy12Zw", true},
      {"cnets/c/b.net.new-abcdef", false},
  };
  for (const auto &c : cases) {
    writeFolder(root, {{c.file, "left"}});
  }
  Directory directory;
  testing::internal::CaptureStderr();
  directory.project()->open(root);
  testing::internal::GetCapturedStderr();
  for (const auto &c : cases) {
    EXPECT_EQ(!c.removed, QFile::exists(root + "/" + c.file)) << c.file;
  }
  removeOwnTemporaryFolders();
}

// A project file nested 50,000 elements deep ended the program (and a test
// of the library) with its stack, in the XML parser's descent; 20,000 read.
// Every reader of the project's files refuses a document nested deeper than
// 256 elements, naming it.
TEST(ProjectFilesTest, AFileNestedTooDeepIsRefusedNamingIt) {
  PrivateTemp temp;
  TemporaryFolder target;
  const struct {
    const char *name;
    const char *file;
    QByteArray opening;
    QByteArray inner;
    QByteArray closing;
  } cases[] = {
      {"project", "project.xml", "<project name=\"Deep\">", "imageLists", "</project>"},
      {"history", "history.xml", "<history>", "history", "</history>"},
      {"warnings", "warnings.xml", "<warnings>", "warning", "</warnings>"},
      {"directory", "directory.xml", "<directory>", "directory", "</directory>"},
      {"a view's state", "directory.xml", "<directory><imageFileList>", "column",
       "</imageFileList></directory>"},
      {"images", "images/i/images.xml", "<images>", "image", "</images>"},
      {"networks", "cnets/c/controlNetworks.xml", "<controls>", "controls", "</controls>"},
  };
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = target.filePath(QString(c.name).replace(' ', '_'));
    writeProjectOfOneMemberEach(root, "Deep");
    writeFolder(root, {{c.file, Declaration + c.opening + ("<" + c.inner + ">").repeated(50000) +
                                    ("</" + c.inner + ">").repeated(50000) + c.closing + "\n"}});
    Directory directory;
    const QString failure = failureOf([&] { directory.project()->open(root); });
    EXPECT_TRUE(failure.contains("**I/O ERROR** The XML document [" + root + "/" + c.file +
                                 "] is nested more than [256] elements deep"))
        << failure.toStdString();
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}

// An image read by name from "framer.cub" and saved to a new folder is
// copied there as the label "framer.cub.ecub", but images.xml named
// "framer.cub", as did the image of a temporary project saved there: only
// the cube's own search for a label under other names found it. The file
// named is the file written, in the copy and in the project moved there.
TEST(ProjectFilesTest, ImagesAddedByNameAreFoundInACopyOfTheProject) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString cube = writeImageCube(target.filePath("cubes/framer.cub"), true, true);
  const QString copy = target.filePath("copy");
  const QString moved = target.filePath("moved");
  auto expectFound = [](Project *project, const QString &root) {
    ASSERT_EQ(1, project->images().count());
    ASSERT_EQ(1, project->images().first()->count());
    const QString file = project->images().first()->first()->fileName();
    EXPECT_EQ(root + "/images/cubes/framer.cub.ecub", file);
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_EQ("no failure", failureOf([&] { EXPECT_EQ(8, Cube(FileName(file), "r").sampleCount()); }));
  };
  testing::internal::CaptureStderr();
  {
    Directory directory;
    Project *project = directory.project();
    project->addImages(QStringList{cube});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !project->images().isEmpty(); }, 10000));
    project->save(FileName(copy), true);
    ModalAnswerer where("moved");
    where.answer("Save", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(moved); });
    project->save();
    expectFound(project, moved);
  }
  for (const QString &root : {copy, moved}) {
    SCOPED_TRACE(root.toStdString());
    Directory directory;
    EXPECT_EQ("no failure", failureOf([&] { directory.project()->open(root); }));
    expectFound(directory.project(), root);
    removeOwnTemporaryFolders();
  }
  testing::internal::GetCapturedStderr();
}
