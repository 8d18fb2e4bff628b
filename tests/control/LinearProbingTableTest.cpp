#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <QHash>
#include <QString>

#include "IndexModelRun.h"
#include "LinearProbingTable.h"

using namespace Tavi;

namespace {
  struct Named {
    explicit Named(const QString &key) : key(key) {}
    QString key;
  };

  struct Slot {
    const Named *item = nullptr;
    std::uint64_t hash = 0;

    bool holdsEntry() const { return item; }
    std::uint64_t probeHash() const { return hash; }
  };

  //! The inverse of an odd number modulo 2^64, by Newton's iteration.
  constexpr std::uint64_t inverseOf(std::uint64_t odd) {
    std::uint64_t inverse = odd;
    for (int i = 0; i < 5; ++i) {
      inverse *= 2 - odd * inverse;
    }
    return inverse;
  }

  //! The hash whose probe starts where the top bits of the target say, at every table size.
  constexpr std::uint64_t hashStartingAt(std::uint64_t target) {
    return target * inverseOf(0x9E3779B97F4A7C15ull);
  }

  /**
   * Hashes that the texts' own would almost never give: of every eight
   * keys one has a hash shared by all of its kind, one a hash of its own
   * kind that starts at the same slot, both at the table's last slot
   * whatever its size, and one the hash that starts at the first slot,
   * where the others' runs wrap to. So runs of entries of equal hash and
   * of equal first slot cross the table's end, and removals shift entries
   * back across it. The rest are spread by their texts' hashes.
   */
  std::uint64_t hashOf(int number, const QString &key) {
    switch (number % 8) {
      case 0: return hashStartingAt(~0ull);
      case 1: return hashStartingAt(~0ull - 1);
      case 2: return 0;
      default: return qHash(key, 0);
    }
  }

  template <typename Table>
  const Named *find(const Table &table, int number, const QString &key) {
    const Slot *slot = table.find(hashOf(number, key),
                                  [&key](const Slot &entry) { return entry.item->key == key; });
    return slot ? slot->item : nullptr;
  }

  template <typename Table>
  void expectModel(const Table &table, Testing::IndexModelRun<Named> &run, int step) {
    ASSERT_EQ(run.model().size(), table.size()) << "step " << step;
    for (int n = 0; n < run.pool(); ++n) {
      const QString key = run.keyOf(n);
      ASSERT_EQ(run.model().value(key, nullptr), find(table, n, key)) << "step " << step << " key " << n;
    }
  }

  //! Random entries, removals (by the key and by a stranger), swaps and clears beside a QHash.
  template <typename Table>
  void runSequence(unsigned seed, int pool, int steps) {
    Testing::IndexModelRun<Named> run(seed, pool, "K");
    QHash<QString, Named *> &model = run.model();
    Table table;
    for (int step = 0; step < steps; ++step) {
      const int number = run.nextNumber();
      const QString key = run.keyOf(number);
      const std::uint64_t hash = hashOf(number, key);
      const int kind = run.nextOperation();
      if (kind < 50) {
        if (!model.contains(key)) {
          table.insert(Slot{run.enter(key), hash});
        }
      }
      else if (kind < 90) {
        // An item made but not entered now is nowhere in the table, even
        // when entries of its hash are.
        const Named *stranger = run.madeAt(step);
        if (stranger && model.value(stranger->key, nullptr) != stranger) {
          ASSERT_FALSE(table.remove(hash, [stranger](const Slot &entry) { return entry.item == stranger; }))
              << "step " << step;
        }
        ASSERT_EQ(model.remove(key) == 1,
                  table.remove(hash, [&key](const Slot &entry) { return entry.item->key == key; }))
            << "step " << step;
      }
      else if (kind < 93) {
        Table other;
        table.swap(other);
        ASSERT_TRUE(table.isEmpty());
        ASSERT_EQ(nullptr, find(table, number, key));
        table.swap(other);
      }
      else if (kind < 94) {
        table.clear();
        model.clear();
      }
      if (step % 7 == 0) {
        expectModel(table, run, step);
      }
    }
  }

  //! Every key of the pool entered in turn, then removed in random order, checked at every doubling.
  template <typename Table>
  void fillAndEmpty(int pool) {
    Testing::IndexModelRun<Named> run(1, pool, "K");
    Table table;
    for (int n = 0; n < pool; ++n) {
      const QString key = run.keyOf(n);
      table.insert(Slot{run.enter(key), hashOf(n, key)});
      if ((n & (n + 1)) == 0) {
        expectModel(table, run, n);
      }
    }
    std::vector<int> order(static_cast<std::size_t>(pool));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(2));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const QString key = run.keyOf(order[i]);
      ASSERT_TRUE(table.remove(hashOf(order[i], key),
                               [&key](const Slot &entry) { return entry.item->key == key; }));
      run.model().remove(key);
      if ((i & (i + 1)) == 0 || i + 1 == order.size()) {
        expectModel(table, run, pool + int(i));
      }
    }
  }
}

// Both load limits the indexes use: pools that keep the table at its
// smallest, that make it grow and empty again, and that fill it to its limit.
TEST(LinearProbingTable, AnswersAsAHashWhereRunsOfEqualHashesCrossTheTableEnd) {
  unsigned seed = 1;
  for (int pool : {1, 2, 3, 9, 40, 400}) {
    SCOPED_TRACE(pool);
    runSequence<LinearProbingTable<Slot, 1, 2>>(seed, pool, 20000);
    runSequence<LinearProbingTable<Slot, 3, 4>>(seed++, pool, 20000);
  }
}

TEST(LinearProbingTable, GrowsThroughEverySizeAndEmptiesAgain) {
  fillAndEmpty<LinearProbingTable<Slot, 1, 2>>(5000);
  fillAndEmpty<LinearProbingTable<Slot, 3, 4>>(5000);
}
