/*
 * Keeps the children in a list and the first and last visible child in atomics. addChild ties both
 * directions, list entry and parent pointer, so that indexOf and the child's parent agree. The
 * release stores pair with the acquire loads: a reader that sees a new visible child also sees
 * what the writer did before storing it.
 */
#include "AbstractParentItem.h"

namespace Tavi {
  namespace ZeruRir {
    AbstractParentItem::AbstractParentItem(AbstractTreeItem *parent)
        : AbstractTreeItem(parent), m_childItems(new QList<AbstractTreeItem *>),
          m_firstVisibleChild(nullptr), m_lastVisibleChild(nullptr) {
    }


    AbstractParentItem::~AbstractParentItem() {
      for (int i = 0; i < m_childItems->size(); i++) {
        delete (*m_childItems)[i];
        (*m_childItems)[i] = nullptr;
      }
      delete m_childItems;
      m_childItems = nullptr;
      m_firstVisibleChild.store(nullptr, std::memory_order_release);
      m_lastVisibleChild.store(nullptr, std::memory_order_release);
    }


    AbstractTreeItem *AbstractParentItem::childAt(int row) const {
      if (row < 0 || row >= m_childItems->size()) {
        return nullptr;
      }
      return m_childItems->at(row);
    }


    QList<AbstractTreeItem *> AbstractParentItem::getChildren() const {
      // The copy shares the pointers: the caller may reorder its list, but the items still belong
      // to this one.
      return *m_childItems;
    }


    AbstractTreeItem *AbstractParentItem::getFirstVisibleChild() const {
      return m_firstVisibleChild.load(std::memory_order_acquire);
    }


    AbstractTreeItem *AbstractParentItem::getLastVisibleChild() const {
      return m_lastVisibleChild.load(std::memory_order_acquire);
    }


    int AbstractParentItem::indexOf(AbstractTreeItem *child) const {
      // Gives -1 for an item that is not in the list.
      return m_childItems->indexOf(child);
    }


    int AbstractParentItem::childCount() const {
      return m_childItems->size();
    }


    void AbstractParentItem::addChild(AbstractTreeItem *child) {
      m_childItems->append(child);
      child->setParent(this);
    }


    void AbstractParentItem::setFirstVisibleChild(AbstractTreeItem *child) {
      m_firstVisibleChild.store(child, std::memory_order_release);
    }


    void AbstractParentItem::setLastVisibleChild(AbstractTreeItem *child) {
      m_lastVisibleChild.store(child, std::memory_order_release);
    }
  }
}
