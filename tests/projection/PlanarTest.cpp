/*
 * Exercises the Planar ring projection: ground to plane coordinates, refusal of bad input, round
 * trips through a cube's pixel grid, the extent of a ring range and the Mapping group it writes.
 * Most tests build the projection from a shared ring Mapping group with a few keywords changed,
 * after the fixture has installed the plugins the factory works with. Setting a ground point or
 * coordinate stores the result in the projection, so each getter reports on the latest set call.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>

#include "FailureText.h"
#include "MappingLabels.h"
#include "PFPixelMapper.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "RingPlaneProjection.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class PlanarTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      static std::unique_ptr<RingPlaneProjection> planar(const KeywordChanges &changes = {}) {
        // Defaults are allowed because the shared group names no centre. It then comes from the
        // middle of the range: longitude (20 + 110) / 2 = 65 and radius (7e7 + 1.4e8) / 2 =
        // 1.05e8.
        return createAs<RingPlaneProjection>(ringMapping("Planar", changes), true);
      }
  };
}

TEST_F(PlanarTest, TheRingPlaneAsItLies) {
  struct Case {
    const char *direction;
    double radius;
    double longitude;
    double x;
    double y;
  };
  // Centre ring longitude 65, the middle of the ring range.
  const double r = 1e8;
  // The centre longitude lies on +x, and the angle from it is what counts: 155 - 65 = 90 degrees
  // lands on +y counterclockwise and on -y clockwise. At radius 0 every longitude is the origin.
  const Case cases[] = {
    {"CounterClockwise", r, 65.0, r, 0.0},
    {"CounterClockwise", r, 155.0, 0.0, r},
    {"CounterClockwise", r, 245.0, -r, 0.0},
    {"Clockwise", r, 155.0, 0.0, -r},
    {"Clockwise", r, -25.0, 0.0, r},
    {"Clockwise", 0.0, 12.0, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    std::unique_ptr<RingPlaneProjection> projection =
        planar({{"RingLongitudeDirection", c.direction}});
    ASSERT_TRUE(projection->SetGround(c.radius, c.longitude));
    EXPECT_NEAR(c.x, projection->XCoord(), 1e-6) << c.direction << " " << c.longitude;
    EXPECT_NEAR(c.y, projection->YCoord(), 1e-6) << c.direction << " " << c.longitude;
  }
  std::unique_ptr<RingPlaneProjection> projection = planar();
  EXPECT_FALSE(projection->SetGround(-1.0, 10.0));
  EXPECT_FALSE(projection->SetGround(Null, 10.0));
  EXPECT_FALSE(projection->SetGround(1e8, std::nan("")));
  EXPECT_FALSE(projection->SetGround(HUGE_VAL, 10.0));
  EXPECT_FALSE(projection->IsGood());
  // A good coordinate goes first, so that IsGood turning false below can only come from the
  // refused ones.
  ASSERT_TRUE(projection->SetCoordinate(r, 0.0));
  EXPECT_FALSE(projection->SetCoordinate(std::nan(""), 0.0));
  EXPECT_FALSE(projection->SetCoordinate(0.0, std::nan("")));
  EXPECT_FALSE(projection->IsGood());
}

TEST_F(PlanarTest, RefusesACentreThatIsNoNumber) {
  // The failure is a chain of three messages, compared whole; just the last one names the keyword
  // and its value.
  const QString invalid =
      "**I/O ERROR** Unable to initialize Projection information from group "
      "[Mapping].\n**ERROR** Projection failed.  Invalid label group [Mapping].\n";
  for (const char *keyword : {"CenterRingLongitude", "CenterRingRadius"}) {
    EXPECT_EQ(invalid + "**ERROR** Projection failed. [" + keyword + "] of [nan] is not valid.",
              failureOf([keyword] { planar({{keyword, "nan"}}); }))
        << keyword;
  }
}

TEST_F(PlanarTest, EveryConventionRoundTripsThroughTheCubeGrid) {
  for (const char *direction : {"Clockwise", "CounterClockwise"}) {
    for (const char *domain : {"180", "360"}) {
      // The corner at -1.5e8, 1.5e8 leaves room around the largest radius tested, 1.4e8. The
      // centre is given here instead of being left to defaults.
      Pvl label = labelOf(ringMapping("Planar", {{"RingLongitudeDirection", direction},
                                                 {"RingLongitudeDomain", domain},
                                                 {"CenterRingLongitude", "65"},
                                                 {"CenterRingRadius", "1e8"},
                                                 {"PixelResolution", "5000"},
                                                 {"UpperLeftCornerX", "-1.5e8"},
                                                 {"UpperLeftCornerY", "1.5e8"}}));
      std::unique_ptr<Projection> made = ProjectionFactory::RingsCreateFromCube(label);
      // Casting to a reference throws if the factory made another kind, so no null check is
      // needed.
      RingPlaneProjection &projection = dynamic_cast<RingPlaneProjection &>(*made);
      for (double radius : {1.0e7, 7.4e7, 1.4e8}) {
        for (double longitude : {0.0, 20.0, 65.0, 179.0, 181.0, 300.5, 359.9}) {
          ASSERT_TRUE(projection.SetUniversalGround(radius, longitude));
          // Feeds the pixel position from SetUniversalGround back in, so the values read below
          // come from the inverse calculation.
          ASSERT_TRUE(projection.SetWorld(projection.WorldX(), projection.WorldY()));
          const double own = projection.RingLongitude();
          // The projection's own longitude has to lie in its domain: 0 to 360 with both ends
          // allowed, or above -180 up to and including 180.
          EXPECT_TRUE(QString(domain) == "360" ? own >= 0.0 && own <= 360.0
                                               : own > -180.0 && own <= 180.0)
              << own;
          EXPECT_NEAR(radius, projection.UniversalRingRadius(), 1e-6);
          // The remainder folds whole turns away, so 359.9 and -0.1 count as the same longitude.
          EXPECT_NEAR(0.0, std::remainder(longitude - projection.UniversalRingLongitude(), 360.0),
                      1e-9)
              << direction << " " << domain << " " << radius << " " << longitude;
        }
      }
    }
  }
}

TEST_F(PlanarTest, XYRangeOfTheRingRange) {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  // Ring longitudes 20 to 110 around 65: 45 degrees either side of +x.
  ASSERT_TRUE(planar()->XYRange(minX, maxX, minY, maxY));
  const double half = std::sqrt(0.5);
  // The smallest x is on the inner ring at the range's ends, 7e7 * cos 45 = about 4.95e7. The
  // largest is on the outer ring at the centre longitude, where the cosine is 1.
  EXPECT_NEAR(7e7 * half, minX, 1e-6);
  EXPECT_NEAR(1.4e8, maxX, 1e-6);
  EXPECT_NEAR(-1.4e8 * half, minY, 1e-6);
  EXPECT_NEAR(1.4e8 * half, maxY, 1e-6);

  // A whole ring is the square around it.
  ASSERT_TRUE(planar({{"MinimumRingLongitude", "0"}, {"MaximumRingLongitude", "360"},
                      {"MinimumRingRadius", "0"}})
                  ->XYRange(minX, maxX, minY, maxY));
  EXPECT_NEAR(-1.4e8, minX, 1e-6);
  EXPECT_NEAR(1.4e8, maxX, 1e-6);
  EXPECT_NEAR(-1.4e8, minY, 1e-6);
  EXPECT_NEAR(1.4e8, maxY, 1e-6);
}

TEST_F(PlanarTest, XYRangeOfALongitudeRangeFarPastAWholeTurnEnds) {
  // Centred between its ends, such a range starts where a step of 90
  // degrees no longer changes the longitude.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  ASSERT_TRUE(planar({{"MinimumRingLongitude", "0"}, {"MaximumRingLongitude", "3.6e67"}})
                  ->XYRange(minX, maxX, minY, maxY));
  // Only bounds are checked: no extreme may lie outside the outer ring, and the call has to return
  // at all.
  for (double extreme : {minX, maxX, minY, maxY}) {
    EXPECT_LE(std::fabs(extreme), 1.4e8 + 1e-6);
  }
}

TEST_F(PlanarTest, TheMappingGroupWrittenReadsBackIntoTheSameProjection) {
  std::unique_ptr<RingPlaneProjection> original = planar({{"Rotation", "10"}});
  // With no centre radius given, true scale is at the middle of 7e7 and 1.4e8.
  EXPECT_EQ(1.05e8, original->TrueScaleRingRadius());
  Pvl label = labelOf(original->Mapping());
  // Defaults are not allowed this time, so the written group has to carry the centre keywords
  // itself.
  std::unique_ptr<RingPlaneProjection> again =
      createAs<RingPlaneProjection>(label.findGroup("Mapping"));
  EXPECT_TRUE(*original == *again);
  ASSERT_TRUE(original->SetUniversalGround(9e7, 33.0));
  ASSERT_TRUE(again->SetUniversalGround(9e7, 33.0));
  // Exact equality is meant: writing the keywords as text and reading them back must not shift the
  // result.
  EXPECT_EQ(original->XCoord(), again->XCoord());
  EXPECT_EQ(original->YCoord(), again->YCoord());
  EXPECT_TRUE(*again != *planar({{"CenterRingLongitude", "66"}}));
  EXPECT_TRUE(original->MappingRingRadii().hasKeyword("CenterRingRadius"));
  EXPECT_TRUE(original->MappingRingLongitudes().hasKeyword("CenterRingLongitude"));

  original->SetWorldMapper(std::make_unique<PFPixelMapper>(1000.0, 0.0, 0.0));
  // True scale radius over resolution is pixels per radian, 105000; times pi / 180 it is about
  // 1832.6 pixels per degree.
  EXPECT_DOUBLE_EQ(1.05e8 / 1000.0 * M_PI / 180.0, original->Scale());
}
