#ifndef MosaicGridTool_h
#define MosaicGridTool_h

#include <QPointer>
#include <QRectF>

#include "Angle.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicTool.h"

class QCheckBox;
class QLabel;

namespace Tavi {
  class GridGraphicsItem;

  /**
   * Lays a latitude and longitude grid over the footprint scene. It holds
   * the grid's parameters (base, increments, extents with their sources,
   * density), takes extents from the map, the footprints or the user,
   * chooses increments automatically, and makes and removes the grid item,
   * which the scene owns while it is shown. The user's auto-grid choice is
   * kept in "mosaicSceneGridTool.config". GUI thread only.
   *
   * Longitude extents hold the projection's own numbers stored as
   * positive-east longitudes of the 360 domain. Extents read from a saved
   * state are taken as the state writes them back (14 digits), so that a
   * restored grid is drawn exactly when a save and a second restore draw
   * it; extents not set (the tool was made before its scene had a
   * projection) draw no grid.
   */
  class MosaicGridTool : public MosaicTool {
      Q_OBJECT

    public:
      enum GridExtentSource {
        ReadMapFile = 0,
        ComputeFromImages = 1,
        Manual = 2
      };

      explicit MosaicGridTool(MosaicSceneWidget *scene);
      ~MosaicGridTool() override;

      void addToMenu(QMenu *menu);
      PvlObject toPvl() const override;
      void fromPvl(const PvlObject &obj) override;
      QString projectPvlObjectName() const override;

      MosaicSceneWidget *sceneWidget();

      Latitude baseLat() const;
      Longitude baseLon() const;
      Angle latInc() const;
      Angle lonInc() const;
      GridExtentSource latExtents() const;
      Latitude maxLat() const;
      Latitude minLat() const;
      GridExtentSource lonExtents() const;
      Longitude maxLon() const;
      Longitude minLon() const;
      int density() const;
      bool showGrid() const;
      bool autoGridCheckBox() const;
      Longitude domainMinLon() const;
      Longitude domainMaxLon() const;
      QString lonDomain() const;
      QString latType() const;

      void setBaseLat(Latitude baseLat);
      void setBaseLon(Longitude baseLon);
      void setLatInc(Angle latInc);
      void setLonInc(Angle lonInc);
      void setLatExtents(GridExtentSource source, Latitude minLat, Latitude maxLat);
      void setLonExtents(GridExtentSource source, Longitude minLon, Longitude maxLon);
      void setDensity(int density);
      void setShowGrid(bool show);
      void setAutoGridCheckBox(bool checked);

    signals:
      void boundingRectChanged();

    public slots:
      void autoGrid(bool draw);
      void clearGrid();
      void configure();
      void drawGrid();
      void drawGrid(bool draw);
      void onCubesChanged();
      void onToolOpen(bool check);

    protected:
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;
      QWidget *createToolBarWidget();

    private:
      //! The scene's projection when it is a triaxial one, else null (also without a scene).
      TProjection *gridProjection() const;
      //! The automatic increment for a range of degrees.
      static Angle autoIncrement(double range);
      void setAutoGridEnabled(bool enabled);
      static QString settingsFile();

      QPointer<QLabel> m_autoGridLabel;
      QPointer<QCheckBox> m_autoGridCheckBox;
      QPointer<QCheckBox> m_drawGridCheckBox;
      bool m_shouldCheckBoxes;
      Latitude m_baseLat;
      Longitude m_baseLon;
      Angle m_latInc;
      Angle m_lonInc;
      GridExtentSource m_latExtents;
      Latitude m_maxLat;
      Latitude m_minLat;
      GridExtentSource m_lonExtents;
      Longitude m_maxLon;
      Longitude m_minLon;
      int m_density;
      QAction *m_action;
      GridGraphicsItem *m_gridItem;
      QRectF m_previousBoundingRect;
  };
}

#endif
