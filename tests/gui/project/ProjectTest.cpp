#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrentRun>

#include "AsAnotherUser.h"
#include "Control.h"
#include "ControlList.h"
#include "Directory.h"
#include "Environment.h"
#include "FailureText.h"
#include "Image.h"
#include "ImageList.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "WorkOrderTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The user and application of the temporary folders, set for one case.
  class NamedRun {
    public:
      NamedRun(const QString &user, const QString &application)
          : m_user(qgetenv("USER")), m_application(QCoreApplication::applicationName()) {
        qputenv("USER", user.toUtf8());
        QCoreApplication::setApplicationName(application);
      }
      ~NamedRun() {
        qputenv("USER", m_user);
        QCoreApplication::setApplicationName(m_application);
      }

    private:
      QByteArray m_user;
      QString m_application;
  };

  QString processFolder(const QString &temp, const QString &user, const QString &application) {
    return temp + "/" + user + "_" + application + "_" +
           QString::number(QCoreApplication::applicationPid());
  }
}

TEST(ProjectTest, ANewProjectIsTemporaryInItsProcessFolder) {
  PrivateTemp temp;
  NamedRun run("tester", "workbench");
  auto directory = std::make_unique<Directory>();
  Project *project = directory->project();
  const QString root = processFolder(temp.path(), "tester", "workbench") + "/tmpProject";
  EXPECT_EQ(root, project->projectRoot());
  EXPECT_TRUE(project->isTemporaryProject());
  EXPECT_EQ("Project", project->name());
  EXPECT_TRUE(QDir(root + "/images").exists());
  EXPECT_TRUE(QDir(root + "/cnets").exists());

  EXPECT_EQ(root + "/images/import1", project->addImageFolder("import").path());
  QDir().mkpath(root + "/images/import3");
  EXPECT_EQ(root + "/images/import2", project->addImageFolder("import").path());
  EXPECT_EQ(root + "/images/import4", project->addImageFolder("import").path());
  EXPECT_EQ(root + "/cnets/controlNetworks1", project->addCnetFolder("controlNetworks").path());

  // A second project of the same process finds its folders taken.
  const QString failure = failureOf([] { Directory second; });
  EXPECT_TRUE(failure.contains("Unable to create folder [" + root +
                               "/cnets] when trying to initialize project"))
      << failure.toStdString();

  // Folders that hold no list are not the project's to remove; without them it goes whole.
  for (const char *folder : {"import1", "import2", "import3", "import4"}) {
    QDir(root + "/images").rmdir(folder);
  }
  QDir(root + "/cnets").rmdir("controlNetworks1");
  directory.reset();
  EXPECT_FALSE(QDir(processFolder(temp.path(), "tester", "workbench")).exists());
  EXPECT_TRUE(QDir(temp.path()).exists()) << "nothing above the process folder goes";
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ProjectTest, OnlyThisProgramsOwnStaleFoldersAreRemoved) {
  PrivateTemp temp;
  NamedRun run("tester", "workbench");
  TemporaryFolder elsewhere;
  const QString keep = elsewhere.writeFile("keep.txt", "precious");
  const QString dead = temp.path() + "/tester_workbench_999999999";
  QDir().mkpath(dead + "/tmpProject/images");
  // The folder made where the name of the process was taken.
  const QString deadFresh = temp.path() + "/tester_workbench_999999995.aB3dE9";
  QDir().mkpath(deadFresh + "/tmpProject/cnets");
  const QString linked = temp.path() + "/tester_workbench_999999998";
  QFile::link(elsewhere.path(), linked);
  const QString file = temp.path() + "/tester_workbench_999999997";
  QFile(file).open(QFile::WriteOnly);
  QStringList kept{temp.path() + "/tester_workbench_0",
                         temp.path() + "/tester_workbench_12x",
                         temp.path() + "/tester_workbench_1;rm -rf " + elsewhere.path(),
                         temp.path() + "/tester_workbench_ 4",
                         temp.path() + "/tester_other_999999996",
                         temp.path() + "/tester_workbench_999999994.aB3dE",
                         temp.path() + "/tester_workbench_999999994.aB3dE9x",
                         temp.path() + "/tester_workbench_999999994-aB3dE9",
                         temp.path() + "/tester_workbench_999999994.aB_dE9",
                         temp.path() + "/tester_workbench_1.aB3dE9"};
  for (const QString &folder : kept) {
    QDir().mkpath(folder);
  }
  const QString live = temp.path() + "/tester_workbench_1";
  QDir().mkpath(live);
  // Another user's folders, of either form, are never this user's to remove.
  const QStringList others{temp.path() + "/tester_workbench_999999993",
                           temp.path() + "/tester_workbench_999999993.aB3dE9"};
  if (::getuid() == 0) {
    ASSERT_EQ(0, ::chmod(QFile::encodeName(temp.path()).constData(), 01777));
    asAnotherUser([&] {
      for (const QString &folder : others) {
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
      }
      return QByteArray();
    });
    kept << others;
  }

  {
    Directory directory;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(dead).exists() && !QDir(deadFresh).exists(); },
                                10000));
  }
  EXPECT_TRUE(QFileInfo(linked).isSymLink()) << "a link is never followed or removed";
  EXPECT_EQ("precious", contentsOf(keep));
  EXPECT_TRUE(QFile::exists(file));
  for (const QString &folder : kept) {
    EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
  }
  EXPECT_TRUE(QDir(live).exists()) << "process 1 is running";
}

TEST(ProjectTest, GroupNamesFollowTheGreatestGroupInStringOrder) {
  PrivateTemp temp;
  struct Case {
    QStringList lists;
    const char *next;
  };
  const Case cases[] = {{{}, "Group1"},
                        {{"import1", "import2"}, "Group3"},
                        {{"Group9", "Group10"}, "Group10"},
                        {{"MyGroup"}, "Group1"},
                        {{"Group2", "Groupie"}, "Group1"}};
  Directory directory;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lists.join(",").toStdString());
    for (ImageList *list : directory.project()->images()) {
      delete list;
    }
    for (const QString &name : c.lists) {
      directory.project()->createOrRetrieveImageList(name);
    }
    EXPECT_EQ(c.next, directory.project()->nextImageListGroupName());
  }
}

TEST(ProjectTest, WorkOrdersEnterTheHistoryOnlyWhenTheyRun) {
  PrivateTemp temp;
  Directory directory;
  Project *project = directory.project();

  struct Declining : SlowWorkOrder {
    using SlowWorkOrder::SlowWorkOrder;
    bool execute() override { return false; }
  };
  QPointer<WorkOrder> declined = new Declining(project, "No");
  project->addToProject(declined);
  EXPECT_TRUE(declined.isNull());
  EXPECT_TRUE(project->workOrderHistory().isEmpty());
  EXPECT_EQ(0, project->undoStack()->count());

  QList<SlowWorkOrder *> orders;
  for (const char *text : {"One", "Two", "Three"}) {
    SlowWorkOrder *order = new SlowWorkOrder(project, text);
    project->addToProject(order);
    order->release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->isRedone(); }, 10000));
    orders << order;
  }
  project->undoStack()->undo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders[2]->isUndone(); }, 10000));
  project->undoStack()->undo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders[1]->isUndone(); }, 10000));
  EXPECT_EQ(orders[0], project->lastNotUndoneWorkOrder());
  SlowWorkOrder *four = new SlowWorkOrder(project, "Four");
  project->addToProject(four);
  EXPECT_EQ(orders[0], four->previous());
  EXPECT_EQ((QList<WorkOrder *>{orders[0], four}), project->workOrderHistory())
      << "the undone orders the stack discarded left the history";
  four->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return four->isRedone(); }, 10000));
}

TEST(ProjectTest, WarningsAreStoredLineByLine) {
  PrivateTemp temp;
  Directory directory;
  testing::internal::CaptureStderr();
  directory.project()->warn("first\n\nthird");
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ((QStringList{"first", "", "third"}), directory.project()->warnings());
  EXPECT_EQ("first\n\nthird\n", shown) << "shown on standard error while no warning list exists";
}

TEST(ProjectTest, ABatchGoesToTheListOfItsFirstImagesFolder) {
  PrivateTemp temp;
  Directory directory;
  Project *project = directory.project();
  TemporaryFolder folder;
  Image *a = new Image(writeImageCube(folder.filePath("alpha/a.cub"), false, true));
  Image *b = new Image(writeImageCube(folder.filePath("beta/b.cub"), false, true));
  QSignalSpy added(project, SIGNAL(imagesAdded(ImageList *)));
  project->addImages(ImageList(QList<Image *>{a, b}));
  ASSERT_EQ(1, project->images().count());
  EXPECT_EQ("alpha", project->images()[0]->name());
  EXPECT_EQ("alpha", project->images()[0]->path());
  EXPECT_EQ((QList<Image *>{a, b}), QList<Image *>(*project->images()[0]));
  EXPECT_EQ(b, project->image(b->id()));
  EXPECT_EQ(1, added.count());

  project->addImages(ImageList());
  EXPECT_EQ(1, project->images().count()) << "an empty batch makes no list";
  delete a;
  EXPECT_EQ(nullptr, project->image(a == nullptr ? QString() : QString()));
  EXPECT_EQ(1, project->images()[0]->count());

  Control *control = new Control(writeNetwork(folder.filePath("nets/a.net")));
  int listsAdded = 0;
  QObject::connect(project, &Project::controlListAdded, [&](ControlList *) {
    EXPECT_TRUE(project->controls().isEmpty()) << "announced before it joins the project";
    listsAdded++;
  });
  project->addControl(control);
  EXPECT_EQ(1, listsAdded);
  EXPECT_EQ(control, project->control(control->id()));
  EXPECT_EQ("nets", project->controls()[0]->name());
}

// Reading names holds the reading lock, which an import's undo waits for on a
// pool thread. The reader leaves out a file it cannot read, and the count of
// names still out was taken down by the images delivered alone: it stayed
// above zero and the lock was held for good; so it was after no names at all.
TEST(ProjectTest, ReadingByNameGivesTheReadingLockBackWhenItEnds) {
  PrivateTemp temp;
  TemporaryFolder folder;
  const QString readable = writeImageCube(folder.filePath("a.cub"), false, true);
  const struct {
    const char *names;
    QStringList files;
  } cases[] = {{"one readable, one missing", {readable, folder.filePath("missing.cub")}},
               {"none", {}}};
  for (const auto &row : cases) {
    SCOPED_TRACE(row.names);
    Directory directory;
    Project *project = directory.project();
    QSignalSpy added(project, SIGNAL(imagesAdded(ImageList *)));
    testing::internal::CaptureStderr();
    project->addImages(row.files);
    if (!row.files.isEmpty()) {
      EXPECT_TRUE(added.wait(10000));
    }
    testing::internal::GetCapturedStderr();
    QFuture<void> waited = QtConcurrent::run(project, &Project::waitForImageReaderFinished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waited.isFinished(); }, 5000));
  }
}

// An undo that fails there (its synchronous phase raising, as an import's undo
// does when a network file is already gone) raised out of the destructor, and
// so ended the program.
TEST(ProjectTest, AnUnsavedDiskChangeWhoseUndoFailsDoesNotStopTheProjectsEnd) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  auto log = std::make_shared<QStringList>();
  testing::internal::CaptureStderr();
  {
    Directory directory;
    Project *project = directory.project();
    project->save(FileName(saved), true);
    project->open(saved);
    SlowWorkOrder *diskChange = new SlowWorkOrder(project, "Disk");
    diskChange->setDiskChanging(true);
    diskChange->outsideLog = log;
    project->addToProject(diskChange);
    diskChange->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return diskChange->isRedone(); }, 10000));
    diskChange->setThrowInSync(true);
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ((QStringList{"syncRedo", "asyncRedo", "postSyncRedo", "syncUndo"}), *log);
  EXPECT_NE(std::string::npos, printed.find("the phase failed")) << printed;
  EXPECT_TRUE(QDir(saved).exists());
}

TEST(ProjectTest, DestroyingASavedProjectUndoesItsUnsavedDiskChanges) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  SlowWorkOrder *diskChange = nullptr;
  auto log = std::make_shared<QStringList>();
  {
    Directory directory;
    Project *project = directory.project();
    project->save(FileName(saved), true);
    project->open(saved);
    EXPECT_FALSE(project->isTemporaryProject());
    diskChange = new SlowWorkOrder(project, "Disk");
    diskChange->setDiskChanging(true);
    diskChange->outsideLog = log;
    project->addToProject(diskChange);
    diskChange->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return diskChange->isRedone(); }, 10000));
    SlowWorkOrder *plain = new SlowWorkOrder(project, "Plain", false);
    project->addToProject(plain);
    plain->release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->isRedone(); }, 10000));
    // The undo that destruction starts runs partly on the pool; destruction waits for it.
    diskChange->release();
  }
  EXPECT_EQ((QStringList{"syncRedo", "asyncRedo", "postSyncRedo", "syncUndo", "asyncUndo",
                         "postSyncUndo"}),
            *log);
  EXPECT_TRUE(QDir(saved).exists()) << "a real project's folder stays";
}

namespace {
  //! The permission bits of the entry itself (a link is not followed), or -1 when there is none.
  int modeOf(const QString &path) {
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
  }
}

// The folder of a process's temporary projects has a name another user can
// foresee, and one that existed was taken whatever its owner and mode: a user
// who made it (mode 777) before the program started could later put a link
// there in the name of the next imported cube, and the import wrote the cube
// over the file the link led to. The folder is made with mode 0700, and one
// that exists is used only when it is this user's own plain folder of that
// mode. Anything else at the name was refused, and since process ids are few,
// a user who took every name kept another from ever starting the program:
// a folder of that name followed by six characters nobody can foresee, made
// by the process alone with mode 0700, serves instead.
TEST(ProjectTest, TheProcessFolderIsThisUsersPrivateFolder) {
  PrivateTemp temp;
  NamedRun run("tester", "workbench");
  const QString folder = processFolder(temp.path(), "tester", "workbench");
  {
    Directory directory;
    EXPECT_EQ(0700, modeOf(folder)) << "made private";
  }

  // Another user may make entries in a system temporary folder.
  ASSERT_EQ(0, ::chmod(QFile::encodeName(temp.path()).constData(), 01777));
  TemporaryFolder elsewhere;
  const QString victim = elsewhere.writeFile("private.txt", "mine");
  const bool asRoot = ::getuid() == 0;
  const QByteArray path = QFile::encodeName(folder);
  const struct {
    const char *name;
    bool byAnotherUser;
    std::function<void()> plant;
    bool used;
  } cases[] = {
      {"another user's folder of mode 0777", true,
       [&] { ::mkdir(path.constData(), 0777); ::chmod(path.constData(), 0777); }, false},
      {"another user's folder of mode 0700", true, [&] { ::mkdir(path.constData(), 0700); }, false},
      {"another user's link", true,
       [&] { ::symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()); }, false},
      {"a link of this user's", false,
       [&] { ::symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()); }, false},
      {"a file of this user's", false, [&] { QFile(folder).open(QFile::WriteOnly); }, false},
      {"this user's folder of mode 0755", false,
       [&] { ::mkdir(path.constData(), 0755); ::chmod(path.constData(), 0755); }, false},
      {"this user's folder of mode 0700", false, [&] { ::mkdir(path.constData(), 0700); }, true},
  };
  const QRegularExpression fresh("^" + QRegularExpression::escape(folder) +
                                 "\\.[A-Za-z0-9]{6}/tmpProject$");
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    if (row.byAnotherUser && !asRoot) {
      continue;
    }
    if (row.byAnotherUser) {
      asAnotherUser([&] {
        row.plant();
        return QByteArray();
      });
    }
    else {
      row.plant();
    }
    const int planted = modeOf(folder);
    ASSERT_NE(-1, planted);
    QString root;
    {
      std::unique_ptr<Directory> directory;
      EXPECT_EQ("no failure", failureOf([&] { directory = std::make_unique<Directory>(); }));
      ASSERT_TRUE(directory);
      root = directory->project()->projectRoot();
      if (row.used) {
        EXPECT_EQ(folder + "/tmpProject", root);
      }
      else {
        EXPECT_TRUE(fresh.match(root).hasMatch()) << root.toStdString();
        EXPECT_EQ(0700, modeOf(QFileInfo(root).path())) << "made private";
        EXPECT_EQ(planted, modeOf(folder)) << "left as it was";
      }
      EXPECT_TRUE(QDir(root + "/images").exists());
      EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                  QStringList{"private.txt"});
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).path())) << "gone with its project";
    QFile::remove(folder);
    QDir(folder).removeRecursively();
  }
  EXPECT_EQ("mine", contentsOf(victim));
}
