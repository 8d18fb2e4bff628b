/*
 * Builds the point row that can hold children.
 */
#include "PointParentItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so it is initialized here.
    PointParentItem::PointParentItem(ControlPoint *cp, int avgCharWidth, AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractPointItem(cp, avgCharWidth, parent),
          AbstractParentItem(parent) {
    }


    PointParentItem::~PointParentItem() {
    }


    void PointParentItem::addChild(AbstractTreeItem *child) {
      // Children go to the parent-item base.
      AbstractParentItem::addChild(child);
    }
  }
}
