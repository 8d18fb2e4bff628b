/*
 * Drives the text editor window that GuiEditFile opens from a parameter window and compares its
 * text with the bytes on disk. A test makes an Editor, opens a file through the static EditFile,
 * and then works the menu actions or sends keys. The window, text, actions and chooser are looked
 * up afresh among the child objects at each call, so they follow the editor as it changes.
 * Questions are modal and need their answer queued in a ModalAnswerer before the action is
 * triggered, while the file chooser does not block and is finished afterwards with choose().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "AsAnotherUser.h"
#include "FileSizeLimit.h"
#include "GuiEditFile.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The edit of LIST also serves as a place for the focus outside the editor.
  const QString Parameters =
      "<group name=\"Lists\">\n"
      "  <parameter name=\"LIST\"><type>filename</type><fileMode>input</fileMode></parameter>\n"
      "</group>\n";

  //! The one editor of the process, reached through its window in the parameter window.
  struct Editor {
    // Owns the parameter window, and with it the editor window, which is its child. Destroying an
    // Editor therefore ends both.
    ParameterWindow window{Parameters};

    // isWindow() passes over a QMainWindow that is embedded as a plain child. The result is null
    // until a file has been opened, so text(), action() and fileDialog() need an open() first.
    QMainWindow *editorWindow() {
      for (QMainWindow *candidate : window.gui()->findChildren<QMainWindow *>()) {
        if (candidate->isWindow()) {
          return candidate;
        }
      }
      return nullptr;
    }

    QTextEdit *text() {
      return editorWindow()->findChild<QTextEdit *>();
    }

    // Compares the whole label with its '&' and dots, which keeps "&Save..." apart from "Save
    // &As...". Null when there is no such action.
    QAction *action(const QString &name) {
      for (QAction *candidate : editorWindow()->findChildren<QAction *>()) {
        if (candidate->text() == name) {
          return candidate;
        }
      }
      return nullptr;
    }

    void open(const QString &file) {
      GuiEditFile::EditFile(window.ui(), file);
    }

    //! The file chooser the editor shows without waiting, or null.
    QFileDialog *fileDialog() {
      // A chooser that is closed but not yet deleted is still a child; the visibility test skips
      // it.
      for (QFileDialog *dialog : editorWindow()->findChildren<QFileDialog *>()) {
        if (dialog->isVisible()) {
          return dialog;
        }
      }
      return nullptr;
    }

    //! Chooses the file in the shown chooser.
    void choose(const QString &file) {
      QFileDialog *dialog = fileDialog();
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(file);
      // QFileDialog declares accept() protected, so it is called by name through the meta object.
      QMetaObject::invokeMethod(dialog, "accept");
      // What the event loop would do next: the closed chooser goes.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  };
}

TEST(GuiEditFile, ShowsTheFileInAWindowWithItsMenu) {
  Editor editor;
  const QString file = editor.window.folder().writeFile("cubes.lis", "a.cub\n<b>b.cub</b>\n\n");
  editor.open(file);
  QMainWindow *window = editor.editorWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), editor.window.gui());
  EXPECT_EQ(window->size(), QSize(400, 600));
  EXPECT_EQ(window->windowTitle(), "cubes.lis");
  // Markup-like lines stay the text they are, and the empty last line stays.
  EXPECT_EQ(editor.text()->toPlainText(), "a.cub\n<b>b.cub</b>\n");

  // The bar holds the File menu and, beside it, Exit as an entry of its own.
  QStringList menuBar;
  for (QAction *entry : window->menuBar()->actions()) menuBar << entry->text();
  EXPECT_EQ(menuBar, QStringList({"&File", "&Exit..."}));
  struct Case {
    QString text;
    QString shortcut;
    QString toolTip;
  };
  // Ctrl+A and Ctrl+C are also the usual keys for select all and copy in a text edit; a later test
  // checks which of the two answers them.
  for (const Case &c : std::vector<Case>{{"&Open...", "Ctrl+O", "Open File"},
                                         {"&Save...", "Ctrl+S", "Save File"},
                                         {"Save &As...", "Ctrl+A", "Save As File"},
                                         {"&Close...", "Ctrl+C", "Close File"},
                                         {"&Exit...", "Ctrl+E", "Exit"}}) {
    QAction *action = editor.action(c.text);
    ASSERT_NE(action, nullptr) << c.text.toStdString();
    EXPECT_EQ(action->shortcut(), QKeySequence(c.shortcut));
    EXPECT_EQ(action->toolTip(), c.toolTip);
  }
  GuiScreenshot::save(window, "editor");
}

TEST(GuiEditFile, LongLinesArriveInPiecesAndCarriageReturnsStay) {
  Editor editor;
  const QByteArray longLine(1500, 'x');
  const QString file =
      editor.window.folder().writeFile("long.txt", "short\r\n" + longLine + "\nlast");
  editor.open(file);
  // The file has three lines, but the one of 1,500 bytes arrives as pieces of 1,023 and 477, which
  // makes four.
  const QStringList lines = editor.text()->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 4);
  // A carriage return shows as its symbol; a text document would take it for a line break.
  EXPECT_EQ(lines[0], QString("short") + QChar(0x240D));
  EXPECT_EQ(lines[1].size(), 1023);
  EXPECT_EQ(lines[2].size(), 1500 - 1023);
  EXPECT_EQ(lines[3], "last");

  // Saving turns the symbol back into a carriage return. The break between the two pieces is
  // written as a real line end, so the long line is two lines in the file from then on.
  editor.action("&Save...")->trigger();
  EXPECT_EQ(contentsOf(file), "short\r\n" + longLine.left(1023) + "\n" +
                                  longLine.mid(1023) + "\nlast");
}

// A line that fills its reads of 1,023 bytes exactly has its line end read
// alone after them; it ends the last read's text and is no empty line, which
// a save would add.
TEST(GuiEditFile, ALineThatFillsItsReadsExactlyGainsNoEmptyLine) {
  Editor editor;
  const QByteArray full(1023, 'x');
  struct Case {
    QByteArray line;
    QByteArray saved;
  };
  // In the third case the line fills two reads: the break between the pieces stays, and the line
  // end read after them adds nothing. "first" and "last" around the line would show an empty line
  // on either side.
  for (const Case &c : std::vector<Case>{{full + "\n", full + "\n"},
                                         {full + "\r\n", full + "\r\n"},
                                         {full + full + "\n", full + "\n" + full + "\n"}}) {
    const QString file = editor.window.folder().writeFile("full.txt", "first\n" + c.line + "last");
    editor.open(file);
    editor.action("&Save...")->trigger();
    EXPECT_EQ(contentsOf(file).toStdString(), ("first\n" + c.saved + "last").toStdString())
        << c.line.size();
  }
}

// A letter whose UTF-8 bytes a read of 1,023 cut in two became two
// replacement characters, which a save wrote in place of the letter; a
// Latin-1 file's letters became replacement characters at once. The cut
// letter begins the next piece; Latin-1 bytes are their letters, saved as
// UTF-8 as every file the system writes.
TEST(GuiEditFile, LettersOutsideAsciiKeepTheirTextAcrossReadsAndSaves) {
  Editor editor;
  // These lengths place the cut: 1,022 bytes leave room for one of the two bytes of an accented
  // letter, and 1,021 leave room for two of the four bytes of an emoji.
  const QByteArray x1022(1022, 'x');
  const QByteArray x1021(1021, 'x');
  // Mixes letters of one, two, three and four UTF-8 bytes.
  const QByteArray letters =
      QString::fromUtf8("caf\u00e9 \u03a9mega \u5730\u56f3 \U0001F642").toUtf8();
  struct Case {
    const char *name;
    QByteArray bytes;
    QStringList shown;
    QByteArray saved;
  };
  // A cut letter moves whole to the next piece, so the first piece is shorter than a full read.
  // The lone 0xc3 at the end of a file has no second byte to wait for; it is taken as the Latin-1
  // letter and saved as c3 83. The Latin-1 literals are split before "C" because C is a
  // hexadecimal digit and would otherwise join the escape.
  const std::vector<Case> cases{
      {"short lines",
       letters + "\n" + letters,
       {QString::fromUtf8(letters), QString::fromUtf8(letters)},
       letters + "\n" + letters},
      {"a letter the read cuts",
       x1022 + "\xc3\xa9y\nlast",
       {QString(x1022), QString::fromUtf8("\u00e9y"), "last"},
       x1022 + "\n\xc3\xa9y\nlast"},
      {"an emoji the read cuts",
       x1021 + "\xf0\x9f\x99\x82\nlast",
       {QString(x1021), QString::fromUtf8("\U0001F642"), "last"},
       x1021 + "\n\xf0\x9f\x99\x82\nlast"},
      {"a stray byte the file ends in",
       x1022 + "\xc3",
       {QString(x1022) + QChar(0xc3)},
       x1022 + "\xc3\x83"},
      {"Latin-1",
       "caf\xe9\n\xb0"
       "C",
       {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("\u00b0C")},
       "caf\xc3\xa9\n\xc2\xb0"
       "C"},
  };
  // One editor serves the whole table; a pass rewrites the same file and opens it again, so the
  // text of the previous case has to be replaced.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The file name holds accented letters too, so opening and saving also go through such a name.
    const QString file =
        editor.window.folder().writeFile(QString::fromUtf8("\u00e9t\u00e9.txt"), c.bytes);
    editor.open(file);
    EXPECT_EQ(editor.text()->toPlainText().split('\n'), c.shown);
    editor.action("&Save...")->trigger();
    EXPECT_EQ(contentsOf(file), c.saved);
  }
  GuiScreenshot::save(editor.editorWindow(), "editor-letters");
}

TEST(GuiEditFile, OpeningNeverCreatesAFile) {
  Editor editor;
  const QString missing = editor.window.folder().filePath("missing.lis");
  editor.open(missing);
  // Opening a file for reading and writing creates it when it is absent, so a check for existence
  // has to come first.
  EXPECT_FALSE(QFile::exists(missing));
  // The notice takes the place of the file's text and begins with an empty line.
  EXPECT_EQ(editor.text()->toPlainText(),
            "\nThis file cannot be edited. Please check the file's Write permissions");

  // A folder cannot be edited either.
  editor.open(editor.window.folder().path());
  EXPECT_TRUE(editor.text()->toPlainText().endsWith("Please check the file's Write permissions"));
}

TEST(GuiEditFile, AFileThatCannotBeReadIsNotSavedOver) {
  Editor editor;
  const QString folder = editor.window.folder().path();
  const QString file = editor.window.folder().writeFile("unread.lis", "kept\n");
  // The execute bits let a user enter the folder, and write permission on the folder is what
  // replacing a file in it needs.
  const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Anyone may write the file and replace it in its folder, but not read it.
  ASSERT_TRUE(QFile::setPermissions(folder, everyone));
  // With write permission but no read permission, the file system itself would let a save through;
  // the refusal has to come from the editor remembering that its read failed.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner | QFileDevice::WriteOther));
  // The steps run as another user so that the permission bits for others apply. The status message
  // is handed back as UTF-8 bytes and checked outside.
  const QByteArray status = asAnotherUser([&]() {
    editor.open(file);
    editor.action("&Save...")->trigger();
    return editor.editorWindow()->statusBar()->currentMessage().toUtf8();
  });
  // Permissions are restored before the checks, because contentsOf() could not read a file that is
  // still write-only.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);

  EXPECT_EQ(contentsOf(file), "kept\n");
  EXPECT_EQ(QString::fromUtf8(status), "Unable to save [" + file + "]: the file could not be read");
}

TEST(GuiEditFile, AFailedSaveKeepsTheOldTextAndSaysSo) {
  Editor editor;
  const QString file = editor.window.folder().writeFile("keep.lis", "old\n");
  editor.open(file);
  editor.text()->setPlainText("a much longer new text that does not fit");
  {
    // The new text has 40 bytes and the limit is 8, so the write cannot complete. The block ends
    // the limit before the second save.
    FileSizeLimit limit(8);
    editor.action("&Save...")->trigger();
  }
  // The old four bytes are whole, so a failed save must not have emptied or partly overwritten the
  // file.
  EXPECT_EQ(contentsOf(file), "old\n");
  EXPECT_TRUE(editor.editorWindow()->statusBar()->currentMessage().startsWith(
      "Unable to save [" + file + "]"))
      << editor.editorWindow()->statusBar()->currentMessage().toStdString();

  // The failed save left the text in the editor, so trying again writes it in full and clears the
  // message.
  editor.action("&Save...")->trigger();
  EXPECT_EQ(contentsOf(file), "a much longer new text that does not fit");
  EXPECT_EQ(editor.editorWindow()->statusBar()->currentMessage(), "");
}

TEST(GuiEditFile, ShortcutsActInTheEditorAndLeaveCopyAndSelectAllToItsText) {
  Editor editor;
  GuiServiceRecorder services;
  const QString file = editor.window.folder().writeFile("keys.lis", "alpha\nbeta\n");
  editor.open(file);
  // Key shortcuts depend on the active window and the focus widget. The assertion ends the test if
  // the focus did not arrive, since the later steps would mean nothing.
  QApplication::setActiveWindow(editor.editorWindow());
  editor.text()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), editor.text());

  QTest::keyClick(editor.text(), Qt::Key_A, Qt::ControlModifier);
  // QTextCursor separates paragraphs with U+2029 in its selected text; the clipboard gets an
  // ordinary line end.
  EXPECT_EQ(editor.text()->textCursor().selectedText(), QString("alpha") + QChar(0x2029) + "beta");
  QTest::keyClick(editor.text(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha\nbeta");
  // Neither Save As nor Close answered those keys.
  EXPECT_EQ(editor.editorWindow()->windowTitle(), "keys.lis");
  EXPECT_EQ(editor.fileDialog(), nullptr);

  // Ctrl+S saves the file while the editor has the focus, the log elsewhere.
  QTest::keyClicks(editor.text(), "gamma");
  QTest::keyClick(editor.text(), Qt::Key_S, Qt::ControlModifier);
  // Ctrl+A had left the whole text selected, so typing replaced it and the file holds "gamma"
  // alone.
  EXPECT_EQ(contentsOf(file), "gamma");
  EXPECT_TRUE(services.choosers().empty());
  // The same key is now sent to the parameter window, where it opens the chooser for the log. The
  // one recorded chooser shows that the editor did not take it.
  QApplication::setActiveWindow(editor.window.gui());
  editor.window.edit("LIST")->setFocus();
  QTest::keyClick(editor.window.edit("LIST"), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Save log to file");
}

TEST(GuiEditFile, SaveAsWritesANewFileChosenInItsOwnChooser) {
  Editor editor;
  const QString file = editor.window.folder().writeFile("first.lis", "one\n");
  const QString copy = editor.window.folder().filePath("copy.lis");
  editor.open(file);
  // append() starts a new paragraph after "one", so the text is "one\ntwo" with no line end after
  // it.
  editor.text()->append("two");

  editor.action("Save &As...")->trigger();
  // The action has returned with the chooser still open, which lets the test inspect it before
  // choosing.
  QFileDialog *dialog = editor.fileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Open");
  EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "&Save");
  EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "&Close");
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->nameFilters(), QStringList("All files (*)"));
  // The chooser starts in the current folder itself, not in a folder of its name below it.
  EXPECT_EQ(dialog->directory().absolutePath(), QDir::currentPath());
  GuiScreenshot::save(dialog, "save-as");
  editor.choose(copy);

  EXPECT_EQ(contentsOf(copy), "one\ntwo");
  EXPECT_EQ(contentsOf(file), "one\n");
  // The editor now holds the copy, and the first file keeps its old content.
  EXPECT_EQ(editor.editorWindow()->windowTitle(), "copy.lis");
}

TEST(GuiEditFile, OpenAndCloseAskBeforeDroppingChanges) {
  Editor editor;
  ModalAnswerer answerer("questions");
  const QString first = editor.window.folder().writeFile("a.lis", "a\n");
  const QString second = editor.window.folder().writeFile("b.lis", "b\n");
  editor.open(first);
  editor.text()->append("changed");

  // Cancel declines the save but not the opening: the chooser still appears, and a.lis stays as it
  // was on disk.
  answerer.answer("&Cancel");
  editor.action("&Open...")->trigger();
  ASSERT_GE(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Save File?");
  EXPECT_EQ(answerer.seen()[0].text, "Are you sure you want to save this file?");
  editor.choose(second);
  EXPECT_EQ(editor.text()->toPlainText(), "b");
  EXPECT_EQ(contentsOf(first), "a\n");

  // The text becomes "b\nmore", which differs from the file, so Close has something to ask about.
  editor.text()->append("more");
  answerer.answer("Save");
  editor.action("&Close...")->trigger();
  EXPECT_EQ(answerer.seen().back().title, "Save File?");
  EXPECT_EQ(answerer.seen().back().text,
            "Changes have been made to the file. Do you want to Save?");
  EXPECT_EQ(contentsOf(second), "b\nmore");
  // After a successful save, Close empties the text and the title; the editor then holds no file.
  EXPECT_EQ(editor.text()->toPlainText(), "");
  EXPECT_EQ(editor.editorWindow()->windowTitle(), "");

  // With no file held, Save does nothing.
  editor.text()->setPlainText("orphan");
  editor.action("&Save...")->trigger();
  // The orphan text must not reach b.lis, the file held last.
  EXPECT_EQ(contentsOf(second), "b\nmore");
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}

TEST(GuiEditFile, OpenAndCloseKeepTheChangesWhenTheirSaveFails) {
  struct Case {
    QString action;
    QString save;
  };
  // The button that saves is labelled "&Save" in the question of Open and "Save" in that of Close,
  // so the label goes with the action.
  const std::vector<Case> cases = {{"&Open...", "&Save"}, {"&Close...", "Save"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action.toStdString());
    // A fresh editor for each action keeps the failed save of one case out of the other.
    Editor editor;
    ModalAnswerer answerer("questions");
    const QString file = editor.window.folder().writeFile("keep.lis", "old\n");
    editor.open(file);
    editor.text()->setPlainText("a much longer new text that does not fit");

    answerer.answer(c.save);
    {
      // The save is started by the answer to the question, so the limit has to be in force while
      // the action runs.
      FileSizeLimit limit(8);
      editor.action(c.action)->trigger();
    }
    EXPECT_EQ(contentsOf(file), "old\n");
    EXPECT_EQ(editor.text()->toPlainText(), "a much longer new text that does not fit");
    // After the failed save Open stops before its chooser, and Close keeps the title, which shows
    // that the file is still held.
    EXPECT_EQ(editor.fileDialog(), nullptr);
    EXPECT_EQ(editor.editorWindow()->windowTitle(), "keep.lis");

    // The edits are still those of the file, and a later save keeps them.
    editor.action("&Save...")->trigger();
    EXPECT_EQ(contentsOf(file), "a much longer new text that does not fit");
  }
}

TEST(GuiEditFile, EditFileReusesTheEditorAndReloadsFromDisk) {
  Editor editor;
  const QString first = editor.window.folder().writeFile("a.lis", "a\n");
  const QString second = editor.window.folder().writeFile("b.lis", "b\n");
  editor.open(first);
  editor.text()->append("unsaved");
  // Another file replaces the text without a question.
  ModalAnswerer answerer;
  editor.open(second);
  // No answer was queued, so a question would have been recorded here. The unsaved line is dropped
  // silently, unlike with the Open action.
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_EQ(editor.text()->toPlainText(), "b");

  // Exit hides the window without destroying it, so editorWindow() still finds it.
  editor.action("&Exit...")->trigger();
  EXPECT_FALSE(editor.editorWindow()->isVisible());
  // The file changes while the editor is hidden. Opening the same name again has to read the disk,
  // not bring back the "b" it showed before.
  editor.window.folder().writeFile("b.lis", "b changed\n");
  editor.open(second);
  EXPECT_TRUE(editor.editorWindow()->isVisible());
  EXPECT_EQ(editor.text()->toPlainText(), "b changed");
}

TEST(GuiEditFile, TheEditorIsMadeAgainWhenItsParameterWindowIsGone) {
  {
    // Leaving the block destroys the parameter window and the editor window below it. The next
    // EditFile has to notice this and build a new editor under the second window.
    Editor first;
    first.open(first.window.folder().writeFile("a.lis", "a\n"));
    ASSERT_NE(first.editorWindow(), nullptr);
  }
  Editor second;
  const QString file = second.window.folder().writeFile("b.lis", "b\n");
  second.open(file);
  ASSERT_NE(second.editorWindow(), nullptr);
  EXPECT_EQ(second.text()->toPlainText(), "b");
  EXPECT_TRUE(second.editorWindow()->isVisible());
}
