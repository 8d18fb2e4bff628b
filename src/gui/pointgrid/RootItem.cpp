#include "RootItem.h"

namespace Tavi {
  namespace ZeruRir {
    RootItem::RootItem()
        : AbstractTreeItem(nullptr), AbstractNullDataItem(nullptr), AbstractParentItem(nullptr),
          m_lastVisibleFilteredItem(nullptr) {
      setExpanded(true);
    }


    RootItem::~RootItem() {
      m_lastVisibleFilteredItem.store(nullptr, std::memory_order_release);
    }


    void RootItem::setLastVisibleFilteredItem(AbstractTreeItem *item) {
      m_lastVisibleFilteredItem.store(item, std::memory_order_release);
    }


    AbstractTreeItem *RootItem::getLastVisibleFilteredItem() const {
      return m_lastVisibleFilteredItem.load(std::memory_order_acquire);
    }
  }
}
