#include "ManualStretchType.h"

#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "IException.h"

namespace Tavi {
  ManualStretchType::ManualStretchType(const Histogram &histogram, const Stretch &stretch,
                                       const QString &name, const QColor &color)
      : StretchType(histogram, stretch, name, color), m_errorsLabel(new QLabel) {
    QWidget *controls = new QWidget;
    QHBoxLayout *buttons = new QHBoxLayout(controls);
    QPushButton *addButton = new QPushButton("Add Row");
    connect(addButton, &QPushButton::clicked, this, &ManualStretchType::addButtonPressed);
    buttons->addWidget(addButton);
    QPushButton *deleteButton = new QPushButton("Delete Row");
    connect(deleteButton, &QPushButton::clicked, this, &ManualStretchType::deleteButtonPressed);
    buttons->addWidget(deleteButton);
    m_mainLayout->addWidget(controls, 1, 0);
    m_mainLayout->addWidget(m_errorsLabel, 4, 0);

    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked |
                             QAbstractItemView::SelectedClicked |
                             QAbstractItemView::AnyKeyPressed);
    connect(m_table, &QTableWidget::cellChanged, this, &ManualStretchType::readTable);
    // The table is the source of the pairs here, not their picture.
    disconnect(this, &StretchType::stretchChanged, this, &ManualStretchType::updateTable);

    setStretch(stretch);
  }


  ManualStretchType::~ManualStretchType() {
  }


  /**
   * The table shows the given pairs. It is filled without reading it back
   * cell by cell, so the stretch keeps the pairs as given (the cells show
   * them in 6 digits) and changes once.
   */
  void ManualStretchType::setStretch(Stretch stretch) {
    if (stretch.Text() == m_stretch.Text()) return;
    m_stretch.CopyPairs(stretch);
    {
      QSignalBlocker blocker(m_table);
      updateTable();
    }
    emit stretchChanged();
  }


  void ManualStretchType::addButtonPressed(bool) {
    m_table->insertRow(m_table->rowCount());
  }


  void ManualStretchType::deleteButtonPressed(bool) {
    QList<QTableWidgetSelectionRange> selection = m_table->selectedRanges();
    if (selection.isEmpty()) {
      throw IException(IException::UserError, "You must select a row to delete", TAVI_FILEINFO);
    }
    m_table->removeRow(selection.first().topRow());
  }


  void ManualStretchType::readTable() {
    m_stretch = convertTableToStretch();
    emit stretchChanged();
  }


  //! The rows' pairs in order, rows with an empty cell skipped, up to the first that does not ascend.
  Stretch ManualStretchType::convertTableToStretch() {
    Stretch stretch = m_stretch;
    stretch.RemoveAllPairs();
    m_errorsLabel->setText("");
    if (m_table->columnCount() != 2) return stretch;

    for (int row = 0; row < m_table->rowCount(); row++) {
      QTableWidgetItem *input = m_table->item(row, 0);
      QTableWidgetItem *output = m_table->item(row, 1);
      if (!input || !output || input->text().isEmpty() || output->text().isEmpty()) continue;
      try {
        stretch.AddPair(input->text().toDouble(), output->text().toDouble());
      }
      catch (IException &e) {
        m_errorsLabel->setText("<font color='red'>" + e.toString() + "</font>");
        break;
      }
    }
    return stretch;
  }
}
