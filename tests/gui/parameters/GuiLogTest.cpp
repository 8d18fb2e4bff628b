/*
 * Checks the log widget: the font of what it writes, and what Save leaves on disk when it
 * succeeds, is cancelled or fails. GuiServiceRecorder stands in for the file chooser, so a test
 * queues a path with choose() before it calls Save(). A failed save shows up as a QMessageBox that
 * is a child of the log, while the text in the widget and any older file stay as they were.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "FileSizeLimit.h"
#include "GuiLog.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QTextEdit *area(GuiLog &log) {
    return log.findChild<QTextEdit *>();
  }

  //! The font of the text at the start of the area's last paragraph.
  QFont lastParagraphFont(GuiLog &log) {
    QTextCursor cursor(area(log)->document()->lastBlock());
    // charFormat() describes the character before the cursor, so the cursor first steps over the
    // paragraph's first character.
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().font();
  }
}

TEST(GuiLog, WritesParagraphsInCourierAtTenPointsAlsoAfterClearing) {
  GuiLog log;
  log.Write("Group = Results\n  Value = 1\nEnd_Group");
  EXPECT_EQ(lastParagraphFont(log).family(), "Courier");
  EXPECT_EQ(lastParagraphFont(log).pointSize(), 10);

  // The font has to survive Clear(): text written to the emptied area must look like the text
  // before it.
  log.Clear();
  EXPECT_EQ(area(log)->toPlainText(), "");
  log.Write("after");
  EXPECT_EQ(lastParagraphFont(log).family(), "Courier");
  EXPECT_EQ(lastParagraphFont(log).pointSize(), 10);
  EXPECT_FALSE(lastParagraphFont(log).italic());
}

TEST(GuiLog, SavesThePlainTextReplacingTheFile) {
  TemporaryFolder folder;
  GuiServiceRecorder services;
  GuiLog log;
  const QString file = folder.writeFile("old.log", "older and longer text\n");

  services.choose(file);
  log.Write("first");
  // Write takes rich text, so the bold tags end up as a font weight in the widget and are absent
  // from the saved file. The other characters need two, three and four bytes in UTF-8.
  log.Write(QString::fromUtf8("<b>second</b> caf\u00e9 \u03a9mega \u5730\u56f3 \U0001F642"));
  log.Save();
  // UTF-8, as every file the system writes: Latin-1 made the others "?".
  EXPECT_EQ(
      contentsOf(file),
      QByteArray(
          "first\nsecond caf\xc3\xa9 \xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3 \xf0\x9f\x99\x82"));
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Save log to file");
  EXPECT_EQ(services.choosers()[0].start, "");
  EXPECT_EQ(services.choosers()[0].filter, "");
  EXPECT_TRUE(area(log)->toHtml().contains("font-weight:600"));

  // An empty log gives an empty file; a cancelled chooser writes nothing.
  const QString empty = folder.filePath("empty.log");
  log.Clear();
  // Both answers are queued at once and used in order: the first Save gets the path, the second
  // the cancellation. The file therefore stays empty although "not saved" is in the log by then.
  services.choose(empty).choose("");
  log.Save();
  log.Write("not saved");
  log.Save();
  EXPECT_TRUE(QFile::exists(empty));
  EXPECT_EQ(contentsOf(empty), QByteArray());
}

TEST(GuiLog, AFileThatCannotBeWrittenIsReportedWithoutBlockingAndTheLogStays) {
  TemporaryFolder folder;
  GuiServiceRecorder services;
  ModalAnswerer answerer("log");
  GuiLog log;
  log.show();
  log.Write("precious");

  // The parent folders do not exist, so the file cannot be created.
  const QString unwritable = folder.filePath("missing/folder/run.log");
  services.choose(unwritable);
  log.Save();

  auto *box = log.findChild<QMessageBox *>();
  // The box is still open after Save() has returned, which shows that Save does not wait for it.
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowTitle(), "Error");
  EXPECT_TRUE(box->text().startsWith("Unable to save the log to [" + unwritable + "]"))
      << box->text().toStdString();
  GuiScreenshot::save(box, "error");
  EXPECT_EQ(area(log)->toPlainText(), "precious");
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  box->close();
}

TEST(GuiLog, AFailedSaveKeepsTheOldFile) {
  TemporaryFolder folder;
  GuiServiceRecorder services;
  GuiLog log;
  const QString file = folder.writeFile("old.log", "old\n");
  log.Write("a much longer log than the disk takes");

  services.choose(file);
  {
    // The log has 37 characters against a limit of 8, so the write breaks off partway. The inner
    // block ends the limit before the checks read the file.
    FileSizeLimit limit(8);
    log.Save();
  }
  EXPECT_EQ(contentsOf(file), "old\n");
  auto *box = log.findChild<QMessageBox *>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().startsWith("Unable to save the log to [" + file + "]"));
  box->close();
}
