/*
 * Fits the scene into the view on resizes and keeps the scale low enough for the scroll bars.
 */
#include "MosaicGraphicsView.h"

#include <algorithm>

#include <QResizeEvent>

namespace Tavi {
  MosaicGraphicsView::MosaicGraphicsView(QGraphicsScene *scene, QWidget *parent)
      : QGraphicsView(scene, parent), m_fitOnResize(true) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCacheMode(QGraphicsView::CacheBackground);
  }

  MosaicGraphicsView::~MosaicGraphicsView() = default;

  void MosaicGraphicsView::resizeEvent(QResizeEvent *event) {
    if (event->oldSize().isEmpty() || m_fitOnResize) {
      fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
      // Fitting very small bounds can zoom in a long way while the scene rectangle is much larger,
      // so the limit is applied after it.
      holdScrollRange();
    }
    QGraphicsView::resizeEvent(event);
  }

  double MosaicGraphicsView::largestScale() const {
    const QRectF shown = sceneRect();
    // A scene rectangle 2^20 units on its longer side may be shown at up to 2^30 / 2^20 = 1024
    // pixels per unit.
    return LargestScrolledSpan / std::max(shown.width(), shown.height());
  }

  void MosaicGraphicsView::holdScrollRange() {
    const QRectF shown = transform().mapRect(sceneRect());
    const double span = std::max(shown.width(), shown.height());
    if (span > LargestScrolledSpan) {
      // A span of 2^31 pixels gives a factor of 0.5, which brings it down to 2^30.
      const double factor = LargestScrolledSpan / span;
      scale(factor, factor);
    }
  }

  void MosaicGraphicsView::contextMenuEvent(QContextMenuEvent *event) {
    QGraphicsView::contextMenuEvent(event);
  }
}
