#ifndef AdvancedTrackTool_h
#define AdvancedTrackTool_h

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "Tool.h"

class QAction;
class QEvent;
class QMenu;
class QToolBar;

namespace Tavi {
  class TableMainWindow;

  /**
   * The viewer tool that keeps a table of everything known about the pixel
   * under the mouse: cube position, value, camera geometry, map
   * coordinates, times, file names and, for a tracked mosaic, the input
   * image the pixel came from. Moving the mouse rewrites the current rows
   * (one per linked viewport, in workspace order); R freezes them as a
   * record and moves on to fresh rows. The tool hears the mouse while its
   * "Advanced Tracking" window shows, and from its construction.
   *
   * The table's 48 columns are written by fixed index (see the Column
   * enumeration). A mosaic whose tracking label or table cannot be read is
   * reported once per viewport; its mosaic columns stay blank afterwards.
   * Settings: "showHelpOnStart" in "$HOME/.Tavi/<application>/advancedTrackTool.config".
   *
   * Ownership: the window and the actions belong to the parent widget.
   * GUI thread only.
   */
  class AdvancedTrackTool : public Tool {
      Q_OBJECT

    public:
      //! The table's columns by index; headings holding colons make several.
      enum Column {
        IdColumn = 0,
        SampleColumn,
        LineColumn,
        BandColumn,
        PixelColumn,
        PlanetocentricLatColumn,
        PlanetographicLatColumn,
        EastLon360Column,
        WestLon360Column,
        EastLon180Column,
        WestLon180Column,
        ProjectedXColumn,
        ProjectedYColumn,
        LocalRadiusColumn,
        PointXColumn,
        PointYColumn,
        PointZColumn,
        RightAscensionColumn,
        DeclinationColumn,
        ResolutionColumn,
        PhaseColumn,
        IncidenceColumn,
        EmissionColumn,
        LocalIncidenceColumn,
        LocalEmissionColumn,
        NorthAzimuthColumn,
        SunAzimuthColumn,
        SolarLongitudeColumn,
        SpacecraftXColumn,
        SpacecraftYColumn,
        SpacecraftZColumn,
        SpacecraftAzimuthColumn,
        SlantDistanceColumn,
        FocalPlaneXColumn,
        FocalPlaneYColumn,
        UndistortedFocalXColumn,
        UndistortedFocalYColumn,
        UndistortedFocalZColumn,
        EphemerisTimeColumn,
        LocalSolarTimeColumn,
        UtcColumn,
        PathColumn,
        FileNameColumn,
        SerialNumberColumn,
        TrackMosaicIndexColumn,
        TrackMosaicFileNameColumn,
        TrackMosaicSerialNumberColumn,
        NotesColumn,
        ColumnCount
      };

      explicit AdvancedTrackTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolBar) override;
      bool eventFilter(QObject *watched, QEvent *event) override;

      TableMainWindow *tableWindow() const {
        return m_tableWindow;
      }

      //! "$HOME/.Tavi/<application>/advancedTrackTool.config", expanded.
      static QString settingsFileName();

    public slots:
      void mouseMove(QPoint p) override;
      void mouseLeave() override;
      void record(QPoint p);

    private slots:
      void updateRow(QPoint p);
      void updateRow(MdiCubeViewport *cvp, QPoint p, int row);
      void record();
      void updateID();
      void TrackMosaicOrigin(MdiCubeViewport *cvp, int line, int sample, int &index,
                             QString &fileName, QString &serialNumber);
      void helpDialog();

    private:
      void writeCameraColumns(MdiCubeViewport *cvp, double sample, double line, int row);
      void writeProjectionColumns(MdiCubeViewport *cvp, double sample, double line, int row);
      void setCell(int row, int column, const QString &text);
      void readSettings();
      void writeSettings();

      QAction *m_action;
      TableMainWindow *m_tableWindow;
      int m_id;
      int m_numRows;
      bool m_showHelpOnStart;
      //! Viewports whose mosaic tracking could not be read, told once each.
      QList<QPointer<MdiCubeViewport>> m_unreadableMosaics;
  };
}

#endif
