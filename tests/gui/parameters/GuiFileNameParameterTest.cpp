/*
 * Drives the file and cube rows of a parameter window through their buttons and menus and checks
 * the value that each action leaves in the row. A test builds its own FileRows, sets a value, and
 * queues the answers that stand in for the user: chosen paths in a GuiServiceRecorder, dialog
 * actions in a ModalAnswerer. The click or menu entry that follows uses up the queued answer, so
 * the queue has to be filled first. The outcome is then read from the row's Value() or from the
 * recorded chooser calls.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "ExpandedPath.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The order of the parameters fixes the row numbers 0 to 4 used throughout the tests, so a new
  // parameter belongs at the end. OUT and REAL differ only in the pixelType, which decides whether
  // the attribute dialog lets the output propagate.
  const QString Rows =
      "<group name=\"Files\">\n"
      "  <parameter name=\"FROM\"><type>filename</type><fileMode>input</fileMode>"
      "<internalDefault>None</internalDefault><defaultPath>$base/templates</defaultPath>"
      "<filter>*.lis *.txt</filter></parameter>\n"
      "  <parameter name=\"TO\"><type>filename</type><fileMode>output</fileMode>"
      "<helpers><helper name=\"Go\"><function>go</function></helper></helpers></parameter>\n"
      "  <parameter name=\"CUBE\"><type>cube</type><fileMode>input</fileMode></parameter>\n"
      "  <parameter name=\"OUT\"><type>cube</type><fileMode>output</fileMode></parameter>\n"
      "  <parameter name=\"REAL\"><type>cube</type><fileMode>output</fileMode>"
      "<pixelType>real</pixelType></parameter>\n"
      "</group>\n";

  // The text is compared with its mnemonic, so "&Real" matches and "Real" does not. Callers use
  // the result without a check, so a label that is changed in the dialog shows up as a null
  // dereference here.
  QRadioButton *choice(QWidget *dialog, const QString &text) {
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
      if (button->text() == text) {
        return button;
      }
    }
    return nullptr;
  }

  // The row pointers are initialised from rows, and members are initialised in the order of their
  // declaration, so rows has to stay first.
  struct FileRows {
    ParameterRows rows{Rows};
    GuiParameter *from = rows.row(0, 0);
    GuiParameter *to = rows.row(0, 1);
    GuiParameter *cube = rows.row(0, 2);
    GuiParameter *out = rows.row(0, 3);
    GuiParameter *real = rows.row(0, 4);

    // Gives null when the cell in column 3 holds something other than a tool button.
    QToolButton *fileButton(int row) {
      return qobject_cast<QToolButton *>(rows.cell(row, 3));
    }
  };
}

TEST(GuiFileNameRow, HasAFileButtonBesideTheEditAndTheHelperAfterIt) {
  FileRows f;
  f.rows.widget()->show();
  QToolButton *button = f.fileButton(0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Select file");
  EXPECT_EQ(button->iconSize(), QSize(22, 22));
  // The icon comes through $TAVI3DATA/base/icons.
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->whatsThis(),
            "<p><b>Function:</b>             Opens a file chooser window to select a file "
            "from</p>");
  // TO is the row with a helper; its button comes in column 4, after the file button in column 3.
  EXPECT_NE(qobject_cast<QToolButton *>(f.rows.cell(1, 4)), nullptr);
  EXPECT_EQ(f.fileButton(1)->popupMode(), QToolButton::DelayedPopup);
  EXPECT_EQ(f.fileButton(2)->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_TRUE(f.fileButton(2)->whatsThis().endsWith(
      "<b>Hint: </b> Click the arrow for more cube parameter options</p>"));
  EXPECT_EQ(f.from->WidgetKind(), GuiParameter::FileNameKind);
  EXPECT_EQ(f.cube->WidgetKind(), GuiParameter::CubeKind);
  GuiScreenshot::save(f.rows.widget(), "rows");
}

TEST(GuiFileNameRow, TheChooserStartsAtTheValueOrThePathAndOffersTheFilterFirst) {
  FileRows f;
  GuiServiceRecorder services;
  const QString base = QStringLiteral(TAVI_BASE_DATA_DIR);

  // Update brings the internal default into the row. "None" names no file, so the first click
  // falls back to the defaultPath of the description.
  f.from->Update();
  EXPECT_EQ(f.from->Value(), "None");
  f.fileButton(0)->click();
  // The start path is the value with $base expanded and the attributes cut off:
  // "$base/kernels/lsk+1" opens at kernels/lsk under the base folder.
  f.from->Set("$base/kernels/lsk+1");
  f.fileButton(0)->click();
  // TO has neither a value nor a defaultPath nor a filter, which leaves an empty start and
  // "Any(*)" alone.
  f.to->Set("");
  f.fileButton(1)->click();

  ASSERT_EQ(services.choosers().size(), 3u);
  const auto &atPath = services.choosers()[0];
  EXPECT_FALSE(atPath.save);
  EXPECT_EQ(atPath.caption, "Select file");
  EXPECT_EQ(atPath.parent, f.fileButton(0));
  EXPECT_EQ(atPath.start, base + "/templates");
  EXPECT_EQ(atPath.filter, "*.lis *.txt;;Any(*)");
  EXPECT_EQ(services.choosers()[1].start, base + "/kernels/lsk");

  // Output names are chosen in a save dialog that takes an existing file.
  const auto &output = services.choosers()[2];
  EXPECT_TRUE(output.save);
  EXPECT_EQ(output.start, "");
  EXPECT_EQ(output.filter, "Any(*)");
  EXPECT_TRUE(output.options.testFlag(QFileDialog::DontConfirmOverwrite));
}

TEST(GuiFileNameRow, AFileChosenInTheCurrentFolderIsEnteredByItsBareName) {
  FileRows f;
  GuiServiceRecorder services;
  const QString here = f.rows.folder().writeFile("here.lis", "a\n");
  const QString sub = f.rows.folder().writeFile("sub/there.lis", "b\n");
  const QString previous = QDir::currentPath();
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that run later.
  QDir::setCurrent(f.rows.folder().path());

  // One answer for each of the three clicks, in order; the empty path stands for a cancelled
  // chooser. The file directly in the current folder loses its folder, while the one in sub keeps
  // its full path.
  services.choose(here).choose(sub).choose("");
  f.fileButton(0)->click();
  EXPECT_EQ(f.from->Value(), "here.lis");
  f.fileButton(0)->click();
  EXPECT_EQ(f.from->Value(), sub);
  // Cancelling changes nothing.
  f.fileButton(0)->click();
  EXPECT_EQ(f.from->Value(), sub);
  QDir::setCurrent(previous);
}

TEST(GuiCubeRow, InputAttributesAreEditedInTheBandDialog) {
  FileRows f;
  ModalAnswerer answerer("bands");
  f.cube->Set("$base/in.cub+2");
  // The edit opens with the attributes of the value, plus sign included. The text put in its place
  // has none, and the value still ends in "+1-3".
  answerer.answer("Ok", [](QDialog *dialog) {
    EXPECT_EQ(dialog->findChild<QLineEdit *>()->text(), "+2");
    dialog->findChild<QLineEdit *>()->setText("1-3");
  });
  f.fileButton(2)->menu()->actions()[1]->trigger();
  EXPECT_EQ(answerer.seen().back().title, "CUBE");
  // The name is written back expanded, with the new attributes.
  EXPECT_EQ(f.cube->Value(), QStringLiteral(TAVI_BASE_DATA_DIR) + "/in.cub+1-3");

  // Accepting the same attributes leaves the value as typed.
  f.cube->Set("$base/in.cub+4");
  // Without an action the dialog is accepted as it opened, and $base stays unexpanded in the
  // value.
  answerer.answer("Ok");
  f.fileButton(2)->menu()->actions()[1]->trigger();
  EXPECT_EQ(f.cube->Value(), "$base/in.cub+4");
}

TEST(GuiCubeRow, OutputAttributesPropagateOnlyWithoutAPixelTypeOfTheDescription) {
  FileRows f;
  ModalAnswerer answerer("storage");
  bool propagationAllowed = false;
  QString checked;
  // The radio buttons exist only while the dialog is open, so their state is copied into the
  // locals from inside the answer.
  answerer.answer("Ok", [&](QDialog *dialog) {
    propagationAllowed = choice(dialog, "&Propagate")->isEnabled();
    checked = choice(dialog, "&Propagate")->isChecked() ? "propagate" : "other";
  });
  f.out->Set("out.cub");
  f.fileButton(3)->menu()->actions()[1]->trigger();
  EXPECT_TRUE(propagationAllowed);
  EXPECT_EQ(checked, "propagate");
  // The defaults are written out in full, but no pixel type appears because it is propagated.
  EXPECT_EQ(f.out->Value(), "out.cub+Lsb+Tile+Attached");

  answerer.answer("Ok", [&](QDialog *dialog) {
    propagationAllowed = choice(dialog, "&Propagate")->isEnabled();
    checked = choice(dialog, "&Real")->isChecked() ? "real" : "other";
    choice(dialog, "&MSB")->setChecked(true);
  });
  f.real->Set("map.cub+detached");
  f.fileButton(4)->menu()->actions()[1]->trigger();
  EXPECT_FALSE(propagationAllowed);
  EXPECT_EQ(checked, "real");
  // From "map.cub+detached" the dialog takes Detached, the description gives Real, the answer
  // picks Msb, and Tile is the default that nobody touched.
  EXPECT_EQ(f.real->Value(), "map.cub+Msb+Tile+Detached+Real");
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}

// The program reads a row's value as a file name, where everything from the
// first "+" is attributes and a "$" starts a variable: a file chosen in "a+b/"
// or named "a+b.lis" would have been read or written as "a", one chosen in a
// folder named "$HOME" in the home folder. The chooser's path is refused,
// naming it, and the value kept; the attributes of a cube typed after its
// name are the cube's, and a "$" before a name without a value stays.
TEST(GuiFileNameRow, AChosenPathThatAPlusWouldCutIsRefused) {
  FileRows f;
  const TemporaryFolder &folder = f.rows.folder();
  const QString in = folder.writeFile("in.cub", "");
  folder.writeFile("a+b/x.lis", "");
  folder.writeFile("a+b.lis", "");
  folder.writeFile("a+b.cub", "");
  folder.writeFile("a+1", "");
  const QString a = folder.filePath("a");
  auto expanded = [&](const QString &name) { return expandedPath(folder.path(), name); };
  // The field cut holds the shortened name that the refusal has to report; an empty cut means that
  // the path is accepted.
  struct Case {
    int row;
    QString chosen;
    QString cut;
  };
  // For input cubes the file before the plus matters: "in.cub+3,2,1" is taken as bands of the
  // in.cub written above, while "a+1" is itself a file and is refused, as reading it would give
  // "a". For output cubes "out.cub+8bit" passes as an attribute and "out+b.cub" is refused.
  const std::vector<Case> cases{
      {0, folder.filePath("a+b/x.lis"), a},
      {0, folder.filePath("a+b.lis"), a},
      {1, folder.filePath("a+b/out.lis"), a},
      {2, folder.filePath("a+b.cub"), a},
      {2, folder.filePath("a+1"), a},
      {2, folder.filePath("in.cub+b.cub"), in},
      {2, in + "+3,2,1", ""},
      {3, folder.filePath("a+b/out.cub"), a},
      {3, folder.filePath("out+b.cub"), folder.filePath("out")},
      {3, folder.filePath("out.cub+8bit"), ""},
      {0, expanded("$HOME/x.lis").chosen, expanded("$HOME/x.lis").taken},
      {1, expanded("$base/out.lis").chosen, expanded("$base/out.lis").taken},
      {2, expanded("c$HOME.cub").chosen, expanded("c$HOME.cub").taken},
      {2, expanded("$HOME/in.cub").chosen + "+3,2,1", expanded("$HOME/in.cub").taken},
      {3, expanded("$HOME/out.cub").chosen, expanded("$HOME/out.cub").taken},
      {0, folder.filePath("d$x.lis"), ""},
  };
  // Indexed by Case::row, so the order has to follow the rows of the description.
  GuiParameter *rows[] = {f.from, f.to, f.cube, f.out};
  for (const Case &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    GuiParameter *row = rows[trial.row];
    // A known value makes a refusal visible: it must still be there afterwards.
    row->Set("before");
    GuiServiceRecorder services;
    services.choose(trial.chosen);
    // Google Test allows one stderr capture at a time, so it is ended within the same pass, before
    // the checks.
    testing::internal::CaptureStderr();
    // The plain file rows open the chooser from the button itself, the cube rows from the first
    // entry of their menu.
    if (trial.row < 2) {
      f.fileButton(trial.row)->click();
    }
    else {
      f.fileButton(trial.row)->menu()->actions()[0]->trigger();
    }
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(trial.cut.isEmpty() ? trial.chosen : QString("before"), row->Value());
    // Checks both directions: a refused path must be named in the printed message, and an accepted
    // one must not be.
    EXPECT_EQ(!trial.cut.isEmpty(), printed.contains(refusalOf(trial.chosen, trial.cut)))
        << printed.toStdString();
  }
}
