/*
 * Checks that ID fills the single run of question marks in a pattern with consecutive, zero-padded
 * numbers, and that it refuses an exhausted run and a pattern without exactly one run. Refusals go
 * through failureOf, which turns the exception into text that can be compared. Next advances a
 * counter inside the ID, so the order of calls on one object matters.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "ID.h"
#include "IException.h"

using namespace Tavi;

namespace {
  QString failureOf(const std::function<void()> &action) {
    try {
      action();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
      return e.toString(false);
    }
    // A missing exception yields text that equals no expected message, so the comparison fails.
    return "no failure";
  }

  TEST(ID, NumbersArePaddedToTheRun) {
    const struct {
      const char *pattern;
      int start;
      QStringList identifiers;
    } cases[] = {
        {"point??", 1, {"point01", "point02", "point03"}},
        {"??x", 5, {"05x", "06x"}},
        {"a???b", 998, {"a998b", "a999b"}},
        {"?", 7, {"7", "8", "9"}},
    };
    for (const auto &c : cases) {
      ID id(c.pattern, c.start);
      for (const QString &expected : c.identifiers) {
        EXPECT_EQ(id.Next(), expected);
      }
    }
  }

  TEST(ID, RunOutOfDigitsFailsEveryTime) {
    ID id("P??", 98);
    EXPECT_EQ(id.Next(), "P98");
    EXPECT_EQ(id.Next(), "P99");
    // Two digits end at 99, and a repeated call has to fail again rather than wrap to 00.
    EXPECT_EQ(failureOf([&] { id.Next(); }), "**USER ERROR** Maximum number reached for string [P??].");
    EXPECT_EQ(failureOf([&] { id.Next(); }), "**USER ERROR** Maximum number reached for string [P??].");

    ID single("?", 9);
    EXPECT_EQ(single.Next(), "9");
    EXPECT_EQ(failureOf([&] { single.Next(); }), "**USER ERROR** Maximum number reached for string [?].");
  }

  TEST(ID, PatternsWithoutOneRunAreRefused) {
    EXPECT_EQ(failureOf([] { ID("a?b?", 1); }),
              "**USER ERROR** IString [a?b?] contains more than one replacement set.");
    EXPECT_EQ(failureOf([] { ID("abc", 1); }), "**USER ERROR** No replacement set in string [abc].");
  }
}
