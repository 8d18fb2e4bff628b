#ifndef HistoryTreeWidget_h
#define HistoryTreeWidget_h

#include <QPointer>
#include <QTreeWidget>

class QUndoCommand;

namespace Tavi {
  class Project;
  class WorkOrder;

  /**
   * The project window's history: one row per work order of the project's
   * history, oldest first, with its name, its live progress bar (its status
   * text once the bar is gone) and when it ran. Rows follow the project:
   * appended as orders start, removed when an order is destroyed, rebuilt
   * when a project loads, and greyed as the undo stack moves.
   */
  class HistoryTreeWidget : public QTreeWidget {
      Q_OBJECT

    public:
      HistoryTreeWidget(Project *project, QWidget *parent = nullptr);
      ~HistoryTreeWidget() override;

      //! The operation column takes what the progress and date columns leave; -1 when nothing is left.
      int sizeHintForColumn(int column) const override;

    private slots:
      void addToHistory(WorkOrder *workOrder);
      void updateProgressWidgets();
      void markNotUndone(QTreeWidgetItem *item);
      void markUndone(QTreeWidgetItem *item);
      void handleUndoIndexChanged(int newIndex);
      void removeFromHistory(QObject *deletedObject);
      void showHistory();
      void updateStatus(WorkOrder *workOrder);
      QTreeWidgetItem *undoCommandToTreeItem(const QUndoCommand *undoCommand);

    private:
      void updateStatus(QTreeWidgetItem *item);
      //! The work order's row at the end, its columns not fitted yet.
      QTreeWidgetItem *addRow(WorkOrder *workOrder);
      void embedBar(QTreeWidgetItem *item, QWidget *bar);
      void refit();
      static WorkOrder *workOrderOf(const QTreeWidgetItem *item);

      QPointer<Project> m_project;
  };
}

#endif
