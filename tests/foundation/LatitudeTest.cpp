/*
 * Exercises Latitude, which holds a planetocentric angle and converts to and from planetographic
 * when it knows the planet's two radii. The tests cover construction from numbers, angles and
 * mapping groups, the check at the poles, range tests, addition and copying. Failures are caught
 * by failureOf and compared as complete text, with programmerError building most of the expected
 * messages. Tests that refuse a change also read the latitude afterwards, to show that the old
 * value survived.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <type_traits>

#include "Distance.h"
#include "FailureText.h"
#include "QtPrinting.h"
#include "IException.h"
#include "Latitude.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::programmerError;

namespace {
  const Distance MarsEquatorial(3396190.0, Distance::Meters);
  const Distance MarsPolar(3376200.0, Distance::Meters);
  // Planetographic partner of 45 degrees planetocentric. The tangent is scaled by the squared
  // ratio of the radii: (3396190 / 3376200)² is about 1.011877, and its arctangent is about
  // 45.3382 degrees.
  const double Planetographic45 = 45.33823195338079;

  // Builds a latitude without radii, which is enough for range checks and comparisons but not for
  // planetographic conversion.
  Latitude degrees(double value, Latitude::ErrorChecking errors = Latitude::RejectPastPole) {
    return Latitude(value, Angle::Degrees, errors);
  }

  // Holds just the radii and the latitude type. With both radii present no TargetName is needed,
  // and tests remove or omit keywords to reach the failures.
  PvlGroup marsMapping(const QString &latitudeType) {
    PvlGroup group("Mapping");
    group += PvlKeyword("EquatorialRadius", "3396190.0", "meters");
    group += PvlKeyword("PolarRadius", "3376200.0", "meters");
    group += PvlKeyword("LatitudeType", latitudeType);
    return group;
  }

  const QString PastPoleConversion = programmerError(
      "Latitudes outside of the -90/90 range cannot be converted between Planetographic and "
      "Planetocentric");
  const QString InvalidPlanetographic =
      programmerError("Invalid planetographic latitudes are not currently supported");
}

TEST(Latitude, ConvertsToAndFromPlanetographic) {
  const Latitude latitude(45.0, MarsEquatorial, MarsPolar, Latitude::Planetocentric,
                          Angle::Degrees);
  EXPECT_NEAR(Planetographic45, latitude.planetographic(Angle::Degrees), 1e-12);
  EXPECT_NEAR(45.0, latitude.planetocentric(Angle::Degrees), 1e-12);
  // The value it holds is planetocentric.
  EXPECT_NEAR(45.0, latitude.degrees(), 1e-12);
  EXPECT_NEAR(M_PI / 4, latitude.radians(), 1e-15);

  const Latitude fromGraphic(Planetographic45, MarsEquatorial, MarsPolar,
                             Latitude::Planetographic, Angle::Degrees);
  // The comparison with a plain Angle looks at the stored planetocentric value, so the
  // planetographic input has to be converted on construction.
  EXPECT_TRUE(fromGraphic == Angle(45.0, Angle::Degrees));

  Latitude southern(latitude);
  // The setter replaces the value but uses the radii copied from the other latitude. A negative
  // input shows that the conversion keeps the sign.
  southern.setPlanetographic(-Planetographic45, Angle::Degrees);
  EXPECT_TRUE(southern == Angle(-45.0, Angle::Degrees));

  const Distance radius(1000.0, Distance::Meters);
  // With equal radii the squared ratio is 1, so both kinds of latitude agree, in degrees and in
  // radians.
  const Latitude onSphere(30.0, radius, radius, Latitude::Planetocentric, Angle::Degrees);
  EXPECT_NEAR(30.0, onSphere.planetographic(Angle::Degrees), 1e-12);
  EXPECT_NEAR(M_PI / 6, onSphere.planetographic(Angle::Radians), 1e-15);
}

TEST(Latitude, PolesAreCheckedOnlyWhenAsked) {
  // The poles themselves are valid; the refusal starts beyond them, as 90.0001 shows.
  EXPECT_DOUBLE_EQ(90.0, degrees(90.0).planetocentric(Angle::Degrees));
  EXPECT_DOUBLE_EQ(-90.0, degrees(-90.0).planetocentric(Angle::Degrees));
  EXPECT_EQ(programmerError("Latitudes past 90 degrees are not valid. The latitude [90.0001 "
                            "degrees] is not allowed"),
            failureOf([] { degrees(90.0001); }));
  EXPECT_EQ(programmerError("Latitudes past 90 degrees are not valid. The latitude [-120.0 "
                            "degrees] is not allowed"),
            failureOf([] { degrees(-120.0); }));
  EXPECT_DOUBLE_EQ(120.0, degrees(120.0, Latitude::PermitPastPole).planetocentric(Angle::Degrees));

  // Null gives an invalid latitude instead of a failure, whichever checking mode is chosen.
  EXPECT_FALSE(degrees(Null).isValid());
  EXPECT_FALSE(degrees(Null, Latitude::PermitPastPole).isValid());
  EXPECT_FALSE(Latitude().isValid());

  Latitude kept = degrees(10.0);
  // The value is checked before it is stored, so the failed call leaves 10 degrees in place.
  EXPECT_NE("no failure", failureOf([&] { kept.setPlanetocentric(100.0, Angle::Degrees); }));
  EXPECT_DOUBLE_EQ(10.0, kept.planetocentric(Angle::Degrees));

  // Storing through the angle's own setter is not range checked.
  Angle &asAngle = kept;
  asAngle = Angle(100.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(100.0, kept.planetocentric(Angle::Degrees));
}

TEST(Latitude, PlanetographicNeedsRadii) {
  EXPECT_EQ(programmerError("Latitude [30.0 degrees] cannot be converted to Planetographic "
                            "without the planetary radii, please use the other Latitude "
                            "constructor"),
            failureOf([] { degrees(30.0).planetographic(Angle::Degrees); }));

  Latitude withoutRadii = degrees(30.0);
  // This message repeats the number as it was passed, here 0.5 radians and without a unit, whereas
  // the opposite direction reports the held value in degrees.
  EXPECT_EQ(programmerError("Latitude [0.5] cannot be converted to Planetocentic without the "
                            "planetary radii, please use the other Latitude constructor"),
            failureOf([&] { withoutRadii.setPlanetographic(0.5, Angle::Radians); }));

  // Invalid radii give no meaningful ratio and count as none.
  const Latitude invalidRadii(30.0, Distance(), Distance(), Latitude::Planetocentric,
                              Angle::Degrees);
  EXPECT_EQ(programmerError("Latitude [30.0 degrees] cannot be converted to Planetographic "
                            "without the planetary radii, please use the other Latitude "
                            "constructor"),
            failureOf([&] { invalidRadii.planetographic(Angle::Degrees); }));
}

TEST(Latitude, PlanetographicRefusesInvalidAndPastPoleValues) {
  // Valid radii are supplied so that the refusal comes from the value and not from missing radii.
  const Latitude invalid(Null, MarsEquatorial, MarsPolar, Latitude::Planetocentric,
                         Angle::Degrees);
  EXPECT_EQ(InvalidPlanetographic, failureOf([&] { invalid.planetographic(Angle::Degrees); }));

  // PermitPastPole lets 95 degrees be stored, but the conversion refuses it all the same.
  const Latitude pastPole(95.0, MarsEquatorial, MarsPolar, Latitude::Planetocentric,
                          Angle::Degrees, Latitude::PermitPastPole);
  EXPECT_EQ(PastPoleConversion, failureOf([&] { pastPole.planetographic(Angle::Degrees); }));

  Latitude latitude(10.0, MarsEquatorial, MarsPolar, Latitude::Planetocentric, Angle::Degrees);
  // Neither failed call may touch the stored 10 degrees, which the last line of the test confirms.
  EXPECT_EQ(InvalidPlanetographic,
            failureOf([&] { latitude.setPlanetographic(Null, Angle::Degrees); }));
  EXPECT_EQ(PastPoleConversion,
            failureOf([&] { latitude.setPlanetographic(95.0, Angle::Degrees); }));
  EXPECT_DOUBLE_EQ(10.0, latitude.planetocentric(Angle::Degrees));
}

TEST(Latitude, RefusesAnUnknownCoordinateType) {
  // The enumeration holds every int, so an unknown one reaches the refusal intact.
  EXPECT_TRUE((std::is_same<std::underlying_type<Latitude::CoordinateType>::type, int>::value));
  for (int type : {2, -1}) {
    EXPECT_EQ(programmerError("Enumeration value [" + QString::number(type) +
                              "] is not a valid CoordinateType"),
              failureOf([&] {
                // The temporary exists just to run the constructor, which has to refuse the type.
                Latitude(10.0, MarsEquatorial, MarsPolar,
                         static_cast<Latitude::CoordinateType>(type), Angle::Degrees);
              }));
  }
}

TEST(Latitude, ReadsTheMappingGroup) {
  const Latitude centric(45.0, marsMapping("Planetocentric"), Angle::Degrees);
  EXPECT_NEAR(45.0, centric.planetocentric(Angle::Degrees), 1e-12);
  EXPECT_NEAR(Planetographic45, centric.planetographic(Angle::Degrees), 1e-12);

  const Latitude graphic(Planetographic45, marsMapping("Planetographic"), Angle::Degrees);
  // The stored angle has to be 45, not the 45.338 that was passed, which shows that LatitudeType
  // decides how the number is read.
  EXPECT_NEAR(45.0, graphic.planetocentric(Angle::Degrees), 1e-10);

  // An Angle carries its own unit, so this constructor needs no unit argument.
  const Latitude fromAngle(Angle(Planetographic45, Angle::Degrees),
                           marsMapping("Planetographic"));
  EXPECT_NEAR(45.0, fromAngle.planetocentric(Angle::Degrees), 1e-10);

  // The type name is matched with its capital letter; lower case is refused instead of falling
  // back to a default.
  EXPECT_EQ(programmerError("Latitude type [planetocentric] is not recognized"),
            failureOf([] { Latitude(45.0, marsMapping("planetocentric"), Angle::Degrees); }));

  PvlGroup noType = marsMapping("Planetocentric");
  noType.deleteKeyword("LatitudeType");
  EXPECT_EQ("**ERROR** PVL Keyword [LatitudeType] does not exist in [Group = Mapping].",
            failureOf([&] { Latitude(45.0, noType, Angle::Degrees); }));

  PvlGroup noRadiiNoTarget("Mapping");
  // One radius is not enough. With EquatorialRadius absent, the radii are sought through the
  // target, so the message names TargetName and not the missing radius.
  noRadiiNoTarget += PvlKeyword("PolarRadius", "3376200.0");
  noRadiiNoTarget += PvlKeyword("LatitudeType", "Planetocentric");
  EXPECT_EQ("**ERROR** PVL Keyword [TargetName] does not exist in [Group = Mapping].",
            failureOf([&] { Latitude(45.0, noRadiiNoTarget, Angle::Degrees); }));
}

TEST(Latitude, TestsRanges) {
  // Both ends belong to the range, so a range of a single value contains that value.
  EXPECT_TRUE(degrees(10.0).inRange(degrees(10.0), degrees(10.0)));
  EXPECT_TRUE(degrees(90.0).inRange(degrees(-90.0), degrees(90.0)));
  EXPECT_TRUE(degrees(-90.0).inRange(degrees(-90.0), degrees(90.0)));
  EXPECT_TRUE(degrees(0.0).inRange(degrees(-10.0), degrees(10.0)));
  EXPECT_FALSE(degrees(10.000001).inRange(degrees(0.0), degrees(10.0)));
  EXPECT_FALSE(degrees(-0.000001).inRange(degrees(0.0), degrees(10.0)));

  // A reversed range is reported as a user error and is not read as wrapping around a pole.
  EXPECT_EQ("**USER ERROR** Minimum latitude [20.0] degrees is greater than maximum latitude "
            "[10.0] degrees.",
            failureOf([] { degrees(15.0).inRange(degrees(20.0), degrees(10.0)); }));
  // The validity check comes from the angle comparison that inRange performs, hence the wording
  // about an operator.
  EXPECT_EQ(programmerError("Cannot compare a invalid angles with the > operator"),
            failureOf([] { Latitude().inRange(degrees(0.0), degrees(10.0)); }));
}

TEST(Latitude, AddsAnglesInEitherSense) {
  const Latitude start(40.0, MarsEquatorial, MarsPolar, Latitude::Planetocentric, Angle::Degrees);
  const Angle five(5.0, Angle::Degrees);

  // The angle is added to the planetocentric value: 40 + 5 = 45.
  const Latitude centric = start.add(five, MarsEquatorial, MarsPolar, Latitude::Planetocentric);
  EXPECT_NEAR(45.0, centric.planetocentric(Angle::Degrees), 1e-12);

  // Here the 5 degrees are added to the planetographic value and the sum is converted back, so the
  // stored result differs slightly from the 45 above.
  const Latitude graphic = start.add(five, MarsEquatorial, MarsPolar, Latitude::Planetographic);
  EXPECT_NEAR(start.planetographic(Angle::Degrees) + 5.0, graphic.planetographic(Angle::Degrees),
              1e-10);

  // The mapping group supplies the same radii and the sense of the addition, so the result has to
  // match the explicit call.
  const Latitude fromMapping = start.add(five, marsMapping("Planetographic"));
  EXPECT_NEAR(graphic.planetocentric(Angle::Degrees), fromMapping.planetocentric(Angle::Degrees),
              1e-12);

  // Unlike the constructor, add does not throw on an unknown type; it returns an invalid latitude
  // that the caller has to test for.
  EXPECT_FALSE(start.add(five, MarsEquatorial, MarsPolar,
                         static_cast<Latitude::CoordinateType>(3)).isValid());
  // 40 + 55 = 95 lies past the pole, so the sum is refused like a directly constructed latitude.
  EXPECT_EQ(programmerError("Latitudes past 90 degrees are not valid. The latitude [95.0 "
                            "degrees] is not allowed"),
            failureOf([&] {
              start.add(Angle(55.0, Angle::Degrees), MarsEquatorial, MarsPolar,
                        Latitude::Planetocentric);
            }));
}

TEST(Latitude, CopyAndAssignmentCarryTheRadii) {
  const Latitude withRadii(45.0, MarsEquatorial, MarsPolar, Latitude::Planetocentric,
                           Angle::Degrees);
  const Latitude copy(withRadii);
  EXPECT_NEAR(Planetographic45, copy.planetographic(Angle::Degrees), 1e-12);

  // The target starts without radii, so the conversion can succeed only if assignment brings them
  // along.
  Latitude assigned = degrees(10.0);
  assigned = withRadii;
  EXPECT_NEAR(Planetographic45, assigned.planetographic(Angle::Degrees), 1e-12);

  // Assigning a latitude without radii also takes the old ones away. Keeping them would let the
  // conversion below succeed with radii that do not belong to the new value.
  assigned = degrees(20.0);
  EXPECT_DOUBLE_EQ(20.0, assigned.planetocentric(Angle::Degrees));
  EXPECT_NE("no failure", failureOf([&] { assigned.planetographic(Angle::Degrees); }));

  // The mode comes along: a permissive latitude stays permissive.
  Latitude permissive = degrees(10.0);
  permissive = degrees(100.0, Latitude::PermitPastPole);
  EXPECT_DOUBLE_EQ(100.0, permissive.planetocentric(Angle::Degrees));
}
