#ifndef RootItem_h
#define RootItem_h

#include <atomic>

#include "AbstractNullDataItem.h"
#include "AbstractParentItem.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The invisible root of every network editor tree, expanded from the
     * start. It alone keeps the last visible filtered item: the last
     * top-level item a running filter pass has linked so far, up to which
     * the GUI thread may walk the tree while the pass goes on. The pass
     * stores it after the item's own links (release), and readers load it
     * before walking (acquire). Deleting the root frees the whole tree.
     */
    class RootItem : public AbstractNullDataItem, public AbstractParentItem {
        Q_OBJECT

      public:
        RootItem();
        ~RootItem() override;

        void setLastVisibleFilteredItem(AbstractTreeItem *item) override;
        AbstractTreeItem *getLastVisibleFilteredItem() const override;

      private:
        std::atomic<AbstractTreeItem *> m_lastVisibleFilteredItem;
    };
  }
}

#endif
