#ifndef TableViewHeader_h
#define TableViewHeader_h

#include <QWidget>

class QPainter;

namespace Tavi {
  namespace ZeruRir {
    class AbstractTableModel;
    class TableColumnList;

    /**
     * The title row of a network editor table: the visible columns' titles
     * side by side with the sort chevron on the sort column, over a
     * background that doubles as three translucent progress bands (the
     * tree's rebuild and filter pass, the table's sort). Column edges drag,
     * a title click flips or raises the column in the sorting order, and a
     * click on the row-number title selects every row. GUI thread only.
     */
    class TableViewHeader : public QWidget {
        Q_OBJECT

      public:
        explicit TableViewHeader(AbstractTableModel *someModel);
        ~TableViewHeader() override;

        void setModel(AbstractTableModel *someModel);
        QSize minimumSizeHint() const override;
        QSize sizeHint() const override;
        virtual void setColumns(TableColumnList *columns);

      public slots:
        void handleFilterCountsChanged(int visibleTopLevelItemCount, int topLevelItemCount);
        void updateHeaderOffset(int);
        void updateFilterProgress(int newProgress);
        void updateFilterProgressRange(int min, int max);
        void updateRebuildProgress(int newProgress);
        void updateRebuildProgressRange(int min, int max);
        void updateSortProgress(int newProgress);
        void updateSortProgressRange(int min, int max);

      signals:
        void columnResized(bool lastColumn);
        void requestedGlobalSelection(bool select);

      protected:
        void mouseMoveEvent(QMouseEvent *event) override;
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
        void paintEvent(QPaintEvent *event) override;

      private:
        TableViewHeader(const TableViewHeader &) = delete;
        TableViewHeader &operator=(const TableViewHeader &) = delete;

        QRect getColumnRect(int visibleColumn) const;
        int getMousedColumn(QPoint mousePos) const;
        int getMousedColumnEdge(QPoint mousePos) const;
        bool mouseAtResizableColumnEdge(QPoint mousePos) const;
        //! The area the columns cover, from the left edge.
        QRect columnArea() const;
        //! Paints the columns that reach into the painted area; the others would be clipped away.
        void paintHeader(QPainter *painter, const QRect &painted);
        void paintProgress(QPainter *painter, const QRect &area, const QColor &color, int min,
                           int max, int value, bool paintWhenFull);
        void connectColumns(bool connectThem);

        TableColumnList *m_columns;
        int m_horizontalOffset;
        int m_filterProgress;
        int m_filterProgressMin;
        int m_filterProgressMax;
        int m_rebuildProgress;
        int m_rebuildProgressMin;
        int m_rebuildProgressMax;
        int m_sortProgress;
        int m_sortProgressMin;
        int m_sortProgressMax;
        int m_visibleCount;
        int m_totalCount;
        int m_clickedColumnEdge;
        int m_clickedColumn;
        int m_arrowHeight;
        int m_arrowWidth;
        AbstractTableModel *m_model;
    };
  }
}

#endif
