/*
 * Drives the file tool through its actions, dialogs and direct calls, and checks what ends up on
 * screen and on disk. The fixture builds a two-band cube with a label group and blobs, and a
 * second cube whose values can be drawn directly as gray levels; a test shows one of them,
 * performs an operation on the active viewport and reads the result back through a fresh cube,
 * image or label. Message boxes are answered by a ModalAnswerer set up before the operation, and
 * choosers and the print dialog are mostly replaced through GuiServices. Several tests compare
 * bytes before and after, to show that a refused or failed operation leaves existing files as they
 * were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include "Blob.h"
#include "BytesBlob.h"
#include "BrowseDialog.h"
#include "Cube.h"
#include "ExpandedPath.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "FileTool.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "GuiServices.h"
#include "GuiTestApplication.h"
#include "IException.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "OriginalLabel.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlText.h"
#include "QtPrinting.h"
#include "SaveAsDialog.h"
#include "TemporaryFolder.h"
#include "ViewerTesting.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The pixel a value of defaultValue came from.
  struct Origin {
    int sample, line, band;
  };
  Origin originOf(double value) {
    const long long v = (long long)value;
    return {int(v % 1000), int((v / 1000) % 1000), int(v / 1000000)};
  }

  // Each test gets a new folder, window, workspace and tool. The workspace and the tool are
  // children of the window, which deletes them, so they are kept as plain pointers.
  class FileToolTest : public ::testing::Test {
    protected:
      FileToolTest() : window(new QWidget) {
        window->setWindowTitle("viewer");
        window->resize(700, 600);
        workspace = new Workspace(false, window.get());
        workspace->resize(700, 600);
        tool = new FileTool(window.get());
        tool->addTo(workspace);
        source = writeCube(folder.filePath("source.cub"), 60, 40, 2);
        picture = writeCube(folder.filePath("picture.cub"), 60, 40, 2, Real,
                            [](int s, int l, int b) { return double((s * 5 + l * 7 * b) % 256); });
        // This cube lives until the end of the constructor, so it is closed before a test opens
        // the same file.
        Cube cube{FileName(source), "rw"};
        PvlGroup instrument("Instrument");
        instrument += PvlKeyword("SpacecraftName", "Orbiter");
        cube.putGroup(instrument);
        BytesBlob table("Stars", "Table", "table bytes");
        cube.write(table);
        BytesBlob footprint("Footprint", "Polygon", "polygon bytes");
        cube.write(footprint);
        Pvl original;
        original.addGroup(PvlGroup("FromTheMission"));
        OriginalLabel label(original);
        cube.write(label);
      }

      // Opens the cube and returns its viewport once it is fully drawn. The default QSize is
      // invalid and leaves the sub-window at the size the workspace gave it.
      MdiCubeViewport *show(const QString &path, double scale = 1.0, QSize size = QSize()) {
        window->show();
        workspace->addCubeViewport(path);
        QMdiSubWindow *sub = workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder).last();
        if (size.isValid()) sub->resize(size);
        MdiCubeViewport *viewport = workspace->cubeViewportList()->last();
        viewport->setScale(scale);
        QProgressBar *progress = sub->widget()->findChild<QProgressBar *>();
        // Loading goes on in the event loop, so the wait lets events run until the progress bar is
        // full, for at most 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return progress->value() == 100; }, 20000));
        // No stretch tool here: the picture cube's values are shown as they are.
        Stretch fixed;
        // The pairs 0 to 0 and 255 to 255 make the stretch an identity, so no automatic contrast
        // alters the colours that the export and print tests look at.
        fixed.AddPair(0.0, 0.0);
        fixed.AddPair(255.0, 255.0);
        if (viewport->isColor()) {
          viewport->stretchRed(fixed);
          viewport->stretchGreen(fixed);
          viewport->stretchBlue(fixed);
        }
        else {
          viewport->stretchGray(fixed);
        }
        QCoreApplication::processEvents();
        return viewport;
      }

      //! Save As of the active viewport with the given choice, as the dialog would send it.
      void saveAs(const QString &name, int choice) {
        // A dialog made before a test's answerer is not taken for one of its boxes.
        if (!tool->currentSaveAsDialog()) tool->saveAs();
        SaveAsDialog *dialog = tool->currentSaveAsDialog();
        // A fatal failure here returns from this helper, not from the test that called it.
        ASSERT_NE(dialog, nullptr);
        // The choice is an index into this array: 0 is the full image, 1 the visible area as
        // displayed, 2 the visible area at full resolution.
        QRadioButton *buttons[] = {dialog->fullImageButton(), dialog->asIsButton(),
                                   dialog->fullResolutionButton()};
        buttons[choice]->click();
        tool->saveAsCubeByOption(name);
      }

      TemporaryFolder folder;
      QString source;
      QString picture;
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      FileTool *tool;
  };

  //! The message boxes among the dialogs the answerer saw.
  std::vector<ModalAnswerer::Seen> boxes(const ModalAnswerer &answerer) {
    std::vector<ModalAnswerer::Seen> result;
    for (const ModalAnswerer::Seen &seen : answerer.seen()) {
      if (seen.className == "QMessageBox") result.push_back(seen);
    }
    return result;
  }

  QStringList texts(const QList<QAction *> &actions) {
    QStringList result;
    for (QAction *action : actions) result << action->text();
    return result;
  }
}

TEST_F(FileToolTest, TheActionsAreEnabledAsTheActiveViewportAllows) {
  QMenu menu;
  tool->addTo(&menu);
  EXPECT_EQ(texts(menu.actions()),
            QStringList({"&Open...", "&Browse...", "&Save", "Save &As...", "Save &Info...",
                         "Export View", "&Print...", "&Close All...", "E&xit"}));
  QToolBar bar;
  tool->addToPermanent(&bar);
  EXPECT_EQ(texts(bar.actions()), QStringList({"&Open...", "Export View", "&Print...", "E&xit"}));
  EXPECT_EQ(tool->menuName(), "&File");
  EXPECT_EQ(tool->openAct()->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(tool->browseAct()->shortcut(), QKeySequence("Ctrl+B"));
  EXPECT_EQ(tool->saveAct()->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(tool->printAct()->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_EQ(tool->exitAct()->shortcut(), QKeySequence("Ctrl+Q"));

  // Writes one digit per menu action in menu order, so a single comparison covers the whole menu
  // and a failure shows which action differs.
  auto enabled = [&]() {
    QString states;
    for (QAction *action : menu.actions()) states += action->isEnabled() ? "1" : "0";
    return states;
  };
  // With no viewport, Open, Browse, Close All and Exit are enabled; the five actions between
  // Browse and Close All are not.
  EXPECT_EQ(enabled(), "110000011");

  MdiCubeViewport *a = show(source);
  // A viewport enables all but Save, which also needs a changed cube.
  EXPECT_EQ(enabled(), "110111111");
  MdiCubeViewport *b = show(source);
  // Marks the second cube as changed without writing to it, which is enough for the Save action.
  b->cubeChanged(true);
  b->setCaption();
  QMdiSubWindow *subA = workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder)[0];
  QMdiSubWindow *subB = workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder)[1];
  // Going to A and back to B makes the tool update its actions for a newly activated viewport,
  // since B was marked as changed while it was already showing.
  workspace->mdiArea()->setActiveSubWindow(subA);
  workspace->mdiArea()->setActiveSubWindow(subB);
  EXPECT_TRUE(tool->saveAct()->isEnabled());
  workspace->mdiArea()->setActiveSubWindow(subA);
  EXPECT_FALSE(tool->saveAct()->isEnabled());
  // enableSave sets the action directly, even though the active cube A has no changes.
  tool->enableSave(true);
  EXPECT_TRUE(tool->saveAct()->isEnabled());
  (void)a;

  // With the mark cleared, closing B raises no question that would block the test.
  b->cubeChanged(false);
  tool->closeAllAct()->trigger();
  // Objects released with deleteLater go away when their deferred-delete event is delivered.
  // Sending those events here makes the lists below reflect the closing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(workspace->mdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(enabled(), "110000011");

  // Exit closes the window the tool belongs to.
  tool->exitAct()->trigger();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(FileToolTest, CloseAllStopsAtTheFirstViewportThatRefuses) {
  show(source);
  MdiCubeViewport *second = show(source);
  show(source);
  // The middle viewport is the one that asks, which shows both that the first has been closed and
  // that the third is not reached.
  second->cubeChanged(true);
  ModalAnswerer answerer;
  answerer.answer("Cancel");
  EXPECT_FALSE(tool->closeAll());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The refusing viewport and the one after it remain, so the refusing one has moved to the front
  // of the list.
  ASSERT_EQ(workspace->cubeViewportList()->size(), 2);
  EXPECT_EQ(workspace->cubeViewportList()->first(), second);
  // Without unsaved changes the second attempt runs through with no further answer queued.
  second->cubeChanged(false);
  EXPECT_TRUE(tool->closeAll());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(workspace->cubeViewportList()->isEmpty());
}

TEST_F(FileToolTest, EveryOperationWithoutAViewportSaysSo) {
  ModalAnswerer answerer;
  // One answer for each of the six calls below, as each opens its own modal box.
  for (int i = 0; i < 6; i++) answerer.answer("OK");
  tool->save();
  tool->print();
  tool->exportView();
  tool->saveAs();
  tool->saveInfo();
  tool->saveAsCubeByOption("x.cub");
  QStringList seen;
  for (const ModalAnswerer::Seen &box : boxes(answerer)) {
    EXPECT_EQ(box.title, "Error");
    seen << box.text;
  }
  // The texts are compared in call order, so a box that is absent, doubled or from the wrong
  // operation fails the test.
  EXPECT_EQ(seen, QStringList({"No active cube to save", "No active cube to print",
                               "No active cube to export", "No active cube to save",
                               "No active cube to save info", "No active cube to save"}));
}

TEST_F(FileToolTest, OpenAndBrowseShareTheirFiltersAndDirectory) {
  show(source);
  tool->saveAs();
  EXPECT_EQ(tool->filters(), QStringList({"Tavi cubes (*.cub)"}));
  tool->currentSaveAsDialog()->setDirectory(folder.path());
  // Pressing the dialog's second button hands its directory on to the tool, from which the Open
  // dialog then starts.
  tool->currentSaveAsDialog()->pushButtonList()[1]->click();
  EXPECT_EQ(tool->directory().canonicalPath(), QDir(folder.path()).canonicalPath());

  tool->open();
  EXPECT_EQ(tool->filters(), QStringList({"Tavi cubes (*.cub)"}));
  FileDialog *open = nullptr;
  // The window can own several file dialogs, so the one wanted is picked by its title.
  for (FileDialog *dialog : window->findChildren<FileDialog *>()) {
    if (dialog->windowTitle() == "Open") open = dialog;
  }
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->isModal());
  EXPECT_TRUE(open->isVisible());
  EXPECT_EQ(QDir(open->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
  QFile::copy(source, folder.filePath("second.cub"));
  // Quotes around each name let one line hold two files. Both open, which brings the count from
  // one viewport to three.
  open->findChild<QLineEdit *>("fileNameEdit")->setText("\"source.cub\" \"second.cub\"");
  open->pushButtonList()[0]->click();
  EXPECT_EQ(workspace->cubeViewportList()->size(), 3);

  tool->browse();
  BrowseDialog *browse = window->findChild<BrowseDialog *>();
  ASSERT_NE(browse, nullptr);
  browse->findChild<QLineEdit *>("fileNameEdit")->setText("source.cub");
  // Accepting twice loads a cube twice, but unlike Open it adds no viewport and leaves the dialog
  // up for the next choice.
  browse->done(QDialog::Accepted);
  browse->done(QDialog::Accepted);
  // Browsing walks through cubes in the one most recent viewport.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(workspace->cubeViewportList()->size(), 3);
  EXPECT_TRUE(browse->isVisible());
  GuiScreenshot::save(window.get(), "viewer-with-open-and-browse");
}

TEST_F(FileToolTest, SaveWritesWhatTheCubeHoldsByReopeningItReadWrite) {
  // QSignalSpy can record an argument only if its type is known to Qt's meta-type system; without
  // this the pointer carried by saveChanges could not be stored.
  qRegisterMetaType<CubeViewport *>("CubeViewport*");
  MdiCubeViewport *viewport = show(source);
  QSignalSpy asked(tool, &FileTool::saveChanges);
  tool->enableSave(true);
  tool->save();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_FALSE(tool->saveAct()->isEnabled());
  Cube *cube = viewport->cube();
  // Writing below needs a cube open for writing, and save() is what leaves it so.
  ASSERT_TRUE(cube->isReadWrite());

  LineManager line(*cube);
  line.SetLine(3, 2);
  for (int i = 0; i < line.size(); i++) line[i] = -5.0;
  cube->write(line);
  // The viewport's own close confirmation reaches the tool's save.
  emit viewport->saveChanges(viewport);
  EXPECT_EQ(asked.size(), 2);

  // A second cube on the same file sees what reached the disk, not what the viewport's cube may
  // still hold in memory.
  Cube fresh{FileName(source)};
  LineManager back(fresh);
  back.SetLine(3, 2);
  fresh.read(back);
  EXPECT_EQ(back[0], -5.0);
  // Index 59 is the last of the 60 samples, so both ends of the line are checked.
  EXPECT_EQ(back[59], -5.0);
}

TEST_F(FileToolTest, ExportViewWritesExactlyTheVisiblePicture) {
  // The attributes after the name choose bands 1, 2 and 1 for red, green and blue, giving a colour
  // view.
  MdiCubeViewport *viewport = show(picture + "+1,2,1", 2.0);
  const QImage shown =
      GuiScreenshot::save(viewport->viewport(), "shown").convertToFormat(QImage::Format_RGB32);
  // Every seventh pixel in each direction is enough to count colours. The check guards against
  // comparing two blank pictures, which would match without proving anything.
  QSet<QRgb> colours;
  for (int y = 0; y < shown.height(); y += 7) {
    for (int x = 0; x < shown.width(); x += 7) colours.insert(shown.pixel(x, y));
  }
  ASSERT_GT(colours.size(), 20) << "the view shows a picture";
  struct Case {
    const char *chosen;
    const char *written;
    const char *format;
    bool exact;
  } cases[] = {{"view", "view.png", "png", true},
               {"dot.", "dot.png", "png", true},
               {"shot.JPG", "shot.JPG", "jpeg", false},
               {"scan.tif", "scan.tif", "tiff", true},
               {"pic.png", "pic.png", "png", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chosen);
    GuiServiceRecorder recorder;
    recorder.choose(folder.filePath(c.chosen));
    tool->exportView();
    ASSERT_EQ(recorder.choosers().size(), 1u);
    EXPECT_EQ(recorder.choosers()[0].caption, "Choose output file");
    EXPECT_EQ(recorder.choosers()[0].filter, "PNG (*.png);;JPG (*.jpg);;TIF (*.tif)");
    QImageReader reader(folder.filePath(c.written));
    EXPECT_EQ(reader.format(), QByteArray(c.format));
    // Both pictures are brought to the same pixel format, because a file may be read back in
    // another one than the screen grab used.
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), shown.size());
    if (c.exact) {
      EXPECT_TRUE(written == shown);
    }
    // The name is remembered as it was chosen, so after "view" this is "view" and not "view.png".
    EXPECT_EQ(tool->lastSaved(), folder.filePath(c.chosen));
  }

  ModalAnswerer answerer;
  answerer.answer("OK").answer("OK");
  GuiServiceRecorder recorder;
  // The first name is refused for its ending, since "tif" is accepted but "tiff" is not; the
  // second has a valid ending but lies in a folder that does not exist.
  recorder.choose(folder.filePath("view.tiff")).choose(folder.filePath("missing/view.png"));
  tool->exportView();
  tool->exportView();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].text, "tiff is an invalid extension.");
  EXPECT_EQ(answerer.seen()[1].text, "Unable to save " + folder.filePath("missing/view.png"));
  EXPECT_FALSE(QFile::exists(folder.filePath("view.tiff")));
  EXPECT_EQ(tool->lastSaved(), folder.filePath("missing/view.png"));
}

TEST_F(FileToolTest, AnExportThatCannotBeWrittenWholeKeepsThePictureItReplaces) {
  show(picture, 2.0);
  const QString kept = folder.filePath("kept.png");
  QImage earlier(4, 3, QImage::Format_RGB32);
  earlier.fill(Qt::red);
  ASSERT_TRUE(earlier.save(kept));
  // The old picture is kept as raw bytes, so that a rewrite with the same look but other bytes is
  // noticed too.
  const QByteArray before = [&]() {
    QFile file(kept);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ModalAnswerer answerer;
  answerer.answer("OK");
  GuiServiceRecorder recorder;
  recorder.choose(kept);

  // Files may grow to a few bytes only, so that the write fails before its end.
  {
    // A PNG's signature and header chunk alone take 33 bytes, so no complete picture fits into 16.
    const FileSizeLimit small(16);
    tool->exportView();
  }

  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].text, "Unable to save " + kept);
  QFile back(kept);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), before);
  // Hidden files are listed as well, since a temporary file used for the write could have a name
  // starting with a dot.
  EXPECT_EQ(QDir(folder.path()).entryList({"*kept*"}, QDir::Files | QDir::Hidden),
            QStringList{"kept.png"})
      << "nothing else is left beside it";
}

TEST_F(FileToolTest, AnExportOrInfoNameCompletedByItsEndingIsNotReplacedUnasked) {
  MdiCubeViewport *viewport = show(source);
  const QByteArray old = "not a picture";
  folder.writeFile("shot.png", old);
  folder.writeFile("dot.png", old);
  folder.writeFile("info.PVL.pvl", old);
  // Returns a step for the answerer that types a name into the save chooser before its button is
  // pressed. The inner lambda copies the name because it runs later, after this call has returned.
  auto chooseFile = [&](const QString &name) {
    return [name](QDialog *dialog) {
      QFileDialog *chooser = qobject_cast<QFileDialog *>(dialog);
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
      chooser->findChild<QLineEdit *>("fileNameEdit")->setText(name);
    };
  };
  {
    // The chooser itself adds ".png" and asks before replacing the file of that name.
    ModalAnswerer answerer("export");
    // The first answer goes to the chooser, the second to the question the chooser itself asks.
    answerer.answer("Save", chooseFile(folder.filePath("shot"))).answer("Yes");
    tool->exportView();
    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_TRUE(answerer.seen()[1].text.contains("shot.png already exists"));
    // The old text would load as an empty image, so the matching size shows that the file really
    // was replaced.
    EXPECT_EQ(QImage(folder.filePath("shot.png")).size(), viewport->viewport()->size());
  }
  // An ending the tool adds after the chooser confirmed a name gets a question of its own.
  GuiServiceRecorder recorder;
  // From here on the recorder stands in for the chooser, so a question that appears can come only
  // from the tool. It is created after the block above, which needs the real chooser.
  recorder.choose(folder.filePath("dot.")).choose(folder.filePath("info.PVL"));
  {
    ModalAnswerer answerer("export");
    answerer.answer("No");
    tool->exportView();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "dot.png already exists.\nDo you want to replace it?");
    EXPECT_EQ(contentsOf(folder.filePath("dot.png")), old);
  }
  {
    ModalAnswerer answerer("info");
    answerer.answer("No");
    tool->saveInfo();
    ASSERT_EQ(answerer.seen().size(), 1u);
    // The ending is matched with its case, so "info.PVL" does not count as ending in .pvl and gets
    // the ending added, which meets the file written above.
    EXPECT_EQ(answerer.seen()[0].text,
              "info.PVL.pvl already exists.\nDo you want to replace it?");
    EXPECT_EQ(contentsOf(folder.filePath("info.PVL.pvl")), old);
  }
}

// The viewer reads and writes its files by their file names, where
// everything from the first "+", folders included, is attributes and a "$"
// starts a variable: a cube opened from "a+b/c.cub" was read from "a", and a
// Save As or Save Info to "a+b/x" written to "a"; one in a folder named
// "$HOME" went to the home folder. Such a path is refused in a box that names
// it, and nothing is opened or written; attributes typed after a cube's name
// stay the cube's ("small.cub+8bit+0:255" above).
TEST_F(FileToolTest, AChosenPathThatAPlusWouldCutIsRefusedAndNothingIsWritten) {
  show(source);
  // A file named "a" exists on purpose: a path cut at its plus sign would lead to it, and any
  // write there would change its contents.
  folder.writeFile("a", "kept\n");
  QDir(folder.path()).mkdir("a+b");
  QFile::copy(source, folder.filePath("a+b/c.cub"));
  QFile::copy(source, folder.filePath("a+b.cub"));
  // Read from where the variable leads, without the refusal each would open.
  const ExpandedPath inBase = expandedPathHolding(folder.path(), "$base/c.cub", source);
  const ExpandedPath namedHome = expandedPathHolding(folder.path(), "c$HOME.cub", source);
  // Maps each file under the folder to its contents, subfolders included, so one comparison
  // notices files that were created, removed or altered.
  auto files = [&] {
    QMap<QString, QByteArray> found;
    QDirIterator entries(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
      QFile file(entries.next());
      file.open(QIODevice::ReadOnly);
      found.insert(file.fileName(), file.readAll());
    }
    return found;
  };
  const QMap<QString, QByteArray> before = files();
  // Pairs a chosen path with the one that would be used if it were cut at the plus sign, which is
  // "a" for all names given here.
  auto plus = [&](const char *name) {
    return ExpandedPath{folder.filePath(name), folder.filePath("a")};
  };
  // One way of handing a path to the tool, with the paths to try on it.
  struct Case {
    const char *name;
    std::function<void(const QString &chosen)> choose;
    std::vector<ExpandedPath> chosen;
  };
  const std::vector<Case> cases{
      {"open",
       [&](const QString &chosen) {
         tool->open();
         FileDialog *open = nullptr;
         for (FileDialog *dialog : window->findChildren<FileDialog *>()) {
           // Open is called once for each path, so dialogs from earlier rounds may still belong to
           // the window; the visible one is the one in use.
           if (dialog->windowTitle() == "Open" && dialog->isVisible()) open = dialog;
         }
         ASSERT_NE(open, nullptr);
         open->findChild<QLineEdit *>("fileNameEdit")->setText(chosen);
         open->pushButtonList()[0]->click();
       },
       {plus("a+b/c.cub"), plus("a+b.cub"), inBase, namedHome}},
      {"save as", [&](const QString &chosen) { saveAs(chosen, 0); },
       {plus("a+b/out.cub"), plus("a+b.cub"), expandedPath(folder.path(), "$HOME/out.cub")}},
      {"save info",
       [&](const QString &chosen) {
         GuiServiceRecorder recorder;
         recorder.choose(chosen);
         tool->saveInfo();
       },
       {plus("a+b/info.pvl"), plus("a+b.pvl"), expandedPath(folder.path(), "c$HOME.pvl")}},
  };
  for (const Case &trial : cases) {
    for (const ExpandedPath &path : trial.chosen) {
      SCOPED_TRACE(std::string(trial.name) + " " + path.chosen.toStdString());
      // A new answerer for each path keeps the count below to the boxes of that one attempt.
      ModalAnswerer answerer;
      answerer.answer("OK");
      trial.choose(path.chosen);
      // Save As may show its dialog while the answerer is watching, so only message boxes are
      // counted.
      const std::vector<ModalAnswerer::Seen> seen = boxes(answerer);
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].title, "Error");
      EXPECT_TRUE(seen[0].text.contains(refusalOf(path.chosen, path.taken)))
          << seen[0].text.toStdString();
      EXPECT_EQ(before, files());
      // The single viewport is the one shown at the start; the refused path must not add another.
      EXPECT_EQ(workspace->cubeViewportList()->size(), 1);
    }
  }
}


TEST_F(FileToolTest, SaveInfoWritesTheWhatsThisPvlWithItsEnding) {
  MdiCubeViewport *viewport = show(source);
  Pvl expected;
  // The expected text is taken from the viewport itself, so the test needs no copy of the label's
  // wording.
  viewport->getAllWhatsThisInfo(expected);
  for (const char *name : {"info", "upper.PVL", "plain.pvl"}) {
    GuiServiceRecorder recorder;
    recorder.choose(folder.filePath(name));
    tool->saveInfo();
    EXPECT_EQ(recorder.choosers()[0].filter, "PVL Files (*.pvl)");
  }
  // The same three names in the same order as written: "info" gains its ending, "upper.PVL" gains
  // one because the match is case-sensitive, and "plain.pvl" stays as it is.
  for (const char *written : {"info.pvl", "upper.PVL.pvl", "plain.pvl"}) {
    SCOPED_TRACE(written);
    ASSERT_TRUE(QFile::exists(folder.filePath(written)));
    Pvl back(folder.filePath(written));
    EXPECT_TRUE(back.hasObject("WhatsThis"));
    EXPECT_EQ(textOf(back.findObject("WhatsThis")), textOf(expected.findObject("WhatsThis")));
  }
  // Saving information does not touch the last saved name, unlike exports and saved cubes.
  EXPECT_TRUE(tool->lastSaved().isEmpty());
}

TEST_F(FileToolTest, SaveInfoThatCannotBeWrittenWholeKeepsTheFileItReplaces) {
  show(source);
  const QString kept = folder.filePath("kept.pvl");
  {
    // The file is closed at the end of this block, which flushes the text before the tool is asked
    // to replace it.
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("Earlier = Info\n");
  }
  GuiServiceRecorder recorder;
  recorder.choose(kept);

  // Files may grow to a few bytes only, so that the write fails before its end.
  bool failed = false;
  {
    const FileSizeLimit small(16);
    // Unlike an export, which shows a box, a failed info write comes out of saveInfo as an
    // exception.
    try {
      tool->saveInfo();
    }
    catch (IException &) {
      failed = true;
    }
  }

  EXPECT_TRUE(failed) << "the failed write is reported";
  QFile back(kept);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("Earlier = Info\n"));
  EXPECT_EQ(QDir(folder.path()).entryList({"*kept*"}, QDir::Files | QDir::Hidden),
            QStringList{"kept.pvl"})
      << "nothing else is left beside it";
}

TEST_F(FileToolTest, PrintingPutsTheViewOnThePageInGrayOrColour) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  // The PDF can be inspected only after it is turned into an image, so without the converter there
  // is nothing to check.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  int prints = 0;
  QPrinter::ColorMode mode = QPrinter::Color;
  // Stands in for the print dialog: it notes the colour mode the tool has set beforehand, sends
  // the output to a numbered PDF and returns true as if the user had accepted.
  GuiServices::hooks().printDialog = [&](QPrinter *printer, QWidget *) {
    mode = printer->colorMode();
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder.filePath(QString("print%1.pdf").arg(++prints)));
    return true;
  };
  struct Case {
    const char *attributes;
    // A single band is expected to print in gray, and three chosen bands in colour.
    QPrinter::ColorMode mode;
  } cases[] = {{"", QPrinter::GrayScale}, {"+2,1,1", QPrinter::Color}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attributes);
    MdiCubeViewport *viewport = show(picture + c.attributes, 4.0, QSize(420, 260));
    tool->print();
    EXPECT_EQ(mode, c.mode);
    const QString pdf = folder.filePath(QString("print%1.pdf").arg(prints));
    // At 40 dots per inch a Letter page of 8.5 by 11 inches becomes 340 by 440 pixels, small
    // enough to scan pixel by pixel. With -singlefile the result is named page.png without a page
    // number.
    ASSERT_EQ(QProcess::execute(pdftoppm, {"-png", "-r", "40", "-singlefile", pdf,
                                           folder.filePath("page")}),
              0);
    QImage page(folder.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The picture's extent: the area that is not the page's white.
    QRect drawn;
    bool coloured = false;
    for (int y = 0; y < page.height(); y++) {
      for (int x = 0; x < page.width(); x++) {
        const QRgb pixel = page.pixel(x, y);
        // Uniting one-pixel rectangles grows the bounding box. It starts as a null rectangle,
        // which adds nothing to the union.
        if (pixel != qRgb(255, 255, 255)) drawn |= QRect(x, y, 1, 1);
        // In a gray pixel all three components are equal, so one pixel where they differ is enough
        // to call the page coloured.
        if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) coloured = true;
      }
    }
    EXPECT_EQ(coloured, c.mode == QPrinter::Color);
    const QSize view = viewport->viewport()->size();
    ASSERT_FALSE(drawn.isEmpty());
    // The proportions of the view must survive printing. The tolerance allows for edges rounded to
    // whole pixels at this low resolution.
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), double(view.width()) / view.height(),
                0.03);
    // As wide as the page allows, from its top left.
    EXPECT_GT(drawn.width(), page.width() * 0.8);
    EXPECT_LT(drawn.top(), page.height() * 0.1);
  }
  // The hook refers to local variables of this test by reference, so it must be removed before
  // they go out of scope.
  GuiServices::reset();
}

TEST_F(FileToolTest, TheFullImageCarriesEveryGroupBlobAndPixel) {
  // The view is at half scale, yet the copy must have the full 60 by 40 pixels, since the full
  // image does not depend on the zoom.
  show(source, 0.5);
  const QString out = folder.filePath("full.cub");
  QSignalSpy opened(tool, &FileTool::fileSelected);
  saveAs(out, 0);
  // The tool announces the finished file, and the workspace then shows it, which accounts for the
  // second viewport.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(tool->lastSaved(), out);
  EXPECT_EQ(workspace->cubeViewportList()->size(), 2);

  Cube copy{FileName(out)};
  EXPECT_EQ(copy.sampleCount(), 60);
  EXPECT_EQ(copy.lineCount(), 40);
  EXPECT_EQ(copy.bandCount(), 2);
  EXPECT_EQ(copy.group("Instrument")["SpacecraftName"][0], "Orbiter");
  // Name and type are all that is given here; the bytes have to come from the copy.
  BytesBlob table("Stars", "Table");
  copy.read(table);
  EXPECT_EQ(table.bytes(), QByteArray("table bytes"));
  BytesBlob footprint("Footprint", "Polygon");
  copy.read(footprint);
  EXPECT_EQ(footprint.bytes(), QByteArray("polygon bytes"));
  OriginalLabel original;
  copy.read(original);
  // The original label is a blob of its own, so it is checked apart from the groups in the cube's
  // label.
  EXPECT_TRUE(original.ReturnLabels().hasGroup("FromTheMission"));
  LineManager line(copy);
  for (line.first(); !line.atEnd(); line.advance()) {
    copy.read(line);
    for (int i = 0; i < line.size(); i++) {
      // The expected value is computed from the pixel's position, so a shifted or swapped pixel
      // fails as well as a damaged one. The fatal assertion stops at the first of the 4800 pixels
      // that is wrong.
      ASSERT_EQ(line[i], defaultValue(line.Sample(i), line.Line(i), line.Band(i)));
    }
  }
}

TEST_F(FileToolTest, TheVisibleAreaIsSavedAtFullResolutionOrAsDisplayed) {
  struct Case {
    const char *name;
    int choice;
    // Choice 1 saves what is displayed at its scale, choice 2 saves the same area at full
    // resolution; the scales cover reduced, natural and enlarged views.
    double scale;
  } cases[] = {{"res.cub", 2, 0.5},     {"one.cub", 1, 1.0},      {"reduced.cub", 1, 0.5},
               {"enlarged.cub", 1, 2.0}, {"res-twice.cub", 2, 2.0}, {"res-third.cub", 2, 3.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MdiCubeViewport *viewport = show(source, c.scale, QSize(150, 110));
    viewport->center(31.0, 22.0);
    double ss, es, sl, el;
    // The limits of the visible area, in cube coordinates that may be fractional; the expected
    // sizes and positions below are all derived from them.
    viewport->getCubeArea(ss, es, sl, el);
    const QString out = folder.filePath(c.name);
    saveAs(out, c.choice);
    ASSERT_TRUE(QFile::exists(out));

    Cube copy{FileName(out)};
    // At scale 1 the displayed pixels are the cube's own pixels, so "one.cub" must meet the
    // full-resolution rules although it uses choice 1.
    const bool full = c.choice == 2 || c.scale == 1.0;
    const double outScale = full ? 1.0 : c.scale;
    // The size is the area's extent times the output scale, rounded. An area from 11 to 50 holds
    // 40 samples, so at scale 0.5 this gives int(20.5) = 20.
    EXPECT_EQ(copy.sampleCount(), int((es - ss + 1) * outScale + 0.5));
    EXPECT_EQ(copy.lineCount(), int((el - sl + 1) * outScale + 0.5));
    EXPECT_EQ(copy.bandCount(), 2);
    EXPECT_TRUE(copy.hasGroup("AlphaCube"));
    EXPECT_TRUE(copy.hasGroup("Instrument"));
    // Zoomed in, the view's edges fall between pixel centres: the first pixel shown on
    // each axis is the one whose area holds the edge.
    const int firstSample = int(std::floor(ss + 0.5)), firstLine = int(std::floor(sl + 0.5));
    if (full) {
      // These keywords name pixel edges and not centres: 40 samples starting at pixel 11 run from
      // 10.5 to 50.5.
      const PvlGroup &alpha = copy.group("AlphaCube");
      EXPECT_EQ(double(alpha["AlphaStartingSample"]), firstSample - 0.5);
      EXPECT_EQ(double(alpha["AlphaStartingLine"]), firstLine - 0.5);
      EXPECT_EQ(double(alpha["AlphaEndingSample"]), firstSample + copy.sampleCount() - 0.5);
      EXPECT_EQ(double(alpha["AlphaEndingLine"]), firstLine + copy.lineCount() - 0.5);
    }
    LineManager line(copy);
    for (line.first(); !line.atEnd(); line.advance()) {
      copy.read(line);
      for (int i = 0; i < line.size(); i++) {
        // Decoding the value tells which source pixel was copied, so the position can be checked
        // without repeating the tool's arithmetic.
        const Origin from = originOf(line[i]);
        if (full) {
          ASSERT_EQ(line[i], defaultValue(from.sample, from.line, from.band));
          // At full resolution the copy is a plain shift: output sample 1 is firstSample, and each
          // further sample is the next one of the source.
          ASSERT_EQ(from.sample, firstSample + line.Sample(i) - 1);
          ASSERT_EQ(from.line, firstLine + line.Line(i) - 1);
        }
        else {
          // Nearest neighbours: input pixels of the area, none made up between them.
          ASSERT_EQ(line[i], defaultValue(from.sample, from.line, from.band));
          // Which neighbour is picked depends on rounding, so the bounds are widened to whole
          // pixels around the area.
          ASSERT_GE(from.sample, int(ss));
          ASSERT_LE(from.sample, int(es) + 1);
          ASSERT_GE(from.line, int(sl));
          ASSERT_LE(from.line, int(el) + 1);
        }
        ASSERT_EQ(from.band, line.Band(i));
      }
    }
    // The next case starts with an empty workspace, so neither this view nor the opened copy is
    // active when it saves.
    workspace->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(FileToolTest, NoSpellingOfAShownCubeCanBeOverwritten) {
  QString detached = folder.filePath("split.lbl");
  {
    // Writes a cube whose label is in a file of its own, split.lbl, beside the data in split.cub.
    // The block closes it before it is shown.
    Cube cube;
    cube.setDimensions(4, 3, 1);
    cube.setLabelsAttached(false);
    cube.create(folder.filePath("split.cub"));
  }
  // Shown by its label's name; both the label and the data file must then count as open.
  show(detached);
  show(source);
  ASSERT_TRUE(QFile::link(source, folder.filePath("link.cub")));
  const QByteArray before = contentsOf(source);
  // The time is compared as well as the contents, since rewriting the same bytes would leave the
  // contents equal.
  const QDateTime modified = QFileInfo(source).lastModified();
  const QString current = QDir::currentPath();
  // Relative names are resolved against the process's current folder, so it is moved to where the
  // cube lies.
  QDir::setCurrent(folder.path());
  // The same files by absolute, relative and roundabout paths, through a symbolic link, and by
  // either half of the detached cube.
  const QStringList names = {source, "./source.cub", "source.cub",
                             folder.path() + "/../" + QFileInfo(folder.path()).fileName() +
                                 "/source.cub",
                             folder.filePath("link.cub"), folder.filePath("split.cub"),
                             folder.filePath("split.lbl")};
  tool->saveAs();
  ModalAnswerer answerer;
  for (int i = 0; i < names.size(); i++) answerer.answer("OK");
  for (const QString &name : names) saveAs(name, 0);
  // Put back before the first fatal assertion, so that a failure there cannot leave later tests in
  // the wrong folder.
  QDir::setCurrent(current);
  ASSERT_EQ(boxes(answerer).size(), size_t(names.size()));
  for (int i = 0; i < names.size(); i++) {
    // The message repeats the name as it was given and not the file it resolves to.
    EXPECT_EQ(boxes(answerer)[i].text, "Output File is already open\n\"" + names[i] + "\"");
  }
  EXPECT_EQ(contentsOf(source), before);
  EXPECT_EQ(QFileInfo(source).lastModified(), modified);
  EXPECT_EQ(workspace->cubeViewportList()->size(), 2);
}

TEST_F(FileToolTest, SaveAsCopiesUnsavedEditsAndLeavesTheSourceAlone) {
  MdiCubeViewport *viewport = show(source);
  const QByteArray before = contentsOf(source);
  saveAs(folder.filePath("plain.cub"), 0);
  // Up to here nothing was edited, so this shows that copying alone does not touch the source.
  EXPECT_EQ(contentsOf(source), before);

  // An edit held by the viewport's cube and not yet written to its file.
  workspace->mdiArea()->setActiveSubWindow(
      workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder).first());
  // Saving plain.cub opened the copy in a viewport of its own, and the tool acts on the active
  // one. The source must be active again before the calls below.
  ASSERT_EQ(tool->cubeViewportList()->first(), viewport);
  // Called for its side effect: it reopens the cube for writing, which the edit below needs.
  tool->save();
  LineManager line(*viewport->cube());
  line.SetLine(2, 1);
  for (int i = 0; i < line.size(); i++) line[i] = 77.0;
  viewport->cube()->write(line);
  saveAs(folder.filePath("edited.cub"), 0);
  Cube copy{FileName(folder.filePath("edited.cub"))};
  LineManager back(copy);
  back.SetLine(2, 1);
  copy.read(back);
  EXPECT_EQ(back[0], 77.0);
  EXPECT_EQ(back[59], 77.0);
}

TEST_F(FileToolTest, ARefusedPixelTypeOrAFailedWriteOpensNothing) {
  show(source, 1.0);
  tool->saveAs();
  SaveAsDialog *dialog = tool->currentSaveAsDialog();
  dialog->setDirectory(folder.path());
  QSignalSpy opened(tool, &FileTool::fileSelected);
  {
    // The error arises while a click is being handled, so it is collected from the event loop by
    // the catcher and does not surface as an exception here.
    EventErrorCatcher catcher;
    // The attributes ask for a smaller pixel type but give no range of values to map onto it.
    const QString name = folder.filePath("small.cub+8bit");
    dialog->findChild<QLineEdit *>("fileNameEdit")->setText(name);
    QTest::mouseClick(dialog->pushButtonList()[0], Qt::LeftButton);
    ASSERT_EQ(catcher.errors().size(), 1);
    EXPECT_TRUE(catcher.errors()[0].contains(
        "You've chosen to reduce your output PixelType for [" + name +
        "] you must specify the output pixel range too"))
        << catcher.errors()[0].toStdString();
  }
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("small.cub")));

  // With the range given the smaller type is written.
  tool->saveAsCubeByOption(folder.filePath("small.cub+8bit+0:255"));
  EXPECT_EQ(opened.size(), 1);

  // A failure after the output was created leaves what was written on disk.
  Cube *cube = workspace->cubeViewportList()->first()->cube();
  // A label entry for a table whose bytes would start far beyond the end of the small file.
  // Copying it fails, but not before the output cube has been created.
  PvlObject ghost("Table");
  ghost += PvlKeyword("Name", "Ghost");
  ghost += PvlKeyword("StartByte", "900000000");
  ghost += PvlKeyword("Bytes", "100");
  cube->label()->addObject(ghost);
  workspace->mdiArea()->setActiveSubWindow(
      workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder).first());
  // Called directly and not through an event, so the error reaches the test as an exception.
  EXPECT_ANY_THROW(tool->saveAsCubeByOption(folder.filePath("partial.cub")));
  EXPECT_TRUE(QFile::exists(folder.filePath("partial.cub")));
  // The count is still the one from small.cub: the partial file is left on disk but is not
  // announced or opened.
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(FileToolTest, AFailedEnlargedSaveSaysWhyAndOpensNothing) {
  show(source, 2.0);
  QSignalSpy opened(tool, &FileTool::fileSelected);
  // Creates the dialog ahead of the answerer, so that the answerer meets just the error box.
  tool->saveAs();
  ModalAnswerer answerer("enlarged");
  QString detailed;
  // The detailed text is read while the box is still open, in the step that runs before its button
  // is pressed.
  answerer.answer("OK", [&](QDialog *dialog) {
    if (QMessageBox *box = qobject_cast<QMessageBox *>(dialog)) detailed = box->detailedText();
  });
  // Choice 1 at scale 2 takes the enlarging path, and the folder "nowhere" does not exist, so the
  // output cannot be created.
  saveAs(folder.filePath("nowhere/big.cub"), 1);
  ASSERT_EQ(boxes(answerer).size(), 1u);
  EXPECT_EQ(boxes(answerer)[0].title, "Error");
  EXPECT_EQ(boxes(answerer)[0].text, "Cannot open file, please check permissions");
  EXPECT_FALSE(detailed.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
  // The name is recorded only when a save succeeds, so this first, failed one leaves it empty.
  EXPECT_TRUE(tool->lastSaved().isEmpty());
}

// Uses the real main window in place of the fixture's plain widget, to check that the tool finds
// its places in the window's own menu and tool bar.
TEST(FileToolWindowTest, TheViewerWindowGetsTheFileMenuAndItsBarButtons) {
  TemporaryFolder folder;
  const QString cube = writeCube(folder.filePath("moon.cub"), 80, 60, 1);
  std::unique_ptr<ViewportMainWindow> window(new ViewportMainWindow("viewer"));
  // The window is the tool's parent and deletes it.
  FileTool *tool = new FileTool(window.get());
  tool->addTo(window.get());
  window->resize(640, 480);
  window->show();
  QMenu *menu = window->getMenu("&File");
  // The nine actions are those listed by name in the menu test above.
  EXPECT_EQ(menu->actions().size(), 9);
  QStringList bar = texts(window->permanentToolBar()->actions());
  EXPECT_EQ(bar, QStringList({"&Open...", "Export View", "&Print...", "E&xit"}));
  window->workspace()->addCubeViewport(cube);
  // There is one sub-window, so the first match is the one just added; its progress bar tells when
  // the cube is drawn.
  QProgressBar *progress = window->findChild<QMdiSubWindow *>()->findChild<QProgressBar *>();
  ASSERT_TRUE(QTest::qWaitFor([&]() { return progress->value() == 100; }, 20000));
  EXPECT_TRUE(tool->saveAsAct()->isEnabled());
  EXPECT_TRUE(tool->printAct()->isEnabled());
  QCoreApplication::processEvents();
  GuiScreenshot::save(window.get(), "viewer-window-with-file-tool");
  tool->exitAct()->trigger();
  EXPECT_FALSE(window->isVisible());
}
