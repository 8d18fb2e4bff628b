// The geometric load through the cameras and projections of real cubes:
// a FRAMER image of the test satellite and an equirectangular map of the
// ground it sees, matched both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Affine.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraPlugins.h"
#include "Chip.h"
#include "ChipCubes.h"
#include "Cube.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "IString.h"
#include "MappingLabels.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Where one cube position of a match cube's chip lies in another cube.
  struct Transfer {
    bool found;
    double sample, line;
  };

  // Goes by way of the ground: the position becomes a universal latitude and longitude in the
  // first cube, and these become a position in the second. The Mapping group alone decides whether
  // a cube is asked through its projection or its camera, so either kind can stand on either side.
  // When one of the two steps fails, found is false and the zeros beside it are no position.
  Transfer transfer(Cube &from, double sample, double line, Cube &to) {
    double latitude = 0.0;
    double longitude = 0.0;
    if (from.hasGroup("Mapping")) {
      // A cast by reference throws std::bad_cast for a projection that is not a TProjection, so it
      // cannot yield a null to be used below.
      TProjection &map = dynamic_cast<TProjection &>(*from.projection());
      if (!map.SetWorld(sample, line)) return {false, 0, 0};
      latitude = map.UniversalLatitude();
      longitude = map.UniversalLongitude();
    }
    else {
      Camera &camera = *from.camera();
      camera.SetImage(sample, line);
      // A line of sight that misses the body has no latitude or longitude, so this is asked before
      // they are read.
      if (!camera.HasSurfaceIntersection()) return {false, 0, 0};
      latitude = camera.UniversalLatitude();
      longitude = camera.UniversalLongitude();
    }
    if (to.hasGroup("Mapping")) {
      Projection &map = *to.projection();
      if (!map.SetUniversalGround(latitude, longitude)) return {false, 0, 0};
      return {true, map.WorldX(), map.WorldY()};
    }
    Camera &camera = *to.camera();
    if (!camera.SetUniversalGround(latitude, longitude)) return {false, 0, 0};
    return {true, camera.Sample(), camera.Line()};
  }

  class ChipGeometryTest : public ::testing::Test {
    protected:
      // The order matters: mapOfTheImage asks m_image for its camera, so the plugins are installed
      // and the image is open before the map is made.
      void SetUp() override {
        installCameraPlugins();
        m_image.open(m_framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), "r");
        m_map.open(mapOfTheImage("map.cub", 0.0), "r");
      }

      /**
       * An equirectangular map of the image's ground at about its
       * resolution, its centre longitude moved by the given degrees.
       */
      QString mapOfTheImage(const QString &name, double moved) {
        Pvl conventions = labelOf(triaxialMapping("Equirectangular"));
        double minLat, maxLat, minLon, maxLon;
        m_image.camera()->GroundRange(minLat, maxLat, minLon, maxLon, conventions);
        // Both ends move together, so the map keeps its width in degrees, and the centre longitude
        // computed from them below moves with it.
        minLon += moved;
        maxLon += moved;
        PvlGroup mapping = triaxialMapping(
            "Equirectangular", {{"CenterLongitude", toString((minLon + maxLon) / 2, 14)},
                                {"CenterLatitude", "0.0"},
                                {"MinimumLatitude", toString(minLat, 14)},
                                {"MaximumLatitude", toString(maxLat, 14)},
                                {"MinimumLongitude", toString(minLon, 14)},
                                {"MaximumLongitude", toString(maxLon, 14)}});
        std::unique_ptr<Projection> projection = create(mapping);
        // Minimum latitude with maximum longitude is the lower right corner of the map, and the
        // opposite pair below is the upper left. Each SetUniversalGround replaces the coordinates
        // of the one before, so right and bottom are read out first.
        projection->SetUniversalGround(minLat, maxLon);
        const double right = projection->XCoord();
        const double bottom = projection->YCoord();
        projection->SetUniversalGround(maxLat, minLon);
        const double left = projection->XCoord();
        const double top = projection->YCoord();
        const int samples = 64;
        const double pixel = (right - left) / samples;
        // Pixels are square, their size set by dividing the width into 64. The height is rounded
        // up so that the southern edge is not cut off: 50.3 pixels of height give 51 lines.
        const int lines = int(std::ceil((top - bottom) / pixel));
        change(mapping, {{"PixelResolution", toString(pixel, 14)},
                         {"UpperLeftCornerX", toString(left, 14)},
                         {"UpperLeftCornerY", toString(top, 14)}});
        const QString path = writeCube(m_folder.filePath(name), samples, lines,
                                       [](int s, int l) { return s + l; });
        // writeCube has already closed the file, so the mapping goes in through a second opening,
        // closed again before the caller opens the map for reading.
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(mapping);
        cube.close();
        return path;
      }

      /**
       * Loads a 21 x 21 match chip around a position of the match cube and
       * this chip over the same ground, tacked where the match chip's tack
       * shows. Its transform must be the least-squares affine of the four
       * corners (1, 1), (1, 20), (20, 1) and (20, 20) carried through the
       * ground, moved so that the tack shows the tack point exactly; and
       * every fifth pixel must show about the ground the match chip shows
       * there, to within what the ground's curvature leaves to an affine.
       */
      void expectMatched(Cube &matchCube, double sample, double line, Cube &cube,
                         double curvature) {
        Chip match(21, 21);
        match.TackCube(sample, line);
        match.Load(matchCube);
        const Transfer tack = transfer(matchCube, sample, line, cube);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(tack.found);
        Chip chip(21, 21);
        chip.TackCube(tack.sample, tack.line);
        chip.Load(cube, match, matchCube);
        EXPECT_EQ(chip.CubeFileName(), cube.fileName());

        double x[4], y[4], xp[4], yp[4];
        int n = 0;
        // With the tack at 11, the corners lie at offsets -10 and 9, not evenly around it. The
        // order of the four does not matter to the fit, as long as all the arrays share the index
        // n.
        for (int s : {1, 20}) {
          for (int l : {1, 20}) {
            match.SetChipPosition(s, l);
            const Transfer corner = transfer(matchCube, match.CubeSample(), match.CubeLine(), cube);
            ASSERT_TRUE(corner.found);
            x[n] = s - 11;
            y[n] = l - 11;
            xp[n] = corner.sample;
            yp[n] = corner.line;
            n++;
          }
        }
        Affine expected;
        // Four points give eight equations for the six coefficients of an affine, so the fit
        // generally passes near the corners and near the tack, not exactly through them.
        expected.Solve(x, y, xp, yp, 4);
        expected.Compute(0.0, 0.0);
        // TargetX and TargetY hold the result of the Compute at the tack just above. If the fit
        // puts the tack at sample 40.2 and it belongs at 40.0, every position shifts by -0.2,
        // while scale and turn stay as fitted.
        expected.Translate(tack.sample - expected.TargetX(), tack.line - expected.TargetY());

        // Steps of 5 visit 1, 6, 11, 16 and 21: the tack itself, and an outer row and column
        // beyond the fitted corners at 20.
        for (int l = 1; l <= 21; l += 5) {
          for (int s = 1; s <= 21; s += 5) {
            chip.SetChipPosition(s, l);
            expected.Compute(s - 11, l - 11);
            EXPECT_NEAR(chip.CubeSample(), expected.TargetX(), 1e-9) << s << ", " << l;
            EXPECT_NEAR(chip.CubeLine(), expected.TargetY(), 1e-9) << s << ", " << l;

            match.SetChipPosition(s, l);
            const Transfer ground = transfer(matchCube, match.CubeSample(), match.CubeLine(), cube);
            ASSERT_TRUE(ground.found);
            // Unlike the comparison with the refitted affine, this one goes through the ground at
            // each pixel, so its tolerance is in pixels of the loaded cube.
            EXPECT_NEAR(chip.CubeSample(), ground.sample, curvature) << s << ", " << l;
            EXPECT_NEAR(chip.CubeLine(), ground.line, curvature) << s << ", " << l;
          }
        }
        chip.SetChipPosition(chip.TackSample(), chip.TackLine());
        EXPECT_NEAR(chip.CubeSample(), tack.sample, 1e-9);
        EXPECT_NEAR(chip.CubeLine(), tack.line, 1e-9);
      }

      TemporaryFolder m_folder;
      // Built from the folder's path, so m_folder has to be declared before it. The cubes,
      // declared last, are destroyed before the folder.
      FramerCube m_framer{m_folder.path()};
      Cube m_image;
      Cube m_map;
  };
}

TEST_F(ChipGeometryTest, AMapChipMatchesAnImageChipThroughItsCamera) {
  expectMatched(m_image, 30.0, 34.5, m_map, 0.5);  // map pixels
}

TEST_F(ChipGeometryTest, AnImageChipMatchesAMapChipThroughItsProjection) {
  // The tack is found from an image position, so it is a map position whose ground the camera
  // sees.
  const Transfer centre = transfer(m_image, 32.0, 32.0, m_map);
  ASSERT_TRUE(centre.found);
  expectMatched(m_map, centre.sample, centre.line, m_image, 2.0);  // image pixels, finer
}

// Half a turn of longitude puts the map's ground on the opposite side of the body. The match
// chip's corners still have ground in the map, but the camera finds no position for it.
TEST_F(ChipGeometryTest, AMapOfGroundTheCameraCannotSeeGivesTooFewPoints) {
  Cube farSide;
  farSide.open(mapOfTheImage("farside.cub", 180.0), "r");
  Chip match(21, 21);
  match.TackCube(32.0, 20.0);
  match.Load(farSide);
  Chip chip(21, 21);
  chip.TackCube(32.0, 32.0);
  expectFailure([&] { chip.Load(m_image, match, farSide); }, IException::UserError,
                "**USER ERROR** Cannot find enough points to perform Affine transformation. "
                "Unable to load chip from [" + m_image.fileName() + "] to match chip from [" +
                    farSide.fileName() + "].");
  // The failed load must not leave the chip naming a cube it was never filled from.
  EXPECT_TRUE(chip.CubeFileName().isEmpty());
}

TEST_F(ChipGeometryTest, ACubeWithoutCameraOrProjectionIsRefusedWithBothCauses) {
  Cube plain;
  plain.open(writeCube(m_folder.filePath("plain.cub"), 30, 30, [](int, int) { return 1.0; }),
             "r");
  // The causes are taken from the cube itself, so the texts expected below do not depend on their
  // wording. The two ASSERT_NE make sure that both calls really failed.
  const QString cameraCause = failureOf([&] { plain.camera(); });
  const QString projectionCause = failureOf([&] { plain.projection(); });
  ASSERT_NE(cameraCause, "no failure");
  ASSERT_NE(projectionCause, "no failure");

  Chip match(11, 11);
  match.TackCube(15.0, 15.0);
  // Loading without a match chip needs no ground, so this succeeds on the plain cube.
  match.Load(plain);
  Chip chip(11, 11);
  chip.TackCube(30.0, 30.0);
  // The chain is rendered newest first: the projection's failure, appended last, first.
  EXPECT_EQ("**USER ERROR** Can not geom chip. Match chip cube [" + plain.fileName() +
                "] is not a camera or map projection.\n" + projectionCause + "\n" + cameraCause,
            failureOf([&] { chip.Load(m_image, match, plain); }));
  // The cubes change roles: the image now stands as the match cube and has a camera, so the
  // refusal must name the chip cube instead.
  EXPECT_EQ("**USER ERROR** Can not geom chip. Chip cube [" + plain.fileName() +
                "] is not a camera or map projection.\n" + projectionCause + "\n" + cameraCause,
            failureOf([&] { chip.Load(plain, match, m_image); }));
}
