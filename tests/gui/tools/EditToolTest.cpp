/*
 * Drives the image edit tool over a tiny cube in a real workspace and compares the cube's pixels
 * with values worked out in the test. The fixture emits the viewport's mouse signals and the tool
 * bar widgets' signals itself, then reads band 1 back from the open cube. Expected contents are
 * built by applying pixel sets to a copy of an earlier read, so they accumulate in the order of
 * the edits. Besides writing, the cases follow the undo and redo depths, the saved depth, the
 * refusals shown as dialogs or beeps, and an edit made while the viewport still loads. A cube must
 * be opened, and for most cases loaded, before the first click.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "ToolWindowTesting.h"
#include "EditTool.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "ToolPad.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Unequal sizes make a swap of sample and line show up in the comparisons.
  const int Samples = 6, Lines = 5;

  double original(int sample, int line, int band) {
    return sample + 10.0 * line + 100.0 * (band - 1);
  }

  using Pixels = std::set<std::pair<int, int>>;

  /**
   * A shown workspace with the rubber band and the edit tool over a small
   * two-band UnsignedByte cube, shown at ten times its size so that every
   * cube pixel is many viewport pixels.
   */
  class EditWindow : public ToolWindowTest {
    protected:
      // The order matters: the page exists only once the tool is added, and the find calls search
      // that page by tool tip. A changed tool tip leaves the matching pointer unusable for the
      // tests below.
      EditWindow() : ToolWindowTest(QSize(700, 500)) {
        band = addRubberBand();
        tool = addTool(new EditTool(workspace));
        page = tool->toolBarWidget();
        shapes = find<QComboBox>("Select shape to edit");
        values = find<QComboBox>("Value used to replace image data");
        dn = find<QLineEdit>("Dn value");
        undo = find<QToolButton>("Undo");
        redo = find<QToolButton>("Redo");
        saveButton = find<QToolButton>("Save");
        saveAs = find<QToolButton>("Save As");
        path = writeCube(folder.filePath("edit.cub"), Samples, Lines, 2, UnsignedByte, original);
        window->show();
      }

      // Hides the base class's function of the same name, so the call has to be qualified; without
      // that it would look up this one-argument version.
      template <typename W> W *find(const QString &tip) {
        return ToolWindowTest::find<W>(page, tip);
      }

      MdiCubeViewport *open(const QString &name) {
        workspace->addCubeViewport(name);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(400, 350);
        vp->setScale(10.0);
        vp->center(Samples / 2.0 + 0.5, Lines / 2.0 + 0.5);
        waitForLoading(vp);
        tool->activate(true);
        return vp;
      }

      /**
       * Until the viewport has its lines: the first edit reopens the cube
       * read-write, which must not happen under a read of the data thread.
       */
      static void waitForLoading(MdiCubeViewport *vp) {
        // qWaitFor keeps the event loop running, which lets lines from the data thread arrive. A
        // timeout marks the test as failed but does not stop it.
        EXPECT_TRUE(QTest::qWaitFor([vp]() { return loaded(vp); }, 20000));
      }

      // Rounds to whole viewport pixels; at ten times the size that shifts a position by a tenth
      // of a cube pixel at most.
      QPoint at(MdiCubeViewport *vp, double sample, double line) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      // Setting the index from code does not send activated, which Qt reserves for a user's
      // choice, so it is emitted by hand.
      void chooseShape(int shape) {
        shapes->setCurrentIndex(shape);
        emit shapes->activated(shape);
      }

      // Needs one of the texts in the box: findText gives -1 for an unknown one, which would clear
      // the selection.
      void chooseValue(const QString &text) {
        const int index = values->findText(text);
        values->setCurrentIndex(index);
        emit values->activated(index);
      }

      // setText does not send editingFinished, and the tool takes over a typed number only on that
      // signal. Setting the text alone leaves the former value in force.
      void typeDn(const QString &text) {
        dn->setText(text);
        emit dn->editingFinished();
      }

      // Press and release fall on the same point, so there is no figure to drag. The signals are
      // emitted directly, without a mouse event passing through the widget.
      void click(MdiCubeViewport *vp, double sample, double line,
                 Qt::MouseButton button = Qt::LeftButton) {
        emit vp->mouseButtonPress(at(vp, sample, line), button);
        emit vp->mouseButtonRelease(at(vp, sample, line), button);
      }

      //! A figure of the rubber band from one cube position to another.
      void drag(MdiCubeViewport *vp, double s0, double l0, double s1, double l1) {
        // The move carries NoButton because Qt reports no causing button for mouse moves, even
        // while one is held.
        emit vp->mouseButtonPress(at(vp, s0, l0), Qt::LeftButton);
        emit vp->mouseMove(at(vp, s1, l1), Qt::NoButton);
        emit vp->mouseButtonRelease(at(vp, s1, l1), Qt::LeftButton);
      }

      // Reads the cube object held by the viewport, so edits count before they are saved.
      static std::vector<double> band1(MdiCubeViewport *vp) {
        return readBand(*vp->cube(), 1);
      }

      //! What an UnsignedByte cube gives back: it keeps only Null and Hrs of the special values.
      static double stored(double value) {
        // Ordinary numbers pass unchanged, including 0, though a byte cube reads 0 back as Null. A
        // test that writes 0 must therefore expect Null itself.
        if (value == Lrs || value == Lis) return Null;
        if (value == His) return Hrs;
        return value;
      }

      static std::vector<double> with(std::vector<double> values, const Pixels &pixels,
                                      double value) {
        value = stored(value);
        for (const auto &[s, l] : pixels) values[size_t(l - 1) * Samples + size_t(s - 1)] = value;
        return values;
      }

      QString path;
      RubberBandTool *band;
      EditTool *tool;
      QWidget *page;
      QComboBox *shapes, *values;
      QLineEdit *dn;
      QToolButton *undo, *redo, *saveButton, *saveAs;
  };

  Pixels line(int l) {
    Pixels result;
    for (int s = 1; s <= Samples; s++) result.insert({s, l});
    return result;
  }

  Pixels column(int s) {
    Pixels result;
    for (int l = 1; l <= Lines; l++) result.insert({s, l});
    return result;
  }

  // Both corners are included and must be given in ascending order; a reversed range yields an
  // empty set.
  Pixels block(int s0, int l0, int s1, int l1) {
    Pixels result;
    for (int s = s0; s <= s1; s++) {
      for (int l = l0; l <= l1; l++) result.insert({s, l});
    }
    return result;
  }
}

// Each item's data must equal its index, and the order of the texts is fixed as well, because
// chooseShape selects by plain number.
TEST_F(EditWindow, PadButtonAndPageStartWithHorizontalLineAndNull) {
  ASSERT_NE(tool->padAction(), nullptr);
  EXPECT_EQ(tool->padAction()->toolTip(), "Image Edit (E)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_E));
  EXPECT_EQ(page->objectName(), "EditToolActiveToolBarWidget");
  QStringList shapeTexts, valueTexts;
  for (int i = 0; i < shapes->count(); i++) shapeTexts << shapes->itemText(i);
  for (int i = 0; i < values->count(); i++) {
    valueTexts << values->itemText(i);
    EXPECT_EQ(values->itemData(i).toInt(), i);
  }
  EXPECT_EQ(shapeTexts, (QStringList{"Point", "Horizontal Line", "Vertical Line",
                                     "Start/End Line", "Rectangle"}));
  EXPECT_EQ(valueTexts, (QStringList{"Dn", "Null", "Hrs", "Lrs", "His", "Lis"}));
  EXPECT_EQ(shapes->currentText(), "Horizontal Line");
  EXPECT_EQ(values->currentText(), "Null");
  EXPECT_FALSE(dn->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_FALSE(saveButton->isEnabled());
  open(path);
  // The save signal shares its name with the slot that takes a viewport, so qOverload picks the
  // version without arguments.
  QSignalSpy saves(tool, qOverload<>(&EditTool::save));
  QSignalSpy savesAs(tool, &EditTool::saveAs);
  saveAs->click();
  EXPECT_EQ(saves.size(), 0);
  EXPECT_EQ(savesAs.size(), 1);
}

// The rows run on one cube and build on each other, so moving a row changes what the later ones
// and the screenshot check expect.
TEST_F(EditWindow, EveryShapeWritesItsPixelsIntoTheGrayBandAtOnce) {
  MdiCubeViewport *vp = open(path);
  ASSERT_TRUE(vp->cube()->isReadOnly());
  ModalAnswerer answerer("edit");
  GuiServiceRecorder services;
  QSignalSpy changed(tool, &EditTool::cubeChanged);

  struct Row {
    const char *name;
    int shape;
    const char *value;
    const char *dn;
    bool drag;
    double s0, l0, s1, l1;
    Pixels pixels;
    double written;
    const char *message;
    int beeps;
  } rows[] = {
      {"point of a typed DN", 0, "Dn", "77", false, 3, 2, 0, 0, {{3, 2}}, 77, "", 0},
      {"horizontal line of Null", 1, "Null", "", false, 4, 4, 0, 0, line(4), Null, "", 0},
      {"vertical line of Hrs", 2, "Hrs", "", false, 5, 1, 0, 0, column(5), Hrs, "", 0},
      {"start/end line of Lrs", 3, "Lrs", "", true, 2.3, 1.3, 3.3, 5.3,
       {{2, 1}, {2, 2}, {3, 3}, {3, 4}, {3, 5}}, Lrs, "", 0},
      {"flat start/end line", 3, "Lis", "", true, 2.3, 3.3, 5.3, 4.3,
       {{2, 3}, {3, 3}, {4, 4}, {5, 4}}, Lis, "", 0},
      {"rectangle of His", 4, "His", "", true, 2, 2, 4, 3, block(2, 2, 4, 3), His, "", 0},
      {"rectangle partly outside", 4, "Dn", "9", true, 5, 4, 9, 8, block(5, 4, 6, 5), 9, "", 0},
      {"rectangle beside the cube", 4, "Dn", "9", true, 8, 1, 10, 3, {}, 0,
       "Rectangle is out of bounds", 0},
      {"start/end line outside the cube", 3, "Null", "", true, -5.3, -4.3, -2.3, -3.3, {}, 0,
       "No points in edit line", 0},
      {"click beyond half a pixel outside", 0, "Null", "", false, 0.3, 2, 0, 0, {}, 0, "", 1},
      {"click just inside the edge", 0, "Dn", "200", false, 0.6, 5.4, 0, 0, {{1, 5}}, 200, "",
       0},
  };
  std::vector<double> expected = band1(vp);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    chooseShape(row.shape);
    chooseValue(row.value);
    if (QString(row.value) == "Dn") typeDn(row.dn);
    // One answerer and one recorder serve all rows, so their counts are taken before the action
    // and compared as differences.
    const size_t seen = answerer.seen().size();
    const int beeps = services.beeps();
    if (row.drag) drag(vp, row.s0, row.l0, row.s1, row.l1);
    else click(vp, row.s0, row.l0);
    // The updated expectation becomes the base of the next row, which also shows that no later row
    // disturbs earlier pixels.
    expected = with(expected, row.pixels, row.written);
    EXPECT_EQ(band1(vp), expected);
    if (QString(row.message).isEmpty()) {
      EXPECT_EQ(answerer.seen().size(), seen);
    }
    else {
      ASSERT_EQ(answerer.seen().size(), seen + 1);
      EXPECT_EQ(answerer.seen().back().title, "Error");
      EXPECT_EQ(answerer.seen().back().text, row.message);
    }
    EXPECT_EQ(services.beeps() - beeps, row.beeps);
  }
  EXPECT_FALSE(vp->cube()->isReadOnly()) << "the first edit reopens the cube read-write";
  std::vector<double> second;
  for (int l = 1; l <= Lines; l++) {
    for (int s = 1; s <= Samples; s++) second.push_back(original(s, l, 2));
  }
  EXPECT_EQ(readBand(*vp->cube(), 2), second) << "only the band shown in gray is edited";
  // Eight of the eleven rows write; the two refused figures and the click outside neither send the
  // signal nor add to the history.
  EXPECT_EQ(changed.size(), 8);
  EXPECT_EQ(tool->undoDepth(vp), 8);
  EXPECT_TRUE(vp->parentWidget()->windowTitle().endsWith("*"));
  // Shown through a stretch of the cube's range: Null black, Hrs white, the rest in gray.
  vp->stretchGray(QString("0:0 60:255"));
  waitForLoading(vp);
  const QImage shown = GuiScreenshot::save(window.get(), "edited");
  const QPoint hrs = vp->mapTo(window.get(), vp->viewport()->mapToParent(at(vp, 5, 3)));
  EXPECT_EQ(QColor(shown.pixel(hrs)), QColor(Qt::white));
  const QPoint null = vp->mapTo(window.get(), vp->viewport()->mapToParent(at(vp, 3, 4)));
  EXPECT_EQ(QColor(shown.pixel(null)), QColor(Qt::black));
}

// Right button behaviour depends on the chosen value: with "Dn" it reads the pixel into the field,
// here 4 + 10 * 3 = 34, and leaves no undo entry; with a special value it writes as the left
// button does.
TEST_F(EditWindow, RightClickWithDnPicksTheValueAndWritesNothing) {
  MdiCubeViewport *vp = open(path);
  chooseShape(0);
  chooseValue("Dn");
  const std::vector<double> before = band1(vp);
  click(vp, 4, 3, Qt::RightButton);
  EXPECT_EQ(dn->text(), "34");
  EXPECT_EQ(band1(vp), before);
  EXPECT_EQ(tool->undoDepth(vp), 0);
  // The picked value is what a left click writes now.
  click(vp, 1, 1);
  EXPECT_EQ(band1(vp), with(before, {{1, 1}}, 34));

  // An empty DN field writes nothing; a special value is written by either button.
  dn->clear();
  // Clearing the field sends no editingFinished, yet the click must already write nothing.
  click(vp, 2, 1);
  EXPECT_EQ(band1(vp), with(before, {{1, 1}}, 34));
  chooseValue("Lis");
  click(vp, 2, 1, Qt::RightButton);
  EXPECT_EQ(band1(vp), with(with(before, {{1, 1}}, 34), {{2, 1}}, Lis));
  EXPECT_EQ(band1(vp)[1], Null) << "an 8-bit cube keeps Lis as Null";

  // Back on "Dn", the special value stays until the field's editing is finished.
  chooseValue("Dn");
  EXPECT_TRUE(dn->isEnabled());
  dn->setText("5");
  click(vp, 3, 1);
  EXPECT_EQ(band1(vp)[2], stored(Lis));
  emit dn->editingFinished();
  click(vp, 3, 1);
  EXPECT_EQ(band1(vp)[2], 5);
  typeDn("not a number");
  click(vp, 3, 1);
  EXPECT_EQ(band1(vp)[2], Null) << "text that is no number writes 0, an 8-bit cube's Null";
}

TEST_F(EditWindow, UndoRedoAndANewEditThatDiscardsTheRedoHistory) {
  MdiCubeViewport *vp = open(path);
  GuiServiceRecorder services;
  chooseShape(0);
  chooseValue("Dn");
  const std::vector<double> start = band1(vp);

  // A fresh viewport has no history, so the request ends in a beep and leaves the cube alone.
  tool->undoEdit();
  EXPECT_EQ(services.beeps(), 1) << "nothing to undo";
  typeDn("50");
  click(vp, 1, 1);
  typeDn("60");
  click(vp, 2, 2);
  const std::vector<double> two = with(with(start, {{1, 1}}, 50), {{2, 2}}, 60);
  EXPECT_EQ(band1(vp), two);

  // Created after the two clicks, so it counts just the undo and the redo.
  QSignalSpy changed(tool, &EditTool::cubeChanged);
  undo->click();
  EXPECT_EQ(band1(vp), with(start, {{1, 1}}, 50));
  EXPECT_TRUE(redo->isEnabled());
  redo->click();
  EXPECT_EQ(band1(vp), two);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(changed.size(), 2);

  // This takes back the 60, leaving depth 1. The 70 then takes its place in the history, and the
  // 60 can no longer be redone.
  undo->click();
  typeDn("70");
  click(vp, 3, 3);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(tool->redoDepth(vp), 0);
  // Called directly because a disabled button ignores click(), and the beep would never be
  // reached. The same holds for the undo further down.
  tool->redoEdit();
  EXPECT_EQ(services.beeps(), 2) << "the new edit discarded what could be redone";
  EXPECT_EQ(band1(vp), with(with(start, {{1, 1}}, 50), {{3, 3}}, 70));

  undo->click();
  undo->click();
  EXPECT_EQ(band1(vp), start);
  EXPECT_FALSE(undo->isEnabled());
  tool->undoEdit();
  EXPECT_EQ(services.beeps(), 3);
  EXPECT_EQ(tool->redoDepth(vp), 2);

  // An undo on a cube opened read-only is refused.
  ModalAnswerer answerer("edit-readonly");
  // Reopening read-only behind the tool's back leaves its history in place, with two edits to
  // redo. The refused redo must not use one up, so the depth stays at 2.
  vp->cube()->reopen("r");
  redo->click();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Cube is Read Only");
  EXPECT_EQ(tool->redoDepth(vp), 2);
}

// Undo and redo put a brick back into the band it was taken from, and keep
// what they overwrite from that band too, whatever band is shown meanwhile.
TEST_F(EditWindow, UndoAndRedoAfterAnotherBandIsShownKeepTheEditedBand) {
  MdiCubeViewport *vp = open(path);
  chooseShape(0);
  chooseValue("Dn");
  const std::vector<double> start = band1(vp), second = readBand(*vp->cube(), 2);
  typeDn("50");
  click(vp, 2, 3);
  const std::vector<double> edited = with(start, {{2, 3}}, 50);
  ASSERT_EQ(band1(vp), edited);

  // From here on band 2 is on screen while the history still belongs to band 1.
  vp->viewGray(2);
  waitForLoading(vp);
  undo->click();
  EXPECT_EQ(band1(vp), start);
  redo->click();
  EXPECT_EQ(band1(vp), edited) << "the redone edit is the band 1 edit";
  EXPECT_EQ(readBand(*vp->cube(), 2), second);
  // This second undo writes back what the redo kept, so it would bring band 2 values into band 1
  // if the redo had read the shown band.
  undo->click();
  EXPECT_EQ(band1(vp), start);
  EXPECT_EQ(readBand(*vp->cube(), 2), second);
}

TEST_F(EditWindow, SaveRecordsTheDepthAndDiscardReturnsToTheSavedContent) {
  MdiCubeViewport *vp = open(path);
  chooseShape(0);
  chooseValue("Dn");
  typeDn("11");
  click(vp, 1, 1);
  typeDn("22");
  click(vp, 2, 1);
  const std::vector<double> saved = band1(vp);
  ASSERT_TRUE(vp->parentWidget()->windowTitle().endsWith("*"));
  // Saving records the current undo depth, here 2, and the unsaved state is judged against it: the
  // title's star and the save button follow.
  tool->save(vp);
  EXPECT_EQ(tool->savedDepth(vp), 2);
  EXPECT_FALSE(tool->unsavedEdits(vp));
  EXPECT_FALSE(saveButton->isEnabled());
  EXPECT_FALSE(vp->parentWidget()->windowTitle().endsWith("*"));

  typeDn("33");
  click(vp, 3, 1);
  EXPECT_TRUE(tool->unsavedEdits(vp));
  // Three undos lead from depth 3 to 0, which is below the saved depth of 2. undoAll therefore has
  // to go forward to reach the saved content.
  for (int i = 0; i < 3; i++) undo->click();
  tool->undoAll(vp);
  EXPECT_EQ(band1(vp), saved) << "the two undone edits up to the save are written again";

  // Discarding at close: back to the saved content, in the file itself.
  for (int i = 0; i < 2; i++) redo->click();
  // With 33 redone and 44 added the depth is 4, two past the save, so Discard has to take back two
  // edits.
  typeDn("44");
  click(vp, 4, 1);
  EXPECT_EQ(tool->viewportsWithHistory(), 1);
  ModalAnswerer answerer("edit-close");
  answerer.answer("Discard");
  // QPointer turns null when the viewport is destroyed, which makes it possible to wait for that
  // without touching a dangling pointer. The plain vp must not be used after the close.
  QPointer<MdiCubeViewport> closing = vp;
  workspace->mdiArea()->closeAllSubWindows();
  EXPECT_TRUE(QTest::qWaitFor([&]() { return closing.isNull(); }, 5000));
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Confirm Save");
  EXPECT_TRUE(closing.isNull());
  // Read by path, as the viewport's cube is gone; this proves that the discard reached the file.
  EXPECT_EQ(readBand(path, 1), saved);
  EXPECT_EQ(tool->viewportsWithHistory(), 0) << "a closed viewport's histories are released";
}

// The save happens at depth 2. An undo and a new edit lead back to depth 2 with other content, so
// comparing depths alone would call the cube saved. The tool marks the saved depth as -1 instead,
// and undoAll refuses.
TEST_F(EditWindow, DiscardRefusesWhenTheSavedStateCanNoLongerBeReached) {
  MdiCubeViewport *vp = open(path);
  chooseShape(0);
  chooseValue("Dn");
  typeDn("11");
  click(vp, 1, 1);
  typeDn("22");
  click(vp, 2, 1);
  tool->save(vp);
  undo->click();
  typeDn("33");
  click(vp, 3, 1);
  const std::vector<double> now = band1(vp);
  EXPECT_EQ(tool->savedDepth(vp), -1);
  EXPECT_TRUE(tool->unsavedEdits(vp));

  ModalAnswerer answerer("edit-unreachable");
  tool->undoAll(vp);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.seen()[0].text.contains("cannot be returned to its last saved state"));
  EXPECT_EQ(band1(vp), now) << "nothing is written";

  // Saving again makes the state reachable.
  tool->save(vp);
  // The new save is at depth 2 again; one undo goes to 1 and undoAll redoes that edit without a
  // further message.
  undo->click();
  tool->undoAll(vp);
  EXPECT_EQ(band1(vp), now);
  EXPECT_EQ(answerer.seen().size(), 1u);
}

TEST_F(EditWindow, ColourViewsAndFailedWritesAreReported) {
  MdiCubeViewport *vp = open(path);
  ModalAnswerer answerer("edit-errors");
  // The value stays at the initial Null, so an edit slipping through in colour would turn the
  // first pixel from 11 into Null.
  chooseShape(0);
  vp->viewRGB(1, 2, 1);
  waitForLoading(vp);
  click(vp, 1, 1);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Cannot edit in color mode");
  vp->viewGray(1);
  EXPECT_EQ(band1(vp)[0], original(1, 1, 1));

  // A cube whose DNs live in another file cannot store them: the write fails.
  const QString previous = QDir::currentPath();
  // The external cube is named relative to the current directory, which has to be the folder
  // during creation. The setting is process-wide and is put back before the next step.
  QDir::setCurrent(folder.path());
  {
    Cube external;
    external.setExternalDnData(FileName("edit.cub"));
    external.create(folder.filePath("edit.ecub"));
    external.close();
  }
  QDir::setCurrent(previous);
  MdiCubeViewport *ext = open(folder.filePath("edit.ecub"));
  click(ext, 2, 2);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_EQ(answerer.seen()[1].text, "Not enough memory to complete this operation.");
  EXPECT_EQ(readBand(path, 1)[0], original(1, 1, 1));
  EXPECT_EQ(tool->undoDepth(ext), 1) << "a brick already recorded stays in the history";
}

// The first edit of a read-only cube reopens it read-write while its
// viewport still waits for lines, which the cube data thread is reading
// meanwhile: the reopen takes the lock of those reads. The thread
// sanitizer's run holds this case.
TEST_F(EditWindow, TheFirstEditWhileTheViewportLoadsWaitsForTheDataThreadsReads) {
  const QString large = writeCube(folder.filePath("large.cub"), 400, 300, 1, UnsignedByte,
                                  [](int s, int l, int) { return double((s + l) % 200); });
  // The fixture's open() is not used, because it waits for the loading that this case needs to be
  // still under way.
  workspace->addCubeViewport(large);
  MdiCubeViewport *vp = workspace->cubeViewportList()->last();
  vp->parentWidget()->resize(420, 340);
  tool->activate(true);
  chooseShape(0);
  chooseValue("Dn");
  typeDn("77");
  ASSERT_TRUE(vp->cube()->isReadOnly());
  EXPECT_FALSE(loaded(vp)) << "the edit is meant to come while the lines are read";
  click(vp, 10, 12);
  EXPECT_TRUE(vp->cube()->isReadWrite());
  EXPECT_TRUE(settle([vp]() { return loaded(vp); }));
  const std::vector<double> values = readBand(*vp->cube(), 1);
  EXPECT_EQ(77.0, values[size_t(11) * 400 + 9]);
  EXPECT_EQ(double((11 + 12) % 200), values[size_t(11) * 400 + 10]);
  GuiScreenshot::save(window.get(), "edit-while-loading");
}
