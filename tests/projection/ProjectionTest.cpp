/*
 * Tests what projections share whatever their formulas: reading the mapping group, the state
 * before a coordinate is set, conversion between world and projection coordinates, the stored
 * corner, equality and the angle texts. The ProjectionBase cases create projections through the
 * factory, so the registry is installed before each of them. Much depends on whether a world
 * mapper is attached: without one, world and projection coordinates are the same and the
 * resolution is 1. The pixel mapper and the angle texts are checked directly and need no registry.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>

#include "Displacement.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "MappingLabels.h"
#include "PFPixelMapper.h"
#include "Projection.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ProjectionBase : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      PvlGroup defaults(const KeywordChanges &changes = {}) const {
        return triaxialMapping("Defaults", changes);
      }
  };

  // When a value cannot be read, NoInformation comes first in the chain, InvalidMapping second and
  // the conversion error last.
  const char *const InvalidMapping = "**ERROR** Projection failed.  Invalid label group [Mapping].";
  const char *const NoInformation =
      "**I/O ERROR** Unable to initialize Projection information from group [Mapping].";
}

TEST_F(ProjectionBase, TheMappingGroupIsFoundInNestedObjects) {
  Pvl label;
  PvlObject cube("TaviCube");
  // The mixed spelling of the target shows that the sky is recognised whatever the case of its
  // letters.
  cube.addGroup(defaults({{"TargetName", "sKy"}, {"Rotation", "30"}}));
  label.addObject(cube);
  std::unique_ptr<Projection> projection = ProjectionFactory::Create(label);
  EXPECT_TRUE(projection->IsSky());
  EXPECT_EQ(30.0, projection->Rotation());
  // Until a coordinate is set the projection is not good, and both coordinates read as Null
  // instead of a plausible zero.
  EXPECT_FALSE(projection->IsGood());
  EXPECT_EQ(Null, projection->XCoord());
  EXPECT_EQ(Null, projection->YCoord());

  EXPECT_FALSE(create(defaults())->IsSky());
  EXPECT_FALSE(create(defaults({{"TargetName", "Mars"}}))->IsSky());
}

TEST_F(ProjectionBase, UnreadableValuesFailTheConstruction) {
  for (const char *keyword : {"Rotation", "PixelResolution"}) {
    EXPECT_EQ(QString(NoInformation) + "\n" + InvalidMapping +
                  "\n**ERROR** Failed to convert string [many] to a double.",
              failureOf([&] { create(defaults({{keyword, "many"}})); }))
        << keyword;
  }
}

TEST_F(ProjectionBase, WithoutAWorldMapperWorldIsProjection) {
  std::unique_ptr<Projection> projection = create(defaults({{"PixelResolution", "250"}}));
  EXPECT_EQ(250.0, projection->PixelResolution());
  // PixelResolution reports the keyword, while Resolution belongs to the world mapper and is 1
  // without one.
  EXPECT_EQ(1.0, projection->Resolution());
  // The defaults-only projection takes the coordinate as it comes.
  EXPECT_TRUE(projection->SetWorld(3.5, 7.25));
  EXPECT_EQ(3.5, projection->XCoord());
  EXPECT_EQ(7.25, projection->YCoord());
  EXPECT_EQ(3.5, projection->WorldX());
  EXPECT_EQ(7.25, projection->WorldY());
  EXPECT_EQ(-12.5, projection->ToWorldX(-12.5));
  EXPECT_EQ(8.0, projection->ToProjectionY(8.0));
}

TEST(PFPixelMapper, PixelCentresFallOnWholeNumbersAndLinesGrowSouthward) {
  const PFPixelMapper mapper(100.0, 1000.0, 5000.0);
  EXPECT_EQ(1000.0, mapper.ProjectionX(0.5));
  EXPECT_EQ(5000.0, mapper.ProjectionY(0.5));
  EXPECT_EQ(1.0, mapper.WorldX(1050.0));
  EXPECT_EQ(1.0, mapper.WorldY(4950.0));
  EXPECT_EQ(1200.0, mapper.ProjectionX(2.5));
  EXPECT_EQ(4800.0, mapper.ProjectionY(2.5));
  EXPECT_EQ(100.0, mapper.Resolution());
}

TEST_F(ProjectionBase, NullCannotBeConvertedBetweenWorldAndProjection) {
  std::unique_ptr<Projection> projection = create(defaults());
  struct Case {
    double (Projection::*conversion)(double) const;
    const char *message;
  };
  const Case cases[] = {
    {&Projection::ToWorldX, "Unable to convert to world x.  The given x-value ["},
    {&Projection::ToWorldY, "Unable to convert to world y.  The given y-value ["},
    {&Projection::ToProjectionX, "Unable to convert to projection x.  The given x-value ["},
    {&Projection::ToProjectionY, "Unable to convert to projection y.  The given y-value ["},
  };
  for (const Case &c : cases) {
    // Null is a finite double, as the number in the message shows, so without a check it would
    // pass through as an ordinary coordinate. The inner parentheses are needed because a call
    // binds tighter than the member pointer operator.
    expectError([&] { ((*projection).*c.conversion)(Null); }, IException::UnclassifiedError,
                QString(c.message) + "-1.79769313486231e+308] is invalid.");
  }
}

TEST_F(ProjectionBase, TheUpperLeftCornerIsReplacedNotRepeated) {
  std::unique_ptr<Projection> projection = create(defaults());
  projection->SetUpperLeftCorner(Displacement(-5000.0, Displacement::Meters),
                                 Displacement(3000.0, Displacement::Meters));
  // The second corner mixes units: -0.25 km must be stored as -250 meters.
  projection->SetUpperLeftCorner(Displacement(12.5, Displacement::Meters),
                                 Displacement(-0.25, Displacement::Kilometers));
  const PvlGroup mapping = projection->Mapping();
  int corners = 0;
  // Counting by prefix catches a corner that was added beside the old one, which would make four
  // keywords instead of two.
  for (const PvlKeyword &keyword : mapping) {
    corners += keyword.name().startsWith("UpperLeftCorner") ? 1 : 0;
  }
  EXPECT_EQ(2, corners);
  EXPECT_EQ("12.5", mapping["UpperLeftCornerX"][0]);
  EXPECT_EQ("-250.0", mapping["UpperLeftCornerY"][0]);
  EXPECT_EQ("meters", mapping["UpperLeftCornerY"].unit());
}

TEST_F(ProjectionBase, EqualityAsksForTheSameNameAndWorldResolution) {
  // The corner keywords and CreateFromCube give the projection a world mapper, so its resolution
  // takes part in the comparison.
  auto withMapper = [&](const QString &resolution) {
    Pvl label = labelOf(defaults({{"PixelResolution", resolution},
                                  {"UpperLeftCornerX", "0"},
                                  {"UpperLeftCornerY", "0"}}));
    return ProjectionFactory::CreateFromCube(label);
  };
  EXPECT_TRUE(*withMapper("100") == *withMapper("100.0"));
  // Resolutions are compared as numbers, not texts: 100 equals 100.0, yet a difference of 1e-7 is
  // enough to tell two projections apart.
  EXPECT_TRUE(*withMapper("100") != *withMapper("100.0000001"));
  // Without world mappers both resolutions are 1, whatever the keywords say.
  EXPECT_TRUE(*create(defaults({{"PixelResolution", "10"}})) ==
              *create(defaults({{"PixelResolution", "20"}})));
  // Both have resolution 1 here, so the name alone makes them differ.
  EXPECT_FALSE(*create(defaults()) == *create(triaxialMapping("Equirectangular",
                                                               {{"CenterLongitude", "0"},
                                                                {"CenterLatitude", "0"}})));
}

// Fifteen degrees make an hour: 10.5 / 15 is 0.7 h, or 42 minutes. Negative angles are first
// brought into a full turn for the hours, so -10.5 counts as 349.5 and gives 23h 18m, while whole
// turns read 24h and not 00h.
TEST(ProjectionTexts, DegreesMinutesSecondsAndHours) {
  struct Case {
    double angle;
    const char *dms;
    const char *hms;
  };
  // One arc second in degrees. In hours it shrinks fifteenfold, so 1.5 arc seconds become 0.100 s
  // of time.
  const double second = 1.0 / 3600.0;
  const Case cases[] = {
    {10.5, "10 30m 00.0s", "00h 42m 00.0s"},
    {45.0, "45 00m 00.0s", "03h 00m 00.0s"},
    {-10.5, "-10 30m 00.0s", "23h 18m 00.0s"},
    {-15.0, "-15 00m 00.0s", "23h 00m 00.0s"},
    {360.0, "360 00m 00.0s", "24h 00m 00.0s"},
    {720.0, "720 00m 00.0s", "24h 00m 00.0s"},
    // Milliseconds are three digits: 50 ms is not half a second.
    {1.0 + 0.050 * second, "1 00m 00.050s", "00h 04m 00.003s"},
    {1.0 + 0.0123 * second, "1 00m 00.012s", "00h 04m 00.001s"},
    {2.0 + 1.5 * second, "2 00m 01.500s", "00h 08m 00.100s"},
    // A rounding that reaches a whole second carries, and angles between -1
    // and 0 keep their sign.
    {1.0 - 0.0001 * second, "1 00m 00.0s", "00h 04m 00.0s"},
    {-(1.0 - 0.0001 * second), "-1 00m 00.0s", "23h 56m 00.0s"},
    {-0.5, "-0 30m 00.0s", "23h 58m 00.0s"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.dms, Projection::ToDMS(c.angle)) << c.angle;
    EXPECT_EQ(c.hms, Projection::ToHMS(c.angle)) << c.angle;
  }
  EXPECT_EQ(3.0, Projection::ToHours(45.0));
  // Huge angles are folded in one step instead of by turns that never end.
  EXPECT_TRUE(Projection::ToHMS(1e300).endsWith("s"));
  // Neighbouring doubles of this size lie far more than a turn apart, so the digits mean nothing;
  // the ending is enough to show that the call returned a text.
  EXPECT_TRUE(Projection::ToHMS(-1e300).endsWith("s"));
}
