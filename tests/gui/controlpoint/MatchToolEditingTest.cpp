/*
 * Exercises the match tool's editing of control points in a window with four displayed cubes.
 * Mouse releases, button clicks and direct calls drive the tool, while queued answers close the
 * modal dialogs that these open. The tests then compare two states: the network's point and the
 * tool's edit point, a separate copy that takes changes first and passes them to the network only
 * when saved. Table-driven cases share one window, so each rebuilds its point before acting.
 * Answers must be queued before the action that opens their dialogs, in the order in which the
 * dialogs appear.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>

#include "Application.h"
#include "ChipViewport.h"
#include "ControlMeasureLogData.h"
#include "ControlPointEdit.h"
#include "ErrorExpectations.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "MatchToolDeletePointDialog.h"
#include "MatchToolTesting.h"
#include "ModalAnswerer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The match tool's window with a fourth cube (d.cub, its own serial
   * number) beside the three, all displayed, and a point "P" of four
   * measures in the network, at (10, 10), (11, 11), (12, 12), (13, 13).
   */
  class MatchToolEditing : public MatchToolWindow {
    protected:
      // The base window's file list gets the fourth cube before display(4) is called, so that
      // index 3 means d.cub in the list of files as well as among the viewports.
      MatchToolEditing() {
        files << serialCube(writeCube(folder.filePath("d.cub"), 100, 100,
                                      [](int s, int l) { return s * l * 0.01; }),
                            StartD);
        display(4);
      }

      // Built from the same StartD that the cube is written with, so the two cannot drift apart.
      static QString serialD() {
        return QString("TESTSAT/FRAMER/") + StartD;
      }

      ControlPoint *fourMeasures() {
        return addPoint("P", {serialA(), serialB(), serialC(), serialD()}, 10, 10);
      }

      // Follows the measures' current index order. Deleting a measure shifts later indexes, so
      // tests take this list beforehand and compare serial numbers afterwards.
      QStringList serialsOf(const ControlPoint *point) const {
        QStringList serials;
        for (int i = 0; i < point->GetNumMeasures(); i++) {
          serials << point->GetMeasure(i)->GetCubeSerialNumber();
        }
        return serials;
      }

      //! Answers the delete dialog: the rows chosen, the box ticked or not, then OK or Cancel.
      static ModalAnswerer::Preparation choose(QList<int> rows, bool all) {
        // The rows and the flag are captured by value because the function runs later, when the
        // dialog is open and choose() has long returned. A failed ASSERT_TRUE leaves only this
        // function, not the test that queued it.
        return [rows, all](QDialog *dialog) {
          MatchToolDeletePointDialog *d = qobject_cast<MatchToolDeletePointDialog *>(dialog);
          ASSERT_TRUE(d);
          for (int row : rows) d->fileList->item(row)->setSelected(true);
          d->deleteAllCheckBox->setChecked(all);
        };
      }

      ControlPointEdit *editor() const {
        return tool->toolWindow()->findChild<ControlPointEdit *>();
      }

      // Matches the whole label, so a changed button text in the editor gives nullptr here.
      QPushButton *editorButton(const QString &text) const {
        for (QPushButton *b : editor()->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      //! Moves the right measure one chip pixel right in the editor and saves the measures.
      void moveRightAndSave() {
        // The pan is what makes the save a change: the right measure's sample grows by exactly
        // 1.0, which the test of the reference rules relies on.
        editor()->findChild<ChipViewport *>("rightViewport")->panRight();
        editorButton("Save Measures")->click();
      }

      static constexpr const char *StartD = "2000-01-01T00:00:20.000";
  };
}


TEST_F(MatchToolEditing, DeletingAPointOrSomeOfItsMeasures) {
  // One deletion: how point P is prepared, what is chosen in the dialog, and what must be left.
  // Rows, locks, reference and kept measures are all indexes into the four original measures.
  struct Case {
    const char *name;
    QList<int> rows;
    bool all;
    QList<int> locked;
    bool pointLocked;
    // -1 sets no explicit reference, so no question about the reference is expected.
    int reference;
    QStringList answers;  // after the delete dialog's own
    QStringList boxes;    // titles of the boxes after the dialog
    bool pointGone;
    QList<int> kept;      // the edit point's measures afterwards, by first index
    // Also true when OK is pressed with nothing chosen: the point is then loaded whole and still
    // counts as changed.
    bool changed;
  };
  const QList<int> allFour{0, 1, 2, 3};
  // Two cases show partial deletion. With rows 0, 1 and 2 chosen and 0 and 1 locked, only measure
  // 2 goes, which leaves {0, 1, 3}. With rows 1 and 2 chosen and 1 the reference, "&No" spares
  // measure 1 but 2 still goes, again leaving {0, 1, 3}.
  const Case cases[] = {
      {"the box ticked", {}, true, {}, false, -1, {}, {}, true, {}, true},
      {"every entry chosen", allFour, false, {}, false, -1, {"Yes"}, {"Delete control point"},
       true, {}, true},
      {"every entry chosen, then No", allFour, false, {}, false, -1, {"No"},
       {"Delete control point"}, false, allFour, false},
      {"an edit-locked point", {}, true, {}, true, -1, {"OK"}, {"EditLocked Point"}, false,
       allFour, false},
      {"the second and fourth", {1, 3}, false, {}, false, -1, {}, {}, false, {0, 2}, true},
      {"two locked among three", {0, 1, 2}, false, {0, 1}, false, -1, {"OK"},
       {"EditLocked Measures"}, false, {0, 1, 3}, true},
      {"the reference alone, kept", {1}, false, {}, false, 1, {"&No"},
       {"Delete Reference measure?"}, false, allFour, false},
      {"the reference among others", {1, 2}, false, {}, false, 1, {"&Yes"},
       {"Delete Reference measure?"}, false, {0, 3}, true},
      {"the reference kept among others", {1, 2}, false, {}, false, 1, {"&No"},
       {"Delete Reference measure?"}, false, {0, 1, 3}, true},
      {"nothing chosen", {}, false, {}, false, -1, {}, {}, false, allFour, true},
  };
  GuiServiceRecorder services;
  // Saving once under a chosen name gives the network a file, which the plain saveNet() in the
  // loop needs: a new network without a name is refused there.
  services.choose(folder.filePath("points.net"));
  tool->saveAsNet();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that do not delete the whole point leave P in the network. It is unlocked before its
    // removal because the edit-locked case leaves it locked.
    if (tool->controlNet()->ContainsPoint("P")) {
      tool->controlNet()->GetPoint("P")->SetEditLock(false);
      tool->controlNet()->DeletePoint("P");
    }
    ControlPoint *point = fourMeasures();
    // Measure locks and the reference are set while the point is still unlocked; the point's own
    // lock comes last.
    for (int i : c.locked) point->GetMeasure(i)->SetEditLock(true);
    if (c.reference >= 0) point->SetRefMeasure(point->GetMeasure(c.reference));
    point->SetEditLock(c.pointLocked);
    // Taken before anything is deleted, so that kept indexes can be turned into serial numbers
    // later: {0, 2} stands for the cubes a and c whatever the indexes are by then.
    const QStringList serials = serialsOf(point);
    // Saving resets the changed state that adding the point brought, so that the check after the
    // dialog sees the deletion alone.
    tool->saveNet();
    ASSERT_FALSE(tool->networkChanged());

    // The dialogs run inside release(), which returns only once they are closed, so all answers
    // must be waiting by then. The delete dialog takes the first one, the message boxes the rest.
    ModalAnswerer answerer("delete");
    answerer.answer("OK", choose(c.rows, c.all));
    for (const QString &answer : c.answers) answerer.answer(answer);
    release(0, 10, 10, Qt::MiddleButton);

    ASSERT_GE(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Delete ControlPoint");
    // Entry 0 is the delete dialog itself, so the boxes that followed it start at 1.
    QStringList after;
    for (size_t i = 1; i < answerer.seen().size(); i++) after << answerer.seen()[i].title;
    EXPECT_EQ(after, c.boxes);
    EXPECT_EQ(tool->controlNet()->ContainsPoint("P"), !c.pointGone);
    if (c.pointGone) {
      EXPECT_EQ(tool->editPoint(), nullptr);
      EXPECT_FALSE(tool->toolWindow()->isVisible());
    }
    else {
      ASSERT_TRUE(tool->editPoint());
      QStringList kept;
      for (int i : c.kept) kept << serials[i];
      EXPECT_EQ(serialsOf(tool->editPoint()), kept);
      // Measures go from the edit point only, until the point is saved.
      EXPECT_EQ(tool->controlNet()->GetPoint("P")->GetNumMeasures(), 4);
    }
    EXPECT_EQ(tool->networkChanged(), c.changed);
    if (c.changed && !c.pointGone) {
      EXPECT_TRUE(savePointIsRed());
    }
    // An answer left over means that an expected box never came up.
    EXPECT_TRUE(answerer.unanswered().isEmpty());
    // The numbers are locked measures out of chosen ones, not out of the point's four: three rows
    // were chosen and two of them were locked.
    if (c.boxes.contains("EditLocked Measures")) {
      EXPECT_EQ(answerer.seen().back().text, "2 / 3 measures are EditLocked and were not deleted.");
    }
    if (c.boxes.contains("EditLocked Point")) {
      EXPECT_EQ(answerer.seen().back().text, "This point is EditLocked and cannot be deleted.");
    }
  }
}


TEST_F(MatchToolEditing, APointWithUndisplayedCubesIsDeletedFromTheNetworkAtOnce) {
  const QString elsewhere = "TESTSAT/FRAMER/elsewhere";
  addPoint("M", {serialA(), elsewhere, serialC()}, 30, 30);
  ModalAnswerer answerer("missing");
  // "No" ends the matter at the warning: the delete dialog does not open, so exactly one dialog is
  // seen.
  answerer.answer("No");
  release(0, 30, 30, Qt::MiddleButton);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Missing Cubes");
  EXPECT_EQ(answerer.seen()[0].text,
            "This point is missing cubes for the following measures and cannot be loaded into "
            "the editor. Do you still want to delete this point?\n\n" +
                elsewhere + "\n");
  EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"Yes", "No"}));
  EXPECT_EQ(tool->editPoint(), nullptr);

  // Filled through a reference by the function queued below, so it has to live until the second
  // release has run.
  QStringList listed;
  answerer.answer("Yes").answer("OK", [&listed](QDialog *dialog) {
    MatchToolDeletePointDialog *d = qobject_cast<MatchToolDeletePointDialog *>(dialog);
    for (int i = 0; i < d->fileList->count(); i++) listed << d->fileList->item(i)->text();
    d->fileList->item(1)->setSelected(true);
  });
  release(0, 30, 30, Qt::MiddleButton);
  // Displayed cubes are listed by file name. The one that is not displayed has no file name to
  // show and appears under its serial number.
  EXPECT_EQ(listed, QStringList({files[0], elsewhere, files[2]}));
  // The network point takes the edit point's content (its measures in the order of their serials).
  QStringList kept = serialsOf(tool->controlNet()->GetPoint("M"));
  // Sorting makes the check independent of the measures' order in the network. The expected list
  // is in string order, where the serial number of c comes before that of a.
  kept.sort();
  EXPECT_EQ(kept, QStringList({serialC(), serialA()}));
  EXPECT_EQ(tool->editPoint(), nullptr);
  EXPECT_TRUE(tool->networkChanged());
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}


TEST_F(MatchToolEditing, TheLockAndIgnoreBoxesFollowTheirRules) {
  ControlPoint *point = addPoint("L", {serialA(), serialC()}, 20, 20);
  tool->modifyPoint(point);
  // Point boxes exist once. Measure boxes exist once per side under the same label, with index 0
  // for the left and 1 for the right.
  QCheckBox *lockPoint = widget<QCheckBox>("Edit Lock Point");
  QCheckBox *ignorePoint = widget<QCheckBox>("Ignore Point");
  QCheckBox *lockLeft = widget<QCheckBox>("Edit Lock Measure", 0);
  QCheckBox *ignoreLeft = widget<QCheckBox>("Ignore Measure", 0);

  ModalAnswerer answerer("boxes");
  lockPoint->click();
  EXPECT_TRUE(tool->editPoint()->IsEditLocked());
  EXPECT_TRUE(savePointIsRed());

  // A locked point: its ignored flag and its measures' locks stay.
  answerer.answer("OK").answer("OK");
  // A refused click still toggles the box for a moment, so the tool has to set it back; otherwise
  // the box would show a state that the point does not have.
  ignorePoint->click();
  EXPECT_FALSE(ignorePoint->isChecked());
  EXPECT_FALSE(tool->editPoint()->IsIgnored());
  lockLeft->click();
  EXPECT_FALSE(lockLeft->isChecked());
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(answerer.seen()[0].text, "Unable to change Ignored on point.  Set EditLock  to False.");
  EXPECT_EQ(answerer.seen()[1].title, "Point Locked");
  EXPECT_EQ(answerer.seen()[1].text,
            "Point is Edit Locked.  You must un-lock point before changing a measure.");
  // Ignoring a measure is still allowed, into the copy only.
  ignoreLeft->click();
  EXPECT_TRUE(ignoreLeft->isChecked());
  EXPECT_FALSE(tool->editPoint()->GetMeasure(serialA())->IsIgnored());

  // One cube on both sides: the other side's box follows.
  lockPoint->click();
  // With a single measure, left and right show the same one, so a lock or ignore set on either
  // side must show on both. The point lock was taken off just before, as it would refuse the
  // measure lock.
  ControlPoint *single = addPoint("S", {serialB()});
  tool->modifyPoint(single);
  lockLeft->click();
  EXPECT_TRUE(widget<QCheckBox>("Edit Lock Measure", 1)->isChecked());
  widget<QCheckBox>("Ignore Measure", 1)->click();
  EXPECT_TRUE(ignoreLeft->isChecked());
  // Still the two boxes from the locked point: none of the later clicks was refused.
  EXPECT_EQ(answerer.seen().size(), 2u);
}


TEST_F(MatchToolEditing, SavedMeasuresAreTakenByTheRulesOfTheReference) {
  const QFont bold("DejaVu Sans", 12);
  // One save of a point R on cubes a and c, always with the right measure moved. The case sets
  // what stands in the way of the save, the answers given, and whether the move reaches the edit
  // point.
  struct Case {
    const char *name;
    int reference;         // explicit reference: 0 the left cube a, 1 the right cube c, -1 none
    bool moveLeft;         // move the left (reference) measure too
    int ignored;           // 1: the point and its right measure ignored; 2: the measure only
    QStringList answers;
    QStringList titles;
    bool taken;
    QString referenceAfter;  // serial of the explicit reference afterwards
  };
  // In "another reference, kept" the first question offers to make the left measure the reference.
  // After "No" the right measure remains the reference, and since it was moved a second question
  // asks about that; "&Yes" takes the move and c stays the reference.
  const Case cases[] = {
      {"no reference: the left becomes it", -1, false, 0, {}, {}, true, serialA()},
      {"the left is the reference", 0, false, 0, {}, {}, true, serialA()},
      {"the reference moved, kept", 0, true, 0, {"&No"}, {"Match Tool Save Measure"}, false,
       serialA()},
      {"the reference moved, taken", 0, true, 0, {"&Yes"}, {"Match Tool Save Measure"}, true,
       serialA()},
      {"another reference, replaced", 1, false, 0, {"Yes"}, {"Match Tool Save Measure"}, true,
       serialA()},
      // Then the right measure is the reference, and moved.
      {"another reference, kept", 1, false, 0, {"No", "&Yes"},
       {"Match Tool Save Measure", "Match Tool Save Measure"}, true, serialC()},
      {"an ignored point", 0, false, 1, {"&Yes"}, {"Match Tool Save Measure"}, true, serialA()},
      {"an ignored measure", 0, false, 2, {"&Yes"}, {"Match Tool Save Measure"}, true,
       serialA()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (tool->controlNet()->ContainsPoint("R")) tool->controlNet()->DeletePoint("R");
    ControlPoint *point = addPoint("R", {serialA(), serialC()}, 40, 40);
    if (c.reference >= 0) point->SetRefMeasure(point->GetMeasure(c.reference));
    // Both non-zero values ignore the right measure; only 1 ignores the point as well.
    if (c.ignored) point->GetMeasure(1)->SetIgnored(true);
    if (c.ignored == 1) point->SetIgnored(true);
    tool->modifyPoint(point);
    // Loading puts an explicit reference on the left, so c.cub is there when c is the reference.
    // The swap below depends on this.
    ASSERT_EQ(combo(true)->currentText(), c.reference == 1 ? "c.cub" : "a.cub");
    if (c.reference == 1) {
      // The other measure on the left, so that the reference is on the right.
      combo(true)->setCurrentIndex(0);
      // The box's index and the tool's selection are set as a pair: the first changes what the box
      // shows, the second loads that measure into the editor.
      tool->selectLeftMeasure(0);
      combo(false)->setCurrentIndex(1);
      tool->selectRightMeasure(1);
    }
    // Read after loading and before the save, as the baseline. The measure on c starts at sample
    // 41, so a move that is taken gives 42 and one that is not leaves 41.
    const double before = tool->editPoint()->GetMeasure(serialC())->GetSample();

    ModalAnswerer answerer("rules");
    for (const QString &answer : c.answers) answerer.answer(answer);
    // Panning the left chip moves the reference itself, which is what brings up the question in
    // the two "reference moved" cases.
    if (c.moveLeft) editor()->findChild<ChipViewport *>("leftViewport")->panDown();
    moveRightAndSave();

    QStringList titles;
    for (const auto &seen : answerer.seen()) titles << seen.title;
    EXPECT_EQ(titles, c.titles);
    const double after = tool->editPoint()->GetMeasure(serialC())->GetSample();
    // Together the two checks allow only a full step or none, so a partial or doubled move fails
    // as well.
    EXPECT_EQ(after == before + 1.0, c.taken) << before << " " << after;
    EXPECT_EQ(after == before, !c.taken);
    // Holds even for the case that starts without a reference, because saving makes the left
    // measure the explicit one.
    ASSERT_TRUE(tool->editPoint()->IsReferenceExplicit());
    EXPECT_EQ(tool->editPoint()->GetReferenceSN(), c.referenceAfter);
    if (c.taken) {
      EXPECT_TRUE(savePointIsRed());
      EXPECT_EQ(tool->editPoint()->GetMeasure(serialC())->GetChooserName(), Application::UserName());
    }
    if (c.ignored == 2) {
      EXPECT_EQ(answerer.seen()[0].text, "The rightmeasure is ignored.  Do you want to set "
                                         "Ignore = False on the measure?");
    }
    if (c.ignored == 1) {
      EXPECT_EQ(answerer.seen()[0].text,
                "You are saving changes to a measure on an ignored point.  Do you want to set "
                "Ignore = False on the point and both measures?");
    }
    // Accepting the question clears the ignored flags in the edit point, and the check boxes must
    // follow. In case 2 the point was never ignored and has to stay that way.
    if (c.ignored) {
      EXPECT_FALSE(tool->editPoint()->IsIgnored());
      EXPECT_FALSE(widget<QCheckBox>("Ignore Point")->isChecked());
      EXPECT_FALSE(tool->editPoint()->GetMeasure(serialC())->IsIgnored());
      EXPECT_FALSE(widget<QCheckBox>("Ignore Measure", 1)->isChecked());
    }
    // Chosen by the case's name, so renaming that case would silently skip these checks. The new
    // reference's entry carries a font of weight 75, while the former one on the other side has no
    // font of its own left.
    if (QString(c.name) == "another reference, replaced") {
      EXPECT_EQ(combo(true)->itemData(0, Qt::FontRole).value<QFont>().weight(), 75);
      EXPECT_FALSE(combo(false)->itemData(1, Qt::FontRole).isValid());
    }
    EXPECT_TRUE(answerer.unanswered().isEmpty());
  }

  // Measures saved as they are change nothing.
  ControlPoint *point = addPoint("U", {serialA(), serialC()});
  tool->modifyPoint(point);
  ASSERT_FALSE(savePointIsRed());
  // Called directly, with neither measure moved. Unlike the first case above, the left measure
  // must not become the explicit reference, since nothing was there to save.
  tool->measureSaved();
  EXPECT_FALSE(savePointIsRed());
  EXPECT_FALSE(tool->editPoint()->IsReferenceExplicit());
}


TEST_F(MatchToolEditing, TheMeasureTableListsEveryMeasureWithNumbersThatSortAsNumbers) {
  ControlPoint *point = addPoint("T", {serialA(), serialB(), serialC()});
  // Chosen so that text and number order differ: as text they would sort 10, 100, 9.5.
  const double samples[] = {100.0, 9.5, 10.0};
  for (int i = 0; i < 3; i++) point->GetMeasure(i)->SetCoordinate(samples[i], 20.0);
  // The third measure is at (10, 20), so these values give shifts of 10 - 9 = 1 in sample and 20 -
  // 21.5 = -1.5 in line. The other measures get no apriori values, which the table has to show as
  // "Null".
  point->GetMeasure(2)->SetAprioriSample(9.0);
  point->GetMeasure(2)->SetAprioriLine(21.5);
  point->GetMeasure(2)->SetType(ControlMeasure::RegisteredSubPixel);
  point->GetMeasure(2)->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.75));
  point->GetMeasure(0)->SetIgnored(true);
  point->SetRefMeasure(point->GetMeasure(1));
  tool->modifyPoint(point);

  ASSERT_TRUE(tool->measureTableWindow());
  EXPECT_TRUE(tool->measureTableWindow()->isVisible());
  QTableWidget *table = tool->measureTableWindow()->findChild<QTableWidget *>();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->minimumWidth(), 1600);
  EXPECT_TRUE(table->alternatingRowColors());
  QStringList headers;
  for (int c = 0; c < table->columnCount(); c++) headers << table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, QStringList({"FileName", "Serial #", "Sample", "Line", "Apriori Sample",
                                  "Apriori Line", "Sample Residual", "Line Residual",
                                  "Residual Magnitude", "Sample Shift", "Line Shift",
                                  "Pixel Shift", "Goodness of Fit", "Ignored", "Edit Lock",
                                  "Measure Type"}));
  // Ties the enumeration's order to the table's column order, so the plain column numbers used
  // below mean the same in both.
  for (int c = 0; c < 16; c++) {
    EXPECT_EQ(MatchTool::measureColumnToString(MatchTool::MeasureColumns(c)), headers[c]);
  }
  // 16 is one past the last column, the first value that must be refused.
  expectError([] { MatchTool::measureColumnToString(MatchTool::MeasureColumns(16)); },
              IException::ProgrammerError,
              "Invalid measure column passed to measureColumnToString");

  // The rows as loaded, before any sort: find each by its serial number.
  auto row = [table](const QString &serial) {
    for (int r = 0; r < table->rowCount(); r++) {
      if (table->item(r, 1)->text() == serial) return r;
    }
    return -1;
  };
  // A row index holds only until the table is sorted, so every check by row comes before that. The
  // assertion stops the test if the serial number was not found and the index is -1.
  const int third = row(serialC());
  ASSERT_GE(third, 0);
  EXPECT_EQ(table->item(third, 0)->text(), files[2]);
  // The cell has to hold a number rather than text, which is what makes the later sort numeric.
  EXPECT_EQ(table->item(third, 2)->data(Qt::DisplayRole).type(), QVariant::Double);
  EXPECT_EQ(table->item(third, 4)->data(Qt::DisplayRole).toDouble(), 9.0);
  EXPECT_EQ(table->item(third, 9)->data(Qt::DisplayRole).toDouble(), 1.0);
  EXPECT_EQ(table->item(third, 10)->data(Qt::DisplayRole).toDouble(), -1.5);
  EXPECT_EQ(table->item(third, 12)->data(Qt::DisplayRole).toDouble(), 0.75);
  EXPECT_EQ(table->item(third, 15)->text(), "RegisteredSubPixel");
  EXPECT_EQ(table->item(row(serialA()), 4)->text(), "Null");
  EXPECT_EQ(table->item(row(serialA()), 5)->text(), "Null");
  EXPECT_EQ(table->item(row(serialA()), 13)->text(), "True");
  EXPECT_EQ(table->item(row(serialA()), 14)->text(), "False");
  for (int c = 0; c < 16; c++) {
    // The whole row of the reference measure is set in this weight, and the row of another measure
    // in none of its cells.
    EXPECT_EQ(table->item(row(serialB()), c)->font().weight(), 75) << c;
    EXPECT_NE(table->item(row(serialA()), c)->font().weight(), 75) << c;
  }

  // Sorting by "Sample" orders the rows numerically: 9.5, 10, 100.
  table->sortItems(2, Qt::AscendingOrder);
  QStringList order;
  for (int r = 0; r < 3; r++) order << table->item(r, 2)->text();
  EXPECT_EQ(order, QStringList({"9.5", "10", "100"}));
  tool->measureTableWindow()->resize(1700, 200);
  GuiScreenshot::save(tool->measureTableWindow(), "measure-table");
}


TEST_F(MatchToolEditing, CrossesMarkTheNetworksMeasuresAndTheEditPoint) {
  ControlPoint *good = addPoint("G", {serialA(), serialC()}, 20, 20);
  ControlPoint *ignoredPoint = addPoint("I", {serialA(), serialC()}, 50, 50);
  ignoredPoint->SetIgnored(true);
  ControlPoint *ignoredMeasure = addPoint("J", {serialA(), serialC()}, 80, 20);
  ignoredMeasure->GetMeasure(0)->SetIgnored(true);
  // An edit point on a and d: d's viewport has no network measure, so no red cross there.
  ControlPoint *edited = addPoint("E", {serialA(), serialD()}, 20, 80);
  tool->modifyPoint(edited);
  // The edit point is a copy and outlives the network's point. With E gone from the network, a
  // cross at (20, 80) on a can come only from the edit point.
  tool->controlNet()->DeletePoint("E");

  // Paints into a black image instead of the screen, so any pixel the tool did not draw on reads
  // as 0x000000.
  auto paint = [this](int index) {
    MdiCubeViewport *vp = viewport(index);
    QImage image(vp->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    tool->paintViewport(vp, &painter);
    return image;
  };
  // Looks dx pixels to the right of the measure's place, on the horizontal arm of the cross. The
  // mask drops the alpha byte, so that 0xFF00FF00 compares as 0x00FF00.
  auto colourAt = [this](const QImage &image, int index, double sample, double line, int dx) {
    int x = 0, y = 0;
    viewport(index)->cubeToViewport(sample, line, x, y);
    return image.pixel(x + dx, y) & 0xFFFFFF;
  };
  const QImage onA = paint(0);
  // Green marks a usable measure, yellow one that is ignored itself or belongs to an ignored
  // point, and red the point being edited.
  EXPECT_EQ(colourAt(onA, 0, 20, 20, 3), 0x00FF00u);
  EXPECT_EQ(colourAt(onA, 0, 50, 50, 3), 0xFFFF00u);
  EXPECT_EQ(colourAt(onA, 0, 80, 20, 3), 0xFFFF00u);
  EXPECT_EQ(colourAt(onA, 0, 20, 80, 3), 0xFF0000u);
  const QImage onD = paint(3);
  EXPECT_EQ(colourAt(onD, 3, 20 + 1, 80 + 1, 3), 0x000000u);
  // A point being created is red wherever it has a measure.
  release(3, 60, 60, Qt::RightButton);
  EXPECT_EQ(colourAt(paint(3), 3, 60, 60, 3), 0xFF0000u);
  // Starting a new point ends the drawing of the former edit point, and E is no longer in the
  // network either, so its place on a stays black.
  EXPECT_EQ(colourAt(paint(0), 0, 20, 80, 3), 0x000000u);
  (void)good;

  tool->cancelNewPoint();
  // The viewports must have finished loading before the picture is taken.
  ASSERT_TRUE(settleUntil([this] { return loaded(); }));
  viewport(0)->parentWidget()->parentWidget()->resize(380, 360);
  QCoreApplication::processEvents();
  GuiScreenshot::save(viewport(0)->parentWidget(), "crosses");
}
