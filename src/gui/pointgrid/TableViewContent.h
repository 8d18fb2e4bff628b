#ifndef TableViewContent_h
#define TableViewContent_h

#include <QAbstractScrollArea>
#include <QList>
#include <QPair>
#include <QPointer>

#include "AbstractTreeItem.h"

class QAction;
class QPainter;

namespace Tavi {
  namespace ZeruRir {
    class AbstractTableModel;
    class TableColumn;
    class TableColumnList;

    /**
     * The scrolling body of a network editor table: it holds and paints only
     * the rows on screen, fetched from the table model, and offers
     * spreadsheet-like work on the network: row selection through the
     * row-number column (shared with the trees through the items), an
     * active cell with a cell selection in its column, editing through the
     * model's delegate, copying one value to many cells, and deleting rows.
     *
     * The items belong to the tree model, which replaces them on every
     * rebuild, so every item the content remembers (the rows on screen, the
     * active cell, the cell selection, the anchor of Shift ranges, the last
     * range and the moving end of a Shift+arrow selection) is held by a
     * guarded pointer: nothing here reaches a freed item. Before it writes
     * into the network (an edit, a copy) it stops the tree model's work, so
     * no worker reads what it changes; the filter pass or rebuild that
     * follows each write starts afresh. GUI thread only.
     */
    class TableViewContent : public QAbstractScrollArea {
        Q_OBJECT

      public:
        explicit TableViewContent(AbstractTableModel *someModel);
        ~TableViewContent() override;

        AbstractTableModel *getModel();
        QSize minimumSizeHint() const override;

      public slots:
        void refresh();
        void updateItemList();
        void scrollTo(QList<AbstractTreeItem *>);
        void scrollTo(AbstractTreeItem *);
        void updateHorizontalScrollBar(bool scrollRight = false);
        void copySelection();
        void copyAll();
        void deleteSelectedRows();
        void showContextMenu(QPoint mouseLocation);

      signals:
        void rebuildModels(QList<ZeruRir::AbstractTreeItem *>);
        void modelDataChanged();
        void tableSelectionChanged();
        void tableSelectionChanged(QList<AbstractTreeItem *>);
        void horizontalScrollBarValueChanged(int);

      protected:
        bool eventFilter(QObject *target, QEvent *event) override;
        void keyPressEvent(QKeyEvent *event) override;
        void leaveEvent(QEvent *event) override;
        void mouseDoubleClickEvent(QMouseEvent *event) override;
        void mouseMoveEvent(QMouseEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
        void paintEvent(QPaintEvent *event) override;
        void resizeEvent(QResizeEvent *event) override;
        void scrollContentsBy(int dx, int dy) override;

      private:
        using GuardedItem = QPointer<AbstractTreeItem>;

        TableViewContent(const TableViewContent &) = delete;
        TableViewContent &operator=(const TableViewContent &) = delete;

        bool cellIsEditable(int rowNum, int colNum) const;
        static bool cellIsEditable(const AbstractTreeItem *item, const TableColumn *column);
        bool isDataColumn(int colNum) const;
        void forgetItemsOfOtherTrees();
        bool hasActiveCell() const;
        bool hasRowSelection() const;
        bool mouseInCellSelection(QPoint mousePos) const;
        bool mouseInRowSelection(QPoint mousePos) const;
        int getColumnFromScreenX(int screenX) const;
        int getRowFromScreenY(int screenY) const;
        int rowsOnScreen() const;
        int indexOnScreen(AbstractTreeItem *item) const;
        AbstractTreeItem *itemAtRow(int row) const;
        TableColumn *visibleColumn(int colNum) const;
        void clearActiveCell();
        //! Drops the cell selection and its Shift+arrow end, not the anchor.
        void clearColumnSelection();
        bool cellSelected(AbstractTreeItem *row) const;
        void copyCellSelection(bool allCells);
        void cellDataChanged(TableColumn const *col);
        //! Stores the open editor's value; the column stored, or null when none was open.
        TableColumn *finishEditing();
        void cancelEditing();
        void startEditing(bool byTyping, const QString &typed);
        void deleteEditor();
        void moveActiveCellDown();
        void moveActiveCellLeft();
        void moveActiveCellRight();
        void moveActiveCellUp();
        void shiftArrowSelection(bool up);
        /**
         * Paints the row's cells that reach into the painted area; the
         * others' pixels would be clipped away, and a window shows a few of
         * a table's thirty columns at a time.
         */
        void paintRow(QPainter *painter, int rowNum, const QRect &painted);
        void updateActiveCell(QPoint screenPos);
        QList<AbstractTreeItem *> updateRowGroupSelection(int lastRow);
        void updateColumnGroupSelection(AbstractTreeItem *item);
        //! The items, each point followed by its children, which are selected too.
        QList<AbstractTreeItem *> withChildren(const QList<AbstractTreeItem *> &items);
        void selectRowItem(AbstractTreeItem *item, bool selected);
        int visibleWidth() const;
        void followActiveColumn();
        QList<TableColumn *> shownColumns() const;

        AbstractTableModel *m_model;
        QList<GuardedItem> *m_items;
        TableColumnList *m_columns;
        QPair<GuardedItem, int> *m_activeCell;
        QPair<GuardedItem, int> *m_lastShiftArrowSelectedCell;
        QList<GuardedItem> *m_rowsWithActiveColumnSelected;
        QWidget *m_editWidget;
        GuardedItem m_lastDirectlySelectedRow;
        QList<GuardedItem> *m_lastShiftSelection;
        int m_rowHeight;
        QAction *m_copyToSelectionAct;
        QAction *m_copyToAllAct;
        QAction *m_deleteSelectedRowsAct;
        //! The shown columns in their order, as they stood at the last change of any.
        QList<TableColumn *> m_shownColumns;
    };
  }
}

#endif
