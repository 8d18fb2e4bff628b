#ifndef PointLeafItem_h
#define PointLeafItem_h

#include "AbstractPointItem.h"
#include "AbstractLeafItem.h"

namespace Tavi {
  class ControlPoint;

  namespace ZeruRir {
    /**
     * A control point without children: the child rows of the image tree,
     * one per point measured on the image.
     */
    class PointLeafItem : public AbstractPointItem, public AbstractLeafItem {
      public:
        PointLeafItem(ControlPoint *cp, int avgCharWidth, AbstractTreeItem *parent = nullptr);
        ~PointLeafItem() override;
    };
  }
}

#endif
