#include "TableViewHeader.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "AbstractTableModel.h"
#include "TableColumn.h"
#include "TableColumnList.h"

namespace Tavi {
  namespace ZeruRir {
    TableViewHeader::TableViewHeader(AbstractTableModel *someModel)
        : QWidget(nullptr), m_columns(nullptr), m_horizontalOffset(0), m_filterProgress(0),
          m_filterProgressMin(0), m_filterProgressMax(0), m_rebuildProgress(0),
          m_rebuildProgressMin(0), m_rebuildProgressMax(0), m_sortProgress(0),
          m_sortProgressMin(0), m_sortProgressMax(0), m_visibleCount(-1), m_totalCount(-1),
          m_clickedColumnEdge(-1), m_clickedColumn(-1), m_arrowHeight(3), m_arrowWidth(5),
          m_model(nullptr) {
      setMouseTracking(true);
      setModel(someModel);
    }


    TableViewHeader::~TableViewHeader() {
      m_columns = nullptr;
      m_model = nullptr;
    }


    void TableViewHeader::setModel(AbstractTableModel *someModel) {
      if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        disconnect(this, nullptr, m_model, nullptr);
        connectColumns(false);
      }

      m_model = someModel;
      connect(m_model, &AbstractTableModel::filterProgressChanged, this,
              &TableViewHeader::updateFilterProgress);
      connect(m_model, &AbstractTableModel::rebuildProgressChanged, this,
              &TableViewHeader::updateRebuildProgress);
      connect(m_model, &AbstractTableModel::sortProgressChanged, this,
              &TableViewHeader::updateSortProgress);
      connect(m_model, &AbstractTableModel::filterProgressRangeChanged, this,
              &TableViewHeader::updateFilterProgressRange);
      connect(m_model, &AbstractTableModel::rebuildProgressRangeChanged, this,
              &TableViewHeader::updateRebuildProgressRange);
      connect(m_model, &AbstractTableModel::sortProgressRangeChanged, this,
              &TableViewHeader::updateSortProgressRange);
      connect(m_model, &AbstractTableModel::filterCountsChanged, this,
              &TableViewHeader::handleFilterCountsChanged);
      connect(this, &TableViewHeader::requestedGlobalSelection, m_model,
              &AbstractTableModel::setGlobalSelection);
      connect(m_model, &AbstractTableModel::modelModified, this,
              qOverload<>(&TableViewHeader::update));

      m_columns = m_model->getColumns();
      connectColumns(true);
    }


    QSize TableViewHeader::minimumSizeHint() const {
      return QSize(0, QFontMetrics(font()).height() + 6);
    }


    QSize TableViewHeader::sizeHint() const {
      return minimumSizeHint();
    }


    void TableViewHeader::setColumns(TableColumnList *columns) {
      m_columns = columns;
    }


    // The row-number column takes the width of the visible count.
    void TableViewHeader::handleFilterCountsChanged(int visibleTopLevelItemCount,
                                                    int topLevelItemCount) {
      m_visibleCount = visibleTopLevelItemCount;
      m_totalCount = topLevelItemCount;
      if (m_visibleCount >= 0 && m_columns) {
        TableColumnList visibleCols = m_columns->getVisibleColumns();
        const int width =
            QFontMetrics(font()).horizontalAdvance(QString::number(m_visibleCount)) + 22;
        for (int i = 0; i < visibleCols.size(); i++) {
          if (visibleCols[i]->getTitle().isEmpty()) {
            visibleCols[i]->setWidth(width);
          }
        }
      }
      updateGeometry();
      update();
    }


    void TableViewHeader::updateHeaderOffset(int newOffset) {
      m_horizontalOffset = newOffset;
      update();
    }


    void TableViewHeader::updateFilterProgress(int newProgress) {
      m_filterProgress = newProgress;
      update();
    }


    void TableViewHeader::updateFilterProgressRange(int min, int max) {
      m_filterProgressMin = min;
      m_filterProgressMax = max;
      update();
    }


    void TableViewHeader::updateRebuildProgress(int newProgress) {
      m_rebuildProgress = newProgress;
      update();
    }


    void TableViewHeader::updateRebuildProgressRange(int min, int max) {
      m_rebuildProgressMin = min;
      m_rebuildProgressMax = max;
      update();
    }


    void TableViewHeader::updateSortProgress(int newProgress) {
      m_sortProgress = newProgress;
      update();
    }


    void TableViewHeader::updateSortProgressRange(int min, int max) {
      m_sortProgressMin = min;
      m_sortProgressMax = max;
      update();
    }


    // The sort column keeps room for its chevron; any other shrinks to a pixel.
    void TableViewHeader::mouseMoveEvent(QMouseEvent *event) {
      if (m_clickedColumnEdge >= 0) {
        TableColumnList visibleCols = m_columns->getVisibleColumns();
        TableColumn *column = visibleCols[m_clickedColumnEdge];
        int newWidth = event->pos().x() - getColumnRect(m_clickedColumnEdge).left() + 1;
        if (newWidth <= 1) {
          newWidth = 1;
        }
        else if (!visibleCols.getSortingOrder().isEmpty() &&
                 column == visibleCols.getSortingOrder().first()) {
          newWidth = qMax(newWidth, m_arrowWidth + 20);
        }
        column->setWidth(newWidth);
      }
      setCursor(mouseAtResizableColumnEdge(event->pos()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
      update();
    }


    void TableViewHeader::mousePressEvent(QMouseEvent *event) {
      m_clickedColumn = getMousedColumn(event->pos());
      if (event->buttons() == Qt::LeftButton) {
        m_clickedColumnEdge = getMousedColumnEdge(event->pos());
        if (m_clickedColumnEdge == -1 && m_clickedColumn != -1 &&
            m_columns->getVisibleColumns()[m_clickedColumn]->getTitle().isEmpty()) {
          emit requestedGlobalSelection(true);
        }
      }
    }


    void TableViewHeader::mouseReleaseEvent(QMouseEvent *event) {
      TableColumnList visibleCols = m_columns->getVisibleColumns();
      if (m_clickedColumnEdge == -1 && m_clickedColumn != -1 &&
          getMousedColumn(event->pos()) == m_clickedColumn) {
        TableColumn *column = visibleCols[m_clickedColumn];
        const QList<TableColumn *> sortingOrder = visibleCols.getSortingOrder();
        if (!sortingOrder.isEmpty() && column == sortingOrder.first()) {
          column->setSortAscending(!column->sortAscending());
        }
        else {
          m_columns->raiseToTop(column);
        }
        if (!m_model->sortingOn()) {
          QMessageBox::information(
              this, "Sorting Disabled",
              QString("Sorting is currently disabled for this table. Please configure your "
                      "sorting options before trying to sort by [<font color='red'>%1</font>].")
                  .arg(column->getTitle()),
              QMessageBox::Ok);
        }
      }
      else if (m_clickedColumnEdge != -1) {
        emit columnResized(m_clickedColumnEdge >= visibleCols.size() - 2);
      }
      m_clickedColumnEdge = -1;
      m_clickedColumn = -1;
      update();
    }


    void TableViewHeader::paintEvent(QPaintEvent *event) {
      QPainter painter(this);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
      m_arrowHeight = qMax(3, height() / 5);
      m_arrowWidth = 2 * m_arrowHeight - 1;
      paintHeader(&painter, event->rect());
    }


    QRect TableViewHeader::getColumnRect(int visibleColumn) const {
      TableColumnList visibleCols = m_columns->getVisibleColumns();
      if (visibleColumn < 0 || visibleColumn >= visibleCols.size()) {
        return QRect();
      }
      int left = 1 - m_horizontalOffset;
      for (int i = 0; i < visibleColumn; i++) {
        left += visibleCols[i]->getWidth() - 1;
      }
      return QRect(QPoint(left, 0),
                   QPoint(left + visibleCols[visibleColumn]->getWidth() - 1, height() - 1));
    }


    int TableViewHeader::getMousedColumn(QPoint mousePos) const {
      const int columns = m_columns->getVisibleCount();
      for (int i = 0; i < columns; i++) {
        if (getColumnRect(i).contains(mousePos)) {
          return i;
        }
      }
      return -1;
    }


    int TableViewHeader::getMousedColumnEdge(QPoint mousePos) const {
      if (!mouseAtResizableColumnEdge(mousePos)) {
        return -1;
      }
      const int column = getMousedColumn(mousePos);
      return mousePos.x() - getColumnRect(column).left() < 4 ? column - 1 : column;
    }


    bool TableViewHeader::mouseAtResizableColumnEdge(QPoint mousePos) const {
      const int column = getMousedColumn(mousePos);
      const QRect rect = getColumnRect(column);
      if (rect.isNull()) {
        return false;
      }
      TableColumnList visibleCols = m_columns->getVisibleColumns();
      const int x = mousePos.x();
      const bool atLeftEdge = x - rect.left() <= 3 && column > 0 &&
                              !visibleCols[column - 1]->getTitle().isEmpty();
      const bool atRightEdge = rect.right() - x <= 3 && !visibleCols[column]->getTitle().isEmpty();
      return atLeftEdge || atRightEdge;
    }


    QRect TableViewHeader::columnArea() const {
      TableColumnList visibleCols = m_columns->getVisibleColumns();
      int right = -m_horizontalOffset;
      for (int i = 0; i < visibleCols.size(); i++) {
        right += visibleCols[i]->getWidth() - 1;
      }
      return QRect(QPoint(0, 0), QPoint(qMin(right, width()) - 1, height() - 1));
    }


    void TableViewHeader::paintHeader(QPainter *painter, const QRect &painted) {
      const QRect area = columnArea();
      const QColor button = palette().color(QPalette::Button);
      QLinearGradient gradient(0, 0, 0, height());
      gradient.setColorAt(0, button.lighter(110));
      gradient.setColorAt(1, button.darker(110));
      painter->fillRect(area, gradient);

      paintProgress(painter, area, QColor(0, 70, 100, 30), m_filterProgressMin,
                    m_filterProgressMax, m_filterProgress, false);
      paintProgress(painter, area, QColor(100, 70, 0, 30), m_rebuildProgressMin,
                    m_rebuildProgressMax, m_rebuildProgress, false);
      paintProgress(painter, area, QColor(0, 100, 0, 30), m_sortProgressMin, m_sortProgressMax,
                    m_sortProgress, true);

      TableColumnList visibleCols = m_columns->getVisibleColumns();
      const QList<TableColumn *> sortingOrder = visibleCols.getSortingOrder();
      const QPen outlinePen(palette().color(QPalette::Dark).darker(150));
      const QPen textPen(palette().color(QPalette::ButtonText));
      // A title is centred on its column and clipped to it, except in a
      // column too narrow for any text, over whose neighbours it reaches;
      // an antialiased edge may reach a pixel past its column.
      const QFontMetrics metrics(font());
      int left = 1 - m_horizontalOffset;
      for (int i = 0; i < visibleCols.size(); i++) {
        TableColumn *column = visibleCols[i];
        // As getColumnRect(i) gives it, without a scan of the columns before it.
        const QRect rect(QPoint(left, 0), QPoint(left + column->getWidth() - 1, height() - 1));
        left += column->getWidth() - 1;
        if (rect.right() + 2 < painted.left() || rect.left() - 2 > painted.right()) {
          const int reach = metrics.horizontalAdvance(column->getTitle()) + 2;
          if (rect.right() + reach < painted.left() || rect.left() - reach > painted.right()) {
            continue;
          }
        }

        painter->setPen(outlinePen);
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft() + QPoint(0, 1), rect.topRight() + QPoint(0, 1));
        painter->drawLine(rect.topRight(), rect.bottomRight());

        QRect textArea = rect;
        textArea.setRight(rect.right() - (20 + m_arrowWidth));
        painter->setPen(textPen);
        painter->drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, column->getTitle());

        if (!sortingOrder.isEmpty() && column == sortingOrder.first() &&
            column->getWidth() >= m_arrowWidth + 20 && m_model->sortingOn()) {
          const int x0 = textArea.right() + 11;
          const int c = (rect.top() + rect.bottom()) / 2;
          const int h = (m_arrowHeight - 1) / 2;
          const int w = (m_arrowWidth - 1) / 2;
          const int upper = c - h;
          const int lower = c + h + (m_arrowHeight % 2 == 0 ? 1 : 0);
          if (column->sortAscending()) {
            painter->drawLine(x0, upper, x0 + w, lower);
            painter->drawLine(x0 + w, lower, x0 + 2 * w, upper);
          }
          else {
            painter->drawLine(x0, lower, x0 + w, upper);
            painter->drawLine(x0 + w, upper, x0 + 2 * w, lower);
          }
        }
      }
    }


    // A range of 0 to 0 draws nothing; a full bar is drawn only when asked.
    void TableViewHeader::paintProgress(QPainter *painter, const QRect &area, const QColor &color,
                                        int min, int max, int value, bool paintWhenFull) {
      const int range = max - min;
      double fraction = 0.0;
      if (range > 0) {
        fraction = double(value - min) / range;
      }
      else if (range < 0) {
        fraction = 1.0;
      }
      if (fraction >= 1.0) {
        if (!paintWhenFull) {
          return;
        }
        fraction = 1.0;
      }

      const QPainter::CompositionMode oldMode = painter->compositionMode();
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
      const int right = area.left() + int(fraction * area.width()) - 1;
      painter->fillRect(QRect(QPoint(area.left(), area.top()), QPoint(right, area.bottom())),
                        color);
      painter->setCompositionMode(oldMode);
    }


    void TableViewHeader::connectColumns(bool connectThem) {
      if (!m_columns) {
        return;
      }
      for (int i = 0; i < m_columns->size(); i++) {
        if (connectThem) {
          connect((*m_columns)[i], &TableColumn::visibilityChanged, this,
                  qOverload<>(&TableViewHeader::update));
        }
        else {
          disconnect((*m_columns)[i], &TableColumn::visibilityChanged, this, nullptr);
        }
      }
    }
  }
}
