/*
 * Builds the viewer's window around one workspace and sets its bars, tool pad and track tool in
 * place before reading the settings. Warnings go straight on to the track tool, so both warning
 * slots rely on the constructor having made it. A request to close goes to the workspace, whose
 * viewports can each refuse.
 */
#include "ViewportMainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "ToolPad.h"
#include "TrackTool.h"
#include "Workspace.h"

namespace Tavi {
  ViewportMainWindow::ViewportMainWindow(QString title, QWidget *parent)
      : MainWindow(title, parent), m_toolPad(nullptr), m_trackTool(nullptr) {
    m_workspace = new Workspace(false, this);
    setCentralWidget(m_workspace);
    setWindowTitle(title);
    setObjectName("MainWindow");

    m_permanentToolBar = new QToolBar("Standard Tools", this);
    // Qt tells tool bars apart by object name when a main window's state is saved or restored, so
    // each name must stay unique and unchanged.
    m_permanentToolBar->setObjectName("perm");
    m_permanentToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_permanentToolBar->setIconSize(QSize(22, 22));
    addToolBar(m_permanentToolBar);

    m_activeToolBar = new QToolBar("Active Tool", this);
    m_activeToolBar->setObjectName("Active");
    m_activeToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_activeToolBar->setIconSize(QSize(22, 22));
    addToolBar(m_activeToolBar);

    statusBar()->showMessage("Ready");

    m_trackTool = new TrackTool(statusBar());
    m_trackTool->addTo(this);

    m_toolPad = new ToolPad("Tool Pad", this);
    m_toolPad->setObjectName("ViewportMainWindow");
    m_toolPad->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    addToolBar(Qt::RightToolBarArea, m_toolPad);

    readSettings(QSize(800, 700));
  }


  ViewportMainWindow::~ViewportMainWindow() = default;


  QMenu *ViewportMainWindow::getMenu(const QString &name) {
    auto found = m_menus.find(name);
    // Names match exactly: a second request for "File" gets the same menu, while "file" would make
    // another.
    if (found != m_menus.end()) return found->second;
    QMenu *menu = menuBar()->addMenu(name);
    m_menus[name] = menu;
    return menu;
  }


  void ViewportMainWindow::displayWarning(std::string &message, const std::string &details) {
    m_trackTool->displayWarning(message, details);
  }


  void ViewportMainWindow::resetWarning() {
    m_trackTool->resetStatusWarning();
  }


  void ViewportMainWindow::closeEvent(QCloseEvent *event) {
    // On a refusal closeWindow() is not emitted and the window stays open.
    if (m_workspace->confirmClose()) {
      emit closeWindow();
      MainWindow::closeEvent(event);
    }
    else {
      event->ignore();
    }
  }
}
