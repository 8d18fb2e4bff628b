#ifndef TreeViewContent_h
#define TreeViewContent_h

#include <QAbstractScrollArea>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>

#include "AbstractTreeItem.h"

namespace Tavi {
  namespace ZeruRir {
    class AbstractTreeModel;

    /**
     * The rows of a tree view: it asks the model for the items of the rows
     * on screen whenever the scroll position, the size or the model
     * changes, paints them itself (indentation, arrow boxes, alternating
     * colours, selection, hover) and turns clicks into selections and
     * expansions. The vertical scroll bar counts rows, the horizontal one
     * pixels.
     *
     * The items belong to the model, which replaces its whole tree on every
     * rebuild, so every item the content remembers (the rows on screen, the
     * pressed and hovered items, the anchor of shift-clicks and the last
     * shift range) is held by a guarded pointer: a click, a hover or a
     * paint after a rebuild never reaches a freed item. GUI thread only.
     */
    class TreeViewContent : public QAbstractScrollArea {
        Q_OBJECT

      public:
        explicit TreeViewContent(QWidget *parent);
        ~TreeViewContent() override;

        AbstractTreeModel *getModel() const;
        void setModel(AbstractTreeModel *someModel);

      public slots:
        void refresh();
        void updateItemList();
        void scrollTo(AbstractTreeItem *newlySelectedItem);
        void scrollTo(QList<AbstractTreeItem *> newlySelectedItems);
        void setAlternatingRowColors(bool newStatus);

      signals:
        void treeSelectionChanged();
        void treeSelectionChanged(QList<AbstractTreeItem *>);

      protected:
        void leaveEvent(QEvent *event) override;
        void keyPressEvent(QKeyEvent *event) override;
        void mouseDoubleClickEvent(QMouseEvent *event) override;
        void mouseMoveEvent(QMouseEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
        void paintEvent(QPaintEvent *event) override;
        void resizeEvent(QResizeEvent *event) override;
        void scrollContentsBy(int dx, int dy) override;

      private:
        using GuardedItem = QPointer<AbstractTreeItem>;

        TreeViewContent(const TreeViewContent &) = delete;
        TreeViewContent &operator=(const TreeViewContent &) = delete;

        void forgetItemsOfOtherTrees();
        //! The item of a viewport row; null under the last row.
        AbstractTreeItem *itemAtRow(int row) const;
        int rowCountOnScreen() const;
        QList<AbstractTreeItem *> selectWithChildren(AbstractTreeItem *item, bool selected);
        void paintItemText(QPainter *painter, int index, int rowY);
        void drawExpandArrow(QPainter *painter, AbstractTreeItem *item, const QRect &box);
        QRect getArrowRect(AbstractTreeItem *item) const;
        void setHorizontalRange();

        AbstractTreeModel *m_model;
        QList<GuardedItem> *m_items;
        QPair<GuardedItem, bool> *m_pressedItem;
        QPair<GuardedItem, bool> *m_hoveredItem;
        GuardedItem m_lastDirectlySelectedItem;
        QList<GuardedItem> *m_lastShiftSelection;
        int m_rowHeight;
        int m_contentWidth;
        bool m_alternatingRowColors;
    };
  }
}

#endif
