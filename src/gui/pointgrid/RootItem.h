#ifndef RootItem_h
#define RootItem_h

#include <atomic>

#include "AbstractNullDataItem.h"
#include "AbstractParentItem.h"

template <typename T> class QSet;

namespace Tavi {
  namespace ZeruRir {
    /**
     * The invisible root of every network editor tree, expanded from the
     * start. It alone keeps the last visible filtered item: the last
     * top-level item a running filter pass has linked so far, up to which
     * the GUI thread may walk the tree while the pass goes on. The pass
     * stores it after the item's own links (release), and readers load it
     * before walking (acquire). Deleting the root frees the whole tree.
     *
     * It also keeps the counts of its tree, so that no count walks a tree
     * of millions of items on the GUI thread: the items of each kind in the
     * whole tree, and what the visible walk meets (the top-level items
     * linked, and the visible children of those, of all of them and of the
     * expanded ones, by kind, with the widest of each). Who writes them:
     * - The whole-tree counts are made by the rebuild's reduce step, one
     *   child at a time on a pool thread, through addCountedChild(), before
     *   the GUI thread takes the tree over.
     * - The visible counts are made by the filter pass's reduce step, one
     *   top-level item at a time on a pool thread, as it links each one
     *   (beginVisibleTally(), tallyLinked()); the GUI thread forgets them
     *   before the pass starts and reads them only after it has ended
     *   (finishVisibleTally(), on the GUI thread, adds the expanded part).
     * - Everything else runs on the GUI thread while no pass runs: an
     *   expansion change of a linked top-level item adjusts the expanded
     *   counts by that item's own visible children; the set of expanded
     *   top-level items is the GUI thread's alone at all times.
     * - A source that goes (the walk then passes its item by), a cancelled
     *   pass or a child added plainly makes the counts unknown; the next
     *   question walks the tree once on the GUI thread and keeps the answer,
     *   which an expansion change then drops again.
     * The known flags are atomics; the counts themselves need no lock, as
     * the hand-overs of the rebuild and the pass order them.
     */
    class RootItem : public AbstractNullDataItem, public AbstractParentItem {
        Q_OBJECT

      public:
        //! Items of the kinds a mask selects (bit 1 << InternalPointerType), and the widest of them.
        class Tally {
          public:
            Tally();
            //! Counts an item whose source is there; one whose source is gone counts as none.
            void add(const AbstractTreeItem *item);
            int count(int typeMask) const;
            int widest() const;

          private:
            int m_byType[4];
            int m_widest;
        };

        RootItem();
        ~RootItem() override;

        void setLastVisibleFilteredItem(AbstractTreeItem *item) override;
        AbstractTreeItem *getLastVisibleFilteredItem() const override;

        //! A child added by hand leaves the whole-tree counts to be made again.
        void addChild(AbstractTreeItem *child) override;
        //! A rebuild's child, counted with its children as they are.
        void addCountedChild(AbstractTreeItem *child);
        //! Every item of the tree by kind, visible or not.
        const Tally &itemTally();

        void forgetCounts() override;
        void forgetVisibleCounts();
        //! The first reduce step of a pass: nothing is linked yet.
        void beginVisibleTally();
        //! A reduce step has just linked this top-level item, its children linked before.
        void tallyLinked(AbstractTreeItem *item);
        //! The pass has linked everything: the expanded part follows on the GUI thread.
        void finishVisibleTally();

        //! What the visible walk meets: top-level items, then all or the expanded ones' children.
        int linkedTopLevelCount();
        const Tally &visibleTopLevelTally();
        const Tally &visibleChildTally(bool ignoreExpansion);

        void childExpansionChanged(AbstractTreeItem *child) override;

      private:
        void recountItems();
        void recountVisible();
        void tallyExpanded(AbstractTreeItem *item);
        void ensureVisibleCounts();

        std::atomic<AbstractTreeItem *> m_lastVisibleFilteredItem;
        Tally m_items;
        std::atomic<bool> m_itemsKnown;
        int m_linkedTopLevel;
        Tally m_visibleTopLevel;
        Tally m_visibleChildren;
        Tally m_expandedChildren;
        std::atomic<bool> m_visibleKnown;
        //! The visible counts came from a walk, not a pass: an expansion change drops them.
        bool m_visibleRecounted;
        QSet<AbstractTreeItem *> *m_expandedTopLevel;
    };
  }
}

#endif
