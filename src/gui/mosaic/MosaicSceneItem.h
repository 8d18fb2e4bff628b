#ifndef MosaicSceneItem_h
#define MosaicSceneItem_h

#include <memory>

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QRectF>

class QGraphicsPolygonItem;
class QImage;
class QPoint;
class QPolygonF;
class QRect;
class QGraphicsSceneContextMenuEvent;

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  class Image;
  class MosaicSceneWidget;
  class Stretch;
  class UniversalGroundMap;

  /**
   * The footprint of one image in a footprint scene: its ground footprint
   * projected into the scene's projection, filled, outlined and labelled as
   * the image's display properties say, with the image's DNs painted under
   * fill and outline on request. The item keeps its selection and the
   * image's Selected property in step.
   *
   * A footprint of one polygon without label is painted by this item
   * itself (its polygon item stays outside the scene), so a large mosaic
   * has one scene item per image; otherwise the polygons are child items.
   * The item owns its polygon items, its converted footprint, its ground map
   * and its stretch; the image and its footprint are not owned. GUI thread only.
   */
  class MosaicSceneItem : public QGraphicsObject {
      Q_OBJECT

    public:
      MosaicSceneItem(Image *image, MosaicSceneWidget *parent);
      ~MosaicSceneItem() override;

      QRectF boundingRect() const override;
      void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                 QWidget *widget = nullptr) override;
      bool contains(const QPointF &point) const override;

      Image *image() const {
        return m_image;
      }
      void reproject();
      void updateChildren();
      void updateSelection(bool save);
      QColor color() const;

    signals:
      void changed(const QList<QRectF> &);

    public slots:
      void cubeDisplayChanged();

    protected:
      bool sceneEvent(QEvent *event) override;
      void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    private slots:
      void lostCubeDisplay();

    private:
      void setupFootprint();
      //! The DNs under the exposed part of the item (option->exposedRect).
      void drawImage(QPainter *painter, const QStyleOptionGraphicsItem *option);
      //! The stretched DNs of those view pixels inside the polygon; the others transparent.
      QImage dnPicture(const QPolygonF &polygon, const QRect &viewPixels, Stretch *stretch);
      //! The cube pixel (sample, line) at that scene point, the scene's projection triaxial; false off the cube.
      bool cubePixelAt(const QPointF &scenePoint, QPoint *cubePixel);
      double getPixelValue(int sample, int line);
      Stretch *getStretch();
      void clearPolygons();
      bool showing(int property) const;
      //! The union of the polygons and their visible labels, as boundingRect() gives it.
      QRectF computeBoundingRect() const;

      MosaicSceneWidget *m_scene;
      Image *m_image;
      geos::geom::MultiPolygon *m_footprint;
      std::unique_ptr<geos::geom::MultiPolygon> m_converted;
      QList<QGraphicsPolygonItem *> m_polygons;
      //! Kept in step with the polygons and their labels' visibility.
      QRectF m_boundingRect;
      std::unique_ptr<UniversalGroundMap> m_groundMap;
      std::unique_ptr<Stretch> m_stretch;
      //! Whether the stretch could not be completed (reported once).
      bool m_stretchFailed;
      bool m_showingLabel;
      bool m_ignoreCubeDisplayChanged;
  };
}

#endif
