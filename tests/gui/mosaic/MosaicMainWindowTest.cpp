#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QUuid>

#include "CurrentFolder.h"
#include "EventLoopWait.h"
#include "ExpandedPath.h"
#include "FilesBelow.h"
#include "FootmapProgram.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "Image.h"
#include "ImageFileListWidget.h"
#include "ListFileCases.h"
#include "ModalAnswerer.h"
#include "MosaicController.h"
#include "MosaicMainWindow.h"
#include "MosaicSceneWidget.h"
#include "MosaicTesting.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "PvlText.h"
#include "SpecialFiles.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Posts the call, so that an error it raises reaches the application object as a menu slot's would.
  void fromTheEventLoop(const std::function<void()> &call) {
    QMetaObject::invokeMethod(qApp, call, Qt::QueuedConnection);
    QCoreApplication::processEvents();
  }

  QAction *menuEntry(QMainWindow &window, const QString &text) {
    for (QAction *action : window.menuBar()->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  //! The action of that text among the window's own and those its menus hold (the controller's too).
  QAction *actionNamed(QWidget &window, const QString &text) {
    QList<QAction *> actions = window.findChildren<QAction *>();
    for (QMenu *menu : window.findChildren<QMenu *>()) actions += menu->actions();
    for (QAction *action : actions) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  QStringList texts(const QList<QAction *> &actions) {
    QStringList result;
    for (QAction *action : actions) result << (action->isSeparator() ? QString("|") : action->text());
    return result;
  }

  QStringList fileNames(const MosaicController &mosaic) {
    QStringList names;
    for (Image *image : mosaic.images()) names << QFileInfo(image->fileName()).fileName();
    return names;
  }

  QStringList titles(const ModalAnswerer &answerer) {
    QStringList result;
    for (const ModalAnswerer::Seen &seen : answerer.seen()) result << seen.title;
    return result;
  }

  class MosaicMainWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        QCoreApplication::setApplicationName("footmap");
      }

      std::unique_ptr<MosaicMainWindow> window(const QStringList &arguments = {}) {
        std::unique_ptr<MosaicMainWindow> made(FootmapProgram::createWindow(arguments));
        made->show();
        return made;
      }

      static bool waitForImages(MosaicMainWindow &window, int count) {
        const bool arrived = settleUntil([&] { return window.controller()->images().count() >= count; });
        settle();
        return arrived;
      }

      //! A project of the given cubes, saved by a controller of its own.
      QString project(const QString &name, const QStringList &cubes) {
        QSettings settings(m_folder.filePath("other.config"), QSettings::NativeFormat);
        MosaicController mosaic(nullptr, settings);
        mosaic.openImages(cubes);
        settleUntil([&] { return mosaic.images().count() == cubes.count(); });
        mosaic.saveProject(m_folder.filePath(name));
        return m_folder.filePath(name);
      }

      /**
       * Opens the project in a window as its argument, answers the box that
       * names the images not opened, and saves it in place once that many
       * have arrived; the file saved.
       */
      QByteArray openedAndSaved(const QString &project, int images, const QString &screenshot) {
        ModalAnswerer answerer;
        answerer.answer("OK");
        testing::internal::CaptureStderr();
        auto shown = window({project});
        const bool arrived = waitForImages(*shown, images) &&
                             settleUntil([&] { return !answerer.seen().empty(); });
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(arrived);
        EXPECT_EQ("Images Not Opened", titles(answerer).join(", ").toStdString());
        actionNamed(*shown, "Save Project")->trigger();
        GuiScreenshot::save(shown.get(), screenshot);
        return contentsOf(project);
      }

      PoolLimitKeeper m_pool;
      TemporaryFolder m_folder;
  };

  //! How many keywords of the object and the objects within it hold the value first.
  int entriesOf(const PvlObject &object, const QString &value) {
    int count = 0;
    for (int k = 0; k < object.keywords(); k++) {
      if (object[k].size() > 0 && object[k][0] == value) count++;
    }
    for (int i = 0; i < object.objects(); i++) count += entriesOf(object.object(i), value);
    return count;
  }
}


TEST_F(MosaicMainWindowTest, TheWindowAfterStartHoldsAnEmptyDisplayedMosaic) {
  auto shown = window();
  settle();
  GuiScreenshot::save(shown.get(), "after-start");
  EXPECT_EQ("MosaicMainWindow", shown->objectName());
  EXPECT_EQ("footmap", shown->windowTitle());
  EXPECT_EQ("Ready", shown->statusBar()->currentMessage());
  ToolPad *pad = shown->findChild<ToolPad *>("Tool Pad");
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(Qt::RightToolBarArea, shown->toolBarArea(pad));
  EXPECT_FALSE(pad->actions().isEmpty()) << "the scene's tools";
  ASSERT_NE(nullptr, shown->findChild<QToolBar *>("Standard Tools"));
  ASSERT_NE(nullptr, shown->findChild<QToolBar *>("Active Tool"));
  QDockWidget *fileList = shown->findChild<QDockWidget *>("FileListDock");
  QDockWidget *preview = shown->findChild<QDockWidget *>("MosaicPreviewDock");
  ASSERT_NE(nullptr, fileList);
  ASSERT_NE(nullptr, preview);
  EXPECT_EQ("File List", fileList->windowTitle());
  EXPECT_EQ("Mosaic World View", preview->windowTitle());
  EXPECT_EQ(Qt::LeftDockWidgetArea, shown->dockWidgetArea(fileList));
  EXPECT_EQ(shown->controller()->getImageFileList(), fileList->widget());
  EXPECT_EQ(shown->controller()->getMosaicWorldScene(), preview->widget());

  EXPECT_EQ((QStringList{"&File", "&View", "&Settings", "&Help"}), texts(shown->menuBar()->actions()));
  for (QAction *entry : shown->menuBar()->actions()) EXPECT_TRUE(entry->isVisible()) << entry->text().toStdString();
  QMenu *file = menuEntry(*shown, "&File")->menu();
  EXPECT_EQ((QStringList{"Open Cube...", "Open Cube List...", "|", "Load Project...", "Save Project",
                         "Save Project As...", "Close Project", "|", "&Export", "Exit"}),
            texts(file->actions()));
  EXPECT_EQ(QKeySequence("Ctrl+S"), actionNamed(*shown, "Save Project")->shortcut());
  for (const char *needsProject : {"Save Project", "Save Project As...", "Close Project"}) {
    EXPECT_TRUE(actionNamed(*shown, needsProject)->isEnabled()) << needsProject;
  }
  EXPECT_EQ("Set &Thread Limit", menuEntry(*shown, "&Settings")->menu()->actions().last()->text());
  EXPECT_EQ((QStringList{"&What's This", "footmap &Help"}), texts(menuEntry(*shown, "&Help")->menu()->actions()));

  // A menu whose actions all go is hidden, a submenu judged by its own actions.
  QMenu *exportMenu = actionNamed(*shown, "&Export")->menu();
  ASSERT_EQ(3, exportMenu->actions().count());
  qDeleteAll(exportMenu->actions());
  EXPECT_FALSE(exportMenu->menuAction()->isVisible());
  EXPECT_TRUE(menuEntry(*shown, "&File")->isVisible()) << "separators still count";
  // Hidden actions alone do not show a menu, once a departure has it judged again.
  QMenu *settings = menuEntry(*shown, "&Settings")->menu();
  for (QAction *action : settings->actions()) action->setVisible(false);
  EXPECT_TRUE(menuEntry(*shown, "&Settings")->isVisible());
  delete settings->actions().last();
  EXPECT_FALSE(menuEntry(*shown, "&Settings")->isVisible());

  // A close leaves a fresh mosaic whose actions fill the menus again.
  shown->closeMosaic();
  EXPECT_TRUE(exportMenu->menuAction()->isVisible());
  EXPECT_EQ(3, exportMenu->actions().count());
  EXPECT_TRUE(menuEntry(*shown, "&Settings")->isVisible());
  EXPECT_EQ(texts(menuEntry(*shown, "&View")->menu()->actions()).count("|"), 1) << "no separator is left behind";
  settle();
  EXPECT_EQ(4, shown->statusBar()->findChildren<QProgressBar *>().count()) << "nor progress bars";
  EXPECT_TRUE(shown->controller()->getMosaicScene()->isVisible());
  GuiScreenshot::save(shown.get(), "after-close");
}

TEST_F(MosaicMainWindowTest, CubesFromTheDialogFillTheListTheWorldViewAndTheScene) {
  const QStringList cubes = {projectedCube(m_folder, "a.cub", 10, 10), projectedCube(m_folder, "b.cub", 13, 11),
                             projectedCube(m_folder, "c.cub", 16, 9), framerCube(m_folder, "framer.cub", 12, 13)};
  auto shown = window();
  shown->resize(1000, 700);
  {
    ModalAnswerer answerer;
    answerer.answer("Open", [&](QDialog *dialog) {
      auto *files = static_cast<QFileDialog *>(dialog);
      files->setDirectory(m_folder.path());
      files->selectFile("\"a.cub\" \"b.cub\" \"c.cub\" \"framer.cub\"");
    });
    actionNamed(*shown, "Open Cube...")->trigger();
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Open Cubes", answerer.seen()[0].title);
  }
  ASSERT_TRUE(waitForImages(*shown, 4));
  EXPECT_EQ((QStringList{"a.cub", "b.cub", "c.cub", "framer.cub"}), fileNames(*shown->controller()));
  settle();
  GuiScreenshot::save(shown.get(), "four-cubes");

  // An unsaved mosaic: the first save asks for a name, used as given; later saves do not ask.
  const QString plain = m_folder.filePath("saved");
  {
    ModalAnswerer answerer;
    answerer.answer("Save", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(plain); });
    actionNamed(*shown, "Save Project")->trigger();
    EXPECT_EQ((QStringList{"Save Project"}), titles(answerer));
  }
  EXPECT_EQ(plain, shown->projectFileName());
  ASSERT_TRUE(QFile::exists(plain));
  QFile::remove(plain);
  {
    ModalAnswerer answerer;
    actionNamed(*shown, "Save Project")->trigger();
    EXPECT_TRUE(answerer.seen().empty());
  }
  EXPECT_TRUE(QFile::exists(plain));

  // Closing discards without a question and stores the limit; the empty mosaic asks again.
  {
    ModalAnswerer answerer;
    answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(2); });
    actionNamed(*shown, "Set &Thread Limit")->trigger();
  }
  actionNamed(*shown, "Close Project")->trigger();
  settle();
  EXPECT_TRUE(shown->controller()->images().isEmpty());
  EXPECT_EQ("", shown->projectFileName());
  EXPECT_TRUE(actionNamed(*shown, "Save Project")->isEnabled());
  QSettings stored(QDir::homePath() + "/.Tavi/footmap/footmap.config", QSettings::NativeFormat);
  EXPECT_EQ(3, stored.value("MosaicController/maxThreads").toInt());
  {
    ModalAnswerer answerer;
    answerer.answer("Cancel");
    actionNamed(*shown, "Save Project")->trigger();
    EXPECT_EQ((QStringList{"Save Project"}), titles(answerer));
  }

  // Loading the saved project brings the four back.
  {
    ModalAnswerer answerer;
    answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(plain); });
    actionNamed(*shown, "Load Project...")->trigger();
    EXPECT_EQ((QStringList{"Load Project"}), titles(answerer));
  }
  ASSERT_TRUE(waitForImages(*shown, 4));
  EXPECT_EQ(plain, shown->projectFileName());
  EXPECT_EQ((QStringList{"a.cub", "b.cub", "c.cub", "framer.cub"}), fileNames(*shown->controller()));

  // Closing the window closes the mosaic first, so a limit chosen since is stored.
  {
    ModalAnswerer answerer;
    answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(5); });
    actionNamed(*shown, "Set &Thread Limit")->trigger();
  }
  shown->close();
  stored.sync();
  EXPECT_EQ(6, stored.value("MosaicController/maxThreads").toInt());
}

TEST_F(MosaicMainWindowTest, TheCommandLineOpensCubesListsAndOneProject) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString b = projectedCube(m_folder, "b.cub", 15, 10);
  const QString c = projectedCube(m_folder, "c.cub", 20, 10);
  QFile::rename(a, m_folder.filePath("a.CUB"));
  m_folder.writeFile("b.Lis", (b + "\n# a comment\n" + c + "\n").toUtf8());
  m_folder.writeFile("comments.lis", "# only\n  # comments\n");
  m_folder.writeFile("blank.txt", (b + "\n\n").toUtf8());
  m_folder.writeFile("unended.lis", (b + "\n" + c).toUtf8());
  m_folder.writeFile("damaged.mos", "Object = Images\n  End_Group\n");
  const QString p1 = project("p1.mos", {b});
  const QString p2 = project("p2.mos", {c});
  CurrentFolder here(m_folder.path());

  struct Row {
    QStringList arguments;
    QStringList boxes;
    QStringList opened;
    QString project;
  };
  const Row rows[] = {
      {{"a.CUB", "b.Lis"}, {}, {"a.CUB", "b.cub", "c.cub"}, ""},
      {{"p1.mos", "p2.mos"}, {"Multiple Projects Specified"}, {"b.cub"}, "p1.mos"},
      {{"damaged.mos", "p2.mos"}, {"Problem Loading File"}, {"c.cub"}, "p2.mos"},
      // The project is read before the cubes, wherever it stands.
      {{"a.CUB", "P1.MOS"}, {}, {"b.cub", "a.CUB"}, "P1.MOS"},
      {{"x.cub+1", "notes.doc", "comments.lis"}, {}, {}, ""},
      // A blank line names nothing.
      {{"blank.txt"}, {}, {"b.cub"}, ""},
      {{"missing.lis", "a.CUB"}, {"Problem Loading File"}, {"a.CUB"}, ""},
      // A last line without its line break names a cube too.
      {{"unended.lis"}, {}, {"b.cub", "c.cub"}, ""},
  };
  QFile::copy(p1, m_folder.filePath("P1.MOS"));
  for (const Row &row : rows) {
    SCOPED_TRACE(row.arguments.join(" ").toStdString());
    ModalAnswerer answerer;
    for (int i = 0; i < row.boxes.count(); i++) answerer.answer("OK");
    auto shown = window(row.arguments);
    if (!row.opened.isEmpty()) {
      ASSERT_TRUE(waitForImages(*shown, row.opened.count()));
    }
    settle();
    EXPECT_EQ(row.boxes, titles(answerer));
    EXPECT_TRUE(answerer.unanswered().isEmpty());
    EXPECT_EQ(row.opened, fileNames(*shown->controller()));
    EXPECT_EQ(row.project, shown->projectFileName());
    if (row.arguments.first() == "damaged.mos") {
      EXPECT_TRUE(answerer.seen()[0].text.contains("Input file is not a valid footmap project"));
    }
  }
}

// A display name without blanks is saved bare and continued with hyphens,
// about 30,000 lines for two million characters, which the reader parsed
// whole again at every line: the window showed after minutes.
TEST_F(MosaicMainWindowTest, AProjectWithALongDisplayNameOpensAndSavesItBack) {
  const QString saved = project("long.mos", {projectedCube(m_folder, "a.cub", 10, 10)});
  QString name;
  for (int i = 0; i < 2000000; i++) name += QChar('a' + i % 26);
  Pvl file(saved);
  file.findObject("Images").object(0).findObject("DisplayProperties").findKeyword("DisplayName").setValue(name);
  file.write(saved);

  auto shown = window({saved});
  ASSERT_TRUE(waitForImages(*shown, 1));
  EXPECT_TRUE(shown->controller()->images()[0]->displayProperties()->displayName() == name);
  GuiScreenshot::save(shown.get(), "footmap-long-display-name");
  shown->controller()->saveProject(m_folder.filePath("again.mos"));
  const Pvl again(m_folder.filePath("again.mos"));
  EXPECT_TRUE(again.findObject("Images").object(0).findObject("DisplayProperties")["DisplayName"][0] ==
              name);
}

// A project naming a cube that is gone opens the rest and says so in one box; the project
// keeps the image, so that Save Project does not write it away unasked.
TEST_F(MosaicMainWindowTest, AProjectsMissingCubesAreNamedInOneBoxAndKeptBySaving) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString b = projectedCube(m_folder, "b.cub", 15, 10);
  const QString c = projectedCube(m_folder, "c.cub", 20, 10);
  const QString saved = project("three.mos", {a, b, c});
  QFile::remove(b);
  QFile::remove(c);
  ModalAnswerer answerer("missing");
  answerer.answer("OK");
  auto shown = window({saved});
  ASSERT_TRUE(waitForImages(*shown, 1));
  ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
  settle();
  ASSERT_EQ((QStringList{"Images Not Opened"}), titles(answerer));
  EXPECT_EQ("These images of the project could not be opened. They stay in the project, and "
            "saving it keeps them:\n\n" + b + "\n" + c,
            answerer.seen()[0].text);
  // Each with the reader's reason, which reached only the terminal.
  const QStringList details = answerer.seen()[0].details.split("\n\n");
  ASSERT_EQ(2, details.count()) << answerer.seen()[0].details.toStdString();
  EXPECT_TRUE(details[0].startsWith(b + "\n**")) << details[0].toStdString();
  EXPECT_TRUE(details[1].startsWith(c + "\n**")) << details[1].toStdString();
  EXPECT_TRUE(answerer.unanswered().isEmpty());

  actionNamed(*shown, "Save Project")->trigger();
  const Pvl written(saved);
  const PvlObject &images = written.findObject("Images");
  ASSERT_EQ(3, images.objects()) << "no image is dropped";
  EXPECT_EQ(b, images.object(1)["FileName"][0]);
  EXPECT_EQ(c, images.object(2)["FileName"][0]);

  // A long list names a screenful, and the rest by their number.
  QStringList many;
  for (int i = 1; i <= 25; i++) many << QString("/gone/%1.cub").arg(i);
  answerer.answer("OK");
  emit shown->controller()->projectImagesNotOpened(many, QStringList(), true);
  ASSERT_TRUE(settleUntil([&] { return answerer.seen().size() == 2; }));
  EXPECT_TRUE(answerer.seen()[1].text.endsWith("\n/gone/20.cub\nand 5 more")) << answerer.seen()[1].text.toStdString();
  EXPECT_EQ(many.join("\n"), answerer.seen()[1].details) << "the whole list is under the details";
}

// An image that did not open took the first file list entry and stacking value of its
// identifier, though an opened image of that identifier had taken them: the save wrote them as
// the opened one's and again as its own, and each save of a save wrote them once more. Two
// images under one identifier, or two IDs too short to hold one, which read as the nil one.
TEST_F(MosaicMainWindowTest, AProjectOfSharedOrGarbledIdsSavedAndSavedAgainIsTheSameFile) {
  const QString nil = QUuid().toString().remove("{").remove("}");
  const QString shared = "0123456789abcdef0123456789abcdef";
  const struct {
    const char *name;
    QString first;
    QString second;
    //! The identifier both images read as.
    QString id;
  } cases[] = {{"garbled", "a1b2c3", "d4e5notanid", nil},
               {"shared", shared, shared, "01234567-89ab-cdef-0123-456789abcdef"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString a = projectedCube(m_folder, QString(c.name) + "-a.cub", 10, 10);
    const QString b = projectedCube(m_folder, QString(c.name) + "-b.cub", 15, 10);
    const QString saved = project(QString(c.name) + ".mos", {a, b});
    Pvl file(saved);
    file.findObject("Images").object(0).findKeyword("ID").setValue(c.first);
    file.findObject("Images").object(1).findKeyword("ID").setValue(c.second);
    file.write(saved);
    QFile::remove(b);

    const QByteArray first = openedAndSaved(saved, 1, QString("footmap-%1-ids-first").arg(c.name));
    const QByteArray second = openedAndSaved(saved, 1, QString("footmap-%1-ids-second").arg(c.name));
    EXPECT_EQ(first.toStdString(), second.toStdString()) << "a save of a save is the same file";
    const Pvl written(saved);
    EXPECT_EQ(1, entriesOf(written.findObject("ImageFileList"), c.id));
    EXPECT_EQ(1, entriesOf(written.findObject("MosaicScene").findObject("ZOrdering"), c.id));
    EXPECT_EQ(c.second, written.findObject("Images").object(1)["ID"][0]) << "kept as it was";
  }
}

// An image object without an identifier is told apart by its file name. One that cannot be
// read, before an image of the same file, took that image's arrival: it was saved no more,
// and the image that arrived was saved twice.
TEST_F(MosaicMainWindowTest, AnUnreadableImageWithoutIdIsKeptBesideAnotherOfItsFile) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString saved = project("twins.mos", {a});
  Pvl file(saved);
  PvlObject &images = file.findObject("Images");
  PvlObject unreadable = images.object(0);
  unreadable.deleteKeyword("ID");
  unreadable.findObject("DisplayProperties").setName("DisplayPropertiez");
  const std::string readable = textOf(images.object(0));
  images.deleteObject(0);
  images.addObject(unreadable);
  images.addObject(PvlObject(Pvl(saved).findObject("Images").object(0)));
  file.write(saved);

  const QByteArray first = openedAndSaved(saved, 1, "footmap-unreadable-twin");
  const Pvl writtenFile(saved);
  const PvlObject &written = writtenFile.findObject("Images");
  QStringList kept;
  for (int i = 0; i < written.objects(); i++) kept << QString::fromStdString(textOf(written.object(i)));
  kept.sort();
  QStringList expected{QString::fromStdString(readable), QString::fromStdString(textOf(unreadable))};
  expected.sort();
  EXPECT_EQ(expected.join("").toStdString(), kept.join("").toStdString()) << "each image once";
  EXPECT_EQ(first.toStdString(), openedAndSaved(saved, 1, "footmap-unreadable-twin-again").toStdString());
}

// Two images of one identifier, the unreadable one first: a cube gone, or the same cube with
// display properties that cannot be read. The opened image took the unreadable one's place,
// so that the box named the opened cube, without a reason, and a save wrote the opened one
// twice and dropped the other. Each is named with its reason and kept, whatever its place.
TEST_F(MosaicMainWindowTest, AnUnreadableImageBeforeAnOpenedOneOfItsIdIsNamedAndKept) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString gone = m_folder.filePath("gone.cub");
  const struct {
    const char *name;
    std::function<void(PvlObject &)> damage;
    const char *reason;
  } cases[] = {
      {"gone", [&](PvlObject &image) { image["FileName"].setValue(gone); }, "gone.cub"},
      {"damaged",
       [](PvlObject &image) { image.findObject("DisplayProperties").setName("DisplayPropertiez"); },
       "DisplayProperties"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString saved = project(QString(c.name) + ".mos", {a});
    Pvl file(saved);
    PvlObject &images = file.findObject("Images");
    PvlObject unreadable = images.object(0);
    c.damage(unreadable);
    const PvlObject readable = images.object(0);
    images.deleteObject(0);
    images.addObject(unreadable);
    images.addObject(readable);
    file.write(saved);

    ModalAnswerer answerer(QString("footmap-unreadable-first-%1").arg(c.name));
    answerer.answer("OK");
    testing::internal::CaptureStderr();
    auto shown = window({saved});
    ASSERT_TRUE(waitForImages(*shown, 1));
    ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ((QStringList{"Images Not Opened"}), titles(answerer));
    const QString named = unreadable["FileName"][0];
    EXPECT_EQ("These images of the project could not be opened. They stay in the project, and "
              "saving it keeps them:\n\n" + named,
              answerer.seen()[0].text);
    EXPECT_TRUE(answerer.seen()[0].details.startsWith(named + "\n**")) << answerer.seen()[0].details.toStdString();
    EXPECT_TRUE(answerer.seen()[0].details.contains(c.reason)) << answerer.seen()[0].details.toStdString();

    actionNamed(*shown, "Save Project")->trigger();
    GuiScreenshot::save(shown.get(), QString("footmap-unreadable-first-%1").arg(c.name));
    const Pvl writtenFile(saved);
    const PvlObject &written = writtenFile.findObject("Images");
    ASSERT_EQ(2, written.objects());
    QStringList kept{QString::fromStdString(textOf(written.object(0))),
                     QString::fromStdString(textOf(written.object(1)))};
    kept.sort();
    QStringList expected{QString::fromStdString(textOf(readable)), QString::fromStdString(textOf(unreadable))};
    expected.sort();
    EXPECT_EQ(expected.join("").toStdString(), kept.join("").toStdString()) << "each image once";
    const QByteArray first = contentsOf(saved);
    EXPECT_EQ(first.toStdString(), openedAndSaved(saved, 1, QString("footmap-unreadable-first-%1-again").arg(c.name)).toStdString());
  }
}

// A project none of whose images opens and that holds no map projection cannot be saved
// ("Cannot save a scene without a projection to a project file"), yet the box said that
// saving it keeps them. It says what a save can do: once a cube has opened, the save keeps
// them.
TEST_F(MosaicMainWindowTest, AProjectWithoutAProjectionWhoseImagesAllFailPromisesNoSave) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString b = projectedCube(m_folder, "b.cub", 15, 10);
  const QString saved = project("unprojected.mos", {b});
  Pvl file(saved);
  file.deleteObject("MosaicScene");
  file.write(saved);
  QFile::remove(b);
  const QByteArray before = contentsOf(saved);

  ModalAnswerer answerer("footmap-unprojected");
  answerer.answer("OK");
  testing::internal::CaptureStderr();
  auto shown = window({saved});
  ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ((QStringList{"Images Not Opened"}), titles(answerer));
  EXPECT_EQ("These images of the project could not be opened. They stay in the project, but it "
            "has no map projection and cannot be saved until a cube is opened or a map file is "
            "loaded; saving it then keeps them:\n\n" + b,
            answerer.seen()[0].text);

  GuiTestApplication::showErrorBoxes(true);
  answerer.answer("OK");
  fromTheEventLoop([&] { actionNamed(*shown, "Save Project")->trigger(); });
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ((QStringList{"Images Not Opened", "Error"}), titles(answerer));
  EXPECT_TRUE(answerer.seen()[1].text.contains("Cannot save a scene without a projection to a project file"))
      << answerer.seen()[1].text.toStdString();
  EXPECT_EQ(before, contentsOf(saved)) << "nothing is written";

  answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(a); });
  actionNamed(*shown, "Open Cube...")->trigger();
  ASSERT_TRUE(waitForImages(*shown, 1));
  actionNamed(*shown, "Save Project")->trigger();
  GuiScreenshot::save(shown.get(), "footmap-unprojected-saved");
  const Pvl written(saved);
  const PvlObject &images = written.findObject("Images");
  ASSERT_EQ(2, images.objects());
  EXPECT_EQ(a, images.object(0)["FileName"][0]);
  EXPECT_EQ(b, images.object(1)["FileName"][0]);
  EXPECT_TRUE(written.hasObject("MosaicScene"));
}

// Cubes named in letters outside ASCII, as a user's files are on a UTF-8
// system. The PVL writer made "\u03a9mega.cub" "?mega.cub", and its reader
// ended the file at the first "\u00e9": Save Project As with caf\u00e9.cub
// wrote a project footmap refused, and Ctrl+S of a good project after
// adding it lost its other images too.
TEST_F(MosaicMainWindowTest, CubesNamedOutsideAsciiAreSavedAndReopenedThroughTheDialogs) {
  const QStringList names{
      "a.cub", QString::fromUtf8("caf\u00e9.cub"), QString::fromUtf8("\u03a9mega.cub"),
      QString::fromUtf8("\u5730\u56f3.cub"), QString::fromUtf8("smile\U0001F642.cub")};
  for (int i = 0; i < names.count(); i++) {
    projectedCube(m_folder, names[i], 10 + 4 * i, 10);
  }
  auto shown = window();
  shown->resize(1000, 700);
  ModalAnswerer answerer("outside-ascii");
  // Errors of the menus' slots as the user sees them, also after a failed assertion.
  struct ErrorBoxes {
    ErrorBoxes() {
      GuiTestApplication::showErrorBoxes(true);
    }
    ~ErrorBoxes() {
      GuiTestApplication::showErrorBoxes(false);
    }
  } errorBoxes;
  auto choose = [&](const QString &action, const QStringList &files) {
    answerer.answer(action.startsWith("Save") ? "Save" : "Open", [=](QDialog *dialog) {
      auto *chooser = static_cast<QFileDialog *>(dialog);
      chooser->setDirectory(m_folder.path());
      chooser->selectFile(files.count() == 1 ? files[0] : "\"" + files.join("\" \"") + "\"");
    });
    fromTheEventLoop([&] { actionNamed(*shown, action)->trigger(); });
  };
  auto reload = [&](const QString &project) {
    choose("Load Project...", {project});
    return waitForImages(*shown, names.count()) && project == shown->projectFileName();
  };

  // A good project of an ASCII name, then the others added and saved with Ctrl+S.
  choose("Open Cube...", {"a.cub"});
  ASSERT_TRUE(waitForImages(*shown, 1));
  const QString good = m_folder.filePath("good.mos");
  choose("Save Project As...", {good});
  ASSERT_EQ(good, shown->projectFileName());
  choose("Open Cube...", names.mid(1));
  ASSERT_TRUE(waitForImages(*shown, names.count()));
  const QStringList opened = fileNames(*shown->controller());
  EXPECT_EQ(names.count(), QSet<QString>(opened.begin(), opened.end()).count())
      << opened.join(", ").toStdString();
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
  QTest::keyClick(shown.get(), Qt::Key_S, Qt::ControlModifier);
  // Text other programs of the system read: UTF-8.
  for (const QString &name : names) {
    EXPECT_TRUE(contentsOf(good).contains(name.toUtf8())) << name.toStdString();
  }
  ASSERT_TRUE(reload(good)) << titles(answerer).join(", ").toStdString();
  EXPECT_EQ(opened, fileNames(*shown->controller()));

  // Saved as a project whose own name holds such letters, and opened again.
  const QString named = m_folder.filePath(QString::fromUtf8("\u00e9t\u00e9 \u5730\u56f3.mos"));
  choose("Save Project As...", {named});
  ASSERT_TRUE(reload(named)) << titles(answerer).join(", ").toStdString();
  EXPECT_EQ(opened, fileNames(*shown->controller()));
  settle();
  GuiScreenshot::save(shown.get(), "footmap-outside-ascii");
  EXPECT_EQ((QStringList{"Open Cubes", "Save Project", "Open Cubes", "Load Project", "Save Project",
                         "Load Project"}),
            titles(answerer));
}

// A cube list is UTF-8 text, as the shell writes it ("printf '%s\n' *.cub >
// list.lis"), or, written before, Latin-1: read as Latin-1 alone, the first
// named "caf\u00c3\u00a9.cub" and footmap opened none of its cubes.
TEST_F(MosaicMainWindowTest, ACubeListInUtf8OrLatin1OpensItsCubes) {
  const QString cafe = projectedCube(m_folder, QString::fromUtf8("caf\u00e9.cub"), 10, 10);
  const QString omega =
      projectedCube(m_folder, QString::fromUtf8("\u03a9mega \U0001F642.cub"), 14, 10);
  struct Row {
    const char *name;
    QByteArray list;
    QStringList opened;
  };
  const Row rows[] = {
      {"utf8.lis",
       (cafe + "\n" + omega + "\n").toUtf8(),
       {QFileInfo(cafe).fileName(), QFileInfo(omega).fileName()}},
      {"latin1.lis", cafe.toLatin1() + "\n", {QFileInfo(cafe).fileName()}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QString list = m_folder.writeFile(row.name, row.list);
    auto shown = window();
    ModalAnswerer answerer;
    answerer.answer("Open",
                    [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(list); });
    actionNamed(*shown, "Open Cube List...")->trigger();
    ASSERT_TRUE(waitForImages(*shown, row.opened.count()));
    QStringList opened = fileNames(*shown->controller());
    opened.sort();
    EXPECT_EQ(row.opened, opened);
  }
}

// A list written on Windows: CRLF line ends and, from Notepad, a byte-order mark before the
// first line. The CR stayed in every name and the mark in the first ("Unable to open
// [.../b.cub^M]"), so that none of its cubes opened, and a comment line behind the mark was
// taken for a name. Through the dialog and the command line alike.
TEST_F(MosaicMainWindowTest, AListWrittenOnWindowsOpensItsCubesFromTheDialogAndTheCommandLine) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString b = projectedCube(m_folder, QString::fromUtf8("caf\u00e9 b.cub"), 14, 10);
  const QByteArray mark = "\xef\xbb\xbf";
  struct Row {
    const char *name;
    QByteArray list;
  };
  const Row rows[] = {
      {"marked.lis", mark + a.toUtf8() + "\r\n" + b.toUtf8() + "\r\n"},
      {"marked-comment.lis",
       mark + "# the mosaic's cubes\r\n" + a.toUtf8() + "\r\n  # and\r\n" + b.toUtf8()},
  };
  for (const Row &row : rows) {
    const QString list = m_folder.writeFile(row.name, row.list);
    for (const bool fromDialog : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (fromDialog ? " from the dialog" : " on the command line"));
      ModalAnswerer answerer;
      std::unique_ptr<MosaicMainWindow> shown;
      if (fromDialog) {
        shown = window();
        answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(list); });
        actionNamed(*shown, "Open Cube List...")->trigger();
      }
      else {
        shown = window({list});
      }
      ASSERT_TRUE(waitForImages(*shown, 2)) << titles(answerer).join(", ").toStdString();
      QStringList opened;
      for (Image *image : shown->controller()->images()) opened << image->fileName();
      opened.sort();
      EXPECT_EQ((QStringList{a, b}), opened);
      EXPECT_EQ(fromDialog ? QStringList{"Open Cube List"} : QStringList(), titles(answerer))
          << "no box of cubes not opened";
      GuiScreenshot::save(shown.get(), QString("footmap-windows-list-%1-%2")
                                           .arg(QFileInfo(row.name).baseName())
                                           .arg(fromDialog ? "dialog" : "command-line"));
    }
  }
}

// One list, however it was written, opens the same cubes. Empty lines and lines of blanks
// (between CRLF lines, Notepad's Enter after the last name) were names of no file, which a
// "Cubes Not Opened" box named; a quoted name kept its quotes ("Unable to open
// [.../"a.cub"]"); CR line ends made one name of the whole list. A list of nothing but such
// lines names no cube, and says so.
TEST_F(MosaicMainWindowTest, EveryWayOfWritingAListOpensTheSameCubes) {
  const QStringList cubes{projectedCube(m_folder, "a.cub", 10, 10),
                          projectedCube(m_folder, "b.cub", 14, 10)};
  // The answers after the chooser's are queued before the list is opened.
  const auto openList = [&](const QString &list, ModalAnswerer &answerer, const QStringList &then) {
    auto shown = window();
    answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(list); });
    for (const QString &button : then) answerer.answer(button);
    fromTheEventLoop([&] { actionNamed(*shown, "Open Cube List...")->trigger(); });
    return shown;
  };
  for (const ListFileCase &c : listFileCases(cubes)) {
    SCOPED_TRACE(c.name.toStdString());
    ModalAnswerer answerer;
    auto shown = openList(m_folder.writeFile("lists/" + c.name, c.text), answerer, {});
    ASSERT_TRUE(waitForImages(*shown, 2)) << titles(answerer).join(", ").toStdString();
    QStringList opened;
    for (Image *image : shown->controller()->images()) opened << image->fileName();
    opened.sort();
    EXPECT_EQ(cubes, opened);
    EXPECT_EQ(QStringList{"Open Cube List"}, titles(answerer)) << "no box of cubes not opened";
    GuiScreenshot::save(shown.get(), "footmap-list-" + QFileInfo(c.name).baseName());
  }

  ModalAnswerer answerer("footmap-blank-list");
  GuiTestApplication::showErrorBoxes(true);
  auto shown = openList(m_folder.writeFile("lists/blank.lis", "\r\n  \r\n\t\r\n\"\"\r\n"), answerer,
                        {"OK"});
  GuiTestApplication::showErrorBoxes(false);
  settle();
  ASSERT_EQ((QStringList{"Open Cube List", "Error"}), titles(answerer));
  EXPECT_TRUE(answerer.seen()[1].text.contains("No files were found inside the file list"))
      << answerer.seen()[1].text.toStdString();
  EXPECT_TRUE(shown->controller()->images().isEmpty());
}

// Cubes of a list that cannot be opened are named in one box once the reading is done, each
// with the reader's reason under the details: the reasons reached only the terminal, so a
// list of cubes footmap could not read opened nothing and said nothing.
TEST_F(MosaicMainWindowTest, CubesOfAListThatCannotBeOpenedAreNamedWithTheirReasons) {
  const QString good = projectedCube(m_folder, QString::fromUtf8("caf\u00e9.cub"), 10, 10);
  const QString missing = m_folder.filePath(QString::fromUtf8("\u03a9mega.cub"));
  const QString damaged = m_folder.writeFile("damaged.cub", "Object = Core\n  Group = Dimensions\n");
  const QString list =
      m_folder.writeFile("cubes.lis", (missing + "\n" + good + "\n" + damaged + "\n").toUtf8());
  ModalAnswerer answerer("footmap-cubes-not-opened");
  answerer.answer("OK");
  testing::internal::CaptureStderr();
  auto shown = window({list});
  ASSERT_TRUE(waitForImages(*shown, 1));
  ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ((QStringList{QFileInfo(good).fileName()}), fileNames(*shown->controller()));
  ASSERT_EQ((QStringList{"Cubes Not Opened"}), titles(answerer));
  EXPECT_EQ("These cubes could not be opened:\n\n" + missing + "\n" + damaged, answerer.seen()[0].text);
  const QStringList details = answerer.seen()[0].details.split("\n\n");
  ASSERT_EQ(2, details.count()) << answerer.seen()[0].details.toStdString();
  EXPECT_TRUE(details[0].startsWith(missing + "\n**")) << details[0].toStdString();
  EXPECT_TRUE(details[0].contains(missing.mid(missing.lastIndexOf('/') + 1))) << details[0].toStdString();
  EXPECT_TRUE(details[1].startsWith(damaged + "\n**")) << details[1].toStdString();
  EXPECT_TRUE(answerer.unanswered().isEmpty());

  // Cubes opened later are announced on their own, not with those named before.
  answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(list); });
  answerer.answer("OK");
  testing::internal::CaptureStderr();
  actionNamed(*shown, "Open Cube List...")->trigger();
  ASSERT_TRUE(settleUntil([&] { return answerer.seen().size() == 3; }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(answerer.seen()[0].text, answerer.seen()[2].text);
  GuiScreenshot::save(shown.get(), "footmap-cubes-not-opened");
}

// Arguments that are no regular files are refused before anything is read from them: a FIFO
// would block the window's start waiting for a writer, a device never end. A project is then
// a file that cannot be read, and a cube is left out by the reader as one it cannot open.
TEST_F(MosaicMainWindowTest, ArgumentsThatAreNoRegularFilesAreRefused) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(m_folder.filePath("fifo.mos")).constData(), 0600));
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(m_folder.filePath("fifo.cub")).constData(), 0600));
  ASSERT_TRUE(QFile::link("/dev/zero", m_folder.filePath("zero.mos")));
  ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder.cub"));
  struct Row {
    QStringList arguments;
    QStringList boxes;
  };
  const Row rows[] = {
      {{m_folder.filePath("fifo.mos"), a}, {"Problem Loading File"}},
      {{m_folder.filePath("zero.mos"), a}, {"Problem Loading File"}},
      {{m_folder.filePath("fifo.cub"), m_folder.filePath("folder.cub"), a}, {"Cubes Not Opened"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.arguments.join(" ").toStdString());
    ModalAnswerer answerer;
    for (int i = 0; i < row.boxes.count(); i++) answerer.answer("OK");
    testing::internal::CaptureStderr();
    auto shown = window(row.arguments);
    ASSERT_TRUE(waitForImages(*shown, 1));
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(row.boxes, titles(answerer));
    EXPECT_EQ((QStringList{"a.cub"}), fileNames(*shown->controller()));
    ASSERT_EQ(1, answerer.seen().size());
    if (row.boxes[0] == "Problem Loading File") {
      EXPECT_TRUE(answerer.seen()[0].text.contains("Input file is not a valid footmap project"));
      EXPECT_TRUE(answerer.seen()[0].text.contains("is not a regular file")) << answerer.seen()[0].text.toStdString();
    }
    else {
      EXPECT_EQ(2, printed.count("is not a regular file")) << printed.toStdString();
      EXPECT_EQ(2, answerer.seen()[0].details.count("is not a regular file"))
          << answerer.seen()[0].details.toStdString();
    }
  }
}

// A list that is no regular file is refused, saying so: the refusal named
// the file alone.
TEST_F(MosaicMainWindowTest, ListsThatAreNoRegularFilesAreRefused) {
  const SpecialFiles special;
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  for (const QString &list : special.names()) {
    SCOPED_TRACE(list.toStdString());
    ModalAnswerer answerer("refused-" + QFileInfo(list).fileName());
    answerer.answer("OK");
    auto shown = window({list, a});
    ASSERT_EQ((QStringList{"Problem Loading File"}), titles(answerer));
    const QString text = answerer.seen()[0].text;
    EXPECT_TRUE(text.startsWith("**I/O ERROR** TextFile:Open:-> Unable to open: [input]:[" + list + "]"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("**I/O ERROR** The text file [" + list +
                              "] is not a regular file (a FIFO, a device or a folder) and cannot "
                              "be read as one"))
        << text.toStdString();
    ASSERT_TRUE(waitForImages(*shown, 1));
  }
}

TEST_F(MosaicMainWindowTest, DamagedFilesFromTheMenusShowTheirBoxAndTheWindowGoesOn) {
  m_folder.writeFile("damaged.mos", "Object = Images\n  End_Group\n");
  m_folder.writeFile("comments.lis", "# nothing\n");
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  auto shown = window();
  ModalAnswerer answerer("damaged");
  GuiTestApplication::showErrorBoxes(true);
  answerer.answer("Open", [&](QDialog *dialog) {
    static_cast<QFileDialog *>(dialog)->selectFile(m_folder.filePath("damaged.mos"));
  });
  answerer.answer("OK");
  fromTheEventLoop([&] { actionNamed(*shown, "Load Project...")->trigger(); });
  answerer.answer("Open", [&](QDialog *dialog) {
    static_cast<QFileDialog *>(dialog)->selectFile(m_folder.filePath("comments.lis"));
  });
  answerer.answer("OK");
  fromTheEventLoop([&] { actionNamed(*shown, "Open Cube List...")->trigger(); });
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ((QStringList{"Load Project", "Error", "Open Cube List", "Error"}), titles(answerer));
  EXPECT_TRUE(answerer.seen()[1].text.contains("Input file is not a valid footmap project"));
  EXPECT_TRUE(answerer.seen()[3].text.contains("No files were found inside the file list"));
  EXPECT_EQ("", shown->projectFileName()) << "a failed load names no project";

  answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(a); });
  actionNamed(*shown, "Open Cube...")->trigger();
  ASSERT_TRUE(waitForImages(*shown, 1));
  EXPECT_EQ((QStringList{"a.cub"}), fileNames(*shown->controller()));
}

TEST_F(MosaicMainWindowTest, TheHelpDialogHasItsNineTabs) {
  auto shown = window();
  const auto helpDialog = [&]() -> QDialog * {
    for (QDialog *dialog : shown->findChildren<QDialog *>()) {
      if (dialog->findChild<QTabWidget *>()) return dialog;
    }
    return nullptr;
  };
  actionNamed(*shown, "footmap &Help")->trigger();
  QDialog *help = helpDialog();
  ASSERT_NE(nullptr, help);
  EXPECT_FALSE(help->isModal());
  QTabWidget *tabs = help->findChild<QTabWidget *>();
  QStringList tabTexts;
  for (int i = 0; i < tabs->count(); i++) tabTexts << tabs->tabText(i);
  EXPECT_EQ((QStringList{"&Overview", "Preparing &Input Cubes", "File &List", "Mosaic &Scene",
                         "Mosaic &World View", "&Map File", "&Project Files", "&Control Networks",
                         "Mosaic &Grid"}),
            tabTexts);
  EXPECT_EQ("<h1>footmap</h1>", help->findChildren<QLabel *>().first()->text());
  // Cubes that cannot be opened are named in boxes: the known issues said no warning was shown.
  QString overview;
  for (QLabel *label : tabs->widget(0)->findChildren<QLabel *>()) overview += label->text();
  EXPECT_FALSE(overview.contains("not shown graphically")) << overview.toStdString();
  EXPECT_TRUE(overview.contains("named in a box, each with its reason")) << overview.toStdString();
  // It opens showing a page of help, not a line between two scroll bars.
  settle();
  EXPECT_EQ(QSize(900, 650).boundedTo(help->screen()->availableGeometry().size()), help->size());
  GuiScreenshot::save(help, "help-as-opened");
  help->resize(640, 700);
  settle();
  GuiScreenshot::save(help, "help");
  tabs->setCurrentIndex(3);
  settle();
  GuiScreenshot::save(help, "help-scene");
  // Which lists take the names footmap's own lists give, blanks included.
  QString preparing;
  for (QLabel *label : tabs->widget(1)->findChildren<QLabel *>()) preparing += label->text();
  EXPECT_TRUE(preparing.contains("<h2>Cube Lists</h2>")) << preparing.toStdString();
  EXPECT_TRUE(preparing.contains("footmap, the workbench's <i>Import Images</i> and pointgrid read "
                                 "such names whole; ptedit and the programs that read "
                                 "serial-number lists or other lists of names through "
                                 "<i>FileList</i> end a name at its first blank"))
      << preparing.toStdString();
  tabs->setCurrentIndex(1);
  settle();
  GuiScreenshot::save(help, "help-cube-lists");
  ASSERT_NE(nullptr, ModalAnswerer::button(help, "Close"));
  ModalAnswerer::button(help, "Close")->click();
  settle();
  EXPECT_EQ(nullptr, helpDialog()) << "closed, it goes";
}

// Every chooser of the window reads or writes its file by its file name,
// where a "+" starts attributes, folders included, and a "$" a variable: a
// project saved as "a+b/x.mos" was written to the file "a", over what it
// held, and one loaded from there was read from "a"; one in a folder named
// "$HOME" went to the home folder. A path holding a "+" in a folder or in the
// file's name, or a variable, is refused, naming it, and no file is written
// or changed.
TEST_F(MosaicMainWindowTest, AChosenPathHoldingAPlusIsRefusedAndNothingIsWritten) {
  const QString a = projectedCube(m_folder, "a.cub", 10, 10);
  const QString saved = project("saved.mos", {a});
  QDir(m_folder.path()).mkdir("a+b");
  const QString cut = m_folder.filePath("a");
  m_folder.writeFile("a", "kept\n");
  for (const QString &copy : {m_folder.filePath("a+b/x.mos"), m_folder.filePath("a+b.mos")}) {
    QFile::copy(saved, copy);
  }
  m_folder.writeFile("a+b/list.lis", a.toUtf8() + "\n");
  m_folder.writeFile("a+b.lis", a.toUtf8() + "\n");
  QFile::copy(a, m_folder.filePath("a+b/c.cub"));
  QFile::copy(a, m_folder.filePath("a+b.cub"));
  // Read from where the variable leads, without the refusal each would open.
  auto opened = [&](const QString &name, const QString &from) {
    return expandedPathHolding(m_folder.path(), name, from);
  };
  const QString list = m_folder.writeFile("list.lis", a.toUtf8() + "\n");
  auto plus = [&](const char *name) { return ExpandedPath{m_folder.filePath(name), cut}; };

  struct Case {
    const char *action;
    const char *chooser;
    ExpandedPath path;
  };
  const std::vector<Case> cases{
      {"Save Project As...", "Save Project", plus("a+b/new.mos")},
      {"Save Project As...", "Save Project", plus("a+b.mos")},
      {"Save Project As...", "Save Project", expandedPath(m_folder.path(), "$HOME/new.mos")},
      {"Save Project As...", "Save Project", expandedPath(m_folder.path(), "c$HOME.mos")},
      {"Load Project...", "Load Project", plus("a+b/x.mos")},
      {"Load Project...", "Load Project", plus("a+b.mos")},
      {"Load Project...", "Load Project", opened("$base/x.mos", saved)},
      {"Open Cube List...", "Open Cube List", plus("a+b/list.lis")},
      {"Open Cube List...", "Open Cube List", plus("a+b.lis")},
      {"Open Cube List...", "Open Cube List", opened("$HOME/list.lis", list)},
      {"Open Cube...", "Open Cubes", plus("a+b/c.cub")},
      {"Open Cube...", "Open Cubes", plus("a+b.cub")},
      {"Open Cube...", "Open Cubes", opened("$base/c.cub", a)},
      {"Save Entire Cube List (ordered by &file list/groups)...", "Choose output file",
       plus("a+b/files.lis")},
      {"Save Entire Cube List (ordered by &file list/groups)...", "Choose output file",
       plus("a+b.lis")},
      {"Save Entire Cube List (ordered by &file list/groups)...", "Choose output file",
       expandedPath(m_folder.path(), "$HOME/files.lis")},
      {"Save Entire Cube List (ordered by &view)...", "Choose output file", plus("a+b/files.lis")},
      {"Save Entire Cube List (ordered by &view)...", "Choose output file", plus("a+b.lis")},
      {"Save Entire Cube List (ordered by &view)...", "Choose output file",
       expandedPath(m_folder.path(), "c$HOME.lis")},
  };
  auto shown = window({a});
  ASSERT_TRUE(waitForImages(*shown, 1));
  const QMap<QString, QByteArray> before = filesBelow(m_folder.path());
  GuiTestApplication::showErrorBoxes(true);
  for (const Case &trial : cases) {
    const QString &chosen = trial.path.chosen;
    SCOPED_TRACE(std::string(trial.action) + " " + chosen.toStdString());
    ModalAnswerer answerer("plus");
    const bool saving = QString(trial.action).startsWith("Save");
    answerer.answer(saving ? "Save" : "Open", [&](QDialog *dialog) {
      static_cast<QFileDialog *>(dialog)->selectFile(chosen);
    });
    // A save over an existing file asks first.
    if (saving && QFile::exists(chosen)) answerer.answer("Yes");
    answerer.answer("OK");
    QAction *action = actionNamed(*shown, trial.action);
    ASSERT_TRUE(action);
    fromTheEventLoop([&] { action->trigger(); });
    ASSERT_EQ(trial.chooser, titles(answerer).value(0));
    ASSERT_EQ("Error", titles(answerer).last());
    EXPECT_TRUE(answerer.seen().back().text.contains(refusalOf(chosen, trial.path.taken)))
        << answerer.seen().back().text.toStdString();
    EXPECT_EQ(before, filesBelow(m_folder.path()));
  }
  GuiTestApplication::showErrorBoxes(false);
  EXPECT_EQ((QStringList{"a.cub"}), fileNames(*shown->controller()));
  EXPECT_EQ("", shown->projectFileName());
}
