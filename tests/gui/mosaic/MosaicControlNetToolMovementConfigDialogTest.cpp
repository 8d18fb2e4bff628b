/*
 * Checks the dialog that sets how a control net tool draws its movement arrows: what it reads from
 * the tool when it opens, which controls are enabled, and what Apply and Ok hand back. The fixture
 * owns a bare tool and opens the dialog on request, so a test can change the tool's settings
 * first. The enabled states are packed into a short string that tests compare after each step. The
 * last test goes through a whole scene widget and its button instead.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FailureText.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "MosaicControlNetTool.h"
#include "MosaicControlNetToolMovementConfigDialog.h"
#include "MosaicSceneWidget.h"
#include "SceneFixtures.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class MovementDialogTest : public ::testing::Test {
    protected:
      // Called by each test rather than from SetUp, because the dialog shows the settings the tool
      // has when it opens. It returns void, as ASSERT_TRUE requires.
      void open() {
        m_dialog = std::make_unique<MosaicControlNetToolMovementConfigDialog>(&m_tool, nullptr);
        m_dialog->show();
        m_show = m_dialog->findChild<QCheckBox *>();
        m_criterion = m_dialog->findChild<QComboBox *>();
        const QList<QLineEdit *> fields = m_dialog->findChildren<QLineEdit *>();
        // Relies on the count field being found before the residual field. value() gives null for
        // a missing entry, which the ASSERT below then reports.
        m_count = fields.value(0);
        m_residual = fields.value(1);
        for (QLabel *label : m_dialog->findChildren<QLabel *>()) {
          // Labels are matched by buddy, not text, so a changed wording does not break the
          // fixture.
          if (label->buddy() == m_count) m_countLabel = label;
          if (label->buddy() == m_residual) m_residualLabel = label;
        }
        for (QPushButton *button : m_dialog->findChildren<QPushButton *>()) {
          if (button->text() == "&Ok") m_ok = button;
          if (button->text() == "&Apply") m_apply = button;
        }
        ASSERT_TRUE(m_show && m_criterion && m_count && m_residual && m_countLabel && m_residualLabel && m_ok &&
                    m_apply);
      }

      //! Which of criterion box, count row, residual row and Ok/Apply are enabled, as "1" and "0".
      QString states() const {
        // For example "1101" means the criterion box and count row are enabled, the residual row
        // is not, and Ok and Apply are. The checks below require each label to agree with its
        // field, and Ok with Apply, so one digit can stand for both.
        auto bit = [](bool on) { return on ? "1" : "0"; };
        EXPECT_EQ(m_count->isEnabled(), m_countLabel->isEnabled());
        EXPECT_EQ(m_residual->isEnabled(), m_residualLabel->isEnabled());
        EXPECT_EQ(m_ok->isEnabled(), m_apply->isEnabled());
        // Starting from a QString makes each + join text; adding two plain character pointers
        // would not compile.
        return QString(bit(m_criterion->isEnabled())) + bit(m_count->isEnabled()) + bit(m_residual->isEnabled()) +
               bit(m_ok->isEnabled());
      }

      // findText gives -1 for an unknown entry, which would clear the selection, so the text must
      // match exactly.
      void choose(const QString &criterion) { m_criterion->setCurrentIndex(m_criterion->findText(criterion)); }

      // Declared before the dialog and so destroyed after it, since the dialog is given a pointer
      // to it.
      MosaicControlNetTool m_tool{nullptr};
      std::unique_ptr<MosaicControlNetToolMovementConfigDialog> m_dialog;
      // These point into the dialog and are valid only while it lives.
      QCheckBox *m_show = nullptr;
      QComboBox *m_criterion = nullptr;
      QLineEdit *m_count = nullptr;
      QLineEdit *m_residual = nullptr;
      QLabel *m_countLabel = nullptr;
      QLabel *m_residualLabel = nullptr;
      QPushButton *m_ok = nullptr;
      QPushButton *m_apply = nullptr;
  };
}

TEST_F(MovementDialogTest, ANewDialogShowsTheToolsInitialSettings) {
  open();
  EXPECT_EQ("Movement Options", m_dialog->windowTitle());
  EXPECT_FALSE(m_show->isChecked());
  EXPECT_EQ("Measure Count", m_criterion->currentText());
  QStringList entries;
  QList<int> data;
  for (int i = 0; i < m_criterion->count(); i++) {
    entries << m_criterion->itemText(i);
    data << m_criterion->itemData(i).toInt();
  }
  // Hidden arrows have no entry of their own; the unchecked box stands for them while the
  // criterion rests on "Measure Count".
  EXPECT_EQ((QStringList{"No Color", "Measure Count", "Residual Magnitude"}), entries);
  EXPECT_EQ((QList<int>{1, 2, 3}), data);
  EXPECT_EQ("10", m_count->text());
  EXPECT_EQ("5.0", m_residual->text());
  EXPECT_EQ("0001", states());
  GuiScreenshot::save(m_dialog.get(), "initial");

  // Labels, buddies and What's This texts by row.
  struct Row {
    const char *label;
    QWidget *control;
    const char *whatsThis;
  };
  const Row rows[] = {
      {"&Show Movement", m_show, "Check or uncheck to draw or clear the movement arrows"},
      {"&Color Criteria", m_criterion, "Select criteria for arrow color"},
      {"Min &measure count to color", m_count,
       "Measure count of brightest color. Points with this measure count or greater will be colored the "
       "brightest."},
      {"Min &residual magnitude to color", m_residual,
       "Residual magnitude of brightest color. Points with this maximum residual magnitude or greater will be "
       "colored the brightest."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    QLabel *label = nullptr;
    for (QLabel *each : m_dialog->findChildren<QLabel *>()) {
      // The ampersand marking the shortcut key is part of the label's text, so the rows spell it
      // out.
      if (each->text() == row.label) label = each;
    }
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(row.control, label->buddy());
    EXPECT_EQ(row.whatsThis, label->whatsThis());
    EXPECT_EQ(row.whatsThis, row.control->whatsThis());
  }
}

TEST_F(MovementDialogTest, EnablingFollowsShowCriterionAndEmptyFields) {
  open();
  m_show->setChecked(true);
  EXPECT_EQ("1101", states()) << "measure count: the count row only";
  GuiScreenshot::save(m_dialog.get(), "measure-count");
  choose("Residual Magnitude");
  EXPECT_EQ("1011", states());
  GuiScreenshot::save(m_dialog.get(), "residual");
  m_residual->clear();
  EXPECT_EQ("1010", states()) << "an empty residual blocks Ok and Apply";
  choose("Measure Count");
  // Both fields are now empty. Only the one belonging to the chosen criterion matters, so "No
  // Color" enables Ok again without either being filled.
  m_count->clear();
  EXPECT_EQ("1100", states());
  GuiScreenshot::save(m_dialog.get(), "count-missing");
  choose("No Color");
  EXPECT_EQ("1001", states()) << "black arrows need no threshold";
  m_show->setChecked(false);
  EXPECT_EQ("0001", states());
}

TEST_F(MovementDialogTest, ApplyHandsBothThresholdsOverWhateverTheCriterion) {
  open();
  m_show->setChecked(true);
  choose("No Color");
  // Both rows are disabled under "No Color", yet their values must still reach the tool.
  m_count->setText("7");
  m_residual->setText("2.5");
  m_apply->click();
  EXPECT_EQ(MosaicControlNetTool::ArrowsBlack, m_tool.movementArrowColorSource());
  EXPECT_EQ(7, m_tool.maxMovementColorMeasureCount());
  EXPECT_EQ(2.5, m_tool.maxMovementColorResidualMagnitude());
  EXPECT_TRUE(m_dialog->isVisible()) << "Apply leaves the dialog open";

  m_show->setChecked(false);
  m_count->setText("3");
  m_apply->click();
  // The unchecked box wins over the criterion, which still says "No Color".
  EXPECT_EQ(MosaicControlNetTool::ArrowsHidden, m_tool.movementArrowColorSource());
  EXPECT_EQ(3, m_tool.maxMovementColorMeasureCount());
  EXPECT_EQ(2.5, m_tool.maxMovementColorResidualMagnitude());
  EXPECT_EQ("No Color", m_criterion->currentText()) << "a hidden source keeps the box's choice";

  // Unfinished input does not convert: nothing reaches the tool.
  m_show->setChecked(true);
  choose("Residual Magnitude");
  m_residual->setText("1e");
  // Called directly rather than through a click, so the failure comes straight back to failureOf.
  // The source staying hidden below shows that the numbers are converted before the tool is
  // changed.
  EXPECT_NE("no failure", failureOf([&] { m_dialog->applySettings(); }));
  EXPECT_EQ(MosaicControlNetTool::ArrowsHidden, m_tool.movementArrowColorSource());

  m_residual->setText("0.75");
  m_ok->click();
  EXPECT_EQ(MosaicControlNetTool::ArrowsByResidualMagnitude, m_tool.movementArrowColorSource());
  // 0.75 and 2.5 are exact in binary, so plain equality works.
  EXPECT_EQ(0.75, m_tool.maxMovementColorResidualMagnitude());
  EXPECT_FALSE(m_dialog->isVisible()) << "Ok applies, then closes";
}

TEST_F(MovementDialogTest, ReadingSettingsOfBlackArrowsAndUnsetThresholds) {
  // Set before open(), so the dialog has these values to read. A count of 0 and a residual of Null
  // both stand for "not set" and appear as empty fields.
  m_tool.setMovementArrowColorSource(MosaicControlNetTool::ArrowsBlack, 0, Null);
  open();
  EXPECT_TRUE(m_show->isChecked());
  EXPECT_EQ("No Color", m_criterion->currentText());
  EXPECT_EQ("", m_count->text());
  EXPECT_EQ("", m_residual->text());
  choose("Measure Count");
  EXPECT_EQ("1100", states()) << "no count until one is typed";
  m_count->setText("4");
  EXPECT_EQ("1101", states());
  GuiScreenshot::save(m_dialog.get(), "black-arrows");
}

TEST_F(MovementDialogTest, TheToolsButtonOpensANewNonModalDialogEachTime) {
  MosaicSceneWidget scene(nullptr, true, true, nullptr);
  scene.show();
  QPushButton *configure = nullptr;
  for (QPushButton *each : scene.findChildren<QPushButton *>()) {
    if (each->text() == "Configure Movement Display") configure = each;
  }
  ASSERT_NE(nullptr, configure);
  // The tool's page shows while it is active; the chooser it opens at once is cancelled.
  GuiServiceRecorder services;
  // Must be ready before the tool is activated, as activation opens the chooser.
  services.choose("");
  for (MosaicTool *each : scene.tools()) {
    if (qobject_cast<MosaicControlNetTool *>(each)) each->activate(true);
  }
  ASSERT_TRUE(configure->isEnabled());
  // Two clicks must give two dialogs, not bring the first one back.
  configure->click();
  configure->click();
  QList<MosaicControlNetToolMovementConfigDialog *> dialogs =
      scene.findChildren<MosaicControlNetToolMovementConfigDialog *>();
  ASSERT_EQ(2, dialogs.count());
  EXPECT_FALSE(dialogs[0]->isModal());
  EXPECT_TRUE(dialogs[0]->testAttribute(Qt::WA_DeleteOnClose));
  dialogs[0]->close();
  // With WA_DeleteOnClose Qt deletes the dialog later, from the event loop, so events have to run
  // before counting. dialogs[0] must not be used after this.
  settle();
  EXPECT_EQ(1, scene.findChildren<MosaicControlNetToolMovementConfigDialog *>().count());
}
