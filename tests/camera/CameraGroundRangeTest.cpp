/*
 * Compares the latitude and longitude range that a camera gives for its whole image with the
 * extremes found by setting the camera to every pixel corner in turn. The fixture stores a small
 * cube, opens it and keeps a pointer to its camera, which the helpers then move and question. The
 * corner walk changes the camera's position, so a check of that position has to set it afterwards.
 * Other tests cover the Mapping conventions, the mapping group the camera writes, and images that
 * hold a pole or the 0 meridian.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "NavigationKernels.h"
#include "Pvl.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  struct Range {
    // Both pairs start inverted, so the first value compared replaces them. A walk in which every
    // SetImage fails leaves each minimum above its maximum.
    double minlat = DBL_MAX, maxlat = -DBL_MAX, minlon = DBL_MAX, maxlon = -DBL_MAX;
  };

  Pvl mappingOf(const char *latitudeType, const char *direction, const char *domain) {
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("LatitudeType", latitudeType);
    mapping += PvlKeyword("LongitudeDirection", direction);
    mapping += PvlKeyword("LongitudeDomain", domain);
    Pvl pvl;
    pvl.addGroup(mapping);
    return pvl;
  }

  // Member order matters: m_framer takes the path of m_folder while it is built, and destruction
  // runs the other way, so m_cube goes before the folder object.
  class CameraGroundRangeTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_cube.open(m_framer.storedCube("image.cub", FramerFrame{8, 6, 128, 1, 1}), "r");
        m_camera = m_cube.camera();
      }

      //! The extremes over every pixel corner of the image, as a brute-force walk finds them.
      Range cornerRange() {
        Range range;
        // Pixel centres lie at whole numbers and corners at halves, so there is one more corner
        // than pixels each way: 8 samples give the nine positions 0.5 to 8.5.
        for (int i = 1; i <= m_camera->Lines() + 1; ++i) {
          for (int k = 1; k <= m_camera->Samples() + 1; ++k) {
            if (m_camera->SetImage(k - 0.5, i - 0.5)) {
              range.minlat = std::min(range.minlat, m_camera->UniversalLatitude());
              range.maxlat = std::max(range.maxlat, m_camera->UniversalLatitude());
              range.minlon = std::min(range.minlon, m_camera->UniversalLongitude());
              range.maxlon = std::max(range.maxlon, m_camera->UniversalLongitude());
            }
          }
        }
        return range;
      }

      //! The camera's ground range under a Mapping group of these conventions.
      Range groundRange(const char *latitudeType, const char *direction, const char *domain) {
        Pvl mapping = mappingOf(latitudeType, direction, domain);
        Range range;
        m_camera->GroundRange(range.minlat, range.maxlat, range.minlon, range.maxlon, mapping);
        return range;
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      Cube m_cube;
      Camera *m_camera = nullptr;
  };
}

TEST_F(CameraGroundRangeTest, TheOutlineGivesTheImagesExtremesAndLeavesThePositionAlone) {
  const Range corners = cornerRange();
  // The walk above left the camera at another place, so a known position is set after it, to see
  // whether GroundRange puts it back.
  ASSERT_TRUE(m_camera->SetImage(3.0, 2.0));
  const double latitudeBefore = m_camera->UniversalLatitude();

  Pvl east = mappingOf("Planetocentric", "PositiveEast", "360");
  Range range;
  EXPECT_FALSE(m_camera->GroundRange(range.minlat, range.maxlat, range.minlon, range.maxlon, east));
  // The universal coordinates collected by the walk are already planetocentric, positive east and
  // within 0 to 360, so they compare without conversion.
  EXPECT_NEAR(corners.minlat, range.minlat, 1e-9);
  EXPECT_NEAR(corners.maxlat, range.maxlat, 1e-9);
  EXPECT_NEAR(corners.minlon, range.minlon, 1e-9);
  EXPECT_NEAR(corners.maxlon, range.maxlon, 1e-9);
  EXPECT_FALSE(m_camera->IntersectsLongitudeDomain(east));
  EXPECT_EQ(3.0, m_camera->Sample());
  EXPECT_EQ(2.0, m_camera->Line());
  EXPECT_EQ(latitudeBefore, m_camera->UniversalLatitude());

  const double best = m_camera->HighestImageResolution();
  EXPECT_GT(best, 0.0);
  EXPECT_LE(best, m_camera->LowestImageResolution());
}

TEST_F(CameraGroundRangeTest, TheRangeFollowsTheConventionsOfTheMappingGroup) {
  const Range east = groundRange("Planetocentric", "PositiveEast", "360");
  const Range west = groundRange("Planetocentric", "PositiveWest", "360");
  // West longitude is 360 minus east, so the eastern maximum becomes the western minimum. The
  // remainder of 720 minus it stays below 360: an eastern range of 10 to 12 gives 708, hence 348,
  // and adding the width of 2 gives the maximum 350.
  EXPECT_NEAR(std::fmod(720.0 - east.maxlon, 360.0), west.minlon, 1e-9);
  EXPECT_NEAR(west.minlon + (east.maxlon - east.minlon), west.maxlon, 1e-9);
  EXPECT_GE(west.minlon, 0.0);

  const Range graphic = groundRange("PLANETOGRAPHIC", "PositiveEast", "180");
  Distance radii[3];
  m_camera->radii(radii);
  // The conversion is tan(graphic) = tan(centric) * (equatorial / polar radius)^2. With a squared
  // ratio of 1.01, 45 degrees becomes about 45.285. It also shows that the upper-case latitude
  // type is understood.
  const double ratio = std::pow(radii[0].meters() / radii[2].meters(), 2);
  EXPECT_NEAR(std::atan(std::tan(east.minlat * M_PI / 180.0) * ratio) * 180.0 / M_PI,
              graphic.minlat, 1e-9);
  EXPECT_GE(graphic.minlon, -180.0);
  EXPECT_LE(graphic.minlon, 180.0);

  Pvl noMapping;
  Range ignored;
  EXPECT_NE("no failure", failureOf([&] {
              m_camera->GroundRange(ignored.minlat, ignored.maxlat, ignored.minlon,
                                    ignored.maxlon, noMapping);
            }));
}

TEST_F(CameraGroundRangeTest, TheBasicMappingGroupListsItsKeywordsInOrder) {
  Pvl map;
  m_camera->BasicMapping(map);
  const PvlGroup &mapping = map.findGroup("Mapping");
  const QStringList expected{"TargetName",       "EquatorialRadius", "PolarRadius",
                             "LatitudeType",     "LongitudeDirection", "LongitudeDomain",
                             "MinimumLatitude",  "MaximumLatitude",  "MinimumLongitude",
                             "MaximumLongitude", "PixelResolution",  "ProjectionName"};
  // An assertion, because the loop indexes the expected names by the group's own count and would
  // run past their end if the group held more.
  ASSERT_EQ(expected.size(), mapping.keywords());
  for (int k = 0; k < mapping.keywords(); ++k) {
    EXPECT_EQ(expected[k], mapping[k].name());
  }
  EXPECT_EQ("Mars", mapping["TargetName"][0]);
  EXPECT_EQ("meters", mapping["EquatorialRadius"].unit());
  EXPECT_EQ(toString(m_camera->HighestImageResolution(), 14), mapping["PixelResolution"][0]);
  EXPECT_EQ("Sinusoidal", mapping["ProjectionName"][0]);

  Pvl rings;
  // The message ends in blanks, which the rendering drops before its full stop.
  expectFailure([&] { m_camera->basicRingMapping(rings); }, IException::UserError,
                "**USER ERROR** A ring plane projection has been requested on an image whose "
                "shape is not a ring plane.  Rerun attachnav with shape=RINGPLANE.");
}

// Mars shrunk to a sphere of 100 km seen from the mission's orbit: small
// images near the limb hold the north pole, the 0 meridian without the pole,
// or neither. The outline's extremes must give way to the whole turn of
// longitudes (and latitude 90) only where the pole or the seam is inside.
TEST_F(CameraGroundRangeTest, APoleOrASeamInsideTheImageWidensTheRange) {
  const char *const smallMars = "\\begindata\n"
                                "BODY499_POLE_RA = ( 317.68 0 0 )\n"
                                "BODY499_POLE_DEC = ( 52.88 0 0 )\n"
                                "BODY499_PM = ( 176.63 350.89198226 0 )\n"
                                "BODY499_RADII = ( 100.0 100.0 100.0 )\n";
  const QString constants = QString::fromStdString(NavigationKernels::writeText(
      m_folder.filePath("smallmars.tpc").toStdString(), smallMars));
  const PvlGroup kernels =
      m_framer.navigation().kernelsGroup({{"TargetAttitudeShape", constants}});
  // A pole inside brings the seam with it, since all meridians meet there, so no case pairs a pole
  // with a missing seam.
  struct Case {
    const char *name;
    int firstSample;
    bool poleInside;
    bool seamInside;
  };
  const Case cases[] = {{"a pole inside", -3417, true, true},
                        {"the 0 meridian inside", -3337, false, true},
                        {"neither", -3257, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Cube cube;
    cube.open(m_framer.storedCube(QString("limb%1.cub").arg(-c.firstSample),
                                  FramerFrame{2, 2, 40, c.firstSample, -338}, kernels),
              "r");
    // The helpers work through m_camera, so it must point to this pass's camera before they are
    // called. The cube behind it lasts for one pass.
    m_camera = cube.camera();
    const Range corners = cornerRange();
    const Range in360 = groundRange("Planetocentric", "PositiveEast", "360");
    const Range in180 = groundRange("Planetocentric", "PositiveEast", "180");

    EXPECT_NEAR(corners.minlat, in360.minlat, 1e-9);
    // No corner need fall on the pole itself, so the walk can stop short of the 90 degrees that
    // the range must reach.
    EXPECT_NEAR(c.poleInside ? 90.0 : corners.maxlat, in360.maxlat, 1e-9);
    EXPECT_EQ(in360.minlat, in180.minlat);
    EXPECT_EQ(in360.maxlat, in180.maxlat);
    if (c.seamInside) {
      // Corners on both sides of the seam, say at 359.5 and 0.5, have the extremes 0.5 and 359.5,
      // which leave out the seam itself. The whole turn is expected instead, and exactly.
      EXPECT_EQ(0.0, in360.minlon);
      EXPECT_EQ(360.0, in360.maxlon);
    }
    else {
      EXPECT_NEAR(corners.minlon, in360.minlon, 1e-9);
      EXPECT_NEAR(corners.maxlon, in360.maxlon, 1e-9);
    }
    if (c.poleInside) {
      EXPECT_EQ(-180.0, in180.minlon);
      EXPECT_EQ(180.0, in180.maxlon);
    }
    else {
      // Without the pole the 180 meridian is not seen, so the 180 domain keeps the outline.
      auto to180 = [](double longitude) { return longitude > 180.0 ? longitude - 360.0 : longitude; };
      double least = DBL_MAX;
      double most = -DBL_MAX;
      // The corners are walked again because the extremes must be taken after the change of
      // domain: 359 and 1 become -1 and 1, a width of 2, where cornerRange would give 1 and 359.
      for (int i = 0; i <= 2; ++i) {
        for (int k = 0; k <= 2; ++k) {
          if (m_camera->SetImage(k + 0.5, i + 0.5)) {
            least = std::min(least, to180(m_camera->UniversalLongitude()));
            most = std::max(most, to180(m_camera->UniversalLongitude()));
          }
        }
      }
      EXPECT_NEAR(least, in180.minlon, 1e-9);
      EXPECT_NEAR(most, in180.maxlon, 1e-9);
      EXPECT_LT(in180.maxlon - in180.minlon, 180.0);
    }
  }
}
