/*
 * Keeps counts of a two-level tree so that most questions about it need no walk. One known flag
 * guards the whole-tree counts and another the visible ones: changes clear a flag, and the
 * question methods recount on demand before they hand out a result. A filter pass fills the
 * visible counts in a fixed order: beginVisibleTally(), then tallyLinked() for each top-level item
 * it links, then finishVisibleTally(). Later expansion changes either adjust the expanded part or
 * clear the flag.
 */
#include "RootItem.h"

#include <QSet>

namespace Tavi {
  namespace ZeruRir {
    RootItem::Tally::Tally() : m_byType{0, 0, 0, 0}, m_widest(0) {
    }


    // The walk takes an item whose source is gone for none of the kinds.
    void RootItem::Tally::add(const AbstractTreeItem *item) {
      const AbstractTreeItem::InternalPointerType type = item->getPointerType();
      // The type serves as an array index below, so None has to be turned away first.
      if (type == AbstractTreeItem::None || !item->getPointer()) {
        return;
      }
      m_byType[type]++;
      // The widest value only grows, so a tally that must lose an item has to be built again from
      // empty.
      m_widest = qMax(m_widest, item->getDataWidth());
    }


    int RootItem::Tally::count(int typeMask) const {
      int total = 0;
      // Bit n of the mask selects kind n: (1 << Point) | (1 << ImageNode) adds up those two slots
      // and leaves the others out.
      for (int type = AbstractTreeItem::Point; type <= AbstractTreeItem::ImageNode; type++) {
        if (typeMask & (1 << type)) {
          total += m_byType[type];
        }
      }
      return total;
    }


    int RootItem::Tally::widest() const {
      return m_widest;
    }


    // An empty tree is fully counted by zeroed tallies, so both known flags start true. A tree
    // filled through addCountedChild() alone can therefore answer itemTally() without a walk.
    RootItem::RootItem()
        : AbstractTreeItem(nullptr), AbstractNullDataItem(nullptr), AbstractParentItem(nullptr),
          m_lastVisibleFilteredItem(nullptr), m_itemsKnown(true), m_linkedTopLevel(0),
          m_visibleKnown(true), m_visibleRecounted(false),
          m_expandedTopLevel(new QSet<AbstractTreeItem *>) {
      setExpanded(true);
    }


    RootItem::~RootItem() {
      // Cleared before the base destructors run, so the root stops handing out an item of a tree
      // that is about to be freed.
      m_lastVisibleFilteredItem.store(nullptr, std::memory_order_release);
      delete m_expandedTopLevel;
      m_expandedTopLevel = nullptr;
    }


    void RootItem::setLastVisibleFilteredItem(AbstractTreeItem *item) {
      m_lastVisibleFilteredItem.store(item, std::memory_order_release);
    }


    AbstractTreeItem *RootItem::getLastVisibleFilteredItem() const {
      return m_lastVisibleFilteredItem.load(std::memory_order_acquire);
    }


    void RootItem::addChild(AbstractTreeItem *child) {
      AbstractParentItem::addChild(child);
      m_itemsKnown = false;
    }


    // The child's own children must be in place already, as later ones are not counted here. The
    // known flag is left alone: after a plain addChild() the next question still recounts
    // everything.
    void RootItem::addCountedChild(AbstractTreeItem *child) {
      AbstractParentItem::addChild(child);
      m_items.add(child);
      for (int i = 0; i < child->childCount(); i++) {
        m_items.add(child->childAt(i));
      }
    }


    const RootItem::Tally &RootItem::itemTally() {
      if (!m_itemsKnown) {
        recountItems();
      }
      return m_items;
    }


    void RootItem::forgetCounts() {
      m_itemsKnown = false;
      m_visibleKnown = false;
    }


    void RootItem::forgetVisibleCounts() {
      m_visibleKnown = false;
    }


    void RootItem::beginVisibleTally() {
      m_linkedTopLevel = 0;
      m_visibleTopLevel = Tally();
      m_visibleChildren = Tally();
      m_expandedChildren = Tally();
    }


    void RootItem::tallyLinked(AbstractTreeItem *item) {
      m_linkedTopLevel++;
      m_visibleTopLevel.add(item);
      for (AbstractTreeItem *child = item->getFirstVisibleChild(); child;
           child = child->getNextVisiblePeer()) {
        m_visibleChildren.add(child);
      }
    }


    // After a whole pass an item is linked exactly when it is visible.
    void RootItem::finishVisibleTally() {
      // Starts from empty because this also runs after a collapse, when the tally still holds the
      // collapsed item's children.
      m_expandedChildren = Tally();
      for (AbstractTreeItem *item : *m_expandedTopLevel) {
        if (item->isVisible()) {
          tallyExpanded(item);
        }
      }
      m_visibleRecounted = false;
      m_visibleKnown = true;
    }


    int RootItem::linkedTopLevelCount() {
      ensureVisibleCounts();
      return m_linkedTopLevel;
    }


    const RootItem::Tally &RootItem::visibleTopLevelTally() {
      ensureVisibleCounts();
      return m_visibleTopLevel;
    }


    const RootItem::Tally &RootItem::visibleChildTally(bool ignoreExpansion) {
      ensureVisibleCounts();
      return ignoreExpansion ? m_visibleChildren : m_expandedChildren;
    }


    // A collapse can take the widest child away: the expanded part is made
    // again from the expanded items alone, never from the whole tree.
    void RootItem::childExpansionChanged(AbstractTreeItem *child) {
      // The set is updated even while the counts are unknown, since finishVisibleTally() builds
      // the expanded part from it.
      if (child->isExpanded()) {
        m_expandedTopLevel->insert(child);
      }
      else {
        m_expandedTopLevel->remove(child);
      }
      if (!m_visibleKnown) {
        return;
      }
      // Adjusting in place takes isVisible() to mean linked, which is relied on only after a whole
      // pass; counts from a walk are dropped instead.
      if (m_visibleRecounted) {
        m_visibleKnown = false;
      }
      else if (child->isExpanded() && child->isVisible()) {
        // This adds to the tally, so it must follow a real change: a second call for an item
        // already expanded would count its children twice.
        tallyExpanded(child);
      }
      else if (child->isVisible()) {
        finishVisibleTally();
      }
    }


    void RootItem::recountItems() {
      m_items = Tally();
      for (int i = 0; i < childCount(); i++) {
        AbstractTreeItem *child = childAt(i);
        m_items.add(child);
        for (int j = 0; j < child->childCount(); j++) {
          m_items.add(child->childAt(j));
        }
      }
      m_itemsKnown = true;
    }


    void RootItem::recountVisible() {
      beginVisibleTally();
      for (AbstractTreeItem *item = getFirstVisibleChild(); item;
           item = item->getNextVisiblePeer()) {
        tallyLinked(item);
        if (item->isExpanded()) {
          tallyExpanded(item);
        }
      }
      // Tells childExpansionChanged() to drop these counts rather than adjust them.
      m_visibleRecounted = true;
      m_visibleKnown = true;
    }


    void RootItem::tallyExpanded(AbstractTreeItem *item) {
      for (AbstractTreeItem *child = item->getFirstVisibleChild(); child;
           child = child->getNextVisiblePeer()) {
        m_expandedChildren.add(child);
      }
    }


    void RootItem::ensureVisibleCounts() {
      if (!m_visibleKnown) {
        recountVisible();
      }
    }
  }
}
