/*
 * Checks how ProjectionFactory sizes a new map cube from a mapping group: the pixel grid, the
 * upper left corner, resolution and scale written back, and the errors raised when these cannot be
 * had. Most cases build their group with givenRange, whose test projection takes its x/y range
 * from the group, so the expected size follows by plain arithmetic. The newCube helper passes a
 * label through CreateForCube and hands back the projection, the size and the changed mapping
 * together. Ring planes go through RingsCreateForCube directly, and cases that must fail call the
 * factory inside failureOf.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "FailureText.h"
#include "IException.h"
#include "IString.h"
#include "MappingLabels.h"
#include "ProjectionFactory.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The outer message for a label that was not read from a file. It ends in a newline so that a
  // case can append the causes to it.
  const QString Unable = "**ERROR** Unable to create projection.\n";

  /**
   * A sphere of radius 1,000,000 m with an exact x/y range, so that one
   * degree at the true scale is 17,453.29 m.
   */
  PvlGroup givenRange(double minX, double maxX, double minY, double maxY,
                      const KeywordChanges &changes = {}) {
    PvlGroup mapping = triaxialMapping("GivenRange", {{"EquatorialRadius", "1000000.0"},
                                                      {"PolarRadius", "1000000.0"},
                                                      {"PixelResolution", "100.0"},
                                                      {"TestMinimumX", toString(minX)},
                                                      {"TestMaximumX", toString(maxX)},
                                                      {"TestMinimumY", toString(minY)},
                                                      {"TestMaximumY", toString(maxY)}});
    // Applied last, so that a case can override the keywords set above, as the PixelResolution
    // cases do.
    change(mapping, changes);
    return mapping;
  }

  // The label comes by value because CreateForCube writes into it: a test can pass one label twice
  // without the second run seeing the corner left by the first.
  NewCube newCube(Pvl label, bool sizeMatch = false) {
    NewCube cube;
    cube.projection =
        ProjectionFactory::CreateForCube(label, cube.samples, cube.lines, sizeMatch);
    // Read only after the creation, which fills in the corner, the scale and the units. Traverse
    // also finds a group nested in a TaviCube object, where a whole cube label keeps it.
    cube.mapping = label.findGroup("Mapping", Pvl::Traverse);
    return cube;
  }

  class ProjectionForNewCubeTest : public ::testing::Test {
    protected:
      // The factory finds projections by name in the registry, so the libraries and the registry
      // must be in place before a case creates its first one.
      void SetUp() override {
        installProjectionPlugins();
      }
  };
}

// With 100 m pixels, x from -250 to 1000 grows to -300 to 1000, which is 13 samples, and y from
// -480 to 730 grows to -500 to 800, which is 13 lines. The corner is the lowest x but the highest
// y.
TEST_F(ProjectionForNewCubeTest, RangesSnapOutwardsToWholePixels) {
  struct Case {
    double minX, maxX, minY, maxY;
    int samples, lines;
    // Kept as text because the keywords are compared as written in the label; the loop turns them
    // back into numbers for the world checks.
    QString cornerX, cornerY;
  };
  const Case cases[] = {
      {-250.0, 1000.0, -480.0, 730.0, 13, 13, "-300.0", "800.0"},
      // Within 1e-6 of a pixel edge counts as on it.
      {199.9999995, 1000.0, 0.0, 500.0, 8, 5, "199.9999995", "500.0"},
      // Narrower than a pixel: widened to one.
      {0.0, 30.0, 750.0, 780.0, 1, 1, "0.0", "800.0"},
      {-1000.0, -999.0, -480.0, -250.0, 1, 3, "-1000.0", "-200.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.minX);
    NewCube cube = newCube(labelOf(givenRange(c.minX, c.maxX, c.minY, c.maxY)));
    EXPECT_EQ(c.samples, cube.samples);
    EXPECT_EQ(c.lines, cube.lines);
    // An edge within the tolerance is kept as given: 199.9999995 stays the corner, whereas
    // snapping it outwards to 100 would make 9 samples instead of 8.
    EXPECT_EQ(c.cornerX, cube.mapping["UpperLeftCornerX"][0]);
    EXPECT_EQ(c.cornerY, cube.mapping["UpperLeftCornerY"][0]);
    // The projection's pixels start at that corner.
    EXPECT_DOUBLE_EQ(0.5, cube.projection->ToWorldX(toDouble(c.cornerX)));
    // Whole world coordinates are pixel centres, so the outer edge of the first line lies at 0.5,
    // not at 0 or 1.
    EXPECT_DOUBLE_EQ(0.5, cube.projection->ToWorldY(toDouble(c.cornerY)));
  }
}

// One degree is 17,453.29 m here, so 100 m pixels give 174.53 pixels per degree and 200 m pixels
// give 87.27. In the third case the given Scale of 1.0 must be overwritten, or the label would
// contradict itself.
TEST_F(ProjectionForNewCubeTest, ResolutionAndScaleGiveEachOther) {
  struct Case {
    KeywordChanges changes;
    QString resolution, scale;
  };
  const Case cases[] = {
      {{}, "100.0", "174.53292519943"},
      {{{"PixelResolution", QString()}, {"Scale", "174.53292519943"}}, "100.0", "174.53292519943"},
      // Both given: the resolution wins and the scale follows it.
      {{{"PixelResolution", "200.0"}, {"Scale", "1.0"}}, "200.0", "87.266462599716"},
  };
  for (const Case &c : cases) {
    NewCube cube = newCube(labelOf(givenRange(0.0, 1000.0, 0.0, 1000.0, c.changes)));
    // A resolution computed from the scale may carry further digits, so only its leading
    // characters are compared.
    EXPECT_EQ(c.resolution, cube.mapping["PixelResolution"][0].left(c.resolution.size()));
    EXPECT_EQ("meters/pixel", cube.mapping["PixelResolution"].unit());
    EXPECT_EQ(c.scale, cube.mapping["Scale"][0]);
    EXPECT_EQ("pixels/degree", cube.mapping["Scale"].unit());
    for (const char *name : {"UpperLeftCornerX", "UpperLeftCornerY", "EquatorialRadius",
                             "PolarRadius"}) {
      EXPECT_EQ("meters", cube.mapping[name].unit()) << name;
    }
  }
}

// The label's own size of 7 by 9 and its corner differ from the 13 by 13 that its x/y range gives,
// so each result shows which source was used.
TEST_F(ProjectionForNewCubeTest, AWholeCubeLabelKeepsItsOwnSizeOnlyWhenAsked) {
  Pvl label;
  PvlObject cube("TaviCube");
  PvlObject core("Core");
  PvlGroup dimensions("Dimensions");
  dimensions += PvlKeyword("Samples", "7");
  dimensions += PvlKeyword("Lines", "9");
  core.addGroup(dimensions);
  cube.addObject(core);
  cube.addGroup(givenRange(-250.0, 1000.0, -480.0, 730.0, {{"UpperLeftCornerX", "-5000.0"},
                                                            {"UpperLeftCornerY", "3000.0"}}));
  label.addObject(cube);

  NewCube kept = newCube(label, true);
  EXPECT_EQ(7, kept.samples);
  EXPECT_EQ(9, kept.lines);
  EXPECT_EQ("-5000.0", kept.mapping["UpperLeftCornerX"][0]);
  EXPECT_DOUBLE_EQ(0.5, kept.projection->ToWorldX(-5000.0));

  // Without the flag neither the Dimensions nor the old corner counts: -5000 gives way to the
  // computed -300.
  NewCube computed = newCube(label, false);
  EXPECT_EQ(13, computed.samples);
  EXPECT_EQ("-300.0", computed.mapping["UpperLeftCornerX"][0]);

  // A template is no cube label: the flag changes nothing.
  NewCube templated = newCube(labelOf(givenRange(-250.0, 1000.0, -480.0, 730.0)), true);
  EXPECT_EQ(13, templated.samples);
}

// Each chain lists the outer message first and the causes below it, and is compared in full. The
// last case asks for 1000 m / 1e-7 m, or 1e10 samples, where a 32-bit int ends at 2,147,483,647.
TEST_F(ProjectionForNewCubeTest, FailuresChainUnderOneMessage) {
  struct Case {
    PvlGroup mapping;
    QString chain;
  };
  const Case cases[] = {
      {givenRange(0.0, 1.0, 0.0, 1.0, {{"PixelResolution", QString()}}),
       "**ERROR** PVL Keyword [Scale] does not exist in [Group = Mapping].\n"
       "**ERROR** PVL Keyword [PixelResolution] does not exist in [Group = Mapping]."},
      {givenRange(0.0, 1.0, 0.0, 1.0, {{"MaximumLatitude", QString()}}),
       "**ERROR** Invalid ground range [MinimumLatitude,MaximumLatitude,MinimumLongitude,"
       "MaximumLongitude] missing or invalid."},
      {givenRange(5.0, 1.0, 0.0, 1.0),
       "**ERROR** Invalid ground range [MinimumLatitude,MaximumLatitude,MinimumLongitude,"
       "MaximumLongitude] cause invalid computation of image size."},
      // A size that no int holds is refused rather than converted.
      {givenRange(0.0, 1000.0, 0.0, 1.0, {{"PixelResolution", "1e-7"}}),
       "**ERROR** A new map cube cannot hold [1000.0] meters of width at [1.0e-07] meters per pixel."},
  };
  for (const Case &c : cases) {
    Pvl label = labelOf(c.mapping);
    int samples = 0;
    int lines = 0;
    EXPECT_EQ(Unable + c.chain, failureOf([&] {
                ProjectionFactory::CreateForCube(label, samples, lines, false);
              }));
  }

  TemporaryFolder folder;
  // The outer message names a file only for a label that was read from one, so the template is
  // written out and read back. Only the start is compared, as the causes follow it.
  Pvl fromFile = labelOf(givenRange(0.0, 1.0, 0.0, 1.0, {{"MaximumLatitude", QString()}}));
  fromFile.write(folder.filePath("template.map"));
  Pvl read(folder.filePath("template.map"));
  int samples = 0;
  int lines = 0;
  EXPECT_TRUE(failureOf([&] { ProjectionFactory::CreateForCube(read, samples, lines, false); })
                  .startsWith("**ERROR** Unable to create projection from file [" +
                              folder.filePath("template.map") + "]."));
}

// A template that names only its target makes a projection (which finds the
// radii itself) but cannot make a cube label; the error says what to do.
TEST_F(ProjectionForNewCubeTest, ATemplateWithOnlyItsTargetNeedsTheRadiiFirst) {
  PvlGroup mapping = triaxialMapping("Sinusoidal", {{"EquatorialRadius", QString()},
                                                    {"PolarRadius", QString()},
                                                    {"TargetName", "Mars"},
                                                    {"PixelResolution", "10000.0"}});
  Pvl label = labelOf(mapping);
  int samples = 0;
  int lines = 0;
  EXPECT_EQ(Unable +
                "**ERROR** The Mapping group of a new map cube must hold its target's radii, "
                "but it has no [EquatorialRadius]; complete a map template that names only its "
                "TargetName with TProjection::TargetRadii first.\n"
                "**ERROR** PVL Keyword [EquatorialRadius] does not exist in [Group = Mapping].",
            failureOf([&] { ProjectionFactory::CreateForCube(label, samples, lines, false); }));

  Pvl completed = labelOf(mapping);
  PvlGroup radii = TProjection::TargetRadii("Mars");
  // A reference, so that the radii added below land in the label itself; a copy would leave the
  // label without them.
  PvlGroup &completedMapping = completed.findGroup("Mapping");
  completedMapping += radii["EquatorialRadius"];
  completedMapping += radii["PolarRadius"];
  NewCube cube = newCube(completed);
  // The exact size depends on the radii that TargetRadii returns, so the case asks only that there
  // is one.
  EXPECT_GT(cube.samples, 0);
  EXPECT_GT(cube.lines, 0);
  EXPECT_EQ("meters", cube.mapping["PolarRadius"].unit());
}

TEST_F(ProjectionForNewCubeTest, RingPlanesSizeFromTheirRingRange) {
  // Planar x and y reach from -1.4e8 to 1.4e8 over this ring range.
  Pvl label = labelOf(ringMapping("Planar", {{"MinimumRingLongitude", "0.0"},
                                             {"MaximumRingLongitude", "360.0"},
                                             {"CenterRingRadius", "100000000.0"},
                                             {"CenterRingLongitude", "0.0"},
                                             {"PixelResolution", "1000000.0"}}));
  int samples = 0;
  int lines = 0;
  // The label is changed in place, so its mapping is looked up after this call. A width of 2.8e8 m
  // at 1e6 m per pixel gives 280 samples, and the height likewise 280 lines.
  std::unique_ptr<Projection> planar =
      ProjectionFactory::RingsCreateForCube(label, samples, lines, false);
  EXPECT_EQ(280, samples);
  EXPECT_EQ(280, lines);
  const PvlGroup &mapping = label.findGroup("Mapping");
  EXPECT_EQ("-140000000.0", mapping["UpperLeftCornerX"][0]);
  EXPECT_EQ("140000000.0", mapping["UpperLeftCornerY"][0]);
  EXPECT_EQ("meters", mapping["UpperLeftCornerY"].unit());
  // The scale holds at CenterRingRadius: 1e8 m times pi/180 is 1,745,329 m per degree, or about
  // 1.745 pixels of 1e6 m.
  EXPECT_EQ("1.7453292519943", mapping["Scale"][0]);
  // The body radii that a triaxial cube label must hold are neither required of a ring plane nor
  // added to it.
  EXPECT_FALSE(mapping.hasKeyword("EquatorialRadius"));

  Pvl noRange = labelOf(ringMapping("RingDefaults", {{"MinimumRingRadius", QString()},
                                               {"PixelResolution", "1000000.0"}}));
  EXPECT_EQ(Unable + "**ERROR** Invalid ring range [MinimumRingRadius,MaximumRingRadius,"
                     "MinimumRingLongitude,MaximumRingLongitude] missing or invalid.",
            failureOf([&] {
              ProjectionFactory::RingsCreateForCube(noRange, samples, lines, false);
            }));
}
