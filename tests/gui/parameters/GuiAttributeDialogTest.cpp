/*
 * Drives the two attribute dialogs through their radio buttons and line edits and compares the
 * attribute text that comes out. The first three tests build a dialog on the stack and call
 * SetAttributes and GetAttributes on it directly. The last two go through the static
 * GetAttributes, which returns once its dialog is closed, so the answers are queued in a
 * ModalAnswerer before the call. Those static calls share a dialog between uses, so the order of
 * calls inside these tests matters.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "GuiInputAttribute.h"
#include "GuiOutputAttribute.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The label has to match exactly, with its '&': "MSB" does not find "&MSB". The result is null
  // when no button carries the label.
  QRadioButton *choice(QWidget *dialog, const QString &text) {
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
      if (button->text() == text) {
        return button;
      }
    }
    return nullptr;
  }

  // Lists the checked buttons in the order findChildren returns them, without the '&'. One
  // comparison such as "Propagate,Attached,Tiled,LSB" therefore covers the button groups together
  // and fails on an extra check as well as on a missing one.
  QString checkedChoices(QWidget *dialog) {
    QStringList checked;
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
      if (button->isChecked()) {
        checked << QString(button->text()).remove('&');
      }
    }
    return checked.join(",");
  }

  // The order counts for the output dialog: the tests take index 0 as the minimum and index 1 as
  // the maximum.
  QList<QLineEdit *> edits(QWidget *dialog) {
    return dialog->findChildren<QLineEdit *>();
  }
}

TEST(GuiInputAttribute, ShowsAndReadsBandLists) {
  GuiInputAttribute dialog(nullptr);
  QLineEdit *bands = dialog.findChild<QLineEdit *>();
  EXPECT_EQ(checkedChoices(&dialog), "All Bands");
  EXPECT_FALSE(bands->isEnabled());
  EXPECT_EQ(choice(&dialog, "&Band List")->toolTip(), "Select any bands from the input cube");

  dialog.SetAttributes("+1,3-5");
  EXPECT_EQ(checkedChoices(&dialog), "Band List");
  EXPECT_EQ(bands->text(), "+1,3-5");
  EXPECT_EQ(dialog.GetAttributes(), "+1,3-5");

  // Leading blanks and pluses shrink to a single "+", so "  ++2-4 " gives "+2-4" and a bare "3"
  // gains its plus. Text with nothing else in it gives an empty string instead of a lone "+".
  // Inside the list a run of blanks becomes one blank.
  const std::vector<std::pair<QString, QString>> typed = {
      {"  ++2-4 ", "+2-4"}, {"3", "+3"}, {"+++", ""}, {"  ", ""}, {"1,  2", "+1, 2"}};
  for (const auto &c : typed) {
    bands->setText(c.first);
    EXPECT_EQ(dialog.GetAttributes(), c.second) << c.first.toStdString();
  }

  // All bands means no list, whatever the edit still holds.
  bands->setText("+7");
  choice(&dialog, "&All Bands")->setChecked(true);
  EXPECT_EQ(dialog.GetAttributes(), "");

  // The edit still holds "+7" here, so empty text has to clear it as well as switch the choice
  // back.
  dialog.SetAttributes("");
  EXPECT_EQ(checkedChoices(&dialog), "All Bands");
  EXPECT_EQ(bands->text(), "");
  dialog.show();
  GuiScreenshot::save(&dialog, "input");
}

TEST(GuiOutputAttribute, StartsWithTheDefaultsOfAnOutputCube) {
  GuiOutputAttribute dialog(nullptr);
  dialog.SetPropagation(true);
  dialog.SetAttributes("");
  EXPECT_EQ(checkedChoices(&dialog), "Propagate,Attached,Tiled,LSB");
  for (QLineEdit *edit : edits(&dialog)) {
    EXPECT_FALSE(edit->isEnabled());
  }
  // Propagate adds no word of its own; the pixel type is simply absent from the text.
  EXPECT_EQ(dialog.GetAttributes(), "+Lsb+Tile+Attached");

  // A pixel type that takes a range enables both edits, and the range then ends the text as
  // minimum:maximum.
  choice(&dialog, "&Unsigned Byte")->setChecked(true);
  for (QLineEdit *edit : edits(&dialog)) {
    EXPECT_TRUE(edit->isEnabled());
  }
  edits(&dialog)[0]->setText("0");
  edits(&dialog)[1]->setText("255");
  EXPECT_EQ(dialog.GetAttributes(), "+Lsb+Tile+Attached+UnsignedByte+0:255");

  dialog.SetPropagation(false);
  EXPECT_FALSE(choice(&dialog, "&Propagate")->isEnabled());
  dialog.show();
  GuiScreenshot::save(&dialog, "output");
}

TEST(GuiOutputAttribute, ReadsEveryChoiceAndKeepsTheRangeOfEightAndSixteenBitsOnly) {
  GuiOutputAttribute dialog(nullptr);
  QLineEdit *minimum = edits(&dialog)[0];
  QLineEdit *maximum = edits(&dialog)[1];

  // A bound in exponent form loses the "+" of its exponent, which would cut
  // the attribute text in two.
  dialog.SetAttributes("+8bit+0.123456789:2500000+bsq+msb+detached");
  EXPECT_EQ(checkedChoices(&dialog), "Unsigned Byte,Detached,BSQ,MSB");
  // Bounds show six significant digits: 0.123456789 becomes 0.123457, and 2500000 becomes 2.5e+06,
  // then 2.5e06 without its plus.
  EXPECT_EQ(minimum->text(), "0.123457");
  EXPECT_EQ(maximum->text(), "2.5e06");
  // The words come out in the dialog's own order and spelling, not in those of the input:
  // "+bsq+msb" returns as "+Msb+BandSequential".
  EXPECT_EQ(dialog.GetAttributes(), "+Msb+BandSequential+Detached+UnsignedByte+0.123457:2.5e06");
  // Typed bounds lose their pluses too, both the sign and the one in the exponent: "+1e+3" gives
  // 1e3.
  maximum->setText("+1e+3");
  EXPECT_EQ(dialog.GetAttributes(), "+Msb+BandSequential+Detached+UnsignedByte+0.123457:1e3");
  maximum->setText("2.5e06");

  // Without a range in the text, the edits keep what they hold.
  dialog.SetAttributes("+16bit");
  // Words missing from the text fall back to their defaults, so Detached, BSQ and MSB of the
  // previous call do not linger.
  EXPECT_EQ(checkedChoices(&dialog), "Signed Word,Attached,Tiled,LSB");
  EXPECT_EQ(minimum->text(), "0.123457");

  // Real and Propagate leave the range out although the edits still hold it. Signed Word comes
  // last, which brings the range back and leaves that choice set for the check after the loop.
  const std::vector<std::pair<QString, QString>> ranges = {
      {"&Real", "+Lsb+Tile+Attached+Real"},
      {"&Propagate", "+Lsb+Tile+Attached"},
      {"&Signed Word", "+Lsb+Tile+Attached+SignedWord+0.123457:2.5e06"}};
  for (const auto &c : ranges) {
    choice(&dialog, c.first)->setChecked(true);
    EXPECT_EQ(dialog.GetAttributes(), c.second) << c.first.toStdString();
  }
  // One empty bound drops the whole range, not half of it.
  maximum->setText("");
  EXPECT_EQ(dialog.GetAttributes(), "+Lsb+Tile+Attached+SignedWord");

  dialog.SetAttributes("+32bit+external");
  EXPECT_EQ(checkedChoices(&dialog), "Real,Detached,Tiled,LSB");
}

TEST(GuiAttributeDialogs, CancelKeepsTheIncomingTextAndTheDialogItsChoices) {
  QWidget parent;
  ModalAnswerer answerer("dialogs");
  answerer.answer("Cancel", [](QDialog *dialog) {
    choice(dialog, "&MSB")->setChecked(true);
  });
  answerer.answer("Ok", [](QDialog *dialog) {
    // The shared dialog kept the choice of the cancelled use until SetAttributes.
    EXPECT_EQ(checkedChoices(dialog), "Real,Attached,Tiled,LSB");
    choice(dialog, "&BSQ")->setChecked(true);
  });

  QString edited;
  // Cancel returns 0 and still fills the output text, with the incoming attributes; Ok returns 1
  // with the text built from the choices.
  EXPECT_EQ(GuiOutputAttribute::GetAttributes("+Real", edited, "TO", true, &parent), 0);
  EXPECT_EQ(edited, "+Real");
  EXPECT_EQ(GuiOutputAttribute::GetAttributes("+Real", edited, "TO", true, &parent), 1);
  EXPECT_EQ(edited, "+Lsb+BandSequential+Attached+Real");
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "TO");
  EXPECT_TRUE(answerer.unanswered().isEmpty());

  // Band List is chosen first because the edit is disabled under All Bands, and a disabled widget
  // ignores key events. The typed leading blank is gone from the result.
  answerer.answer("Ok", [](QDialog *dialog) {
    choice(dialog, "&Band List")->setChecked(true);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(), " +2");
  });
  EXPECT_EQ(GuiInputAttribute::GetAttributes("", edited, "FROM", &parent), 1);
  EXPECT_EQ(edited, "+2");
  EXPECT_EQ(answerer.seen().back().title, "FROM");
}

// The shared dialogs are children of the widget that first asked; once it
// is gone, the next caller gets a dialog of its own instead of a freed one.
TEST(GuiAttributeDialogs, SharedDialogsAreMadeAgainWhenTheirParentIsGone) {
  ModalAnswerer answerer;
  QString edited;
  QWidget *seenParent = nullptr;
  auto recordParent = [&seenParent](QDialog *dialog) { seenParent = dialog->parentWidget(); };

  auto first = std::make_unique<QWidget>();
  answerer.answer("Cancel", recordParent).answer("Cancel", recordParent);
  GuiOutputAttribute::GetAttributes("", edited, "TO", true, first.get());
  GuiInputAttribute::GetAttributes("", edited, "FROM", first.get());
  EXPECT_EQ(seenParent, first.get());
  // Deleting a widget deletes its children, so both dialogs made above go with it.
  first.reset();

  QWidget second;
  answerer.answer("Ok", recordParent);
  EXPECT_EQ(GuiOutputAttribute::GetAttributes("+8bit", edited, "TO", false, &second), 1);
  EXPECT_EQ(seenParent, &second);
  // The new dialog's edits are empty, so UnsignedByte comes back without a range.
  EXPECT_EQ(edited, "+Lsb+Tile+Attached+UnsignedByte");
  answerer.answer("Ok", recordParent);
  EXPECT_EQ(GuiInputAttribute::GetAttributes("+3", edited, "FROM", &second), 1);
  EXPECT_EQ(seenParent, &second);
  EXPECT_EQ(edited, "+3");
}
