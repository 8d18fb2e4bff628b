#include "FindSpotGraphicsItem.h"

#include <cmath>

#include <QBrush>
#include <QPen>
#include <QTransform>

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
    // The view's own mapping, rounded as it rounds a point, in floating point:
    // a spot far outside a zoomed view lies past an int's range.
    const QTransform toView = m_mosaicScene->getView()->viewportTransform();
    const QPointF mapped = toView.map(m_centerPoint);
    const QPointF center(std::round(mapped.x()), std::round(mapped.y()));
    const QRectF pixels(center - QPointF(4, 4), center + QPointF(4, 4));
    return toView.inverted().mapRect(pixels);
  }
}
