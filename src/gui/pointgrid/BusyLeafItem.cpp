#include "BusyLeafItem.h"

namespace Tavi {
  namespace ZeruRir {
    BusyLeafItem::BusyLeafItem(AbstractTreeItem *parent)
        : AbstractTreeItem(parent), AbstractNullDataItem(parent), AbstractLeafItem(parent) {
      calcDataWidth(1);
    }


    BusyLeafItem::~BusyLeafItem() {
    }


    QVariant BusyLeafItem::getData() const {
      return QVariant(QString("Working..."));
    }


    bool BusyLeafItem::isSelectable() const {
      return false;
    }
  }
}
