#include "FindSpotGraphicsItem.h"

#include <QBrush>
#include <QPen>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Tavi {
  FindSpotGraphicsItem::FindSpotGraphicsItem(QPointF center, MosaicSceneWidget *boundingRectSrc)
      : QGraphicsEllipseItem(), m_centerPoint(center), m_mosaicScene(boundingRectSrc) {
    setZValue(1.7976931348623157e308);
    setPen(Qt::NoPen);
    setBrush(Qt::red);
    setRect(calcRect());
  }

  FindSpotGraphicsItem::~FindSpotGraphicsItem() = default;

  void FindSpotGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                                   QWidget *widget) {
    const QRectF wanted = calcRect();
    // The rectangle follows the zoom; the change paints again.
    if (wanted != rect()) {
      setRect(wanted);
      return;
    }
    QGraphicsEllipseItem::paint(painter, option, widget);
  }

  QRectF FindSpotGraphicsItem::calcRect() const {
    if (m_centerPoint.x() == 0.0 && m_centerPoint.y() == 0.0) {
      return QRectF();
    }
    MosaicGraphicsView *view = m_mosaicScene->getView();
    const QPoint center = view->mapFromScene(m_centerPoint);
    const QRect pixels(QPoint(center.x() - 4, center.y() - 4), QPoint(center.x() + 3, center.y() + 3));
    return view->mapToScene(pixels).boundingRect();
  }
}
