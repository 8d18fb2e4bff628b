/*
 * Paints the visible rows of a tree model and turns mouse input into selection and expansion. The
 * view keeps guarded pointers to one screenful of the model's items, which updateItemList()
 * fetches again on scrolling, resizing and filter progress; painting and hit tests read that list
 * by screen row. refresh() is the fuller step for a changed model: scroll ranges, then rows, then
 * letting go of items from former trees. Selections made by mouse go to the model through
 * treeSelectionChanged().
 */
#include "TreeViewContent.h"

#include <cmath>

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "AbstractTreeModel.h"
#include "IException.h"
#include "RowScroll.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      //! Indentation per level of the tree, in pixels.
      const int Indentation = 23;
    }


    TreeViewContent::TreeViewContent(QWidget *parent)
        : QAbstractScrollArea(parent), m_model(nullptr), m_items(new QList<GuardedItem>),
          m_pressedItem(new QPair<GuardedItem, bool>(nullptr, false)),
          m_hoveredItem(new QPair<GuardedItem, bool>(nullptr, false)),
          m_lastShiftSelection(new QList<GuardedItem>), m_rowHeight(fontMetrics().height() + 4),
          m_contentWidth(0), m_alternatingRowColors(false) {
      // Vertical scroll positions count rows and horizontal ones count pixels, so one step is a
      // single row or 10 pixels.
      verticalScrollBar()->setSingleStep(1);
      horizontalScrollBar()->setSingleStep(10);
      setMouseTracking(true);
      // Without tracking, moves would arrive only while a button is held, and the hover frame
      // would not follow the pointer.
      viewport()->setMouseTracking(true);
      setContextMenuPolicy(Qt::ActionsContextMenu);

      QAction *alternateRowsAct = new QAction("&Alternate row colors", this);
      alternateRowsAct->setCheckable(true);
      connect(alternateRowsAct, &QAction::toggled, this,
              &TreeViewContent::setAlternatingRowColors);
      addAction(alternateRowsAct);
      // Checked only after the connection is made: the toggled() it emits is what switches
      // m_alternatingRowColors from its initial false to true.
      alternateRowsAct->setChecked(true);
    }


    TreeViewContent::~TreeViewContent() {
      // The lists and pairs hold guards, not the items themselves, so no tree item is freed here.
      delete m_items;
      m_items = nullptr;
      delete m_pressedItem;
      m_pressedItem = nullptr;
      delete m_hoveredItem;
      m_hoveredItem = nullptr;
      delete m_lastShiftSelection;
      m_lastShiftSelection = nullptr;
    }


    AbstractTreeModel *TreeViewContent::getModel() const {
      return m_model;
    }


    void TreeViewContent::setModel(AbstractTreeModel *someModel) {
      // Refused before any connection is touched, so the view keeps working with its former model
      // after the exception.
      if (!someModel) {
        throw IException(IException::ProgrammerError, "Attempted to set a NULL model!",
                         TAVI_FILEINFO);
      }

      // Both names are overloaded, so the variant taking a list is picked once here and used alike
      // for disconnecting and connecting.
      const auto selectionSignal =
          qOverload<QList<AbstractTreeItem *>>(&TreeViewContent::treeSelectionChanged);
      const auto scrollSlot = qOverload<QList<AbstractTreeItem *>>(&TreeViewContent::scrollTo);
      // The former model must stop driving this view, or its signals would still cause refreshes
      // and scrolling, and selections made here would still reach it.
      if (m_model) {
        disconnect(m_model, &AbstractTreeModel::modelModified, this, &TreeViewContent::refresh);
        disconnect(m_model, &AbstractTreeModel::filterProgressChanged, this,
                   &TreeViewContent::updateItemList);
        disconnect(this, selectionSignal, m_model, &AbstractTreeModel::treeSelectionChanged);
        disconnect(m_model, &AbstractTreeModel::tableSelectionChanged, this, scrollSlot);
      }

      m_model = someModel;
      connect(m_model, &AbstractTreeModel::modelModified, this, &TreeViewContent::refresh);
      connect(m_model, &AbstractTreeModel::filterProgressChanged, this,
              &TreeViewContent::updateItemList);
      connect(this, selectionSignal, m_model, &AbstractTreeModel::treeSelectionChanged);
      connect(m_model, &AbstractTreeModel::tableSelectionChanged, this, scrollSlot);
      refresh();
    }


    // While the model filters, its size is unknown and the ranges stay.
    void TreeViewContent::refresh() {
      if (!m_model) {
        return;
      }
      if (!m_model->isFiltering()) {
        const QSize size = m_model->getVisibleSize(Indentation);
        m_contentWidth = size.width() + Indentation;
        // The last row may scroll up to the top of the viewport: 50 rows give positions 0 to 49,
        // and an empty tree gives just 0.
        verticalScrollBar()->setRange(0, qMax(0, size.height() - 1));
        setHorizontalRange();
      }
      // Comes after the ranges, because a shorter range can pull the scroll position back and the
      // rows are fetched from that position.
      updateItemList();
      forgetItemsOfOtherTrees();
      viewport()->update();
    }


    // What the view holds of a tree the model has let go reads as gone, as
    // it would had the tree been freed here: it is freed on the pool, later.
    void TreeViewContent::forgetItemsOfOtherTrees() {
      // Sets the guard to null but leaves list entries in place, so readers of
      // m_lastShiftSelection have to expect nulls. m_items needs no such pass, as refresh() has
      // just filled it from the current tree.
      auto forget = [this](GuardedItem &item) {
        if (item && m_model->isOfAnotherTree(item)) {
          item = nullptr;
        }
      };
      forget(m_pressedItem->first);
      forget(m_hoveredItem->first);
      forget(m_lastDirectlySelectedItem);
      for (GuardedItem &item : *m_lastShiftSelection) {
        forget(item);
      }
    }


    void TreeViewContent::updateItemList() {
      m_items->clear();
      if (m_model) {
        // The scroll value is the model row shown at the top, so index 0 of m_items is that row
        // and not the first row of the tree.
        const int top = verticalScrollBar()->value();
        for (AbstractTreeItem *item : m_model->getItems(top, top + rowCountOnScreen(),
                                                        AbstractTreeModel::AllItems, false)) {
          m_items->append(item);
        }
      }
      viewport()->update();
    }


    void TreeViewContent::scrollTo(AbstractTreeItem *newlySelectedItem) {
      // A measure has a visible row only while its parent is expanded, so the parent is opened
      // before the row index is looked up.
      if (newlySelectedItem->getPointerType() == AbstractTreeItem::Measure) {
        newlySelectedItem->parent()->setExpanded(true);
      }

      const int row =
          m_model->indexOfVisibleItem(newlySelectedItem, AbstractTreeModel::AllItems, false);
      RowScroll::reveal(this, row, m_rowHeight);
      viewport()->update();
    }


    void TreeViewContent::scrollTo(QList<AbstractTreeItem *> newlySelectedItems) {
      // Only the last item of the list is brought into view; an empty list leaves the position
      // alone.
      if (!newlySelectedItems.isEmpty()) {
        scrollTo(newlySelectedItems.last());
      }
    }


    void TreeViewContent::setAlternatingRowColors(bool newStatus) {
      m_alternatingRowColors = newStatus;
      viewport()->update();
    }


    void TreeViewContent::leaveEvent(QEvent *) {
      *m_hoveredItem = QPair<GuardedItem, bool>(nullptr, false);
      viewport()->update();
    }


    // No keyboard navigation or scrolling: Ctrl+A alone selects everything.
    void TreeViewContent::keyPressEvent(QKeyEvent *event) {
      // The modifiers must be exactly Ctrl, so Ctrl+Shift+A falls through to the other branch.
      if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        m_model->setGlobalSelection(true, AbstractTreeModel::AllItems);
        viewport()->update();
        // The model was changed directly above, so the signal without a list suffices; TreeView
        // forwards it to its own listeners.
        emit treeSelectionChanged();
      }
      else {
        // Bypasses QAbstractScrollArea's handler, which would scroll on the arrow and page keys.
        QWidget::keyPressEvent(event);
      }
    }


    void TreeViewContent::mouseDoubleClickEvent(QMouseEvent *event) {
      // Rows have equal height, so integer division finds the row: with 18 pixels per row, y = 40
      // lies in row 2.
      AbstractTreeItem *item = itemAtRow(event->pos().y() / m_rowHeight);
      if (item) {
        item->setExpanded(!item->isExpanded());
        refresh();
      }
    }


    void TreeViewContent::mouseMoveEvent(QMouseEvent *event) {
      *m_hoveredItem = QPair<GuardedItem, bool>(nullptr, false);
      AbstractTreeItem *item = itemAtRow(event->pos().y() / m_rowHeight);
      if (item) {
        // The same test decides in paintItemText() whether an arrow is drawn, so the box reacts
        // only where one is visible.
        const bool expandable = item->getFirstVisibleChild() != nullptr;
        const bool inArrow = expandable && getArrowRect(item).contains(event->pos());
        // The flag stored with the item tells whether the pointer is on the arrow. A row that
        // cannot be selected is remembered only for its arrow.
        if (item->isSelectable() || inArrow) {
          *m_hoveredItem = QPair<GuardedItem, bool>(item, inArrow);
        }
      }
      viewport()->update();
    }


    void TreeViewContent::mousePressEvent(QMouseEvent *event) {
      *m_pressedItem = QPair<GuardedItem, bool>(nullptr, false);
      AbstractTreeItem *item = itemAtRow(event->pos().y() / m_rowHeight);
      if (!item) {
        // A press below the last row clears the selection.
        if (m_model) {
          m_model->setGlobalSelection(false, AbstractTreeModel::AllItems);
        }
        viewport()->update();
        return;
      }

      const bool expandable = item->getFirstVisibleChild() != nullptr;
      const bool inArrow = expandable && getArrowRect(item).contains(event->pos());
      if (!item->isSelectable() && !inArrow) {
        viewport()->update();
        return;
      }
      *m_pressedItem = QPair<GuardedItem, bool>(item, inArrow);
      // A press on the arrow leaves the selection as it is; mouseReleaseEvent() does the
      // expanding.
      if (inArrow) {
        viewport()->update();
        return;
      }

      QList<AbstractTreeItem *> newlySelectedItems;
      if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl toggles the item together with its children. When that deselects them, the list
        // stays empty and is still announced below.
        newlySelectedItems = selectWithChildren(item, !item->isSelected());
        m_lastDirectlySelectedItem = item;
        m_lastShiftSelection->clear();
      }
      else if (event->modifiers() & Qt::ShiftModifier) {
        // The previous Shift range is undone first, while the anchor stays put. After a click on
        // row 3, Shift on row 7 and then on row 5 drops the first range before selecting the one
        // between 3 and 5. Entries that are gone read as null and are skipped.
        for (const GuardedItem &previous : *m_lastShiftSelection) {
          if (previous) {
            previous->setSelected(false);
          }
        }
        m_lastShiftSelection->clear();
        // With no anchor, because nothing was clicked yet or its tree was replaced, the range
        // stays empty and nothing gets selected.
        if (m_lastDirectlySelectedItem) {
          // An anchor filtered away or collapsed meanwhile is the model's
          // error, which the application reports.
          for (AbstractTreeItem *rangeItem : m_model->getItems(
                   m_lastDirectlySelectedItem, item, AbstractTreeModel::AllItems, false)) {
            m_lastShiftSelection->append(rangeItem);
            // A point brings its children along even when it is collapsed. They join the list too,
            // so that the next Shift click can undo them.
            if (rangeItem->getPointerType() == AbstractTreeItem::Point) {
              for (AbstractTreeItem *child : rangeItem->getChildren()) {
                child->setSelected(true);
                m_lastShiftSelection->append(child);
              }
            }
          }
        }
        for (const GuardedItem &rangeItem : *m_lastShiftSelection) {
          rangeItem->setSelected(true);
          newlySelectedItems.append(rangeItem);
        }
      }
      else {
        // Clears everything before selecting, since the reverse order would wipe out the new
        // selection as well.
        m_model->setGlobalSelection(false, AbstractTreeModel::AllItems);
        item->setSelected(true);
        newlySelectedItems.append(item);
        m_lastDirectlySelectedItem = item;
        if (item->getPointerType() == AbstractTreeItem::Point) {
          for (AbstractTreeItem *child : item->getChildren()) {
            child->setSelected(true);
            newlySelectedItems.append(child);
          }
        }
        // A later Shift click must not deselect items of a range that this click has already
        // replaced.
        m_lastShiftSelection->clear();
      }

      emit treeSelectionChanged(newlySelectedItems);
      viewport()->update();
    }


    void TreeViewContent::mouseReleaseEvent(QMouseEvent *event) {
      // Null if nothing was pressed or if refresh() has dropped the item's tree since the press.
      AbstractTreeItem *item = m_pressedItem->first;
      if (item && getArrowRect(item).contains(event->pos())) {
        item->setExpanded(!item->isExpanded());
        // Expanding or collapsing changes the number of rows, so the ranges and the row list are
        // both read again.
        refresh();
      }
      *m_pressedItem = QPair<GuardedItem, bool>(nullptr, false);
      viewport()->update();
    }


    void TreeViewContent::paintEvent(QPaintEvent *event) {
      if (!m_model) {
        QWidget::paintEvent(event);
        return;
      }

      const int top = verticalScrollBar()->value();
      const int rows = rowCountOnScreen();
      QPainter painter(viewport());
      painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

      // Runs over all screen rows, including those past the end of the tree, which get the plain
      // base color.
      for (int i = 0; i < rows; i++) {
        const int rowY = i * m_rowHeight;
        AbstractTreeItem *item = itemAtRow(i);
        QColor color = palette().base().color();
        if (item) {
          // Counts from the top of the tree and not of the screen, so a row keeps its color while
          // scrolling: row 5 is odd both as 3 + 2 and as 4 + 1.
          if (m_alternatingRowColors && (top + i) % 2 == 1) {
            color = palette().alternateBase().color();
          }
          if (item->isSelected()) {
            color = palette().highlight().color();
          }
        }
        painter.fillRect(0, rowY, viewport()->width(), m_rowHeight, color);

        if (item && m_hoveredItem->first == item && item->isSelectable()) {
          const QPen oldPen = painter.pen();
          painter.setPen(QPen(palette().highlight().color(), 1));
          const int h = horizontalScrollBar()->value();
          // The frame spans the whole scrollable width. With content 400 wide, a viewport of 300
          // and the scroll bar at its maximum of 110, the right edge is -110 + 410 - 1 = 299, the
          // last visible pixel.
          const int right = -h + qMax(m_contentWidth + horizontalScrollBar()->singleStep(),
                                      viewport()->width()) - 1;
          painter.drawRect(QRect(QPoint(-h, rowY + 1), QPoint(right, rowY + m_rowHeight - 2)));
          painter.setPen(oldPen);
        }
        if (item) {
          paintItemText(&painter, i, rowY);
        }
      }
    }


    void TreeViewContent::resizeEvent(QResizeEvent *event) {
      QAbstractScrollArea::resizeEvent(event);
      // A new width changes how far the content can scroll sideways, and a new height changes how
      // many rows have to be fetched.
      setHorizontalRange();
      updateItemList();
    }


    void TreeViewContent::scrollContentsBy(int dx, int dy) {
      QAbstractScrollArea::scrollContentsBy(dx, dy);
      // m_items covers just one screenful, so a new top row needs a new fetch.
      updateItemList();
    }


    AbstractTreeItem *TreeViewContent::itemAtRow(int row) const {
      // Rows below the end of the tree yield null, which callers treat as empty space.
      if (row < 0 || row >= m_items->size()) {
        return nullptr;
      }
      return m_items->at(row);
    }


    int TreeViewContent::rowCountOnScreen() const {
      // Rounds up so that a partly visible last row is included: 100 pixels at 18 per row make 6
      // rows.
      return int(std::ceil(double(viewport()->height()) / m_rowHeight));
    }


    // The children first, then the item; those left selected are collected.
    QList<AbstractTreeItem *> TreeViewContent::selectWithChildren(AbstractTreeItem *item,
                                                                  bool selected) {
      QList<AbstractTreeItem *> collected;
      if (item->childCount() > 0) {
        for (AbstractTreeItem *child : item->getChildren()) {
          child->setSelected(selected);
          if (selected) {
            collected.append(child);
          }
        }
      }
      item->setSelected(selected);
      if (selected) {
        collected.append(item);
      }
      return collected;
    }


    void TreeViewContent::paintItemText(QPainter *painter, int index, int rowY) {
      AbstractTreeItem *item = itemAtRow(index);
      // Each level shifts the text by 23 pixels: depth 2 scrolled by 10 starts at 36.
      const int textX = Indentation * item->getDepth() - horizontalScrollBar()->value();
      const QPen oldPen = painter->pen();
      if (item->isSelected()) {
        painter->setPen(palette().highlightedText().color());
      }

      if (item->getFirstVisibleChild()) {
        const QRect box = getArrowRect(item);
        const bool pressedInBox = m_pressedItem->first == item && m_pressedItem->second;
        const bool pointerInBox = m_hoveredItem->first == item && m_hoveredItem->second;
        // The fill shows only while the pointer is still on the pressed arrow; dragging off it
        // leaves just the frame.
        if (pressedInBox && pointerInBox) {
          QColor pressedColor = palette().button().color().darker(160);
          pressedColor.setAlpha(100);
          painter->fillRect(box, pressedColor);
        }
        // While any item is pressed, hovering over another arrow draws no frame.
        if (pressedInBox || (pointerInBox && !m_pressedItem->first)) {
          painter->drawRect(box);
        }
        drawExpandArrow(painter, item, box);
      }

      // Leaves two pixels free above and below: a row of 18 starting at 0 has text from 2 to 15,
      // the 14 pixels of the font's height.
      const QRect textArea(QPoint(textX, rowY + 2),
                           QPoint(viewport()->width() - 1, rowY + m_rowHeight - 3));
      painter->drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                        item->getData().toString());
      painter->setPen(oldPen);
    }


    void TreeViewContent::drawExpandArrow(QPainter *painter, AbstractTreeItem *item,
                                          const QRect &box) {
      const QPen oldPen = painter->pen();
      QPen arrowPen = oldPen;
      arrowPen.setWidth(2);
      arrowPen.setCapStyle(Qt::RoundCap);
      arrowPen.setJoinStyle(Qt::RoundJoin);
      painter->setPen(arrowPen);

      const int x1 = box.left(), y1 = box.top(), x2 = box.right(), y2 = box.bottom();
      if (item->isExpanded()) {
        // QRect's right() is left + width - 1, so the added 1 centers the tip. A box from 0 to 11
        // has its tip at x = 6, with strokes from x = 3 and x = 9.
        const int cx = (x1 + x2 + 1) / 2;
        painter->drawLine(x1 + 3, y1 + 4, cx, y2 - 4);
        painter->drawLine(x2 - 2, y1 + 4, cx, y2 - 4);
      }
      else {
        const int cy = (y1 + y2 + 1) / 2;
        painter->drawLine(x1 + 4, y1 + 3, x2 - 4, cy);
        painter->drawLine(x1 + 4, y2 - 2, x2 - 4, cy);
      }
      // The caller draws the item's text next and needs its own pen back.
      painter->setPen(oldPen);
    }


    QRect TreeViewContent::getArrowRect(AbstractTreeItem *item) const {
      if (!item) {
        return QRect();
      }
      // An item that is not on screen keeps row -1, which puts the box above the viewport: at 18
      // pixels per row it spans y = -15 to -4.
      int row = -1;
      for (int i = 0; i < m_items->size(); i++) {
        if (m_items->at(i) == item) {
          row = i;
          break;
        }
      }
      // The box ends just before the text: at depth 1, unscrolled, it covers x = 6 to 17 and the
      // text starts at 23.
      const int left = Indentation * item->getDepth() - horizontalScrollBar()->value() - 17;
      const int top = m_rowHeight / 2 + row * m_rowHeight - 6;
      return QRect(left, top, 12, 12);
    }


    void TreeViewContent::setHorizontalRange() {
      // Allows one step beyond the content: 400 wide in a viewport of 300 gives 110. Content 250
      // wide gives -40, which becomes 0, so nothing scrolls.
      const int maximum = m_contentWidth - viewport()->width() +
                          horizontalScrollBar()->singleStep();
      horizontalScrollBar()->setRange(0, qMax(0, maximum));
    }
  }
}
