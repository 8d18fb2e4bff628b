#ifndef MeasureLeafItem_h
#define MeasureLeafItem_h

#include "AbstractMeasureItem.h"
#include "AbstractLeafItem.h"

namespace Tavi {
  class ControlMeasure;

  namespace ZeruRir {
    /**
     * A control measure: the child rows of the point tree, one per measure
     * of the point.
     */
    class MeasureLeafItem : public AbstractMeasureItem, public AbstractLeafItem {
      public:
        MeasureLeafItem(ControlMeasure *cm, int avgCharWidth, AbstractTreeItem *parent = nullptr);
        ~MeasureLeafItem() override;
    };
  }
}

#endif
