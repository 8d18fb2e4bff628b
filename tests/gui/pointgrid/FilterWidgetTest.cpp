/*
 * Drives the filter selectors, groups and widgets through their own controls and checks the
 * answers against the objects of FilterNetwork. The helpers find child widgets by type, text or
 * tool tip, so a test follows a user's steps: add a group or row, choose a kind, change its
 * controls, then ask the widget about a point, measure or image. Closed rows and groups go by
 * deferred deletion, which has to be flushed before the remaining ones are counted. One test
 * shares a const copy of a widget with pool threads while the original is edited.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QtConcurrent>

#include "AbstractFilter.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "GuiScreenshot.h"
#include "ImageImageFilterSelector.h"
#include "ImagePointFilterSelector.h"
#include "PointMeasureFilterSelector.h"
#include "ThreadHandOff.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Flags = AbstractFilter::FilterEffectivenessFlag;

  // No event loop runs in these tests, so deferred deletions have to be sent by hand. The null
  // receiver covers the pending ones of all objects; pointers to closed rows or groups dangle
  // afterwards.
  void removeClosedWidgets() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QList<FilterGroup *> groupsOf(FilterWidget &widget) {
    return widget.findChildren<FilterGroup *>(QString(), Qt::FindDirectChildrenOnly);
  }

  // Searches the whole subtree, not just direct children. Callers count on child order: first() is
  // the oldest row and last() the one addFilter() has just made.
  QList<AbstractFilterSelector *> selectorsOf(FilterGroup *group) {
    return group->findChildren<AbstractFilterSelector *>();
  }

  // The comparison is exact, so case and the mnemonic mark count: "and" belongs to a group, "AND"
  // to the widget. Callers use the result without a null check, so the text must exist.
  QAbstractButton *buttonOf(QWidget *widget, const QString &textOrTip) {
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
      if (button->text() == textOrTip || button->toolTip() == textOrTip) return button;
    }
    return nullptr;
  }

  //! A new row in the group, set to the kind and changed as the steps say.
  AbstractFilter *addFilter(FilterGroup *group, const QString &kind,
                            const std::vector<FilterStep> &steps = {}) {
    buttonOf(group, "Add new filter")->click();
    AbstractFilterSelector *selector = selectorsOf(group).last();
    AbstractFilter *filter = chooseKind(*selector, kind);
    // For "---- select ----" the filter is null. That works with an empty step list alone, because
    // the steps call findChild() on the filter.
    apply(filter, steps);
    return filter;
  }

  //! The first row of the group, which every new group has.
  AbstractFilter *setFirstFilter(FilterGroup *group, const QString &kind,
                                 const std::vector<FilterStep> &steps = {}) {
    AbstractFilter *filter = chooseKind(*selectorsOf(group).first(), kind);
    apply(filter, steps);
    return filter;
  }

  FilterGroup *addGroup(FilterWidget &widget) {
    buttonOf(&widget, "Add new filter group")->click();
    return groupsOf(widget).last();
  }

  QStringList entriesOf(AbstractFilterSelector &selector) {
    QStringList entries;
    for (int i = 0; i < selector.getSelector()->count(); i++) {
      entries << selector.getSelector()->itemText(i);
    }
    return entries;
  }

  // Builds the rich text a description label should show. Leaving out the font tags, one group
  // gives "Showing points which are ignored." and two groups "a" and "b" with "OR" give "Showing
  // points which (a) OR (b)." The joining word inside a group must already be part of its entry.
  QString sentence(const QString &kind, const QStringList &groups, const QString &groupWord) {
    const QString black = "<font color=black>", close = "</font>";
    QString text = "Showing <font color=darkRed>" + kind + close + black + " which " + close;
    for (int i = 0; i < groups.size(); i++) {
      if (groups.size() > 1) text += black + "<b>(</b>" + close;
      text += "<font color=darkBlue>" + groups[i] + close;
      if (groups.size() > 1) text += black + "<b>)</b>" + close;
      if (i < groups.size() - 1) text += black + "<b> " + groupWord + " </b>" + close;
    }
    return text + black + "." + close;
  }

  //! A point and the answer for it and its second measure, given on a pool thread.
  struct Question {
    const ControlPoint *point;
    bool answer;
  };

  //! What the test's thread hands to the pool and the pool back.
  const char snapshotToken = 0;

  // QtConcurrent::map() passes this a reference to a list element, so the answer is written in
  // place. It holds a pointer to the snapshot, not a copy, so the snapshot must outlive the run.
  struct SnapshotAnswer {
    const FilterWidget *snapshot;
    void operator()(Question &question) const {
      handOffTo(&snapshotToken);
      // The measure is asked about only if the point passes. Index 1 means each point needs at
      // least two measures. The test computes its expected values with the same expression; keep
      // the two alike.
      question.answer = snapshot->evaluate(question.point) &&
                        snapshot->evaluate(question.point->GetMeasure(1));
      handOffFrom(&snapshotToken);
    }
  };

  // Picks out the sentences by their word wrap. The tests expect three in a fixed order: index 1
  // speaks of points and index 2 of measures, and a sentence to which no filter contributes is
  // empty.
  QStringList descriptionsOf(FilterWidget &widget) {
    QStringList texts;
    for (QLabel *label : widget.findChildren<QLabel *>()) {
      if (label->wordWrap()) texts << label->text();
    }
    return texts;
  }
}

TEST(FilterSelectors, TheEntriesOfEachTree) {
  const QString sep;
  PointMeasureFilterSelector pointMeasure;
  EXPECT_EQ(QStringList({"---- select ----", sep, "Adjusted SP Latitude",
                         "Adjusted SP Latitude Sigma", "Adjusted SP Longitude",
                         "Adjusted SP Longitude Sigma", "Adjusted SP Radius",
                         "Adjusted SP Radius Sigma", "A Priori SP Latitude",
                         "A Priori SP Latitude Sigma", "A Priori SP Longitude",
                         "A Priori SP Longitude Sigma", "A Priori SP Radius",
                         "A Priori SP Radius Sigma", "Chooser Name", "Edit Locked Points",
                         "Ignored Points", "Trueup Rejected Points", "Measure Count", "Point ID",
                         "Point Type", sep, "Goodness Of Fit", "Ignored Measures", "Image ID",
                         "Trueup Rejected Measures", "Line", "Line Residual", "Line Shift",
                         "Measure Type", "Residual Magnitude", "Sample", "Sample Residual",
                         "Sample Shift"}),
            entriesOf(pointMeasure));
  ImagePointFilterSelector imagePoint;
  EXPECT_EQ(QStringList({"---- select ----", sep, "Image ID", sep, "Adjusted SP Latitude",
                         "Adjusted SP Latitude Sigma", "Adjusted SP Longitude",
                         "Adjusted SP Longitude Sigma", "Adjusted SP Radius",
                         "Adjusted SP Radius Sigma", "A Priori SP Latitude",
                         "A Priori SP Latitude Sigma", "A Priori SP Longitude",
                         "A Priori SP Longitude Sigma", "A Priori SP Radius",
                         "A Priori SP Radius Sigma", "Chooser Name", "Edit Locked Points",
                         "Ignored Points", "Trueup Rejected Points", "Point ID", "Point Type", sep,
                         "Goodness Of Fit", "Ignored Measures", "Trueup Rejected Measures", "Line",
                         "Line Residual", "Line Shift", "Measure Type", "Residual Magnitude",
                         "Sample", "Sample Residual", "Sample Shift"}),
            entriesOf(imagePoint));
  ImageImageFilterSelector connections;
  EXPECT_EQ(QStringList({"---- select ----", sep}), entriesOf(connections));
  EXPECT_EQ(nullptr, pointMeasure.getFilter());

  // Flags and minimums by position: the two lists differ at every index.
  const Flags P(AbstractFilter::Points), PM(AbstractFilter::Points | AbstractFilter::Measures);
  const Flags I(AbstractFilter::Images), IP(AbstractFilter::Images | AbstractFilter::Points);
  for (int index = 0; index < 34; index++) {
    SCOPED_TRACE(index);
    PointMeasureFilterSelector pm;
    pm.getSelector()->setCurrentIndex(index);
    ImagePointFilterSelector ip;
    ip.getSelector()->setCurrentIndex(index);
    // Indices 0 and 1 are the prompt and a separator, and 21 separates point kinds from measure
    // kinds. So 20, "Point Type", must give a points filter with a minimum of -1, and 22,
    // "Goodness Of Fit", one for points and measures with a minimum of 1.
    const bool pmKind = index >= 2 && index != 21;
    // Separators sit at 1, 3 and 22 here. Index 2, "Image ID", filters images with a minimum of
    // -1; 4 to 21 filter images and points, and 23 to 33 images alone, both with a minimum of 1.
    const bool ipKind = index >= 2 && index != 3 && index != 22;
    ASSERT_EQ(pmKind, pm.hasFilter());
    ASSERT_EQ(ipKind, ip.hasFilter());
    if (pmKind) {
      EXPECT_EQ(index < 21 ? P : PM, pm.getFilter()->getEffectivenessFlags());
      EXPECT_EQ(index < 21 ? -1 : 1, pm.getFilter()->getMinForSuccess());
    }
    if (ipKind) {
      EXPECT_EQ(index == 2 || index > 22 ? I : IP, ip.getFilter()->getEffectivenessFlags());
      EXPECT_EQ(index == 2 ? -1 : 1, ip.getFilter()->getMinForSuccess());
    }
  }
  // Index 24 is "Image ID" in the first list and "Ignored Measures" in the second. The class names
  // prove the right kind was made, which flags and minimums cannot.
  pointMeasure.getSelector()->setCurrentIndex(24);
  imagePoint.getSelector()->setCurrentIndex(24);
  EXPECT_STREQ("Tavi::ZeruRir::ImageIdFilter", pointMeasure.getFilter()->metaObject()->className());
  EXPECT_STREQ("Tavi::ZeruRir::MeasureIgnoredFilter",
               imagePoint.getFilter()->metaObject()->className());
}

TEST(FilterSelectors, ChoosingAKindReplacesTheFilterAndCopiesCarryItsValues) {
  PointMeasureFilterSelector selector;
  QSignalSpy sized(&selector, &AbstractFilterSelector::sizeChanged);
  QSignalSpy changed(&selector, &AbstractFilterSelector::filterChanged);
  chooseKind(selector, "Ignored Points");
  AbstractFilter *filter = chooseKind(selector, "Ignored Measures");
  // No deferred deletions are sent between the two choices, so the replaced filter must have left
  // the selector's children by the time the second choice returns.
  EXPECT_EQ(1, selector.findChildren<AbstractFilter *>().size());
  EXPECT_STREQ("Tavi::ZeruRir::MeasureIgnoredFilter", filter->metaObject()->className());
  EXPECT_NE(nullptr, buttonOf(filter, "&Points"));
  EXPECT_EQ(2, sized.count());
  EXPECT_EQ(2, changed.count());

  // Changes the controls first, so a copy that merely made a new filter of the same kind would be
  // noticed. The click on "&Measures" switches that effect off, as the hasFilter() checks on the
  // copy confirm.
  apply(filter, {click("Exclusive"), minimum(2), click("&Measures")});
  PointMeasureFilterSelector copy(selector);
  ASSERT_TRUE(copy.hasFilter());
  EXPECT_NE(filter, copy.getFilter());
  EXPECT_EQ(filter->getPointDescription(), copy.getFilter()->getPointDescription());
  EXPECT_FALSE(copy.getFilter()->inclusive());
  EXPECT_FALSE(copy.hasFilter(&AbstractFilter::canFilterMeasures));
  EXPECT_TRUE(copy.hasFilter(&AbstractFilter::canFilterPoints));

  PointMeasureFilterSelector assigned;
  chooseKind(assigned, "Line");
  assigned = selector;
  EXPECT_EQ(filter->getPointDescription(), assigned.getFilter()->getPointDescription());

  sized.clear();
  changed.clear();
  chooseKind(selector, "---- select ----");
  EXPECT_FALSE(selector.hasFilter());
  EXPECT_EQ("", selector.getDescription(&AbstractFilter::getPointDescription));
  EXPECT_EQ(1, sized.count());
  EXPECT_EQ(1, changed.count());
}

// AND inside a group and OR between groups by default; members that do not
// apply to the kind count neither way.
TEST(FilterWidgets, GroupsAndTheirLogic) {
  FilterNetwork net;
  FilterWidget widget("Points and Measures");
  FilterGroup *first = groupsOf(widget).first();
  // A: ids containing "x"; B: points of type Fixed; C: lines of at least 5.
  setFirstFilter(first, "Point ID", {type("x")});
  addFilter(first, "Point Type");
  const struct {
    const char *object;
    bool passes;
  } andCases[] = {{"point xxABCxx", true}, {"point xyz", false}, {"point abc", false},
                  {"measure abc S3", true}, {"image S1", true}};
  // With AND, "xxABCxx" contains an "x" and is Fixed, so it passes; "xyz" contains one but is
  // Constrained, and "abc" fails both. Neither filter applies to measures or images, so those
  // pass.
  for (const auto &entry : andCases) {
    SCOPED_TRACE(entry.object);
    EXPECT_EQ(entry.passes, net.passes(widget, entry.object));
  }

  QSignalSpy changed(&widget, &FilterWidget::filterChanged);
  buttonOf(first, "or")->click();
  EXPECT_EQ(1, changed.count());
  EXPECT_TRUE(net.passes(widget, "point xyz"));
  EXPECT_FALSE(net.passes(widget, "point abc"));

  buttonOf(first, "and")->click();
  FilterGroup *second = addGroup(widget);
  setFirstFilter(second, "Line", {type("5"), click(">=")});
  EXPECT_TRUE(net.passes(widget, "point xxABCxx"));
  EXPECT_TRUE(net.passes(widget, "point abc"));
  EXPECT_FALSE(net.passes(widget, "point xyz"));
  EXPECT_FALSE(net.passes(widget, "measure xxABCxx S1"));
  buttonOf(&widget, "AND")->click();
  EXPECT_TRUE(net.passes(widget, "point xxABCxx"));
  EXPECT_FALSE(net.passes(widget, "point abc"));
  // Only the second group decides about measures.
  EXPECT_TRUE(net.passes(widget, "measure abc S1"));
  EXPECT_FALSE(net.passes(widget, "measure abc S3"));

  // A row with no kind chosen takes no part.
  addFilter(second, "---- select ----");
  EXPECT_TRUE(net.passes(widget, "point xxABCxx"));
}

TEST(FilterWidgets, SentencesForOneAndTwoGroups) {
  FilterWidget widget("Points and Measures");
  EXPECT_EQ(QStringList({"", "", ""}), descriptionsOf(widget));
  FilterGroup *first = groupsOf(widget).first();
  setFirstFilter(first, "Point ID", {type("x")});
  addFilter(first, "Ignored Points");
  const QString a = "have IDs containing \"x\"", b = "are ignored";
  EXPECT_EQ(QStringList({"", sentence("points", {a + "<b> and </b>" + b}, "OR"), ""}),
            descriptionsOf(widget));

  FilterGroup *second = addGroup(widget);
  // The comparison starts as less than or equal, so no click is needed. The filter appears in two
  // sentences with different wording, for points through their measures and for measures directly.
  // The first group adds nothing to the measures sentence, which therefore has no parentheses.
  setFirstFilter(second, "Line", {type("5")});
  const QString c = "have at least 1 measure that has a line which is less than or equal to \"5\"";
  const QString lines = "have lines which are less than or equal to \"5\"";
  EXPECT_EQ(QStringList({"", sentence("points", {a + "<b> and </b>" + b, c}, "OR"),
                         sentence("measures", {lines}, "OR")}),
            descriptionsOf(widget));
  buttonOf(first, "or")->click();
  buttonOf(&widget, "AND")->click();
  EXPECT_EQ(sentence("points", {a + "<b> or </b>" + b, c}, "AND"), descriptionsOf(widget)[1]);
}

// The logic rows show with a second member and hide again; closing the last
// row of a group closes the group.
TEST(FilterWidgets, RowsAndGroupsComeAndGo) {
  FilterWidget widget("Points and Measures");
  widget.show();
  FilterGroup *group = groupsOf(widget).first();
  QWidget *groupLogic = buttonOf(group, "and")->parentWidget();
  QWidget *widgetLogic = buttonOf(&widget, "AND")->parentWidget();
  EXPECT_TRUE(groupLogic->isHidden());
  EXPECT_TRUE(widgetLogic->isHidden());

  addFilter(group, "Ignored Points");
  EXPECT_FALSE(groupLogic->isHidden());
  QSignalSpy changed(&widget, &FilterWidget::filterChanged);
  buttonOf(selectorsOf(group).last(), "")->click();
  removeClosedWidgets();
  EXPECT_TRUE(groupLogic->isHidden());
  EXPECT_EQ(1, changed.count());

  FilterGroup *second = addGroup(widget);
  EXPECT_FALSE(widgetLogic->isHidden());
  setFirstFilter(second, "Ignored Points", {click("Exclusive")});
  // This is the only row of its group, so closing it must take the group along. With one group
  // left, the widget's logic row has nothing to join and hides.
  buttonOf(selectorsOf(second).first(), "")->click();
  removeClosedWidgets();
  EXPECT_TRUE(widgetLogic->isHidden());
  ASSERT_EQ(1, groupsOf(widget).size());

  setFirstFilter(group, "Ignored Points");
  // The first group has no special standing: closing its only row leaves the widget without
  // groups. It then lets every object pass and its sentences are empty.
  buttonOf(selectorsOf(group).first(), "")->click();
  removeClosedWidgets();
  EXPECT_TRUE(groupsOf(widget).isEmpty());
  FilterNetwork net;
  for (const QString &object : FilterNetwork::objects()) {
    EXPECT_TRUE(net.passes(widget, object)) << object.toStdString();
  }
  EXPECT_EQ(QStringList({"", "", ""}), descriptionsOf(widget));
}

TEST(FilterWidgets, AConnectionsFilterPassesEveryImage) {
  FilterWidget widget("Connections");
  FilterGroup *group = groupsOf(widget).first();
  EXPECT_EQ(QStringList({"---- select ----", ""}), entriesOf(*selectorsOf(group).first()));
  FilterNetwork net;
  for (const char *image : {"image S1", "image S2", "image S3", "image empty"}) {
    EXPECT_TRUE(net.passes(widget, image));
  }
  EXPECT_FALSE(widget.hasFilter());
}

// Copies and assignments evaluate like the source and stay so while the
// source changes.
TEST(FilterWidgets, CopiesAndAssignmentsEvaluateLikeTheSource) {
  FilterNetwork net;
  FilterWidget widget("Images and Points");
  FilterGroup *first = groupsOf(widget).first();
  // For points the exclusive type filter refuses "xxABCxx", which is Fixed, and passes the other
  // two; the second click takes away its effect on images. The Line filter added next works on
  // images alone in this kind of widget, as the flags in the entries test show.
  setFirstFilter(first, "Point Type", {click("Exclusive"), click("&Images")});
  addFilter(first, "Line", {type("5"), click(">="), minimum(2)});
  buttonOf(first, "or")->click();
  FilterGroup *second = addGroup(widget);
  setFirstFilter(second, "Image ID", {type("S3")});
  buttonOf(&widget, "AND")->click();

  FilterWidget copy(widget);
  FilterWidget assigned("Images and Points");
  assigned = widget;
  FilterGroup groupCopy("Images and Points");
  groupCopy = *first;
  QStringList expected;
  for (const QString &object : FilterNetwork::objects()) {
    expected << QString::number(net.passes(widget, object));
    EXPECT_EQ(net.passes(widget, object), net.passes(copy, object)) << object.toStdString();
    EXPECT_EQ(net.passes(widget, object), net.passes(assigned, object));
    EXPECT_EQ(first->evaluate(net.image("S1"), &AbstractFilter::canFilterImages),
              groupCopy.evaluate(net.image("S1"), &AbstractFilter::canFilterImages));
  }
  EXPECT_EQ(descriptionsOf(widget), descriptionsOf(copy));
  EXPECT_EQ(descriptionsOf(widget), descriptionsOf(assigned));

  // Edits the source alone, in its logic and in one filter. The copy must still give the answers
  // recorded above, which could fail if it shared a group or filter with the source.
  buttonOf(&widget, "OR")->click();
  apply(selectorsOf(second).first()->getFilter(), {type("")});
  QStringList after;
  for (const QString &object : FilterNetwork::objects()) {
    after << QString::number(net.passes(copy, object));
  }
  EXPECT_EQ(expected, after);
}

// A filter pass evaluates its snapshot on pool threads while the user goes on
// editing the live widget: every answer is the one the snapshot gave before.
TEST(FilterWidgets, SnapshotsEvaluateOnWorkersWhileTheLiveWidgetChanges) {
  std::unique_ptr<ControlNet> network = editorNetwork(10000, {"S1", "S2", "S3"});
  for (int i = 0; i < network->GetNumPoints(); i += 3) {
    network->GetPoint(i)->SetIgnored(true);
  }
  FilterWidget live("Points and Measures");
  FilterGroup *group = groupsOf(live).first();
  setFirstFilter(group, "Line", {type("50000"), click(">=")});
  addFilter(group, "Ignored Points", {click("Exclusive")});
  FilterGroup *second = addGroup(live);
  setFirstFilter(second, "Point ID", {type("7")});
  addFilter(second, "Image ID", {type("s2")});

  // Made before the pool starts and const from then on: the workers read this copy while the edits
  // go to the live widget. The expected answers come from it as well, on this thread.
  const FilterWidget snapshot(live);
  const QList<ControlPoint *> points = network->GetPoints();
  std::vector<char> expected;
  for (const ControlPoint *point : points) {
    expected.push_back(snapshot.evaluate(point) && snapshot.evaluate(point->GetMeasure(1)));
  }

  QList<Question> questions;
  for (const ControlPoint *point : points) questions.append(Question{point, false});
  handOffFrom(&snapshotToken);
  QFuture<void> answers = QtConcurrent::map(questions, SnapshotAnswer{&snapshot});
  // Edits for as long as the pool is busy, so the number of rounds depends on timing and may be
  // zero. The logic alternates between "and" and "or", and the count cycles through 0 to 3.
  for (int edit = 0; !answers.isFinished(); edit++) {
    QLineEdit *editor = selectorsOf(group).first()->getFilter()->findChild<QLineEdit *>();
    editor->setText(QString::number(edit));
    buttonOf(group, edit % 2 ? "or" : "and")->click();
    addFilter(second, "Measure Count", {count(edit % 4)});
    // Closes the row just added, and the flush then destroys it. Without the flush, closed rows
    // would pile up in this loop, as it does not return to an event loop.
    buttonOf(selectorsOf(second).last(), "")->click();
    removeClosedWidgets();
  }
  answers.waitForFinished();
  // Counterpart of the handOffFrom() in the workers. It comes after the wait and before the first
  // answer is read.
  handOffTo(&snapshotToken);
  for (int i = 0; i < questions.size(); i++) {
    ASSERT_EQ(bool(expected[size_t(i)]), questions[i].answer) << i;
  }
}

// Checks no values; it saves a picture with two rows in one group and two groups in the widget, so
// both logic rows are in view. The scroll area takes ownership of the widget, hence the plain new.
TEST(FilterWidgets, Screenshot) {
  QScrollArea area;
  FilterWidget *widget = new FilterWidget("Points and Measures");
  FilterGroup *first = groupsOf(*widget).first();
  setFirstFilter(first, "Point ID", {type("P1")});
  addFilter(first, "Line", {type("250"), click(">=")});
  FilterGroup *second = addGroup(*widget);
  setFirstFilter(second, "Ignored Points", {click("Exclusive")});
  area.setWidget(widget);
  area.setWidgetResizable(true);
  area.resize(900, 560);
  area.show();
  GuiScreenshot::save(&area, "pointsAndMeasuresFilter");
}
