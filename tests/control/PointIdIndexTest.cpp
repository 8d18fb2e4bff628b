#include <gtest/gtest.h>

#include <QHash>
#include <QString>

#include "ControlPoint.h"
#include "IndexModelRun.h"
#include "PointIdIndex.h"

using namespace Tavi;

namespace {
  /**
   * Random entries, renames, removals and look-ups beside a QHash from id
   * to point, every id of the pool checked as it goes. The points stand
   * outside any network, so a rename is the index's removal under the old
   * id and entry under the new one, as a network makes it.
   */
  void runSequence(unsigned seed, int pool, int steps) {
    Testing::IndexModelRun<ControlPoint> run(seed, pool, "P");
    QHash<QString, ControlPoint *> &model = run.model();
    PointIdIndex index;
    for (int step = 0; step < steps; ++step) {
      const QString id = run.nextKey();
      const int kind = run.nextOperation();
      if (kind < 45) {
        if (!model.contains(id)) {
          index.insert(run.enter(id));
        }
      }
      else if (kind < 60) {
        const QString newId = run.nextKey();
        ControlPoint *point = model.value(id, nullptr);
        if (point && !model.contains(newId)) {
          point->SetId(newId);
          ASSERT_TRUE(index.remove(id, point)) << "step " << step;
          index.insert(point);
          model.remove(id);
          model.insert(newId, point);
        }
      }
      else if (kind < 85) {
        ControlPoint *point = model.value(id, nullptr);
        ControlPoint *stranger = run.madeAt(step);
        if (stranger && stranger != point) {
          ASSERT_FALSE(index.remove(id, stranger)) << "step " << step;
        }
        ASSERT_EQ(point != nullptr, index.remove(id, point)) << "step " << step;
        model.remove(id);
      }
      else {
        ASSERT_EQ(model.value(id, nullptr), index.find(id)) << "step " << step;
      }
      ASSERT_EQ(model.size(), index.size()) << "step " << step;
      if (step % 17 == 0) {
        for (int n = 0; n < pool; ++n) {
          ASSERT_EQ(model.value(run.keyOf(n), nullptr), index.find(run.keyOf(n))) << "step " << step;
        }
      }
    }
    index.clear();
    EXPECT_TRUE(index.isEmpty());
    EXPECT_EQ(nullptr, index.find(run.keyOf(1)));
  }
}

// Pools that keep the table at its smallest, that make it grow and empty
// again, and that fill it to its limit, so that removals shift runs of
// entries back across the table's end as well as inside it; the empty id
// is one of the ids.
TEST(PointIdIndex, AnswersAsAHashOfIdsOverRandomSequences) {
  unsigned seed = 1;
  for (int pool : {1, 2, 3, 9, 40, 3000}) {
    SCOPED_TRACE(pool);
    runSequence(seed++, pool, 20000);
  }
}

// A point is found by its id, not by its address, and only under the id it
// was entered with; ids differing in case or by a prefix are other ids.
TEST(PointIdIndex, FindsByTheIdEntered) {
  ControlPoint a("Point"), b("point"), c("Point1");
  PointIdIndex index;
  index.insert(&a);
  index.insert(&b);
  index.insert(&c);
  EXPECT_EQ(&a, index.find(QString("Poi") + "nt"));
  EXPECT_EQ(&b, index.find("point"));
  EXPECT_EQ(&c, index.find("Point1"));
  EXPECT_EQ(nullptr, index.find("Point2"));
  EXPECT_FALSE(index.remove("point", &a));
  EXPECT_TRUE(index.remove("Point", &a));
  EXPECT_EQ(nullptr, index.find("Point"));
  EXPECT_EQ(&b, index.find("point"));

  PointIdIndex other;
  other.swap(index);
  EXPECT_TRUE(index.isEmpty());
  EXPECT_EQ(2, other.size());
  EXPECT_EQ(&c, other.find("Point1"));
}
