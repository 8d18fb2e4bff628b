#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "PointerHashMap.h"

using namespace Tavi;

namespace {
  //! Random insertions, look-ups and removals beside a std::map; every entry checked as it goes.
  void runSequence(unsigned seed, int pool, int steps) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, pool - 1);
    std::uniform_int_distribution<int> operation(0, 99);
    std::vector<int> anchors(static_cast<size_t>(pool));
    std::map<int *, int> model;
    PointerHashMap<int, int> map;
    for (int step = 0; step < steps; ++step) {
      int *key = &anchors[static_cast<size_t>(pick(random))];
      const int kind = operation(random);
      if (kind < 50) {
        map[key] = step;
        model[key] = step;
      }
      else if (kind < 90) {
        ASSERT_EQ(model.erase(key) == 1, map.remove(key)) << "step " << step;
      }
      else {
        const int *found = map.find(key);
        const auto expected = model.find(key);
        ASSERT_EQ(expected != model.end(), found != nullptr) << "step " << step;
        if (found) {
          ASSERT_EQ(expected->second, *found) << "step " << step;
        }
      }
      ASSERT_EQ(static_cast<int>(model.size()), map.size()) << "step " << step;
      if (step % 13 == 0) {
        std::map<int *, int> visited;
        map.forEach([&visited](int *k, int value) { EXPECT_TRUE(visited.emplace(k, value).second); });
        ASSERT_EQ(model, visited) << "step " << step;
        for (int &anchor : anchors) {
          ASSERT_EQ(model.count(&anchor) == 1, map.contains(&anchor)) << "step " << step;
        }
      }
    }
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_FALSE(map.contains(&anchors[0]));
    EXPECT_EQ(nullptr, map.find(nullptr));
  }
}

// Pools that keep the table small, that make it grow and shrink to nothing
// again, and that fill it to its limit, so that removals shift runs of
// entries back across the table's end as well as inside it.
TEST(PointerHashMap, MatchesAnOrderedMapOverRandomSequences) {
  unsigned seed = 1;
  for (int pool : {1, 2, 3, 7, 40, 1000}) {
    SCOPED_TRACE(pool);
    runSequence(seed++, pool, 20000);
  }
}
