/*
 * Checks how an angle is built, converted, compared, combined, parsed and printed, mostly by
 * setting a value in one unit and reading it back in degrees or radians. Null stands for an
 * invalid angle and travels through construction, arithmetic and printing without an error, while
 * ordering such an angle, another special pixel or an unknown unit raises one. For those cases
 * failureOf runs a lambda and its result is compared with the whole text that programmerError
 * builds, so a changed message breaks a test just as a missing exception does.
 */
#include <gtest/gtest.h>

#include <QDebug>
#include <QString>

#include <cmath>

#include "Angle.h"
#include "FailureText.h"
#include "QtPrinting.h"
#include "IException.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::programmerError;

// EXPECT_EQ asks for the identical double and EXPECT_DOUBLE_EQ allows four units in the last
// place, so 90 degrees has to come back from the unit conversion without any rounding.
TEST(Angle, ConvertsBetweenDegreesAndRadians) {
  Angle rightAngle(90.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(1.5707963267948966, rightAngle.angle(Angle::Radians));
  EXPECT_EQ(90.0, rightAngle.angle(Angle::Degrees));
  EXPECT_EQ(rightAngle.angle(Angle::Radians), rightAngle.radians());
  EXPECT_EQ(90.0, rightAngle.degrees());
  EXPECT_EQ(6.283185307179586, Angle::fullRotation().angle(Angle::Radians));
  // The wrap value depends on the unit asked for, not on the angle: a right angle still answers
  // 360 or two pi.
  EXPECT_EQ(360.0, rightAngle.unitWrapValue(Angle::Degrees));
  EXPECT_EQ(6.283185307179586, rightAngle.unitWrapValue(Angle::Radians));
}

TEST(Angle, NullMakesAnInvalidAngleWhateverTheUnit) {
  EXPECT_FALSE(Angle().isValid());
  EXPECT_FALSE(Angle(Null, Angle::Degrees).isValid());
  // Seven is no known unit, yet nothing is raised: Null has to be recognised before the unit is
  // looked at.
  EXPECT_FALSE(Angle(Null, static_cast<Angle::Units>(7)).isValid());
  EXPECT_EQ(Null, Angle().angle(Angle::Degrees));
  EXPECT_EQ(Null, Angle().degrees());
  EXPECT_EQ(Null, Angle().radians());
  EXPECT_TRUE(Angle(0.0, Angle::Radians).isValid());
}

TEST(Angle, RefusesOtherSpecialPixelsAndUnknownUnits) {
  EXPECT_EQ(programmerError("Angle cannot be a non-Null special pixel"),
            failureOf([] { Angle(Hrs, Angle::Degrees); }));
  EXPECT_EQ(programmerError("Angle can not interpret the enumerated value [2] as a unit"),
            failureOf([] { Angle(1.0, Angle::Radians).unitWrapValue(static_cast<Angle::Units>(2)); }));
  EXPECT_EQ(programmerError("Angle can not interpret the enumerated value [-1] as a unit"),
            failureOf([] { Angle(1.0, Angle::Radians).angle(static_cast<Angle::Units>(-1)); }));

  // Both refused calls must leave the old value alone, one failing on the unit and the other on
  // the value. Storing before checking either argument would lose the 10 degrees read back at the
  // end.
  Angle kept(10.0, Angle::Degrees);
  EXPECT_EQ(programmerError("Angle can not interpret the enumerated value [5] as a unit"),
            failureOf([&] { kept.setAngle(20.0, static_cast<Angle::Units>(5)); }));
  EXPECT_EQ(programmerError("Angle cannot be a non-Null special pixel"),
            failureOf([&] { kept.setAngle(Hrs, Angle::Radians); }));
  EXPECT_DOUBLE_EQ(10.0, kept.angle(Angle::Degrees));
}

TEST(Angle, ComparesWithARelativeTolerance) {
  const Angle one(1.0, Angle::Radians);
  // Near 1 the tolerance lies between these two offsets: a difference of 1e-13 counts as equal and
  // one of 1e-11 does not. The strict operators have to honour it too, or two angles could be
  // equal and ordered at once.
  const Angle nearlyOne(1.0 + 1e-13, Angle::Radians);
  EXPECT_TRUE(one == nearlyOne);
  EXPECT_FALSE(one < nearlyOne);
  EXPECT_FALSE(nearlyOne > one);
  EXPECT_TRUE(one <= nearlyOne);
  EXPECT_FALSE(one == Angle(1.0 + 1e-11, Angle::Radians));
  EXPECT_TRUE(one < Angle(1.0 + 1e-11, Angle::Radians));

  // At zero the tolerance is zero.
  const Angle zero(0.0, Angle::Radians);
  // A fixed tolerance such as 1e-12 would swallow this value and call it zero; one that scales
  // with the operands does not.
  const Angle tiny(1e-300, Angle::Radians);
  EXPECT_TRUE(zero < tiny);
  EXPECT_FALSE(zero == tiny);
  EXPECT_TRUE(tiny > zero);
}

TEST(Angle, InvalidAnglesAreEqualButCannotBeOrdered) {
  const Angle valid(1.0, Angle::Radians);
  // Equality accepts invalid operands and gives an answer, so it can be used where the ordering
  // operators would raise an error.
  EXPECT_TRUE(Angle() == Angle());
  EXPECT_FALSE(Angle() == valid);

  const QString lessMessage = programmerError("Cannot compare a invalid angles with the < operator");
  EXPECT_EQ(lessMessage, failureOf([&] { (void)(Angle() < valid); }));
  EXPECT_EQ(lessMessage, failureOf([&] { (void)(valid < Angle()); }));
  // The message names the < operator although <= was called, so callers see the same text from
  // both.
  EXPECT_EQ(lessMessage, failureOf([&] { (void)(valid <= Angle()); }));
  EXPECT_EQ(programmerError("Cannot compare a invalid angles with the > operator"),
            failureOf([&] { (void)(Angle() > valid); }));
}

TEST(Angle, ArithmeticPassesInvalidityOn) {
  const Angle a(30.0, Angle::Degrees);
  const Angle b(15.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(45.0, (a + b).angle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(15.0, (a - b).angle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(60.0, (a * 2.0).angle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(60.0, (2.0 * a).angle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(10.0, (a / 3.0).angle(Angle::Degrees));
  // Dividing an angle by an angle gives a plain ratio, 30 / 15 = 2, not another angle. That is why
  // the invalid case further down is compared with Null instead of being asked isValid.
  EXPECT_DOUBLE_EQ(2.0, a / b);

  EXPECT_FALSE((a + Angle()).isValid());
  EXPECT_FALSE((Angle() - a).isValid());
  EXPECT_FALSE((Angle() * 2.0).isValid());
  EXPECT_FALSE((Angle() / 2.0).isValid());
  EXPECT_EQ(Null, a / Angle());
}

// The fields are degrees, minutes and seconds, with minutes divided by 60 and seconds by 3600. A
// minus on the degrees applies to the whole sum: "-1 30 36" is -(1 + 0.5 + 0.01) = -1.51. A run of
// spaces separates like one space, and text after the third number is ignored.
TEST(Angle, ReadsDegreeMinuteSecondText) {
  struct Case {
    const char *text;
    double degrees;
  };
  const Case cases[] = {
    {"10 30 0", 10.5},
    {"-10 30 0", -10.5},
    {"-0 30 0", 0.5},
    {"10   30 0 extra", 10.5},
    {"0 0 36", 0.01},
    {"-1 30 36", -1.51},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(c.degrees, Angle(QString(c.text)).angle(Angle::Degrees), 1e-12) << c.text;
  }
}

TEST(Angle, RefusesTextThatIsNotThreeNumbers) {
  // Too few fields, tabs in place of spaces, words and empty text are refused alike, and the
  // message quotes the input unchanged.
  const char *texts[] = {"10 30", "10\t30\t0", "a b c", ""};
  for (const char *text : texts) {
    EXPECT_EQ(programmerError("[" + QString(text) +
                              "] is not a vaid input to Angle. It needs to be of the form: "
                              "\"dd mm ss.ss\""),
              failureOf([&] { Angle(QString(text)); }))
        << text;
  }
}

// One radian is 57.29577951308232 degrees and is cut to 14 significant digits, while a whole
// number keeps its ".0". An invalid angle prints as empty text, without the unit even when that is
// asked for.
TEST(Angle, WritesDegreesWithFourteenDigits) {
  EXPECT_EQ("", Angle().toString(false));
  EXPECT_EQ("", Angle().toString(true));
  EXPECT_EQ("90.0 degrees", Angle(90.0, Angle::Degrees).toString());
  EXPECT_EQ("90.0", Angle(90.0, Angle::Degrees).toString(false));
  EXPECT_EQ("57.295779513082", Angle(1.0, Angle::Radians).toString(false));
}

TEST(Angle, AssignmentAndCopyKeepTheRadians) {
  const Angle original(1.25, Angle::Radians);
  Angle copy(original);
  EXPECT_EQ(1.25, copy.angle(Angle::Radians));
  Angle assigned;
  assigned = original;
  EXPECT_EQ(1.25, assigned.angle(Angle::Radians));
  assigned = Angle();
  EXPECT_FALSE(assigned.isValid());
}

// QDebug prints doubles with six significant digits by default, hence 3.14159, and its automatic
// spacing leaves the blank at the end of the expected text.
TEST(Angle, DebugOutputShowsBothUnits) {
  QString text;
  QDebug(&text) << Angle(180.0, Angle::Degrees);
  EXPECT_EQ("3.14159 <radians> (180 <degrees>) ", text);
}
