#ifndef AbstractParentItem_h
#define AbstractParentItem_h

#include <atomic>

#include "AbstractTreeItem.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The structure half of an item with children: it owns them, in the
     * order they were added, and deletes them when it goes. Its first and
     * last visible child are written by the filter pass (atomics, see
     * AbstractTreeItem).
     */
    class AbstractParentItem : public virtual AbstractTreeItem {
      public:
        explicit AbstractParentItem(AbstractTreeItem *parent);
        ~AbstractParentItem() override;

        //! Null for a row out of range.
        AbstractTreeItem *childAt(int row) const override;
        QList<AbstractTreeItem *> getChildren() const override;
        AbstractTreeItem *getFirstVisibleChild() const override;
        AbstractTreeItem *getLastVisibleChild() const override;
        int indexOf(AbstractTreeItem *child) const override;
        int childCount() const override;
        //! Appends the child and becomes its parent; the child must be in no other list.
        void addChild(AbstractTreeItem *child) override;
        void setFirstVisibleChild(AbstractTreeItem *child) override;
        void setLastVisibleChild(AbstractTreeItem *child) override;

      private:
        QList<AbstractTreeItem *> *m_childItems;
        std::atomic<AbstractTreeItem *> m_firstVisibleChild;
        std::atomic<AbstractTreeItem *> m_lastVisibleChild;
    };
  }
}

#endif
