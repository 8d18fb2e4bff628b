/*
 * Drives the map projection dialog through its own widgets and checks how it judges, applies,
 * loads and saves the text of a Mapping group. The fixture gives the dialog a scene with a known
 * projection, and mapText() makes map texts that differ from that projection by chosen keywords.
 * Text put in the editor is judged at once; a button click then moves it to the scene or to a
 * file, or brings a file's text back. Results are read from the labels, the scene's projection,
 * the file's bytes and the message boxes. File choices are queued before the click that uses them,
 * in the order of the clicks.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "BoxesOfAChoice.h"
#include "ExpandedPath.h"
#include "FileSizeLimit.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "ProjectionConfigDialog.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "SmallFileSystem.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! An equirectangular Mapping group as map file text, without the given keywords.
  QString mapText(const QStringList &without = {}, const KeywordChanges &changes = {}) {
    // The changes are made first and the removals after them, so a name given in both ends up
    // missing.
    PvlGroup mapping = sceneMapping(10, 20, changes);
    for (const QString &name : without) mapping.deleteKeyword(name);
    Pvl label;
    label.addGroup(mapping);
    std::stringstream text;
    text << label;
    return QString::fromStdString(text.str());
  }

  // The members outlive each test's dialog, a local of the test body, so the scene pointer the
  // dialog was given stays good until the dialog is destroyed.
  class ProjectionConfigDialogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        m_scene->setProjection(sceneMapping());
      }

      //! The dialog's editor, status and error labels and its Ok and Apply buttons.
      struct Parts {
        // The dialog owns these widgets: the pointers hold only while it lives.
        QTextEdit *editor;
        QLabel *status;
        QLabel *errors;
        QPushButton *ok;
        QPushButton *apply;
      };
      // The text has to match exactly, mnemonic ampersand included ("&Ok", not "Ok"); without a
      // match the result is null.
      static QPushButton *pushButton(QDialog &dialog, const QString &text) {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
          if (button->text() == text) return button;
        }
        return nullptr;
      }

      static Parts parts(ProjectionConfigDialog &dialog) {
        // The two labels are told apart only by their place among the dialog's labels, the third
        // being the status and the fourth the errors. A label put in ahead of them in the dialog
        // shifts both indexes.
        QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        return {dialog.findChild<QTextEdit *>(), labels[2], labels[3], pushButton(dialog, "&Ok"),
                pushButton(dialog, "&Apply")};
      }

      TemporaryFolder m_folder;
      std::unique_ptr<MosaicSceneWidget> m_scene;
  };
}

TEST_F(ProjectionConfigDialogTest, TheTextIsJudgedAndCompletedAfterEveryEdit) {
  ProjectionConfigDialog dialog(m_scene.get(), nullptr);
  Parts shown = parts(dialog);
  EXPECT_TRUE(shown.editor->toPlainText().contains("Equirectangular"));
  EXPECT_EQ("<strong>The currently displayed text is valid</strong>", shown.status->text());
  EXPECT_EQ("Monospace", shown.editor->font().family());
  struct Row {
    const char *name;
    QString text;
    // A key word, "valid", "empty" or "invalid", which the loop turns into the full status text.
    const char *status;
    // A part of the error text, looked at only for invalid rows. An empty one is found in any
    // text, so the broken syntax row checks just that an error is shown in red.
    const char *error;
  };
  const QString valid = "<strong>The currently displayed text is valid</strong>";
  const QString invalid = "<strong>The currently displayed text is not valid</strong>";
  const QString empty = "<strong>Please load (or type in) a map file</strong>";
  // Missing bounds alone leave a map valid, since they can be filled in. Without LongitudeDomain a
  // missing longitude bound has no default to take (0 to 360 or -180 to 180), so that row is
  // invalid. The last row must stay an invalid one: the "Show Errors" check after the loop uses
  // the error it leaves behind.
  const Row rows[] = {
      {"nothing", "", "empty", ""},
      {"blanks and new lines", "  \n\n   \n", "empty", ""},
      {"a whole map", mapText(), "valid", ""},
      {"no bounds", mapText({"MinimumLatitude", "MaximumLatitude", "MinimumLongitude", "MaximumLongitude"}), "valid", ""},
      {"no longitude bound, no domain", mapText({"MinimumLongitude", "LongitudeDomain"}), "invalid", "LongitudeDomain"},
      {"no projection name", mapText({"ProjectionName"}), "invalid", "ProjectionName"},
      {"no Mapping group", "Object = Nothing\nEnd_Object\nEnd", "invalid", "Mapping"},
      {"broken syntax", "Group = Mapping\n  = 5\n", "invalid", ""}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The labels and buttons are read straight after this call with no event loop in between, so
    // the dialog has to judge the text within the change itself.
    shown.editor->setPlainText(row.text);
    const QString expected = QString(row.status) == "valid" ? valid : QString(row.status) == "empty" ? empty : invalid;
    EXPECT_EQ(expected, shown.status->text());
    EXPECT_EQ(expected == valid, shown.ok->isEnabled());
    EXPECT_EQ(expected == valid, shown.apply->isEnabled());
    if (expected == invalid) {
      EXPECT_TRUE(shown.errors->text().startsWith("<font color='red'>&nbsp;&nbsp;"));
      EXPECT_TRUE(shown.errors->text().contains(row.error)) << shown.errors->text().toStdString();
    }
    else {
      EXPECT_EQ("", shown.errors->text());
    }
  }
  // The errors show only while "Show Errors" is checked.
  dialog.show();
  // The dialog is shown first because a child of a hidden window is never visible, which would
  // make this check pass for the wrong reason.
  EXPECT_FALSE(shown.errors->isVisible());
  dialog.findChild<QCheckBox *>()->setChecked(true);
  EXPECT_TRUE(shown.errors->isVisible());
  GuiScreenshot::save(&dialog, "invalid-with-errors");
  shown.editor->setPlainText(mapText());
  GuiScreenshot::save(&dialog, "valid");
}

TEST_F(ProjectionConfigDialogTest, ApplyingCompletesTheBoundsAndDropsUnknownKeywords) {
  struct Row {
    const char *name;
    QString text;
    QString minimumLongitude, maximumLongitude, minimumLatitude;
  };
  const QStringList bounds = {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude", "MaximumLongitude"};
  // The bounds are compared as text, which tells a filled-in value from a kept one: a completed
  // minimum longitude reads "0", while the one already in the map stays "0.0".
  const Row rows[] = {
      {"360 domain", mapText(bounds), "0", "360", "-90"},
      {"180 domain", mapText(bounds, {{"LongitudeDomain", "180"}}), "-180", "180", "-90"},
      {"present bounds stay", mapText({"MaximumLongitude"}, {{"MinimumLatitude", "-12.5"}}), "0.0", "360", "-12.5"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ProjectionConfigDialog dialog(m_scene.get(), nullptr);
    Parts shown = parts(dialog);
    shown.editor->setPlainText(row.text + "\n");
    // Used for its address only. A different pointer after the click shows that the scene took a
    // new projection, and the old one is not touched again.
    Projection *before = m_scene->getProjection();
    shown.apply->click();
    ASSERT_NE(before, m_scene->getProjection());
    const PvlGroup mapping = m_scene->getProjection()->Mapping();
    EXPECT_EQ(row.minimumLongitude, QString(mapping["MinimumLongitude"][0]));
    EXPECT_EQ(row.maximumLongitude, QString(mapping["MaximumLongitude"][0]));
    EXPECT_EQ(row.minimumLatitude, QString(mapping["MinimumLatitude"][0]));
  }

  // Unknown keywords vanish on Apply; Apply without an edit leaves the scene alone.
  ProjectionConfigDialog dialog(m_scene.get(), nullptr);
  Parts shown = parts(dialog);
  // The extra keyword goes in just before the end of the group. Apply rewrites the editor from
  // what was applied, so the keyword's absence there shows it was dropped.
  shown.editor->setPlainText(mapText().replace("End_Group", "  Flavour = Lemon\nEnd_Group"));
  shown.apply->click();
  EXPECT_FALSE(shown.editor->toPlainText().contains("Flavour"));
  // Taken after the first Apply, so the next click, with no edit in between, must leave this same
  // projection in place.
  Projection *kept = m_scene->getProjection();
  shown.apply->click();
  EXPECT_EQ(kept, m_scene->getProjection());
  // Cancel never changes the scene.
  shown.editor->setPlainText(mapText({}, {{"CenterLongitude", "40.0"}}));
  dialog.reject();
  EXPECT_EQ(kept, m_scene->getProjection());
}

TEST_F(ProjectionConfigDialogTest, MapFilesAreLoadedAndSavedWithTheirFailures) {
  // Unlike the fixture's scene this one has no projection, so the dialog opens with an empty
  // editor and Ok disabled.
  MosaicSceneWidget bare(nullptr, true, true, nullptr);
  ProjectionConfigDialog dialog(&bare, nullptr);
  Parts shown = parts(dialog);
  EXPECT_EQ("", shown.editor->toPlainText());
  EXPECT_EQ("<strong>Please load (or type in) a map file</strong>", shown.status->text());
  EXPECT_FALSE(shown.ok->isEnabled());

  // A cube's label gives its Mapping group.
  const QString cube = m_folder.filePath("mapped.cub");
  sceneCube(cube, squareFootprint(10, 10, 5));
  const QString damaged = m_folder.filePath("damaged.map");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quotation mark is never closed, so this file fails as PVL; the next one is sound PVL but
    // has no Mapping group. The two loads thus fail for different reasons under the same title and
    // first line.
    file.write("Group = Mapping\n  ProjectionName = \"Equirect\n");
  }
  const QString unmapped = m_folder.filePath("unmapped.pvl");
  {
    QFile file(unmapped);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Object = Label\nEnd_Object\nEnd\n");
  }
  GuiServiceRecorder services;
  // One choice for each click on Load: the cube first, then the two files that fail.
  services.choose(cube).choose(damaged).choose(unmapped);
  ModalAnswerer answerer;
  pushButton(dialog, "&Load Map File...")->click();
  EXPECT_TRUE(shown.editor->toPlainText().contains("Equirectangular"));
  EXPECT_EQ("Select Map File", services.choosers()[0].caption);
  EXPECT_EQ(".", services.choosers()[0].start);
  EXPECT_EQ("Map Files (*.map *.pvl *.cub);;Text Files (*.txt);;All Files (*)", services.choosers()[0].filter);
  const QString loaded = shown.editor->toPlainText();
  for (int i = 0; i < 2; i++) {
    pushButton(dialog, "&Load Map File...")->click();
    EXPECT_EQ(loaded, shown.editor->toPlainText()) << "the editor keeps its text";
  }
  // The list grows over the whole test. Two boxes here mean the cube loaded without one, and the
  // third further down belongs to the failed save.
  ASSERT_EQ(2u, answerer.seen().size());
  for (const auto &seen : answerer.seen()) {
    EXPECT_EQ("Failed to Load Map File", seen.title);
    EXPECT_TRUE(seen.text.startsWith("Failed to load projection from the given file.\n"));
  }

  // Saving writes the text as shown with one new line, valid or not.
  shown.editor->setPlainText("not a map");
  const QString saved = m_folder.filePath("saved.map");
  // The second path lies in a folder that does not exist and cannot be made under /proc, so the
  // save fails for root as well.
  services.choose(saved).choose("/proc/no/such/folder/x.map");
  pushButton(dialog, "&Save Map File...")->click();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray("not a map\n"), file.readAll());
  pushButton(dialog, "&Save Map File...")->click();
  ASSERT_EQ(3u, answerer.seen().size());
  EXPECT_EQ("Failed to Create Output File", answerer.seen()[2].title);
  EXPECT_EQ("Failed to open file [/proc/no/such/folder/x.map] for writing: Creating a new file "
            "beside [/proc/no/such/folder/x.map] failed: No such file or directory",
            answerer.seen()[2].text);
}

// The text went to the PVL reader and to the map file as Latin-1, so a
// target named in other letters was applied and saved as "?mega".
TEST_F(ProjectionConfigDialogTest, TextOutsideAsciiIsAppliedSavedAndLoadedAsWritten) {
  // Of these letters only the accented e exists in Latin-1, and the emoji takes two QChars, so a
  // narrowing to Latin-1 anywhere on the way would show.
  const QString target = QString::fromUtf8("\u03a9mega \u5730\u56f3 \U0001F642 caf\u00e9");
  ProjectionConfigDialog dialog(m_scene.get(), nullptr);
  Parts shown = parts(dialog);
  shown.editor->setPlainText(mapText({}, {{"TargetName", target}}));
  EXPECT_EQ("<strong>The currently displayed text is valid</strong>", shown.status->text());
  shown.apply->click();
  EXPECT_EQ(target, QString(m_scene->getProjection()->Mapping()["TargetName"][0]));
  EXPECT_TRUE(shown.editor->toPlainText().contains(target)) << "the applied text shown again";
  dialog.show();
  GuiScreenshot::save(&dialog, "projection-outside-ascii");

  const QString saved = m_folder.filePath(QString::fromUtf8("\u00e9t\u00e9.map"));
  GuiServiceRecorder services;
  services.choose(saved).choose(saved);
  pushButton(dialog, "&Save Map File...")->click();
  EXPECT_TRUE(contentsOf(saved).contains(target.toUtf8()));
  // Clears the target from the editor, so that finding it again proves the load read it from the
  // file.
  shown.editor->setPlainText(mapText());
  pushButton(dialog, "&Load Map File...")->click();
  EXPECT_TRUE(shown.editor->toPlainText().contains(target));
}

// A map file saved over one the disk cannot take whole keeps the earlier
// file, and the box says the system's reason: the file was cut to nothing
// before it was written. A name that is no regular file cannot be opened.
TEST_F(ProjectionConfigDialogTest, ASaveTheDiskCutsShortKeepsTheMapSavedBefore) {
  ProjectionConfigDialog dialog(m_scene.get(), nullptr);
  const QString kept = m_folder.filePath("kept.map");
  const QString device = m_folder.filePath("device.map");
  ASSERT_TRUE(QFile::link("/dev/full", device));
  GuiServiceRecorder services;
  services.choose(kept);
  pushButton(dialog, "&Save Map File...")->click();
  const QByteArray saved = contentsOf(kept);
  ASSERT_EQ(saved, (dialog.findChild<QTextEdit *>()->toPlainText() + "\n").toLatin1());

  dialog.findChild<QTextEdit *>()->setPlainText(mapText({}, {{"CenterLongitude", "30.0"}}));
  // The first save goes to the existing map under the size limit, the second through the link to
  // the device.
  services.choose(kept).choose(device);
  ModalAnswerer answerer;
  answerer.answer("OK").answer("OK");
  {
    // The limit ends with this block, so it does not touch the second save.
    const FileSizeLimit small(16);
    pushButton(dialog, "&Save Map File...")->click();
  }
  pushButton(dialog, "&Save Map File...")->click();
  ASSERT_EQ(2u, answerer.seen().size());
  EXPECT_EQ("Failed to Write Text to File", answerer.seen()[0].title);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to write the map file to [" + kept +
                                         "] due to an I/O failure: Writing [" + kept +
                                         "] failed: File too large");
  EXPECT_EQ(saved, contentsOf(kept));
  // The pattern also matches names that go on after "kept.map", so a partly written file left
  // beside it under such a name would make a second entry.
  EXPECT_EQ(QStringList{"kept.map"}, QDir(m_folder.path()).entryList({"kept.map*"}, QDir::Files));
  EXPECT_EQ("Failed to Create Output File", answerer.seen()[1].title);
  // The message names the chosen link first and then the device it leads to.
  EXPECT_EQ("Failed to open file [" + device + "] for writing: The file [/dev/full] is not a "
            "regular file (a FIFO, a device or a folder), which a new file must not take the "
            "place of",
            answerer.seen()[1].text);

  // The reason was dropped: root writes into a folder of any permissions, but not into a
  // read-only file system.
  const SmallFileSystem readOnly(64);
  // Where the file system cannot be made read-only, this part is skipped and the test still
  // passes.
  if (readOnly.setReadOnly(true)) {
    const QString inside = readOnly.filePath("x.map");
    services.choose(inside);
    answerer.answer("OK");
    pushButton(dialog, "&Save Map File...")->click();
    ASSERT_EQ(3u, answerer.seen().size());
    EXPECT_EQ("Failed to open file [" + inside + "] for writing: Creating a new file beside [" +
                  inside + "] failed: Read-only file system",
              answerer.seen()[2].text);
  }
}

TEST_F(ProjectionConfigDialogTest, QuickLoadAppliesAndClosesOrStaysAnOrdinaryDialog) {
  const QString good = m_folder.filePath("good.map");
  const QString bad = m_folder.filePath("bad.map");
  for (const auto &entry : {std::make_pair(good, mapText({}, {{"CenterLongitude", "30.0"}})),
                            std::make_pair(bad, mapText({"ProjectionName"}))}) {
    QFile file(entry.first);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(entry.second.toLatin1());
  }
  struct Row {
    const char *name;
    QString chosen;
    bool closes;
  };
  const Row rows[] = {{"a valid map", good, true}, {"an invalid map", bad, false}, {"a cancel", "", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Taken anew for each row, because the valid map of the first row replaces the scene's
    // projection.
    Projection *before = m_scene->getProjection();
    GuiServiceRecorder services;
    services.choose(row.chosen);
    ProjectionConfigDialog dialog(m_scene.get(), nullptr);
    dialog.setQuickConfig(true);
    bool stillOpen = false;
    // Queued before exec(), this timer may fire ahead of the load, so it only queues a second one
    // from inside the loop. If the dialog has closed by then, stillOpen stays false; if not, the
    // reject() is what lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
      // The load runs from the dialog's own loop; whatever stays open is then closed here.
      QTimer::singleShot(0, &dialog, [&] {
        stillOpen = dialog.isVisible();
        dialog.reject();
      });
    });
    dialog.exec();
    EXPECT_EQ(!row.closes, stillOpen);
    EXPECT_EQ(row.closes, before != m_scene->getProjection());
    // One chooser was opened although no button was clicked: quick configuration starts the load
    // itself.
    EXPECT_EQ(1u, services.choosers().size());
  }
}

// A map file is read by its file name, where everything from the first "+",
// folders included, is attributes and a "$" starts a variable: one chosen in
// "a+b/" was read from "a", one in a folder named "$base" from the base data
// area. The load refuses such a path in its box, naming it, and the text
// stays.
TEST_F(ProjectionConfigDialogTest, AMapFilePathThatAPlusWouldCutIsNotRead) {
  ProjectionConfigDialog dialog(m_scene.get(), nullptr);
  QTextEdit *editor = dialog.findChild<QTextEdit *>();
  const QString shown = editor->toPlainText();
  // Its centre longitude differs from the one shown, so a load from either path would change the
  // editor's text.
  const QByteArray other = mapText({}, {{"CenterLongitude", "30.0"}}).toLatin1();
  QDir(m_folder.path()).mkdir("a+b");
  const QString cut = m_folder.filePath("a");
  // Each case pairs the chosen path with the one its name would lead to. Both "a+b/x.map" and
  // "a+b.map" are cut at the plus and end at "a" in the test's folder.
  std::vector<ExpandedPath> cases{
      {m_folder.filePath("a+b/x.map"), cut},
      {m_folder.filePath("a+b.map"), cut},
      expandedPath(m_folder.path(), "$base/x.map"),
      expandedPath(m_folder.path(), "c$HOME.map"),
  };
  for (const ExpandedPath &trial : cases) {
    // Each path and where its name would lead holds a map file, which a load would show.
    for (const QString &name : {trial.chosen, trial.taken}) {
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(other);
    }
  }
  for (const ExpandedPath &trial : cases) {
    SCOPED_TRACE(trial.chosen.toStdString());
    const std::vector<ModalAnswerer::Seen> seen =
        boxesOfAChoice({trial.chosen}, [&] { pushButton(dialog, "&Load Map File...")->click(); });
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("Failed to Load Map File", seen[0].title);
    EXPECT_TRUE(seen[0].text.contains(refusalOf(trial.chosen, trial.taken)))
        << seen[0].text.toStdString();
    EXPECT_EQ(shown, editor->toPlainText());
  }
}
