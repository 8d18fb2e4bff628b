/*
 * Runs the point editor: a click in a cube viewport picks, deletes or creates a control point, and
 * the tool window edits m_editPoint, a point of its own, until Save Point stores it in the
 * network. loadPoint rebuilds the window from m_editPoint, and selectMeasure gives each side a
 * copy of one measure with its opened cube. Edits therefore climb in two steps, from a side's copy
 * to m_editPoint in measureSaved, and from there to the network in savePoint. An open ground
 * source adds a temporary measure under m_groundSN, which is taken out before the point is stored.
 */
#include "PteditTool.h"

#include <cmath>
#include <memory>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "Application.h"
#include "Camera.h"
#include "ChosenFileName.h"
#include "CameraFactory.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "FrontWindow.h"
#include "PteditWaitCursor.h"
#include "Distance.h"
#include "FileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "Interpolator.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "Portal.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "PteditDeletePointDialog.h"
#include "PteditFixedPointDialog.h"
#include "PteditNewMeasureDialog.h"
#include "PteditNewPointDialog.h"
#include "Pvl.h"
#include "PvlEditDialog.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemplateFileWrite.h"
#include "ToolPad.h"
#include "ToolWindowSettings.h"
#include "UniversalGroundMap.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    const char *const SettingsFile = "$HOME/.Tavi/ptedit/PteditTool.config";
    // refresh strips this same prefix from the label to get the id back, so the label must be
    // built with it.
    const char *const PointIdPrefix = "Point ID:  ";
    const char *const GroundLabel = "Ground Source File:  ";
    const char *const RadiusLabel = "Radius Source File:  ";
    const char *const CubeFilter = "Tavi cubes (*.cub *.cub.*);;Detached labels (*.lbl);;All (*)";
    const char *const TemplateFilter = "Registration template files (*.def *.pvl);;All files (*)";
    const char *const LockedPointApriori =
        "This control point is edit locked.  The Apriori latitude, longitude and "
        "radius cannot be updated.  You must first unlock the point by clicking the "
        "check box above labeled \"Edit Lock Point\".";
    // The text stops at "Cannot " on purpose: the caller adds the end of the sentence, such as
    // "create this point.".
    const char *const RadiusOffReference =
        "Error trying to get radius at this pt.  Lat/Lon does not fall on the reference "
        "measure.  Cannot ";

    //! A number as the panes write it: six significant digits, printf's g conversion.
    QString general(double value) {
      return QString::number(value, 'g', 6);
    }

    //! The label text of a value, or of Null.
    QString valueText(const QString &title, double value, const QString &unit = QString()) {
      if (value == Null) return title + "Null";
      return title + general(value) + unit;
    }

    // Radii get two fixed decimals, because six significant digits would turn 1737400 into
    // 1.7374e+06.
    QString radiusText(const QString &title, double value) {
      if (value == Null) return title + "Null";
      return title + QString::number(value, 'f', 2) + " <meters>";
    }

    //! The font the selectors give the entry of the reference measure.
    QFont referenceFont() {
      QFont font("DejaVu Sans", 12, QFont::Bold);
      font.setItalic(false);
      return font;
    }

    // The tip serves as tool tip and status bar text alike. An empty icon name leaves the action
    // without an icon.
    QAction *makeAction(QObject *parent, const QString &text, const QString &icon,
                        const QString &tip, const QString &whatsThis) {
      QAction *action = new QAction(parent);
      action->setText(text);
      if (!icon.isEmpty()) action->setIcon(QPixmap(icon));
      action->setToolTip(tip);
      action->setStatusTip(tip);
      action->setWhatsThis(whatsThis);
      return action;
    }

    //! A measure's label at its place: the item's text and the item itself (Null when empty).
    QTableWidgetItem *numberItem(double value, bool nullable = true) {
      // Sample and line pass nullable as false and are written as they are; the other numbers may
      // be Null and then show the word.
      QTableWidgetItem *item = new QTableWidgetItem;
      if (nullable && value == Null) {
        item->setText("Null");
      }
      else {
        // The value itself, so that a column sorts by number.
        item->setData(Qt::DisplayRole, value);
      }
      return item;
    }

    QTableWidgetItem *textItem(const QString &text) {
      return new QTableWidgetItem(text);
    }

    //! The network's three target radii; invalid distances where it has none.
    std::vector<Distance> targetRadii(ControlNet &net) {
      std::vector<Distance> radii = net.GetTargetRadii();
      // Callers index 0 to 2 without a check, so a shorter list is padded with default distances,
      // which validRadii then rejects.
      radii.resize(3);
      return radii;
    }

    bool validRadii(const std::vector<Distance> &radii) {
      return radii[0].isValid() && radii[1].isValid() && radii[2].isValid();
    }

    //! The MDI sub-window that holds a viewport.
    QMdiSubWindow *subWindowOf(CubeViewport *viewport) {
      // The viewport sits in a content widget and that one in the sub-window, so the search goes
      // up two parents. It gives null when there is no content widget or when its parent is of
      // another type.
      QWidget *content = viewport->parentWidget();
      return content ? qobject_cast<QMdiSubWindow *>(content->parentWidget()) : nullptr;
    }

    //! What a point answers when it refuses to change a locked measure.
    const int MeasureRefused = 1;

    //! A question with the buttons "&Yes" (the default) and "&No"; true for Yes.
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) {
      // The result is the index of the button pressed, so 0 is "&Yes". The 0 near the end makes
      // Yes the answer to Enter, and -1 ties Escape to no button. A result other than 0 counts as
      // No.
      return QMessageBox::question(parent, title, text, "&Yes", "&No", QString(), 0, -1) == 0;
    }
  }


  // The parent has to be a Workspace or a ViewportMainWindow. That is settled before the network
  // and the list are made, so a throw leaves nothing allocated here behind.
  PteditTool::PteditTool(QWidget *parent)
      : Tool(parent), m_savePoint(nullptr), m_templateEditor(nullptr),
        m_templateEditorWidget(nullptr), m_templateModified(false), m_groundOpen(false),
        m_groundSurfacePointSource(ControlPoint::SurfacePointSource::None),
        m_groundRadiusSource(ControlPoint::RadiusSource::None), m_demOpen(false),
        m_editPointSaved(false), m_serialNumberList(nullptr) {
    if (Workspace *workspace = qobject_cast<Workspace *>(parent)) {
      m_workspace = workspace;
    }
    else if (ViewportMainWindow *window = qobject_cast<ViewportMainWindow *>(parent)) {
      m_workspace = window->workspace();
    }
    else {
      throw IException(IException::ProgrammerError,
                       tr("Could not find the workspace with the given parent, expected a "
                          "Workspace or ViewportMainWindow."),
                       TAVI_FILEINFO);
    }

    // The network has no parent yet; createPteditTool gives it to the tool window. From then on
    // the window's end destroys the network, and the network's destroyed signal deletes the serial
    // number list.
    ControlNet *net = new ControlNet;
    m_controlNet = net;
    m_serialNumberList = new SerialNumberList(true);
    SerialNumberList *list = m_serialNumberList;
    // The list lives as long as the network: the other tools keep pointers to both.
    connect(net, &QObject::destroyed, [list]() { delete list; });

    createPteditTool(parent);
  }


  PteditTool::~PteditTool() {
    // The settings are taken from the tool window, so they are stored before anything is torn
    // down.
    writeSettings();
    // m_editPoint and the two side measures are the editor's own objects and not the network's, so
    // they are deleted here.
    if (m_editPoint) delete m_editPoint;
    if (m_leftMeasure) delete m_leftMeasure;
    if (m_rightMeasure) delete m_rightMeasure;
    if (m_measureTable) delete m_measureTable;
    if (m_measureWindow) delete m_measureWindow;
    // The ground cube goes after a viewport that may still show it.
    releaseGroundCube();
  }


  ControlNet *PteditTool::controlNet() {
    return m_controlNet;
  }


  const ControlNet *PteditTool::controlNet() const {
    return m_controlNet;
  }


  SerialNumberList *PteditTool::serialNumberList() {
    return m_serialNumberList;
  }


  const SerialNumberList *PteditTool::serialNumberList() const {
    return m_serialNumberList;
  }


  Workspace *PteditTool::workspace() const {
    return m_workspace;
  }


  void PteditTool::updateList() {
  }


  // Builds the window in an order that matters: the actions come before the menus, the tool bar
  // and the template pane that hold them, and the measure editor exists before its template name
  // is read for the label.
  void PteditTool::createPteditTool(QWidget *parent) {
    m_toolWindow = new MainWindow("Ptedit Tool", parent);
    m_toolWindow->setObjectName("PteditTool");

    createActions();
    createMenus();
    createToolBars();

    QWidget *central = new QWidget;
    m_pointEditor = new ControlPointEdit(m_controlNet, central, false, true);
    connect(this, &PteditTool::newControlNetwork, m_pointEditor.data(),
            &ControlPointEdit::newControlNetwork);
    // Slots of one signal run in the order they were connected: the measure editor takes the new
    // network first, then the ground source joins the new list, and last the point being edited is
    // ended.
    connect(this, &PteditTool::newControlNetwork, this, &PteditTool::rejoinGroundSource);
    // The point being edited is a copy from the network that went: saved, it
    // would enter the new one.
    connect(this, &PteditTool::newControlNetwork, this, &PteditTool::endEditPoint);
    connect(this, &PteditTool::stretchChipViewport, m_pointEditor.data(),
            &ControlPointEdit::stretchChipViewport);
    // The measure editor reports a finished save of the right measure; measureSaved carries it
    // into m_editPoint. In the other direction, measureChanged tells the measure editor that a
    // lock or ignore box changed a copy which is not saved yet.
    connect(m_pointEditor.data(), &ControlPointEdit::measureSaved, this, &PteditTool::measureSaved);
    connect(this, &PteditTool::measureChanged, m_pointEditor.data(),
            &ControlPointEdit::colorizeSaveButton);

    QPushButton *addMeasure = new QPushButton("Add Measure(s) to Point", central);
    addMeasure->setShortcut(Qt::Key_A);
    addMeasure->setToolTip("Add a new measure to the edit control point. "
                           "<strong>Shortcut: A</strong>");
    addMeasure->setWhatsThis("This allows a new control measure to be added to the currently "
                             "edited control point.  A selection box with all cubes from the "
                             "input list will be displayed with those that intersect with the "
                             "control point highlighted.");
    connect(addMeasure, &QPushButton::clicked, this, &PteditTool::addMeasure);

    m_savePoint = new QPushButton("Save Point", central);
    m_savePoint->setShortcut(Qt::Key_P);
    m_savePoint->setToolTip("Save the edit control point to the control network. "
                            "<strong>Shortcut: P</strong>");
    m_savePoint->setWhatsThis("Save the edit control point to the control network which is "
                              "loaded into memory in its entirety. When a control point is "
                              "selected for editing, a copy of the point is made so that the "
                              "original control point remains in the network.");
    // Kept before the button is first coloured, since this palette is what later takes the red
    // away again.
    m_saveDefaultPalette = m_savePoint->palette();
    connect(m_savePoint, &QPushButton::clicked, this, &PteditTool::savePoint);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(addMeasure);
    buttons->addWidget(m_savePoint);

    m_templateFileNameLabel = new QLabel("Template File: " + m_pointEditor->templateFileName(),
                                         central);
    m_templateFileNameLabel->setToolTip("Sub-pixel registration template File.");
    m_templateFileNameLabel->setWhatsThis(
        "FileName of the sub-pixel registration template.  Refer to "
        "$TAVIROOT/doc/documents/PatternMatch/PatternMatch.html for a description of the "
        "contents of this file.");

    m_groundFileNameLabel = new QLabel("Ground Source File: ", central);
    m_groundFileNameLabel->setToolTip(
        "Cube used to create ground control points, either Fixed or Constrained.");
    m_groundFileNameLabel->setWhatsThis(
        "This cube is used to create ground control points, Fixed or Constrained.  This may "
        "be a Dem, a shaded relief version of a Dem, a projected basemap or an unprojected "
        "cube with corrected camera pointing.  This will be used to set the apriori latitude, "
        "longitude.");

    m_radiusFileNameLabel = new QLabel("Radius Source File: ", central);
    m_radiusFileNameLabel->setToolTip(
        "Dem used to set the radius of ground control points, Fixed or Constrained.  This "
        "must be a Dem and is strictly used to set the apriori radius for ground control "
        "points.");

    QVBoxLayout *column = new QVBoxLayout(central);
    column->addWidget(m_templateFileNameLabel);
    column->addWidget(m_groundFileNameLabel);
    column->addWidget(m_radiusFileNameLabel);
    column->addWidget(createTopSplitter());
    column->addStretch();
    column->addWidget(m_pointEditor);
    column->addLayout(buttons);

    QScrollArea *scroll = new QScrollArea;
    scroll->setObjectName("PteditToolScroll");
    scroll->setWidget(central);
    scroll->setWidgetResizable(true);
    central->adjustSize();
    m_toolWindow->setCentralWidget(scroll);

    // The red cross of the edited point is drawn by the viewports, so they repaint whenever
    // another point, or none, is being edited.
    connect(this, &PteditTool::editPointChanged, this, &PteditTool::paintAllViewports);

    // The network and the list stay as long as the window, and go after its widgets.
    m_controlNet->setParent(m_toolWindow);
    readSettings();
  }


  // Lays the point box over the two measure boxes and puts the template editor to their right. The
  // left measure box has to be built before the right one, which copies help texts from its
  // labels.
  QWidget *PteditTool::createTopSplitter() {
    QHBoxLayout *measures = new QHBoxLayout;
    measures->addWidget(createLeftMeasureGroupBox());
    measures->addWidget(createRightMeasureGroupBox());

    QVBoxLayout *column = new QVBoxLayout;
    column->addWidget(createControlPointGroupBox());
    column->addStretch();
    column->addLayout(measures);

    QWidget *editArea = new QWidget;
    editArea->setLayout(column);

    m_templateEditorWidget = createTemplateEditorWidget();

    QSplitter *splitter = new QSplitter;
    splitter->addWidget(editArea);
    splitter->addWidget(m_templateEditorWidget);
    // The factors favour the edit area over the template pane, 4 to 3, when the splitter shares
    // out space.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 3);
    // Hidden at the start, in step with the unticked menu action that shows it.
    m_templateEditorWidget->hide();
    return splitter;
  }


  // The actions belong to the tool window and are made once. Menus, tool bar and template pane
  // share the same objects, so disabling one, as with the template's save action, shows in each
  // place that holds it.
  void PteditTool::createActions() {
    const QString icons = toolIconDir();

    m_openGround = makeAction(m_toolWindow, "Open &Ground Source", QString(),
                              "Open a ground source for choosing ground control points",
                              "<b>Function:</b> Open and display a ground source for choosing "
                              "ground control points, both Fixed and Constrained.This cube can "
                              "be a level1, level2 or dem cube.");
    connect(m_openGround.data(), &QAction::triggered, this, &PteditTool::openGround);

    m_openDem = makeAction(m_toolWindow, "Open &Radius Source", QString(),
                           "Open radius source file for ground control points",
                           "<b>Function:</b> Open a DEM for determining the radius when "
                           "choosing ground control points.  This is not the file that will be "
                           "displayed for visually picking points.  This is strictly used to "
                           "determine the radius value for ground control points.");
    connect(m_openDem.data(), &QAction::triggered, this, &PteditTool::openDem);

    m_saveNet = makeAction(m_toolWindow, "Save Control Network ...", icons + "/filesave.png",
                           "Save current control network",
                           "<b>Function:</b> Saves the current <i>control network</i>");
    m_saveNet->setShortcut(Qt::CTRL + Qt::Key_S);
    connect(m_saveNet.data(), &QAction::triggered, this, &PteditTool::saveNet);

    m_saveAsNet = makeAction(m_toolWindow, "Save Control Network &As...",
                             icons + "/filesaveas.png",
                             "Save current control network to chosen file",
                             "<b>Function:</b> Saves the current <i>control network</i> under "
                             "chosen filename");
    connect(m_saveAsNet.data(), &QAction::triggered, this, &PteditTool::saveAsNet);

    m_closeToolWindow = makeAction(m_toolWindow, "&Close", icons + "/fileclose.png",
                                   "Close this window",
                                   "<b>Function:</b> Closes the Ptedit Tool window for this "
                                   "point <p><b>Shortcut:</b> Alt+F4 </p>");
    m_closeToolWindow->setShortcut(Qt::ALT + Qt::Key_F4);
    connect(m_closeToolWindow.data(), &QAction::triggered, m_toolWindow.data(), &QWidget::close);

    m_showHideTemplateEditor = makeAction(
        m_toolWindow, "&View/edit registration template", icons + "/view_text.png",
        "View and/or edit the registration template",
        "<b>Function:</b> Displays the curent registration template.  The user may edit and "
        "save changes under a chosen filename.");
    // Qt flips the check mark on a trigger and showHideTemplateEditor flips the pane. The two
    // agree because both start off and no other code here changes either.
    m_showHideTemplateEditor->setCheckable(true);
    connect(m_showHideTemplateEditor.data(), &QAction::triggered, this,
            &PteditTool::showHideTemplateEditor);

    m_saveChips = makeAction(m_toolWindow, "Save registration chips", icons + "/savechips.png",
                             "Save registration chips",
                             "<b>Function:</b> Save registration chips to file.  Each chip: "
                             "pattern, search, fit will be saved to a separate file.");
    connect(m_saveChips.data(), &QAction::triggered, this, &PteditTool::saveChips);

    m_openTemplateFile = makeAction(m_toolWindow, "&Open registration template",
                                    icons + "/fileopen.png", "Set registration template",
                                    "<b>Function:</b> Allows user to select a new file to set "
                                    "as the registration template");
    connect(m_openTemplateFile.data(), &QAction::triggered, this, &PteditTool::openTemplateFile);

    // Its enabled state follows m_templateModified: setTemplateModified turns it on, and loading
    // or writing a template turns it off.
    m_saveTemplateFile = makeAction(m_toolWindow, "&Save template file", icons + "/filesave.png",
                                    "Save the template file",
                                    "Save the registration template file");
    connect(m_saveTemplateFile.data(), &QAction::triggered, this, &PteditTool::saveTemplateFile);

    m_saveTemplateFileAs = makeAction(m_toolWindow, "&Save template as...",
                                      icons + "/filesaveas.png", "Save the template file as",
                                      "Save the registration template file as");
    connect(m_saveTemplateFileAs.data(), &QAction::triggered, this,
            &PteditTool::saveTemplateFileAs);

    // This icon is named through a path variable, so the name has to be expanded before a pixmap
    // can be read from it.
    m_whatsThis = new QAction(QPixmap(FileName("$base/icons/contexthelp.png").expanded()),
                              "&Whats's This", m_toolWindow);
    m_whatsThis->setShortcut(Qt::SHIFT + Qt::Key_F1);
    m_whatsThis->setToolTip("Activate What's This and click on items on user interface to see "
                            "more information.");
    connect(m_whatsThis.data(), &QAction::triggered, this, &PteditTool::enterWhatsThisMode);
  }


  // Adds existing actions, so createActions has to have run; before that the action pointers are
  // still null.
  void PteditTool::createMenus() {
    QMenu *file = m_toolWindow->menuBar()->addMenu("&File");
    file->addAction(m_openGround);
    file->addAction(m_openDem);
    file->addAction(m_saveNet);
    file->addAction(m_saveAsNet);
    file->addAction(m_closeToolWindow);

    QMenu *registration = m_toolWindow->menuBar()->addMenu("&Registration");
    registration->addAction(m_openTemplateFile);
    registration->addAction(m_showHideTemplateEditor);
    registration->addAction(m_saveChips);

    QMenu *help = m_toolWindow->menuBar()->addMenu("&Help");
    help->addAction(m_whatsThis);
  }


  void PteditTool::createToolBars() {
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName("TemplateEditorToolBar");
    m_toolBar->setFloatable(false);
    m_toolBar->addAction(m_saveNet);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_showHideTemplateEditor);
    m_toolBar->addAction(m_saveChips);
    m_toolBar->addAction(m_whatsThis);
    m_toolWindow->addToolBar(Qt::TopToolBarArea, m_toolBar);
  }


  // Triggering the action, by click or with T, brings up the navigator and not the editor's own
  // window. That one appears once a point is loaded.
  QAction *PteditTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(toolIconDir() + "/stock_draw-connector-with-arrows.png"));
    action->setToolTip("Control Point Editor (T)");
    action->setShortcut(Qt::Key_T);
    connect(action, &QAction::triggered, this, &PteditTool::showNavWindow);
    return action;
  }


  QWidget *PteditTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QToolButton *showNav = new QToolButton(page);
    showNav->setText("Show Nav Tool");
    showNav->setToolTip("Shows the Navigation Tool Window");
    showNav->setWhatsThis("<b>Function:</b> This button will bring up the Navigation Tool "
                          "window that allows      the user to view, modify, ignore, delete, "
                          "or filter points and cubes.");
    connect(showNav, &QToolButton::clicked, this, &PteditTool::showNavWindow);
    QHBoxLayout *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(showNav);
    row->addStretch(1);
    return page;
  }


  void PteditTool::enterWhatsThisMode() {
    QWhatsThis::enterWhatsThisMode();
  }


  // The flag is there to fit the triggered and clicked signals and is not used.
  void PteditTool::showNavWindow(bool) {
    emit showNavTool();
  }


  void PteditTool::readSettings() {
    ToolWindowSettings::restore(m_toolWindow, SettingsFile);
  }


  void PteditTool::writeSettings() const {
    ToolWindowSettings::store(m_toolWindow, SettingsFile);
  }


  // Red text marks edits in m_editPoint that are not yet in the network. modifyPoint and savePoint
  // put the default palette back, at the moments when the edited point and the stored one agree.
  void PteditTool::colorizeSaveButton() {
    QPalette palette = m_savePoint->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    m_savePoint->setPalette(palette);
  }


  QWidget *PteditTool::createControlPointGroupBox() {
    m_ptIdValue = new QLabel;
    m_pointType = new QComboBox;
    // Each type is inserted at the index equal to its number, so setPointType and loadPoint can
    // convert between index and type with a plain cast. Another order of entries would set wrong
    // types.
    for (int type = 0; type < 3; type++) {
      m_pointType->insertItem(type, ControlPoint::PointTypeToString(ControlPoint::PointType(type)));
    }
    // activated fires for a choice made by the user and not for setCurrentIndex, so loadPoint can
    // set the box without changing the point's type.
    connect(m_pointType.data(), qOverload<int>(&QComboBox::activated), this,
            &PteditTool::setPointType);
    QHBoxLayout *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel("PointType:"));
    typeRow->addWidget(m_pointType);

    m_pointAprioriLatitude = new QLabel;
    m_pointAprioriLongitude = new QLabel;
    m_pointAprioriRadius = new QLabel;
    m_pointAprioriLatitudeSigma = new QLabel;
    m_pointAprioriLongitudeSigma = new QLabel;
    m_pointAprioriRadiusSigma = new QLabel;
    QVBoxLayout *left = new QVBoxLayout;
    left->addWidget(m_ptIdValue);
    left->addLayout(typeRow);
    for (QLabel *label : {m_pointAprioriLatitude.data(), m_pointAprioriLongitude.data(),
                          m_pointAprioriRadius.data(), m_pointAprioriLatitudeSigma.data(),
                          m_pointAprioriLongitudeSigma.data(), m_pointAprioriRadiusSigma.data()}) {
      left->addWidget(label);
    }

    m_numMeasures = new QLabel;
    m_lockPoint = new QCheckBox("Edit Lock Point");
    // clicked, unlike toggled, stays silent when setChecked is called. Filling the boxes from a
    // point therefore does not run the slots that would mark it as changed.
    connect(m_lockPoint.data(), &QCheckBox::clicked, this, &PteditTool::setLockPoint);
    m_ignorePoint = new QCheckBox("Ignore Point");
    connect(m_ignorePoint.data(), &QCheckBox::clicked, this, &PteditTool::setIgnorePoint);
    // toggle flips the box without a clicked signal, so setIgnorePoint does not run again. It
    // flips and does not set, so the signal may be sent only when the flag has really changed
    // while the box still shows the old state.
    connect(this, &PteditTool::ignorePointChanged, m_ignorePoint.data(), &QCheckBox::toggle);
    m_pointLatitude = new QLabel;
    m_pointLongitude = new QLabel;
    m_pointRadius = new QLabel;
    QVBoxLayout *right = new QVBoxLayout;
    right->addWidget(m_numMeasures);
    right->addWidget(m_lockPoint);
    right->addWidget(m_ignorePoint);
    right->addWidget(m_pointLatitude);
    right->addWidget(m_pointLongitude);
    right->addWidget(m_pointRadius);

    QHBoxLayout *row = new QHBoxLayout;
    row->addLayout(left);
    row->addStretch();
    row->addLayout(right);
    QGroupBox *box = new QGroupBox("Control Point");
    box->setLayout(row);
    return box;
  }


  QWidget *PteditTool::createLeftMeasureGroupBox() {
    m_leftCombo = new QComboBox;
    // The filter watches the drop-down list for the mouse leaving it; eventFilter then closes the
    // list.
    m_leftCombo->view()->installEventFilter(this);
    m_leftCombo->setToolTip("Choose left control measure");
    m_leftCombo->setWhatsThis("Choose left control measure identified by cube filename.");
    // Only a user's choice arrives here. Code that moves the selector has to call
    // selectLeftMeasure itself, as loadPoint does.
    connect(m_leftCombo.data(), qOverload<int>(&QComboBox::activated), this,
            &PteditTool::selectLeftMeasure);
    m_lockLeftMeasure = new QCheckBox("Edit Lock Measure");
    connect(m_lockLeftMeasure.data(), &QCheckBox::clicked, this, &PteditTool::setLockLeftMeasure);
    m_ignoreLeftMeasure = new QCheckBox("Ignore Measure");
    connect(m_ignoreLeftMeasure.data(), &QCheckBox::clicked, this,
            &PteditTool::setIgnoreLeftMeasure);
    connect(this, &PteditTool::ignoreLeftChanged, m_ignoreLeftMeasure.data(), &QCheckBox::toggle);

    m_leftReference = new QLabel;
    m_leftMeasureType = new QLabel;
    m_leftSampleResidual = new QLabel;
    m_leftSampleResidual->setToolTip("<strong>Trueup</strong> sample residual.");
    m_leftSampleResidual->setWhatsThis("This is the sample residual for the left measure "
                                       "calculated by the application, "
                                       "<strong>trueup</strong>.");
    m_leftLineResidual = new QLabel;
    m_leftLineResidual->setToolTip("<strong>Trueup</strong> line residual.");
    m_leftLineResidual->setWhatsThis("This is the line residual for the left measure "
                                     "calculated by the application, "
                                     "<strong>trueup</strong>.");
    m_leftSampleShift = new QLabel;
    m_leftSampleShift->setToolTip("Sample shift between apriori and current");
    m_leftSampleShift->setWhatsThis("The shift between the apriori sample and the current "
                                    "sample.  The apriori sample is set when creating a new "
                                    "measure.");
    m_leftLineShift = new QLabel;
    m_leftLineShift->setToolTip("Line shift between apriori and current");
    m_leftLineShift->setWhatsThis("The shift between the apriori line and the current line.  "
                                  "The apriori line is set when creating a new measure.");
    m_leftGoodness = new QLabel;
    m_leftGoodness->setToolTip("Goodness of Fit result from sub-pixel registration.");
    m_leftGoodness->setWhatsThis("Resulting Goodness of Fit from sub-pixel registration.");

    QVBoxLayout *column = new QVBoxLayout;
    // The list needs its type spelled out, because selectors, check boxes and labels have
    // different pointer types and none could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_leftCombo, m_lockLeftMeasure, m_ignoreLeftMeasure, m_leftReference,
             m_leftMeasureType, m_leftSampleResidual, m_leftLineResidual, m_leftSampleShift,
             m_leftLineShift, m_leftGoodness}) {
      column->addWidget(w);
    }
    QGroupBox *box = new QGroupBox("Left Measure");
    box->setLayout(column);
    return box;
  }


  QWidget *PteditTool::createRightMeasureGroupBox() {
    m_rightCombo = new QComboBox;
    m_rightCombo->view()->installEventFilter(this);
    m_rightCombo->setToolTip("Choose right control measure. "
                             "<strong>Shortcuts: PageUp/PageDown</strong>");
    m_rightCombo->setWhatsThis("Choose right control measure identified by cube filename. "
                               "Note: PageUp selects previous measure; PageDown selects next "
                               "meausure.");
    connect(m_rightCombo.data(), qOverload<int>(&QComboBox::activated), this,
            &PteditTool::selectRightMeasure);
    // The shortcuts are bound to the tool window, so paging through the right measures does not
    // need the focus on the selector.
    QShortcut *next = new QShortcut(QKeySequence(Qt::Key_PageDown), m_toolWindow);
    connect(next, &QShortcut::activated, this, &PteditTool::nextRightMeasure);
    QShortcut *previous = new QShortcut(QKeySequence(Qt::Key_PageUp), m_toolWindow);
    connect(previous, &QShortcut::activated, this, &PteditTool::previousRightMeasure);

    m_lockRightMeasure = new QCheckBox("Edit Lock Measure");
    connect(m_lockRightMeasure.data(), &QCheckBox::clicked, this,
            &PteditTool::setLockRightMeasure);
    m_ignoreRightMeasure = new QCheckBox("Ignore Measure");
    connect(m_ignoreRightMeasure.data(), &QCheckBox::clicked, this,
            &PteditTool::setIgnoreRightMeasure);
    connect(this, &PteditTool::ignoreRightChanged, m_ignoreRightMeasure.data(),
            &QCheckBox::toggle);

    m_rightReference = new QLabel;
    m_rightMeasureType = new QLabel;
    m_rightSampleResidual = new QLabel;
    m_rightSampleResidual->setToolTip("<strong>Trueup</strong> sample residual.");
    m_rightSampleResidual->setWhatsThis("This is the sample residual for the right measure "
                                        "which was calculated by the application, "
                                        "<strong>trueup</strong>.");
    m_rightLineResidual = new QLabel;
    m_rightLineResidual->setToolTip("<strong>Trueup</strong> line residual.");
    m_rightLineResidual->setWhatsThis("This is the line residual for the right measure which "
                                      "was calculated by the application, "
                                      "<strong>trueup</strong>.");
    // The left box is built first: the right one takes its help texts.
    m_rightSampleShift = new QLabel;
    // These texts come from the left labels, which therefore have to exist by now;
    // createTopSplitter sees to that by the order of its calls.
    m_rightSampleShift->setToolTip(m_leftSampleShift->toolTip());
    m_rightSampleShift->setWhatsThis(m_leftSampleShift->whatsThis());
    m_rightLineShift = new QLabel;
    m_rightLineShift->setToolTip(m_leftLineShift->toolTip());
    m_rightLineShift->setWhatsThis(m_leftLineShift->whatsThis());
    m_rightGoodness = new QLabel;
    m_rightGoodness->setToolTip(m_leftGoodness->toolTip());
    m_rightGoodness->setWhatsThis(m_leftGoodness->whatsThis());

    QVBoxLayout *column = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_rightCombo, m_lockRightMeasure, m_ignoreRightMeasure, m_rightReference,
             m_rightMeasureType, m_rightSampleResidual, m_rightLineResidual, m_rightSampleShift,
             m_rightLineShift, m_rightGoodness}) {
      column->addWidget(w);
    }
    QGroupBox *box = new QGroupBox("Right Measure");
    box->setLayout(column);
    return box;
  }


  void PteditTool::updateLeftMeasureInfo() {
    // Both m_leftMeasure and m_editPoint are used without a check further down, so a caller makes
    // sure that they exist.
    fillMeasureBox(*m_leftMeasure, m_lockLeftMeasure, m_ignoreLeftMeasure, m_leftReference,
                   m_leftMeasureType, m_leftSampleResidual, m_leftLineResidual,
                   m_leftSampleShift, m_leftLineShift, m_leftGoodness);
  }


  void PteditTool::updateRightMeasureInfo() {
    fillMeasureBox(*m_rightMeasure, m_lockRightMeasure, m_ignoreRightMeasure, m_rightReference,
                   m_rightMeasureType, m_rightSampleResidual, m_rightLineResidual,
                   m_rightSampleShift, m_rightLineShift, m_rightGoodness);
  }


  // Fills one side's box. The values come from the side's copy, so an ignore flag that is not
  // saved yet shows, while the lock and reference states are asked of m_editPoint, because they
  // depend on the point as well as on the measure.
  void PteditTool::fillMeasureBox(const ControlMeasure &measure, QCheckBox *lock,
                                  QCheckBox *ignore, QLabel *reference, QLabel *type,
                                  QLabel *sampleResidual, QLabel *lineResidual,
                                  QLabel *sampleShift, QLabel *lineShift, QLabel *goodness) {
    const QString serial = measure.GetCubeSerialNumber();
    lock->setChecked(IsMeasureLocked(serial));
    ignore->setChecked(measure.IsIgnored());
    // A point without an explicit reference shows "False" on both sides, even though GetRefMeasure
    // can still name a measure for it.
    const bool isReference = m_editPoint->IsReferenceExplicit() &&
                             m_editPoint->GetReferenceSN() == serial;
    reference->setText(QString("Reference: ") + (isReference ? "True" : "False"));
    QString typeName;
    const int measureType = measure.GetType();
    // The number is checked before the cast to the enumeration; outside 0 to 3 the label keeps an
    // empty type name.
    if (measureType >= 0 && measureType <= 3) {
      typeName = ControlMeasure::MeasureTypeToString(ControlMeasure::MeasureType(measureType));
    }
    type->setText("Measure Type: " + typeName);
    sampleResidual->setText(valueText("Sample Residual: ", measure.GetSampleResidual()));
    lineResidual->setText(valueText("Line Residual: ", measure.GetLineResidual()));
    sampleShift->setText(valueText("Sample Shift: ", measure.GetSampleShift()));
    lineShift->setText(valueText("Line Shift: ", measure.GetLineShift()));
    goodness->setText(valueText(
        "Goodness of Fit: ",
        measure.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue()));
  }


  bool PteditTool::eventFilter(QObject *obj, QEvent *event) {
    // Other events are passed on untouched. Only the mouse leaving one of the two drop-down lists
    // is handled, and then true keeps the event from going further.
    if (event->type() != QEvent::Leave) return false;
    if (m_leftCombo && obj == m_leftCombo->view()) {
      // The measure box is refilled from the present copy before the list closes. During start-up
      // or after a deletion there may be no copy or no point, and then the labels are left alone.
      if (m_leftMeasure && m_editPoint) updateLeftMeasureInfo();
      m_leftCombo->hidePopup();
      return true;
    }
    if (m_rightCombo && obj == m_rightCombo->view()) {
      if (m_rightMeasure && m_editPoint) updateRightMeasureInfo();
      m_rightCombo->hidePopup();
      return true;
    }
    return false;
  }


  // Takes over changes made to the network's point elsewhere while a copy of it is being edited.
  // Ignore flag, a priori point and edit lock are refreshed; the copy's measures, with edits not
  // yet saved, stay as they are. An id other than the edited one is ignored.
  void PteditTool::updatePointInfo(QString pointId) {
    if (!m_editPoint || m_editPoint->GetId() != pointId) return;
    const ControlPoint *updated = m_controlNet->GetPoint(pointId);
    // A locked point refuses changes, so the copy is unlocked first and gets the network's lock
    // state last. Setting that state earlier could block the lines between.
    m_editPoint->SetEditLock(false);
    m_editPoint->SetIgnored(updated->IsIgnored());
    m_editPoint->SetAprioriSurfacePoint(updated->GetAprioriSurfacePoint());
    m_editPoint->SetEditLock(updated->IsEditLocked());
    m_lockPoint->setChecked(m_editPoint->IsEditLocked());
    m_ignorePoint->setChecked(m_editPoint->IsIgnored());
    updateSurfacePointInfo();
  }


  // A measure is locked in two ways: by its own flag, or by being the explicit reference of a
  // locked point. For a locked point with reference A and an unlocked measure B, A gives true and
  // B gives false.
  bool PteditTool::IsMeasureLocked(QString serialNumber) {
    if (!m_editPoint) return false;
    if (m_editPoint->IsEditLocked() && m_editPoint->IsReferenceExplicit() &&
        m_editPoint->GetReferenceSN() == serialNumber) {
      return true;
    }
    const ControlMeasure *measure = m_editPoint->GetMeasure(serialNumber);
    return measure && measure->IsEditLocked();
  }


  QString PteditTool::measureColumnToString(MeasureColumns column) {
    switch (column) {
      case FILENAME: return "FileName";
      case CUBESN: return "Serial #";
      case SAMPLE: return "Sample";
      case LINE: return "Line";
      case APRIORISAMPLE: return "Apriori Sample";
      case APRIORILINE: return "Apriori Line";
      case SAMPLERESIDUAL: return "Sample Residual";
      case LINERESIDUAL: return "Line Residual";
      case RESIDUALMAGNITUDE: return "Residual Magnitude";
      case SAMPLESHIFT: return "Sample Shift";
      case LINESHIFT: return "Line Shift";
      case PIXELSHIFT: return "Pixel Shift";
      case GOODNESSOFFIT: return "Goodness of Fit";
      case IGNORED: return "Ignored";
      case EDITLOCK: return "Edit Lock";
      case MEASURETYPE: return "Measure Type";
    }
    // Reached by a value that has no name above, for example NUMCOLUMNS, which serves as the count
    // of columns.
    throw IException(IException::ProgrammerError,
                     "Invalid measure column passed to measureColumnToString", TAVI_FILEINFO);
  }


  // The window and its table are made at the first call and reused later, so each reload fills the
  // same window and shows it again. It needs an edit point, whose measures become the rows.
  void PteditTool::loadMeasureTable() {
    if (m_measureWindow) {
      m_measureTable->clear();
      // Sorting has to be off while the rows are filled: with it on, the table could move a row as
      // soon as an item is set, and the next items would land in another measure's row.
      m_measureTable->setSortingEnabled(false);
    }
    else {
      m_measureWindow = new QMainWindow;
      m_measureTable = new QTableWidget;
      m_measureTable->setMinimumWidth(1600);
      m_measureTable->setAlternatingRowColors(true);
      m_measureWindow->setCentralWidget(m_measureTable);
    }
    m_measureTable->setRowCount(m_editPoint->GetNumMeasures());
    m_measureTable->setColumnCount(NUMCOLUMNS);
    QStringList headers;
    for (int column = 0; column < NUMCOLUMNS; column++) {
      headers << measureColumnToString(MeasureColumns(column));
    }
    m_measureTable->setHorizontalHeaderLabels(headers);

    for (int row = 0; row < m_editPoint->GetNumMeasures(); row++) {
      // The index walks the measures of m_editPoint, so a row shows what the point holds and not
      // an unsaved copy of a side.
      fillMeasureRow(row, *(*m_editPoint)[row]);
    }

    m_measureTable->resizeColumnsToContents();
    m_measureTable->resizeRowsToContents();
    m_measureTable->setSortingEnabled(true);
    m_measureWindow->show();
  }


  void PteditTool::fillMeasureRow(int row, const ControlMeasure &measure) {
    const QString serial = measure.GetCubeSerialNumber();
    // The items stand in the order of MeasureColumns, since the index is used as the column. A
    // column added to the enumeration needs its item at the same place here and its name in
    // measureColumnToString.
    QTableWidgetItem *items[NUMCOLUMNS] = {
        textItem(m_serialNumberList->fileName(serial)),
        textItem(serial),
        numberItem(measure.GetSample(), false),
        numberItem(measure.GetLine(), false),
        numberItem(measure.GetAprioriSample()),
        numberItem(measure.GetAprioriLine()),
        numberItem(measure.GetSampleResidual()),
        numberItem(measure.GetLineResidual()),
        numberItem(measure.GetResidualMagnitude()),
        numberItem(measure.GetSampleShift()),
        numberItem(measure.GetLineShift()),
        numberItem(measure.GetPixelShift()),
        numberItem(measure.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue()),
        textItem(measure.IsIgnored() ? "True" : "False"),
        textItem(IsMeasureLocked(serial) ? "True" : "False"),
        textItem(ControlMeasure::MeasureTypeToString(measure.GetType()))};
    const bool bold = m_editPoint->IsReferenceExplicit() &&
                      serial == m_editPoint->GetReferenceSN();
    for (int column = 0; column < NUMCOLUMNS; column++) {
      // An explicit reference has its whole row in bold. A reference that the point merely falls
      // back on is not marked.
      if (bold) {
        QFont font = items[column]->font();
        font.setWeight(QFont::Bold);
        items[column]->setData(Qt::FontRole, QVariant::fromValue(font));
      }
      // The table takes ownership of the item, so nothing has to be deleted here, and clear() at
      // the next load frees it.
      m_measureTable->setItem(row, column, items[column]);
    }
  }


  void PteditTool::replaceEditPoint(ControlPoint *point) {
    // The copy is finished before the old edit point is deleted, so a caller may even pass the
    // edit point itself.
    ControlPoint *copy = new ControlPoint;
    *copy = *point;
    // A point with a parent belongs to a network, which deletes it; only one without a parent is
    // the editor's to free.
    if (m_editPoint && !m_editPoint->Parent()) delete m_editPoint;
    m_editPoint = copy;
    // The copy came from a point that exists, so refresh may end the editing when that id is gone
    // from the network.
    m_editPointSaved = true;
  }


  void PteditTool::showToolWindow() {
    FrontWindow::show(m_toolWindow);
  }


  // Starts editing a point of the network. The tool works on a copy, so what is changed from here
  // on stays out of the network until savePoint.
  void PteditTool::modifyPoint(ControlPoint *point) {
    if (point->GetNumMeasures() == 0) {
      QMessageBox::warning(m_toolWindow, "Warning", "This point has no measures.");
      // The signal goes out even though nothing was loaded, so that listeners which already moved
      // to the new point return to the one still being edited, or to none.
      emit editPointChanged(m_editPoint ? m_editPoint->GetId() : QString());
      return;
    }
    replaceEditPoint(point);
    // The remembered left file belongs to a click that created a point. It is dropped unless a
    // signal of this tool itself led here.
    if (sender() != this) m_leftFile.clear();

    loadPoint();
    showToolWindow();
    showTemplateInUse();
    emit editPointChanged(m_editPoint->GetId());
    // The fresh copy equals the stored point, so red left over from an earlier point is taken
    // away.
    m_savePoint->setPalette(m_saveDefaultPalette);
  }


  // Rebuilds the whole window from m_editPoint. It has to run after a change to the point's list
  // of measures, because the selectors, m_pointFiles and the copies on both sides would otherwise
  // still describe the old list. Edits on a side that were not saved as a measure are lost, as
  // both sides are copied anew.
  void PteditTool::loadPoint() {
    m_ptIdValue->setText(PointIdPrefix + m_editPoint->GetId());
    m_pointType->setCurrentIndex(int(m_editPoint->GetType()));
    m_numMeasures->setText("Number of Measures:  " +
                           QString::number(m_editPoint->GetNumMeasures()));
    m_lockPoint->setChecked(m_editPoint->IsEditLocked());
    m_ignorePoint->setChecked(m_editPoint->IsIgnored());

    m_leftCombo->clear();
    m_rightCombo->clear();
    // Position i in this list, in both selectors and in the point's measures means the same
    // measure. The list holds the full file names, where the selectors show bare ones.
    m_pointFiles.clear();

    // A ground measure left from an earlier load is replaced by a fresh one.
    removeGroundMeasure(m_editPoint);
    // findPointLocation has to come last in the test: besides giving the answer it leaves the
    // ground map at the point's position, which createTemporaryGroundMeasure then reads. A free
    // point gets no ground measure.
    if (m_groundOpen && m_editPoint->GetType() != ControlPoint::Free && findPointLocation()) {
      createTemporaryGroundMeasure();
    }

    const bool explicitReference = m_editPoint->IsReferenceExplicit();
    const QString referenceSerial = explicitReference ? m_editPoint->GetReferenceSN() : QString();
    for (int i = 0; i < m_editPoint->GetNumMeasures(); i++) {
      const QString serial = (*m_editPoint)[i]->GetCubeSerialNumber();
      const QString file = m_serialNumberList->fileName(serial);
      m_pointFiles << file;
      const QString name = FileName(file).name();
      m_leftCombo->addItem(name);
      m_rightCombo->addItem(name);
      if (explicitReference && serial == referenceSerial) {
        m_leftCombo->setItemData(i, QVariant::fromValue(referenceFont()), Qt::FontRole);
        m_rightCombo->setItemData(i, QVariant::fromValue(referenceFont()), Qt::FontRole);
      }
    }

    // The left side shows the explicit reference if there is one. Failing that, a free point shows
    // the cube that was clicked to create it; a name that is not found gives -1, which becomes 0.
    // Otherwise the first measure is taken.
    int leftIndex = 0;
    if (explicitReference) {
      leftIndex = m_editPoint->IndexOfRefMeasure();
    }
    else if (m_editPoint->GetType() == ControlPoint::Free && !m_leftFile.isEmpty()) {
      leftIndex = std::max(0, m_leftCombo->findText(FileName(m_leftFile).name(),
                                                    Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    int rightIndex = -1;
    if (m_groundOpen && m_editPoint->GetType() != ControlPoint::Free) {
      const int ground = m_rightCombo->findText(m_groundFile,
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
      // Entry 0 is not accepted as the ground measure. That leaves the general rule below to
      // choose a right side that differs from the left.
      if (ground > 0) rightIndex = ground;
    }
    // Without a ground entry the right side takes the first measure that is not on the left: left
    // 0 gives 1, left 2 gives 0. With a single measure 1 is past the end, so the next line turns
    // it into 0 and both sides show the same measure.
    if (rightIndex < 0) rightIndex = leftIndex == 0 ? 1 : 0;
    if (rightIndex > m_editPoint->GetNumMeasures() - 1) rightIndex = 0;

    // Setting the index does not send activated, so the two select calls below are what loads the
    // measures and their cubes.
    m_rightCombo->setCurrentIndex(rightIndex);
    m_leftCombo->setCurrentIndex(leftIndex);
    selectLeftMeasure(leftIndex);
    selectRightMeasure(rightIndex);
    updateSurfacePointInfo();
    loadMeasureTable();
  }


  void PteditTool::selectLeftMeasure(int index) {
    selectMeasure(index, true);
  }


  void PteditTool::selectRightMeasure(int index) {
    selectMeasure(index, false);
  }


  void PteditTool::selectMeasure(int index, bool left) {
    // Returns without a change when there is no point or when the index lies outside the files,
    // which covers the -1 of a search that found nothing.
    if (!m_editPoint || index < 0 || index >= m_pointFiles.size()) return;
    const QString file = m_pointFiles[index];
    const QString serial = m_serialNumberList->serialNumber(file);
    // The measure and its cube are found before the shown ones go: a cube
    // that cannot be opened leaves the side as the editor shows it, where
    // the editor would otherwise hold a freed copy.
    const ControlMeasure &chosen = *(*m_editPoint)[serial];
    // Held by a unique_ptr until it is open, so a failing open frees the cube and leaves by its
    // exception with the shown side untouched.
    std::unique_ptr<Cube> opened(new Cube);
    opened->open(file, "r");
    QPointer<ControlMeasure> &copy = left ? m_leftMeasure : m_rightMeasure;
    if (copy) delete copy;
    // The side works on its own copy: moving or flagging the measure leaves m_editPoint alone
    // until measureSaved writes the copy back.
    copy = new ControlMeasure(chosen);
    QScopedPointer<Cube> &cube = left ? m_leftCube : m_rightCube;
    // This frees the cube shown so far, after the measure above was freed too. The measure editor
    // still holds both old pointers, so it has to be given the new ones right below, with nothing
    // in between that could use it.
    cube.reset(opened.release());

    if (left) {
      m_pointEditor->setLeftMeasure(m_leftMeasure, m_leftCube.data(), m_editPoint->GetId());
      updateLeftMeasureInfo();
    }
    else {
      m_pointEditor->setRightMeasure(m_rightMeasure, m_rightCube.data(), m_editPoint->GetId());
      updateRightMeasureInfo();
    }
  }


  void PteditTool::nextRightMeasure() {
    const int current = m_rightCombo->currentIndex();
    if (current < m_rightCombo->count() - 1) {
      m_rightCombo->setCurrentIndex(current + 1);
      // Moving the selector from code does not send activated, so the measure is loaded by hand.
      // At the last entry nothing happens: with 3 entries and current 2, the test 2 < 2 fails.
      selectRightMeasure(current + 1);
    }
  }


  void PteditTool::previousRightMeasure() {
    const int current = m_rightCombo->currentIndex();
    // An empty selector has index -1 and the first entry has 0; both end here, so there is no
    // wrap-around.
    if (current >= 1) {
      m_rightCombo->setCurrentIndex(current - 1);
      selectRightMeasure(current - 1);
    }
  }


  // Deletes measures from a point, or the whole point. The two differ in when they take effect:
  // measures go from the edited copy and reach the network with Save Point, while a whole point
  // leaves the network at once.
  void PteditTool::deletePoint(ControlPoint *point) {
    replaceEditPoint(point);
    loadPoint();
    emit editPointChanged(m_editPoint->GetId());

    PteditDeletePointDialog dialog;
    dialog.pointIdValue->setText(m_editPoint->GetId());
    // The temporary ground measure is the editor's, not the point's: it is not offered, so
    // that choosing all the point's measures deletes the point instead of leaving it none.
    QStringList serials;
    for (int i = 0; i < m_editPoint->GetNumMeasures(); i++) {
      const QString serial = (*m_editPoint)[i]->GetCubeSerialNumber();
      if (serial == m_groundSN) continue;
      serials << serial;
      dialog.fileList->addItem(m_serialNumberList->fileName(serial));
    }
    if (dialog.exec() != QDialog::Accepted) return;

    // Each row stands for the measure it was filled with.
    QStringList selectedSerials;
    for (QListWidgetItem *item : dialog.fileList->selectedItems()) {
      selectedSerials << serials[dialog.fileList->row(item)];
    }
    const int selected = selectedSerials.size();

    // Part of the measures is deleted here; choosing them all means deleting the point. With 4
    // listed measures, 2 selected go one by one, while 4 selected, or the ticked box, lead to the
    // other branch.
    if (!dialog.deleteAllCheckBox->isChecked() && selected != serials.size()) {
      int refused = 0;
      for (const QString &serial : selectedSerials) {
        if (m_editPoint->IsReferenceExplicit() && m_editPoint->GetReferenceSN() == serial) {
          if (!askYesNo(m_toolWindow, "Delete Reference measure?",
                        "You are trying to delete the Reference measure.  Do you really want "
                        "to delete the Reference measure?")) {
            // Saying No to the only selected measure cancels the deletion. With more selected, the
            // reference alone is kept and the loop goes on.
            if (selected == 1) return;
            continue;
          }
        }
        // A locked measure stays in the point. The refusals are counted and shown once after the
        // loop, for example "1 / 3", instead of one box for each.
        if (m_editPoint->Delete(serial) == MeasureRefused) refused++;
      }
      if (refused > 0) {
        QMessageBox::information(m_toolWindow, "EditLocked Measures",
                                 QString::number(refused) + " / " + QString::number(selected) +
                                     " measures are EditLocked and were not deleted.");
      }
      // A measure shown on a side may be among the deleted ones, so the selectors and both copies
      // are built again.
      loadPoint();
      showToolWindow();
      showTemplateInUse();
    }
    else {
      // Ticking the box already said that the whole point is to go, so the question is put only to
      // someone who reached this by selecting every measure.
      if (!dialog.deleteAllCheckBox->isChecked()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            m_toolWindow, "Delete control point",
            "You have selected all measures in this point to be deleted.  This control point "
            "will be deleted.  Do you want to delete this control point?",
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::No) return;
      }
      m_toolWindow->hide();
      // The network can refuse because the point is locked. The edited copy is then kept and no
      // change is announced.
      if (m_controlNet->DeletePoint(m_editPoint->GetId()) == ControlPoint::PointLocked) {
        QMessageBox::information(m_toolWindow, "EditLocked Point",
                                 "This point is EditLocked and cannot be deleted.");
        return;
      }
      // The copy goes after the network's point, since its id was needed to find that one. The
      // pointer is cleared before the signals, because slots and the lines below test it.
      delete m_editPoint;
      m_editPoint = nullptr;
      emit refreshNavList();
    }

    emit netChanged();
    if (m_editPoint) {
      emit editPointChanged(m_editPoint->GetId());
      colorizeSaveButton();
    }
    else {
      emit editPointChanged(QString());
    }
  }


  QWidget *PteditTool::createTemplateEditorWidget() {
    QToolBar *bar = new QToolBar("Template Editor ToolBar");
    bar->addAction(m_openTemplateFile);
    bar->addSeparator();
    bar->addAction(m_saveTemplateFile);
    bar->addAction(m_saveTemplateFileAs);

    m_templateEditor = new QTextEdit;
    // textChanged also fires when a file is loaded into the editor, which is why loadTemplateFile
    // resets the modified state after setting the text.
    connect(m_templateEditor, &QTextEdit::textChanged, this, &PteditTool::setTemplateModified);

    QWidget *pane = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(pane);
    layout->addWidget(bar);
    layout->addWidget(m_templateEditor);
    return pane;
  }


  void PteditTool::showHideTemplateEditor() {
    if (!m_templateEditorWidget) return;
    // isHidden tells whether the pane itself was hidden, whatever the state of the window around
    // it, so the toggle also works while the tool window is not on screen.
    m_templateEditorWidget->setVisible(m_templateEditorWidget->isHidden());
  }


  void PteditTool::setTemplateModified() {
    m_templateModified = true;
    m_saveTemplateFile->setEnabled(true);
  }


  // Puts a template file into the editor and its name on the label. When the file cannot be
  // opened, text, label and modified state stay as they were. Text already in the editor is
  // replaced without a question, so the callers ask or test m_templateModified first.
  void PteditTool::loadTemplateFile(QString fileName) {
    QFile file(FileName(fileName).expanded());
    if (!file.open(QIODevice::ReadOnly)) {
      QMessageBox::warning(m_toolWindow, "IO Error",
                           "Failed to open template file \"" + fileName + "\"");
      return;
    }
    m_templateEditor->setText(fromEightBit(file.readAll()));
    file.close();
    m_templateEditor->verticalScrollBar()->setValue(
        m_templateEditor->verticalScrollBar()->minimum());
    // Setting the text marked it modified: only now is it clean.
    m_templateModified = false;
    m_saveTemplateFile->setEnabled(false);
    m_templateFileNameLabel->setText("Template File: " + fileName);
  }


  // A loaded point shows the template in use, but not over edits that are not saved yet.
  void PteditTool::showTemplateInUse() {
    if (!m_templateModified) loadTemplateFile(m_pointEditor->templateFileName());
  }


  void PteditTool::openTemplateFile() {
    // Asked before the file dialog, because loading replaces the text in the editor.
    if (!okToContinue()) return;
    const QString fileName = GuiServices::getOpenFileName(
        m_toolWindow, "Select a registration template", ".", TemplateFilter);
    if (fileName.isEmpty()) return;
    ChosenFileName::requireWhole(fileName);
    // The file is shown only if the measure editor accepts it as its template, so the text on view
    // stays the template in use.
    if (m_pointEditor->setTemplateFile(fileName)) loadTemplateFile(fileName);
  }


  bool PteditTool::okToContinue() {
    if (!m_templateModified) return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        m_toolWindow, tr("OK to continue?"),
        tr("The currently opened registration template has been modified.\nSave changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // The edits are given up only once they were written, or on No: a save that was
    // cancelled or failed keeps them.
    if (answer == QMessageBox::Yes) {
      saveTemplateFileAs();
      return !m_templateModified;
    }
    // Reached for No and Cancel. No goes on without the edits, and Cancel, which is also what
    // closing the box gives, stops the caller.
    return answer != QMessageBox::Cancel;
  }


  void PteditTool::writeTemplateFile(QString fileName) {
    if (!writeTemplateText(m_toolWindow, fileName, m_templateEditor->toPlainText())) return;
    // The file is written first and then set as the template. If the measure editor rejects it,
    // the text still counts as modified, and the label keeps the name of the template in use.
    if (m_pointEditor->setTemplateFile(fileName)) {
      m_templateModified = false;
      m_saveTemplateFile->setEnabled(false);
      m_templateFileNameLabel->setText("Template File: " + fileName);
    }
  }


  void PteditTool::saveTemplateFile() {
    // Writes over the template in use without asking for a name; with nothing modified there is
    // nothing to write.
    if (!m_templateModified) return;
    writeTemplateFile(m_pointEditor->templateFileName());
  }


  void PteditTool::saveTemplateFileAs() {
    // The text is checked before the file dialog opens, so no name is asked for a text that would
    // not be written.
    if (!isTemplateText(m_toolWindow, m_templateEditor->toPlainText())) return;
    const QString fileName = GuiServices::getSaveFileName(
        m_toolWindow, "Save registration template", ".", TemplateFilter);
    if (fileName.isEmpty()) return;
    ChosenFileName::requireWhole(fileName);
    writeTemplateFile(fileName);
  }


  void PteditTool::viewTemplateFile() {
    try {
      // Reading the template throws when the file is missing or is not valid; the handler below
      // turns that into a box, and no dialog opens.
      Pvl templatePvl(FileName(m_pointEditor->templateFileName()).expanded());
      PvlEditDialog dialog(templatePvl);
      dialog.setWindowTitle("View or Edit Template File: " + templatePvl.fileName());
      dialog.resize(550, 360);
      dialog.exec();
    }
    catch (IException &e) {
      QMessageBox::information(m_toolWindow, "Error", e.toString());
    }
  }


  QVector<MdiCubeViewport *> PteditTool::viewports() const {
    if (!m_workspace) return QVector<MdiCubeViewport *>();
    // A copy of the workspace's list is returned, so a caller can close a viewport inside its loop
    // without changing the list it walks. Without a workspace the list is empty.
    return *m_workspace->cubeViewportList();
  }


  // Opens the cube on which ground points are picked. The checks that need no change of state come
  // first; after them the old source is cleared, the new cube is opened, listed and shown, and
  // classifyGroundSource settles what it can supply. A failure after the old source is cleared
  // leaves the tool without a ground source.
  void PteditTool::openGround() {
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    const QString fileName =
        GuiServices::getOpenFileName(parentWidget, "Open ground source", ".", CubeFilter);
    if (fileName.isEmpty()) return;
    ChosenFileName::requireCubeName(fileName);

    // A file whose labels cannot be read has no serial number: it is refused like any
    // other cube that cannot be opened.
    QString groundSN;
    try {
      groundSN = SerialNumber::Compose(fileName, true);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error", e.toString());
      if (m_editPoint) loadPoint();
      emit refreshNavList();
      return;
    }
    const QString expanded = FileName(fileName).expanded();

    // The same file chosen again brings its window to the front. Bare names are compared first and
    // the full path after that, so a file of the same name in another folder goes on to be opened.
    if (m_groundOpen && FileName(fileName).name() == m_groundFile) {
      for (MdiCubeViewport *viewport : viewports()) {
        if (viewport->cube() && viewport->cube()->fileName() == expanded) {
          m_workspace->mdiArea()->setActiveSubWindow(subWindowOf(viewport));
          return;
        }
      }
    }

    // Measures are found by serial number, so a second cube under the same number could not be
    // told apart from the listed one. The present ground source is itself in the list; comparing
    // with m_groundSN keeps it from blocking its own reopening.
    if (groundSN != m_groundSN && m_serialNumberList->hasSerialNumber(groundSN)) {
      QMessageBox::critical(
          m_toolWindow, "Cannot set ground source",
          "A cube in the cube list has the same serial number as this ground file.  If this "
          "ground source is a level 1, un-projected cube, it is probably included in the cube "
          "list.  If the ground source is a projected version of a cube in the list and has "
          "the Instrument Group in the labels, the un-projected and projected cube will have "
          "the same serial number. \nBecause of duplicate serial numbers this cube cannot be "
          "used as a ground source.\n\nNOTE:  If this cube is the reference cube you can "
          "select points in the Navigator window, then select the Set Apriori button to use "
          "this cube to set the apriori latitude, longitude and radius.");
      return;
    }

    // The old source leaves completely before the new one is opened: its window, its entry in the
    // list and its measure in the edited point. Otherwise two ground serials would be in the list,
    // with m_groundSN naming just one.
    if (m_groundOpen) clearGroundSource();

    PteditWaitCursor wait;
    // The map was built on the cube, so it goes first.
    m_groundGmap.reset();
    releaseGroundCube();
    try {
      // The cube and its map stay in local owners until both exist, so a cube whose map cannot be
      // made is freed by the exception alone.
      std::unique_ptr<Cube> cube(new Cube);
      cube->open(fileName, "r");
      std::unique_ptr<UniversalGroundMap> groundMap(
          new UniversalGroundMap(*cube, UniversalGroundMap::PreferCamera));
      m_groundFile = FileName(cube->fileName()).name();
      m_groundCube.reset(cube.release());
      m_groundGmap.reset(groundMap.release());
      m_serialNumberList->add(fileName, true);
      // Set last, after the list has accepted the file. The handler below therefore has no serial
      // number to undo.
      m_groundSN = groundSN;
    }
    catch (IException &e) {
      // The wait cursor is ended before the box, which would otherwise be shown under it.
      wait.restore();
      QMessageBox::critical(m_toolWindow, "Error", e.toString());
      m_groundFile.clear();
      // Nothing shows the cube that failed; it goes at once.
      m_groundGmap.reset();
      releaseGroundCube();
      if (m_editPoint) loadPoint();
      emit refreshNavList();
      return;
    }

    m_groundSourceFile = fileName;
    m_groundOpen = true;
    m_workspace->addCubeViewport(m_groundCube.data());
    for (MdiCubeViewport *viewport : viewports()) {
      if (viewport->cube() && viewport->cube()->fileName() == expanded) {
        // When the user closes this viewport the ground source ends with it. A unique connection
        // keeps a viewport that is met again from calling the slot twice.
        connect(viewport, &CubeViewport::viewportClosed, this, &PteditTool::groundViewportClosed,
                Qt::UniqueConnection);
      }
    }

    // A cube that opens may still have neither a usable projection nor a camera. By now it is
    // listed and shown, so clearGroundSource undoes those steps.
    if (!classifyGroundSource(fileName)) {
      QMessageBox::critical(
          m_toolWindow, "Error",
          "Cannot create either Camera or Projections for the ground source file.  Check the "
          "validity of the  cube labels.  The cube must either be projected or  run through "
          "attachnav.");
      clearGroundSource();
      wait.restore();
      emit refreshNavList();
      return;
    }

    // A fixed or constrained point gets its ground measure from the new source by being loaded
    // again; a free point has none and is left as it is.
    if (m_editPoint && m_editPoint->GetType() != ControlPoint::Free) loadPoint();
    m_groundFileNameLabel->setText(GroundLabel + m_groundFile);
    m_radiusFileNameLabel->setText(RadiusLabel + m_demFile);
    emit refreshNavList();
  }


  // Finds out what the ground cube is and records where positions and radii picked on it come
  // from. The order is elevation model, map projection, camera, and the first that fits wins.
  // While a separate elevation model is open, its radius source is left alone in each case. False
  // means that nothing fitted.
  bool PteditTool::classifyGroundSource(const QString &fileName) {
    // This table marks an elevation model, both here and in initDem.
    if (m_groundCube->hasTable("ShapeModelStatistics")) {
      m_groundSurfacePointSource = ControlPoint::SurfacePointSource::Basemap;
      if (!m_demOpen) {
        m_groundRadiusSource = ControlPoint::RadiusSource::DEM;
        m_radiusSourceFile = fileName;
        // The elevation model is its own radius source: the label names it.
        m_demFile = m_groundFile;
      }
      return true;
    }

    // A cube without a projection makes the factory throw. Here that is an answer and not an
    // error, so the exception is swallowed and the flag stays false.
    bool projected = false;
    try {
      ProjectionFactory::CreateFromCube(*m_groundCube);
      projected = true;
    }
    catch (IException &) {
    }
    if (projected) {
      try {
        const PvlGroup mapping(m_groundCube->group("Mapping"));
        const QString radii = QString(mapping["EquatorialRadius"][0]) + ", " +
                              QString(mapping["PolarRadius"][0]);
        m_groundSurfacePointSource = ControlPoint::SurfacePointSource::Basemap;
        if (!m_demOpen) {
          m_groundRadiusSource = ControlPoint::RadiusSource::Ellipsoid;
          // The label shows the two radii in place of a file name: "1000" and "900" read as "1000,
          // 900". There is no radius file, so that name is cleared.
          m_demFile = radii;
          m_radiusSourceFile.clear();
        }
        return true;
      }
      catch (IException &) {
        // Without both radii the cube is tried as a camera cube.
      }
    }

    bool withCamera = false;
    try {
      CameraFactory::Create(*m_groundCube);
      withCamera = true;
    }
    catch (IException &) {
    }
    if (!withCamera) return false;
    try {
      const PvlGroup kernels(m_groundCube->group("Kernels"));
      const QString shapeModel = kernels["ShapeModel"];
      // The shape model's name decides: "Some_DEM.cub" matches, as case is ignored, and is opened
      // as the radius source. Another name means that the camera works with an ellipsoid.
      if (shapeModel.contains("dem", Qt::CaseInsensitive)) {
        m_groundSurfacePointSource = ControlPoint::SurfacePointSource::Reference;
        if (!m_demOpen) {
          m_groundRadiusSource = ControlPoint::RadiusSource::DEM;
          m_radiusSourceFile = shapeModel;
          initDem(shapeModel);
        }
      }
      else {
        const QString attitudeShape = kernels["TargetAttitudeShape"];
        m_groundSurfacePointSource = ControlPoint::SurfacePointSource::Reference;
        if (!m_demOpen) {
          m_groundRadiusSource = ControlPoint::RadiusSource::Ellipsoid;
          m_demFile = "Ellipsoid";
          m_radiusSourceFile = attitudeShape;
        }
      }
      return true;
    }
    catch (IException &) {
      // A label without the group or one of its keywords throws, and the cube is then refused
      // although a camera could be made.
      return false;
    }
  }


  void PteditTool::rejoinGroundSource() {
    // A newly opened cube list does not hold the ground cube, and no fixed or constrained
    // point could be loaded without it: it joins the new list, or the source goes.
    if (!m_groundOpen || m_serialNumberList->hasSerialNumber(m_groundSN)) return;
    try {
      // Added under the name the user chose, which was kept for this. If that fails, the ground
      // source is cleared, since its measures could not be looked up in the new list.
      m_serialNumberList->add(m_groundSourceFile, true);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error", e.toString());
      clearGroundSource();
    }
    emit refreshNavList();
  }


  void PteditTool::groundViewportClosed(CubeViewport *viewport) {
    // Passes on which viewport is closing, because it may already be missing from the workspace's
    // list.
    clearGroundSource(qobject_cast<MdiCubeViewport *>(viewport));
  }


  // Gives the ground cube up without pulling it from under a viewport that still reads it. With
  // such a viewport the deletion waits for its end; without one the cube is deleted at once. The
  // caller names the viewport when the workspace's list may no longer hold it.
  void PteditTool::releaseGroundCube(MdiCubeViewport *showing) {
    if (!m_groundCube) return;
    // The member is emptied first, so from here on no other method finds the cube through it.
    Cube *cube = m_groundCube.take();
    if (!showing) {
      for (MdiCubeViewport *viewport : viewports()) {
        if (viewport->cube() == cube) showing = viewport;
      }
    }
    if (showing) {
      // The function captures the bare cube pointer and not the tool, so it still works when the
      // viewport outlives this object.
      connect(showing, &QObject::destroyed, [cube]() { delete cube; });
    }
    else {
      delete cube;
    }
  }


  // Undoes what openGround set up, either on request or because the viewport was closed by the
  // user, who is then represented by closing. The steps rely on m_groundFile and m_groundSN, so
  // both are cleared only after their last use.
  void PteditTool::clearGroundSource(MdiCubeViewport *closing) {
    for (QComboBox *combo : {m_leftCombo.data(), m_rightCombo.data()}) {
      const int entry = combo->findText(m_groundFile, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (entry >= 0) combo->removeItem(entry);
    }

    // A closed viewport leaves the workspace's list before it is deleted, still reading.
    QPointer<MdiCubeViewport> groundViewport(closing);
    for (MdiCubeViewport *viewport : viewports()) {
      // With a closing viewport given there is nothing to search for or to close.
      if (closing) break;
      if (m_groundCube && viewport->cube() == m_groundCube.data()) {
        groundViewport = viewport;
        // Disconnected before the close, since the viewport's own signal would otherwise call this
        // method again in the middle of its work.
        disconnect(viewport, &CubeViewport::viewportClosed, this,
                   &PteditTool::groundViewportClosed);
        if (QMdiSubWindow *window = subWindowOf(viewport)) window->close();
        // Lets the close take effect now. If the viewport is deleted in the course of it, the
        // guarded pointer turns null, and releaseGroundCube no longer waits for it.
        QApplication::processEvents();
        break;
      }
    }

    // Cleared before the reload below, so that loadPoint does not add a new ground measure.
    m_groundOpen = false;
    m_groundGmap.reset();
    releaseGroundCube(groundViewport.data());
    m_groundFile.clear();

    m_groundFileNameLabel->setText(GroundLabel);
    if (!m_demOpen) m_radiusFileNameLabel->setText(RadiusLabel + m_demFile);

    if (m_serialNumberList->hasSerialNumber(m_groundSN)) m_serialNumberList->Delete(m_groundSN);

    if (m_editPoint && m_editPoint->GetType() != ControlPoint::Free &&
        m_editPoint->HasSerialNumber(m_groundSN)) {
      // The order matters: the measure is found by the serial number, so it is removed before the
      // number is cleared, and the point is loaded after both, without the ground measure.
      removeGroundMeasure(m_editPoint);
      m_groundSN.clear();
      loadPoint();
    }
    else {
      m_groundSN.clear();
    }
  }


  void PteditTool::removeGroundMeasure(ControlPoint *point) {
    // An empty serial number stands for no ground source. The test also lets callers use this
    // without checking first whether the point has such a measure.
    if (m_groundSN.isEmpty() || !point->HasSerialNumber(m_groundSN)) return;
    // The ground measure is the editor's own: a lock the user set on it does not keep it.
    point->GetMeasure(m_groundSN)->SetEditLock(false);
    point->Delete(m_groundSN);
  }


  void PteditTool::openDem() {
    // An elevation model only adds radii to positions picked on a ground source, so that source
    // has to be there first.
    if (m_groundFile.isEmpty()) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "You must enter a ground source before opening a Dem.");
      return;
    }
    const QString fileName = GuiServices::getOpenFileName(qobject_cast<QWidget *>(parent()),
                                                          "Open DEM", ".", CubeFilter);
    if (fileName.isEmpty()) return;
    ChosenFileName::requireCubeName(fileName);
    initDem(fileName);
  }


  // Opens the elevation model that supplies radii. It is used by openDem and also by
  // classifyGroundSource for a camera cube whose shape model is one. The model in use is closed
  // before the new one is tried, so a failure leaves none open.
  void PteditTool::initDem(QString demFile) {
    PteditWaitCursor wait;
    if (m_demOpen) {
      if (m_demFile == demFile) return;
      m_demCube.reset();
      m_demFile.clear();
    }

    try {
      // The new cube becomes the member only once it is open; a failing open frees it and leaves
      // m_demOpen false.
      std::unique_ptr<Cube> cube(new Cube);
      cube->open(demFile, "r");
      m_demFile = FileName(cube->fileName()).name();
      m_demCube.reset(cube.release());
    }
    catch (IException &e) {
      wait.restore();
      QMessageBox::critical(m_toolWindow, "Error", e.toString());
      m_demOpen = false;
      return;
    }

    m_demOpen = true;
    // A cube can open without being an elevation model. Without the table, the lines at the end
    // take the cube, the flag and the name back.
    if (m_demCube->hasTable("ShapeModelStatistics")) {
      m_groundRadiusSource = ControlPoint::RadiusSource::DEM;
      m_groundFileNameLabel->setText(GroundLabel + m_groundFile);
      m_radiusFileNameLabel->setText(RadiusLabel + m_demFile);
      m_radiusSourceFile = demFile;
      return;
    }
    wait.restore();
    QMessageBox::critical(m_toolWindow, "Error", m_demFile + " is not a DEM.");
    m_demCube.reset();
    m_demOpen = false;
    m_demFile.clear();
  }


  // Returns the model's radius at a position, or Null when no model is open or the position is off
  // it. Callers test for Null and fall back to a camera's local radius.
  double PteditTool::demRadius(double latitude, double longitude) {
    if (!m_demOpen) return Null;
    UniversalGroundMap demMap(*m_demCube, UniversalGroundMap::PreferCamera);
    if (!demMap.SetUniversalGround(latitude, longitude)) return Null;

    const Interpolator interpolator(Interpolator::BiLinearKernel);
    // The window has the size and the centre offset that the interpolator asks for; for bilinear
    // interpolation that is the 2 by 2 pixels around the position. It has to be positioned before
    // the read, and the same sample and line go into the interpolation.
    Portal window(interpolator.Samples(), interpolator.Lines(), m_demCube->pixelType(),
                  interpolator.HotSample(), interpolator.HotLine());
    const double sample = demMap.Sample();
    const double line = demMap.Line();
    window.SetPosition(sample, line, 1);
    m_demCube->read(window);
    return interpolator.Interpolate(sample, line, window.DoubleData());
  }


  // Looks for the edited point on the ground source. On success it leaves m_groundGmap set to that
  // position, and createTemporaryGroundMeasure depends on this. On failure it shows a box, and the
  // point goes without a ground measure.
  bool PteditTool::findPointLocation() {
    double latitude = Null;
    double longitude = Null;
    // The a priori position is preferred. A point without one is placed by its reference measure,
    // whose pixel the network's camera turns into latitude and longitude.
    if (m_editPoint->HasAprioriCoordinates()) {
      const SurfacePoint apriori = m_editPoint->GetAprioriSurfacePoint();
      latitude = apriori.GetLatitude().degrees();
      longitude = apriori.GetLongitude().degrees();
    }
    else {
      const ControlMeasure *reference = m_editPoint->GetRefMeasure();
      Camera *camera = m_controlNet->Camera(
          m_serialNumberList->serialNumberIndex(reference->GetCubeSerialNumber()));
      camera->SetImage(reference->GetSample(), reference->GetLine());
      latitude = camera->UniversalLatitude();
      longitude = camera->UniversalLongitude();
    }

    // A map projection places any position somewhere: off the cube is not on the source.
    if (m_groundGmap->SetUniversalGround(latitude, longitude) && m_groundGmap->Sample() >= 0.5 &&
        m_groundGmap->Sample() <= m_groundCube->sampleCount() + 0.5 &&
        m_groundGmap->Line() >= 0.5 && m_groundGmap->Line() <= m_groundCube->lineCount() + 0.5) {
      // Pixel centres lie at whole numbers, so a cube of 100 samples reaches from 0.5 to 100.5;
      // the same holds for lines.
      return true;
    }
    QMessageBox::warning(m_toolWindow, "Warning",
                         "This point does not exist on the ground source.\nLatitude = " +
                             general(latitude) + "  Longitude = " + general(longitude) +
                             "\n A ground measure will not be created.");
    return false;
  }


  ControlMeasure *PteditTool::createTemporaryGroundMeasure() {
    ControlMeasure *groundMeasure = new ControlMeasure;
    groundMeasure->SetCubeSerialNumber(m_groundSN);
    groundMeasure->SetType(ControlMeasure::Candidate);
    // Reads the position that findPointLocation left in the ground map, so it may only be called
    // right after that returned true.
    groundMeasure->SetCoordinate(m_groundGmap->Sample(), m_groundGmap->Line());
    // The point holds the measure from here on; removeGroundMeasure takes it out again before the
    // point is stored.
    m_editPoint->Add(groundMeasure);
    return groundMeasure;
  }


  // Adds the ground measure to a point that has just stopped being free, without loading the whole
  // point again, so what the left side shows stays as it is.
  void PteditTool::loadGroundMeasure() {
    if (!m_groundOpen || !findPointLocation()) return;
    ControlMeasure *groundMeasure = createTemporaryGroundMeasure();
    const QString file = m_serialNumberList->fileName(groundMeasure->GetCubeSerialNumber());
    // The measure was added at the end of the point, so its file and its two selector entries are
    // appended as well. That keeps one index valid for all of them.
    m_pointFiles << file;
    m_leftCombo->addItem(FileName(file).name());
    m_rightCombo->addItem(FileName(file).name());
    const int entry = m_rightCombo->findText(m_groundFile,
                                             Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_rightCombo->setCurrentIndex(entry);
    // Shows the ground measure on the right. The selector alone would not load it, as
    // setCurrentIndex sends no activated signal.
    selectRightMeasure(entry);
    updateSurfacePointInfo();
    loadMeasureTable();
  }


  // Sets radius to the local radius at a position, taken from the camera of the reference image.
  // It returns false after a box when there is no such camera or when the position is off its
  // image; radius is then unchanged. The failure text ends the sentence in that box.
  bool PteditTool::referenceRadius(double latitude, double longitude, double &radius,
                                   const QString &failure) {
    // The network's camera of the reference image: a copied measure's own camera pointer
    // does not outlive the network it was made for.
    const QString referenceSerial = m_editPoint->GetRefMeasure()->GetCubeSerialNumber();
    Camera *camera =
        m_serialNumberList->hasSerialNumber(referenceSerial)
            ? networkCamera(m_controlNet, m_serialNumberList->serialNumberIndex(referenceSerial))
            : nullptr;
    // A reference cube that is missing from the list, or whose camera cannot be made, arrives here
    // as null and ends in the same message.
    if (camera && camera->SetGround(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                                    Longitude(longitude, Angle::Degrees, Longitude::PositiveEast,
                                              Longitude::Domain0To360))) {
      radius = camera->LocalRadius().meters();
      return true;
    }
    QMessageBox::critical(m_toolWindow, "Error", RadiusOffReference + failure);
    return false;
  }


  // Turns the right measure's place on the ground cube into the edited point's a priori position.
  // It needs an open ground source and the ground measure on the right, which measureSaved checks.
  // Latitude and longitude come from the ground map, the radius from the elevation model or else
  // from the reference image.
  void PteditTool::updateGroundPosition() {
    m_groundGmap->SetImage(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
    const double latitude = m_groundGmap->UniversalLatitude();
    const double longitude = m_groundGmap->UniversalLongitude();

    double radius = Null;
    if (m_demOpen) {
      radius = demRadius(latitude, longitude);
      ControlPoint::RadiusSource::Source source = m_groundRadiusSource;
      // The model has no value here, so the reference camera's radius is used and the radius
      // source is recorded as None, because the value did not come from the model.
      if (radius == Null) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "Could not read radius from DEM, will default to local radius "
                             "of reference measure.");
        // Without a radius there is no position, so the point keeps its old a priori values and
        // sources.
        if (!referenceRadius(latitude, longitude, radius, "save this measure.")) return;
        source = ControlPoint::RadiusSource::None;
      }
      m_editPoint->SetAprioriRadiusSource(source);
      m_editPoint->SetAprioriRadiusSourceFile(m_radiusSourceFile);
    }
    else if (!referenceRadius(latitude, longitude, radius, "save this measure.")) {
      return;
    }

    const std::vector<Distance> radii = targetRadii(*m_controlNet);
    try {
      const Latitude lat(latitude, Angle::Degrees);
      const Longitude lon(longitude, Angle::Degrees);
      const Distance localRadius(radius, Distance::Meters);
      if (m_editPoint->HasAprioriCoordinates()) {
        SurfacePoint apriori = m_editPoint->GetAprioriSurfacePoint();
        apriori.SetRadii(radii[0], radii[1], radii[2]);
        // The sigmas are read in metres before the move and set again after it, so a point keeps
        // its accuracy when its position changes. Reading them in metres needs the target radii
        // set above.
        const Distance latSigma = apriori.GetLatSigmaDistance();
        const Distance lonSigma = apriori.GetLonSigmaDistance();
        const Distance radiusSigma = apriori.GetLocalRadiusSigma();
        apriori.SetSphericalCoordinates(lat, lon, localRadius);
        apriori.SetSphericalSigmasDistance(latSigma, lonSigma, radiusSigma);
        m_editPoint->SetAprioriSurfacePoint(apriori);
      }
      else {
        // A point without a priori coordinates has no sigmas to carry over.
        m_editPoint->SetAprioriSurfacePoint(SurfacePoint(lat, lon, localRadius));
      }
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Unable to set Apriori Surface Point.\nLatitude = " +
                                general(latitude) + "  Longitude = " + general(longitude) +
                                "  Radius = " + general(radius) + "\n" + e.toString());
    }
    m_editPoint->SetAprioriSurfacePointSource(m_groundSurfacePointSource);
    m_editPoint->SetAprioriSurfacePointSourceFile(m_groundSourceFile);
    updateSurfacePointInfo();
  }


  // Fills the a priori and adjusted labels from m_editPoint, which has to exist. Values that are
  // Null show the word, so a new point can be displayed before it has a position.
  void PteditTool::updateSurfacePointInfo() {
    SurfacePoint apriori = m_editPoint->GetAprioriSurfacePoint();
    const SurfacePoint adjusted = m_editPoint->GetAdjustedSurfacePoint();

    m_pointAprioriLatitude->setText(
        valueText("Apriori Latitude:  ", apriori.GetLatitude().degrees()));
    m_pointAprioriLongitude->setText(
        valueText("Apriori Longitude:  ", apriori.GetLongitude().degrees()));
    m_pointAprioriRadius->setText(
        radiusText("Apriori Radius:  ", apriori.GetLocalRadius().meters()));

    // The sigmas start as Null and stay so when the position is not valid or the target has no
    // radii, which makes their labels read "Null".
    double latSigma = Null;
    double lonSigma = Null;
    double radiusSigma = Null;
    const std::vector<Distance> radii = targetRadii(*m_controlNet);
    // Sigmas in metres need the target's radii; a network without them shows none.
    if (apriori.Valid() && validRadii(radii)) {
      apriori.SetRadii(radii[0], radii[1], radii[2]);
      latSigma = apriori.GetLatSigmaDistance().meters();
      lonSigma = apriori.GetLonSigmaDistance().meters();
      radiusSigma = apriori.GetLocalRadiusSigma().meters();
    }
    m_pointAprioriLatitudeSigma->setText(
        valueText("Apriori Latitude Sigma:  ", latSigma, " <meters>"));
    m_pointAprioriLongitudeSigma->setText(
        valueText("Apriori Longitude Sigma:  ", lonSigma, " <meters>"));
    m_pointAprioriRadiusSigma->setText(
        valueText("Apriori Radius Sigma:  ", radiusSigma, " <meters>"));

    m_pointLatitude->setText(valueText("Adjusted Latitude:  ", adjusted.GetLatitude().degrees()));
    m_pointLongitude->setText(
        valueText("Adjusted Longitude:  ", adjusted.GetLongitude().degrees()));
    m_pointRadius->setText(radiusText("Adjusted Radius:  ", adjusted.GetLocalRadius().meters()));
  }


  // Turns a click in a cube viewport into an action: left edits the closest point, middle deletes
  // it, right creates one. On the ground cube, left and middle are refused, and right creates a
  // fixed or constrained point instead of a free one.
  void PteditTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport || !viewport->cube()) return;

    const QString file = viewport->cube()->fileName();
    QString serial;
    try {
      // Throws for a cube that was opened in a viewport without being in the cube list; such a
      // cube cannot carry measures.
      serial = m_serialNumberList->serialNumber(file);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Cannot get serial number for " + file +
                                ".  Is file contained in the cube list?\n" + e.toString());
      return;
    }

    double sample = 0.0;
    double line = 0.0;
    viewport->viewportToCube(p.x(), p.y(), sample, line);
    // A click forgets the file of an earlier right click; the right button sets it again below.
    m_leftFile.clear();

    // The button carries the keyboard's modifier bits: with any of them held this is no click.
    const int button = int(s);
    const bool onGroundFile = m_groundOpen && m_groundCube && file == m_groundCube->fileName();
    if (button == Qt::LeftButton) {
      if (!m_controlNet || m_controlNet->GetNumPoints() == 0) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for editing.  Create points using the right "
                             "mouse button.");
        return;
      }
      if (serial == m_groundSN) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot select point for editing on ground source.  Select point "
                              "using un-projected images or the Navigator Window.");
        return;
      }
      ControlPoint *point = nullptr;
      try {
        // Throws when no point has a measure on this cube, even though the network holds points;
        // the user gets a box and nothing changes.
        point = m_controlNet->FindClosest(serial, sample, line);
      }
      catch (IException &) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for editing. Create points using the right mouse "
                             "button.");
        return;
      }
      modifyPoint(point);
    }
    else if (button == Qt::MiddleButton) {
      if (!m_controlNet || m_controlNet->GetNumPoints() == 0) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for deleting.  Create points using the right "
                             "mouse button.");
        return;
      }
      if (onGroundFile) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot select point for deleting on ground source.  Select point "
                              "using un-projected images or the Navigator Window.");
        return;
      }
      ControlPoint *point = nullptr;
      try {
        point = m_controlNet->FindClosest(serial, sample, line);
      }
      catch (IException &) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot find point on this image for deleting.");
        return;
      }
      deletePoint(point);
    }
    else if (button == Qt::RightButton) {
      // Remembered so that loadPoint can show the clicked cube on the left side of the new point,
      // which has no explicit reference yet.
      m_leftFile = file;
      UniversalGroundMap *groundMap = viewport->universalGroundMap();
      // The map is set to the clicked pixel here, and the latitude and longitude below belong to
      // it. It fails for a pixel that does not see the target.
      if (!groundMap || !groundMap->SetImage(sample, line)) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Invalid latitude or longitude at this point. ");
        return;
      }
      const double lat = groundMap->UniversalLatitude();
      const double lon = groundMap->UniversalLongitude();
      if (onGroundFile) {
        createFixedPoint(lat, lon);
      }
      else {
        createPoint(lat, lon);
      }
    }
  }


  // Gives null where the network throws, so that one cube without a usable camera is passed over
  // and does not end the search through the others.
  Camera *PteditTool::networkCamera(ControlNet *net, int index) {
    try {
      return net->Camera(index);
    }
    catch (IException &) {
      return nullptr;
    }
  }


  // Lists the files of the cubes that see a ground position, without the ground cube, which is no
  // image to measure on. The index i names the same cube in the list and among the network's
  // cameras.
  QStringList PteditTool::candidateImages(double lat, double lon) {
    QStringList candidates;
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      if (m_serialNumberList->serialNumber(i) == m_groundSN) continue;
      if (sees(networkCamera(m_controlNet, i), lat, lon)) {
        candidates << m_serialNumberList->fileName(i);
      }
    }
    return candidates;
  }


  // Tells whether the position falls on the camera's image, and accepts a null camera as one that
  // does not see it. On true the camera stays set to the position, and addMeasures reads its
  // sample and line. With 1000 samples, 1 and 1000 are inside and 1000.4 is not.
  bool PteditTool::sees(Camera *camera, double lat, double lon) {
    if (!camera || !camera->SetUniversalGround(lat, lon)) return false;
    const double sample = camera->Sample();
    const double line = camera->Line();
    return sample >= 1 && sample <= camera->Samples() && line >= 1 && line <= camera->Lines();
  }


  // Adds one measure per file, at the pixel where the cube's camera sees the position. The kind
  // decides what is stored besides: CameraOnly gives no a priori pixel, AprioriOnly no camera
  // pointer, and AprioriAndCamera both. Files that do not see the position are collected for one
  // message, so the point may end with fewer measures than files, or with none.
  void PteditTool::addMeasures(ControlPoint *point, const QStringList &files, double lat,
                               double lon, NewMeasure kind) {
    QStringList leftOut;
    for (const QString &file : files) {
      const QString serial = m_serialNumberList->serialNumber(file);
      if (serial == m_groundSN) continue;
      Camera *camera = networkCamera(m_controlNet, m_serialNumberList->fileNameIndex(file));
      // Only a camera that sees the ground position can place the measure.
      if (!sees(camera, lat, lon)) {
        leftOut << file;
        continue;
      }
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber(serial);
      // sees() has just set the camera to the position, so these are the pixel coordinates of the
      // new measure.
      measure->SetCoordinate(camera->Sample(), camera->Line());
      if (kind != NewMeasure::CameraOnly) {
        measure->SetAprioriSample(camera->Sample());
        measure->SetAprioriLine(camera->Line());
      }
      if (kind != NewMeasure::AprioriOnly) measure->SetCamera(camera);
      measure->SetType(ControlMeasure::Manual);
      // Every setter forgets the chooser, so it comes last.
      measure->SetChooserName(Application::UserName());
      // The point takes the measure over, so it is not deleted here.
      point->Add(measure);
    }
    if (!leftOut.isEmpty()) {
      QMessageBox::warning(m_toolWindow, "Warning",
                           "The point does not fall on these images, so they got no "
                           "measure:\n" + leftOut.join("\n"));
    }
  }


  void PteditTool::warnNoFileSelected() {
    QMessageBox::warning(m_toolWindow, "Warning",
                         "No cube was selected, so no point was created.");
  }


  // Creates a free point at a position. The present edit point is replaced only after the new one
  // has an id and at least one measure, so leaving at an earlier step, by cancelling or with no
  // cube selected, keeps the editor as it was.
  void PteditTool::createPoint(double lat, double lon) {
    std::unique_ptr<ControlPoint> newPoint;
    QStringList selected;
    while (!newPoint) {
      const QStringList candidates = candidateImages(lat, lon);
      PteditNewPointDialog dialog(this, m_lastUsedPointId);
      dialog.setFiles(candidates);
      if (dialog.exec() != QDialog::Accepted) return;
      // Kept even when the id turns out to be taken, so that the next dialog starts from what was
      // typed.
      m_lastUsedPointId = dialog.pointId();
      newPoint.reset(new ControlPoint(m_lastUsedPointId));
      if (m_controlNet->ContainsPoint(m_lastUsedPointId)) {
        QMessageBox::warning(m_toolWindow, "New Point Id",
                             "A ControlPoint with Point Id = [" + m_lastUsedPointId +
                                 "] already exists.  Re-enter Point Id for this ControlPoint.");
        // An empty pointer keeps the loop going: the dialog comes again until the id is new or the
        // user cancels.
        newPoint.reset();
        continue;
      }
      selected = dialog.selectedFiles();
    }
    if (selected.isEmpty()) {
      warnNoFileSelected();
      return;
    }

    newPoint->SetChooserName(Application::UserName());
    addMeasures(newPoint.get(), selected, lat, lon, NewMeasure::AprioriAndCamera);
    // Cubes were selected, but none of them could see the position. A point without measures could
    // not be loaded.
    if (newPoint->GetNumMeasures() == 0) {
      warnNoFileSelected();
      return;
    }

    if (m_editPoint && !m_editPoint->Parent()) delete m_editPoint;
    m_editPoint = newPoint.release();
    // The point is not in the network yet. refresh must not take its absence there for a deletion
    // and throw the new point away.
    m_editPointSaved = false;
    // The clicked cube can be the left side only if the user kept it among the selected ones.
    if (!m_leftFile.isEmpty() && !selected.contains(m_leftFile)) m_leftFile.clear();

    loadPoint();
    showToolWindow();
    showTemplateInUse();
    emit refreshNavList();
    emit editPointChanged(m_editPoint->GetId());
    colorizeSaveButton();
  }


  // Creates a fixed or constrained point from a click on the ground source. It follows
  // createPoint, but stops at once when no image sees the position, and gives the point an a
  // priori position, for which it also needs a radius.
  void PteditTool::createFixedPoint(double lat, double lon) {
    std::unique_ptr<ControlPoint> newPoint;
    QStringList selected;
    while (!newPoint) {
      const QStringList candidates = candidateImages(lat, lon);
      if (candidates.isEmpty()) {
        QMessageBox::critical(m_toolWindow, "No intersection",
                              "Point does not intersect any images.");
        return;
      }
      PteditFixedPointDialog dialog(this, m_lastUsedPointId);
      dialog.setFiles(candidates);
      if (dialog.exec() != QDialog::Accepted) return;
      newPoint.reset(new ControlPoint(dialog.pointId()));
      newPoint->SetType(dialog.isFixed() ? ControlPoint::Fixed : ControlPoint::Constrained);
      if (m_controlNet->ContainsPoint(dialog.pointId())) {
        QMessageBox::warning(m_toolWindow, "New Point Id",
                             "A ControlPoint with Point Id = [" + dialog.pointId() +
                                 "] already exists.  Re-enter Point Id for this ControlPoint.");
        newPoint.reset();
        continue;
      }
      selected = dialog.selectedFiles();
    }
    if (selected.isEmpty()) {
      warnNoFileSelected();
      return;
    }

    newPoint->SetChooserName(Application::UserName());
    addMeasures(newPoint.get(), selected, lat, lon, NewMeasure::CameraOnly);
    if (newPoint->GetNumMeasures() == 0) {
      warnNoFileSelected();
      return;
    }

    double radius = Null;
    if (m_demOpen) {
      radius = demRadius(lat, lon);
      // A Null radius is not the end here: it sends the code to the camera of the first measure
      // below.
      if (radius == Null) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "Could not read radius from DEM, will default to the local radius "
                             "of the first measure in the control point.  This will be updated "
                             "to the local radius of the chosen reference measure.");
      }
    }
    if (radius == Null) {
      // The point has at least one measure by now, and addMeasures gave it a camera, as the kind
      // is CameraOnly.
      Camera *camera = (*newPoint)[0]->Camera();
      if (!camera || !camera->SetGround(Latitude(lat, Angle::Degrees, Latitude::PermitPastPole),
                                        Longitude(lon, Angle::Degrees, Longitude::PositiveEast,
                                                  Longitude::Domain0To360))) {
        QMessageBox::critical(m_toolWindow, "Error", QString(RadiusOffReference) +
                                                         "create this point.");
        return;
      }
      radius = camera->LocalRadius().meters();
    }
    // Has to be set before loadPoint, where findPointLocation uses this position to place the
    // ground measure.
    newPoint->SetAprioriSurfacePoint(SurfacePoint(Latitude(lat, Angle::Degrees),
                                                  Longitude(lon, Angle::Degrees),
                                                  Distance(radius, Distance::Meters)));

    if (m_editPoint && !m_editPoint->Parent()) delete m_editPoint;
    m_editPoint = newPoint.release();
    m_editPointSaved = false;
    loadPoint();
    showToolWindow();
    emit refreshNavList();
    emit editPointChanged(m_editPoint->GetId());
    colorizeSaveButton();
  }


  // Adds measures on further images to the edited point. The candidates are found from the point's
  // best ground position, or from its reference measure when it has none.
  void PteditTool::addMeasure() {
    if (!m_editPoint) return;
    const SurfacePoint best = m_editPoint->GetBestSurfacePoint();
    double lat = best.GetLatitude().degrees();
    double lon = best.GetLongitude().degrees();
    if (lat == Null || lon == Null) {
      const ControlMeasure reference(*m_editPoint->GetRefMeasure());
      Camera *camera = m_controlNet->Camera(
          m_serialNumberList->serialNumberIndex(reference.GetCubeSerialNumber()));
      // The reference pixel is turned into a ground position by the network's camera for its cube,
      // which has to be set to that pixel first.
      camera->SetImage(reference.GetSample(), reference.GetLine());
      lat = camera->UniversalLatitude();
      lon = camera->UniversalLongitude();
    }

    const QStringList candidates = candidateImages(lat, lon);
    PteditNewMeasureDialog dialog(this);
    dialog.setFiles(*m_editPoint, candidates);
    if (dialog.exec() != QDialog::Accepted) return;
    // These measures keep their a priori pixel, from which the shift labels are later worked out,
    // but get no camera pointer.
    addMeasures(m_editPoint, dialog.selectedFiles(), lat, lon, NewMeasure::AprioriOnly);

    loadPoint();
    showToolWindow();
    showTemplateInUse();
    emit editPointChanged(m_editPoint->GetId());
    colorizeSaveButton();
  }


  // Changes the edited point's type and brings its ground measure in line with it. Choosing the
  // present type again does nothing.
  void PteditTool::setPointType(int pointType) {
    if (!m_editPoint || pointType == int(m_editPoint->GetType())) return;
    // The left side normally shows the reference, and a fixed or constrained point must not rest
    // on an ignored one.
    if (pointType != ControlPoint::Free && m_leftMeasure && m_leftMeasure->IsIgnored()) {
      // The selector already shows the user's choice, so it is set back to the type the point
      // still has.
      m_pointType->setCurrentIndex(int(m_editPoint->GetType()));
      QMessageBox::warning(m_toolWindow, "Ignored Reference Measure",
                           "The reference measure is Ignored.  Unset the Ignore flag on the "
                           "reference measure before setting the point type to Constrained or "
                           "Fixed.");
      return;
    }

    const ControlPoint::PointType oldType = m_editPoint->GetType();
    if (m_editPoint->SetType(ControlPoint::PointType(pointType)) == ControlPoint::PointLocked) {
      m_pointType->setCurrentIndex(int(m_editPoint->GetType()));
      QMessageBox::warning(m_toolWindow, "Point Locked",
                           "This control point is edit locked.  The point type cannot be "
                           "changed.  You must first unlock the point by clicking the check box "
                           "above labeled \"Edit Lock Point\".");
      return;
    }

    // The ground measure follows the type. Free to fixed adds one if a source is open, a change to
    // free removes it, and fixed to constrained passes both branches, as the measure is already
    // there.
    if (oldType == ControlPoint::Free && m_groundOpen) {
      loadGroundMeasure();
      m_pointEditor->colorizeSaveButton();
    }
    else if (pointType == ControlPoint::Free) {
      removeGroundMeasure(m_editPoint);
      loadPoint();
      m_pointEditor->colorizeSaveButton();
    }
    colorizeSaveButton();
  }


  void PteditTool::setLockPoint(bool lock) {
    if (!m_editPoint) return;
    // The lock is set on the edited copy; the network's point follows with Save Point.
    m_editPoint->SetEditLock(lock);
    colorizeSaveButton();
  }


  void PteditTool::setIgnorePoint(bool ignore) {
    if (!m_editPoint) return;
    if (m_editPoint->SetIgnored(ignore) == ControlPoint::PointLocked) {
      // A locked point refuses the change, but the click has already flipped the box, so it is set
      // back to the point's real state.
      m_ignorePoint->setChecked(m_editPoint->IsIgnored());
      QMessageBox::warning(m_toolWindow, "Point Locked",
                           "This control point is edit locked.  The Ignored status cannot be "
                           "changed.  You must first unlock the point by clicking the check box "
                           "above labeled \"Edit Lock Point\".");
      return;
    }
    colorizeSaveButton();
  }


  void PteditTool::setLockLeftMeasure(bool lock) {
    setMeasureLock(m_leftMeasure, m_lockLeftMeasure, m_rightMeasure, m_lockRightMeasure, lock);
  }


  void PteditTool::setLockRightMeasure(bool lock) {
    setMeasureLock(m_rightMeasure, m_lockRightMeasure, m_leftMeasure, m_lockLeftMeasure, lock);
  }


  void PteditTool::setIgnoreLeftMeasure(bool ignore) {
    setMeasureIgnored(m_leftMeasure, m_rightMeasure, m_ignoreRightMeasure, ignore);
  }


  void PteditTool::setIgnoreRightMeasure(bool ignore) {
    setMeasureIgnored(m_rightMeasure, m_leftMeasure, m_ignoreLeftMeasure, ignore);
  }


  // Locks or unlocks the measure on one side. The flag goes to the side's copy, and it reaches the
  // point when the measure is saved, which measureChanged calls for by colouring the measure
  // editor's save button.
  void PteditTool::setMeasureLock(ControlMeasure *measure, QCheckBox *lockBox,
                                  ControlMeasure *other, QCheckBox *otherLockBox, bool lock) {
    if (!m_editPoint || !measure) return;
    if (m_editPoint->IsEditLocked()) {
      // While the point is locked its measures cannot be changed, so the clicked box returns to
      // the copy's state.
      lockBox->setChecked(measure->IsEditLocked());
      QMessageBox::warning(m_toolWindow, "Point Locked",
                           "Point is Edit Locked.  You must un-lock point before changing a "
                           "measure.");
      return;
    }
    measure->SetEditLock(lock);
    // Both sides may show the same cube's measure; keep the other side's box in step.
    if (other && other->GetCubeSerialNumber() == measure->GetCubeSerialNumber()) {
      other->SetEditLock(lock);
      otherLockBox->setChecked(lock);
    }
    emit measureChanged();
  }


  void PteditTool::setMeasureIgnored(ControlMeasure *measure, ControlMeasure *other,
                                     QCheckBox *otherIgnoreBox, bool ignore) {
    if (!m_editPoint || !measure) return;
    measure->SetIgnored(ignore);
    // The clicked box already shows the new state. When the other side holds the same cube's
    // measure, its copy and its box are brought in line, so that a save cannot write the old flag
    // back.
    if (other && other->GetCubeSerialNumber() == measure->GetCubeSerialNumber()) {
      other->SetIgnored(ignore);
      otherIgnoreBox->setChecked(ignore);
    }
    emit measureChanged();
  }


  // Marks a cube's entry as the reference in both selectors. It takes the bare file name, as that
  // is what the entries show.
  void PteditTool::setSelectorsReferenceFont(const QString &fileName) {
    for (QComboBox *combo : {m_leftCombo.data(), m_rightCombo.data()}) {
      const int entry = combo->findText(fileName, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (entry >= 0) combo->setItemData(entry, QVariant::fromValue(referenceFont()), Qt::FontRole);
    }
  }


  // Settles with the user which measure is the reference before a save; false stops the save. With
  // reference B on the right and A on the left, Yes to the first question makes A the reference,
  // and the change to B then needs no second question. After No, B is still the reference, and the
  // user has to confirm changing it.
  bool PteditTool::checkReference() {
    ControlMeasure *reference = m_editPoint->GetRefMeasure();
    const QString leftSerial = m_leftMeasure->GetCubeSerialNumber();
    // The ground measure is temporary and cannot become the reference, so for it the question is
    // left out.
    if (leftSerial != m_groundSN && leftSerial != reference->GetCubeSerialNumber()) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          m_toolWindow, "Ptedit Tool Save Measure",
          "This point already contains a reference measure.  Would you like to replace it with "
          "the measure on the left?",
          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
      if (answer == QMessageBox::Yes) {
        const QString leftName = FileName(m_serialNumberList->fileName(leftSerial)).name();
        const int leftEntry =
            m_leftCombo->findText(leftName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The plain font is taken from the left entry before that entry is marked; the old
        // reference's entry gets it below. Read afterwards, it would already be the bold one.
        const QVariant plainFont = m_leftCombo->itemData(leftEntry, Qt::FontRole);
        setSelectorsReferenceFont(leftName);
        const QString oldName =
            FileName(m_serialNumberList->fileName(reference->GetCubeSerialNumber())).name();
        for (QComboBox *combo : {m_leftCombo.data(), m_rightCombo.data()}) {
          const int entry = combo->findText(oldName, Qt::MatchExactly | Qt::MatchCaseSensitive);
          if (entry >= 0) combo->setItemData(entry, plainFont, Qt::FontRole);
        }
        m_editPoint->SetRefMeasure(leftSerial);
        // Fetched again, because the test below has to compare the right side with the new
        // reference.
        reference = m_editPoint->GetRefMeasure();
      }
    }

    if (m_rightMeasure->GetCubeSerialNumber() == reference->GetCubeSerialNumber()) {
      if (askYesNo(m_toolWindow, "Ptedit Tool Save Measure",
                   "You are making a change to the reference measure.  You may need to move all "
                   "of the other measures to match the new  coordinate of the reference "
                   "measure.  Do you really want to  change the reference measure? ")) {
        return true;
      }
      // The edits are dropped: both sides show the point's measures again.
      selectRightMeasure(m_rightCombo->currentIndex());
      selectLeftMeasure(m_leftCombo->currentIndex());
      return false;
    }
    return true;
  }


  // Carries the two side copies into m_editPoint after the measure editor has saved. First come
  // the questions about ignored flags, then the reference, then the ground position, and last the
  // copies are written. The returns on the way therefore leave the measures in the point
  // unwritten, though a flag or the reference agreed to earlier is already changed.
  void PteditTool::measureSaved() {
    ControlMeasure *pointLeft = m_editPoint->GetMeasure(m_leftMeasure->GetCubeSerialNumber());
    ControlMeasure *pointRight = m_editPoint->GetMeasure(m_rightMeasure->GetCubeSerialNumber());

    if (m_editPoint->IsIgnored() &&
        askYesNo(m_toolWindow, "Ptedit Tool Save Measure",
                 "You are saving changes to a measure on an ignored point.  Do you want to set "
                 "Ignore = False on the point and both measures?")) {
      m_editPoint->SetIgnored(false);
      // The signal flips the point's box, so it goes out only after the flag has really changed;
      // the two measure boxes below follow the same rule.
      emit ignorePointChanged();
      if (m_leftMeasure->IsIgnored()) {
        m_leftMeasure->SetIgnored(false);
        emit ignoreLeftChanged();
      }
      if (m_rightMeasure->IsIgnored()) {
        m_rightMeasure->SetIgnored(false);
        emit ignoreRightChanged();
      }
    }
    // Asked only if the stored measure and the copy are both ignored. A user who has just ticked
    // or cleared the flag, or who said Yes to the question above, is not asked.
    if (pointRight->IsIgnored() && m_rightMeasure->IsIgnored() &&
        askYesNo(m_toolWindow, "Ptedit Tool Save Measure",
                 "You are saving changes to an ignored measure.  Do you want to set Ignore = "
                 "False on the right measure?")) {
      m_rightMeasure->SetIgnored(false);
      emit ignoreRightChanged();
    }

    if (m_editPoint->IsReferenceExplicit()) {
      if (m_editPoint->IsEditLocked()) {
        QMessageBox::warning(m_toolWindow, "Point Locked", LockedPointApriori);
        return;
      }
      if (!checkReference()) return;
    }
    else if (m_leftMeasure->GetCubeSerialNumber() != m_groundSN) {
      m_editPoint->SetRefMeasure(m_leftMeasure->GetCubeSerialNumber());
    }

    if (m_editPoint->GetType() != ControlPoint::Free && m_groundOpen &&
        m_rightMeasure->GetCubeSerialNumber() == m_groundSN) {
      // The lock protects a position that is already in the network. A new point that was locked
      // before its first save can still get its position.
      if (m_editPoint->IsEditLocked() && m_controlNet->ContainsPoint(m_editPoint->GetId())) {
        QMessageBox::warning(m_toolWindow, "Point Locked", LockedPointApriori);
        return;
      }
      if (m_leftMeasure->IsIgnored()) {
        QMessageBox::warning(m_toolWindow, "Point Locked",
                             "This is a Constrained or Fixed point and the reference measure is "
                             "Ignored.  Unset the Ignore flag on the reference measure before "
                             "saving.");
        return;
      }
      // A saved ground measure moves the point itself: its place on the ground cube becomes the a
      // priori position.
      updateGroundPosition();
    }

    m_rightMeasure->SetChooserName(Application::UserName());
    *pointRight = *m_rightMeasure;
    // The left side is written back only when its ignore or lock flag differs, so a left measure
    // nobody changed keeps its chooser name.
    if (m_leftMeasure->IsIgnored() != pointLeft->IsIgnored() ||
        m_leftMeasure->IsEditLocked() != pointLeft->IsEditLocked()) {
      m_leftMeasure->SetChooserName(Application::UserName());
      *pointLeft = *m_leftMeasure;
    }
    if (m_leftMeasure->GetCubeSerialNumber() == m_rightMeasure->GetCubeSerialNumber()) {
      *m_leftMeasure = *m_rightMeasure;
      // Both sides show the same cube, so the left copy takes the saved values and the measure
      // editor is told to show them.
      m_pointEditor->setLeftMeasure(m_leftMeasure, m_leftCube.data(), m_editPoint->GetId());
    }

    colorizeSaveButton();
    emit editPointChanged(m_editPoint->GetId());
    updateLeftMeasureInfo();
    updateRightMeasureInfo();
    // The table is filled from the point, so it is built again after both copies have been
    // written.
    loadMeasureTable();
  }


  // Stores the edited point in the network. The network gets a copy, so the editor can go on with
  // its own point and the ground measure in it.
  void PteditTool::savePoint() {
    if (!m_editPoint) return;
    std::unique_ptr<ControlPoint> copy(new ControlPoint);
    *copy = *m_editPoint;
    // Done on the copy: the stored point must not refer to the ground cube, while the edited one
    // still needs its measure on the right side. A free point has none.
    if (copy->GetType() != ControlPoint::Free) removeGroundMeasure(copy.get());

    // An existing point is overwritten in place, so pointers to it elsewhere stay valid. A new id
    // is added, and the network takes the copy over, hence the release.
    if (m_controlNet->ContainsPoint(copy->GetId())) {
      *m_controlNet->GetPoint(copy->GetId()) = *copy;
    }
    else {
      m_controlNet->AddPoint(copy.release());
    }
    m_savePoint->setPalette(m_saveDefaultPalette);
    // From now on the point is in the network, so refresh may end the editing if it disappears
    // from there.
    m_editPointSaved = true;

    emit refreshNavList();
    emit editPointChanged(m_editPoint->GetId());
    emit netChanged();
    m_pointEditor->refreshChips();
  }


  void PteditTool::saveNet() {
    // A network without a file name has not been stored or read yet, so the user is sent to Save
    // As. The writing itself is left to whoever listens to the signal.
    if (m_cnetFileName.isEmpty()) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "This is a new network, you must select \"Save As\" under the File "
                            "Menu.");
      return;
    }
    emit pteditToolSave();
  }


  void PteditTool::saveAsNet() {
    emit pteditToolSaveAs();
  }


  void PteditTool::updateNet(QString cNetFileName) {
    // Besides the window title, this name is what lets saveNet through.
    m_cnetFileName = cNetFileName;
    m_toolWindow->setWindowTitle("Ptedit Tool - Control Network File: " + cNetFileName);
  }


  void PteditTool::saveChips() {
    m_pointEditor->saveChips();
  }


  void PteditTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    drawAllMeasurments(viewport, painter);
  }


  // Draws a cross for each measure of the network on this cube, and then the edited point's
  // measure in red. Cubes without measures, or not in the cube list, get none.
  void PteditTool::drawAllMeasurments(MdiCubeViewport *viewport, QPainter *painter) {
    if (!m_controlNet || m_controlNet->GetNumPoints() == 0 || !viewport->cube()) return;

    const QString serial = SerialNumber::Compose(*viewport->cube(), true);
    // The network stores no measures for the ground cube, so its crosses are worked out from the
    // points' a priori positions instead.
    if (serial == m_groundSN) {
      drawGroundMeasures(viewport, painter);
      return;
    }
    if (!m_controlNet->GetCubeSerials().contains(serial) ||
        !m_serialNumberList->hasSerialNumber(serial)) {
      return;
    }

    // A pen of width 0 is drawn one pixel wide at any scale.
    const QPen yellow(QColor(255, 255, 0), 0);
    const QPen green(QColor(Qt::green), 0);
    const QPen magenta(QColor(Qt::magenta), 0);
    for (const ControlMeasure *measure : m_controlNet->GetMeasuresInCube(serial)) {
      int x = 0;
      int y = 0;
      viewport->cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
      const ControlPoint *point = measure->Parent();
      // The ignored state goes before the type: an ignored fixed point is yellow and not magenta.
      if (point->IsIgnored() || measure->IsIgnored()) {
        painter->setPen(yellow);
      }
      else if (point->GetType() == ControlPoint::Free) {
        painter->setPen(green);
      }
      else {
        painter->setPen(magenta);
      }
      // Two lines of five pixels to each side make the cross: at x 100 it runs from 95 to 105,
      // whatever the zoom.
      painter->drawLine(x - 5, y, x + 5, y);
      painter->drawLine(x, y - 5, x, y + 5);
    }

    // Drawn last, so it lies over the network's crosses. It is taken from the edited copy and so
    // shows a saved measure that Save Point has not stored yet.
    if (m_editPoint && m_editPoint->HasSerialNumber(serial)) {
      const ControlMeasure *measure = m_editPoint->GetMeasure(serial);
      int x = 0;
      int y = 0;
      viewport->cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
      painter->setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
      painter->drawLine(x - 5, y, x + 5, y);
      painter->drawLine(x, y - 5, x, y + 5);
    }
  }


  void PteditTool::drawGroundMeasures(MdiCubeViewport *viewport, QPainter *painter) {
    if (!m_groundGmap) return;
    const QPen yellow(QColor(255, 255, 0), 0);
    const QPen magenta(QColor(Qt::magenta), 0);
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = (*m_controlNet)[i];
      // Free points are not tied to the ground source, and without an a priori position there is
      // no place to draw.
      if (point->GetType() == ControlPoint::Free || !point->HasAprioriCoordinates()) continue;
      const SurfacePoint apriori = point->GetAprioriSurfacePoint();
      // Points that the ground map cannot place are passed over. On success the map holds the
      // pixel that is read below.
      if (!m_groundGmap->SetGround(apriori.GetLatitude(), apriori.GetLongitude())) continue;
      int x = 0;
      int y = 0;
      viewport->cubeToViewport(m_groundGmap->Sample(), m_groundGmap->Line(), x, y);
      painter->setPen(point->IsIgnored() ? yellow : magenta);
      painter->drawLine(x - 5, y, x + 5, y);
      painter->drawLine(x, y - 5, x, y + 5);
    }
  }


  // The id is not used; the parameter is there so that the method fits the editPointChanged
  // signal.
  void PteditTool::paintAllViewports(QString) {
    for (MdiCubeViewport *viewport : viewports()) viewport->viewport()->update();
  }


  void PteditTool::refresh() {
    // A new point not saved yet was never in the network: its absence ends nothing.
    if (m_editPoint && m_editPointSaved) {
      // The id is read back from the label by taking the prefix off: "Point ID:  abc" gives "abc".
      const QString id = m_ptIdValue->text().remove(PointIdPrefix);
      try {
        // Called for its exception alone: the network throws for an id it does not hold, and that
        // ends the editing.
        m_controlNet->GetPoint(id);
      }
      catch (IException &) {
        endEditPoint();
      }
    }
    paintAllViewports(m_editPoint ? m_editPoint->GetId() : QString());
  }


  // Drops the edited point with whatever was not saved, and hides both windows. The pointer is
  // cleared before the signal, so the slots that test it find no point and do not touch the freed
  // one.
  void PteditTool::endEditPoint() {
    if (!m_editPoint) return;
    delete m_editPoint;
    m_editPoint = nullptr;
    emit editPointChanged(QString());
    m_toolWindow->hide();
    if (m_measureWindow) m_measureWindow->hide();
  }
}
