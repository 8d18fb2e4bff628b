/*
 * Checks Distance, a length that refuses negative values, and Displacement, its signed
 * counterpart, which is what subtracting one Distance from another gives. Special pixel values
 * make either of them invalid; arithmetic passes that state on, while the ordering comparisons
 * refuse it. Refusals are compared by their full text, with programmerError building the expected
 * message and failureOf running the action. Several tests read the object again after a refused
 * call to show that its value was kept.
 */
#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <type_traits>

#include "Displacement.h"
#include "Distance.h"
#include "FailureText.h"
#include "QtPrinting.h"
#include "IException.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::programmerError;

namespace {
  // Takes the number as the message prints it, which is in meters whatever unit the caller used:
  // -2.5 kilometers is reported as "-2500.0".
  QString negativeDistance(const QString &meters) {
    return programmerError("Negative distances are not supported, the value [" + meters +
                           " meters] cannot be stored in the Distance class");
  }
}

TEST(Distance, ConvertsBetweenUnits) {
  EXPECT_EQ(1000.0, Distance(1.0, Distance::Kilometers).meters());
  // One solar radius counts as 6.9599e8 meters, hence 6.9599e5 kilometers. EXPECT_EQ compares
  // doubles without a tolerance, so the conversions must give exactly these values.
  EXPECT_EQ(6.9599e5, Distance(1.0, Distance::SolarRadii).kilometers());
  EXPECT_EQ(1.0, Distance(1000.0, Distance::Meters).kilometers());
  EXPECT_EQ(1.0, Distance(6.9599e8, Distance::Meters).solarRadii());

  Distance distance;
  distance.setKilometers(2.5);
  EXPECT_EQ(2500.0, distance.meters());
  distance.setSolarRadii(2.0);
  EXPECT_EQ(1.39198e9, distance.meters());
  distance.setMeters(7.0);
  EXPECT_EQ(7.0, distance.distance(Distance::Meters));
}

TEST(Distance, PixelsNeedAFactorExceptInTheConstructor) {
  // Without a factor, the constructor takes pixels as meters.
  EXPECT_EQ(5.0, Distance(5.0, Distance::Pixels).meters());

  // The second argument is the number of pixels per meter: 10 pixels at 2.0 per meter make 5
  // meters, and pixels(2.0) multiplies back to 10.
  const Distance tenPixels(10.0, 2.0);
  EXPECT_EQ(5.0, tenPixels.meters());
  EXPECT_EQ(10.0, tenPixels.pixels(2.0));

  Distance distance(3.0, Distance::Meters);
  // Replaces the 3 meters from the constructor: 8 pixels at 4 per meter are 2 meters.
  distance.setPixels(8.0, 4.0);
  EXPECT_EQ(2.0, distance.meters());

  EXPECT_EQ(programmerError("Cannot setDistance with pixels, must convert to another unit first"),
            failureOf([&] { distance.setDistance(5.0, Distance::Pixels); }));
  EXPECT_EQ(programmerError("Cannot call distance() with pixels, ask for another unit"),
            failureOf([&] { distance.distance(Distance::Pixels); }));
  // Neither refusal touched the 2 meters left by setPixels.
  EXPECT_EQ(2.0, distance.meters());
}

TEST(Distance, RefusesUnknownUnits) {
  // The enumeration holds every int, so an unknown one reaches the refusal intact.
  EXPECT_TRUE((std::is_same<std::underlying_type<Distance::Units>::type, int>::value));
  Distance distance(1.0, Distance::Meters);
  for (int unit : {4, -1}) {
    const QString expected = programmerError("Distance does not understand the enumerated value [" +
                                             QString::number(unit) + "] as a unit");
    EXPECT_EQ(expected,
              failureOf([&] { distance.setDistance(1.0, static_cast<Distance::Units>(unit)); }));
    EXPECT_EQ(expected, failureOf([&] { distance.distance(static_cast<Distance::Units>(unit)); }));
  }
  EXPECT_EQ(1.0, distance.meters());
}

TEST(Distance, SpecialValuesMakeItInvalid) {
  EXPECT_FALSE(Distance().isValid());
  // A special value is no error here: the constructors return an invalid Distance without
  // throwing, and the pixel form does the same.
  EXPECT_FALSE(Distance(Null, Distance::Meters).isValid());
  EXPECT_FALSE(Distance(Hrs, Distance::Kilometers).isValid());
  EXPECT_FALSE(Distance(Null, 2.0).isValid());
  // Even an unknown unit is not looked at for a special value.
  EXPECT_FALSE(Distance(Null, static_cast<Distance::Units>(9)).isValid());
  // An invalid distance prints as empty text; a valid one prints in meters, whatever unit it was
  // made from.
  EXPECT_EQ("", Distance().toString());
  EXPECT_EQ("1500.0 meters", Distance(1.5, Distance::Kilometers).toString());
}

TEST(Distance, RefusesNegativeValues) {
  EXPECT_EQ(negativeDistance("-1.0"), failureOf([] { Distance(-1.0, Distance::Meters); }));
  EXPECT_EQ(negativeDistance("-2500.0"), failureOf([] { Distance(-2.5, Distance::Kilometers); }));

  Distance three(3.0, Distance::Meters);
  // 3 - 5 is -2, which a Distance cannot hold, so the compound form fails where the binary minus
  // would give a Displacement. The message names the result, not the operand.
  EXPECT_EQ(negativeDistance("-2.0"), failureOf([&] { three -= Distance(5.0, Distance::Meters); }));
  EXPECT_EQ(3.0, three.meters());
  // The product itself must be a Distance, so building it fails even though the result is
  // discarded.
  EXPECT_EQ(negativeDistance("-3.0"), failureOf([&] { three * -1.0; }));
  EXPECT_EQ(negativeDistance("-3.0"), failureOf([&] { three *= -1.0; }));
  EXPECT_EQ(3.0, three.meters());
}

TEST(Distance, DifferenceIsADisplacementThatMayBeNegative) {
  const Displacement difference = Distance(3.0, Distance::Meters) - Distance(5.0, Distance::Meters);
  EXPECT_TRUE(difference.isValid());
  EXPECT_EQ(-2.0, difference.meters());
  // One invalid operand is enough to make the difference invalid; nothing is thrown.
  EXPECT_FALSE((Distance() - Distance(1.0, Distance::Meters)).isValid());
}

TEST(Distance, ArithmeticWithInvalidOperands) {
  const Distance two(2.0, Distance::Meters);
  EXPECT_EQ(5.0, (two + Distance(3.0, Distance::Meters)).meters());
  EXPECT_EQ(6.0, (two * 3.0).meters());
  EXPECT_EQ(6.0, (3.0 * two).meters());
  EXPECT_EQ(0.5, (two / 4.0).meters());
  // Dividing by another Distance gives a plain ratio, 2 / 4 = 0.5, while dividing by a number
  // gives a Distance.
  EXPECT_EQ(0.5, two / Distance(4.0, Distance::Meters));

  EXPECT_FALSE((two + Distance()).isValid());
  EXPECT_FALSE((two / Null).isValid());
  EXPECT_FALSE((two * Null).isValid());
  EXPECT_FALSE((Distance() * 2.0).isValid());
  // The ratio is a bare double with no invalid state of its own, so Null marks it.
  EXPECT_EQ(Null, two / Distance());

  // Positive infinity is not negative, so it is stored.
  EXPECT_EQ(std::numeric_limits<double>::infinity(), (two / 0.0).meters());

  Distance accumulated(1.0, Distance::Meters);
  accumulated += Distance(2.0, Distance::Meters);
  EXPECT_EQ(3.0, accumulated.meters());
  accumulated /= 2.0;
  EXPECT_EQ(1.5, accumulated.meters());
  // The compound operators pass on invalidity as well: Null as a factor, or an invalid Distance
  // added below, replaces a good value with an invalid one.
  accumulated *= Null;
  EXPECT_FALSE(accumulated.isValid());
  Distance added(1.0, Distance::Meters);
  added += Distance();
  EXPECT_FALSE(added.isValid());
}

TEST(Distance, ComparesExactly) {
  const Distance one(1.0, Distance::Meters);
  // Doubles just above 1.0 lie about 2.2e-16 apart, so adding 1e-15 gives a different number. A
  // comparison with a wider tolerance would fail here.
  EXPECT_TRUE(one < Distance(1.0 + 1e-15, Distance::Meters));
  EXPECT_TRUE(Distance(2.0, Distance::Meters) > one);
  EXPECT_TRUE(one == Distance(0.001, Distance::Kilometers));
  // Equality accepts invalid operands: two invalid distances are equal, and an invalid one differs
  // from a valid one. The ordering operators below throw instead.
  EXPECT_TRUE(Distance() == Distance());
  EXPECT_FALSE(Distance() == one);

  // The invalid operand stands on the left for < and on the right for >, so between them the two
  // cases cover both sides. The cast to void drops the unused result.
  EXPECT_EQ(programmerError("Distance has not been initialized, you must initialize it first "
                            "before comparing with another distance using [<]"),
            failureOf([&] { (void)(Distance() < one); }));
  EXPECT_EQ(programmerError("Distance has not been initialized, you must initialize it first "
                            "before comparing with another distance using [>]"),
            failureOf([&] { (void)(one > Distance()); }));
}

TEST(Distance, CopyAndAssignment) {
  const Distance original(4.0, Distance::Meters);
  Distance copy(original);
  EXPECT_EQ(4.0, copy.meters());
  Distance assigned(1.0, Distance::Meters);
  // Assignment may replace a valid value with an invalid one, and a later assignment makes the
  // object valid again.
  assigned = Distance();
  EXPECT_FALSE(assigned.isValid());
  assigned = original;
  EXPECT_EQ(4.0, assigned.meters());
}

TEST(Displacement, HoldsSignedValues) {
  const Displacement displacement(-5.0, Displacement::Meters);
  EXPECT_TRUE(displacement.isValid());
  EXPECT_EQ(-0.005, displacement.kilometers());
  EXPECT_EQ(-2000.0, Displacement(-2.0, Displacement::Kilometers).meters());
  // Pixels without a factor are taken as meters, as in Distance; with a factor they are divided,
  // so -10 at 2.0 per meter is -5 meters.
  EXPECT_EQ(5.0, Displacement(5.0, Displacement::Pixels).meters());
  EXPECT_EQ(-5.0, Displacement(-10.0, 2.0).meters());
  EXPECT_EQ(-10.0, Displacement(-10.0, 2.0).pixels(2.0));

  EXPECT_FALSE(Displacement().isValid());
  // Converting from a Distance carries the invalid state over as well as the value.
  EXPECT_FALSE(Displacement(Distance()).isValid());
  EXPECT_FALSE(Displacement(Hrs, Displacement::Meters).isValid());
  EXPECT_EQ(7.0, Displacement(Distance(7.0, Distance::Meters)).meters());
}

TEST(Displacement, RefusesPixelsAndUnknownUnits) {
  // The enumeration holds every int, so an unknown one reaches the refusal intact.
  EXPECT_TRUE((std::is_same<std::underlying_type<Displacement::Units>::type, int>::value));
  Displacement displacement(1.0, Displacement::Meters);
  // The constructor accepts Pixels, but the setter and the getter that take a unit refuse them.
  EXPECT_EQ(programmerError("Cannot setDisplacement with pixels, must convert to another unit first"),
            failureOf([&] { displacement.setDisplacement(1.0, Displacement::Pixels); }));
  EXPECT_EQ(programmerError("Cannot call displacement with pixels, ask for another unit"),
            failureOf([&] { displacement.displacement(Displacement::Pixels); }));
  // The values tried here are 3 and -1, against 4 and -1 for Distance: each class has its own
  // Units enumeration, and the cast must name the right one.
  for (int unit : {3, -1}) {
    const QString expected = programmerError(
        "Displacement does not understand the enumerated value [" + QString::number(unit) +
        "] as a unit");
    EXPECT_EQ(expected, failureOf([&] {
      displacement.setDisplacement(1.0, static_cast<Displacement::Units>(unit));
    }));
    EXPECT_EQ(expected,
              failureOf([&] { displacement.displacement(static_cast<Displacement::Units>(unit)); }));
  }
  // The 1 meter from the constructor has survived the refused setter calls above.
  EXPECT_EQ(1.0, displacement.meters());
}

TEST(Displacement, Arithmetic) {
  const Displacement two(2.0, Displacement::Meters);
  const Distance five(5.0, Distance::Meters);
  // A Distance can be subtracted directly, and 2 - 5 = -3 is accepted because the result is
  // signed.
  EXPECT_EQ(-3.0, (two - five).meters());
  EXPECT_EQ(4.0, (two + two).meters());
  EXPECT_EQ(0.0, (two - two).meters());
  EXPECT_EQ(-6.0, (two * -3.0).meters());
  EXPECT_EQ(-6.0, (-3.0 * two).meters());
  EXPECT_EQ(-1.0, (two / -2.0).meters());
  // The ratio of two displacements keeps its sign: 2 / -2 = -1.
  EXPECT_EQ(-1.0, two / Displacement(-2.0, Displacement::Meters));

  EXPECT_FALSE((two - Distance()).isValid());
  EXPECT_FALSE((two + Displacement()).isValid());
  EXPECT_FALSE((two * Null).isValid());
  EXPECT_EQ(Null, two / Displacement());

  // One object goes through all the steps, so each expected value builds on the one before: 1 - 5
  // = -4, -4 + 2 = -2, -2 * 2 = -4, -4 / 4 = -1. Changing a step shifts those after it.
  Displacement moved(1.0, Displacement::Meters);
  moved -= five;
  EXPECT_EQ(-4.0, moved.meters());
  moved += two;
  EXPECT_EQ(-2.0, moved.meters());
  moved *= 2.0;
  EXPECT_EQ(-4.0, moved.meters());
  moved /= 4.0;
  EXPECT_EQ(-1.0, moved.meters());
  moved -= Displacement();
  EXPECT_FALSE(moved.isValid());
}

TEST(Displacement, ComparesOnlyValidValues) {
  // Order follows the sign, not the size: -1 is below 0, and 1 is above -1 although both have the
  // same magnitude.
  EXPECT_TRUE(Displacement(-1.0, Displacement::Meters) < Displacement(0.0, Displacement::Meters));
  EXPECT_TRUE(Displacement(1.0, Displacement::Meters) > Displacement(-1.0, Displacement::Meters));
  EXPECT_EQ(programmerError("Displacement has not been initialized, you must initialize it first "
                            "before comparing with another displacement using [<]"),
            failureOf([] { (void)(Displacement() < Displacement(1.0, Displacement::Meters)); }));
  EXPECT_EQ(programmerError("Displacement has not been initialized, you must initialize it first "
                            "before comparing with another displacement using [>]"),
            failureOf([] { (void)(Displacement(1.0, Displacement::Meters) > Displacement()); }));
}
