/*
 * Compares the wanted row with the bar's value, which is the top row, and with the number of whole
 * rows that fit the viewport.
 */
#include "RowScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace Tavi {
  namespace ZeruRir {
    void RowScroll::reveal(QAbstractScrollArea *area, int row, int rowHeight) {
      if (row < 0) {
        return;
      }
      QScrollBar *bar = area->verticalScrollBar();
      const int top = bar->value();
      const int wholeRows = area->viewport()->height() / rowHeight;
      if (row < top) {
        bar->setValue(row);
      }
      else if (row > top + wholeRows) {
        // With 10 whole rows, row 25 sets the bar to 16, so rows 16 to 25 show.
        bar->setValue(row - wholeRows + 1);
      }
    }
  }
}
