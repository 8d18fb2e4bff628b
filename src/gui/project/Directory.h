#ifndef Directory_h
#define Directory_h

#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "WorkOrder.h"

class QAction;
class QDockWidget;
class QXmlStreamWriter;

namespace Tavi {
  class Control;
  class FileName;
  class HistoryTreeWidget;
  class ImageList;
  class ProjectTreeWidget;
  class WarningTreeWidget;
  class Project;
  class XmlStackedHandlerReader;

  /**
   * The controller at the root of the project window: it owns the open
   * project and one prototype of every work order the window offers, and
   * hands out clones of them for menus and context menus. It shows the
   * project's warnings and saves and restores the window's state in the
   * project's directory.xml.
   */
  class Directory : public QObject {
      Q_OBJECT

    public:
      explicit Directory(QObject *parent = nullptr);
      ~Directory() override;

      Project *project() const;
      ProjectTreeWidget *projectTreeWidget();
      WarningTreeWidget *warningWidget();
      //! Made on the first call; every call puts the same list into the dock widget.
      void setWarningContainer(QDockWidget *dockWidget);
      void setHistoryContainer(QDockWidget *dockWidget);
      //! Shows one warning line; printed to standard error while no warning list exists.
      void showWarning(QString text);

      /**
       * New clones of the prototypes that accept the data (a context, an
       * image list or a list of controls), given the data, in prototype
       * order. The caller takes them over.
       */
      template <typename DataType>
      QList<QAction *> supportedActions(DataType data) {
        QList<QAction *> results;
        for (WorkOrder *prototype : m_workOrders) {
          if (prototype && prototype->isExecutable(data)) {
            WorkOrder *clone = prototype->clone();
            clone->setData(data);
            results.append(clone);
          }
        }
        return results;
      }

      void save(QXmlStreamWriter &stream, FileName newProjectRoot) const;
      void load(XmlStackedHandlerReader *xmlReader);

    public slots:
      void imagesAddedToProject(ImageList *images);

    private:
      class XmlHandler;

      //! Makes a prototype and keeps it in the prototype list.
      template <typename Prototype>
      Prototype *createWorkOrder();

      QPointer<ProjectTreeWidget> m_projectTreeWidget;
      QPointer<HistoryTreeWidget> m_historyTreeWidget;
      QPointer<Project> m_project;
      QPointer<WarningTreeWidget> m_warningTreeWidget;
      QList<QPointer<WorkOrder>> m_workOrders;
      QPointer<WorkOrder> m_exportControlNetWorkOrder;
      QPointer<WorkOrder> m_exportImagesWorkOrder;
      QPointer<WorkOrder> m_importControlNetWorkOrder;
      QPointer<WorkOrder> m_importImagesWorkOrder;
      QPointer<WorkOrder> m_openProjectWorkOrder;
      QPointer<WorkOrder> m_saveProjectWorkOrder;
      QPointer<WorkOrder> m_saveProjectAsWorkOrder;
      QPointer<WorkOrder> m_renameProjectWorkOrder;
      //! The handlers that load() pushed; the reader does not own them.
      std::vector<std::unique_ptr<XmlHandler>> m_xmlHandlers;
  };
}

#endif
