#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QSignalSpy>

#include "AbstractTableModel.h"
#include "BusyLeafItem.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "FilterWidget.h"
#include "GuiTestApplication.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MeasureTableModel.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "RootItem.h"
#include "SpecialPixel.h"
#include "StableMergeSort.h"
#include "SurfacePoint.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "TableModelFixtures.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Items = QList<AbstractTreeItem *>;
  using Warning = AbstractTableModel::Warning;

  /**
   * A point tree of P1 ... P4 whose chooser names are "3", "1", "2", "1" and
   * whose a priori latitudes are 3, 1, 2, 1 degrees, each point with
   * measures on S1 and S2, under a filter that passes everything, and the
   * point and measure tables on it.
   */
  class TableModels : public ::testing::Test {
    protected:
      void SetUp() override {
        useEnglishNumbers();
        m_network = editorNetwork(4, {"S1", "S2"});
        const double values[] = {3, 1, 2, 1};
        for (int i = 0; i < 4; i++) {
          ControlPoint *point = m_network->GetPoint(i);
          point->SetChooserName(QString::number(values[i]));
          point->SetAprioriSurfacePoint(SurfacePoint(Latitude(values[i], Angle::Degrees),
                                                     Longitude(10.0, Angle::Degrees),
                                                     Distance(1000.0, Distance::Meters)));
        }
        m_tree.reset(new PointMeasureTreeModel(m_network.get(), &m_view));
        m_points.reset(new PointTableModel(m_tree.get()));
        m_measures.reset(new MeasureTableModel(m_tree.get()));
        m_tree->setFilter(&m_filter);
        settlePool();
      }

      void TearDown() override {
        m_points.reset();
        m_measures.reset();
        m_tree.reset();
      }

      QStringList rows(AbstractTableModel &table, const QString &title = "Point ID") {
        QStringList texts;
        for (AbstractTreeItem *item : table.getItems(0, 100)) {
          texts << item->getFormattedData(title);
        }
        return texts;
      }

      //! Makes the column the sort key and gives it the direction.
      void sortBy(AbstractTableModel &table, const QString &title, bool ascendingFlag) {
        TableColumnList *columns = table.getColumns();
        columns->raiseToTop((*columns)[title]);
        (*columns)[title]->setSortAscending(ascendingFlag);
        // Rows enter each sort in tree order.
        table.rebuildSort();
        settlePool();
      }

      std::unique_ptr<ControlNet> m_network;
      TreeView m_view;
      FilterWidget m_filter{"Points and Measures"};
      std::unique_ptr<PointMeasureTreeModel> m_tree;
      std::unique_ptr<PointTableModel> m_points;
      std::unique_ptr<MeasureTableModel> m_measures;
  };
}

// The flag clear gives non-decreasing rows with ties in their order; the flag
// set the exact reverse: non-increasing rows with ties reversed.
TEST_F(TableModels, SortsByTheKeyColumnBothWays) {
  QSignalSpy warnings(m_points.get(), &AbstractTableModel::userWarning);
  m_points->setSortingEnabled(true);
  settlePool();
  ASSERT_EQ(1, warnings.count());
  EXPECT_EQ(AbstractTableModel::None, warnings.first()[0].value<Warning>());

  const struct {
    const char *title;
    bool flag;
    QStringList order;
  } cases[] = {
      {"Chooser Name", false, {"P2", "P4", "P3", "P1"}},
      {"Chooser Name", true, {"P1", "P3", "P4", "P2"}},
      {"A Priori SP Lat", false, {"P2", "P4", "P3", "P1"}},
      {"A Priori SP Lat", true, {"P1", "P3", "P4", "P2"}},
      {"Point ID", false, {"P1", "P2", "P3", "P4"}},
      {"Point ID", true, {"P4", "P3", "P2", "P1"}},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(QString("%1 %2").arg(entry.title).arg(entry.flag).toStdString());
    sortBy(*m_points, entry.title, entry.flag);
    EXPECT_EQ(entry.order, rows(*m_points));
    // A row's index is its place in the sorted table, as the views count rows.
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(i, m_points->indexOfVisibleItem(m_points->getItems(i, i + 1)[0]));
    }
  }

  // Null is the lowest number; a column's first state, ascending, runs high to low.
  m_network->GetPoint(2)->SetAprioriSurfacePoint(SurfacePoint());
  sortBy(*m_points, "A Priori SP Lat", false);
  EXPECT_EQ(QStringList({"P3", "P2", "P4", "P1"}), rows(*m_points));
  EXPECT_EQ("NULL", m_points->getItems(0, 1)[0]->getFormattedData("A Priori SP Lat"));
  sortBy(*m_points, "A Priori SP Lat", true);
  EXPECT_EQ(QStringList({"P1", "P4", "P2", "P3"}), rows(*m_points));

  // The measure table sorts its own rows.
  m_measures->setSortingEnabled(true);
  sortBy(*m_measures, "Point ID", true);
  EXPECT_EQ(QStringList({"P4", "P4", "P3", "P3", "P2", "P2", "P1", "P1"}), rows(*m_measures));
  EXPECT_EQ(7, m_measures->indexOfVisibleItem(m_tree->getRootItem()->childAt(0)->childAt(0)));
}

// The comparison's four cases on rows of any value, sorted as the model's
// worker sorts them.
TEST_F(TableModels, TheComparisonsCases) {
  TableColumn column("Value", false, false);
  const QVariant busy(BusyLeafItem::busyText());
  const struct {
    const char *name;
    std::vector<QVariant> values;
    bool flag;
    std::vector<int> order;
  } cases[] = {
      {"texts", {QString("3"), QString("1"), QString("2"), QString("1")}, false, {1, 3, 2, 0}},
      {"texts set", {QString("3"), QString("1"), QString("2"), QString("1")}, true, {0, 2, 3, 1}},
      {"numbers", {3.0, 1.0, 2.0, 1.0}, false, {1, 3, 2, 0}},
      {"numbers set", {3.0, 1.0, 2.0, 1.0}, true, {0, 2, 3, 1}},
      {"texts by character", {QString("10"), QString("9"), QString("100")}, false, {0, 2, 1}},
      {"Null lowest", {2.0, Null, -1e300}, false, {1, 2, 0}},
      {"busy below numbers", {5.0, busy, -1.0}, false, {1, 2, 0}},
      {"busy below numbers set", {5.0, busy, -1.0}, true, {0, 2, 1}},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.name);
    column.setSortAscending(entry.flag);
    std::vector<std::unique_ptr<ValueItem>> items;
    Items list;
    for (const QVariant &value : entry.values) {
      items.emplace_back(new ValueItem(value));
      list.append(items.back().get());
    }
    AbstractTableModel::LessThanFunctor lessThan(&column);
    StableMergeSort::sort(list.begin(), list.end(), lessThan);
    for (size_t i = 0; i < entry.order.size(); i++) {
      EXPECT_EQ(items[size_t(entry.order[i])].get(), list[int(i)]) << i;
    }
    EXPECT_GT(lessThan.getCompareCount(), 0);
  }

  ValueItem point(1.0), measure(1.0, AbstractTreeItem::Measure);
  AbstractTableModel::LessThanFunctor lessThan(&column);
  expectError([&]() { lessThan(&point, &measure); }, IException::ProgrammerError,
              "Tried to compare apples to oranges");
  lessThan.interrupt();
  EXPECT_THROW(lessThan(&point, &point), AbstractTableModel::SortingCanceledException);
  lessThan.reset();
  EXPECT_FALSE(lessThan.interrupted());
}

// A comparison that is no ordering at all (numbers beside empty values,
// which compare equal to everything, with the flag set) still ends, every
// row kept once, without a read outside the list.
TEST_F(TableModels, AnInconsistentComparisonStaysInBounds) {
  TableColumn column("Value", false, false);
  column.setSortAscending(true);
  std::vector<std::unique_ptr<ValueItem>> items;
  Items list;
  for (int i = 0; i < 997; i++) {
    items.emplace_back(new ValueItem(i % 3 == 0 ? QVariant() : QVariant(double((i * 37) % 101))));
    list.append(items.back().get());
  }
  AbstractTableModel::LessThanFunctor lessThan(&column);
  StableMergeSort::sort(list.begin(), list.end(), lessThan);
  Items sorted = list;
  std::sort(sorted.begin(), sorted.end());
  Items original;
  for (auto &item : items) original.append(item.get());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(original, sorted);
}

TEST_F(TableModels, TheSortLimitAndTheWarnings) {
  QSignalSpy warnings(m_points.get(), &AbstractTableModel::userWarning);
  QSignalSpy modified(m_points.get(), &AbstractTableModel::modelModified);
  m_points->rebuildSort();
  ASSERT_EQ(1, warnings.count());
  EXPECT_EQ(AbstractTableModel::SortingDisabled, warnings.takeFirst()[0].value<Warning>());
  EXPECT_EQ(1, modified.count());
  EXPECT_EQ(QStringList({"P1", "P2", "P3", "P4"}), rows(*m_points));

  m_points->setSortLimit(3);
  m_points->setSortingEnabled(true);
  settlePool();
  EXPECT_FALSE(m_points->sortingOn());
  EXPECT_EQ(AbstractTableModel::SortingTableSizeLimitReached,
            warnings.last()[0].value<Warning>());
  m_points->setSortLimit(4);
  settlePool();
  EXPECT_TRUE(m_points->sortingOn());
  EXPECT_EQ(AbstractTableModel::None, warnings.last()[0].value<Warning>());
  const int count = warnings.count();
  m_points->setSortLimit(4);
  EXPECT_EQ(count, warnings.count());
}

TEST_F(TableModels, RowRangesAndTheirErrors) {
  m_points->setSortingEnabled(true);
  sortBy(*m_points, "Point ID", true);
  const Items table = m_points->getItems(0, 4);
  ASSERT_EQ(4, table.size());
  EXPECT_EQ(Items({table[3], table[2], table[1]}), m_points->getItems(table[3], table[1]));
  EXPECT_EQ(Items({table[1], table[2]}), m_points->getItems(table[1], table[2]));
  EXPECT_EQ(Items({table[2]}), m_points->getItems(table[2], table[2]));
  EXPECT_TRUE(m_points->getItems(0, -1).isEmpty());
  AbstractTreeItem *measure = m_tree->getRootItem()->childAt(0)->childAt(0);
  expectError([&]() { m_points->getItems(measure, measure); }, IException::ProgrammerError,
              "Could not find the first item");
  expectError([&]() { m_points->getItems(table[1], measure); }, IException::ProgrammerError,
              "Could not find the second item");

  // While the tree filters, rows beyond the list are busy rows.
  PoolBlocker blocker;
  m_tree->applyFilter();
  const Items padded = m_points->getItems(0, 6);
  ASSERT_EQ(6, padded.size());
  EXPECT_EQ(AbstractTreeItem::None, padded[5]->getPointerType());
  blocker.release();
  settlePool();
  EXPECT_EQ(4, m_points->getItems(0, 6).size());
}

// A key changed during a sort restarts it; the cancelled sort's empty result
// never shows. A rebuild during a sort installs nothing until the new tree is
// filtered; a lost row empties the table until the next list.
TEST_F(TableModels, CancelledSortsNeverShow) {
  std::unique_ptr<ControlNet> large = editorNetwork(200000, {"S1"});
  for (int i = 0; i < large->GetNumPoints(); i++) {
    large->GetPoint(i)->SetChooserName(QString::number((i * 7919) % 1000));
  }
  PointMeasureTreeModel tree(large.get(), &m_view);
  PointTableModel table(&tree);
  FilterWidget filter("Points and Measures");
  tree.setFilter(&filter);
  settlePool();
  table.setSortLimit(1000000);
  int emptyShown = 0;
  QObject::connect(&table, &AbstractTableModel::modelModified, [&]() {
    if (!tree.isFiltering() && !tree.isRebuilding() && table.getItems(0, 5).isEmpty()) {
      emptyShown++;
    }
  });
  table.setSortingEnabled(true);
  TableColumnList *columns = table.getColumns();
  columns->raiseToTop((*columns)["Chooser Name"]);
  columns->raiseToTop((*columns)["Point ID"]);
  (*columns)["Point ID"]->setSortAscending(false);
  settlePool();
  EXPECT_EQ(0, emptyShown);
  const Items first = table.getItems(0, 3);
  EXPECT_EQ(QStringList({"P1", "P10", "P100"}),
            QStringList({first[0]->getFormattedData(), first[1]->getFormattedData(),
                         first[2]->getFormattedData()}));

  (*columns)["Point ID"]->setSortAscending(true);
  tree.rebuildItems();
  settlePool();
  EXPECT_EQ(0, emptyShown);
  EXPECT_EQ("P99999", table.getItems(0, 1)[0]->getFormattedData());
  EXPECT_EQ(200000, table.getVisibleRowCount());

  tree.clear();
  EXPECT_TRUE(table.getItems(0, 5).isEmpty());
  tree.rebuildItems();
  settlePool();
  EXPECT_EQ("P99999", table.getItems(0, 1)[0]->getFormattedData());
}

// A table deleted while its sort waits for a pool thread goes at once: the
// waiting sort never runs, neither on the pool nor on the deleting thread
// (a wait for a task not yet started runs it there), where it would reach a
// model already half gone.
TEST_F(TableModels, ATableDeletedWhileItsSortWaitsGoesCleanly) {
  for (const bool points : {true, false}) {
    SCOPED_TRACE(points ? "points" : "measures");
    std::unique_ptr<AbstractTableModel> table;
    if (points) table.reset(new PointTableModel(m_tree.get()));
    else table.reset(new MeasureTableModel(m_tree.get()));
    PoolBlocker blocker;
    table->setSortingEnabled(true);
    ASSERT_TRUE(table->sortingOn());
    table.reset();
    blocker.release();
    settlePool();
  }
  // The tree and its other tables are untouched.
  m_points->setSortingEnabled(true);
  sortBy(*m_points, "Point ID", true);
  EXPECT_EQ(QStringList({"P4", "P3", "P2", "P1"}), rows(*m_points));
}

// A list that mixes kinds fails the comparison in the worker; the error is
// raised on the GUI thread when the sort's end is handled.
TEST_F(TableModels, AMixedListFailsOnTheGuiThread) {
  class MixedTable : public PointTableModel {
    public:
      using PointTableModel::PointTableModel;
      Items getItems(int start, int end) override {
        Items items = PointTableModel::getItems(start, end);
        if (end < 0 && !items.isEmpty()) items.append(items.first()->childAt(0));
        return items;
      }
  };
  MixedTable mixed(m_tree.get());
  EventErrorCatcher catcher;
  mixed.setSortingEnabled(true);
  settlePool();
  ASSERT_EQ(1, catcher.errors().size());
  EXPECT_EQ("**PROGRAMMER ERROR** Tried to compare apples to oranges.",
            catcher.errors().first().toStdString());
}

TEST_F(TableModels, SelectionsAndCountsOfEachTable) {
  QSignalSpy pointsSeen(m_points.get(), &AbstractTableModel::treeSelectionChanged);
  QSignalSpy measuresSeen(m_measures.get(), &AbstractTableModel::treeSelectionChanged);
  AbstractTreeItem *p1 = m_tree->getRootItem()->childAt(0);
  AbstractTreeItem *p2 = m_tree->getRootItem()->childAt(1);

  emit m_tree->treeSelectionChanged({p1->childAt(0), p1->childAt(1)});
  ASSERT_EQ(1, pointsSeen.count());
  EXPECT_EQ(Items({p1, p1}), pointsSeen.takeFirst()[0].value<Items>());
  ASSERT_EQ(1, measuresSeen.count());
  EXPECT_EQ(Items({p1->childAt(0), p1->childAt(1)}), measuresSeen.takeFirst()[0].value<Items>());

  emit m_tree->treeSelectionChanged({p2});
  EXPECT_EQ(Items({p2}), pointsSeen.takeFirst()[0].value<Items>());
  EXPECT_EQ(0, measuresSeen.count());

  m_measures->setGlobalSelection(true);
  EXPECT_FALSE(p1->isSelected());
  EXPECT_TRUE(p1->childAt(0)->isSelected());
  EXPECT_EQ(8, m_measures->getSelectedItems().size());
  m_points->setGlobalSelection(true);
  EXPECT_TRUE(p1->isSelected());
  EXPECT_EQ(4, m_points->getSelectedItems().size());

  QSignalSpy pointCounts(m_points.get(), &AbstractTableModel::filterCountsChanged);
  QSignalSpy measureCounts(m_measures.get(), &AbstractTableModel::filterCountsChanged);
  PoolBlocker blocker;
  m_tree->applyFilter();
  ASSERT_EQ(2, measureCounts.count());
  EXPECT_EQ(QList<QVariant>({-1, 4}), measureCounts[0]);
  EXPECT_EQ(QList<QVariant>({-1, 8}), measureCounts[1]);
  EXPECT_EQ(QList<QVariant>({-1, 4}), pointCounts.last());
  blocker.release();
  settlePool();
  EXPECT_EQ(QList<QVariant>({8, 8}), measureCounts.last());
  EXPECT_EQ(QList<QVariant>({4, 4}), pointCounts.last());
  EXPECT_EQ(1, m_points->indexOfVisibleItem(p2));
  EXPECT_EQ(2, m_measures->indexOfVisibleItem(p2->childAt(0)));
}
