/*
 * Drives the point editor over a fixed network of eight points, each in a different state of type,
 * reference, ignore flag and lock, and checks what the editor accepts, asks about or refuses. A
 * test loads a point by its id, works the widgets or invokes the tool's slots by name, then
 * compares the boxes seen, the widgets and the measure table with the network. Edits collect in
 * the tool's edit point and reach the network when the point is saved, so loading a point again
 * starts from the network's state. Answers to modal boxes must be queued before the step that
 * raises them.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "Application.h"
#include "ChipViewport.h"
#include "ControlPointEdit.h"
#include "GuiServiceRecorder.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Points on a, b and c: F (free, implicit reference, on all three), X
   * (fixed with an a priori position, explicit reference on a), L (free,
   * edit-locked, explicit reference on a), ONE (a only), IGN (ignored), IR
   * (its measure on a ignored), LM (its measure on b edit-locked) and CI
   * (constrained, its measure on a ignored, implicit reference).
   */
  class PteditStatesTest : public PteditWindow {
    protected:
      // Builds the network in memory, writes it to states.net and opens that file, so the tests
      // work on points read back from disk and not on the objects made here. Images are counted
      // from a, so a point made with 2 has measures on a and b, and serial[0] and serial[1] are
      // those two.
      PteditStatesTest() {
        makeCubes();
        ControlNet net;
        net.SetTarget("Mars");
        net.AddPoint(on("F", ControlPoint::Free, 34.0, 237.8, 3));
        ControlPoint *x = on("X", ControlPoint::Fixed, 34.125, 237.125, 2);
        x->SetRefMeasure(serial[0]);
        net.AddPoint(x);
        ControlPoint *l = on("L", ControlPoint::Free, 34.2, 237.5, 2);
        l->SetRefMeasure(serial[0]);
        l->SetEditLock(true);
        net.AddPoint(l);
        net.AddPoint(on("ONE", ControlPoint::Free, 34.1, 237.6, 1));
        ControlPoint *ign = on("IGN", ControlPoint::Free, 34.15, 237.7, 2);
        ign->SetIgnored(true);
        net.AddPoint(ign);
        ControlPoint *ir = on("IR", ControlPoint::Free, 34.05, 237.65, 2);
        ir->GetMeasure(serial[0])->SetIgnored(true);
        net.AddPoint(ir);
        ControlPoint *lm = on("LM", ControlPoint::Free, 34.25, 237.45, 2);
        lm->GetMeasure(serial[1])->SetEditLock(true);
        net.AddPoint(lm);
        ControlPoint *ci = on("CI", ControlPoint::Constrained, 34.125, 237.125, 2);
        ci->GetMeasure(serial[0])->SetIgnored(true);
        net.AddPoint(ci);
        openFiles(cubeList, writeNet(net, "states.net"));
        window->show();
      }

      // Makes a point with a measure on each of the first `images` cubes, all at the same ground
      // position. A type other than Free also gets an a priori surface point there, with a radius
      // of 3390000 m. The caller still has to set flags and reference and add the point to a
      // network.
      ControlPoint *on(const QString &id, ControlPoint::PointType type, double lat, double lon,
                       int images) {
        QList<ControlMeasure *> measures;
        for (int i = 0; i < images; i++) measures << groundMeasure(i, lat, lon);
        ControlPoint *point = newPoint(id, type, measures);
        if (type != ControlPoint::Free) {
          point->SetAprioriSurfacePoint(SurfacePoint(Latitude(lat, Angle::Degrees),
                                                     Longitude(lon, Angle::Degrees),
                                                     Distance(3390000, Distance::Meters)));
        }
        return point;
      }

      // Loads the network's point of that id into the editor. Edits to the point loaded before
      // that were not saved into the network are gone after this, which the case loops use to
      // start each case afresh.
      void modify(const QString &id) {
        tool->modifyPoint(tool->controlNet()->GetPoint(id));
      }

      ControlPointEdit *editor() const {
        return toolWindow()->findChild<ControlPointEdit *>();
      }

      // Red button text is the editor's sign that the measure has changes not yet saved. The
      // button is found by its text among the editor's children.
      bool editorSaveIsRed() const {
        QPushButton *save = nullptr;
        for (QPushButton *b : editor()->findChildren<QPushButton *>()) {
          if (b->text() == "Save Measure") save = b;
        }
        return save->palette().color(QPalette::ButtonText) == QColor(Qt::red);
      }

      //! Moves the right measure by a click on its chip, offset pixels from the centre; its new
      //! sample.
      double moveRight(int dx, int dy) {
        ChipViewport *right = editor()->findChild<ChipViewport *>("rightViewport");
        // The offset counts from the middle of the viewport, so moveRight(3, 0) clicks three
        // screen pixels right of the centre and leaves the line about where it was. The tack
        // point's sample is what the measure table should show once the measure is saved.
        QTest::mouseClick(right, Qt::LeftButton, Qt::NoModifier,
                          QPoint(right->width() / 2 + dx, right->height() / 2 + dy));
        return right->tackSample();
      }

      // The click runs the whole save before it returns, including the questions it asks, so a
      // ModalAnswerer with its answers must already exist when a box is expected.
      void saveMeasure() {
        for (QPushButton *b : editor()->findChildren<QPushButton *>()) {
          if (b->text() == "Save Measure") b->click();
        }
      }

      //! The edit point's measure sample in that image, from the measure table.
      double tableSample(const QString &serialNumber) const {
        // The table is the central widget of a top-level main window, so it is not among the tool
        // window's children. Several windows can have this shape, so the search goes on until a
        // row matches: column 1 holds the serial number, column 2 the sample.
        for (QWidget *w : QApplication::topLevelWidgets()) {
          QMainWindow *main = qobject_cast<QMainWindow *>(w);
          QTableWidget *table = main ? qobject_cast<QTableWidget *>(main->centralWidget()) : nullptr;
          if (!table) continue;
          for (int r = 0; r < table->rowCount(); r++) {
            if (table->item(r, 1)->text() == serialNumber) {
              return table->item(r, 2)->data(Qt::DisplayRole).toDouble();
            }
          }
        }
        // No row matched; -1 stands for a measure that is not in the table.
        return -1;
      }

      //! The point type chooser: the box whose first entry is "Fixed".
      QComboBox *pointTypeBox() const {
        for (QComboBox *box : toolWindow()->findChildren<QComboBox *>()) {
          if (box->count() == 3 && box->itemText(0) == "Fixed") return box;
        }
        return nullptr;
      }

      // Setting the index in code does not send the combo box's activated signal as a user's pick
      // does, so the slot is invoked as well to make the left measure follow the box.
      void chooseLeft(int index) {
        combo(true)->setCurrentIndex(index);
        invoke("selectLeftMeasure", Q_ARG(int, index));
      }

      // The same two steps for the right side, whose measure is the one that moveRight and
      // saveMeasure work on.
      void chooseRight(int index) {
        combo(false)->setCurrentIndex(index);
        invoke("selectRightMeasure", Q_ARG(int, index));
      }
  };
}


TEST_F(PteditStatesTest, ThePointTypeChangesUnlessTheReferenceIsIgnoredOrThePointLocked) {
  struct Case {
    const char *id;
    ControlPoint::PointType type;
    // Title of the box that refuses the change; empty where the type is accepted without one.
    QString box;
    int shownType;
  };
  const Case cases[] = {
      {"IR", ControlPoint::Fixed, "Ignored Reference Measure", ControlPoint::Free},
      {"L", ControlPoint::Fixed, "Point Locked", ControlPoint::Free},
      {"X", ControlPoint::Constrained, "", ControlPoint::Constrained},
      {"F", ControlPoint::Fixed, "", ControlPoint::Fixed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    modify(c.id);
    const QStringList before = entries(combo(false));
    // The type's enumerator value serves both as the index in the chooser and as the slot's
    // argument.
    pointTypeBox()->setCurrentIndex(int(c.type));
    ModalAnswerer answerer("ptedit-point-type");
    answerer.answer("OK");
    invoke("setPointType", Q_ARG(int, int(c.type)));
    QStringList titles;
    for (const auto &seen : answerer.seen()) titles << seen.title;
    EXPECT_EQ(titles, c.box.isEmpty() ? QStringList() : QStringList({c.box}));
    // No ground source is open yet, so even a change to Fixed or Constrained must leave the number
    // of measures as it was.
    EXPECT_EQ(combo(false)->count(), before.size());
    // An accepted change marks the point as unsaved; a refused one must leave Save Point unmarked.
    EXPECT_EQ(savePointIsRed(), c.box.isEmpty());
    if (QString(c.id) == "L") {
      EXPECT_EQ(answerer.seen()[0].text,
                "This control point is edit locked.  The point type cannot be changed.  You must "
                "first unlock the point by clicking the check box above labeled \"Edit Lock "
                "Point\".");
    }
    if (QString(c.id) == "IR") {
      EXPECT_EQ(answerer.seen()[0].text,
                "The reference measure is Ignored.  Unset the Ignore flag on the reference "
                "measure before setting the point type to Constrained or Fixed.");
    }
  }

  // With a ground source the ground measure comes and goes with the type.
  openGround(mapOfMars("base.cub", 31, 37, 234, 241, false));
  // ONE has a single measure, so base.cub is easily seen to join as the second entry and become
  // the right measure on Fixed, and to leave again on Free.
  modify("ONE");
  invoke("setPointType", Q_ARG(int, int(ControlPoint::Fixed)));
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub", "base.cub"}));
  EXPECT_EQ(combo(false)->currentText(), "base.cub");
  EXPECT_TRUE(editorSaveIsRed());
  invoke("setPointType", Q_ARG(int, int(ControlPoint::Free)));
  EXPECT_EQ(entries(combo(false)), QStringList({"a.cub"}));
}


TEST_F(PteditStatesTest, LocksAndIgnoreFlagsFollowThePointLock) {
  modify("F");
  checkBox("Edit Lock Point")->click();
  EXPECT_TRUE(savePointIsRed());
  ModalAnswerer answerer("ptedit-locks");
  // One answerer serves the whole test and its list of boxes keeps growing: the first OK is for
  // the refused Ignore Point, the second for the refused measure lock further down.
  answerer.answer("OK").answer("OK");
  checkBox("Ignore Point")->click();
  EXPECT_FALSE(checkBox("Ignore Point")->isChecked());
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text,
            "This control point is edit locked.  The Ignored status cannot be changed.  You must "
            "first unlock the point by clicking the check box above labeled \"Edit Lock "
            "Point\".");
  // Once unlocked, the same click on Ignore Point is taken, and the count of boxes stays at one.
  checkBox("Edit Lock Point")->click();
  checkBox("Ignore Point")->click();
  EXPECT_TRUE(checkBox("Ignore Point")->isChecked());
  EXPECT_EQ(answerer.seen().size(), 1u);

  // A locked point: a measure's lock is refused, its ignore flag is not.
  modify("L");
  // Tells a refused change from an accepted one: the lock click must send no measureChanged, the
  // ignore click exactly one.
  QSignalSpy changed(tool, &PteditTool::measureChanged);
  checkBox("Edit Lock Measure", 1)->click();
  EXPECT_FALSE(checkBox("Edit Lock Measure", 1)->isChecked());
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].text,
            "Point is Edit Locked.  You must un-lock point before changing a measure.");
  EXPECT_EQ(changed.count(), 0);
  checkBox("Ignore Measure", 1)->click();
  EXPECT_TRUE(checkBox("Ignore Measure", 1)->isChecked());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(editorSaveIsRed());

  // One measure on both sides: locking the left locks the right box too.
  modify("ONE");
  checkBox("Edit Lock Measure", 0)->click();
  EXPECT_TRUE(checkBox("Edit Lock Measure", 1)->isChecked());

  // A locked measure refuses its ignore flag silently; the box shows the click.
  modify("LM");
  ASSERT_EQ(combo(false)->currentText(), "b.cub");
  checkBox("Ignore Measure", 1)->click();
  EXPECT_TRUE(checkBox("Ignore Measure", 1)->isChecked());
  EXPECT_EQ(answerer.seen().size(), 2u);
  // Reading the measure's state back into the right side clears the tick, which proves that the
  // click did not reach the measure.
  invoke("updateRightMeasureInfo");
  EXPECT_FALSE(checkBox("Ignore Measure", 1)->isChecked());
}


TEST_F(PteditStatesTest, AMeasureReadsLockedByItsOwnLockOrAsTheReferenceOfALockedPoint) {
  // No point is loaded yet, so no measure can read as locked.
  EXPECT_FALSE(tool->IsMeasureLocked(serial[0]));
  modify("L");
  // L is locked and refers to a, so a reads as locked although its own lock is not set, while b,
  // not the reference, stays open.
  EXPECT_TRUE(tool->IsMeasureLocked(serial[0]));
  EXPECT_FALSE(tool->IsMeasureLocked(serial[1]));
  modify("LM");
  EXPECT_TRUE(tool->IsMeasureLocked(serial[1]));
  EXPECT_FALSE(tool->IsMeasureLocked(serial[0]));
}


TEST_F(PteditStatesTest, ASavedMeasureIsTakenIntoTheEditPointByTheReferenceRules) {
  // An implicit reference: the left measure becomes the explicit one.
  modify("F");
  const double before = tableSample(serial[1]);
  const double moved = moveRight(3, 0);
  // Guards the checks below: had the click not moved the tack point, they would pass without
  // showing anything.
  ASSERT_NE(moved, before);
  saveMeasure();
  EXPECT_EQ(labelText("Reference: ", 0), "Reference: True");
  EXPECT_NEAR(tableSample(serial[1]), moved, 1e-9);
  EXPECT_TRUE(savePointIsRed());
  // The network's own F still has its implicit reference and old sample, because the measure was
  // saved into the edit point but the point was not saved.
  EXPECT_EQ(tool->controlNet()->GetPoint("F")->IsReferenceExplicit(), false);
  EXPECT_EQ(tool->controlNet()->GetPoint("F")->GetMeasure(serial[1])->GetSample(), before);

  // `left` and `right` index the combo boxes and, as X has measures on a and b, also serial: 0 is
  // a, 1 is b. `questions` lists the boxes expected in order, `reference` the image whose measure
  // is the reference afterwards, and `moved` whether the right measure takes its new sample. In
  // the last case No keeps a as the reference, so moving a on the right raises the second
  // question, and No to that leaves its sample at `start`. With Yes to the first, b is the
  // reference and a moves unasked.
  struct Case {
    const char *name;
    int left;
    int right;
    QStringList answers;
    QStringList questions;
    QString reference;
    bool moved;
  };
  // X: reference a; the left and right choices and the answers decide.
  const Case cases[] = {
      {"left is the reference", 0, 1, {}, {}, "a.cub", true},
      {"another left, replaced", 1, 0, {"Yes"}, {"replace"}, "b.cub", true},
      {"the reference on both sides", 0, 0, {"Yes"}, {"reference"}, "a.cub", true},
      {"another left, kept", 1, 1, {"No"}, {"replace"}, "a.cub", true},
      {"the reference on the right, dropped", 1, 0, {"No", "No"}, {"replace", "reference"},
       "a.cub", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Brings back a as the reference; the change made by the case before was not saved into the
    // network.
    modify("X");
    chooseLeft(c.left);
    chooseRight(c.right);
    const QString rightSerial = serial[c.right];
    const double start = tableSample(rightSerial);
    ModalAnswerer answerer("ptedit-reference");
    for (const QString &a : c.answers) answerer.answer(a);
    const double moved = moveRight(2, 0);
    saveMeasure();
    QStringList questions;
    for (const auto &seen : answerer.seen()) {
      EXPECT_EQ(seen.title, "Ptedit Tool Save Measure");
      // Both questions share a title, so the start of the text tells them apart.
      questions << (seen.text.startsWith("This point already") ? "replace" : "reference");
    }
    EXPECT_EQ(questions, c.questions);
    if (questions.contains("reference")) {
      // `questions` has one entry for each box seen, in the same order, so an index into it also
      // finds the box.
      const auto &second = answerer.seen()[questions.indexOf("reference")];
      EXPECT_EQ(second.text, "You are making a change to the reference measure.  You may need to "
                             "move all of the other measures to match the new  coordinate of the "
                             "reference measure.  Do you really want to  change the reference "
                             "measure? ");
      EXPECT_EQ(second.buttons, QStringList({"&Yes", "&No"}));
    }
    // The combo box shows the reference by its entry's font; weight 75 is QFont::Bold in Qt 5.
    const QFont referenceFont =
        combo(true)->itemData(combo(true)->findText(c.reference), Qt::FontRole).value<QFont>();
    EXPECT_EQ(referenceFont.weight(), 75);
    EXPECT_NEAR(tableSample(rightSerial), c.moved ? moved : start, 1e-9);
  }
}


TEST_F(PteditStatesTest, IgnoredAndLockedPointsAskOrRefuseBeforeASave) {
  modify("IGN");
  ModalAnswerer answerer("ptedit-ignored-save");
  answerer.answer("Yes");
  saveMeasure();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text,
            "You are saving changes to a measure on an ignored point.  Do you want to set Ignore "
            "= False on the point and both measures?");
  // Yes cleared the ignore flag on the edit point, and the check box follows it.
  EXPECT_FALSE(checkBox("Ignore Point")->isChecked());

  modify("L");
  answerer.answer("OK");
  const double before = tableSample(serial[1]);
  // The measure is moved first so that the unchanged table sample below shows the whole save was
  // refused.
  moveRight(2, 0);
  saveMeasure();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Point Locked");
  EXPECT_TRUE(answerer.seen()[1].text.startsWith("This control point is edit locked.  The Apriori "
                                                 "latitude, longitude and radius cannot be "
                                                 "updated."));
  EXPECT_EQ(tableSample(serial[1]), before);

  // One measure on both sides: the left copy takes the saved right one.
  modify("ONE");
  // Moves the line this time. ONE has the same measure on both sides, so the shifts on the left
  // would be out of date if the left copy were not renewed.
  moveRight(0, 4);
  saveMeasure();
  EXPECT_EQ(labelText("Sample Shift: ", 0), labelText("Sample Shift: ", 1));
  EXPECT_EQ(labelText("Line Shift: ", 0), labelText("Line Shift: ", 1));
}


TEST_F(PteditStatesTest, AGroundSaveRefusedForAnIgnoredReferenceKeepsTheExplicitReference) {
  // The ground source must be open before CI is loaded, so that base.cub is its right measure and
  // Save Measure is a ground save.
  openGround(mapOfMars("base.cub", 31, 37, 234, 241, false));
  modify("CI");
  ASSERT_EQ(combo(false)->currentText(), "base.cub");
  ModalAnswerer answerer("ptedit-ground-refused");
  answerer.answer("OK");
  saveMeasure();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Point Locked");
  EXPECT_EQ(answerer.seen()[0].text,
            "This is a Constrained or Fixed point and the reference measure is Ignored.  Unset "
            "the Ignore flag on the reference measure before saving.");
  // Saves the point in spite of the refused ground save. CI was built with an implicit reference,
  // yet the network's point must now hold an explicit one, on a.
  invoke("savePoint");
  ControlPoint *saved = tool->controlNet()->GetPoint("CI");
  EXPECT_TRUE(saved->IsReferenceExplicit());
  EXPECT_EQ(saved->GetReferenceSN(), serial[0]);
}


TEST_F(PteditStatesTest, SavingAPointReplacesTheNetworksPointInPlaceWithoutTheGroundMeasure) {
  openGround(mapOfMars("base.cub", 31, 37, 234, 241, false));
  // Kept to compare with the point found after the save: the same address means that its contents
  // were replaced and pointers to it stay valid.
  ControlPoint *inNet = tool->controlNet()->GetPoint("X");
  modify("X");
  ASSERT_EQ(entries(combo(false)), QStringList({"a.cub", "b.cub", "base.cub"}));
  checkBox("Edit Lock Point")->click();
  QStringList order;
  QObject::connect(tool, &PteditTool::refreshNavList, [&] { order << "refresh"; });
  QObject::connect(tool, &PteditTool::editPointChanged, [&](QString id) { order << "edit " + id; });
  QObject::connect(tool, &PteditTool::netChanged, [&] { order << "net"; });
  widget<QPushButton>("Save Point")->click();
  // The signals must come in this order, once each, for a single save.
  EXPECT_EQ(order, QStringList({"refresh", "edit X", "net"}));
  EXPECT_EQ(tool->controlNet()->GetPoint("X"), inNet);
  EXPECT_TRUE(inNet->IsEditLocked());
  // The network gets a and b only, while the editor goes on showing three entries, base.cub among
  // them.
  EXPECT_EQ(inNet->GetNumMeasures(), 2);
  EXPECT_EQ(combo(false)->count(), 3);
  EXPECT_FALSE(savePointIsRed());
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 8);
}


TEST_F(PteditStatesTest, NetworkSavesAreAskedOfTheFileToolAndChipsOfTheEditor) {
  // A new network has no file to save to.
  openFiles(cubeList, "");
  QSignalSpy save(tool, &PteditTool::pteditToolSave);
  QSignalSpy saveAs(tool, &PteditTool::pteditToolSaveAs);
  ModalAnswerer answerer("ptedit-save-net");
  // One OK for each box in this test: no file to save to, the cancelled chooser, and the chips of
  // an unregistered point.
  answerer.answer("OK").answer("OK").answer("OK");
  invoke("saveNet");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(save.count(), 0);

  // Joined to the file tool: its chooser names the file, which the title then shows.
  {
    // Scoped so that this recorder and its chosen name are gone before the later one, which has no
    // name to give and so acts as a cancelled chooser.
    GuiServiceRecorder recorder;
    recorder.choose(folder.filePath("named.net"));
    invoke("saveAsNet");
  }
  EXPECT_EQ(saveAs.count(), 1);
  EXPECT_TRUE(QFile::exists(folder.filePath("named.net")));
  EXPECT_EQ(toolWindow()->windowTitle(),
            "Ptedit Tool - Control Network File: " + folder.filePath("named.net"));
  // Removed so that the file's return proves saveNet wrote it again, to the name picked in Save As
  // and without asking for one.
  QFile::remove(folder.filePath("named.net"));
  invoke("saveNet");
  EXPECT_EQ(save.count(), 1);
  EXPECT_TRUE(QFile::exists(folder.filePath("named.net")));
  // A cancelled chooser writes nothing.
  GuiServiceRecorder recorder;
  invoke("saveAsNet");
  // The request goes out before a file is chosen, so a cancelled chooser still counts as a second
  // signal.
  EXPECT_EQ(saveAs.count(), 2);
  EXPECT_EQ(recorder.choosers().size(), 1u);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].text, "Saving Aborted");

  // Goes back to the network that the constructor wrote, since the new one has no F to load.
  openFiles(cubeList, folder.filePath("states.net"));
  modify("F");
  invoke("saveChips");
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_EQ(answerer.seen()[2].text, "Point must be Registered before chips can be saved.");
}
