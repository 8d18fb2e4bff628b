/*
 * Keeps one set of column pointers in two lists, one for display and one for sorting priority.
 * Lookups, sizes and x positions follow the display list, while lower(), raise() and raiseToTop()
 * reorder only the sorting list. Overloads that take a visible index first turn it into a column
 * through getVisibleColumns(). Changes of priority, and sort changes of appended columns, reach
 * listeners through sortOutDated().
 */
#include "TableColumnList.h"

#include "IException.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    TableColumnList::TableColumnList()
        : QObject(nullptr), m_cols(new QList<TableColumn *>),
          m_sortingOrder(new QList<TableColumn *>) {
    }


    // Only the pointers are copied, and no column is connected to the new list. The QObject base
    // starts fresh because a QObject cannot be copied.
    TableColumnList::TableColumnList(const TableColumnList &other)
        : QObject(nullptr), m_cols(new QList<TableColumn *>(*other.m_cols)),
          m_sortingOrder(new QList<TableColumn *>(*other.m_sortingOrder)) {
    }


    TableColumnList::~TableColumnList() {
      delete m_cols;
      m_cols = nullptr;
      delete m_sortingOrder;
      m_sortingOrder = nullptr;
    }


    TableColumnList &TableColumnList::operator=(const TableColumnList &other) {
      if (this != &other) {
        *m_cols = *other.m_cols;
        *m_sortingOrder = *other.m_sortingOrder;
      }
      return *this;
    }


    // The reference is to the slot in the display list itself. Use it for reading: storing another
    // column through it would leave the old one in the sorting order.
    TableColumn *&TableColumnList::operator[](int index) {
      checkIndexRange(index);
      return (*m_cols)[index];
    }


    // The first column in display order wins when titles repeat. A missing title throws, so
    // callers that are unsure ask contains() first.
    TableColumn *&TableColumnList::operator[](QString title) {
      for (int i = 0; i < m_cols->size(); i++) {
        if ((*m_cols)[i]->getTitle() == title) {
          return (*m_cols)[i];
        }
      }
      throw IException(IException::ProgrammerError,
                       "There is no column with a title of [" + title +
                           "] inside this column list",
                       TAVI_FILEINFO);
    }


    void TableColumnList::append(TableColumn *column) {
      // Checked before either list is touched, so a refused column leaves both orders as they
      // were.
      if (!column) {
        throw IException(IException::ProgrammerError,
                         "Attempted to add NULL column to the columnlist", TAVI_FILEINFO);
      }
      m_cols->append(column);
      m_sortingOrder->append(column);
      connect(column, &TableColumn::sortOutDated, this, &TableColumnList::sortOutDated);
    }


    void TableColumnList::prepend(TableColumn *column) {
      m_cols->prepend(column);
      m_sortingOrder->append(column);
    }


    int TableColumnList::indexOf(TableColumn const *column) const {
      for (int i = 0; i < m_cols->size(); i++) {
        if ((*m_cols)[i] == column) {
          return i;
        }
      }
      return -1;
    }


    bool TableColumnList::contains(TableColumn const *column) const {
      return indexOf(column) != -1;
    }


    bool TableColumnList::contains(QString title) const {
      for (TableColumn *column : *m_cols) {
        if (column->getTitle() == title) {
          return true;
        }
      }
      return false;
    }


    void TableColumnList::lower(TableColumn *column, bool emitSortOutDated) {
      const int oldIndex = m_sortingOrder->indexOf(column);
      // A column that is not in the list has index -1 and throws here. Checking against the
      // display list's size works because both lists have the same length.
      checkIndexRange(oldIndex);
      // The lowest column stays put, but the signal below is still sent if asked for.
      if (oldIndex < m_sortingOrder->size() - 1) {
        m_sortingOrder->move(oldIndex, oldIndex + 1);
      }
      if (emitSortOutDated) {
        emit sortOutDated();
      }
    }


    // The index counts visible columns from left to right, not by priority: with A, a hidden B and
    // C, index 1 means C. An index outside them throws.
    void TableColumnList::lower(int visibleIndex, bool emitSortOutDated) {
      lower(getVisibleColumns()[visibleIndex], emitSortOutDated);
    }


    // Moves up one place in the full sorting order, so the column passed may be a hidden or
    // untitled one.
    void TableColumnList::raise(TableColumn *column, bool emitSortOutDated) {
      const int oldIndex = m_sortingOrder->indexOf(column);
      checkIndexRange(oldIndex);
      if (oldIndex > 0) {
        m_sortingOrder->move(oldIndex, oldIndex - 1);
      }
      if (emitSortOutDated) {
        emit sortOutDated();
      }
    }


    void TableColumnList::raise(int visibleIndex, bool emitSortOutDated) {
      raise(getVisibleColumns()[visibleIndex], emitSortOutDated);
    }


    void TableColumnList::raiseToTop(TableColumn *column) {
      // Also guards the loop: on an empty list first() would have no element to return.
      checkIndexRange(m_sortingOrder->indexOf(column));
      while (m_sortingOrder->first() != column) {
        // The single steps stay silent so that listeners hear one signal at the end. Raising C in
        // A, B, C gives A, C, B and then C, A, B, so the others keep their relative order.
        raise(column, false);
      }
      emit sortOutDated();
    }


    void TableColumnList::raiseToTop(int visibleIndex) {
      raiseToTop(getVisibleColumns()[visibleIndex]);
    }


    int TableColumnList::size() const {
      return m_cols->size();
    }


    // Neighbouring columns share their one-pixel border.
    QPair<int, int> TableColumnList::getVisibleXRange(int visibleIndex) {
      int minX = 0;
      int index = 0;
      for (TableColumn *column : *m_cols) {
        if (!column->isVisible()) {
          continue;
        }
        if (index == visibleIndex) {
          return QPair<int, int>(minX, minX + column->getWidth() - 1);
        }
        // The next column starts on this one's last pixel: widths 50 and 30 give the ranges 0 to
        // 49 and 49 to 78.
        minX += column->getWidth() - 1;
        index++;
      }
      // An index that matches no visible column gives an empty position at 0 rather than an error.
      return QPair<int, int>(0, 0);
    }


    TableColumn *TableColumnList::getVisibleColumn(int visibleIndex) const {
      int index = 0;
      for (TableColumn *column : *m_cols) {
        // The index advances for visible columns only, as the right side is not evaluated for a
        // hidden one.
        if (column->isVisible() && index++ == visibleIndex) {
          return column;
        }
      }
      return nullptr;
    }


    int TableColumnList::getVisibleCount() const {
      int count = 0;
      for (TableColumn *column : *m_cols) {
        count += column->isVisible() ? 1 : 0;
      }
      return count;
    }


    // Both orders hold the same columns, so the visible sorting order is the
    // sorting order's visible columns.
    TableColumnList TableColumnList::getVisibleColumns() {
      TableColumnList visibleColumns;
      for (TableColumn *column : *m_cols) {
        if (column->isVisible()) {
          // Written to the lists directly, since append() would connect each column to this
          // short-lived copy.
          visibleColumns.m_cols->append(column);
        }
      }
      for (TableColumn *column : *m_sortingOrder) {
        if (column->isVisible()) {
          visibleColumns.m_sortingOrder->append(column);
        }
      }
      return visibleColumns;
    }


    int TableColumnList::getVisibleWidth() const {
      int width = 0;
      for (TableColumn *column : *m_cols) {
        if (column->isVisible()) {
          width += column->getWidth() - 1;
        }
      }
      return width - 2;
    }


    QList<TableColumn *> TableColumnList::getSortingOrder() {
      QList<TableColumn *> validSortingOrder;
      for (TableColumn *column : *m_sortingOrder) {
        if (!column->getTitle().isEmpty()) {
          validSortingOrder.append(column);
        }
      }
      return validSortingOrder;
    }


    // The titles come in priority order, the form that setSortingOrder() takes, so a sorting order
    // can be read out and applied again.
    QStringList TableColumnList::getSortingOrderAsStrings() const {
      QStringList titles;
      for (TableColumn *column : *m_sortingOrder) {
        if (!column->getTitle().isEmpty()) {
          titles.append(column->getTitle());
        }
      }
      return titles;
    }


    void TableColumnList::setSortingOrder(QStringList newOrder) {
      // Goes from the last title to the first, since each raise puts its column on top. With A, B,
      // C and the new order C, A, raising A changes nothing and raising C gives C, A, B: columns
      // not named end up behind.
      for (int i = newOrder.size() - 1; i >= 0; i--) {
        // Unknown titles are skipped, because looking one up would throw.
        if (contains(newOrder[i])) {
          // Each title found sends its own sortOutDated().
          raiseToTop((*this)[newOrder[i]]);
        }
      }
    }


    void TableColumnList::checkIndexRange(int index) const {
      if (index < 0 || index >= m_cols->size()) {
        throw IException(IException::ProgrammerError,
                         "index [" + QString::number(index) + "] is out of range.  Size of list "
                             "is: " + QString::number(m_cols->size()),
                         TAVI_FILEINFO);
      }
    }
  }
}
