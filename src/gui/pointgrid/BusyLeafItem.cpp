/*
 * Supplies an unselectable placeholder row with a fixed text.
 */
#include "BusyLeafItem.h"

namespace Tavi {
  namespace ZeruRir {
    // AbstractTreeItem is a virtual base, so this most derived class must initialize it itself,
    // and it is constructed first.
    BusyLeafItem::BusyLeafItem(AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractNullDataItem(parent), AbstractLeafItem(parent) {
      calcDataWidth(1);
    }


    BusyLeafItem::~BusyLeafItem() {
    }


    QString BusyLeafItem::busyText() {
      return "Working...";
    }


    QVariant BusyLeafItem::getData() const {
      return QVariant(busyText());
    }


    bool BusyLeafItem::isSelectable() const {
      return false;
    }
  }
}
