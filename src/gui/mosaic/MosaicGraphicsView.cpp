#include "MosaicGraphicsView.h"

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
    }
    QGraphicsView::resizeEvent(event);
  }

  void MosaicGraphicsView::contextMenuEvent(QContextMenuEvent *event) {
    QGraphicsView::contextMenuEvent(event);
  }
}
