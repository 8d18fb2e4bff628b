/*
 * Checks a sorted map whose template arguments choose the key comparison and what happens to a
 * value on removal, and whose constructor argument chooses unique or repeated keys. Entries can be
 * reached by key or by position, and positions follow key order, not the order of adding.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include <QString>

#include "CollectorMap.h"
#include "IException.h"
#include "IString.h"

using namespace Tavi;
using Tavi::Testing::failureOf;

namespace {
  //! Counts the values the map lets go of.
  int removedValues = 0;
  // A removal policy that only counts its calls and frees nothing. The count is shared by the
  // whole program, so a test sets it to zero before relying on it.
  template <typename T> struct CountingRemoval {
    void destroy(T *) const {
      removedValues++;
    }
  };
}

TEST(CollectorMap, NoCaseKeysAreOneKeyAndTakeTheLatestSpelling) {
  CollectorMap<IString, int, NoCaseStringCompare> map(
      CollectorMap<IString, int, NoCaseStringCompare>::UniqueKeys);
  map.add("Name", 1);
  map.add("NAME", 2);
  // Compared without case, "alpha" sorts before "NAME"; by character code the capital N would come
  // first and the two positions checked below would swap.
  map.add("alpha", 3);

  EXPECT_EQ(2, map.size());
  EXPECT_TRUE(map.exists("name"));
  EXPECT_EQ(2, map.get("nAmE"));
  EXPECT_EQ(IString("alpha"), map.key(0));
  EXPECT_EQ(IString("NAME"), map.key(1));
}

TEST(CollectorMap, RepeatedKeysKeepTheirOrder) {
  CollectorMap<int, QString> map(CollectorMap<int, QString>::RepeatedKeys);
  map.add(7, "first");
  map.add(3, "low");
  map.add(7, "second");

  EXPECT_EQ(3, map.size());
  // With a repeated key, get answers with the value added first; the later one is reached by
  // position, after it.
  EXPECT_EQ("first", map.get(7));
  EXPECT_EQ("low", map.getNth(0));
  EXPECT_EQ("first", map.getNth(1));
  EXPECT_EQ("second", map.getNth(2));
}

TEST(CollectorMap, PositionsAndLookupFailures) {
  CollectorMap<int, int> map;
  map.add(5, 50);
  map.add(2, 20);
  map.add(9, 90);

  EXPECT_EQ(2, map.key(0));
  EXPECT_EQ(90, map.getNth(2));
  EXPECT_EQ("**PROGRAMMER ERROR** Requested key index (3) out of range.",
            failureOf([&] { map.key(3); }));
  EXPECT_EQ("**PROGRAMMER ERROR** Requested index (-1) out of range.",
            failureOf([&] { map.getNth(-1); }));
  EXPECT_EQ("**PROGRAMMER ERROR** Requested value does not exist!.",
            failureOf([&] { map.get(4); }));
  // The failed lookup of 4 must not have inserted an entry, as an index operator on a standard map
  // would.
  EXPECT_EQ(3, map.size());
}

TEST(CollectorMap, CopiesAreIndependentAndRemovalPolicyRuns) {
  removedValues = 0;
  {
    CollectorMap<int, int, SimpleCompare, CountingRemoval> map;
    map.add(1, 10);
    map.add(1, 11);        // replacing lets the old value go
    EXPECT_EQ(1, removedValues);

    CollectorMap<int, int, SimpleCompare, CountingRemoval> copy(map);
    // get returns a reference into the copy, so writing through it would also change the original
    // if the two shared storage.
    copy.get(1) = 99;
    copy.add(2, 20);
    EXPECT_EQ(11, map.get(1));
    EXPECT_EQ(1, map.size());
    EXPECT_EQ(2, copy.size());
  }
  // One value went when 11 replaced 10, one with the original map and two with the copy, four in
  // all. The inner block ends first so that both destructors have run, and the total also shows
  // that copying removes nothing.
  EXPECT_EQ(1 + 1 + 2, removedValues);   // both maps let their values go

  removedValues = 0;
  {
    CollectorMap<int, int, SimpleCompare, CountingRemoval> empty;
    CollectorMap<int, int, SimpleCompare, CountingRemoval> copy(empty);
    EXPECT_EQ(0, copy.size());
  }
  EXPECT_EQ(0, removedValues);
}
