/*
 * Turns mouse gestures on two linked cube viewports into surface elevations at control points or
 * along a profile. A finished gesture enters rubberBandComplete, where setupFiles must settle the
 * cube pair, the network and the ground maps before a click or a line is acted on. Points carry
 * their left measure at index 0 and their right one at index 1, and a computed elevation is stored
 * in the left measure, from which the labels and the CSV file read it. The current edit point, the
 * two profile ends and the base radius are shared by the methods and must be dropped with the
 * objects they refer to.
 */
#include "StereoTool.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_series_data.h>

#include "Angle.h"
#include "Application.h"
#include "ChosenFileName.h"
#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "Camera.h"
#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "CursorOverride.h"
#include "FileName.h"
#include "FrontWindow.h"
#include "GuiServices.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "ProfileDialog.h"
#include "Pvl.h"
#include "PvlEditDialog.h"
#include "RubberBandTool.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "SettingsFile.h"
#include "ShapeModel.h"
#include "SpecialPixel.h"
#include "Stereo.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "TemplateFileView.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"
#include "WholeFileSave.h"

namespace Tavi {
  // Shared by all instances and offered as the default of the next id prompt, so after "p1" the
  // user can edit one character to get "p2". A cancelled prompt leaves it unchanged.
  QString StereoTool::lastPtIdValue;

  namespace {
    // These three strings are both the combo box entries and the values that demRadiusChosen and
    // updateRadiusLineEdit compare the current text with. Using the constants in both places keeps
    // the label and the choice in step.
    const char *const EllipsoidSource = "Ellipsoid Equitorial Radius";
    const char *const DemSource = "DEM Radius";
    const char *const CustomSource = "Custom Radius";
    const char *const SettingsPath = "$HOME/.Tavi/cubescope/Stereo Tool.config";
    const char *const CameraWarning =
        "The camera orientations are very critical for correct results.  Poor orientations will "
        "result in bad elevation measurements.  The camera orientations can be corrected with "
        "the programs <i>trueup, pointingfix, or anchoredit.";

    //! Six significant digits, fixed or in exponent form as the size asks.
    QString general(double value) {
      // Six significant digits, not six decimals: 12.3456789 becomes 12.3457, 12345.678 becomes
      // 12345.7, and 1234567 becomes 1.23457e+06. Coordinates in the messages and in the CSV file
      // carry this precision.
      return QString::number(value, 'g', 6);
    }

    //! Exactly six digits after the decimal point.
    QString fixed(double value) {
      // Metre values keep their full integer part this way: 1737400 becomes 1737400.000000, where
      // the general form would shorten a longer number to an exponent.
      return QString::number(value, 'f', 6);
    }

    // A null cube gives an empty name. That happens when elevations are saved after forgetPair has
    // dropped the cubes while the network still holds its points.
    QString fileNameOnly(const Cube *cube) {
      return cube ? FileName(cube->fileName()).name() : QString();
    }

    //! Lets both cameras find their ground on their own shape models again when it goes.
    class EllipsoidOnly {
      public:
        // Stereo intersection here works with positions found on the ellipsoid, so both cameras
        // have to be switched before SetImage is called on either of them.
        EllipsoidOnly(Camera &first, Camera &second) : m_first(first), m_second(second) {
          m_first.IgnoreElevationModel(true);
          m_second.IgnoreElevationModel(true);
        }
        // Runs on every way out of the scope, exceptions and continue included. It switches the
        // models on rather than restoring an earlier state, so an inner guard on the same cameras
        // would end the effect of an outer one.
        ~EllipsoidOnly() {
          m_first.IgnoreElevationModel(false);
          m_second.IgnoreElevationModel(false);
        }
        // A copy would switch the elevation models back on when it is destroyed, while the first
        // guard is still meant to hold them off.
        EllipsoidOnly(const EllipsoidOnly &) = delete;
        EllipsoidOnly &operator=(const EllipsoidOnly &) = delete;

      private:
        // References, not owned: the cameras belong to the cubes and must outlive the guard.
        Camera &m_first;
        Camera &m_second;
    };
  }


  // Builds the hidden tool window at once. The radius combo box and its edit are made later in
  // createToolBarWidget, which is why updateRadiusLineEdit and demRadiusChosen test for them
  // before reading them.
  StereoTool::StereoTool(QWidget *parent)
      : AbstractPlotTool(parent), m_pointIdLabel(nullptr), m_leftCubeLabel(nullptr),
        m_rightCubeLabel(nullptr), m_elevationLabel(nullptr), m_elevationErrorLabel(nullptr),
        m_baseRadiusLabel(nullptr), m_leftDemRadiusLabel(nullptr),
        m_rightDemRadiusLabel(nullptr), m_showWarning(true), m_startPoint(nullptr),
        m_endPoint(nullptr), m_targetRadius(0.0, Distance::Meters),
        m_baseRadius(0.0, Distance::Meters), m_editPoint(nullptr), m_leftCube(nullptr),
        m_rightCube(nullptr), m_saveElevationsAction(nullptr) {
    createStereoTool(parent);
    connect(this, &Tool::toolActivated, this, &StereoTool::activateTool);
  }


  // The window goes first: its point editor points at measures of the network.
  StereoTool::~StereoTool() {
    // The profile dialogs are created without a parent, so nothing else deletes them with the
    // tool. The guarded pointers read null for a dialog that is already gone, and deleting null
    // does nothing.
    for (const QPointer<ProfileDialog> &dialog : m_profileDialogs) delete dialog.data();
    delete m_toolWindow.data();
    clearNetData();
  }


  QMainWindow *StereoTool::toolWindow() const {
    return m_toolWindow;
  }


  ControlPointEdit *StereoTool::pointEditor() const {
    return m_pointEditor;
  }


  // Null until setupFiles has made a network. The tool keeps ownership, and a change of target
  // deletes the network, so a caller should not hold the pointer across gestures.
  ControlNet *StereoTool::controlNet() const {
    return m_controlNet;
  }


  // Null when no profile dialog is in use, since discardProfileDialog resets it as soon as the
  // dialog is closed, before the dialog itself is deleted.
  ProfileDialog *StereoTool::profileDialog() const {
    return m_profileDialog;
  }


  // The tool window.

  void StereoTool::createStereoTool(QWidget *parent) {
    m_toolWindow = new MainWindow("Elevation Calculator (via stereo pairs)", parent, Qt::Window);
    m_toolWindow->setObjectName("StereoTool");
    // The menu actions are children of the window and sit in its menu bar, so the window has to
    // exist by now.
    createMenus();

    m_pointEditor = new ControlPointEdit(nullptr, parent, true, true);
    // Saving a measure in the editor is what triggers the elevation: measureSaved updates the
    // point's surface position and then calculates. Creating a point alone computes nothing.
    connect(m_pointEditor, &ControlPointEdit::measureSaved, this, &StereoTool::measureSaved);
    connect(this, &StereoTool::stretchChipViewport, m_pointEditor,
            &ControlPointEdit::stretchChipViewport);
    m_pointEditor->show();

    m_pointIdLabel = new QLabel("Point ID:  ");
    m_leftCubeLabel = new QLabel;
    m_rightCubeLabel = new QLabel;
    m_elevationLabel = new QLabel("Elevation:  ");
    m_elevationLabel->setToolTip("Calculated elevation in meters.");
    m_elevationLabel->setWhatsThis("Calculated elevation based on parallax.");
    m_elevationErrorLabel = new QLabel("Elevation Error:  ");
    m_elevationErrorLabel->setToolTip("Error in calculated elevation in meters.");
    m_elevationErrorLabel->setWhatsThis("Error in calculated elevation.");
    m_baseRadiusLabel = new QLabel("Local Radii:  ");
    m_baseRadiusLabel->setToolTip(
        "Subtracted from the calculated radius to determine elevation.");
    m_leftDemRadiusLabel = new QLabel("Left DEM Radii:  ");
    m_leftDemRadiusLabel->setToolTip("Left Cube DEM Radius");
    m_rightDemRadiusLabel = new QLabel("Right DEM Radii:  ");
    m_rightDemRadiusLabel->setToolTip("Right Cube DEM Radius");

    QGridLayout *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 310);
    grid->setColumnMinimumWidth(1, 310);
    grid->addWidget(m_pointIdLabel, 0, 0);
    grid->addWidget(m_leftCubeLabel, 1, 0);
    grid->addWidget(m_rightCubeLabel, 1, 1);
    // Spans three columns because the last result row below has three labels. Adding the editor to
    // the layout also makes it a child of the central widget, so it is deleted with the tool
    // window.
    grid->addWidget(m_pointEditor, 2, 0, 1, 3);
    grid->addWidget(m_elevationLabel, 3, 0);
    grid->addWidget(m_elevationErrorLabel, 3, 1);
    grid->addWidget(m_baseRadiusLabel, 4, 0);
    grid->addWidget(m_leftDemRadiusLabel, 4, 1);
    grid->addWidget(m_rightDemRadiusLabel, 4, 2);

    QWidget *central = new QWidget;
    central->setLayout(grid);
    m_toolWindow->setCentralWidget(central);
    // Wide enough for the editor's option column and the third result label.
    m_toolWindow->resize(m_toolWindow->sizeHint());
    m_toolWindow->hide();

    // Ties the cross drawn in red to the edit point: code that changes m_editPoint has to emit
    // this signal afterwards, or the viewports keep showing the former point.
    connect(this, &StereoTool::editPointChanged, this, &StereoTool::paintAllViewports);
  }


  void StereoTool::createMenus() {
    const QString icons = toolIconDir();
    // Makes an action owned by the tool window and wired to a member slot of this tool. The slot
    // is passed as a member pointer, so a wrong signature fails at compile time.
    auto action = [this](const QString &text, const QString &whatsThis,
                         void (StereoTool::*slot)()) {
      QAction *made = new QAction(text, m_toolWindow);
      made->setWhatsThis(whatsThis);
      connect(made, &QAction::triggered, this, slot);
      return made;
    };

    m_saveElevationsAction =
        action("Save Elevation Data...",
               "<b>Function:</b> Saves the elevation calulations to current file.",
               &StereoTool::saveElevations);
    // There is no file to save to yet. saveAsElevations enables the action once a name is chosen,
    // and saveElevations disables it again when that file cannot be opened.
    m_saveElevationsAction->setEnabled(false);
    QAction *saveAs = action("Save Elevation Data As...",
                             "<b>Function:</b> Saves the elevation calulations to a file.",
                             &StereoTool::saveAsElevations);
    QAction *close = new QAction("&Close", m_toolWindow);
    close->setShortcut(Qt::ALT + Qt::Key_F4);
    close->setWhatsThis("<b>Function:</b> Closes the Stereo Tool window for this point        "
                        "<p><b>Shortcut:</b> Alt+F4 </p>");
    connect(close, &QAction::triggered, m_toolWindow.data(), &QWidget::close);

    QMenu *file = m_toolWindow->menuBar()->addMenu("&File");
    file->addAction(m_saveElevationsAction);
    file->addAction(saveAs);
    file->addAction(close);

    QAction *setTemplate = action(
        "&Set registration template",
        "<b>Function:</b> Allows user to select a new file to set as the registration template",
        &StereoTool::setTemplateFile);
    QAction *viewTemplate =
        action("&View/edit registration template",
               "<b>Function:</b> Displays the curent registration template.         The user "
               "may edit and save changes under a chosen filename.",
               &StereoTool::viewTemplateFile);
    QMenu *options = m_toolWindow->menuBar()->addMenu("&Options");
    QMenu *registration = options->addMenu("&Registration");
    registration->addAction(setTemplate);
    registration->addAction(viewTemplate);

    QAction *help = action("stereo tool &Help", QString(), &StereoTool::showHelp);
    help->setIcon(QPixmap(icons + "/help-contents.png"));
    m_toolWindow->menuBar()->addMenu("&Help")->addAction(help);
  }


  QAction *StereoTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(
        pad, toolIconDir() + "/3d-glasses-icon.png", "Stereo", QKeySequence(),
        "<strong>Functionality:</strong> <ul><li>Calculate elevation at a single point by "
        "creating a control point between the image pair.  The elevation is shown in the "
        "Elevation Calculator window once the measures are saved.</li><li>Calculate an "
        "elevation profile between two points along a line.</li></ul><strong>Mouse "
        "functions:</strong><ul><li>Left:  Edit closest point.</li><li>Middle:  Delete closest "
        "point.</li><li>Right:  Create new point at cursor position.</li><li>Left click and "
        "drag:  Create a profile: a dialog asks for the start and end points, which are "
        "created and refined before the profile is made.</li><li>Right click and drag:  Create "
        "a profile between the two existing points nearest the ends of the line.</li></ul>");
  }


  QWidget *StereoTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    // The base class builds its own controls as a separate page; adding that page to the layout
    // below moves it from the stacked widget into this one.
    QWidget *windowPage = AbstractPlotTool::createToolBarWidget(parent);

    QLabel *radiusLabel = new QLabel("Local Radius:", page);

    m_radiusBox = new QComboBox(page);
    m_radiusBox->addItem(EllipsoidSource);
    m_radiusBox->addItem(DemSource);
    m_radiusBox->addItem(CustomSource);
    m_radiusBox->setToolTip("Source for local radius");
    m_radiusBox->setWhatsThis(
        "<b>Function: </b>Source for the local radius used for elevation calculations.");
    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // fallback to the ellipsoid inside updateRadiusLineEdit does not call the slot a second time.
    connect(m_radiusBox, QOverload<int>::of(&QComboBox::activated), this,
            &StereoTool::updateRadiusLineEdit);

    m_radiusLineEdit = new QLineEdit(page);
    // The radius is read as a plain number (userBaseRadius), so the edit takes
    // only plain numbers: a group separator or decimal comma that a locale
    // admits would read as 0 and go in as the radius.
    QDoubleValidator *validator = new QDoubleValidator(m_radiusLineEdit);
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(plain);
    m_radiusLineEdit->setValidator(validator);
    // Starts locked, matching the first combo entry. updateRadiusLineEdit unlocks the edit for the
    // custom source and locks it for the two others.
    m_radiusLineEdit->setReadOnly(true);
    m_radiusLineEdit->setEnabled(false);
    m_radiusLineEdit->setToolTip(
        "Custom local radius used for elevation calculations.  To enter a value, set box to "
        "the left to \"Custom Radius\"");
    m_radiusLineEdit->setWhatsThis(
        "<b>Function: </b>Custom local radius used to calculate elevations.  This can be "
        "changed by selecting \"Custom Radius\" in the box to the left.");
    // Emitted on Return or when the edit loses focus, not per keystroke, so a half-typed "17" on
    // the way to "1737400" is not taken as a radius.
    connect(m_radiusLineEdit, &QLineEdit::editingFinished, this, &StereoTool::userBaseRadius);

    QLabel *metersLabel = new QLabel("Meters", page);

    QToolButton *help = new QToolButton(page);
    help->setIcon(QPixmap(toolIconDir() + "/help-contents.png"));
    help->setToolTip("Help");
    help->setIconSize(QSize(22, 22));
    connect(help, &QToolButton::clicked, this, &StereoTool::showHelp);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    layout->addWidget(windowPage);
    layout->addWidget(radiusLabel);
    layout->addWidget(m_radiusBox);
    layout->addWidget(m_radiusLineEdit);
    layout->addWidget(metersLabel);
    layout->addStretch();
    layout->addWidget(help);

    // Until this page is built the warning flag keeps the value true from the constructor; from
    // here on the stored choice decides whether activation shows the warning.
    readSettings();
    return page;
  }


  void StereoTool::enableRubberBandTool() {
    RubberBandTool *band = rubberBand();
    if (!band) return;
    band->enable(RubberBandTool::LineMode, false);
    band->enablePoints(2);
    // The mouse button selects the action in clickAction and lineAction, so the band has to report
    // the other buttons as well as the left one.
    band->enableAllClicks();
    band->setDrawActiveViewportOnly(true);
  }


  void StereoTool::detachCurves() {
  }


  PlotWindow *StereoTool::createWindow() {
    // The axes use the same units as the curve made in profile(): the step number along the walked
    // line against the elevation.
    return new PlotWindow("Elevation Profile", PlotCurve::PixelNumber, PlotCurve::Elevation,
                          parentWidget(), PlotWindow::MenuAll);
  }


  void StereoTool::showToolWindow() {
    FrontWindow::show(m_toolWindow);
  }


  // Mouse actions.

  void StereoTool::rubberBandComplete() {
    // Entry point of each finished gesture. The pair is settled first, because the serial number
    // list, the ground maps and the network that the actions below use are made there.
    RubberBandTool *band = rubberBand();
    if (!band) return;
    try {
      // Throws unless exactly two viewports are linked. The band is then cleared, so that no line
      // is left on screen for a gesture that had no effect.
      setupFiles();
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error setting stereo pair", e.toString());
      band->clear();
      return;
    }

    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport || !viewport->cube()) return;

    const QString fileName = viewport->cube()->fileName();
    QString serial;
    try {
      // The lookup fails for a cube that was not added to the list by setFiles, which is the case
      // when the gesture was drawn in a viewport outside the linked pair.
      serial = m_serialNumberList->serialNumber(fileName);
    }
    catch (IException &) {
      QMessageBox::critical(m_toolWindow, "Viewport not linked",
                            "This cube is not linked as a stereo pair.  Make sure you have two "
                            "stereo pair cube viewports linked.");
      return;
    }

    // One gesture type serves both uses: a figure without extent is a click on one position,
    // anything else is a line with two vertices.
    if (!band->figureIsPoint()) {
      lineAction(viewport, serial);
      return;
    }
    const QList<QPoint> vertices = band->vertices();
    if (vertices.isEmpty()) return;
    double sample = 0, line = 0;
    // The band reports viewport pixels, while the network searches in cube samples and lines, so
    // the position is converted at the viewport's current zoom and scroll.
    viewport->viewportToCube(vertices[0].x(), vertices[0].y(), sample, line);
    clickAction(viewport, serial, band->mouseButton(), sample, line);
  }


  void StereoTool::clickAction(MdiCubeViewport *viewport, const QString &serial, int button,
                               double sample, double line) {
    // The button is tested as a bit mask in the order left, middle, right, so a value with several
    // bits set runs the first matching branch. Left edits the closest point, middle deletes it,
    // right creates a new one.
    if (button & Qt::LeftButton) {
      if (m_controlNet && m_controlNet->GetNumMeasures() > 0) {
        ControlPoint *point = nullptr;
        try {
          point = m_controlNet->FindClosest(serial, sample, line);
        }
        catch (IException &e) {
          QMessageBox::critical(m_toolWindow, "Error",
                                "No points found for editing.  Create points using the right "
                                "mouse button." +
                                    e.toString());
          return;
        }
        modifyPoint(point);
      }
      else {
        QMessageBox::information(m_toolWindow, "Warning",
                                 "No points exist for editing.  Create points using the right "
                                 "mouse button.");
      }
    }
    else if (button & Qt::MiddleButton) {
      if (m_controlNet && m_controlNet->GetNumPoints() > 0) {
        // A failing search is left to the application's event dispatch, which reports it.
        deletePoint(m_controlNet->FindClosest(serial, sample, line));
      }
      else {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for deleting.  Create points using the right "
                             "mouse button.");
      }
    }
    else if (button & Qt::RightButton) {
      // Without its ground maps the pair was reported at set-up; nothing is made.
      if (!pairReady()) return;
      try {
        double latitude = 0, longitude = 0;
        // The cube position is turned back into a viewport pixel, because groundPosition takes
        // pixels. That lets this path and createPointAtVertex share one conversion and one error
        // for a position off the target.
        groundPosition(viewport, viewportPixel(viewport, sample, line), latitude, longitude);
        createPoint(latitude, longitude);
      }
      catch (IException &e) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot create control point.\n\n" + e.toString());
        // A failed creation also abandons a profile that was being set up, so its start point and
        // the drawn line are dropped together.
        m_startPoint = nullptr;
        if (RubberBandTool *band = rubberBand()) band->clear();
      }
    }
  }


  QPoint StereoTool::viewportPixel(MdiCubeViewport *viewport, double sample, double line) {
    int x = 0, y = 0;
    // The result is in whole screen pixels, so the fraction of the position is lost. That is
    // enough for drawing and for clicks; calculations use the samples and lines of the measures
    // instead.
    viewport->cubeToViewport(sample, line, x, y);
    return QPoint(x, y);
  }


  // A click that misses the target would leave the map at its last ground;
  // it is refused as a point off the cube rather than placed there.
  void StereoTool::groundPosition(MdiCubeViewport *viewport, QPoint pixel, double &lat,
                                  double &lon) {
    UniversalGroundMap *map = groundMapOf(viewport);
    double sample = 0, line = 0;
    viewport->viewportToCube(pixel.x(), pixel.y(), sample, line);
    // A viewport showing neither cube of the pair has no map and ends in the same exception as a
    // pixel off the target. Both outputs are untouched when this throws.
    if (!map || !map->SetImage(sample, line)) {
      throw IException(IException::UserError,
                       "Point does not exist on cube, " + fileNameOnly(viewport->cube()) + ".",
                       TAVI_FILEINFO);
    }
    lat = map->UniversalLatitude();
    lon = map->UniversalLongitude();
  }


  UniversalGroundMap *StereoTool::groundMapOf(MdiCubeViewport *viewport) const {
    if (!viewport) return nullptr;
    // Cubes are compared by pointer, not by file name. After forgetPair both cube pointers are
    // null, and a viewport without a cube would match here, but the maps have been reset by then
    // and the result is still null.
    if (viewport->cube() == m_leftCube) return m_leftGroundMap.get();
    if (viewport->cube() == m_rightCube) return m_rightGroundMap.get();
    return nullptr;
  }


  bool StereoTool::pairReady() const {
    // The condition for creating points, calculating and profiling. It is false after a set-up
    // that stopped early: the cubes are already assigned then, but an invalid target radius or a
    // failed map leaves at least one ground map null.
    return m_leftCube && m_rightCube && m_leftGroundMap && m_rightGroundMap && m_controlNet;
  }


  // The stereo pair.

  void StereoTool::setupFiles() {
    // Collected anew for each gesture, since the user may link or unlink viewports in between. The
    // list is rewritten before the checks below can throw, so it does not always match the current
    // pair.
    m_linkedViewports.clear();
    if (QVector<MdiCubeViewport *> *viewports = cubeViewportList()) {
      for (MdiCubeViewport *viewport : *viewports) {
        if (viewport->isLinked()) m_linkedViewports.append(viewport);
      }
    }
    if (m_linkedViewports.size() < 2) {
      throw IException(IException::UserError,
                       "Two cube viewports containing a stereo pair need to be linked.",
                       TAVI_FILEINFO);
    }
    if (m_linkedViewports.size() > 2) {
      throw IException(IException::UserError,
                       "Only two cube viewports containing a stereo pair may be linked.",
                       TAVI_FILEINFO);
    }

    Cube *first = m_linkedViewports[0]->cube();
    Cube *second = m_linkedViewports[1]->cube();
    auto ofPair = [this](Cube *cube) {
      return cube && (cube == m_leftCube || cube == m_rightCube);
    };
    // The same two cubes in either order keep the pair as it was first taken. If A was left and B
    // right and the viewports now come as B, A, then A stays left, and so the measure indexes of
    // existing points remain right.
    if (ofPair(first) && ofPair(second)) return;

    Camera *camera = first->camera();
    const QString target = camera->target()->name();

    if (m_controlNet) {
      // Points of different targets cannot share a network, as the target sets the radius they are
      // placed at. With the same target the network is kept, and points from an earlier pair stay
      // in it.
      if (m_controlNet->GetTarget() != target) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            m_toolWindow, "Save current points",
            "You have changed targets.  All data must be re-set for new target.  Would you "
            "like to save your current points before resetting?",
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Has to come before clearNetData, because writing the file walks the points of the
        // network that is about to be deleted.
        if (answer == QMessageBox::Yes) saveAsElevations();
        m_toolWindow->hide();
        clearNetData();
        newNetwork(target);
      }
    }
    else {
      newNetwork(target);
    }

    clearFiles();
    // Watched before setFiles, which can return early: the pair is assigned even when its maps
    // fail, and the cube pointers must still be dropped if a viewport closes.
    watchPair();
    setFiles(first, second);
  }


  // The list is made first: a target without radii fails the set-up with the
  // network already holding its name, as a later set-up then finds it.
  void StereoTool::newNetwork(const QString &target) {
    m_serialNumberList.reset(new SerialNumberList(false));
    m_controlNet = new ControlNet;
    m_controlNet->SetTarget(target);
  }


  void StereoTool::watchPair() {
    // Connections from an earlier pair are removed first. Otherwise closing one of its viewports
    // later would make the tool forget the pair now in use.
    for (const QMetaObject::Connection &watch : m_pairWatches) disconnect(watch);
    m_pairWatches.clear();
    for (MdiCubeViewport *viewport : m_linkedViewports) {
      m_pairWatches << connect(viewport, &QObject::destroyed, this, &StereoTool::forgetPair);
    }
  }


  void StereoTool::forgetPair() {
    // Disconnecting first means that closing the second viewport of the pair does not run this
    // again. The network is kept, so the points made so far can still be saved.
    for (const QMetaObject::Connection &watch : m_pairWatches) disconnect(watch);
    m_pairWatches.clear();
    clearFiles();
    // The viewer frees a cube with its viewport; the editor must not read it after.
    m_pointEditor->releaseCubes();
    // Null cubes make pairReady false and keep setupFiles from taking its early return, so the
    // next gesture with two linked viewports sets up a pair from the start.
    m_leftCube = nullptr;
    m_rightCube = nullptr;
    m_linkedViewports.clear();
  }


  // The first linked viewport supplies the left cube. Both pointers are stored before anything
  // that can fail, since updateRadiusLineEdit examines the left cube and forgetPair has to know
  // what to drop.
  void StereoTool::setFiles(Cube *leftCube, Cube *rightCube) {
    m_leftCube = leftCube;
    m_rightCube = rightCube;
    m_leftCubeLabel->setText(fileNameOnly(leftCube));
    m_rightCubeLabel->setText(fileNameOnly(rightCube));

    m_leftSerialNumber = SerialNumber::Compose(*leftCube, false);
    m_rightSerialNumber = SerialNumber::Compose(*rightCube, false);
    // Cubes from earlier pairs of the same target stay in the list, so a cube that returns in a
    // new pair is not added twice.
    if (!m_serialNumberList->hasSerialNumber(m_leftSerialNumber)) {
      m_serialNumberList->add(leftCube->fileName());
    }
    if (!m_serialNumberList->hasSerialNumber(m_rightSerialNumber)) {
      m_serialNumberList->add(rightCube->fileName());
    }

    const std::vector<Distance> radii = m_controlNet->GetTargetRadii();
    m_targetRadius = radii.empty() ? Distance() : radii[0];
    // Without a valid radius neither points nor elevations can be placed. Returning before the
    // maps are built leaves pairReady false, which blocks those actions until another pair is set
    // up.
    if (!m_targetRadius.isValid()) {
      QMessageBox::critical(m_toolWindow, "Error", "Could not determine target radius.");
      m_baseRadius = Distance(0.0, Distance::Meters);
      updateRadiusLineEdit();
      return;
    }
    updateRadiusLineEdit();

    for (Cube *cube : {leftCube, rightCube}) {
      // A reference to the owning member, so the reset in the loop fills the left map on the first
      // pass and the right one on the second. A failure on the left returns at once and leaves the
      // right map null too.
      std::unique_ptr<UniversalGroundMap> &map =
          cube == leftCube ? m_leftGroundMap : m_rightGroundMap;
      try {
        map.reset(new UniversalGroundMap(*cube, UniversalGroundMap::PreferCamera));
      }
      catch (IException &e) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot initialize universal ground map for " +
                                  cube->fileName() + ".\n" + e.toString());
        return;
      }
    }
  }


  void StereoTool::clearFiles() {
    // Hides the window because its editor and labels show the pair being released. The cube
    // pointers are left to the caller: setupFiles replaces them and forgetPair sets them to null.
    m_toolWindow->hide();
    m_leftGroundMap.reset();
    m_rightGroundMap.reset();
  }


  // The points the profile and the editor hold go with the network.
  void StereoTool::clearNetData() {
    m_editPoint = nullptr;
    m_startPoint = nullptr;
    m_endPoint = nullptr;
    delete m_controlNet.data();
    m_controlNet = nullptr;
    m_serialNumberList.reset();
  }


  // Points.

  void StereoTool::createPoint(double lat, double lon) {
    if (!pairReady()) return;
    const QString leftFile = fileNameOnly(m_leftCube);
    const QString rightFile = fileNameOnly(m_rightCube);
    auto offCube = [](const QString &file) {
      return IException(IException::UserError, "Point does not exist on cube, " + file + ".",
                        TAVI_FILEINFO);
    };

    // The same ground position is projected into both cubes, which gives the two measures their
    // first coordinates. A position that either map cannot reach ends in an exception, before the
    // user is asked for an id.
    if (!m_leftGroundMap->SetUniversalGround(lat, lon)) throw offCube(leftFile);
    const double leftSample = m_leftGroundMap->Sample();
    const double leftLine = m_leftGroundMap->Line();
    if (!m_rightGroundMap->SetUniversalGround(lat, lon)) throw offCube(rightFile);
    const double rightSample = m_rightGroundMap->Sample();
    const double rightLine = m_rightGroundMap->Line();
    // A camera can project ground to a place beyond the image, so the result is checked against
    // the cube. Coordinates count from 1: with 1000 samples, both 0.8 and 1000.3 are refused.
    if (rightSample < 1 || rightSample > m_rightCube->sampleCount() || rightLine < 1 ||
        rightLine > m_rightCube->lineCount()) {
      throw offCube(rightFile);
    }

    QString id;
    while (true) {
      bool ok = false;
      id = QInputDialog::getText(m_toolWindow, "Point ID", "Enter Point ID:", QLineEdit::Normal,
                                 lastPtIdValue, &ok);
      // Cancelling makes no point and raises no error, so to the caller it looks like a normal
      // return. This is one reason why profile() tests its end points again before using them.
      if (!ok) return;
      if (id.isEmpty()) {
        QMessageBox::warning(m_toolWindow, "Warning", "You must enter a point Id.");
        continue;
      }
      // The id has to be unique, as it is the key by which the point is fetched below and later
      // deleted from the network.
      if (m_controlNet->GetNumPoints() > 0 && m_controlNet->ContainsPoint(id)) {
        QMessageBox::warning(m_toolWindow, "Unique Point Id",
                             "A ControlPoint with Point Id = [" + id +
                                 "] already exists.  Re-enter unique Point Id.");
        continue;
      }
      break;
    }
    lastPtIdValue = id;

    // Held by the unique pointer until the network takes it, so an exception while the surface
    // point or the measures are built frees the point.
    std::unique_ptr<ControlPoint> point(new ControlPoint(id));
    point->SetType(ControlPoint::Free);
    point->SetAprioriSurfacePoint(SurfacePoint(
        Latitude(lat, Angle::Degrees, Latitude::PermitPastPole),
        Longitude(lon, Angle::Degrees), m_targetRadius));
    auto measure = [](const QString &serial, double sample, double line) {
      ControlMeasure *made = new ControlMeasure;
      made->SetCubeSerialNumber(serial);
      made->SetCoordinate(sample, line);
      made->SetType(ControlMeasure::Manual);
      made->SetDateTime();
      made->SetChooserName(Application::UserName());
      return made;
    };
    // The order is a rule for the whole tool: left first, right second. loadPoint,
    // calculateElevation, the profile and the CSV line all read index 0 as left and index 1 as
    // right.
    point->Add(measure(m_leftSerialNumber, leftSample, leftLine));
    point->Add(measure(m_rightSerialNumber, rightSample, rightLine));
    m_controlNet->AddPoint(point.release());
    m_editPoint = m_controlNet->GetPoint(id);

    // The editor and labels are filled before the window comes to the front, and the repaint is
    // asked for last, when m_editPoint is complete.
    loadPoint();
    showToolWindow();
    emit editPointChanged();
  }


  void StereoTool::modifyPoint(ControlPoint *point) {
    m_editPoint = point;
    loadPoint();
    showToolWindow();
    emit editPointChanged();
  }


  void StereoTool::deletePoint(ControlPoint *point) {
    m_editPoint = point;
    emit editPointChanged();
    // The profile ends may be this very point. They are compared and cleared while it still
    // exists, because paintProfile would otherwise read a deleted object.
    if (point == m_startPoint) m_startPoint = nullptr;
    if (point == m_endPoint) m_endPoint = nullptr;
    m_controlNet->DeletePoint(point->GetId());
    m_toolWindow->hide();
    // Cleared before the signal, since the repaint it causes looks at m_editPoint for the red
    // cross and the point no longer exists.
    m_editPoint = nullptr;
    emit editPointChanged();
  }


  void StereoTool::loadPoint() {
    // Needs a non-null m_editPoint with two measures. The editor receives pointers to the
    // network's own measures, so edits made there act on the network.
    m_pointEditor->setLeftMeasure(m_editPoint->GetMeasure(0), m_leftCube, m_editPoint->GetId());
    m_pointEditor->setRightMeasure(m_editPoint->GetMeasure(1), m_rightCube,
                                   m_editPoint->GetId());
    m_pointIdLabel->setText("Point ID:  " + m_editPoint->GetId());
    updateLabels();
  }


  // Drawing.

  void StereoTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    AbstractPlotTool::paintViewport(viewport, painter);
    if (!m_controlNet || m_controlNet->GetNumPoints() == 0 || !viewport->cube()) return;

    const QString serial = SerialNumber::Compose(*viewport->cube(), true);
    // A cube without measures in the network has nothing to draw, which covers viewports outside
    // the pair.
    if (!m_controlNet->GetCubeSerials().contains(serial)) return;

    auto cross = [painter, viewport](const ControlMeasure &measure) {
      const QPoint at = viewportPixel(viewport, measure.GetSample(), measure.GetLine());
      // The arms are five screen pixels long at any zoom: a measure at (100, 50) gets lines from
      // 95 to 105 and from 45 to 55.
      painter->drawLine(at.x() - 5, at.y(), at.x() + 5, at.y());
      painter->drawLine(at.x(), at.y() - 5, at.x(), at.y() + 5);
    };
    for (ControlMeasure *measure : m_controlNet->GetMeasuresInCube(serial)) {
      const ControlPoint *point = measure->Parent();
      // Ignored is tested before the type, so an ignored free point is drawn yellow and not green.
      // An ignored measure counts even when its point is in use.
      if (point->IsIgnored() || measure->IsIgnored()) {
        painter->setPen(QColor(255, 255, 0));
      }
      else if (point->GetType() == ControlPoint::Free) {
        painter->setPen(Qt::green);
      }
      else {
        painter->setPen(Qt::magenta);
      }
      cross(*measure);
    }

    // Drawn after the loop so that the thicker red cross covers the one already painted for the
    // same measure.
    if (m_editPoint && m_editPoint->HasSerialNumber(serial)) {
      painter->setPen(QPen(Qt::red, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
      cross(*m_editPoint->GetMeasure(serial));
    }
  }


  void StereoTool::paintAllViewports() {
    if (QVector<MdiCubeViewport *> *viewports = cubeViewportList()) {
      // update() schedules a repaint instead of painting now, so several changes of the edit point
      // in a row can end in one repaint.
      for (MdiCubeViewport *viewport : *viewports) viewport->viewport()->update();
    }
  }


  // Local radius and elevation.

  bool StereoTool::demRadiusChosen() const {
    return m_radiusBox && m_radiusBox->currentText() == DemSource;
  }


  void StereoTool::updateRadiusLineEdit() {
    if (!m_radiusBox || !m_radiusLineEdit) return;
    const QString source = m_radiusBox->currentText();
    if (source == DemSource) {
      bool ellipsoid = false;
      if (m_leftCube) {
        Camera *camera = m_leftCube->camera();
        // The elevation model is switched on first, so that the shape asked for on the next line
        // is the cube's own model and not the ellipsoid used during an intersection.
        camera->IgnoreElevationModel(false);
        ellipsoid = camera->target()->shape()->name() == "Ellipsoid";
      }
      if (ellipsoid) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No valid Dem on cube.  Run <i>atachnav</i> using a dem shape "
                             "model.  The local radius will default back to the ellipsoid.");
        // Setting the index does not emit activated, so the ellipsoid radius has to be applied by
        // hand on the next line.
        m_radiusBox->setCurrentIndex(m_radiusBox->findText(EllipsoidSource));
        applyEllipsoidRadius();
      }
      else {
        m_radiusLineEdit->setText(QString());
        m_radiusLineEdit->setReadOnly(true);
        m_radiusLineEdit->setEnabled(false);
        // A placeholder: with a DEM the radius differs from place to place, and baseRadiusAt
        // replaces this value at each position it is asked about.
        m_baseRadius = Distance(0.0, Distance::Meters);
      }
    }
    else if (source == CustomSource) {
      // The base radius stays as it was until the user finishes editing. Coming from the
      // ellipsoid, the edit still shows that radius as a starting value; coming from the DEM
      // source it is empty.
      m_radiusLineEdit->setReadOnly(false);
      m_radiusLineEdit->setEnabled(true);
    }
    else {
      applyEllipsoidRadius();
    }

    // The elevation depends on the base radius, so the displayed point is recalculated. Without a
    // visible window and an edit point there is no displayed result to refresh.
    if (m_toolWindow->isVisible() && m_editPoint) calculateElevation();
  }


  void StereoTool::applyEllipsoidRadius() {
    // With an invalid target radius the base radius is not touched here; setFiles has already set
    // it to zero before calling in that case.
    if (m_targetRadius.isValid()) {
      m_radiusLineEdit->setText(fixed(m_targetRadius.meters()));
      m_baseRadius = m_targetRadius;
    }
    else {
      m_radiusLineEdit->setText(QString());
    }
    m_radiusLineEdit->setReadOnly(true);
    m_radiusLineEdit->setEnabled(false);
  }


  void StereoTool::userBaseRadius() {
    // A number that Distance refuses is reported, the edit is emptied and the base becomes zero.
    // The method then returns without recalculating, so the displayed elevation is still the one
    // from the former radius.
    try {
      m_baseRadius = Distance(m_radiusLineEdit->text().toDouble(), Distance::Meters);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error", "Invalid base radius entered." + e.toString());
      m_radiusLineEdit->setText(QString());
      m_baseRadius = Distance(0.0, Distance::Meters);
      return;
    }
    if (m_toolWindow->isVisible() && m_editPoint) calculateElevation();
  }


  void StereoTool::calculateElevation() {
    if (m_editPoint) calculateElevation(m_editPoint);
  }


  Distance StereoTool::baseRadiusAt(Camera &camera, double sample, double line) {
    if (!demRadiusChosen()) return m_baseRadius;
    // Switches the elevation model on and moves the camera to this pixel, and both effects remain.
    // Callers therefore ask for the base radius first, then ignore the models and set their own
    // image positions.
    camera.IgnoreElevationModel(false);
    camera.SetImage(sample, line);
    Distance radius = camera.LocalRadius(camera.GetLatitude(), camera.GetLongitude());
    // A DEM can have no data at a place, and then the ellipsoid radius stands in for this position
    // alone. The combo box keeps its DEM choice.
    if (!radius.isValid()) {
      QMessageBox::warning(m_toolWindow, "Invalid Dem radius",
                           "Invalid Dem radius, defaulting to ellipsoidal.");
      radius = m_targetRadius;
    }
    // Also stored in the member, so that the "Local Radii" label shows the radius really used and
    // not the zero placeholder.
    m_baseRadius = radius;
    return radius;
  }


  bool StereoTool::intersect(Camera &first, Camera &second, double &radius, double &error) {
    double latitude = 0, longitude = 0, separation = 0;
    // Both cameras must already be set to their pixels. Callers need the radius and the error;
    // latitude, longitude and separation are outputs of the calculation that are dropped here. On
    // false the caller must not use the radius.
    return Stereo::elevation(first, second, radius, latitude, longitude, separation, error);
  }


  void StereoTool::calculateElevation(ControlPoint *point) {
    if (!pairReady()) return;
    Camera &left = *m_leftCube->camera();
    Camera &right = *m_rightCube->camera();
    ControlMeasure &leftMeasure = *point->GetMeasure(0);
    ControlMeasure &rightMeasure = *point->GetMeasure(1);

    // Has to precede the guard below, because for a DEM radius it switches the left camera's
    // elevation model on.
    const Distance base = baseRadiusAt(left, leftMeasure.GetSample(), leftMeasure.GetLine());
    double elevation = 0, error = 0;
    {
      // The braces around this block end the guard before updateLabels, which reads each camera's
      // local radius and needs the DEM models on again.
      EllipsoidOnly ellipsoid(left, right);
      left.SetImage(leftMeasure.GetSample(), leftMeasure.GetLine());
      right.SetImage(rightMeasure.GetSample(), rightMeasure.GetLine());
      double radius = 0;
      if (intersect(left, right, radius, error)) {
        // Height above the chosen local radius: an intersection at 1738650 m from the centre with
        // a base of 1737400 m gives 1250 m. Without an intersection both elevation and error are
        // stored as zero.
        elevation = radius - base.meters();
      }
      else {
        error = 0;
      }
    }
    // The measure's fields are used as storage: focal plane X holds the elevation, Y the error,
    // and the diameter holds the base radius. updateLabels and writeElevationLine read them back,
    // so the three places must change together.
    leftMeasure.SetFocalPlaneMeasured(elevation, error);
    leftMeasure.SetDiameter(base.meters());
    updateLabels();
  }


  void StereoTool::measureSaved() {
    if (!m_editPoint || !pairReady()) return;
    const ControlMeasure &leftMeasure = *m_editPoint->GetMeasure(0);
    // The user may have moved the left measure in the editor, so the point's ground position is
    // taken again from its new place in the left cube.
    m_leftGroundMap->SetImage(leftMeasure.GetSample(), leftMeasure.GetLine());
    const double lat = m_leftGroundMap->UniversalLatitude();
    const double lon = m_leftGroundMap->UniversalLongitude();
    try {
      m_editPoint->SetAprioriSurfacePoint(
          SurfacePoint(Latitude(lat, Angle::Degrees, Latitude::PermitPastPole),
                       Longitude(lon, Angle::Degrees), m_targetRadius));
    }
    catch (IException &e) {
      // Reported but not final: the elevation below comes from the two measures and cameras, not
      // from the surface point, so it can still be calculated.
      QMessageBox::critical(m_toolWindow, "Error",
                            "Unable to set Apriori Surface Point.\nLatitude = " + general(lat) +
                                "  Longitude = " + general(lon) + "  Radius = " +
                                fixed(m_targetRadius.meters()) + "\n" + e.toString());
    }
    calculateElevation();
    emit editPointChanged();
  }


  void StereoTool::updateLabels() {
    const ControlMeasure *leftMeasure = m_editPoint ? m_editPoint->GetMeasure(0) : nullptr;
    // A focal plane X of Null marks a point without a calculated elevation. The labels are then
    // reset to their bare captions, so values of the previously loaded point do not remain.
    if (!leftMeasure || leftMeasure->GetFocalPlaneMeasuredX() == Null || !m_leftCube ||
        !m_rightCube) {
      m_elevationLabel->setText("Elevation:  ");
      m_elevationErrorLabel->setText("Elevation Error:  ");
      m_baseRadiusLabel->setText("Local Radii:  ");
      m_leftDemRadiusLabel->setText("Left DEM Radii:  ");
      m_rightDemRadiusLabel->setText("Right DEM Radii:  ");
      return;
    }
    const ControlMeasure &rightMeasure = *m_editPoint->GetMeasure(1);
    auto localRadius = [](Camera &camera, const ControlMeasure &measure) {
      // LocalRadius without arguments refers to the camera's current position, so the camera is
      // moved to the measure first. The elevation models must be on here, or both labels would
      // show the ellipsoid.
      camera.SetImage(measure.GetSample(), measure.GetLine());
      return camera.LocalRadius().meters();
    };
    m_elevationLabel->setText("Elevation:  " + fixed(leftMeasure->GetFocalPlaneMeasuredX()));
    m_elevationErrorLabel->setText("Elevation Error:  " +
                                   fixed(leftMeasure->GetFocalPlaneMeasuredY()));
    m_baseRadiusLabel->setText("Local Radii:  " + fixed(m_baseRadius.meters()));
    m_leftDemRadiusLabel->setText("Left DEM Radii:  " +
                                  fixed(localRadius(*m_leftCube->camera(), *leftMeasure)));
    m_rightDemRadiusLabel->setText("Right DEM Radii:  " +
                                   fixed(localRadius(*m_rightCube->camera(), rightMeasure)));
  }


  // Profiles.

  void StereoTool::lineAction(MdiCubeViewport *viewport, const QString &serial) {
    // Both ends are dropped before anything can fail, so that a profile does not combine an end
    // from an earlier line with one from this line.
    m_startPoint = nullptr;
    m_endPoint = nullptr;
    RubberBandTool *band = rubberBand();
    const QList<QPoint> vertices = band->vertices();
    if (vertices.size() < 2) return;

    // A right drag uses points that already exist and makes the profile straight away. Other
    // buttons go on to the dialog below, which lets the user create both ends.
    if (band->mouseButton() & Qt::RightButton) {
      // Points are looked up in the network, whose searches need the pair's maps too.
      if (!pairReady()) return;
      double sample = 0, line = 0;
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), sample, line);
      try {
        m_startPoint = m_controlNet->FindClosest(serial, sample, line);
      }
      catch (IException &e) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot find start point for profile.  Either create end points "
                              "individually using the right mouse button.  Or, create profile "
                              "end points by clicking and dragging with the right mouse "
                              "button.\n\n" +
                                  e.toString());
        m_startPoint = nullptr;
        band->clear();
        return;
      }
      viewport->viewportToCube(vertices[1].x(), vertices[1].y(), sample, line);
      try {
        m_endPoint = m_controlNet->FindClosest(serial, sample, line);
        // When one point is the nearest to both ends of the line, as in a network with a single
        // point, there is no second end. Throwing here leads to the same message and clean-up as a
        // failed search.
        if (m_endPoint->GetId() == m_startPoint->GetId()) {
          throw IException(IException::UserError, "No End Point", TAVI_FILEINFO);
        }
      }
      catch (IException &e) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot find end point for profile.  Either create end points "
                              "individually using the right mouse button.  Or, create profile "
                              "end points by clicking and dragging with the right mouse "
                              "button.\n\n" +
                                  e.toString());
        m_startPoint = nullptr;
        m_endPoint = nullptr;
        band->clear();
        return;
      }
      profile();
      return;
    }

    deleteDiscardedDialogs();
    // Made without a parent and shown without blocking, so this method returns while the dialog is
    // open. The rest happens through the four signals connected below, and the list keeps hold of
    // the dialog for its later deletion.
    m_profileDialog = new ProfileDialog;
    m_profileDialogs << m_profileDialog;
    connect(m_profileDialog, &ProfileDialog::createStart, this, &StereoTool::createStartPoint);
    connect(m_profileDialog, &ProfileDialog::createEnd, this, &StereoTool::createEndPoint);
    connect(m_profileDialog, &QDialog::accepted, this, &StereoTool::profile);
    connect(m_profileDialog, &QDialog::rejected, this, &StereoTool::clearProfile);
    m_profileDialog->show();
    m_profileDialog->activateWindow();
  }


  // Makes a point at one end of the drawn line, with vertex 0 as the start and 1 as the end. The
  // line is read from the band again when the dialog asks, so it must not be cleared in the
  // meantime.
  bool StereoTool::createPointAtVertex(int vertex) {
    MdiCubeViewport *viewport = cubeViewport();
    RubberBandTool *band = rubberBand();
    if (!viewport || !band) return false;
    const QList<QPoint> vertices = band->vertices();
    // Without the pair's maps no point can be made; the set-up said why.
    if (vertex >= vertices.size() || !pairReady()) return false;
    try {
      double latitude = 0, longitude = 0;
      groundPosition(viewport, vertices[vertex], latitude, longitude);
      createPoint(latitude, longitude);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Cannot create control point.\n\n" + e.toString());
      discardProfileDialog();
      band->clear();
      return false;
    }
    return true;
  }


  void StereoTool::createStartPoint() {
    // createPoint leaves the new point in m_editPoint, which is how it is passed on here without a
    // return value.
    if (createPointAtVertex(0)) m_startPoint = m_editPoint;
  }


  void StereoTool::createEndPoint() {
    if (createPointAtVertex(1)) {
      m_endPoint = m_editPoint;
    }
    else {
      // The dialog has been discarded by the failure, so a start point made earlier would have no
      // profile to belong to. The point itself stays in the network.
      m_startPoint = nullptr;
    }
  }


  void StereoTool::clearProfile() {
    m_startPoint = nullptr;
    m_endPoint = nullptr;
    if (RubberBandTool *band = rubberBand()) band->clear();
    discardProfileDialog();
  }


  // Discarding mostly runs inside one of the dialog's own signals, and the
  // boxes that follow run nested event loops, in which a deferred deletion
  // could already take the dialog away under its signal. A discarded dialog
  // is therefore only closed here and deleted when the next line is drawn
  // (or with the tool), which is never inside its signals.
  void StereoTool::discardProfileDialog() {
    if (!m_profileDialog) return;
    // QDialog answers close() with reject() while it is visible, and rejected leads to
    // clearProfile, which drops both ends. After accept() the dialog is already hidden, so the
    // call from profile() leaves the ends in place.
    m_profileDialog->close();
    m_profileDialog = nullptr;
  }


  void StereoTool::deleteDiscardedDialogs() {
    for (QPointer<ProfileDialog> &dialog : m_profileDialogs) {
      // A dialog that is current or still on screen is kept; the others have been closed by
      // discardProfileDialog.
      if (dialog && dialog != m_profileDialog && !dialog->isVisible()) {
        delete dialog.data();
      }
    }
    // Guarded pointers turn null when their dialog is deleted, so removing the null entries clears
    // both the dialogs deleted above and those that went elsewhere.
    m_profileDialogs.removeAll(QPointer<ProfileDialog>());
  }


  // Ends that were deleted, were never made (a cancelled id prompt) or lie
  // on one place of a cube leave no line to walk.
  bool StereoTool::profileEndsUsable() const {
    if (!pairReady() || !m_startPoint || !m_endPoint || m_startPoint == m_endPoint) return false;
    bool found[2] = {false, false};
    // Looks for the ends by address without reading through them, so a pointer to a point that has
    // left the network is noticed here. The checks of the measures below must stay after this
    // loop.
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      const ControlPoint *point = (*m_controlNet)[i];
      if (point == m_startPoint) found[0] = true;
      if (point == m_endPoint) found[1] = true;
    }
    if (!found[0] || !found[1]) return false;
    for (const ControlPoint *point : {m_startPoint, m_endPoint}) {
      // The network may hold points from an earlier pair of the same target. Their measures lie on
      // other cubes, so the ends must match the serial numbers of the current left and right cube.
      if (point->GetNumMeasures() != 2 ||
          point->GetMeasure(0)->GetCubeSerialNumber() != m_leftSerialNumber ||
          point->GetMeasure(1)->GetCubeSerialNumber() != m_rightSerialNumber) {
        return false;
      }
    }
    for (int side = 0; side < 2; side++) {
      const ControlMeasure &start = *m_startPoint->GetMeasure(side);
      const ControlMeasure &end = *m_endPoint->GetMeasure(side);
      // Both lines need a length. The walk divides by the length of its line, and a length of zero
      // would give 0 / 0 at the first step.
      if (start.GetSample() == end.GetSample() && start.GetLine() == end.GetLine()) return false;
    }
    return true;
  }


  void StereoTool::profile() {
    discardProfileDialog();
    if (!profileEndsUsable()) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Both profile end points must exist and lie apart to make a "
                            "profile.");
      m_startPoint = nullptr;
      m_endPoint = nullptr;
      if (RubberBandTool *band = rubberBand()) band->clear();
      return;
    }

    const ControlMeasure &startLeft = *m_startPoint->GetMeasure(0);
    const ControlMeasure &startRight = *m_startPoint->GetMeasure(1);
    const ControlMeasure &endLeft = *m_endPoint->GetMeasure(0);
    const ControlMeasure &endRight = *m_endPoint->GetMeasure(1);
    const QPointF leftStart(startLeft.GetSample(), startLeft.GetLine());
    const QPointF leftEnd(endLeft.GetSample(), endLeft.GetLine());
    const QPointF rightStart(startRight.GetSample(), startRight.GetLine());
    const QPointF rightEnd(endRight.GetSample(), endRight.GetLine());

    // The source of the curve: each cube's line on the viewport that shows it.
    // A set-up refused since the pair was taken left its linked viewports
    // here, which may show other cubes or be gone: only the pair's count.
    QList<CubeViewport *> sourceViewports;
    QList<QList<QPoint>> sourceVertices;
    for (MdiCubeViewport *viewport : m_linkedViewports) {
      if (!viewport || (viewport->cube() != m_leftCube && viewport->cube() != m_rightCube)) {
        continue;
      }
      const bool left = viewport->cube() == m_leftCube;
      const QPointF &from = left ? leftStart : rightStart;
      const QPointF &to = left ? leftEnd : rightEnd;
      sourceViewports << viewport;
      // The curve's source is given in viewport pixels, so the cube positions of the ends are
      // converted at each viewport's present zoom.
      sourceVertices << QList<QPoint>{viewportPixel(viewport, from.x(), from.y()),
                                      viewportPixel(viewport, to.x(), to.y())};
    }

    auto length = [](QPointF from, QPointF to) {
      return std::hypot(to.x() - from.x(), to.y() - from.y());
    };
    // Walks the cube with the shorter line, and the left one on a tie. With 120 pixels on the left
    // and 100 on the right it walks the right cube, and each step moves about 1.2 pixels on the
    // left.
    const bool walkRight = length(leftStart, leftEnd) > length(rightStart, rightEnd);
    Cube &walkCube = walkRight ? *m_rightCube : *m_leftCube;
    Cube &matchCube = walkRight ? *m_leftCube : *m_rightCube;
    const QPointF walkStart = walkRight ? rightStart : leftStart;
    const QPointF walkEnd = walkRight ? rightEnd : leftEnd;
    const QPointF matchStart = walkRight ? leftStart : rightStart;
    const QPointF matchEnd = walkRight ? leftEnd : rightEnd;

    std::unique_ptr<AutoReg> registration;
    try {
      // The template is read for each profile, so a change made through the registration menu
      // takes effect the next time. A template that cannot be used stops here with both end points
      // kept.
      Pvl templatePvl(FileName(m_pointEditor->templateFileName()).expanded());
      registration.reset(AutoRegFactory::Create(templatePvl));
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error", e.toString());
      return;
    }

    Camera &walkCamera = *walkCube.camera();
    Camera &matchCamera = *matchCube.camera();
    const double lineLength = length(walkStart, walkEnd);
    // Truncated: a line of 100.7 pixels gives 100 steps, hence 101 positions from 0 to 100. The
    // last lies at t = 100 / 100.7, about 0.993, just short of the end point.
    const int steps = int(lineLength);
    int failures = 0;
    // Lives outside the loop, so a registered step whose rays give no intersection is plotted with
    // the elevation of the step before it, or with zero if there was none.
    double elevation = 0;
    QVector<QPointF> elevations;
    {
      CursorOverride busy(Qt::WaitCursor);
      for (int i = 0; i <= steps; i++) {
        const double t = i / lineLength;
        // Dividing by the exact length makes each step one pixel long on the walked cube. The
        // matching position moves by the same fraction of its own line and is a first estimate
        // that registration refines.
        const QPointF walk = walkStart + t * (walkEnd - walkStart);
        QPointF match = matchStart + t * (matchEnd - matchStart);
        try {
          Chip &pattern = *registration->PatternChip();
          Chip &search = *registration->SearchChip();
          pattern.TackCube(walk.x(), walk.y());
          pattern.Load(walkCube, 0.0, 1.0, 1);
          search.TackCube(match.x(), match.y());
          search.Load(matchCube, pattern, walkCube, 1.0, 1);
          // Results ordered after SuccessSubPixel count as failures. Such a step adds no point to
          // the curve, but the step number moves on, so later points keep their true place on the
          // horizontal axis.
          if (registration->Register() > AutoReg::SuccessSubPixel) {
            failures++;
            continue;
          }
          match = QPointF(registration->CubeSample(), registration->CubeLine());

          // Taken before the guard for the same reason as in calculateElevation. The guard is made
          // anew at each step, since this call switches the elevation model of the walked camera
          // on for a DEM radius.
          const Distance base = baseRadiusAt(walkCamera, walk.x(), walk.y());
          EllipsoidOnly ellipsoid(walkCamera, matchCamera);
          walkCamera.SetImage(walk.x(), walk.y());
          matchCamera.SetImage(match.x(), match.y());
          double radius = 0, error = 0;
          if (intersect(walkCamera, matchCamera, radius, error)) {
            elevation = radius - base.meters();
          }
          elevations << QPointF(i, elevation);
        }
        catch (IException &e) {
          QMessageBox::critical(m_toolWindow, "Error",
                                "Error registering cubes along profile line.\nImage 1 Sample = " +
                                    general(walk.x()) + "   Line = " + general(walk.y()) +
                                    "\nImage 2 Sample = " + general(match.x()) +
                                    "   Line = " + general(match.y()) + "\n\n" + e.toString());
          if (RubberBandTool *band = rubberBand()) band->clear();
        }
      }
      walkCamera.IgnoreElevationModel(false);
      matchCamera.IgnoreElevationModel(false);
    }

    QMessageBox::information(
        m_toolWindow, "Registration Report",
        "Registration attempts (pixels on line) = " + QString::number(steps) +
            "\n\nRegistration failures = " + QString::number(failures) +
            "\n\nYou can adjust registration parameters in the \"Options\" menu in the "
            "Elevation Calculator window. Select \"Options\", then \"Registration\", then "
            "either \"Select registration template\" or \"View/edit registration template\".");

    // Two positions must remain after the failures to give a line. With 100 steps there are 101
    // positions: 99 failures leave 2 and the curve is made, 100 failures leave 1 and the error is
    // shown.
    if (steps + 1 - failures > 1) {
      PlotWindow *window = selectedWindow(true);
      window->setAxisLabel(QwtPlot::yLeft, "Elevation (meters)");
      CubePlotCurve *curve = createCurve("Elevations (Meters)", QPen(Qt::white),
                                         PlotCurve::PixelNumber, PlotCurve::Elevation);
      // Qwt's setData takes ownership of the series object, so it is not deleted here.
      curve->setData(new QwtPointSeriesData(elevations));
      curve->setSource(sourceViewports, sourceVertices, QList<int>{1, 1});
      window->add(curve);
      discardProfileDialog();
    }
    else {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Cannot create profile, all auto-registration between the left and "
                            "right cubes along the profile failed.  Try adjusting the "
                            "registration parameters.");
    }
  }


  void StereoTool::paintProfile(MdiCubeViewport *viewport, QPainter *painter,
                                QString serialNumber) {
    if (!m_startPoint || !m_endPoint) return;
    const ControlMeasure *start = m_startPoint->GetMeasure(serialNumber);
    const ControlMeasure *end = m_endPoint->GetMeasure(serialNumber);
    // The line is drawn in a viewport whose cube carries a measure of both ends; with one of them
    // missing there is nothing to connect.
    if (!start || !end) return;
    painter->setPen(Qt::green);
    painter->drawLine(viewportPixel(viewport, start->GetSample(), start->GetLine()),
                      viewportPixel(viewport, end->GetSample(), end->GetLine()));
  }


  // The elevation file.

  void StereoTool::saveAsElevations() {
    // The chooser adds the suffix itself, so that its question before
    // overwriting is asked about the file that is written.
    QString fileName = GuiServices::getSaveFileNameWithSuffix(
        m_toolWindow, "Choose filename to save under", ".", "CSV Files (*.csv)", "csv");
    // Cancelling keeps the file chosen earlier, so "Save Elevation Data" still writes to that one.
    if (fileName.isEmpty()) return;
    if (!fileName.endsWith(".csv")) fileName += ".csv";
    m_elevationFile = fileName;
    m_saveElevationsAction->setEnabled(true);
    saveElevations();
  }


  void StereoTool::saveElevations() {
    if (m_elevationFile.isEmpty()) return;
    QByteArray bytes;
    {
      // The inner block ends the stream's life before the bytes are used: QTextStream buffers its
      // output and flushes it when destroyed, so without the block the text could be incomplete.
      QTextStream stream(&bytes, QIODevice::WriteOnly);
      stream << "Point ID, Latitude, Longitude, Radius, Elevation, Elevation Error, Image 1, "
                "Sample, Line, Image  2, Sample, Line\n";
      // Without a network the loop does not run and the file holds the heading line alone.
      for (int i = 0; m_controlNet && i < m_controlNet->GetNumPoints(); i++) {
        writeElevationLine(stream, *(*m_controlNet)[i]);
      }
    }
    // The file is replaced only by the whole text: a write the disk cuts
    // short leaves the elevations saved before as they were.
    const WholeFileSave save(m_elevationFile, bytes);
    if (save.saved()) return;
    // A file that cannot be opened is forgotten, and the user has to choose another through "Save
    // As". If it opened but writing failed, the name is kept, so saving can be tried again.
    if (!save.opened()) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Cannot open file, please check permissions: " + save.reason());
      m_elevationFile.clear();
      m_saveElevationsAction->setEnabled(false);
      return;
    }
    QMessageBox::critical(m_toolWindow, "Error",
                          "Cannot write the elevation data to [" + m_elevationFile +
                              "]: " + save.reason());
  }


  void StereoTool::writeElevationLine(QTextStream &stream, ControlPoint &point) const {
    const SurfacePoint ground = point.GetAprioriSurfacePoint();
    const ControlMeasure &left = *point.GetMeasure(0);
    const ControlMeasure &right = *point.GetMeasure(1);
    // The twelve fields follow the order of the heading written by saveElevations, so a column has
    // to be added in both places. Radius is the base radius stored as the left measure's diameter;
    // a point without a calculated elevation has no result in these fields yet.
    const QStringList fields = {point.GetId(),
                                general(ground.GetLatitude().degrees()),
                                general(ground.GetLongitude().degrees()),
                                fixed(left.GetDiameter()),
                                fixed(left.GetFocalPlaneMeasuredX()),
                                fixed(left.GetFocalPlaneMeasuredY()),
                                fileNameOnly(m_leftCube),
                                general(left.GetSample()),
                                general(left.GetLine()),
                                fileNameOnly(m_rightCube),
                                general(right.GetSample()),
                                general(right.GetLine())};
    stream << fields.join(",") << "\n";
  }


  // The registration template.

  void StereoTool::setTemplateFile() {
    const QString fileName = GuiServices::getOpenFileName(
        m_toolWindow, "Select a registration template", ".",
        "Registration template files (*.def *.pvl);;All files (*)");
    if (fileName.isEmpty()) return;
    ChosenFileName::requireWhole(fileName);
    // The editor is the one place that holds the template name; profile() and viewTemplateFile ask
    // it for the name, so the choice applies to both.
    m_pointEditor->setTemplateFile(fileName);
  }


  void StereoTool::viewTemplateFile() {
    // The namespace has to be written out: inside the class the plain name finds this member,
    // which hides the free function of the same name.
    Tavi::viewTemplateFile(m_toolWindow, m_pointEditor->templateFileName(), QMessageBox::Warning);
  }


  // Activation, settings and help.

  void StereoTool::activateTool() {
    warningDialog();
  }


  void StereoTool::warningDialog() {
    if (!m_showWarning) return;
    QDialog dialog(m_toolWindow);
    QVBoxLayout *layout = new QVBoxLayout(&dialog);
    QLabel *text = new QLabel(QString("<p><strong>Warning:</strong> ") + CameraWarning);
    text->setWordWrap(true);
    QCheckBox *again = new QCheckBox("Do not show this message again");
    QPushButton *ok = new QPushButton("OK");
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(text);
    layout->addWidget(again);
    layout->addStretch();
    layout->addWidget(ok);
    // The tick counts when the dialog is left with OK; closing the window in another way keeps the
    // warning for the next activation. exec() blocks, so the dialog can live on the stack.
    if (dialog.exec() == QDialog::Accepted && again->isChecked()) m_showWarning = false;
    writeSettings();
  }


  void StereoTool::readSettings() {
    QSettings settings(SettingsFile::checked(FileName(SettingsPath).expanded()),
                       QSettings::NativeFormat);
    // A missing entry, as on a first run, reads as true, so the warning is shown until the user
    // turns it off.
    m_showWarning = settings.value("showWarning", true).toBool();
  }


  void StereoTool::writeSettings() {
    QSettings settings(SettingsFile::checked(FileName(SettingsPath).expanded()),
                       QSettings::NativeFormat);
    settings.setValue("showWarning", m_showWarning);
  }


  void StereoTool::showHelp() {
    QDialog *help = new QDialog(m_toolWindow);
    help->setWindowTitle("Stereo Tool Help");
    // Shown without blocking and deleted when closed, so the help can stay open beside the tool.
    // Each request makes a new dialog.
    help->setAttribute(Qt::WA_DeleteOnClose);
    // Room for the longest tab without a horizontal scroll bar.
    help->resize(620, 560);
    QVBoxLayout *layout = new QVBoxLayout(help);

    QLabel *summary = new QLabel("A tool for calculating point elevations and elevation profiles "
                                 "using stereo pairs of cubes.");
    summary->setWordWrap(true);
    layout->addWidget(new QLabel("<h2>Stereo Tool</h2>"));
    layout->addWidget(summary);

    QTabWidget *tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    // Builds one tab from a list of rich text paragraphs, one label for each. It captures the tab
    // widget pointer by value and runs within this method.
    auto addTab = [tabs](const QString &title, const QStringList &paragraphs) {
      QWidget *column = new QWidget;
      QVBoxLayout *columnLayout = new QVBoxLayout(column);
      for (const QString &paragraph : paragraphs) {
        QLabel *label = new QLabel(paragraph);
        label->setWordWrap(true);
        label->setOpenExternalLinks(true);
        label->setTextFormat(Qt::RichText);
        columnLayout->addWidget(label);
      }
      // The stretch takes up spare height, so a short tab keeps its paragraphs at the top instead
      // of spreading them out.
      columnLayout->addStretch();
      QScrollArea *scroll = new QScrollArea;
      // The column follows the width of the scroll area, so the labels wrap to it and a vertical
      // bar is enough. Without this the text could extend past the edge, as the horizontal bar is
      // switched off.
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setWidget(column);
      tabs->addTab(scroll, title);
    };

    addTab("&Overview",
           {"<h2>Purpose</h2>",
            "The parallax between the two cubes of a stereo pair gives the elevation of the "
            "surface, either at control points chosen by the user or along a profile between "
            "two chosen points.  For each point the vectors from the target centre to the "
            "spacecraft and to the registered surface point of each cube give two look rays; "
            "where they pass closest is the surface, and its distance from the target centre "
            "minus the local radius is the elevation.",
            "<h2>Warnings</h2>", CameraWarning});
    addTab("&Quick Start",
           {"<h2>Quick Start</h2>",
            "<h3>Preparation:</h3><ul><li>Open the two cubes of a stereo pair.</li><li>Link the "
            "two displayed cube windows.</li></ul>",
            "<h3>Cube Viewport Functions:</h3>",
            "The stereo tool window will be shown once you click on a cube viewport window using "
            "one of the following cube viewport functions.",
            "<ul><li>Right click:  Creates a control point at the cursor.  Its elevation is "
            "computed when you press \"Save Measure\" in the stereo tool window, relative to the "
            "local radius chosen on the tool bar.</li><li>Left click and drag:  Creates an "
            "elevation profile after the start and end points are created with the help of a "
            "dialog.</li><li>Right click and drag:  Creates an elevation profile between the two "
            "existing points nearest the ends of the line.</li></ul>",
            "The quality of a profile depends on the sub-pixel registration at each step along "
            "the line.  The registration parameters are changed under the \"Options\" and "
            "\"Registration\" menus of the Elevation Calculator window; see <a "
            "href=\"https://tavi.invalid/documents/PatternMatch.html\">Pattern Matching</a> for "
            "a description of them."});
    addTab("&Control Point Editing",
           {"<h2>Control Point Editing</h2>",
            "<h3>With the stereo tool active, the mouse buttons act as follows in the cube "
            "viewports of the main cubescope window:</h3>",
            "<ul><li>Left click:  Edits the closest control point.</li><li>Middle click:  "
            "Deletes the closest control point.</li><li>Right click:  Creates a new control "
            "point at the cursor.</li><li>Left click and drag:  Creates a profile; a dialog "
            "helps create its end points.</li><li>Right click and drag:  Creates a profile "
            "between the two existing points nearest the ends of the line.</li></ul>",
            "<h3>Point editor:</h3><ul><li>Move the measure by clicking in the right view under "
            "the crosshair, with the arrow keys, or with the arrow buttons above the right "
            "view.</li><li>Along the right border: Geom, Rotate, Show control points, Show "
            "crosshair and Circle.</li><li>Below the left view: the blink controls and Find."
            "</li><li>Below the right view: Register and Save Measure.</li></ul>"});
    layout->addWidget(tabs);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *close = new QPushButton(QIcon(toolIconDir() + "/guiStop.png"), "&Close");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, help, &QDialog::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    help->show();
  }
}
