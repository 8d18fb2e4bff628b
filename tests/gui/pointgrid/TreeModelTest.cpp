/*
 * Checks the three tree models on networks small enough to work out their rows by hand. A model
 * builds its tree and runs its filter pass on the thread pool, and the results come in through the
 * event loop, so the tests call settle() before they compare rows. Signal spies follow the passes:
 * filterCountsChanged carries -1 and the total when a pass starts, and the visible count and the
 * total when it ends. Where a test needs a pass that has started but not run, a PoolBlocker holds
 * the pool. Models are declared after the network, view and filter they use, or get the filter
 * once they have settled.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>

#include "AbstractTreeItem.h"
#include "ControlCubeGraphNode.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "IException.h"
#include "ImageImageTreeModel.h"
#include "ImagePointTreeModel.h"
#include "PointMeasureTreeModel.h"
#include "RootItem.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Items = QList<AbstractTreeItem *>;
  const auto All = AbstractTreeModel::AllItems;

  /**
   * P1 on S1, S2 and S3; P2 on S1 and S2; P3 without measures; P4 alone
   * on S4, which therefore joins no other image.
   */
  std::unique_ptr<ControlNet> treeNetwork() {
    // Both points start on S1 and S2. With S3 added to P1 the tree has 4 points and 3 + 2 + 0 + 1
    // = 6 measures, the 10 items the tests below count on.
    std::unique_ptr<ControlNet> network = editorNetwork(2, {"S1", "S2"});
    network->GetPoint(0)->Add(editorMeasure("S3", 1.0, 1.0));
    network->AddPoint(new ControlPoint("P3"));
    ControlPoint *alone = new ControlPoint("P4");
    alone->Add(editorMeasure("S4", 2.0, 2.0));
    network->AddPoint(alone);
    return network;
  }

  // Without a column name an item gives its row text: the id of a point, the serial number of a
  // measure.
  QStringList textsOf(const Items &items) {
    QStringList texts;
    for (AbstractTreeItem *item : items) texts << item->getFormattedData();
    return texts;
  }

  //! The first filter of the widget's first group, set to the kind.
  AbstractFilter *filterOf(FilterWidget &widget, const QString &kind) {
    FilterGroup *group = widget.findChildren<FilterGroup *>().first();
    return chooseKind(*group->findChildren<AbstractFilterSelector *>().first(), kind);
  }

  class TreeModels : public ::testing::Test {
    protected:
      void SetUp() override {
        useEnglishNumbers();
      }
  };
}

TEST_F(TreeModels, EachTreeInTheNetworksOrder) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  PointMeasureTreeModel points(network.get(), &view);
  ImagePointTreeModel images(network.get(), &view);
  ImageImageTreeModel connections(network.get(), &view);
  // No filter is set here. The rebuild alone fills the tree under the root; a filter pass is
  // needed just for the rows getItems() returns.
  for (AbstractTreeModel *model : {static_cast<AbstractTreeModel *>(&points),
                                   static_cast<AbstractTreeModel *>(&images),
                                   static_cast<AbstractTreeModel *>(&connections)}) {
    ASSERT_TRUE(settle(*model));
  }

  RootItem *pointRoot = points.getRootItem();
  ASSERT_EQ(4, pointRoot->childCount());
  for (int i = 0; i < 4; i++) {
    const ControlPoint *point = network->GetPoint(i);
    AbstractTreeItem *item = pointRoot->childAt(i);
    // Compares addresses, so an item for an equal but different point would fail.
    EXPECT_EQ(point, item->getPointer());
    EXPECT_TRUE(item->isSelectable());
    ASSERT_EQ(point->GetNumMeasures(), item->childCount());
    for (int j = 0; j < point->GetNumMeasures(); j++) {
      EXPECT_EQ(point->GetMeasure(j), item->childAt(j)->getPointer());
      EXPECT_TRUE(item->childAt(j)->isSelectable());
      // A QObject belongs to the thread that created it until it is moved. The rebuild runs on the
      // pool, so this checks that the items were handed over to the GUI thread.
      EXPECT_EQ(qApp->thread(), item->childAt(j)->thread());
    }
    EXPECT_EQ(qApp->thread(), item->thread());
  }

  // Both image trees take their top level from this list and must keep its order.
  const QList<ControlCubeGraphNode *> nodes = network->GetCubeGraphNodes();
  ASSERT_EQ(nodes.size(), images.getRootItem()->childCount());
  ASSERT_EQ(nodes.size(), connections.getRootItem()->childCount());
  for (int i = 0; i < nodes.size(); i++) {
    AbstractTreeItem *image = images.getRootItem()->childAt(i);
    AbstractTreeItem *joined = connections.getRootItem()->childAt(i);
    EXPECT_EQ(nodes[i], image->getPointer());
    EXPECT_EQ(nodes[i], joined->getPointer());
    EXPECT_FALSE(image->isSelectable() || joined->isSelectable());
    const QList<ControlMeasure *> measures = nodes[i]->getMeasures();
    ASSERT_EQ(measures.size(), image->childCount());
    for (int j = 0; j < measures.size(); j++) {
      // Under an image stand points, not measures: one for each measure on the image, in the order
      // of the measures.
      EXPECT_EQ(measures[j]->Parent(), image->childAt(j)->getPointer());
      EXPECT_FALSE(image->childAt(j)->isSelectable());
    }
    const QList<ControlCubeGraphNode *> adjacent = nodes[i]->getAdjacentNodes();
    ASSERT_EQ(adjacent.size(), joined->childCount());
    for (int j = 0; j < adjacent.size(); j++) {
      EXPECT_EQ(adjacent[j], joined->childAt(j)->getPointer());
      EXPECT_FALSE(joined->childAt(j)->isSelectable());
    }
    // Stated outright, since the comparison with getAdjacentNodes() does not show that the list is
    // empty.
    if (nodes[i]->getSerialNumber() == "S4") {
      EXPECT_EQ(0, joined->childCount());
    }
  }
}

// Nothing shows before a filter pass has run; without a filter widget, never.
TEST_F(TreeModels, NoRowsWithoutAFilterAndAnEmptyNetworkCountsNothing) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  PointMeasureTreeModel model(network.get(), &view);
  ASSERT_TRUE(settle(model));
  EXPECT_TRUE(model.getItems(0, 10).isEmpty());
  EXPECT_TRUE(model.getItems(0, -1).isEmpty());
  // Counts the tree, not the rows, so it is 4 although getItems() gives nothing.
  EXPECT_EQ(4, model.getTopLevelItemCount());

  ControlNet empty;
  PointMeasureTreeModel emptyModel(&empty, &view);
  // Settled before the spy exists, so that signals of the first rebuild are not counted below.
  ASSERT_TRUE(settle(emptyModel));
  FilterWidget filter("Points and Measures");
  QSignalSpy counts(&emptyModel, &AbstractTreeModel::filterCountsChanged);
  emptyModel.setFilter(&filter);
  ASSERT_TRUE(settle(emptyModel));
  EXPECT_EQ(0, emptyModel.getRootItem()->childCount());
  EXPECT_EQ(0, emptyModel.getVisibleTopLevelItemCount());
  // One signal for the start and one for the end of the pass. An empty network still tells
  // "unknown" (-1) from "none visible" (0).
  ASSERT_EQ(2, counts.count());
  EXPECT_EQ(QList<QVariant>({-1, 0}), counts.first());
  EXPECT_EQ(QList<QVariant>({0, 0}), counts.last());
  EXPECT_TRUE(emptyModel.getItems(0, 10).isEmpty());
}

// Puts the same tree to each kind of query, with P1 expanded and the other points collapsed. The
// flag at the end of a call decides whether items under collapsed parents count too.
TEST_F(TreeModels, QueriesOverTheVisibleWalk) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  PointMeasureTreeModel model(network.get(), &view);
  FilterWidget filter("Points and Measures");
  ASSERT_TRUE(settle(model));
  QSignalSpy counts(&model, &AbstractTreeModel::filterCountsChanged);
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  ASSERT_EQ(2, counts.count());
  EXPECT_EQ(QList<QVariant>({-1, 4}), counts.first());
  EXPECT_EQ(QList<QVariant>({4, 4}), counts.last());

  RootItem *root = model.getRootItem();
  AbstractTreeItem *p1 = root->childAt(0), *p2 = root->childAt(1);
  AbstractTreeItem *m11 = p1->childAt(0), *m21 = p2->childAt(0);
  // The walk is now P1, S1, S2, S3, P2, P3, P4: 7 rows, or 10 when collapsed children are
  // included.
  p1->setExpanded(true);

  EXPECT_EQ(QStringList({"P1", "S1", "S2", "S3", "P2", "P3", "P4"}), textsOf(model.getItems(0, -1)));
  EXPECT_EQ(10, model.getItems(0, -1, All, true).size());
  // The start is an index into the walk, so 3 skips P1, S1 and S2; an end of -1 means up to the
  // last row.
  EXPECT_EQ(QStringList({"S3", "P2", "P3", "P4"}), textsOf(model.getItems(3, -1)));
  // The end is exclusive: equal bounds give nothing, and so do reversed ones. An end past the last
  // row is cut to the 7 there are.
  EXPECT_TRUE(model.getItems(5, 5).isEmpty());
  EXPECT_TRUE(model.getItems(5, 2).isEmpty());
  EXPECT_EQ(7, model.getItems(0, 100).size());
  // With a type mask the indices count matching items only: P1 is 0, P2 is 1, P3 is 2, and 3 is
  // excluded.
  EXPECT_EQ(QStringList({"P2", "P3"}),
            textsOf(model.getItems(1, 3, AbstractTreeModel::PointItems, true)));

  // A range between two items includes both and runs from the first to the second, so it comes out
  // reversed when the first stands lower. Shift-clicks upwards depend on this order.
  EXPECT_EQ(Items({p2, p1->childAt(2), p1->childAt(1), m11}), model.getItems(p2, m11));
  EXPECT_EQ(Items({m11, p1->childAt(1), p1->childAt(2), p2}), model.getItems(m11, p2));
  EXPECT_EQ(Items({p2}), model.getItems(p2, p2));
  // m21 lies under the collapsed P2 and is thus no row. The message tells which of the two
  // arguments was at fault.
  expectError([&]() { model.getItems(m21, m21); }, IException::ProgrammerError,
              "The first item passed to getItems(AbstractTreeItem*, AbstractTreeItem*) is not "
              "visible in this model's tree");
  expectError([&]() { model.getItems(p1, m21); }, IException::ProgrammerError,
              "The second item passed to getItems(AbstractTreeItem*, AbstractTreeItem*) is not "
              "visible in this model's tree");

  EXPECT_EQ(10, model.getItemCount(All));
  EXPECT_EQ(6, model.getItemCount(AbstractTreeModel::MeasureItems));
  EXPECT_EQ(4, model.getVisibleTopLevelItemCount());
  EXPECT_EQ(7, model.getVisibleItemCount(All, false));
  EXPECT_EQ(6, model.getVisibleItemCount(AbstractTreeModel::MeasureItems, true));
  EXPECT_EQ(0, model.indexOfVisibleItem(p1, All, false));
  // Not a row while P2 is collapsed. With collapsed children included, P1, S1, S2, S3 and P2 take
  // 0 to 4, which leaves 5 for it.
  EXPECT_EQ(-1, model.indexOfVisibleItem(m21, All, false));
  EXPECT_EQ(5, model.indexOfVisibleItem(m21, All, true));
  EXPECT_EQ(1, model.indexOfVisibleItem(p2, AbstractTreeModel::PointItems, true));

  model.setGlobalSelection(true, AbstractTreeModel::MeasureItems);
  // The default covers the rows on show, which are the three measures of P1; the other three are
  // selected under collapsed points.
  EXPECT_EQ(3, model.getSelectedItems().size());
  EXPECT_EQ(6, model.getSelectedItems(All, true).size());
  EXPECT_FALSE(p1->isSelected());
  model.setGlobalSelection(false);
  EXPECT_TRUE(model.getSelectedItems(All, true).isEmpty());

  const int charWidth = QFontMetrics(view.getContentFont()).averageCharWidth();
  // The height is in rows and the width in pixels. The widest rows are the measures of P1: two
  // characters at charWidth + 1 each, and two levels of indentation at 23.
  EXPECT_EQ(QSize(2 * (charWidth + 1) + 2 * 23, 7), model.getVisibleSize(23));

  // A filter that hides P2 and every measure on S2.
  counts.clear();
  apply(filterOf(filter, "Point ID"), {type("P2"), click("Exclusive")});
  ASSERT_TRUE(settle(model));
  // Only the last signal is read, as the typing and the click are separate changes to the filter.
  // Three of four points pass.
  EXPECT_EQ(QList<QVariant>({3, 4}), counts.last());
  // P1 is still expanded: a filter pass leaves the expansion alone.
  EXPECT_EQ(QStringList({"P1", "S1", "S2", "S3", "P3", "P4"}), textsOf(model.getItems(0, -1)));
  EXPECT_FALSE(p2->isVisible());
  // A hidden point keeps its visible measures, which the walk cannot reach.
  EXPECT_TRUE(m21->isVisible());
  // Including collapsed children does not help, since its parent is hidden by the filter.
  EXPECT_EQ(-1, model.indexOfVisibleItem(m21, All, true));
}

// A point whose id was typed away is measured as one character wide: a
// width of 0 stands for an item never measured and is refused.
TEST_F(TreeModels, APointWithoutAnIdHasARowOfOneCharacter) {
  std::unique_ptr<ControlNet> network = editorNetwork(1, {"S1"});
  network->AddPoint(new ControlPoint("P2"));
  network->GetPoint(1)->SetId("");
  TreeView view;
  PointMeasureTreeModel model(network.get(), &view);
  FilterWidget filter("Points and Measures");
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  ASSERT_EQ(QStringList({"P1", ""}), textsOf(model.getItems(0, -1)));
  const int charWidth = QFontMetrics(view.getContentFont()).averageCharWidth();
  // The empty id has no characters, yet gets the width of one: charWidth + 1.
  EXPECT_EQ(charWidth + 1, model.getRootItem()->childAt(1)->getDataWidth());
  // P1 with its two characters is the wider row. Nothing is expanded, so there is one level of
  // indentation, where the measures above had two.
  EXPECT_EQ(QSize(2 * (charWidth + 1) + 23, 2), model.getVisibleSize(23));
}

// While a pass runs the rows end at the last top-level item it has linked
// and busy rows fill the rest; counts and sizes are unknown.
TEST_F(TreeModels, RowsWhileAPassRuns) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  PointMeasureTreeModel model(network.get(), &view);
  FilterWidget filter("Points and Measures");
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  model.getRootItem()->childAt(0)->setExpanded(true);

  // From here on a pass can start but not run, which keeps the states below from changing under
  // the test.
  PoolBlocker blocker;
  model.applyFilter();
  ASSERT_TRUE(model.isFiltering());
  // With no item linked yet there are no rows at all, not even busy ones.
  EXPECT_TRUE(model.getItems(0, 10).isEmpty());
  // -1 means unknown, as opposed to a count of 0.
  EXPECT_EQ(-1, model.getVisibleItemCount(All, false));
  EXPECT_EQ(-1, model.getVisibleTopLevelItemCount());
  EXPECT_EQ(-1, model.indexOfVisibleItem(model.getRootItem()->childAt(0), All, false));
  EXPECT_EQ(QSize(-1, -1), model.getVisibleSize(23));
  EXPECT_TRUE(model.getSelectedItems().isEmpty());

  // As the pass would leave the links after its second top-level item.
  model.getRootItem()->setLastVisibleFilteredItem(model.getRootItem()->childAt(1));
  // Ten rows are asked for and five are linked, so five busy rows fill up. P3 and P4 count as not
  // yet reached.
  const Items rows = model.getItems(0, 10);
  ASSERT_EQ(10, rows.size());
  EXPECT_EQ(QStringList({"P1", "S1", "S2", "S3", "P2"}), textsOf(rows.mid(0, 5)));
  for (int i = 5; i < 10; i++) {
    // Busy rows stand for no object of the network, so code that casts getPointer() must look at
    // the type first.
    EXPECT_EQ(AbstractTreeItem::None, rows[i]->getPointerType());
    EXPECT_EQ("Working...", rows[i]->getFormattedData());
  }
  // An open end has no row count to fill up to, so the list stops at the linked rows.
  EXPECT_EQ(QStringList({"P1", "S1", "S2", "S3", "P2"}), textsOf(model.getItems(0, -1)));
  EXPECT_EQ(Items(), model.getItems(5, 5));

  // Must come before settle(), which would otherwise wait for a pass that cannot run.
  blocker.release();
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(7, model.getItems(0, -1).size());
}

// Requests during a pass give exactly one more pass, on a fresh snapshot.
TEST_F(TreeModels, RequestsDuringAPassGiveOneMorePass) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  PointMeasureTreeModel model(network.get(), &view);
  FilterWidget filter("Points and Measures");
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));

  QSignalSpy modified(&model, &AbstractTreeModel::modelModified);
  QSignalSpy cancels(&model, &AbstractTreeModel::cancelSort);
  QSignalSpy counts(&model, &AbstractTreeModel::filterCountsChanged);
  {
    // The block ends the blocker's life, and with it the hold on the pool, before settle() is
    // called.
    PoolBlocker blocker;
    model.applyFilter();
    AbstractFilter *ids = filterOf(filter, "Point ID");
    // Typed after the first pass has started, so only a pass with a newer snapshot can give P3
    // alone.
    apply(ids, {type("P3")});
    model.applyFilter();
    model.applyFilter();
  }
  ASSERT_TRUE(settle(model));
  // The cancelled pass must not announce a modified model; the one that replaces it does.
  EXPECT_EQ(1, modified.count());
  // Two passes started, one ended: the first was cancelled.
  ASSERT_EQ(3, counts.count());
  EXPECT_EQ(QList<QVariant>({-1, 4}), counts[1]);
  // One of four points is visible, so the pass that ended used the text typed meanwhile.
  EXPECT_EQ(QList<QVariant>({1, 4}), counts[2]);
  EXPECT_GE(cancels.count(), 2);
  EXPECT_EQ(QStringList({"P3"}), textsOf(model.getItems(0, -1)));
}

TEST_F(TreeModels, AFrozenModelRunsOneRebuildWhenThawed) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  FilterWidget filter("Points and Measures");
  PointMeasureTreeModel model(network.get(), &view);
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));

  QSignalSpy counts(&model, &AbstractTreeModel::filterCountsChanged);
  QSignalSpy cancels(&model, &AbstractTreeModel::cancelSort);
  model.setFrozen(true);
  model.rebuildItems();
  model.rebuildItems();
  model.applyFilter();
  // While frozen, neither the two rebuilds nor the filter request may start or cancel anything;
  // they are just remembered.
  EXPECT_EQ(0, counts.count());
  EXPECT_EQ(0, cancels.count());
  EXPECT_FALSE(model.isRebuilding());

  // Added after the requests. The rebuild reads the network when the model thaws, so P5 is in the
  // new tree.
  network->AddPoint(new ControlPoint("P5"));
  model.setFrozen(false);
  EXPECT_TRUE(model.isRebuilding());
  ASSERT_TRUE(settle(model));
  // One rebuild start, then its pass's start and end.
  ASSERT_EQ(3, counts.count());
  // The rebuild announces itself with the total of the old tree, 4; the pass that follows it
  // already has the new total, 5.
  EXPECT_EQ(QList<QVariant>({-1, 4}), counts[0]);
  EXPECT_EQ(QList<QVariant>({-1, 5}), counts[1]);
  EXPECT_EQ(QList<QVariant>({5, 5}), counts[2]);

  // Thawed without a queued rebuild, it filters once.
  counts.clear();
  model.setFrozen(true);
  model.setFrozen(false);
  ASSERT_TRUE(settle(model));
  // The start and the end of a single pass, with no rebuild before it.
  EXPECT_EQ(2, counts.count());
}

// A rebuild whose notifications are dropped by a newer one installs
// nothing; the old tree shows until the newer one is in.
TEST_F(TreeModels, OnlyTheNewestRebuildIsInstalled) {
  std::unique_ptr<ControlNet> network = treeNetwork();
  TreeView view;
  FilterWidget filter("Points and Measures");
  PointMeasureTreeModel model(network.get(), &view);
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  // Used for its address only; the item behind it may be gone once a new tree is installed.
  RootItem *shown = model.getRootItem();

  QSignalSpy modified(&model, &AbstractTreeModel::modelModified);
  model.rebuildItems();
  // Waits for the task on the pool but delivers no events. The rebuild is finished, its
  // notification still queued, and so the old tree stays.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(shown, model.getRootItem());
  EXPECT_EQ(4, model.getItems(0, -1).size());
  // Tells the two rebuilds apart: the first one ended before P5 was there.
  network->AddPoint(new ControlPoint("P5"));
  model.rebuildItems();
  ASSERT_TRUE(settle(model));

  EXPECT_NE(shown, model.getRootItem());
  EXPECT_EQ(5, model.getTopLevelItemCount());
  // One rebuild installed, then its pass.
  EXPECT_EQ(2, modified.count());
}

// Work still running when the model goes is stopped and awaited first.
TEST_F(TreeModels, StoppingAndDestroyingWhileWorking) {
  // Makes 3000 points with three measures each, 12000 items, so that the rebuild has work left
  // when it is stopped.
  std::unique_ptr<ControlNet> network = editorNetwork(3000, {"S1", "S2", "S3"});
  TreeView view;
  FilterWidget filter("Points and Measures");
  {
    PointMeasureTreeModel model(network.get(), &view);
    model.setFilter(&filter);
    model.stopWorking();
    // The watcher hears of the end through the event loop, which has not run since, while its
    // future knows at once. Either one will do.
    EXPECT_TRUE(model.getRebuildWatcher()->isFinished() ||
                model.getRebuildWatcher()->future().isFinished());
  }
  PointMeasureTreeModel model(network.get(), &view);
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  // Left running on purpose. The model is declared last and destroyed first, so its destructor has
  // to end the work while the network, view and filter still exist.
  model.rebuildItems();
}
