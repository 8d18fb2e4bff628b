#ifndef AbstractTreeModel_h
#define AbstractTreeModel_h

#include <memory>

#include <QAtomicPointer>
#include <QFlags>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSize>

template <typename T> class QFutureWatcher;
class QMutex;

namespace Tavi {
  class ControlNet;

  namespace ZeruRir {
    class AbstractTreeItem;
    class BusyLeafItem;
    class FilterWidget;
    class RootItem;
    class TreeRetirement;
    class TreeView;

    /**
     * One tree of network editor items, two levels below an invisible root,
     * built from a control network and filtered by a filter widget, both in
     * the background, so that a network of any size never blocks the GUI
     * thread. It answers the views' and tables' questions: counts, the items
     * of a stretch of visible rows, positions, selections. The concrete
     * models supply only the rebuild.
     *
     * Who owns what, and which thread touches it:
     * - The model owns the shown root and its whole tree, the busy item, the
     *   filter snapshot and the roots of rebuilds it has started. Everything
     *   public, both install slots and every signal belong to the GUI
     *   thread.
     * - A rebuild builds a new tree on the global pool (mappedReduced,
     *   ordered and sequential reduce) under a root the model made for it;
     *   the shown tree is never touched by it. Only the newest rebuild is
     *   installed (a new future on the watcher drops the older one's
     *   notifications); the root of every superseded or cancelled rebuild
     *   is kept until its future has finished and then retired (below), so
     *   no partial tree is lost.
     * - A filter pass (filteredReduced, ordered and sequential reduce)
     *   evaluates only its own snapshot of the live filter widget, made on
     *   the GUI thread when the pass starts and deleted only once no pass
     *   uses it. Its workers write the visible flags and visible links of
     *   the shown tree; the GUI thread meanwhile writes only selection and
     *   expansion, and reads the links, which are atomics: each top-level
     *   item's subtree is linked before the reduce step links the item and
     *   stores it, last, as the root's last visible filtered item (release);
     *   readers load that item first (acquire) and walk no further than the
     *   part linked. There is no lock on the tree.
     * - The shown tree is retired only after every filter pass over it has
     *   been cancelled and awaited, and only once its successor is installed
     *   and announced (modelModified()), so that no view or table still
     *   lists its items. Retired trees, and the roots of finished rebuilds
     *   that were not installed, are freed on the global pool
     *   (TreeRetirement), never on the GUI thread; the model awaits them in
     *   awaitRetiredTrees() and when it is destroyed, unless an owner took
     *   the retirement over (releaseTrees()) to await it elsewhere.
     * - The counts of the shown tree are kept by its root (RootItem): made by
     *   the rebuild's and the pass's reduce steps on the pool and read by the
     *   GUI thread only when neither runs, so that no count, size or sort
     *   decision walks the tree on the GUI thread.
     * - Qt's pool and watchers order these threads in ways the thread
     *   sanitizer cannot see; the hand-overs are told to it (ThreadHandOff.h)
     *   at the start and end of every step.
     */
    class AbstractTreeModel : public QObject {
        Q_OBJECT

      public:
        enum InterestingItems {
          PointItems = 1,
          MeasureItems = 2,
          ImageItems = 4,
          AllItems = PointItems | MeasureItems | ImageItems
        };
        Q_DECLARE_FLAGS(InterestingItemsFlag, InterestingItems)

        AbstractTreeModel(ControlNet *controlNet, TreeView *v, QObject *parent = nullptr);
        ~AbstractTreeModel() override;

        //! Visible rows start to end - 1 (an end of -1: to the end), busy rows padding a pass.
        QList<AbstractTreeItem *> getItems(int start, int end,
                                           InterestingItemsFlag flags = AllItems,
                                           bool ignoreExpansion = false);
        //! Every interesting visible item from item1 to item2, both included, in that direction.
        QList<AbstractTreeItem *> getItems(AbstractTreeItem *item1, AbstractTreeItem *item2,
                                           InterestingItemsFlag flags = AllItems,
                                           bool ignoreExpansion = false);
        QList<AbstractTreeItem *> getSelectedItems(InterestingItemsFlag flags = AllItems,
                                                   bool ignoreExpansion = false);
        QMutex *getMutex() const;
        int getItemCount(InterestingItemsFlag flags) const;
        int getTopLevelItemCount() const;
        int getVisibleItemCount(InterestingItemsFlag flags, bool ignoreExpansion) const;
        int getVisibleTopLevelItemCount() const;
        int indexOfVisibleItem(AbstractTreeItem const *item, InterestingItemsFlag flags,
                               bool ignoreExpansion) const;

        void setFrozen(bool newFrozenState);
        /*!
         * Lifts a freeze taken only to keep the rows where they are: the
         * rebuild queued meanwhile starts, or the filter pass refused
         * meanwhile runs; with neither, the tree is left as it stands.
         */
        void thaw();
        bool isFrozen() const;
        void queueRebuild();
        bool isFiltering() const;
        bool isRebuilding() const;
        void setFilter(FilterWidget *newFilter);
        //! Deletes the shown tree here and now for an empty one (a rebuild retires it instead).
        void clear();
        ControlNet *getControlNetwork() const;
        QFutureWatcher<QAtomicPointer<RootItem>> *getRebuildWatcher() const;
        RootItem *getRootItem() const;
        TreeView *getView() const;
        //! Cancels the tables' sorts, the filter pass and the rebuild, and waits for them.
        void stopWorking();
        /**
         * Returns once the trees this model no longer shows are freed: their
         * items stay connected to their sources until then, so the network's
         * objects may be deleted only after this (and stopWorking()).
         */
        void awaitRetiredTrees();
        /**
         * For an owner about to delete the model once its views are gone:
         * its work is stopped and awaited, every tree it holds (the shown
         * one and those of its rebuilds) goes to the pool to be freed, and
         * the retirement that frees them, with the trees retired before, is
         * the caller's: the model is left with an empty tree, and its
         * destruction waits for none of them. The caller awaits the
         * retirement before any network object goes, so the trees of
         * several models are freed side by side.
         */
        std::unique_ptr<TreeRetirement> releaseTrees();
        //! (-1, -1) while filtering: the widest visible row and the number of rows.
        QSize getVisibleSize(int indentation) const;
        void setGlobalSelection(bool selected, InterestingItemsFlag flags = AllItems);

        static bool itemIsInteresting(AbstractTreeItem *item, InterestingItemsFlag flags);

        /**
         * Whether the item lies under a root other than the shown one: in a
         * tree this model has let go, which is freed off the GUI thread.
         * Views drop such items when they refresh for the new tree, before
         * it is freed; an item of no tree (a busy row) is of none other.
         */
        bool isOfAnotherTree(const AbstractTreeItem *item) const;

      public slots:
        void applyFilter();
        virtual void rebuildItems() = 0;

      signals:
        void cancelSort();
        void modelModified();
        void filterProgressChanged(int);
        void filterProgressRangeChanged(int, int);
        void rebuildProgressChanged(int);
        void rebuildProgressRangeChanged(int, int);
        void treeSelectionChanged(QList<AbstractTreeItem *>);
        void tableSelectionChanged(QList<AbstractTreeItem *>);
        //! -1 for the visible count while a rebuild or filter pass runs.
        void filterCountsChanged(int visibleTopLevelItemCount, int topLevelItemCount);

      protected:
        /**
         * For the concrete rebuilds: a new root for a rebuild about to
         * start, owned by the model until installed or freed. Its workers
         * make their items under it and hand over through it.
         */
        RootItem *newRebuildRoot();
        /**
         * Starts the rebuild whose root newRebuildRoot() gave: the future
         * of the mapped-reduced run goes to the rebuild watcher, and the one
         * it replaces is cancelled and its tree freed once it has finished.
         */
        void startRebuild(RootItem *root, const QFuture<QAtomicPointer<RootItem>> &future);
        //! The common start of every rebuild: false while frozen (the rebuild is queued).
        bool beginRebuild();

      private slots:
        void applyFilterDone();
        void rebuildItemsDone();

      private:
        AbstractTreeModel(const AbstractTreeModel &) = delete;
        AbstractTreeModel &operator=(const AbstractTreeModel &) = delete;

        class FilterFunctor;
        struct Rebuild {
          QFuture<QAtomicPointer<RootItem>> future;
          RootItem *root;
        };

        AbstractTreeItem *nextItem(AbstractTreeItem *current, InterestingItemsFlag flags,
                                   bool ignoreExpansion) const;
        AbstractTreeItem *firstVisibleItem(InterestingItemsFlag flags,
                                           bool ignoreExpansion) const;
        void selectItems(AbstractTreeItem *item, bool selected, InterestingItemsFlag flags);
        //! The item kinds the flags select, as the root's tallies take them.
        static int typeMask(InterestingItemsFlag flags);
        void stopFilterPass();
        //! Frees the trees of finished rebuilds that were not installed.
        void freeFinishedRebuilds();
        //! Stops the work and retires every tree held; an empty root is left shown.
        void retireEveryTree();

        RootItem *m_root;
        QFutureWatcher<QAtomicPointer<AbstractTreeItem>> *m_filterWatcher;
        QFutureWatcher<QAtomicPointer<RootItem>> *m_rebuildWatcher;
        QMutex *m_mutex;
        BusyLeafItem *m_busyItem;
        TreeView *m_view;
        ControlNet *m_network;
        FilterWidget *m_filterWidget;
        FilterWidget *m_filterSnapshot;
        bool m_refilterQueued;
        bool m_filtering;
        bool m_rebuilding;
        bool m_frozen;
        //! A filter pass was asked for while frozen.
        bool m_filterRefused;
        bool m_rebuildQueued;
        //! The running rebuild (root null when none), then those superseded, oldest first.
        Rebuild m_currentRebuild;
        QList<Rebuild> *m_abandonedRebuilds;
        TreeRetirement *m_retirement;
    };
  }
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Tavi::ZeruRir::AbstractTreeModel::InterestingItemsFlag)

#endif
