#include <gtest/gtest.h>

#include <random>

#include <QList>
#include <QString>

#include "InsertionOrderedSet.h"
#include "QtPrinting.h"

using namespace Tavi;

namespace {
  //! The plain list the set stands in for: appends new elements, removes where they stand.
  template <typename T>
  struct ListModel {
    QList<T> list;

    bool insert(const T &value) {
      if (list.contains(value)) return false;
      list.append(value);
      return true;
    }

    bool remove(const T &value) { return list.removeOne(value); }

    bool replace(const T &oldValue, const T &newValue) {
      const int index = list.indexOf(oldValue);
      if (index < 0) return false;
      list[index] = newValue;
      return true;
    }
  };

  template <typename T>
  void expectSame(const ListModel<T> &model, const InsertionOrderedSet<T> &set) {
    ASSERT_EQ(model.list.size(), set.size());
    EXPECT_EQ(model.list.isEmpty(), set.isEmpty());
    EXPECT_EQ(model.list, set.toList());
    for (int i = 0; i < model.list.size(); ++i) {
      ASSERT_EQ(model.list[i], set.at(i)) << "position " << i;
    }
  }

  /**
   * Random insertions, removals (of present and absent elements, at the
   * front, the back and between), replacements and positional reads over a
   * pool of values, so that the set passes its indexing size both ways and
   * squeezes its slots at every kind of moment.
   */
  template <typename T, typename MakeValue>
  void runSequence(unsigned seed, int pool, int steps, MakeValue makeValue) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, pool - 1);
    std::uniform_int_distribution<int> operation(0, 99);
    ListModel<T> model;
    InsertionOrderedSet<T> set;
    for (int step = 0; step < steps; ++step) {
      const int kind = operation(random);
      const T value = makeValue(pick(random));
      if (kind < 45) {
        ASSERT_EQ(model.insert(value), set.insert(value)) << "step " << step;
      }
      else if (kind < 60 && !model.list.isEmpty()) {
        const T front = model.list.first();
        ASSERT_EQ(model.remove(front), set.remove(front)) << "step " << step;
      }
      else if (kind < 70 && !model.list.isEmpty()) {
        const T back = model.list.last();
        ASSERT_EQ(model.remove(back), set.remove(back)) << "step " << step;
      }
      else if (kind < 90) {
        ASSERT_EQ(model.remove(value), set.remove(value)) << "step " << step;
      }
      else if (kind < 95 && !model.list.isEmpty()) {
        const T fresh = makeValue(pool + step);
        const T old = model.list[std::uniform_int_distribution<int>(0, model.list.size() - 1)(random)];
        ASSERT_EQ(model.replace(old, fresh), set.replace(old, fresh)) << "step " << step;
      }
      else if (!model.list.isEmpty()) {
        const int index = std::uniform_int_distribution<int>(0, model.list.size() - 1)(random);
        ASSERT_EQ(model.list[index], set.at(index)) << "step " << step;
      }
      for (int probe = 0; probe < 3; ++probe) {
        const T other = makeValue(pick(random));
        ASSERT_EQ(model.list.contains(other), set.contains(other)) << "step " << step;
      }
      if (step % 7 == 0) {
        expectSame(model, set);
      }
    }
    expectSame(model, set);
    set.clear();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_TRUE(set.insert(makeValue(0)));
    EXPECT_EQ(1, set.size());
  }
}

// Pools below, at and above the size from which the set indexes its
// elements, for both element types the library keeps in such sets.
TEST(InsertionOrderedSet, MatchesAPlainListOverRandomSequences) {
  const int indexed = InsertionOrderedSet<QString>::IndexedSize;
  const int pools[] = {1, 2, indexed - 1, indexed, indexed + 1, 3 * indexed, 200};
  unsigned seed = 1;
  for (int pool : pools) {
    SCOPED_TRACE(pool);
    runSequence<QString>(seed++, pool, 3000, [](int i) { return QString("P%1").arg(i); });
    static int anchors[4096];
    runSequence<int *>(seed++, pool, 3000, [](int i) { return &anchors[i % 4096]; });
  }
}

TEST(InsertionOrderedSet, KeepsOrderThroughRunsOfRemovalsAtEitherEnd) {
  InsertionOrderedSet<int> set;
  ListModel<int> model;
  for (int i = 0; i < 100; ++i) {
    set.insert(i);
    model.insert(i);
  }
  for (int i = 0; i < 60; ++i) {
    set.remove(i);
    model.remove(i);
    ASSERT_EQ(model.list.first(), set.at(0));
  }
  for (int i = 99; i > 80; --i) {
    set.remove(i);
    model.remove(i);
  }
  set.insert(5);
  model.insert(5);
  expectSame(model, set);
  EXPECT_FALSE(set.remove(1000));
  EXPECT_FALSE(set.replace(1000, 1));
}
