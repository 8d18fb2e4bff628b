/*
 * Checks the equirectangular and sinusoidal projections through their shared TProjection
 * interface, from ground to map and back. Each test layers keyword changes over a default mapping
 * group, creates a projection from it, sets one point and reads the results. A projection holds
 * the state of the last point set, so a set call has to succeed before its coordinates mean
 * anything. Closed formulas are tested on a sphere, while the comparisons between latitude types
 * need the ellipsoid, where those types differ. The last test compares complete error texts for
 * unusable centres.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>

#include "FailureText.h"
#include "MappingLabels.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The expected values are computed from this radius, so it has to stay equal to the PolarRadius
  // text in sphere().
  const double R = 3396190.0;
  const double Radians = M_PI / 180.0;

  // The helpers are static so that the captureless lambdas handed to failureOf can call them
  // without a fixture object.
  class TriaxialProjections : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! Either projection on Mars's ellipsoid, centred in the ground range.
      static PvlGroup centred(const QString &name, const KeywordChanges &changes = {}) {
        // The range tests rely on a ground range of longitudes 100 to 160 and latitudes 10 to 50,
        // which puts 130 and 30 in its middle.
        PvlGroup mapping = triaxialMapping(name, {{"CenterLongitude", "130.0"}});
        if (name == "Equirectangular") {
          change(mapping, {{"CenterLatitude", "30.0"}});
        }
        // The caller's changes go in last, so they win over the centres set above. An empty value
        // list removes the keyword, which the tests of defaults and errors depend on.
        change(mapping, changes);
        return mapping;
      }

      static PvlGroup sphere(const QString &name, const KeywordChanges &changes = {}) {
        // With the polar radius equal to the equatorial one, planetocentric and planetographic
        // latitudes coincide and the plain spherical formulas hold.
        PvlGroup mapping = centred(name, {{"PolarRadius", "3396190.0"}});
        change(mapping, changes);
        return mapping;
      }
  };

  const char *const Projections[] = {"Equirectangular", "Sinusoidal"};
}

TEST_F(TriaxialProjections, SphericalFormulas) {
  struct Case {
    const char *projection;
    double lat;
    double lon;
    double x;
    double y;
  };
  // Equirectangular x is scaled by the cosine of the centre latitude, not of the point's own
  // latitude. At 45, 140 the offset is 10 degrees, so x is about 513334 and y about 2667361.
  const double cos30 = std::cos(30.0 * Radians);
  // Longitude 0 lies 130 degrees west of the centre, hence the factor -130 and not 230. At a pole
  // the equirectangular map keeps its full width, while the sinusoidal one shrinks to x = 0.
  const Case cases[] = {
    {"Equirectangular", 45.0, 140.0, R * cos30 * 10.0 * Radians, R * 45.0 * Radians},
    {"Equirectangular", -90.0, 0.0, R * cos30 * -130.0 * Radians, R * -90.0 * Radians},
    {"Equirectangular", 0.0, 130.0, 0.0, 0.0},
    {"Sinusoidal", 45.0, 140.0, R * std::cos(45.0 * Radians) * 10.0 * Radians, R * 45.0 * Radians},
    {"Sinusoidal", -60.0, 0.0, R * 0.5 * -130.0 * Radians, R * -60.0 * Radians},
    {"Sinusoidal", 90.0, 200.0, 0.0, R * 90.0 * Radians},
  };
  for (const Case &c : cases) {
    std::unique_ptr<TProjection> projection = createAs<TProjection>(sphere(c.projection));
    ASSERT_TRUE(projection->SetGround(c.lat, c.lon));
    EXPECT_NEAR(c.x, projection->XCoord(), 1e-6) << c.projection << " " << c.lat << " " << c.lon;
    EXPECT_NEAR(c.y, projection->YCoord(), 1e-6) << c.projection << " " << c.lat << " " << c.lon;
  }
}

// Two projections, two body shapes, two latitude types, two directions and two domains make 32
// labels, each tried on 49 ground points.
TEST_F(TriaxialProjections, EveryConventionRoundTripsThroughTheCubeGrid) {
  const double lats[] = {-90.0, -62.5, -10.0, 0.0, 33.3, 89.0, 90.0};
  const double lons[] = {0.0, 45.0, 129.0, 130.0, 200.5, 309.0, 359.5};
  for (const char *name : Projections) {
    for (const bool ellipsoid : {true, false}) {
      for (const char *type : {"Planetocentric", "Planetographic"}) {
        for (const char *direction : {"PositiveEast", "PositiveWest"}) {
          for (const char *domain : {"360", "180"}) {
            PvlGroup mapping = ellipsoid ? centred(name) : sphere(name);
            // The resolution and the upper left corner tie x/y to samples and lines. Points may
            // fall outside the grid: on the sinusoidal sphere the equator at longitude 0 has x
            // near -7705704, which is a sample near -18800, and it still has to convert back.
            change(mapping, {{"LatitudeType", type},
                             {"LongitudeDirection", direction},
                             {"LongitudeDomain", domain},
                             {"PixelResolution", "250.0"},
                             {"UpperLeftCornerX", "-3000000.0"},
                             {"UpperLeftCornerY", "6000000.0"}});
            Pvl label = labelOf(mapping);
            std::unique_ptr<Projection> made = ProjectionFactory::CreateFromCube(label);
            // Casting to a reference throws if the factory made another kind of projection, where
            // a pointer cast would give null. The reference is valid only as long as made owns the
            // object.
            TProjection &projection = dynamic_cast<TProjection &>(*made);
            for (double lat : lats) {
              for (double lon : lons) {
                const QString where = QString("%1 %2 %3 %4 %5 at %6, %7")
                                          .arg(name, ellipsoid ? "ellipsoid" : "sphere", type,
                                               direction, domain)
                                          .arg(lat)
                                          .arg(lon);
                ASSERT_TRUE(projection.SetUniversalGround(lat, lon)) << where.toStdString();
                // Both values are copied before SetWorld, which replaces the current point.
                const double sample = projection.WorldX();
                const double line = projection.WorldY();
                ASSERT_TRUE(projection.SetWorld(sample, line)) << where.toStdString();
                EXPECT_NEAR(lat, projection.UniversalLatitude(), 1e-9) << where.toStdString();
                // At the poles every longitude is the same point.
                if (std::fabs(lat) < 90.0) {
                  // The remainder is the signed distance to the nearest full turn, so 0 and
                  // 359.9999999999 differ by 1e-10 and not by almost 360.
                  EXPECT_NEAR(0.0, std::remainder(lon - projection.UniversalLongitude(), 360.0),
                              1e-9)
                      << where.toStdString();
                }
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(TriaxialProjections, TheMapIsTheSameInEveryConvention) {
  for (const char *name : Projections) {
    // The reference for the two labels below: the same ground point has to get the same x and y
    // however the label counts its angles.
    std::unique_ptr<TProjection> east = createAs<TProjection>(centred(name));
    // The same centre meridian, counted westward and in the 180 domain.
    std::unique_ptr<TProjection> west = createAs<TProjection>(centred(
        name, {{"LongitudeDirection", "PositiveWest"}, {"CenterLongitude", "-130"},
               {"LongitudeDomain", "180"}, {"MinimumLongitude", "-160"},
               {"MaximumLongitude", "-100"}}));
    // CenterLatitude is read in the label's own latitude type, so the planetocentric 30 has to be
    // given as about 30.29 planetographic. Seventeen significant digits carry the double through
    // the text unchanged; rounding would shift the scale of the map.
    std::unique_ptr<TProjection> graphic = createAs<TProjection>(centred(
        name, {{"LatitudeType", "Planetographic"},
               {"CenterLatitude", QString::number(TProjection::ToPlanetographic(30.0, R, 3376200.0),
                                                  'g', 17)}}));
    for (double lat : {-45.0, 0.0, 20.0, 71.0}) {
      for (double lon : {100.0, 130.0, 175.0}) {
        ASSERT_TRUE(east->SetUniversalGround(lat, lon));
        ASSERT_TRUE(west->SetUniversalGround(lat, lon));
        ASSERT_TRUE(graphic->SetUniversalGround(lat, lon));
        EXPECT_NEAR(east->XCoord(), west->XCoord(), 1e-6) << name << " " << lat << " " << lon;
        EXPECT_NEAR(east->YCoord(), west->YCoord(), 1e-6) << name << " " << lat << " " << lon;
        EXPECT_NEAR(east->XCoord(), graphic->XCoord(), 1e-6) << name << " " << lat << " " << lon;
        EXPECT_NEAR(east->YCoord(), graphic->YCoord(), 1e-6) << name << " " << lat << " " << lon;
      }
    }
    // x grows eastward.
    ASSERT_TRUE(west->SetUniversalGround(0.0, 131.0));
    // Longitude 131 is one degree east of the centre, so x is positive even though this label
    // counts longitudes westward.
    EXPECT_GT(west->XCoord(), 0.0);
  }
}

TEST_F(TriaxialProjections, TheMappingGroupWrittenReadsBackIntoTheSameProjection) {
  for (const char *name : Projections) {
    // The second argument allows default centres, which replace the two removed keywords with the
    // middle of the ground range: (100 + 160) / 2 = 130.
    std::unique_ptr<TProjection> original = createAs<TProjection>(
        centred(name, {{"CenterLongitude", {}}, {"CenterLatitude", {}}, {"Rotation", "20"}}), true);
    Pvl label = labelOf(original->Mapping());
    // Defaults are not allowed here, so an equirectangular projection can be created only if
    // Mapping() wrote out the centre latitude it had worked out.
    std::unique_ptr<TProjection> again = createAs<TProjection>(label.findGroup("Mapping"));
    EXPECT_TRUE(*original == *again) << name;
    ASSERT_TRUE(original->SetUniversalGround(22.0, 111.0));
    ASSERT_TRUE(again->SetUniversalGround(22.0, 111.0));
    // The comparison is exact on purpose: writing the group and reading it back must not lose a
    // single bit of the parameters.
    EXPECT_EQ(original->XCoord(), again->XCoord()) << name;
    EXPECT_EQ(original->YCoord(), again->YCoord()) << name;
    EXPECT_EQ("130.0", label.findGroup("Mapping")["CenterLongitude"][0]) << name;

    // A different centre is a different projection.
    std::unique_ptr<TProjection> moved =
        createAs<TProjection>(centred(name, {{"CenterLongitude", "131"}}));
    EXPECT_TRUE(*moved != *createAs<TProjection>(centred(name))) << name;
  }
  std::unique_ptr<TProjection> equirectangular = createAs<TProjection>(centred("Equirectangular"));
  EXPECT_TRUE(equirectangular->MappingLatitudes().hasKeyword("CenterLatitude"));
  EXPECT_TRUE(equirectangular->MappingLongitudes().hasKeyword("CenterLongitude"));
  EXPECT_TRUE(equirectangular->IsEquatorialCylindrical());
  // The scale is true at the centre latitude for equirectangular, and at the equator for
  // sinusoidal whatever its centre longitude.
  EXPECT_EQ(30.0, equirectangular->TrueScaleLatitude());
  std::unique_ptr<TProjection> sinusoidal = createAs<TProjection>(centred("Sinusoidal"));
  EXPECT_FALSE(sinusoidal->IsEquatorialCylindrical());
  EXPECT_EQ(0.0, sinusoidal->TrueScaleLatitude());
}

TEST_F(TriaxialProjections, XYRangesOfTheGroundRange) {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::unique_ptr<TProjection> equirectangular = createAs<TProjection>(sphere("Equirectangular"));
  ASSERT_TRUE(equirectangular->XYRange(minX, maxX, minY, maxY));
  const double cos30 = std::cos(30.0 * Radians);
  // The range of 100 to 160 reaches 30 degrees to each side of the centre at 130.
  EXPECT_NEAR(R * cos30 * -30.0 * Radians, minX, 1e-6);
  EXPECT_NEAR(R * cos30 * 30.0 * Radians, maxX, 1e-6);
  EXPECT_NEAR(R * 10.0 * Radians, minY, 1e-6);
  EXPECT_NEAR(R * 50.0 * Radians, maxY, 1e-6);

  // Across the equator the widest parallel is the equator itself.
  std::unique_ptr<TProjection> sinusoidal =
      createAs<TProjection>(sphere("Sinusoidal", {{"MinimumLatitude", "-20"}}));
  ASSERT_TRUE(sinusoidal->XYRange(minX, maxX, minY, maxY));
  // Latitudes -20 to 50 include 0, where the cosine is 1. Looking only at the two edges would give
  // too narrow a range.
  EXPECT_NEAR(R * -30.0 * Radians, minX, 1e-6);
  EXPECT_NEAR(R * 30.0 * Radians, maxX, 1e-6);
  EXPECT_NEAR(R * -20.0 * Radians, minY, 1e-6);
  // North of the equator the range's southern edge is.
  sinusoidal = createAs<TProjection>(sphere("Sinusoidal"));
  ASSERT_TRUE(sinusoidal->XYRange(minX, maxX, minY, maxY));
  // For latitudes 10 to 50 the widest parallel is at 10, which gives about 1.751 million, against
  // 1.778 million at the equator.
  EXPECT_NEAR(R * std::cos(10.0 * Radians) * 30.0 * Radians, maxX, 1e-6);

  // A range across the meridian opposite the centre reaches both edges.
  sinusoidal = createAs<TProjection>(sphere("Sinusoidal", {{"CenterLongitude", "0"},
                                                           {"MinimumLongitude", "0"},
                                                           {"MaximumLongitude", "360"},
                                                           {"MinimumLatitude", "-20"}}));
  ASSERT_TRUE(sinusoidal->XYRange(minX, maxX, minY, maxY));
  // Longitudes 0 and 360 both lie on the central meridian, where x is 0, so the extremes come from
  // the meridian at 180 inside the range and not from its ends.
  EXPECT_NEAR(-R * M_PI, minX, 1e-6);
  EXPECT_NEAR(R * M_PI, maxX, 1e-6);

  // A projection can be created without a complete ground range, but it then has no x/y range to
  // report.
  std::unique_ptr<TProjection> noRange =
      createAs<TProjection>(sphere("Sinusoidal", {{"MinimumLatitude", {}}}));
  EXPECT_FALSE(noRange->XYRange(minX, maxX, minY, maxY));
}

TEST_F(TriaxialProjections, PointsOffTheMapHaveNoGround) {
  for (const char *name : Projections) {
    std::unique_ptr<TProjection> projection = createAs<TProjection>(centred(name));
    EXPECT_FALSE(projection->SetGround(90.5, 130.0)) << name;
    EXPECT_FALSE(projection->SetGround(std::nan(""), 130.0)) << name;
    EXPECT_FALSE(projection->SetGround(30.0, std::nan(""))) << name;
    EXPECT_FALSE(projection->SetGround(30.0, HUGE_VAL)) << name;
    EXPECT_FALSE(projection->SetCoordinate(std::nan(""), 0.0)) << name;
    EXPECT_FALSE(projection->SetGround(Null, 130.0)) << name;
    // This y is a tenth beyond the quarter circumference, roughly latitude 99, so no ground lies
    // there.
    EXPECT_FALSE(projection->SetCoordinate(0.0, 1.1 * R * M_PI_2)) << name;
    EXPECT_FALSE(projection->SetCoordinate(0.0, std::nan(""))) << name;
    // IsGood reports on the latest call, so this has to follow a refused point directly. The next
    // call shows that a failure does not stick.
    EXPECT_FALSE(projection->IsGood()) << name;
    EXPECT_TRUE(projection->SetCoordinate(0.0, 0.0)) << name;
    EXPECT_NEAR(130.0, projection->Longitude(), 1e-12) << name;
  }
  // Every ground point lies on the sinusoidal map, the short way round from
  // the centre, whatever the domain makes of its longitude.
  std::unique_ptr<TProjection> sinusoidal =
      createAs<TProjection>(sphere("Sinusoidal", {{"LongitudeDomain", "180"}}));
  // In the 180 domain 200 becomes -160, which is -290 degrees from the centre. Adding a full turn
  // gives the 70 degrees expected below.
  ASSERT_TRUE(sinusoidal->SetUniversalGround(0.0, 200.0));
  EXPECT_NEAR(R * 70.0 * Radians, sinusoidal->XCoord(), 1e-6);
  // Half a turn from the central meridian the map ends; at the pole it is a
  // single point.
  EXPECT_TRUE(sinusoidal->SetCoordinate(R * M_PI * 0.999, 0.0));
  // A factor of 1.001 is 180.18 degrees from the centre, which would repeat ground already shown
  // at the other edge.
  EXPECT_FALSE(sinusoidal->SetCoordinate(R * M_PI * 1.001, 0.0));
  EXPECT_TRUE(sinusoidal->SetCoordinate(0.0, R * M_PI_2));
  EXPECT_FALSE(sinusoidal->SetCoordinate(1.0, R * M_PI_2));
}

TEST_F(TriaxialProjections, RotationTurnsThePlaneAndTheInverseUndoesIt) {
  std::unique_ptr<TProjection> plain = createAs<TProjection>(sphere("Equirectangular"));
  std::unique_ptr<TProjection> turned =
      createAs<TProjection>(sphere("Equirectangular", {{"Rotation", "90"}}));
  ASSERT_TRUE(plain->SetGround(20.0, 140.0));
  ASSERT_TRUE(turned->SetGround(20.0, 140.0));
  // A rotation of 90 maps (x, y) to (y, -x): the plain point near (513334, 1185494) lands near
  // (1185494, -513334).
  EXPECT_NEAR(plain->YCoord(), turned->XCoord(), 1e-6);
  EXPECT_NEAR(-plain->XCoord(), turned->YCoord(), 1e-6);
  ASSERT_TRUE(turned->SetCoordinate(turned->XCoord(), turned->YCoord()));
  EXPECT_NEAR(20.0, turned->Latitude(), 1e-12);
  EXPECT_NEAR(140.0, turned->Longitude(), 1e-12);
}

TEST_F(TriaxialProjections, CentresAreRequiredUnlessDefaultsAreAllowed) {
  // The two outer messages that precede each specific cause, outermost first. The tests compare
  // the whole text, so a change of wording or nesting shows up here.
  const QString invalid =
      "**I/O ERROR** Unable to initialize Projection information from group "
      "[Mapping].\n**ERROR** Projection failed.  Invalid label group [Mapping].\n";
  EXPECT_EQ(invalid + "**ERROR** PVL Keyword [CenterLatitude] does not exist in [Group = Mapping].",
            failureOf([] { create(centred("Equirectangular", {{"CenterLatitude", {}}})); }));
  // At a centre latitude of 90 the cosine is 0 and every x would collapse to 0, so the poles
  // themselves are excluded.
  EXPECT_EQ(invalid +
                "**ERROR** Projection failed. [CenterLatitude] of [90.0] must lie between -90 "
                "and 90, both excluded.",
            failureOf([] {
              create(centred("Equirectangular", {{"CenterLatitude", "90"}}));
            }));
  // A centre that is no finite number would give every point NaN coordinates.
  const struct {
    const char *projection;
    const char *keyword;
    const char *value;
  } notNumbers[] = {
    {"Equirectangular", "CenterLongitude", "nan"},
    {"Sinusoidal", "CenterLongitude", "nan"},
    {"Equirectangular", "CenterLatitude", "nan"},
  };
  for (const auto &c : notNumbers) {
    // A centre latitude of nan gets this message and not the one about the limits, so the check
    // for a finite number has to come first.
    EXPECT_EQ(invalid + "**ERROR** Projection failed. [" + c.keyword + "] of [" + c.value +
                  "] is not valid.",
              failureOf([&c] { create(centred(c.projection, {{c.keyword, c.value}})); }))
        << c.projection << " " << c.keyword;
  }
  // Defaults come from the ground range, which must then be there.
  EXPECT_EQ(invalid + "**ERROR** PVL Keyword [MinimumLongitude] does not exist in [Group = "
                      "Mapping].",
            failureOf([] {
              // With defaults allowed, the error names the missing range keyword and not the
              // centre that was to be derived from it.
              create(centred("Sinusoidal", {{"CenterLongitude", {}}, {"MinimumLongitude", {}}}),
                     true);
            }));
}
