/*
 * Serves a table's rows from its own sorted list while sorting is on and straight from the tree
 * model while it is off. A change in the tree leads to rebuildSort(), which fetches the rows and
 * calls sort(); that has doSort() work on a copy, and the watcher's finished signal brings
 * sortFinished(), which installs the result. A non-null m_lessThanFunctor marks a sort as pending
 * from sort() until sortFinished(). A request that arrives in between only interrupts the pending
 * sort, and sortFinished() then starts the next one.
 */
#include "AbstractTableModel.h"

#include <cmath>

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include "AbstractTableDelegate.h"
#include "BusyLeafItem.h"
#include "IException.h"
#include "StableMergeSort.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      //! How often a running sort reports its comparisons, in milliseconds.
      const int SortStatusPeriod = 50;
    }


    // Takes over the delegate, which the destructor deletes, but not the tree model. Sorting
    // starts out disabled, so rows come from the tree until setSortingEnabled(true).
    AbstractTableModel::AbstractTableModel(AbstractTreeModel *model,
                                           AbstractTableDelegate *delegate)
        : QObject(nullptr), m_dataModel(model), m_delegate(delegate),
          m_sortedItems(new QList<AbstractTreeItem *>), m_busyItem(new BusyLeafItem(nullptr)),
          m_columns(nullptr), m_sortStatusPoller(new QTimer), m_lessThanFunctor(nullptr),
          m_sortingEnabled(false), m_sortLimit(10000), m_sorting(false),
          m_sortingWatcher(new QFutureWatcher<QList<AbstractTreeItem *>>) {
      // Needed for userWarning to carry its enum through queued connections.
      qRegisterMetaType<AbstractTableModel::Warning>("AbstractTableModel::Warning");

      connect(model, &AbstractTreeModel::cancelSort, this, &AbstractTableModel::cancelSort);
      // Connected once, before any future is set, so that no sort can end unnoticed.
      connect(m_sortingWatcher, &QFutureWatcherBase::finished, this,
              &AbstractTableModel::sortFinished);
      connect(m_sortStatusPoller, &QTimer::timeout, this, &AbstractTableModel::sortStatusUpdated);
      // Any change of the tree discards the sorted list and fetches the rows again.
      connect(model, &AbstractTreeModel::modelModified, this, &AbstractTableModel::rebuildSort);
      connect(model, &AbstractTreeModel::filterProgressChanged, this,
              &AbstractTableModel::filterProgressChanged);
      connect(model, &AbstractTreeModel::rebuildProgressChanged, this,
              &AbstractTableModel::rebuildProgressChanged);
      connect(model, &AbstractTreeModel::filterProgressRangeChanged, this,
              &AbstractTableModel::filterProgressRangeChanged);
      connect(model, &AbstractTreeModel::rebuildProgressRangeChanged, this,
              &AbstractTableModel::rebuildProgressRangeChanged);
      connect(this, &AbstractTableModel::tableSelectionChanged, model,
              &AbstractTreeModel::tableSelectionChanged);
      connect(model, &AbstractTreeModel::filterCountsChanged, this,
              &AbstractTableModel::filterCountsChanged);
    }


    AbstractTableModel::~AbstractTableModel() {
      // Has to come first: it waits for the worker, which uses the comparison object, the
      // watcher's address and the members deleted below.
      cancelSort();
      m_dataModel = nullptr;

      delete m_delegate;
      m_delegate = nullptr;
      delete m_sortedItems;
      m_sortedItems = nullptr;
      delete m_busyItem;
      m_busyItem = nullptr;
      delete m_sortStatusPoller;
      m_sortStatusPoller = nullptr;
      delete m_lessThanFunctor;
      m_lessThanFunctor = nullptr;
      // The columns exist only if getColumns() was called. The list's entries are deleted one by
      // one before the list itself.
      if (m_columns) {
        for (int i = 0; i < m_columns->size(); i++) {
          delete (*m_columns)[i];
        }
        delete m_columns;
        m_columns = nullptr;
      }
      delete m_sortingWatcher;
      m_sortingWatcher = nullptr;
    }


    bool AbstractTableModel::isSorting() const {
      return m_sorting;
    }


    bool AbstractTableModel::isFiltering() const {
      return m_dataModel && m_dataModel->isFiltering();
    }


    bool AbstractTableModel::sortingIsEnabled() const {
      return m_sortingEnabled;
    }


    // The new value is stored before rebuildSort(), which reads it through sortingOn() to choose
    // between fetching rows for a sort and reporting that sorting is disabled.
    void AbstractTableModel::setSortingEnabled(bool enabled) {
      if (m_sortingEnabled != enabled) {
        m_sortingEnabled = enabled;
        rebuildSort();
      }
    }


    int AbstractTableModel::sortLimit() const {
      return m_sortLimit;
    }


    void AbstractTableModel::setSortLimit(int limit) {
      if (m_sortLimit != limit) {
        m_sortLimit = limit;
        rebuildSort();
      }
    }


    bool AbstractTableModel::sortingOn() const {
      // The limit itself still sorts: with the initial 10000, a table of 10000 visible rows is
      // sorted and one of 10001 is shown in tree order.
      return sortingIsEnabled() && getVisibleRowCount() <= sortLimit();
    }


    TableColumnList *AbstractTableModel::getColumns() {
      // Made on first use because createColumns() is pure virtual and cannot be called from this
      // class's constructor. The connection is made along with the list, so a changed sorting
      // order triggers sort() once per signal.
      if (!m_columns) {
        m_columns = createColumns();
        connect(m_columns, &TableColumnList::sortOutDated, this, &AbstractTableModel::sort);
      }
      return m_columns;
    }


    AbstractTableDelegate *AbstractTableModel::getDelegate() const {
      return m_delegate;
    }


    AbstractTreeModel *AbstractTableModel::getDataModel() {
      return m_dataModel;
    }


    const AbstractTreeModel *AbstractTableModel::getDataModel() const {
      return m_dataModel;
    }


    void AbstractTableModel::applyFilter() {
      m_dataModel->applyFilter();
    }


    // A key or direction that changes while a sort waits or runs interrupts
    // it; its end starts the sort again with the current key.
    void AbstractTableModel::sort() {
      if (!sortingOn()) {
        return;
      }
      // While the tree filters or rebuilds, its items may be about to change; the modelModified
      // that follows from the tree comes back here through rebuildSort().
      if (m_sortedItems->isEmpty() || m_dataModel->isFiltering() ||
          m_dataModel->isRebuilding()) {
        return;
      }
      // The cancelled sort still delivers its finished signal, and sortFinished() calls this
      // method again, so nothing more is to be done now.
      if (isSorting()) {
        cancelSort();
        return;
      }
      // Covers the gaps in which m_sorting is false though a sort is pending: the worker sets that
      // flag only when it starts and clears it before sortFinished() has run. Starting a second
      // sort here would replace the comparison object that the first one still needs.
      if (m_lessThanFunctor) {
        m_lessThanFunctor->interrupt();
        return;
      }

      // The first entry of the sorting order is the key, so that order must not be empty. Title
      // and direction are copied now, and later changes to the column do not reach this sort.
      m_lessThanFunctor = new LessThanFunctor(getColumns()->getSortingOrder().first());
      m_sortFailure = nullptr;
      m_sortStatusPoller->start(SortStatusPeriod);
      m_itemsToSort = *m_sortedItems;
      // Everything the worker reads has to be written before this point; the matching handOffTo()
      // is the first thing doSort() does.
      handOffFrom(sortToken());
      m_sortingWatcher->setFuture(QtConcurrent::run(this, &AbstractTableModel::doSort));
      // Until the worker is done, getSortedItems() goes on serving m_sortedItems in its previous
      // order.
      emit modelModified();
    }


    void AbstractTableModel::reverseOrder(TableColumn *) {
    }


    void AbstractTableModel::updateSort() {
    }


    // Replaces the row list after a change of the tree, the limit or the enabled flag. If a sort
    // was pending, cancelSort() leaves its comparison object in place, so the sort() below merely
    // returns; sortFinished() then sees the interruption and starts a sort with the rows fetched
    // here.
    void AbstractTableModel::rebuildSort() {
      m_sortedItems->clear();
      cancelSort();

      if (sortingOn()) {
        // With the flag down sortingOn() is false, so a getItems() built on getSortedItems() takes
        // its rows from the tree rather than from m_sortedItems, which has just been emptied.
        m_sortingEnabled = false;
        *m_sortedItems = getItems(0, -1);
        // Many items are the same as in the last rebuild; the unique connection keeps itemsLost()
        // from running several times for one destroyed item.
        for (AbstractTreeItem *item : *m_sortedItems) {
          connect(item, &QObject::destroyed, this, &AbstractTableModel::itemsLost,
                  Qt::UniqueConnection);
        }
        // Raised again before sort(), which would otherwise return at its sortingOn() test.
        m_sortingEnabled = true;
        sort();
        // The rows are new even when no sort starts now (the tree filters):
        // views let go of the old ones at once.
        emit modelModified();
        emit userWarning(None);
      }
      else {
        cancelSort();
        emit modelModified();
        emit userWarning(sortingIsEnabled() ? SortingTableSizeLimitReached : SortingDisabled);
      }
    }


    QList<AbstractTreeItem *> AbstractTableModel::getSortedItems(
        int start, int end, AbstractTreeModel::InterestingItemsFlag flags) {
      QList<AbstractTreeItem *> sortedSubsetOfItems;
      if (!sortingOn()) {
        return m_dataModel->getItems(start, end, flags, true);
      }
      // The range excludes end, and positions past the list are skipped unless the tree filters.
      // With 3 rows, start 1 and end 5 give rows 1 and 2, and during filtering the busy item twice
      // more. That is the same shared object each time, owned by this model.
      for (int i = start; i < end; i++) {
        if (i < m_sortedItems->size()) {
          sortedSubsetOfItems.append(m_sortedItems->at(i));
        }
        else if (isFiltering()) {
          sortedSubsetOfItems.append(m_busyItem);
        }
      }
      return sortedSubsetOfItems;
    }


    QList<AbstractTreeItem *> AbstractTableModel::getSortedItems(
        AbstractTreeItem *item1, AbstractTreeItem *item2,
        AbstractTreeModel::InterestingItemsFlag flags) {
      if (!sortingOn()) {
        return m_dataModel->getItems(item1, item2, flags, true);
      }

      QList<AbstractTreeItem *> sortedSubsetOfItems;
      int index = 0;
      // Stops at whichever of the two items comes first in the table, so the caller need not know
      // their order.
      while (index < m_sortedItems->size() && m_sortedItems->at(index) != item1 &&
             m_sortedItems->at(index) != item2) {
        index++;
      }
      if (index == m_sortedItems->size()) {
        throw IException(IException::ProgrammerError, "Could not find the first item",
                         TAVI_FILEINFO);
      }

      AbstractTreeItem *start = m_sortedItems->at(index);
      AbstractTreeItem *end = (start == item1) ? item2 : item1;
      const bool forward = start == item1;
      while (true) {
        if (index == m_sortedItems->size()) {
          throw IException(IException::ProgrammerError, "Could not find the second item",
                           TAVI_FILEINFO);
        }
        AbstractTreeItem *current = m_sortedItems->at(index);
        if (forward) {
          sortedSubsetOfItems.append(current);
        }
        else {
          // Prepending makes the result run from item1 to item2 even when item2 stands higher.
          // With rows A B C D, item1 D and item2 B, the walk goes B, C, D and returns D, C, B. If
          // both are the same item, the result is that one row.
          sortedSubsetOfItems.prepend(current);
        }
        if (current == end) {
          break;
        }
        index++;
      }
      return sortedSubsetOfItems;
    }


    // The views take this for a row position, as the positions of
    // getItems(int, int) count: in the table's own order while it sorts.
    int AbstractTableModel::indexOfSortedItem(AbstractTreeItem const *item,
                                              AbstractTreeModel::InterestingItemsFlag flags) const {
      if (!sortingOn()) {
        return m_dataModel->indexOfVisibleItem(item, flags, true);
      }
      // During filtering the list may be empty or padded with busy rows, so a position in it would
      // mean nothing.
      if (isFiltering()) {
        return -1;
      }
      // The cast only satisfies indexOf(), which compares pointers; the item is not modified. An
      // item that is not in the list gives -1.
      return m_sortedItems->indexOf(const_cast<AbstractTreeItem *>(item));
    }


    // Passes on only the items of this table's kind, and emits nothing when none remain, so that
    // tables of other kinds stay quiet.
    void AbstractTableModel::handleTreeSelectionChanged(
        QList<AbstractTreeItem *> newlySelectedItems,
        AbstractTreeItem::InternalPointerType pointerType) {
      QList<AbstractTreeItem *> interestingSelectedItems;
      for (AbstractTreeItem *item : newlySelectedItems) {
        if (item->getPointerType() == pointerType) {
          interestingSelectedItems.append(item);
        }
      }
      if (!interestingSelectedItems.isEmpty()) {
        emit treeSelectionChanged(interestingSelectedItems);
      }
    }


    // A sort still waiting for a pool thread is cancelled outright and never
    // starts; one that runs stops at its next comparison.
    void AbstractTableModel::cancelSort() {
      if (m_lessThanFunctor) {
        // The flag is set before waiting, since otherwise the wait would last until a running sort
        // had completed. The comparison object is not deleted here: sortFinished() still reads its
        // flag and then frees it.
        m_lessThanFunctor->interrupt();
        m_sortingWatcher->cancel();
        m_sortingWatcher->waitForFinished();
        handOffTo(sortToken());
      }
    }


    void AbstractTableModel::itemsLost() {
      cancelSort();
      // One lost item empties the whole list. This also stops the restart: when sortFinished()
      // calls sort() for the cancelled run, the list is empty and sort() returns.
      m_sortedItems->clear();
    }


    void AbstractTableModel::sortStatusUpdated() {
      if (m_lessThanFunctor) {
        emit sortProgressChanged(m_lessThanFunctor->getCompareCount());
      }
    }


    // A cancelled sort's empty result is never installed; a failure of the
    // comparison is raised here, on the GUI thread.
    void AbstractTableModel::sortFinished() {
      handOffTo(sortToken());
      m_sortStatusPoller->stop();
      // Read before the object is deleted. Clearing the pointer is what allows sort() to start a
      // new run.
      const bool interrupted = m_lessThanFunctor && m_lessThanFunctor->interrupted();
      delete m_lessThanFunctor;
      m_lessThanFunctor = nullptr;

      if (m_sortFailure) {
        std::exception_ptr failure = m_sortFailure;
        // Cleared before the throw so that the error is raised once. The list keeps the order it
        // had before the failed sort.
        m_sortFailure = nullptr;
        std::rethrow_exception(failure);
      }
      // Has to precede the access to the result, because a sort cancelled before it started has
      // stored none. An interruption that came after the last comparison also lands here, and the
      // finished order is dropped.
      if (interrupted) {
        sort();
        return;
      }
      const QList<AbstractTreeItem *> sorted = m_sortingWatcher->future().result();
      // An order computed before the tree began to change is discarded; rebuildSort() supplies new
      // rows when the tree reports its modification.
      if (!m_dataModel->isFiltering() && !m_dataModel->isRebuilding()) {
        *m_sortedItems = sorted;
        emit modelModified();
      }
    }


    // Nothing virtual of the model is called here, not even its meta-object
    // for a call by name: the sort may still run while the concrete model is
    // being destroyed (the base destructor waits for it). The row count is
    // that of the rows handed over, so the tree is not walked either.
    QList<AbstractTreeItem *> AbstractTableModel::doSort() {
      handOffTo(sortToken());
      QList<AbstractTreeItem *> itemsToSort = m_itemsToSort;
      if (m_sorting) {
        handOffFrom(sortToken());
        return itemsToSort;
      }
      setSorting(true);
      // Checked again because the enabled flag or the limit may have been stored anew since sort()
      // ran. The rows then go back in the order they were handed over.
      if (!m_sortingEnabled || itemsToSort.size() > m_sortLimit) {
        setSorting(false);
        handOffFrom(sortToken());
        return itemsToSort;
      }

      const double n = itemsToSort.size();
      // The progress range is n log2 n, the usual magnitude for a merge sort's comparisons: 1024
      // rows give 1024 * 10 = 10240, a single row 0. The count polled by sortStatusUpdated() is
      // shown against it.
      const int estimate = int(n * std::log2(n));
      QMetaObject::invokeMethod(
          this, [this, estimate]() { emit sortProgressRangeChanged(0, estimate); },
          Qt::QueuedConnection);
      // The copy shares its count and flag with m_lessThanFunctor, so interrupt() on the GUI
      // thread reaches it. The original stays alive because sortFinished() deletes it only after
      // this method has ended.
      LessThanFunctor lessThan(*m_lessThanFunctor);
      QList<AbstractTreeItem *> sorted;
      try {
        StableMergeSort::sort(itemsToSort.begin(), itemsToSort.end(), lessThan);
        // Assigned only after a complete sort; an exception leaves the result empty instead of
        // half sorted.
        sorted = itemsToSort;
      }
      catch (SortingCanceledException &) {
      }
      catch (IException &) {
        // Stored as an exception pointer so that the concrete type survives until sortFinished()
        // rethrows it.
        m_sortFailure = std::current_exception();
      }

      // Range and value go back to 0 after an interrupted or failed sort too, so a progress
      // display is reset in each case.
      QMetaObject::invokeMethod(
          this, [this]() { emit sortProgressRangeChanged(0, 0); }, Qt::QueuedConnection);
      QMetaObject::invokeMethod(
          this, [this]() { emit sortProgressChanged(0); }, Qt::QueuedConnection);
      QMetaObject::invokeMethod(this, [this]() { emit modelModified(); }, Qt::QueuedConnection);
      setSorting(false);
      handOffFrom(sortToken());
      return sorted;
    }


    void AbstractTableModel::setSorting(bool isSorting) {
      m_sorting = isSorting;
    }


    // Both sides of a hand-over must name the same address. The watcher's serves because it stays
    // the same from constructor to destructor.
    const void *AbstractTableModel::sortToken() const {
      return m_sortingWatcher;
    }


    AbstractTableModel::LessThanFunctor::LessThanFunctor(TableColumn const *column)
        : m_column(column), m_title(column->getTitle()), m_ascending(column->sortAscending()),
          m_sharedData(new LessThanFunctorData) {
    }


    // Copies the pointer to the shared data, not the data: an explicitly shared pointer never
    // detaches by itself, so every copy sees the same interrupt.
    AbstractTableModel::LessThanFunctor::LessThanFunctor(LessThanFunctor const &other)
        : m_column(other.m_column), m_title(other.m_title), m_ascending(other.m_ascending),
          m_sharedData(other.m_sharedData) {
    }


    AbstractTableModel::LessThanFunctor::~LessThanFunctor() {
      m_column = nullptr;
    }


    AbstractTableModel::LessThanFunctor &AbstractTableModel::LessThanFunctor::operator=(
        LessThanFunctor const &other) {
      m_column = other.m_column;
      m_title = other.m_title;
      m_ascending = other.m_ascending;
      m_sharedData = other.m_sharedData;
      return *this;
    }


    int AbstractTableModel::LessThanFunctor::getCompareCount() const {
      return m_sharedData->getCompareCount();
    }


    void AbstractTableModel::LessThanFunctor::interrupt() {
      m_sharedData->setInterrupted(true);
    }


    void AbstractTableModel::LessThanFunctor::reset() {
      m_sharedData->setInterrupted(false);
    }


    bool AbstractTableModel::LessThanFunctor::interrupted() {
      return m_sharedData->interrupted();
    }


    // A busy row counts as less than any number; Null is an ordinary, very
    // negative number here.
    bool AbstractTableModel::LessThanFunctor::operator()(AbstractTreeItem *const &left,
                                                          AbstractTreeItem *const &right) const {
      // Rows of different kinds are refused before any value is read, since one title need not
      // mean the same for both.
      if (left->getPointerType() != right->getPointerType()) {
        throw IException(IException::ProgrammerError, "Tried to compare apples to oranges",
                         TAVI_FILEINFO);
      }
      // Tested at each comparison, so a cancelled sort ends after at most the comparison in
      // progress.
      if (m_sharedData->interrupted()) {
        throw SortingCanceledException();
      }
      m_sharedData->incrementCompareCount();

      const QVariant leftData = left->getData(m_title);
      const QVariant rightData = right->getData(m_title);

      bool less;
      if (leftData.type() == QVariant::String && rightData.type() == QVariant::String) {
        less = leftData.toString() < rightData.toString();
      }
      else if (leftData.type() == QVariant::Double && rightData.type() == QVariant::Double) {
        less = leftData.toDouble() < rightData.toDouble();
      }
      else if (leftData.type() == QVariant::Double || rightData.type() == QVariant::Double) {
        // Exactly one side is a number here. A busy left row gives true; a number on the left
        // gives false, as its text is not the busy text.
        less = leftData.toString() == BusyLeafItem::busyText();
      }
      else {
        less = leftData.toString() < rightData.toString();
      }
      // The exclusive-or inverts the result when m_ascending is set: 3 against 5 then returns
      // false and 5 against 3 true. Equal values return true with the flag set and false without
      // it.
      return less ^ m_ascending;
    }


    AbstractTableModel::LessThanFunctorData::LessThanFunctorData()
        : QSharedData(), m_compareCount(0), m_interruptFlag(0) {
    }


    AbstractTableModel::LessThanFunctorData::LessThanFunctorData(
        LessThanFunctorData const &other)
        : QSharedData(other), m_compareCount(other.m_compareCount.loadAcquire()),
          m_interruptFlag(other.m_interruptFlag.loadAcquire()) {
    }


    AbstractTableModel::LessThanFunctorData::~LessThanFunctorData() {
    }


    int AbstractTableModel::LessThanFunctorData::getCompareCount() const {
      return m_compareCount.loadAcquire();
    }


    void AbstractTableModel::LessThanFunctorData::incrementCompareCount() {
      // Relaxed order is enough because the count serves only as a progress value and guards no
      // other data.
      m_compareCount.fetchAndAddRelaxed(1);
    }


    void AbstractTableModel::LessThanFunctorData::setInterrupted(bool newStatus) {
      // Release here pairs with the acquire in interrupted(), so whatever was written before the
      // flag is visible to the thread that sees it set.
      m_interruptFlag.storeRelease(newStatus ? 1 : 0);
    }


    bool AbstractTableModel::LessThanFunctorData::interrupted() {
      return m_interruptFlag.loadAcquire() != 0;
    }


    // Throws by the concrete type, as QException requires of subclasses, so that a handler for
    // this class still matches after Qt has carried the exception to another thread.
    void AbstractTableModel::SortingCanceledException::raise() const {
      throw *this;
    }


    QException *AbstractTableModel::SortingCanceledException::clone() const {
      // The caller owns the copy.
      return new SortingCanceledException(*this);
    }
  }
}
