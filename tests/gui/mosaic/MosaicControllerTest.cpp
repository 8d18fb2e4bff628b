/*
 * Runs the controller that joins the main scene, the world view, the image file list, the settings
 * and the project files. Images arrive some time after openImages() or readProject() has returned,
 * so a test waits for their number with settleUntil() before it looks at them. Project tests save,
 * damage or edit the Pvl, read it into a new controller and compare what that one holds or saves;
 * several do so twice, to show that the written form no longer changes. Creating a controller also
 * sets the limit of the global thread pool, a state that outlives the controller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <csignal>

#include <sys/resource.h>

#include "AsAnotherUser.h"
#include "CurrentFolder.h"
#include "DisplayProperties.h"
#include "EventLoopWait.h"
#include "FailureText.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageTreeWidget.h"
#include "ModalAnswerer.h"
#include "MosaicController.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "MosaicTesting.h"
#include "Projection.h"
#include "PvlText.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class MosaicControllerTest : public ::testing::Test {
    protected:
      void SetUp() override { installCameraPlugins(); }

      // The controller takes its thread limit from m_settings when it is made, so a test stores a
      // value before calling this.
      std::unique_ptr<MosaicController> controller() {
        return std::make_unique<MosaicController>(nullptr, m_settings);
      }

      //! Opens the cubes and waits until the controller holds that many images in all.
      static bool openAndWait(MosaicController &mosaic, const QStringList &cubes, int total) {
        // The total includes images already held: with four open, one more cube means waiting for
        // 5. A false result means that they did not arrive, and callers assert on it.
        mosaic.openImages(cubes);
        return settleUntil([&] { return mosaic.images().count() >= total; });
      }

      /**
       * Reads the project into a fresh controller, waits for that many images
       * and saves it under the name; null when the images do not arrive.
       */
      std::unique_ptr<MosaicController> readAndSave(const QString &project, int images, const QString &saved) {
        auto mosaic = controller();
        mosaic->readProject(project);
        // The number has to match exactly here, so a caller counts an image listed twice as two.
        if (!settleUntil([&] { return mosaic->images().count() == images; })) return nullptr;
        // Lets work still queued after the last image finish, so that the save shows the final
        // state.
        settle();
        // Tests use names such as pass0.mos for several cases. With the old file gone, whatever is
        // read afterwards comes from this save.
        QFile::remove(saved);
        mosaic->saveProject(saved);
        return mosaic;
      }

      QStringList threeProjectedCubes() {
        return {projectedCube(m_folder, "a.cub", 10, 10), projectedCube(m_folder, "b.cub", 12, 11),
                projectedCube(m_folder, "c.cub", 14, 12)};
      }

      QStringList fourCubes() {
        return threeProjectedCubes() << framerCube(m_folder, "framer.cub", 13, 9);
      }

      PoolLimitKeeper m_pool;
      TemporaryFolder m_folder;
      // Declared after m_folder because its path is made from it. A settings file of the test's
      // own keeps stored limits away from the user's settings and from other tests.
      QSettings m_settings{m_folder.filePath("footmap.config"), QSettings::NativeFormat};
  };

  //! The image of the controller whose file name ends so.
  Image *imageNamed(const MosaicController &mosaic, const QString &suffix) {
    // Compares the end of the name and takes the first match, so two images of one file cannot be
    // told apart this way. Null when no name fits, which a test uses to show that a cube was left
    // out.
    for (Image *image : mosaic.images()) {
      if (image->fileName().endsWith(suffix)) return image;
    }
    return nullptr;
  }

  //! How many files below the folder this process holds open.
  int openFilesIn(const QString &folder) {
    int count = 0;
    // On Linux this folder holds one link for each descriptor the process has open. QDir::System
    // is needed to list links whose target is no ordinary file, such as pipes and sockets.
    for (const QFileInfo &descriptor : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      // Link targets have symbolic links resolved, so the folder's path is resolved as well. The
      // folder has to exist: for one that does not, the canonical path is empty, and every target
      // starts with an empty string.
      if (descriptor.symLinkTarget().startsWith(QFileInfo(folder).canonicalFilePath())) count++;
    }
    return count;
  }

  //! The values of the group's Image keywords, in order.
  QStringList imageEntries(const PvlObject &group) {
    QStringList entries;
    for (int i = 0; i < group.keywords(); i++) {
      // Groups also hold other keywords, such as Expanded, which are passed over. Duplicates are
      // kept, since the tests for shared ids count on them.
      if (group[i].isNamed("Image")) entries << group[i][0];
    }
    return entries;
  }

  //! The saved file list's groups as "name:images", each image by the name the ids map to.
  QStringList listLayout(const Pvl &project, const QHash<QString, QString> &names) {
    QStringList rows;
    const PvlObject &list = project.findObject("ImageFileList");
    for (int i = 0; i < list.objects(); i++) {
      QStringList images;
      // An id without a name is shown as it is, so an unexpected one stands out in a failed
      // comparison. A group reads like "Group 2:c,a,c", an empty one like "Group 1:".
      for (const QString &id : imageEntries(list.object(i))) images << names.value(id, id);
      rows << list.object(i).name() + ":" + images.join(",");
    }
    return rows;
  }

  QStringList texts(const QList<QAction *> &actions) {
    QStringList result;
    // A null entry is shown as "|", so a gap in the list takes part in the comparison instead of
    // being dereferenced.
    for (QAction *action : actions) result << (action ? action->text() : QString("|"));
    return result;
  }
}


TEST_F(MosaicControllerTest, BatchesReachBothScenesAndTheFileListWithTheirCubesClosed) {
  auto mosaic = controller();
  // Two signals share one name and differ in their argument, a list by value and a pointer to a
  // list. The old SIGNAL() form names the argument type and so tells them apart.
  QSignalSpy byValue(mosaic.get(), SIGNAL(imagesAdded(ImageList)));
  QSignalSpy byPointer(mosaic.get(), SIGNAL(imagesAdded(ImageList *)));
  // A cube without a footprint and no camera to make one is left out by the reader.
  const QString bare = sceneCube(m_folder.filePath("bare.cub"), QString(), PvlGroup("Mapping"));
  QStringList cubes = fourCubes();
  // Put in the middle, so that cubes after the rejected one still have to arrive: five are opened
  // and four are awaited.
  cubes.insert(2, bare);
  ASSERT_TRUE(openAndWait(*mosaic, cubes, 4));
  settle();
  EXPECT_EQ(4, mosaic->images().count());
  EXPECT_EQ(nullptr, imageNamed(*mosaic, "bare.cub"));
  // One signal of each kind for the whole batch, not one for each image.
  EXPECT_EQ(1, byValue.count());
  EXPECT_EQ(1, byPointer.count());

  for (Image *image : mosaic->images()) {
    EXPECT_NE(nullptr, mosaic->getMosaicScene()->cubeToMosaic(image)) << image->fileName().toStdString();
    EXPECT_NE(nullptr, mosaic->getMosaicWorldScene()->cubeToMosaic(image));
  }
  EXPECT_EQ(0, openFilesIn(m_folder.path())) << "handed over with their cubes closed";
  EXPECT_EQ(4, mosaic->getImageFileList()->findChild<ImageTreeWidget *>()->imagesInView().count());
  // The world view follows the main scene's projection.
  ASSERT_NE(nullptr, mosaic->getMosaicScene()->getProjection());
  // Compares pointers: both scenes use the same projection object, not two equal ones.
  EXPECT_EQ(mosaic->getMosaicScene()->getProjection(), mosaic->getMosaicWorldScene()->getProjection());

  // The same file opened again is a second image: nothing is compared.
  ASSERT_TRUE(openAndWait(*mosaic, {cubes[0]}, 5));
  EXPECT_EQ(2, mosaic->getMosaicScene()->cubeFileNames().filter("a.cub").count());

  mosaic->getMosaicScene()->resize(500, 400);
  mosaic->getMosaicScene()->show();
  GuiScreenshot::save(mosaic->getMosaicScene(), "main-scene");
}

TEST_F(MosaicControllerTest, DestructionNoticesRemoveOneEntryEachAndTheLastOneIsAnnounced) {
  auto mosaic = controller();
  ASSERT_TRUE(openAndWait(*mosaic, {projectedCube(m_folder, "a.cub", 10, 10),
                                    projectedCube(m_folder, "b.cub", 20, 10)}, 2));
  QSignalSpy closed(mosaic.get(), SIGNAL(allImagesClosed()));
  Image *a = imageNamed(*mosaic, "a.cub");
  Image *b = imageNamed(*mosaic, "b.cub");

  // One image handed over twice: two entries, two connections, both removed by its one destruction.
  QMetaObject::invokeMethod(mosaic.get(), "imagesReady", Q_ARG(ImageList, ImageList(QList<Image *>{b})));
  EXPECT_EQ(3, mosaic->images().count());
  QObject stranger;
  QMetaObject::invokeMethod(mosaic.get(), "imageClosed", Q_ARG(QObject *, &stranger));
  QMetaObject::invokeMethod(mosaic.get(), "imageClosed", Q_ARG(QObject *, nullptr));
  EXPECT_EQ(3, mosaic->images().count()) << "neither a stranger nor null removes anything";

  delete b;
  // One deletion took both entries of b, from three down to one. As a is left, nothing has been
  // announced yet.
  EXPECT_TRUE(QList<Image *>{a} == QList<Image *>(mosaic->images()));
  EXPECT_EQ(0, closed.count());
  delete a;
  EXPECT_TRUE(mosaic->images().isEmpty());
  // The signal comes once, when the last entry goes, and not for each removed image.
  EXPECT_EQ(1, closed.count());
  settle();
}

TEST_F(MosaicControllerTest, TheStoredThreadLimitSetsTheGlobalPoolAndTheChoosersPreselection) {
  // Ties a stored limit to the pool size and to the chooser's index. From 2 on the pool gets one
  // less than the limit: 7 gives 6 threads. 0 and 1 both mean the ideal count. Item i stands for i
  // + 1 threads, so 7 preselects index 6, while 30 has no item and falls back to index 0.
  struct Row {
    int stored;
    int poolSize;
    int preselected;
  };
  const int ideal = QThread::idealThreadCount();
  // Stored limits are used as they stand, 30 included; only the chooser's 24 items can be picked.
  const Row rows[] = {{0, ideal, 0}, {1, ideal, 0}, {2, 1, 1}, {7, 6, 6}, {24, 23, 23}, {30, 29, 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.stored);
    m_settings.setValue("MosaicController/maxThreads", row.stored);
    auto mosaic = controller();
    EXPECT_EQ(row.poolSize, QThreadPool::globalInstance()->maxThreadCount());

    // Kept in a variable because each call makes a new limit action; the one checked should be the
    // one triggered.
    QList<QAction *> actions = mosaic->getSettingsActions();
    ASSERT_EQ("Set &Thread Limit", actions.last()->text());
    int preselected = -1;
    QStringList items;
    ModalAnswerer answerer;
    // The box exists only while the dialog is open, so its index and items are copied out before
    // Cancel is pressed.
    answerer.answer("Cancel", [&](QDialog *dialog) {
      QComboBox *box = dialog->findChild<QComboBox *>();
      preselected = box->currentIndex();
      for (int i = 0; i < box->count(); i++) items << box->itemText(i);
      EXPECT_FALSE(box->isEditable());
    });
    actions.last()->trigger();
    EXPECT_EQ(row.preselected, preselected);
    ASSERT_EQ(24, items.count());
    EXPECT_EQ("Use all available", items.first());
    EXPECT_EQ("Use 2 threads", items[1]);
    EXPECT_EQ("Use 24 threads", items.last());
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Concurrency", answerer.seen()[0].title);
    EXPECT_EQ(row.stored, mosaic->maxThreads()) << "a cancelled chooser changes nothing";
  }
}

TEST_F(MosaicControllerTest, AChosenLimitAppliesAtOnceAndIsStoredOnlyWhenSaved) {
  m_settings.setValue("MosaicController/maxThreads", 7);
  auto mosaic = controller();
  // Each call asks for the settings actions anew and presses OK with the given item selected. The
  // answerer lives for one choice only.
  const auto choose = [&](int index) {
    ModalAnswerer answerer;
    answerer.answer("OK", [index](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(index); });
    mosaic->getSettingsActions().last()->trigger();
  };
  // Index 4 is "Use 5 threads": the limit becomes 5 and the pool 4, while the stored value stays 7
  // until saveSettings() is called.
  choose(4);
  EXPECT_EQ(5, mosaic->maxThreads());
  EXPECT_EQ(4, QThreadPool::globalInstance()->maxThreadCount());
  EXPECT_EQ(7, m_settings.value("MosaicController/maxThreads").toInt());
  // "Use all available" is index 0: the limit becomes 1, not 0.
  choose(0);
  EXPECT_EQ(1, mosaic->maxThreads());
  EXPECT_EQ(QThread::idealThreadCount(), QThreadPool::globalInstance()->maxThreadCount());
  mosaic->saveSettings(m_settings);
  EXPECT_EQ(1, m_settings.value("MosaicController/maxThreads").toInt());
  // The pool keeps the last limit after the controller goes.
  choose(3);
  mosaic.reset();
  EXPECT_EQ(3, QThreadPool::globalInstance()->maxThreadCount());
}

TEST_F(MosaicControllerTest, SettingsAndExportActionsComeInTheirOwnersOrder) {
  auto mosaic = controller();
  const QList<QAction *> settings = mosaic->getSettingsActions();
  EXPECT_EQ((QStringList{"&Safe File Open", "Default Images &Filled", "Set Default &Transparency"}),
            texts(settings).mid(0, 3));
  // Three actions come first and the limit action last, so the file list's own are the count - 4
  // in between: of 9 actions, the 5 from index 3 on.
  EXPECT_EQ(texts(mosaic->getImageFileList()->actions()), texts(settings).mid(3, settings.count() - 4));
  EXPECT_EQ("Set &Thread Limit", settings.last()->text());
  EXPECT_NE(settings.last(), mosaic->getSettingsActions().last()) << "a new limit action on each call";

  QMenu exports;
  // The menu is filled by the controller and only read here. The first entry exports the view, the
  // other two save the cube list in different orders.
  mosaic->addExportActions(exports);
  EXPECT_EQ((QStringList{"&Export View...", "Save Entire Cube List (ordered by &view)...",
                         "Save Entire Cube List (ordered by &file list/groups)..."}),
            texts(exports.actions()));
}

TEST_F(MosaicControllerTest, TheCubeListKeepsItsOutputModeAndRefusesAnExistingFile) {
  auto mosaic = controller();
  const QStringList cubes = {projectedCube(m_folder, "a.cub", 10, 10), projectedCube(m_folder, "b.cub", 20, 10)};
  ASSERT_TRUE(openAndWait(*mosaic, cubes, 2));
  const QString output = m_folder.filePath("files.lis");
  {
    ModalAnswerer answerer;
    // The cast is unchecked, so the dialog must be a QFileDialog. The title is checked after the
    // dialog has closed, from what the answerer recorded.
    answerer.answer("Save", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(output); });
    QMetaObject::invokeMethod(mosaic.get(), "saveList");
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Choose output file", answerer.seen()[0].title);
  }
  QFile written(output);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // One full file name per line, in the controller's order of images, with a line end after the
  // last one too.
  EXPECT_EQ((mosaic->images()[0]->fileName() + "\n" + mosaic->images()[1]->fileName() + "\n").toUtf8(),
            written.readAll());
  written.close();

  // The dialog asks about overwriting; a yes still meets the list file's refusal.
  ModalAnswerer answerer;
  // Two answers wait in line: Save for the file dialog, then Yes for its question about
  // overwriting. That none is pending at the end proves the question was asked.
  answerer.answer("Save", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(output); });
  answerer.answer("Yes");
  // The slot is called directly in this thread, so its exception comes back through invokeMethod()
  // to failureOf().
  const QString failure = failureOf([&] { QMetaObject::invokeMethod(mosaic.get(), "saveList"); });
  EXPECT_TRUE(failure.contains("Output file already exists")) << failure.toStdString();
  EXPECT_EQ(0, answerer.pending());
}

TEST_F(MosaicControllerTest, AProjectRoundTripKeepsImagesGroupsAndStacking) {
  const QString project = m_folder.filePath("round.mos");
  auto saved = controller();
  // No image has been opened yet, so the scene has no projection. The check has to come before the
  // file is created, which the next expectation shows.
  EXPECT_EQ("**USER ERROR** Cannot save a scene without a projection to a project file.",
            failureOf([&] { saved->saveProject(project); }));
  EXPECT_FALSE(QFile::exists(project)) << "nothing is written without a projection";

  ASSERT_TRUE(openAndWait(*saved, fourCubes(), 4));
  Image *b = imageNamed(*saved, "b.cub");
  // Colour and stacking are set to values no default would give by chance, so the restored ones
  // must have come from the project.
  b->displayProperties()->setColor(QColor(10, 200, 30, 90));
  saved->getMosaicScene()->moveZ(b, 42.5, false);
  saved->saveProject(project);

  const Pvl written(project);
  EXPECT_EQ((QStringList{"Images", "ImageFileList", "MosaicScene"}), objectNames(written));
  const PvlObject &images = written.findObject("Images");
  ASSERT_EQ(4, images.objects());
  for (int i = 0; i < images.objects(); i++) {
    const PvlObject &image = images.object(i);
    // The project lists the images in the controller's order, so the index links the two.
    EXPECT_EQ(saved->images()[i]->fileName(), image["FileName"][0]);
    // A 16 byte identifier written as hexadecimal digits takes 32 characters.
    EXPECT_EQ(32, image["ID"][0].size());
    EXPECT_TRUE(image.hasObject("DisplayProperties"));
  }

  // A project name without extension is written exactly so.
  saved->saveProject(m_folder.filePath("plain"));
  EXPECT_TRUE(QFile::exists(m_folder.filePath("plain")));
  EXPECT_FALSE(QFile::exists(m_folder.filePath("plain.mos")));

  auto restored = controller();
  restored->readProject(project);
  ASSERT_TRUE(settleUntil([&] { return restored->images().count() == 4; }));
  settle();
  Image *restoredB = imageNamed(*restored, "b.cub");
  // The identifier is read back, not made anew; the file list and the stacking refer to images by
  // it.
  EXPECT_EQ(b->id(), restoredB->id());
  EXPECT_EQ(QColor(10, 200, 30, 90), restoredB->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>());
  EXPECT_EQ(42.5, restored->getMosaicScene()->cubeToMosaic(restoredB)->zValue());

  const QString again = m_folder.filePath("again.mos");
  restored->saveProject(again);
  const Pvl rewritten(again);
  // The objects are compared as text, so a changed value, keyword or order would show, beyond the
  // few values checked above.
  EXPECT_EQ(textOf(written.findObject("Images")), textOf(rewritten.findObject("Images")));
  EXPECT_EQ(textOf(written.findObject("ImageFileList")), textOf(rewritten.findObject("ImageFileList")));
  EXPECT_EQ(textOf(written.findObject("MosaicScene")), textOf(rewritten.findObject("MosaicScene")));
}

// The second save runs in a child process whose files may grow to a few
// bytes only, so that its write stops short, as on a full disk.
TEST_F(MosaicControllerTest, ASaveTheDiskCutsShortLeavesTheProjectSavedBefore) {
  const QString project = m_folder.filePath("kept.mos");
  auto mosaic = controller();
  ASSERT_TRUE(openAndWait(*mosaic, threeProjectedCubes(), 3));
  mosaic->saveProject(project);
  QFile before(project);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QString saved = QString::fromUtf8(before.readAll());
  before.close();

  // The size limit and the ignored signal hold for the whole process, so they are set in a child;
  // in this one they would cut short the writes of later tests. The child's failure text comes
  // back as bytes.
  const QByteArray failure = inChildProcess([&]() {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // Lowers only the soft limit, to 64 bytes, which is less than the project needs. The hard
    // limit is passed on as it was.
    const rlimit small{64, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    return failureOf([&] { mosaic->saveProject(project); }).toUtf8();
  });
  EXPECT_TRUE(failure.contains("Unable to write PVL to file")) << failure.toStdString();
  QFile after(project);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved, QString::fromUtf8(after.readAll()));
  // The pattern also matches names that go on after "kept.mos", so a partly written file left
  // beside the project under such a name would show up here.
  EXPECT_EQ(QStringList{"kept.mos"}, QDir(m_folder.path()).entryList({"kept.mos*"}, QDir::Files));
}

TEST_F(MosaicControllerTest, AnImageListedTwiceUnderOneIdKeepsEachStackingThroughSaves) {
  auto original = controller();
  ASSERT_TRUE(openAndWait(*original, threeProjectedCubes(), 3));
  const QString project = m_folder.filePath("three.mos");
  original->saveProject(project);

  // The same image once more under its id; the stacking first names it once, then twice.
  Pvl twice(project);
  PvlObject &images = twice.findObject("Images");
  // Copied first, so that the object added does not refer into the list being extended. Images 2
  // and 3 then have the same id.
  images.addObject(PvlObject(images.object(2)));
  const QString id = original->images()[2]->id();
  PvlObject &zOrdering = twice.findObject("MosaicScene").findObject("ZOrdering");
  // Keeps the stacking of the first two images and drops that of the third, so that each case can
  // append its own entries for the shared id.
  const PvlObject otherImages = [&] {
    PvlObject kept("ZOrdering");
    kept.addKeyword(zOrdering[0], PvlContainer::Append);
    kept.addKeyword(zOrdering[1], PvlContainer::Append);
    return kept;
  }();
  // Stored values against those both images end up with. One value, 3, goes to the first of the
  // pair and the other lands on 4. Two values are taken in turn, so 7 and 3 stay 7 and 3. Two
  // equal values are parted: 3 and 3 become 4 and 3.
  const struct {
    QList<double> stored;
    QList<double> restored;
  } cases[] = {{{3}, {3, 4}}, {{3, 4}, {3, 4}}, {{7, 3}, {7, 3}}, {{3, 3}, {4, 3}}};
  for (const auto &test : cases) {
    // Assigns through the reference, so the entries of the case before disappear from the project
    // itself.
    zOrdering = otherImages;
    for (double z : test.stored) {
      PvlKeyword zValue("ZValue", id);
      zValue += QString::number(z, 'f', 1);
      zOrdering.addKeyword(zValue, PvlContainer::Append);
    }
    const QString input = m_folder.filePath("twice.mos");
    twice.write(input);

    QList<std::string> saves;
    QList<double> stacking;
    QString read = input;
    // The first pass reads the edited project, the second what the first has saved. The expected
    // stacking holds for both, even where the edited project named only one value.
    for (int pass = 0; pass < 2; pass++) {
      const QString next = m_folder.filePath(QString("pass%1.mos").arg(pass));
      auto mosaic = readAndSave(read, 4, next);
      ASSERT_NE(nullptr, mosaic) << "the images arrive";
      read = next;
      QFile saved(read);
      ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
      saves << saved.readAll().toStdString();
      stacking.clear();
      // Indexes 2 and 3 are the image and its twin, in the order of the Images object.
      for (int i = 2; i < 4; i++) {
        stacking << mosaic->getMosaicScene()->cubeToMosaic(mosaic->images()[i])->zValue();
      }
      EXPECT_EQ(test.restored, stacking) << "pass " << pass << " of " << test.stored.count() << " stored";
    }
    EXPECT_EQ(saves[0], saves[1]) << "a project read and saved again is the same file";
  }
}

// Images that share an id (one listed twice, or ids a damaged file gives
// alike) take the file list's entries of that id in turn: a list read is
// saved as it was read. Each took the first entry, the later image was put
// before the earlier, and the list read back was saved in another order.
TEST_F(MosaicControllerTest, ImagesSharingAnIdTakeTheirListEntriesInTurn) {
  auto original = controller();
  ASSERT_TRUE(openAndWait(*original, threeProjectedCubes(), 3));
  const QString project = m_folder.filePath("three.mos");
  original->saveProject(project);
  QStringList ids;
  for (const Image *image : original->images()) ids << image->id();

  // b once more, under its id, listed after c.
  Pvl shared(project);
  PvlObject &images = shared.findObject("Images");
  // The images are now a, b, c and b again, and the group below lists their ids in this same
  // order. If both b took the first entry, the saved order would be a, b, b, c.
  images.addObject(PvlObject(images.object(1)));
  PvlObject group("Group 1");
  group += PvlKeyword("Expanded", "Yes");
  for (const QString &id : {ids[0], ids[1], ids[2], ids[1]}) group += PvlKeyword("Image", id);
  PvlObject &list = shared.findObject("ImageFileList");
  while (list.objects()) list.deleteObject(0);
  list.findKeyword("SortColumn").setValue("13");
  list.addObject(group);
  const QString input = m_folder.filePath("shared.mos");
  shared.write(input);

  QString read = input;
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    const QString next = m_folder.filePath(QString("pass%1.mos").arg(pass));
    ASSERT_NE(nullptr, readAndSave(read, 4, next)) << "the images arrive";
    read = next;
    // Checked after each pass against the group as it was put in, so an order that changes only on
    // the second reading is found too.
    EXPECT_EQ(imageEntries(group), imageEntries(Pvl(read).findObject("ImageFileList").findObject("Group 1")));
  }
}

// The first reading of a project places its images as every later reading of
// the file it saves does, so that read, saved and read again it saves the
// same file. Twins under one id whose names sort apart took the id's entries
// in arrival order and in the file's order of groups, and the name sort
// moved the one that took its twin's;
// names with a line end, which the saved file drops, or empty, which it
// spells Null, sorted otherwise than the saved names; groups out of name
// order gave their images to the group that the sort put at their place.
TEST_F(MosaicControllerTest, AProjectReadAndSavedReadsBackAsItWasSaved) {
  auto original = controller();
  ASSERT_TRUE(openAndWait(*original, threeProjectedCubes(), 3));
  const QString project = m_folder.filePath("three.mos");
  original->saveProject(project);
  // Maps each id to a letter, so that layouts can be written as "b,a,c". An image that an edit
  // gives another's id is shown with that other's letter.
  QHash<QString, QString> letters;
  for (const Image *image : original->images()) letters[image->id()] = QFileInfo(image->fileName()).baseName();

  // The index is the position in the Images object: 0, 1 and 2 are a, b and c. The display name is
  // what the list sorts by; the cube's file name stays.
  const auto setName = [](Pvl &file, int image, const QString &name) {
    file.findObject("Images").object(image).findObject("DisplayProperties").findKeyword("DisplayName").setValue(name);
  };
  // Refers to the images by the ids they had when first saved, so a group can be written down
  // before or after an edit of the names.
  const auto group = [&](const QString &name, const QList<int> &images) {
    PvlObject result(name);
    result += PvlKeyword("Expanded", "Yes");
    for (int image : images) result += PvlKeyword("Image", original->images()[image]->id());
    return result;
  };
  // firstReading is the layout expected after one read and save, and images is how many have to
  // arrive, 4 where an edit adds a twin. The second pass must give the same layout again.
  const struct {
    const char *name;
    std::function<void(Pvl &)> edit;
    QStringList firstReading;
    int images;
  } cases[] = {
      {"twins under one id sort apart",
       [&](Pvl &file) {
         // b takes c's id, so both are shown as c. With the list emptied, the three go into a new
         // Group 2 sorted by name: first.cub is c, then come a and the twin, both named same.cub,
         // which gives "c,a,c".
         file.findObject("Images").object(1).findKeyword("ID").setValue(file.findObject("Images").object(2)["ID"][0]);
         setName(file, 0, "same.cub");
         setName(file, 1, "same.cub");
         setName(file, 2, "first.cub");
         PvlObject &emptied = file.findObject("ImageFileList").object(0);
         while (emptied.hasKeyword("Image")) emptied.deleteKeyword("Image");
       },
       {"Group 1:", "Group 2:c,a,c"}, 3},
      {"twins under one id in groups out of name order",
       [&](Pvl &file) {
         PvlObject &images = file.findObject("Images");
         images.addObject(PvlObject(images.object(0)));
         setName(file, 3, "z.cub");
         PvlObject &list = file.findObject("ImageFileList");
         list.deleteObject(0);
         // Group M sorts before Z, so a's first image takes the entry in M and the twin, z.cub,
         // the one in Z. Within Z, b.cub sorts before z.cub, hence "Z:b,a" although the group
         // lists a first.
         list.addObject(group("Z", {0, 1}));
         list.addObject(group("M", {0, 2}));
       },
       {"M:a,c", "Z:b,a"}, 4},
      {"a name with a line end", [&](Pvl &file) { setName(file, 0, "bLINEENDz.cub"); setName(file, 1, "ba.cub"); },
       {"Group 1:b,a,c"}, 3},
      {"an empty name", [&](Pvl &file) { setName(file, 0, "EMPTYNAME"); setName(file, 1, "M.cub"); },
       {"Group 1:b,a,c"}, 3},
      {"groups out of name order",
       [&](Pvl &file) {
         PvlObject &list = file.findObject("ImageFileList");
         list.deleteObject(0);
         // Z is listed first but sorts last. The images have to stay with the group that names
         // them, not with the position it had.
         list.addObject(group("Z", {0}));
         list.addObject(group("M", {1, 2}));
       },
       {"M:b,c", "Z:a"}, 3},
      {"a group name with a line end",
       [&](Pvl &file) {
         PvlObject &list = file.findObject("ImageFileList");
         list.deleteObject(0);
         // Without its line end this name is saved as N1, which follows N0. With the line end
         // counted it would sort before N0, as that character comes before the digits.
         list.addObject(group("NLINEEND1", {0}));
         list.addObject(group("N0", {1, 2}));
       },
       {"N0:b,c", "N1:a"}, 3},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    Pvl edited(project);
    test.edit(edited);
    const QString input = m_folder.filePath("edited.mos");
    edited.write(input);
    // The writer drops line ends and spells an empty value Null: they go in as a damaged file has them.
    m_folder.writeFile("edited.mos", contentsOf(input).replace("LINEEND", "\r").replace("EMPTYNAME", "\"\""));

    QList<QByteArray> saves;
    QString read = input;
    for (int pass = 0; pass < 2; pass++) {
      const QString next = m_folder.filePath(QString("pass%1.mos").arg(pass));
      ASSERT_NE(nullptr, readAndSave(read, test.images, next)) << "the images arrive";
      read = next;
      saves << contentsOf(read);
    }
    // The layouts show where the images went in readable form; the comparison of bytes below
    // covers the rest of the project as well.
    const QStringList first = listLayout(Pvl(m_folder.filePath("pass0.mos")), letters);
    EXPECT_EQ(test.firstReading, first);
    EXPECT_EQ(first, listLayout(Pvl(m_folder.filePath("pass1.mos")), letters));
    EXPECT_TRUE(saves[0] == saves[1]) << "read and saved again, the same file";
  }
}

TEST_F(MosaicControllerTest, AFirstFormatProjectIsConvertedInMemory) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString b = projectedCube(m_folder, "b.cub", 20, 10);
  // Old display properties under their old keys 0 to 5. The second map has the colour only, to
  // show what becomes of keys a project does not give.
  const QMap<int, QVariant> old = {{0, QColor(1, 2, 3, 4)}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}};
  const QMap<int, QVariant> partial = {{0, QColor(9, 9, 9)}};
  // b appears twice: the later object wins every reference; "gone.cub" is no image at all.
  const Pvl original = oldProject({{"Cube1", a, old}, {"SomethingElse", b, partial}, {"Cube3", b, old}},
                                  {a, b, m_folder.filePath("gone.cub")}, {{a, 3}, {b, 7}}, sceneMapping());
  // The conversion changes its argument in place, so it works on a copy; the original is needed
  // again for the second conversion and for the file.
  Pvl converted = original;
  MosaicController::convertV1ToV2(converted);

  EXPECT_EQ((QStringList{"Images", "ImageFileList", "MosaicScene"}), objectNames(converted));
  const PvlObject &images = converted.findObject("Images");
  ASSERT_EQ(3, images.objects());
  QStringList bareIds;
  for (int i = 0; i < 3; i++) {
    const PvlObject &image = images.object(i);
    // The old objects had names of their own, "Cube1" or "SomethingElse"; after conversion each is
    // called Image.
    EXPECT_EQ("Image", image.name());
    QStringList keywords;
    for (int k = 0; k < image.keywords(); k++) keywords << image[k].name();
    EXPECT_EQ((QStringList{"FileName", "ID"}), keywords) << "Values moved out, ID after FileName";
    EXPECT_EQ((QStringList{"DisplayProperties"}), objectNames(image));
    const QByteArray idBytes = QByteArray::fromHex(image["ID"][0].toLatin1());
    ASSERT_EQ(16, idBytes.size());
    // The ID keyword holds 32 hexadecimal digits, while the file list and the stacking write the
    // same 16 bytes as dashed text. The digits are turned into that form here, so that the
    // references can be compared.
    bareIds << QUuid::fromRfc4122(idBytes).toString().remove("{").remove("}");
  }
  EXPECT_NE(bareIds[1], bareIds[2]) << "two objects of one file get two identifiers";

  const PvlObject &properties = images.object(0).findObject("DisplayProperties");
  EXPECT_EQ("a.cub", properties["DisplayName"][0]);
  const QMap<int, QVariant> values = DisplayProperties::decodeValues(properties["Values"][0]);
  // Old key k comes out as 2 to the power k: 0, 2, 3, 4 and 5 become 1, 4, 8, 16 and 32. The value
  // 2, for old key 1, is absent.
  EXPECT_EQ((QList<int>{1, 4, 8, 16, 32}), values.keys()) << "old key 1 (selected) is not carried over";
  EXPECT_EQ(QColor(1, 2, 3, 4), values[1].value<QColor>());
  EXPECT_EQ(true, values[4].toBool());
  EXPECT_EQ(false, values[8].toBool());
  EXPECT_EQ(true, values[16].toBool());
  EXPECT_EQ(false, values[32].toBool());
  const QMap<int, QVariant> sparse =
      DisplayProperties::decodeValues(images.object(1).findObject("DisplayProperties")["Values"][0]);
  EXPECT_EQ((QList<int>{1, 4, 8, 16, 32}), sparse.keys());
  EXPECT_FALSE(sparse[4].isValid()) << "a missing old key gives an invalid value";

  const PvlObject &group = converted.findObject("ImageFileList").object(0);
  // Expanded and one Image for each of the three listed files; the one without an image keeps its
  // place with an empty value, so the entries around it do not shift.
  ASSERT_EQ(4, group.keywords());
  EXPECT_EQ("Expanded", group[0].name());
  EXPECT_EQ("Image", group[1].name());
  EXPECT_EQ(bareIds[0], group[1][0]);
  EXPECT_EQ(bareIds[2], group[2][0]);
  EXPECT_EQ("", group[3][0]) << "a file no image has";
  const PvlObject &zOrdering = converted.findObject("MosaicScene").findObject("ZOrdering");
  EXPECT_EQ(bareIds[0], zOrdering[0][0]);
  EXPECT_EQ(bareIds[2], zOrdering[1][0]);
  EXPECT_EQ("7", zOrdering[1][1]);

  Pvl second = original;
  MosaicController::convertV1ToV2(second);
  EXPECT_NE(converted.findObject("Images").object(0)["ID"][0], second.findObject("Images").object(0)["ID"][0])
      << "fresh identifiers on every load";

  // Read through the controller, the images arrive with their converted properties and z values.
  const QString file = m_folder.filePath("old.mos");
  // Writes the untouched first-format project, so that readProject() has to notice the format and
  // convert by itself.
  Pvl(original).write(file);
  auto mosaic = controller();
  mosaic->readProject(file);
  ASSERT_TRUE(settleUntil([&] { return mosaic->images().count() == 3; }));
  settle();
  Image *first = imageNamed(*mosaic, "a.cub");
  EXPECT_EQ(QColor(1, 2, 3, 4), first->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>());
  EXPECT_EQ(3.0, mosaic->getMosaicScene()->cubeToMosaic(first)->zValue());
  EXPECT_FALSE(Pvl(file).hasObject("Images")) << "the file itself is not rewritten";
}

TEST_F(MosaicControllerTest, UnreadableProjectsWrapTheirCauseAndKeepWhatWasTaken) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const Pvl valid = oldProject({{"Cube1", a, {}}}, {a}, {{a, 1}}, sceneMapping());
  // One way to damage a valid project, with a word that the reported cause has to contain besides
  // the fixed first line.
  struct Row {
    const char *name;
    std::function<void(Pvl &)> damage;
    QString cause;
  };
  const Row rows[] = {
      {"no Images", [](Pvl &p) { p.findObject("Cubes").setName("Other"); }, "Images"},
      {"no MosaicFileList", [](Pvl &p) { p.deleteObject("MosaicFileList"); }, "MosaicFileList"},
      {"no MosaicScene", [](Pvl &p) { p.deleteObject("MosaicScene"); }, "MosaicScene"},
      {"no FileName", [](Pvl &p) { p.findObject("Cubes").object(0).deleteKeyword("FileName"); }, "FileName"},
      {"no Values", [](Pvl &p) { p.findObject("Cubes").object(0).deleteKeyword("Values"); }, "Values"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Each row damages its own copy, so one row's loss cannot cause the failure another row
    // expects.
    Pvl damaged = valid;
    row.damage(damaged);
    const QString file = m_folder.filePath(QString(row.name).replace(' ', '_') + ".mos");
    damaged.write(file);
    auto mosaic = controller();
    const QString failure = failureOf([&] { mosaic->readProject(file); });
    EXPECT_TRUE(failure.startsWith("**ERROR** Input file is not a valid footmap project.\n")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(row.cause)) << failure.toStdString();
  }

  auto mosaic = controller();
  m_folder.writeFile("syntax.mos", "Object = Images\n  End_Group\n");
  EXPECT_TRUE(failureOf([&] { mosaic->readProject(m_folder.filePath("syntax.mos")); })
                  .startsWith("**ERROR** Input file is not a valid footmap project.\n"));
  EXPECT_TRUE(failureOf([&] { mosaic->readProject(m_folder.filePath("missing.mos")); })
                  .startsWith("**ERROR** Input file is not a valid footmap project.\n"));

  // A second-format file without its optional objects is read; the widgets keep their defaults.
  Pvl bare;
  PvlObject images("Images");
  bare.addObject(images);
  bare.write(m_folder.filePath("bare.mos"));
  EXPECT_EQ("no failure", failureOf([&] { mosaic->readProject(m_folder.filePath("bare.mos")); }));
  EXPECT_EQ(nullptr, mosaic->getMosaicScene()->getProjection());

  // The scene is restored before the file list fails: what it took stays.
  Pvl converted = valid;
  // Converted first, because the keyword to be removed belongs to the second format's file list.
  // The controller is the one from the failed reads above, which have to leave it usable.
  MosaicController::convertV1ToV2(converted);
  converted.findObject("ImageFileList").deleteKeyword("SortColumn");
  converted.write(m_folder.filePath("late.mos"));
  EXPECT_TRUE(failureOf([&] { mosaic->readProject(m_folder.filePath("late.mos")); }).contains("SortColumn"));
  EXPECT_NE(nullptr, mosaic->getMosaicScene()->getProjection());
  settle();
  EXPECT_TRUE(mosaic->images().isEmpty()) << "no images are read from a failed project";
}

// Cubes are named by their full paths: a project saved by footmap started in one folder opens
// from any other, and one naming its cubes relative to the current folder (written by hand, or
// before names were full) is still read there and saved with full paths.
TEST_F(MosaicControllerTest, ProjectsNameTheirCubesByFullPaths) {
  QDir(m_folder.path()).mkpath("data");
  QDir(m_folder.path()).mkpath("elsewhere");
  const QString data = m_folder.filePath("data");
  const QString a = sceneCube(data + "/a.cub", squareFootprint(10, 10, 4));
  const QString b = sceneCube(data + "/b.cub", squareFootprint(12, 11, 4));
  const QString project = m_folder.filePath("relative.mos");
  {
    // The cubes are given relative to this folder, so it has to stay current until both have
    // arrived.
    CurrentFolder here(data);
    auto saved = controller();
    ASSERT_TRUE(openAndWait(*saved, {"a.cub", "./b.cub"}, 2));
    saved->saveProject(project);
  }
  const Pvl written(project);
  const PvlObject &images = written.findObject("Images");
  ASSERT_EQ(2, images.objects());
  // The saved name equals the full path that sceneCube() returned; the "./" given for b is gone as
  // well.
  EXPECT_EQ(a, images.object(0)["FileName"][0]);
  EXPECT_EQ(b, images.object(1)["FileName"][0]);

  // This folder holds no cubes, so a name saved relative to the old one would not be found from
  // here.
  CurrentFolder elsewhere(m_folder.filePath("elsewhere"));
  auto restored = readAndSave(project, 2, m_folder.filePath("again.mos"));
  ASSERT_TRUE(restored) << "every image opens from another folder";

  // A relative name is read against the current folder, as ever, and saved in full.
  Pvl handWritten(project);
  handWritten.findObject("Images").object(0)["FileName"].setValue("a.cub");
  // Seen from the data folder this leads up and back into it. The name saved in the end must be
  // the plain full path, without the detour.
  handWritten.findObject("Images").object(1)["FileName"].setValue("../data/b.cub");
  handWritten.write(m_folder.filePath("hand.mos"));
  // Takes over from the folder set above and is left before it, as objects in one scope are
  // destroyed in reverse order.
  CurrentFolder here(data);
  ASSERT_TRUE(readAndSave(m_folder.filePath("hand.mos"), 2, m_folder.filePath("full.mos")));
  const Pvl fullNames(m_folder.filePath("full.mos"));
  const PvlObject &full = fullNames.findObject("Images");
  EXPECT_EQ(a, full.object(0)["FileName"][0]);
  EXPECT_EQ(b, full.object(1)["FileName"][0]);
}

// Images of a project that cannot be opened (a cube removed, one that is no cube) are named
// once, when the reader is done, and stay in the project: a save writes them back with their
// identifiers, display properties, file list group and stacking value, and a project saved so
// opens them again once their cubes are back.
TEST_F(MosaicControllerTest, ImagesThatCannotBeOpenedAreNamedOnceAndSavedAgain) {
  const QStringList cubes = threeProjectedCubes();
  const QString project = m_folder.filePath("three.mos");
  auto saved = controller();
  ASSERT_TRUE(openAndWait(*saved, cubes, 3));
  // b gets a stacking value and c a colour of its own, so that for both cubes which will fail to
  // open, something beyond the defaults has to survive.
  saved->getMosaicScene()->moveZ(imageNamed(*saved, "b.cub"), 42.5, false);
  imageNamed(*saved, "c.cub")->displayProperties()->setColor(QColor(1, 2, 3, 4));
  saved->saveProject(project);
  const Pvl written(project);

  // Two kinds of failure: b's file is gone, and in c's place there will be a text file that is no
  // cube.
  QFile::rename(cubes[1], cubes[1] + ".away");
  QFile::rename(cubes[2], cubes[2] + ".away");
  m_folder.writeFile("c.cub", "no cube");
  auto mosaic = controller();
  // Connected before the project is read, so that the announcement cannot come too early to be
  // counted.
  QSignalSpy notOpened(mosaic.get(), SIGNAL(projectImagesNotOpened(QStringList, QStringList, bool)));
  // Keeps what the reader prints about the failures out of the test's output; the text is taken
  // back below without being checked.
  testing::internal::CaptureStderr();
  mosaic->readProject(project);
  // Waits for the announcement and not for a number of images, since only one of the three can
  // arrive.
  ASSERT_TRUE(settleUntil([&] { return notOpened.count() == 1; }));
  settle();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, notOpened.count()) << "one announcement";
  // The signal's arguments are the file names, the reasons in the same order and whether the
  // project can be saved. The names follow the project's order.
  EXPECT_EQ((QStringList{cubes[1], cubes[2]}), notOpened[0][0].toStringList());
  EXPECT_TRUE(notOpened[0][2].toBool()) << "the project's projection lets it be saved";
  const QStringList reasons = notOpened[0][1].toStringList();
  ASSERT_EQ(2, reasons.count());
  EXPECT_TRUE(reasons[0].contains(QFileInfo(cubes[1]).fileName())) << reasons[0].toStdString();
  EXPECT_TRUE(reasons[1].contains("c.cub")) << reasons[1].toStdString();
  ASSERT_EQ(1, mosaic->images().count());

  const QString again = m_folder.filePath("again.mos");
  mosaic->saveProject(again);
  const Pvl rewritten(again);
  // Compared with the project saved while all three cubes were open, so the two unopened images
  // must be written in their old places with nothing lost.
  EXPECT_EQ(textOf(written.findObject("Images")), textOf(rewritten.findObject("Images")));
  EXPECT_EQ(textOf(written.findObject("ImageFileList")), textOf(rewritten.findObject("ImageFileList")));
  EXPECT_EQ(textOf(written.findObject("MosaicScene").findObject("ZOrdering")),
            textOf(rewritten.findObject("MosaicScene").findObject("ZOrdering")));

  // The text file has to go first, because QFile::rename() does not replace an existing file and
  // c's cube would stay away.
  QFile::remove(cubes[2]);
  QFile::rename(cubes[1] + ".away", cubes[1]);
  QFile::rename(cubes[2] + ".away", cubes[2]);
  auto back = controller();
  QSignalSpy none(back.get(), SIGNAL(projectImagesNotOpened(QStringList, QStringList, bool)));
  // Reads the project saved while two cubes were unavailable, not the first one, so b's stacking
  // and c's colour must have come through that save.
  back->readProject(again);
  ASSERT_TRUE(settleUntil([&] { return back->images().count() == 3; }));
  settle();
  // Checked only after all three have arrived and events have settled, when a late announcement
  // would already have been counted.
  EXPECT_EQ(0, none.count());
  EXPECT_EQ(42.5, back->getMosaicScene()->cubeToMosaic(imageNamed(*back, "b.cub"))->zValue());
  EXPECT_EQ(QColor(1, 2, 3, 4),
            imageNamed(*back, "c.cub")->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>());
}
