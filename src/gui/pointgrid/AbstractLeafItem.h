#ifndef AbstractLeafItem_h
#define AbstractLeafItem_h

#include "AbstractTreeItem.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The structure half of an item without children. It counts none and
     * has no visible children; every operation that would reach a child is
     * a programmer error, so callers test childCount() or
     * getFirstVisibleChild() before walking into an item.
     */
    class AbstractLeafItem : public virtual AbstractTreeItem {
      public:
        explicit AbstractLeafItem(AbstractTreeItem *parent);
        ~AbstractLeafItem() override;

        AbstractTreeItem *childAt(int row) const override;
        QList<AbstractTreeItem *> getChildren() const override;
        int indexOf(AbstractTreeItem *child) const override;
        int childCount() const override;
        void addChild(AbstractTreeItem *child) override;
        AbstractTreeItem *getFirstVisibleChild() const override;
        AbstractTreeItem *getLastVisibleChild() const override;
        void setFirstVisibleChild(AbstractTreeItem *child) override;
        void setLastVisibleChild(AbstractTreeItem *child) override;
    };
  }
}

#endif
