/*
 * Checks the triaxial projection base by itself: construction from a Mapping group, ellipsoid
 * formulas, conversions of longitude and latitude, ground positions in universal terms, scale,
 * equality and the written Mapping group. A small subclass opens the formula helpers and is
 * constructed directly, so most tests do without the plugins; the last one installs them. The
 * static conversions are tested with plain numbers, and the tests of universal ground use them to
 * work out what to expect. The default group behind the expectations has radii 3396190 and
 * 3376200, latitudes 10 to 50, Planetocentric, PositiveEast and domain 360.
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
#include "SpecialPixel.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The triaxial base with its helpers for concrete projections in reach.
  class Exposed : public TProjection {
    public:
      // Delegates to the private constructor, because TProjection is built from a whole label and
      // not from a bare group.
      explicit Exposed(const PvlGroup &mapping) : Exposed(labelOf(mapping)) {
      }

      // Matches the name that mapping() asks for below.
      QString Name() const override {
        return "Exposed";
      }

      QString Version() const override {
        return "0";
      }

      using TProjection::e4Compute;
      using TProjection::mCompute;
      using TProjection::phi2Compute;
      using TProjection::qCompute;
      using TProjection::tCompute;

    private:
      // Takes the label by value, so that the temporary from the public constructor becomes a
      // named object. It can then bind to a plain reference, and it lives until the base is built.
      explicit Exposed(Pvl label) : TProjection(label) {
      }
  };

  // In a change, a text sets the keyword and {} takes it out of the default group.
  PvlGroup mapping(const KeywordChanges &changes = {}) {
    return triaxialMapping("Exposed", changes);
  }

  // One line stands before the cause here, because these tests call the constructor directly. A
  // projection created by name has an I/O error in front of it as well, as the ring-plane tests
  // show.
  const QString InvalidMapping = "**ERROR** Projection failed.  Invalid label group [Mapping].\n";
}

TEST(TProjectionConstruction, RefusesMappingGroupsInOrder) {
  struct Case {
    KeywordChanges changes;
    QString cause;
  };
  // Rows with one change show what a check refuses, and the row with two bad values shows which
  // check comes first. Names are matched with their case, so planetocentric fails. Equal limits
  // are refused as badly ordered, and a polar radius half a metre above the equatorial one is
  // already too large. Without EquatorialRadius the message speaks of target radii, because the
  // group names no target to look them up by.
  const std::vector<Case> cases = {
      {{{"EquatorialRadius", {}}},
       "Projection failed. No target radii are available through keywords [EquatorialRadius and "
       "PolarRadius] or [TargetName]"},
      {{{"EquatorialRadius", "0"}},
       "Projection failed. Invalid value for keyword [EquatorialRadius]. It must be greater than "
       "zero"},
      {{{"PolarRadius", "-1"}},
       "Projection failed. Invalid value for keyword [PolarRadius]. It must be greater than zero"},
      {{{"LatitudeType", "planetocentric"}},
       "Projection failed. Invalid value for keyword [LatitudeType] must be [Planetographic or "
       "Planetocentric]"},
      {{{"LongitudeDirection", "East"}},
       "Projection failed. Invalid value for keyword [LongitudeDirection] must be [PositiveWest or "
       "PositiveEast]"},
      {{{"LongitudeDomain", "90"}},
       "Projection failed. Invalid value for keyword [LongitudeDomain] must be [180 or 360]"},
      {{{"LongitudeDomain", {}}},
       "PVL Keyword [LongitudeDomain] does not exist in [Group = Mapping]"},
      {{{"MinimumLatitude", "-91"}},
       "Projection failed. [MinimumLatitude] of [-91.0] is outside the range of [-90:90]"},
      {{{"MaximumLatitude", "90.5"}},
       "Projection failed. [MaximumLatitude] of [90.5] is outside the range of [-90:90]"},
      {{{"MinimumLatitude", "20"}, {"MaximumLatitude", "20"}},
       "Projection failed. [MinimumLatitude,MaximumLatitude] of [20.0,20.0] are not properly "
       "ordered"},
      {{{"MaximumLongitude", "100"}},
       "Projection failed. [MinimumLongitude,MaximumLongitude] of [100.0,100.0] are not properly "
       "ordered"},
      {{{"PolarRadius", "3396190.5"}},
       "Projection failed. Invalid keyword value(s). [EquatorialRadius] = 3396190.0 must be "
       "greater than or equal to [PolarRadius] = 3396190.5"},
      // The radii are compared last, after every other check has passed.
      {{{"PolarRadius", "3396190.5"}, {"MaximumLatitude", "95"}},
       "Projection failed. [MaximumLatitude] of [95.0] is outside the range of [-90:90]"},
      {{{"MinimumLongitude", "west"}}, "Failed to convert string [west] to a double"},
      // A value that is no number passes no comparison, and so no check.
      {{{"EquatorialRadius", "nan"}},
       "Projection failed. Invalid value for keyword [EquatorialRadius]. It must be greater than "
       "zero"},
      {{{"PolarRadius", "nan"}},
       "Projection failed. Invalid value for keyword [PolarRadius]. It must be greater than zero"},
      {{{"MinimumLatitude", "nan"}},
       "Projection failed. [MinimumLatitude] of [nan] is outside the range of [-90:90]"},
      {{{"MaximumLongitude", "nan"}},
       "Projection failed. [MinimumLongitude,MaximumLongitude] of [100.0,nan] are not properly "
       "ordered"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(InvalidMapping + renderedError(IException::UnclassifiedError, c.cause),
              failureOf([&] { Exposed projection(mapping(c.changes)); }));
  }
}

TEST(TProjectionConstruction, AcceptsWhatTheChecksLeaveOpen) {
  // Longitude limits have no range check, and the domain does not bind them.
  Exposed wide(mapping({{"MinimumLongitude", "-180"}, {"MaximumLongitude", "180"}}));
  // The limits are kept as written under the default domain of 360: nothing folds -180 into 0 to
  // 360.
  EXPECT_TRUE(wide.HasGroundRange());
  EXPECT_EQ(-180.0, wide.MinimumLongitude());
  EXPECT_EQ(180.0, wide.MaximumLongitude());

  // Three of the four limits are no ground range, and no error.
  Exposed partial(mapping({{"MaximumLongitude", {}}}));
  EXPECT_FALSE(partial.HasGroundRange());
  // Reads 0 although the label says 10: with one limit absent, the others are not reported either.
  EXPECT_EQ(0.0, partial.MinimumLatitude());
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  EXPECT_FALSE(partial.XYRange(minX, maxX, minY, maxY));
  EXPECT_TRUE(partial.MappingLatitudes().keywords() == 0);

  // The values passed in are overwritten, not merged: minY goes in as 0 and comes out as 10.
  EXPECT_TRUE(wide.XYRange(minX, maxX, minY, maxY));
  EXPECT_EQ(-180.0, minX);
  EXPECT_EQ(180.0, maxX);
  EXPECT_EQ(10.0, minY);
  EXPECT_EQ(50.0, maxY);
  double unset = Null;
  // The incoming values are looked at all the same. A Null in minY makes the call fail, even
  // though this projection has a full ground range.
  EXPECT_FALSE(wide.XYRange(minX, maxX, unset, maxY));
}

TEST(TProjectionConstruction, RadiiOfANamedTargetServeTheProjectionOnly) {
  // With both radii taken out, the target name is what supplies them.
  Exposed projection(
      mapping({{"EquatorialRadius", {}}, {"PolarRadius", {}}, {"TargetName", "Mars"}}));
  EXPECT_EQ(3396190.0, projection.EquatorialRadius());
  EXPECT_EQ(3376200.0, projection.PolarRadius());
  // The written group repeats what the label gave. Radii found through the target name serve the
  // calculations but do not appear here, so a reader of the group has to look them up again.
  const PvlGroup written = projection.Mapping();
  EXPECT_FALSE(written.hasKeyword("EquatorialRadius"));
  EXPECT_FALSE(written.hasKeyword("PolarRadius"));

  // A single radius is not completed by an assumption such as a sphere: without a target name it
  // fails just as if both were absent.
  EXPECT_EQ(InvalidMapping + "**ERROR** Projection failed. No target radii are available through "
                             "keywords [EquatorialRadius and PolarRadius] or [TargetName].",
            failureOf([] { Exposed alone(mapping({{"PolarRadius", {}}})); }));
}

TEST(TProjectionEllipsoid, RadiusEccentricityAndTheFormulaQuantities) {
  // Axes of 5 and 4 give round numbers: the eccentricity e is sqrt(1 - 16/25) = 0.6 and its square
  // is 0.36. The 1.6 and 0.4 in the formulas below are 1 + e and 1 - e.
  Exposed oblate(mapping({{"EquatorialRadius", "5"}, {"PolarRadius", "4"}}));
  EXPECT_DOUBLE_EQ(0.6, oblate.Eccentricity());
  // The local radius runs from the equatorial axis at latitude 0 to the polar axis at 90. Its
  // argument is in degrees, while the formula helpers below work in radians.
  EXPECT_DOUBLE_EQ(5.0, oblate.LocalRadius(0.0));
  EXPECT_DOUBLE_EQ(4.0, oblate.LocalRadius(90.0));
  EXPECT_DOUBLE_EQ(std::sqrt(std::pow(1.6, 1.6) * std::pow(0.4, 0.4)), oblate.e4Compute());
  // The helper takes the sine and the cosine separately, so a caller has to compute both from the
  // same latitude.
  EXPECT_DOUBLE_EQ(std::cos(0.5) / std::sqrt(1.0 - 0.36 * std::sin(0.5) * std::sin(0.5)),
                   oblate.mCompute(std::sin(0.5), std::cos(0.5)));
  // The conformal latitude and its inverse undo each other.
  for (double phi : {-1.2, -0.3, 0.0, 0.7, 1.5}) {
    // The values of phi lie on both sides of the equator, where t passes through 1: it is larger
    // in the south and shrinks towards the north pole.
    EXPECT_NEAR(phi, oblate.phi2Compute(oblate.tCompute(phi, std::sin(phi))), 1e-10) << phi;
  }
  // At the north pole t is exactly zero, not merely small.
  EXPECT_EQ(0.0, oblate.tCompute(M_PI_2, 1.0));
  // q at the pole of an ellipsoid of eccentricity e.
  EXPECT_DOUBLE_EQ(1.0 - 0.64 / 1.2 * std::log(0.4 / 1.6), oblate.qCompute(1.0));

  // Equal radii make a sphere. The eccentricity is 0, the radius is the same at latitude 37 as at
  // the equator, and e4 is 1 because both of its powers are 1 to the 1. The formula for q divides
  // by the eccentricity, so a sphere has to be refused there.
  Exposed sphere(mapping({{"PolarRadius", "3396190.0"}}));
  EXPECT_EQ(0.0, sphere.Eccentricity());
  EXPECT_EQ(3396190.0, sphere.LocalRadius(37.0));
  EXPECT_EQ(1.0, sphere.e4Compute());
  expectError([&] { sphere.qCompute(0.5); }, IException::UnclassifiedError,
              "Snyder's q variable should only be computed for ellipsoidal projections.");
  // Without an argument the projection's current latitude is used, and that is Null as long as no
  // position has been set.
  expectError([&] { sphere.LocalRadius(); }, IException::UnclassifiedError,
              "Unable to calculate local radius. The given latitude value "
              "[-1.79769313486231e+308] is invalid.");
}

TEST(TProjectionConversions, LongitudeDomainsAndDirections) {
  struct Case {
    double (*conversion)(double);
    double longitude;
    double expected;
  };
  // The 180 domain reaches from above -180 up to 180, so -180 becomes 180 and 190 becomes 190 -
  // 360 = -170. The 360 domain keeps both 0 and 360, and a value that is a rounding error above
  // 360 comes back unchanged instead of dropping to almost 0. From 720.5 two full turns are taken
  // off, which leaves 0.5.
  const Case cases[] = {
    {&TProjection::To180Domain, 180.0, 180.0},
    {&TProjection::To180Domain, -180.0, 180.0},
    {&TProjection::To180Domain, 190.0, -170.0},
    {&TProjection::To180Domain, -30.0, -30.0},
    {&TProjection::To360Domain, 360.0, 360.0},
    {&TProjection::To360Domain, 360.0000000000001, 360.0000000000001},
    {&TProjection::To360Domain, -90.0, 270.0},
    {&TProjection::To360Domain, 720.5, 0.5},
    {&TProjection::To360Domain, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, c.conversion(c.longitude)) << c.longitude;
  }
  // The longitude is negated and then fitted to the domain: 90 becomes -90, which is 270 in the
  // 360 domain. Input beyond one turn is folded as well: 370 becomes -370 and ends as -10.
  EXPECT_EQ(270.0, TProjection::ToPositiveWest(90.0, 360));
  EXPECT_EQ(-90.0, TProjection::ToPositiveWest(90.0, 180));
  EXPECT_EQ(350.0, TProjection::ToPositiveEast(10.0, 360));
  EXPECT_EQ(-10.0, TProjection::ToPositiveEast(370.0, 180));

  // The longitude itself is fine here, so the domain is what gets refused.
  expectError([] { TProjection::ToPositiveEast(10.0, 90); }, IException::UnclassifiedError,
              "Unable to convert longitude.  Domain [90] is not 180 or 360.");
  // The Null test comes before the domain test.
  expectError([] { TProjection::ToPositiveEast(Null, 90); }, IException::UnclassifiedError,
              "Unable to convert to PositiveEast. The given longitude value "
              "[-1.79769313486231e+308] is invalid.");
  expectError([] { TProjection::ToPositiveWest(Null, 360); }, IException::UnclassifiedError,
              "Unable to convert to PositiveWest. The given longitude value "
              "[-1.79769313486231e+308] is invalid.");
  expectError([] { TProjection::To180Domain(Null); }, IException::UnclassifiedError,
              "Unable to convert to 180 degree domain. The given longitude value "
              "[-1.79769313486231e+308] is invalid.");
  expectError([] { TProjection::To360Domain(Null); }, IException::UnclassifiedError,
              "Unable to convert to 360 degree domain. The given longitude value "
              "[-1.79769313486231e+308] is invalid.");
}

TEST(TProjectionConversions, LatitudeTypes) {
  const double a = 3396190.0;
  const double b = 3376200.0;
  // The two latitudes are tied by tan(graphic) = (a/b)² tan(centric), so with a above b the
  // planetographic one lies farther from the equator. At 45 degrees (a/b)² is about 1.01188, and
  // the arctangent of that is the 45.338 expected below. At the equator and the poles both are
  // equal, hence the comparison with greater or equal.
  for (double lat : {-90.0, -60.0, -0.5, 0.0, 12.25, 45.0, 89.999, 90.0}) {
    const double graphic = TProjection::ToPlanetographic(lat, a, b);
    EXPECT_NEAR(lat, TProjection::ToPlanetocentric(graphic, a, b), 1e-12) << lat;
    EXPECT_GE(std::fabs(graphic), std::fabs(lat)) << lat;
  }
  EXPECT_NEAR(45.33823195338079, TProjection::ToPlanetographic(45.0, a, b), 1e-12);
  // A pole reached through rounding is the pole for the planetographic
  // conversion only.
  EXPECT_EQ(90.0, TProjection::ToPlanetographic(90.0000000000001, a, b));
  EXPECT_EQ(-90.0, TProjection::ToPlanetographic(-90.0000000000001, a, b));
  // The message shows 90.0 because the text rounds the value; the number itself lies just above
  // 90.
  expectError([&] { TProjection::ToPlanetocentric(90.0000000000001, a, b); },
              IException::UnclassifiedError,
              "Unable to convert to Planetocentric. The given latitude value [90.0] is invalid.");
  // Half a degree is more than rounding, so this conversion refuses it too.
  expectError([&] { TProjection::ToPlanetographic(90.5, a, b); }, IException::UnclassifiedError,
              "Unable to convert to Planetographic. The given latitude value [90.5] is invalid.");
  expectError([&] { TProjection::ToPlanetographic(Null, a, b); }, IException::UnclassifiedError,
              "Unable to convert to Planetographic. The given latitude value "
              "[-1.79769313486231e+308] is invalid.");
}

TEST(TProjectionUniversalGround, EveryConventionRoundTrips) {
  // The positions take in both poles, both ends of the longitude circle, a negative longitude and
  // one beyond two turns: 725 stands for 5.
  const double lats[] = {-90.0, -45.5, 0.0, 30.0, 89.5, 90.0};
  const double lons[] = {0.0, 10.0, 179.5, 180.0, 190.0, 359.0, 360.0, -30.0, 725.0};
  for (const char *type : {"Planetocentric", "Planetographic"}) {
    for (const char *direction : {"PositiveEast", "PositiveWest"}) {
      for (const char *domain : {"360", "180"}) {
        Exposed projection(mapping({{"LatitudeType", type},
                                    {"LongitudeDirection", direction},
                                    {"LongitudeDomain", domain}}));
        // One projection serves all positions of a convention, so each call has to replace what
        // the last one set.
        for (double lat : lats) {
          for (double lon : lons) {
            // Universal terms are planetocentric latitude and positive-east longitude from 0 to
            // 360. This call converts them to the projection's own conventions, and the universal
            // getters convert them back, so an error in one of the two directions shows up as a
            // difference.
            ASSERT_TRUE(projection.SetUniversalGround(lat, lon));
            const QString where = QString("%1 %2 %3 at %4, %5").arg(type, direction, domain)
                                      .arg(lat).arg(lon);
            EXPECT_NEAR(lat, projection.UniversalLatitude(), 1e-10) << where.toStdString();
            // Within the projection's domain, in its direction.
            const double own = projection.Longitude();
            // The 360 domain holds both of its ends, whereas the 180 domain leaves out -180.
            EXPECT_TRUE(QString(domain) == "360" ? own >= 0.0 && own <= 360.0
                                                 : own > -180.0 && own <= 180.0)
                << where.toStdString() << " gave " << own;
            const double expected = TProjection::To360Domain(lon);
            const double universal = projection.UniversalLongitude();
            // Compared modulo 360, because 0 and 360 are the same meridian and either may come
            // back.
            EXPECT_NEAR(0.0, std::remainder(expected - universal, 360.0), 1e-10)
                << where.toStdString();
          }
        }
      }
    }
  }
}

TEST(TProjectionUniversalGround, PositiveWestPlanetographicIn180) {
  Exposed projection(mapping({{"LatitudeType", "Planetographic"},
                              {"LongitudeDirection", "PositiveWest"},
                              {"LongitudeDomain", "180"}}));
  // 350 east is 360 - 350 = 10 west, which already lies within the 180 domain. The planetocentric
  // latitude of 10 is held as a slightly larger planetographic one.
  EXPECT_TRUE(projection.SetUniversalGround(10.0, 350.0));
  EXPECT_EQ(10.0, projection.Longitude());
  EXPECT_DOUBLE_EQ(TProjection::ToPlanetographic(10.0, 3396190.0, 3376200.0),
                   projection.Latitude());
  // A Null is answered with false and leaves the position not good, while a number outside the
  // latitude range throws. Callers have to be ready for both.
  EXPECT_FALSE(projection.SetUniversalGround(Null, 10.0));
  EXPECT_FALSE(projection.IsGood());
  expectError([&] { projection.SetUniversalGround(91.0, 10.0); }, IException::UnclassifiedError,
              "Unable to convert to Planetographic. The given latitude value [91.0] is invalid.");
}

TEST(TProjectionUniversalGround, NothingSetIsNothingToConvert) {
  // The latitude type is planetographic so that reading the universal latitude has to convert, and
  // thus meets the Null of a position that was never set.
  Exposed graphic(mapping({{"LatitudeType", "Planetographic"}}));
  expectError([&] { graphic.UniversalLatitude(); }, IException::UnclassifiedError,
              "Unable to convert to Planetocentric. The given latitude value "
              "[-1.79769313486231e+308] is invalid.");
  // The longitude is already positive east, so the complaint comes from the fit to the 360 domain.
  expectError([&] { graphic.UniversalLongitude(); }, IException::UnclassifiedError,
              "Unable to convert to 360 degree domain. The given longitude value "
              "[-1.79769313486231e+308] is invalid.");
}

TEST(TProjectionScale, IsPixelsPerRadianAtTheTrueScaleLatitude) {
  // The radii are equal to keep the sum simple: 1000000 metres per radian at 100 metres per pixel
  // make 10000 pixels per radian.
  Exposed projection(mapping({{"EquatorialRadius", "1000000"}, {"PolarRadius", "1000000"}}));
  // Without a world mapper there is no resolution to work with, and the scale is 1.
  EXPECT_EQ(1.0, projection.Scale());
  projection.SetWorldMapper(std::make_unique<PFPixelMapper>(100.0, 0.0, 0.0));
  // 10,000 pixels per radian; the Scale keyword would say 174.53 per degree.
  EXPECT_DOUBLE_EQ(10000.0, projection.Scale());
}

TEST(TProjectionEquality, RadiiAndConventionsButNotTheDomain) {
  Exposed reference(mapping());
  // The domains 180 and 360 are two ways to write the same meridians, and equality passes over
  // them. Ring-plane projections differ here: they do compare the domain.
  Exposed otherDomain(mapping({{"LongitudeDomain", "180"}}));
  EXPECT_TRUE(reference == otherDomain);
  // Each entry changes one keyword. Half a metre in either radius is enough to make two
  // projections unequal.
  const KeywordChanges differences[] = {
    {{"LongitudeDirection", "PositiveWest"}},
    {{"LatitudeType", "Planetographic"}},
    {{"EquatorialRadius", "3396190.5"}},
    {{"PolarRadius", "3376200.5"}},
  };
  for (const KeywordChanges &difference : differences) {
    Exposed other(mapping(difference));
    EXPECT_TRUE(reference != other) << difference[0].first.toStdString();
  }
}

TEST(TProjectionMapping, CopiesTheKnownKeywordsInTheirOrder) {
  PvlGroup given = mapping({{"Rotation", "15"}, {"PixelResolution", "100"}, {"Scale", "5"},
                            {"TargetName", "Mars"}, {"CenterLongitude", "120"}});
  Exposed projection(given);
  QStringList names;
  for (const PvlKeyword &keyword : projection.Mapping()) {
    names << keyword.name();
  }
  // The order comes from the projection code, and Rotation is last. CenterLongitude was in the
  // label but is not written, so a projection that uses it has to add it to the group itself.
  EXPECT_EQ(QStringList({"TargetName", "ProjectionName", "EquatorialRadius", "PolarRadius",
                         "LatitudeType", "LongitudeDirection", "LongitudeDomain", "PixelResolution",
                         "Scale", "MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                         "MaximumLongitude", "Rotation"}),
            names);
  EXPECT_EQ("50.0", projection.MappingLatitudes()["MaximumLatitude"][0]);
  // The group holds the two longitude limits alone, without the direction or the domain.
  EXPECT_EQ(2, projection.MappingLongitudes().keywords());
  EXPECT_EQ("Planetocentric", projection.LatitudeTypeString());
  EXPECT_EQ("PositiveEast", projection.LongitudeDirectionString());
  EXPECT_EQ("360", projection.LongitudeDomainString());
}

TEST(TProjectionDefaults, GroundAndCoordinateSwapTheAxesOfEachOther) {
  // Defaults is created by name, unlike Exposed, so the plugins have to be installed first.
  installProjectionPlugins();
  std::unique_ptr<TProjection> projection = createAs<TProjection>(triaxialMapping("Defaults"));
  EXPECT_EQ(0.0, projection->TrueScaleLatitude());
  EXPECT_FALSE(projection->IsEquatorialCylindrical());

  // Latitude 10 and longitude 20 become x = 20 and y = 10: the longitude goes on x.
  ASSERT_TRUE(projection->SetGround(10.0, 20.0));
  EXPECT_EQ(20.0, projection->XCoord());
  EXPECT_EQ(10.0, projection->YCoord());
  // Kept as the base gives it: the inverse default reads the latitude from
  // x, so a round trip through the defaults swaps latitude and longitude.
  ASSERT_TRUE(projection->SetCoordinate(projection->XCoord(), projection->YCoord()));
  EXPECT_EQ(20.0, projection->Latitude());
  EXPECT_EQ(10.0, projection->Longitude());

  // A Null in one argument is enough, be it the latitude here or y further down: the setter
  // returns false and the position is no longer good.
  EXPECT_FALSE(projection->SetGround(Null, 20.0));
  EXPECT_FALSE(projection->IsGood());
  EXPECT_FALSE(projection->SetCoordinate(5.0, Null));
  EXPECT_FALSE(projection->IsGood());
  projection->XYRangeCheck(Null, 3.0);
  EXPECT_FALSE(projection->IsGood());
}
