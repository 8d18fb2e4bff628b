#ifndef ControlPointGraphicsItem_h
#define ControlPointGraphicsItem_h

#include <QGraphicsRectItem>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace Tavi {
  class ControlPoint;
  class MosaicSceneWidget;
  class SerialNumberList;

  /**
   * The mark of one control point in the footprint scene: a "+" of fixed
   * screen size (about 12 pixels) coloured by the point's state, and, when
   * asked, a movement arrow from its arrow origin (the a priori position)
   * to its position (the adjusted one). A null point (0, 0) stands for no
   * position or no origin; an item without a position draws nothing.
   *
   * The rectangle follows zooming lazily: paint() resets it when the view's
   * scale changed and draws on the next pass. The control point, the scene
   * widget and the serial number list belong to others; the list is read
   * only at construction, for the tool tip. GUI thread only.
   */
  class ControlPointGraphicsItem : public QGraphicsRectItem {
    public:
      ControlPointGraphicsItem(QPointF position, QPointF arrowOrigin, ControlPoint *point,
                               SerialNumberList *serialNumbers, MosaicSceneWidget *sceneWidget,
                               QGraphicsItem *parent);
      ~ControlPointGraphicsItem() override;

      void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                 QWidget *widget = nullptr) override;

      //! The arrow settings the network item hands down, in its argument order.
      void setArrowSettings(bool shown, bool colorByMeasureCount, int brightestMeasureCount,
                            bool colorByResidual, double brightestResidual);

      QPointF position() const {
        return m_position;
      }
      QPointF arrowOrigin() const {
        return m_arrowOrigin;
      }
      ControlPoint *controlPoint() const {
        return m_controlPoint;
      }

      QRectF calcCrosshairRect() const;
      QRectF calcRect() const;
      QPolygonF calcArrowHead() const;
      //! The colour the movement arrow has under the current settings.
      QColor arrowColor() const;

    protected:
      void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    private:
      QString makeToolTip(SerialNumberList *serialNumbers) const;
      //! Whether there is an origin away from the position, so an arrow to draw.
      bool hasMovement() const;

      QPointF m_position;
      QPointF m_arrowOrigin;
      MosaicSceneWidget *m_sceneWidget;
      ControlPoint *m_controlPoint;
      bool m_arrowsShown;
      bool m_colorByMeasureCount;
      bool m_colorByResidual;
      int m_brightestMeasureCount;
      double m_brightestResidual;
  };
}

#endif
