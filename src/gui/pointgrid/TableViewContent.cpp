/*
 * Paints a table model in a scroll area and turns mouse and keyboard input into row selection,
 * cell selection, scrolling and edits. updateItemList() fetches just the rows on screen into
 * m_items; painting and hit testing work from that list, so it is refilled when the view scrolls
 * or resizes or the model changes. The active cell is a guarded row and an index among the visible
 * columns, and the cell selection is a list of rows sharing that column. Values are written under
 * a TreeWorkHold, and cellDataChanged() announces them after it has ended, on which the model
 * filters again.
 */
#include "TableViewContent.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "AbstractTableDelegate.h"
#include "AbstractTableModel.h"
#include "AbstractTreeModel.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "IException.h"
#include "RowScroll.h"
#include "TableColumn.h"
#include "TableColumnList.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      /*
       * Stops the tree's work for a write to its rows. A question box turns
       * the event loop, where a stopped rebuild would start again, or a new
       * one asked for meanwhile would run, and, finishing, free the rows
       * being written: the model stays frozen, so that it only queues the
       * rebuild, until the hold goes. A hold that stopped a rebuild lifts the
       * freeze as any freeze is lifted; one that stopped none leaves the tree
       * as it stands unless something was asked of it meanwhile, so that the
       * active cell can still move on from the written row.
       */
      class TreeWorkHold {
        public:
          // Both flags are read before stopWorking() and setFrozen() change what they report. A
          // model that is frozen already leaves m_freezes false, and the destructor then leaves
          // that freeze to whoever set it, so holds can nest.
          explicit TreeWorkHold(AbstractTreeModel *model)
              : m_model(model), m_freezes(!model->isFrozen()),
                m_stopsRebuild(model->isRebuilding()) {
            m_model->stopWorking();
            if (m_freezes) {
              m_model->setFrozen(true);
            }
          }
          // This also runs when the write throws, so an error from saveData() or setData() does
          // not leave the model frozen.
          ~TreeWorkHold() {
            if (!m_freezes) {
              return;
            }
            if (m_stopsRebuild) {
              m_model->setFrozen(false);
            }
            else {
              m_model->thaw();
            }
          }

        private:
          AbstractTreeModel *m_model;
          bool m_freezes;
          bool m_stopsRebuild;
      };
    }


    // The model must have its full column list by now, the row-number column included: the loop
    // below connects to the columns it finds, and one added later would not be followed.
    TableViewContent::TableViewContent(AbstractTableModel *someModel)
        : QAbstractScrollArea(nullptr), m_model(someModel), m_items(new QList<GuardedItem>),
          m_columns(nullptr), m_activeCell(new QPair<GuardedItem, int>(nullptr, -1)),
          m_lastShiftArrowSelectedCell(new QPair<GuardedItem, int>(nullptr, -1)),
          m_rowsWithActiveColumnSelected(new QList<GuardedItem>), m_editWidget(nullptr),
          m_lastShiftSelection(new QList<GuardedItem>), m_rowHeight(0),
          m_copyToSelectionAct(nullptr), m_copyToAllAct(nullptr),
          m_deleteSelectedRowsAct(nullptr) {
      // The signal's declared argument type, for queued connections and spies.
      qRegisterMetaType<QList<AbstractTreeItem *>>("QList<ZeruRir::AbstractTreeItem*>");
      connect(m_model, &AbstractTableModel::modelModified, this, &TableViewContent::refresh);
      // Progress of the filter only refetches the rows. A full refresh() here would drop the Shift
      // anchor and the last Shift range at each step.
      connect(m_model, &AbstractTableModel::filterProgressChanged, this,
              &TableViewContent::updateItemList);
      // An edit closes a circle: modelDataChanged() makes the model filter, and the filter's
      // progress comes back through the connection above to refetch the rows.
      connect(this, &TableViewContent::modelDataChanged, m_model,
              &AbstractTableModel::applyFilter);
      connect(this, qOverload<QList<AbstractTreeItem *>>(&TableViewContent::tableSelectionChanged),
              m_model, &AbstractTableModel::tableSelectionChanged);
      connect(m_model, &AbstractTableModel::treeSelectionChanged, this,
              qOverload<QList<AbstractTreeItem *>>(&TableViewContent::scrollTo));

      m_columns = m_model->getColumns();
      // followActiveColumn() compares this list with the state after a change, so it must be
      // filled before any column can be shown or hidden.
      m_shownColumns = shownColumns();
      for (int i = 0; i < m_columns->size(); i++) {
        TableColumn *column = (*m_columns)[i];
        // Connected ahead of refresh(), so that the active cell's index is right again before the
        // rows are refreshed for the new set of columns.
        connect(column, &TableColumn::visibilityChanged, this,
                &TableViewContent::followActiveColumn);
        connect(column, &TableColumn::visibilityChanged, this, &TableViewContent::refresh);
        // The lambda lets the default for scrollRight apply; a pointer to the member function
        // carries no default arguments.
        connect(column, &TableColumn::visibilityChanged, this,
                [this]() { updateHorizontalScrollBar(); });
        connect(column, &TableColumn::widthChanged, this, &TableViewContent::refresh);
      }

      // The vertical bar counts rows, not pixels: its value is the position of the topmost row on
      // screen among the visible rows. The horizontal bar counts pixels.
      verticalScrollBar()->setSingleStep(1);
      // A font 14 pixels high gives rows of 21. The added 7 also keeps the height above zero,
      // which the divisions by m_rowHeight rely on.
      m_rowHeight = QFontMetrics(font()).height() + 7;
      connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
              &TableViewContent::horizontalScrollBarValueChanged);
      setMouseTracking(true);
      viewport()->setMouseTracking(true);
      updateHorizontalScrollBar(false);

      m_copyToSelectionAct = new QAction(tr("Copy to selected cells"), this);
      m_copyToSelectionAct->setStatusTip(tr("Copy the contents of this cell to the"
                                            "selected cells"));
      connect(m_copyToSelectionAct, &QAction::triggered, this, &TableViewContent::copySelection);
      m_copyToAllAct = new QAction(tr("Copy to all cells"), this);
      m_copyToAllAct->setStatusTip(tr("Copy the contents of this cell to all"
                                      "cells in the current column"));
      connect(m_copyToAllAct, &QAction::triggered, this, &TableViewContent::copyAll);
      m_deleteSelectedRowsAct = new QAction(tr("Delete selected rows"), this);
      m_deleteSelectedRowsAct->setStatusTip(tr("Delete the currently selected rows"));
      connect(m_deleteSelectedRowsAct, &QAction::triggered, this,
              &TableViewContent::deleteSelectedRows);

      // The scroll area takes its viewport's context menu requests and
      // gives their positions in the viewport's coordinates, as the rows.
      setContextMenuPolicy(Qt::CustomContextMenu);
      connect(this, &QWidget::customContextMenuRequested, this,
              &TableViewContent::showContextMenu);
    }


    // The lists and pairs hold guarded pointers, so deleting them frees no rows. The model is not
    // deleted here: TableView does that once this object has gone.
    TableViewContent::~TableViewContent() {
      delete m_items;
      m_items = nullptr;
      delete m_activeCell;
      m_activeCell = nullptr;
      delete m_lastShiftArrowSelectedCell;
      m_lastShiftArrowSelectedCell = nullptr;
      delete m_rowsWithActiveColumnSelected;
      m_rowsWithActiveColumnSelected = nullptr;
      delete m_editWidget;
      m_editWidget = nullptr;
      delete m_lastShiftSelection;
      m_lastShiftSelection = nullptr;
    }


    AbstractTableModel *TableViewContent::getModel() {
      return m_model;
    }


    // The scroll area's own hint reserves room for its scroll bars and frame. QWidget's gives an
    // invalid size when there is no layout, so the table sets no minimum.
    QSize TableViewContent::minimumSizeHint() const {
      return QWidget::minimumSizeHint();
    }


    void TableViewContent::refresh() {
      if (!m_model) {
        return;
      }
      // While the filter runs the row count is not settled, so the old range stays. Otherwise 10
      // rows give a range of 0 to 9, which lets the last row scroll up to the top, and an empty
      // table gives 0 to 0.
      if (!m_model->isFiltering()) {
        verticalScrollBar()->setRange(0, qMax(0, m_model->getVisibleRowCount() - 1));
      }
      // Comes after the range is set: a smaller range can pull the bar's value down, and the rows
      // are fetched from that value.
      updateItemList();
      forgetItemsOfOtherTrees();
      // The Shift anchor and the last Shift range do not survive a refresh. Until another click
      // sets an anchor, a Shift range has no start and selects nothing.
      m_lastDirectlySelectedRow = nullptr;
      m_lastShiftSelection->clear();

      // The row selection is looked for over the whole table: only when a
      // cell selection could clash with it.
      if (!m_rowsWithActiveColumnSelected->isEmpty() && hasRowSelection()) {
        // Row selection and cell selection exclude each other, and the rows win, for instance when
        // they were selected through the model while a cell range stood here. The active cell
        // itself stays.
        m_lastDirectlySelectedRow = nullptr;
        *m_lastShiftArrowSelectedCell = QPair<GuardedItem, int>(nullptr, -1);
        m_rowsWithActiveColumnSelected->clear();
      }
      viewport()->update();
    }


    // With the bar at 20, a viewport 100 pixels high and rows of 21, rowsOnScreen() is 5 and the
    // model is asked for rows from 20 to 25. Near the end of the table the list can be shorter
    // than the screen.
    void TableViewContent::updateItemList() {
      if (!m_model) {
        return;
      }
      const int top = verticalScrollBar()->value();
      m_items->clear();
      for (AbstractTreeItem *item : m_model->getItems(top, top + rowsOnScreen())) {
        m_items->append(item);
      }
      viewport()->update();
    }


    // Of several items the last one is brought into view; an empty list leaves the view where it
    // is.
    void TableViewContent::scrollTo(QList<AbstractTreeItem *> newlySelectedItems) {
      if (!newlySelectedItems.isEmpty()) {
        scrollTo(newlySelectedItems.last());
      }
    }


    void TableViewContent::scrollTo(AbstractTreeItem *newlySelectedItem) {
      const int row = m_model->indexOfVisibleItem(newlySelectedItem);
      RowScroll::reveal(this, row, m_rowHeight);
      viewport()->update();
    }


    void TableViewContent::updateHorizontalScrollBar(bool scrollRight) {
      if (!m_columns) {
        return;
      }
      // visibleWidth() includes 2 pixels that are taken off again here: 802 against a viewport of
      // 600 leaves a range of 0 to 200. Columns narrower than the viewport would give a negative
      // range, which becomes 0.
      const int range = visibleWidth() - viewport()->width() - 2;
      horizontalScrollBar()->setRange(0, qMax(0, range));
      horizontalScrollBar()->setPageStep(viewport()->width());
      if (scrollRight) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
      }
    }


    void TableViewContent::copySelection() {
      copyCellSelection(false);
    }


    void TableViewContent::copyAll() {
      copyCellSelection(true);
    }


    // Nothing is removed here: the rows go out with rebuildModels() for the receiver to act on,
    // and modelDataChanged() follows so that the model filters again. The selection is read after
    // the box has closed, because its event loop may have changed the rows in the meantime.
    void TableViewContent::deleteSelectedRows() {
      const QMessageBox::StandardButton status =
          QMessageBox::warning(this, "Delete row(s)?", "Delete selected row(s)?",
                               QMessageBox::Yes | QMessageBox::No);
      if (status == QMessageBox::Yes) {
        emit rebuildModels(m_model->getSelectedItems());
        emit modelDataChanged();
        m_lastShiftSelection->clear();
      }
    }


    // One menu with every entry that applies, shown once.
    void TableViewContent::showContextMenu(QPoint mouseLocation) {
      QMenu contextMenu(this);
      if (hasRowSelection() && mouseInRowSelection(mouseLocation)) {
        contextMenu.addAction(m_deleteSelectedRowsAct);
      }
      // The pointer has to be over a selected cell of the active column. Copying to the selection
      // is offered from two selected rows on, copying to all cells from one.
      if (hasActiveCell() && mouseInCellSelection(mouseLocation)) {
        if (m_rowsWithActiveColumnSelected->size() > 1) {
          contextMenu.addAction(m_copyToSelectionAct);
        }
        contextMenu.addAction(m_copyToAllAct);
      }
      if (!contextMenu.isEmpty()) {
        contextMenu.exec(viewport()->mapToGlobal(mouseLocation));
      }
    }


    // Tab, Return, Enter and Escape typed into an editor are the table's.
    bool TableViewContent::eventFilter(QObject *target, QEvent *event) {
      if (target == m_editWidget && event->type() == QEvent::KeyPress) {
        QKeyEvent *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Escape) {
          // The key is handled as if typed into the table, and returning true keeps it from the
          // editor, where Tab would move the focus instead of storing the value and stepping
          // right. Other keys pass on to the editor.
          keyPressEvent(keyEvent);
          return true;
        }
      }
      return QAbstractScrollArea::eventFilter(target, event);
    }


    // The first branch that fits wins. Escape without an editor and Delete without a row selection
    // fit none of the table's own branches and end in the base class.
    void TableViewContent::keyPressEvent(QKeyEvent *event) {
      const int key = event->key();
      const Qt::KeyboardModifiers modifiers = event->modifiers();

      // Ctrl+A selects rows, so the active cell and the cell selection go first; the two kinds of
      // selection are not kept side by side.
      if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        clearActiveCell();
        clearColumnSelection();
        m_model->setGlobalSelection(true);
        viewport()->update();
        emit tableSelectionChanged();
      }
      else if (key == Qt::Key_Escape && m_editWidget) {
        cancelEditing();
      }
      else if (key == Qt::Key_Delete && hasRowSelection()) {
        deleteSelectedRows();
      }
      // The move comes before the edit is announced: the filter pass that
      // the announcement starts leaves the rows' positions unknown.
      else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Null when no editor was open: Return then just moves the active cell and announces
        // nothing. Tab below works the same way.
        TableColumn *stored = finishEditing();
        moveActiveCellDown();
        if (stored) {
          cellDataChanged(stored);
        }
      }
      else if (key == Qt::Key_Tab) {
        TableColumn *stored = finishEditing();
        moveActiveCellRight();
        if (stored) {
          cellDataChanged(stored);
        }
      }
      else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
               key == Qt::Key_Down) {
        // Without an active cell, the arrows start from the first row on screen in column 1, as
        // column 0 holds the row numbers. The key still takes effect from there: Down ends on the
        // second row, Right in column 2 if there is one, and Left stays in column 1.
        if (!hasActiveCell() && itemAtRow(0)) {
          *m_activeCell = QPair<GuardedItem, int>(itemAtRow(0), 1);
        }
        // The active cell must not move while its editor is open, since the value is stored to
        // whatever cell is active at the end.
        if (!hasActiveCell() || m_editWidget) {
          return;
        }
        // The comparison is exact: Shift together with another modifier moves the cell instead of
        // growing the selection.
        if (key == Qt::Key_Up && modifiers == Qt::ShiftModifier) {
          shiftArrowSelection(true);
        }
        else if (key == Qt::Key_Down && modifiers == Qt::ShiftModifier) {
          shiftArrowSelection(false);
        }
        else if (key == Qt::Key_Left) {
          moveActiveCellLeft();
        }
        else if (key == Qt::Key_Up) {
          moveActiveCellUp();
        }
        else if (key == Qt::Key_Right) {
          moveActiveCellRight();
        }
        else {
          moveActiveCellDown();
        }
      }
      else if (!event->text().isEmpty() && event->text().at(0).isPrint() && hasActiveCell()) {
        // The typed text goes along, so the key that opens the editor is not lost. Control
        // characters are not printable and open none.
        startEditing(true, event->text());
      }
      else {
        QAbstractScrollArea::keyPressEvent(event);
      }
    }


    void TableViewContent::leaveEvent(QEvent *) {
    }


    // The first press of the double click has already made the cell active through
    // mousePressEvent(), so only its row and column are checked here.
    void TableViewContent::mouseDoubleClickEvent(QMouseEvent *event) {
      if (event->button() != Qt::LeftButton || !hasActiveCell()) {
        return;
      }
      if (cellIsEditable(event->pos().y() / m_rowHeight, m_activeCell->second)) {
        startEditing(false, QString());
      }
    }


    void TableViewContent::mouseMoveEvent(QMouseEvent *event) {
      // buttons() tells what is held down during the move; button() would name no button for a
      // move event.
      if (!(event->buttons() & Qt::LeftButton) || m_editWidget) {
        return;
      }
      const int y = event->pos().y();
      // Integer division rounds towards zero, so a y of -5 would count as row 0 without this test.
      if (y >= 0) {
        const int row = y / m_rowHeight;
        AbstractTreeItem *item = itemAtRow(row);
        // An active cell decides what a drag does: with one it stretches the cell selection,
        // without one it stretches the row selection from the anchor row.
        if (item && hasActiveCell()) {
          if (cellIsEditable(row, m_activeCell->second)) {
            updateColumnGroupSelection(item);
          }
        }
        else if (item && getColumnFromScreenX(event->pos().x()) != -1) {
          clearColumnSelection();
          emit tableSelectionChanged(withChildren(updateRowGroupSelection(row)));
        }
      }

      // A drag beyond the upper or lower edge scrolls by one row for each move event, so it goes
      // on only while the pointer moves.
      QScrollBar *bar = verticalScrollBar();
      if (y > viewport()->height() && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 1);
      }
      else if (y < 0 && bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - 1);
      }
      viewport()->update();
      emit tableSelectionChanged();
    }


    // The order of steps matters: an open edit is stored and the active cell chosen, then the
    // selection follows from whether there is an active cell, and last the editor goes.
    void TableViewContent::mousePressEvent(QMouseEvent *event) {
      if (event->button() != Qt::LeftButton) {
        return;
      }
      const Qt::KeyboardModifiers modifiers = event->modifiers();
      // Shift extends a selection from its anchor, so the active cell, and with it the column,
      // stays as it is.
      if (!(modifiers & Qt::ShiftModifier)) {
        updateActiveCell(event->pos());
      }

      const int row = event->pos().y() / m_rowHeight;
      const int column = getColumnFromScreenX(event->pos().x());
      // A click on a row number drops the active cell, which sends the press to the row selection
      // branch below.
      if (column == 0) {
        clearActiveCell();
      }

      AbstractTreeItem *item = event->pos().y() >= 0 ? itemAtRow(row) : nullptr;
      // With a cell active, the row selection is cleared even if the clicked cell turns out not to
      // be editable; just the cell selection depends on that.
      if (item && hasActiveCell()) {
        m_model->setGlobalSelection(false);
        if (cellIsEditable(row, m_activeCell->second)) {
          AbstractTreeItem *active = m_activeCell->first;
          // updateActiveCell() has just made the clicked row the active one, so Ctrl adds it to
          // the cell selection or takes it out. It becomes the new anchor, and forgetting the last
          // Shift range keeps that range selected when the next one is drawn.
          if (modifiers & Qt::ControlModifier) {
            if (cellSelected(active)) {
              m_rowsWithActiveColumnSelected->removeAll(active);
            }
            else {
              m_rowsWithActiveColumnSelected->append(active);
            }
            m_lastDirectlySelectedRow = active;
            m_lastShiftSelection->clear();
          }
          else if (modifiers & Qt::ShiftModifier) {
            updateColumnGroupSelection(item);
          }
          else {
            clearColumnSelection();
            m_rowsWithActiveColumnSelected->append(active);
            m_lastDirectlySelectedRow = active;
            m_lastShiftSelection->clear();
          }
        }
      }
      else if (item && column != -1 && !isDataColumn(column)) {
        clearColumnSelection();
        QList<AbstractTreeItem *> newlySelectedItems;
        if (modifiers & Qt::ControlModifier) {
          selectRowItem(item, !item->isSelected());
          m_lastDirectlySelectedRow = item;
          newlySelectedItems.append(item);
        }
        else if (modifiers & Qt::ShiftModifier) {
          newlySelectedItems = updateRowGroupSelection(row);
        }
        else {
          // Selected measures had their points selected along with them, see selectRowItem().
          // Those points are deselected while getSelectedItems() can still name the measures, so
          // before the global selection is cleared.
          for (AbstractTreeItem *selected : m_model->getSelectedItems()) {
            if (selected->getPointerType() == AbstractTreeItem::Measure) {
              selected->parent()->setSelected(false);
            }
          }
          m_model->setGlobalSelection(false);
          selectRowItem(item, true);
          m_lastDirectlySelectedRow = item;
          newlySelectedItems.append(item);
        }
        emit tableSelectionChanged(withChildren(newlySelectedItems));
      }

      // updateActiveCell() reads the value from the editor, so the editor may go only after it.
      deleteEditor();
      viewport()->update();
      emit tableSelectionChanged();
    }


    void TableViewContent::mouseReleaseEvent(QMouseEvent *) {
    }


    // Rows are painted in a first pass and the active cell in a second: its frame reaches into the
    // neighbouring row, whose background would otherwise paint over it.
    void TableViewContent::paintEvent(QPaintEvent *event) {
      if (!m_model || !m_columns) {
        QWidget::paintEvent(event);
        return;
      }

      const int h = horizontalScrollBar()->value();
      const int rows = rowsOnScreen();
      QPainter painter(viewport());
      painter.setRenderHint(QPainter::Antialiasing, false);

      for (int i = 0; i < rows; i++) {
        const int rowY = i * m_rowHeight;
        painter.fillRect(0, rowY, viewport()->width(), m_rowHeight, palette().base());
        AbstractTreeItem *item = itemAtRow(i);
        if (item) {
          if (item->isSelected()) {
            // A QRect made from two points includes both corners, hence the -1: a row of 21 pixels
            // starting at 42 covers 42 to 62.
            painter.fillRect(QRect(QPoint(-h, rowY),
                                   QPoint(visibleWidth() - h - 1, rowY + m_rowHeight - 1)),
                             palette().highlight().color());
          }
          paintRow(&painter, i, event->rect());
        }
      }

      bool editorOnScreen = false;
      for (int i = 0; i < rows; i++) {
        AbstractTreeItem *item = itemAtRow(i);
        if (!item || !hasActiveCell() || item != m_activeCell->first) {
          continue;
        }
        const int rowY = i * m_rowHeight;
        const QPair<int, int> range = m_columns->getVisibleXRange(m_activeCell->second);
        // The editor is placed during painting, so it follows its cell through scrolling and
        // column changes without further calls.
        if (m_editWidget) {
          m_editWidget->move(range.first - h - 1, rowY + 1);
          m_editWidget->resize(range.second - range.first, m_rowHeight + 1);
          m_editWidget->show();
          editorOnScreen = true;
        }
        else {
          painter.setPen(QPen(Qt::black, 3));
          painter.drawRect(QRect(QPoint(range.first - h - 1, rowY - 1),
                                 QPoint(range.second - h - 3, rowY + m_rowHeight - 2)));
        }
      }
      // When the edited row has left the screen, the editor is hidden, not deleted: what was typed
      // is still there when the row comes back or the edit is stored.
      if (m_editWidget && !editorOnScreen) {
        m_editWidget->hide();
      }
    }


    void TableViewContent::resizeEvent(QResizeEvent *event) {
      QAbstractScrollArea::resizeEvent(event);
      // The range is set before the rows are fetched again; a taller viewport shows more of them
      // than m_items holds.
      updateHorizontalScrollBar(false);
      updateItemList();
    }


    // The vertical bar's new value names another top row, so the rows are fetched anew.
    // updateItemList() asks for a full repaint, so no pixels need to be shifted here.
    void TableViewContent::scrollContentsBy(int dx, int dy) {
      QAbstractScrollArea::scrollContentsBy(dx, dy);
      updateItemList();
    }


    // Takes a row on screen and an index among the visible columns. Row -1, as indexOnScreen()
    // gives for a row not shown, counts as not editable, which startEditing() relies on.
    bool TableViewContent::cellIsEditable(int rowNum, int colNum) const {
      AbstractTreeItem *item = itemAtRow(rowNum);
      TableColumn *column = visibleColumn(colNum);
      return item && column && cellIsEditable(item, column);
    }


    // Item and column must both allow it, the item by the column's title. It needs no position, so
    // copyCellSelection() can use it for rows off screen.
    bool TableViewContent::cellIsEditable(const AbstractTreeItem *item,
                                          const TableColumn *column) {
      return item->isSelectable() && item->isDataEditable(column->getTitle()) &&
             !column->isReadOnly();
    }


    bool TableViewContent::isDataColumn(int colNum) const {
      TableColumn *column = visibleColumn(colNum);
      return column && !column->getTitle().isEmpty();
    }


    // What a view holds of a tree its model has let go reads as gone, as it
    // would had the tree been freed here: it is freed on the pool, later.
    void TableViewContent::forgetItemsOfOtherTrees() {
      const AbstractTreeModel *tree = m_model->getDataModel();
      auto forget = [tree](GuardedItem &item) {
        if (item && tree->isOfAnotherTree(item)) {
          item = nullptr;
        }
      };
      // Just the row is dropped. The column index stays, but hasActiveCell() wants both and turns
      // false. Emptied entries remain in the selection list, where cellSelected() and
      // copyCellSelection() pass over them.
      forget(m_activeCell->first);
      forget(m_lastShiftArrowSelectedCell->first);
      for (GuardedItem &row : *m_rowsWithActiveColumnSelected) {
        forget(row);
      }
    }


    bool TableViewContent::hasActiveCell() const {
      return m_activeCell->first && m_activeCell->second >= 0;
    }


    bool TableViewContent::hasRowSelection() const {
      return !m_model->getSelectedItems().isEmpty();
    }


    bool TableViewContent::mouseInCellSelection(QPoint mousePos) const {
      AbstractTreeItem *item = itemAtRow(getRowFromScreenY(mousePos.y()));
      return item && getColumnFromScreenX(mousePos.x()) == m_activeCell->second &&
             cellSelected(item);
    }


    bool TableViewContent::mouseInRowSelection(QPoint mousePos) const {
      AbstractTreeItem *item = itemAtRow(getRowFromScreenY(mousePos.y()));
      return item && item->isSelected();
    }


    // The index counts visible columns only, as the active cell's does. Both comparisons are
    // strict, so a border pixel is not inside the column: a range of 0 to 99, unscrolled, matches
    // 1 to 98. -1 means no column.
    int TableViewContent::getColumnFromScreenX(int screenX) const {
      const int h = horizontalScrollBar()->value();
      const int columns = m_columns->getVisibleCount();
      for (int i = 0; i < columns; i++) {
        const QPair<int, int> range = m_columns->getVisibleXRange(i);
        if (range.first - h < screenX && screenX < range.second - h) {
          return i;
        }
      }
      return -1;
    }


    // Gives -1 above and below the viewport and for the blank area under the last row. The sign is
    // tested on screenY itself, as the division turns small negative values into 0.
    int TableViewContent::getRowFromScreenY(int screenY) const {
      const int row = screenY / m_rowHeight;
      if (screenY < 0 || screenY > viewport()->height() || row >= m_items->size()) {
        return -1;
      }
      return row;
    }


    // A row cut off at the lower edge counts too: 100 / 21 is 4.76 and gives 5. Without the cast
    // the integer division would lose that part before ceil() sees it.
    int TableViewContent::rowsOnScreen() const {
      return int(std::ceil(double(viewport()->height()) / m_rowHeight));
    }


    // A null item is never found, even though entries of m_items whose row has been freed read as
    // null as well.
    int TableViewContent::indexOnScreen(AbstractTreeItem *item) const {
      for (int i = 0; i < m_items->size(); i++) {
        if (item && m_items->at(i) == item) {
          return i;
        }
      }
      return -1;
    }


    // Null outside the fetched rows, and possibly inside them when a row was freed since the last
    // fetch, so callers test the result.
    AbstractTreeItem *TableViewContent::itemAtRow(int row) const {
      if (row < 0 || row >= m_items->size()) {
        return nullptr;
      }
      return m_items->at(row);
    }


    TableColumn *TableViewContent::visibleColumn(int colNum) const {
      return m_columns->getVisibleColumn(colNum);
    }


    void TableViewContent::clearActiveCell() {
      *m_activeCell = QPair<GuardedItem, int>(nullptr, -1);
    }


    // The anchor stays: a Shift range after a row click or a drag starts
    // from it.
    void TableViewContent::clearColumnSelection() {
      *m_lastShiftArrowSelectedCell = QPair<GuardedItem, int>(nullptr, -1);
      m_rowsWithActiveColumnSelected->clear();
    }


    bool TableViewContent::cellSelected(AbstractTreeItem *row) const {
      for (const GuardedItem &selected : *m_rowsWithActiveColumnSelected) {
        if (selected && selected == row) {
          return true;
        }
      }
      return false;
    }


    void TableViewContent::copyCellSelection(bool allCells) {
      if (!hasActiveCell()) {
        return;
      }
      TableColumn *column = visibleColumn(m_activeCell->second);
      const QString title = column->getTitle();
      // Read once as formatted text before anything is written, because the active row can be
      // among the targets.
      const QString value = m_activeCell->first->getFormattedData(title);

      QList<AbstractTreeItem *> targets;
      if (allCells) {
        targets = m_model->getItems(0, m_model->getVisibleRowCount());
      }
      else {
        for (const GuardedItem &row : *m_rowsWithActiveColumnSelected) {
          if (row) {
            targets.append(row);
          }
        }
      }

      {
        // The targets are plain pointers now and have to outlive the question boxes, which the
        // hold provides for. The block ends it before cellDataChanged() asks for a rebuild or a
        // new filter pass.
        const TreeWorkHold hold(m_model->getDataModel());
        // No skips one row, No to all ends the loop and keeps what was written, and Yes to all
        // stops the questions. Over three rows with warnings, the answers Yes, No, Yes to all
        // write the first and the third.
        bool ask = true;
        for (AbstractTreeItem *row : targets) {
          // A Shift+arrow range grows over read-only cells too, and a whole
          // column holds closed cells whose source would still take the
          // value (the measures of an edit-locked point): a greyed cell
          // keeps its value, as it does against the editor.
          if (!cellIsEditable(row, column)) {
            continue;
          }
          const QString warning = m_model->getWarningMessage(row, column, value);
          if (ask && !warning.isEmpty()) {
            const QMessageBox::StandardButton status = QMessageBox::warning(
                this, "Change cells?", warning,
                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
            if (status == QMessageBox::No) {
              continue;
            }
            if (status == QMessageBox::NoToAll) {
              break;
            }
            if (status == QMessageBox::YesToAll) {
              ask = false;
            }
          }
          row->setData(title, value);
        }
      }

      viewport()->update();
      cellDataChanged(column);
    }


    void TableViewContent::cellDataChanged(TableColumn const *col) {
      // The list is empty because no rows are to be removed, unlike in deleteSelectedRows(). The
      // rebuild is requested before modelDataChanged() starts the filter.
      if (col->hasNetworkStructureEffect()) {
        emit rebuildModels(QList<AbstractTreeItem *>());
      }
      emit modelDataChanged();
    }


    // An error of the item leaves the editor open and reaches the caller.
    TableColumn *TableViewContent::finishEditing() {
      // Returns the column that was written, so that the caller can move the active cell first and
      // pass the column to cellDataChanged() afterwards. Null means there was nothing to store.
      if (m_editWidget && hasActiveCell()) {
        TableColumn *column = visibleColumn(m_activeCell->second);
        {
          const TreeWorkHold hold(m_model->getDataModel());
          m_model->getDelegate()->saveData(m_editWidget, m_activeCell->first, column);
        }
        deleteEditor();
        // The focus goes back to the table, or the next key would not reach keyPressEvent().
        setFocus(Qt::OtherFocusReason);
        return column;
      }
      return nullptr;
    }


    void TableViewContent::cancelEditing() {
      deleteEditor();
      setFocus(Qt::OtherFocusReason);
      viewport()->update();
    }


    void TableViewContent::startEditing(bool byTyping, const QString &typed) {
      // The active row may have been scrolled away, but painting places the editor on a row on
      // screen, so it is brought back first. If it still cannot be found, the row is -1 and no
      // editor opens.
      if (indexOnScreen(m_activeCell->first) < 0) {
        scrollTo(m_activeCell->first);
        updateItemList();
      }
      const int row = indexOnScreen(m_activeCell->first);
      if (!cellIsEditable(row, m_activeCell->second)) {
        return;
      }
      deleteEditor();
      TableColumn *column = visibleColumn(m_activeCell->second);
      AbstractTableDelegate *delegate = m_model->getDelegate();
      // An editor the delegate cannot fill (the reference of a point without
      // measures) goes with its error: no parentless editor is left for the
      // next paint to show as a window of its own, or for Return to store.
      std::unique_ptr<QWidget> editor(delegate->getWidget(column));
      // Typing hands the typed text on to the delegate; a double click has none, and the editor is
      // filled from the cell alone.
      if (byTyping) {
        delegate->readData(editor.get(), m_activeCell->first, column, typed);
      }
      else {
        delegate->readData(editor.get(), m_activeCell->first, column);
      }
      // Nothing can throw on the delegate's behalf any more, so the member takes over the editor.
      // The viewport becomes its parent, which lets it be placed in the same coordinates as the
      // rows.
      m_editWidget = editor.release();
      m_editWidget->setParent(viewport());
      m_editWidget->installEventFilter(this);
      // Painting places the editor over its cell and shows it.
      viewport()->repaint();
      // repaint() has painted at once, where update() would only have queued it, so the editor is
      // already shown when it receives the focus.
      m_editWidget->setFocus(Qt::OtherFocusReason);
    }


    // The call can come out of the editor's own key event, by way of eventFilter(), so the widget
    // is deleted later, once that event is over. Clearing the member at once keeps painting and a
    // second call away from it.
    void TableViewContent::deleteEditor() {
      if (m_editWidget) {
        m_editWidget->removeEventFilter(this);
        m_editWidget->hide();
        m_editWidget->deleteLater();
        m_editWidget = nullptr;
      }
    }


    // While the tree filters, the rows' positions are unknown and the rows
    // below the filtered ones are placeholders: the active cell moves on
    // screen onto real rows only, and the view does not scroll.
    void TableViewContent::moveActiveCellDown() {
      const int activeRow = indexOnScreen(m_activeCell->first);
      if (activeRow < 0) {
        return;
      }
      // From the last row on screen the view scrolls by one. The active row then sits one place
      // higher in m_items, so its index is looked up again below.
      if (activeRow == m_items->size() - 1) {
        if (m_model->isFiltering()) {
          return;
        }
        const int top = m_model->indexOfVisibleItem(itemAtRow(0));
        verticalScrollBar()->setValue(qMin(top, m_model->getVisibleRowCount() - 1) + 1);
        updateItemList();
      }
      // At the end of the table the cell stays put: with 100 rows and 95 to 99 on screen,
      // scrolling leaves 96 to 99, the active row 99 has index 3 of 4, and the last item, which is
      // the same row, is taken.
      const int row = indexOnScreen(m_activeCell->first);
      AbstractTreeItem *next = nullptr;
      if (row >= 0 && row + 1 < m_items->size()) {
        next = itemAtRow(row + 1);
      }
      else if (!m_items->isEmpty()) {
        next = itemAtRow(m_items->size() - 1);
      }
      if (next && next->getPointerType() != AbstractTreeItem::None) {
        m_activeCell->first = next;
      }
      clearColumnSelection();
      viewport()->update();
    }


    void TableViewContent::moveActiveCellLeft() {
      // Column 1 is the leftmost place for the active cell, as column 0 holds the row numbers.
      m_activeCell->second = qMax(m_activeCell->second - 1, 1);
      // The column under the left edge may be partly cut off, so the view scrolls back by its full
      // width; the bar limits the value to its range.
      if (getColumnFromScreenX(0) == m_activeCell->second) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                        visibleColumn(m_activeCell->second)->getWidth());
      }
      clearColumnSelection();
      viewport()->update();
    }


    void TableViewContent::moveActiveCellRight() {
      const int columns = m_columns->getVisibleCount();
      // Stops at the last visible column: with 5 of them the index goes no further than 4.
      m_activeCell->second = qMin(m_activeCell->second + 1, columns - 1);
      if (getColumnFromScreenX(viewport()->width()) == m_activeCell->second) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        visibleColumn(m_activeCell->second)->getWidth());
      }
      clearColumnSelection();
      viewport()->update();
    }


    void TableViewContent::moveActiveCellUp() {
      const int activeRow = indexOnScreen(m_activeCell->first);
      // While the filter runs only a step from the top row is refused, because it needs the row's
      // position; steps between rows on screen do not.
      if (activeRow < 0 || (activeRow == 0 && m_model->isFiltering())) {
        return;
      }
      // From position 20 the bar goes to 19 and the new top row becomes active. From position 0 it
      // stays at 0, and the same row is taken again.
      if (activeRow == 0) {
        const int position = m_model->indexOfVisibleItem(m_activeCell->first);
        verticalScrollBar()->setValue(qMax(0, position - 1));
        updateItemList();
        m_activeCell->first = itemAtRow(0);
      }
      else {
        m_activeCell->first = itemAtRow(activeRow - 1);
      }
      clearColumnSelection();
      viewport()->update();
    }


    // Grows the cell selection towards the new row, or shrinks it when the
    // row is already selected.
    void TableViewContent::shiftArrowSelection(bool up) {
      // The range runs from the active cell to this far end. With no far end stored, the range
      // starts at the active cell.
      AbstractTreeItem *end = m_lastShiftArrowSelectedCell->first
                                  ? m_lastShiftArrowSelectedCell->first.data()
                                  : m_activeCell->first.data();
      const int position = m_model->indexOfVisibleItem(end);
      const int count = m_model->getVisibleRowCount();
      // Up needs a row above and down a row below, so with 10 rows down stops at position 9. A
      // position of -1, for a row that is not found, is turned away in both directions.
      if (up ? position < 1 : (position < 0 || position >= count - 1)) {
        return;
      }
      const QList<AbstractTreeItem *> neighbours =
          m_model->getItems(up ? position - 1 : position + 1, up ? position : position + 2);
      if (neighbours.isEmpty()) {
        return;
      }
      AbstractTreeItem *next = neighbours.first();

      // From active row 5, Shift+Down twice selects 6 and 7. Shift+Up then finds 6 already
      // selected, so 7 is removed and 6 becomes the far end; another one reaches the active row,
      // removes 6 and resets the far end to null.
      if (cellSelected(next) || next == m_activeCell->first) {
        m_rowsWithActiveColumnSelected->removeAll(end);
      }
      else {
        m_rowsWithActiveColumnSelected->append(next);
      }
      *m_lastShiftArrowSelectedCell = QPair<GuardedItem, int>(
          next == m_activeCell->first ? nullptr : next, m_activeCell->second);

      // The next row lies directly beside the old end, so if that end was at the edge of the
      // screen, moving by a single row brings the next one into view: up to its own position, down
      // by making the second row the top one.
      if (indexOnScreen(next) < 0) {
        if (up && indexOnScreen(end) == 0) {
          verticalScrollBar()->setValue(qMax(0, position - 1));
        }
        else if (!up && indexOnScreen(end) == m_items->size() - 1) {
          const int second = m_model->indexOfVisibleItem(itemAtRow(1));
          verticalScrollBar()->setValue(qMin(count, second));
        }
      }
      viewport()->update();
    }


    // Draws text, cell highlights and grid lines on the background that paintEvent() has filled
    // for the row. Cells away from the painted area are skipped, and pen and font are put back at
    // the end.
    void TableViewContent::paintRow(QPainter *painter, int rowNum, const QRect &painted) {
      AbstractTreeItem *item = itemAtRow(rowNum);
      const int h = horizontalScrollBar()->value();
      const int rowY = rowNum * m_rowHeight;
      const int top = verticalScrollBar()->value();
      const QPen oldPen = painter->pen();
      const QFont oldFont = painter->font();
      QPen gridPen(Qt::gray);
      gridPen.setCosmetic(true);

      // True for a measure that is its own point's reference measure; its row is set in bold. The
      // type test comes first because it is what makes the casts valid, and the null tests guard
      // rows without a measure or a point.
      const bool reference =
          item->getPointerType() == AbstractTreeItem::Measure && item->getPointer() &&
          static_cast<ControlMeasure *>(item->getPointer())->Parent() &&
          static_cast<ControlMeasure *>(item->getPointer())->Parent()->GetRefMeasure() ==
              item->getPointer();

      // Text is not clipped to its cell: elided to the cell's width, it may
      // still reach past it by a glyph's overhang, or by the ellipsis in a
      // cell narrower than one.
      QFont rowFont = painter->font();
      if (reference) {
        rowFont.setWeight(QFont::Bold);
      }
      const int overhang = QFontMetrics(rowFont).maxWidth();

      TableColumnList visibleCols = m_columns->getVisibleColumns();
      int textLeft = 3 - h;
      int columnLeft = 0;
      for (int c = 0; c < visibleCols.size(); c++) {
        TableColumn *column = visibleCols[c];
        // Neighbouring columns share their one-pixel border.
        const QPair<int, int> range(columnLeft, columnLeft + column->getWidth() - 1);
        // Advanced before the skip below, so that columns outside the painted area still push the
        // later ones along. Widths of 50 and 80 give the ranges 0 to 49 and 49 to 128.
        columnLeft += column->getWidth() - 1;
        const int cellLeft = range.first - h - 1;
        const int cellRight = range.second - h - 2;
        if (c > 0) {
          textLeft = cellLeft + 3;
        }
        if (cellRight + overhang < painted.left() || cellLeft - overhang > painted.right()) {
          continue;
        }
        QRect textArea(QPoint(textLeft, rowY + 3), QPoint(cellRight - 1, rowY + m_rowHeight - 5));
        const QRect cell(QPoint(cellLeft, rowY), QPoint(cellRight, rowY + m_rowHeight - 1));

        QString text;
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
        if (!column->getTitle().isEmpty()) {
          text = item->getFormattedData(column->getTitle());
          // Both indexes count visible columns, so they can be compared. The active cell keeps the
          // plain background, as its frame marks it; the other selected cells are highlighted.
          if (cellSelected(item) && c == m_activeCell->second) {
            if (item == m_activeCell->first) {
              painter->setPen(palette().text().color());
            }
            else {
              painter->fillRect(cell, palette().highlight().color());
              painter->setPen(palette().highlightedText().color());
            }
          }
          else if (item->isSelected()) {
            // Tested before editability: on a highlighted row the text needs the matching colour,
            // so grey for closed cells shows on unselected rows only.
            painter->setPen(palette().highlightedText().color());
          }
          else if (cellIsEditable(rowNum, c)) {
            painter->setPen(palette().text().color());
          }
          else {
            painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
          }
        }
        else {
          // Row numbers start at 1: with the bar at 20, the first row on screen reads 21.
          text = QString::number(top + rowNum + 1);
          const QColor base = item->isSelected() ? palette().highlight().color()
                                                 : palette().button().color();
          // Start and end of the gradient share this x, so the shading runs straight down, lighter
          // at the top and darker at the bottom.
          const int cx = (cellLeft + cellRight) / 2;
          QLinearGradient gradient(cx, rowY, cx, rowY + m_rowHeight - 1);
          gradient.setColorAt(0, base.lighter(110));
          gradient.setColorAt(1, base.darker(110));
          painter->fillRect(cell, gradient);
          painter->setPen(item->isSelected() ? palette().highlightedText().color()
                                             : palette().text().color());
          flags = Qt::AlignCenter | Qt::TextDontClip;
          textArea = cell;
        }

        painter->setFont(rowFont);
        const QString elided = QFontMetrics(painter->font()).elidedText(
            text, Qt::ElideRight, textArea.width() - 2);
        painter->drawText(textArea, flags, elided);
        painter->setFont(oldFont);

        // Each cell draws just its right border; the border on its left is the line of the column
        // before it.
        painter->setPen(gridPen);
        painter->drawLine(cellRight, rowY, cellRight, rowY + m_rowHeight);
      }

      QPen bottomPen(Qt::gray, 2);
      painter->setPen(bottomPen);
      painter->drawLine(-h - 1, rowY + m_rowHeight, visibleWidth(), rowY + m_rowHeight);
      painter->setPen(oldPen);
    }


    // Stores an open edit in the old cell before it picks the new one. The editor itself stays for
    // mousePressEvent() to remove.
    void TableViewContent::updateActiveCell(QPoint screenPos) {
      if (m_editWidget && hasActiveCell()) {
        TableColumn *column = visibleColumn(m_activeCell->second);
        try {
          {
            const TreeWorkHold hold(m_model->getDataModel());
            m_model->getDelegate()->saveData(m_editWidget, m_activeCell->first, column);
          }
          cellDataChanged(column);
        }
        catch (IException &e) {
          // Shown here, unlike in finishEditing(), which passes the error on: the click goes on to
          // choose its new cell, and no change is announced.
          QMessageBox::critical(this, "Failed to Set Data", e.what(), QMessageBox::Ok);
        }
      }

      // Kept before the cell is cleared: the end of this method compares it with the new column,
      // and -1 stands for no earlier cell.
      const int oldActiveColumn = m_activeCell->second;
      clearActiveCell();

      const int row = getRowFromScreenY(screenPos.y());
      if (row >= 0) {
        const int h = horizontalScrollBar()->value();
        const int rowY = row * m_rowHeight;
        const int columns = m_columns->getVisibleCount();
        for (int c = 0; c < columns; c++) {
          const QPair<int, int> range = m_columns->getVisibleXRange(c);
          const QRect cell(QPoint(range.first - h, rowY),
                           QPoint(range.second - h - 1, rowY + m_rowHeight - 1));
          // Without an earlier active column, a click on the row numbers sets no cell, so the
          // column stays -1 and the comparison below finds no change. With one, column 0 is set,
          // the cell selection is cleared, and mousePressEvent() then drops the cell.
          if (cell.contains(screenPos) && (oldActiveColumn != -1 || c != 0)) {
            *m_activeCell = QPair<GuardedItem, int>(itemAtRow(row), c);
            break;
          }
        }
      }

      // A cell selection belongs to one column. A click in the same column keeps it, so that Ctrl
      // can add rows; any other click ends it along with its anchor.
      if (m_activeCell->second != oldActiveColumn) {
        clearColumnSelection();
        m_lastDirectlySelectedRow = nullptr;
      }
    }


    QList<AbstractTreeItem *> TableViewContent::updateRowGroupSelection(int lastRow) {
      // The previous range is undone first, which lets a range shrink: with the anchor at row 3,
      // dragging to 6 and back to 4 leaves 5 and 6 deselected.
      for (const GuardedItem &item : *m_lastShiftSelection) {
        if (item) {
          selectRowItem(item, false);
          // withChildren() selected the children of these points after the last call, so they have
          // to be deselected along with them.
          if (item->getPointerType() == AbstractTreeItem::Point) {
            for (AbstractTreeItem *child : item->getChildren()) {
              child->setSelected(false);
            }
          }
        }
      }
      m_lastShiftSelection->clear();

      QList<AbstractTreeItem *> range;
      if (m_lastDirectlySelectedRow && itemAtRow(lastRow)) {
        // An anchor that is no longer visible is the model's error, which
        // the application reports.
        range = m_model->getItems(m_lastDirectlySelectedRow, itemAtRow(lastRow));
      }
      for (AbstractTreeItem *item : range) {
        selectRowItem(item, true);
        m_lastShiftSelection->append(item);
      }
      return range;
    }


    // The same for cells as updateRowGroupSelection() for rows: the previous range is taken out
    // before the new one goes in. Without an anchor nothing is added.
    void TableViewContent::updateColumnGroupSelection(AbstractTreeItem *item) {
      for (const GuardedItem &previous : *m_lastShiftSelection) {
        m_rowsWithActiveColumnSelected->removeAll(previous);
      }
      m_lastShiftSelection->clear();

      if (m_lastDirectlySelectedRow) {
        for (AbstractTreeItem *row : m_model->getItems(m_lastDirectlySelectedRow, item)) {
          m_lastShiftSelection->append(row);
          // A row may already be in the selection through Ctrl; testing for it keeps each row in
          // the list once.
          if (!cellSelected(row)) {
            m_rowsWithActiveColumnSelected->append(row);
          }
        }
      }
    }


    // Besides building the list this selects the children, so that the flags agree with the rows
    // that are announced. A point with 3 measures yields 4 items; items of other types are passed
    // on alone.
    QList<AbstractTreeItem *> TableViewContent::withChildren(
        const QList<AbstractTreeItem *> &items) {
      QList<AbstractTreeItem *> expanded;
      for (AbstractTreeItem *item : items) {
        expanded.append(item);
        if (item->getPointerType() == AbstractTreeItem::Point) {
          for (AbstractTreeItem *child : item->getChildren()) {
            child->setSelected(true);
            expanded.append(child);
          }
        }
      }
      return expanded;
    }


    // A measure row's point shares its row selection.
    void TableViewContent::selectRowItem(AbstractTreeItem *item, bool selected) {
      if (item->getPointerType() == AbstractTreeItem::Measure && item->parent()) {
        item->parent()->setSelected(selected);
      }
      item->setSelected(selected);
    }


    // The active cell names its column by its place among the shown ones,
    // which a column shown or hidden to its left moves: the cell, with its
    // open editor and its cell selection, stays on its column, so that an
    // edit is stored where it was typed, and goes when its column is hidden.
    void TableViewContent::followActiveColumn() {
      // m_shownColumns still holds the columns as they were before the change. If four are shown
      // and the cell is at index 3, hiding the column at index 1 moves the same column to index 2,
      // and the cell follows it there.
      const int active = m_activeCell->second;
      TableColumn *column =
          active >= 0 && active < m_shownColumns.size() ? m_shownColumns[active] : nullptr;
      // Updated even when there is no active cell, or the next change would be compared with an
      // outdated list.
      m_shownColumns = shownColumns();
      if (!column) {
        return;
      }
      const int place = m_shownColumns.indexOf(column);
      if (place >= 0) {
        m_activeCell->second = place;
        return;
      }
      // The column has been hidden. What was typed goes unsaved with the editor, and the cell
      // selection is cleared because its column is no longer there.
      deleteEditor();
      clearActiveCell();
      clearColumnSelection();
    }


    // The order must match the numbering that visibleColumn() uses, because followActiveColumn()
    // writes a place in this list into the active cell.
    QList<TableColumn *> TableViewContent::shownColumns() const {
      QList<TableColumn *> shown;
      for (int i = 0; i < m_columns->size(); i++) {
        if ((*m_columns)[i]->isVisible()) {
          shown.append((*m_columns)[i]);
        }
      }
      return shown;
    }


    int TableViewContent::visibleWidth() const {
      // The columns' widths less their shared borders (the list's own figure takes two more off).
      return m_columns->getVisibleWidth() + 2;
    }
  }
}
