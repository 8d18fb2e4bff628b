/*
 * Keeps a tree of control network items under one root, filters and rebuilds it on pool threads,
 * and answers the views' questions about visible rows. A filter pass evaluates top-level subtrees
 * in parallel and links the visible items in order; the queries then follow those links instead of
 * testing the filter again. A rebuild fills a separate root, which replaces the current one when
 * it finishes and is then filtered. Counts are unknown, reported as -1, while a pass runs, and
 * trees no longer needed go to the retirement object. Whoever deletes or swaps the root has to
 * stop the filter pass first, since its workers hold plain pointers into the tree.
 */
#include "AbstractTreeModel.h"

#include <QFontMetrics>
#include <QFutureWatcher>
#include <QMutex>
#include <QtConcurrent>

#include "AbstractTreeItem.h"
#include "BusyLeafItem.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "FilterWidget.h"
#include "HandedOverCopy.h"
#include "IException.h"
#include "RootItem.h"
#include "ThreadHandOff.h"
#include "TreeRetirement.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The filter step of a pass: it filters one top-level item's subtree
     * with the snapshot and keeps every item, so that each reaches the
     * reduce step, which links the visible ones under the root in order.
     */
    class AbstractTreeModel::FilterFunctor {
      public:
        using result_type = bool;

        //! The token is the root of the tree filtered: every step hands over through it.
        FilterFunctor(FilterWidget *fw, const void *token) : m_filter(fw), m_token(token) {
        }

        bool operator()(AbstractTreeItem *const &item) const {
          // The functor's own copy is taken over first, then the tree, because filterWorker()
          // reads both. The closing handOffFrom() pairs with the handOffTo() in
          // updateTopLevelLinks(), which reads what was written here.
          m_handOver.takeOver();
          handOffTo(m_token);
          filterWorker(item);
          handOffFrom(m_token);
          return true;
        }

        //! The item by value: Qt copies it out of its intermediate results in its own code.
        static void updateTopLevelLinks(QAtomicPointer<AbstractTreeItem> &root,
                                        AbstractTreeItem *item);

      private:
        void filterWorker(AbstractTreeItem *item) const;
        static void linkVisible(AbstractTreeItem *parent, AbstractTreeItem *child);

        FilterWidget *m_filter;
        const void *m_token;
        //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
        HandedOverCopy m_handOver;
    };


    void AbstractTreeModel::FilterFunctor::filterWorker(AbstractTreeItem *item) const {
      // An item whose source is gone shows nothing, and is never evaluated.
      const bool sourceGone = item->getPointerType() != AbstractTreeItem::None &&
                              !item->getPointer();
      // An item of type None that never had a source is shown, while one whose source has gone is
      // hidden. Without a filter each item with a living source is visible. The casts start from
      // void *, so getPointerType() has to name the exact class behind getPointer().
      switch (sourceGone ? AbstractTreeItem::None : item->getPointerType()) {
        case AbstractTreeItem::Point:
          item->setVisible(!m_filter ||
                           m_filter->evaluate(static_cast<ControlPoint *>(item->getPointer())));
          break;
        case AbstractTreeItem::Measure:
          item->setVisible(
              !m_filter || m_filter->evaluate(static_cast<ControlMeasure *>(item->getPointer())));
          break;
        case AbstractTreeItem::ImageNode:
          item->setVisible(!m_filter || m_filter->evaluate(static_cast<ControlCubeGraphNode *>(
                                            item->getPointer())));
          break;
        case AbstractTreeItem::None:
          item->setVisible(!sourceGone);
          break;
      }

      // Links of the previous pass are dropped before the children are visited, or linkVisible()
      // would append to the old chain. The setters run only where a link exists, so an item that
      // reports no visible children is not asked to store any.
      if (item->getFirstVisibleChild()) {
        item->setFirstVisibleChild(nullptr);
      }
      if (item->getLastVisibleChild()) {
        item->setLastVisibleChild(nullptr);
      }
      item->setNextVisiblePeer(nullptr);

      for (int i = 0; i < item->childCount(); i++) {
        AbstractTreeItem *child = item->childAt(i);
        // The recursion clears the child's own peer link, so it must come before the child is
        // linked. With children A, B and C and B hidden, the result is first = A, A's next peer =
        // C, last = C.
        filterWorker(child);
        if (child->isVisible()) {
          linkVisible(item, child);
        }
      }
    }


    void AbstractTreeModel::FilterFunctor::linkVisible(AbstractTreeItem *parent,
                                                       AbstractTreeItem *child) {
      if (!parent->getFirstVisibleChild()) {
        parent->setFirstVisibleChild(child);
        parent->setLastVisibleChild(child);
      }
      else {
        // The old last child must point to the new one before the last link moves on; otherwise a
        // reader could find a last child that the chain does not reach yet.
        parent->getLastVisibleChild()->setNextVisiblePeer(child);
        parent->setLastVisibleChild(child);
      }
    }


    // The item's subtree is linked (its filter step is over) before it is
    // linked here and stored, last, as the last visible filtered item. The
    // hand-overs go through the root as a RootItem, as the model and the
    // filter steps give it: its item base, a virtual one, lies elsewhere.
    void AbstractTreeModel::FilterFunctor::updateTopLevelLinks(
        QAtomicPointer<AbstractTreeItem> &root, AbstractTreeItem *item) {
      // RootItem derives from the item class virtually, and static_cast cannot go down from a
      // virtual base, hence dynamic_cast.
      const RootItem *const rootToken = dynamic_cast<RootItem *>(item->parent());
      handOffTo(rootToken);
      RootItem *const treeRoot = const_cast<RootItem *>(rootToken);
      // The reduce result is still null at the first item of a pass, which is the moment to clear
      // the root's links from the pass before. Relaxed access is enough because SequentialReduce
      // lets one reduce step run at a time.
      if (!root.loadRelaxed()) {
        root.storeRelaxed(item->parent());
        treeRoot->setFirstVisibleChild(nullptr);
        treeRoot->setLastVisibleChild(nullptr);
        treeRoot->setLastVisibleFilteredItem(nullptr);
        treeRoot->beginVisibleTally();
      }
      if (item->isVisible()) {
        linkVisible(treeRoot, item);
        treeRoot->tallyLinked(item);
        treeRoot->setLastVisibleFilteredItem(item);
      }
      handOffFrom(rootToken);
    }


    AbstractTreeModel::AbstractTreeModel(ControlNet *controlNet, TreeView *v, QObject *parent)
        : QObject(parent), m_root(nullptr), m_filterWatcher(nullptr), m_rebuildWatcher(nullptr),
          m_mutex(nullptr), m_busyItem(nullptr), m_view(v), m_network(controlNet),
          m_filterWidget(nullptr), m_filterSnapshot(nullptr), m_refilterQueued(false),
          m_filtering(false), m_rebuilding(false), m_frozen(false), m_filterRefused(false),
          m_rebuildQueued(false),
          m_currentRebuild{QFuture<QAtomicPointer<RootItem>>(), nullptr},
          m_abandonedRebuilds(new QList<Rebuild>), m_retirement(new TreeRetirement) {
      m_busyItem = new BusyLeafItem(nullptr);
      m_root = new RootItem;
      m_mutex = new QMutex;

      m_filterWatcher = new QFutureWatcher<QAtomicPointer<AbstractTreeItem>>;
      m_rebuildWatcher = new QFutureWatcher<QAtomicPointer<RootItem>>;
      // Connected before either watcher is given a future, so that a run that ends quickly cannot
      // finish unnoticed.
      connect(m_filterWatcher, &QFutureWatcherBase::finished, this,
              &AbstractTreeModel::applyFilterDone);
      connect(m_rebuildWatcher, &QFutureWatcherBase::finished, this,
              &AbstractTreeModel::rebuildItemsDone);
      connect(m_filterWatcher, &QFutureWatcherBase::progressValueChanged, this,
              &AbstractTreeModel::filterProgressChanged);
      connect(m_filterWatcher, &QFutureWatcherBase::progressRangeChanged, this,
              &AbstractTreeModel::filterProgressRangeChanged);
      connect(m_rebuildWatcher, &QFutureWatcherBase::progressValueChanged, this,
              &AbstractTreeModel::rebuildProgressChanged);
      connect(m_rebuildWatcher, &QFutureWatcherBase::progressRangeChanged, this,
              &AbstractTreeModel::rebuildProgressRangeChanged);
    }


    AbstractTreeModel::~AbstractTreeModel() {
      // Comes first: it waits for the workers, which still use the trees and the filter snapshot
      // deleted below. It leaves a new empty root behind, which is why m_root is deleted as well.
      retireEveryTree();
      delete m_retirement;
      m_retirement = nullptr;
      delete m_root;
      m_root = nullptr;

      delete m_filterWatcher;
      m_filterWatcher = nullptr;
      delete m_rebuildWatcher;
      m_rebuildWatcher = nullptr;
      delete m_busyItem;
      m_busyItem = nullptr;
      delete m_mutex;
      m_mutex = nullptr;
      delete m_filterSnapshot;
      m_filterSnapshot = nullptr;
      delete m_abandonedRebuilds;
      m_abandonedRebuilds = nullptr;
      m_view = nullptr;
      m_network = nullptr;
      m_filterWidget = nullptr;
    }


    QList<AbstractTreeItem *> AbstractTreeModel::getItems(int start, int end,
                                                          InterestingItemsFlag flags,
                                                          bool ignoreExpansion) {
      QList<AbstractTreeItem *> foundItems;
      AbstractTreeItem *lastVisibleFilteredItem = m_root->getLastVisibleFilteredItem();
      if (!lastVisibleFilteredItem) {
        return foundItems;
      }

      // A negative end asks for all rows from start on. Otherwise the range is half open: start 2
      // and end 5 skip two rows and return at most three.
      const bool toEnd = start >= 0 && end < 0;
      if ((end - start <= 0 && !toEnd) || m_root->childCount() == 0) {
        return foundItems;
      }

      AbstractTreeItem *currentItem = firstVisibleItem(flags, ignoreExpansion);
      int row = 0;
      bool goOn = true;
      auto stepFrom = [&](AbstractTreeItem *item) {
        // The last linked item was read once, at the top. If its parent has a later last child by
        // now, a running pass has linked more since, and the walk stops here instead of chasing a
        // chain that is still growing.
        if (item == lastVisibleFilteredItem &&
            item->parent()->getLastVisibleChild() != lastVisibleFilteredItem) {
          goOn = false;
          return item;
        }
        return nextItem(item, flags, ignoreExpansion);
      };

      while (row < start && goOn && currentItem) {
        currentItem = stepFrom(currentItem);
        row++;
      }
      while ((row < end || toEnd) && goOn && currentItem) {
        foundItems.append(currentItem);
        currentItem = stepFrom(currentItem);
        row++;
      }

      if (!toEnd) {
        // While a pass runs, the rows not linked yet are filled with the shared busy item, so one
        // pointer may appear many times in the list. An open-ended request has no size to fill up
        // to.
        while (isFiltering() && foundItems.size() < end - start) {
          foundItems.append(m_busyItem);
        }
      }
      return foundItems;
    }


    QList<AbstractTreeItem *> AbstractTreeModel::getItems(AbstractTreeItem *item1,
                                                          AbstractTreeItem *item2,
                                                          InterestingItemsFlag flags,
                                                          bool ignoreExpansion) {
      QList<AbstractTreeItem *> foundItems;
      if (m_root->childCount() == 0) {
        return foundItems;
      }

      AbstractTreeItem *currentItem = m_root->getFirstVisibleChild();
      // Either item may come first in the tree, so the walk stops at whichever it meets and takes
      // the other as the end.
      while (currentItem && currentItem != item1 && currentItem != item2) {
        currentItem = nextItem(currentItem, flags, ignoreExpansion);
      }
      if (!currentItem) {
        throw IException(IException::ProgrammerError,
                         "The first item passed to getItems(AbstractTreeItem*, "
                         "AbstractTreeItem*) is not visible in this model's tree",
                         TAVI_FILEINFO);
      }

      AbstractTreeItem *endItem = (currentItem == item1) ? item2 : item1;
      // The list runs from item1 to item2 whatever their order in the tree. With rows A, B, C,
      // item1 = C and item2 = A, the walk meets A first and prepends, giving C, B, A. If both are
      // the same item, the list holds it once.
      const bool append = currentItem == item1;
      auto add = [&](AbstractTreeItem *item) {
        if (append) {
          foundItems.append(item);
        }
        else {
          foundItems.prepend(item);
        }
      };

      while (currentItem && currentItem != endItem) {
        add(currentItem);
        currentItem = nextItem(currentItem, flags, ignoreExpansion);
      }
      if (!currentItem) {
        throw IException(IException::ProgrammerError,
                         "The second item passed to getItems(AbstractTreeItem*, "
                         "AbstractTreeItem*) is not visible in this model's tree",
                         TAVI_FILEINFO);
      }
      add(endItem);
      return foundItems;
    }


    QList<AbstractTreeItem *> AbstractTreeModel::getSelectedItems(InterestingItemsFlag flags,
                                                                  bool ignoreExpansion) {
      QList<AbstractTreeItem *> selectedItems;
      // The links are incomplete during a pass, so no selection is given at all rather than a part
      // of it.
      if (isFiltering()) {
        return selectedItems;
      }
      for (AbstractTreeItem *item = firstVisibleItem(flags, ignoreExpansion); item;
           item = nextItem(item, flags, ignoreExpansion)) {
        if (item->isSelected()) {
          selectedItems.append(item);
        }
      }
      return selectedItems;
    }


    QMutex *AbstractTreeModel::getMutex() const {
      return m_mutex;
    }


    int AbstractTreeModel::getItemCount(InterestingItemsFlag flags) const {
      return m_root->itemTally().count(typeMask(flags));
    }


    int AbstractTreeModel::getTopLevelItemCount() const {
      return m_root->childCount();
    }


    int AbstractTreeModel::getVisibleItemCount(InterestingItemsFlag flags,
                                               bool ignoreExpansion) const {
      if (isFiltering()) {
        return -1;
      }
      const int mask = typeMask(flags);
      // Top-level rows and their children are tallied apart, as only the children depend on
      // expansion. With ignoreExpansion, children of collapsed parents count too.
      return m_root->visibleTopLevelTally().count(mask) +
             m_root->visibleChildTally(ignoreExpansion).count(mask);
    }


    int AbstractTreeModel::getVisibleTopLevelItemCount() const {
      if (isFiltering()) {
        return -1;
      }
      return m_root->linkedTopLevelCount();
    }


    // Walks from the first visible row, so the cost grows with the index. -1 stands both for an
    // item not found under these flags and for a pass still running.
    int AbstractTreeModel::indexOfVisibleItem(AbstractTreeItem const *item,
                                              InterestingItemsFlag flags,
                                              bool ignoreExpansion) const {
      if (isFiltering()) {
        return -1;
      }
      int index = 0;
      for (AbstractTreeItem *current = firstVisibleItem(flags, ignoreExpansion); current;
           current = nextItem(current, flags, ignoreExpansion)) {
        if (current == item) {
          return index;
        }
        index++;
      }
      return -1;
    }


    void AbstractTreeModel::setFrozen(bool newFrozenState) {
      // Has to be cleared before work is started, because applyFilter() and beginRebuild() turn
      // work away while it is set.
      m_frozen = newFrozenState;
      if (!m_frozen) {
        m_filterRefused = false;
        // A queued rebuild takes the place of the filter pass, since rebuildItemsDone() applies
        // the filter to the new tree anyway.
        if (m_rebuildQueued) {
          rebuildItems();
          m_rebuildQueued = false;
        }
        else {
          applyFilter();
        }
      }
    }


    void AbstractTreeModel::thaw() {
      // Unlike setFrozen(false), which starts a rebuild or asks for a pass each time, this starts
      // work only if some was held back during the freeze.
      if (m_rebuildQueued || m_filterRefused) {
        setFrozen(false);
      }
      else {
        m_frozen = false;
      }
    }


    bool AbstractTreeModel::isFrozen() const {
      return m_frozen;
    }


    void AbstractTreeModel::queueRebuild() {
      m_rebuildQueued = true;
    }


    bool AbstractTreeModel::isFiltering() const {
      return m_filtering;
    }


    bool AbstractTreeModel::isRebuilding() const {
      return m_rebuilding;
    }


    void AbstractTreeModel::setFilter(FilterWidget *newFilter) {
      m_filterWidget = newFilter;
      if (newFilter) {
        connect(newFilter, &FilterWidget::filterChanged, this, &AbstractTreeModel::applyFilter);
        applyFilter();
      }
    }


    // No filter pass may still walk the tree that goes.
    void AbstractTreeModel::clear() {
      stopFilterPass();
      delete m_root;
      m_root = new RootItem;
    }


    ControlNet *AbstractTreeModel::getControlNetwork() const {
      return m_network;
    }


    QFutureWatcher<QAtomicPointer<RootItem>> *AbstractTreeModel::getRebuildWatcher() const {
      return m_rebuildWatcher;
    }


    RootItem *AbstractTreeModel::getRootItem() const {
      return m_root;
    }


    TreeView *AbstractTreeModel::getView() const {
      return m_view;
    }


    // The tables' sorts read the same items and sources, so they stop too.
    void AbstractTreeModel::stopWorking() {
      emit cancelSort();
      stopFilterPass();
      // Cancelling does not suppress the finished signal: rebuildItemsDone() still runs later and
      // starts the rebuild anew. The wait blocks the calling thread until the workers have let go
      // of the tree.
      m_rebuildWatcher->cancel();
      m_rebuildWatcher->waitForFinished();
    }


    void AbstractTreeModel::awaitRetiredTrees() {
      m_retirement->await();
    }


    std::unique_ptr<TreeRetirement> AbstractTreeModel::releaseTrees() {
      retireEveryTree();
      // The caller now owns the old retirement object with the trees given to it. A new one takes
      // its place at once, as the model goes on retiring trees through this pointer.
      std::unique_ptr<TreeRetirement> released(m_retirement);
      m_retirement = new TreeRetirement;
      return released;
    }


    QSize AbstractTreeModel::getVisibleSize(int indentation) const {
      if (isFiltering()) {
        return QSize(-1, -1);
      }
      // Top-level items lie one indentation deep, their children two.
      const int mask = typeMask(AllItems);
      const RootItem::Tally &topLevel = m_root->visibleTopLevelTally();
      const RootItem::Tally &children = m_root->visibleChildTally(false);
      int width = 0;
      // The height is a number of rows, not pixels. With an indentation of 20, a widest top-level
      // text of 90 and a widest child of 80, the width is max(90 + 20, 80 + 40) = 120.
      if (topLevel.count(mask) > 0) {
        width = topLevel.widest() + indentation;
      }
      if (children.count(mask) > 0) {
        width = qMax(width, children.widest() + 2 * indentation);
      }
      return QSize(width, topLevel.count(mask) + children.count(mask));
    }


    void AbstractTreeModel::setGlobalSelection(bool selected, InterestingItemsFlag flags) {
      selectItems(m_root, selected, flags);
    }


    bool AbstractTreeModel::itemIsInteresting(AbstractTreeItem *item,
                                              InterestingItemsFlag flags) {
      // An item whose source is gone shows nothing, and is never evaluated.
      const bool sourceGone = item->getPointerType() != AbstractTreeItem::None &&
                              !item->getPointer();
      // Items of type None match no flag, so walks and selections pass over them even when all
      // kinds are asked for.
      switch (sourceGone ? AbstractTreeItem::None : item->getPointerType()) {
        case AbstractTreeItem::Point:
          return flags.testFlag(PointItems);
        case AbstractTreeItem::Measure:
          return flags.testFlag(MeasureItems);
        case AbstractTreeItem::ImageNode:
          return flags.testFlag(ImageItems);
        case AbstractTreeItem::None:
          return false;
      }
      return false;
    }


    // Climbs to the topmost ancestor; the item must not be null. An item whose top is no RootItem
    // belongs to no tree and gives false.
    bool AbstractTreeModel::isOfAnotherTree(const AbstractTreeItem *item) const {
      const AbstractTreeItem *top = item;
      while (top->parent()) {
        top = top->parent();
      }
      return top != m_root && dynamic_cast<const RootItem *>(top);
    }


    void AbstractTreeModel::applyFilter() {
      if (m_frozen) {
        // Remembered so that thaw() knows a pass is owed.
        m_filterRefused = true;
        return;
      }
      // During a rebuild no pass is started on the tree about to be replaced, since
      // rebuildItemsDone() filters the new one.
      if (m_refilterQueued || !m_filterWidget || !m_rebuildWatcher->isFinished()) {
        return;
      }

      emit cancelSort();
      // Two passes must not write the same links, so the running one is cancelled and
      // applyFilterDone() starts the next. Further requests until then return above, and one
      // restart serves them all.
      if (m_filtering) {
        m_refilterQueued = true;
        m_filterWatcher->cancel();
        return;
      }

      // Filtering before the counts go out, so that listeners asking for
      // counts of their own learn that none are known.
      m_filtering = true;
      m_root->setLastVisibleFilteredItem(nullptr);
      m_root->forgetVisibleCounts();
      emit filterCountsChanged(-1, getTopLevelItemCount());
      // No pass is running here, so no worker holds the old snapshot. The workers evaluate a copy,
      // which later edits in the widget do not reach.
      delete m_filterSnapshot;
      m_filterSnapshot = new FilterWidget(*m_filterWidget);

      handOffFrom(m_root);
      // OrderedReduce hands the items over in the order of getChildren(), which gives the visible
      // chain the tree's row order although the subtrees are filtered in parallel.
      m_filterWatcher->setFuture(QtConcurrent::filteredReduced(
          m_root->getChildren(), FilterFunctor(m_filterSnapshot, m_root),
          &FilterFunctor::updateTopLevelLinks,
          QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce));
    }


    RootItem *AbstractTreeModel::newRebuildRoot() {
      RootItem *root = new RootItem;
      handOffFrom(root);
      return root;
    }


    void AbstractTreeModel::startRebuild(RootItem *root,
                                         const QFuture<QAtomicPointer<RootItem>> &future) {
      // A root still set means the previous rebuild has not been installed. Its workers may still
      // be filling that tree, so it is cancelled and parked until its future has finished, not
      // freed here.
      if (m_currentRebuild.root) {
        m_currentRebuild.future.cancel();
        m_abandonedRebuilds->append(m_currentRebuild);
      }
      m_currentRebuild = Rebuild{future, root};
      m_rebuildWatcher->setFuture(future);
    }


    // False means that the model is frozen and the rebuild is only queued; nothing has been
    // announced then and m_rebuilding stays as it was.
    bool AbstractTreeModel::beginRebuild() {
      if (m_frozen) {
        queueRebuild();
        return false;
      }
      emit cancelSort();
      m_rebuilding = true;
      emit filterCountsChanged(-1, getTopLevelItemCount());
      return true;
    }


    void AbstractTreeModel::applyFilterDone() {
      handOffTo(m_root);
      // Cleared before applyFilter() is called, which would otherwise take the finished pass for a
      // running one and just queue again. The counts sent below also need it, or they would be -1.
      m_filtering = false;
      if (m_refilterQueued) {
        m_refilterQueued = false;
        applyFilter();
        return;
      }
      // A cancelled pass leaves links its tally has not seen: they are counted when asked.
      if (!m_filterWatcher->future().isCanceled()) {
        m_root->finishVisibleTally();
      }
      emit modelModified();
      emit filterCountsChanged(getVisibleTopLevelItemCount(), getTopLevelItemCount());
    }


    // A rebuild cancelled by stopWorking() installs nothing: its partial tree
    // is freed and the rebuild starts again, now that the change the caller
    // stopped the work for is made.
    void AbstractTreeModel::rebuildItemsDone() {
      Rebuild finished = m_currentRebuild;
      handOffTo(finished.root);
      // Emptied before anything else starts, so that a startRebuild() from here on does not park
      // the finished rebuild as an abandoned one.
      m_currentRebuild = Rebuild{QFuture<QAtomicPointer<RootItem>>(), nullptr};
      freeFinishedRebuilds();

      if (finished.future.isCanceled()) {
        m_retirement->retire(finished.root);
        m_rebuilding = false;
        rebuildItems();
        return;
      }

      // The old tree goes once every view and table has let it go for the
      // new one (modelModified), and off this thread.
      stopFilterPass();
      RootItem *const old = m_root;
      // An empty or null result is replaced by a new RootItem, so m_root can be used without a
      // null check.
      if (finished.root && finished.root->childCount() > 0) {
        m_root = finished.root;
      }
      else {
        m_retirement->retire(finished.root);
        m_root = new RootItem;
      }
      // If the stopped pass has not been reported yet, m_filtering is still set and this call only
      // queues; applyFilterDone() then filters the new root.
      applyFilter();
      m_rebuilding = false;
      emit modelModified();
      m_retirement->retire(old);
    }


    AbstractTreeItem *AbstractTreeModel::nextItem(AbstractTreeItem *current,
                                                  InterestingItemsFlag flags,
                                                  bool ignoreExpansion) const {
      do {
        // For an expanded P1 with children M1 and M2, followed by P2, the walk gives P1, M1, M2,
        // P2; with P1 collapsed it gives P1, P2. The climb goes up one level, which fits rows
        // lying at most two levels below the root.
        if ((ignoreExpansion || current->isExpanded()) && current->getFirstVisibleChild()) {
          current = current->getFirstVisibleChild();
        }
        else if (current->getNextVisiblePeer()) {
          current = current->getNextVisiblePeer();
        }
        else if (current->parent()) {
          current = current->parent()->getNextVisiblePeer();
        }
        else {
          current = nullptr;
        }
      } while (current && !itemIsInteresting(current, flags));
      return current;
    }


    AbstractTreeItem *AbstractTreeModel::firstVisibleItem(InterestingItemsFlag flags,
                                                          bool ignoreExpansion) const {
      AbstractTreeItem *first = m_root->getFirstVisibleChild();
      if (first && !itemIsInteresting(first, flags)) {
        first = nextItem(first, flags, ignoreExpansion);
      }
      return first;
    }


    void AbstractTreeModel::selectItems(AbstractTreeItem *item, bool selected,
                                        InterestingItemsFlag flags) {
      if (itemIsInteresting(item, flags)) {
        item->setSelected(selected);
      }
      // Goes through all children, not the visible links, so rows hidden by the filter or by a
      // collapsed parent change as well.
      for (int i = 0; i < item->childCount(); i++) {
        selectItems(item->childAt(i), selected, flags);
      }
    }


    int AbstractTreeModel::typeMask(InterestingItemsFlag flags) {
      // Each kind has the bit of its enum value: points and measures together give 2 | 4 = 6.
      return (flags.testFlag(PointItems) ? 1 << AbstractTreeItem::Point : 0) |
             (flags.testFlag(MeasureItems) ? 1 << AbstractTreeItem::Measure : 0) |
             (flags.testFlag(ImageItems) ? 1 << AbstractTreeItem::ImageNode : 0);
    }


    void AbstractTreeModel::stopFilterPass() {
      m_filterWatcher->cancel();
      m_filterWatcher->waitForFinished();
      handOffTo(m_root);
    }


    // A superseded rebuild was cancelled, and ends at its next item.
    void AbstractTreeModel::retireEveryTree() {
      // Stops the current pass and rebuild; the superseded rebuilds are waited for one by one
      // below, as their trees cannot be retired while being filled.
      stopWorking();
      for (Rebuild &rebuild : *m_abandonedRebuilds) {
        rebuild.future.waitForFinished();
      }
      freeFinishedRebuilds();
      handOffTo(m_currentRebuild.root);
      m_retirement->retire(m_currentRebuild.root);
      // Cleared because the cancelled rebuild may still report: rebuildItemsDone() must not find a
      // root that has been given away.
      m_currentRebuild.root = nullptr;
      m_retirement->retire(m_root);
      m_root = new RootItem;
    }


    void AbstractTreeModel::freeFinishedRebuilds() {
      // Runs backwards so that removeAt() does not shift entries still to be checked. Rebuilds
      // that are still running stay in the list for a later call.
      for (int i = m_abandonedRebuilds->size() - 1; i >= 0; i--) {
        if (m_abandonedRebuilds->at(i).future.isFinished()) {
          handOffTo(m_abandonedRebuilds->at(i).root);
          m_retirement->retire(m_abandonedRebuilds->at(i).root);
          m_abandonedRebuilds->removeAt(i);
        }
      }
    }
  }
}
