/*
 * Joins the image item and the parent item into one tree item that can hold children.
 */
#include "ConnectionParentItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so the most derived class has to construct it.
    ConnectionParentItem::ConnectionParentItem(ControlCubeGraphNode *node, int avgCharWidth,
                                               AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractImageItem(node, avgCharWidth, parent),
          AbstractParentItem(parent) {
    }


    ConnectionParentItem::~ConnectionParentItem() {
    }


    void ConnectionParentItem::addChild(AbstractTreeItem *child) {
      AbstractParentItem::addChild(child);
    }
  }
}
