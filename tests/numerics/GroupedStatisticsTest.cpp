/*
 * Collects values into one statistics accumulator per name and reads them back by name. Names come
 * out sorted, whatever the order of insertion.
 */
#include <gtest/gtest.h>

#include "GroupedStatistics.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::Testing::expectError;

TEST(GroupedStatistics, KeepsOneAccumulatorPerNameInNameOrder) {
  GroupedStatistics g;
  g.AddStatistic("b", 1.0);
  g.AddStatistic("a", 2.0);
  g.AddStatistic("b", 3.0);
  EXPECT_EQ(g.GetStatisticTypes(), (QVector<QString>{"a", "b"}));
  EXPECT_EQ(g.GetStatistics("b").Average(), 2.0);
  EXPECT_EQ(g.GetStatistics("a").ValidPixels(), 1);
  // The accumulator handed out has no Qt parent that would own it.
  EXPECT_EQ(g.GetStatistics("a").parent(), nullptr);
}

TEST(GroupedStatistics, UnknownNameFails) {
  GroupedStatistics g;
  g.AddStatistic("Sample Residual", 0.5);
  // Asking for an unknown name is an error and not an empty accumulator.
  expectError([&] { g.GetStatistics("Line Residual"); }, IException::ProgrammerError,
              "Line Residual passed to GetStats but does not exist within the map");
}

TEST(GroupedStatistics, CopiesAreIndependentOfLaterAdditions) {
  GroupedStatistics g;
  g.AddStatistic("a", 1.0);
  GroupedStatistics copy(g);
  GroupedStatistics assigned;
  assigned = g;
  // Added after both copies, so a shared accumulator would show two pixels instead of one.
  g.AddStatistic("a", 5.0);
  g.AddStatistic("c", 5.0);
  EXPECT_EQ(copy.GetStatistics("a").ValidPixels(), 1);
  EXPECT_EQ(assigned.GetStatistics("a").Sum(), 1.0);
  EXPECT_EQ(copy.GetStatisticTypes(), (QVector<QString>{"a"}));
  EXPECT_EQ(g.GetStatistics("a").ValidPixels(), 2);
}
