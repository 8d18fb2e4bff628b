#ifndef PointParentItem_h
#define PointParentItem_h

#include "AbstractPointItem.h"
#include "AbstractParentItem.h"

namespace Tavi {
  class ControlPoint;

  namespace ZeruRir {
    /**
     * A control point with its measures as children: the top-level rows of
     * the point tree.
     */
    class PointParentItem : public AbstractPointItem, public AbstractParentItem {
      public:
        PointParentItem(ControlPoint *cp, int avgCharWidth, AbstractTreeItem *parent = nullptr);
        ~PointParentItem() override;

        void addChild(AbstractTreeItem *child) override;
    };
  }
}

#endif
