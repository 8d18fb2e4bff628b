#ifndef Directory_h
#define Directory_h

#include <memory>
#include <vector>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include "WorkOrder.h"

class QAction;
class QDockWidget;
class QMenuBar;
class QProgressBar;
class QXmlStreamWriter;

namespace Tavi {
  class Control;
  class FileName;
  class HistoryTreeWidget;
  class ImageFileListWidget;
  class ImageList;
  class PointgridWidget;
  class MosaicSceneWidget;
  class Project;
  class ProjectTreeWidget;
  class WarningTreeWidget;
  class Workspace;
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
      QList<QProgressBar *> progressBars();

      //! Fills the menus named "fileMenu" and "projectMenu" among the bar's menus; each call adds clones.
      void populateMainMenu(QMenuBar *menuBar);
      QAction *undoAction();
      QAction *redoAction();

      /**
       * A frame with its own menu bar, the network's table editor and tabs
       * of its trees and filters; the frame is announced, the editor
       * returned. The frame closes before the network is deleted.
       */
      PointgridWidget *addPointgridView(Control *network);
      //! Deletes the view of that editor: its frame, with the editor, menus and tabs in it.
      void closePointgridView(PointgridWidget *editor);
      Workspace *addCubeDnView();
      ImageFileListWidget *addImageFileListView();
      QList<PointgridWidget *> pointgridViews();
      QList<Workspace *> cubeDnViews();
      QList<ImageFileListWidget *> imageFileListViews();
      MosaicSceneWidget *addFootprint2DView();
      QList<MosaicSceneWidget *> footprint2DViews();

      /**
       * Merges the actions several views offer (group name, actions; a null
       * action is a separator): an action one view offers is shown once as
       * "text on group", one several views offer gets a submenu of the
       * group names with "All". The input actions' texts change in place;
       * the new actions and menus have no parent and go to the caller.
       */
      static QList<QAction *> restructureActions(QList<QPair<QString, QList<QAction *>>> actionPairings);
      static bool actionTextLessThan(QAction *lhs, QAction *rhs);
      /**
       * Puts each action into the bar's menu that its path names (titles,
       * outermost first), making the menus and submenus it lacks; an action
       * with an empty path is left out.
       */
      static void addMenuActions(QMenuBar *menuBar, const QMap<QAction *, QList<QString>> &paths);

      /**
       * New clones of the prototypes that accept the data (a context, an
       * image list or a list of controls), given the data, in prototype
       * order. The caller takes them over.
       */
      template <typename DataType>
      QList<QAction *> supportedActions(DataType data) {
        // The footprint views' own actions begin the list (none while no such view exists).
        QList<QAction *> results = restructureActions(viewActionPairs(data));
        if (!results.isEmpty()) {
          results.append(nullptr);
        }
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

    signals:
      void newWidgetAvailable(QWidget *newWidget, Qt::DockWidgetArea area,
                              Qt::Orientation orientation);

    public slots:
      void imagesAddedToProject(ImageList *images);
      void cleanupPointgridViewWidgets();
      void cleanupCubeDnViewWidgets();
      void cleanupFileListWidgets();
      void cleanupFootprint2DViewWidgets();

    private:
      class XmlHandler;

      //! Makes a prototype and keeps it in the prototype list.
      template <typename Prototype>
      Prototype *createWorkOrder();
      //! The views' own actions for the data, one pair per view offering any.
      template <typename DataType>
      QList<QPair<QString, QList<QAction *>>> viewActionPairs(DataType) {
        return {};
      }
      //! The views of the list that still exist, in creation order.
      template <typename View>
      static QList<View *> living(const QList<QPointer<View>> &views);
      //! The views' elements wrapped in one element; nothing without views.
      template <typename View>
      void saveViews(QXmlStreamWriter &stream, const QString &element, const QList<View *> &views,
                     FileName newProjectRoot) const;
      //! Titles the view, announces it and returns it.
      template <typename View>
      View *announce(View *view, QList<QPointer<View>> &views, const QString &titlePattern,
                     const char *cleanupSlot, Qt::DockWidgetArea area);

      QPointer<ProjectTreeWidget> m_projectTreeWidget;
      QPointer<HistoryTreeWidget> m_historyTreeWidget;
      QPointer<Project> m_project;
      QPointer<WarningTreeWidget> m_warningTreeWidget;
      QList<QPointer<PointgridWidget>> m_pointgridViewWidgets;
      QList<QPointer<Workspace>> m_cubeDnViewWidgets;
      QList<QPointer<ImageFileListWidget>> m_fileListWidgets;
      QList<QPointer<MosaicSceneWidget>> m_footprint2DViewWidgets;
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

  //! The footprint views' own actions for the images, one pair per view, titled by the view.
  template <>
  QList<QPair<QString, QList<QAction *>>> Directory::viewActionPairs<ImageList *>(ImageList *images);
}

#endif
