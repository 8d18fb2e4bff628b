/*
 * Builds a childless point row; AbstractTreeItem is a virtual base, so this constructor must
 * initialize it itself.
 */
#include "PointLeafItem.h"

namespace Tavi {
  namespace ZeruRir {
    PointLeafItem::PointLeafItem(ControlPoint *cp, int avgCharWidth, AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractPointItem(cp, avgCharWidth, parent),
          AbstractLeafItem(parent) {
    }


    PointLeafItem::~PointLeafItem() {
    }
  }
}
