/*
 * Checks a column and the ordered list of columns that the point table displays and sorts by. Each
 * list test makes its columns through a small owner, puts raw pointers to them into a list,
 * changes the list or its columns, then reads back positions, pixel ranges and titles. Display
 * order and sorting order are kept apart: moves change only the sorting order, and several tests
 * compare the two. Signal spies are attached after the list is filled, so their counts cover only
 * the calls under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QSignalSpy>
#include <QStringList>

#include "ErrorExpectations.h"
#include "IException.h"
#include "TableColumn.h"
#include "TableColumnList.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  //! Columns owned by the test, as the table model owns them.
  class Columns {
    public:
      // The returned pointer stays owned by this object, so an instance has to outlive the uses of
      // the lists it feeds; the tests declare it before the list, which makes it the last to be
      // destroyed.
      TableColumn *make(const QString &title, int width = 10) {
        m_columns.emplace_back(new TableColumn(title, false, false));
        m_columns.back()->setWidth(width);
        return m_columns.back().get();
      }

      //! A list of these titles, in display and sorting order.
      void fill(TableColumnList &list, const QStringList &titles) {
        // One append per title sets both orders at once, so a freshly filled list sorts in the
        // order it displays.
        for (const QString &title : titles) list.append(make(title));
      }

    private:
      // Growth of the vector moves the smart pointers, not the columns, so pointers handed out
      // earlier remain valid.
      std::vector<std::unique_ptr<TableColumn>> m_columns;
  };
}

TEST(TableColumn, SettersSignalEvenWhenTheValueStays) {
  TableColumn column("Point ID", true, false);
  EXPECT_TRUE(column.isVisible());
  EXPECT_TRUE(column.sortAscending());
  EXPECT_TRUE(column.isReadOnly());
  EXPECT_FALSE(column.hasNetworkStructureEffect());

  // The direction and visibility set below repeat the values checked above, so a setter that
  // returned early on an equal value would leave its count at 0. The title change adds to none of
  // the three counts.
  QSignalSpy sort(&column, &TableColumn::sortOutDated);
  QSignalSpy width(&column, &TableColumn::widthChanged);
  QSignalSpy visibility(&column, &TableColumn::visibilityChanged);
  column.setSortAscending(true);
  column.setWidth(0);
  column.setVisible(true);
  column.setTitle("Other");
  EXPECT_EQ(1, sort.count());
  EXPECT_EQ(1, width.count());
  EXPECT_EQ(1, visibility.count());
  EXPECT_EQ("Other", column.getTitle());
}

// The row-number column has no title: it is never part of the sorting order
// that callers see, and a prepended column's direction changes do not re-sort.
TEST(TableColumnList, EmptyTitlesStayOutOfTheSortingOrderAndPrependDoesNotForward) {
  Columns columns;
  TableColumnList list;
  columns.fill(list, {"Point ID", "Point Type"});
  TableColumn *rowNumbers = columns.make("");
  list.prepend(rowNumbers);

  EXPECT_EQ(3, list.size());
  EXPECT_EQ(rowNumbers, list[0]);
  EXPECT_EQ(QStringList({"Point ID", "Point Type"}), list.getSortingOrderAsStrings());
  ASSERT_EQ(2, list.getSortingOrder().size());
  EXPECT_EQ(list[1], list.getSortingOrder()[0]);

  QSignalSpy outDated(&list, &TableColumnList::sortOutDated);
  // The prepended column changes direction without a signal from the list; the same change on an
  // appended column raises the count to 1.
  rowNumbers->setSortAscending(false);
  EXPECT_EQ(0, outDated.count());
  list[1]->setSortAscending(false);
  EXPECT_EQ(1, outDated.count());
}

TEST(TableColumnList, LookupsByPositionTitleAndIdentity) {
  Columns columns;
  TableColumnList list;
  columns.fill(list, {"Point ID", "Chooser Name"});
  // Shares its title with a listed column, so the failing lookups below show that a pointer is
  // matched by identity, while a string is matched by its exact, case-sensitive title.
  TableColumn *stranger = columns.make("Point ID");

  EXPECT_EQ("Chooser Name", list["Chooser Name"]->getTitle());
  EXPECT_EQ(0, list.indexOf(list["Point ID"]));
  EXPECT_EQ(-1, list.indexOf(stranger));
  EXPECT_FALSE(list.contains(stranger));
  EXPECT_TRUE(list.contains("Point ID"));
  EXPECT_FALSE(list.contains("point id"));

  // A failed lookup throws instead of returning null. With two columns, 2 is the first index past
  // the end.
  expectError([&]() { list["point id"]; }, IException::ProgrammerError,
              "There is no column with a title of [point id] inside this column list");
  expectError([&]() { list[2]; }, IException::ProgrammerError,
              "index [2] is out of range.  Size of list is: 2");
  expectError([&]() { list[-1]; }, IException::ProgrammerError,
              "index [-1] is out of range.  Size of list is: 2");
  expectError([&]() { list.append(nullptr); }, IException::ProgrammerError,
              "Attempted to add NULL column to the columnlist");
  // The refused null column has not been added.
  EXPECT_EQ(2, list.size());
}

// Neighbouring columns share their one-pixel border; hidden columns take no
// room and have no range.
TEST(TableColumnList, VisibleWidthAndRangesCountSharedBorders) {
  Columns columns;
  TableColumnList list;
  list.append(columns.make("A", 40));
  list.append(columns.make("Hidden", 500));
  list.append(columns.make("B", 100));
  list.append(columns.make("C", 60));
  list["Hidden"]->setVisible(false);

  EXPECT_EQ(195, list.getVisibleWidth());
  // The index counts visible columns only. A takes 0 to 39; B starts on A's last pixel and ends at
  // 39 + 100 - 1 = 138; C ends at 138 + 60 - 1 = 197. Index 3 is C's place in the full list, but
  // only three columns are visible, so it gets the empty pair, as -1 does.
  const struct {
    int index;
    int left;
    int right;
  } ranges[] = {{0, 0, 39}, {1, 39, 138}, {2, 138, 197}, {3, 0, 0}, {-1, 0, 0}};
  for (const auto &range : ranges) {
    SCOPED_TRACE(range.index);
    EXPECT_EQ(qMakePair(range.left, range.right), list.getVisibleXRange(range.index));
  }
}

TEST(TableColumnList, VisibleColumnsKeepThePrioritiesOfTheVisibleOnes) {
  Columns columns;
  TableColumnList list;
  columns.fill(list, {"A", "B", "C", "D"});
  // Differs from the display order A, B, C, D, so the two orders can't be confused in the checks.
  // Hiding B drops it from the visible list's priorities but leaves the source list's own order
  // whole.
  list.setSortingOrder({"D", "B", "C", "A"});
  list["B"]->setVisible(false);

  TableColumnList visible = list.getVisibleColumns();
  ASSERT_EQ(3, visible.size());
  EXPECT_EQ("A", visible[0]->getTitle());
  EXPECT_EQ("C", visible[1]->getTitle());
  EXPECT_EQ(QStringList({"D", "C", "A"}), visible.getSortingOrderAsStrings());
  EXPECT_EQ(QStringList({"D", "B", "C", "A"}), list.getSortingOrderAsStrings());
}

// The lookups by visible position walk the columns in place; they must
// answer as the visible list made from them does, for every choice of
// hidden columns.
TEST(TableColumnList, VisiblePositionsAnswerAsTheVisibleList) {
  Columns columns;
  TableColumnList list;
  const QStringList titles{"A", "B", "C", "D"};
  const int widths[] = {40, 7, 100, 60};
  for (int i = 0; i < titles.size(); i++) list.append(columns.make(titles[i], widths[i]));
  list.setSortingOrder({"C", "A", "D", "B"});
  // A bit mask over the four columns: bit i hides column i. For 5 (binary 0101) A and C are
  // hidden, so B covers 0 to 6 and D covers 6 to 65. At 15 nothing is visible, and only the
  // out-of-range checks have positions to test.
  for (int hidden = 0; hidden < 16; hidden++) {
    SCOPED_TRACE(hidden);
    // Sets every column in each pass, so nothing stays hidden from the previous mask.
    for (int i = 0; i < titles.size(); i++) list[i]->setVisible(!(hidden & (1 << i)));
    TableColumnList visible = list.getVisibleColumns();
    ASSERT_EQ(visible.size(), list.getVisibleCount());
    int left = 0;
    for (int i = 0; i < visible.size(); i++) {
      EXPECT_EQ(visible[i], list.getVisibleColumn(i));
      EXPECT_EQ(qMakePair(left, left + visible[i]->getWidth() - 1), list.getVisibleXRange(i));
      // Advances by one less than the width, because the next column begins on this one's last
      // pixel.
      left += visible[i]->getWidth() - 1;
    }
    for (int outside : {-1, visible.size()}) {
      EXPECT_EQ(nullptr, list.getVisibleColumn(outside));
      EXPECT_EQ(qMakePair(0, 0), list.getVisibleXRange(outside));
    }
    // The expected order is the full sorting order with hidden titles left out; for mask 5, C, A,
    // D, B becomes D, B.
    QStringList order;
    for (const QString &title : list.getSortingOrderAsStrings()) {
      if (list[title]->isVisible()) order << title;
    }
    EXPECT_EQ(order, visible.getSortingOrderAsStrings());
  }
}

TEST(TableColumnList, MovesWithinTheSortingOrder) {
  // Entry i is the expected outcome of case i in the switch below, so both must be kept in step:
  // an entry without its case would run no move at all.
  const struct {
    const char *name;
    QStringList order;
    int emitted;
  } cases[] = {
      {"raise moves one up", {"Point ID", "Point Type", "Chooser Name"}, 1},
      {"raise of the first moves nothing", {"Point ID", "Chooser Name", "Point Type"}, 1},
      {"lower moves one down", {"Chooser Name", "Point ID", "Point Type"}, 1},
      {"lower of the last moves nothing", {"Point ID", "Chooser Name", "Point Type"}, 1},
      {"raise by visible position", {"Point ID", "Point Type", "Chooser Name"}, 1},
      {"raiseToTop signals once", {"Point Type", "Point ID", "Chooser Name"}, 1},
      {"raise without signal", {"Point ID", "Point Type", "Chooser Name"}, 0},
      {"setSortingOrder skips unknown titles",
       {"Point Type", "Point ID", "Chooser Name"}, 2},
  };
  for (int i = 0; i < int(sizeof(cases) / sizeof(cases[0])); i++) {
    SCOPED_TRACE(cases[i].name);
    // Fresh columns and a fresh list per case, so no move builds on an earlier one.
    Columns columns;
    TableColumnList list;
    columns.fill(list, {"Point ID", "Chooser Name", "Point Type"});
    QSignalSpy outDated(&list, &TableColumnList::sortOutDated);
    switch (i) {
      case 0: list.raise(list["Point Type"]); break;
      // Nothing can move above the first column, yet the signal is still sent once.
      case 1: list.raise(list["Point ID"]); break;
      case 2: list.lower(list["Point ID"]); break;
      case 3: list.lower(list["Point Type"]); break;
      // All columns are visible and both orders still agree, so 2 means Point Type and the result
      // equals that of case 0.
      case 4: list.raise(2); break;
      // Climbs two places but signals once, not once per step.
      case 5: list.raiseToTop(list["Point Type"]); break;
      case 6: list.raise(list["Point Type"], false); break;
      // The unknown title is passed over without the error that a lookup by title raises, and
      // Chooser Name, which isn't mentioned, ends up behind the named ones. This is the one case
      // that signals twice.
      case 7: list.setSortingOrder({"Point Type", "No Such Column", "Point ID"}); break;
    }
    EXPECT_EQ(cases[i].order, list.getSortingOrderAsStrings());
    EXPECT_EQ(cases[i].emitted, outDated.count());
  }
}

TEST(TableColumnList, MovingAColumnOfAnotherListIsAnIndexError) {
  Columns columns;
  TableColumnList list;
  columns.fill(list, {"Point ID", "Point Type"});
  TableColumn *stranger = columns.make("Chooser Name");
  QSignalSpy outDated(&list, &TableColumnList::sortOutDated);

  // The column isn't in the list, so its position is -1, and that is the index the error reports.
  expectError([&]() { list.raiseToTop(stranger); }, IException::ProgrammerError,
              "index [-1] is out of range.  Size of list is: 2");
  expectError([&]() { list.raise(stranger); }, IException::ProgrammerError,
              "index [-1] is out of range.  Size of list is: 2");
  expectError([&]() { list.lower(stranger); }, IException::ProgrammerError,
              "index [-1] is out of range.  Size of list is: 2");
  expectError([&]() { list.raise(5); }, IException::ProgrammerError,
              "index [5] is out of range.  Size of list is: 2");
  // The failed moves neither signalled nor changed the order.
  EXPECT_EQ(0, outDated.count());
  EXPECT_EQ(QStringList({"Point ID", "Point Type"}), list.getSortingOrderAsStrings());
}

TEST(TableColumnList, CopiesShareTheColumns) {
  Columns columns;
  TableColumnList list;
  columns.fill(list, {"A", "B"});
  // Makes the sorting order differ from the display order, so a copy that lost it would be
  // noticed.
  list.raise(list["B"]);
  TableColumnList copy(list);
  TableColumnList assigned;
  // Assigned after its declaration, so that the assignment operator is tested and not the copy
  // constructor again.
  assigned = list;
  for (TableColumnList *other : {&copy, &assigned}) {
    // Compares pointers: a copied list refers to the same column objects, so a change to a column
    // is seen through each list.
    EXPECT_EQ(list[0], (*other)[0]);
    EXPECT_EQ(QStringList({"B", "A"}), other->getSortingOrderAsStrings());
  }
}
