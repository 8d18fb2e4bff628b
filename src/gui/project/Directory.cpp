#include "Directory.h"

#include <iostream>

#include <QDockWidget>
#include <QXmlStreamWriter>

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

  void Directory::save(QXmlStreamWriter &stream, FileName) const {
    stream.writeStartElement("directory");
    stream.writeEndElement();
  }

  void Directory::load(XmlStackedHandlerReader *xmlReader) {
    m_xmlHandlers.push_back(std::make_unique<XmlHandler>(this));
    xmlReader->pushContentHandler(m_xmlHandlers.back().get());
  }
}
