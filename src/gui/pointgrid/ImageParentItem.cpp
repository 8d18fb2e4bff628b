/*
 * Combines the image and parent item classes into one row type.
 */
#include "ImageParentItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so this class must pass it the parent itself.
    ImageParentItem::ImageParentItem(ControlCubeGraphNode *node, int avgCharWidth,
                                     AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractImageItem(node, avgCharWidth, parent),
          AbstractParentItem(parent) {
    }


    ImageParentItem::~ImageParentItem() {
    }
  }
}
