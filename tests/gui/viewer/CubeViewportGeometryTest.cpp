/*
 * A viewport opened on a cube offers either a camera or a map projection, and both come from its
 * universal ground map. One test opens a framing camera image, the other a cube with a mapping
 * group, and each checks that the other kind is null. The camera plug-ins are installed before a
 * host is built, since the ground map is made through them.
 */
#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FakeCubeDataThread.h"
#include "FramerCube.h"
#include "IString.h"
#include "MappingLabels.h"
#include "Projection.h"
#include "UniversalGroundMap.h"
#include "ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The viewport holds its cube's camera, or else its map projection, for the
// tools, through the universal ground map over the plug-ins.

namespace {
  class CubeViewportGeometry : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      TemporaryFolder folder;
      FakeCubeDataThread thread;
  };
}

TEST_F(CubeViewportGeometry, AnImageInInstrumentGeometryHasItsCamera) {
  FramerCube framer(folder.path());
  ViewerHost host(framer.storedCube("framer.cub", FramerFrame{8, 6, 128, 1, 1}), 40, 30, &thread);
  ASSERT_NE(host.viewport->universalGroundMap(), nullptr);
  // Two null pointers would also compare equal, so the camera itself is checked for null next.
  EXPECT_EQ(host.viewport->camera(), host.viewport->universalGroundMap()->camera());
  ASSERT_NE(host.viewport->camera(), nullptr);
  EXPECT_EQ(host.viewport->projection(), nullptr);
  host.show();
  host.viewport->viewGray(1);
  thread.replyAll();
  EXPECT_TRUE(host.viewport->camera()->SetImage(4.0, 3.0));
}

TEST_F(CubeViewportGeometry, AMapProjectedCubeHasItsProjectionAndNoCamera) {
  const QString path = folder.filePath("map.cub");
  {
    // The inner scope ends the writing cube's life before the host opens the same path.
    Cube cube;
    cube.setDimensions(20, 10, 1);
    cube.create(path);
    // The corner fits the size of the cube: 20 samples * 29640 = 592800 and 10 lines * 29640 =
    // 296400. The image thus reaches from the upper left corner to the projection's origin at its
    // lower right.
    cube.putGroup(triaxialMapping("Equirectangular",
                                  {{"CenterLongitude", "130.0"},
                                   {"CenterLatitude", "0.0"},
                                   {"PixelResolution", "29640.0"},
                                   {"Scale", "2.0"},
                                   {"UpperLeftCornerX", "-592800.0"},
                                   {"UpperLeftCornerY", "296400.0"}}));
    cube.close();
  }
  ViewerHost host(path, 40, 30, &thread);
  ASSERT_NE(host.viewport->universalGroundMap(), nullptr);
  EXPECT_EQ(host.viewport->camera(), nullptr);
  ASSERT_NE(host.viewport->projection(), nullptr);
  EXPECT_EQ(host.viewport->projection(), host.viewport->universalGroundMap()->projection());
  EXPECT_TRUE(host.viewport->projection()->SetWorld(10.0, 5.0));
}
