#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QSize>
#include <QThread>

#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "ImageImageTreeModel.h"
#include "ImagePointTreeModel.h"
#include "PointMeasureTreeModel.h"
#include "RootItem.h"
#include "TableModelFixtures.h"
#include "ThreadHandOff.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Flags = AbstractTreeModel::InterestingItemsFlag;

  /**
   * What the visible walk of a two-level tree meets, walked here along the
   * links as the views see them: the root's chain of top-level items, and
   * below each the chain of its visible children when expansion is ignored
   * or the item is expanded.
   */
  struct Walk {
    int items = 0;
    int topLevel = 0;
    int widest = 0;
  };

  Walk walk(AbstractTreeModel &model, Flags flags, bool ignoreExpansion, int indentation) {
    Walk seen;
    auto meet = [&](AbstractTreeItem *item, int depth) {
      if (AbstractTreeModel::itemIsInteresting(item, flags)) {
        seen.items++;
        seen.widest = qMax(seen.widest, item->getDataWidth() + depth * indentation);
      }
    };
    for (AbstractTreeItem *top = model.getRootItem()->getFirstVisibleChild(); top;
         top = top->getNextVisiblePeer()) {
      seen.topLevel++;
      meet(top, 1);
      if (!ignoreExpansion && !top->isExpanded()) continue;
      for (AbstractTreeItem *child = top->getFirstVisibleChild(); child;
           child = child->getNextVisiblePeer()) {
        meet(child, 2);
      }
    }
    return seen;
  }

  int everyItem(AbstractTreeItem *item, Flags flags) {
    int count = AbstractTreeModel::itemIsInteresting(item, flags) ? 1 : 0;
    for (int i = 0; i < item->childCount(); i++) count += everyItem(item->childAt(i), flags);
    return count;
  }

  //! Every count, size and kept figure of the model against the walks.
  void expectKeptCountsAsWalked(AbstractTreeModel &model, const std::string &step) {
    SCOPED_TRACE(step);
    ASSERT_FALSE(model.isFiltering());
    const Flags kinds[] = {AbstractTreeModel::PointItems, AbstractTreeModel::MeasureItems,
                           AbstractTreeModel::ImageItems, AbstractTreeModel::AllItems};
    for (const Flags flags : kinds) {
      for (const bool ignoreExpansion : {false, true}) {
        ASSERT_EQ(walk(model, flags, ignoreExpansion, 0).items,
                  model.getVisibleItemCount(flags, ignoreExpansion))
            << int(flags) << " " << ignoreExpansion;
      }
      ASSERT_EQ(everyItem(model.getRootItem(), flags), model.getItemCount(flags)) << int(flags);
    }
    const Walk shown = walk(model, AbstractTreeModel::AllItems, false, 15);
    ASSERT_EQ(shown.topLevel, model.getVisibleTopLevelItemCount());
    ASSERT_EQ(QSize(shown.widest, shown.items), model.getVisibleSize(15));
  }

  /**
   * Points of one to four measures on images S0 to S5, their ids padded to
   * several lengths, so that rows differ in width.
   */
  std::unique_ptr<ControlNet> randomNetwork(std::mt19937 &random) {
    std::unique_ptr<ControlNet> network(new ControlNet);
    for (int i = 0; i < 40; i++) {
      ControlPoint *point =
          new ControlPoint(QString("P%1").arg(i) + QString(int(random() % 6), QChar('x')));
      const int measures = 1 + int(random() % 4);
      const int first = int(random() % 6);
      for (int j = 0; j < measures; j++) {
        point->Add(editorMeasure(QString("S%1").arg((first + j) % 6), i, j));
      }
      network->AddPoint(point);
    }
    return network;
  }

  AbstractTreeItem *anyTopLevelItem(AbstractTreeModel &model, std::mt19937 &random) {
    RootItem *root = model.getRootItem();
    return root->childCount() ? root->childAt(int(random() % root->childCount())) : nullptr;
  }
}

// The counts kept with each tree answer as the walk over its links does
// after every rebuild, filter pass (whole or cancelled), expansion change,
// cell edit and source deleted, over random sequences of them on all three
// trees.
TEST(TreeModelCounts, KeptCountsEqualTheWalkOverRandomSequences) {
  useEnglishNumbers();
  for (unsigned seed = 1; seed <= 4; seed++) {
    std::mt19937 random(seed);
    std::unique_ptr<ControlNet> network = randomNetwork(random);
    TreeView view;
    FilterWidget pointFilter("Points and Measures");
    FilterWidget imageFilter("Images and Points");
    FilterWidget connectionFilter("Connections");
    QLineEdit *fragment =
        chooseKind(*pointFilter.findChildren<FilterGroup *>().first()
                        ->findChildren<AbstractFilterSelector *>().first(),
                   "Point ID")
            ->findChild<QLineEdit *>();
    PointMeasureTreeModel points(network.get(), &view);
    ImagePointTreeModel images(network.get(), &view);
    ImageImageTreeModel connections(network.get(), &view);
    points.setFilter(&pointFilter);
    images.setFilter(&imageFilter);
    connections.setFilter(&connectionFilter);
    AbstractTreeModel *const models[] = {&points, &images, &connections};
    auto settleAll = [&]() {
      for (AbstractTreeModel *model : models) ASSERT_TRUE(settle(*model));
    };
    settleAll();

    for (int step = 0; step < 60; step++) {
      const int operation = int(random() % 7);
      AbstractTreeModel &model = *models[random() % 3];
      const std::string name = "seed " + std::to_string(seed) + ", step " +
                               std::to_string(step) + ", operation " +
                               std::to_string(operation);
      switch (operation) {
        case 0:
          model.rebuildItems();
          settleAll();
          break;
        case 1:
          fragment->setText(QString::number(random() % 10));
          settleAll();
          break;
        case 2:
        case 3:
          if (AbstractTreeItem *item = anyTopLevelItem(model, random)) {
            item->setExpanded(!item->isExpanded());
          }
          break;
        case 4:
          if (AbstractTreeItem *item = anyTopLevelItem(points, random)) {
            item->setData("Ignored", random() % 2 ? "Yes" : "No");
          }
          break;
        case 5:
          model.applyFilter();
          model.stopWorking();
          settleAll();
          break;
        case 6: {
          for (AbstractTreeModel *each : models) {
            each->stopWorking();
            each->awaitRetiredTrees();
          }
          ControlPoint *point = network->GetPoint(int(random() % network->GetNumPoints()));
          if (point->GetNumMeasures() > 1) {
            point->Delete(point->GetMeasure(int(random() % point->GetNumMeasures())));
          }
          else {
            network->DeletePoint(point);
          }
          settleAll();
          break;
        }
      }
      for (AbstractTreeModel *each : models) {
        expectKeptCountsAsWalked(*each, name);
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A tree a rebuild replaces is freed on the pool, after the new one is
// installed: on the GUI thread a tree of a million items held it up for
// seconds. With the pool held, the old tree outlives its replacement.
TEST(TreeModelCounts, ATreeReplacedIsFreedOnThePool) {
  useEnglishNumbers();
  std::unique_ptr<ControlNet> network = editorNetwork(30, {"S1", "S2"});
  TreeView view;
  FilterWidget filter("Points and Measures");
  PointMeasureTreeModel model(network.get(), &view);
  model.setFilter(&filter);
  ASSERT_TRUE(settle(model));
  RootItem *const oldRoot = model.getRootItem();
  const QPointer<AbstractTreeItem> old = oldRoot->childAt(0)->childAt(1);
  model.rebuildItems();
  model.getRebuildWatcher()->future().waitForFinished();
  {
    PoolBlocker blocker;
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !model.isRebuilding(); }));
    ASSERT_TRUE(old);
    EXPECT_TRUE(model.isOfAnotherTree(old));
    // The look at the retired tree comes before the task that frees it,
    // which only the blocker's release, out of the sanitizer's sight, lets
    // start.
    handOffFrom(oldRoot);
  }
  ASSERT_TRUE(settle(model));
  model.awaitRetiredTrees();
  EXPECT_FALSE(old);
  EXPECT_EQ(30, model.getTopLevelItemCount());
}
