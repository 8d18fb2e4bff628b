#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QThread>
#include <QThreadPool>
#include <QFile>
#include <QPointer>
#include <QTest>

#include "Control.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "Cube.h"
#include "Directory.h"
#include "ExpandedPath.h"
#include "ExportControlNetWorkOrder.h"
#include "ExportImagesWorkOrder.h"
#include "FailureText.h"
#include "FilesBelow.h"
#include "Image.h"
#include "ImageList.h"
#include "ImportControlNetWorkOrder.h"
#include "ImportImagesWorkOrder.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "TabBar.h"
#include "WorkOrderTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A work order whose choices are given, as the history gives them, instead of asked.
  template <typename Order>
  class Scripted : public Order {
    public:
      Scripted(Project *project, const QStringList &data) : Order(project), m_data(data) {}
      // Before the order's own destructor resets the table its running phase was called through.
      ~Scripted() override { this->waitForAsyncPhase(); }
      bool execute() override {
        WorkOrder::execute();
        this->setInternalData(m_data);
        return true;
      }
      QStringList data() const { return this->internalData(); }
      int progressMaximum() const { return this->progressMax(); }

    private:
      QStringList m_data;
  };

  class ImportExportTest : public ::testing::Test {
    protected:
      Project *project() const { return m_directory.project(); }

      QStringList cubes(const QStringList &names) const {
        QStringList paths;
        for (const QString &name : names) {
          paths << writeImageCube(m_sources.filePath(name), true, true);
        }
        return paths;
      }

      template <typename Order>
      Scripted<Order> *run(const QStringList &data) {
        auto *order = new Scripted<Order>(project(), data);
        project()->addToProject(order);
        EXPECT_TRUE(settle(order));
        return order;
      }

      static bool settle(WorkOrder *order) {
        return QTest::qWaitFor([&] { return order->isInStableState(); }, 20000);
      }

      void undo(WorkOrder *order) {
        project()->undoStack()->undo();
        EXPECT_TRUE(settle(order));
      }

      QStringList filesIn(const QString &folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
      }

      TemporaryFolder m_sources;
      PrivateTemp m_temp;
      Directory m_directory;
  };
}

// A name may hold a comma, which also parts a recorded name from its id: "b,c.cub" was
// looked for as "b" and not imported.
TEST_F(ImportExportTest, ImportsRecordTheirImagesAndUndoRemovesExactlyThem) {
  const QStringList sources = cubes({"a.cub", "b,c.cub"});
  testing::internal::CaptureStderr();
  auto *order = run<ImportImagesWorkOrder>(QStringList{"nocopy"} + sources);
  const QString folder = project()->imageDataRoot() + "/import1";
  EXPECT_EQ((QStringList{"a.ecub", "b,c.ecub"}), filesIn(folder));
  Cube label(folder + "/a.ecub", "r");
  EXPECT_EQ(sources[0], label.externalCubeFileName().expanded()) << "the label refers to the source";
  label.close();
  ASSERT_EQ(1, project()->images().count());
  const ImageList &list = *project()->images().first();
  ASSERT_EQ(2, list.count());
  EXPECT_EQ((QStringList{"nocopy", sources[0] + "," + list[0]->id(), sources[1] + "," + list[1]->id()}),
            order->data());
  const QStringList ids{list[0]->id(), list[1]->id()};

  undo(order);
  EXPECT_TRUE(project()->images().isEmpty());
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_TRUE(QFile::exists(sources[0])) << "the sources stay";

  QDir().mkpath(folder);
  project()->undoStack()->redo();
  ASSERT_TRUE(settle(order));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(1, project()->images().count());
  EXPECT_EQ("import2", project()->images().first()->name()) << "import1 still exists";
  EXPECT_EQ(ids[1], (*project()->images().first())[1]->id()) << "the same ids again";
}

TEST_F(ImportExportTest, CopiedImportsReferToTheirCopiesByBareName) {
  const QStringList sources = cubes({"a.cub", "b.cub"});
  run<ImportImagesWorkOrder>(QStringList{"copy"} + sources);
  const QString folder = project()->imageDataRoot() + "/import1";
  EXPECT_EQ((QStringList{"a.cub", "a.ecub", "b.cub", "b.ecub"}), filesIn(folder));
  Cube label(folder + "/b.ecub", "r");
  EXPECT_EQ("b.cub", label.externalCubeFileName().original());
  EXPECT_EQ(8, label.lineCount());
}

TEST_F(ImportExportTest, FailedFilesBecomeOneWarningAndTheImportGoesOn) {
  const QStringList sources = cubes({"a.cub"});
  TemporaryFolder other;
  const QString twin = writeImageCube(other.filePath("a.cub"), false, true);
  const QString missing = m_sources.filePath("missing.cub");
  auto *order = run<ImportImagesWorkOrder>(QStringList{"nocopy", missing, sources[0], twin});
  ASSERT_EQ(1, project()->images().count());
  EXPECT_EQ(1, project()->images().first()->count());
  ASSERT_EQ(2, order->data().count());
  EXPECT_TRUE(order->data()[1].startsWith(sources[0] + ","));
  const QString warnings = project()->warnings().join("\n");
  EXPECT_TRUE(warnings.contains(missing)) << warnings.toStdString();
  EXPECT_TRUE(warnings.contains("The file [" + twin + "] has the name of a file imported before it"))
      << "a second file of the same name does not replace the first's label";

  QStringList unreadable{"nocopy"};
  for (int i = 0; i < 25; i++) {
    unreadable << m_sources.writeFile(QString("bad%1.cub").arg(i), "not a cube");
  }
  const int before = project()->warnings().count();
  // Few pool threads, so that the files after the twentieth failure start after it.
  const int poolSize = QThreadPool::globalInstance()->maxThreadCount();
  QThreadPool::globalInstance()->setMaxThreadCount(2);
  testing::internal::CaptureStderr();
  auto *failing = run<ImportImagesWorkOrder>(unreadable);
  testing::internal::GetCapturedStderr();
  QThreadPool::globalInstance()->setMaxThreadCount(poolSize);
  const QStringList added = project()->warnings().mid(before);
  // A file's error may run over several lines (the reason beneath it): count the files named.
  int filesWarnedOf = 0;
  for (int i = 0; i < 25; i++) {
    filesWarnedOf += added.filter(QString("bad%1.cub").arg(i)).isEmpty() ? 0 : 1;
  }
  EXPECT_GE(filesWarnedOf, 20);
  EXPECT_LT(filesWarnedOf, 25) << "later files were skipped";
  EXPECT_TRUE(added.join("\n").contains("**ERROR** Aborted import images due to a high number of errors"));
  EXPECT_EQ(QStringList{"nocopy"}, failing->data());

  // The failed import made no list; its undo leaves the earlier import's list alone.
  undo(failing);
  ASSERT_EQ(1, project()->images().count());
  EXPECT_TRUE(QFile::exists(project()->imageDataRoot() + "/import1/a.ecub"));
}

TEST_F(ImportExportTest, TheImportAsksItsQuestionsAndCancelStopsIt) {
  struct Case {
    int entries;
    QStringList answers;
    QStringList titles;
    bool runs;
  };
  const QString save = "Save Project Before Importing Images";
  const QString copy = "Copy Images into Project";
  const std::vector<Case> cases{{99, {"Cancel"}, {copy}, false},
                                {100, {"Cancel"}, {save}, false},
                                {100, {"No", "Cancel"}, {save, copy}, false},
                                {3, {"No"}, {copy}, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entries);
    QStringList names;
    for (int i = 0; i < c.entries; i++) names << m_sources.filePath(QString("n%1.cub").arg(i));
    const QString listFile = m_sources.writeFile("three.lis", names.join("\n").toUtf8());
    ModalAnswerer answerer("import-questions");
    answerer.answer("Open", [&](QDialog *dialog) {
      static_cast<QFileDialog *>(dialog)->selectFile(listFile);
    });
    for (const QString &answer : c.answers) answerer.answer(answer);
    ImportImagesWorkOrder order(project());
    EXPECT_EQ(c.runs, order.execute());
    QStringList titles;
    for (size_t i = 1; i < answerer.seen().size(); i++) titles << answerer.seen()[i].title;
    EXPECT_EQ(c.titles, titles);
    if (c.runs) {
      EXPECT_EQ("Import " + listFile, order.bestText()) << "one chosen file names the undo text";
    }
  }
}

// The undo stack deletes its orders when it is cleared, and the undone ones when another is
// pushed, whether or not a phase of theirs still runs on the pool. Each import is deleted once
// its asynchronous phase has started: the image import's sets its range as it begins, and the
// network import's reads start with its synchronous phase.
TEST_F(ImportExportTest, ImportsDeletedWhileTheirPhasesRunWaitForThemAndKeepNothingBehind) {
  const QStringList sources = cubes({"a.cub", "b.cub", "c.cub", "d.cub", "e.cub", "f.cub"});
  QStringList networks;
  for (int i = 0; i < 4; i++) {
    networks << writeNetwork(m_sources.filePath(QString("n%1.net").arg(i)));
  }
  struct Case {
    std::function<WorkOrder *()> make;
    std::function<bool()> started;
  };
  Scripted<ImportImagesWorkOrder> *images = nullptr;
  const std::vector<Case> cases{
      {[&] { return images = new Scripted<ImportImagesWorkOrder>(project(), QStringList{"nocopy"} + sources); },
       [&] { return images->progressMaximum() == sources.count(); }},
      {[&] { return new Scripted<ImportControlNetWorkOrder>(project(), networks); },
       [] { return true; }}};
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(i);
    QPointer<WorkOrder> order = cases[i].make();
    project()->addToProject(order);
    const QDeadlineTimer deadline(20000);
    while (!cases[i].started() && !deadline.hasExpired()) {
      QThread::yieldCurrentThread();
    }
    ASSERT_TRUE(order->isRedoing());
    project()->undoStack()->clear();
    EXPECT_TRUE(order.isNull());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(project()->images().isEmpty()) << "an import that never finished delivers nothing";
  EXPECT_TRUE(project()->controls().isEmpty());
}

TEST_F(ImportExportTest, ExportsWriteStandAloneCubesAndSummariseFailures) {
  const QStringList sources = cubes({"a.cub", "b.cub", "c.cub"});
  run<ImportImagesWorkOrder>(QStringList{"nocopy"} + sources);
  ImageList *list = project()->images().first();
  TemporaryFolder target;
  auto *order = new Scripted<ExportImagesWorkOrder>(project(), {target.path()});
  order->setData(list);
  project()->addToProject(order);
  ASSERT_TRUE(settle(order));
  EXPECT_EQ((QStringList{"a.cub", "b.cub", "c.cub"}), filesIn(target.path()));
  Cube exported(target.filePath("b.cub"), "r");
  EXPECT_TRUE(exported.storesDnData());
  exported.close();

  QFile::remove(sources[1]);
  TemporaryFolder second;
  const int before = project()->warnings().count();
  auto *failing = new Scripted<ExportImagesWorkOrder>(project(), {"import1", second.path()});
  project()->addToProject(failing);
  ASSERT_TRUE(settle(failing));
  EXPECT_EQ((QStringList{"a.cub", "c.cub"}), filesIn(second.path()));
  const QStringList added = project()->warnings().mid(before);
  EXPECT_TRUE(added.join("\n").contains("**ERROR** Failed to export [1] images")) << added.join("\n").toStdString();
  EXPECT_TRUE(added.join("\n").contains(sources[1]));
}

// A "+" in a chosen path starts the attributes of every name made from it, folders included: each
// image of an export to the folder "out+x" was written over "out.cub" beside it, and a network
// exported to "net+2.net" was written to "net". A "$" starts a variable: an export to a folder
// named "$HOME" went to the home folder.
TEST_F(ImportExportTest, AnExportToAPathHoldingAPlusWritesNothing) {
  run<ImportImagesWorkOrder>(QStringList{"nocopy"} + cubes({"a.cub", "b.cub"}));
  testing::internal::CaptureStderr();
  run<ImportControlNetWorkOrder>({writeNetwork(m_sources.filePath("first.net"))});
  testing::internal::GetCapturedStderr();
  TemporaryFolder target;
  struct Trial {
    ExpandedPath folder;
    ExpandedPath network;
  };
  const std::vector<Trial> trials{
      {{target.filePath("out+x"), target.filePath("out")},
       {target.filePath("net+2.net"), target.filePath("net")}},
      {expandedPath(target.path(), "$HOME/images"), expandedPath(target.path(), "c$HOME.net")},
  };
  for (const Trial &trial : trials) {
    SCOPED_TRACE(trial.folder.chosen.toStdString());
    ASSERT_TRUE(QDir().mkpath(trial.folder.chosen));
    ASSERT_TRUE(QDir().mkpath(trial.folder.taken));
    const QMap<QString, QByteArray> before = filesBelow(target.path());
    const int warnings = project()->warnings().count();
    run<ExportImagesWorkOrder>({"import1", trial.folder.chosen});
    run<ExportControlNetWorkOrder>(
        {project()->controls().first()->first()->id(), trial.network.chosen});

    EXPECT_EQ(before, filesBelow(target.path()));
    const QStringList added = project()->warnings().mid(warnings);
    ASSERT_EQ(2, added.count()) << added.join("\n").toStdString();
    for (int i = 0; i < 2; i++) {
      const ExpandedPath &path = i == 0 ? trial.folder : trial.network;
      EXPECT_TRUE(added[i].startsWith("**I/O ERROR** " + refusalOf(path.chosen, path.taken)))
          << added[i].toStdString();
    }
  }
}

TEST_F(ImportExportTest, NetworkImportsFillTheirOwnListsAndUndoRemovesOnlyTheirs) {
  const QString first = writeNetwork(m_sources.filePath("first.net"));
  const QString second = writeNetwork(m_sources.filePath("second.net"), true);
  const QString bad = m_sources.writeFile("bad.net", "not a network");
  testing::internal::CaptureStderr();
  auto *one = run<ImportControlNetWorkOrder>({first});
  auto *two = run<ImportControlNetWorkOrder>({second, bad});
  auto *three = run<ImportControlNetWorkOrder>({first, second, bad});
  EXPECT_EQ(300, three->progressMaximum()) << "100 units a file";
  undo(three);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(2, project()->controls().count());
  EXPECT_EQ("controlNetworks1", project()->controls()[0]->name());
  EXPECT_EQ("controlNetworks2", project()->controls()[1]->name());
  Control *copied = project()->controls()[1]->first();
  EXPECT_EQ(QThread::currentThread(), copied->thread());
  EXPECT_TRUE(contentsOf(copied->fileName()).contains("ProtoBuffer")) << "written as binary";
  EXPECT_TRUE(project()->warnings().join("\n").contains(bad)) << "the failed file is named";

  undo(two);
  ASSERT_EQ(1, project()->controls().count());
  EXPECT_FALSE(QDir(project()->cnetRoot() + "/controlNetworks2").exists());
  EXPECT_TRUE(QFile::exists(project()->cnetRoot() + "/controlNetworks1/first.net"));
  (void)one;

  TemporaryFolder target;
  Control *network = project()->controls()[0]->first();
  auto *exporting = new Scripted<ExportControlNetWorkOrder>(project(), {target.filePath("out.net")});
  exporting->setData(QList<Control *>{network});
  project()->addToProject(exporting);
  ASSERT_TRUE(settle(exporting));
  EXPECT_EQ(2, ControlNet(target.filePath("out.net")).GetNumPoints());

  const int before = project()->warnings().count();
  auto *unwritable = new Scripted<ExportControlNetWorkOrder>(
      project(), {network->id(), target.filePath("missing/folder/out.net")});
  project()->addToProject(unwritable);
  ASSERT_TRUE(settle(unwritable));
  EXPECT_GT(project()->warnings().count(), before) << "the write error is a warning, no error leaves";
  EXPECT_TRUE(unwritable->isRedone());
}

// A queued order's turn comes at the end of the phase it waits for, where nobody hears of an
// error: an import that could not make its folder raised into the event loop and never
// finished, and the order queued behind it stayed at "Wait for [Impor...]" for good.
TEST_F(ImportExportTest, AnImportWhoseRedoFailsAtItsTurnIsAWarningAndHoldsUpNoLaterOrder) {
  const QString network = writeNetwork(m_sources.filePath("first.net"));
  // The networks' folder is a file, so no list folder can be made in it.
  ASSERT_TRUE(QDir(project()->cnetRoot()).removeRecursively());
  ASSERT_TRUE(QFile(project()->cnetRoot()).open(QIODevice::WriteOnly));
  auto *slow = new SlowWorkOrder(project(), "Import Images");
  project()->addToProject(slow);
  auto *import = new Scripted<ImportControlNetWorkOrder>(project(), {network});
  project()->addToProject(import);
  auto *later = new SlowWorkOrder(project(), "Later");
  project()->addToProject(later);
  ASSERT_TRUE(later->progressBar()->text().startsWith("Wait for [Impor...]"));

  testing::internal::CaptureStderr();
  slow->release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return later->isRedoing(); }, 10000))
      << later->progressBar()->text().toStdString();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(WorkOrder::StatusNotStarted, import->status());
  EXPECT_TRUE(import->isInStableState());
  const QString warnings = project()->warnings().join("\n");
  EXPECT_TRUE(warnings.contains("Unable to redo [Import Control Networks]\n**I/O ERROR** Could "
                                "not create control network directory [controlNetworks1]"))
      << warnings.toStdString();
  later->release();
  EXPECT_TRUE(settle(later));
}

// An earlier order's undo waits for the later ones to be undone; one whose undo raised when its
// turn came never was, and the undo of the order before it waited for good.
TEST_F(ImportExportTest, AnImportWhoseUndoFailsAtItsTurnIsAWarningAndHoldsUpNoEarlierUndo) {
  auto *earlier = new SlowWorkOrder(project(), "Earlier");
  project()->addToProject(earlier);
  earlier->release(2);
  ASSERT_TRUE(settle(earlier));
  testing::internal::CaptureStderr();
  auto *import = run<ImportControlNetWorkOrder>({writeNetwork(m_sources.filePath("first.net"))});
  // The undo cannot remove a network file that is gone.
  const QString copy = project()->controls().first()->first()->fileName();
  ASSERT_TRUE(QFile::remove(copy));
  auto *later = new SlowWorkOrder(project(), "Later");
  project()->addToProject(later);
  for (int i = 0; i < 3; i++) {
    project()->undoStack()->undo();
  }
  ASSERT_TRUE(earlier->progressBar()->text().startsWith("Undo after [Impor...]"));

  later->release(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return earlier->isUndone(); }, 10000))
      << earlier->progressBar()->text().toStdString();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(later->isUndone());
  EXPECT_TRUE(import->isRedone()) << "its network stays";
  EXPECT_TRUE(import->isInStableState());
  const QString warnings = project()->warnings().join("\n");
  EXPECT_TRUE(warnings.contains("Unable to undo [Import Control Networks]\n**I/O ERROR** Could "
                                "not remove file [" + copy + "]"))
      << warnings.toStdString();
}

// A project file may not give a name holding a "$" (it would be read as a
// variable), so a file of such a name is not imported: its project saved
// and opened again was refused whole.
TEST_F(ImportExportTest, FilesWhoseNamesHoldADollarAreNotImported) {
  const QStringList images = cubes({"a.cub", "d$x.cub"});
  auto *order = run<ImportImagesWorkOrder>(QStringList{"nocopy"} + images);
  testing::internal::CaptureStderr();
  run<ImportControlNetWorkOrder>(
      {writeNetwork(m_sources.filePath("first.net")), writeNetwork(m_sources.filePath("d$x.net"))});
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(1, project()->images().count());
  EXPECT_EQ(1, project()->images().first()->count());
  EXPECT_EQ(2, order->data().count()) << "only the image imported is recorded";
  ASSERT_EQ(1, project()->controls().count());
  EXPECT_EQ(1, project()->controls().first()->count());
  const QString warnings = project()->warnings().join("\n");
  EXPECT_TRUE(warnings.contains("The file [" + images[1] + "] has a \"$\" in its name, which a "
                                "project reads as a variable, and was not imported"))
      << warnings.toStdString();
  EXPECT_TRUE(warnings.contains("The control networks [" + m_sources.filePath("d$x.net") +
                                "] have a \"$\" in their names, which a project reads as a "
                                "variable, and were not imported"))
      << warnings.toStdString();

  TemporaryFolder target;
  project()->save(FileName(target.filePath("saved")), true);
  for (const char *listFile : {"images/import1/images.xml", "cnets/controlNetworks1/controlNetworks.xml"}) {
    EXPECT_FALSE(contentsOf(target.filePath("saved/") + listFile).contains("$")) << listFile;
  }
}

// Images, lists and networks are read by their file names, where everything
// from the first "+", folders included, is attributes and a "$" starts a
// variable: a cube or a list in "a+b/" was read as "a", one in a folder named
// "$base" from the base data area. The import choosers refuse such a path,
// naming it, before anything is imported.
TEST_F(ImportExportTest, AChosenPathThatAPlusWouldCutIsRefusedBeforeAnythingIsImported) {
  QDir(m_sources.path()).mkdir("a+b");
  // Written under plain names: a cube's writer too would cut the name at the "+".
  const QStringList plain = cubes({"c.cub", "named.cub"});
  const QString cube = m_sources.filePath("a+b/c.cub");
  const QString named = m_sources.filePath("a+b.cub");
  QFile::copy(plain[0], cube);
  QFile::copy(plain[1], named);
  const QString list = m_sources.writeFile("a+b/list.lis", cube.toUtf8() + "\n");
  const QString net = m_sources.filePath("a+b/x.net");
  const QString plainNet = writeNetwork(m_sources.filePath("x.net"));
  QFile::copy(plainNet, net);
  // Read from where the variable leads, without the refusal each would be imported.
  auto opened = [&](const QString &name, const QString &from) {
    return expandedPathHolding(m_sources.path(), name, from);
  };
  const QString cut = m_sources.filePath("a");
  struct Case {
    std::function<std::unique_ptr<WorkOrder>()> make;
    ExpandedPath path;
  };
  auto images = [this] { return std::unique_ptr<WorkOrder>(new ImportImagesWorkOrder(project())); };
  auto networks = [this] {
    return std::unique_ptr<WorkOrder>(new ImportControlNetWorkOrder(project()));
  };
  const std::vector<Case> cases{
      {images, {cube, cut}},
      {images, {named, cut}},
      {images, {list, cut}},
      {networks, {net, cut}},
      {images, opened("$base/c.cub", plain[0])},
      {images, opened("c$HOME.cub", plain[1])},
      {images, opened("$HOME/list.lis", m_sources.writeFile("list.lis", plain[0].toUtf8() + "\n"))},
      {networks, opened("$base/x.net", plainNet)},
  };
  for (const Case &trial : cases) {
    const QString &chosen = trial.path.chosen;
    SCOPED_TRACE(chosen.toStdString());
    ModalAnswerer answerer;
    answerer.answer("Open", [&](QDialog *dialog) {
      static_cast<QFileDialog *>(dialog)->selectFile(chosen);
    });
    answerer.answer("No");
    const std::unique_ptr<WorkOrder> order = trial.make();
    EXPECT_EQ(("**I/O ERROR** " + refusalOf(chosen, trial.path.taken) + ".").toStdString(),
              failureOf([&] { order->execute(); }).toStdString());
    EXPECT_EQ(1u, answerer.seen().size()) << "no question after the chooser";
    EXPECT_TRUE(project()->images().isEmpty());
    EXPECT_TRUE(project()->controls().isEmpty());
  }
}
