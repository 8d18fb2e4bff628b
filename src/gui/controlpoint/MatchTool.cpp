/*
 * Lets the user pick, create, edit and delete registration points by mouse in the cube viewports.
 * Edits pass through three levels: each side of the editor works on its own copy of a measure,
 * measureSaved() takes those copies into m_editPoint, and savePoint() copies that point into
 * m_controlNet. The network reaches the disk later, through saveNet() or saveAsNet(). A point
 * under construction lives in m_newPoint until doneWithMeasures() hands it over as the edit point.
 * The registration template is separate from all this, with a modified flag and a load and save
 * path of its own.
 */
#include "MatchTool.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "Application.h"
#include "ChosenFileName.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "CursorOverride.h"
#include "FileName.h"
#include "FrontWindow.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "MatchToolDeletePointDialog.h"
#include "MatchToolNewPointDialog.h"
#include "MdiCubeViewport.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlEditDialog.h"
#include "SerialNumber.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "TemplateFileView.h"
#include "TemplateFileWrite.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "ToolWindowSettings.h"
#include "ViewportMainWindow.h"

namespace Tavi {
  namespace {
    /**
     * Puts the saved measure in the point's place with the chooser and time
     * it was saved with: an assignment that changes the ignore flag marks
     * the measure modified, which clears both.
     */
    void takeSaved(ControlMeasure *stored, const ControlMeasure &saved) {
      *stored = saved;
      stored->SetChooserName(saved.GetChooserName());
      stored->SetDateTime(saved.GetDateTime());
    }

    //! Numbers of the measure panels and the table: 6 significant digits, or "Null".
    QString numberOrNull(double value) {
      // The six digits count from the first significant one: 12.3456789 gives "12.3457" and
      // 1234567 gives "1.23457e+06". Null marks a value that was not set, so it is caught before
      // it could be formatted like an ordinary number.
      return value == Null ? QString("Null") : QString::number(value, 'g', 6);
    }

    //! The font data of a selector entry that stands for the reference measure.
    QFont referenceFont() {
      // Weight 75 is bold. loadPoint() and replaceReference() both take the font from here, so
      // that an entry marked on loading and one marked after a change of reference look alike.
      QFont font("DejaVu Sans", 12);
      font.setWeight(75);
      return font;
    }

    //! The last path component of a file name, as the selectors and lists show cubes.
    QString baseName(const QString &fileName) {
      // The selectors hold these short names, so a findText() on them has to pass its text through
      // here too: a full path would not match. The full paths are kept in m_pointFiles.
      return FileName(fileName).name();
    }

    // Shared by readSettings() and writeSettings(): both must name the same file, or the stored
    // window layout does not come back.
    const char *const SettingsFile = "$HOME/.Tavi/cubescope/MatchTool.config";
  }


  // The pointers start null because later code branches on it: a null m_newPointDialog means that
  // no point is being created, a null m_editPoint that nothing is loaded, a null
  // m_measureTableWindow that the table is yet to be built. m_padShortcut starts true, so the tool
  // pad button gets its key unless dropPadShortcut() was called before.
  MatchTool::MatchTool(QWidget *parent)
      : Tool(parent), m_parentWidget(parent), m_netFileLabel(nullptr), m_pairmatchNet(false),
        m_netChanged(false), m_saveNetAction(nullptr), m_saveAsNetAction(nullptr),
        m_closeAction(nullptr), m_saveChipsAction(nullptr), m_showHideTemplateAction(nullptr),
        m_openTemplateAction(nullptr), m_saveTemplateAction(nullptr),
        m_saveTemplateAsAction(nullptr), m_whatsThisAction(nullptr), m_helpAction(nullptr),
        m_savePointButton(nullptr), m_templateEditor(nullptr), m_templateEditorWidget(nullptr),
        m_templateModified(false), m_templateFileLabel(nullptr), m_pointIdLabel(nullptr),
        m_numMeasuresLabel(nullptr), m_lockPointBox(nullptr), m_ignorePointBox(nullptr),
        m_leftReferenceLabel(nullptr), m_leftTypeLabel(nullptr),
        m_leftSampleShiftLabel(nullptr), m_leftLineShiftLabel(nullptr),
        m_leftGoodnessLabel(nullptr), m_rightGoodnessLabel(nullptr),
        m_rightReferenceLabel(nullptr), m_rightTypeLabel(nullptr),
        m_rightSampleShiftLabel(nullptr), m_rightLineShiftLabel(nullptr),
        m_leftLockBox(nullptr), m_leftIgnoreBox(nullptr), m_rightLockBox(nullptr),
        m_rightIgnoreBox(nullptr), m_leftCombo(nullptr), m_rightCombo(nullptr),
        m_measureTableWindow(nullptr), m_measureTableWidget(nullptr), m_editPoint(nullptr),
        m_newPointDialog(nullptr), m_newPoint(nullptr), m_padShortcut(true),
        m_leftMeasure(nullptr), m_rightMeasure(nullptr), m_leftCube(nullptr), m_rightCube(nullptr) {
    // No network is made here. The first activation does that in activateTool(), and a right click
    // does it when an open has since left none.
    connect(this, &Tool::toolActivated, this, &MatchTool::activateTool);
    // The cast yields null for another kind of parent. No closing signal is connected then, and
    // exiting(), with its questions about unsaved work, is not triggered from here.
    if (ViewportMainWindow *window = qobject_cast<ViewportMainWindow *>(parent)) {
      connect(window, &ViewportMainWindow::closeWindow, this, &MatchTool::exiting);
    }
    createMatchTool(parent);
  }


  // The tool goes on owning the network it returns. The result can be null, before the first
  // activation or after an open that was cancelled or failed, and openNet() deletes the old
  // object, so a caller should ask again rather than keep the pointer.
  ControlNet *MatchTool::controlNet() const {
    return m_controlNet;
  }


  // The settings are written first, while everything they are taken from is still in place. The
  // point editor goes before the measure copies and the cubes, because selectMeasure() handed it
  // plain pointers to them. A side that was never loaded holds null, which delete accepts.
  MatchTool::~MatchTool() {
    writeSettings();
    delete m_pointEditor.data();
    delete m_controlNet.data();
    delete m_newPointDialog;
    delete m_newPoint;
    dropEditPoint();
    delete m_leftMeasure;
    delete m_rightMeasure;
    delete m_leftCube;
    delete m_rightCube;
  }


  // The tool window.

  void MatchTool::createMatchTool(QWidget *parent) {
    // The parent owns this window and destroys it with itself, but Qt::Window makes it float as a
    // window of its own instead of lying inside the parent.
    m_toolWindow = new QMainWindow(parent, Qt::Window);
    m_toolWindow->setWindowTitle("Match Tool");
    m_toolWindow->setObjectName("MatchTool");
    // The window belongs to the parent and can go before the tool does. The edit point belongs to
    // no widget, so clearEditPoint() frees it when that happens.
    connect(m_toolWindow, &QObject::destroyed, this, &MatchTool::clearEditPoint);

    // The actions come first: the menus, the tool bar and the template editor's bar add these same
    // objects, and would be given null pointers if they were built earlier.
    createActions();
    createMenus();
    createToolBars();

    // Must exist before the template label below, which asks it for the file name. The signals run
    // both ways: the editor reports saved measures through measureSaved, and measureChanged,
    // emitted after a click on a lock or ignore box of a measure, makes it color its own save
    // button.
    m_pointEditor = new ControlPointEdit(m_controlNet, parent, true, false);
    connect(this, &MatchTool::newControlNetwork, m_pointEditor,
            &ControlPointEdit::newControlNetwork);
    connect(this, &MatchTool::stretchChipViewport, m_pointEditor,
            &ControlPointEdit::stretchChipViewport);
    connect(m_pointEditor, &ControlPointEdit::measureSaved, this, &MatchTool::measureSaved);
    connect(this, &MatchTool::measureChanged, m_pointEditor,
            &ControlPointEdit::colorizeSaveButton);

    m_savePointButton = new QPushButton("Save Point");
    m_savePointButton->setShortcut(Qt::Key_P);
    m_savePointButton->setToolTip(
        "Save the edit control point to the control network. <strong>Shortcut: P</strong>");
    m_savePointButton->setWhatsThis(
        "Save the edit control point to the control network which is loaded into memory in its "
        "entirety. When a control point is selected for editing, a copy of the point is made so "
        "that the original control point remains in the network.");
    // The untouched palette is kept, so that savePoint() and modifyPoint() can take back the red
    // text that colorizeSaveButton() sets.
    m_savePointPalette = m_savePointButton->palette();
    connect(m_savePointButton, &QPushButton::clicked, this, &MatchTool::savePoint);
    QHBoxLayout *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_savePointButton);

    m_netFileLabel = new QLabel("Control Network: " + m_netFileName);
    m_netFileLabel->setToolTip("Name of opened control network file.");
    m_netFileLabel->setWhatsThis("Name of opened control network file.");

    m_templateFileLabel = new QLabel("Template File: " + m_pointEditor->templateFileName());
    m_templateFileLabel->setToolTip("Sub-pixel registration template File.");
    m_templateFileLabel->setWhatsThis(
        "FileName of the sub-pixel registration template.  Refer to "
        "$TAVIROOT/doc/documents/PatternMatch/PatternMatch.html for a description of the "
        "contents of this file.");

    QVBoxLayout *layout = new QVBoxLayout;
    layout->addWidget(m_netFileLabel);
    layout->addWidget(m_templateFileLabel);
    layout->addWidget(createTopSplitter());
    layout->addStretch();
    layout->addWidget(m_pointEditor);
    layout->addLayout(saveRow);

    QWidget *contents = new QWidget;
    contents->setLayout(layout);
    QScrollArea *scroll = new QScrollArea;
    scroll->setObjectName("MatchToolScroll");
    scroll->setWidget(contents);
    // Lets the contents grow with the window. Without it they would keep their own size and a
    // larger window would just show empty space around them.
    scroll->setWidgetResizable(true);
    contents->adjustSize();
    m_toolWindow->setCentralWidget(scroll);

    // From here on an emit of editPointChanged repaints the viewports, so a method that changes
    // the edit point emits it and does not need to paint by itself.
    connect(this, &MatchTool::editPointChanged, this, &MatchTool::paintAllViewports);
    // Comes last, so that the stored settings are applied to a finished window with its menus,
    // tool bar and contents.
    readSettings();
  }


  void MatchTool::createActions() {
    const QString icons = toolIconDir();
    // One row describes one action. The first field is a reference to the member pointer, so the
    // assignment at the end of the loop fills the member itself; a plain pointer in its place
    // would leave the member null.
    struct Spec {
      QAction *&action;
      const char *icon;
      const char *text;
      QKeySequence shortcut;
      const char *tip;
      const char *whatsThis;
      bool statusTip;
      void (MatchTool::*slot)();
    };
    // A null whatsThis or slot leaves that part out. m_closeAction has no slot in the table
    // because it is connected to close() of the tool window, which is not a method of this class
    // and would not fit the slot's type.
    const Spec specs[] = {
        {m_saveNetAction, "/mActionFileSave.png", "Save Control Network ...",
         QKeySequence(Qt::CTRL + Qt::Key_S), "Save current control network",
         "<b>Function:</b> Saves the current <i>control network</i>", true, &MatchTool::saveNet},
        {m_saveAsNetAction, "/mActionFileSaveAs.png", "Save Control Network &As...",
         QKeySequence(), "Save current control network to chosen file",
         "<b>Function:</b> Saves the current <i>control network</i> under chosen filename", true,
         &MatchTool::saveAsNet},
        {m_closeAction, "/fileclose.png", "&Close", QKeySequence(Qt::ALT + Qt::Key_F4),
         "Close this window",
         "<b>Function:</b> Closes the Match Tool window for this point <p><b>Shortcut:</b> "
         "Alt+F4 </p>",
         true, nullptr},
        {m_saveChipsAction, "/window_new.png", "Save registration chips", QKeySequence(),
         "Save registration chips",
         "<b>Function:</b> Save registration chips to file.  Each chip: pattern, search, fit "
         "will be saved to a separate file.",
         true, &MatchTool::saveChips},
        {m_showHideTemplateAction, "/view_text.png", "&View/edit registration template",
         QKeySequence(), "View and/or edit the registration template",
         "<b>Function:</b> Displays the curent registration template.  The user may edit and "
         "save changes under a chosen filename.",
         true, &MatchTool::showHideTemplateEditor},
        {m_openTemplateAction, "/fileopen.png", "&Open registration template", QKeySequence(),
         "Set registration template",
         "<b>Function:</b> Allows user to select a new file to set as the registration template",
         true, &MatchTool::openTemplateFile},
        {m_saveTemplateAction, "/mActionFileSave.png", "&Save template file", QKeySequence(),
         "Save the template file", "Save the registration template file", true,
         &MatchTool::saveTemplateFile},
        {m_saveTemplateAsAction, "/mActionFileSaveAs.png", "&Save template as...",
         QKeySequence(), "Save the template file as", "Save the registration template file as",
         true, &MatchTool::saveTemplateFileAs},
        {m_whatsThisAction, "/contexthelp.png", "&Whats's This",
         QKeySequence(Qt::SHIFT + Qt::Key_F1),
         "Activate What's This and click on items on user interface to see more information.",
         nullptr, false, &MatchTool::enterWhatsThisMode},
        {m_helpAction, "/help-contents.png", "Help", QKeySequence(), "Help", nullptr, false,
         &MatchTool::showHelp},
    };
    for (const Spec &spec : specs) {
      QAction *action = new QAction(QIcon(icons + spec.icon), spec.text, m_toolWindow);
      action->setShortcut(spec.shortcut);
      action->setToolTip(spec.tip);
      if (spec.statusTip) action->setStatusTip(spec.tip);
      if (spec.whatsThis) action->setWhatsThis(spec.whatsThis);
      if (spec.slot) connect(action, &QAction::triggered, this, spec.slot);
      spec.action = action;
    }
    connect(m_closeAction, &QAction::triggered, m_toolWindow.data(), &QMainWindow::close);
    // The check mark follows the template editor. Both start off, the editor hidden and the action
    // unchecked, and each trigger flips the mark and, through showHideTemplateEditor(), the
    // editor.
    m_showHideTemplateAction->setCheckable(true);
  }


  void MatchTool::createMenus() {
    // The menus and the tool bars hold the same action objects, so that disabling or checking an
    // action shows in every place that offers it.
    QMenu *file = m_toolWindow->menuBar()->addMenu("&File");
    file->addAction(m_saveNetAction);
    file->addAction(m_saveAsNetAction);
    file->addAction(m_closeAction);
    QMenu *registration = m_toolWindow->menuBar()->addMenu("&Registration");
    registration->addAction(m_openTemplateAction);
    registration->addAction(m_showHideTemplateAction);
    registration->addAction(m_saveChipsAction);
    QMenu *help = m_toolWindow->menuBar()->addMenu("&Help");
    help->addAction(m_whatsThisAction);
  }


  void MatchTool::createToolBars() {
    QToolBar *bar = new QToolBar(m_toolWindow);
    // QMainWindow tells its tool bars apart by object name when it saves or restores its state, so
    // a changed name would not match a state stored earlier.
    bar->setObjectName("TemplateEditorToolBar");
    bar->setFloatable(false);
    bar->addAction(m_saveNetAction);
    bar->addSeparator();
    bar->addAction(m_showHideTemplateAction);
    bar->addAction(m_saveChipsAction);
    bar->addAction(m_helpAction);
    bar->addAction(m_whatsThisAction);
    m_toolWindow->addToolBar(Qt::TopToolBarArea, bar);
  }


  // Builds the part above the chip editor: the point box over the two measure boxes on one side,
  // the template editor on the other. The left measure box has to be made before the right one,
  // which copies its tool tips from the left labels.
  QSplitter *MatchTool::createTopSplitter() {
    QSplitter *splitter = new QSplitter(Qt::Horizontal);

    QWidget *measures = new QWidget;
    QHBoxLayout *measureRow = new QHBoxLayout;
    measureRow->addWidget(createLeftMeasureGroupBox());
    measureRow->addWidget(createRightMeasureGroupBox());
    QVBoxLayout *first = new QVBoxLayout(measures);
    first->addWidget(createControlPointGroupBox());
    first->addStretch();
    first->addLayout(measureRow);
    splitter->addWidget(measures);

    // Leaves its result in m_templateEditorWidget, which is why the member is used right after the
    // call. The editor starts hidden and takes no room until showHideTemplateEditor() brings it
    // up.
    createTemplateEditorWidget();
    splitter->addWidget(m_templateEditorWidget);
    m_templateEditorWidget->hide();
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 3);
    return splitter;
  }


  QGroupBox *MatchTool::createControlPointGroupBox() {
    m_pointIdLabel = new QLabel;
    m_numMeasuresLabel = new QLabel;
    QVBoxLayout *labels = new QVBoxLayout;
    labels->addWidget(m_pointIdLabel);
    labels->addWidget(m_numMeasuresLabel);

    m_lockPointBox = new QCheckBox("Edit Lock Point");
    // The clicked signal comes from the user's clicks, not from setChecked() or toggle(). So the
    // code can set the box to match the point without changing the point in return. The other lock
    // and ignore boxes depend on this too.
    connect(m_lockPointBox, &QCheckBox::clicked, this, &MatchTool::setLockPoint);
    m_ignorePointBox = new QCheckBox("Ignore Point");
    connect(m_ignorePointBox, &QCheckBox::clicked, this, &MatchTool::setIgnorePoint);
    // The signal flips the box rather than setting it to a value, so it may be emitted only when
    // the box still shows the old state, as in measureSaved() after a set flag was cleared.
    connect(this, &MatchTool::ignorePointChanged, m_ignorePointBox, &QCheckBox::toggle);
    QVBoxLayout *boxes = new QVBoxLayout;
    boxes->addWidget(m_lockPointBox);
    boxes->addWidget(m_ignorePointBox);

    QHBoxLayout *layout = new QHBoxLayout;
    layout->addLayout(labels);
    layout->addStretch();
    layout->addLayout(boxes);
    QGroupBox *group = new QGroupBox("Control Point");
    group->setLayout(layout);
    return group;
  }


  QGroupBox *MatchTool::createLeftMeasureGroupBox() {
    m_leftCombo = new QComboBox;
    m_leftCombo->setToolTip("Choose left control measure");
    m_leftCombo->setWhatsThis("Choose left control measure identified by cube filename.");
    // Sends the events of the drop-down list through eventFilter(), which closes the list when the
    // pointer leaves it.
    m_leftCombo->view()->installEventFilter(this);
    // The activated signal stands for a choice by the user. setCurrentIndex() does not emit it, so
    // code that moves the selector to load another measure has to call selectLeftMeasure() as
    // well, as loadPoint() does.
    connect(m_leftCombo, QOverload<int>::of(&QComboBox::activated), this,
            &MatchTool::selectLeftMeasure);

    m_leftLockBox = new QCheckBox("Edit Lock Measure");
    connect(m_leftLockBox, &QCheckBox::clicked, this, &MatchTool::setLockLeftMeasure);
    m_leftIgnoreBox = new QCheckBox("Ignore Measure");
    connect(m_leftIgnoreBox, &QCheckBox::clicked, this, &MatchTool::setIgnoreLeftMeasure);
    connect(this, &MatchTool::ignoreLeftChanged, m_leftIgnoreBox, &QCheckBox::toggle);

    m_leftReferenceLabel = new QLabel;
    m_leftTypeLabel = new QLabel;
    m_leftSampleShiftLabel = new QLabel;
    m_leftSampleShiftLabel->setToolTip("Sample shift between apriori and current");
    m_leftSampleShiftLabel->setWhatsThis("The shift between the apriori sample and the current "
                                         "sample.  The apriori sample is set when creating a new "
                                         "measure.");
    m_leftLineShiftLabel = new QLabel;
    m_leftLineShiftLabel->setToolTip("Line shift between apriori and current");
    m_leftLineShiftLabel->setWhatsThis("The shift between the apriori line and the current "
                                       "line.  The apriori line is set when creating a new "
                                       "measure.");
    m_leftGoodnessLabel = new QLabel;
    m_leftGoodnessLabel->setToolTip("Goodness of Fit result from sub-pixel registration.");
    m_leftGoodnessLabel->setWhatsThis("Resulting Goodness of Fit from sub-pixel registration.");

    QVBoxLayout *layout = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_leftCombo, m_leftLockBox, m_leftIgnoreBox, m_leftReferenceLabel, m_leftTypeLabel,
             m_leftSampleShiftLabel, m_leftLineShiftLabel, m_leftGoodnessLabel}) {
      layout->addWidget(w);
    }
    QGroupBox *group = new QGroupBox("Left Measure");
    group->setLayout(layout);
    return group;
  }


  // Mirrors the left box, with PageUp and PageDown added to step through the measures. The tips of
  // the shift and goodness labels are copied from the left ones, so createLeftMeasureGroupBox()
  // must have run before; otherwise the left labels are still null.
  QGroupBox *MatchTool::createRightMeasureGroupBox() {
    m_rightCombo = new QComboBox;
    m_rightCombo->setToolTip(
        "Choose right control measure. <strong>Shorcuts: PageUp/PageDown</strong>");
    m_rightCombo->setWhatsThis("Choose right control measure identified by cube filename. "
                               "Note: PageUp selects previous measure; PageDown selects next "
                               "measure.");
    m_rightCombo->view()->installEventFilter(this);
    connect(m_rightCombo, QOverload<int>::of(&QComboBox::activated), this,
            &MatchTool::selectRightMeasure);
    // Anywhere in the tool window, not only in the selector.
    QShortcut *next = new QShortcut(QKeySequence(Qt::Key_PageDown), m_toolWindow);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, &MatchTool::nextRightMeasure);
    QShortcut *previous = new QShortcut(QKeySequence(Qt::Key_PageUp), m_toolWindow);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, &MatchTool::previousRightMeasure);

    m_rightLockBox = new QCheckBox("Edit Lock Measure");
    connect(m_rightLockBox, &QCheckBox::clicked, this, &MatchTool::setLockRightMeasure);
    m_rightIgnoreBox = new QCheckBox("Ignore Measure");
    connect(m_rightIgnoreBox, &QCheckBox::clicked, this, &MatchTool::setIgnoreRightMeasure);
    connect(this, &MatchTool::ignoreRightChanged, m_rightIgnoreBox, &QCheckBox::toggle);

    m_rightReferenceLabel = new QLabel;
    m_rightTypeLabel = new QLabel;
    m_rightSampleShiftLabel = new QLabel;
    m_rightLineShiftLabel = new QLabel;
    m_rightGoodnessLabel = new QLabel;
    const std::pair<QLabel *, QLabel *> alike[] = {{m_rightSampleShiftLabel, m_leftSampleShiftLabel},
                                                   {m_rightLineShiftLabel, m_leftLineShiftLabel},
                                                   {m_rightGoodnessLabel, m_leftGoodnessLabel}};
    for (const auto &pair : alike) {
      pair.first->setToolTip(pair.second->toolTip());
      pair.first->setWhatsThis(pair.second->whatsThis());
    }

    QVBoxLayout *layout = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_rightCombo, m_rightLockBox, m_rightIgnoreBox, m_rightReferenceLabel,
             m_rightTypeLabel, m_rightSampleShiftLabel, m_rightLineShiftLabel,
             m_rightGoodnessLabel}) {
      layout->addWidget(w);
    }
    QGroupBox *group = new QGroupBox("Right Measure");
    group->setLayout(layout);
    return group;
  }


  QAction *MatchTool::toolPadAction(ToolPad *pad) {
    const QString icon = toolIconDir() + "/match_points.png";
    // The flag is read when the button is made, so dropPadShortcut() takes effect only if it was
    // called before. Without the key, the "(T)" goes from the tool tip too.
    if (!m_padShortcut) {
      return toolPadButton(pad, icon, "Match Tool - Control Point Editor", QKeySequence(),
                           QString());
    }
    return toolPadButton(pad, icon, "Match Tool - Control Point Editor (T)", Qt::Key_T,
                         QString());
  }


  void MatchTool::dropPadShortcut() {
    m_padShortcut = false;
  }


  // Builds the page that stands for this tool in the stacked tool bar. Save, save as and help are
  // buttons on the shared actions and so follow their state and icon; opening has no such action,
  // and its button calls openNet() directly.
  QWidget *MatchTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QToolButton *open = new QToolButton(page);
    open->setIcon(QIcon(toolIconDir() + "/fileopen.png"));
    open->setToolTip("Open control network");
    open->setEnabled(true);
    connect(open, &QToolButton::clicked, this, &MatchTool::openNet);
    auto actionButton = [page](QAction *action) {
      QToolButton *button = new QToolButton(page);
      button->setDefaultAction(action);
      return button;
    };
    QToolButton *saveAs = actionButton(m_saveAsNetAction);
    QToolButton *save = actionButton(m_saveNetAction);
    QToolButton *help = actionButton(m_helpAction);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *button : {open, saveAs, save}) {
      button->setIconSize(QSize(22, 22));
      layout->addWidget(button);
    }
    layout->addStretch();
    help->setIconSize(QSize(22, 22));
    layout->addWidget(help);
    return page;
  }


  void MatchTool::readSettings() {
    ToolWindowSettings::restore(m_toolWindow, SettingsFile);
  }


  void MatchTool::writeSettings() const {
    ToolWindowSettings::store(m_toolWindow, SettingsFile);
  }


  void MatchTool::showToolWindow() {
    FrontWindow::show(m_toolWindow);
  }


  void MatchTool::enterWhatsThisMode() {
    QWhatsThis::enterWhatsThisMode();
  }


  // Help.

  void MatchTool::showHelp() {
    // The dialog is built anew at each call and shown without blocking, so the user can read it
    // and work with the tool at the same time.
    const QString icons = toolIconDir();
    // Gives an image tag, so that an icon can stand in the middle of a sentence. The tag is drawn
    // as a picture because addTab sets the labels to rich text explicitly, instead of leaving the
    // format to be detected.
    auto icon = [&icons](const char *name) {
      return "<img src=\"" + icons + name + "\" width=\"22\" height=\"22\">";
    };

    QDialog *help = new QDialog(m_toolWindow);
    help->setWindowTitle("Match Tool Help");
    // Wide enough for the four tabs side by side.
    help->resize(760, 600);
    QVBoxLayout *layout = new QVBoxLayout(help);

    QLabel *heading = new QLabel("<h2>Match Tool</h2>");
    QLabel *summary = new QLabel(
        "The Match Tool records registration points between the cubes displayed in the viewer: "
        "each point holds a sample and line on two or more cubes, refined by sub-pixel "
        "registration, and the points are kept in a control network file.");
    summary->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(summary);

    QTabWidget *tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    // Each paragraph becomes a wrapped label of its own on a page that follows the width of the
    // tab. Since the horizontal bar is off, long text wraps to that width and the page scrolls in
    // height alone.
    auto addTab = [tabs](const QString &title, const QStringList &paragraphs) {
      QWidget *page = new QWidget;
      QVBoxLayout *pageLayout = new QVBoxLayout(page);
      for (const QString &text : paragraphs) {
        QLabel *label = new QLabel(text);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        pageLayout->addWidget(label);
      }
      pageLayout->addStretch();
      QScrollArea *scroll = new QScrollArea;
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setWidget(page);
      tabs->addTab(scroll, title);
    };

    addTab("&Overview",
           {"<h2>Purpose</h2>",
            "The Match Tool creates, edits and deletes registration points between cubes that "
            "are displayed in the viewer. The points carry sample and line positions only: no "
            "latitude or longitude is ever used, so cubes without a camera model or map "
            "projection can be matched too. Unlike the control point editor, which measures "
            "points on the ground, this tool only relates image positions.",
            "The control network it writes can be used to compute an image-wide translation "
            "between cubes, or be exported to a spreadsheet or a plotting program. The "
            "<i>pairmatch</i> program is the automated counterpart of this tool: the networks it "
            "makes can be evaluated and edited here.",
            "The network is written as a binary control network file, which the network "
            "conversion programs can turn into PVL text.",
            "<b>Mouse buttons in a cube viewport:</b> Modify Point=Left, Delete Point=Middle, "
            "Create New Point=Right",
            "<b>Measure colors:</b> Green=Valid registration point; Yellow=Ignored point; "
            "Red=Active point being edited"});
    addTab("&Quick Start",
           {"<h2>Quick Start</h2>", "<h3>Preparation:</h3>",
            "Open the overlapping cubes you want to match in the viewer, then choose the Match "
            "Tool on the tool pad (" +
                icon("/match_points.png") + ").",
            "The active tool bar then offers: " + icon("/fileopen.png") +
                " open an existing control network (without one, a new network is created), " +
                icon("/mActionFileSaveAs.png") + " save the network under a new name, " +
                icon("/mActionFileSave.png") + " save it, and " + icon("/help-contents.png") +
                " show this help.",
            "<h3>Cube Viewport Functions:</h3>",
            "The Match Tool window opens when you click in a cube viewport. A left click "
            "modifies the closest point, a middle click deletes it and a right click creates a "
            "new point. All cubes of a point must be displayed before the point can be loaded "
            "into the editor."});
    addTab("&Control Point Editing",
           {"<h2>Control Point Editing</h2>",
            "<b>Left click:</b> the point closest to the click is loaded into the editor.",
            "<b>Middle click:</b> the closest point can be deleted, or some of its measures.",
            "<b>Right click:</b> a new point is started. A dialog asks for its id and lists the "
            "displayed cubes; right-click on each cube that should have a measure (the cube is "
            "highlighted), then press \"Done selecting measures\" to load the new point into "
            "the editor.",
            "<h4>Changing Control Measure Locations</h4>",
            "Move a measure by a left click in its chip viewport, with the arrow keys while the "
            "mouse is over the viewport, or with the arrow buttons above it.",
            "<h4>Other Point Editor Functions</h4>",
            "<b>Link Zoom</b> makes the right view follow the zoom of the left one. <b>No "
            "rotate</b> shows the right measure in its own geometry; <b>Rotate</b> turns it by "
            "the dial. <b>Show control points</b>, <b>Show crosshair</b> and <b>Circle</b> "
            "choose what is drawn over the chips.",
            icon("/blinkStart.png") + " starts and " + icon("/blinkStop.png") +
                " stops blinking between the left and right measure.",
            "<b>Register</b> (shortcut R) registers the right measure to the left to a "
            "fraction of a pixel; <b>Save Measures</b> (shortcut M) saves both measures into "
            "the point; <b>Save Point</b> (shortcut P) saves the point into the network."});
    addTab("&Pairmatch Guidance",
           {"<h2>Pairmatch Guidance</h2>",
            "In a control network made by the <i>pairmatch</i> program, all points share one "
            "reference measure, on the same cube, and the reference cannot be changed.",
            "A new point gets that reference when its cube was right-clicked while the point "
            "was created; otherwise an error is shown and no point is made.",
            "The reference is always loaded on the left. Saving with another measure on the "
            "left gives an error message, and the reference stays as it was.",
            "Networks made by older versions of that program do not mark themselves, and are "
            "edited without these rules."});
    layout->addWidget(tabs);

    QPushButton *close = new QPushButton(QIcon(icons + "/guiStop.png"), "&Close");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, help, &QDialog::close);
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    help->show();
  }


  // Serial numbers of the displayed cubes.

  SerialNumberList MatchTool::serialNumberList() {
    // The list is built anew at each call, so that it follows the cubes being opened and closed.
    // That reads a serial number per displayed cube, so a loop should take the list once before it
    // starts, as missingCubes() does.
    SerialNumberList list(false);
    if (!cubeViewportList()) return list;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      try {
        const QString file = viewport->cube()->fileName();
        const QString serial = SerialNumber::Compose(file, true);
        // If a.cub and b.cub both give the serial number S, the entry S is taken out again and the
        // two are listed as "a.cub" and "b.cub". The serial number stored in a measure can
        // therefore be a plain file name.
        if (list.hasSerialNumber(serial)) {
          // Two displayed cubes share a serial number: both go by their file names.
          const QString other = list.fileName(serial);
          list.Delete(serial);
          list.add(baseName(other), other);
          list.add(baseName(file), file);
        }
        else {
          list.add(file, true);
        }
      }
      catch (IException &) {
        // That cube is simply not in the list.
      }
    }
    return list;
  }


  QString MatchTool::serialNumber(MdiCubeViewport *viewport) {
    try {
      // A lookup that throws comes back as the text "Unknown", so that drawAllMeasurments() can
      // call this in the middle of painting without handling an error.
      return serialNumberList().serialNumber(viewport->cube()->fileName());
    }
    catch (IException &) {
      return "Unknown";
    }
  }


  QStringList MatchTool::missingCubes(ControlPoint *point) {
    // The result holds the serial numbers of the point's measures that have no displayed cube, in
    // measure order. An empty result is what modifyPoint() and deletePoint() require before they
    // load a point into the editor.
    SerialNumberList list = serialNumberList();
    QStringList missing;
    for (int i = 0; i < point->GetNumMeasures(); i++) {
      const QString serial = point->GetMeasure(i)->GetCubeSerialNumber();
      if (!list.hasSerialNumber(serial)) missing << serial;
    }
    return missing;
  }


  // Mouse releases in a viewport.

  void MatchTool::mouseButtonRelease(QPoint point, Qt::MouseButton button) {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) return;

    const QString file = viewport->cube()->fileName();
    const QString serial = serialNumberList().serialNumber(file);
    double sample = 0.0, line = 0.0;
    // The click arrives in viewport pixels, but the network stores positions on the cube. The
    // result comes back in sample and line and no longer depends on zoom or scrolling.
    viewport->viewportToCube(point.x(), point.y(), sample, line);

    // The viewport passes modifier bits in the button: only a plain button acts.
    if (button == Qt::LeftButton) {
      if (!m_controlNet || m_controlNet->GetNumPoints() == 0) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for editing.  Create points using the right "
                             "mouse button.");
        return;
      }
      ControlPoint *closest = nullptr;
      try {
        closest = m_controlNet->FindClosest(serial, sample, line);
      }
      catch (IException &e) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "Cannot find point for editing." + e.toString());
        return;
      }
      modifyPoint(closest);
    }
    else if (button == Qt::MiddleButton) {
      if (!m_controlNet || m_controlNet->GetNumPoints() == 0) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for deleting.  Create points using the right "
                             "mouse button.");
        return;
      }
      ControlPoint *closest = m_controlNet->FindClosest(serial, sample, line);
      if (!closest) {
        QMessageBox::warning(m_toolWindow, "Warning",
                             "No points exist for deleting.  Create points using the right "
                             "mouse button.");
        return;
      }
      deletePoint(closest);
    }
    else if (button == Qt::RightButton) {
      // An open dialog means that a point is being built. Further right clicks then add measures
      // to that point, and a second one cannot be started before it is finished or cancelled.
      if (m_newPointDialog) {
        addMeasure(viewport, sample, line);
        return;
      }
      // After an open that was cancelled or failed there is no network: start an empty one.
      if (!m_controlNet) m_controlNet = new ControlNet;
      try {
        createPoint(viewport, sample, line);
        // Kept only once createPoint() has succeeded. loadPoint() uses it a single time to put the
        // cube of the first click on the left, unless the point has an explicit reference.
        m_leftFileHint = file;
      }
      catch (IException &e) {
        QMessageBox::critical(m_toolWindow, "Error",
                              "Cannot create control point.\n\n" + e.toString());
      }
    }
  }


  // Creating a point.

  ControlMeasure *MatchTool::newMeasure(MdiCubeViewport *viewport, double sample, double line) {
    // Makes a manual measure at the given cube position, under the serial number of the viewport's
    // cube, or under "Unknown" when that lookup fails. The caller has to add it to a point, as
    // both callers do, or delete it.
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(serialNumber(viewport));
    measure->SetCoordinate(sample, line);
    measure->SetType(ControlMeasure::Manual);
    measure->SetDateTime();
    measure->SetChooserName(Application::UserName());
    return measure;
  }


  void MatchTool::createPoint(MdiCubeViewport *viewport, double sample, double line) {
    // The dialog does not block: the user goes on clicking cubes, and the measures arrive through
    // addMeasure(). It ends in doneWithMeasures() or cancelNewPoint(), and m_newPointDialog and
    // m_newPoint belong together for that time. The network is used without a test, so there must
    // be one, which mouseButtonRelease() sees to.
    m_newPointDialog = new MatchToolNewPointDialog(*m_controlNet, m_lastPointId, m_toolWindow);
    connect(m_newPointDialog, &MatchToolNewPointDialog::measuresFinished, this,
            &MatchTool::doneWithMeasures);
    connect(m_newPointDialog, &MatchToolNewPointDialog::newPointCanceled, this,
            &MatchTool::cancelNewPoint);
    QStringList files;
    for (MdiCubeViewport *vp : *cubeViewportList()) files << baseName(vp->cube()->fileName());
    // The list is filled before highlightFile() is asked to mark the clicked cube in it. Both go
    // by base names, so the two calls have to shorten the path in the same way.
    m_newPointDialog->setFiles(files);
    m_newPointDialog->show();
    m_newPointDialog->highlightFile(baseName(viewport->cube()->fileName()));

    m_newPoint = new ControlPoint;
    m_newPoint->SetType(ControlPoint::Free);
    m_newPoint->SetChooserName(Application::UserName());
    // The point starts with the measure of the click that began it, so the user does not need to
    // click the first cube again.
    m_newPoint->Add(newMeasure(viewport, sample, line));
    paintAllViewports();
  }


  void MatchTool::addMeasure(MdiCubeViewport *viewport, double sample, double line) {
    // Needs a point under construction: the dialog and m_newPoint are used without a test, because
    // mouseButtonRelease() comes here only while the dialog exists.
    m_newPointDialog->highlightFile(baseName(viewport->cube()->fileName()));
    m_newPointDialog->raise();
    ControlMeasure *measure = newMeasure(viewport, sample, line);
    // One measure per cube: the last click wins.
    if (m_newPoint->HasSerialNumber(measure->GetCubeSerialNumber())) {
      m_newPoint->Delete(m_newPoint->GetMeasure(measure->GetCubeSerialNumber()));
    }
    m_newPoint->Add(measure);
    paintAllViewports();
  }


  void MatchTool::cancelNewPoint() {
    // The dialog is the sender: it goes once its signal has returned.
    m_newPointDialog->deleteLater();
    // Cleared at once, although the dialog itself lives on until control is back in the event
    // loop. A right click that comes after this has to start a new point instead of adding to the
    // cancelled one.
    m_newPointDialog = nullptr;
    delete m_newPoint;
    m_newPoint = nullptr;
    // Otherwise the cube of the cancelled point could decide the left side of the next point that
    // is loaded without an explicit reference.
    m_leftFileHint.clear();
    paintAllViewports();
  }


  void MatchTool::doneWithMeasures() {
    // The id is also remembered for the next new point, whose dialog gets it in createPoint().
    m_lastPointId = m_newPointDialog->pointId();
    m_newPoint->SetId(m_lastPointId);

    // A refusal leaves the dialog and the new point in place, with the measures chosen so far. The
    // user can right-click the required cube and finish again, without starting over.
    if (m_pairmatchNet) {
      if (!m_newPoint->HasSerialNumber(m_pairmatchRefSerial)) {
        QMessageBox::critical(
            m_toolWindow, "Error",
            "This is a pairmatch network which needs the cube with serial number " +
                m_pairmatchRefSerial +
                " as the reference measure.  This new control point does not have a measure "
                "for that serial number, so this point cannot be created until the cube listed "
                "above is added (Right-click on cube).");
        m_newPointDialog->show();
        return;
      }
      // Has to be set before loadPoint(), which puts an explicit reference on the left. Without it
      // the left side would go to the cube of the first click, which need not be the reference.
      m_newPoint->SetRefMeasure(m_pairmatchRefSerial);
    }

    // The old edit point goes before its pointer is overwritten. After that the new point changes
    // hands: m_editPoint owns it, and clearing m_newPoint keeps it from being deleted twice and
    // lets drawAllMeasurments() show the edit point again.
    dropEditPoint();
    m_editPoint = m_newPoint;
    m_newPoint = nullptr;
    m_newPointDialog->deleteLater();
    m_newPointDialog = nullptr;

    loadPoint();
    showToolWindow();
    showTemplateInUse();
    emit editPointChanged();
    // Red from the start, since the point exists in m_editPoint alone and is not in the network
    // until savePoint() puts it there.
    colorizeSaveButton();
  }


  // Loading a point for editing.

  void MatchTool::dropEditPoint() {
    // A point with a parent is part of a network and is left for that network to delete; a copy
    // without one belongs to this tool. The pointer is cleared in both cases, and null tells the
    // other methods that nothing is loaded.
    if (m_editPoint && !m_editPoint->Parent()) delete m_editPoint;
    m_editPoint = nullptr;
  }


  void MatchTool::modifyPoint(ControlPoint *point) {
    // The tests come before anything is replaced, so that a refused point leaves the one already
    // in the editor as it was, unsaved edits included.
    if (point->GetNumMeasures() == 0) {
      QMessageBox::warning(m_toolWindow, "Warning", "This point has no measures.");
      emit editPointChanged();
      return;
    }
    // loadPoint() looks up a file name for each measure of the point, so all the cubes have to be
    // displayed and not just the two that are shown first.
    const QStringList missing = missingCubes(point);
    if (!missing.isEmpty()) {
      QString text = "This point is missing cubes and cannot be loaded into the editor. Open "
                     "the cubes for the following measures before selecting this point.\n\n";
      for (const QString &serial : missing) text += serial + "\n";
      QMessageBox::critical(m_toolWindow, "Missing Cubes", text);
      return;
    }

    // The editor works on a copy, so the point in the network stays as it is until savePoint().
    // Edits to the previous copy that were not saved go with it in dropEditPoint().
    ControlPoint *copy = new ControlPoint(*point);
    dropEditPoint();
    m_editPoint = copy;
    loadPoint();
    showToolWindow();
    showTemplateInUse();
    emit editPointChanged();
    // The fresh copy equals the point in the network, so the red left by unsaved edits to the
    // previous point is taken back.
    m_savePointButton->setPalette(m_savePointPalette);
  }


  void MatchTool::loadPoint() {
    // Fills the panels from m_editPoint, which must be set. It also serves as a way back: the
    // select calls at the end replace both measure copies, so changes that measureSaved() has not
    // taken over are lost. refresh() cuts the id out of this label by the length of the prefix, so
    // the prefix has to be the same in both places.
    m_pointIdLabel->setText("Point ID:  " + m_editPoint->GetId());
    m_numMeasuresLabel->setText("Number of Measures:  " +
                                QString::number(m_editPoint->GetNumMeasures()));
    m_lockPointBox->setChecked(m_editPoint->IsEditLocked());
    m_ignorePointBox->setChecked(m_editPoint->IsIgnored());

    m_leftCombo->clear();
    m_rightCombo->clear();
    // m_pointFiles runs parallel to both selectors and to the measures of the point: index i means
    // the same measure in each. selectMeasure() depends on it to get from an entry to its full
    // path, so they are cleared and filled together.
    m_pointFiles.clear();
    SerialNumberList list = serialNumberList();
    const bool explicitReference = m_editPoint->IsReferenceExplicit();
    for (int i = 0; i < m_editPoint->GetNumMeasures(); i++) {
      const ControlMeasure *measure = m_editPoint->GetMeasure(i);
      const QString file = list.fileName(measure->GetCubeSerialNumber());
      m_pointFiles << file;
      m_leftCombo->addItem(baseName(file));
      m_rightCombo->addItem(baseName(file));
      if (explicitReference && m_editPoint->IndexOfRefMeasure() == i) {
        m_leftCombo->setItemData(i, referenceFont(), Qt::FontRole);
        m_rightCombo->setItemData(i, referenceFont(), Qt::FontRole);
      }
    }

    // An explicit reference decides the left side; next comes the cube of the click that started a
    // new point, and otherwise measure 0. findText() gives -1 when the hinted cube is not in this
    // point, which std::max turns into 0.
    int left = 0;
    if (explicitReference) {
      left = m_editPoint->IndexOfRefMeasure();
    }
    else if (!m_leftFileHint.isEmpty()) {
      left = std::max(0, m_leftCombo->findText(baseName(m_leftFileHint),
                                               Qt::MatchFixedString | Qt::MatchCaseSensitive));
      // Good for one loading only. Left in place, it would go on choosing the left side for points
      // loaded later.
      m_leftFileHint.clear();
    }
    // The right side takes the first measure that is not on the left: left 0 gives right 1, and
    // left 2 gives right 0.
    int right = left == 0 ? 1 : 0;
    // A one-measure point shows its measure on both sides.
    if (right > m_editPoint->GetNumMeasures() - 1) right = 0;

    m_rightCombo->setCurrentIndex(right);
    m_leftCombo->setCurrentIndex(left);
    selectLeftMeasure(left);
    selectRightMeasure(right);
    loadMeasureTable();
  }


  void MatchTool::selectLeftMeasure(int index) {
    selectMeasure(index, true);
  }


  void MatchTool::selectRightMeasure(int index) {
    selectMeasure(index, false);
  }


  // Loads one side with a fresh copy of the measure and a newly opened cube. The point editor gets
  // plain pointers to both, and the tool goes on owning them. Changes in the old copy that
  // measureSaved() did not take over are dropped. Returns false for an index outside m_pointFiles
  // or when the serial number lookup fails, and the side then keeps what it has.
  bool MatchTool::selectMeasure(int index, bool left) {
    QComboBox *combo = left ? m_leftCombo : m_rightCombo;
    // References to the members, not copies of the pointers, so that the deletes and assignments
    // below act on the members of the chosen side.
    ControlMeasure *&measure = left ? m_leftMeasure : m_rightMeasure;
    Cube *&cube = left ? m_leftCube : m_rightCube;
    if (!m_editPoint || index < 0 || index >= m_pointFiles.size()) return false;

    const QString file = m_pointFiles[index];
    QString serial;
    try {
      // Looked up again for the cubes displayed now, since a cube may have been closed after
      // loadPoint() filled the selectors.
      serial = serialNumberList().serialNumber(file);
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "Make sure the correct cube is opened.\n\n" + e.toString());
      const int current =
          cube ? combo->findText(baseName(cube->fileName()),
                                 Qt::MatchFixedString | Qt::MatchCaseSensitive)
               : -1;
      // The user's choice has already moved the selector. It goes back to the cube this side still
      // shows, or to the first entry when there is none or its name is not found.
      combo->setCurrentIndex(std::max(0, current));
      return false;
    }

    // The cube opens before the old copy and cube go, so that a cube that
    // cannot be opened leaves the editor with the measure it shows.
    std::unique_ptr<ControlMeasure> copy(new ControlMeasure(*m_editPoint->GetMeasure(serial)));
    std::unique_ptr<Cube> opened(new Cube);
    opened->open(file, "r");
    // From here to the set call below the editor still holds pointers to the deleted objects, so
    // nothing that makes it draw or read them may come in between.
    delete measure;
    delete cube;
    measure = copy.release();
    cube = opened.release();
    if (left) {
      m_pointEditor->setLeftMeasure(measure, cube, m_editPoint->GetId());
    }
    else {
      m_pointEditor->setRightMeasure(measure, cube, m_editPoint->GetId());
    }
    updateMeasureInfo(left);
    return true;
  }


  void MatchTool::nextRightMeasure() {
    const int index = m_rightCombo->currentIndex();
    // Stops at the last entry and does not wrap around. An empty selector has index -1 and count
    // 0, so the test reads -1 >= -1 and returns as well.
    if (index >= m_rightCombo->count() - 1) return;
    // Moving the selector does not load anything by itself, so the select call has to follow with
    // the same index.
    m_rightCombo->setCurrentIndex(index + 1);
    selectRightMeasure(index + 1);
  }


  void MatchTool::previousRightMeasure() {
    const int index = m_rightCombo->currentIndex();
    // Covers the first entry and also the -1 of an empty selector.
    if (index <= 0) return;
    m_rightCombo->setCurrentIndex(index - 1);
    selectRightMeasure(index - 1);
  }


  void MatchTool::updateLeftMeasureInfo() {
    updateMeasureInfo(true);
  }


  void MatchTool::updateRightMeasureInfo() {
    updateMeasureInfo(false);
  }


  // Shows the state of the side's own copy, changes not yet saved into the point included. The
  // lock box is the exception: it goes through IsMeasureLocked(), which reads the edit point and
  // also counts the lock of the point itself.
  void MatchTool::updateMeasureInfo(bool left) {
    ControlMeasure *measure = left ? m_leftMeasure : m_rightMeasure;
    if (!measure || !m_editPoint) return;
    const QString serial = measure->GetCubeSerialNumber();
    (left ? m_leftLockBox : m_rightLockBox)->setChecked(IsMeasureLocked(serial));
    (left ? m_leftIgnoreBox : m_rightIgnoreBox)->setChecked(measure->IsIgnored());

    // A reference that was not chosen explicitly is shown as False, even if the point can name
    // one.
    const bool reference =
        m_editPoint->IsReferenceExplicit() && m_editPoint->GetReferenceSN() == serial;
    (left ? m_leftReferenceLabel : m_rightReferenceLabel)
        ->setText(QString("Reference: ") + (reference ? "True" : "False"));
    (left ? m_leftTypeLabel : m_rightTypeLabel)
        ->setText("Measure Type: " + ControlMeasure::MeasureTypeToString(measure->GetType()));
    (left ? m_leftSampleShiftLabel : m_rightSampleShiftLabel)
        ->setText("Sample Shift: " + numberOrNull(measure->GetSampleShift()));
    (left ? m_leftLineShiftLabel : m_rightLineShiftLabel)
        ->setText("Line Shift: " + numberOrNull(measure->GetLineShift()));
    (left ? m_leftGoodnessLabel : m_rightGoodnessLabel)
        ->setText("Goodness of Fit: " +
                  numberOrNull(measure->GetLogData(ControlMeasureLogData::GoodnessOfFit)
                                   .GetNumericalValue()));
  }


  // A locked point also locks its explicit reference, whatever the measure's own flag says, while
  // the other measures go by their own flag. With the point locked, A as its reference and neither
  // A nor B locked by itself, A gives true and B gives false. The serial number has to belong to a
  // measure of the edit point.
  bool MatchTool::IsMeasureLocked(QString serialNumber) {
    if (!m_editPoint) return false;
    if (m_editPoint->IsEditLocked() && m_editPoint->IsReferenceExplicit() &&
        m_editPoint->GetReferenceSN() == serialNumber) {
      return true;
    }
    return m_editPoint->GetMeasure(serialNumber)->IsEditLocked();
  }


  bool MatchTool::eventFilter(QObject *object, QEvent *event) {
    // Returning false lets other events go on to the list as usual, while the true at the end
    // keeps a Leave from it.
    if (event->type() != QEvent::Leave) return false;
    // The pointer left an open drop-down list: close it and show its side again.
    if (object == m_leftCombo->view()) {
      m_leftCombo->hidePopup();
      updateLeftMeasureInfo();
    }
    else if (object == m_rightCombo->view()) {
      m_rightCombo->hidePopup();
      updateRightMeasureInfo();
    }
    return true;
  }


  void MatchTool::colorizeSaveButton() {
    // Starts from the button's present palette and changes the text color alone, so that repeated
    // calls make no difference. Red stands for an edit point with changes the network does not
    // have yet.
    QPalette palette = m_savePointButton->palette();
    palette.setBrush(QPalette::ButtonText, QBrush(Qt::red, Qt::SolidPattern));
    m_savePointButton->setPalette(palette);
  }


  void MatchTool::savePoint() {
    // Copies the edit point into the network in memory; no file is written here. The edit point
    // stays a separate object, so edits made after this need another save.
    if (!m_editPoint || !m_controlNet) return;
    ControlPoint *copy = new ControlPoint(*m_editPoint);
    // A point the network already has is overwritten in place, so that the network keeps its own
    // object, and the temporary copy is deleted. Under a new id the copy itself goes into the
    // network, and deleting it here would leave the network with a dead pointer.
    if (m_controlNet->ContainsPoint(copy->GetId())) {
      *m_controlNet->GetPoint(copy->GetId()) = *copy;
      delete copy;
    }
    else {
      m_controlNet->AddPoint(copy);
    }
    m_savePointButton->setPalette(m_savePointPalette);
    emit editPointChanged();
    // What exiting() and openNet() look at when they decide whether to ask about saving the
    // network to a file.
    m_netChanged = true;
    m_pointEditor->refreshChips();
  }


  void MatchTool::refresh() {
    if (m_editPoint) {
      // The id is read back from the label: "Point ID:  p7" loses the 11 characters of the prefix,
      // and "p7" is left. The two blanks after the colon count, so the text has to match the one
      // in loadPoint() exactly.
      const QString id = m_pointIdLabel->text().remove(0, QString("Point ID:  ").size());
      // A point that the network no longer holds is let go, so that the editor does not go on with
      // a copy of something that was removed.
      if (!m_controlNet || !m_controlNet->ContainsPoint(id)) {
        dropEditPoint();
        emit editPointChanged();
      }
    }
    paintAllViewports();
  }


  void MatchTool::updatePointInfo(QString pointId) {
    // Takes over just the lock and ignore flags of the network's point; other edits in the copy
    // remain. Nothing happens when the id is not that of the loaded point, so the call may come
    // for a change to some other point.
    if (!m_editPoint || !m_controlNet || m_editPoint->GetId() != pointId ||
        !m_controlNet->ContainsPoint(pointId)) {
      return;
    }
    const ControlPoint *point = m_controlNet->GetPoint(pointId);
    // Unlocked first, so that the ignored flag can follow.
    m_editPoint->SetEditLock(false);
    m_editPoint->SetIgnored(point->IsIgnored());
    m_editPoint->SetEditLock(point->IsEditLocked());
    m_lockPointBox->setChecked(m_editPoint->IsEditLocked());
    m_ignorePointBox->setChecked(m_editPoint->IsIgnored());
  }


  void MatchTool::clearEditPoint() {
    // The window is gone; the copy must not be left behind.
    dropEditPoint();
  }


  // Networks.

  void MatchTool::activateTool() {
    // A network that exists is kept, so that changing to another tool and back does not lose the
    // points in it.
    if (!m_controlNet) m_controlNet = new ControlNet;
  }


  void MatchTool::openNet() {
    // All that hangs on the old network goes with it: the edit point, the point under construction
    // and its dialog. The new file is chosen after that, so a cancelled file dialog leaves the
    // tool without a network until the next activation or right click starts an empty one.
    if (m_controlNet) {
      // A network without points, or without changes since it was read or written, is dropped
      // without a question.
      if (m_controlNet->GetNumPoints() != 0 && m_netChanged) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            m_toolWindow, "Save current control net?",
            "A control net has already been created.  Do you want to save before opening a "
            "new control net?",
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
          saveAsNet();
          // The save asked for did not happen (no name, or the write failed):
          // the network is kept rather than lost with the new one.
          if (m_netChanged) return;
        }
      }
      m_toolWindow->hide();
      // m_controlNet acts as a guarded pointer and is null once its object is deleted. The tests
      // for a missing network in the other methods rely on this, as nothing here sets it to null.
      delete m_controlNet.data();
      dropEditPoint();
      delete m_newPoint;
      m_newPoint = nullptr;
      if (m_newPointDialog) {
        m_newPointDialog->close();
        delete m_newPointDialog;
        m_newPointDialog = nullptr;
      }
    }
    m_netChanged = false;
    // The rule of a network made by pairmatch goes with that network: a
    // network that fails to open, or none, is not one.
    m_pairmatchNet = false;
    m_pairmatchRefSerial.clear();

    const QString filter = "Control net (*.net *.cnet *.ctl);;Pvl file (*.pvl);;"
                           "Text file (*.txt);;All (*)";
    m_netFileName =
        GuiServices::getOpenFileName(m_parentWidget, "Select a control network", ".", filter);
    // Covers the slow reading. restore() is called by hand below so that the error message does
    // not appear under a busy cursor. The destructor's later call then does nothing, and it still
    // gives the cursor back if another kind of exception leaves the method.
    CursorOverride busy(Qt::BusyCursor);
    if (!m_netFileName.isEmpty()) {
      try {
        ChosenFileName::requireWhole(m_netFileName);
        Progress progress;
        m_controlNet = new ControlNet(m_netFileName, &progress);
        // The network id is what tells a pairmatch network from others. Its points share one
        // reference, so that of the first point holds for all of them. The flag is set after this
        // lookup, so that a lookup that throws does not leave the rule switched on.
        if (m_controlNet->GetNetworkId() == "Pairmatch") {
          m_pairmatchRefSerial = m_controlNet->GetPoint(0)->GetReferenceSN();
          m_pairmatchNet = true;
        }
      }
      catch (IException &e) {
        busy.restore();
        QMessageBox::critical(m_toolWindow, "Error",
                              "Invalid control network.  \n" + e.toString());
        // With the name empty, saveNet() sends the user to Save As instead of writing a later
        // network over the file that could not be read.
        m_netFileName.clear();
        delete m_controlNet.data();
        return;
      }
    }
    busy.restore();
    m_toolWindow->setWindowTitle("Match Tool - Control Network File: " + m_netFileName);
    m_netFileLabel->setText("Control Network: " + m_netFileName);
    paintAllViewports();
  }


  void MatchTool::saveNet() {
    // openNet() and saveAsNet() leave a name set only with a network in place, so a name that is
    // not empty also means that m_controlNet can be used below.
    if (m_netFileName.isEmpty()) {
      QMessageBox::critical(m_toolWindow, "Error",
                            "This is a new network, you must select \"Save As\" under the File "
                            "Menu or on the toolbar.");
      return;
    }
    try {
      // Write() reports a failure by throwing, which skips the next line, so a network that was
      // not written still counts as changed.
      m_controlNet->Write(m_netFileName);
      m_netChanged = false;
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, tr("Error Writing Control Net"), e.toString());
    }
  }


  void MatchTool::saveAsNet() {
    // After an open that was cancelled or failed there is no network to write.
    if (!m_controlNet) return;
    const QString fileName = GuiServices::getSaveFileName(
        m_parentWidget, "Choose filename to save under", ".", "Control Files (*.net)");
    if (fileName.isEmpty()) return;
    try {
      ChosenFileName::requireWhole(fileName);
      // The flag and the file name change only after the write has worked. openNet() looks at
      // m_netChanged after calling this to learn whether the save took place, since there is no
      // return value. A failed write also leaves saveNet() with the former name.
      m_controlNet->Write(fileName);
      m_netChanged = false;
      m_netFileName = fileName;
    }
    catch (IException &e) {
      QMessageBox::critical(m_toolWindow, tr("Error Writing Control Net"), e.toString());
    }
  }


  void MatchTool::exiting() {
    // The point comes before the network: savePoint() puts it into the network and sets
    // m_netChanged, which in turn brings up the second question. In the other order a point added
    // here would miss the chance to be written to the file.
    if (m_editPoint && (!m_controlNet || m_controlNet->GetNumPoints() == 0 ||
                        !m_controlNet->ContainsPoint(m_editPoint->GetId()))) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          m_toolWindow, "Save point in editor", "\n\nDo you want to save the point in the editor?",
          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
      if (answer == QMessageBox::Yes) savePoint();
    }
    if (m_controlNet && m_controlNet->GetNumPoints() != 0 && m_netChanged) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          m_toolWindow, "Save current control net?",
          "The currently open control net has changed.  Do you want to save?",
          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
      if (answer == QMessageBox::Yes) saveAsNet();
    }
  }


  // Drawing.

  void MatchTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    drawAllMeasurments(viewport, painter);
  }


  void MatchTool::drawAllMeasurments(MdiCubeViewport *viewport, QPainter *painter) {
    if ((!m_controlNet || m_controlNet->GetNumPoints() == 0) && !m_newPoint && !m_editPoint) {
      return;
    }
    const QString serial = serialNumber(viewport);
    const QPen red(QBrush(QColor(255, 0, 0)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Two strokes that reach 5 pixels to each side of the measure, so at x = 100 the horizontal
    // one runs from 95 to 105. The size is in viewport pixels and does not grow with the zoom.
    auto cross = [viewport, painter](const ControlMeasure *measure) {
      int x = 0, y = 0;
      viewport->cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
      painter->drawLine(x - 5, y, x + 5, y);
      painter->drawLine(x, y - 5, x, y + 5);
    };

    if (m_newPoint && m_newPoint->HasSerialNumber(serial)) {
      painter->setPen(red);
      cross(m_newPoint->GetMeasure(serial));
    }
    if (!m_controlNet || !m_controlNet->GetCubeSerials().contains(serial)) return;

    const QPen yellow(QColor(255, 255, 0), 1);
    const QPen green(QColor(0, 255, 0), 1);
    for (const ControlMeasure *measure : m_controlNet->GetMeasuresInCube(serial)) {
      // An ignored point takes all its measures with it, so either flag is enough for yellow.
      const bool ignored = measure->Parent()->IsIgnored() || measure->IsIgnored();
      painter->setPen(ignored ? yellow : green);
      cross(measure);
    }
    // Drawn last, so that the red cross lies over the one from the network. After a measure was
    // moved and not yet saved to the network, both places can be seen. While a new point is built,
    // red is left to that point.
    if (m_editPoint && !m_newPoint && m_editPoint->HasSerialNumber(serial)) {
      painter->setPen(red);
      cross(m_editPoint->GetMeasure(serial));
    }
  }


  void MatchTool::paintAllViewports() {
    // There is no list to go through when the tool has no viewports. update() just schedules a
    // repaint, so several calls during one action do little extra work; the drawing itself arrives
    // later through paintViewport().
    if (!cubeViewportList()) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) viewport->viewport()->update();
  }


  // Deleting.

  void MatchTool::deletePoint(ControlPoint *point) {
    // Deletes a whole point or some of its measures, by way of an edit copy. With all cubes
    // displayed the trimmed copy is loaded into the editor, and the user still has to save it into
    // the network. With cubes missing it cannot be loaded, so the trimmed copy goes straight into
    // the network. Deleting the whole point acts on the network at once in both cases.
    const QStringList missing = missingCubes(point);
    if (!missing.isEmpty()) {
      QString text = "This point is missing cubes for the following measures and cannot be "
                     "loaded into the editor. Do you still want to delete this point?\n\n";
      for (const QString &serial : missing) text += serial + "\n";
      QMessageBox box(QMessageBox::Critical, "Missing Cubes", text, QMessageBox::NoButton,
                      m_toolWindow);
      QPushButton *yes = box.addButton("Yes", QMessageBox::AcceptRole);
      box.addButton("No", QMessageBox::RejectRole);
      box.setDefaultButton(yes);
      box.exec();
      // Any way out of the box other than the Yes button keeps the point.
      if (box.clickedButton() != yes) return;
      m_toolWindow->hide();
    }

    // The measures are removed from a copy, so the point in the network still has them all if the
    // dialog below is cancelled.
    ControlPoint *copy = new ControlPoint(*point);
    dropEditPoint();
    m_editPoint = copy;
    if (missing.isEmpty()) {
      loadPoint();
      emit editPointChanged();
    }

    MatchToolDeletePointDialog dialog;
    const QString id = m_editPoint->GetId();
    dialog.pointIdValue->setText(id);
    SerialNumberList list = serialNumberList();
    // listed[row] is the measure behind that row of the dialog's list. The two are filled in the
    // same order, and sorting the list would make the rows point to the wrong measures.
    QList<ControlMeasure *> listed;
    for (int i = 0; i < m_editPoint->GetNumMeasures(); i++) {
      ControlMeasure *measure = m_editPoint->GetMeasure(i);
      const QString serial = measure->GetCubeSerialNumber();
      // A measure without a displayed cube has no file name here and is listed by its serial
      // number instead.
      dialog.fileList->addItem(list.hasSerialNumber(serial) ? list.fileName(serial) : serial);
      listed << measure;
    }
    if (dialog.exec() != QDialog::Accepted) return;

    QList<ControlMeasure *> chosen;
    for (int row = 0; row < dialog.fileList->count(); row++) {
      if (dialog.fileList->item(row)->isSelected()) chosen << listed[row];
    }
    const int n = chosen.size();

    bool whole = dialog.deleteAllCheckBox->isChecked();
    // Choosing every measure one by one comes to the same as deleting the point, as no measure
    // would be left. Since the check box was not ticked, the user is asked before it is treated
    // that way.
    if (!whole && n == m_editPoint->GetNumMeasures()) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          m_toolWindow, "Delete control point",
          "You have selected all measures in this point to be deleted.  This control point "
          "will be deleted.  Do you want to delete this control point?",
          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
      if (answer == QMessageBox::No) return;
      whole = true;
    }

    if (whole) {
      m_toolWindow->hide();
      // A result of 2 means that the point is edit locked and still in the network.
      if (m_controlNet->DeletePoint(id) == 2) {
        QMessageBox::information(m_toolWindow, "EditLocked Point",
                                 "This point is EditLocked and cannot be deleted.");
        return;
      }
      dropEditPoint();
    }
    else {
      // Each entry stands for the measure it was listed for: the measures
      // were taken before any is deleted.
      int locked = 0;
      for (ControlMeasure *measure : chosen) {
        if (m_editPoint->IsReferenceExplicit() &&
            m_editPoint->GetReferenceSN() == measure->GetCubeSerialNumber()) {
          if (!askYesNo("Delete Reference measure?",
                        "You are trying to delete the Reference measure.  Do you really want to "
                        "delete the Reference measure?")) {
            // If the reference was the sole choice, a refusal leaves nothing to delete, and the
            // marks for a change at the end are skipped. With others chosen, just the reference is
            // passed over.
            if (n == 1) return;
            continue;
          }
        }
        // Delete() returns 1 for an edit locked measure, which stays in the point. With three
        // chosen and one of them locked, the message below begins with "1 / 3".
        if (m_editPoint->Delete(measure) == 1) locked++;
      }
      if (locked > 0) {
        QMessageBox::information(m_toolWindow, "EditLocked Measures",
                                 QString::number(locked) + " / " + QString::number(n) +
                                     " measures are EditLocked and were not deleted.");
      }
      // The selectors, m_pointFiles and the table still follow the measures from before the
      // deletion, so the loaded point is shown afresh from the start.
      if (missing.isEmpty()) {
        loadPoint();
        showToolWindow();
        showTemplateInUse();
      }
      else {
        *m_controlNet->GetPoint(id) = *m_editPoint;
        // The network has the result already, so there is nothing left to edit or save.
        dropEditPoint();
      }
    }

    m_netChanged = true;
    // A null edit point means that the deletion is already in the network. Only a trimmed copy
    // that still waits for savePoint() turns the button red.
    if (m_editPoint) colorizeSaveButton();
    emit editPointChanged();
  }


  bool MatchTool::askYesNo(const QString &title, const QString &text) {
    // The old form of the question: its answers are the button numbers, and it has no Escape.
    return QMessageBox::question(m_toolWindow, title, text, "&Yes", "&No") == 0;
  }


  // The lock and ignore boxes.

  void MatchTool::setLockPoint(bool lock) {
    if (!m_editPoint) return;
    // Changes the copy in the editor and not the point in the network, which follows with
    // savePoint().
    m_editPoint->SetEditLock(lock);
    colorizeSaveButton();
  }


  void MatchTool::setIgnorePoint(bool ignore) {
    if (!m_editPoint) return;
    // A result of 2 means that the lock of the point refused the change. The click has already
    // flipped the box, so it is set back from the point before the message appears.
    if (m_editPoint->SetIgnored(ignore) == 2) {
      m_ignorePointBox->setChecked(m_editPoint->IsIgnored());
      QMessageBox::critical(m_toolWindow, "Error",
                            "Unable to change Ignored on point.  Set EditLock  to False.");
      return;
    }
    colorizeSaveButton();
  }


  // A side whose cube did not open shows no measure; the other side's boxes act alone.
  bool MatchTool::showsSameCube() const {
    // Two sides with one cube still hold two separate copies of the measure, so the box handlers
    // change both. measureSaved() takes the right copy last, and one that had not followed would
    // undo a change made on the left.
    return m_leftMeasure && m_rightMeasure &&
           m_leftMeasure->GetCubeSerialNumber() == m_rightMeasure->GetCubeSerialNumber();
  }


  void MatchTool::setLockLeftMeasure(bool lock) {
    if (!m_editPoint || !m_leftMeasure) return;
    // A locked point does not let its measures be locked or unlocked one by one. The click has
    // already flipped the box, so it goes back to the flag of the copy.
    if (m_editPoint->IsEditLocked()) {
      m_leftLockBox->setChecked(m_leftMeasure->IsEditLocked());
      QMessageBox::warning(m_toolWindow, "Point Locked",
                           "Point is Edit Locked.  You must un-lock point before changing a "
                           "measure.");
      return;
    }
    // This changes the editor's copy alone. The signal at the end makes the point editor color its
    // save button, and once the user saves there, measureSaved() takes the flag into the edit
    // point.
    m_leftMeasure->SetEditLock(lock);
    if (showsSameCube()) {
      m_rightMeasure->SetEditLock(lock);
      m_rightLockBox->setChecked(lock);
    }
    emit measureChanged();
  }


  void MatchTool::setLockRightMeasure(bool lock) {
    if (!m_editPoint || !m_rightMeasure) return;
    if (m_editPoint->IsEditLocked()) {
      m_rightLockBox->setChecked(m_rightMeasure->IsEditLocked());
      QMessageBox::warning(m_toolWindow, "Point Locked",
                           "Point is Edit Locked.  You must un-lock point before changing a "
                           "measure.");
      return;
    }
    // Follows the same path as the left side, so the edit point learns of the new flag in
    // measureSaved() and not here.
    m_rightMeasure->SetEditLock(lock);
    if (showsSameCube()) {
      m_leftMeasure->SetEditLock(lock);
      m_leftLockBox->setChecked(lock);
    }
    emit measureChanged();
  }


  void MatchTool::setIgnoreLeftMeasure(bool ignore) {
    if (!m_editPoint || !m_leftMeasure) return;
    // Like a lock change, this stays in the copy until the measures are saved. The ignore flag of
    // the point itself is separate and belongs to setIgnorePoint().
    m_leftMeasure->SetIgnored(ignore);
    if (showsSameCube()) {
      m_rightMeasure->SetIgnored(ignore);
      m_rightIgnoreBox->setChecked(ignore);
    }
    emit measureChanged();
  }


  void MatchTool::setIgnoreRightMeasure(bool ignore) {
    if (!m_editPoint || !m_rightMeasure) return;
    m_rightMeasure->SetIgnored(ignore);
    // The left box is set with setChecked(), which does not emit clicked, so the two handlers
    // cannot call each other in a circle.
    if (showsSameCube()) {
      m_leftMeasure->SetIgnored(ignore);
      m_leftIgnoreBox->setChecked(ignore);
    }
    emit measureChanged();
  }


  // Taking over the measures the editor saved.

  void MatchTool::measureSaved() {
    // Runs after the point editor has saved its measures, and takes both copies into the edit
    // point. Each has to pass validateMeasureChange() by itself, so one can be taken while the
    // other is refused. Without a measure on both sides nothing is taken.
    if (!m_editPoint || !m_leftMeasure || !m_rightMeasure) return;
    // left and right are the measures inside m_editPoint, while m_leftMeasure and m_rightMeasure
    // are the editor's copies. The first two stay valid even if validateMeasureChange() reloads
    // the point, because loading replaces the copies and not the edit point.
    ControlMeasure *left = m_editPoint->GetMeasure(m_leftMeasure->GetCubeSerialNumber());
    ControlMeasure *right = m_editPoint->GetMeasure(m_rightMeasure->GetCubeSerialNumber());
    if (*m_leftMeasure == *left && *m_rightMeasure == *right) return;

    if (m_editPoint->IsIgnored()) {
      // No does not stop the save: the point and its measures keep their ignore flags, and the
      // changes are looked at below all the same.
      if (askYesNo("Match Tool Save Measure",
                   "You are saving changes to a measure on an ignored point.  Do you want to set "
                   "Ignore = False on the point and both measures?")) {
        m_editPoint->SetIgnored(false);
        emit ignorePointChanged();
        // The signal flips the box, so it is sent only for a flag that was set. Sent for a measure
        // that was not ignored, it would tick an empty box.
        if (m_leftMeasure->IsIgnored()) {
          m_leftMeasure->SetIgnored(false);
          emit ignoreLeftChanged();
        }
        if (m_rightMeasure->IsIgnored()) {
          m_rightMeasure->SetIgnored(false);
          emit ignoreRightChanged();
        }
      }
    }

    bool taken = false;
    // The order counts when both sides show the same cube. Both copies then go into one stored
    // measure, and the right one, taken last, is the one that stays.
    if (validateMeasureChange(m_leftMeasure)) {
      m_leftMeasure->SetChooserName(Application::UserName());
      takeSaved(left, *m_leftMeasure);
      taken = true;
    }
    if (validateMeasureChange(m_rightMeasure)) {
      m_rightMeasure->SetChooserName(Application::UserName());
      takeSaved(right, *m_rightMeasure);
      taken = true;
    }
    // The left copy may differ from what was just stored from the right one. It is made equal and
    // handed to the editor again, so that both sides show the same measure in the same state.
    if (m_leftMeasure->GetCubeSerialNumber() == m_rightMeasure->GetCubeSerialNumber()) {
      *m_leftMeasure = *m_rightMeasure;
      m_pointEditor->setLeftMeasure(m_leftMeasure, m_leftCube, m_editPoint->GetId());
    }

    if (taken) colorizeSaveButton();
    emit editPointChanged();
    // The answers given above can have changed flags and the reference, so the panels and the
    // table are filled again even when neither measure was taken.
    updateLeftMeasureInfo();
    updateRightMeasureInfo();
    loadMeasureTable();
  }


  // Returns true when the copy is to be taken into the edit point. On the way the user may agree
  // to clear the lock or ignore flag of the copy, and the reference of the point can be set. A
  // copy equal to the stored measure gives false without a question.
  bool MatchTool::validateMeasureChange(ControlMeasure *measure) {
    const QString serial = measure->GetCubeSerialNumber();
    const ControlMeasure *current = m_editPoint->GetMeasure(serial);
    // Goes by the serial number and not by the pointer, so with the same cube on both sides the
    // right copy counts as the left one too.
    const bool left = serial == m_leftMeasure->GetCubeSerialNumber();
    const QString side = left ? "left" : "right";
    if (*measure == *current) return false;

    // Asked only when the lock is set both in the point and in the copy. A lock the user has just
    // set or cleared is itself the change to be saved and needs no question. With any answer but
    // Yes the measure is not saved.
    if (current->IsEditLocked() && measure->IsEditLocked()) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          m_toolWindow, "Match Tool Save Measure",
          "The " + side + " measure is editLocked for editing.  Do you want to set EditLock = "
                          "False for this measure?",
          QMessageBox::Yes | QMessageBox::No);
      if (answer != QMessageBox::Yes) return false;
      measure->SetEditLock(false);
      (left ? m_leftLockBox : m_rightLockBox)->setChecked(false);
    }

    // Unlike the lock, a No here does not hold up the save: the measure is taken and stays
    // ignored.
    if (current->IsIgnored() && measure->IsIgnored()) {
      if (askYesNo("Match Tool Save Measure",
                   "The " + side + "measure is ignored.  Do you want to set Ignore = False on "
                                   "the measure?")) {
        measure->SetIgnored(false);
        if (left) {
          emit ignoreLeftChanged();
        }
        else {
          emit ignoreRightChanged();
        }
      }
    }

    // With an explicit reference there are two cases: moving the reference itself needs a yes, and
    // saving another measure on the left offers to make that one the reference, except in a
    // pairmatch network. Without an explicit reference the left measure becomes it, with no
    // question.
    if (m_editPoint->IsReferenceExplicit()) {
      const QString reference = m_editPoint->GetReferenceSN();
      // Only the position counts, and it is compared exactly: a sample going from 100 to 100.5
      // brings up the question, while a changed lock or ignore flag on its own does not.
      if (serial == reference && (measure->GetSample() != current->GetSample() ||
                                  measure->GetLine() != current->GetLine())) {
        if (!askYesNo("Match Tool Save Measure",
                      "You are making a change to the reference measure.  You may need to move "
                      "all of the other measures to match the new  coordinate of the reference "
                      "measure.  Do you really want to  change the reference measure's "
                      "location? ")) {
          // The editor goes back to the point as it was; the copy is gone with it.
          loadPoint();
          // The parameter measure must not be used after the reload. measureSaved() goes on with
          // m_leftMeasure and m_rightMeasure, which are new copies equal to the point, so pending
          // changes of the other side are dropped too.
          return false;
        }
      }
      else if (left && serial != reference) {
        if (m_pairmatchNet) {
          QMessageBox::information(
              m_toolWindow, "Cannot change reference",
              "This control network was created by the <i>pairmatch</i> program, and the "
              "reference measure needs to remain the same as what <i>pairmatch</i> set.  "
              "Therefore, you cannot change which measure is the reference.  To save this "
              "point, move the reference measure (measure in BOLD) back to the left side.");
        }
        else {
          const QMessageBox::StandardButton answer = QMessageBox::question(
              m_toolWindow, "Match Tool Save Measure",
              "This point already contains a reference measure.  Would you like to replace it "
              "with the measure on the left?",
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
          if (answer == QMessageBox::Yes) replaceReference(m_leftCombo->currentIndex(), serial);
        }
      }
    }
    else if (left) {
      m_editPoint->SetRefMeasure(serial);
    }
    return true;
  }


  void MatchTool::replaceReference(int newIndex, const QString &serial) {
    // The old index has to be read before SetRefMeasure() changes it, and the new entry's font
    // before the loop overwrites it. That font goes to the old entry, so the marking changes
    // places in both selectors. The two entries must differ, and both callers make sure that the
    // left measure is not the reference already.
    const int oldIndex = m_editPoint->IndexOfRefMeasure();
    const QVariant newFont = m_leftCombo->itemData(newIndex, Qt::FontRole);
    for (QComboBox *combo : {m_leftCombo, m_rightCombo}) {
      combo->setItemData(newIndex, referenceFont(), Qt::FontRole);
      combo->setItemData(oldIndex, newFont, Qt::FontRole);
    }
    m_editPoint->SetRefMeasure(serial);
  }


  void MatchTool::checkReference() {
    if (!m_editPoint || !m_leftMeasure || m_editPoint->GetNumMeasures() == 0) return;
    // Nothing is asked when the left measure is the reference already. Otherwise the reference
    // changes on a Yes alone, and in the edit point, so the network follows with savePoint().
    const QString reference = m_editPoint->GetReferenceSN();
    if (reference == m_leftMeasure->GetCubeSerialNumber()) return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        m_toolWindow, "Match Tool Save Measure",
        "This point already contains a reference measure.  Would you like to replace it with "
        "the measure on the left?",
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) return;

    // The entry is found by the name it shows.
    replaceReference(m_leftCombo->findText(baseName(m_leftCube->fileName()),
                                           Qt::MatchFixedString | Qt::MatchCaseSensitive),
                     m_leftMeasure->GetCubeSerialNumber());
  }


  // The measure table.

  QString MatchTool::measureColumnToString(MeasureColumns column) {
    // Indexed by the column's value, so the names have to stand in the order of MeasureColumns. A
    // new column needs its name at the same place here and a cell in loadMeasureTable().
    static const char *const headers[MeasureColumnCount] = {
        "FileName",       "Serial #",       "Sample",          "Line",
        "Apriori Sample", "Apriori Line",   "Sample Residual", "Line Residual",
        "Residual Magnitude", "Sample Shift", "Line Shift",    "Pixel Shift",
        "Goodness of Fit", "Ignored",       "Edit Lock",       "Measure Type"};
    // The column can come from a cast integer, so both ends are tested before it is used as an
    // index.
    if (int(column) < 0 || int(column) >= MeasureColumnCount) {
      throw IException(IException::ProgrammerError,
                       "Invalid measure column passed to measureColumnToString", TAVI_FILEINFO);
    }
    return headers[column];
  }


  void MatchTool::loadMeasureTable() {
    // The window and the table are built for the first point that is loaded and used again after
    // that. m_editPoint must be set.
    if (!m_measureTableWindow) {
      m_measureTableWindow = new QMainWindow(m_parentWidget, Qt::Window);
      m_measureTableWidget = new QTableWidget;
      m_measureTableWidget->setMinimumWidth(1600);
      m_measureTableWidget->setAlternatingRowColors(true);
      m_measureTableWindow->setCentralWidget(m_measureTableWidget);
    }
    else {
      // This removes the header texts along with the cells, which is why the headers are set again
      // each time.
      m_measureTableWidget->clear();
      // With sorting on, setItem() can move a row as soon as its sort column is filled, and the
      // remaining cells of that measure would land in another row. Sorting comes back on after the
      // last cell.
      m_measureTableWidget->setSortingEnabled(false);
    }

    m_measureTableWidget->setRowCount(m_editPoint->GetNumMeasures());
    m_measureTableWidget->setColumnCount(MeasureColumnCount);
    QStringList headers;
    for (int column = 0; column < MeasureColumnCount; column++) {
      headers << measureColumnToString(MeasureColumns(column));
    }
    m_measureTableWidget->setHorizontalHeaderLabels(headers);

    SerialNumberList list = serialNumberList();
    for (int row = 0; row < m_editPoint->GetNumMeasures(); row++) {
      const ControlMeasure *measure = m_editPoint->GetMeasure(row);
      const QString serial = measure->GetCubeSerialNumber();
      auto text = [this, row](int column, const QString &value) {
        m_measureTableWidget->setItem(row, column, new QTableWidgetItem(value));
      };
      // Numbers are display data, so that the table sorts them as numbers.
      auto number = [this, row](int column, double value) {
        QTableWidgetItem *item = new QTableWidgetItem;
        if (value == Null) {
          item->setText("Null");
        }
        else {
          item->setData(Qt::DisplayRole, value);
        }
        m_measureTableWidget->setItem(row, column, item);
      };
      // A measure without a displayed cube gets an empty cell here, so the lookup is made only for
      // a serial number that the list has.
      text(FILENAME, list.hasSerialNumber(serial) ? list.fileName(serial) : QString());
      text(CUBESN, serial);
      number(SAMPLE, measure->GetSample());
      number(LINE, measure->GetLine());
      number(SAMPLEAPRIORI, measure->GetAprioriSample());
      number(LINEAPRIORI, measure->GetAprioriLine());
      number(SAMPLERESIDUAL, measure->GetSampleResidual());
      number(LINERESIDUAL, measure->GetLineResidual());
      number(RESIDUALMAGNITUDE, measure->GetResidualMagnitude());
      number(SAMPLESHIFT, measure->GetSampleShift());
      number(LINESHIFT, measure->GetLineShift());
      number(PIXELSHIFT, measure->GetPixelShift());
      number(GOODNESSOFFIT,
             measure->GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue());
      text(IGNORED, measure->IsIgnored() ? "True" : "False");
      // The lock that is in effect, so the explicit reference of a locked point shows True even
      // when its own flag is not set.
      text(EDITLOCK, IsMeasureLocked(serial) ? "True" : "False");
      text(TYPE, ControlMeasure::MeasureTypeToString(measure->GetType()));

      // Until sorting is turned on again, the row number is the index of the measure in the point,
      // which allows this comparison.
      if (m_editPoint->IsReferenceExplicit() && m_editPoint->IndexOfRefMeasure() == row) {
        QFont bold;
        bold.setWeight(75);
        for (int column = 0; column < MeasureColumnCount; column++) {
          // item() returns null for a cell that was never filled, so each column needs an item
          // from the calls above, even if it is an empty text.
          m_measureTableWidget->item(row, column)->setFont(bold);
        }
      }
    }

    m_measureTableWidget->resizeColumnsToContents();
    m_measureTableWidget->resizeRowsToContents();
    m_measureTableWidget->setSortingEnabled(true);
    m_measureTableWindow->show();
  }


  // The registration template.

  void MatchTool::createTemplateEditorWidget() {
    QToolBar *bar = new QToolBar("Template Editor ToolBar");
    bar->addAction(m_openTemplateAction);
    bar->addSeparator();
    bar->addAction(m_saveTemplateAction);
    bar->addAction(m_saveTemplateAsAction);

    m_templateEditor = new QTextEdit;
    // The signal comes for each change of the text, including one made by the code with
    // setPlainText(), and not just for typing.
    connect(m_templateEditor, &QTextEdit::textChanged, this, &MatchTool::setTemplateModified);

    m_templateEditorWidget = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(m_templateEditorWidget);
    layout->addWidget(bar);
    layout->addWidget(m_templateEditor);
  }


  void MatchTool::showHideTemplateEditor() {
    // isHidden() tells whether this widget itself was hidden, whatever the state of the window
    // around it. isVisible() would also be false while the tool window is closed, and the switch
    // could then go the wrong way.
    m_templateEditorWidget->setVisible(m_templateEditorWidget->isHidden());
  }


  void MatchTool::setTemplateModified() {
    m_templateModified = true;
    // The action is off while the text equals the loaded or saved template, and the first change
    // turns it on.
    m_saveTemplateAction->setEnabled(true);
  }


  void MatchTool::loadTemplateFile(QString fileName) {
    // The expanded name is used for opening alone; the message and the label show the name as it
    // was given. If the file cannot be opened, the text, the modified flag and the label stay as
    // they are.
    QFile file(FileName(fileName).expanded());
    if (!file.open(QIODevice::ReadOnly)) {
      QMessageBox::warning(m_toolWindow, "IO Error",
                           "Failed to open template file \"" + fileName + "\"");
      return;
    }
    m_templateEditor->setPlainText(fromEightBit(file.readAll()));
    file.close();
    // Puts the cursor and the view at the top, so that a template loaded after a long one that was
    // scrolled down is seen from its beginning.
    m_templateEditor->moveCursor(QTextCursor::Start);
    m_templateEditor->verticalScrollBar()->setValue(0);

    // After the text change, so that a freshly loaded template counts as not modified.
    m_templateModified = false;
    m_saveTemplateAction->setEnabled(false);
    m_templateFileLabel->setText("Template File: " + fileName);
  }


  // A loaded point shows the template in use, but not over edits that are not saved yet.
  void MatchTool::showTemplateInUse() {
    if (!m_templateModified) loadTemplateFile(m_pointEditor->templateFileName());
  }


  bool MatchTool::okToContinue() {
    // True means that the text in the editor may be replaced: it has no changes, they were
    // written, or the user gave them up with No. Cancel gives false, and openTemplateFile() then
    // stops before asking for a file.
    if (!m_templateModified) return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        m_toolWindow, tr("OK to continue?"),
        tr("The currently opened registration template has been modified.\nSave changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // The edits are given up only once they were written, or on No: a save that was
    // cancelled or failed keeps them.
    if (answer == QMessageBox::Yes) {
      saveTemplateFileAs();
      // The flag tells how the save went, since saveTemplateFileAs() returns nothing.
      // writeTemplateFile() clears it on success alone, and a cancelled file dialog does not get
      // that far.
      return !m_templateModified;
    }
    return answer == QMessageBox::No;
  }


  void MatchTool::openTemplateFile() {
    if (!okToContinue()) return;
    const QString fileName = GuiServices::getOpenFileName(
        m_toolWindow, "Select a registration template", ".",
        "Registration template files (*.def *.pvl);;All files (*)");
    if (fileName.isEmpty()) return;
    ChosenFileName::requireWhole(fileName);
    // The text is loaded only if the point editor accepted the file, so that the template shown
    // here is the one the registration uses.
    if (m_pointEditor->setTemplateFile(fileName)) loadTemplateFile(fileName);
  }


  void MatchTool::viewTemplateFile() {
    // The prefix picks the function of the namespace. Without it the name would mean this method,
    // which takes no arguments, and the call would not compile.
    Tavi::viewTemplateFile(m_toolWindow, m_pointEditor->templateFileName(), QMessageBox::Information);
  }


  void MatchTool::saveTemplateFile() {
    // Writes over the template that is in use, and does nothing when the text has no changes.
    if (!m_templateModified) return;
    writeTemplateFile(m_pointEditor->templateFileName());
  }


  void MatchTool::saveTemplateFileAs() {
    // The text is tested before the user is asked for a name, so a text that is refused does not
    // lead to a file dialog first.
    if (!isRegistrationTemplate(m_toolWindow, m_templateEditor->toPlainText())) return;
    const QString fileName = GuiServices::getSaveFileName(
        m_toolWindow, "Save registration template", ".",
        "Registration template files (*.def *.pvl);;All files (*)");
    if (fileName.isEmpty()) return;
    ChosenFileName::requireWhole(fileName);
    writeTemplateFile(fileName);
  }


  void MatchTool::writeTemplateFile(QString fileName) {
    // Two things have to work: writing the file, and the point editor taking it as its template.
    // If either fails, the text still counts as modified, so okToContinue() goes on asking and
    // showTemplateInUse() does not load over it.
    if (!writeRegistrationTemplate(m_toolWindow, fileName, m_templateEditor->toPlainText())) return;
    if (m_pointEditor->setTemplateFile(fileName)) {
      m_templateModified = false;
      m_saveTemplateAction->setEnabled(false);
      m_templateFileLabel->setText("Template File: " + fileName);
    }
  }


  void MatchTool::saveChips() {
    m_pointEditor->saveChips();
  }
}
