#ifndef PteditTool_h
#define PteditTool_h

#include <memory>

#include <QPalette>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ControlPoint.h"
#include "Tool.h"

class QAction;
class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QMainWindow;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QToolBar;
class QWidget;

namespace Tavi {
  class Camera;
  class ControlMeasure;
  class ControlNet;
  class ControlPointEdit;
  class Cube;
  class CubeViewport;
  class MainWindow;
  class MdiCubeViewport;
  class SerialNumberList;
  class Stretch;
  class ToolPad;
  class UniversalGroundMap;
  class Workspace;

  /**
   * The control point editor's main tool: it holds the editor's control
   * network and cube list, edits one control point at a time (the edit
   * point) in a window of its own on the two-measure widget, with a ground
   * source for the a priori positions of fixed and constrained points, a
   * radius source for their radii and a registration template pane, and
   * marks the network's measures on every viewport of its workspace.
   *
   * Ownership and lifetimes:
   * - The tool window belongs to the widget the tool was made on; its
   *   widgets and actions belong to the window and are only observed here.
   * - The network and the cube list are made once, at construction, and
   *   filled in place by the file tool; other tools keep pointers to them.
   *   They belong to the tool window (the list goes with the network), so
   *   they live as long as the editor's windows, not as long as this tool.
   * - The edit point, the two measure copies, the measure table window and
   *   the cubes are the tool's own. The edit point never belongs to a
   *   network: saving copies it into the network.
   * - The ground cube is shown by a viewport that does not own it. When the
   *   ground source is cleared the tool lets go of the cube, and the cube is
   *   released only once the viewport that shows it is destroyed (the
   *   closing viewport may still paint from it); a cube no viewport shows is
   *   released at once.
   * GUI thread only.
   */
  class PteditTool : public Tool {
      Q_OBJECT

    public:
      //! The columns of the measure table.
      enum MeasureColumns {
        FILENAME,
        CUBESN,
        SAMPLE,
        LINE,
        APRIORISAMPLE,
        APRIORILINE,
        SAMPLERESIDUAL,
        LINERESIDUAL,
        RESIDUALMAGNITUDE,
        SAMPLESHIFT,
        LINESHIFT,
        PIXELSHIFT,
        GOODNESSOFFIT,
        IGNORED,
        EDITLOCK,
        MEASURETYPE
      };
      static const int NUMCOLUMNS = 16;

      explicit PteditTool(QWidget *parent);
      ~PteditTool() override;

      ControlNet *controlNet();
      const ControlNet *controlNet() const;
      SerialNumberList *serialNumberList();
      const SerialNumberList *serialNumberList() const;
      Workspace *workspace() const;

      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

      //! Whether the edit point's measure in that image reads edit-locked.
      bool IsMeasureLocked(QString serialNumber);
      static QString measureColumnToString(MeasureColumns column);
      /**
       * The camera the network made for that cube-list position, or null when
       * it has none (its images were set only in part, or not at all).
       */
      static Camera *networkCamera(ControlNet *net, int index);

    signals:
      void pteditToolSave();
      void pteditToolSaveAs();
      void refreshNavList();
      void editPointChanged(QString pointId);
      void netChanged();
      void ignorePointChanged();
      void ignoreLeftChanged();
      void ignoreRightChanged();
      void showNavTool();
      void newControlNetwork(ControlNet *net);
      void stretchChipViewport(Stretch *stretch, CubeViewport *viewport);
      void measureChanged();

    public slots:
      void updateList();
      void updateNet(QString cNetFileName);
      void createPoint(double lat, double lon);
      void createFixedPoint(double lat, double lon);
      void modifyPoint(ControlPoint *point);
      void deletePoint(ControlPoint *point);
      void updatePointInfo(QString pointId);
      void refresh();

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      bool eventFilter(QObject *obj, QEvent *event) override;
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private slots:
      void enterWhatsThisMode();
      void showNavWindow(bool checked);
      void paintAllViewports(QString pointId);
      void saveNet();
      void saveAsNet();
      void saveChips();
      void savePoint();
      void measureSaved();
      bool checkReference();
      void setPointType(int pointType);
      void setLockPoint(bool lock);
      void setIgnorePoint(bool ignore);
      void setLockLeftMeasure(bool lock);
      void setIgnoreLeftMeasure(bool ignore);
      void setLockRightMeasure(bool lock);
      void setIgnoreRightMeasure(bool ignore);
      void addMeasure();
      void nextRightMeasure();
      void previousRightMeasure();
      void selectLeftMeasure(int index);
      void selectRightMeasure(int index);
      void updateLeftMeasureInfo();
      void updateRightMeasureInfo();
      void updateSurfacePointInfo();
      void updateGroundPosition();
      void openGround();
      void groundViewportClosed(CubeViewport *viewport);
      //! Puts the open ground cube into a cube list that replaced the one it was added to.
      void rejoinGroundSource();
      //! Gives up the point being edited, whose network is gone, and hides its windows.
      void endEditPoint();
      void openDem();
      void colorizeSaveButton();
      void openTemplateFile();
      void viewTemplateFile();
      void showHideTemplateEditor();
      void saveTemplateFile();
      void saveTemplateFileAs();
      void setTemplateModified();
      void writeTemplateFile(QString fileName);

    private:
      //! How a new measure is filled beside its serial number, position, type and chooser.
      enum class NewMeasure { AprioriAndCamera, CameraOnly, AprioriOnly };

      void createPteditTool(QWidget *parent);
      void createActions();
      void createMenus();
      void createToolBars();
      QWidget *createTopSplitter();
      QWidget *createControlPointGroupBox();
      QWidget *createLeftMeasureGroupBox();
      QWidget *createRightMeasureGroupBox();
      QWidget *createTemplateEditorWidget();
      void readSettings();
      void writeSettings() const;
      //! Locks or unlocks one side's measure (refused while the point is locked), and the
      //! other side's when it shows the same cube.
      void setMeasureLock(ControlMeasure *measure, QCheckBox *lockBox, ControlMeasure *other,
                          QCheckBox *otherLockBox, bool lock);
      //! Ignores or restores one side's measure, and the other side's when it shows the same cube.
      void setMeasureIgnored(ControlMeasure *measure, ControlMeasure *other,
                             QCheckBox *otherIgnoreBox, bool ignore);

      void loadPoint();
      void loadMeasureTable();
      void fillMeasureRow(int row, const ControlMeasure &measure);
      void fillMeasureBox(const ControlMeasure &measure, QCheckBox *lock, QCheckBox *ignore,
                          QLabel *reference, QLabel *type, QLabel *sampleResidual,
                          QLabel *lineResidual, QLabel *sampleShift, QLabel *lineShift,
                          QLabel *goodness);
      //! Makes the measure of that file the left or right copy and shows it.
      void selectMeasure(int index, bool left);
      //! A copy of the point replaces the edit point.
      void replaceEditPoint(ControlPoint *point);
      void showToolWindow();
      void setSelectorsReferenceFont(const QString &fileName);

      void loadTemplateFile(QString fileName);
      //! Shows the template in use in the pane unless the pane holds unsaved edits.
      void showTemplateInUse();
      bool okToContinue();

      //! closing: the ground viewport being closed by the user, if that is why.
      void clearGroundSource(MdiCubeViewport *closing = nullptr);
      /**
       * Lets go of the ground cube. A viewport that shows it, closing or
       * not, may still read it: that viewport (showing, or else the first
       * of the workspace's that shows the cube) deletes it when it goes;
       * without one it goes at once.
       */
      void releaseGroundCube(MdiCubeViewport *showing = nullptr);
      //! The workspace's viewports, in its order; none without a workspace.
      QVector<MdiCubeViewport *> viewports() const;
      //! Sets the sources a ground source gives; false when it has neither projection nor camera.
      bool classifyGroundSource(const QString &fileName);
      //! Takes the temporary ground measure out of the point.
      void removeGroundMeasure(ControlPoint *point);
      /**
       * The local radius, in metres, at the ground position on the reference
       * measure's image; false, after the error box ending in failure, when
       * the position is not on that image.
       */
      bool referenceRadius(double latitude, double longitude, double &radius,
                           const QString &failure);
      void initDem(QString demFile);
      double demRadius(double latitude, double longitude);
      bool findPointLocation();
      ControlMeasure *createTemporaryGroundMeasure();
      void loadGroundMeasure();

      //! Files of the cube list whose images hold the ground position, in list order.
      //! Whether the camera puts the ground position on its image (it is left there if so).
      static bool sees(Camera *camera, double lat, double lon);
      QStringList candidateImages(double lat, double lon);
      //! Adds a measure per selected file at the ground position; files it cannot place are listed.
      void addMeasures(ControlPoint *point, const QStringList &files, double lat, double lon,
                       NewMeasure kind);
      void warnNoFileSelected();

      void drawAllMeasurments(MdiCubeViewport *viewport, QPainter *painter);
      void drawGroundMeasures(MdiCubeViewport *viewport, QPainter *painter);

      QPointer<MainWindow> m_toolWindow;
      QString m_cnetFileName;
      QPointer<QAction> m_openGround;
      QPointer<QAction> m_openDem;
      QPointer<QAction> m_saveNet;
      QPointer<QToolBar> m_toolBar;
      QPointer<QAction> m_saveAsNet;
      QPointer<QAction> m_closeToolWindow;
      QPointer<QAction> m_saveChips;
      QPointer<QAction> m_showHideTemplateEditor;
      QPointer<QAction> m_openTemplateFile;
      QPointer<QAction> m_saveTemplateFile;
      QPointer<QAction> m_saveTemplateFileAs;
      QPointer<QAction> m_whatsThis;
      QPointer<ControlPointEdit> m_pointEditor;
      QPushButton *m_savePoint;
      QPalette m_saveDefaultPalette;
      QTextEdit *m_templateEditor;
      QWidget *m_templateEditorWidget;
      bool m_templateModified;
      QPointer<QLabel> m_templateFileNameLabel;
      QPointer<QLabel> m_groundFileNameLabel;
      QPointer<QLabel> m_radiusFileNameLabel;
      QPointer<QLabel> m_ptIdValue;
      QPointer<QComboBox> m_pointType;
      QPointer<QLabel> m_numMeasures;
      QPointer<QLabel> m_pointAprioriLatitude;
      QPointer<QLabel> m_pointAprioriLongitude;
      QPointer<QLabel> m_pointAprioriRadius;
      QPointer<QLabel> m_pointAprioriLatitudeSigma;
      QPointer<QLabel> m_pointAprioriLongitudeSigma;
      QPointer<QLabel> m_pointAprioriRadiusSigma;
      QPointer<QLabel> m_pointLatitude;
      QPointer<QLabel> m_pointLongitude;
      QPointer<QLabel> m_pointRadius;
      QPointer<QCheckBox> m_lockPoint;
      QPointer<QCheckBox> m_ignorePoint;
      QPointer<QLabel> m_leftReference;
      QPointer<QLabel> m_leftMeasureType;
      QPointer<QLabel> m_leftSampleResidual;
      QPointer<QLabel> m_leftLineResidual;
      QPointer<QLabel> m_leftSampleShift;
      QPointer<QLabel> m_leftLineShift;
      QPointer<QLabel> m_leftGoodness;
      QPointer<QLabel> m_rightGoodness;
      QPointer<QLabel> m_rightReference;
      QPointer<QLabel> m_rightMeasureType;
      QPointer<QLabel> m_rightSampleResidual;
      QPointer<QLabel> m_rightLineResidual;
      QPointer<QLabel> m_rightSampleShift;
      QPointer<QLabel> m_rightLineShift;
      QPointer<QCheckBox> m_lockLeftMeasure;
      QPointer<QCheckBox> m_ignoreLeftMeasure;
      QPointer<QCheckBox> m_lockRightMeasure;
      QPointer<QCheckBox> m_ignoreRightMeasure;
      QPointer<QComboBox> m_leftCombo;
      QPointer<QComboBox> m_rightCombo;
      QPointer<QMainWindow> m_measureWindow;
      QPointer<QTableWidget> m_measureTable;
      QPointer<ControlPoint> m_editPoint;
      QStringList m_pointFiles;
      QString m_leftFile;
      QPointer<ControlMeasure> m_leftMeasure;
      QPointer<ControlMeasure> m_rightMeasure;
      QScopedPointer<Cube> m_leftCube;
      QScopedPointer<Cube> m_rightCube;
      QString m_groundFile;
      QScopedPointer<Cube> m_groundCube;
      QString m_groundSN;
      QScopedPointer<UniversalGroundMap> m_groundGmap;
      bool m_groundOpen;
      ControlPoint::SurfacePointSource::Source m_groundSurfacePointSource;
      ControlPoint::RadiusSource::Source m_groundRadiusSource;
      QString m_groundSourceFile;
      QString m_radiusSourceFile;
      QString m_demFile;
      bool m_demOpen;
      QScopedPointer<Cube> m_demCube;
      QString m_lastUsedPointId;
      //! The edit point is a copy of a network point, or was saved into the network.
      bool m_editPointSaved;
      QPointer<ControlNet> m_controlNet;
      SerialNumberList *m_serialNumberList;
      QPointer<Workspace> m_workspace;
  };
}

#endif
