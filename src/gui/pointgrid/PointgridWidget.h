#ifndef PointgridWidget_h
#define PointgridWidget_h

#include <memory>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QAction;
class QGroupBox;
class QSplitter;

namespace Tavi {
  class ControlNet;

  namespace ZeruRir {
    class AbstractTreeItem;
    class ClosedEditorTrees;
    class FilterWidget;
    class ImageImageTreeModel;
    class ImagePointTreeModel;
    class MeasureTableModel;
    class PointMeasureTreeModel;
    class PointTableModel;
    class TableView;
    class TreeView;
  }

  /**
   * The control network editor for one network: three trees (points with
   * their measures, images with their points, images with the images they
   * share points with), one filter widget per tree, the point and measure
   * tables, the actions for the host's menus and tool bar, and the layout
   * and table options kept in a settings file the caller names. Its own
   * layout holds only the tables; the host places the trees and the filter
   * areas.
   *
   * It owns the trees' models and deletes them last; the network stays the
   * caller's unless the caller hands it over (adoptNetwork()). Before
   * anything of the network is deleted through it, the work of the three
   * tree models is stopped and awaited, and the trees are rebuilt
   * afterwards. When it goes, that work (rebuilds, filter passes, and the
   * tables' sorts that stopping a tree cancels) is stopped and awaited
   * first, before any view, table, filter or model is deleted, so no pool
   * task or queued delivery reaches a part that is going. The three trees
   * are then freed on the pool side by side; their items listen to the
   * network until they are freed, so the close waits for them while the
   * network is the caller's, which may delete it next, unless the network's
   * owner keeps them (leaveTreesTo()): it frees the network only after
   * them, and the close returns at once. A network handed over goes with
   * the trees instead (NetworkRetirement): freed on the pool after them,
   * while the close returns at once. GUI thread only.
   */
  class PointgridWidget : public QWidget {
      Q_OBJECT

    public:
      PointgridWidget(ControlNet *controlNet, QString settingsPath);
      ~PointgridWidget() override;

      ZeruRir::TreeView *pointTreeView();
      ZeruRir::TreeView *serialTreeView();
      ZeruRir::TreeView *connectionTreeView();
      QWidget *pointFilterWidget();
      QWidget *serialFilterWidget();
      QWidget *connectionFilterWidget();
      QMap<QAction *, QList<QString>> menuActions();
      QMap<QString, QList<QAction *>> toolBarActions();
      ZeruRir::PointTableModel *pointTableModel();
      ZeruRir::MeasureTableModel *measureTableModel();

      //! A copy of the network with only what passes the point tree's filter; the caller owns it.
      ControlNet *filteredNetwork() const;
      /**
       * Takes over the network the editor shows, for a caller that would
       * delete it right after the editor: it goes with the editor, freed on
       * the pool after the trees, and the close does not wait for them. The
       * caller may use it until it deletes the editor, and not after. Any
       * other network is refused with a programmer error.
       */
      void adoptNetwork(std::unique_ptr<ControlNet> network);
      /**
       * For a caller that keeps the network past the editor: the close
       * leaves the trees to the network's owner, which keeps them
       * (ClosedEditorTrees) and frees the network only after them, and
       * before the editor deletes anything of the network it awaits every
       * tree kept there, those of the network's other editors that closed
       * before too. The keeper must outlive the editor.
       */
      void leaveTreesTo(ZeruRir::ClosedEditorTrees *keeper);

      bool measureTableSortingEnabled() const;
      int measureTableSortLimit() const;
      bool pointTableSortingEnabled() const;
      int pointTableSortLimit() const;
      void setMeasureTableSortingEnabled(bool enabled);
      void setMeasureTableSortLimit(int limit);
      void setPointTableSortingEnabled(bool enabled);
      void setPointTableSortLimit(int limit);

      static const QString VERSION;

    public slots:
      void configSorting();
      void setTablesFrozen(bool);

    signals:
      void cnetModified();

    private slots:
      void rebuildModels();
      void rebuildModels(QList<ZeruRir::AbstractTreeItem *> itemsToDelete);
      void pointColToggled();
      void measureColToggled();
      void handlePointTableFilterCountsChanged(int visibleRows, int totalRows);
      void handleMeasureTableFilterCountsChanged(int visibleRows, int totalRows);

    private:
      PointgridWidget(const PointgridWidget &) = delete;
      PointgridWidget &operator=(const PointgridWidget &) = delete;

      void createActions();
      void createMainLayout();
      void createFilterArea();
      void createPointTreeView();
      void createSerialTreeView();
      void createConnectionTreeView();
      void createPointTableView();
      void createMeasureTableView();
      void createColumnActions(ZeruRir::TableView *table, const QStringList &titles,
                               void (PointgridWidget::*toggled)());
      void columnToggled(ZeruRir::TableView *table);
      QWidget *filterArea(ZeruRir::FilterWidget *filter);
      void handleTableFilterCountsChanged(int visibleRows, int totalRows, QGroupBox *box,
                                          QString initialText);
      QString columnKey(ZeruRir::TableView *table, const QString &title) const;
      void readSettings();
      //! The stored sizes of the two tables, and nothing else of the splitter's state.
      void restoreSplitter(const QByteArray &state);
      void writeSettings();
      void upgradeVersion();

      ControlNet *m_controlNet;
      //! The network when the caller handed it over (adoptNetwork()); else null.
      std::unique_ptr<ControlNet> m_adoptedNetwork;
      //! Where the close leaves the trees (leaveTreesTo()), not owned; else null.
      ZeruRir::ClosedEditorTrees *m_closedTrees = nullptr;
      QString *m_workingVersion;
      ZeruRir::TreeView *m_pointTreeView;
      ZeruRir::TreeView *m_imageTreeView;
      ZeruRir::TreeView *m_connectionTreeView;
      ZeruRir::TableView *m_pointTableView;
      ZeruRir::TableView *m_measureTableView;
      QGroupBox *m_pointTableBox;
      QGroupBox *m_measureTableBox;
      QWidget *m_pointFilterArea;
      QWidget *m_imageFilterArea;
      QWidget *m_connectionFilterArea;
      ZeruRir::PointMeasureTreeModel *m_pointModel;
      ZeruRir::ImagePointTreeModel *m_imageModel;
      ZeruRir::ImageImageTreeModel *m_connectionModel;
      ZeruRir::PointTableModel *m_pointTableModel;
      ZeruRir::MeasureTableModel *m_measureTableModel;
      QSplitter *m_mainSplitter;
      QMap<QAction *, QList<QString>> *m_menuActions;
      QMap<QString, QList<QAction *>> *m_toolBarActions;
      QString *m_settingsPath;
  };
}

#endif
