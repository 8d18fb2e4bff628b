/*
 * Checks the open, browse and save-as dialogs by filling in their child widgets and pressing their
 * buttons, with spies counting the files they send. The dialogs receive the fixture's filter list
 * and directory and write back to both, so a later dialog starts from what an earlier one left.
 * Position and size travel another way, through a settings file named after the parent's and the
 * dialog's titles. Accepting or cancelling hides the open dialog, while the browse dialog stays
 * until its Close button is pressed.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "BrowseDialog.h"
#include "FileDialog.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "QtPrinting.h"
#include "SaveAsDialog.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Holds what the dialogs of one test share: a folder with three small files and a subfolder, a
  // titled parent widget, the filters and the directory. Dialogs are local to the test bodies and
  // so are destroyed before the parent, which would otherwise try to delete objects on the stack.
  class FileDialogTest : public ::testing::Test {
    protected:
      FileDialogTest() : parent(new QWidget) {
        parent->setWindowTitle("viewer");
        for (const char *name : {"a.cub", "b.cub", "c.cub"}) {
          folder.writeFile(name, "x");
        }
        QDir(folder.path()).mkdir("deeper");
        dir = QDir(folder.path());
      }

      // Relies on the button order, accept first and reject second. value() gives a null pointer
      // when the list is too short.
      static QPushButton *accept(FileDialog &dialog) {
        return dialog.pushButtonList().value(0);
      }
      static QPushButton *reject(FileDialog &dialog) {
        return dialog.pushButtonList().value(1);
      }
      // The assertion leaves just this helper, so the calling test goes on after a missing field.
      static void type(FileDialog &dialog, const QString &text) {
        QLineEdit *edit = dialog.findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
      }

      TemporaryFolder folder;
      std::unique_ptr<QWidget> parent;
      QStringList filters{"Tavi cubes (*.cub)", "All files (*)"};
      QDir dir;
  };
}

// The first expectations hold only while no settings exist for these titles, since a stored
// position replaces the default of (300, 100).
TEST_F(FileDialogTest, PositionAndSizeAreKeptPerTitleUnderTheParentTitle) {
  {
    FileDialog dialog("Open", filters, dir, parent.get());
    EXPECT_EQ(dialog.pos(), QPoint(300, 100));
    EXPECT_EQ(dialog.size(), QSize(355, 350));
    EXPECT_EQ(dialog.settingsFileName(), QDir::homePath() + "/.Tavi/viewer/Open.config");
    dialog.show();
    dialog.move(120, 80);
    dialog.resize(500, 420);
    GuiScreenshot::save(&dialog, "open-dialog");
    // Closing through the button stores the geometry; the next dialog of the same title reads it
    // in its constructor, so it has to be created afterwards.
    reject(dialog)->click();
    EXPECT_FALSE(dialog.isVisible());
  }
  FileDialog again("Open", filters, dir, parent.get());
  EXPECT_EQ(again.pos(), QPoint(120, 80));
  EXPECT_EQ(again.size(), QSize(500, 420));
  // Another title means another settings file, so this one still gets the default position.
  FileDialog other("Browse", filters, dir, parent.get());
  EXPECT_EQ(other.pos(), QPoint(300, 100));

  // Hiding the parent keeps where an open dialog is.
  parent->show();
  other.show();
  other.move(40, 30);
  parent->hide();
  // Created while the other dialog still exists, so the position can only have been stored when
  // the parent was hidden, not at destruction.
  FileDialog third("Browse", filters, dir, parent.get());
  EXPECT_EQ(third.pos(), QPoint(40, 30));
}

// The child widgets used throughout, such as lookInCombo and fileNameEdit, belong to Qt's own
// dialog, and a native one would not offer them.
TEST_F(FileDialogTest, TheDialogIsTheNonModalDetailedChooserOfSeveralFiles) {
  FileDialog dialog("Open", filters, dir, parent.get());
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_FALSE(dialog.isModal());
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);
  EXPECT_EQ(dialog.nameFilters(), filters);
  EXPECT_EQ(dialog.windowTitle(), "Open");
  ASSERT_EQ(dialog.comboBoxList().size(), 2);
  EXPECT_EQ(dialog.comboBoxList()[0]->objectName(), "lookInCombo");
  EXPECT_TRUE(dialog.comboBoxList()[1]->isEditable());
  // Canonical paths resolve symbolic links, through which a temporary folder may be reached.
  EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());

  // A directory that does not exist is replaced by the current one.
  QDir missing("/thisDirDoesNotExist!");
  FileDialog elsewhere("Open", filters, missing, parent.get());
  EXPECT_EQ(elsewhere.directory().absolutePath(), QDir::currentPath());
}

TEST_F(FileDialogTest, ATypedFilterIsOfferedFirstFromThenOnOnce) {
  FileDialog dialog("Open", filters, dir, parent.get());
  QSignalSpy chosen(&dialog, &QFileDialog::filterSelected);
  QLineEdit *edit = dialog.comboBoxList()[1]->lineEdit();
  ASSERT_NE(edit, nullptr);
  // Changing the text already applies the filter; it enters the list only when editing is
  // finished.
  edit->setText("*.lbl");
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(chosen.last()[0].toString(), "*.lbl");
  emit edit->editingFinished();
  // The fixture's own list has grown, which is how the next dialog comes to offer the typed filter
  // first.
  EXPECT_EQ(filters, QStringList({"*.lbl", "Tavi cubes (*.cub)", "All files (*)"}));
  EXPECT_EQ(dialog.nameFilters(), filters);
  // Return presses a dialog's default button, so finishing a filter with it could otherwise accept
  // the dialog as well.
  EXPECT_FALSE(accept(dialog)->isDefault());
  // Finishing the same text again must not add a duplicate: the count stays at 3.
  emit edit->editingFinished();
  EXPECT_EQ(filters.size(), 3);

  FileDialog next("Open", filters, dir, parent.get());
  EXPECT_EQ(next.nameFilters().first(), "*.lbl");
}

TEST_F(FileDialogTest, ThreeAcceptedFilesGiveThreeSignalsInTheirOrder) {
  FileDialog dialog("Open", filters, dir, parent.get());
  dialog.show();
  QSignalSpy sent(&dialog, &FileDialog::fileSelected);
  // Several names are given in quotes, separated by spaces. The order c, a, b is not alphabetical,
  // so a sorted result would be noticed.
  type(dialog, "\"c.cub\" \"a.cub\" \"b.cub\"");
  accept(dialog)->click();
  ASSERT_EQ(sent.size(), 3);
  const QString base = dialog.directory().absolutePath() + "/";
  EXPECT_EQ(sent[0][0].toString(), base + "c.cub");
  EXPECT_EQ(sent[1][0].toString(), base + "a.cub");
  EXPECT_EQ(sent[2][0].toString(), base + "b.cub");
  EXPECT_FALSE(dialog.isVisible());
}

// The name completer's list is a window of its own: Return in the name
// field opens the file and the list goes with the dialog.
TEST_F(FileDialogTest, ReturnInTheNameFieldLeavesNoCompletionsBehind) {
  folder.writeFile("alpha.cub", "x");
  folder.writeFile("alpine.cub", "x");
  FileDialog dialog("Open", filters, dir, parent.get());
  dialog.show();
  QSignalSpy sent(&dialog, &FileDialog::fileSelected);
  QLineEdit *edit = dialog.findChild<QLineEdit *>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->completer(), nullptr);
  // A widget gets the keyboard focus only in the active window, so the dialog is activated before
  // setFocus.
  QApplication::setActiveWindow(&dialog);
  edit->setFocus();
  // The prefix fits alpha.cub and alpine.cub but none of the fixture's files, hence the two
  // completions awaited below.
  QTest::keyClicks(edit, "alp");
  QWidget *list = edit->completer()->popup();
  // The completions come from a file system model that fills in the background.
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        // Asking again on each poll is needed because a request made before the model is filled
        // finds nothing to show.
        if (!list->isVisible()) edit->completer()->complete();
        return list->isVisible() && edit->completer()->completionCount() == 2;
      },
      5000));
  GuiScreenshot::save(&dialog, "completions");
  QTest::keyClicks(edit, "ha.cub");
  // The open list may have taken the focus, so the key goes to whichever widget holds it, with the
  // name field as fallback.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : edit, Qt::Key_Return);
  // Handles events still queued by the Return before the visibility is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(list->isVisible());
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent[0][0].toString().endsWith("/alpha.cub"));
}

TEST_F(FileDialogTest, CancelKeepsTheReachedDirectoryAndSendsNothing) {
  FileDialog dialog("Open", filters, dir, parent.get());
  dialog.show();
  QSignalSpy sent(&dialog, &FileDialog::fileSelected);
  // The directory changes inside the dialog; Cancel must carry it back to the fixture's dir
  // although the typed name is dropped.
  dialog.setDirectory(folder.filePath("deeper"));
  type(dialog, "a.cub");
  reject(dialog)->click();
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dir.canonicalPath(), QDir(folder.filePath("deeper")).canonicalPath());
}

TEST_F(FileDialogTest, TheBrowseDialogShowsEachChoiceAndStaysOpen) {
  BrowseDialog dialog("Browse", filters, dir, parent.get());
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  ASSERT_EQ(dialog.pushButtonList().size(), 2);
  EXPECT_EQ(accept(dialog)->text(), "View");
  EXPECT_EQ(reject(dialog)->text(), "Close");
  dialog.show();
  QSignalSpy sent(&dialog, &FileDialog::fileSelected);

  {
    // With nothing chosen the dialog keeps View disabled; Return or Escape still ask.
    ModalAnswerer answerer("browse");
    // The message box opens and closes within done(), so its answer has to be set beforehand.
    answerer.answer("OK");
    dialog.done(QDialog::Rejected);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "File Not Found");
    EXPECT_EQ(answerer.seen()[0].text,
              "\nFile not found.\nPlease verify the correct file name was given");
  }
  EXPECT_TRUE(sent.isEmpty());

  type(dialog, "b.cub");
  QTest::mousePress(accept(dialog), Qt::LeftButton);
  QTest::mouseRelease(accept(dialog), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent[0][0].toString().endsWith("/b.cub"));
  EXPECT_TRUE(dialog.isVisible());

  // Return, a double click and Escape all complete the dialog: each only shows the choice.
  dialog.done(QDialog::Accepted);
  // Even the Rejected result sends the chosen file here. With the click before, the two done()
  // calls and Escape make four signals.
  dialog.done(QDialog::Rejected);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(sent.size(), 4);
  EXPECT_TRUE(dialog.isVisible());
  GuiScreenshot::save(&dialog, "browse-dialog");

  dialog.setDirectory(folder.filePath("deeper"));
  // Close is the one way out that hides the dialog; it sends nothing, so the count stays at 4, and
  // the directory reached is kept.
  reject(dialog)->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(sent.size(), 4);
  EXPECT_EQ(dir.canonicalPath(), QDir(folder.filePath("deeper")).canonicalPath());
}

TEST_F(FileDialogTest, TheSaveAsDialogOffersThreeExclusiveChoices) {
  SaveAsDialog dialog("Save As", filters, dir, parent.get());
  // AnyFile lets a name pass that does not exist yet, which saving to a new file depends on.
  EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(accept(dialog)->text(), "&Save");
  EXPECT_EQ(reject(dialog)->text(), "Close");
  EXPECT_EQ(dialog.fullImageButton()->text(), "Full &Image");
  EXPECT_EQ(dialog.asIsButton()->text(), "Export &As Is");
  EXPECT_EQ(dialog.fullResolutionButton()->text(), "Export Full &Res");
  EXPECT_EQ(dialog.fullResolutionButton()->whatsThis(),
            "Save the Image As Viewed with Full Resoultion");
  EXPECT_TRUE(dialog.fullImageButton()->isChecked());
  EXPECT_EQ(dialog.getSaveAsType(), 0);
  dialog.show();
  GuiScreenshot::save(&dialog, "save-as-dialog");

  // The type follows the checked button: 0 for the full image, 1 for as is, 2 for full resolution.
  // Clicking one clears the others, so exactly one type applies.
  dialog.fullResolutionButton()->click();
  EXPECT_EQ(dialog.getSaveAsType(), 2);
  dialog.asIsButton()->click();
  EXPECT_EQ(dialog.getSaveAsType(), 1);
  EXPECT_FALSE(dialog.fullResolutionButton()->isChecked());
  dialog.fullImageButton()->click();
  EXPECT_EQ(dialog.getSaveAsType(), 0);

  // A name that does not exist yet is sent as it is.
  QSignalSpy sent(&dialog, &FileDialog::fileSelected);
  type(dialog, "new.cub");
  accept(dialog)->click();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent[0][0].toString().endsWith("/new.cub"));
}
