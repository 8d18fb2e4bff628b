/*
 * Shows a project's work orders as rows and keeps them in step with the project through signals.
 * Each row stores the pointer of its work order in column 0, and every lookup from order to row
 * compares that pointer. A starting order gets its row through addToHistory(), a loaded project
 * rebuilds all rows through showHistory(), and a destroyed order takes its row along. Column 1
 * holds either the order's progress bar or its status text.
 */
#include "HistoryTreeWidget.h"

#include <cmath>

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QUndoStack>

#include "Project.h"
#include "TabBar.h"
#include "WorkOrder.h"

namespace Tavi {
  namespace {
    // The constant is never read; its initializer registers the pointer type while the program
    // starts.
    [[maybe_unused]] const int WorkOrderPointerTypeId =
        qRegisterMetaType<Tavi::WorkOrder *>("Tavi::WorkOrder *");
  }

  HistoryTreeWidget::HistoryTreeWidget(Project *project, QWidget *parent)
      : QTreeWidget(parent), m_project(project) {
    setHeaderLabels(QStringList{tr("Operation"), tr("Progress"), tr("Time Executed")});
    connect(m_project, SIGNAL(workOrderStarting(WorkOrder *)), this,
            SLOT(addToHistory(WorkOrder *)));
    connect(m_project, SIGNAL(projectLoaded(Project *)), this, SLOT(showHistory()));
    connect(m_project->undoStack(), SIGNAL(indexChanged(int)), this,
            SLOT(handleUndoIndexChanged(int)));
    // Orders that ran before this widget existed sent their signal to nobody here, so they are
    // read from the history once.
    showHistory();
  }

  HistoryTreeWidget::~HistoryTreeWidget() {
    m_project = nullptr;
  }

  WorkOrder *HistoryTreeWidget::workOrderOf(const QTreeWidgetItem *item) {
    if (!item) {
      return nullptr;
    }
    // The stored pointer itself: value<>() would check it as a live object, and a work order
    // being destroyed is one no longer.
    const QVariant data = item->data(0, Qt::UserRole);
    return data.userType() == qMetaTypeId<WorkOrder *>()
               ? *static_cast<WorkOrder *const *>(data.constData())
               : nullptr;
  }

  int HistoryTreeWidget::sizeHintForColumn(int column) const {
    // The date column is measured with today's date plus a tenth, as other dates can be wider.
    // With a width of 900 and a date width of 180, the operation column gets 900 - 212 - 180 =
    // 508. At a width of 392 nothing is left, and all columns answer -1.
    const QFontMetrics metrics(invisibleRootItem()->font(1));
    const int dateWidth = int(std::round(
        metrics.horizontalAdvance(QDateTime::currentDateTime().toString(Qt::TextDate)) * 1.1));
    const int operationWidth = width() - 212 - dateWidth;
    if (operationWidth <= 0) {
      return -1;
    }
    switch (column) {
      case 0:
        return operationWidth;
      case 1:
        return 200;
      case 2:
        return dateWidth;
      default:
        return -1;
    }
  }

  void HistoryTreeWidget::refit() {
    for (int column = 0; column < 3; column++) {
      resizeColumnToContents(column);
      // A hint of -1 loses against the header's own size, so a narrow window still shows the
      // column titles.
      setColumnWidth(column,
                     std::max(sizeHintForColumn(column), header()->sectionSizeHint(column)));
    }
  }

  void HistoryTreeWidget::addToHistory(WorkOrder *workOrder) {
    scrollToItem(addRow(workOrder));
    refit();
  }

  QTreeWidgetItem *HistoryTreeWidget::addRow(WorkOrder *workOrder) {
    // The row keeps a plain pointer, so it has to go when the order is destroyed.
    connect(workOrder, SIGNAL(destroyed(QObject *)), this, SLOT(removeFromHistory(QObject *)));
    QTreeWidgetItem *item = new QTreeWidgetItem(QStringList{
        workOrder->bestText(), QString(), workOrder->executionTime().toString(Qt::TextDate)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(workOrder));
    if (workOrder->createsCleanState()) {
      QFont font = item->font(0);
      font.setWeight(75);
      font.setItalic(true);
      item->setFont(0, font);
      item->setForeground(0, Qt::gray);
    }
    QFont statusFont = item->font(1);
    statusFont.setItalic(true);
    item->setFont(1, statusFont);
    item->setForeground(1, Qt::gray);
    addTopLevelItem(item);

    connect(workOrder, SIGNAL(statusChanged(WorkOrder *)), this, SLOT(updateStatus(WorkOrder *)));
    connect(workOrder, SIGNAL(creatingProgress(WorkOrder *)), this, SLOT(updateProgressWidgets()));
    connect(workOrder, SIGNAL(deletingProgress(WorkOrder *)), this, SLOT(updateProgressWidgets()));
    // The order may have made its bar before the connections above existed, and that signal would
    // not come again.
    if (workOrder->progressBar()) {
      embedBar(item, workOrder->progressBar());
    }
    return item;
  }

  void HistoryTreeWidget::embedBar(QTreeWidgetItem *item, QWidget *bar) {
    // The row is as tall as the bar, so that the bar's text is not cut.
    item->setSizeHint(1, QSize(-1, bar->sizeHint().height()));
    setItemWidget(item, 1, bar);
  }

  void HistoryTreeWidget::showHistory() {
    while (topLevelItemCount()) {
      // takeTopLevelItem() passes ownership to the caller, so the row must be deleted here.
      delete takeTopLevelItem(0);
    }
    // The columns are fitted to all rows once: fitting them after every row
    // measured every row again, which a long history made quadratic.
    QTreeWidgetItem *last = nullptr;
    for (WorkOrder *workOrder : m_project->workOrderHistory()) {
      if (workOrder) {
        last = addRow(workOrder);
      }
    }
    if (last) {
      scrollToItem(last);
    }
    refit();
  }

  QTreeWidgetItem *HistoryTreeWidget::undoCommandToTreeItem(const QUndoCommand *undoCommand) {
    if (!undoCommand) {
      return nullptr;
    }
    // Searched from the end, because the undo stack usually moves among the latest orders.
    for (int i = topLevelItemCount() - 1; i >= 0; i--) {
      QTreeWidgetItem *item = topLevelItem(i);
      // The conversion to QUndoCommand may shift the address, as it is not the first base, so the
      // pointers are compared as the same type.
      const QUndoCommand *command = workOrderOf(item);
      if (command == undoCommand) {
        return item;
      }
    }
    return nullptr;
  }

  void HistoryTreeWidget::updateStatus(WorkOrder *workOrder) {
    updateStatus(undoCommandToTreeItem(workOrder));
  }

  void HistoryTreeWidget::updateStatus(QTreeWidgetItem *item) {
    if (WorkOrder *workOrder = workOrderOf(item)) {
      item->setText(1, workOrder->statusText());
    }
  }

  void HistoryTreeWidget::updateProgressWidgets() {
    for (int i = 0; i < topLevelItemCount(); i++) {
      QTreeWidgetItem *item = topLevelItem(i);
      WorkOrder *workOrder = workOrderOf(item);
      // The signal does not say which order changed, so all rows are checked, and one whose widget
      // already matches its bar is left alone.
      if (workOrder && itemWidget(item, 1) != workOrder->progressBar()) {
        if (workOrder->progressBar()) {
          embedBar(item, workOrder->progressBar());
        }
        else {
          removeItemWidget(item, 1);
          // The status may have changed while the bar covered the cell.
          updateStatus(item);
        }
      }
    }
  }

  void HistoryTreeWidget::markUndone(QTreeWidgetItem *item) {
    if (item) {
      item->setForeground(0, QBrush(Qt::gray));
      updateStatus(item);
    }
  }

  void HistoryTreeWidget::markNotUndone(QTreeWidgetItem *item) {
    if (item) {
      item->setForeground(0, QBrush(Qt::black));
      updateStatus(item);
    }
  }

  void HistoryTreeWidget::handleUndoIndexChanged(int newIndex) {
    const QUndoStack *stack = m_project->undoStack();
    // The stack's index is the number of commands done. After an undo from 3 to 2, command 1 is
    // the last one done and commands 2 and 3 are marked undone. Outside the stack command()
    // returns null, which the lookup and the mark methods accept.
    QTreeWidgetItem *done = undoCommandToTreeItem(stack->command(newIndex - 1));
    QTreeWidgetItem *undone = undoCommandToTreeItem(stack->command(newIndex));
    markNotUndone(done);
    markUndone(undone);
    markUndone(undoCommandToTreeItem(stack->command(newIndex + 1)));
    if (done) {
      scrollToItem(done);
    }
    if (undone) {
      // Scrolled to last, so the undone row wins if both do not fit.
      scrollToItem(undone);
    }
  }

  void HistoryTreeWidget::removeFromHistory(QObject *deletedObject) {
    // The work order is half destroyed: its row is found by address, without a cast (QAction,
    // and so QObject, is a work order's first base, at its own address).
    for (int i = 0; i < topLevelItemCount(); i++) {
      QTreeWidgetItem *item = topLevelItem(i);
      if (static_cast<const void *>(workOrderOf(item)) == static_cast<const void *>(deletedObject)) {
        removeItemWidget(item, 1);
        delete takeTopLevelItem(i);
        // Taking the row shifted the indexes behind it, and an order is expected to have one row,
        // so the loop ends here.
        return;
      }
    }
  }
}
