/*
 * Keeps one network and one editor together and replaces them as a pair. A network that has been
 * read goes to showNetwork(), which closes the old editor, makes the new one and has placeEditor()
 * spread its trees, filters, menus and tool bar actions over the window. The window's modified
 * flag is the record of unsaved edits: the editor's cnetModified signal sets it, a successful
 * write or a newly shown network clears it, and mayLeaveNetwork() reads it before an open or a
 * close goes ahead.
 */
#include "PointgridMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>

#include "ChosenFileName.h"
#include "CnetDisplayProperties.h"
#include "ControlNet.h"
#include "FileName.h"
#include "GuiServices.h"
#include "HelpTool.h"
#include "IException.h"
#include "PointgridWidget.h"
#include "TreeView.h"

namespace Tavi {
  namespace {
    const char *const NetworkFilter =
        "Control net (*.net *.cnet *.ctl);;Pvl file (*.pvl);;All (*)";
    const char *const ListFilter = "List of cubes (*.lis *.lst *.list *.txt);;All (*)";

    QDockWidget *newDock(const QString &title, const QString &name, QWidget *content,
                         QMainWindow *window, Qt::DockWidgetArea area) {
      QDockWidget *dock = new QDockWidget(title, window);
      // QMainWindow's saveState() and restoreState() know a dock by its object name, so the name
      // has to be unique in the window and the same from run to run.
      dock->setObjectName(name);
      dock->setWidget(content);
      window->addDockWidget(area, dock);
      return dock;
    }

    //! The editor's settings file, one for the program, as the window's own is.
    QString editorSettings() {
      return MainWindow::settingsFileName("Pointgrid Editor");
    }

    //! A network named as PVL text is written back as text; every other one in the binary form.
    bool writesAsText(const QString &fileName) {
      // Only the ending decides, in either case of letters: "a.PVL" is written as text, "a.net" in
      // binary.
      return fileName.endsWith(".pvl", Qt::CaseInsensitive);
    }
  }


  PointgridMainWindow::PointgridMainWindow(QWidget *parent)
      : MainWindow("pointgrid", parent), m_editor(nullptr), m_helpMenu(nullptr) {
    setObjectName("MainWindow");

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    QAction *openAction = file->addAction(tr("&Open..."), this, &PointgridMainWindow::open);
    openAction->setShortcut(QKeySequence::Open);
    openAction->setToolTip(tr("Open a control network and its cube list"));
    QAction *saveAction = file->addAction(tr("&Save"), this, &PointgridMainWindow::save);
    saveAction->setShortcut(QKeySequence::Save);
    file->addAction(tr("Save &As..."), this, &PointgridMainWindow::saveAs);
    file->addSeparator();
    QAction *quitAction = file->addAction(tr("&Quit"), this, &QWidget::close);
    quitAction->setShortcut(QKeySequence::Quit);

    m_toolBar = addToolBar(tr("Settings"));
    m_toolBar->setObjectName("settingsToolBar");

    m_trees = new QTabWidget;
    m_filters = new QTabWidget;
    newDock(tr("Trees"), "TreeDock", m_trees, this, Qt::LeftDockWidgetArea);
    newDock(tr("Filters"), "FilterDock", m_filters, this, Qt::LeftDockWidgetArea);

    // An empty network is shown from the start, so that the slots find a network and an editor.
    // The Help menu does not exist yet, hence the null m_helpMenu that placeEditor() allows for:
    // the editor's menus are appended here, and Help, added next, still comes last.
    showNetwork(std::unique_ptr<ControlNet>(new ControlNet), QString());
    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    HelpTool *help = new HelpTool(this);
    help->addTo(m_helpMenu);
    // Read last, when the docks and the tool bar that a stored layout may name are in place.
    readSettings(QSize(1100, 760));
  }


  PointgridMainWindow::~PointgridMainWindow() {
    // Done here and not left to the members: m_network would be freed before the base class
    // deletes its child widgets, and the editor would outlive the network it reads.
    closeEditor();
  }


  PointgridWidget *PointgridMainWindow::editor() const {
    return m_editor;
  }


  ControlNet *PointgridMainWindow::network() const {
    return m_network.get();
  }


  QString PointgridMainWindow::networkFile() const {
    return m_networkFile;
  }


  bool PointgridMainWindow::openNetwork(const QString &networkFile, const QString &cubeList) {
    // The new network is read into a local first, so a failed read returns with the shown network
    // and editor untouched. Unsaved edits are not asked about here; open() does that before it
    // calls.
    std::unique_ptr<ControlNet> network;
    try {
      // No progress reporter: a window program's terminal is not where its user looks.
      network.reset(new ControlNet(networkFile));
    }
    catch (IException &e) {
      QMessageBox::warning(this, tr("Error"),
                           tr("Unable to open the control network [%1].\n").arg(networkFile) +
                               e.toString(),
                           QMessageBox::Ok);
      return false;
    }
    showNetwork(std::move(network), networkFile);
    if (!cubeList.isEmpty()) {
      try {
        CnetDisplayProperties *properties = CnetDisplayProperties::getInstance();
        properties->setFileNameUsage(true);
        properties->setCubeList(cubeList);
      }
      catch (IException &e) {
        // The network is shown all the same, its images named by serial number.
        QMessageBox::warning(this, tr("Error"),
                             tr("Unable to read the cube list [%1].\n").arg(cubeList) +
                                 e.toString(),
                             QMessageBox::Ok);
      }
    }
    // True even when the cube list could not be read, because the network itself is shown by then.
    return true;
  }


  void PointgridMainWindow::open() {
    // Asked before the file dialogs, so a user who cancels keeps the network and is not made to
    // choose files for nothing.
    if (!mayLeaveNetwork()) return;
    const QString networkFile = GuiServices::getOpenFileName(
        this, tr("Open a control network"), m_networkFile.isEmpty() ? "." : m_networkFile,
        NetworkFilter);
    if (networkFile.isEmpty()) return;
    ChosenFileName::requireWhole(networkFile);
    // Cancel gives an empty name, which openNetwork() takes as no list; it does not call off the
    // opening.
    const QString cubeList = GuiServices::getOpenFileName(
        this, tr("Choose the network's cube list (Cancel for none)"),
        FileName(networkFile).path(), ListFilter);
    openNetwork(networkFile, cubeList);
  }


  bool PointgridMainWindow::save() {
    // A network that came from no file has no name to write to, so the first save asks for one.
    if (m_networkFile.isEmpty()) return saveAs();
    return write(m_networkFile);
  }


  bool PointgridMainWindow::saveAs() {
    const QString fileName = GuiServices::getSaveFileName(
        this, tr("Save the control network as"), m_networkFile.isEmpty() ? "." : m_networkFile,
        NetworkFilter);
    if (fileName.isEmpty()) return false;
    try {
      ChosenFileName::requireWhole(fileName);
    }
    catch (IException &e) {
      QMessageBox::warning(this, tr("Error"), e.toString(), QMessageBox::Ok);
      return false;
    }
    // The name is taken over only after the write succeeded. After a failure the title and the
    // next Save still refer to the former file.
    if (!write(fileName)) return false;
    m_networkFile = fileName;
    updateTitle();
    return true;
  }


  void PointgridMainWindow::closeEvent(QCloseEvent *event) {
    if (!mayLeaveNetwork()) {
      // An ignored close event leaves the window open with its edits.
      event->ignore();
      return;
    }
    MainWindow::closeEvent(event);
  }


  void PointgridMainWindow::networkModified() {
    setWindowModified(true);
  }


  bool PointgridMainWindow::mayLeaveNetwork() {
    if (!isWindowModified()) return true;
    const QString name = m_networkFile.isEmpty() ? tr("The new control network")
                                                 : tr("The control network [%1]").arg(m_networkFile);
    const int answer = QMessageBox::warning(
        this, "pointgrid", name + tr(" has changes that are not saved.\nSave them first?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) return true;
    // The result of the save decides: a failed write, or a Save As given up, counts as not
    // leaving, so the edits are not lost.
    return save();
  }


  bool PointgridMainWindow::write(const QString &fileName) {
    try {
      m_network->Write(fileName, writesAsText(fileName));
    }
    catch (IException &e) {
      // The edits stay marked unsaved, and the file keeps what it held.
      QMessageBox::warning(this, tr("Error"),
                           tr("Unable to save the control network [%1].\n").arg(fileName) +
                               e.toString(),
                           QMessageBox::Ok);
      return false;
    }
    setWindowModified(false);
    return true;
  }


  void PointgridMainWindow::showNetwork(std::unique_ptr<ControlNet> network, const QString &fileName) {
    // The editor goes first, since it takes the old network along; assigning m_network before that
    // would free a network still being read.
    closeEditor();
    // These menus belong to the window and not to the editor, so they would stay behind empty. The
    // guarded pointers turn null for a menu that has already gone, and deleting null does nothing.
    for (const QPointer<QMenu> &menu : m_editorMenus) delete menu.data();
    m_editorMenus.clear();
    m_network = std::move(network);
    m_networkFile = fileName;
    m_editor = new PointgridWidget(m_network.get(), editorSettings());
    placeEditor();
    // Cleared after the editor is built and connected, so that a change signalled during the
    // building does not mark a freshly shown network as edited.
    setWindowModified(false);
    updateTitle();
  }


  // The editor's models read the network until the editor has gone, and its
  // trees' items listen to it until they are freed: the network goes with
  // the editor, freed on the pool after them, so that neither a close nor
  // an open waits for millions of items.
  void PointgridMainWindow::closeEditor() {
    if (m_editor) {
      // The editor accepts only the network it was built on. From here m_network is null, and
      // network() returns null until showNetwork() stores the next one.
      m_editor->adoptNetwork(std::move(m_network));
    }
    delete m_editor;
    // Null again, so that a further call, or the first one from the constructor, finds nothing to
    // close.
    m_editor = nullptr;
  }


  void PointgridMainWindow::placeEditor() {
    setCentralWidget(m_editor);
    connect(m_editor, &PointgridWidget::cnetModified, this, &PointgridMainWindow::networkModified);
    // The tabs need no removing for the next editor: the old editor deletes its trees and filter
    // areas, and a QTabWidget drops the tab of a deleted page.
    m_trees->addTab(m_editor->pointTreeView(), tr("Point View"));
    m_trees->addTab(m_editor->serialTreeView(), tr("Serial View"));
    m_trees->addTab(m_editor->connectionTreeView(), tr("Connection View"));
    m_filters->addTab(m_editor->pointFilterWidget(), tr("Filter Points and Measures"));
    m_filters->addTab(m_editor->serialFilterWidget(), tr("Filter Images and Points"));
    m_filters->addTab(m_editor->connectionFilterWidget(), tr("Filter Connections"));

    // The editor's menus go between the File and the Help menu, in the order their titles
    // first come; the help tool's What's This serves for the editor's own.
    const QMap<QAction *, QList<QString>> paths = m_editor->menuActions();
    for (auto entry = paths.constBegin(); entry != paths.constEnd(); ++entry) {
      const QList<QString> &path = entry.value();
      // A path holds the menu titles from the menu bar downwards; an action without a path has no
      // place in the menus.
      if (path.isEmpty() || path.first() == "&Help") continue;
      QMenu *menu = nullptr;
      // Actions whose paths begin with the same title share one menu. The editor's two "&Tables"
      // actions, for example, make the menu at the first and find it again at the second.
      for (const QPointer<QMenu> &made : m_editorMenus) {
        if (made && made->title() == path.first()) menu = made;
      }
      if (!menu) {
        menu = new QMenu(path.first(), this);
        // A null action makes insertMenu() append, which is the case while the constructor shows
        // its empty network.
        menuBar()->insertMenu(m_helpMenu ? m_helpMenu->menuAction() : nullptr, menu);
        m_editorMenus << menu;
      }
      // Further titles lead down through submenus, reused when present and made when not. A path
      // of one title skips the loop, and the action goes straight into the top menu.
      for (int i = 1; i < path.size(); i++) {
        QMenu *sub = nullptr;
        for (QAction *action : menu->actions()) {
          if (action->menu() && action->menu()->title() == path[i]) sub = action->menu();
        }
        menu = sub ? sub : menu->addMenu(path[i]);
      }
      menu->addAction(entry.key());
    }
    m_toolBar->clear();
    // value() gives an empty list for a name the editor does not know, which leaves the tool bar
    // empty.
    for (QAction *action : m_editor->toolBarActions().value("settingsToolBar")) {
      m_toolBar->addAction(action);
    }
  }


  void PointgridMainWindow::updateTitle() {
    // Qt shows the "[*]" as an asterisk while the window is marked modified and as nothing
    // otherwise; without it setWindowModified() would have no place in the title to show.
    setWindowTitle(m_networkFile.isEmpty()
                       ? QString("pointgrid[*]")
                       : "pointgrid - " + FileName(m_networkFile).name() + "[*]");
  }
}
