#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "BoxesOfAChoice.h"
#include "ExpandedPath.h"
#include "FileSizeLimit.h"
#include "FilesBelow.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "Pvl.h"
#include "PvlEditDialog.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QPushButton *button(QWidget *dialog, const QString &text) {
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
      if (candidate->text() == text) {
        return candidate;
      }
    }
    return nullptr;
  }

  const QByteArray Template =
      "Object = AutoRegistration\n"
      "  Group = Algorithm\n"
      "    Name      = MaximumCorrelation\n"
      "    Tolerance = 0.7\n"
      "    Note      = \"<b>kept as typed</b>\"\n"
      "  End_Group\n"
      "End_Object\n"
      "End";
}

TEST(PvlEditDialog, ShowsTheFileAndSavesOnlyAfterAnEdit) {
  TemporaryFolder folder;
  const QString file = folder.writeFile("template.def", Template);
  Pvl pvl(file);
  PvlEditDialog dialog(pvl);
  auto *text = dialog.findChild<QTextEdit *>();
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: " + file);
  // The last line has no line feed and still shows; no empty line follows
  // it; a line that looks like markup shows as written.
  EXPECT_EQ(text->toPlainText(), QString(Template));
  QPushButton *save = button(&dialog, "Save Changes &As...");
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->isEnabled());
  ASSERT_NE(button(&dialog, "&Close"), nullptr);
  dialog.show();
  GuiScreenshot::save(&dialog, "template");

  GuiServiceRecorder services;
  const QString copy = folder.filePath("copy.def");
  services.choose(copy);
  text->setPlainText(QString(Template).replace("0.7", "0.8   "));
  EXPECT_TRUE(save->isEnabled());
  save->click();
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_EQ(services.choosers()[0].caption, "Select a registration template");
  EXPECT_EQ(services.choosers()[0].start, ".");
  EXPECT_EQ(services.choosers()[0].filter, "Select registration template (*.def *.pvl);;All (*)");
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: " + copy);
  EXPECT_EQ(Pvl(copy).findObject("AutoRegistration").findGroup("Algorithm")
                .findKeyword("Tolerance")[0],
            "0.8");
  EXPECT_EQ(contentsOf(file), Template);
  EXPECT_TRUE(save->isEnabled());

  // A cancelled chooser writes nothing and leaves the title without a name.
  services.choose("");
  save->click();
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: ");
}

TEST(PvlEditDialog, InvalidTextIsRefusedWithTheReadersMessage) {
  TemporaryFolder folder;
  const QString file = folder.writeFile("template.def", Template);
  Pvl pvl(file);
  PvlEditDialog dialog(pvl);
  GuiServiceRecorder services;
  ModalAnswerer answerer("invalid");
  answerer.answer("OK");
  dialog.findChild<QTextEdit *>()->setPlainText("Object = Broken\n  Value = (1, 2\n");
  button(&dialog, "Save Changes &As...")->click();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_FALSE(answerer.seen()[0].text.isEmpty());
  EXPECT_TRUE(services.choosers().empty());
  EXPECT_EQ(dialog.findChild<QTextEdit *>()->toPlainText(), "Object = Broken\n  Value = (1, 2\n");

  // A file that cannot be written is refused the same way, the title kept.
  answerer.answer("OK");
  services.choose(folder.filePath("no/such/folder/t.def"));
  dialog.findChild<QTextEdit *>()->setPlainText("A = 1\nEnd");
  button(&dialog, "Save Changes &As...")->click();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: " + file);
}

TEST(PvlEditDialog, APvlNotReadFromAFileGivesAnEmptyArea) {
  Pvl pvl;
  PvlEditDialog dialog(pvl);
  EXPECT_EQ(dialog.findChild<QTextEdit *>()->toPlainText(), "");
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: ");
  // Escape closes without asking.
  ModalAnswerer answerer;
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A disk that cannot take the whole template leaves the chosen file as it
// was, which a save in place would have cut short.
TEST(PvlEditDialog, ASaveTheDiskCannotTakeWholeKeepsTheChosenFile) {
  TemporaryFolder folder;
  const QString file = folder.writeFile("template.def", Template);
  Pvl pvl(file);
  PvlEditDialog dialog(pvl);
  GuiServiceRecorder services;
  services.choose(file);
  ModalAnswerer answerer;
  answerer.answer("OK");
  dialog.findChild<QTextEdit *>()->setPlainText(QString(Template).replace("0.7", "0.8"));
  {
    FileSizeLimit limit(16);
    button(&dialog, "Save Changes &As...")->click();
  }
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("**I/O ERROR** Unable to write PVL to file [" +
                                                 file + "]"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(contentsOf(file), Template);
  EXPECT_EQ(dialog.windowTitle(), "Pvl File: " + file);
}

// The template is written by its file name, where everything from the
// first "+", folders included, is attributes and a "$" starts a variable: one
// saved as "a+b/t.def" or "a+b.def" went to the file "a", one in a folder
// named "$base" to the base data area. The box names the path, nothing is
// written.
TEST(PvlEditDialog, APathThatAPlusWouldCutIsRefused) {
  TemporaryFolder folder;
  const QString file = folder.writeFile("template.def", Template);
  const QString cut = folder.writeFile("a", "kept\n");
  const std::vector<ExpandedPath> cases{
      {folder.filePath("a+b/t.def"), cut},
      {folder.filePath("a+b.def"), cut},
      expandedPath(folder.path(), "$base/t.def"),
      expandedPath(folder.path(), "c$HOME.def"),
  };
  Pvl pvl(file);
  PvlEditDialog dialog(pvl);
  dialog.findChild<QTextEdit *>()->setPlainText("A = 1\nEnd");
  const QMap<QString, QByteArray> before = filesBelow(folder.path());
  for (const ExpandedPath &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    const std::vector<ModalAnswerer::Seen> seen =
        boxesOfAChoice({trial.chosen}, [&] { button(&dialog, "Save Changes &As...")->click(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.contains(refusalOf(trial.chosen, trial.taken)))
        << seen[0].text.toStdString();
    EXPECT_EQ(before, filesBelow(folder.path()));
    EXPECT_EQ(dialog.windowTitle(), "Pvl File: " + file);
  }
}

// A template is UTF-8 text, and an older one Latin-1: both showed their bytes
// as Latin-1 ("cafÃ©"), and a save made every letter past Latin-1 a "?".
TEST(PvlEditDialog, TextOutsideAsciiShowsAsWrittenAndIsSavedAsUtf8) {
  TemporaryFolder folder;
  const QString note = QString::fromUtf8("caf\u00e9 \u03a9mega \u5730\u56f3 smile\U0001F642");
  const struct {
    const char *name;
    QByteArray bytes;
    QString shown;
  } files[] = {
      {"utf8.def", "Object = Registration\n  Note = \"" + note.toUtf8() + "\"\nEnd_Object\nEnd",
       "Object = Registration\n  Note = \"" + note + "\"\nEnd_Object\nEnd"},
      {"latin1.def", "Object = Registration\n  Note = caf\xe9\nEnd_Object\nEnd",
       QString::fromUtf8("Object = Registration\n  Note = caf\u00e9\nEnd_Object\nEnd")},
  };
  for (const auto &file : files) {
    SCOPED_TRACE(file.name);
    Pvl pvl(folder.writeFile(file.name, file.bytes));
    PvlEditDialog dialog(pvl);
    auto *text = dialog.findChild<QTextEdit *>();
    EXPECT_EQ(text->toPlainText(), file.shown);
    dialog.show();
    GuiScreenshot::save(&dialog, QString("template-") + file.name);

    GuiServiceRecorder services;
    ModalAnswerer answerer;
    const QString copy = folder.filePath(QString::fromUtf8("copie-\u00e9t\u00e9-") + file.name);
    services.choose(copy);
    QString edited = file.shown;
    text->setPlainText(edited.replace("End_Object", "  Other = \"" + note + "\"\nEnd_Object"));
    button(&dialog, "Save Changes &As...")->click();
    ASSERT_TRUE(answerer.seen().empty()) << answerer.seen()[0].text.toStdString();
    const PvlObject saved = Pvl(copy).findObject("Registration");
    EXPECT_EQ(QString(saved["Other"][0]), note);
    EXPECT_TRUE(file.shown.contains(QString(saved["Note"][0]))) << saved["Note"][0].toStdString();
    EXPECT_TRUE(contentsOf(copy).contains(note.toUtf8()));
  }
}
