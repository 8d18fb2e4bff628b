#ifndef ImageParentItem_h
#define ImageParentItem_h

#include "AbstractImageItem.h"
#include "AbstractParentItem.h"

namespace Tavi {
  class ControlCubeGraphNode;

  namespace ZeruRir {
    /**
     * An image with children: the top-level rows of the image tree (the
     * points measured on it) and of the connection tree (the images that
     * share a point with it).
     */
    class ImageParentItem : public AbstractImageItem, public AbstractParentItem {
      public:
        ImageParentItem(ControlCubeGraphNode *node, int avgCharWidth,
                        AbstractTreeItem *parent = nullptr);
        ~ImageParentItem() override;
    };
  }
}

#endif
