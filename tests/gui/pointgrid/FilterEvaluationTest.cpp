/*
 * Checks the point grid's filters through their own widgets: what passes, how a filter describes
 * itself, and whether clones and change signals carry the user's settings. The table tests take a
 * filter from a tree's selector, run a list of steps on its widgets, and then evaluate it against
 * a named object or read its texts. Other tests construct filters directly, to choose the
 * effectiveness flags and the minimum count themselves. Objects are named by text such as "measure
 * abc S1", which FilterNetwork resolves, so the expected answers depend on the points and measures
 * of that fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include "AbstractFilter.h"
#include "AdjustedLatitudeSigmaFilter.h"
#include "AdjustedLongitudeSigmaFilter.h"
#include "Angle.h"
#include "Application.h"
#include "APrioriLatitudeSigmaFilter.h"
#include "APrioriLongitudeSigmaFilter.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "FileName.h"
#include "FilterFixtures.h"
#include "ImagePointFilterSelector.h"
#include "Latitude.h"
#include "LineFilter.h"
#include "Longitude.h"
#include "MeasureIgnoredFilter.h"
#include "MeasureTypeFilter.h"
#include "PointIgnoredFilter.h"
#include "PointMeasureFilterSelector.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Flags = AbstractFilter::FilterEffectivenessFlag;

  // Decides which selector a filter comes from. This matters even for entries found in both lists,
  // because the defaults differ: "A Priori SP Latitude" describes images with a minimum of -1 in
  // the first tree and of 1 in the second.
  enum class Tree { PointsAndMeasures, ImagesAndPoints };

  // Each call makes a new selector, so no widget state passes from one case to the next. The
  // caller has to keep the selector while it uses a filter obtained from it.
  std::unique_ptr<AbstractFilterSelector> selectorOf(Tree tree) {
    if (tree == Tree::PointsAndMeasures) {
      return std::unique_ptr<AbstractFilterSelector>(new PointMeasureFilterSelector);
    }
    return std::unique_ptr<AbstractFilterSelector>(new ImagePointFilterSelector);
  }

  // The name expected for a point without a chooser of its own, reduced to the file name. It is
  // typed as a search text below; an empty one would match everything, and that case would then
  // prove nothing.
  QString applicationName() {
    return FileName(Application::Name()).name();
  }

  // Finds a box by its exact text, including the ampersand that marks the shortcut key, so
  // "Points" would not find "&Points". Null means that the filter has no such box, which the tests
  // use as a result in its own right.
  QCheckBox *checkBox(AbstractFilter *filter, const QString &text) {
    return childOf<QCheckBox>(filter, [&](QCheckBox *box) { return box->text() == text; });
  }

  // Recognizes the minimum count by its spin box's lower limit of 1, so a spin box with another
  // limit is not mistaken for it. The parent is returned because label and spin box are hidden
  // together. Null means the filter was built without a minimum count.
  QWidget *minimumWidget(AbstractFilter *filter) {
    QSpinBox *spin = childOf<QSpinBox>(filter, [](QSpinBox *s) { return s->minimum() == 1; });
    return spin ? spin->parentWidget() : nullptr;
  }

  // Reads the first label found next to the spin box. A filter without a minimum gives an empty
  // string instead of a failure.
  QString minimumLabel(AbstractFilter *filter) {
    QWidget *widget = minimumWidget(filter);
    return widget ? widget->findChild<QLabel *>()->text() : QString();
  }
}

// The check boxes show for two kinds or more, the minimum follows the
// first kind, and a copy takes the kinds left checked.
TEST(FilterBase, EffectivenessBoxesAndTheMinimum) {
  // Two of the three kinds are given, so there are two boxes and none for images. Points come
  // before measures, so the minimum is labelled for points.
  LineFilter both(Flags(AbstractFilter::Points | AbstractFilter::Measures), 1);
  ASSERT_NE(nullptr, checkBox(&both, "&Points"));
  ASSERT_NE(nullptr, checkBox(&both, "&Measures"));
  EXPECT_EQ(nullptr, checkBox(&both, "&Images"));
  EXPECT_EQ("<span>Min Count<br/>for Points</span>", minimumLabel(&both));
  // The filter is never shown in this test, so isVisible() would be false whatever the filter did;
  // isHidden() tells whether the widget itself is hidden.
  EXPECT_FALSE(minimumWidget(&both)->isHidden());

  // The spy is attached after construction, so the count covers just the click that follows.
  QSignalSpy changed(&both, &AbstractFilter::filterChanged);
  checkBox(&both, "&Points")->click();
  EXPECT_EQ(1, changed.count());
  EXPECT_FALSE(both.canFilterPoints());
  EXPECT_TRUE(both.canFilterMeasures());
  // The minimum goes away with the points although measures are still filtered, as it applies to
  // the first kind only.
  EXPECT_TRUE(minimumWidget(&both)->isHidden());
  // With points switched off, the clone is built for measures alone. A single kind offers no
  // choice, which is why the copy has no measures box even though its source has one.
  std::unique_ptr<AbstractFilter> narrowed(both.clone());
  EXPECT_EQ(Flags(AbstractFilter::Measures), narrowed->getEffectivenessFlags());
  EXPECT_EQ(nullptr, checkBox(narrowed.get(), "&Measures"));

  // These clicks toggle: points come back and the minimum with them, then measures and points go
  // off in turn. Switching off the last kind is allowed and leaves a filter that acts on nothing.
  checkBox(&both, "&Points")->click();
  EXPECT_FALSE(minimumWidget(&both)->isHidden());
  checkBox(&both, "&Measures")->click();
  checkBox(&both, "&Points")->click();
  EXPECT_FALSE(both.canFilterImages() || both.canFilterPoints() || both.canFilterMeasures());

  // A missing box does not mean a missing kind: the filter still acts on images, it just cannot be
  // switched off.
  LineFilter one(Flags(AbstractFilter::Images), 1);
  EXPECT_EQ(nullptr, checkBox(&one, "&Images"));
  EXPECT_EQ("<span>Min Count<br/>for Images</span>", minimumLabel(&one));
  EXPECT_TRUE(one.canFilterImages());

  // A minimum of -1 in the constructor means that no count is offered, so there is no widget to
  // find, hidden or not.
  PointIgnoredFilter noMinimum(Flags(AbstractFilter::Points), -1);
  EXPECT_EQ(nullptr, minimumWidget(&noMinimum));
  EXPECT_TRUE(noMinimum.inclusive());
}

// Counts skip what is not there: a minimum of -1 passes an image without
// measures, a minimum of 1 does not, and ignored measures count.
TEST(FilterBase, TheCountTest) {
  // The flags include all three kinds in each filter here, so an answer comes from the count and
  // not from a kind that is switched off.
  FilterNetwork net;
  const Flags all(AbstractFilter::Images | AbstractFilter::Points | AbstractFilter::Measures);
  // Any count reaches -1, even the 0 of an image without measures, so this filter lets through
  // objects with nothing that matches.
  MeasureIgnoredFilter noMinimum(all, -1);
  EXPECT_TRUE(net.evaluate(&noMinimum, "image empty"));
  EXPECT_TRUE(net.evaluate(&noMinimum, "point xyz"));
  // Now one match is needed. The empty image has 0 and fails, while point abc passes through its
  // ignored measure on S1. Image S1 passes through that same measure, and S3 fails because its
  // measure of abc is not ignored.
  MeasureIgnoredFilter one(all, 1);
  EXPECT_FALSE(net.evaluate(&one, "image empty"));
  EXPECT_TRUE(net.evaluate(&one, "point abc"));
  EXPECT_FALSE(net.evaluate(&one, "point xxABCxx"));
  EXPECT_TRUE(net.evaluate(&one, "image S1"));
  EXPECT_FALSE(net.evaluate(&one, "image S3"));
  // The same rule with points counted instead of measures: S2 holds the ignored point xxABCxx and
  // passes, while S3 is reached by abc, which is not ignored, and fails.
  PointIgnoredFilter points(all, 1);
  EXPECT_FALSE(net.evaluate(&points, "image empty"));
  EXPECT_TRUE(net.evaluate(&points, "image S2"));
  EXPECT_FALSE(net.evaluate(&points, "image S3"));
}

// One row per case: a filter made by the selector of a tree, set as a user
// would set it, answers for one object.
TEST(FilterEvaluation, EveryKindAnswersAsSpecified) {
  // Without a click on ">=" a threshold compares with "<=". Measure xxABCxx S2 passes "5" both
  // ways, so its line is exactly 5 and shows that both comparisons include the limit. Point abc
  // passes ">= 5" with a minimum of 1 but not with 2: its measure on S1 counts, and the one on S3,
  // which is below 0, does not.
  const struct {
    Tree tree;
    // The text of the entry in the selector's list, by which the kind is chosen.
    const char *entry;
    // Run in order on the filter's widgets; an empty list tests the settings a new filter starts
    // with.
    std::vector<FilterStep> steps;
    const char *object;
    bool passes;
  } cases[] = {
      // Thresholds: empty or no number lets everything pass.
      {Tree::PointsAndMeasures, "Line", {}, "measure abc S1", true},
      {Tree::PointsAndMeasures, "Line", {type("abc"), click(">=")}, "measure abc S3", true},
      {Tree::PointsAndMeasures, "Line", {type("nan")}, "measure abc S1", true},
      {Tree::PointsAndMeasures, "Line", {type("NaN"), click(">=")}, "measure abc S3", true},
      {Tree::PointsAndMeasures, "Line", {type("5")}, "measure xxABCxx S1", true},
      {Tree::PointsAndMeasures, "Line", {type("5")}, "measure xxABCxx S2", true},
      {Tree::PointsAndMeasures, "Line", {type("5")}, "measure abc S1", false},
      {Tree::PointsAndMeasures, "Line", {type("5"), click(">=")}, "measure xxABCxx S2", true},
      {Tree::PointsAndMeasures, "Line", {type("5"), click(">=")}, "measure abc S1", true},
      {Tree::PointsAndMeasures, "Line", {type("5"), click(">=")}, "measure xxABCxx S1", false},
      {Tree::PointsAndMeasures, "Line", {type("0")}, "measure abc S3", true},
      {Tree::PointsAndMeasures, "Line", {type("0"), click(">=")}, "measure abc S3", false},
      // Points through their measures, ignored ones counted.
      {Tree::PointsAndMeasures, "Line", {type("5"), click(">=")}, "point abc", true},
      {Tree::PointsAndMeasures, "Line", {type("5"), click(">="), minimum(2)}, "point abc", false},
      {Tree::PointsAndMeasures, "Line", {type("6"), minimum(2)}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Line", {type("6"), minimum(3)}, "point xxABCxx", false},
      {Tree::PointsAndMeasures, "Line", {type("0"), click("&Points")}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Line", {type("0")}, "image S2", true},
      {Tree::PointsAndMeasures, "Line Shift", {type("0.9"), click(">=")}, "measure xxABCxx S1",
       true},
      {Tree::PointsAndMeasures, "Line Shift", {type("0"), click(">=")}, "measure xxABCxx S2", false},
      {Tree::PointsAndMeasures, "Goodness Of Fit", {type("0.5"), click(">=")},
       "measure xxABCxx S1", true},
      {Tree::PointsAndMeasures, "Goodness Of Fit", {type("0.5")}, "measure xxABCxx S2", true},
      {Tree::PointsAndMeasures, "Goodness Of Fit", {type("0.5"), click(">=")},
       "measure xxABCxx S2", false},
      // Point values: degrees with longitudes in 0 to 360, meters, Null.
      {Tree::PointsAndMeasures, "A Priori SP Latitude", {type("0")}, "point abc", true},
      {Tree::PointsAndMeasures, "A Priori SP Latitude", {type("0"), click(">=")}, "point abc",
       false},
      {Tree::PointsAndMeasures, "A Priori SP Latitude", {type("9.99"), click(">=")},
       "point xxABCxx", true},
      {Tree::PointsAndMeasures, "A Priori SP Longitude", {type("349.9"), click(">=")},
       "point xxABCxx", true},
      {Tree::PointsAndMeasures, "A Priori SP Radius", {type("3396190.5")}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "A Priori SP Radius", {type("3396189.5"), click(">=")},
       "point xxABCxx", true},
      {Tree::PointsAndMeasures, "A Priori SP Radius", {type("3396.19")}, "point xxABCxx", false},
      {Tree::PointsAndMeasures, "A Priori SP Latitude Sigma", {type("100.001")}, "point xxABCxx",
       true},
      {Tree::PointsAndMeasures, "A Priori SP Longitude Sigma", {type("199")}, "point xxABCxx",
       false},
      {Tree::PointsAndMeasures, "A Priori SP Radius Sigma", {type("300"), click(">=")},
       "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Adjusted SP Latitude", {type("0"), click(">=")}, "point xxABCxx",
       false},
      {Tree::PointsAndMeasures, "A Priori SP Latitude", {type("100")}, "measure abc S1", true},
      // Texts, without regard to case; an empty fragment passes everything.
      {Tree::PointsAndMeasures, "Point ID", {type("abc")}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Point ID", {type("abc")}, "point abc", true},
      {Tree::PointsAndMeasures, "Point ID", {type("abc")}, "point xyz", false},
      {Tree::PointsAndMeasures, "Point ID", {type("abc"), click("Exclusive")}, "point abc", false},
      {Tree::PointsAndMeasures, "Point ID", {type("abc"), click("Exclusive")}, "point xyz", true},
      {Tree::PointsAndMeasures, "Point ID", {click("Exclusive")}, "point abc", true},
      {Tree::PointsAndMeasures, "Chooser Name", {type("SURVEY")}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Chooser Name", {type(applicationName())}, "point abc", true},
      {Tree::PointsAndMeasures, "Image ID", {type("s3")}, "measure abc S3", true},
      {Tree::PointsAndMeasures, "Image ID", {type("s3")}, "point xxABCxx", false},
      {Tree::PointsAndMeasures, "Image ID", {type("s3")}, "point abc", true},
      {Tree::ImagesAndPoints, "Image ID", {type("S2")}, "image S2", true},
      {Tree::ImagesAndPoints, "Image ID", {type("S2")}, "image S1", false},
      {Tree::ImagesAndPoints, "Image ID", {type("S2")}, "point abc", true},
      // Choices and flags.
      {Tree::PointsAndMeasures, "Point Type", {}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Point Type", {}, "point abc", false},
      {Tree::PointsAndMeasures, "Point Type", {click("Exclusive")}, "point abc", true},
      {Tree::PointsAndMeasures, "Point Type", {choose("Constrained")}, "point xyz", true},
      {Tree::PointsAndMeasures, "Measure Type", {click("Exclusive")}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Measure Type", {click("Exclusive")}, "point abc", false},
      {Tree::PointsAndMeasures, "Ignored Points", {}, "point xxABCxx", true},
      {Tree::PointsAndMeasures, "Ignored Points", {click("Exclusive")}, "point xxABCxx", false},
      {Tree::PointsAndMeasures, "Ignored Points", {click("Exclusive")}, "point abc", true},
      {Tree::PointsAndMeasures, "Edit Locked Points", {}, "point abc", true},
      {Tree::PointsAndMeasures, "Trueup Rejected Points", {}, "point abc", false},
      {Tree::PointsAndMeasures, "Ignored Measures", {}, "measure abc S1", true},
      {Tree::PointsAndMeasures, "Ignored Measures", {}, "measure abc S3", false},
      {Tree::PointsAndMeasures, "Trueup Rejected Measures", {click("Exclusive")},
       "measure abc S3", true},
      // The measure count, ignored measures counted.
      {Tree::PointsAndMeasures, "Measure Count", {}, "point xyz", true},
      {Tree::PointsAndMeasures, "Measure Count", {click("Maximum")}, "point xyz", true},
      {Tree::PointsAndMeasures, "Measure Count", {click("Maximum")}, "point abc", false},
      {Tree::PointsAndMeasures, "Measure Count", {count(3)}, "point abc", false},
      {Tree::PointsAndMeasures, "Measure Count", {count(2)}, "point abc", true},
      {Tree::PointsAndMeasures, "Measure Count", {count(2), click("Maximum")}, "point abc", true},
      // Images through their points and measures.
      {Tree::ImagesAndPoints, "Point Type", {}, "image S1", true},
      {Tree::ImagesAndPoints, "Point Type", {}, "image S3", false},
      {Tree::ImagesAndPoints, "Point Type", {minimum(2)}, "image S1", false},
      {Tree::ImagesAndPoints, "Point Type", {click("&Images")}, "image S3", true},
      {Tree::ImagesAndPoints, "Point Type", {}, "point abc", false},
      {Tree::ImagesAndPoints, "Line", {type("5")}, "image S3", true},
      {Tree::ImagesAndPoints, "Line", {type("5"), click(">=")}, "image S3", false},
      {Tree::ImagesAndPoints, "Line", {}, "image empty", false},
      {Tree::ImagesAndPoints, "Line", {type("0")}, "point xxABCxx", true},
  };
  // The chooser row searches a name a point without chooser shows.
  ASSERT_FALSE(applicationName().isEmpty());
  // One network serves all rows, since evaluating only asks a question of it. The filters, in
  // contrast, are changed by their steps and are made anew for each row.
  FilterNetwork net;
  for (const auto &entry : cases) {
    SCOPED_TRACE(QString("%1 on %2").arg(entry.entry, entry.object).toStdString());
    std::unique_ptr<AbstractFilterSelector> selector = selectorOf(entry.tree);
    // The filter is not deleted here; the selector above stays in scope until the row is done. A
    // null filter means that the entry chose no kind, and the assertion ends the test before the
    // steps would use it.
    AbstractFilter *filter = chooseKind(*selector, entry.entry);
    ASSERT_NE(nullptr, filter);
    apply(filter, entry.steps);
    EXPECT_EQ(entry.passes, net.evaluate(filter, entry.object));
  }
}

// Each filter has one text for each kind of object, and the wording follows the minimum: 1 gives
// the singular ("1 point that has"), while -1 and 2 give the plural ("2 points that have"). Whole
// strings are compared, so spacing, quotes and italic tags count as well.
TEST(FilterEvaluation, DescriptionsOfEveryPattern) {
  // The threshold is quoted as it was typed, not as a parsed number; the row that types "abc"
  // shows the same for text that is no number.
  const QString ge = "greater than or equal to \"2\"";
  const QString le = "less than or equal to \"2\"";
  const struct {
    Tree tree;
    const char *entry;
    std::vector<FilterStep> steps;
    // The three texts differ in what is counted. A measure filter counts measures for images and
    // points but describes a measure directly; a filter on points describes the point directly and
    // has an empty measure text.
    QString image;
    QString point;
    QString measure;
  } cases[] = {
      {Tree::PointsAndMeasures, "A Priori SP Latitude", {type("2")},
       "have at least -1 points that have <i>a priori</i> surface point latitudes which are " + le,
       "have <i>a priori</i> surface point latitudes which are " + le, ""},
      {Tree::ImagesAndPoints, "A Priori SP Latitude", {type("2"), click(">=")},
       "have at least 1 point that has an <i>a priori</i> surface point latitude which is " + ge,
       "have <i>a priori</i> surface point latitudes which are " + ge, ""},
      {Tree::ImagesAndPoints, "Adjusted SP Radius Sigma", {type("2"), minimum(2)},
       "have at least 2 points that have adjusted surface point radius sigmas which are " + le,
       "have adjusted surface point radius sigmas which are " + le, ""},
      {Tree::PointsAndMeasures, "Line", {type("2"), click(">=")},
       "have at least 1 measure that has a line which is " + ge,
       "have at least 1 measure that has a line which is " + ge, "have lines which are " + ge},
      {Tree::PointsAndMeasures, "Goodness Of Fit", {type("abc"), minimum(3)},
       "have at least 3 measures that have goodness of fits which are less than or equal to "
       "\"abc\"",
       "have at least 3 measures that have goodness of fits which are less than or equal to "
       "\"abc\"",
       "that have goodness of fits which are less than or equal to \"abc\""},
      {Tree::PointsAndMeasures, "Residual Magnitude", {type("2")},
       "have at least 1 measure that has a residual magnitude which is " + le,
       "have at least 1 measure that has a residual magnitude which is " + le,
       "that have residual magnitudes which are " + le},
      {Tree::PointsAndMeasures, "Chooser Name", {type("ann")},
       "have at least -1 points with chooser names containing \"ann\"",
       "have chooser names containing \"ann\"", ""},
      {Tree::ImagesAndPoints, "Point ID", {type("P"), click("Exclusive")},
       "have at least 1 point with it's ID not containing \"P\"", "have IDs not containing \"P\"",
       ""},
      {Tree::PointsAndMeasures, "Image ID", {type("cub")}, "have image IDs containing \"cub\"",
       "have at least 1 measure with it's image ID containing \"cub\"",
       "have image IDs containing \"cub\""},
      {Tree::ImagesAndPoints, "Image ID", {type("cub")}, "have image IDs containing \"cub\"",
       "have at least -1 measures with image IDs containing \"cub\"",
       "have image IDs containing \"cub\""},
      {Tree::ImagesAndPoints, "Point Type", {},
       "have at least 1 point that is  of type Fixed", "are of type Fixed", ""},
      {Tree::ImagesAndPoints, "Point Type", {click("Exclusive"), minimum(2), choose("Free")},
       "have at least 2 points that are not  of type Free", "are not of type Free", ""},
      {Tree::PointsAndMeasures, "Measure Type", {choose("Manual")},
       "have at least 1 measure that is  of type Manual",
       "have at least 1 measure that is  of type Manual", "are of type Manual"},
      {Tree::ImagesAndPoints, "Edit Locked Points", {click("Exclusive")},
       "have at least 1 point that is not edit locked", "are not edit locked", ""},
      {Tree::ImagesAndPoints, "Ignored Points", {},
       "have at least 1 point that is ignored", "are ignored", ""},
      {Tree::PointsAndMeasures, "Trueup Rejected Points", {},
       "have at least -1 points that are trueup rejected", "are trueup rejected", ""},
      {Tree::PointsAndMeasures, "Ignored Measures", {minimum(2)},
       "have at least 2 measures that are ignored", "have at least 2 measures that are ignored",
       "are ignored"},
      {Tree::ImagesAndPoints, "Trueup Rejected Measures", {click("Exclusive")},
       "have at least 1 measure that is not trueup rejected",
       "have at least 1 measure that is not trueup rejected", "are not trueup rejected"},
      {Tree::PointsAndMeasures, "Measure Count", {count(3), click("Maximum")},
       "have at least -1 points that have at most 3 measures", "have at most 3 measures", ""},
  };
  // The texts are read after the steps, so they also show that typed values, the comparison, the
  // minimum and the choices reach the description.
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.entry);
    std::unique_ptr<AbstractFilterSelector> selector = selectorOf(entry.tree);
    AbstractFilter *filter = chooseKind(*selector, entry.entry);
    apply(filter, entry.steps);
    EXPECT_EQ(entry.image, filter->getImageDescription());
    EXPECT_EQ(entry.point, filter->getPointDescription());
    EXPECT_EQ(entry.measure, filter->getMeasureDescription());
  }

  // Built directly to get a minimum of 0, which no row above has. Zero takes the plural, like -1
  // and 2.
  PointIgnoredFilter images(Flags(AbstractFilter::Images), 0);
  EXPECT_EQ("have at least 0 points that are ignored", images.getImageDescription());
}

// A clone answers and describes like its source for every kind of both
// lists, whatever the user set.
TEST(FilterEvaluation, ClonesOfEveryKindBehaveLikeTheirSources) {
  // Shared by source and clone, so a different answer can only come from the filters.
  FilterNetwork net;
  for (Tree tree : {Tree::PointsAndMeasures, Tree::ImagesAndPoints}) {
    // Used just to walk through the entries. The filter under test comes from a second selector,
    // made for each entry, so the steps never touch the list being walked.
    std::unique_ptr<AbstractFilterSelector> kinds = selectorOf(tree);
    for (int index = 0; index < kinds->getSelector()->count(); index++) {
      const QString entry = kinds->getSelector()->itemText(index);
      std::unique_ptr<AbstractFilterSelector> selector = selectorOf(tree);
      selector->getSelector()->setCurrentIndex(index);
      AbstractFilter *filter = selector->getFilter();
      // An entry may have no filter behind it; there is nothing to clone then.
      if (!filter) continue;
      SCOPED_TRACE(entry.toStdString());
      // The same steps go to every kind, although no kind has all of these widgets: "Maximum"
      // belongs to the measure count, "Free" to point types and "Manual" to measure types. They
      // move settings away from their defaults, so a clone that merely started afresh would differ
      // from its source.
      apply(filter, {click("Exclusive"), click(">="), click("Maximum"), type("5"), count(2),
                     minimum(2), choose("Free"), choose("Manual")});
      // Taken after the steps, so the settings have to be copied. The clone belongs to the caller,
      // unlike the filter from the selector.
      const std::unique_ptr<AbstractFilter> clone(filter->clone());
      // Catches a kind that inherits clone() from its base class and so would come back as that
      // base class. The names are compared as text, not as pointers.
      EXPECT_STREQ(filter->metaObject()->className(), clone->metaObject()->className());
      EXPECT_EQ(filter->inclusive(), clone->inclusive());
      EXPECT_EQ(filter->getEffectivenessFlags(), clone->getEffectivenessFlags());
      EXPECT_EQ(filter->getImageDescription(), clone->getImageDescription());
      EXPECT_EQ(filter->getPointDescription(), clone->getPointDescription());
      EXPECT_EQ(filter->getMeasureDescription(), clone->getMeasureDescription());
      // Equal descriptions do not prove equal answers, so both filters are also asked about each
      // object of the fixture. The name is added to the message, as the trace gives just the
      // entry.
      for (const QString &object : FilterNetwork::objects()) {
        EXPECT_EQ(net.evaluate(filter, object), net.evaluate(clone.get(), object))
            << object.toStdString();
      }
    }
  }
}

// Listeners evaluate or describe the filter while the signal is being handled, so the new choice
// has to be stored before the signal goes out.
TEST(FilterEvaluation, AChoiceChangeSignalsOnceWithTheNewChoiceStored) {
  FilterNetwork net;
  MeasureTypeFilter filter(Flags(AbstractFilter::Measures), -1);
  // The type chosen at the start matches this measure, which makes the opposite answer at the end
  // a result of the new choice.
  EXPECT_TRUE(net.evaluate(&filter, "measure abc S1"));
  QStringList seen;
  // Reads the description inside the slot instead of afterwards. A signal sent before storing
  // would record the old type, and a second signal would add a second entry; either would break
  // the comparison with the one-element list.
  QObject::connect(&filter, &AbstractFilter::filterChanged,
                   [&]() { seen << filter.getMeasureDescription(); });
  // A step is a function that takes the filter, so a single one can be called without apply().
  choose("RegisteredPixel")(&filter);
  EXPECT_EQ(QStringList({"are of type RegisteredPixel"}), seen);
  EXPECT_FALSE(net.evaluate(&filter, "measure abc S1"));
}

// A latitude or longitude sigma held in angles, in a network that gives no
// target radius: the surface point cannot say it in meters, and the four
// sigma filters compare it as Null (passing "<=", failing ">=") instead of
// letting the error out of the pass.
TEST(FilterEvaluation, SigmasInMetersWithoutRadiiCompareAsNull) {
  // No target is set, which is what leaves the surface points without radii for turning angles
  // into meters.
  ControlNet network;
  // Handed to the network as a raw pointer and not deleted here; the filters use it while the
  // network is still in scope.
  ControlPoint *point = new ControlPoint("P1");
  network.AddPoint(point);
  SurfacePoint located(Latitude(10.0, Angle::Degrees), Longitude(20.0, Angle::Degrees),
                       Distance(3396190.0, Distance::Meters));
  // At this point's radius of 3396190 m, 0.01 degrees would be about 593 m. Converted sigmas would
  // therefore fail "<= 1" and pass ">= 1", the reverse of what is expected below, so the threshold
  // of 1 tells the two outcomes apart.
  located.SetSphericalSigmas(Angle(0.01, Angle::Degrees), Angle(0.02, Angle::Degrees),
                             Distance(5.0, Distance::Meters));
  // The same surface point is stored both ways, so the a priori and the adjusted filters meet the
  // same condition.
  point->SetAprioriSurfacePoint(located);
  point->SetAdjustedSurfacePoint(located);
  // Confirms the premise: the sigma really cannot be had in meters here. If it could, the checks
  // below would no longer test the Null case, so the test stops at once.
  ASSERT_ANY_THROW(point->GetAprioriSurfacePoint().GetLatSigmaDistance());

  const Flags points(AbstractFilter::Points);
  std::vector<std::unique_ptr<AbstractFilter>> filters;
  filters.emplace_back(new APrioriLatitudeSigmaFilter(points));
  filters.emplace_back(new APrioriLongitudeSigmaFilter(points));
  filters.emplace_back(new AdjustedLatitudeSigmaFilter(points));
  filters.emplace_back(new AdjustedLongitudeSigmaFilter(points));
  // An error that escaped from evaluate() would fail the test here, and the trace names the filter
  // class that was being checked.
  for (const std::unique_ptr<AbstractFilter> &filter : filters) {
    SCOPED_TRACE(filter->metaObject()->className());
    // A new filter compares with "<=", and Null lies below any threshold, so the point passes.
    apply(filter.get(), {type("1")});
    EXPECT_TRUE(filter->evaluate(point));
    // The second step works on the same filter, so the typed 1 is still in place and only the
    // comparison changes. Passing one way and failing the other shows that the value is compared
    // as smaller than 1, and that the filter does not simply let everything through as it does
    // without a number.
    apply(filter.get(), {click(">=")});
    EXPECT_FALSE(filter->evaluate(point));
  }
}
