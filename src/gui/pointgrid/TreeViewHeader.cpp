/*
 * Keeps a title, two counts and two progress triples in plain fields, and draws them all in
 * paintEvent(). No slot paints by itself: the setters store what they are given, and a repaint
 * reads the fields as they then stand. Painting goes in layers, gradient first, then the filter
 * band, the rebuild band, the text and the frame. A range and its value arrive through separate
 * slots, and paintProgress() relates them only at paint time.
 */
#include "TreeViewHeader.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

namespace Tavi {
  namespace ZeruRir {
    // Counts of -1 mean that none were reported yet, so the title is drawn alone. The empty ranges
    // 0 to 0 keep both progress bands away until a range arrives.
    TreeViewHeader::TreeViewHeader(TreeViewContent *, QWidget *parent)
        : QWidget(parent), m_headerText(new QString("Header text")), m_filterProgress(0),
          m_filterProgressMin(0), m_filterProgressMax(0), m_rebuildProgress(0),
          m_rebuildProgressMin(0), m_rebuildProgressMax(0), m_active(false),
          m_visibleTopLevelItemCount(-1), m_topLevelItemCount(-1) {
    }


    TreeViewHeader::~TreeViewHeader() {
      delete m_headerText;
      m_headerText = nullptr;
    }


    void TreeViewHeader::setText(QString text) {
      *m_headerText = text;
      // The size hint is computed from the title, so the layout has to ask for it again.
      updateGeometry();
      update();
    }


    QString TreeViewHeader::getText() const {
      return *m_headerText;
    }


    QSize TreeViewHeader::minimumSizeHint() const {
      const QFontMetrics metrics(font());
      // The margins are 15 pixels in width and 6 in height: a title 80 wide in a font 14 high asks
      // for 95 by 20.
      return QSize(metrics.horizontalAdvance(*m_headerText) + 15, metrics.height() + 6);
    }


    void TreeViewHeader::setActive(bool newActiveState) {
      m_active = newActiveState;
    }


    void TreeViewHeader::handleFilterCountsChanged(int visibleTopLevelItemCount,
                                                   int topLevelItemCount) {
      m_visibleTopLevelItemCount = visibleTopLevelItemCount;
      m_topLevelItemCount = topLevelItemCount;
      updateGeometry();
      update();
    }


    void TreeViewHeader::updateFilterProgress(int newProgress) {
      m_filterProgress = newProgress;
      update();
    }


    void TreeViewHeader::updateFilterProgressRange(int min, int max) {
      m_filterProgressMin = min;
      m_filterProgressMax = max;
      update();
    }


    void TreeViewHeader::updateRebuildProgress(int newProgress) {
      m_rebuildProgress = newProgress;
      update();
    }


    void TreeViewHeader::updateRebuildProgressRange(int min, int max) {
      m_rebuildProgressMin = min;
      m_rebuildProgressMax = max;
      update();
    }


    void TreeViewHeader::mouseReleaseEvent(QMouseEvent *) {
      // Set before the signal, so a slot that answers it with setActive() has the last word on the
      // state.
      m_active = true;
      emit activated();
      update();
    }


    void TreeViewHeader::paintEvent(QPaintEvent *) {
      QPainter painter(this);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
      const QRect whole = rect();
      // QColor inverts factors below 100: darker(97) brightens and lighter(97) darkens. So 107
      // gives dark edges around a light middle, and 97 the reverse.
      const int factor = m_active ? 107 : 97;
      const QColor button = palette().color(QPalette::Button);
      QLinearGradient gradient((whole.width() - 1) / 2, 0, (whole.width() - 1) / 2,
                               whole.height() - 1);
      gradient.setColorAt(0, button.darker(factor));
      gradient.setColorAt(0.5, button.lighter(factor));
      gradient.setColorAt(1, button.darker(factor));
      painter.fillRect(whole, gradient);

      paintProgress(&painter, QColor(0, 70, 100, 30), m_filterProgressMin, m_filterProgressMax,
                    m_filterProgress);
      paintProgress(&painter, QColor(100, 70, 0, 30), m_rebuildProgressMin, m_rebuildProgressMax,
                    m_rebuildProgress);

      QString text = *m_headerText;
      if (m_visibleTopLevelItemCount >= 0) {
        const QLocale locale;
        text += " (" + locale.toString(m_visibleTopLevelItemCount) + " / " +
                locale.toString(m_topLevelItemCount) + ")";
      }
      painter.setPen(palette().color(QPalette::ButtonText));
      painter.drawText(whole, Qt::AlignCenter, text);
      painter.drawRect(QRect(QPoint(0, 0), QPoint(whole.width() - 1, whole.height() - 1)));
    }


    // A band of the finished fraction of the width; none while nothing runs.
    void TreeViewHeader::paintProgress(QPainter *painter, const QColor &color, int min, int max,
                                       int value) {
      // Also keeps the division below from a zero range.
      if (max - min <= 0) {
        return;
      }
      const double fraction = double(value - min) / double(max - min);
      // A completed pass takes its band away by itself, without a reset of the range.
      if (fraction >= 1.0) {
        return;
      }
      const QBrush oldBrush = painter->brush();
      const QPainter::CompositionMode oldMode = painter->compositionMode();
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
      // With a range of 0 to 400, a value of 100 and a width of 200, the band is 50 pixels wide.
      painter->fillRect(QRect(0, 0, int(fraction * width()), height()), QBrush(color));
      painter->setBrush(oldBrush);
      painter->setCompositionMode(oldMode);
    }
  }
}
