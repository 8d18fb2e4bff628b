#ifndef ImageLeafItem_h
#define ImageLeafItem_h

#include "AbstractImageItem.h"
#include "AbstractLeafItem.h"

namespace Tavi {
  class ControlCubeGraphNode;

  namespace ZeruRir {
    /**
     * An image without children: the child rows of the connection tree, one
     * per adjacent image.
     */
    class ImageLeafItem : public AbstractImageItem, public AbstractLeafItem {
      public:
        ImageLeafItem(ControlCubeGraphNode *node, int avgCharWidth,
                      AbstractTreeItem *parent = nullptr);
        ~ImageLeafItem() override;
    };
  }
}

#endif
