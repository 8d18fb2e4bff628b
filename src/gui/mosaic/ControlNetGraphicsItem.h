#ifndef ControlNetGraphicsItem_h
#define ControlNetGraphicsItem_h

#include <map>
#include <memory>
#include <utility>

#include <QGraphicsObject>
#include <QHash>
#include <QPair>
#include <QPointF>
#include <QString>

namespace Tavi {
  class ControlNet;
  class ControlPoint;
  class MosaicSceneWidget;
  class SerialNumberList;
  class UniversalGroundMap;

  /**
   * The invisible container of a control network's marks in the footprint
   * scene: one ControlPointGraphicsItem child per point, rebuilt wholesale
   * whenever the scene's projection or its set of images changes. Hiding
   * the container hides every mark and arrow.
   *
   * Ownership: the network and the scene widget belong to others (the
   * network to the control network tool). The container owns its position
   * cache (longitude and latitude of each point's arrow origin and position,
   * x = longitude), its ground maps (one per image file, null when none
   * could be made) and the serial number list of the scene's images, which
   * each rebuild replaces. The caches live as long as the container, so a
   * point's camera work happens once and a projection change only projects
   * cached ground positions again. GUI thread only.
   */
  class ControlNetGraphicsItem : public QGraphicsObject {
      Q_OBJECT

    public:
      ControlNetGraphicsItem(ControlNet *controlNet, MosaicSceneWidget *sceneWidget);
      ~ControlNetGraphicsItem() override;

      QRectF boundingRect() const override;
      void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                 QWidget *widget = nullptr) override;

      //! Hands the arrow settings to every point item and resizes it to them.
      void setArrowsVisible(bool visible, bool colorByMeasureCount, int brightestMeasureCount,
                            bool colorByResidual, double brightestResidual);
      //! The file of the scene image with that serial number; empty when unknown.
      QString snToFileName(QString serialNumber);
      //! The arrow origin (first) and position (second) of a point in the scene; null for none.
      QPair<QPointF, QPointF> pointToScene(ControlPoint *point);

    private slots:
      void buildChildren();

    private:
      //! Longitude (x) and latitude (y) of the arrow origin (first) and position (second).
      using GroundPair = QPair<QPointF, QPointF>;

      //! The scene point of a latitude and longitude; null when the projection cannot place it.
      QPointF project(double latitude, double longitude) const;
      //! The scene point of a cached longitude and latitude; null for a null entry.
      QPointF projectCached(const QPointF &longitudeLatitude) const;
      //! The reference measure's ground position through its image's ground map; null when none.
      QPointF referenceGround(ControlPoint *point);
      UniversalGroundMap *groundMap(const QString &fileName);
      //! A new serial number list of the scene's images and one point item per point.
      void makeChildren();

      ControlNet *m_controlNet;
      MosaicSceneWidget *m_sceneWidget;
      QHash<ControlPoint *, GroundPair> m_positionCache;
      std::map<QString, std::unique_ptr<UniversalGroundMap>> m_groundMaps;
      std::unique_ptr<SerialNumberList> m_serialNumbers;
  };
}

#endif
