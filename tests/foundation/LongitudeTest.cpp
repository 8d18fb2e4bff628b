/*
 * Pins the results of the Longitude class against fixed numbers: conversion between positive east
 * and positive west, reading direction and domain from a mapping group, folding into either
 * domain, splitting a range at the 0/360 seam and testing membership of a range. Larger sets of
 * inputs sit in local tables that a loop walks, and those loops stream the inputs into the failure
 * message so that a failing row can be told apart. Small helpers build longitudes and mapping
 * groups and turn a list of ranges into text. The cases share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cmath>
#include <type_traits>

#include "FailureText.h"
#include "QtPrinting.h"
#include "IException.h"
#include "Longitude.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::programmerError;

namespace {
  // Takes positive east degrees, which are kept as given even outside the domain: 450 stays 450
  // and -90 stays -90. The domain then shows only in what is derived from the value, such as its
  // west form.
  Longitude east(double degrees, Longitude::Domain domain = Longitude::Domain0To360) {
    return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, domain);
  }

  PvlGroup mapping(const QString &domain, const QString &direction) {
    PvlGroup group("Mapping");
    group += PvlKeyword("LongitudeDomain", domain);
    group += PvlKeyword("LongitudeDirection", direction);
    return group;
  }

  // The ranges as "(start, end)" pairs in degrees, for whole comparison.
  QString describe(const QList<QPair<Longitude, Longitude> > &ranges) {
    QStringList pieces;
    for (const QPair<Longitude, Longitude> &range : ranges) {
      // With false the number is printed without a unit, so 90 degrees becomes "90.0", as the
      // expected strings have it.
      pieces << "(" + range.first.toString(false) + ", " + range.second.toString(false) + ")";
    }
    // An empty list joins to an empty string, which is what the rows without any range expect.
    return pieces.join(" ");
  }
}

TEST(Longitude, ConvertsBetweenEastAndWest) {
  struct Case {
    double value;
    Longitude::Direction direction;
    Longitude::Domain domain;
    double expectedEast;
    double expectedWest;
  };
  // In the 0 to 360 domain the other direction is 360 minus the value, and in the plus or minus
  // 180 domain it is the negated value: 90 west is 270 east in the first and -90 east in the
  // second. Nothing is wrapped on the way, so 450 east gives 360 - 450 = -90 west, and 0 west
  // gives 360 east rather than 0.
  const Case cases[] = {
    {90.0, Longitude::PositiveWest, Longitude::Domain0To360, 270.0, 90.0},
    {0.0, Longitude::PositiveWest, Longitude::Domain0To360, 360.0, 0.0},
    {90.0, Longitude::PositiveWest, Longitude::DomainPlusMinus180, -90.0, 90.0},
    {0.0, Longitude::PositiveEast, Longitude::Domain0To360, 0.0, 360.0},
    {90.0, Longitude::PositiveEast, Longitude::Domain0To360, 90.0, 270.0},
    {360.0, Longitude::PositiveEast, Longitude::Domain0To360, 360.0, 0.0},
    {450.0, Longitude::PositiveEast, Longitude::Domain0To360, 450.0, -90.0},
    {-90.0, Longitude::PositiveEast, Longitude::Domain0To360, -90.0, 450.0},
    {720.0, Longitude::PositiveEast, Longitude::Domain0To360, 720.0, -360.0},
    {45.0, Longitude::PositiveEast, Longitude::DomainPlusMinus180, 45.0, -45.0},
  };
  for (const Case &c : cases) {
    const Longitude longitude(c.value, Angle::Degrees, c.direction, c.domain);
    EXPECT_NEAR(c.expectedEast, longitude.positiveEast(Angle::Degrees), 1e-9) << c.value;
    EXPECT_NEAR(c.expectedWest, longitude.positiveWest(Angle::Degrees), 1e-9) << c.value;
  }
}

TEST(Longitude, ConvertsInRadiansToo) {
  // No domain is passed, and the result shows which default applies: 2 pi - pi/2 = 1.5 pi is the 0
  // to 360 rule, while plus or minus 180 would give -pi/2.
  const Longitude longitude(M_PI / 2, Angle::Radians, Longitude::PositiveWest);
  EXPECT_DOUBLE_EQ(1.5 * M_PI, longitude.positiveEast(Angle::Radians));
  EXPECT_DOUBLE_EQ(M_PI / 2, longitude.positiveWest(Angle::Radians));
  // The value it holds is positive east.
  EXPECT_DOUBLE_EQ(1.5 * M_PI, longitude.radians());
  EXPECT_DOUBLE_EQ(270.0, longitude.degrees());
}

TEST(Longitude, InvalidValuesStayInvalid) {
  EXPECT_FALSE(Longitude().isValid());
  // Null has to pass through the conversions untouched. Taking it as a number, 360 minus Null
  // would come out as an ordinary value and hide that the longitude was never set.
  EXPECT_EQ(Null, Longitude().positiveWest(Angle::Degrees));
  EXPECT_FALSE(Longitude(Null, Angle::Degrees, Longitude::PositiveWest).isValid());
  EXPECT_FALSE(Longitude().force360Domain().isValid());
  EXPECT_FALSE(Longitude().force180Domain().isValid());
}

TEST(Longitude, RefusesAnUnknownDirection) {
  // The enumeration holds every int, so an unknown one reaches the refusal intact.
  EXPECT_TRUE((std::is_same<std::underlying_type<Longitude::Direction>::type, int>::value));
  // One value on each side of the two directions, so both an upper and a lower bound are covered.
  for (int direction : {2, -1}) {
    EXPECT_EQ(programmerError("Longitude direction [" + QString::number(direction) + "] not valid"),
              failureOf([&] {
                // The temporary is discarded; the refusal has to come from the constructor itself.
                Longitude(10.0, Angle::Degrees, static_cast<Longitude::Direction>(direction));
              }));
  }
}

TEST(Longitude, ReadsTheMappingGroup) {
  // The domain keyword picks the conversion rule: 10 west becomes 360 - 10 = 350 east under "360"
  // and -10 east under "180".
  EXPECT_DOUBLE_EQ(350.0, Longitude(10.0, mapping("360", "PositiveWest"), Angle::Degrees)
                              .positiveEast(Angle::Degrees));
  EXPECT_DOUBLE_EQ(-10.0, Longitude(10.0, mapping("180", "PositiveWest"), Angle::Degrees)
                              .positiveEast(Angle::Degrees));
  EXPECT_DOUBLE_EQ(10.0, Longitude(10.0, mapping("180", "PositiveEast"), Angle::Degrees)
                             .positiveEast(Angle::Degrees));

  // Both keywords are matched exactly. A lower-case first letter is enough to have the direction
  // refused, and the error quotes the text as it was found.
  EXPECT_EQ(programmerError("Longitude direction [positiveWest] not recognized"),
            failureOf([] { Longitude(10.0, mapping("360", "positiveWest"), Angle::Degrees); }));
  EXPECT_EQ(programmerError("Longitude domain [0To360] not recognized"),
            failureOf([] { Longitude(10.0, mapping("0To360", "PositiveEast"), Angle::Degrees); }));

  // A keyword that is absent fails in a different way from one with a bad value: the message names
  // the keyword and the group searched, and has the plain error prefix.
  PvlGroup noDirection("Mapping");
  noDirection += PvlKeyword("LongitudeDomain", "360");
  EXPECT_EQ("**ERROR** PVL Keyword [LongitudeDirection] does not exist in [Group = Mapping].",
            failureOf([&] { Longitude(10.0, noDirection, Angle::Degrees); }));
}

TEST(Longitude, ForcesDomains) {
  struct Case {
    double degrees;
    double in360;
    double in180;
  };
  // The 360 form adds or takes away whole turns but leaves 360 itself alone, while 720 and -360
  // become 0. The 180 form then takes 360 from anything above 180: 541 becomes 181 and then -179.
  // Its range is open at -180 and closed at 180, so -180 comes out as 180.
  const Case cases[] = {
    {-90.0, 270.0, -90.0},
    {720.0, 0.0, 0.0},
    {-360.0, 0.0, 0.0},
    {360.0, 360.0, 0.0},
    {270.0, 270.0, -90.0},
    {180.0, 180.0, 180.0},
    {-180.0, 180.0, 180.0},
    {541.0, 181.0, -179.0},
  };
  for (const Case &c : cases) {
    const Longitude longitude = east(c.degrees, Longitude::DomainPlusMinus180);
    EXPECT_NEAR(c.in360, longitude.force360Domain().positiveEast(Angle::Degrees), 1e-9) << c.degrees;
    EXPECT_NEAR(c.in180, longitude.force180Domain().positiveEast(Angle::Degrees), 1e-9) << c.degrees;
  }

  // The 180 form keeps the 0 to 360 domain that force360Domain gives, so
  // its west values follow that domain.
  EXPECT_NEAR(450.0, east(270.0, Longitude::DomainPlusMinus180).force180Domain()
                         .positiveWest(Angle::Degrees), 1e-9);
  // Anything within the tolerance of 360 stays 360.
  EXPECT_EQ(360.0, east(360.0 + 1e-11).force360Domain().positiveEast(Angle::Degrees));
}

TEST(Longitude, SplitsRangesAtTheSeam) {
  struct Case {
    double start;
    double end;
    const char *ranges;
  };
  // Both ends are moved by whole turns and the part below 0 or above 360 is cut off and wrapped,
  // with the pieces listed from 0 upwards: -90 to 90 gives 0 to 90 and then 270 to 360. A span of
  // 360 or more, such as 10 to 380, gives the whole circle. An end that is not above the start
  // gives no range; 350 to 10 is not read as crossing the seam.
  const Case cases[] = {
    {-90.0, 90.0, "(0.0, 90.0) (270.0, 360.0)"},
    {10.0, 380.0, "(0.0, 360.0)"},
    {-180.0, 180.0, "(0.0, 360.0)"},
    {0.0, 360.0, "(0.0, 360.0)"},
    {350.0, 370.0, "(0.0, 10.0) (350.0, 360.0)"},
    {370.0, 380.0, "(10.0, 20.0)"},
    {10.0, 10.0, ""},
    {350.0, 10.0, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(QString(c.ranges), describe(Longitude::to360Range(east(c.start), east(c.end))))
        << c.start << " to " << c.end;
  }
  // An invalid end yields an empty list, not an exception.
  EXPECT_TRUE(Longitude::to360Range(Longitude(), east(10.0)).isEmpty());
}

TEST(Longitude, TestsRangesWithZeroAnd360AsOneMeridian) {
  struct Case {
    double longitude;
    double min;
    double max;
    bool inside;
  };
  // Longitude and range are compared after folding, so 355 lies in -10 to 10 through its wrapped
  // piece 350 to 360, and -270 counts as 90. Both ends belong to the range, and 0 and 360 match
  // each other. A range that splits into no pieces contains nothing, not even its own end point,
  // as 10 in 10 to 10 shows.
  const Case cases[] = {
    {355.0, -10.0, 10.0, true},
    {5.0, -10.0, 10.0, true},
    {180.0, -10.0, 10.0, false},
    {0.0, 270.0, 360.0, true},
    {360.0, 0.0, 90.0, true},
    {-270.0, 0.0, 90.0, true},
    {10.0, 10.0, 10.0, false},
    {90.0, 0.0, 90.0, true},
    {90.0000001, 0.0, 90.0, false},
    {200.0, 350.0, 10.0, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.inside, east(c.longitude).inRange(east(c.min), east(c.max)))
        << c.longitude << " in " << c.min << " to " << c.max;
  }
}

TEST(Longitude, InvalidLongitudeAgainstARange) {
  EXPECT_EQ(programmerError("Cannot compare a invalid angles with the > operator"),
            failureOf([] { Longitude().inRange(east(0.0), east(90.0)); }));
  // A range without extent answers false before the longitude is compared, so here the invalid
  // value raises no error.
  EXPECT_FALSE(Longitude().inRange(east(10.0), east(10.0)));
}

TEST(Longitude, CopyAndAssignmentKeepTheDomain) {
  const Longitude original = east(10.0, Longitude::DomainPlusMinus180);
  Longitude assigned;
  assigned = original;
  // 10 east is -10 west only in the plus or minus 180 domain; 0 to 360 would give 350. The sign
  // therefore proves that the domain was carried over with the angle.
  EXPECT_DOUBLE_EQ(-10.0, assigned.positiveWest(Angle::Degrees));
  const Longitude copy(original);
  EXPECT_DOUBLE_EQ(-10.0, copy.positiveWest(Angle::Degrees));
}
