/*
 * Builds three trees, their filters and two tables over one control network and joins them by
 * signals. Both table models stand on the point tree's model, so it has to exist before them.
 * Selections pass between the point tree and the tables, and an edit in a table leaves as
 * cnetModified. Row deletions go through rebuildModels(), which stops and freezes the tree models
 * while the network changes. The trees and filter areas are made without a parent, for the caller
 * to place, yet the destructor deletes them, once it has saved the settings that the constructor
 * read.
 */
#include "PointgridWidget.h"

#include <vector>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QWhatsThis>

#include "AbstractMeasureItem.h"
#include "AbstractPointItem.h"
#include "AbstractTreeItem.h"
#include "ClosedEditorTrees.h"
#include "CnetDisplayProperties.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorSettings.h"
#include "FileName.h"
#include "FilterWidget.h"
#include "IException.h"
#include "IconFiles.h"
#include "ImageImageTreeModel.h"
#include "ImagePointTreeModel.h"
#include "MeasureTableModel.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "PointgridSortConfigDialog.h"
#include "SettingsFile.h"
#include "SplitterState.h"
#include "TableView.h"
#include "TreeRetirement.h"
#include "TreeView.h"

using namespace Tavi::ZeruRir;

namespace Tavi {
  // Written into the settings file and compared when it is read. After a change of this value,
  // files holding the former one are read as unknown, and the defaults apply, unless
  // readSettings() is taught to accept them.
  const QString PointgridWidget::VERSION = "0.1";

  namespace {
    const char *const PointTableTitle = "Control Point Table";
    const char *const MeasureTableTitle = "Control Measure Table";

    //! Every lock that keeps the point or its measures from going is lifted first.
    void deleteWithoutLocks(ControlNet *network, ControlPoint *point) {
      // The point's own lock goes before those of its measures.
      point->SetEditLock(false);
      for (int i = 0; i < point->GetNumMeasures(); i++) {
        point->GetMeasure(i)->SetEditLock(false);
      }
      network->DeletePoint(point);
    }
  }


  PointgridWidget::PointgridWidget(ControlNet *controlNet, QString settingsPath)
      : QWidget(nullptr), m_controlNet(controlNet), m_workingVersion(new QString),
        m_pointTreeView(nullptr), m_imageTreeView(nullptr), m_connectionTreeView(nullptr),
        m_pointTableView(nullptr), m_measureTableView(nullptr), m_pointTableBox(nullptr),
        m_measureTableBox(nullptr), m_pointFilterArea(nullptr), m_imageFilterArea(nullptr),
        m_connectionFilterArea(nullptr), m_pointModel(nullptr), m_imageModel(nullptr),
        m_connectionModel(nullptr), m_pointTableModel(nullptr), m_measureTableModel(nullptr),
        m_mainSplitter(nullptr), m_menuActions(new QMap<QAction *, QList<QString>>),
        m_toolBarActions(new QMap<QString, QList<QAction *>>),
        m_settingsPath(new QString(settingsPath)) {
    // The cube list is composed outside this widget; when that is finished the models are rebuilt
    // with nothing to delete. The empty qOverload picks the slot without arguments from the two of
    // that name.
    connect(CnetDisplayProperties::getInstance(), &CnetDisplayProperties::compositionFinished,
            this, qOverload<>(&PointgridWidget::rebuildModels));
    // The order matters: the settings are applied to the splitter, the table models and the column
    // actions, which the layout step creates, and the version is settled only after it has been
    // read.
    createMainLayout();
    createActions();
    readSettings();
    upgradeVersion();
  }


  // No background work outlives a part it touches: the trees' rebuilds and
  // filter passes, and with them the tables' sorts, are stopped and awaited
  // before any part goes. The views and tables then go before the tree
  // models they show.
  PointgridWidget::~PointgridWidget() {
    // First of all, because it asks the splitter, the table headers and the table models, some of
    // which are deleted below.
    writeSettings();
    m_pointModel->stopWorking();
    m_imageModel->stopWorking();
    m_connectionModel->stopWorking();

    delete m_pointTableView;
    m_pointTableView = nullptr;
    delete m_measureTableView;
    m_measureTableView = nullptr;
    // The trees and filter areas may sit in another window's docks by now. Deleting them here
    // takes them out of their parents, so the caller must not keep using the pointers it was
    // given.
    delete m_pointTreeView;
    m_pointTreeView = nullptr;
    delete m_imageTreeView;
    m_imageTreeView = nullptr;
    delete m_connectionTreeView;
    m_connectionTreeView = nullptr;
    delete m_pointFilterArea;
    m_pointFilterArea = nullptr;
    delete m_imageFilterArea;
    m_imageFilterArea = nullptr;
    delete m_connectionFilterArea;
    m_connectionFilterArea = nullptr;
    delete m_menuActions;
    m_menuActions = nullptr;
    delete m_toolBarActions;
    m_toolBarActions = nullptr;
    delete m_workingVersion;
    m_workingVersion = nullptr;
    delete m_settingsPath;
    m_settingsPath = nullptr;

    // Nothing lists their items any more: the three trees are freed on the
    // pool side by side, and the models go at once. A network of the
    // caller's may go as soon as this returns, so the trees are awaited
    // here unless the network goes with them or its owner keeps them.
    ClosedEditorTrees ownTrees;
    // With a keeper from leaveTreesTo() the trees outlive this call. Otherwise the local one takes
    // them; it is declared before everything else in this part, so it goes last, when the function
    // ends.
    ClosedEditorTrees &keeper = m_closedTrees ? *m_closedTrees : ownTrees;
    std::vector<std::unique_ptr<TreeRetirement>> retirements;
    // The trees are taken out of the models before the models are deleted, so that deleting a
    // model does not have to free its items.
    retirements.push_back(m_pointModel->releaseTrees());
    retirements.push_back(m_imageModel->releaseTrees());
    retirements.push_back(m_connectionModel->releaseTrees());
    keeper.keep(std::move(retirements));
    delete m_pointModel;
    m_pointModel = nullptr;
    delete m_imageModel;
    m_imageModel = nullptr;
    delete m_connectionModel;
    m_connectionModel = nullptr;
    if (m_adoptedNetwork) {
      // Handed to the same keeper as the trees, and after them, since their items listen to the
      // network until they are freed.
      keeper.retireWith(std::move(m_adoptedNetwork));
    }
    m_controlNet = nullptr;
  }


  TreeView *PointgridWidget::pointTreeView() {
    return m_pointTreeView;
  }


  TreeView *PointgridWidget::serialTreeView() {
    return m_imageTreeView;
  }


  TreeView *PointgridWidget::connectionTreeView() {
    return m_connectionTreeView;
  }


  QWidget *PointgridWidget::pointFilterWidget() {
    return m_pointFilterArea;
  }


  QWidget *PointgridWidget::serialFilterWidget() {
    return m_imageFilterArea;
  }


  QWidget *PointgridWidget::connectionFilterWidget() {
    return m_connectionFilterArea;
  }


  QMap<QAction *, QList<QString>> PointgridWidget::menuActions() {
    // A copy of the map, but the actions in it remain this widget's children and die with it.
    return *m_menuActions;
  }


  QMap<QString, QList<QAction *>> PointgridWidget::toolBarActions() {
    return *m_toolBarActions;
  }


  PointTableModel *PointgridWidget::pointTableModel() {
    return m_pointTableModel;
  }


  MeasureTableModel *PointgridWidget::measureTableModel() {
    return m_measureTableModel;
  }


  // The copy's points are matched from the last against the end of the
  // visible items: each point followed by its visible measures. Hidden
  // measures before a point's first visible one stay in the copy, as do all
  // measures of a visible point none of whose measures is visible.
  ControlNet *PointgridWidget::filteredNetwork() const {
    // A deep change is coming, so it is made on a copy; the editor's network stays as it is. No
    // pointer to the copy is kept here, so the caller has to delete it.
    ControlNet *filteredCnet = new ControlNet(*m_controlNet);
    QList<AbstractTreeItem *> items = m_pointModel->getItems(
        0, -1, AbstractTreeModel::PointItems | AbstractTreeModel::MeasureItems, true);

    // Runs backwards so that deleting a point does not shift the indexes still to be visited, and
    // so that both lists can be used up from their ends.
    for (int cpIndex = filteredCnet->GetNumPoints() - 1; cpIndex >= 0; cpIndex--) {
      ControlPoint *point = filteredCnet->GetPoint(cpIndex);
      // No visible entries are left, so this point and the ones before it are all hidden.
      if (items.isEmpty()) {
        deleteWithoutLocks(filteredCnet, point);
        continue;
      }

      AbstractTreeItem *last = items.last();
      if (last->getPointerType() == AbstractTreeItem::Point) {
        const ControlPoint *shown = static_cast<ControlPoint *>(last->getPointer());
        // Compared by id, because the entries point into the editor's network and the points here
        // belong to the copy.
        if (shown && shown->GetId() == point->GetId()) {
          items.removeLast();
        }
        else {
          // The entry stays in the list: it belongs to a point further forward and is tried
          // against the next one.
          deleteWithoutLocks(filteredCnet, point);
        }
        continue;
      }

      const ControlMeasure *shownMeasure = static_cast<ControlMeasure *>(last->getPointer());
      // The last visible measure belongs to another point, so this point has no entry at all and
      // goes.
      if (!shownMeasure || !shownMeasure->Parent() ||
          shownMeasure->Parent()->GetId() != point->GetId()) {
        deleteWithoutLocks(filteredCnet, point);
        continue;
      }
      // Example: a point with measures a, b, c of which b is hidden has the entries point, a, c.
      // Measure c matches and its entry is removed, b differs from a and is deleted, a matches,
      // and the loop ends with the point's own entry last in the list.
      for (int cmIndex = point->GetNumMeasures() - 1;
           cmIndex >= 0 && !items.isEmpty() &&
           items.last()->getPointerType() == AbstractTreeItem::Measure;
           cmIndex--) {
        ControlMeasure *measure = point->GetMeasure(cmIndex);
        const ControlMeasure *entry = static_cast<ControlMeasure *>(items.last()->getPointer());
        // Within one point the serial number of the cube tells which measure an entry stands for.
        if (entry && measure->GetCubeSerialNumber() == entry->GetCubeSerialNumber()) {
          items.removeLast();
        }
        else {
          // The lock is lifted on the copy's measure only; the editor's own stays locked.
          measure->SetEditLock(false);
          point->Delete(measure);
        }
      }
      // The same point again, now against its own entry.
      cpIndex++;
    }
    return filteredCnet;
  }


  void PointgridWidget::adoptNetwork(std::unique_ptr<ControlNet> network) {
    // Only the network the models were built on is taken. Another one would be freed in its place
    // while the trees' items still listened to the real one.
    if (network.get() != m_controlNet) {
      throw IException(IException::ProgrammerError,
                       "The network handed over is not the one the editor shows",
                       TAVI_FILEINFO);
    }
    // Nothing else changes yet: m_controlNet goes on pointing to the same network, and the editor
    // can work until the destructor passes the network on.
    m_adoptedNetwork = std::move(network);
  }


  void PointgridWidget::leaveTreesTo(ClosedEditorTrees *keeper) {
    // The keeper is not owned here. Both the destructor and rebuildModels() use it, so it has to
    // exist for as long as this widget does.
    m_closedTrees = keeper;
  }


  bool PointgridWidget::measureTableSortingEnabled() const {
    return m_measureTableModel->sortingIsEnabled();
  }


  int PointgridWidget::measureTableSortLimit() const {
    return m_measureTableModel->sortLimit();
  }


  bool PointgridWidget::pointTableSortingEnabled() const {
    return m_pointTableModel->sortingIsEnabled();
  }


  int PointgridWidget::pointTableSortLimit() const {
    return m_pointTableModel->sortLimit();
  }


  void PointgridWidget::setMeasureTableSortingEnabled(bool enabled) {
    m_measureTableModel->setSortingEnabled(enabled);
  }


  void PointgridWidget::setMeasureTableSortLimit(int limit) {
    m_measureTableModel->setSortLimit(limit);
  }


  void PointgridWidget::setPointTableSortingEnabled(bool enabled) {
    m_pointTableModel->setSortingEnabled(enabled);
  }


  void PointgridWidget::setPointTableSortLimit(int limit) {
    m_pointTableModel->setSortLimit(limit);
  }


  void PointgridWidget::configSorting() {
    PointgridSortConfigDialog *dialog = new PointgridSortConfigDialog(this);
    // The dialog is shown without blocking, so nobody waits to delete it; closing it frees it.
    // While it is open it is a child of this widget.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  }


  void PointgridWidget::setTablesFrozen(bool freezeTables) {
    if (freezeTables) {
      // The point model, which feeds both tables, is frozen last and released first.
      m_connectionModel->setFrozen(true);
      m_imageModel->setFrozen(true);
      m_pointModel->setFrozen(true);
    }
    else {
      m_pointModel->setFrozen(false);
      m_imageModel->setFrozen(false);
      m_connectionModel->setFrozen(false);
    }
  }


  void PointgridWidget::rebuildModels() {
    // With an empty list nothing is deleted, and the wait for retired trees is skipped as well.
    rebuildModels(QList<AbstractTreeItem *>());
  }


  // The failure boxes turn the event loop, where a stopped rebuild starts
  // again: finishing there it would free the items still to be deleted, and
  // running it would read the network while it changes. Frozen models only
  // queue their rebuilds, so they stay frozen until the deletions are done.
  void PointgridWidget::rebuildModels(QList<AbstractTreeItem *> itemsToDelete) {
    const QList<AbstractTreeModel *> models = {m_pointModel, m_imageModel, m_connectionModel};
    QList<bool> wereFrozen;
    for (AbstractTreeModel *model : models) {
      model->stopWorking();
      // Remembered for each model, so that tables the user has frozen are still frozen afterwards.
      wereFrozen.append(model->isFrozen());
      model->setFrozen(true);
    }
    // Items of retired trees still listen to the sources about to go, and
    // so do those of the network's editors that closed before.
    if (!itemsToDelete.isEmpty()) {
      // Waiting is needed only when sources are about to be deleted; a plain rebuild leaves the
      // network's points and measures in place.
      for (AbstractTreeModel *model : models) {
        model->awaitRetiredTrees();
      }
      if (m_closedTrees) {
        m_closedTrees->await();
      }
    }

    bool ignoreAll = false;
    for (int i = 0; i < itemsToDelete.size(); i++) {
      try {
        // Deletes the point or measure behind the row from the network. The item itself goes
        // later, with the rebuild.
        itemsToDelete[i]->deleteSource();
      }
      catch (IException &e) {
        // After Yes to All a row that fails is passed over without a box, and the remaining ones
        // are still tried.
        if (ignoreAll) {
          continue;
        }
        // At the last row there is nothing left to continue with, so the box only informs. Of
        // three rows, a failure at index 0 or 1 asks whether to go on, and one at index 2 shows
        // just Ok.
        if (i == itemsToDelete.size() - 1) {
          QMessageBox::warning(this, "Failed to delete row", e.what(), QMessageBox::Ok);
          continue;
        }
        const QString text = QString(e.what()) + "\n\nOkay to continue?";
        const QMessageBox::StandardButton status =
            QMessageBox::warning(this, "Failed to delete row", text,
                                 QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No);
        if (status == QMessageBox::YesToAll) {
          ignoreAll = true;
        }
        else if (status != QMessageBox::Yes) {
          // No ends the deletions but undoes none: rows already deleted stay deleted, and the
          // rebuild below still has to run to show that.
          break;
        }
      }
    }

    for (int i = 0; i < models.size(); i++) {
      // Asked for while the model is frozen, so the rebuild is queued. Restoring the former state
      // then lets it run, or leaves it waiting when the user had frozen the tables.
      models[i]->rebuildItems();
      models[i]->setFrozen(wereFrozen[i]);
    }
  }


  void PointgridWidget::pointColToggled() {
    // The slot is not told which action changed, so the whole header is gone through.
    columnToggled(m_pointTableView);
  }


  void PointgridWidget::measureColToggled() {
    columnToggled(m_measureTableView);
  }


  void PointgridWidget::handlePointTableFilterCountsChanged(int visibleRows, int totalRows) {
    handleTableFilterCountsChanged(visibleRows, totalRows, m_pointTableBox, tr(PointTableTitle));
  }


  void PointgridWidget::handleMeasureTableFilterCountsChanged(int visibleRows, int totalRows) {
    handleTableFilterCountsChanged(visibleRows, totalRows, m_measureTableBox,
                                   tr(MeasureTableTitle));
  }


  void PointgridWidget::createActions() {
    QAction *freezeTablesAct = new QAction(
        IconFiles::icon(FileName("$base/icons/ice.png").expanded()), tr("&Freeze Tables"), this);
    freezeTablesAct->setCheckable(true);
    freezeTablesAct->setToolTip(tr("Freeze tables (filters will not take effect until "
                                   "unfrozen)"));
    freezeTablesAct->setStatusTip(freezeTablesAct->toolTip());
    freezeTablesAct->setWhatsThis(tr("<html>When frozen, the contents of the tables will be "
                                     "locked.  Current filters will not be applied to the "
                                     "tables until they are unfrozen.</html>"));
    // The action's checked state is passed on as the argument: checked freezes, unchecked
    // releases.
    connect(freezeTablesAct, &QAction::toggled, this, &PointgridWidget::setTablesFrozen);
    (*m_menuActions)[freezeTablesAct] = QList<QString>({tr("&Tables")});

    QAction *configureSortAct =
        new QAction(IconFiles::icon(FileName("$base/icons/sort.png").expanded()),
                    tr("&Sorting Options..."), this);
    configureSortAct->setToolTip(tr("Configure table sorting options"));
    configureSortAct->setStatusTip(configureSortAct->toolTip());
    configureSortAct->setWhatsThis(tr("<html>Click here to configure options related to the "
                                      "sorting of table columns.</html>"));
    connect(configureSortAct, &QAction::triggered, this, &PointgridWidget::configSorting);
    (*m_menuActions)[configureSortAct] = QList<QString>({tr("&Tables")});

    // Listed under "&Help", a path the main window passes over because it has a help tool of its
    // own.
    QAction *whatsThisAct = QWhatsThis::createAction(this);
    (*m_menuActions)[whatsThisAct] = QList<QString>({tr("&Help")});

    (*m_toolBarActions)["settingsToolBar"] = QList<QAction *>({freezeTablesAct, configureSortAct});
  }


  void PointgridWidget::createMainLayout() {
    // The trees come first: the filter areas need their models, and the table models are made from
    // the point tree's model.
    createPointTreeView();
    createSerialTreeView();
    createConnectionTreeView();
    const QList<TreeView *> trees = {m_pointTreeView, m_imageTreeView, m_connectionTreeView};
    for (TreeView *tree : trees) {
      for (TreeView *other : trees) {
        if (other != tree) {
          // Joins each tree to the two others, six connections in all, so that activating one tree
          // deactivates the rest.
          connect(tree, &TreeView::activated, other, &TreeView::deactivate);
        }
      }
    }

    createFilterArea();

    // Before the measure table, whose creation connects the two tables with each other.
    createPointTableView();
    m_pointTableBox = new QGroupBox(tr(PointTableTitle));
    QHBoxLayout *pointTableLayout = new QHBoxLayout;
    pointTableLayout->addWidget(m_pointTableView);
    m_pointTableBox->setLayout(pointTableLayout);

    createMeasureTableView();
    m_measureTableBox = new QGroupBox(tr(MeasureTableTitle));
    QHBoxLayout *measureTableLayout = new QHBoxLayout;
    measureTableLayout->addWidget(m_measureTableView);
    m_measureTableBox->setLayout(measureTableLayout);

    // Point table above measure table; the stored splitter state describes the sizes of these two
    // parts in this order.
    m_mainSplitter = new QSplitter(Qt::Vertical);
    m_mainSplitter->addWidget(m_pointTableBox);
    m_mainSplitter->addWidget(m_measureTableBox);

    QHBoxLayout *mainLayout = new QHBoxLayout;
    mainLayout->addWidget(m_mainSplitter);
    setLayout(mainLayout);
  }


  void PointgridWidget::createFilterArea() {
    FilterWidget *pointFilter = new FilterWidget("Points and Measures");
    // The model gets the filter widget itself, while the scroll area made next becomes its parent.
    // The filter therefore lives until the destructor deletes the area, after the models have
    // stopped working.
    m_pointModel->setFilter(pointFilter);
    m_pointFilterArea = filterArea(pointFilter);

    FilterWidget *imageFilter = new FilterWidget("Images and Points");
    m_imageModel->setFilter(imageFilter);
    m_imageFilterArea = filterArea(imageFilter);

    FilterWidget *connectionFilter = new FilterWidget("Connections");
    m_connectionModel->setFilter(connectionFilter);
    m_connectionFilterArea = filterArea(connectionFilter);
  }


  void PointgridWidget::createPointTreeView() {
    m_pointTreeView = new TreeView;
    m_pointTreeView->setTitle("Point View");
    // The model reads the network it is given here for its whole life, which is why a new network
    // needs a new editor widget.
    m_pointModel = new PointMeasureTreeModel(m_controlNet, m_pointTreeView, qApp);
    m_pointTreeView->setModel(m_pointModel);
  }


  void PointgridWidget::createSerialTreeView() {
    m_imageTreeView = new TreeView;
    m_imageTreeView->setTitle("Cube View");
    m_imageModel = new ImagePointTreeModel(m_controlNet, m_imageTreeView, qApp);
    m_imageTreeView->setModel(m_imageModel);
  }


  void PointgridWidget::createConnectionTreeView() {
    m_connectionTreeView = new TreeView;
    m_connectionTreeView->setTitle("Cube Connection View");
    m_connectionModel = new ImageImageTreeModel(m_controlNet, m_connectionTreeView, qApp);
    m_connectionTreeView->setModel(m_connectionModel);
  }


  void PointgridWidget::createPointTableView() {
    // Built on the point tree's model, so the table's rows follow that tree's items and filter.
    m_pointTableModel = new PointTableModel(m_pointModel);
    m_pointTableView = new TableView(m_pointTableModel, *m_settingsPath, "m_pointTableView");
    m_pointTableView->setWhatsThis(
        "<html>Each row in the table is a control point.  Each column in the table is an "
        "attribute of a control point.<br/><br/>Cells that are gray are not editable.</html>");
    // One signal is connected to the other: an edit in the table is passed on at once, for the
    // owner to mark the network as changed.
    connect(m_pointTableView, &TableView::modelDataChanged, this,
            &PointgridWidget::cnetModified);
    // This connection and the next one make the selection work both ways between the point tree
    // and the table.
    connect(m_pointTreeView, &TreeView::selectionChanged, m_pointTableView,
            qOverload<>(&TableView::handleModelSelectionChanged));
    connect(m_pointTableView, &TableView::selectionChanged, m_pointTreeView,
            &TreeView::handleModelSelectionChanged);
    // The overload with a list is meant here: the table sends the items whose sources are to be
    // deleted.
    connect(m_pointTableView, &TableView::rebuildModels, this,
            qOverload<QList<AbstractTreeItem *>>(&PointgridWidget::rebuildModels));
    connect(m_pointTableView, &TableView::filterCountsChanged, this,
            &PointgridWidget::handlePointTableFilterCountsChanged);

    QStringList titles;
    // The enum's values serve as column indexes from 0 to COLS - 1, so the context menu lists the
    // columns in that order.
    for (int i = 0; i < AbstractPointItem::COLS; i++) {
      titles << AbstractPointItem::getColumnName(AbstractPointItem::Column(i));
    }
    createColumnActions(m_pointTableView, titles, &PointgridWidget::pointColToggled);
  }


  void PointgridWidget::createMeasureTableView() {
    // This table too stands on the point tree's model, not on a model of its own, so one filter
    // governs both tables.
    m_measureTableModel = new MeasureTableModel(m_pointModel);
    m_measureTableView =
        new TableView(m_measureTableModel, *m_settingsPath, "m_measureTableView");
    m_measureTableView->setWhatsThis(
        "<html>Each row in the table is a control measure.  Each column in the table is an "
        "attribute of a control measure.<br/><br/>Rows with bold text are reference measures.  "
        "Cells that are gray are not editable.</html>");
    connect(m_measureTableView, &TableView::modelDataChanged, this,
            &PointgridWidget::cnetModified);
    connect(m_pointTreeView, &TreeView::selectionChanged, m_measureTableView,
            qOverload<>(&TableView::handleModelSelectionChanged));
    connect(m_measureTableView, &TableView::selectionChanged, m_pointTreeView,
            &TreeView::handleModelSelectionChanged);
    // Points selected in the point table go to the measure table's model, and below, measures
    // selected there go to the point table's model. Both tables must exist at this point.
    connect(m_pointTableView, &TableView::tableSelectionChanged, m_measureTableModel,
            &MeasureTableModel::handleTreeSelectionChanged);
    connect(m_measureTableView, &TableView::tableSelectionChanged, m_pointTableModel,
            &PointTableModel::handleTreeSelectionChanged);
    connect(m_measureTableView, &TableView::rebuildModels, this,
            qOverload<QList<AbstractTreeItem *>>(&PointgridWidget::rebuildModels));
    connect(m_measureTableView, &TableView::filterCountsChanged, this,
            &PointgridWidget::handleMeasureTableFilterCountsChanged);

    QStringList titles;
    for (int i = 0; i < AbstractMeasureItem::COLS; i++) {
      titles << AbstractMeasureItem::getColumnName(AbstractMeasureItem::Column(i));
    }
    createColumnActions(m_measureTableView, titles, &PointgridWidget::measureColToggled);
  }


  void PointgridWidget::createColumnActions(TableView *table, const QStringList &titles,
                                            void (PointgridWidget::*toggled)()) {
    // The header's action list doubles as the record of which columns are shown: columnToggled(),
    // readSettings() and writeSettings() all walk it.
    QWidget *header = table->getHorizontalHeader();
    for (const QString &title : titles) {
      QAction *columnAct = new QAction(title, this);
      columnAct->setCheckable(true);
      // Checked as the columns start (shown), so that reading the settings
      // toggles only the columns they hide.
      columnAct->setChecked(true);
      // Connected after the action has been checked, so that setting it up does not call the slot.
      connect(columnAct, &QAction::toggled, this, toggled);
      header->addAction(columnAct);
    }
    // With this policy Qt shows the header's own actions as its context menu, and no menu has to
    // be built.
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
  }


  void PointgridWidget::columnToggled(TableView *table) {
    for (QAction *action : table->getHorizontalHeader()->actions()) {
      // A column is found by its title, so an action's text has to stay exactly the column's name.
      // Columns whose state did not change are simply set again.
      table->setColumnVisible(action->text(), action->isChecked());
    }
  }


  QWidget *PointgridWidget::filterArea(FilterWidget *filter) {
    QScrollArea *area = new QScrollArea;
    // The scroll area takes ownership of the filter, so deleting the area, as the destructor does,
    // frees both.
    area->setWidget(filter);
    area->setWidgetResizable(true);
    return area;
  }


  void PointgridWidget::handleTableFilterCountsChanged(int visibleRows, int totalRows,
                                                       QGroupBox *box, QString initialText) {
    // The box is made after its table, so a count that arrives in between finds a null pointer and
    // is dropped.
    if (box) {
      const QString visible = visibleRows < 0 ? "???" : QString::number(visibleRows);
      box->setTitle(initialText + " (" + visible + " / " + QString::number(totalRows) + ")");
    }
  }


  QString PointgridWidget::columnKey(TableView *table, const QString &title) const {
    // The table's name is part of the key, so columns with the same title in both tables are
    // stored apart.
    return EditorSettings::key(table->objectName() + "_" + title);
  }


  // Settings of a version this widget does not know are read as none: the
  // widget opens with its defaults and writes its own version when it goes.
  void PointgridWidget::readSettings() {
    QSettings settings(SettingsFile::checked(*m_settingsPath), QSettings::NativeFormat);
    *m_workingVersion = settings.value("version", "").toString();
    // An empty version, as in a file not written yet, counts as known: each value is then read and
    // falls back to its own default.
    const bool known = m_workingVersion->isEmpty() || *m_workingVersion == VERSION;
    if (!known) {
      // Emptied so that upgradeVersion() treats the settings like new ones.
      m_workingVersion->clear();
    }

    // An empty state is passed for unknown settings, so the same path serves both cases.
    restoreSplitter(known ? settings.value("mainSplitter").toByteArray() : QByteArray());
    for (TableView *table : {m_measureTableView, m_pointTableView}) {
      for (QAction *action : table->getHorizontalHeader()->actions()) {
        // A column without a stored value is shown. Checking an action that is already checked
        // emits nothing, so only hidden columns lead to a call of columnToggled().
        action->setChecked(!known ||
                           EditorSettings::flag(settings, columnKey(table, action->text()), true));
      }
    }

    // Sorting is on unless a known file says otherwise; with an unknown version the stored flag is
    // not even looked up.
    setMeasureTableSortingEnabled(
        !known || EditorSettings::flag(settings, "measureTableSortingEnabled", true));
    // The default stands twice, once for a missing or unusable value and once for an unknown
    // version; change both together. The measure table's is higher than the point table's.
    setMeasureTableSortLimit(
        known ? EditorSettings::positiveInt(settings, "measureTableSortLimit", 500000) : 500000);
    setPointTableSortingEnabled(
        !known || EditorSettings::flag(settings, "pointTableSortingEnabled", true));
    setPointTableSortLimit(
        known ? EditorSettings::positiveInt(settings, "pointTableSortLimit", 100000) : 100000);
  }


  // A stored layout may change only what dragging the handle changes: the
  // two tables' sizes. The splitter's own orientation, handle width and
  // resize options stay as built whatever the state holds, so that a damaged
  // file (a handle of millions of pixels makes the editor larger than
  // anything can paint) leaves the editor as it lays itself out. A state
  // that does not hold what it claims is not read at all.
  void PointgridWidget::restoreSplitter(const QByteArray &state) {
    // Taken before the restore, because these are the values as built, which the stored state
    // might overwrite.
    const Qt::Orientation orientation = m_mainSplitter->orientation();
    const int handleWidth = m_mainSplitter->handleWidth();
    const bool collapsible = m_mainSplitter->childrenCollapsible();
    const bool opaque = m_mainSplitter->opaqueResize();
    SplitterState::restore(*m_mainSplitter, state);
    // Set back only when it differs, so an ordinary state does not trigger another layout of the
    // splitter.
    if (m_mainSplitter->orientation() != orientation) {
      m_mainSplitter->setOrientation(orientation);
    }
    if (m_mainSplitter->handleWidth() != handleWidth) {
      m_mainSplitter->setHandleWidth(handleWidth);
    }
    m_mainSplitter->setChildrenCollapsible(collapsible);
    m_mainSplitter->setOpaqueResize(opaque);
  }


  void PointgridWidget::writeSettings() {
    QSettings settings(SettingsFile::checked(*m_settingsPath), QSettings::NativeFormat);
    // The current version is written whatever was read, so settings of an unknown version are
    // replaced when the editor goes.
    settings.setValue("version", VERSION);
    settings.setValue("mainSplitter", m_mainSplitter->saveState());
    for (TableView *table : {m_measureTableView, m_pointTableView}) {
      for (QAction *action : table->getHorizontalHeader()->actions()) {
        // The same columnKey() is used for reading, so a renamed column or table loses its stored
        // state and is shown again.
        settings.setValue(columnKey(table, action->text()), action->isChecked());
      }
    }
    // These four key names have to match those in readSettings(); a name changed on one side alone
    // would bring back the default at each start.
    settings.setValue("measureTableSortingEnabled", measureTableSortingEnabled());
    settings.setValue("measureTableSortLimit", measureTableSortLimit());
    settings.setValue("pointTableSortingEnabled", pointTableSortingEnabled());
    settings.setValue("pointTableSortLimit", pointTableSortLimit());
  }


  void PointgridWidget::upgradeVersion() {
    // Empty means new settings or ones of an unknown version. Only the value in memory is filled
    // in here; the file is written by the destructor.
    if (m_workingVersion->isEmpty()) {
      *m_workingVersion = "0.1";
    }
  }
}
