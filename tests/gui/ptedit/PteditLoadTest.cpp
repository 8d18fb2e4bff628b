/*
 * Exercises how the point editor loads a point, deletes points and measures, and copes with points
 * it cannot show. The fixture writes a five-point network to disk, opens it through the tool and
 * only then starts logging three of the tool's signals into one list, so a test can check what was
 * emitted and in which order. Dialog answers are queued before the call that opens the dialogs,
 * because a modal dialog holds that call until it is answered. Results are read back from labels,
 * choosers and the network.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditDeletePointDialog.h"
#include "PteditTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Points on the images a, b and c: EXP (reference made explicit on c),
   * IMP (implicit reference, on a, b and c; the measure on b edit-locked),
   * ONE (one measure), LOCKED (edit-locked, explicit reference on a) and
   * EMPTY (no measure).
   */
  class PteditLoadTest : public PteditWindow {
    protected:
      PteditLoadTest() {
        makeCubes();
        ControlNet net;
        net.SetTarget("Mars");
        ControlPoint *exp = newPoint("EXP", ControlPoint::Free,
                                     {groundMeasure(0, 34.0, 237.8), groundMeasure(1, 34.0, 237.8),
                                      groundMeasure(2, 34.0, 237.8)});
        // The reference is the third measure, so a chooser that follows it must stand at index 2,
        // not at the default 0.
        exp->SetRefMeasure(serial[2]);
        net.AddPoint(exp);
        ControlMeasure *locked = groundMeasure(1, 34.2, 237.5);
        locked->SetEditLock(true);
        net.AddPoint(newPoint("IMP", ControlPoint::Free,
                              {groundMeasure(0, 34.2, 237.5), locked,
                               groundMeasure(2, 34.2, 237.5)}));
        net.AddPoint(newPoint("ONE", ControlPoint::Free, {groundMeasure(1, 34.1, 237.6)}));
        ControlPoint *lockedPoint = newPoint(
            "LOCKED", ControlPoint::Free,
            {groundMeasure(0, 34.3, 237.4), groundMeasure(1, 34.3, 237.4)});
        lockedPoint->SetRefMeasure(serial[0]);
        lockedPoint->SetEditLock(true);
        net.AddPoint(lockedPoint);
        net.AddPoint(new ControlPoint("EMPTY"));
        openFiles(cubeList, writeNet(net, "load.net"));

        // Connected after openFiles, so signals sent while the network is loading do not reach the
        // list. An entry "edit " with nothing behind it means the tool announced that it has no
        // edit point.
        QObject::connect(tool, &PteditTool::editPointChanged,
                         [this](QString id) { signalsSeen << "edit " + id; });
        QObject::connect(tool, &PteditTool::refreshNavList, [this] { signalsSeen << "refresh"; });
        QObject::connect(tool, &PteditTool::netChanged, [this] { signalsSeen << "net"; });
      }

      ControlPoint *point(const QString &id) {
        return tool->controlNet()->GetPoint(id);
      }

      //! Queues an OK on the delete dialog after selecting those rows (and the box).
      static ModalAnswerer::Preparation choose(QList<int> rowsToSelect, bool deleteAll) {
        // Captures by value, because the lambda runs later, when the dialog is up. The ASSERT
        // leaves only this lambda; the test itself goes on.
        return [rowsToSelect, deleteAll](QDialog *dialog) {
          PteditDeletePointDialog *form = qobject_cast<PteditDeletePointDialog *>(dialog);
          ASSERT_NE(form, nullptr);
          for (int r : rowsToSelect) form->fileList->item(r)->setSelected(true);
          form->deleteAllCheckBox->setChecked(deleteAll);
        };
      }

      // Entries in order of arrival. Tests clear it after their own set-up calls, so that what
      // remains comes from the call under test.
      QStringList signalsSeen;
  };
}


TEST_F(PteditLoadTest, APointWithoutMeasuresIsRefusedAndTheEditPointStays) {
  ModalAnswerer answerer("ptedit-no-measures");
  // One answer for each of the two refusals below; the first call must use up just one of them.
  answerer.answer("OK").answer("OK");
  tool->modifyPoint(point("EMPTY"));
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Warning");
  EXPECT_EQ(answerer.seen()[0].text, "This point has no measures.");
  EXPECT_EQ(signalsSeen, QStringList({"edit "}));
  EXPECT_TRUE(toolWindow()->isHidden());

  tool->modifyPoint(point("ONE"));
  // Drops the "edit ONE" of the successful load. The entry checked next therefore comes from the
  // refusal, which announces the point that stays.
  signalsSeen.clear();
  tool->modifyPoint(point("EMPTY"));
  EXPECT_EQ(signalsSeen, QStringList({"edit ONE"}));
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  ONE");
}


TEST_F(PteditLoadTest, TheEditPointIsACopyAndTheChoosersFollowTheReferenceRules) {
  // Expected chooser rows. Left is the reference, right the first measure that is not the
  // reference: EXP has its reference at 2, so right is 0; IMP has it at 0, so right is 1. ONE has
  // a single measure, so both sides show row 0.
  struct Case {
    const char *id;
    int left;
    int right;
  };
  for (const Case &c : {Case{"EXP", 2, 0}, Case{"IMP", 0, 1}, Case{"ONE", 0, 0},
                        Case{"LOCKED", 0, 1}}) {
    SCOPED_TRACE(c.id);
    signalsSeen.clear();
    tool->modifyPoint(point(c.id));
    EXPECT_TRUE(toolWindow()->isVisible());
    EXPECT_EQ(signalsSeen, QStringList({"edit " + QString(c.id)}));
    EXPECT_EQ(combo(true)->currentIndex(), c.left);
    EXPECT_EQ(combo(false)->currentIndex(), c.right);
    EXPECT_EQ(entries(combo(true)), entries(combo(false)));
    EXPECT_EQ(labelText("Template File: "),
              "Template File: $base/templates/autoreg/pteditReg.def");
  }

  // The edit point is the tool's copy: the network's point changes apart from it.
  tool->modifyPoint(point("IMP"));
  // Takes c out of the network's point only. Its count falls to 2 while the label and the
  // choosers, fed from the copy, still give 3.
  point("IMP")->Delete(serial[2]);
  EXPECT_EQ(point("IMP")->GetNumMeasures(), 2);
  EXPECT_EQ(labelText("Number of Measures:  "), "Number of Measures:  3");
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub", "c.cub"}));
  // Choosing a measure shows the edit point's measure (the network's one is gone).
  combo(false)->setCurrentIndex(2);
  // Setting the index from code does not emit the combo box's activated signal, so the slot is
  // called by hand.
  invoke("selectRightMeasure", Q_ARG(int, 2));
  EXPECT_EQ(labelText("Reference: ", 1), "Reference: False");
}


TEST_F(PteditLoadTest, DeletingFollowsTheAnswersAndCountsTheLockedMeasures) {
  // One deletion. Rows in selected are measure indexes; answers[0] goes to the delete dialog and
  // the rest to the boxes after it, whose titles are in boxes. A measuresLeft of -1 means the
  // whole point went and the window is hidden. signalsAfterLoad leaves out the "edit" entry of the
  // load that comes first.
  struct Case {
    const char *name;
    const char *id;
    QList<int> selected;
    bool deleteAll;
    QStringList answers;
    QStringList boxes;
    int pointsLeft;
    int measuresLeft;
    QStringList signalsAfterLoad;
  };
  // The network starts with 5 points, so 4 means the point itself was deleted. In "reference and
  // another, no" rows 0 and 2 of EXP are selected: 2 is the reference and is kept, 0 goes, and 3 -
  // 1 = 2 measures stay. In "a locked measure" rows 1 and 2 of IMP are selected: 1 is locked and
  // stays, 2 goes, again leaving 2.
  const Case cases[] = {
      {"cancel", "IMP", {0}, false, {"Cancel"}, {}, 5, 3, {}},
      {"all selected, yes", "IMP", {0, 1, 2}, false, {"OK", "Yes"}, {"Delete control point"}, 4,
       -1, {"refresh", "net", "edit "}},
      {"all selected, no", "IMP", {0, 1, 2}, false, {"OK", "No"}, {"Delete control point"}, 5, 3,
       {}},
      {"box ticked", "ONE", {}, true, {"OK"}, {}, 4, -1, {"refresh", "net", "edit "}},
      {"reference alone, no", "EXP", {2}, false, {"OK", "No"}, {"Delete Reference measure?"}, 5,
       3, {}},
      {"reference and another, no", "EXP", {0, 2}, false, {"OK", "No"},
       {"Delete Reference measure?"}, 5, 2, {"net", "edit EXP"}},
      {"implicit reference", "IMP", {0}, false, {"OK"}, {}, 5, 2, {"net", "edit IMP"}},
      {"a locked measure", "IMP", {1, 2}, false, {"OK", "OK"}, {"EditLocked Measures"}, 5, 2,
       {"net", "edit IMP"}},
      {"locked point", "LOCKED", {}, true, {"OK", "OK"}, {"EditLocked Point"}, 5, 2, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ModalAnswerer answerer("ptedit-delete");
    // A cancelled dialog gets an empty preparation, so its rows and box are left untouched.
    answerer.answer(c.answers[0], c.answers[0] == "Cancel" ? ModalAnswerer::Preparation()
                                                           : choose(c.selected, c.deleteAll));
    // The answers to the follow-up boxes must be queued now, as those boxes open inside
    // deletePoint.
    for (int i = 1; i < c.answers.size(); i++) answerer.answer(c.answers[i]);
    signalsSeen.clear();
    tool->deletePoint(point(c.id));
    // No answer may be left over and no box may have gone without one; otherwise the sequence of
    // boxes differs from the table.
    EXPECT_EQ(answerer.pending(), 0);
    EXPECT_TRUE(answerer.unanswered().isEmpty());

    ASSERT_GE(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Delete ControlPoint");
    QStringList boxes;
    // Starts at 1 because entry 0 is the delete dialog, checked just above.
    for (size_t i = 1; i < answerer.seen().size(); i++) boxes << answerer.seen()[i].title;
    EXPECT_EQ(boxes, c.boxes);
    // The point is loaded before the dialog is answered, so this entry is there even for "cancel".
    EXPECT_EQ(signalsSeen.mid(0, 1), QStringList({"edit " + QString(c.id)}));
    EXPECT_EQ(signalsSeen.mid(1), c.signalsAfterLoad);
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), c.pointsLeft);
    if (c.measuresLeft >= 0) {
      EXPECT_EQ(labelText("Number of Measures:  "),
                "Number of Measures:  " + QString::number(c.measuresLeft));
    }
    else {
      EXPECT_TRUE(toolWindow()->isHidden());
    }
    if (QString(c.name) == "a locked measure") {
      EXPECT_EQ(answerer.seen()[1].text,
                "1 / 2 measures are EditLocked and were not deleted.");
      EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub"}));
    }
    if (QString(c.name) == "locked point") {
      EXPECT_EQ(answerer.seen()[1].text, "This point is EditLocked and cannot be deleted.");
      EXPECT_TRUE(toolWindow()->isHidden());
    }
    if (QString(c.name) == "reference alone, no") {
      EXPECT_EQ(answerer.seen()[1].text,
                "You are trying to delete the Reference measure.  Do you really want to delete "
                "the Reference measure?");
      EXPECT_EQ(answerer.seen()[1].buttons, QStringList({"&Yes", "&No"}));
    }
    if (QString(c.name) == "reference and another, no") {
      EXPECT_EQ(entries(combo(true)), QStringList({"b.cub", "c.cub"}));
      // The network keeps the point as it was until it is saved.
      EXPECT_EQ(point("EXP")->GetNumMeasures(), 3);
    }
    // Put the network back for the next case.
    openFiles(cubeList, folder.filePath("load.net"));
  }
}


TEST_F(PteditLoadTest, TheDeleteDialogListsThePointsImagesInMeasureOrder) {
  ModalAnswerer answerer;
  QStringList listed;
  QString id;
  // The lambda may capture locals by reference because the dialog is answered before deletePoint
  // returns.
  answerer.answer("Cancel", [&](QDialog *dialog) {
    PteditDeletePointDialog *form = qobject_cast<PteditDeletePointDialog *>(dialog);
    id = form->pointIdValue->text();
    for (int i = 0; i < form->fileList->count(); i++) listed << form->fileList->item(i)->text();
    // The selected row only serves the screenshot; Cancel discards it.
    form->fileList->item(1)->setSelected(true);
    form->show();
    GuiScreenshot::save(form, "delete-dialog-filled");
  });
  tool->deletePoint(point("IMP"));
  EXPECT_EQ(id, "IMP");
  EXPECT_EQ(listed, files);
}


TEST_F(PteditLoadTest, AMeasureOfAnImageMissingFromTheListEndsInTheApplicationsBox) {
  // Lives on the stack and never joins the network. Its first measure has a serial number outside
  // the list, its second a listed one.
  ControlPoint stray("STRAY");
  stray.Add(newMeasure("TESTSAT/FRAMER/nowhere", 10, 10));
  stray.Add(newMeasure(serial[0], 10, 10));
  EventErrorCatcher catcher;
  // Queued so that the exception is raised while an event is being handled, where the catcher
  // picks it up. A direct call would throw into the test body. The stray point has to stay alive
  // until settle has run the call.
  QMetaObject::invokeMethod(tool, [&] { tool->modifyPoint(&stray); }, Qt::QueuedConnection);
  ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));
  EXPECT_TRUE(catcher.errors()[0].contains("Unable to get the FileName. The given serial number "
                                           "[TESTSAT/FRAMER/nowhere] does not exist in the list"))
      << catcher.errors()[0].toStdString();
  // The editor goes on.
  tool->modifyPoint(point("ONE"));
  EXPECT_EQ(labelText("Point ID:  "), "Point ID:  ONE");
}


TEST_F(PteditLoadTest, AMeasureWhoseCubeCannotBeOpenedLeavesTheSideAsShown) {
  // EXP shows its reference, c, on the left and a on the right.
  tool->modifyPoint(point("EXP"));
  // With b renamed, choosing row 1 on the left has no file to open.
  ASSERT_TRUE(QFile::rename(files[1], files[1] + ".away"));
  QComboBox *left = nullptr;
  for (QComboBox *combo : toolWindow()->findChildren<QComboBox *>()) {
    if (combo->toolTip() == "Choose left control measure") left = combo;
  }
  ASSERT_NE(left, nullptr);
  EventErrorCatcher catcher;
  // Emits what a user's choice would emit, from the event loop, so the failure to open b ends up
  // in the catcher.
  QMetaObject::invokeMethod(left, [left] { emit left->activated(1); }, Qt::QueuedConnection);
  ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));

  // Saving the right measure finds the reference on the left, so nothing is asked.
  ModalAnswerer answerer("ptedit-unopened-measure");
  for (QPushButton *button : toolWindow()->findChildren<QPushButton *>()) {
    if (button->text() == "Save Measure") button->click();
  }
  // The streamed text is evaluated only if the expectation fails, which is when entry 0 exists.
  EXPECT_TRUE(answerer.seen().empty()) << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(tool->controlNet()->GetPoint("EXP")->GetRefMeasure()->GetCubeSerialNumber(),
            serial[2]);
}
