/*
 * Holds the state of one table column and announces changes to its visibility, width and sort
 * direction by signal. The read-only and structure flags are fixed at construction.
 */
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    // The width starts at 0: the table view sets every column's width before
    // the table is shown.
    TableColumn::TableColumn(QString title, bool readOnly, bool affectsNetworkStructure)
        : QObject(nullptr), m_title(new QString(title)), m_visible(true), m_readOnly(readOnly),
          m_width(0), m_affectsNetworkStructure(affectsNetworkStructure), m_sortAscending(true) {
    }


    // The title string is a heap object owned by the column, which is why copying a column is
    // disabled.
    TableColumn::~TableColumn() {
      delete m_title;
      m_title = nullptr;
    }


    QString TableColumn::getTitle() const {
      return *m_title;
    }


    // No signal is sent, and TableColumnList compares titles afresh at each lookup, so the column
    // is found under its new title from then on.
    void TableColumn::setTitle(QString title) {
      *m_title = title;
    }


    bool TableColumn::isVisible() const {
      return m_visible;
    }


    void TableColumn::setVisible(bool visible) {
      m_visible = visible;
      emit visibilityChanged();
    }


    int TableColumn::getWidth() const {
      return m_width;
    }


    void TableColumn::setWidth(int width) {
      m_width = width;
      emit widthChanged();
    }


    bool TableColumn::isReadOnly() const {
      return m_readOnly;
    }


    bool TableColumn::hasNetworkStructureEffect() const {
      return m_affectsNetworkStructure;
    }


    bool TableColumn::sortAscending() const {
      return m_sortAscending;
    }


    // A TableColumnList forwards this signal for columns that entered it through append().
    void TableColumn::setSortAscending(bool ascending) {
      m_sortAscending = ascending;
      emit sortOutDated();
    }
  }
}
