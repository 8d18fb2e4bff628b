// Band ranges of input attributes at the edges of what an int holds.
#include <gtest/gtest.h>

#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"
#include "QtPrinting.h"

using namespace Tavi;

namespace {
  // Builds the attribute and expands its bands inside one try, so a refusal from either step comes
  // back as text. That text starts with "**", which a band list does not, and the test below
  // relies on this.
  QString bandsOrFailure(const QString &name) {
    try {
      return CubeAttributeInput(FileName(name)).bandsString();
    }
    catch (IException &e) {
      return e.toString(false);
    }
  }
}

TEST(CubeAttributeRange, LongRangesAreRefusedNotExpanded) {
  // A null result marks a range that is accepted but too long to spell out. The count decides, not
  // the size of the numbers: 2147483645-2147483647 passes although it ends at the largest int.
  const struct {
    const char *name;
    const char *result;
  } cases[] = {
      {"in.cub+2147483645-2147483647", "2147483645,2147483646,2147483647"},
      {"in.cub+1-100000", nullptr},
      {"in.cub+1-100001", "**USER ERROR** Band range [1-100001] names more than 100000 bands."},
      {"in.cub+1555555555-3,5",
       "**USER ERROR** Band range [1555555555-3] names more than 100000 bands."},
      {"in.cub+1-2147483647",
       "**USER ERROR** Band range [1-2147483647] names more than 100000 bands."},
  };
  for (const auto &c : cases) {
    const QString result = bandsOrFailure(c.name);
    if (c.result) {
      EXPECT_EQ(result, QString(c.result)) << c.name;
    }
    else {
      EXPECT_FALSE(result.startsWith("**")) << c.name << ": " << result.toStdString();
    }
  }
}
