/*
 * Copies the sorting options from the editor widget into the dialog's controls and, on Ok or
 * Apply, back again. The dialog keeps no options of its own: applySettings() writes all four and
 * then calls readSettings(), so the controls and the warnings show what the editor now holds.
 * Cancel drops whatever was changed since the last Apply, but does not undo an Apply.
 */
#include "PointgridSortConfigDialog.h"

#include <climits>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "AbstractTableModel.h"
#include "MeasureTableModel.h"
#include "PointTableModel.h"
#include "PointgridWidget.h"

namespace Tavi {
  PointgridSortConfigDialog::PointgridSortConfigDialog(PointgridWidget *pointgridWidget)
      : QDialog(pointgridWidget), m_pointgridWidget(pointgridWidget) {
    QGridLayout *mainLayout = new QGridLayout;
    mainLayout->setColumnMinimumWidth(0, 20);
    setLayout(mainLayout);

    // Builds the same block for either table and stores its controls in the members passed by
    // reference. A block takes four grid rows: heading, check box, limit and warning.
    auto addTableRows = [&](int row, const QString &heading, QPointer<QCheckBox> &checkBox,
                            QPointer<QSpinBox> &spinBox, QPointer<QLabel> &warning) {
      mainLayout->addWidget(new QLabel(heading), row, 0, 1, 3);
      mainLayout->addWidget(new QLabel(tr("Sorting Enabled")), row + 1, 1);
      checkBox = new QCheckBox;
      mainLayout->addWidget(checkBox, row + 1, 2);
      mainLayout->addWidget(new QLabel(tr("Table Size Limit")), row + 2, 1);
      spinBox = new QSpinBox;
      spinBox->setRange(2, INT_MAX);
      mainLayout->addWidget(spinBox, row + 2, 2);
      warning = new QLabel;
      warning->setWordWrap(true);
      warning->setVisible(false);
      mainLayout->addWidget(warning, row + 3, 1, 1, 2);
      // Connected while the block is built, so a box that readSettings() changes updates its limit
      // field too.
      connect(checkBox, &QCheckBox::stateChanged, this,
              &PointgridSortConfigDialog::refreshWidgetStates);
    };
    addTableRows(0, tr("<h3>Point Table</h3>"), m_pointSortingCheckBox, m_pointSortLimitSpinBox,
                 m_pointSortLimitWarning);
    // The first block fills rows 0 to 3 and this one 4 to 7, which is why the buttons stand in row
    // 8; another row in a block moves both numbers.
    addTableRows(4, tr("<h3>Measure Table</h3>"), m_measureSortingCheckBox,
                 m_measureSortLimitSpinBox, m_measureSortLimitWarning);

    QHBoxLayout *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch();
    QPushButton *okayButton = new QPushButton(QIcon::fromTheme("dialog-ok"), tr("&Ok"));
    connect(okayButton, &QPushButton::clicked, this, &PointgridSortConfigDialog::applySettings);
    // Qt calls the slots in the order they were connected, so the options are applied before the
    // dialog closes.
    connect(okayButton, &QPushButton::clicked, this, &QDialog::accept);
    buttonLayout->addWidget(okayButton);
    QPushButton *applyButton = new QPushButton(QIcon::fromTheme("dialog-ok-apply"), tr("&Apply"));
    connect(applyButton, &QPushButton::clicked, this, &PointgridSortConfigDialog::applySettings);
    buttonLayout->addWidget(applyButton);
    QPushButton *cancelButton = new QPushButton(QIcon::fromTheme("dialog-cancel"), tr("&Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttonLayout->addWidget(cancelButton);
    mainLayout->addLayout(buttonLayout, 8, 0, 1, 3);

    readSettings();
    // Needed besides the signals: a box that was already in the state read emits nothing, and its
    // limit field would keep its initial state.
    refreshWidgetStates();
  }


  PointgridSortConfigDialog::~PointgridSortConfigDialog() {
  }


  void PointgridSortConfigDialog::applySettings() {
    m_pointgridWidget->setPointTableSortingEnabled(m_pointSortingCheckBox->isChecked());
    m_pointgridWidget->setPointTableSortLimit(m_pointSortLimitSpinBox->value());
    m_pointgridWidget->setMeasureTableSortingEnabled(m_measureSortingCheckBox->isChecked());
    m_pointgridWidget->setMeasureTableSortLimit(m_measureSortLimitSpinBox->value());
    // Reads back what the editor took, and judges the warnings anew by the limits just applied.
    readSettings();
  }


  void PointgridSortConfigDialog::readSettings() {
    m_pointSortingCheckBox->setChecked(m_pointgridWidget->pointTableSortingEnabled());
    m_pointSortLimitSpinBox->setValue(m_pointgridWidget->pointTableSortLimit());
    // The warning goes by the stored options and not by unapplied edits, so raising the limit in
    // the field removes it only after Apply.
    showWarning(m_pointSortLimitWarning, m_pointgridWidget->pointTableModel(),
                m_pointSortingCheckBox->isChecked());

    m_measureSortingCheckBox->setChecked(m_pointgridWidget->measureTableSortingEnabled());
    m_measureSortLimitSpinBox->setValue(m_pointgridWidget->measureTableSortLimit());
    showWarning(m_measureSortLimitWarning, m_pointgridWidget->measureTableModel(),
                m_measureSortingCheckBox->isChecked());
    // A warning that appears or disappears changes the height the dialog needs.
    adjustSize();
  }


  void PointgridSortConfigDialog::refreshWidgetStates() {
    // A limit means something only while sorting is on; its value is kept when the field is
    // disabled, and is still applied.
    m_pointSortLimitSpinBox->setEnabled(m_pointSortingCheckBox->isChecked());
    m_measureSortLimitSpinBox->setEnabled(m_measureSortingCheckBox->isChecked());
  }


  void PointgridSortConfigDialog::showWarning(QLabel *warning, ZeruRir::AbstractTableModel *model,
                                              bool sortingOn) {
    // Strictly less: with a limit of 100000, a table of 100000 visible rows shows no warning and
    // one of 100001 does. Without a model, or with sorting off, there is nothing to warn about.
    if (model && sortingOn && model->sortLimit() < model->getVisibleRowCount()) {
      // %L1 and %L2 print the numbers with the locale's digit grouping.
      warning->setText(tr("<font color='red'>Sorting is currently disabled because the number "
                          "of visible rows (%L1) exceeds the applied table size limit option "
                          "(%L2).</font>")
                           .arg(model->getVisibleRowCount())
                           .arg(model->sortLimit()));
      warning->setVisible(true);
    }
    else {
      warning->setText("");
      warning->setVisible(false);
    }
  }
}
