/*
 * Clicks the navigator's buttons over the thirteen-point network that PteditNavWindow opens, then
 * checks the message boxes, the points and the signals that follow. The fixture appends three of
 * the navigator's signals to one shared list, so a test can compare their sequence as well as
 * their number. Answers to modal dialogs are queued in a ModalAnswerer before the press, because
 * the click does not return until the dialog is closed. Where a click is expected to end in an
 * uncaught error, it is posted to the event loop and the test waits for the error there.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>

#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PteditDeletePointDialog.h"
#include "PteditNavTesting.h"
#include "PteditSetAprioriDialog.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Every TEST_F gets its own instance and so a freshly opened network. A test may delete, unlock
  // or ignore points without harm to the next one; only cases looped inside one test share a
  // network.
  class PteditNavActionsTest : public PteditNavWindow {
    protected:
      PteditNavActionsTest() {
        // Two more edit-locked points, for counts of five.
        tool->controlNet()->GetPoint("NEAR1")->SetEditLock(true);
        // Connected after the base constructor has opened the network, so nothing emitted during
        // that opening gets into the list.
        QObject::connect(navTool, &PteditNavTool::pointChanged,
                         [this](QString id) { order << "point " + id; });
        QObject::connect(navTool, &PteditNavTool::netChanged, [this] { order << "net"; });
        QObject::connect(navTool, &PteditNavTool::deletedPoints, [this] { order << "deleted"; });
      }

      // The text must match in full, ampersand included: navWidget compares the whole string and
      // returns null when nothing fits.
      void press(const QString &button) {
        navWidget<QPushButton>(button)->click();
      }

      // Searches the application's top-level widgets, hidden ones too, so a closed dialog that
      // still exists is found again. Null until a dialog has been created.
      PteditSetAprioriDialog *apriori() const {
        for (QWidget *w : QApplication::topLevelWidgets()) {
          if (auto *d = qobject_cast<PteditSetAprioriDialog *>(w)) return d;
        }
        return nullptr;
      }

      // Signals in the order received, those about a point with its id. Tests clear it just before
      // the step they check.
      QStringList order;
  };
}


TEST_F(PteditNavActionsTest, ViewingCubesSendsEachSelectedPointOrCube) {
  QStringList points;
  QObject::connect(navTool, &PteditNavTool::loadPointImages,
                   [&](ControlPoint *point) { points << point->GetId(); });
  QSignalSpy cubes(navTool, &PteditNavTool::loadImage);
  ModalAnswerer answerer("ptedit-view");
  answerer.answer("OK");
  // Nothing has been selected yet, so the press ends in the message and opens no cube.
  press("&View Cube(s)");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "No file selected to load.");

  // Joined to the file tool: the cubes of the points open, each once.
  window->show();
  select({"AP10", "P1", "C3"});
  press("&View Cube(s)");
  EXPECT_EQ(points, QStringList({"AP10", "P1", "C3"}));
  // The three points have 2 + 3 + 1 = 6 measures, but these lie on only three cubes, hence three
  // viewports and not six.
  EXPECT_EQ(window->workspace()->cubeViewportList()->size(), 3);

  // In Cubes mode the rows are file names, while the signal carries serial numbers: a.cub and
  // c.cub are the first and third.
  chooseMode(1);
  select({"a.cub", "c.cub"});
  press("&View Cube(s)");
  ASSERT_EQ(cubes.count(), 2);
  EXPECT_EQ(cubes[0][0].toString(), serial[0]);
  EXPECT_EQ(cubes[1][0].toString(), serial[2]);
  // Gives the cubes time to load before the fixture is destroyed; the result is not asserted.
  settle([this] { return loaded(); });
}


TEST_F(PteditNavActionsTest, ModifyTakesExactlyOnePoint) {
  int modified = 0;
  QObject::connect(navTool, &PteditNavTool::modifyPoint, [&](ControlPoint *) { modified++; });
  ModalAnswerer answerer("ptedit-modify");
  // One answer for each refusal: the first press has two rows selected, the second has none.
  answerer.answer("OK").answer("OK");
  select({"P1", "P2"});
  press("&Modify Point");
  rows()->clearSelection();
  press("&Modify Point");
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].text, "Only one point can be modified at a time");
  EXPECT_EQ(answerer.seen()[1].text, "No point selected to modify.");
  EXPECT_EQ(modified, 0);

  // A filtered list: the row's point is the one at the row's position.
  navTool->filteredPoints() = {5, 2};
  // Choosing the mode rebuilds the rows from the positions just set: row 0 is LOCK (5) and row 1
  // is P2 (2). Were the row number itself taken as the position, row 1 would give P1.
  chooseMode(0);
  select({"P2"});
  press("&Modify Point");
  ASSERT_EQ(modified, 1);
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  P2");
}


TEST_F(PteditNavActionsTest, IgnoringCountsTheLockedPointsAndAsksFirst) {
  struct Case {
    const char *name;
    QStringList selected;
    QString answer;
    QStringList boxes;
    QStringList signalsSeen;
  };
  // A locked point is announced by pointChanged although it is not ignored, but netChanged comes
  // only when some point did change. So P1 with LOCK ends in one "net", and LOCK with NEAR1 in
  // none.
  const Case cases[] = {
      {"no", {"P1"}, "No", {"Control Network Navigator - Ignore Points"}, {}},
      {"two, one locked", {"P1", "LOCK"}, "Yes",
       {"Control Network Navigator - Ignore Points", "EditLocked Points"},
       {"point P1", "point LOCK", "net"}},
      {"all locked", {"LOCK", "NEAR1"}, "Yes",
       {"Control Network Navigator - Ignore Points", "EditLocked Points"},
       {"point LOCK", "point NEAR1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    order.clear();
    select(c.selected);
    // A new answerer for each case, so that seen() starts empty and the "OK" left unused after a
    // "No" is not carried over.
    ModalAnswerer answerer("ptedit-ignore");
    answerer.answer(c.answer).answer("OK");
    press("&Ignore Points");
    QStringList boxes;
    for (const auto &seen : answerer.seen()) boxes << seen.title;
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(answerer.seen()[0].text, QString("You have chosen to set %1 point(s) to ignore. Do "
                                               "you want to continue?")
                                           .arg(c.selected.size()));
    EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"&Yes", "&No"}));
    EXPECT_EQ(order, c.signalsSeen);
  }
  EXPECT_TRUE(tool->controlNet()->GetPoint("P1")->IsIgnored());
  EXPECT_FALSE(tool->controlNet()->GetPoint("LOCK")->IsIgnored());

  // A current row, nothing selected: asked about 0 points; Yes changes nothing.
  order.clear();
  // Making a row current can also select it, so the selection is cleared afterwards, not before.
  rows()->setCurrentRow(2);
  rows()->clearSelection();
  ModalAnswerer answerer("ptedit-ignore-none");
  answerer.answer("Yes");
  press("&Ignore Points");
  // One box only: with no points there are no locked ones to report after the Yes.
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_TRUE(answerer.seen()[0].text.contains(" 0 point(s)"));
  EXPECT_TRUE(order.isEmpty());
}


TEST_F(PteditNavActionsTest, DeletingRemovesTheUnlockedPointsAndRebuildsTheList) {
  ModalAnswerer answerer("ptedit-delete-points");
  answerer.answer("OK");
  // A current row alone is not enough here. Unlike ignoring, which asks about 0 points, deleting
  // refuses at once.
  rows()->setCurrentRow(0);
  rows()->clearSelection();
  press("&Delete Points");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "No point selected to delete");

  answerer.answer("No");
  select({"P1", "P2"});
  press("&Delete Points");
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 13);
  EXPECT_TRUE(order.isEmpty());

  // Filtered first: the refresh runs the filter again over the rest.
  QLineEdit *id = tabs(0)->widget(2)->findChild<QLineEdit *>();
  id->setText("*");
  tabs(0)->setCurrentIndex(2);
  pressFilter();
  answerer.answer("Yes").answer("OK");
  select({"AP10", "P1", "LOCK", "NEAR1", "ZERO"});
  press("&Delete Points");
  // The answerer has served all three presses: box 0 is the refusal, box 1 the question answered
  // No, and boxes 2 and 3 belong to this press.
  ASSERT_EQ(answerer.seen().size(), 4u);
  EXPECT_EQ(answerer.seen()[2].text,
            "You have chosen to delete 5 point(s). Do you want to continue?");
  EXPECT_EQ(answerer.seen()[3].title, "EditLocked Points");
  EXPECT_EQ(answerer.seen()[3].text, "2 / 5 points are EditLocked and were not deleted.");
  // One pair for the whole run, not one for each point, and no pointChanged for those removed.
  EXPECT_EQ(order, QStringList({"deleted", "net"}));
  // Five selected less the locked LOCK and NEAR1 makes three deleted: 13 - 3 = 10.
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 10);
  EXPECT_EQ(rows()->count(), 10);
  EXPECT_FALSE(rowTexts().contains("AP10"));
  EXPECT_TRUE(rowTexts().contains("LOCK"));
}


TEST_F(PteditNavActionsTest, DeletingTheEditPointEndsItsEditingInThePointEditor) {
  // Puts P2 into the point editor first, so that the navigator deletes the very point being
  // edited.
  tool->modifyPoint(tool->controlNet()->GetPoint("P2"));
  ASSERT_TRUE(toolWindow()->isVisible());
  ModalAnswerer answerer;
  answerer.answer("Yes");
  select({"P2"});
  press("&Delete Points");
  EXPECT_TRUE(toolWindow()->isHidden());
}


TEST_F(PteditNavActionsTest, APointTheEditorDeletesLeavesTheFilteredListOnTheRightPoints) {
  // Filtered, then the editor deletes the first point: the positions the
  // filter left stand for the points after theirs, or past the last one.
  struct Case {
    const char *pattern;
    QStringList rows;
  };
  // NEAR leaves positions 7 and 8. Once AP10 at 0 is gone these would show NEAR2 and SEAM1, so
  // they must become 6 and 7. ZERO's position 12 would lie past the new last one, 11.
  for (const Case &c : {Case{"NEAR", {"NEAR1", "NEAR2"}}, Case{"ZERO", {"ZERO"}}}) {
    SCOPED_TRACE(c.pattern);
    QLineEdit *id = tabs(0)->widget(2)->findChild<QLineEdit *>();
    id->setText(c.pattern);
    tabs(0)->setCurrentIndex(2);
    pressFilter();
    ASSERT_EQ(rowTexts(), c.rows);

    ModalAnswerer answerer("ptedit-editor-delete");
    // AP10 has two measures; the box is ticked so that the whole point goes.
    answerer.answer("OK", [](QDialog *dialog) {
      qobject_cast<PteditDeletePointDialog *>(dialog)->deleteAllCheckBox->setChecked(true);
    });
    QSignalSpy netChanged(tool, &PteditTool::netChanged);
    // Deleted through the tool and not by the navigator's button, so the navigator has to learn of
    // it from outside.
    tool->deletePoint(tool->controlNet()->GetPoint("AP10"));
    EXPECT_EQ(answerer.pending(), 0);
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 12);
    EXPECT_EQ(rowTexts(), c.rows);
    // The second number is the size of the network after the deletion, so NEAR gives "2 / 12" and
    // ZERO "1 / 12".
    EXPECT_EQ(countText(), "Filter Count: " + QString::number(c.rows.size()) + " / 12");
    // The deletion reaches the file tool, which then asks before the network is given up.
    EXPECT_EQ(netChanged.count(), 1);

    // The network back for the next case, its change given up.
    answerer.answer("No");
    // Reads the file again, which brings AP10 back; the next case counts on thirteen points and
    // the old positions.
    openFiles(cubeList, netFile);
    EXPECT_TRUE(answerer.unanswered().isEmpty());
  }
}


TEST_F(PteditNavActionsTest, ARowWhoseIdLeftTheNetworkGivesTheNetworksErrorAndNoSignal) {
  // Taken straight out of the network, behind the navigator's back, so the row P2 stays in the
  // list and can still be selected.
  tool->controlNet()->DeletePoint("P2");
  EventErrorCatcher catcher;
  ModalAnswerer answerer;
  answerer.answer("Yes");
  select({"P1", "P2"});
  // Queued, so the click runs inside the event loop, where the catcher collects the error. A
  // direct click would let it pass through the test body.
  QMetaObject::invokeMethod(navWidget<QPushButton>("&Delete Points"), "click",
                            Qt::QueuedConnection);
  ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));
  EXPECT_TRUE(catcher.errors()[0].contains("point Id [P2] does not exist in the network"));
  // Rows are handled in order: P1 is already deleted when P2 fails. The signals would follow the
  // whole run, so none is sent even though the network has changed.
  EXPECT_FALSE(tool->controlNet()->ContainsPoint("P1"));
  EXPECT_TRUE(order.isEmpty());
}


TEST_F(PteditNavActionsTest, TheAprioriDialogFollowsTheSelectionAndClosesForCubes) {
  // P2 with sigmas: its six fields show six digits.
  ControlPoint *p2 = tool->controlNet()->GetPoint("P2");
  SurfacePoint withSigmas = p2->GetAprioriSurfacePoint();
  withSigmas.SetRadii(Distance(3396190, Distance::Meters), Distance(3396190, Distance::Meters),
                      Distance(3376200, Distance::Meters));
  withSigmas.SetSphericalSigmasDistance(Distance(12.3456789, Distance::Meters),
                                        Distance(20, Distance::Meters),
                                        Distance(30, Distance::Meters));
  p2->SetAprioriSurfacePoint(withSigmas);

  select({"P2"});
  press("&Set Apriori/Sigmas");
  PteditSetAprioriDialog *dialog = apriori();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "Set Apriori Point and Constraints");
  EXPECT_EQ(dialog->aprioriLatEdit->text(), "34");
  EXPECT_EQ(dialog->aprioriLonEdit->text(), "237.8");
  // Six significant digits again: 3390000 has seven digits before the point, so it turns to
  // exponent form.
  EXPECT_EQ(dialog->aprioriRadiusEdit->text(), "3.39e+06");
  EXPECT_EQ(dialog->latSigmaEdit->text(), "12.3457");
  EXPECT_EQ(dialog->lonSigmaEdit->text(), "20");
  EXPECT_EQ(dialog->radiusSigmaEdit->text(), "30");
  // The choice of source stays disabled until its group box is checked.
  EXPECT_FALSE(dialog->userEnteredRadioButton->isEnabled());
  GuiScreenshot::save(dialog, "apriori-disabled");
  dialog->pointSourceGroupBox->setChecked(true);
  EXPECT_TRUE(dialog->userEnteredRadioButton->isEnabled());
  dialog->userEnteredRadioButton->setChecked(true);
  EXPECT_TRUE(dialog->aprioriLatEdit->isEnabled());
  GuiScreenshot::save(dialog, "apriori-enabled");

  // Several rows: the fields empty, User Entered off until the source box is toggled again.
  select({"P2", "p1", "LOCK"});
  EXPECT_TRUE(dialog->aprioriLatEdit->text().isEmpty());
  EXPECT_FALSE(dialog->userEnteredRadioButton->isEnabled());
  // Lists only the locked points among those selected: LOCK is here, NEAR1 is not. A checked item
  // means still locked.
  ASSERT_EQ(dialog->editLockPointsListBox->count(), 1);
  EXPECT_EQ(dialog->editLockPointsListBox->item(0)->text(), "LOCK");
  EXPECT_EQ(dialog->editLockPointsListBox->item(0)->checkState(), Qt::Checked);
  select({"P2"});
  EXPECT_EQ(dialog->aprioriLatEdit->text(), "34");
  EXPECT_FALSE(dialog->userEnteredRadioButton->isEnabled());

  chooseMode(1);
  EXPECT_TRUE(dialog->isHidden());
  // A cube row selected in between must not disturb the point fields, which show P2 again on
  // return.
  select({"a.cub"});
  chooseMode(0);
  EXPECT_EQ(dialog->aprioriLatEdit->text(), "34");
}


TEST_F(PteditNavActionsTest, SetAprioriSetsSourcesAndSigmasOfTheUnlockedPoints) {
  // The order given here does not matter, select() goes by rows: AP10, P2, p1, LOCK.
  select({"P2", "p1", "LOCK", "AP10"});
  press("&Set Apriori/Sigmas");
  PteditSetAprioriDialog *dialog = apriori();
  dialog->latSigmaEdit->setText("5");
  dialog->lonSigmaEdit->setText("6");
  dialog->radiusSigmaEdit->setText("7");
  order.clear();
  ModalAnswerer answerer("ptedit-apriori");
  answerer.answer("OK");
  dialog->setAprioriButton->click();
  // AP10 has no a priori position: one warning; LOCK is skipped without one.
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text,
            "Point [AP10] does not have an Apriori coordinate.  Make sure to save the ground "
            "source measurement then the Point before setting the sigmas.  The sigmas for this "
            "point will not be set.");
  // Each point set sends its own pair, unlike ignoring, where one netChanged closes the run.
  EXPECT_EQ(order, QStringList({"point P2", "net", "point p1", "net"}));
  const SurfacePoint p1 = tool->controlNet()->GetPoint("p1")->GetAprioriSurfacePoint();
  EXPECT_NEAR(p1.GetLatSigmaDistance().meters(), 5, 1e-6);
  EXPECT_NEAR(p1.GetLocalRadiusSigma().meters(), 7, 1e-6);

  // Unchecking the locked row releases the lock at once.
  order.clear();
  dialog->editLockPointsListBox->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(tool->controlNet()->GetPoint("LOCK")->IsEditLocked());
  // The item is hidden and not removed, so item(0) remains valid.
  EXPECT_TRUE(dialog->editLockPointsListBox->item(0)->isHidden());
  EXPECT_EQ(order, QStringList({"net"}));

  // The reference measure's position, then a negative sigma: the error, the rest untouched.
  dialog->pointSourceGroupBox->setChecked(true);
  dialog->referenceMeasureRadioButton->setChecked(true);
  dialog->latSigmaEdit->setText("-1");
  order.clear();
  // Two more answers, for AP10's warning and for the error box. seen() still holds the first run's
  // warning, which makes three in all.
  answerer.answer("OK").answer("OK");
  dialog->setAprioriButton->click();
  // The points go in row order: AP10's warning again, then P2's error ends the run.
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_EQ(answerer.seen()[1].text, answerer.seen()[0].text);
  EXPECT_EQ(answerer.seen()[2].title, "Error");
  EXPECT_TRUE(answerer.seen()[2].text.startsWith("Error setting sigmas. \n"));
  EXPECT_TRUE(answerer.seen()[2].text.contains("Negative distances are not supported"));
  EXPECT_EQ(order, QStringList({"point P2", "net"}));
  // The source is written before the sigmas, so P2 keeps the new source although its sigma failed.
  // p1 comes after P2 and is never reached.
  EXPECT_EQ(tool->controlNet()->GetPoint("P2")->GetAprioriSurfacePointSource(),
            ControlPoint::SurfacePointSource::Reference);
  EXPECT_NE(tool->controlNet()->GetPoint("p1")->GetAprioriSurfacePointSource(),
            ControlPoint::SurfacePointSource::Reference);
}


TEST_F(PteditNavActionsTest, UserEnteredPositionsNeedEveryValueAndMayPassThePoles) {
  select({"P2"});
  press("&Set Apriori/Sigmas");
  PteditSetAprioriDialog *dialog = apriori();
  dialog->pointSourceGroupBox->setChecked(true);
  dialog->userEnteredRadioButton->setChecked(true);
  // A latitude of 95 degrees lies beyond the pole and is accepted all the same.
  dialog->aprioriLatEdit->setText("95");
  dialog->aprioriLonEdit->setText("10");
  dialog->aprioriRadiusEdit->setText("3390000");
  dialog->latSigmaEdit->clear();
  dialog->setAprioriButton->click();
  ControlPoint *p2 = tool->controlNet()->GetPoint("P2");
  EXPECT_EQ(p2->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::User);
  EXPECT_EQ(p2->GetAprioriRadiusSource(), ControlPoint::RadiusSource::User);
  // An empty sigma: no sigmas at all.
  EXPECT_FALSE(p2->GetAprioriSurfacePoint().GetLocalRadiusSigma().isValid());

  dialog->aprioriLatEdit->clear();
  EventErrorCatcher catcher;
  // An empty coordinate ends in an uncaught error and not in a message box, so the click is queued
  // for the catcher.
  QMetaObject::invokeMethod(dialog->setAprioriButton, "click", Qt::QueuedConnection);
  ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));
  EXPECT_TRUE(catcher.errors()[0].contains("Latitude, longitude, or radius is an invalid value."));
}


TEST_F(PteditNavActionsTest, TheDialogKeepsItsPointsWhenTheListIsRebuilt) {
  select({"p1"});
  press("&Set Apriori/Sigmas");
  PteditSetAprioriDialog *dialog = apriori();
  // The rows go; the dialog still knows p1 by its id.
  showAll();
  navTool->filteredPoints() = {0};
  // Rebuilds the list from position 0 alone, so AP10 is its only row and p1 can no longer be found
  // through the list.
  chooseMode(0);
  dialog->latSigmaEdit->setText("8");
  dialog->lonSigmaEdit->setText("8");
  dialog->radiusSigmaEdit->setText("8");
  dialog->setAprioriButton->click();
  EXPECT_NEAR(tool->controlNet()->GetPoint("p1")->GetAprioriSurfacePoint()
                  .GetLatSigmaDistance()
                  .meters(),
              8, 1e-6);
}


TEST_F(PteditNavActionsTest, AFieldThatIsNotANumberSetsNothing) {
  select({"P2"});
  press("&Set Apriori/Sigmas");
  PteditSetAprioriDialog *dialog = apriori();
  dialog->pointSourceGroupBox->setChecked(true);
  dialog->userEnteredRadioButton->setChecked(true);
  // The field to spoil, the text put into it, and the start of the message expected, which names
  // the field and quotes the text.
  struct Case {
    QLineEdit *field;
    const char *text;
    const char *named;
  };
  // A letter O in place of a zero, a unit after the number, and a decimal comma. The bad field may
  // be a coordinate or a sigma.
  const Case cases[] = {
      {dialog->aprioriLatEdit, "3O", "Apriori Latitude \"3O\""},
      {dialog->lonSigmaEdit, "5 m", "Longitude Sigma \"5 m\""},
      {dialog->radiusSigmaEdit, "1,5", "Radius Sigma \"1,5\""},
  };
  const QString before = tool->controlNet()->GetPoint("P2")->GetAprioriSurfacePoint()
                             .GetLatitude()
                             .toString();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // All six fields are made valid again on each pass, so the one spoiled below is the only
    // reason for the refusal.
    dialog->aprioriLatEdit->setText("20");
    dialog->aprioriLonEdit->setText("10");
    dialog->aprioriRadiusEdit->setText("3390000");
    for (QLineEdit *sigma : {dialog->latSigmaEdit, dialog->lonSigmaEdit, dialog->radiusSigmaEdit}) {
      sigma->setText("5");
    }
    c.field->setText(c.text);
    order.clear();
    ModalAnswerer answerer("ptedit-apriori-text");
    answerer.answer("OK");
    dialog->setAprioriButton->click();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Error");
    EXPECT_EQ(answerer.seen()[0].text, QString(c.named) + " is not a number.  Nothing was set.");
    EXPECT_TRUE(order.isEmpty());
    const ControlPoint *p2 = tool->controlNet()->GetPoint("P2");
    // In the two sigma cases the latitude 20 is itself valid. It must not have been written before
    // the bad sigma was found, so P2 still has its old latitude.
    EXPECT_EQ(p2->GetAprioriSurfacePoint().GetLatitude().toString(), before);
    EXPECT_NE(p2->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::User);
  }
}
