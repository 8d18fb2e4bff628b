/*
 * Checks what a ring-plane projection gets from its base: which Mapping groups construction
 * refuses, how direction and domain shape ring longitudes, and what the default coordinate
 * methods, the scale, equality and the written Mapping group give. The fixture installs the
 * projection plugins before each test and builds projections from one default group plus a few
 * keyword changes. Each test builds its own projections, sets ground or coordinates on them and
 * reads the results back. Error texts are compared in full, so rewording a message in the
 * projection code breaks these tests.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "MappingLabels.h"
#include "PFPixelMapper.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "RingPlaneProjection.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class RingPlane : public ::testing::Test {
    protected:
      // Has to run before ring(), which asks for a projection by name. It runs again for each
      // test, so the installation must bear being repeated within one process.
      void SetUp() override {
        installProjectionPlugins();
      }

      //! The ring-plane projection that keeps every default of its base.
      std::unique_ptr<RingPlaneProjection> ring(const KeywordChanges &changes = {}) const {
        // A change with a text sets that keyword, and a change with {} takes it out of the default
        // group. The expectations rely on these defaults: radii from 70000000 to 140000000,
        // longitudes from 20 to 110, CounterClockwise and 360.
        return createAs<RingPlaneProjection>(ringMapping("RingDefaults", changes));
      }
  };

  // The errors that come ahead of the cause, outermost first. The final newline matters, because
  // the rendered cause is appended directly.
  const QString Failed =
      "**I/O ERROR** Unable to initialize Projection information from group "
      "[Mapping].\n**ERROR** Projection failed.  Invalid label group [Mapping].\n";
}

TEST_F(RingPlane, RefusesMappingGroupsInOrder) {
  struct Case {
    KeywordChanges changes;
    QString cause;
  };
  // Each row changes one keyword so that one check fails. Direction names are matched with their
  // case, so clockwise is refused. Equal limits count as badly ordered: a maximum radius of
  // 70000000 meets the default minimum of the same value.
  const std::vector<Case> cases = {
      {{{"RingLongitudeDirection", "clockwise"}},
       "Projection failed. Invalid value for keyword [RingLongitudeDirection] must be [Clockwise "
       "or "
       "CounterClockwise]"},
      {{{"RingLongitudeDomain", "0"}},
       "Projection failed. Invalid value for keyword [RingLongitudeDomain] must be [180 or 360]"},
      {{{"RingLongitudeDirection", {}}},
       "PVL Keyword [RingLongitudeDirection] does not exist in [Group = Mapping]"},
      {{{"MinimumRingRadius", "-1"}},
       "Projection failed. [MinimumRingRadius] of [-1.0] is not valid"},
      {{{"MaximumRingRadius", "-2"}},
       "Projection failed. [MaximumRingRadius] of [-2.0] is not valid"},
      {{{"MaximumRingRadius", "70000000"}},
       "Projection failed. [MinimumRingRadius,MaximumRingRadius] of [70000000.0,70000000.0] are "
       "not "
       "properly ordered"},
      {{{"MinimumRingLongitude", "110"}},
       "Projection failed. [MinimumRingLongitude,MaximumRingLongitude] of [110.0,110.0] are not "
       "properly ordered"},
      // A value that is no number passes no comparison, and so no check.
      {{{"MinimumRingRadius", "nan"}}, "Projection failed. [MinimumRingRadius] of [nan] is not valid"},
      {{{"MaximumRingRadius", "inf"}},
       "Projection failed. [MaximumRingRadius] of [inf] is not valid"},
      {{{"MaximumRingLongitude", "nan"}},
       "Projection failed. [MinimumRingLongitude,MaximumRingLongitude] of [20.0,nan] are not "
       "properly ordered"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Failed + renderedError(IException::UnclassifiedError, c.cause),
              failureOf([&] { ring(c.changes); }));
  }
}

TEST_F(RingPlane, RingRangesAndTheirKeywords) {
  // A minimum radius of exactly zero passes, while -1 is refused, so a range may start at the
  // centre.
  std::unique_ptr<RingPlaneProjection> fromCentre =
      ring({{"MinimumRingRadius", "0"}, {"RingLongitudeDirection", "Clockwise"}});
  EXPECT_TRUE(fromCentre->HasGroundRange());
  EXPECT_TRUE(fromCentre->IsClockwise());
  EXPECT_EQ("Clockwise", fromCentre->RingLongitudeDirectionString());
  EXPECT_EQ("360", fromCentre->RingLongitudeDomainString());
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The range comes back as longitude on x and radius on y: 20 to 110 and 0 to 140000000. The
  // clockwise direction does not turn the limits around.
  ASSERT_TRUE(fromCentre->XYRange(minX, maxX, minY, maxY));
  EXPECT_EQ(20.0, minX);
  EXPECT_EQ(110.0, maxX);
  EXPECT_EQ(0.0, minY);
  EXPECT_EQ(140000000.0, maxY);
  EXPECT_EQ(2, fromCentre->MappingRingRadii().keywords());
  EXPECT_EQ(2, fromCentre->MappingRingLongitudes().keywords());

  // Three of the four are no ring range: the Mapping group writes none of them.
  std::unique_ptr<RingPlaneProjection> partial = ring({{"MaximumRingLongitude", {}}});
  // One absent limit withdraws the whole range without an error, so callers have to ask
  // HasGroundRange() or look at the result of XYRange() before they use the limits.
  EXPECT_FALSE(partial->HasGroundRange());
  EXPECT_FALSE(partial->XYRange(minX, maxX, minY, maxY));
  QStringList names;
  for (const PvlKeyword &keyword : partial->Mapping()) {
    names << keyword.name();
  }
  EXPECT_EQ(QStringList({"TargetName", "ProjectionName", "RingLongitudeDirection",
                         "RingLongitudeDomain"}),
            names);
  // Both radii were given in the label, yet their group is empty, because the absent longitude
  // limit counts against all four.
  EXPECT_EQ(0, partial->MappingRingRadii().keywords());
}

TEST_F(RingPlane, UniversalRingLongitudesAreCounterclockwise) {
  std::unique_ptr<RingPlaneProjection> clockwise = ring({{"RingLongitudeDirection", "Clockwise"}});
  // Universal ring longitudes run counterclockwise, so 90 becomes 360 - 90 = 270 in this clockwise
  // projection. Setting 270 in the projection's own terms gives 90 back, and the radius is the
  // same in both.
  ASSERT_TRUE(clockwise->SetUniversalGround(1.2e8, 90.0));
  EXPECT_EQ(270.0, clockwise->RingLongitude());
  EXPECT_EQ(1.2e8, clockwise->RingRadius());
  ASSERT_TRUE(clockwise->SetGround(1.2e8, 270.0));
  EXPECT_EQ(90.0, clockwise->UniversalRingLongitude());
  EXPECT_EQ(1.2e8, clockwise->UniversalRingRadius());
  EXPECT_EQ(1.2e8, clockwise->LocalRadius());

  for (const char *direction : {"Clockwise", "CounterClockwise"}) {
    for (const char *domain : {"180", "360"}) {
      std::unique_ptr<RingPlaneProjection> projection =
          ring({{"RingLongitudeDirection", direction}, {"RingLongitudeDomain", domain}});
      // The list holds both ends of the circle, a negative value and one beyond a full turn: -90
      // has to come back as 270 and 400 as 40.
      for (double longitude : {0.0, 45.0, 180.0, 270.5, 360.0, -90.0, 400.0}) {
        ASSERT_TRUE(projection->SetUniversalGround(8e7, longitude));
        const double universal = projection->UniversalRingLongitude();
        EXPECT_TRUE(universal >= 0.0 && universal <= 360.0) << universal;
        // The remainder compares the angles modulo 360, so a 0 that returns as 360 passes: their
        // difference of -360 leaves 0.
        EXPECT_NEAR(0.0, std::remainder(longitude - universal, 360.0), 1e-12)
            << direction << " " << domain << " " << longitude;
      }
    }
  }
  // A Null radius is reported through the return value and the good flag, not through an
  // exception.
  EXPECT_FALSE(clockwise->SetUniversalGround(Null, 10.0));
  EXPECT_FALSE(clockwise->IsGood());
}

TEST_F(RingPlane, DefaultsSwapTheAxesOfEachOther) {
  std::unique_ptr<RingPlaneProjection> projection = ring();
  EXPECT_EQ(0.0, projection->TrueScaleRingRadius());
  // The two defaults are not inverses: SetGround() puts the longitude on x and the radius on y,
  // but SetCoordinate() reads x as the radius. Radius 1e8 at longitude 30 therefore comes back as
  // radius 30 at longitude 1e8.
  ASSERT_TRUE(projection->SetGround(1e8, 30.0));
  EXPECT_EQ(30.0, projection->XCoord());
  EXPECT_EQ(1e8, projection->YCoord());
  ASSERT_TRUE(projection->SetCoordinate(30.0, 1e8));
  EXPECT_EQ(30.0, projection->RingRadius());
  EXPECT_EQ(1e8, projection->RingLongitude());
  EXPECT_FALSE(projection->SetCoordinate(Null, 1.0));
  EXPECT_FALSE(projection->IsGood());
}

TEST_F(RingPlane, ConversionsAndTheirErrors) {
  // A change of direction negates the longitude and fits it to the domain: 30 becomes -30, which
  // stays in the 180 domain and turns into 330 in the 360 domain.
  EXPECT_EQ(-30.0, RingPlaneProjection::ToCounterClockwise(30.0, 180));
  EXPECT_EQ(330.0, RingPlaneProjection::ToClockwise(30.0, 360));
  // The 180 domain leaves out -180 and takes in 180. The 360 domain keeps 360 and does not fold it
  // to 0.
  EXPECT_EQ(180.0, RingPlaneProjection::To180Domain(-180.0));
  EXPECT_EQ(360.0, RingPlaneProjection::To360Domain(360.0));
  EXPECT_EQ(270.0, RingPlaneProjection::To360Domain(-90.0));
  const QString null = "[-1.79769313486231e+308] is invalid.";
  expectError([] { RingPlaneProjection::ToClockwise(Null, 180); }, IException::UnclassifiedError,
              "Unable to convert to Clockwise. The given ring longitude value " + null);
  // Domain 7 is wrong as well, but the complaint is about the longitude: the Null test comes
  // first.
  expectError([] { RingPlaneProjection::ToCounterClockwise(Null, 7); },
              IException::UnclassifiedError,
              "Unable to convert to CounterClockwise. The given ring longitude value " + null);
  expectError([] { RingPlaneProjection::ToCounterClockwise(10.0, 7); },
              IException::UnclassifiedError,
              "Unable to convert ring longitude.  Domain [7] is not 180 or 360.");
  expectError([] { RingPlaneProjection::To180Domain(Null); }, IException::UnclassifiedError,
              "Unable to convert to 180 degree domain. The given ring longitude value " + null);
  expectError([] { RingPlaneProjection::To360Domain(Null); }, IException::UnclassifiedError,
              "Unable to convert to 360 degree domain. The given ring longitude value " + null);
}

TEST_F(RingPlane, EqualityComparesDirectionAndDomain) {
  // A different resolution does not make two projections unequal, while a different direction or
  // domain does.
  EXPECT_TRUE(*ring({{"PixelResolution", "10"}}) == *ring({{"PixelResolution", "20"}}));
  EXPECT_TRUE(*ring() != *ring({{"RingLongitudeDomain", "180"}}));
  EXPECT_TRUE(*ring() != *ring({{"RingLongitudeDirection", "Clockwise"}}));
  // A triaxial projection is never the same as a ring-plane one.
  EXPECT_TRUE(*ring() != *create(triaxialMapping("Defaults")));
}

TEST_F(RingPlane, ScaleIsPixelsPerDegreeAtTheTrueScaleRadius) {
  std::unique_ptr<RingPlaneProjection> projection = ring();
  EXPECT_EQ(1.0, projection->Scale());
  // The resolution of 1000 does not show in the result, because the base gives a true scale radius
  // of 0 and the scale is proportional to that radius.
  projection->SetWorldMapper(std::make_unique<PFPixelMapper>(1000.0, 0.0, 0.0));
  EXPECT_EQ(0.0, projection->Scale());
}

TEST_F(RingPlane, MappingWritesItsKeywordsInOrder) {
  Pvl label = labelOf(ringMapping("RingDefaults", {{"TargetName", {}}, {"Rotation", "12"}}));
  std::unique_ptr<Projection> made = ProjectionFactory::RingsCreate(label);
  QStringList names;
  for (const PvlKeyword &keyword : made->Mapping()) {
    names << keyword.name();
  }
  // The keyword taken out of the label leaves no empty entry behind, and Rotation comes after the
  // range limits.
  EXPECT_EQ(QStringList({"ProjectionName", "RingLongitudeDirection", "RingLongitudeDomain",
                         "MinimumRingRadius", "MaximumRingRadius", "MinimumRingLongitude",
                         "MaximumRingLongitude", "Rotation"}),
            names);
}
