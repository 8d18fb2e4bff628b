/*
 * Builds the main window that shows one mosaic project at a time and passes the user's choices to
 * a controller that holds the project. The constructor lays out toolbars, menus and docks, then
 * creates a controller and displays it by handing its scene, file list, progress bars and actions
 * to those places. Closing a project deletes the controller and at once puts a fresh one in its
 * place, so the window goes on with a blank project. Menus hide while they have nothing visible in
 * them, and this is worked out again when controller actions come or go. Failures to open images
 * arrive as queued signals and are shown in message boxes.
 */
#include "MosaicMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "ChosenFileName.h"
#include "FileName.h"
#include "IException.h"
#include "ImageFileListWidget.h"
#include "ListFileLines.h"
#include "MosaicController.h"
#include "MosaicSceneWidget.h"
#include "SettingsFile.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    //! A pattern that must match the whole argument, in any case: "x.cub+1" is no cube.
    bool wholeMatch(const QString &pattern, const QString &argument) {
      // anchoredPattern ties both ends of the pattern to the ends of the argument, so a match
      // inside a longer string does not count. With the case-insensitive option "DATA.CUB" is
      // taken like "data.cub".
      const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
      return expression.match(argument).hasMatch();
    }

    // Makes a dock that is not placed yet: the caller still has to hand it to addDockWidget.
    // QMainWindow recognises docks by object name when it saves and restores its state, so
    // objectName must be unique in the window and stay the same between runs, unlike the
    // translated title.
    QDockWidget *newDock(const QString &title, const QString &objectName, const QString &whatsThis,
                         QWidget *parent) {
      QDockWidget *dock = new QDockWidget(title, parent, Qt::SubWindow);
      dock->setObjectName(objectName);
      dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                        QDockWidget::DockWidgetFloatable);
      dock->setWhatsThis(whatsThis);
      return dock;
    }
  }


  // Drops the first argument, which is the program's own name, and delegates. With nothing else on
  // the command line mid(1) gives an empty list and the window starts with a blank project.
  MosaicMainWindow::MosaicMainWindow(QString title, QWidget *parent)
      : MosaicMainWindow(title, QCoreApplication::arguments().mid(1), parent) {}


  // The order of the steps matters. The toolbars must exist before setupMenus puts actions on one
  // of them, and the docks and the central layout before displayController fills them. The command
  // line comes last because loading a project or opening cubes needs a controller that is already
  // displayed.
  MosaicMainWindow::MosaicMainWindow(QString title, const QStringList &arguments, QWidget *parent)
      : MainWindow(title, parent), m_controllerVisible(false), m_toolpad(nullptr),
        m_permToolbar(nullptr), m_activeToolbar(nullptr), m_viewMenu(nullptr),
        m_settingsMenu(nullptr), m_fileMenu(nullptr), m_exportMenu(nullptr), m_controller(nullptr),
        m_settings(SettingsFile::checked(FileName("$HOME/.Tavi/footmap/footmap.config").expanded()),
                   QSettings::NativeFormat),
        m_fileListDock(nullptr), m_mosaicPreviewDock(nullptr) {
    setObjectName("MosaicMainWindow");
    setWindowTitle(title);

    m_permToolbar = new QToolBar(tr("Standard Tools"), this);
    m_permToolbar->setObjectName("Standard Tools");
    m_permToolbar->setWhatsThis(tr("This area contains options that are always present in footmap, "
                                   "regardless of whether or not a project is open. These options "
                                   "are also found in the File menu."));
    addToolBar(m_permToolbar);

    m_activeToolbar = new QToolBar(tr("Active Tool"), this);
    m_activeToolbar->setObjectName("Active Tool");
    m_activeToolbar->setWhatsThis(tr("The currently selected tool's options will show up here. Not "
                                     "all tools have options."));
    addToolBar(m_activeToolbar);

    statusBar()->showMessage(tr("Ready"));

    m_toolpad = new ToolPad(tr("Tool Pad"), this);
    m_toolpad->setObjectName("Tool Pad");
    addToolBar(Qt::RightToolBarArea, m_toolpad);

    setupMenus();

    m_fileListDock = newDock(tr("File List"), "FileListDock", tr("This contains the mosaic file list."),
                             this);
    m_mosaicPreviewDock = newDock(tr("Mosaic World View"), "MosaicPreviewDock",
                                  tr("This contains a zoomed out view of the mosaic."), this);
    addDockWidget(Qt::LeftDockWidgetArea, m_fileListDock);
    addDockWidget(Qt::LeftDockWidgetArea, m_mosaicPreviewDock);

    // Called when the toolbars and docks exist with their object names, so that window state
    // applied here can find them. 800 by 600 is the size handed over by this window.
    readSettings(QSize(800, 600));

    QWidget *centralWidget = new QWidget;
    setCentralWidget(centralWidget);
    // This layout stays empty until displayController adds the scene to it. That method uses the
    // layout without a null check, so it must be set before the first call.
    centralWidget->setLayout(new QHBoxLayout);

    createController();
    displayController();
    // The window filters its own events, which lets eventFilter see the close event before the
    // normal handling does.
    installEventFilter(this);

    QStringList cubes;
    handleCommandLine(arguments, &cubes);
    // The dialogs for cubes and cube lists start in the folder of this entry. Until the user picks
    // something that is the working directory.
    m_lastOpenedFile = QFileInfo(".");
    // Cubes gathered from the command line open only now, after a project named there was read.
    // "a.cub p.mos" therefore reads p.mos first and then adds a.cub to it.
    if (!cubes.isEmpty()) openFiles(cubes);
  }


  MosaicMainWindow::~MosaicMainWindow() {
    // The controller's actions leave the menus while the menus still exist.
    delete m_controller;
    m_controller = nullptr;
  }


  // Sorts the arguments by extension. Cubes and the names in list files are only collected in
  // cubes, in argument order, while a project is read on the spot. An argument with another
  // extension is passed over without a message. The try block is inside the loop, so an IException
  // from one argument shows a box and the next argument still gets its turn.
  void MosaicMainWindow::handleCommandLine(const QStringList &arguments, QStringList *cubes) {
    bool projectLoaded = false;
    for (const QString &argument : arguments) {
      try {
        if (wholeMatch(".*\\.cub$", argument)) {
          *cubes << argument;
        }
        else if (wholeMatch(".*\\.(lis|txt)$", argument)) {
          *cubes += ListFileLines::read(argument);
        }
        else if (wholeMatch(".*\\.mos$", argument)) {
          if (!projectLoaded) {
            loadProject(argument);
            // Set only after loadProject has returned. If the first project throws, the flag stays
            // false and a later .mos argument is tried; if it loads, each further one gets the
            // warning box instead.
            projectLoaded = true;
          }
          else {
            QMessageBox::warning(this, tr("Multiple Projects Specified"),
                                 tr("footmap can only open one project at a time. The first "
                                    "project specified is the one that will be used."));
          }
        }
      }
      catch (IException &e) {
        QMessageBox::warning(this, tr("Problem Loading File"), e.toString());
      }
    }
  }


  // Creates the actions that belong to the window itself and therefore outlive a controller. The
  // toolbar m_permToolbar must exist already. The Export, View and Settings menus are left empty
  // here; createController and displayController fill them.
  void MosaicMainWindow::setupMenus() {
    const QString iconDir = FileName("$base/icons").expanded();

    QAction *openAction = new QAction(this);
    openAction->setText(tr("Open Cube..."));
    openAction->setIcon(QIcon(iconDir + "/fileopen.png"));
    connect(openAction, SIGNAL(triggered()), this, SLOT(open()));

    QAction *openListAction = new QAction(this);
    openListAction->setText(tr("Open Cube List..."));
    openListAction->setIcon(QIcon(iconDir + "/mActionHelpContents.png"));
    connect(openListAction, SIGNAL(triggered()), this, SLOT(openList()));

    QAction *saveAction = new QAction(this);
    saveAction->setText(tr("Save Project"));
    saveAction->setShortcut(Qt::CTRL + Qt::Key_S);
    saveAction->setIcon(QIcon(iconDir + "/mActionFileSave.png"));
    connect(saveAction, SIGNAL(triggered()), this, SLOT(saveProject()));
    // Actions in this list make sense only with a displayed controller. closeMosaic disables them
    // before it deletes the controller, and displayController enables them again. A new action
    // that uses m_controller without checking it belongs here too.
    m_actionsRequiringOpen << saveAction;

    QAction *saveAsAction = new QAction(this);
    saveAsAction->setText(tr("Save Project As..."));
    saveAsAction->setIcon(QIcon(iconDir + "/mActionFileSaveAs.png"));
    connect(saveAsAction, SIGNAL(triggered()), this, SLOT(saveProjectAs()));
    m_actionsRequiringOpen << saveAsAction;

    QAction *loadAction = new QAction(this);
    loadAction->setText(tr("Load Project..."));
    loadAction->setIcon(QIcon(iconDir + "/mActionExportMapServer.png"));
    // The SLOT text picks the overload without arguments, the one that asks for a file, and not
    // the one that takes a name.
    connect(loadAction, SIGNAL(triggered()), this, SLOT(loadProject()));

    QAction *closeAction = new QAction(this);
    closeAction->setText(tr("Close Project"));
    connect(closeAction, SIGNAL(triggered()), this, SLOT(closeMosaic()));
    m_actionsRequiringOpen << closeAction;

    QAction *exitAction = new QAction(this);
    exitAction->setText(tr("Exit"));
    exitAction->setIcon(QIcon::fromTheme("window-close"));
    connect(exitAction, SIGNAL(triggered()), this, SLOT(close()));

    QAction *whatsThisAction = new QAction(this);
    whatsThisAction->setText(tr("&What's This"));
    whatsThisAction->setShortcut(Qt::SHIFT + Qt::Key_F1);
    whatsThisAction->setIcon(QIcon(FileName("$base/icons/contexthelp.png").expanded()));
    whatsThisAction->setToolTip(tr("Activate What's This and click on parts this program to see "
                                   "more information about them"));
    connect(whatsThisAction, SIGNAL(triggered()), this, SLOT(enterWhatsThisMode()));

    QAction *helpAction = new QAction(this);
    helpAction->setText(tr("footmap &Help"));
    helpAction->setIcon(QIcon::fromTheme("help-contents"));
    connect(helpAction, SIGNAL(triggered()), this, SLOT(showHelp()));

    for (QAction *action : m_actionsRequiringOpen) action->setEnabled(false);

    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->addAction(openAction);
    m_fileMenu->addAction(openListAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(loadAction);
    m_fileMenu->addAction(saveAction);
    m_fileMenu->addAction(saveAsAction);
    m_fileMenu->addAction(closeAction);
    m_fileMenu->addSeparator();
    m_exportMenu = m_fileMenu->addMenu(tr("&Export"));
    m_fileMenu->addAction(exitAction);

    m_viewMenu = menuBar()->addMenu(tr("&View"));
    m_settingsMenu = menuBar()->addMenu(tr("&Settings"));

    QMenu *helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(whatsThisAction);
    helpMenu->addAction(helpAction);

    m_permToolbar->addAction(loadAction);
    m_permToolbar->addAction(saveAction);
    m_permToolbar->addAction(saveAsAction);
    m_permToolbar->addSeparator();
    m_permToolbar->addAction(openAction);
    m_permToolbar->addAction(openListAction);
    m_permToolbar->addSeparator();

    // At this point Export, View and Settings hold no actions, so they are hidden, while File and
    // Help stay because their own actions are visible.
    updateMenuVisibility();
  }


  // Does nothing when a controller exists, so callers may call it without checking. It creates and
  // connects the controller and fills the Settings menu, but places no widgets: displayController
  // has to follow.
  void MosaicMainWindow::createController() {
    if (m_controller) return;
    m_controller = new MosaicController(statusBar(), m_settings);
    // Queued: the box waits in its own event loop, not inside the reader's hand-over.
    connect(m_controller, SIGNAL(projectImagesNotOpened(QStringList, QStringList, bool)), this,
            SLOT(showImagesNotOpened(QStringList, QStringList, bool)), Qt::QueuedConnection);
    connect(m_controller, SIGNAL(imagesNotOpened(QStringList, QStringList)), this,
            SLOT(showCubesNotOpened(QStringList, QStringList)), Qt::QueuedConnection);
    for (QAction *action : m_controller->getSettingsActions()) {
      // A QAction leaves its menus before it emits destroyed, so when the slot runs the menu no
      // longer lists it and a menu that has just become empty gets hidden.
      connect(action, SIGNAL(destroyed(QObject *)), this, SLOT(updateMenuVisibility()));
      m_settingsMenu->addAction(action);
    }
    updateMenuVisibility();
  }


  // Moves the controller's widgets and actions into the window, once for each controller.
  // m_controllerVisible guards against a second run, which would add the view actions and progress
  // bars again; closeMosaic resets it for the next controller.
  void MosaicMainWindow::displayController() {
    if (!m_controller || m_controllerVisible) return;
    m_controllerVisible = true;

    m_controller->addExportActions(*m_exportMenu);
    for (QAction *action : m_exportMenu->actions()) {
      // The loop covers whatever the Export menu holds, not just what was added now.
      // UniqueConnection keeps an action that was connected before from calling the slot twice.
      connect(action, SIGNAL(destroyed(QObject *)), this, SLOT(updateMenuVisibility()), Qt::UniqueConnection);
    }

    m_fileListDock->setWidget(m_controller->getImageFileList());
    m_mosaicPreviewDock->setWidget(m_controller->getMosaicWorldScene());
    centralWidget()->layout()->addWidget(m_controller->getMosaicScene());

    for (QAction *action : m_actionsRequiringOpen) action->setEnabled(true);

    MosaicSceneWidget *scene = m_controller->getMosaicScene();
    scene->addTo(m_toolpad);
    scene->addToPermanent(m_permToolbar);
    scene->addTo(m_activeToolbar);

    const QList<QWidget *> progressWidgets = {
        m_controller->getProgress(), scene->getProgress(),
        m_controller->getMosaicWorldScene()->getProgress(),
        m_controller->getImageFileList()->getProgress()};
    for (QWidget *progress : progressWidgets) {
      // A source without a progress bar gives null and is skipped.
      if (!progress) continue;
      statusBar()->addWidget(progress, 0);
      // The status bar adopts the bar; a scene does not delete a bar placed there, so it goes
      // with the controller rather than piling up over closed projects.
      connect(m_controller, SIGNAL(destroyed()), progress, SLOT(deleteLater()));
    }

    // Separators are the controller's, so that closing the project leaves none behind.
    QList<QAction *> viewActions = scene->getViewActions();
    // A null entry stands for a separator. This one divides the scene's actions from those of the
    // file list, and nulls inside either list are turned into separators by the loop below in the
    // same way.
    viewActions << nullptr;
    viewActions += m_controller->getImageFileList()->getViewActions();
    for (QAction *action : viewActions) {
      if (!action) {
        action = new QAction(m_controller);
        action->setSeparator(true);
      }
      m_viewMenu->addAction(action);
      connect(action, SIGNAL(destroyed(QObject *)), this, SLOT(updateMenuVisibility()));
    }

    updateMenuVisibility();
  }


  // The dialog returns an empty list when it is cancelled. All names go through the check before
  // the folder is remembered or a file is opened, so an exception on one name leaves the whole
  // selection unopened.
  void MosaicMainWindow::open() {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, tr("Open Cubes"), m_lastOpenedFile.dir().path(),
        tr("Tavi cubes (*.cub)") + ";;" + tr("All Files (*)"));
    if (chosen.isEmpty()) return;
    for (const QString &name : chosen) ChosenFileName::requireCubeName(name);
    m_lastOpenedFile = QFileInfo(chosen.last());
    openFiles(chosen);
  }


  void MosaicMainWindow::openList() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open Cube List"), m_lastOpenedFile.dir().path(),
        tr("List Files (*.lis)") + ";;" + tr("Text Files (*.txt)") + ";;" + tr("All files (*)"));
    if (chosen.isEmpty()) return;
    ChosenFileName::requireWhole(chosen);
    // Remembered before the list is read, so the next dialog starts in this folder even if reading
    // throws or the list turns out to be empty.
    m_lastOpenedFile = QFileInfo(chosen);
    const QStringList names = ListFileLines::read(chosen);
    // A list without names counts as an error here, since the user chose it by hand. On the
    // command line an empty list simply adds no cubes.
    if (names.isEmpty()) {
      throw IException(IException::UnclassifiedError, tr("No files were found inside the file list"),
                       TAVI_FILEINFO);
    }
    openFiles(names);
  }


  // The common end of open, openList and the command line. displayController returns at once when
  // the controller is already on show, so the call costs nothing in the usual case.
  void MosaicMainWindow::openFiles(QStringList names) {
    if (names.isEmpty()) return;
    displayController();
    if (m_controller) m_controller->openImages(names);
  }


  // m_filename is empty until a project has been loaded or saved under a name, and again after
  // closeMosaic. In those cases the user is asked for a name; otherwise the known file is written
  // without a question.
  void MosaicMainWindow::saveProject() {
    if (m_filename.isEmpty()) {
      saveProjectAs();
    }
    else {
      m_controller->saveProject(m_filename);
    }
  }


  void MosaicMainWindow::saveProjectAs() {
    if (!m_controller) return;
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save Project"), QDir::currentPath() + "/untitled.mos", tr("Mosaic (*.mos)"));
    if (chosen.isEmpty()) return;
    // The project is written by its file name, which a "+" would cut short: "a+b/x.mos"
    // went to the file "a".
    ChosenFileName::requireWhole(chosen);
    m_controller->saveProject(chosen);
    // Taken over only after the save has returned. If saving throws, the earlier name stays in
    // force and the next Save goes there.
    m_filename = chosen;
  }


  // Asks for a project and replaces the current one. Cancelling, or a name that fails the check,
  // returns or throws before closeMosaic, so the open project is kept.
  void MosaicMainWindow::loadProject() {
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Load Project"), QDir::currentPath(),
                                                        tr("Mosaic (*.mos)"));
    if (chosen.isEmpty()) return;
    ChosenFileName::requireWhole(chosen);
    closeMosaic();
    m_lastOpenedFile = QFileInfo(chosen);
    loadProject(chosen);
  }


  // Reads the project into the current controller without closing anything first. Callers that
  // want to replace a project must call closeMosaic themselves, as the overload with the dialog
  // does.
  void MosaicMainWindow::loadProject(QString name) {
    if (name.isEmpty()) return;
    createController();
    displayController();
    m_controller->readProject(name);
    // Set last, so a project that throws while being read does not become the target of the next
    // Save.
    m_filename = name;
  }


  // Ends the current project and leaves a blank one on display, so m_controller is not null
  // afterwards.
  void MosaicMainWindow::closeMosaic() {
    if (m_controller) {
      for (QAction *action : m_actionsRequiringOpen) action->setEnabled(false);
      // Must come before the delete, because the controller is what writes its settings. The next
      // controller is constructed with the same m_settings object and so finds what was stored
      // here.
      m_controller->saveSettings(m_settings);
      delete m_controller;
      m_controller = nullptr;
      m_filename = "";
      // Without this reset displayController would return early, and the new controller's widgets
      // would never be placed in the window.
      m_controllerVisible = false;
    }
    createController();
    displayController();
  }


  // Stores the settings through closeMosaic when the window closes. It returns false so that the
  // close event goes on to its normal handling. closeMosaic has made a new blank controller by
  // then, and the destructor deletes that one.
  bool MosaicMainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == this && event->type() == QEvent::Close) closeMosaic();
    return false;
  }


  // A member slot is needed for the string-based connect in setupMenus; the Qt function it
  // forwards to is a static one.
  void MosaicMainWindow::enterWhatsThisMode() {
    QWhatsThis::enterWhatsThisMode();
  }


  // Builds a scrolling page from pairs of heading and text. The result has no parent: the caller
  // takes it over, here by way of addTab, which gives it to the tab widget.
  QWidget *MosaicMainWindow::textHelpPage(const QList<QPair<QString, QString>> &sections) {
    QScrollArea *scrollArea = new QScrollArea;
    QWidget *page = new QWidget;
    scrollArea->setWidget(page);
    QVBoxLayout *layout = new QVBoxLayout;
    // The page goes into the scroll area while it is still empty, and the area does not resize it
    // by default. With SetFixedSize the layout itself keeps the page as large as its contents when
    // labels are added later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    page->setLayout(layout);
    for (const auto &section : sections) {
      layout->addWidget(new QLabel("<h2>" + section.first + "</h2>"));
      QLabel *text = new QLabel(section.second);
      text->setWordWrap(true);
      // A fixed width gives the wrapped text a definite height, which the layout needs to size the
      // page.
      text->setFixedWidth(500);
      layout->addWidget(text);
    }
    layout->addStretch();
    return scrollArea;
  }


  void MosaicMainWindow::showHelp() {
    QDialog *helpDialog = new QDialog(this);
    // Each call builds a new dialog, so a closed one must delete itself or it would stay with the
    // window until the program ends.
    helpDialog->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *mainLayout = new QVBoxLayout;
    helpDialog->setLayout(mainLayout);

    mainLayout->addWidget(new QLabel(tr("<h1>footmap</h1>")));
    mainLayout->addWidget(new QLabel(tr("A tool for visualizing image footprints for a mosaic.")));

    QTabWidget *tabs = new QTabWidget;
    mainLayout->addWidget(tabs);

    tabs->addTab(
        textHelpPage(
            {{tr("Purpose"),
              tr("footmap is made for viewing large numbers of images at once: how they overlap, "
                 "where the control points of a control network lie on them, and how the bundle "
                 "adjustment program, trueup, moved those control points.")},
             {tr("Known Issues"),
              tr("<ul><li>Input files are opened read-only: nothing is written back to a "
                 "cube.</li><li>Large control networks load slowly and take much "
                 "memory.</li><li>Showing the DN data of cubes is very slow.</li><li>Cubes "
                 "and project images that cannot be opened are named in a box, each with its "
                 "reason, but other warnings (a grid of too many lines, a footprint that cannot "
                 "be projected onto the scene, a cube without a range of values to show) are "
                 "printed on the terminal only.</li><li>Zooming in too far pans away from the "
                 "data.</li></ul>")}}),
        tr("&Overview"));

    tabs->addTab(
        textHelpPage(
            {{tr("Before Using footmap"),
              tr("Only files with latitude and longitude information are supported; global "
                 "projections are not. Running the camera statistics program, geomsummary, with "
                 "its results attached to the cube lets the file list show emission, incidence "
                 "and phase angles and resolution. Running the footprint program, outlinegen, "
                 "beforehand makes loading much faster: footprints are otherwise traced around "
                 "the valid image data as the cubes open, and are reprojected with the loaded "
                 "map file. The footprint program is advised for raw camera (level 1) images and "
                 "not for map-projected (level 2) images.")},
             {tr("Cube Lists"),
              tr("A cube list names one cube a line, and footmap reads each line whole, so a "
                 "name may hold blanks. Lines may end in LF, CR LF or CR; empty lines, lines of "
                 "blanks and comment lines (starting with \"#\" or \"//\") are passed over; a "
                 "name between double quotes is read without them; a relative name is taken "
                 "from the folder footmap was started in.<br><br>The lists footmap saves "
                 "(<i>Save Entire Cube List</i>) name each cube by its whole path, blanks "
                 "included. footmap, the workbench's <i>Import Images</i> and pointgrid read "
                 "such names whole; ptedit and the programs that read serial-number lists or "
                 "other lists of names through <i>FileList</i> end a name at its first blank, "
                 "so give them lists whose names hold no blanks.")}}),
        tr("Preparing &Input Cubes"));

    // The help functions get the live widgets only while a controller is on show, and null
    // otherwise.
    const bool displayed = m_controllerVisible && m_controller;
    tabs->addTab(ImageFileListWidget::getLongHelp(displayed ? m_fileListDock : nullptr),
                 tr("File &List"));
    tabs->addTab(MosaicSceneWidget::getLongHelp(displayed ? centralWidget() : nullptr),
                 tr("Mosaic &Scene"));
    tabs->addTab(MosaicSceneWidget::getPreviewHelp(displayed ? m_mosaicPreviewDock : nullptr),
                 tr("Mosaic &World View"));
    tabs->addTab(MosaicSceneWidget::getMapHelp(), tr("&Map File"));

    tabs->addTab(
        textHelpPage(
            {{tr("Projects"),
              tr("footmap starts with a blank project. A project file restores an earlier state: "
                 "it stores where the input files are and their display properties, such as "
                 "colour, groups and other attributes. Project files must have the \".mos\" "
                 "extension. A project can be named on the command line or loaded from the File "
                 "menu; loading one closes the cubes that are open. A project is saved from the "
                 "File menu.")}}),
        tr("&Project Files"));

    tabs->addTab(MosaicSceneWidget::getControlNetHelp(), tr("&Control Networks"));
    tabs->addTab(MosaicSceneWidget::getGridHelp(), tr("Mosaic &Grid"));

    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    QPushButton *closeButton = new QPushButton(QIcon::fromTheme("window-close"), tr("&Close"));
    closeButton->setDefault(true);
    connect(closeButton, SIGNAL(clicked()), helpDialog, SLOT(close()));
    buttonsLayout->addWidget(closeButton);
    mainLayout->addLayout(buttonsLayout);

    // The pages scroll, so the dialog's own hint is one line of text between two scroll
    // bars: it opens at the size of a page instead, as far as the screen allows.
    helpDialog->resize(QSize(900, 650).boundedTo(screen()->availableGeometry().size()));
    // show returns at once, unlike exec, so the main window can be used while the help stays open.
    helpDialog->show();
  }


  // The flag savable changes only the lead text, not the list: it tells the user whether saving is
  // possible now or has to wait for a map projection.
  void MosaicMainWindow::showImagesNotOpened(QStringList fileNames, QStringList reasons,
                                             bool savable) {
    // Without a map projection the scene cannot be saved, so no save keeps them yet.
    const QString lead =
        savable ? tr("These images of the project could not be opened. They stay in the "
                     "project, and saving it keeps them:")
                : tr("These images of the project could not be opened. They stay in the "
                     "project, but it has no map projection and cannot be saved until a cube "
                     "is opened or a map file is loaded; saving it then keeps them:");
    showNotOpened(tr("Images Not Opened"), lead, fileNames, reasons);
  }


  void MosaicMainWindow::showCubesNotOpened(QStringList fileNames, QStringList reasons) {
    showNotOpened(tr("Cubes Not Opened"), tr("These cubes could not be opened:"), fileNames, reasons);
  }


  // Shows a modal warning about files that failed. reasons runs parallel to fileNames, entry by
  // entry; it may be shorter or hold empty strings.
  void MosaicMainWindow::showNotOpened(const QString &title, const QString &lead,
                                       const QStringList &fileNames, const QStringList &reasons) {
    // The box names a screenful; the whole list, with each reason, is under its details.
    const int Shown = 20;
    QString text = lead + "\n\n" + fileNames.mid(0, Shown).join("\n");
    if (fileNames.count() > Shown) {
      // With 25 names the box lists the first 20 and then "and 5 more". The L in %L1 writes the
      // number with the separators of the user's locale.
      text += "\n" + tr("and %L1 more").arg(fileNames.count() - Shown);
    }
    QStringList details;
    bool anyReason = false;
    for (int i = 0; i < fileNames.count(); i++) {
      // value gives an empty string for an index past the end, where operator[] would be out of
      // range, so a name without a reason is listed alone.
      const QString reason = reasons.value(i);
      anyReason = anyReason || !reason.isEmpty();
      details << (reason.isEmpty() ? fileNames[i] : fileNames[i] + "\n" + reason);
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // Details appear only if they add something. Three names without reasons are already complete
    // in the text and get no details; three names with one reason do, and so do 21 names without
    // reasons. Once a reason is present, entries are set apart by a blank line because some take
    // more than one line.
    if (anyReason || fileNames.count() > Shown) {
      box.setDetailedText(details.join(anyReason ? "\n\n" : "\n"));
    }
    // exec runs its own event loop until the box is closed, so the calling slot does not return
    // before then.
    box.exec();
  }


  // Shows or hides the menu's own entry according to its contents and returns the result. A null
  // or empty menu gives false.
  bool MosaicMainWindow::updateMenuVisibility(QMenu *menu) {
    if (!menu) return false;
    bool anyVisible = false;
    for (QAction *action : menu->actions()) {
      // A submenu is judged by its contents and not by its present visibility; otherwise one
      // hidden while empty would never come back when actions are added. The call is made before
      // the result is combined, so later submenus are updated even when a visible action has
      // already been found.
      const bool counts = action->menu() ? updateMenuVisibility(action->menu()) : action->isVisible();
      anyVisible = anyVisible || counts;
    }
    menu->menuAction()->setVisible(anyVisible);
    return anyVisible;
  }


  // Goes over the top-level menus, skipping entries of the bar that have no menu. It also serves
  // as the slot for destroyed, whose object argument it does not take.
  void MosaicMainWindow::updateMenuVisibility() {
    for (QAction *action : menuBar()->actions()) {
      if (action->menu()) action->setVisible(updateMenuVisibility(action->menu()));
    }
  }
}
