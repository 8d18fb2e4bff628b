/*
 * Checks a list of control point ids read from a text file: how ids are decoded, sorted and
 * matched, which lookups are refused, and what statistics come out. Each test writes its own small
 * list into the fixture's temporary folder and builds a ControlPointList from that file. A
 * successful lookup marks an id as valid, so the counts depend on which lookups ran before
 * RegisterStatistics, and the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <QString>

#include "ControlPointList.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The four statistics keywords, each with its one value, as the list appended them.
  QStringList statistics(const Pvl &results, int first = 0) {
    QStringList texts;
    // Starting at first skips keywords that were in the Pvl beforehand, so that a test can compare
    // just the ones appended by the call.
    for (int i = first; i < results.keywords(); i++) {
      EXPECT_EQ(1, results[i].size());
      EXPECT_EQ("", results[i].unit(0));
      texts << results[i].name() + "=" + results[i][0];
    }
    return texts;
  }

  class ControlPointLists : public ::testing::Test {
    protected:
      QString listOf(const QByteArray &text) { return m_folder.writeFile("points.lis", text); }
      TemporaryFolder m_folder;
  };
}

// Ids written in UTF-8 read whole, and one in the Latin-1 bytes of an
// older writer as the letters it held.
TEST_F(ControlPointLists, IdsOutsideAsciiReadWhole) {
  // The lone byte E9 before the last newline cannot form a complete UTF-8 sequence, which is what
  // sets that line apart from the four above it.
  ControlPointList list(FileName(listOf("J\xc3\xa9r\xc3\xb4me\n\xce\xa9mega\n"
                                          "\xe5\x9c\xb0\xe5\x9b\xb3\nsmile\xf0\x9f\x99\x82\n"
                                          "Caf\xe9\n")));
  ASSERT_EQ(5, list.Size());
  for (const char *id : {"Jérôme", "Ωmega", "地図", "smile🙂", "Café"}) {
    EXPECT_TRUE(list.HasControlPoint(QString::fromUtf8(id))) << id;
  }
}

TEST_F(ControlPointLists, IdsAreSortedAndMatchedExactly) {
  // The comment line and the blank line give no id, and "P1 the first" gives just P1, so three ids
  // remain.
  ControlPointList list(FileName(listOf("P3\n# a comment\nP1 the first\n\nP2\n")));
  ASSERT_EQ(3, list.Size());
  EXPECT_EQ("P1", list.ControlPointId(0));
  EXPECT_EQ("P3", list.ControlPointId(2));
  EXPECT_FALSE(list.HasControlPoint("p1"));
  EXPECT_FALSE(list.HasControlPoint("P4"));

  // The two failed lookups above mark nothing, so all three ids still count as invalid.
  Pvl untouched;
  list.RegisterStatistics(untouched);
  EXPECT_EQ(QStringList({"TotalPoints=3", "ValidPoints=0", "InvalidPoints=3",
                         "InvalidPointIds=P1, P2, P3"}),
            statistics(untouched));

  // HasControlPoint and ControlPointIndex both mark the id they find: P1 and P3 become valid and
  // P2 is left over.
  EXPECT_TRUE(list.HasControlPoint("P1"));
  EXPECT_EQ(2, list.ControlPointIndex("P3"));
  Pvl results;
  results += PvlKeyword("TotalPoints", "earlier");
  list.RegisterStatistics(results);
  ASSERT_EQ(5, results.keywords());
  EXPECT_EQ("earlier", results[0][0]);
  EXPECT_EQ(QStringList({"TotalPoints=3", "ValidPoints=2", "InvalidPoints=1", "InvalidPointIds=P2"}),
            statistics(results, 1));

  list.HasControlPoint("P2");
  Pvl all;
  list.RegisterStatistics(all);
  EXPECT_EQ(QStringList({"TotalPoints=3", "ValidPoints=3", "InvalidPoints=0", "InvalidPointIds="}),
            statistics(all));
}

TEST_F(ControlPointLists, ARepeatedIdCountsItsSecondOccurrenceInvalid) {
  ControlPointList list(FileName(listOf("B\nA\nB\n")));
  EXPECT_TRUE(list.HasControlPoint("A"));
  EXPECT_TRUE(list.HasControlPoint("B"));
  // Sorted, the list is A, B, B, and the lookup finds the B at index 1. The B at index 2 is never
  // marked and stays invalid.
  EXPECT_EQ(1, list.ControlPointIndex("B"));
  Pvl results;
  list.RegisterStatistics(results);
  EXPECT_EQ(QStringList({"TotalPoints=3", "ValidPoints=2", "InvalidPoints=1", "InvalidPointIds=B"}),
            statistics(results));
}

TEST_F(ControlPointLists, BadListsAndLookupsAreRefused) {
  ControlPointList list(FileName(listOf("P1\n")));
  expectError([&]() { list.ControlPointId(1); }, IException::ProgrammerError, "Index [1] is invalid");
  expectError([&]() { list.ControlPointId(-1); }, IException::ProgrammerError,
              "Index [-1] is invalid");
  expectError([&]() { list.ControlPointIndex("P2"); }, IException::ProgrammerError,
              "Requested control point id [P2] does not exist in the list");

  // A file holding nothing but a comment counts as having no data.
  const QString empty = m_folder.writeFile("empty.lis", "# none\n");
  expectFailure([&]() { ControlPointList refused{FileName(empty)}; }, IException::UserError,
                "**USER ERROR** Can't open or invalid file list [" + empty + "].\n"
                "**USER ERROR** File [" + empty + "] contains no data.");
  const QString missing = m_folder.filePath("missing.lis");
  EXPECT_THROW(ControlPointList{FileName(missing)}, IException);
}
