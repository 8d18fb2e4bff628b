/*
 * Builds and ties together the parts of a project window: it owns the project, the project tree
 * and the work order prototypes, and creates the views. Views are handed to the window through
 * newWidgetAvailable and are remembered here by guarded pointers, which turn null when a view
 * dies; a queued slot later drops the null entries. Menus get clones of the prototypes, not the
 * prototypes themselves. save() writes the file list and footprint views, and load() pushes a
 * handler that creates such views again.
 */
#include "Directory.h"

#include <algorithm>
#include <iostream>

#include <QCoreApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QUndoStack>
#include <QXmlStreamWriter>

#include "Control.h"
#include "ControlDisplayProperties.h"
#include "CubeViewportViewWorkOrder.h"
#include "Footprint2DViewWorkOrder.h"
#include "ImageFileListViewWorkOrder.h"
#include "ImageFileListWidget.h"
#include "PointgridViewWorkOrder.h"
#include "PointgridWidget.h"
#include "TreeView.h"
#include "MosaicSceneWidget.h"
#include "Workspace.h"

#include "ExportControlNetWorkOrder.h"
#include "ExportImagesWorkOrder.h"
#include "HistoryTreeWidget.h"
#include "ImportControlNetWorkOrder.h"
#include "ImportImagesWorkOrder.h"
#include "WarningTreeWidget.h"

#include "FileName.h"
#include "IException.h"
#include "OpenProjectWorkOrder.h"
#include "ProjectTreeWidget.h"
#include "Project.h"
#include "RenameProjectWorkOrder.h"
#include "SaveProjectAsWorkOrder.h"
#include "SaveProjectWorkOrder.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Restores the window's views from the directory element.
  class Directory::XmlHandler : public XmlStackedHandler {
    public:
      explicit XmlHandler(Directory *directory) : m_directory(directory) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        const bool result = XmlStackedHandler::startElement(namespaceURI, localName, qName, atts);
        // The enclosing elements written by save(), fileListWidgets and footprintViews, match
        // neither name and create nothing. A matching element makes a new view, announced to the
        // window like one the user opens, and the view then reads its own content from the same
        // reader.
        if (result && localName == "imageFileList") {
          m_directory->addImageFileListView()->load(reader());
        }
        else if (result && localName == "footprint2DView") {
          m_directory->addFootprint2DView()->load(reader());
        }
        return result;
      }

    private:
      Directory *m_directory;
  };

  QT_WARNING_POP

  Directory::Directory(QObject *parent) : QObject(parent) {
    try {
      // The project receives a directory that is still being built: the tree widget and the
      // prototypes do not exist yet, so Project's constructor must not rely on them.
      m_project = new Project(*this);
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError,
                       tr("Could not create directory because Project could not be created."),
                       TAVI_FILEINFO);
    }

    connect(m_project, SIGNAL(imagesAdded(ImageList *)), this,
            SLOT(imagesAddedToProject(ImageList *)));
    m_projectTreeWidget = new ProjectTreeWidget(this);

    try {
      // The prototypes are constructed with m_project, so the project has to exist by now. These
      // four are kept in m_workOrders alone; the ones below also get a member, because
      // populateMainMenu clones them by name.
      createWorkOrder<PointgridViewWorkOrder>();
      createWorkOrder<CubeViewportViewWorkOrder>();
      createWorkOrder<Footprint2DViewWorkOrder>();
      createWorkOrder<ImageFileListViewWorkOrder>();
      m_exportControlNetWorkOrder = createWorkOrder<ExportControlNetWorkOrder>();
      m_exportImagesWorkOrder = createWorkOrder<ExportImagesWorkOrder>();
      m_importControlNetWorkOrder = createWorkOrder<ImportControlNetWorkOrder>();
      m_importImagesWorkOrder = createWorkOrder<ImportImagesWorkOrder>();
      m_openProjectWorkOrder = createWorkOrder<OpenProjectWorkOrder>();
      m_saveProjectWorkOrder = createWorkOrder<SaveProjectWorkOrder>();
      m_saveProjectAsWorkOrder = createWorkOrder<SaveProjectAsWorkOrder>();
      m_renameProjectWorkOrder = createWorkOrder<RenameProjectWorkOrder>();
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError,
                       tr("Could not create directory because work orders are corrupt."),
                       TAVI_FILEINFO);
    }
  }

  Directory::~Directory() {
    // The tree shows the project's contents and so goes before the project. The prototypes are
    // held by guarded pointers: one that has already been deleted elsewhere reads as null here,
    // and deleting null does nothing.
    delete m_projectTreeWidget;
    delete m_project;
    for (const QPointer<WorkOrder> &workOrder : m_workOrders) {
      delete workOrder;
    }
    m_workOrders.clear();
  }

  template <typename Prototype>
  Prototype *Directory::createWorkOrder() {
    Prototype *prototype = new Prototype(m_project);
    m_workOrders.append(prototype);
    return prototype;
  }

  Project *Directory::project() const {
    return m_project;
  }

  ProjectTreeWidget *Directory::projectTreeWidget() {
    return m_projectTreeWidget;
  }

  void Directory::imagesAddedToProject(ImageList *images) {
    m_projectTreeWidget->addImageGroup(images);
  }

  WarningTreeWidget *Directory::warningWidget() {
    return m_warningTreeWidget;
  }

  void Directory::setWarningContainer(QDockWidget *dockWidget) {
    // Created on the first call and reused by later ones. Until then showWarning has no widget to
    // write to and uses standard error.
    if (!m_warningTreeWidget) {
      m_warningTreeWidget = new WarningTreeWidget;
    }
    dockWidget->setWidget(m_warningTreeWidget);
  }

  void Directory::setHistoryContainer(QDockWidget *dockWidget) {
    if (!m_historyTreeWidget) {
      m_historyTreeWidget = new HistoryTreeWidget(m_project);
    }
    dockWidget->setWidget(m_historyTreeWidget);
  }

  void Directory::showWarning(QString text) {
    if (m_warningTreeWidget) {
      m_warningTreeWidget->showWarning(text);
    }
    else {
      std::cerr << text.toStdString() << std::endl;
    }
  }

  void Directory::save(QXmlStreamWriter &stream, FileName newProjectRoot) const {
    stream.writeStartElement("directory");
    // Cube DN views and pointgrid views are not saved. living() leaves out views that are
    // destroyed but whose entries are still waiting for the queued cleanup.
    saveViews(stream, "fileListWidgets", living(m_fileListWidgets), newProjectRoot);
    saveViews(stream, "footprintViews", living(m_footprint2DViewWidgets), newProjectRoot);
    stream.writeEndElement();
  }

  template <typename View>
  void Directory::saveViews(QXmlStreamWriter &stream, const QString &element,
                            const QList<View *> &views, FileName newProjectRoot) const {
    // Without views no element is written at all, rather than an empty one.
    if (views.isEmpty()) {
      return;
    }
    stream.writeStartElement(element);
    for (View *view : views) {
      view->save(stream, m_project, newProjectRoot);
    }
    stream.writeEndElement();
  }

  QList<QProgressBar *> Directory::progressBars() {
    return {};
  }

  void Directory::populateMainMenu(QMenuBar *menuBar) {
    QMenu *fileMenu = nullptr;
    QMenu *projectMenu = nullptr;
    // The menus are found by object name, not by their translated titles, and the first match
    // counts. If a menu is missing, its pointer stays null and its actions are left out.
    for (QMenu *menu : menuBar->findChildren<QMenu *>()) {
      if (!fileMenu && menu->objectName() == "fileMenu") {
        fileMenu = menu;
      }
      if (!projectMenu && menu->objectName() == "projectMenu") {
        projectMenu = menu;
      }
    }
    // Puts a copy of the prototype into the menu. The menu becomes the parent of the clone and
    // deletes it, while the prototype stays with the directory for further clones.
    auto addClone = [this](QMenu *menu, WorkOrder *prototype) -> QAction * {
      if (!prototype) {
        return nullptr;
      }
      QAction *clone = prototype->clone();
      clone->setParent(menu);
      menu->addAction(clone);
      return clone;
    };
    if (fileMenu) {
      addClone(fileMenu, m_importControlNetWorkOrder);
      addClone(fileMenu, m_importImagesWorkOrder);
      fileMenu->addSeparator();
      addClone(fileMenu, m_openProjectWorkOrder);
      fileMenu->addSeparator();
      QAction *save = addClone(fileMenu, m_saveProjectWorkOrder);
      save->setShortcut(Qt::CTRL + Qt::Key_S);
      // Not the stack's clean state alone: a view's network edits push nothing onto it.
      save->setEnabled(m_project->hasUnsavedChanges());
      // The signal tells of later changes only, hence the present state set by hand just before.
      connect(m_project, &Project::unsavedChangesChanged, save, &QAction::setEnabled);
      addClone(fileMenu, m_saveProjectAsWorkOrder);
      fileMenu->addSeparator();
      addClone(fileMenu, m_exportControlNetWorkOrder);
      addClone(fileMenu, m_exportImagesWorkOrder);
      fileMenu->addSeparator();
    }
    if (projectMenu) {
      addClone(projectMenu, m_renameProjectWorkOrder);
    }
  }

  QAction *Directory::undoAction() {
    // A new action on each call, with this directory as its parent. The empty prefix leaves the
    // wording to Qt's default.
    return m_project->undoStack()->createUndoAction(this, "");
  }

  QAction *Directory::redoAction() {
    return m_project->undoStack()->createRedoAction(this, "");
  }

  // Registers a newly made view, titles it and hands it to the window. The cleanup slot is given
  // by name so that one template serves the lists of several view types.
  template <typename View>
  View *Directory::announce(View *view, QList<QPointer<View>> &views, const QString &titlePattern,
                            const char *cleanupSlot, Qt::DockWidgetArea area) {
    // Queued: while destroyed() is emitted the guarded pointer still names the dying view.
    connect(view, SIGNAL(destroyed(QObject *)), this, cleanupSlot, Qt::QueuedConnection);
    // Appended before counting, so the view counts itself: the first one gets number 1. The number
    // is the count of living views, not a running number, and null entries still waiting for
    // cleanup are passed over.
    views.append(view);
    int living = 0;
    for (const QPointer<View> &entry : views) {
      living += entry ? 1 : 0;
    }
    view->setWindowTitle(titlePattern.arg(living));
    // Title and object name are set before the signal, so that a receiver can already use them.
    view->setObjectName(view->windowTitle());
    emit newWidgetAvailable(view, area, Qt::Horizontal);
    return view;
  }

  // Builds the view of one network: a frame holding a menu bar, the editor and two tab widgets for
  // the editor's trees and filters. The frame is what the window shows, the editor what callers
  // work with. It does not go through announce(), since its title comes from the network and the
  // announced widget is not the remembered one.
  PointgridWidget *Directory::addPointgridView(Control *network) {
    const QString title =
        tr("Pointgrid View %1").arg(network->displayProperties()->displayName());
    // The path is built from the title, so views of networks with the same display name share one
    // settings file.
    const FileName settings("$HOME/.Tavi/" + QCoreApplication::applicationName() + "/" + title +
                            ".config");

    // Also the context object of the network's closing connection below. When the view is closed
    // first, that connection ends with the frame, and a network closing later does not delete it a
    // second time.
    QWidget *frame = new QWidget;
    QGridLayout *layout = new QGridLayout(frame);
    QMenuBar *menuBar = new QMenuBar;
    layout->addWidget(menuBar, 0, 0, 1, 2);
    // Added after the menu bar and before the tabs: the frame deletes the editor, which
    // deletes its own trees and filters, before the tabs that show them.
    PointgridWidget *editor = new PointgridWidget(network->controlNet(), settings.expanded());
    // The control keeps the network past the view, and with it the trees the view leaves.
    editor->leaveTreesTo(network->closedEditorTrees());
    layout->addWidget(editor, 1, 0, 1, 2);
    addMenuActions(menuBar, editor->menuActions());

    QTabWidget *trees = new QTabWidget;
    trees->addTab(editor->pointTreeView(), tr("Point View"));
    trees->addTab(editor->serialTreeView(), tr("Serial View"));
    trees->addTab(editor->connectionTreeView(), tr("Connection View"));
    layout->addWidget(trees, 2, 0, 1, 1);
    QTabWidget *filters = new QTabWidget;
    filters->addTab(editor->pointFilterWidget(), tr("Filter Points and Measures"));
    filters->addTab(editor->serialFilterWidget(), tr("Filter Images and Points"));
    filters->addTab(editor->connectionFilterWidget(), tr("Filter Connections"));
    layout->addWidget(filters, 2, 1, 1, 1);

    // Queued: while destroyed() is emitted the guarded pointer may still name the editor.
    connect(frame, SIGNAL(destroyed(QObject *)), this, SLOT(cleanupPointgridViewWidgets()),
            Qt::QueuedConnection);
    // The editor reads the network until it goes: its models' work is stopped and awaited
    // when it is deleted, so the view goes before the network does.
    connect(network, &Control::controlNetClosing, frame, [frame]() { delete frame; });
    // Not every edit of the editor is one the network announces (an ignored point's deletion).
    connect(editor, &PointgridWidget::cnetModified, network, &Control::setModified);
    // The list holds the editor, while the window is given the frame. closePointgridView gets from
    // one to the other through parentWidget().
    m_pointgridViewWidgets.append(editor);
    frame->setWindowTitle(title);
    frame->setObjectName(title);
    emit newWidgetAvailable(frame, Qt::RightDockWidgetArea, Qt::Horizontal);
    return editor;
  }

  // The editor is deleted together with its frame, so the pointer passed in must not be used after
  // this call.
  void Directory::closePointgridView(PointgridWidget *editor) {
    // addPointgridView lays the editor into its frame, which the window shows as the view.
    delete editor->parentWidget();
  }

  // Turns paths of titles into nested menus. For the path "File", "Export" the action ends up in a
  // submenu Export of the menu File; a path of one title puts it straight into that menu, and an
  // action with an empty path is left out.
  void Directory::addMenuActions(QMenuBar *menuBar, const QMap<QAction *, QList<QString>> &paths) {
    QMap<QString, QMenu *> topLevelMenus;
    for (auto entry = paths.constBegin(); entry != paths.constEnd(); ++entry) {
      QList<QString> path = entry.value();
      if (path.isEmpty()) {
        continue;
      }
      const QString first = path.takeFirst();
      // A reference into the map: operator[] adds a null entry for a new title, and the assignment
      // below fills that same entry. The next path starting with this title then finds the menu
      // instead of adding a second one to the bar.
      QMenu *&topLevel = topLevelMenus[first];
      if (!topLevel) {
        topLevel = menuBar->addMenu(first);
      }
      QMenu *current = topLevel;
      for (const QString &title : path) {
        QMenu *submenu = nullptr;
        // Looks for a submenu of this title made by an earlier path, so that paths with a common
        // beginning share it. If there is none, a new one is added and the descent goes on from
        // there.
        for (QAction *action : current->actions()) {
          if (action->menu() && action->menu()->title() == title) {
            submenu = action->menu();
            break;
          }
        }
        current = submenu ? submenu : current->addMenu(title);
      }
      current->addAction(entry.key());
    }
  }

  Workspace *Directory::addCubeDnView() {
    return announce(new Workspace(true), m_cubeDnViewWidgets, tr("Cube DN View %1"),
                    SLOT(cleanupCubeDnViewWidgets()), Qt::RightDockWidgetArea);
  }

  ImageFileListWidget *Directory::addImageFileListView() {
    return announce(new ImageFileListWidget(this), m_fileListWidgets, tr("File List %1"),
                    SLOT(cleanupFileListWidgets()), Qt::LeftDockWidgetArea);
  }

  MosaicSceneWidget *Directory::addFootprint2DView() {
    return announce(new MosaicSceneWidget(nullptr, true, true, this), m_footprint2DViewWidgets,
                    tr("Footprint View %1"), SLOT(cleanupFootprint2DViewWidgets()),
                    Qt::RightDockWidgetArea);
  }

  // A snapshot of plain pointers in order of creation, without the views already destroyed. The
  // index that CubeViewportViewWorkOrder stores counts positions in such a list, not in the
  // guarded one, where null entries may still stand.
  template <typename View>
  QList<View *> Directory::living(const QList<QPointer<View>> &views) {
    QList<View *> result;
    for (const QPointer<View> &view : views) {
      if (view) {
        result.append(view);
      }
    }
    return result;
  }

  QList<Workspace *> Directory::cubeDnViews() {
    return living(m_cubeDnViewWidgets);
  }

  QList<ImageFileListWidget *> Directory::imageFileListViews() {
    return living(m_fileListWidgets);
  }

  QList<MosaicSceneWidget *> Directory::footprint2DViews() {
    return living(m_footprint2DViewWidgets);
  }

  // For image lists the footprint views alone are asked. Each view's title is paired with its
  // actions, the form restructureActions takes.
  template <>
  QList<QPair<QString, QList<QAction *>>> Directory::viewActionPairs<ImageList *>(ImageList *images) {
    QList<QPair<QString, QList<QAction *>>> pairs;
    for (MosaicSceneWidget *view : footprint2DViews()) {
      pairs.append(qMakePair(view->windowTitle(), view->supportedActions(images)));
    }
    return pairs;
  }

  namespace {
    //! Drops the entries whose views are gone, without touching what they pointed to.
    template <typename View>
    void dropDeadViews(QList<QPointer<View>> &views) {
      // Goes backwards, because removing an entry shifts those behind it. With two dead entries
      // followed by a living one, index 2 stays, then 1 and 0 are removed; a forward loop would
      // step over the second dead one.
      for (int i = views.count() - 1; i >= 0; i--) {
        if (views[i].isNull()) {
          views.removeAt(i);
        }
      }
    }
  }

  QList<PointgridWidget *> Directory::pointgridViews() {
    return living(m_pointgridViewWidgets);
  }

  void Directory::cleanupPointgridViewWidgets() {
    dropDeadViews(m_pointgridViewWidgets);
  }

  void Directory::cleanupCubeDnViewWidgets() {
    dropDeadViews(m_cubeDnViewWidgets);
  }

  void Directory::cleanupFileListWidgets() {
    dropDeadViews(m_fileListWidgets);
  }

  void Directory::cleanupFootprint2DViewWidgets() {
    // A null guarded pointer equals every entry whose view is gone, so this has the same effect as
    // dropDeadViews.
    m_footprint2DViewWidgets.removeAll(QPointer<MosaicSceneWidget>());
  }

  bool Directory::actionTextLessThan(QAction *lhs, QAction *rhs) {
    return lhs->text().localeAwareCompare(rhs->text()) < 0;
  }

  // Merges the actions of several views into one menu list, grouped by their text. An action that
  // one view offers stays a single entry naming its view; a text found more than once becomes a
  // submenu with an entry for each view and one for all. A null action stands for a separator, in
  // the input as in the result. The actions passed in are renamed, not copied.
  QList<QAction *> Directory::restructureActions(
      QList<QPair<QString, QList<QAction *>>> actionPairings) {
    // Keeps the texts in the order first met, which the map, sorted by its keys, would lose. An
    // empty string marks a separator.
    QStringList texts;
    QMap<QString, QList<QPair<QString, QAction *>>> byText;
    for (const auto &pairing : actionPairings) {
      for (QAction *action : pairing.second) {
        if (action) {
          byText[action->text()].append(qMakePair(pairing.first, action));
          if (!texts.contains(action->text())) {
            texts.append(action->text());
          }
        }
        else if (!texts.isEmpty() && !texts.last().isEmpty()) {
          texts.append(QString());
        }
      }
    }
    if (!texts.isEmpty() && texts.last().isEmpty()) {
      texts.removeLast();
    }

    QList<QAction *> results;
    for (const QString &text : texts) {
      if (text.isEmpty()) {
        results.append(nullptr);
        continue;
      }
      const QList<QPair<QString, QAction *>> grouped = byText[text];
      if (grouped.count() == 1) {
        QAction *action = grouped.first().second;
        // The action "Zoom" of the one view "Footprint View 1" becomes "Zoom on Footprint View 1".
        action->setText(tr("%1 on %2").arg(text).arg(grouped.first().first));
        results.append(action);
        continue;
      }
      // Offered by two views, "Zoom" becomes the title of a submenu whose entries are the view
      // titles, "Footprint View 1" and "Footprint View 2", followed by a separator and All.
      QAction *title = new QAction(text, nullptr);
      QMenu *menu = new QMenu;
      title->setMenu(menu);
      QList<QAction *> actions;
      for (const auto &entry : grouped) {
        entry.second->setText(entry.first);
        actions.append(entry.second);
      }
      // Sorted after the renaming, so the order is that of the view titles and not of the common
      // text.
      std::sort(actions.begin(), actions.end(), actionTextLessThan);
      QAction *all = new QAction(tr("All"), nullptr);
      for (QAction *action : actions) {
        // Signal to signal: choosing All makes the single actions emit triggered themselves, so
        // whatever is connected to them runs as if they had been chosen.
        connect(all, SIGNAL(triggered()), action, SIGNAL(triggered()));
      }
      menu->addActions(actions);
      menu->addSeparator();
      menu->addAction(all);
      results.append(title);
    }
    return results;
  }

  void Directory::load(XmlStackedHandlerReader *xmlReader) {
    // The reader gets a bare pointer, so the handler is kept here beyond this call. The container
    // holds owning pointers, so its growth on a later load does not move the handlers made before.
    m_xmlHandlers.push_back(std::make_unique<XmlHandler>(this));
    xmlReader->pushContentHandler(m_xmlHandlers.back().get());
  }
}
