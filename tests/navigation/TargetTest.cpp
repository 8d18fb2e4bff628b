/*
 * Builds targets from labels and checks the body code, shape and radii they end up with. The
 * parameterized cases turn a name and a set of Kernels keywords into a label and compare what the
 * Target reports; the tests after them call setters on a single Target, where the order of calls
 * is what is being checked. Failures are matched on both the error type and the message.
 */
#include <gtest/gtest.h>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "QtPrinting.h"
#include "ShapeModel.h"
#include "Target.h"
#include "TargetLabel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // One label and what it should yield. The name is compared as written, so "sKY" must come back
  // as "sKY", and sky also selects which shape and radii checks run.
  struct BodyCodeCase {
    const char *targetName;
    KernelKeywords kernels;
    int bodyCode;
    bool sky;
  };

  class TargetBodyCode : public testing::TestWithParam<BodyCodeCase> {};

  // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
  // BodyCodeCase. A case prints like Sky_NaifFrameCode=-94031.
  void PrintTo(const BodyCodeCase &c, std::ostream *os) {
    *os << c.targetName;
    for (const auto &[name, value] : c.kernels) {
      *os << "_" << name.toStdString() << "=" << value.toStdString();
    }
  }
}

TEST_P(TargetBodyCode, ComesFromTheNameOrTheLabelsCodes) {
  const BodyCodeCase &c = GetParam();
  Pvl label = targetLabel(c.targetName, c.kernels);
  Target target(nullptr, label);
  EXPECT_EQ(c.targetName, target.name());
  EXPECT_EQ(c.bodyCode, target.naifBodyCode());
  EXPECT_EQ(c.sky, target.isSky());
  // Fatal on failure, because the sky branch dereferences the shape.
  ASSERT_NE(nullptr, target.shape());
  if (c.sky) {
    EXPECT_EQ("Ellipsoid", target.shape()->name());
    for (const Distance &radius : target.radii()) {
      EXPECT_EQ(1000.0, radius.meters());
    }
  }
  else {
    // Away from the sky the three radii exist from the start, but the first is not valid yet.
    ASSERT_EQ(3u, target.radii().size());
    EXPECT_FALSE(target.radii()[0].isValid());
  }
}

// Frame and instrument codes are divided by 1000: -94999 gives -94 where rounding down would give
// -95, and -999 gives 0. NaifSpkCode and NaifBodyCode are taken undivided. The cases with two or
// more codes fix the precedence: frame before instrument, SPK before instrument, body before both
// SPK and instrument.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetBodyCode,
    testing::Values(
        // The sky takes its spacecraft from the instrument's code, truncated toward zero.
        BodyCodeCase{"Sky", {{"NaifFrameCode", "-94031"}}, -94, true},
        BodyCodeCase{"sKY", {{"NaifIkCode", "-94999"}}, -94, true},
        BodyCodeCase{"SKY", {{"NaifIkCode", "-999"}}, 0, true},
        BodyCodeCase{"Sky", {{"NaifFrameCode", "-94031"}, {"NaifIkCode", "-82000"}}, -94, true},
        BodyCodeCase{"Sky", {{"NaifIkCode", "-94031"}, {"NaifSpkCode", "-95"}}, -95, true},
        BodyCodeCase{"Sky",
                     {{"NaifIkCode", "-94031"}, {"NaifSpkCode", "-95"}, {"NaifBodyCode", "10"}},
                     10,
                     true},
        // Whatever the Kernels group says of shapes, the sky is an ellipsoid.
        BodyCodeCase{"Sky", {{"NaifIkCode", "-94031"}, {"ShapeModel", "RingPlane"}}, -94, true},
        BodyCodeCase{"Mars", {}, 499, false},
        BodyCodeCase{"Mars", {{"NaifBodyCode", "4"}}, 4, false}));

TEST(Target, ANameTheToolkitCannotTranslateFailsEvenWithABodyCode) {
  // The second set has a body code that suffices for Mars above, so the name must be translated
  // even when the label supplies a code.
  for (const KernelKeywords &kernels : {KernelKeywords{}, KernelKeywords{{"NaifBodyCode", "4"}}}) {
    Pvl label = targetLabel("Vulcan", kernels);
    expectError([&] { Target target(nullptr, label); }, IException::IoError,
                "Could not convert Target [Vulcan] to NAIF code");
  }
}

TEST(Target, TheEllipsoidStandsInForTheRealShapeUntilItIsRestored) {
  Pvl label = targetLabel("Saturn", {{"ShapeModel", "RingPlane"}});
  Target target(nullptr, label);
  // Holding the pointer lets the later checks prove that the same object returns, not an equal one
  // built anew.
  ShapeModel *const ringPlane = target.shape();
  ASSERT_EQ("Plane", ringPlane->name());

  target.restoreShape();
  EXPECT_EQ(ringPlane, target.shape());

  target.setShapeEllipsoid();
  EXPECT_EQ("Ellipsoid", target.shape()->name());
  // The second call in a row must not remember the ellipsoid as the shape to restore, or the next
  // check would lose the ring plane.
  target.setShapeEllipsoid();
  target.restoreShape();
  EXPECT_EQ(ringPlane, target.shape());
  target.restoreShape();
  EXPECT_EQ(ringPlane, target.shape());
}

TEST(Target, RestoringWithTheRealEllipsoidCurrentChangesNothing) {
  Pvl label = targetLabel("Mars");
  Target target(nullptr, label);
  ShapeModel *const ellipsoid = target.shape();
  target.restoreShape();
  EXPECT_EQ(ellipsoid, target.shape());
}

TEST(Target, RadiiAreReplacedByTheFirstThreeGiven) {
  Pvl label = targetLabel("Mars");
  Target target(nullptr, label);
  std::vector<Distance> given = radiiKilometers(3396.19, 3396.19, 3376.2);
  // A fourth radius of one meter is dropped without an error; only fewer than three are refused.
  given.push_back(Distance(1.0, Distance::Meters));
  target.setRadii(given);
  ASSERT_EQ(3u, target.radii().size());
  EXPECT_EQ(3376.2, target.radii()[2].kilometers());

  std::vector<Distance> two = radiiKilometers(1, 2, 3);
  two.pop_back();
  expectError([&] { target.setRadii(two); }, IException::ProgrammerError,
              "Unable to set the radii of target [Mars] from [2] values; a target read from a "
              "label takes three");
  // Without a label even three values are refused, and the empty name leaves empty brackets in the
  // message.
  Target unnamed;
  expectError([&] { unnamed.setRadii(radiiKilometers(1, 2, 3)); }, IException::ProgrammerError,
              "Unable to set the radii of target [] from [3] values; a target read from a label "
              "takes three");
}
