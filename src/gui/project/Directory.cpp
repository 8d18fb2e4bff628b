#include "Directory.h"

#include <algorithm>
#include <iostream>

#include <QDockWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>
#include <QXmlStreamWriter>

#include "CubeViewportViewWorkOrder.h"
#include "ImageFileListViewWorkOrder.h"
#include "ImageFileListWidget.h"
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
        if (result && localName == "imageFileList") {
          m_directory->addImageFileListView()->load(reader());
        }
        return result;
      }

    private:
      Directory *m_directory;
  };

  QT_WARNING_POP

  Directory::Directory(QObject *parent) : QObject(parent) {
    try {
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
      createWorkOrder<CubeViewportViewWorkOrder>();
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
    QList<ImageFileListWidget *> fileLists;
    for (const QPointer<ImageFileListWidget> &view : m_fileListWidgets) {
      if (view) {
        fileLists.append(view);
      }
    }
    if (!fileLists.isEmpty()) {
      stream.writeStartElement("fileListWidgets");
      for (ImageFileListWidget *view : fileLists) {
        view->save(stream, m_project, newProjectRoot);
      }
      stream.writeEndElement();
    }
    stream.writeEndElement();
  }

  QList<QProgressBar *> Directory::progressBars() {
    return {};
  }

  void Directory::populateMainMenu(QMenuBar *menuBar) {
    QMenu *fileMenu = nullptr;
    QMenu *projectMenu = nullptr;
    for (QMenu *menu : menuBar->findChildren<QMenu *>()) {
      if (!fileMenu && menu->objectName() == "fileMenu") {
        fileMenu = menu;
      }
      if (!projectMenu && menu->objectName() == "projectMenu") {
        projectMenu = menu;
      }
    }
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
      save->setDisabled(m_project->undoStack()->isClean());
      connect(m_project->undoStack(), SIGNAL(cleanChanged(bool)), save, SLOT(setDisabled(bool)));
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
    return m_project->undoStack()->createUndoAction(this, "");
  }

  QAction *Directory::redoAction() {
    return m_project->undoStack()->createRedoAction(this, "");
  }

  template <typename View>
  View *Directory::announce(View *view, QList<QPointer<View>> &views, const QString &titlePattern,
                            const char *cleanupSlot, Qt::DockWidgetArea area) {
    // Queued: while destroyed() is emitted the guarded pointer still names the dying view.
    connect(view, SIGNAL(destroyed(QObject *)), this, cleanupSlot, Qt::QueuedConnection);
    views.append(view);
    int living = 0;
    for (const QPointer<View> &entry : views) {
      living += entry ? 1 : 0;
    }
    view->setWindowTitle(titlePattern.arg(living));
    view->setObjectName(view->windowTitle());
    emit newWidgetAvailable(view, area, Qt::Horizontal);
    return view;
  }

  Workspace *Directory::addCubeDnView() {
    return announce(new Workspace(true), m_cubeDnViewWidgets, tr("Cube DN View %1"),
                    SLOT(cleanupCubeDnViewWidgets()), Qt::RightDockWidgetArea);
  }

  ImageFileListWidget *Directory::addImageFileListView() {
    return announce(new ImageFileListWidget(this), m_fileListWidgets, tr("File List %1"),
                    SLOT(cleanupFileListWidgets()), Qt::LeftDockWidgetArea);
  }

  QList<Workspace *> Directory::cubeDnViews() {
    QList<Workspace *> views;
    for (const QPointer<Workspace> &view : m_cubeDnViewWidgets) {
      if (view) {
        views.append(view);
      }
    }
    return views;
  }

  QList<ImageFileListWidget *> Directory::imageFileListViews() {
    QList<ImageFileListWidget *> views;
    for (const QPointer<ImageFileListWidget> &view : m_fileListWidgets) {
      if (view) {
        views.append(view);
      }
    }
    return views;
  }

  namespace {
    //! Drops the entries whose views are gone, without touching what they pointed to.
    template <typename View>
    void dropDeadViews(QList<QPointer<View>> &views) {
      for (int i = views.count() - 1; i >= 0; i--) {
        if (views[i].isNull()) {
          views.removeAt(i);
        }
      }
    }
  }

  void Directory::cleanupCubeDnViewWidgets() {
    dropDeadViews(m_cubeDnViewWidgets);
  }

  void Directory::cleanupFileListWidgets() {
    dropDeadViews(m_fileListWidgets);
  }

  bool Directory::actionTextLessThan(QAction *lhs, QAction *rhs) {
    return lhs->text().localeAwareCompare(rhs->text()) < 0;
  }

  QList<QAction *> Directory::restructureActions(
      QList<QPair<QString, QList<QAction *>>> actionPairings) {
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
        action->setText(tr("%1 on %2").arg(text).arg(grouped.first().first));
        results.append(action);
        continue;
      }
      QAction *title = new QAction(text, nullptr);
      QMenu *menu = new QMenu;
      title->setMenu(menu);
      QList<QAction *> actions;
      for (const auto &entry : grouped) {
        entry.second->setText(entry.first);
        actions.append(entry.second);
      }
      std::sort(actions.begin(), actions.end(), actionTextLessThan);
      QAction *all = new QAction(tr("All"), nullptr);
      for (QAction *action : actions) {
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
    m_xmlHandlers.push_back(std::make_unique<XmlHandler>(this));
    xmlReader->pushContentHandler(m_xmlHandlers.back().get());
  }
}
