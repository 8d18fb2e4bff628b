#ifndef StereoTool_h
#define StereoTool_h

#include <memory>

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "AbstractPlotTool.h"
#include "Distance.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPainter;
class QStackedWidget;
class QTextStream;
class ProfileDialog;

namespace Tavi {
  class Camera;
  class ControlNet;
  class ControlPoint;
  class ControlPointEdit;
  class Cube;
  class CubeViewport;
  class MainWindow;
  class MdiCubeViewport;
  class PlotWindow;
  class SerialNumberList;
  class Stretch;
  class ToolPad;
  class UniversalGroundMap;

  /**
   * The viewer tool that measures surface elevations from a stereo pair:
   * two cubes of one target, each with a camera, shown in the two linked
   * viewports of the workspace. A right click makes a control point with a
   * measure on each cube, refined in the embedded two-view point editor of
   * the "Elevation Calculator (via stereo pairs)" window; the look rays of
   * the two cameras through the two measures pass closest at the surface,
   * and the distance of that place from the target's centre minus the
   * chosen local radius is the point's elevation. A line dragged in a
   * viewport walks a profile between two points by sub-pixel registration
   * and plots it; the elevations can be written to a comma-separated file.
   *
   * Ownership: the tool owns its control network (in memory only, never
   * written as a network), its serial number list, the two ground maps and
   * its window (with the editor and the labels in it), and releases them
   * when it is destroyed. The cubes are the pair's viewports'; the tool
   * forgets them (and the ground maps made of them) as soon as either
   * viewport goes. Every point of the network has measure 0 on the left
   * cube and measure 1 on the right one, and measure 0 keeps the point's
   * results: focal-plane measured x the elevation, y its error, the
   * diameter the local radius used (all meters; x is Null until computed).
   * The edit, start and end points are points of the current network, or
   * none. GUI thread only.
   */
  class StereoTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      explicit StereoTool(QWidget *parent);
      ~StereoTool() override;

      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

      QMainWindow *toolWindow() const;
      ControlPointEdit *pointEditor() const;
      ControlNet *controlNet() const;
      //! The point loaded in the editor, a point of the network; null when none.
      ControlPoint *editPoint() const {
        return m_editPoint;
      }
      //! The pair's serial number list; null before the first set-up.
      SerialNumberList *serialNumberList() const {
        return m_serialNumberList.get();
      }
      //! The local radius subtracted from the intersection radius.
      Distance baseRadius() const {
        return m_baseRadius;
      }
      //! The open profile dialog, or null.
      ProfileDialog *profileDialog() const;

    signals:
      void editPointChanged();
      void stretchChipViewport(Stretch *, CubeViewport *);

    public slots:
      void createPoint(double lat, double lon);
      void modifyPoint(ControlPoint *point);
      void deletePoint(ControlPoint *point);

    protected slots:
      void rubberBandComplete() override;
      void activateTool();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;
      PlotWindow *createWindow() override;
      void detachCurves() override;

    private slots:
      void showHelp();
      void paintAllViewports();
      void calculateElevation();
      void profile();
      void saveElevations();
      void saveAsElevations();
      void userBaseRadius();
      void updateRadiusLineEdit();
      void measureSaved();
      void setTemplateFile();
      void viewTemplateFile();
      void clearProfile();
      void createStartPoint();
      void createEndPoint();
      //! A viewport of the pair is going: its cube goes with it.
      void forgetPair();

    private:
      void createStereoTool(QWidget *parent);
      void createMenus();
      void setupFiles();
      void setFiles(Cube *leftCube, Cube *rightCube);
      void clearFiles();
      void clearNetData();
      void newNetwork(const QString &target);
      //! Forgets the pair when either of its viewports goes.
      void watchPair();
      void loadPoint();
      void calculateElevation(ControlPoint *point);
      void updateLabels();
      void paintProfile(MdiCubeViewport *viewport, QPainter *painter, QString serialNumber);
      void warningDialog();
      void readSettings();
      void writeSettings();

      //! Both ground maps are there: the pair was set up in full.
      bool pairReady() const;
      //! The pair's ground map of that viewport's cube; null for another cube.
      UniversalGroundMap *groundMapOf(MdiCubeViewport *viewport) const;
      //! The universal ground position of a viewport pixel of the pair; raises when there is none.
      void groundPosition(MdiCubeViewport *viewport, QPoint pixel, double &lat, double &lon);
      //! The mouse actions of a click (not a line) at that cube position.
      void clickAction(MdiCubeViewport *viewport, const QString &serial, int button,
                       double sample, double line);
      //! The profile actions of a line drawn in that viewport.
      void lineAction(MdiCubeViewport *viewport, const QString &serial);
      //! Creates a point at a vertex of the drawn line; false (reported) when that fails.
      bool createPointAtVertex(int vertex);
      //! Whether the start and end points can make a profile.
      bool profileEndsUsable() const;
      //! Whether the chosen radius source is the elevation model.
      bool demRadiusChosen() const;
      void applyEllipsoidRadius();
      void discardProfileDialog();
      //! Deletes the closed dialogs that were discarded; never called from one of their signals.
      void deleteDiscardedDialogs();
      void showToolWindow();
      //! Elevation of two cameras set to their positions on the ellipsoid; false on a miss.
      static bool intersect(Camera &first, Camera &second, double &radius, double &error);
      //! The base radius at an image position for the chosen source (the DEM's, or the current one).
      Distance baseRadiusAt(Camera &camera, double sample, double line);
      //! Viewport pixels of a cube position.
      static QPoint viewportPixel(MdiCubeViewport *viewport, double sample, double line);
      void writeElevationLine(QTextStream &stream, ControlPoint &point) const;

      QPointer<MainWindow> m_toolWindow;
      QPointer<QComboBox> m_radiusBox;
      QPointer<QLineEdit> m_radiusLineEdit;
      QPointer<ControlPointEdit> m_pointEditor;
      QLabel *m_pointIdLabel;
      QLabel *m_leftCubeLabel;
      QLabel *m_rightCubeLabel;
      QLabel *m_elevationLabel;
      QLabel *m_elevationErrorLabel;
      QLabel *m_baseRadiusLabel;
      QLabel *m_leftDemRadiusLabel;
      QLabel *m_rightDemRadiusLabel;
      bool m_showWarning;
      ControlPoint *m_startPoint;
      ControlPoint *m_endPoint;
      std::unique_ptr<SerialNumberList> m_serialNumberList;
      QPointer<ControlNet> m_controlNet;
      Distance m_targetRadius;
      Distance m_baseRadius;
      ControlPoint *m_editPoint;
      //! Guarded: a refused set-up leaves viewports here that nothing watches.
      QList<QPointer<MdiCubeViewport>> m_linkedViewports;
      //! The watches on the pair's two viewports, undone when another pair is taken.
      QList<QMetaObject::Connection> m_pairWatches;
      Cube *m_leftCube;
      Cube *m_rightCube;
      QString m_leftSerialNumber;
      QString m_rightSerialNumber;
      std::unique_ptr<UniversalGroundMap> m_leftGroundMap;
      std::unique_ptr<UniversalGroundMap> m_rightGroundMap;
      QString m_elevationFile;
      QAction *m_saveElevationsAction;
      QPointer<ProfileDialog> m_profileDialog;
      //! Every profile dialog made and not yet deleted: open ones (the older ones
      //! included) and discarded ones, which are closed; all go with the tool.
      QList<QPointer<ProfileDialog>> m_profileDialogs;

      //! The last point id accepted by any stereo tool, offered by the next prompt.
      static QString lastPtIdValue;
  };
}

#endif
