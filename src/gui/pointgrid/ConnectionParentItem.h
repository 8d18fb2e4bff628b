#ifndef ConnectionParentItem_h
#define ConnectionParentItem_h

#include "AbstractImageItem.h"
#include "AbstractParentItem.h"

namespace Tavi {
  class ControlCubeGraphNode;

  namespace ZeruRir {
    /**
     * An image with children, like ImageParentItem, for callers that build
     * connection trees of their own.
     */
    class ConnectionParentItem : public AbstractImageItem, public AbstractParentItem {
      public:
        ConnectionParentItem(ControlCubeGraphNode *node, int avgCharWidth,
                             AbstractTreeItem *parent = nullptr);
        ~ConnectionParentItem() override;

        void addChild(AbstractTreeItem *child) override;
    };
  }
}

#endif
