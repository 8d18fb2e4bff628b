/*
 * Checks that a settings dialog and its tool exchange values in the right direction and at the
 * right moment. The fixture gives a windowless tool known values, builds the dialog over it and
 * picks out the dialog's widgets, so a case can change a widget, press a button and then look at
 * the tool, its settings file or the painted button. Edits stay in the widgets until Apply or Ok
 * hands them over. Colours go through a modal chooser, so its answer is queued before the click
 * that opens it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "FeatureNomenclatureTool.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "QtPrinting.h"
#include "NomenclatureToolConfigDialog.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The dialog over a tool without a window: the tool's setters write its
   * settings file only when a value changes, which is how the cases see
   * what the dialog handed over.
   */
  class ConfigDialogTest : public ::testing::Test {
    protected:
      ConfigDialogTest() {
        // The old file goes before the tool is built, so that values left by an earlier case
        // cannot reach it.
        QFile::remove(FeatureNomenclatureTool::settingsFileName());
        tool.reset(new FeatureNomenclatureTool(nullptr));
        tool->setFontSize(12);
        tool->setFontColor(Qt::red);
        tool->setVectorType(FeatureNomenclatureTool::Box);
        tool->setShowApprovedOnly(false);
        tool->setDefaultEnabled(true);
        // Built after the setters because the dialog takes the tool's values on construction: the
        // first case finds 12, Box and red without calling readSettings().
        dialog.reset(new NomenclatureToolConfigDialog(tool.get(), nullptr));
        // Widgets of one type are told apart by the order in which findChildren() returns them;
        // value() gives a null pointer where one is absent. The first case ties these pointers to
        // their grid cells.
        QList<QComboBox *> combos = dialog->findChildren<QComboBox *>();
        sizes = combos.value(0);
        extents = combos.value(1);
        colour = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
          // The colour button is the one without text, since it shows its colour instead.
          if (button->text().isEmpty()) colour = button;
        }
        QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        approved = boxes.value(0);
        enabled = boxes.value(1);
        dialog->show();
        // The answerer sees the dialog itself first, and leaves it open.
        QCoreApplication::processEvents();
      }

      QString settingsFile() const {
        return FeatureNomenclatureTool::settingsFileName();
      }

      void press(const QString &text) {
        ModalAnswerer::button(dialog.get(), text)->click();
      }

      ModalAnswerer answerer{"nomenclature-settings"};
      // Declared before the dialog, so that it is destroyed after the dialog that was given its
      // pointer.
      std::unique_ptr<FeatureNomenclatureTool> tool;
      std::unique_ptr<NomenclatureToolConfigDialog> dialog;
      QComboBox *sizes;
      QComboBox *extents;
      QPushButton *colour;
      QCheckBox *approved;
      QCheckBox *enabled;
  };
}


TEST_F(ConfigDialogTest, RowsAndButtonsShowTheToolsValues) {
  auto *grid = dialog->findChild<QGridLayout *>();
  ASSERT_NE(grid, nullptr);
  QStringList labels;
  for (int row = 0; row < grid->rowCount(); row++) {
    labels << qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget())->text();
  }
  EXPECT_EQ(labels, QStringList({"Font Size", "Font Color", "Show feature extents",
                                 "Show IAU approved only",
                                 "Enabled when " + QApplication::applicationName() + " starts"}));
  EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), sizes);
  EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), colour);
  EXPECT_EQ(grid->itemAtPosition(2, 1)->widget(), extents);
  EXPECT_EQ(grid->itemAtPosition(3, 1)->widget(), approved);
  EXPECT_EQ(grid->itemAtPosition(4, 1)->widget(), enabled);

  QStringList sizeItems;
  for (int i = 0; i < sizes->count(); i++) {
    sizeItems << sizes->itemText(i);
    // The item data is the size itself: index 0 carries 8 and index 12 carries 20.
    EXPECT_EQ(sizes->itemData(i).toInt(), 8 + i);
  }
  EXPECT_EQ(sizeItems, QStringList({"8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
                                    "18", "19", "20"}));
  QStringList extentItems;
  for (int i = 0; i < extents->count(); i++) {
    extentItems << extents->itemText(i) + "=" + extents->itemData(i).toString();
  }
  EXPECT_EQ(extentItems, QStringList({"None=0", "4 Arrows=1", "8 Arrows=2", "Box=3"}));

  EXPECT_EQ(sizes->currentText(), "12");
  EXPECT_EQ(extents->currentText(), "Box");
  EXPECT_FALSE(approved->isChecked());
  EXPECT_TRUE(enabled->isChecked());
  EXPECT_EQ(approved->text(), "");
  EXPECT_EQ(colour->text(), "");
  // A palette keeps a separate colour for each group, so a button set for the active group alone
  // would change its look when the window loses focus.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(colour->palette().color(group, QPalette::Button), QColor(Qt::red));
  }

  QStringList buttons;
  for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
    if (!button->text().isEmpty()) buttons << button->text();
  }
  EXPECT_EQ(buttons, QStringList({"&Ok", "&Apply", "&Cancel"}));
  GuiScreenshot::save(dialog.get(), "nomenclature-settings-dialog");
}


TEST_F(ConfigDialogTest, ApplyHandsTheValuesOverAndUnchangedOnesStoreNothing) {
  // The fixture's setters have already written the file, so the removal must succeed. If Apply
  // stored an unchanged value, the file would come back.
  ASSERT_TRUE(QFile::remove(settingsFile()));
  press("&Apply");
  EXPECT_FALSE(QFile::exists(settingsFile()));

  sizes->setCurrentText("16");
  extents->setCurrentIndex(extents->findText("4 Arrows"));
  approved->setChecked(true);
  enabled->setChecked(false);
  answerer.answer("OK", [](QDialog *chooser) {
    qobject_cast<QColorDialog *>(chooser)->setCurrentColor(QColor(0, 128, 255));
  });
  colour->click();
  EXPECT_EQ(colour->palette().color(QPalette::Button), QColor(0, 128, 255));
  // The chosen colour waits in the button's palette; the tool stays red until Apply.
  EXPECT_EQ(tool->fontColor(), QColor(Qt::red));
  press("&Apply");
  EXPECT_EQ(tool->fontSize(), 16);
  EXPECT_EQ(tool->fontColor(), QColor(0, 128, 255));
  EXPECT_EQ(tool->vectorType(), FeatureNomenclatureTool::Arrows4);
  EXPECT_TRUE(tool->showApprovedOnly());
  EXPECT_FALSE(tool->defaultEnabled());
  QSettings settings(settingsFile(), QSettings::NativeFormat);
  EXPECT_EQ(settings.value("fontSize").toInt(), 16);
  // 1 is the number behind "4 Arrows" in the combo's item data.
  EXPECT_EQ(settings.value("vectorsShown").toInt(), 1);

  // Cancel after Apply keeps what was applied; a colour chosen since is dropped.
  answerer.answer("OK", [](QDialog *chooser) {
    qobject_cast<QColorDialog *>(chooser)->setCurrentColor(QColor(Qt::green));
  });
  colour->click();
  press("&Cancel");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(tool->fontColor(), QColor(0, 128, 255));
  EXPECT_EQ(tool->fontSize(), 16);
}


TEST_F(ConfigDialogTest, OkAppliesAndClosesAndACancelledChooserChangesNothing) {
  answerer.answer("Cancel");
  colour->click();
  EXPECT_EQ(colour->palette().color(QPalette::Button), QColor(Qt::red));
  extents->setCurrentIndex(extents->findText("8 Arrows"));
  press("&Ok");
  EXPECT_EQ(tool->vectorType(), FeatureNomenclatureTool::Arrows8);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}


TEST_F(ConfigDialogTest, AFontSizeOutsideTheListIsKeptOnApply) {
  // 30 lies outside the list's 8 to 20, and the dialog still shows 12, so readSettings() has to
  // fetch the value again. At index -1 the combo has no current data to hand over, and Apply must
  // leave the tool's 30 alone.
  tool->setFontSize(30);
  dialog->readSettings();
  EXPECT_EQ(sizes->currentIndex(), -1);
  press("&Apply");
  EXPECT_EQ(tool->fontSize(), 30);
}


// The button shows the colour itself, as read from the tool and as chosen:
// the style drew its Button role as a pale tint of its own gradient.
TEST_F(ConfigDialogTest, TheColourButtonShowsTheColourItself) {
  // Reads the painted pixel, not the palette: the palette can hold the right colour while the
  // style paints another.
  auto shownAtMiddle = [this] {
    return colour->grab().toImage().pixelColor(colour->rect().center());
  };
  EXPECT_EQ(shownAtMiddle(), QColor(Qt::red));
  for (const QColor &chosen : {QColor(0, 128, 255), QColor(Qt::black), QColor(250, 250, 240)}) {
    SCOPED_TRACE(chosen.name().toStdString());
    answerer.answer("OK", [chosen](QDialog *chooser) {
      qobject_cast<QColorDialog *>(chooser)->setCurrentColor(chosen);
    });
    colour->click();
    EXPECT_EQ(shownAtMiddle(), chosen);
  }
  GuiScreenshot::save(dialog.get(), "nomenclature-colour-chosen");
}
