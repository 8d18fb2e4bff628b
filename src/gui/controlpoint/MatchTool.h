#ifndef MatchTool_h
#define MatchTool_h

#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ControlPointEdit.h"
#include "Tool.h"

class QAction;
class QCheckBox;
class QComboBox;
class QEvent;
class QGroupBox;
class QLabel;

class QPainter;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QWidget;

namespace Tavi {
  class ControlMeasure;
  class ControlNet;
  class ControlPoint;
  class ControlPointEdit;
  class Cube;
  class CubeViewport;
  class MatchToolNewPointDialog;
  class MdiCubeViewport;
  class SerialNumberList;
  class Stretch;
  class ToolPad;

  /**
   * The cube viewer's tool for recording registration points between the
   * cubes it shows: sample/line positions only, so any cubes can be matched,
   * cameras or not. While it is the active tool a left release in a
   * viewport loads the closest point into its window for editing, a middle
   * one offers to delete it and a right one starts a new point (further
   * right releases add measures). Its window ("Match Tool") holds the
   * point's information, the two measure panels, the two-measure editor
   * and "Save Point"; the measure table and the registration template pane
   * are its companions. Every viewport shows a cross at each measure of the
   * network on its cube.
   *
   * Points are edited as copies: the edit point is never the network's own
   * object, and reaches the network only through Save Point (or a deletion).
   * In a network whose id is "Pairmatch" every point keeps the common
   * reference cube, the cube of the first point's reference measure.
   *
   * Ownership: the tool owns the network, the editor, the new-point dialog
   * and point, the edit point while it has no network, the two measure
   * copies and their two cubes (opened read-only). Its windows are
   * children of the parent widget. Serial numbers of the displayed cubes
   * are composed afresh at every use; no list is kept. GUI thread only.
   */
  class MatchTool : public Tool {
      Q_OBJECT

    public:
      //! The columns of the measure table.
      enum MeasureColumns {
        FILENAME,
        CUBESN,
        SAMPLE,
        LINE,
        SAMPLEAPRIORI,
        LINEAPRIORI,
        SAMPLERESIDUAL,
        LINERESIDUAL,
        RESIDUALMAGNITUDE,
        SAMPLESHIFT,
        LINESHIFT,
        PIXELSHIFT,
        GOODNESSOFFIT,
        IGNORED,
        EDITLOCK,
        TYPE
      };
      static const int MeasureColumnCount = 16;

      explicit MatchTool(QWidget *parent);
      ~MatchTool() override;

      bool eventFilter(QObject *object, QEvent *event) override;
      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

      //! The header of a measure table column.
      static QString measureColumnToString(MeasureColumns column);

      QMainWindow *toolWindow() const {
        return m_toolWindow;
      }
      ControlPointEdit *pointEditor() const {
        return m_pointEditor;
      }
      ControlNet *controlNet() const;
      //! The point loaded in the editor: a copy, never the network's own; null when none.
      ControlPoint *editPoint() const {
        return m_editPoint;
      }
      //! Whether the network differs from its file.
      bool networkChanged() const {
        return m_netChanged;
      }
      QMainWindow *measureTableWindow() const {
        return m_measureTableWindow;
      }
      /**
       * Leaves the pad button without its shortcut T, for a tool set whose
       * point editor holds T (two pad buttons on one key choose neither).
       * Called before the tool joins its pad.
       */
      void dropPadShortcut();

    signals:
      void editPointChanged();
      void ignorePointChanged();
      void ignoreLeftChanged();
      void ignoreRightChanged();
      void newControlNetwork(ControlNet *);
      void stretchChipViewport(Stretch *, CubeViewport *);
      void measureChanged();

    public slots:
      void createPoint(MdiCubeViewport *viewport, double sample, double line);
      void modifyPoint(ControlPoint *point);
      void deletePoint(ControlPoint *point);
      void updatePointInfo(QString pointId);
      void refresh();
      void showHelp();
      void enterWhatsThisMode();
      void paintAllViewports();
      void activateTool();
      void openNet();
      void saveNet();
      void saveAsNet();
      void setLockPoint(bool lock);
      void setIgnorePoint(bool ignore);
      void setLockLeftMeasure(bool lock);
      void setIgnoreLeftMeasure(bool ignore);
      void setLockRightMeasure(bool lock);
      void setIgnoreRightMeasure(bool ignore);
      void nextRightMeasure();
      void previousRightMeasure();
      void selectLeftMeasure(int index);
      void selectRightMeasure(int index);
      void updateLeftMeasureInfo();
      void updateRightMeasureInfo();
      void measureSaved();
      void checkReference();
      void savePoint();
      void colorizeSaveButton();
      void cancelNewPoint();
      void doneWithMeasures();
      void openTemplateFile();
      void viewTemplateFile();
      void saveChips();
      void showHideTemplateEditor();
      void saveTemplateFile();
      void saveTemplateFileAs();
      void setTemplateModified();
      void writeTemplateFile(QString fileName);
      void clearEditPoint();
      void exiting();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    protected slots:
      void mouseButtonRelease(QPoint point, Qt::MouseButton button) override;

    private:
      void createMatchTool(QWidget *parent);
      void createActions();
      void createMenus();
      void createToolBars();
      QSplitter *createTopSplitter();
      QGroupBox *createControlPointGroupBox();
      QGroupBox *createLeftMeasureGroupBox();
      QGroupBox *createRightMeasureGroupBox();
      void createTemplateEditorWidget();

      void addMeasure(MdiCubeViewport *viewport, double sample, double line);
      //! A new measure of the new point on the viewport's cube, as a right click makes it.
      ControlMeasure *newMeasure(MdiCubeViewport *viewport, double sample, double line);
      void loadPoint();
      void loadMeasureTable();
      void loadTemplateFile(QString fileName);
      //! Loads the editor's template into the pane unless the pane holds unsaved edits.
      void showTemplateInUse();
      bool validateMeasureChange(ControlMeasure *measure);
      bool IsMeasureLocked(QString serialNumber);
      void drawAllMeasurments(MdiCubeViewport *viewport, QPainter *painter);
      QString serialNumber(MdiCubeViewport *viewport);
      SerialNumberList serialNumberList();
      QStringList missingCubes(ControlPoint *point);
      bool okToContinue();
      void readSettings();
      void writeSettings() const;

      //! Deletes the edit point unless a network holds it, and forgets it.
      void dropEditPoint();
      //! Shows the measure of that selector entry on one side; false when its cube is not displayed.
      bool selectMeasure(int index, bool left);
      void updateMeasureInfo(bool left);
      //! Makes that measure the explicit reference, the entries of that index bold.
      void replaceReference(int newIndex, const QString &serial);
      //! Asks the old-style question of button texts "&Yes" and "&No"; true for "&Yes".
      bool askYesNo(const QString &title, const QString &text);
      //! Whether both sides show a measure, and of the same cube.
      bool showsSameCube() const;
      void showToolWindow();

      //! Guarded: the parent widget may destroy the window before the tool.
      QPointer<QMainWindow> m_toolWindow;
      QWidget *m_parentWidget;
      QString m_netFileName;
      QLabel *m_netFileLabel;
      bool m_pairmatchNet;
      QString m_pairmatchRefSerial;
      bool m_netChanged;

      QAction *m_saveNetAction;
      QAction *m_saveAsNetAction;
      QAction *m_closeAction;
      QAction *m_saveChipsAction;
      QAction *m_showHideTemplateAction;
      QAction *m_openTemplateAction;
      QAction *m_saveTemplateAction;
      QAction *m_saveTemplateAsAction;
      QAction *m_whatsThisAction;
      QAction *m_helpAction;

      //! Guarded: it lives in the tool window, which may go first.
      QPointer<ControlPointEdit> m_pointEditor;
      QPushButton *m_savePointButton;
      QPalette m_savePointPalette;
      QTextEdit *m_templateEditor;
      QWidget *m_templateEditorWidget;
      bool m_templateModified;
      QLabel *m_templateFileLabel;
      QLabel *m_pointIdLabel;
      QLabel *m_numMeasuresLabel;
      QCheckBox *m_lockPointBox;
      QCheckBox *m_ignorePointBox;
      QLabel *m_leftReferenceLabel;
      QLabel *m_leftTypeLabel;
      QLabel *m_leftSampleShiftLabel;
      QLabel *m_leftLineShiftLabel;
      QLabel *m_leftGoodnessLabel;
      QLabel *m_rightGoodnessLabel;
      QLabel *m_rightReferenceLabel;
      QLabel *m_rightTypeLabel;
      QLabel *m_rightSampleShiftLabel;
      QLabel *m_rightLineShiftLabel;
      QCheckBox *m_leftLockBox;
      QCheckBox *m_leftIgnoreBox;
      QCheckBox *m_rightLockBox;
      QCheckBox *m_rightIgnoreBox;
      QComboBox *m_leftCombo;
      QComboBox *m_rightCombo;
      QMainWindow *m_measureTableWindow;
      QTableWidget *m_measureTableWidget;
      QPointer<ControlNet> m_controlNet;
      ControlPoint *m_editPoint;
      MatchToolNewPointDialog *m_newPointDialog;
      ControlPoint *m_newPoint;
      QString m_lastPointId;
      bool m_padShortcut;
      QStringList m_pointFiles;
      QString m_leftFileHint;
      ControlMeasure *m_leftMeasure;
      ControlMeasure *m_rightMeasure;
      Cube *m_leftCube;
      Cube *m_rightCube;
  };
}

#endif
