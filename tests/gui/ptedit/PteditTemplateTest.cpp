#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <QToolBar>

#include "ControlPointEdit.h"
#include "FileName.h"
#include "GuiServiceRecorder.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The template pane with a point loaded (which loads the default
   * template), beside two templates of its own: good.def (the library's
   * matcher with other chip sizes) and unknown.def (well-formed, naming an
   * algorithm nobody has), and a folder that is not there to write into.
   */
  class PteditTemplateTest : public PteditWindow {
    protected:
      PteditTemplateTest() {
        makeCubes();
        ControlNet net;
        net.SetTarget("Mars");
        net.AddPoint(newPoint("P1", ControlPoint::Free,
                              {groundMeasure(0, 34.0, 237.8), groundMeasure(1, 34.0, 237.8)}));
        openFiles(cubeList, writeNet(net, "template.net"));

        QFile original(FileName("$base/templates/autoreg/pteditReg.def").expanded());
        original.open(QIODevice::ReadOnly);
        defaultText = original.readAll();
        goodTemplate = writeText("good.def", QString(defaultText).replace("Samples = 21",
                                                                          "Samples = 19"));
        unknownTemplate = writeText("unknown.def",
                                    "Object = AutoRegistration\n  Group = Algorithm\n"
                                    "    Name = NoSuchMatcher\n  End_Group\nEnd_Object\nEnd\n");
        missingFolder = folder.filePath("missing");
        tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
      }

      QString writeText(const QString &name, const QString &text) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
      }

      static QString readText(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll());
      }

      QTextEdit *editor() const {
        return toolWindow()->findChild<QTextEdit *>();
      }

      QAction *action(const QString &text) const {
        for (QAction *a : toolWindow()->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }

      QString currentTemplate() const {
        return toolWindow()->findChild<ControlPointEdit *>()->templateFileName();
      }

      bool saveEnabled() const {
        return action("&Save template file")->isEnabled();
      }

      //! Types into the pane as the user would, which marks it modified.
      void edit(const QString &text) {
        editor()->setPlainText(text);
      }

      QByteArray defaultText;
      QString goodTemplate, unknownTemplate, missingFolder;
  };
}


TEST_F(PteditTemplateTest, TheLoadedTemplateIsCleanAndItsPaneHasItsBar) {
  EXPECT_EQ(editor()->toPlainText(), QString(defaultText));
  EXPECT_FALSE(saveEnabled());
  QToolBar *bar = editor()->parentWidget()->findChild<QToolBar *>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->windowTitle(), "Template Editor ToolBar");
  QStringList onBar;
  for (QAction *a : bar->actions()) onBar << (a->isSeparator() ? "|" : a->text());
  EXPECT_EQ(onBar, QStringList({"&Open registration template", "|", "&Save template file",
                                "&Save template as..."}));
  edit("changed");
  EXPECT_TRUE(saveEnabled());

  // The view action shows and hides the pane.
  QWidget *pane = editor()->parentWidget();
  EXPECT_TRUE(pane->isHidden());
  action("&View/edit registration template")->trigger();
  EXPECT_FALSE(pane->isHidden());
  action("&View/edit registration template")->trigger();
  EXPECT_TRUE(pane->isHidden());
}


TEST_F(PteditTemplateTest, ALoadedPointShowsTheTemplateButKeepsEditsNotYetSaved) {
  edit("Object = Edited\nEnd_Object\nEnd\n");
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  EXPECT_EQ(editor()->toPlainText(), "Object = Edited\nEnd_Object\nEnd\n");
  EXPECT_TRUE(saveEnabled());

  // Given up for another template, the clean pane shows the file in use at each load.
  ModalAnswerer answerer("ptedit-template-reload");
  answerer.answer("No");
  GuiServiceRecorder recorder;
  recorder.choose(goodTemplate);
  action("&Open registration template")->trigger();
  ASSERT_EQ(currentTemplate(), goodTemplate);
  const QString changedOnDisk = readText(goodTemplate) + "\n";
  writeText("good.def", changedOnDisk);
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  EXPECT_EQ(editor()->toPlainText(), changedOnDisk);
  EXPECT_FALSE(saveEnabled());
}


TEST_F(PteditTemplateTest, AnotherTemplateIsTakenOnlyWhenTheEditorCanRegisterWithIt) {
  struct Case {
    const char *name;
    QString chosen;
    QString paneAfter;
    QString templateAfter;
    QStringList boxes;
  };
  const Case cases[] = {
      {"cancelled", "", defaultText, "$base/templates/autoreg/pteditReg.def", {}},
      {"refused", unknownTemplate, defaultText, "$base/templates/autoreg/pteditReg.def",
       {"Error"}},
      {"taken", goodTemplate, readText(goodTemplate), goodTemplate, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer("ptedit-open-template");
    answerer.answer("OK");
    GuiServiceRecorder recorder;
    recorder.choose(c.chosen);
    action("&Open registration template")->trigger();
    ASSERT_EQ(recorder.choosers().size(), 1u);
    EXPECT_EQ(recorder.choosers()[0].caption, "Select a registration template");
    EXPECT_EQ(recorder.choosers()[0].filter,
              "Registration template files (*.def *.pvl);;All files (*)");
    QStringList boxes;
    for (const auto &seen : answerer.seen()) boxes << seen.title;
    EXPECT_EQ(boxes, c.boxes);
    if (!c.boxes.isEmpty()) {
      EXPECT_TRUE(answerer.seen()[0].text.contains("Cannot create AutoRegFactory for " +
                                                   unknownTemplate));
    }
    EXPECT_EQ(editor()->toPlainText(), c.paneAfter);
    EXPECT_EQ(currentTemplate(), c.templateAfter);
    EXPECT_EQ(labelText("Template File: "), "Template File: " + c.templateAfter);
    EXPECT_FALSE(saveEnabled());
  }
}

// A template holding letters outside ASCII, in UTF-8 or, saved by another
// editor before, in Latin-1: the Latin-1 one showed replacement characters,
// which a save then wrote in place of its letters.
TEST_F(PteditTemplateTest, ATemplateInUtf8OrLatin1ShowsItsLettersAndIsSavedAsUtf8) {
  auto withComment = [&](const QString &comment) {
    return QString(defaultText)
        .replace("Object = AutoRegistration\n",
                 "Object = AutoRegistration\n  /* " + comment + " */\n");
  };
  const QString utf8 = withComment(QString::fromUtf8("R\u00e9gl\u00e9 pour \u03a9mega \U0001F642"));
  const QString latin1 = withComment(QString::fromUtf8("R\u00e9gl\u00e9"));
  const QString utf8File = writeText(QString::fromUtf8("r\u00e9glage.def"), utf8);
  const QString latin1File = folder.filePath("older.def");
  {
    QFile file(latin1File);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(latin1.toLatin1());
  }
  ModalAnswerer answerer("ptedit-template-letters");
  for (const QString &file : {utf8File, latin1File}) {
    SCOPED_TRACE(file.toStdString());
    GuiServiceRecorder recorder;
    recorder.choose(file);
    action("&Open registration template")->trigger();
    EXPECT_EQ(currentTemplate(), file);
    EXPECT_EQ(editor()->toPlainText(), file == utf8File ? utf8 : latin1);
  }
  // Saved as typed, in UTF-8.
  edit(latin1 + "\n");
  action("&Save template file")->trigger();
  EXPECT_EQ(readText(latin1File), latin1 + "\n");
  EXPECT_TRUE(answerer.seen().empty()) << answerer.seen()[0].text.toStdString();
}

TEST_F(PteditTemplateTest, EditsAskBeforeAnotherTemplateReplacesThem) {
  struct Case {
    const char *name;
    QStringList answers;
    QStringList chosen;
    int choosers;
    bool replaced;
  };
  const Case cases[] = {
      {"cancel", {"Cancel"}, {}, 0, false},
      {"no", {"No"}, {goodTemplate}, 1, true},
      // Not saved: the edits stay, and no template is asked for.
      {"yes, save-as cancelled", {"Yes"}, {"", goodTemplate}, 1, false},
      {"yes, not written", {"Yes", "OK"}, {missingFolder + "/x.def", goodTemplate}, 1, false},
      {"yes, saved", {"Yes"}, {folder.filePath("kept.def"), goodTemplate}, 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
    edit(QString(defaultText) + "\n/* mine */\n");
    ModalAnswerer answerer("ptedit-ok-to-continue");
    for (const QString &answer : c.answers) answerer.answer(answer);
    GuiServiceRecorder recorder;
    for (const QString &name : c.chosen) recorder.choose(name);
    action("&Open registration template")->trigger();
    ASSERT_GE(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "OK to continue?");
    EXPECT_EQ(answerer.seen()[0].text,
              "The currently opened registration template has been modified.\nSave changes?");
    EXPECT_EQ(int(recorder.choosers().size()), c.choosers);
    EXPECT_EQ(editor()->toPlainText().contains("/* mine */"), !c.replaced);
    EXPECT_EQ(saveEnabled(), !c.replaced);
    // Back to the default for the next case.
    toolWindow()->findChild<ControlPointEdit *>()->setTemplateFile(
        "$base/templates/autoreg/pteditReg.def");
  }
}


// Text that is no PVL is refused before a name is asked for: the chooser
// asked first whether to replace the file the text was then refused for.
TEST_F(PteditTemplateTest, SavingChecksThePvlWritesTheTextAsTypedAndHandsItOn) {
  const QString mine = folder.filePath("mine.def");
  const QString typed = QString(defaultText).replace("Samples = 21", "Samples   =  17");
  struct Case {
    const char *name;
    QString text;
    QString chosen;
    QString boxTitle;
    QString boxStart;
    bool asked;
    bool written;
    bool clean;
  };
  const Case cases[] = {
      {"not pvl", "Object = AutoRegistration\n  Group = \n", mine, "Error", "", false, false,
       false},
      {"no permission", typed, missingFolder + "/x.def", "IO Error",
       "Failed to save template file to \"" + missingFolder + "/x.def\"\nDo you have permission?",
       true, false, false},
      {"refused by the editor", readText(unknownTemplate), mine, "Error",
       "Cannot create AutoRegFactory for " + mine, true, true, false},
      {"taken", typed, mine, "", "", true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(mine);
    edit(c.text);
    ModalAnswerer answerer("ptedit-save-template");
    answerer.answer("OK");
    GuiServiceRecorder recorder;
    recorder.choose(c.chosen);
    action("&Save template as...")->trigger();
    ASSERT_EQ(recorder.choosers().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(recorder.choosers()[0].caption, "Save registration template");
    }
    if (c.boxTitle.isEmpty()) {
      EXPECT_TRUE(answerer.seen().empty());
    }
    else {
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, c.boxTitle);
      EXPECT_TRUE(answerer.seen()[0].text.contains(c.boxStart))
          << answerer.seen()[0].text.toStdString();
    }
    EXPECT_EQ(QFile::exists(c.chosen), c.written);
    if (c.written) {
      EXPECT_EQ(readText(c.chosen), c.text);
    }
    EXPECT_EQ(saveEnabled(), !c.clean);
  }
  EXPECT_EQ(currentTemplate(), mine);
  EXPECT_EQ(labelText("Template File: "), "Template File: " + mine);

  // Saving a clean pane writes nothing; a modified one goes to the current template.
  QFile::remove(mine);
  action("&Save template file")->trigger();
  EXPECT_FALSE(QFile::exists(mine));
  edit(typed + "\n");
  action("&Save template file")->trigger();
  EXPECT_EQ(readText(mine), typed + "\n");
  EXPECT_FALSE(saveEnabled());
}


// A template named with a variable, as the default "$base/..." is, is read and
// written by its expanded name and shown as written. A file dialog gives a
// path of the file system, where a "$" is part of a folder's or a file's
// name: its choosers refuse one a variable would change (PteditGroundTest).
TEST_F(PteditTemplateTest, NamesWithVariablesAreExpandedForFilesAndShownAsWritten) {
  QFile::copy(goodTemplate, FileName("$HOME/home.def").expanded());
  ASSERT_TRUE(toolWindow()->findChild<ControlPointEdit *>()->setTemplateFile("$HOME/home.def"));
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  EXPECT_EQ(labelText("Template File: "), "Template File: $HOME/home.def");
  EXPECT_EQ(editor()->toPlainText(), readText(goodTemplate));

  edit(QString(defaultText));
  action("&Save template file")->trigger();
  EXPECT_EQ(readText(FileName("$HOME/home.def").expanded()), QString(defaultText));
  EXPECT_EQ(labelText("Template File: "), "Template File: $HOME/home.def");
  EXPECT_FALSE(saveEnabled());
}


TEST_F(PteditTemplateTest, ATemplateThatCannotBeReadGivesItsBoxAndChangesNothing) {
  // The current template goes away: loading the pane and viewing it both fail.
  const QString gone = folder.filePath("gone.def");
  QFile::copy(goodTemplate, gone);
  ASSERT_TRUE(toolWindow()->findChild<ControlPointEdit *>()->setTemplateFile(gone));
  QFile::remove(gone);
  const QString before = editor()->toPlainText();

  ModalAnswerer answerer("ptedit-template-unreadable");
  answerer.answer("OK").answer("OK");
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  invoke("viewTemplateFile");
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "IO Error");
  EXPECT_EQ(answerer.seen()[0].text, "Failed to open template file \"" + gone + "\"");
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_EQ(editor()->toPlainText(), before);

  // A readable one opens in the edit dialog, 550 x 360, titled with its file.
  ASSERT_TRUE(toolWindow()->findChild<ControlPointEdit *>()->setTemplateFile(goodTemplate));
  QSize size;
  answerer.answer("Close", [&](QDialog *dialog) { size = dialog->size(); });
  invoke("viewTemplateFile");
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_EQ(answerer.seen()[2].className, "Tavi::PvlEditDialog");
  EXPECT_EQ(answerer.seen()[2].title, "View or Edit Template File: " + goodTemplate);
  EXPECT_EQ(size, QSize(550, 360));
}
