/*
 * Builds the window around one Directory and passes events between the two. Views that the
 * directory announces become tabs, and closing a tab deletes its view. The project's signals
 * refresh the title, and a close request goes through mayLeaveProject(), which may call
 * saveProject() before the window is let go. The constructor makes the docks before the menus,
 * because the View menu is built from the docks that exist by then.
 */
#include "WorkbenchMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>

#include "Directory.h"
#include "HelpTool.h"
#include "IException.h"
#include "Project.h"
#include "ProjectTreeWidget.h"
#include "SaveProjectWorkOrder.h"

namespace Tavi {
  namespace {
    QDockWidget *newDock(const QString &title, const QString &name, QMainWindow *window,
                         Qt::DockWidgetArea area) {
      QDockWidget *dock = new QDockWidget(title, window);
      // Qt's saveState() and restoreState() recognise a dock by its object name, so each name must
      // be unique in the window and stay the same between runs.
      dock->setObjectName(name);
      window->addDockWidget(area, dock);
      return dock;
    }
  }


  WorkbenchMainWindow::WorkbenchMainWindow(QWidget *parent)
      : MainWindow("workbench", parent), m_directory(new Directory) {
    setObjectName("MainWindow");
    m_views = new QTabWidget;
    m_views->setTabsClosable(true);
    m_views->setDocumentMode(true);
    setCentralWidget(m_views);
    connect(m_views, &QTabWidget::tabCloseRequested, this, &WorkbenchMainWindow::closeView);
    connect(m_directory.get(), &Directory::newWidgetAvailable, this, &WorkbenchMainWindow::addView);
    connect(m_directory->project(), &Project::nameChanged, this, &WorkbenchMainWindow::updateTitle);
    connect(m_directory->project(), &Project::projectLoaded, this, &WorkbenchMainWindow::updateTitle);

    createDocks();
    createMenus();
    // The signals connected above report later changes; this call sets the title for the project
    // the directory starts with.
    updateTitle();
    readSettings(QSize(1200, 800));
  }


  WorkbenchMainWindow::~WorkbenchMainWindow() {
    // The directory ends first, then the docks and views the window holds.
    m_directory.reset();
  }


  Directory *WorkbenchMainWindow::directory() const {
    return m_directory.get();
  }


  QTabWidget *WorkbenchMainWindow::viewArea() const {
    return m_views;
  }


  void WorkbenchMainWindow::createDocks() {
    QDockWidget *projectDock = newDock(tr("Project"), "ProjectDock", this, Qt::LeftDockWidgetArea);
    projectDock->setWidget(m_directory->projectTreeWidget());
    m_directory->setHistoryContainer(newDock(tr("History"), "HistoryDock", this,
                                             Qt::RightDockWidgetArea));
    m_directory->setWarningContainer(newDock(tr("Warnings"), "WarningsDock", this,
                                             Qt::BottomDockWidgetArea));
  }


  void WorkbenchMainWindow::createMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    QMenu *project = menuBar()->addMenu(tr("&Project"));
    project->setObjectName("projectMenu");
    // The bar is handed over once File, Edit and Project exist and File and Project have their
    // object names. Quit is added afterwards, so it stands below what the directory puts in the
    // File menu.
    m_directory->populateMainMenu(menuBar());
    QAction *quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QAction *undo = m_directory->undoAction();
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_directory->redoAction();
    redo->setShortcut(QKeySequence::Redo);
    edit->addAction(undo);
    edit->addAction(redo);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    // The search covers the docks that exist at this moment; one added later gets no entry here.
    // Each toggle action belongs to its dock and follows the dock's visibility by itself.
    for (QDockWidget *dock : findChildren<QDockWidget *>()) view->addAction(dock->toggleViewAction());

    HelpTool *help = new HelpTool(this);
    help->addTo(menuBar()->addMenu(tr("&Help")));
  }


  void WorkbenchMainWindow::closeEvent(QCloseEvent *event) {
    // The project ends with the window: a temporary one takes its folder along, a saved one
    // undoes its unsaved imports.
    if (!mayLeaveProject()) {
      // An ignored close event keeps the window open, and the base class does not see the event.
      event->ignore();
      return;
    }
    MainWindow::closeEvent(event);
  }


  bool WorkbenchMainWindow::mayLeaveProject() {
    Project *project = m_directory->project();
    if (!project->hasUnsavedChanges()) return true;
    // Save is the default button. Escape or closing the box counts as Cancel, so dismissing the
    // question keeps the project open.
    const int answer = QMessageBox::warning(
        this, "workbench",
        tr("The project [%1] has changes that are not saved.\nSave them first?").arg(project->name()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) return true;
    return saveProject();
  }


  // Returns false both when the save throws, after showing the reason, and when it ends without an
  // error but changes remain. In either case mayLeaveProject() passes the false on and the window
  // stays.
  bool WorkbenchMainWindow::saveProject() {
    Project *project = m_directory->project();
    try {
      project->addToProject(new SaveProjectWorkOrder(project));
    }
    catch (IException &e) {
      QMessageBox::critical(this, "Error", e.what(), QMessageBox::Ok);
      return false;
    }
    // A temporary project whose folder was not chosen is still unsaved.
    return !project->hasUnsavedChanges();
  }


  void WorkbenchMainWindow::addView(QWidget *view, Qt::DockWidgetArea, Qt::Orientation) {
    // Every view takes the central area, whatever side the directory suggests for it.
    m_views->setCurrentIndex(m_views->addTab(view, view->windowTitle()));
  }


  void WorkbenchMainWindow::closeView(int index) {
    // The directory drops the view from its lists once it is destroyed.
    delete m_views->widget(index);
  }


  void WorkbenchMainWindow::updateTitle() {
    setWindowTitle("workbench - " + m_directory->project()->name());
  }
}
