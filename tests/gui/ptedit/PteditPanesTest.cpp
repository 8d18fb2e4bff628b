/*
 * Checks what the point editor shows for a chosen point: the two measure boxes with their
 * choosers, the measure table, the paging keys and the red Save Point button. The fixture's
 * constructor builds a network, writes it to a file and opens it, so tests start with it loaded.
 * Apart from the check of column names, they choose a point with modify, then compare labels,
 * check boxes or cells with the figures set in the constructor. The order in which measures are
 * given to newPoint fixes their chooser index, so in R index 0 is a, 1 is b and 2 is c.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>

#include "ControlMeasureLogData.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The panes over a network of three points on a, b and c: R, edit-locked,
   * with its reference made explicit on b; a registered measure on a with
   * residuals, shifts and a goodness of fit; a candidate on c, ignored and
   * never registered. F, free, on a and b with an implicit reference; ONE
   * with a single measure.
   */
  class PteditPanesTest : public PteditWindow {
    protected:
      PteditPanesTest() {
        makeCubes();
        ControlNet net;
        net.SetTarget("Mars");

        ControlMeasure *registered = groundMeasure(0, 34.0, 237.8);
        // A shift is the measured position minus the a priori one. Half a pixel less here gives a
        // sample shift of 0.5, and a quarter more on the next line gives a line shift of -0.25.
        registered->SetAprioriSample(registered->GetSample() - 0.5);
        registered->SetAprioriLine(registered->GetLine() + 0.25);
        // Sample residual first, then line. The differing signs and sizes would reveal swapped
        // columns, and the magnitude comes to about 1.346.
        registered->SetResidual(0.5, -1.25);
        registered->SetType(ControlMeasure::RegisteredSubPixel);
        // Eight digits, more than the label shows, so the tests can tell the rounded label from
        // the full value in the table.
        registered->SetLogData(
            ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.87654321));
        ControlMeasure *reference = groundMeasure(1, 34.0, 237.8);
        reference->SetType(ControlMeasure::Manual);
        ControlMeasure *candidate = groundMeasure(2, 34.0, 237.8);
        candidate->SetType(ControlMeasure::Candidate);
        candidate->SetIgnored(true);
        ControlPoint *r = newPoint("R", ControlPoint::Free, {registered, reference, candidate});
        // The reference is named by its serial number. It is the second measure, so a chooser that
        // simply took the first would be found out.
        r->SetRefMeasure(serial[1]);
        r->SetEditLock(true);
        net.AddPoint(r);

        ControlMeasure *tenth = groundMeasure(0, 34.2, 237.4);
        // The residuals 10 and 9 are chosen for sorting: as text "10" comes before "9", as numbers
        // after it. They also tell the two measures of F apart in the boxes.
        tenth->SetResidual(10.0, 1.0);
        ControlMeasure *ninth = groundMeasure(1, 34.2, 237.4);
        ninth->SetResidual(9.0, 1.0);
        net.AddPoint(newPoint("F", ControlPoint::Free, {tenth, ninth}));
        net.AddPoint(newPoint("ONE", ControlPoint::Free, {groundMeasure(2, 34.1, 237.6)}));
        openFiles(cubeList, writeNet(net, "panes.net"));
      }

      void modify(const QString &id) {
        tool->modifyPoint(tool->controlNet()->GetPoint(id));
      }

      // The table's window has an empty title, so it is found by its build: a top-level main
      // window with a table as its central widget. The result is null while no such window exists.
      QMainWindow *tableWindow() const {
        for (QWidget *w : QApplication::topLevelWidgets()) {
          QMainWindow *main = qobject_cast<QMainWindow *>(w);
          if (main && qobject_cast<QTableWidget *>(main->centralWidget())) return main;
        }
        return nullptr;
      }

      QTableWidget *table() const {
        QMainWindow *w = tableWindow();
        return w ? qobject_cast<QTableWidget *>(w->centralWidget()) : nullptr;
      }

      //! A box's figures: lock, ignore, then the labels top to bottom; side 0 left, 1 right.
      QStringList box(int side) const {
        // The order of these nine texts is what the expected lists rely on. A checked box is
        // written as 1 and an unchecked one as 0, since arg() formats a bool as a number.
        QStringList texts;
        texts << QString("lock %1").arg(checkBox("Edit Lock Measure", side)->isChecked())
              << QString("ignore %1").arg(checkBox("Ignore Measure", side)->isChecked());
        for (const char *start : {"Reference: ", "Measure Type: ", "Sample Residual: ",
                                  "Line Residual: ", "Sample Shift: ", "Line Shift: ",
                                  "Goodness of Fit: "}) {
          texts << labelText(start, side);
        }
        return texts;
      }
  };
}


TEST_F(PteditPanesTest, TheMeasureBoxesShowTheReferenceOnTheLeftWithItsLockAndNulls) {
  modify("R");
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  R");
  EXPECT_EQ(labelText("Number of Measures:  "), "Number of Measures:  3");
  EXPECT_TRUE(checkBox("Edit Lock Point")->isChecked());
  EXPECT_FALSE(checkBox("Ignore Point")->isChecked());
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub", "c.cub"}));
  // The left side opens on the reference, b at index 1, and the right side on the first measure
  // that is not the reference, a at index 0.
  EXPECT_EQ(combo(true)->currentIndex(), 1);
  EXPECT_EQ(combo(false)->currentIndex(), 0);

  // The explicit reference of a locked point reads locked, though its own lock is off.
  EXPECT_EQ(box(0), QStringList({"lock 1", "ignore 0", "Reference: True", "Measure Type: Manual",
                                 "Sample Residual: Null", "Line Residual: Null",
                                 "Sample Shift: Null", "Line Shift: Null",
                                 "Goodness of Fit: Null"}));
  // The goodness of fit is cut to six significant digits in the label, from 0.87654321 to
  // 0.876543. The shifts are the differences set up in the constructor.
  EXPECT_EQ(box(1), QStringList({"lock 0", "ignore 0", "Reference: False",
                                 "Measure Type: RegisteredSubPixel", "Sample Residual: 0.5",
                                 "Line Residual: -1.25", "Sample Shift: 0.5",
                                 "Line Shift: -0.25", "Goodness of Fit: 0.876543"}));
  // The reference's entries are bold in both choosers.
  for (bool left : {true, false}) {
    // Entry 1 is the reference b. Entry 0 must have no font of its own at all, so it is drawn in
    // the chooser's normal font.
    const QFont font = combo(left)->itemData(1, Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.pointSize(), 12);
    // 75 is QFont::Bold on the weight scale of Qt 5.
    EXPECT_EQ(font.weight(), 75);
    EXPECT_FALSE(combo(left)->itemData(0, Qt::FontRole).isValid());
  }

  // Without an explicit reference neither side says True; one measure stands on both sides.
  modify("F");
  EXPECT_EQ(labelText("Reference: ", 0), "Reference: False");
  EXPECT_EQ(labelText("Reference: ", 1), "Reference: False");
  modify("ONE");
  EXPECT_EQ(combo(true)->currentIndex(), 0);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  EXPECT_EQ(box(0), box(1));

  modify("R");
  toolWindow()->resize(1500, 1000);
  GuiScreenshot::save(toolWindow(), "panes-filled");
  for (QAction *a : toolWindow()->findChildren<QAction *>()) {
    if (a->text() == "&View/edit registration template") a->trigger();
  }
  QTextEdit *templateText = toolWindow()->findChild<QTextEdit *>();
  // Showing the pane takes effect over several events. Waiting for a real width keeps the
  // screenshot from catching it before it has been laid out.
  ASSERT_TRUE(settle([&] { return templateText->isVisible() && templateText->width() > 100; }));
  EXPECT_TRUE(templateText->toPlainText().contains("Object = AutoRegistration"));
  GuiScreenshot::save(toolWindow(), "template-pane-shown");
}


TEST_F(PteditPanesTest, TheMeasureTableHoldsNumbersNullsAndTheBoldReference) {
  modify("R");
  // This pointer is used to the end of the test, which holds because choosing another point fills
  // the same table again.
  QTableWidget *t = table();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(tableWindow()->isVisible());
  EXPECT_EQ(tableWindow()->windowTitle(), "");
  EXPECT_GE(t->minimumWidth(), 1600);
  EXPECT_TRUE(t->alternatingRowColors());
  ASSERT_EQ(t->columnCount(), 16);
  ASSERT_EQ(t->rowCount(), 3);
  QStringList headers;
  for (int c = 0; c < 16; c++) headers << t->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers, QStringList({"FileName", "Serial #", "Sample", "Line", "Apriori Sample",
                                  "Apriori Line", "Sample Residual", "Line Residual",
                                  "Residual Magnitude", "Sample Shift", "Line Shift",
                                  "Pixel Shift", "Goodness of Fit", "Ignored", "Edit Lock",
                                  "Measure Type"}));

  // The rows stay in measure order until a header is clicked; find them by serial.
  auto row = [t](const QString &serialNumber) {
    for (int r = 0; r < t->rowCount(); r++) {
      if (t->item(r, 1)->text() == serialNumber) return r;
    }
    return -1;
  };
  const int a = row(serial[0]), b = row(serial[1]), c = row(serial[2]);
  ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
  EXPECT_EQ(t->item(a, 0)->text(), files[0]);
  // The cell must hold a number and not its text, because a table item sorts by the type of its
  // display value.
  EXPECT_EQ(t->item(a, 6)->data(Qt::DisplayRole).type(), QVariant::Double);
  EXPECT_EQ(t->item(a, 6)->data(Qt::DisplayRole).toDouble(), 0.5);
  // The magnitude is the length of the residual (0.5, -1.25), about 1.346, and the pixel shift
  // below that of (0.5, -0.25), about 0.559. Both are computed, hence the small tolerance.
  EXPECT_NEAR(t->item(a, 8)->data(Qt::DisplayRole).toDouble(), std::hypot(0.5, 1.25), 1e-12);
  EXPECT_NEAR(t->item(a, 11)->data(Qt::DisplayRole).toDouble(), std::hypot(0.5, 0.25), 1e-12);
  // The table keeps the full value, while the label in the measure box rounds it.
  EXPECT_EQ(t->item(a, 12)->data(Qt::DisplayRole).toDouble(), 0.87654321);
  EXPECT_EQ(t->item(a, 15)->text(), "RegisteredSubPixel");
  // Never registered: Null beside its position, which is a number.
  EXPECT_EQ(t->item(c, 4)->text(), "Null");
  EXPECT_EQ(t->item(c, 12)->text(), "Null");
  EXPECT_EQ(t->item(c, 2)->data(Qt::DisplayRole).type(), QVariant::Double);
  EXPECT_EQ(t->item(c, 13)->text(), "True");
  EXPECT_EQ(t->item(c, 15)->text(), "Candidate");
  // The locked point's explicit reference: locked and bold.
  EXPECT_EQ(t->item(b, 14)->text(), "True");
  EXPECT_EQ(t->item(a, 14)->text(), "False");
  // Bold marks the reference's whole row, so each of the 16 cells is checked against the same cell
  // of a row that is not the reference.
  for (int col = 0; col < 16; col++) {
    EXPECT_EQ(t->item(b, col)->font().weight(), 75);
    EXPECT_NE(t->item(a, col)->font().weight(), 75);
  }
  tableWindow()->resize(1700, 200);
  GuiScreenshot::save(tableWindow(), "measure-table");

  // Another point: the same window, its rows only; a number column sorts by value.
  QMainWindow *first = tableWindow();
  modify("F");
  EXPECT_EQ(tableWindow(), first);
  ASSERT_EQ(t->rowCount(), 2);
  // Sorting has to be on after the rows were replaced, or the headers would no longer sort.
  EXPECT_TRUE(t->isSortingEnabled());
  // F lists its measures as 10 and then 9, so ascending order has to swap them; sorted as text
  // they would stay put.
  t->sortItems(6, Qt::AscendingOrder);
  EXPECT_EQ(t->item(0, 6)->data(Qt::DisplayRole).toDouble(), 9.0);
  EXPECT_EQ(t->item(1, 6)->data(Qt::DisplayRole).toDouble(), 10.0);
  // The reference of F is implicit, and only an explicit one is shown in bold.
  for (int col = 0; col < 16; col++) EXPECT_NE(t->item(0, col)->font().weight(), 75);
}


TEST_F(PteditPanesTest, EveryColumnHasItsHeaderAndAnyOtherValueIsRefused) {
  const char *headers[] = {"FileName", "Serial #", "Sample", "Line", "Apriori Sample",
                           "Apriori Line", "Sample Residual", "Line Residual",
                           "Residual Magnitude", "Sample Shift", "Line Shift", "Pixel Shift",
                           "Goodness of Fit", "Ignored", "Edit Lock", "Measure Type"};
  for (int c = 0; c < 16; c++) {
    // The enumeration's values run from 0 in the order of the headers, so a column index can be
    // cast straight to it. A new column needs its place in both.
    EXPECT_EQ(PteditTool::measureColumnToString(PteditTool::MeasureColumns(c)), headers[c]);
  }
  try {
    // 16 is one past the last column, 15. The call must throw; if it returns, FAIL ends the test.
    PteditTool::measureColumnToString(PteditTool::MeasureColumns(16));
    FAIL() << "column 16 was named";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::ProgrammerError);
    EXPECT_EQ(withoutFileLines(e.toString()),
              "**PROGRAMMER ERROR** Invalid measure column passed to measureColumnToString.");
  }
}


TEST_F(PteditPanesTest, LeavingAnOpenListClosesItAndRefreshesItsSide) {
  modify("R");
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    QLabel *goodness = labelStarting("Goodness of Fit: ", left ? 0 : 1);
    const QString shown = goodness->text();
    // A false text is planted so that the refresh can be seen: the label gets its former text back
    // only if its side is filled in again.
    goodness->setText("Goodness of Fit: stale");
    QComboBox *chooser = combo(left);
    QEvent leave(QEvent::Leave);
    // A result of true means that the Leave event was handled and not merely passed on.
    EXPECT_TRUE(QApplication::sendEvent(chooser->view(), &leave));
    EXPECT_EQ(goodness->text(), shown);
    QEvent enter(QEvent::Enter);
    // Other events must go on to the list, so the filter answers false for Enter. The call goes
    // through QObject, where eventFilter is public.
    EXPECT_FALSE(static_cast<QObject *>(tool)->eventFilter(chooser->view(), &enter));
  }
}


TEST_F(PteditPanesTest, PageDownAndPageUpStepTheRightMeasureWithoutWrapping) {
  modify("F");
  // Qt's shortcuts answer only in the active window, so the keys are sent once it is known to be
  // active.
  toolWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(toolWindow()));
  // F has no explicit reference: a on the left, b on the right.
  EXPECT_EQ(combo(false)->currentIndex(), 1);
  // F has two measures, so index 1 is the last. Page Down stays there, where wrapping would go to
  // 0; Page Up at index 0 is held in the same way further down.
  QTest::keyClick(toolWindow(), Qt::Key_PageDown);
  EXPECT_EQ(combo(false)->currentIndex(), 1);
  QTest::keyClick(toolWindow(), Qt::Key_PageUp);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  // The box must follow the chooser: 10 is the residual of a at index 0, and 9 that of b at index
  // 1.
  EXPECT_EQ(labelText("Sample Residual: ", 1), "Sample Residual: 10");
  QTest::keyClick(toolWindow(), Qt::Key_PageUp);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  QTest::keyClick(toolWindow(), Qt::Key_PageDown);
  EXPECT_EQ(combo(false)->currentIndex(), 1);
  EXPECT_EQ(labelText("Sample Residual: ", 1), "Sample Residual: 9");
}


TEST_F(PteditPanesTest, TheEditPointTakesOverLockIgnoreAndAprioriOfItsNetworkPoint) {
  modify("F");
  // This is the network's own point and not the one being edited. What is set on it here stays
  // unseen in the editor until updatePointInfo is called with its id.
  ControlPoint *inNet = tool->controlNet()->GetPoint("F");
  inNet->SetIgnored(true);
  inNet->SetAprioriSurfacePoint(SurfacePoint(Latitude(34.2, Angle::Degrees),
                                             Longitude(237.4, Angle::Degrees),
                                             Distance(3390000.0, Distance::Meters)));
  inNet->SetEditLock(true);

  // The id of another point must change nothing: F is already ignored in the network, yet its box
  // stays unchecked and the latitude stays Null.
  tool->updatePointInfo("ONE");
  EXPECT_FALSE(checkBox("Ignore Point")->isChecked());
  EXPECT_EQ(labelText("Apriori Latitude:  "), "Apriori Latitude:  Null");

  // With the edit point's own id, all three changes are taken over at once: the ignore flag, the
  // lock and the a priori position.
  tool->updatePointInfo("F");
  EXPECT_TRUE(checkBox("Ignore Point")->isChecked());
  EXPECT_TRUE(checkBox("Edit Lock Point")->isChecked());
  EXPECT_EQ(labelText("Apriori Latitude:  "), "Apriori Latitude:  34.2");
  // The radius is shown in metres with two decimals, so 3390000.0 reads 3390000.00.
  EXPECT_EQ(labelText("Apriori Radius:  "), "Apriori Radius:  3390000.00 <meters>");
}


TEST_F(PteditPanesTest, SavePointTurnsRedInEveryColourGroupUntilAPointIsChosen) {
  modify("F");
  EXPECT_FALSE(savePointIsRed());
  // Called twice because the button must stay red; a call that merely switched the colour would
  // turn it back the second time.
  invoke("colorizeSaveButton");
  invoke("colorizeSaveButton");
  QPushButton *save = widget<QPushButton>("Save Point");
  // Qt keeps a colour for each state of a window. If red were set for the active state alone, it
  // would vanish as soon as another window took the focus.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(save->palette().color(group, QPalette::ButtonText), QColor(Qt::red));
  }
  // Choosing a point, here a different one, must put the normal colour back.
  modify("ONE");
  EXPECT_FALSE(savePointIsRed());
}
