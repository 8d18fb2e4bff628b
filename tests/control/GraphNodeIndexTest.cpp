#include <gtest/gtest.h>

#include <QHash>
#include <QString>

#include "ControlCubeGraphNode.h"
#include "GraphNodeIndex.h"
#include "IndexModelRun.h"

using namespace Tavi;

namespace {
  /**
   * Random entries, removals and look-ups beside a QHash from serial number
   * to node, every serial number of the pool looked up after each step,
   * once through the text the node was entered with and once through an
   * equal text of its own (told equal by its characters, not its address).
   * A small pool over many steps runs the removals through long probes.
   */
  void runSequence(unsigned seed, int pool, int steps) {
    Testing::IndexModelRun<ControlCubeGraphNode> run(seed, pool, "SAT/CAM/");
    QHash<QString, ControlCubeGraphNode *> &model = run.model();
    GraphNodeIndex index;
    for (int step = 0; step < steps; ++step) {
      const QString serial = run.nextKey();
      const int kind = run.nextOperation();
      if (kind < 55) {
        if (!model.contains(serial)) {
          ControlCubeGraphNode *node = run.enter(serial);
          index.insert(node, node->getSerialNumber());
        }
      }
      else if (kind < 90) {
        ASSERT_EQ(model.remove(serial) == 1, index.remove(serial)) << "step " << step;
      }
      else if (kind < 92) {
        GraphNodeIndex other;
        index.swap(other);
        ASSERT_EQ(nullptr, index.find(serial));
        index.swap(other);
      }
      else if (kind < 93) {
        index.clear();
        model.clear();
      }
      for (int n = 0; n < pool; ++n) {
        const QString own = run.keyOf(n);
        ControlCubeGraphNode *expected = model.value(own, nullptr);
        ASSERT_EQ(expected, index.find(own)) << "step " << step << " serial " << n;
        if (expected) {
          const QString entered = expected->getSerialNumber();
          index.prefetch(GraphNodeIndex::hashOf(entered));
          ASSERT_EQ(expected, index.find(entered, GraphNodeIndex::hashOf(entered)));
        }
      }
    }
  }
}

TEST(GraphNodeIndex, AnswersAsAHashOfSerialNumbersOverRandomSequences) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    runSequence(seed, 12, 3000);
    runSequence(seed, 300, 3000);
  }
}

TEST(GraphNodeIndex, AnEmptyIndexFindsNothingAndRemovesNothing) {
  GraphNodeIndex index;
  index.prefetch(GraphNodeIndex::hashOf("A"));
  EXPECT_EQ(nullptr, index.find("A"));
  EXPECT_FALSE(index.remove("A"));
  ControlCubeGraphNode node("A");
  index.insert(&node, node.getSerialNumber());
  EXPECT_EQ(&node, index.find(QString("A")));
  EXPECT_EQ(nullptr, index.find("a"));
  EXPECT_TRUE(index.remove("A"));
  EXPECT_EQ(nullptr, index.find("A"));
}
