/*
 * Checks tree items on their own, without a model or view: their structure, the errors raised on
 * misuse, the conversion between values and texts, ownership, and what is left of an item whose
 * point is deleted. Most tests get their tree from pointTree, which sets a root over point items
 * over measure items. The items refer to objects of the network without owning them, so each such
 * test creates the network before the tree and thereby destroys it after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QObject>
#include <QVariant>

#include "BusyLeafItem.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "MeasureLeafItem.h"
#include "PointParentItem.h"
#include "RootItem.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  class TreeItems : public ::testing::Test {
    protected:
      void SetUp() override {
        // Texts such as "-12,345.678000" and the reading of "10,000" depend on English separators.
        useEnglishNumbers();
      }
  };

  //! A root with one point parent per point of the network and its measures.
  std::unique_ptr<RootItem> pointTree(ControlNet &network, int *destroyed = nullptr) {
    std::unique_ptr<RootItem> root(new RootItem);
    // Adds one to the counter when an item is destroyed, or does nothing without a counter. The
    // pointer is captured by value because the connection outlives this function; the counter
    // itself must outlive the tree.
    auto count = [destroyed](QObject *item) {
      if (destroyed) QObject::connect(item, &QObject::destroyed, [destroyed]() { ++*destroyed; });
    };
    count(root.get());
    for (ControlPoint *point : network.GetPoints()) {
      PointParentItem *pointItem = new PointParentItem(point, 7);
      count(pointItem);
      for (int i = 0; i < point->GetNumMeasures(); i++) {
        MeasureLeafItem *measureItem = new MeasureLeafItem(point->GetMeasure(i), 7, pointItem);
        count(measureItem);
        pointItem->addChild(measureItem);
      }
      // The parent takes over the raw pointer, as it did for the measures above; nothing else
      // deletes these items.
      root->addChild(pointItem);
    }
    return root;
  }
}

TEST_F(TreeItems, StructureOfAParentWithChildren) {
  std::unique_ptr<ControlNet> network = twoPointNetwork();
  std::unique_ptr<RootItem> root = pointTree(*network);
  AbstractTreeItem *point = root->childAt(0);
  AbstractTreeItem *measure = point->childAt(0);

  EXPECT_TRUE(root->isExpanded());
  EXPECT_FALSE(point->isExpanded());
  // An item without a parent has no row.
  EXPECT_EQ(-1, root->row());
  EXPECT_EQ(1, root->childAt(1)->row());
  EXPECT_EQ(0, measure->row());
  EXPECT_EQ(0, root->getDepth());
  EXPECT_EQ(1, point->getDepth());
  EXPECT_EQ(2, measure->getDepth());
  EXPECT_EQ(root.get(), point->parent());
  // On a parent, an index out of range gives null; on a leaf, any call of childAt is an error, as
  // the next test shows.
  EXPECT_EQ(nullptr, root->childAt(-1));
  EXPECT_EQ(nullptr, root->childAt(root->childCount()));
  // Looks among direct children, and the measure is a grandchild of the root.
  EXPECT_EQ(-1, root->indexOf(measure));
  EXPECT_EQ(3, point->getChildren().size());
  EXPECT_EQ(0, measure->childCount());
  EXPECT_EQ(nullptr, measure->getFirstVisibleChild());
  EXPECT_EQ(nullptr, measure->getLastVisibleChild());

  EXPECT_TRUE(root->hasPoint(network->GetPoint(1)));
  // The root finds a measure two levels down, while the item of the first point does not report
  // one that belongs to the second.
  EXPECT_TRUE(root->hasMeasure(network->GetPoint(1)->GetMeasure(2)));
  EXPECT_FALSE(point->hasMeasure(network->GetPoint(1)->GetMeasure(0)));
  EXPECT_FALSE(measure->hasPoint(network->GetPoint(0)));
}

TEST_F(TreeItems, MisuseOfALeafOrOfADatalessItemIsAProgrammerError) {
  BusyLeafItem leaf;
  RootItem root;
  BusyLeafItem other;
  const struct {
    const char *message;
    // The actions hold references to the three items above and run within this test, while those
    // still exist.
    std::function<void()> action;
  } cases[] = {
      {"childAt() called on an AbstractLeafItem!", [&]() { leaf.childAt(-1); }},
      {"childAt() called on an AbstractLeafItem!", [&]() { leaf.childAt(0); }},
      {"getChildren() called on an AbstractLeafItem!", [&]() { leaf.getChildren(); }},
      {"indexOf() called on an AbstractLeafItem!", [&]() { leaf.indexOf(&other); }},
      {"addChild() called on an AbstractLeafItem!", [&]() { leaf.addChild(&other); }},
      {"setFirstVisibleChild() called on an AbstractLeafItem!",
       [&]() { leaf.setFirstVisibleChild(&other); }},
      {"setLastVisibleChild() called on an AbstractLeafItem!",
       [&]() { leaf.setLastVisibleChild(&other); }},
      {"Cannot set data on an AbstractNullDataItem", [&]() { root.setData("Point ID", "x"); }},
      {"deleteSource called on an AbstractNullDataItem", [&]() { leaf.deleteSource(); }},
      {"operator<() called on an AbstractNullDataItem", [&]() { (void) (root < other); }},
      {"This tree item does not keep track of visible filtered items",
       [&]() { leaf.setLastVisibleFilteredItem(&other); }},
      {"Children of AbstractTreeItem must call setDataWidth with a non-zero width",
       [&]() { root.getDataWidth(); }},
      {"calcDataWidth() expects a positive non-zero value.", [&]() { leaf.calcDataWidth(0); }},
  };
  for (const auto &misuse : cases) {
    SCOPED_TRACE(misuse.message);
    expectError(misuse.action, IException::ProgrammerError, misuse.message);
  }
  // The rejected width of 0 left the earlier width in place.
  EXPECT_EQ(20, leaf.getDataWidth());
  EXPECT_EQ(0, root.childCount());
}

TEST_F(TreeItems, TheRootAndTheBusyRow) {
  RootItem root;
  BusyLeafItem busy;
  EXPECT_EQ(nullptr, root.getLastVisibleFilteredItem());
  root.setLastVisibleFilteredItem(&busy);
  EXPECT_EQ(&busy, root.getLastVisibleFilteredItem());
  EXPECT_EQ(nullptr, busy.getLastVisibleFilteredItem());

  EXPECT_EQ("Working...", busy.getFormattedData());
  EXPECT_EQ(20, busy.getDataWidth());
  // The request is ignored without an error: the busy row stays unselectable.
  busy.setSelectable(true);
  EXPECT_FALSE(busy.isSelectable());

  // Both are cast to the base class so that the braced list has a single element type.
  for (AbstractTreeItem *item : {static_cast<AbstractTreeItem *>(&root),
                                 static_cast<AbstractTreeItem *>(&busy)}) {
    EXPECT_EQ(AbstractTreeItem::None, item->getPointerType());
    EXPECT_EQ(nullptr, item->getPointer());
    EXPECT_FALSE(item->getData("Point ID").isValid());
    EXPECT_FALSE(item->isDataEditable("Point ID"));
    EXPECT_EQ("", item->getFormattedData("Point ID"));
  }
  EXPECT_FALSE(root.getData().isValid());
  // A class without its own Q_OBJECT macro would report its base class's name here.
  EXPECT_STREQ("Tavi::ZeruRir::RootItem", root.metaObject()->className());
  EXPECT_STREQ("Tavi::ZeruRir::BusyLeafItem", busy.metaObject()->className());
  // Being declared later, busy is destroyed before root, so the root's pointer to it is cleared
  // first.
  root.setLastVisibleFilteredItem(nullptr);
}

TEST_F(TreeItems, TextsOfValuesAndNumbersOfTexts) {
  // Numbers get six decimals and group separators, the special Null value becomes a word, and an
  // invalid variant gives an empty text.
  const struct {
    QVariant value;
    const char *text;
  } texts[] = {{QVariant(Null), "NULL"},
               {QVariant(2.5), "2.500000"},
               {QVariant(-12345.678), "-12,345.678000"},
               {QVariant(), ""},
               {QVariant(QString("Free")), "Free"}};
  for (const auto &entry : texts) {
    EXPECT_EQ(entry.text, AbstractTreeItem::catchNull(entry.value));
  }

  // Three spellings of null are accepted and group separators are skipped. Text that is no number
  // gives 0, and so do "nan", "inf" and the overflowing "1e999", so no infinity or NaN comes out
  // of typed text.
  const struct {
    const char *text;
    double number;
  } numbers[] = {{"NULL", Null}, {"Null", Null}, {"null", Null}, {"", 0.0},
                 {"abc", 0.0},   {"2.5", 2.5},   {"10,000", 10000.0},
                 {"nan", 0.0},   {"inf", 0.0},   {"-inf", 0.0},
                 {"1e999", 0.0}};
  for (const auto &entry : numbers) {
    SCOPED_TRACE(entry.text);
    // The explicit QString picks the overload that turns text into a number; the loop above uses
    // the one that takes a QVariant.
    EXPECT_EQ(entry.number, AbstractTreeItem::catchNull(QString(entry.text)));
  }
}

// A parent owns its children: the root goes with its whole tree.
TEST_F(TreeItems, DeletingTheRootDeletesEveryItem) {
  std::unique_ptr<ControlNet> network = twoPointNetwork();
  // Declared before the root, because the items write to it as they are destroyed.
  int destroyed = 0;
  std::unique_ptr<RootItem> root = pointTree(*network, &destroyed);
  root.reset();
  // One root, two points and three measures for each point: 1 + 2 + 6. The network still has both
  // points, as the items do not own them.
  EXPECT_EQ(9, destroyed);
  EXPECT_EQ(2, network->GetNumPoints());
}

// Items that outlive their source report no source and show empty cells.
TEST_F(TreeItems, ItemsOfADeletedPointAreEmpty) {
  std::unique_ptr<ControlNet> network = twoPointNetwork();
  std::unique_ptr<RootItem> root = pointTree(*network);
  AbstractTreeItem *point = root->childAt(0);
  AbstractTreeItem *measure = point->childAt(1);
  // A second item for the same point, outside the tree: the deletion has to reach every item made
  // for a point, not just one.
  PointParentItem twin(network->GetPoint(0), 7);

  ASSERT_EQ(ControlPoint::Success, network->DeletePoint(QString("P1")));
  for (AbstractTreeItem *item : {point, measure, static_cast<AbstractTreeItem *>(&twin)}) {
    EXPECT_EQ(nullptr, item->getPointer());
    EXPECT_EQ("", item->getFormattedData());
    EXPECT_EQ("", item->getFormattedData("Point ID"));
    EXPECT_FALSE(item->isDataEditable("Point ID"));
    // Without a source, both calls must do nothing, neither raising an error nor touching the
    // point that remains.
    item->setData("Point ID", "P9");
    item->deleteSource();
  }
  EXPECT_EQ(1, network->GetNumPoints());
  // The emptied item keeps its place at index 0, so P2 is still found at index 1.
  EXPECT_EQ("P2", root->childAt(1)->getFormattedData());
}
