/*
 * Checks the four point editor dialogs as widgets, mostly without going through the tool that
 * opens them. A fixture opens three images and a one-point network, and its static helpers find a
 * dialog's list, OK button and id field by widget type or text, so the three dialogs without named
 * members can be tested from outside. The tests cover the order and selection of the file rows,
 * the rule that enables OK, the layouts and the result of exec(). The delete dialog is read
 * through its named members instead.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GuiScreenshot.h"
#include "PteditDeletePointDialog.h"
#include "PteditFixedPointDialog.h"
#include "PteditNewMeasureDialog.h"
#include "PteditNewPointDialog.h"
#include "PteditTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The dialogs over the list of a, b and c and a network holding the point P1 (on a and b).
  class PteditDialogsTest : public PteditWindow {
    protected:
      // The measures use image indexes 0 and 1, so c is the one image that P1 does not have; the
      // new-measure tests depend on that.
      PteditDialogsTest() {
        makeCubes();
        ControlNet net;
        net.SetTarget("Mars");
        net.AddPoint(newPoint("P1", ControlPoint::Free,
                              {groundMeasure(0, 34.0, 237.8), groundMeasure(1, 34.0, 237.8)}));
        openFiles(cubeList, writeNet(net, "dialogs.net"));
      }

      // Reads the first QListWidget found in the dialog. Rows are walked from top to bottom, so
      // selected texts come back in row order, not in the order they were selected.
      static QStringList rows(QDialog *dialog, bool selectedOnly = false) {
        QListWidget *list = dialog->findChild<QListWidget *>();
        QStringList texts;
        for (int i = 0; i < list->count(); i++) {
          if (!selectedOnly || list->item(i)->isSelected()) texts << list->item(i)->text();
        }
        return texts;
      }

      // Matches the exact text "OK" and gives null when no button has it. The tests use the result
      // directly, so a renamed button would crash them rather than fail an expectation.
      static QPushButton *ok(QDialog *dialog) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
          if (b->text() == "OK") return b;
        }
        return nullptr;
      }

      static QLineEdit *idField(QDialog *dialog) {
        return dialog->findChild<QLineEdit *>();
      }

      //! What the layout holds, top to bottom: widget texts, "list", "field", or a row in brackets.
      static QStringList layoutItems(QLayout *layout) {
        QStringList items;
        for (int i = 0; i < layout->count(); i++) {
          QLayoutItem *item = layout->itemAt(i);
          // An item is either a nested layout or a widget. A spacer or stretch is neither and adds
          // nothing, so the expected lists show no trace of one.
          if (QLayout *row = item->layout()) {
            items << "[" + layoutItems(row).join(", ") + "]";
          }
          else if (QWidget *w = item->widget()) {
            if (qobject_cast<QListWidget *>(w)) items << "list";
            else if (qobject_cast<QLineEdit *>(w)) items << "field";
            else if (QGroupBox *box = qobject_cast<QGroupBox *>(w)) {
              items << box->title() + " {" + layoutItems(box->layout()).join(", ") + "}";
            }
            else items << w->property("text").toString();
          }
        }
        return items;
      }
  };
}


TEST_F(PteditDialogsTest, GivenFilesComeFirstSelectedInListOrderAndTheRestFollow) {
  const QString a = files[0], b = files[1], c = files[2];
  QString upperA = a;
  upperA.replace("a.cub", "A.cub");
  struct Case {
    const char *name;
    QStringList given;
    QStringList order;
    QStringList selected;
  };
  // In "two", c and a are given: they move to the top in the list's own order, a then c, and b
  // follows unselected. In the last case the unknown z.cub adds no row and A.cub does not match
  // a.cub, so b alone is selected and leads.
  const Case cases[] = {
      {"none", {}, {a, b, c}, {}},
      {"all, reversed", {c, b, a}, {a, b, c}, {a, b, c}},
      {"two", {c, a}, {a, c, b}, {a, c}},
      {"unknown and other case", {folder.filePath("z.cub"), upperA, b}, {b, a, c}, {b}},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    PteditNewPointDialog newPoint(tool, "N1");
    newPoint.setFiles(t.given);
    EXPECT_EQ(rows(&newPoint), t.order);
    EXPECT_EQ(rows(&newPoint, true), t.selected);
    PteditFixedPointDialog fixedPoint(tool, "N1");
    fixedPoint.setFiles(t.given);
    EXPECT_EQ(rows(&fixedPoint), t.order);
    EXPECT_EQ(rows(&fixedPoint, true), t.selected);
  }

  // The new-measure dialog leaves out the images the point is measured in.
  PteditNewMeasureDialog newMeasure(tool);
  // The given a is already measured by P1, so it gets no row at all, and c is left as the one row,
  // selected.
  newMeasure.setFiles(*tool->controlNet()->GetPoint("P1"), {c, a});
  EXPECT_EQ(rows(&newMeasure), QStringList({c}));
  EXPECT_EQ(rows(&newMeasure, true), QStringList({c}));
  EXPECT_EQ(newMeasure.selectedFiles(), QStringList({c}));
}


TEST_F(PteditDialogsTest, EachDialogEnablesOkByItsOwnRule) {
  // New point: a non-empty id the network lacks, checked at once and at every change.
  PteditNewPointDialog taken(tool, "P1");
  EXPECT_FALSE(ok(&taken)->isEnabled());
  // The suggested id starts out selected, so typing replaces it.
  EXPECT_EQ(idField(&taken)->selectedText(), "P1");
  // Ids differ by case: "p1" is free although the network holds "P1".
  idField(&taken)->setText("p1");
  EXPECT_TRUE(ok(&taken)->isEnabled());
  idField(&taken)->setText("");
  EXPECT_FALSE(ok(&taken)->isEnabled());
  // The id is returned with its blanks, untrimmed.
  idField(&taken)->setText("  N2 ");
  EXPECT_EQ(taken.pointId(), "  N2 ");
  PteditNewPointDialog free(tool, "N1");
  EXPECT_TRUE(ok(&free)->isEnabled());
  PteditNewPointDialog empty(tool, "");
  EXPECT_FALSE(ok(&empty)->isEnabled());

  // Fixed point: off until the id is edited; an existing id is the tool's to refuse.
  PteditFixedPointDialog fixed(tool, "N1");
  EXPECT_FALSE(ok(&fixed)->isEnabled());
  EXPECT_TRUE(fixed.isConstrained());
  EXPECT_FALSE(fixed.isFixed());
  // QLineEdit signals a change only when the text differs. Going through "N" makes the return to
  // "N1" a real edit, which shows that the id first suggested is accepted once the field has been
  // edited.
  idField(&fixed)->setText("N");
  idField(&fixed)->setText("N1");
  EXPECT_TRUE(ok(&fixed)->isEnabled());
  idField(&fixed)->setText("P1");
  EXPECT_TRUE(ok(&fixed)->isEnabled());
  idField(&fixed)->setText("");
  EXPECT_FALSE(ok(&fixed)->isEnabled());
  // Takes the first radio button found, which has to be Fixed; checking it must also uncheck
  // Constrained.
  fixed.findChild<QRadioButton *>()->click();
  EXPECT_TRUE(fixed.isFixed());
  EXPECT_FALSE(fixed.isConstrained());

  // New measure: always; a point on every image offers nothing.
  ControlPoint everywhere("E");
  for (int i = 0; i < 3; i++) everywhere.Add(groundMeasure(i, 34.0, 237.8));
  PteditNewMeasureDialog measures(tool);
  measures.setFiles(everywhere, files);
  EXPECT_TRUE(rows(&measures).isEmpty());
  EXPECT_TRUE(ok(&measures)->isEnabled());
  EXPECT_TRUE(measures.selectedFiles().isEmpty());
}


TEST_F(PteditDialogsTest, SelectedFilesFollowTheUsersSelection) {
  PteditNewPointDialog dialog(tool, "N1");
  dialog.setFiles({});
  EXPECT_TRUE(dialog.selectedFiles().isEmpty());
  QListWidget *list = dialog.findChild<QListWidget *>();
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  // setSelected() adds to or removes from the selection without clearing the other rows, so c and
  // a are both selected before c is dropped.
  list->item(2)->setSelected(true);
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(false);
  EXPECT_EQ(dialog.selectedFiles(), QStringList({files[0]}));
}


TEST_F(PteditDialogsTest, TheCodedDialogsHaveTheirTitlesAndLayouts) {
  PteditNewPointDialog newPoint(tool, "N1");
  newPoint.setFiles({files[1]});
  EXPECT_EQ(newPoint.windowTitle(), "Create New ControlPoint");
  EXPECT_EQ(layoutItems(newPoint.layout()),
            QStringList({"[Point ID:, field]", "Select Files:", "list", "[OK, Cancel]"}));
  EXPECT_EQ(newPoint.findChild<QLabel *>()->buddy(), idField(&newPoint));
  newPoint.show();
  GuiScreenshot::save(&newPoint, "new-point");

  PteditFixedPointDialog fixedPoint(tool, "N1");
  fixedPoint.setFiles({files[0], files[2]});
  EXPECT_EQ(fixedPoint.windowTitle(), "Create Fixed or Constrained ControlPoint");
  EXPECT_EQ(layoutItems(fixedPoint.layout()),
            QStringList({"[Point ID:, field]", "Point Type {Fixed, Constrained}", "Select Files:",
                         "list", "[OK, Cancel]"}));
  fixedPoint.show();
  GuiScreenshot::save(&fixedPoint, "fixed-point");

  PteditNewMeasureDialog newMeasure(tool);
  newMeasure.setFiles(*tool->controlNet()->GetPoint("P1"), {files[2]});
  EXPECT_EQ(newMeasure.windowTitle(), "Add Measures to ControlPoint");
  EXPECT_EQ(layoutItems(newMeasure.layout()),
            QStringList({"Select Files:", "list", "[OK, Cancel]"}));
  newMeasure.show();
  GuiScreenshot::save(&newMeasure, "new-measure");

  // OK accepts, Cancel rejects.
  QTimer::singleShot(0, [&] { ok(&newPoint)->click(); });
  EXPECT_EQ(newPoint.exec(), QDialog::Accepted);
}


TEST_F(PteditDialogsTest, TheDeleteFormHasItsObjectsTextsAndTabOrder) {
  PteditDeletePointDialog dialog;
  EXPECT_EQ(dialog.objectName(), "PteditDeletePointDialog");
  EXPECT_EQ(dialog.windowTitle(), "Delete ControlPoint");
  EXPECT_EQ(dialog.size(), QSize(278, 374));
  EXPECT_TRUE(dialog.isModal());
  // With no layout on the dialog itself, widget2 keeps its fixed geometry: 10 + 258 leaves 10 of
  // the width 278, and 10 + 348 leaves 16 of the height 374.
  EXPECT_EQ(dialog.layout(), nullptr);
  EXPECT_EQ(dialog.widget2->geometry(), QRect(10, 10, 258, 348));
  EXPECT_EQ(dialog.vboxLayout->spacing(), 6);
  EXPECT_EQ(dialog.vboxLayout->contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(dialog.pointIdLabel->text(), "ControlPoint ID:");
  EXPECT_TRUE(dialog.pointIdValue->isReadOnly());
  EXPECT_EQ(dialog.deleteAllCheckBox->text(), "Delete ControlPoint");
  EXPECT_FALSE(dialog.deleteAllCheckBox->isChecked());
  EXPECT_EQ(dialog.orLabel->text(), "Or");
  // The mask drops the vertical bits, which would otherwise make the comparison fail.
  EXPECT_EQ(dialog.orLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(dialog.imageLabel->text(), "Select images to remove from ControlPoint");
  EXPECT_EQ(dialog.fileList->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(dialog.okButton->text(), "OK");
  EXPECT_EQ(dialog.cancelButton->text(), "Cancel");

  // The tab order among the widgets that take the focus by tab.
  QStringList order;
  QWidget *w = dialog.pointIdValue;
  // The focus chain is a ring, so the walk ends on returning to its start, and the test comes last
  // because a leading one would stop at once. Unnamed widgets and Qt's internal "qt_" children are
  // passed over.
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
        !w->objectName().startsWith("qt_")) {
      order << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != dialog.pointIdValue);
  EXPECT_EQ(order, QStringList({"pointIdValue", "fileList", "deleteAllCheckBox", "okButton",
                                "cancelButton"}));

  dialog.pointIdValue->setText("P1");
  dialog.fileList->addItems({files[0], files[1]});
  // Checking the box leaves the list usable: both rows can still be selected.
  dialog.deleteAllCheckBox->setChecked(true);
  dialog.fileList->item(0)->setSelected(true);
  dialog.fileList->item(1)->setSelected(true);
  EXPECT_EQ(dialog.fileList->selectedItems().size(), 2);
  dialog.show();
  GuiScreenshot::save(&dialog, "delete-point");

  QTimer::singleShot(0, [&] { dialog.cancelButton->click(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // The same dialog runs a second time after being rejected, so the earlier result must not carry
  // over.
  QTimer::singleShot(0, [&] { dialog.okButton->click(); });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}
