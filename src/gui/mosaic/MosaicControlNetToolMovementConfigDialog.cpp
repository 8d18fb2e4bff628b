/*
 * Builds the form for the movement arrow settings and copies values between its widgets and the
 * tool. Reading fills the widgets from the tool. Applying converts the texts, passes source and
 * thresholds to the tool in one call, then reads them back. Each edit of the check box, the list
 * or a threshold recomputes which widgets are enabled and whether the settings can be applied, so
 * that rule lives in one slot.
 */
#include "MosaicControlNetToolMovementConfigDialog.h"

#include <cfloat>
#include <climits>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "IString.h"
#include "MosaicControlNetTool.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // An icon theme without this name yields an empty icon, leaving a button with text only.
    QPushButton *button(const QString &text, const QString &iconName) {
      return new QPushButton(QIcon::fromTheme(iconName, QIcon()), text);
    }

    //! A row of label and control sharing one What's This text, the control aligned right.
    void addRow(QGridLayout *layout, int row, QLabel *label, QWidget *control,
                const QString &whatsThis) {
      // The ampersand shortcut in a label's text moves the focus to its buddy, so without this
      // line it would do nothing.
      label->setBuddy(control);
      label->setWhatsThis(whatsThis);
      control->setWhatsThis(whatsThis);
      layout->addWidget(label, row, 0);
      layout->addWidget(control, row, 1, Qt::AlignRight);
    }
  }

  // Each widget is filled before its signal is connected, so no slot runs until readSettings() at
  // the end.
  MosaicControlNetToolMovementConfigDialog::MosaicControlNetToolMovementConfigDialog(
      MosaicControlNetTool *tool, QWidget *parent)
      : QDialog(parent), m_tool(tool) {
    setWindowTitle("Movement Options");
    QGridLayout *layout = new QGridLayout;

    m_showMovementCheckBox = new QCheckBox;
    addRow(layout, 0, new QLabel("&Show Movement"), m_showMovementCheckBox,
           tr("Check or uncheck to draw or clear the movement arrows"));
    connect(m_showMovementCheckBox.data(), SIGNAL(toggled(bool)), this,
            SLOT(refreshWidgetStates()));

    m_colorSourceComboBox = new QComboBox;
    // Each item carries its enum value as data, so lookups don't depend on the item order.
    // ArrowsHidden has no item because the unchecked box stands for it.
    m_colorSourceComboBox->addItem(tr("No Color"), MosaicControlNetTool::ArrowsBlack);
    m_colorSourceComboBox->addItem(tr("Measure Count"), MosaicControlNetTool::ArrowsByMeasureCount);
    m_colorSourceComboBox->addItem(tr("Residual Magnitude"),
                                   MosaicControlNetTool::ArrowsByResidualMagnitude);
    // This preselection remains when the tool reports hidden arrows, since readSettings() then
    // leaves the list alone.
    m_colorSourceComboBox->setCurrentIndex(
        m_colorSourceComboBox->findData(MosaicControlNetTool::ArrowsByMeasureCount));
    addRow(layout, 1, new QLabel("&Color Criteria"), m_colorSourceComboBox,
           tr("Select criteria for arrow color"));
    connect(m_colorSourceComboBox.data(), SIGNAL(currentIndexChanged(int)), this,
            SLOT(refreshWidgetStates()));

    m_brightestMeasureCountLabel = new QLabel("Min &measure count to color");
    m_brightestMeasureCountLineEdit = new QLineEdit;
    // The line edit is the validator's parent and deletes it.
    m_brightestMeasureCountLineEdit->setValidator(
        new QIntValidator(1, INT_MAX, m_brightestMeasureCountLineEdit));
    addRow(layout, 2, m_brightestMeasureCountLabel, m_brightestMeasureCountLineEdit,
           tr("Measure count of brightest color. Points with this measure count or greater will "
              "be colored the brightest."));
    connect(m_brightestMeasureCountLineEdit.data(), SIGNAL(textChanged(const QString &)), this,
            SLOT(refreshWidgetStates()));

    m_brightestResidualLabel = new QLabel("Min &residual magnitude to color");
    m_brightestResidualLineEdit = new QLineEdit;
    m_brightestResidualLineEdit->setValidator(
        new QDoubleValidator(0.0, DBL_MAX, 8, m_brightestResidualLineEdit));
    addRow(layout, 3, m_brightestResidualLabel, m_brightestResidualLineEdit,
           tr("Residual magnitude of brightest color. Points with this maximum residual "
              "magnitude or greater will be colored the brightest."));
    connect(m_brightestResidualLineEdit.data(), SIGNAL(textChanged(const QString &)), this,
            SLOT(refreshWidgetStates()));

    layout->setRowMinimumHeight(4, 10);

    m_okayButton = button("&Ok", "dialog-ok");
    // Slots run in the order they were connected, so the settings reach the tool before the dialog
    // closes.
    connect(m_okayButton.data(), SIGNAL(clicked()), this, SLOT(applySettings()));
    connect(m_okayButton.data(), SIGNAL(clicked()), this, SLOT(accept()));
    m_applyButton = button("&Apply", "dialog-ok-apply");
    connect(m_applyButton.data(), SIGNAL(clicked()), this, SLOT(applySettings()));
    QPushButton *cancel = button("&Cancel", "dialog-cancel");
    // Cancel only closes the dialog; what Apply has already handed over stays in the tool.
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okayButton);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0, 1, 2, Qt::AlignRight);
    setLayout(layout);

    // Must come last: it ends in refreshWidgetStates(), which uses the labels and line edits
    // without testing them.
    readSettings();
  }

  MosaicControlNetToolMovementConfigDialog::~MosaicControlNetToolMovementConfigDialog() = default;

  void MosaicControlNetToolMovementConfigDialog::applySettings() {
    // The guarded pointer turns null when the tool is destroyed, and applying then does nothing.
    if (!m_tool) {
      return;
    }
    // A text that does not convert throws here, before anything reaches the tool.
    const QString residualText = m_brightestResidualLineEdit->text();
    // An empty field becomes the tool's unset value, Null here and -1 for the count. With "No
    // Color", a count of 5 and no residual, the tool receives ArrowsBlack, 5 and Null.
    const double residual = residualText.isEmpty() ? Null : toDouble(residualText);
    const QString countText = m_brightestMeasureCountLineEdit->text();
    const int count = countText.isEmpty() ? -1 : toInt(countText);
    // While hidden, the chosen criterion is not passed on. This dialog still shows it, but one
    // opened later starts at Measure Count.
    const MosaicControlNetTool::MovementColorSource source =
        m_showMovementCheckBox->isChecked()
            ? MosaicControlNetTool::MovementColorSource(m_colorSourceComboBox->currentData().toInt())
            : MosaicControlNetTool::ArrowsHidden;
    // Both thresholds go over whatever the colouring, so they survive switching it off and on.
    m_tool->setMovementArrowColorSource(source, count, residual);
    readSettings();
  }

  void MosaicControlNetToolMovementConfigDialog::readSettings() {
    if (!m_tool) {
      return;
    }
    const MosaicControlNetTool::MovementColorSource source = m_tool->movementArrowColorSource();
    m_showMovementCheckBox->setChecked(source != MosaicControlNetTool::ArrowsHidden);
    // Looking up ArrowsHidden would give index -1 and clear the selection.
    if (source != MosaicControlNetTool::ArrowsHidden) {
      m_colorSourceComboBox->setCurrentIndex(m_colorSourceComboBox->findData(int(source)));
    }
    // An unset threshold leaves the field's text as it is, so -1 never appears as a count.
    if (m_tool->maxMovementColorMeasureCount() != -1) {
      m_brightestMeasureCountLineEdit->setText(QString::number(m_tool->maxMovementColorMeasureCount()));
    }
    if (m_tool->maxMovementColorResidualMagnitude() != Null) {
      m_brightestResidualLineEdit->setText(toString(m_tool->maxMovementColorResidualMagnitude()));
    }
    // Needed even though the setters above emit signals: when the values already match, for
    // example a new dialog with hidden arrows, no signal comes.
    refreshWidgetStates();
  }

  void MosaicControlNetToolMovementConfigDialog::refreshWidgetStates() {
    if (!m_showMovementCheckBox || !m_colorSourceComboBox) {
      return;
    }
    const bool show = m_showMovementCheckBox->isChecked();
    // With nothing selected the data converts to 0, which matches neither criterion below.
    const int criterion = m_colorSourceComboBox->currentData().toInt();
    const bool byCount = show && criterion == MosaicControlNetTool::ArrowsByMeasureCount;
    const bool byResidual = show && criterion == MosaicControlNetTool::ArrowsByResidualMagnitude;
    m_colorSourceComboBox->setEnabled(show);
    m_brightestMeasureCountLabel->setEnabled(byCount);
    m_brightestMeasureCountLineEdit->setEnabled(byCount);
    m_brightestResidualLabel->setEnabled(byResidual);
    m_brightestResidualLineEdit->setEnabled(byResidual);
    // Only the threshold in use can block. With Measure Count chosen and its field empty, Ok and
    // Apply are disabled; unchecking Show Movement makes both flags false and enables them again,
    // so hiding the arrows needs no threshold.
    const bool blocked = (byCount && m_brightestMeasureCountLineEdit->text().isEmpty()) ||
                         (byResidual && m_brightestResidualLineEdit->text().isEmpty());
    if (m_okayButton) m_okayButton->setEnabled(!blocked);
    if (m_applyButton) m_applyButton->setEnabled(!blocked);
  }
}
