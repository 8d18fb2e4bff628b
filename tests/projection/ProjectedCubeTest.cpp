/*
 * Checks that a cube builds its projection from the Mapping group of its label, and that cropping
 * or reducing a cube rewrites that group to suit the new pixels. The fixture writes small cubes
 * into a temporary folder, with a label whose corner, resolution and ground range agree with one
 * another. The cropping tests open one such cube as input and another as output, let SubArea
 * update the output's label and read the Mapping group back. Pixel values play no part: the
 * expected numbers follow from the corner, the pixel size and the bounds of the area.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "Cube.h"
#include "FailureText.h"
#include "FileName.h"
#include "IString.h"
#include "MappingLabels.h"
#include "Projection.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "SubArea.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double R = 3396190.0;
  //! Metres of one degree on the sphere, and of one pixel: half a degree.
  const double Degree = R * M_PI / 180.0;
  const double Pixel = Degree / 2.0;

  /**
   * A 20 x 10 cube on Mars's sphere whose first pixel's outer corner lies
   * at 5 N, 120 E: pixels are half a degree, in a projection centred at
   * 130 E on the equator.
   */
  class ProjectedCube : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      // These values depend on one another: from the corner at -10 degrees of x, 20 samples of
      // half a degree reach x = 0 at 130 E, and 10 lines lead from 5 N down to the equator.
      // Changing one alone breaks the numbers that the tests expect.
      PvlGroup mapping(const QString &projection, const KeywordChanges &changes = {}) const {
        PvlGroup group =
            triaxialMapping(projection, {{"PolarRadius", "3396190.0"},
                                         {"CenterLongitude", "130.0"},
                                         {"CenterLatitude", "0.0"},
                                         {"MinimumLatitude", "0.0"},
                                         {"MaximumLatitude", "5.0"},
                                         {"MinimumLongitude", "120.0"},
                                         {"MaximumLongitude", "130.0"},
                                         {"PixelResolution", toString(Pixel, 14)},
                                         {"Scale", "2.0"},
                                         {"UpperLeftCornerX", toString(-10 * Degree, 14)},
                                         {"UpperLeftCornerY", toString(5 * Degree, 14)}});
        // Applied last, so that a test's changes override the values above.
        change(group, changes);
        return group;
      }

      // Removes a file left under the same name first, because a test may come here repeatedly
      // with the same names, as the loop over longitude conventions does through subArea. The cube
      // is closed before its path is returned, so the caller opens a finished file.
      QString cubeWith(const QString &name, int samples, int lines, const PvlGroup &mappingGroup) {
        const QString path = m_folder.filePath(name);
        QFile::remove(path);
        Cube cube;
        cube.setDimensions(samples, lines, 1);
        cube.create(path);
        cube.putGroup(mappingGroup);
        cube.close();
        return path;
      }

      //! The output Mapping group after the area of the input is copied into a new cube.
      PvlGroup subArea(const PvlGroup &mappingGroup, int sl, int ss, int el, int es, double inc,
                       PvlGroup &results) {
        Cube input{FileName(cubeWith("in.cub", 20, 10, mappingGroup))};
        // The output starts with the same Mapping group as the input, so a value that differs
        // afterwards was changed by UpdateLabel.
        Cube output{FileName(cubeWith("out.cub", 20, 10, mappingGroup)), "rw"};
        SubArea area;
        // Lines come before samples, in the size as well as in the bounds, and one increment
        // serves both directions.
        area.SetSubArea(10, 20, sl, ss, el, es, inc, inc);
        area.UpdateLabel(&input, &output, results);
        return output.group("Mapping");
      }

      TemporaryFolder m_folder;
  };

  double number(const PvlGroup &group, const char *name) {
    return toDouble(group[name][0]);
  }
}

TEST_F(ProjectedCube, HandsOutTheProjectionOfItsLabel) {
  Cube cube{FileName(cubeWith("map.cub", 20, 10, mapping("Equirectangular")))};
  Projection *projection = cube.projection();
  ASSERT_NE(nullptr, projection);
  EXPECT_EQ("Equirectangular", projection->Name());
  // A second call must hand out the same object, not build another.
  EXPECT_EQ(projection, cube.projection());
  // Pixel centres lie at whole numbers, so (0.5, 0.5) is the outer corner of the first pixel,
  // which the label puts at 5 N, 120 E.
  ASSERT_TRUE(projection->SetWorld(0.5, 0.5));
  EXPECT_NEAR(5.0, dynamic_cast<TProjection &>(*projection).Latitude(), 1e-12);
  EXPECT_NEAR(120.0, dynamic_cast<TProjection &>(*projection).Longitude(), 1e-12);

  Cube unprojected{FileName(cubeWith("plain.cub", 2, 2, PvlGroup("Other")))};
  EXPECT_TRUE(failureOf([&] { unprojected.projection(); })
                  .startsWith("**ERROR** Unable to initialize cube projection from file ["))
      << failureOf([&] { unprojected.projection(); }).toStdString();
}

TEST_F(ProjectedCube, ACroppedEquatorialCylindricalMapKeepsItsGroundRange) {
  struct Case {
    KeywordChanges conventions;
    double minimumLongitude;
    double maximumLongitude;
  };
  // Lines 3 to 8 and samples 5 to 14: 4 N down to 1 N, 122 E to 127 E.
  const std::vector<Case> cases = {
    {{}, 122.0, 127.0},
    // Counted westward the left edge holds the larger longitude.
    {{{"LongitudeDirection", "PositiveWest"}, {"CenterLongitude", "230.0"},
      {"MinimumLongitude", "230.0"}, {"MaximumLongitude", "240.0"}},
     233.0, 238.0},
  };
  for (const Case &c : cases) {
    PvlGroup results("Results");
    const PvlGroup cropped = subArea(mapping("Equirectangular", c.conventions), 3, 5, 8, 14, 1.0,
                                     results);
    // Four samples of half a degree are cut off on the left, so x moves from -10 to -8 degrees;
    // two lines are cut off at the top, so y moves from 5 to 4. The right edge is -10 + 14 / 2 =
    // -3 degrees, which is 127 E, or 233 when counted westward from a centre at 230.
    EXPECT_NEAR(-8 * Degree, number(cropped, "UpperLeftCornerX"), 1e-6);
    EXPECT_NEAR(4 * Degree, number(cropped, "UpperLeftCornerY"), 1e-6);
    EXPECT_NEAR(1.0, number(cropped, "MinimumLatitude"), 1e-9);
    EXPECT_NEAR(4.0, number(cropped, "MaximumLatitude"), 1e-9);
    EXPECT_NEAR(c.minimumLongitude, number(cropped, "MinimumLongitude"), 1e-9);
    EXPECT_NEAR(c.maximumLongitude, number(cropped, "MaximumLongitude"), 1e-9);
    EXPECT_EQ(toString(Pixel, 14), cropped["PixelResolution"][0]);
    EXPECT_EQ(0, results.keywords());
  }
}

TEST_F(ProjectedCube, OtherMapsLoseTheGroundRangeOfACrop) {
  PvlGroup results("Results");
  const PvlGroup cropped = subArea(mapping("Sinusoidal"), 3, 5, 8, 14, 1.0, results);
  for (const char *name : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                           "MaximumLongitude"}) {
    EXPECT_FALSE(cropped.hasKeyword(name)) << name;
  }
  EXPECT_NEAR(-8 * Degree, number(cropped, "UpperLeftCornerX"), 1e-6);
  EXPECT_NEAR(4 * Degree, number(cropped, "UpperLeftCornerY"), 1e-6);
}

// With every line and sample inside the area the ground range still holds, even for a sinusoidal
// map. An increment of 2 doubles the metres per pixel and halves the pixels per degree from 2.0 to
// 1.0. The corner and the range are compared as text, so they must not even be reformatted.
TEST_F(ProjectedCube, AWholeCubeKeepsItsRangeAndScalesItsResolution) {
  PvlGroup results("Results");
  const PvlGroup reduced = subArea(mapping("Sinusoidal"), 1, 1, 10, 20, 2.0, results);
  EXPECT_EQ(toString(2 * Pixel, 14), reduced["PixelResolution"][0]);
  EXPECT_EQ("1.0", reduced["Scale"][0]);
  EXPECT_EQ("5.0", reduced["MaximumLatitude"][0]);
  EXPECT_EQ(toString(-10 * Degree, 14), reduced["UpperLeftCornerX"][0]);
}

TEST_F(ProjectedCube, AMappingGroupWithoutAProjectionCannotBeCropped) {
  PvlGroup results("Results");
  // Only the start of the message is compared, as the rest holds a path in the temporary folder.
  EXPECT_TRUE(failureOf([&] { subArea(mapping("Mercator9"), 3, 5, 8, 14, 1.0, results); })
                  .startsWith("**ERROR** Unable to initialize cube projection from file ["));
}
