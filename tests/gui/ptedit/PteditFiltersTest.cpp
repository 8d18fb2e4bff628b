/*
 * Drives the navigator's filter tabs the way a user does and checks which list indices are left,
 * in which order, or which message box refuses the input. Most tests are tables of cases handed to
 * run(): a case names a tab, a closure that fills in its panel, and either the expected indices or
 * the expected box. The closures are built with the table but act later, on a panel that does not
 * exist yet when the table is written. Page 0 filters the control points and page 1 the images.
 * Filters narrow the list they find, so the state before each press matters as much as the input.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PteditNavTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Setting = std::function<void(QWidget *panel)>;

  //! The panel's widget of that class and text (a group box by its title).
  template <typename W> W *part(QWidget *panel, const QString &text) {
    // The text must match exactly, trailing blanks included: the goodness tab's boxes are "Less
    // than " and "Greater than ", the registration tab's is "Less than".
    for (W *w : panel->findChildren<W *>()) {
      // Read as a property because the template has no common accessor: a group box has a title
      // where buttons have a text.
      const QString shown = w->property(w->inherits("QGroupBox") ? "title" : "text").toString();
      if (shown == text) return w;
    }
    ADD_FAILURE() << "no " << text.toStdString();
    return nullptr;
  }

  //! The panel's text fields, top to bottom.
  QList<QLineEdit *> fields(QWidget *panel) {
    // The order is that of the object tree, and type() relies on it. In the error and goodness
    // tabs field 0 is the upper bound and field 1 the lower one; in the range tab the fields are
    // minimum and maximum latitude, then minimum and maximum longitude.
    return panel->findChildren<QLineEdit *>();
  }

  // Clicks only if the state differs, since a click toggles: ticking a box that is on by default
  // would otherwise turn it off. Unlike setChecked(), click() also emits clicked().
  Setting tick(const QString &box, bool on = true) {
    // Captures by value: the closure runs inside run(), long after the temporary QString made for
    // the argument is gone.
    return [=](QWidget *panel) {
      QCheckBox *b = part<QCheckBox>(panel, box);
      if (b->isChecked() != on) b->click();
    };
  }

  Setting type(int field, const QString &text) {
    return [=](QWidget *panel) { fields(panel)[field]->setText(text); };
  }

  Setting choose(const QString &radio) {
    return [=](QWidget *panel) { part<QRadioButton>(panel, radio)->setChecked(true); };
  }

  Setting group(const QString &title, bool on) {
    return [=](QWidget *panel) { part<QGroupBox>(panel, title)->setChecked(on); };
  }

  // Applies the settings in the order written, so that one case can combine several.
  Setting all(std::initializer_list<Setting> settings) {
    // The array behind an initializer_list dies with the full expression that made it, so the
    // settings are copied into a vector that the closure then owns.
    const std::vector<Setting> list(settings);
    return [list](QWidget *panel) {
      for (const Setting &s : list) s(panel);
    };
  }

  struct Case {
    const char *name;
    int tab;
    Setting set;
    QList<int> expected;
    // Empty means that the filter must go through and expected is compared. Otherwise the box must
    // show this text and expected is not read, which is why refused cases pass {}. An empty
    // expected without a message is a real result: a filter that leaves nothing.
    QString message = QString();
    QString title = "Error";
  };

  class PteditFiltersTest : public PteditNavWindow {
    protected:
      //! Runs each case from the whole list (or the start list given) on a fresh panel state.
      void run(int page, const std::vector<Case> &cases, const QList<int> &start = {}) {
        for (const Case &c : cases) {
          SCOPED_TRACE(c.name);
          chooseMode(page);
          showAll();
          // The accessors return references, so the start list is written straight into the
          // navigator. It has to come after showAll(), which would replace it.
          if (!start.isEmpty())
            (page == 0 ? navTool->filteredPoints() : navTool->filteredImages()) = start;
          // A copy, taken after the start list is in place: a refused filter must leave exactly
          // this.
          const QList<int> before = page == 0 ? navTool->filteredPoints() : navTool->filteredImages();
          QWidget *panel = showTab<QWidget>(page, c.tab);
          c.set(panel);
          // Made after the settings are applied, so signals from filling in the panel are not
          // counted. The string form finds the signal at run time, as the panel is known here only
          // as a QWidget.
          QSignalSpy modified(panel, SIGNAL(filteredListModified()));
          ModalAnswerer answerer("ptedit-filter");
          // Queued before the press, because a modal box would hold up pressFilter() until
          // answered. Cases that go through leave the answer unused.
          answerer.answer("OK");
          pressFilter();
          const QList<int> after = page == 0 ? navTool->filteredPoints() : navTool->filteredImages();
          if (c.message.isEmpty()) {
            EXPECT_TRUE(answerer.seen().empty());
            // Compares order as well as content, so the sorting of the error filters is tested
            // here too.
            EXPECT_EQ(after, c.expected);
            EXPECT_EQ(modified.count(), 1);
            EXPECT_EQ(rows()->count(), after.size());
          }
          else {
            // Fatal because the next lines index the first box. It returns from run(), so the
            // remaining cases of the table are skipped.
            ASSERT_EQ(answerer.seen().size(), 1u);
            EXPECT_EQ(answerer.seen()[0].title, c.title);
            EXPECT_EQ(answerer.seen()[0].text, c.message);
            EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"OK"}));
            EXPECT_EQ(after, before);
            EXPECT_EQ(modified.count(), 0);
          }
          // Null once every override cursor has been restored; checked after refusals as well as
          // after successful runs.
          EXPECT_EQ(QApplication::overrideCursor(), nullptr);
          EXPECT_TRUE(navWidget<QPushButton>("&Filter")->isEnabled());
          // Back to the panels' defaults for the next case.
          resetPanels();
        }
      }

      //! New panels: the navigator is made again with its defaults.
      void resetPanels() {
        // Widgets fetched from the old window go with it, so run() does this as its last step for
        // a case. The new tool has to be joined and the files opened again before its lists hold
        // anything.
        delete navWindow();
        delete navTool;
        navTool = new PteditNavTool(tool, window.get());
        PteditJoins::join(tool, fileTool, navTool);
        openFiles(cubeList, netFile);
      }
  };
}


TEST_F(PteditFiltersTest, ErrorFiltersKeepTheBoundedPointsSortedByError) {
  // Point 0 has an error between 1 and 2, points 2 and 3 an equal one not below 5, the others
  // none. Sorted ascending, "greater than 0" gives 0, 2, 3, while "less than 2" puts the points
  // without an error first and 0 last. With no box ticked the trueup tab keeps all 13 points, but
  // goodness keeps just 0 and 11.
  run(0, {
             {"trueup, greater than 0 (the default box)", 0, type(1, "0"), {0, 2, 3}},
             {"trueup, less than 2: no error counts as less", 0,
              all({tick("Less than (undercontrolled)"),
                   tick("Greater than (overcontrolled)", false), type(0, "2")}),
              {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
             {"trueup, between 1 and 5, strictly", 0,
              all({tick("Less than (undercontrolled)"), type(0, "5"), type(1, "1")}), {0}},
             {"trueup, lower above upper", 0,
              all({tick("Less than (undercontrolled)"), type(0, "1"), type(1, "5")}), {}},
             {"trueup, no box", 0, tick("Greater than (overcontrolled)", false),
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {"trueup, no value", 0, [](QWidget *) {}, {}, "Error value must be entered"},
             {"trueup, letters read as 0", 0, type(1, "abc"), {0, 2, 3}},
             {"registration, greater than 0.5", 1, type(1, "0.5"), {2}},
             {"registration, no value", 1, tick("Less than"), {}, "Error value must be entered"},
             {"goodness, no box", 8, [](QWidget *) {}, {0, 11}},
             {"goodness, less than 0.5", 8, all({tick("Less than "), type(0, "0.5")}), {11}},
             {"goodness, greater than 0.5", 8, all({tick("Greater than "), type(1, "0.5")}), {0}},
             {"goodness, no maximum", 8, tick("Less than "), {},
              "Maximum Goodness of Fit value must be entered"},
             {"goodness, no minimum", 8, tick("Greater than "), {},
              "Minimum Goodness of Fit value must be entered"},
         });
}


TEST_F(PteditFiltersTest, EqualErrorsKeepTheirOrderAfterEarlierRuns) {
  // p1 before P2 in the list: equal errors keep that order.
  run(0, {{"trueup over a reordered list", 0, type(1, "0"), {0, 3, 2}}}, {3, 0, 2, 5});
}


TEST_F(PteditFiltersTest, IdCountAndPropertyFiltersKeepTheirPoints) {
  // Case counts in ids: index 3 is "p1", so neither "*P1*" nor "P?" keeps it. Blanks around the id
  // are trimmed, which makes "   " an empty search. Ticks within one group widen the choice (fixed
  // or constrained gives 2 and 3), while several groups narrow it: not ignored and not locked
  // drops 4, 5 and 6.
  run(0, {
             {"id anywhere, in case", 2, type(0, "*P1*"), {0, 1}},
             {"id with blanks around", 2, type(0, "  P? "), {0, 1, 2}},
             {"id empty", 2, type(0, "   "), {}, "Enter search string"},
             {"images less than 2", 3, type(0, "2"), {4, 7, 8, 9, 10, 11}},
             {"images greater than 2", 3, all({choose("Greater than"), type(0, "2")}), {1}},
             {"images greater than letters", 3, all({choose("Greater than"), type(0, "x")}),
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {"images empty", 3, [](QWidget *) {}, {}, "Image filter value must be entered"},
             {"type defaults: free", 4, [](QWidget *) {}, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {"type: free and ignored", 4, group("Filter by Ignore Status", true), {4, 6}},
             {"type: fixed or constrained", 4,
              all({tick("Free", false), tick("Fixed"), tick("Constrained")}), {2, 3}},
             {"locked only", 4,
              all({group("Filter by Point Type(s)", false),
                   group("Filter by Edit Lock Status", true)}),
              {5}},
             {"not locked, not ignored", 4,
              all({group("Filter by Point Type(s)", false), group("Filter by Ignore Status", true),
                   choose("Not Ignored"), group("Filter by Edit Lock Status", true),
                   choose("Not Edit Locked")}),
              {0, 1, 2, 3, 7, 8, 9, 10, 11, 12}},
             {"type: nothing to filter", 4, group("Filter by Point Type(s)", false), {},
              "You must select something to filter.", "Input Error"},
             {"type: no type", 4, tick("Free", false), {},
              "Filter by Point Type is selected. You must choose at least one Point Type to filter",
              "Input Error"},
             {"measures: manual", 7,
              all({group("Filter by Measure Type(s)", true), tick("Manual")}), {1}},
             {"measures: ignored ones", 7,
              all({group("Filter by Ignore Status", true), choose("Ignored")}), {2, 6}},
             {"measures: the lock group without a choice", 7,
              group("Filter by Edit Lock Status", true),
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             {"measures: locked (the reference of the locked point)", 7,
              all({group("Filter by Edit Lock Status", true), choose("Edit Locked")}), {5}},
             {"measures: nothing chosen", 7, [](QWidget *) {}, {},
              "You must select at least one measure property to filter", "Input Erro"},
             {"measures: no type", 7, group("Filter by Measure Type(s)", true), {},
              "Filter by Measure Type is selected. You must choose at least one Measure Type to "
              "filter",
              "Input Error"},
         });
}


TEST_F(PteditFiltersTest, RangeAndDistanceFiltersUseTheGroundPositions) {
  // Starts from the six points that have a ground position. A minimum longitude of -10 reaches
  // across the 0/360 seam and keeps 9 and 10. Equal latitude bounds of 10 and 10 are accepted and
  // still keep point 10, so the bounds are inclusive.
  run(0,
      {
          {"range across the seam", 5,
           all({type(0, "0"), type(1, "20"), type(2, "-10"), type(3, "10")}), {9, 10}},
          {"range east of the seam, bounds included", 5,
           all({type(0, "10"), type(1, "10"), type(2, "0.5"), type(3, "10")}), {10}},
          {"range incomplete", 5, all({type(0, "0"), type(1, "20")}), {},
           "All lat/lon range values must be entered"},
          {"range latitudes reversed", 5,
           all({type(0, "30"), type(1, "20"), type(2, "0"), type(3, "10")}), {},
           "The minimum latitude value must be less than the maximum latitude value"},
          {"range longitudes reversed", 5,
           all({type(0, "0"), type(1, "20"), type(2, "10"), type(3, "0")}), {},
           "The minimum longitude value must be less than the maximum longitude value"},
      },
      {2, 3, 7, 8, 9, 10});
  // The comparison is strict: distance 0 does not even keep the coincident points 7 and 8. Letters
  // read as 0 and so give the same empty list.
  run(0, {
             {"distance 1 m: the coincident points", 6, type(0, "1"), {7, 8}},
             {"distance 0", 6, type(0, "0"), {}},
             {"distance letters", 6, type(0, "far"), {}},
             {"distance empty", 6, [](QWidget *) {}, {}, "Distance value must be entered"},
         });
  // Ascending network order, whatever the order before.
  run(0, {{"distance after a sort", 6, type(0, "1"), {7, 8}}}, {8, 0, 7});
}


// The free points without an a priori position have no ground position: they
// lie in no range, where the run stopped on the first of them with a
// programmer error about comparing invalid angles.
TEST_F(PteditFiltersTest, PointsWithoutAGroundPositionAreInNoRange) {
  chooseMode(0);
  QWidget *panel = showTab<QWidget>(0, 5);
  for (int i = 0; i < 4; i++) fields(panel)[i]->setText(QStringList({"0", "90", "0", "360"})[i]);
  EventErrorCatcher catcher;
  ModalAnswerer answerer("ptedit-range-no-ground");
  // Queued, so the click runs during event processing in settle() and not inside this call.
  QMetaObject::invokeMethod(navWidget<QPushButton>("&Filter"), "click", Qt::QueuedConnection);
  // Either outcome ends the wait: a list that is no longer the full 13 points, or a caught error,
  // which the next line then reports.
  ASSERT_TRUE(settle([&] { return navTool->filteredPoints().size() != 13 || !catcher.errors().isEmpty(); }));
  EXPECT_TRUE(catcher.errors().isEmpty()) << catcher.errors().join("\n").toStdString();
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_EQ(navTool->filteredPoints(), QList<int>({2, 3, 7, 8, 9, 10}));
  EXPECT_EQ(rowTexts(), QStringList({"P2", "p1", "NEAR1", "NEAR2", "SEAM1", "SEAM2"}));
  EXPECT_EQ(countText(), "Filter Count: 6 / 13");
  GuiScreenshot::save(navWindow(), "ptedit-range-no-ground");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(navWidget<QPushButton>("&Filter")->isEnabled());
}


TEST_F(PteditFiltersTest, TheCubeNameFilterKeepsThePointsOfEverySelectedCube) {
  chooseMode(0);
  QWidget *panel = showTab<QWidget>(0, 9);
  QListWidget *cubes = panel->findChild<QListWidget *>();
  // Fatal, as the items are dereferenced by index below.
  ASSERT_EQ(cubes->count(), 3);
  EXPECT_EQ(cubes->item(2)->text(), "c.cub");

  ModalAnswerer answerer("ptedit-cube-names");
  answerer.answer("OK");
  pressFilter();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "No file selected to filter");

  // Making row 0 current also selects it; row 1 is then added. A point must be on both cubes to
  // stay: 12 drops out although the image count cases give it exactly two images.
  cubes->setCurrentRow(0);
  cubes->item(1)->setSelected(true);
  pressFilter();
  EXPECT_EQ(navTool->filteredPoints(), QList<int>({0, 1, 2, 3, 5, 6}));
  // Narrowing further: c as well.
  cubes->clearSelection();
  // No showAll() in between, so this works on the six points left. Of those just point 1, the one
  // with more than two images, is on c as well.
  cubes->item(2)->setSelected(true);
  pressFilter();
  EXPECT_EQ(navTool->filteredPoints(), QList<int>({1}));
  EXPECT_EQ(countText(), "Filter Count: 1 / 13");
  // A current row and nothing selected: nothing is removed.
  showAll();
  // Clearing the selection leaves the current row as it was. That is what separates this press
  // from the first one, which had no current row and was refused.
  cubes->clearSelection();
  pressFilter();
  EXPECT_EQ(navTool->filteredPoints().size(), 13);
}


TEST_F(PteditFiltersTest, CubeFiltersKeepTheirCubesInListOrder) {
  // The folder's own name serves as a pattern below, to show that the name filter matches the
  // whole path and not just the file name.
  const QString fixture = QFileInfo(folder.path()).fileName();
  // Cube b has exactly 6 points, so neither "fewer than 6" nor "more than 6" keeps it. Unlike the
  // id filter, the name filter does not trim: " *" matches nothing. Pixel distances are read as
  // whole numbers, so "2.5" fails to convert, becomes 0 and keeps nothing.
  run(1, {
             {"name", 0, type(0, "*b.cub"), {1}},
             {"name, every one", 0, type(0, "*"), {0, 1, 2}},
             {"name, a folder", 0, type(0, "*" + fixture + "*"), {0, 1, 2}},
             {"name, other case", 0, type(0, "*B.cub"), {}},
             {"name, blanks kept", 0, type(0, " *"), {}},
             {"name, empty", 0, [](QWidget *) {}, {}, "Enter search string"},
             {"points, fewer than 6", 1, type(0, "6"), {2}},
             {"points, more than 6", 1,
              all({choose("Greater than (overcontrolled)"), type(0, "6")}), {0}},
             {"points, more than letters", 1,
              all({choose("Greater than (overcontrolled)"), type(0, "x")}), {0, 1, 2}},
             {"points, empty", 1, [](QWidget *) {}, {}, "Point value must be entered"},
             {"distance 5 pixels", 2, type(0, "5"), {0, 2}},
             {"distance 3 pixels, strictly", 2, type(0, "3"), {0}},
             {"distance 20 pixels", 2, type(0, "20"), {0, 1, 2}},
             {"distance 2.5 reads as 0", 2, type(0, "2.5"), {}},
             {"distance 3000 m", 2, all({choose("meters"), type(0, "3000")}), {0}},
             {"distance 8000 m", 2, all({choose("meters"), type(0, "8000")}), {0, 2}},
             {"distance empty", 2, [](QWidget *) {}, {}, "Distance value must be entered"},
         });
}


TEST_F(PteditFiltersTest, TheFilterTabsShowTheirPanels) {
  navWindow()->resize(1100, 420);
  for (int page : {0, 1}) {
    chooseMode(page);
    for (int i = 0; i < tabs(page)->count(); i++) {
      tabs(page)->setCurrentIndex(i);
      // Lets the newly chosen tab be laid out and painted before its picture is taken.
      QCoreApplication::processEvents();
      QString name = tabs(page)->tabText(i);
      // Turns the tab's label into a file name part: "A &B (c)" becomes "A-B-c".
      name.remove('&').replace(' ', '-').remove('(').remove(')');
      GuiScreenshot::save(navWindow(), QString("tab-%1-%2").arg(page).arg(name));
    }
  }
}
