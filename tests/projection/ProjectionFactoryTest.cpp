/*
 * Exercises the factory that turns a Mapping group into a projection, for triaxial and ring-plane
 * maps, with and without the pixel grid of a cube. The tests build labels in memory, adjust single
 * keywords, and check either the resulting projection or the full text of the error chain. The
 * plug-ins installed by the fixture include some that fail on purpose, so that each stage of
 * creation, from finding the group to calling the plug-in, can be made to fail. Some tests also
 * look at the label afterwards, because creation can write defaults into it.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "MappingLabels.h"
#include "ProjectionFactory.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "RingPlaneProjection.h"
#include "TProjection.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The outermost message of a failed creation, whatever went wrong beneath it. It ends in a line
  // break so that the expected inner messages can be appended directly.
  const QString NoInformation =
      "**I/O ERROR** Unable to initialize Projection information from group [Mapping].\n";

  class ProjectionFactoryTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      // The registry's path, needed because the message for an unknown projection quotes it.
      static QString registryFile() {
        return TestEnvironment::instance().taviRoot() + "/lib/Projection.plugin";
      }

      // Adds the resolution and upper left corner that a projection needs to convert between
      // pixels and metres. A change with an empty value list removes its keyword, which the
      // failure tests use.
      static PvlGroup cubeMapping(const QString &projection, const KeywordChanges &changes = {}) {
        PvlGroup mapping = triaxialMapping(projection, {{"CenterLongitude", "130.0"},
                                                        {"CenterLatitude", "0.0"},
                                                        {"PixelResolution", "100.0"},
                                                        {"UpperLeftCornerX", "-5000.0"},
                                                        {"UpperLeftCornerY", "3000.0"}});
        change(mapping, changes);
        return mapping;
      }
  };
}

TEST_F(ProjectionFactoryTest, CreatesByNameWhereverTheMappingGroupStands) {
  EXPECT_EQ("Defaults", create(triaxialMapping("Defaults"))->Name());

  // The group lies inside an object here, not at the top of the label, and must still be found.
  Pvl cubeLabel;
  PvlObject cube("TaviCube");
  cube.addGroup(cubeMapping("Equirectangular"));
  cubeLabel.addObject(cube);
  std::unique_ptr<Projection> projection = ProjectionFactory::Create(cubeLabel);
  EXPECT_EQ("Equirectangular", projection->Name());
  EXPECT_EQ(Projection::Triaxial, projection->projectionType());

  // Registry names match as PVL names do.
  EXPECT_EQ("Sinusoidal",
            create(triaxialMapping("SINUSOIDAL", {{"CenterLongitude", "0"}}))->Name());
  Pvl rings = labelOf(ringMapping("Planar"));
  std::unique_ptr<Projection> planar = ProjectionFactory::RingsCreate(rings, true);
  EXPECT_EQ("Planar", planar->Name());
  EXPECT_EQ(Projection::RingPlane, planar->projectionType());
}

// Each case stops creation at a different point: no registry entry, an entry whose library cannot
// be loaded, no ProjectionName, no Mapping group, a plug-in that throws, one that returns nothing,
// and keywords that the projection itself rejects. The outer message stays the same, so the inner
// chain is what tells these causes apart.
TEST_F(ProjectionFactoryTest, FailuresAreReportedAsMissingProjectionInformation) {
  struct Case {
    PvlGroup mapping;
    QString chain;
  };
  const QString unsupported = "**ERROR** Unsupported projection, unable to find plugin for [";
  const Case cases[] = {
      {triaxialMapping("Mercator9"),
       unsupported + "Mercator9].\n**ERROR** Unable to find PVL group [Mercator9] in file [" +
           registryFile() + "]."},
      {triaxialMapping("Missing"),
       unsupported +
           "Missing].\n**ERROR** Unable to find plugin [MissingPlugin] in shared library [" +
           TestEnvironment::instance().taviRoot() + "/lib/tavi_no_such_library]."},
      {triaxialMapping("Defaults", {{"ProjectionName", {}}}),
       "**ERROR** PVL Keyword [ProjectionName] does not exist in [Group = Mapping]."},
      {PvlGroup("Projection"), "**ERROR** Unable to find PVL group [Mapping]."},
      {triaxialMapping("Raising"), "**USER ERROR** This projection refuses every label."},
      {triaxialMapping("Nothing"),
       "**PROGRAMMER ERROR** The plugin for projection [Nothing] made no projection."},
      {triaxialMapping("Equirectangular"),
       "**ERROR** Projection failed.  Invalid label group [Mapping].\n"
       "**ERROR** PVL Keyword [CenterLongitude] does not exist in [Group = Mapping]."},
      // An infinite radius once made a projection whose every point was NaN.
      {cubeMapping("Equirectangular", {{"EquatorialRadius", "inf"}}),
       "**ERROR** Projection failed.  Invalid label group [Mapping].\n"
       "**ERROR** Projection failed. Invalid value for keyword [EquatorialRadius]. It must be a "
       "finite number."},
      {cubeMapping("Equirectangular", {{"PolarRadius", "inf"}}),
       "**ERROR** Projection failed.  Invalid label group [Mapping].\n"
       "**ERROR** Projection failed. Invalid value for keyword [PolarRadius]. It must be a "
       "finite number."},
  };
  for (const Case &c : cases) {
    // The whole chain is compared, so a lost, added or reordered message fails the test.
    EXPECT_EQ(NoInformation + c.chain, failureOf([&] { create(c.mapping); }));
  }
}

// The same label without the flag is one of the failures above, where CenterLongitude is reported
// as missing.
TEST_F(ProjectionFactoryTest, TheFlagReachesTheProjection) {
  // Allowed defaults fill in the centre from the ground range, into the label too.
  Pvl label = labelOf(triaxialMapping("Equirectangular"));
  std::unique_ptr<Projection> projection = ProjectionFactory::Create(label, true);
  // Refers to the group inside the label itself, so the checks see what creation wrote there. The
  // projection's own Mapping group is checked separately.
  const PvlGroup &mapping = label.findGroup("Mapping");
  EXPECT_EQ("130.0", mapping["CenterLongitude"][0]);
  EXPECT_EQ("30.0", mapping["CenterLatitude"][0]);
  EXPECT_EQ("130.0", projection->Mapping()["CenterLongitude"][0]);
}

TEST_F(ProjectionFactoryTest, ACubeProjectionMapsPixelsThroughItsCorner) {
  Pvl label = labelOf(cubeMapping("Equirectangular"));
  std::unique_ptr<Projection> projection = ProjectionFactory::CreateFromCube(label);
  EXPECT_EQ(100.0, projection->Resolution());
  // World coordinates count pixels from 1 at the centre of the first one, so 0.5 is its outer edge
  // and must give exactly the corner of the label.
  ASSERT_TRUE(projection->SetWorld(0.5, 0.5));
  EXPECT_NEAR(-5000.0, projection->XCoord(), 1e-9);
  EXPECT_NEAR(3000.0, projection->YCoord(), 1e-9);
  // 50 m right of the corner is half a pixel of 100 m: 0.5 + 50 / 100 = 1.0, the centre of the
  // first sample.
  EXPECT_DOUBLE_EQ(1.0, projection->ToWorldX(-4950.0));
  EXPECT_DOUBLE_EQ(0.5, projection->ToWorldY(3000.0));
  // WorldX is still 0.5 from the SetWorld call, so the conversions just above must not move the
  // current point.
  EXPECT_NEAR(1.0, projection->WorldX() + 0.5, 1e-12);
  const PvlGroup mapping = projection->Mapping();
  EXPECT_EQ("-5000.0", mapping["UpperLeftCornerX"][0]);
  // The corner was given above as a bare number; the projection reports it with its unit.
  EXPECT_EQ("meters", mapping["UpperLeftCornerX"].unit());

  Pvl rings = labelOf(ringMapping("Planar", {{"PixelResolution", "1000"},
                                             {"UpperLeftCornerX", "0"},
                                             {"UpperLeftCornerY", "1.4e8"}}));
  std::unique_ptr<Projection> planar = ProjectionFactory::RingsCreateFromCube(rings);
  EXPECT_EQ(1000.0, planar->Resolution());
  // CenterRingRadius is not among the changes made to this label above, yet the label must hold it
  // once the projection exists.
  EXPECT_TRUE(rings.findGroup("Mapping").hasKeyword("CenterRingRadius"));
}

TEST_F(ProjectionFactoryTest, CubeProjectionFailuresNameTheLabelFile) {
  TemporaryFolder folder;
  const QString path = folder.filePath("map.lbl");
  // Written out and read back so that the label knows its file, whose path the message must then
  // name. Raising would report its own error if it were reached, so the missing resolution alone
  // in the chain shows the order of the steps.
  labelOf(cubeMapping("Raising", {{"PixelResolution", {}}})).write(path);
  Pvl fromFile(path);
  // The resolution is read first: the plug-in is never called.
  EXPECT_EQ("**ERROR** Unable to initialize cube projection from file [" + path + "].\n"
            "**ERROR** PVL Keyword [PixelResolution] does not exist in [Group = Mapping].",
            failureOf([&] { ProjectionFactory::CreateFromCube(fromFile); }));

  // This label never had a file, so the outer message names none. Its resolution is present, so
  // creation gets as far as the plug-in, and the chain has three levels: the cube's message, the
  // factory's and the plug-in's own.
  Pvl inMemory = labelOf(cubeMapping("Raising"));
  EXPECT_EQ("**ERROR** Unable to initialize cube projection.\n" + NoInformation +
                "**USER ERROR** This projection refuses every label.",
            failureOf([&] { ProjectionFactory::RingsCreateFromCube(inMemory); }));
}
