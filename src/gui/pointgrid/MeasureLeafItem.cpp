/*
 * Builds a measure row from a measure item and a leaf item over one shared tree item.
 */
#include "MeasureLeafItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so the most derived class has to construct it itself.
    MeasureLeafItem::MeasureLeafItem(ControlMeasure *cm, int avgCharWidth, AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractMeasureItem(cm, avgCharWidth, parent),
          AbstractLeafItem(parent) {
    }


    MeasureLeafItem::~MeasureLeafItem() {
    }
  }
}
