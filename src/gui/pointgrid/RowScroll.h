#ifndef RowScroll_h
#define RowScroll_h

class QAbstractScrollArea;

namespace Tavi {
  namespace ZeruRir {
    /**
     * How the table and the tree contents bring a row into view: their
     * vertical scroll bars count rows, not pixels.
     */
    class RowScroll {
      public:
        /**
         * Scrolls the least that shows the row, putting it at the top when
         * it is above the view and at the bottom when below; a negative row
         * (not shown at all) leaves the bar where it is.
         */
        static void reveal(QAbstractScrollArea *area, int row, int rowHeight);
    };
  }
}

#endif
