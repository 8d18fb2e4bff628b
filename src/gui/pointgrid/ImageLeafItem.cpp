/*
 * Combines the image and leaf item classes into one row type.
 */
#include "ImageLeafItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so this class must pass it the parent itself.
    ImageLeafItem::ImageLeafItem(ControlCubeGraphNode *node, int avgCharWidth,
                                 AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractImageItem(node, avgCharWidth, parent),
          AbstractLeafItem(parent) {
    }


    ImageLeafItem::~ImageLeafItem() {
    }
  }
}
