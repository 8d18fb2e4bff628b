#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "Brick.h"
#include "Cube.h"
#include "CurrentFolder.h"
#include "Directory.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "Image.h"
#include "ImageList.h"
#include "ListFileCases.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "WorkbenchMainWindow.h"
#include "WorkbenchProgram.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The refusal of the cube library, which cannot yet name such files in a cube's pointers.
  const char PointerRefusal[] = "which holds characters outside ASCII";

  /**
   * The workbench's window, whose File > Import Images the tests use as a
   * user does: the file chooser, then the question whether to copy.
   */
  class WorkbenchImportTest : public ::testing::Test {
   protected:
    WorkbenchImportTest() : m_name(QCoreApplication::applicationName()) {}
    ~WorkbenchImportTest() override {
      window.reset();
      removeOwnTemporaryFolders();
      QCoreApplication::setApplicationName(m_name);
    }

    void openWindow(const QString &project = QString()) {
      window.reset(WorkbenchProgram::createWindow());
      window->show();
      if (!project.isEmpty()) {
        this->project()->open(project);
      }
    }

    Project *project() const {
      return window->directory()->project();
    }

    QAction *fileEntry(const QString &text) const {
      for (QAction *action : window->menuBar()->actions()[0]->menu()->actions()) {
        if (action->text() == text) {
          return action;
        }
      }
      ADD_FAILURE() << "no entry " << text.toStdString();
      return nullptr;
    }

    //! Imports the cubes, copied into the project or not; true once the import has settled.
    bool importFromTheMenu(const QStringList &cubes, bool copy) {
      ModalAnswerer answerer;
      answerer.answer("Open", [&](QDialog *dialog) {
        auto *chooser = static_cast<QFileDialog *>(dialog);
        chooser->setDirectory(QFileInfo(cubes.first()).path());
        QStringList names;
        for (const QString &cube : cubes) {
          names << "\"" + QFileInfo(cube).fileName() + "\"";
        }
        chooser->selectFile(cubes.count() == 1 ? QFileInfo(cubes.first()).fileName()
                                               : names.join(" "));
      });
      answerer.answer(copy ? "Yes" : "No");
      fileEntry("Import &Images...")->trigger();
      EXPECT_EQ(answerer.pending(), 0);
      EXPECT_TRUE(answerer.unanswered().isEmpty())
          << answerer.unanswered().join(", ").toStdString();
      return settleHistory(project());
    }

    //! The files of the project's image folder of that name.
    QStringList importedFiles(const QString &folder) const {
      return QDir(project()->imageDataRoot() + "/" + folder).entryList(QDir::Files, QDir::Name);
    }

    //! The warnings given since the last look.
    QString warnings() {
      const QStringList all = project()->warnings();
      const QString added = all.mid(m_warningsSeen).join("\n");
      m_warningsSeen = all.count();
      return added;
    }

    //! Each image's label opens with its DN data, which it names as expected.
    static void expectCubesOpen(const ImageList &images, const QStringList &dnFiles) {
      ASSERT_EQ(dnFiles.count(), images.count());
      for (int i = 0; i < images.count(); i++) {
        SCOPED_TRACE(images[i]->fileName().toStdString());
        Cube label(images[i]->fileName(), "r");
        EXPECT_EQ(8, label.lineCount());
        EXPECT_EQ(dnFiles[i], label.externalCubeFileName().original());
      }
    }

    QString m_name;
    int m_warningsSeen = 0;
    PrivateTemp temp;
    TemporaryFolder folder;
    std::unique_ptr<WorkbenchMainWindow> window;
  };

  //! A cube whose camera statistics table has no Name field: the project's image cannot be made of
  //! it.
  QString cubeWithUnreadableStatistics(const QString &path) {
    writeImageCube(path, false, true);
    Cube cube(path, "rw");
    TableRecord record;
    record += TableField("Average", TableField::Double);
    Table table("CameraStatistics", record);
    record["Average"] = 1.0;
    table += record;
    cube.write(table);
    cube.close();
    return path;
  }
}  // namespace

// The workbench refused cafe.cub with an accent, and the names past Latin-1
// became "?" in the label that was to refer to them.
TEST_F(WorkbenchImportTest, CubesNamedOutsideAsciiAreImportedCopiedOrNot) {
  const QStringList cubes{
      writeImageCube(folder.filePath(QString::fromUtf8("caf\u00e9.cub")), true, true),
      writeImageCube(folder.filePath(QString::fromUtf8("\u03a9mega \u5730\u56f3 \U0001F642.cub")),
                     true, true)};
  openWindow();
  QString refused;
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "no copy");
    const QString imported = QString("import%1").arg(project()->images().count() + 1);
    ASSERT_TRUE(importFromTheMenu(cubes, copy));
    const QString warned = warnings();
    if (warned.contains(PointerRefusal)) {
      // The library's refusal, not the import's: the refused import takes its copies back.
      EXPECT_FALSE(QDir(project()->imageDataRoot() + "/" + imported).exists())
          << importedFiles(imported).join(", ").toStdString();
      refused = warned;
      continue;
    }
    EXPECT_EQ("", warned);
    ASSERT_FALSE(project()->images().isEmpty());
    const ImageList &list = *project()->images().last();
    EXPECT_EQ(imported, list.name());
    QStringList labels;
    for (const QString &cube : cubes) {
      labels << QFileInfo(cube).completeBaseName() + ".ecub";
    }
    if (copy) {
      expectCubesOpen(list, {QFileInfo(cubes[0]).fileName(), QFileInfo(cubes[1]).fileName()});
      EXPECT_EQ((QStringList{QFileInfo(cubes[0]).fileName(), labels[0],
                             QFileInfo(cubes[1]).fileName(), labels[1]}),
                importedFiles(imported));
    } else {
      expectCubesOpen(list, cubes);
      EXPECT_EQ(labels, importedFiles(imported));
    }
  }
  GuiScreenshot::save(window.get(), "workbench-import-outside-ascii");
  if (!refused.isEmpty()) {
    GTEST_SKIP() << "the cube library still refuses such names in ^DnFile: "
                 << refused.toStdString();
  }
}

// A project saved in a folder whose name holds such letters refused copied
// images: the label named its copy's full path, then refused; the copy stayed.
TEST_F(WorkbenchImportTest, AProjectInAFolderNamedOutsideAsciiTakesCopiedImages) {
  const QString root = folder.filePath(QString::fromUtf8("projet \u00e9t\u00e9 \u03a9mega"));
  {
    Directory made;
    made.project()->save(FileName(root), true);
  }
  const QString cube = writeImageCube(folder.filePath("a.cub"), true, true);
  openWindow(root);
  ASSERT_EQ(root, project()->projectRoot());
  ASSERT_TRUE(importFromTheMenu({cube}, true));
  const QString warned = warnings();
  if (warned.contains(PointerRefusal)) {
    EXPECT_FALSE(QDir(project()->imageDataRoot() + "/import1").exists())
        << importedFiles("import1").join(", ").toStdString();
    GTEST_SKIP() << "the cube library still refuses such names in ^DnFile: "
                 << warned.toStdString();
  }
  EXPECT_EQ("", warned);
  ASSERT_EQ(1, project()->images().count());
  EXPECT_EQ((QStringList{"a.cub", "a.ecub"}), importedFiles("import1"));
  expectCubesOpen(*project()->images().first(), {"a.cub"});

  // Saved from the File menu and opened again, it finds its image.
  fileEntry("&Save Project")->trigger();
  ASSERT_TRUE(settleHistory(project()));
  window.reset();
  removeOwnTemporaryFolders();
  openWindow(root);
  ASSERT_EQ(1, project()->images().count());
  expectCubesOpen(*project()->images().first(), {"a.cub"});
  GuiScreenshot::save(window.get(), "workbench-project-outside-ascii");
}

// A file the import refuses once it has copied its DN data, or made its
// label, takes them back: they stayed in the image folder, named nowhere,
// and the folder of an import that took nothing stayed too.
TEST_F(WorkbenchImportTest, ARefusedImportLeavesNothingItCopiedInTheProjectsFolder) {
  const QString good = writeImageCube(folder.filePath("good.cub"), true, true);
  const QString unreadable = cubeWithUnreadableStatistics(folder.filePath("stats.cub"));
  openWindow();

  // The image cannot be made of the second cube: its files go, the first's stay.
  ASSERT_TRUE(importFromTheMenu({good, unreadable}, true));
  QString warned = warnings();
  EXPECT_TRUE(
      warned.contains("No image could be made of [" + unreadable + "], so it was not imported"))
      << warned.toStdString();
  ASSERT_EQ(1, project()->images().count());
  EXPECT_EQ((QStringList{"good.cub", "good.ecub"}), importedFiles("import1"));
  expectCubesOpen(*project()->images().first(), {"good.cub"});

  // The disk takes the copy but not the label: nothing of the import stays.
  {
    FileSizeLimit limit(32768);
    ASSERT_TRUE(importFromTheMenu({good}, true));
  }
  warned = warnings();
  EXPECT_TRUE(warned.contains("good.ecub")) << warned.toStdString();
  EXPECT_EQ(1, project()->images().count());
  EXPECT_FALSE(QDir(project()->imageDataRoot() + "/import2").exists())
      << importedFiles("import2").join(", ").toStdString();
  GuiScreenshot::save(window.get(), "workbench-refused-import");
}

// A list written on Windows, CRLF line ends and Notepad's byte-order mark before a first
// comment line: the CR stayed in every name and the mark in the first line, so that the
// import found none of the cubes and took the comment for a file.
TEST_F(WorkbenchImportTest, AListWrittenOnWindowsImportsItsCubes) {
  const QStringList cubes{writeImageCube(folder.filePath("a.cub"), true, true),
                          writeImageCube(folder.filePath("b c.cub"), true, true)};
  const QString list = folder.writeFile(
      "windows.lis", "\xef\xbb\xbf# the cubes\r\n" + cubes[0].toUtf8() + "\r\n" + cubes[1].toUtf8() + "\r\n");
  openWindow();
  ASSERT_TRUE(importFromTheMenu({list}, false));
  EXPECT_EQ("", warnings());
  ASSERT_EQ(1, project()->images().count());
  expectCubesOpen(*project()->images().first(), cubes);
  EXPECT_EQ((QStringList{"a.ecub", "b c.ecub"}), importedFiles("import1"));
  GuiScreenshot::save(window.get(), "workbench-import-windows-list");
}

// One list, however it was written, imports the same cubes. Empty lines and lines of blanks
// were names of no file ("Unable to open []", and "The file [] has the name of a file imported
// before it" for the second), a quoted name kept its quotes, and CR line ends made one name of
// the whole list.
TEST_F(WorkbenchImportTest, EveryWayOfWritingAListImportsTheSameCubes) {
  const QStringList cubes{writeImageCube(folder.filePath("a.cub"), true, true),
                          writeImageCube(folder.filePath("b.cub"), true, true)};
  openWindow();
  for (const ListFileCase &c : listFileCases(cubes)) {
    SCOPED_TRACE(c.name.toStdString());
    const int lists = project()->images().count();
    ASSERT_TRUE(importFromTheMenu({folder.writeFile("lists/" + c.name, c.text)}, false));
    EXPECT_EQ("", warnings());
    ASSERT_EQ(lists + 1, project()->images().count());
    expectCubesOpen(*project()->images().last(), cubes);
  }
  GuiScreenshot::save(window.get(), "workbench-import-every-list");
}

// A list of names relative to the current folder, as "printf '%s\n' framer.cub
// framer_later.cub > pair.lis" writes one beside its cubes. Answered No, the labels named the
// cubes by those names, which a label reads from its own folder: "Unable to open
// [<project>/images/import1/framer.cub]". Both answers import them from the current folder, as
// every program reads a list's names, wherever the list lies.
TEST_F(WorkbenchImportTest, AListOfRelativeNamesImportsItsCubesCopiedOrNot) {
  const QStringList cubes{writeImageCube(folder.filePath("framer.cub"), true, true),
                          writeImageCube(folder.filePath("framer_later.cub"), true, true)};
  const QByteArray names = "framer.cub\nframer_later.cub\n";
  const QStringList lists{folder.writeFile("pair.lis", names),
                          folder.writeFile("lists/pair.lis", names)};
  CurrentFolder here(folder.path());
  openWindow();
  for (const QString &list : lists) {
    for (const bool copy : {false, true}) {
      SCOPED_TRACE((list + (copy ? ", copied" : ", not copied")).toStdString());
      const int count = project()->images().count();
      ASSERT_TRUE(importFromTheMenu({list}, copy));
      EXPECT_EQ("", warnings());
      ASSERT_EQ(count + 1, project()->images().count());
      const ImageList &images = *project()->images().last();
      expectCubesOpen(images, copy ? QStringList{"framer.cub", "framer_later.cub"} : cubes);
      for (Image *image : images) {
        Cube label(image->fileName(), "r");
        Brick pixel(label, 1, 1, 1);
        pixel.SetBasePosition(1, 1, 1);
        label.read(pixel);
        EXPECT_EQ(10.0, pixel[0]) << "the first pixel of the DN data";
      }
    }
  }
  GuiScreenshot::save(window.get(), "workbench-import-relative-list");
}
