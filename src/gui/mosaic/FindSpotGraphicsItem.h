#ifndef FindSpotGraphicsItem_h
#define FindSpotGraphicsItem_h

#include <QGraphicsEllipseItem>
#include <QPointF>

namespace Tavi {
  class MosaicSceneWidget;

  /**
   * The find tool's red dot: 8 by 8 screen pixels around a scene point at
   * every zoom, above every footprint. A dot at exactly (0, 0) is empty.
   */
  class FindSpotGraphicsItem : public QGraphicsEllipseItem {
    public:
      FindSpotGraphicsItem(QPointF center, MosaicSceneWidget *boundingRectSrc);
      ~FindSpotGraphicsItem() override;

      void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                 QWidget *widget = nullptr) override;

    private:
      QRectF calcRect() const;

      QPointF m_centerPoint;
      MosaicSceneWidget *m_mosaicScene;
  };
}

#endif
