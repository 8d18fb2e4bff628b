/*
 * Checks a push-frame camera on small generated cubes, first as a whole and then through its
 * detector map alone. FrameletCamera reads its flip, order and parity flags from the cube label,
 * so the stored images differ in their labels and share one camera class. The cubes are written
 * once per program and reopened read-only by the fixture. The round-trip test goes from image to
 * ground and back in all 25 framelets, and the remaining tests put a second detector map with
 * simpler numbers on such a camera to check framelet splitting, detector lines and times.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include <QString>

#include "CameraObservationCube.h"
#include "CameraSkyMap.h"
#include "Cube.h"
#include "IString.h"
#include "MissionCameraOptics.h"
#include "PushFrameCamera.h"
#include "PushFrameCameraDetectorMap.h"
#include "PushFrameCameraGroundMap.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! How a FRAMELETS image was taken.
  struct FrameletImage {
    // Used as file name, as the key camera() searches by and as the suffix of the test name, so it
    // has to be unique and limited to letters, digits and underscores.
    const char *name;
    bool flipped;
    bool reversed;
    bool evenFramelets;
  };

  // GoogleTest finds this overload through the argument's namespace and prints the name in place
  // of the raw bytes.
  void PrintTo(const FrameletImage &image, std::ostream *os) {
    *os << image.name;
  }

  /**
   * FRAMELETS, a push-frame camera of the test mission: framelets of 40
   * detector lines from line 448 of the mission camera's detector, one every
   * two seconds, each exposed for 10 ms; its band is in the even or the odd
   * framelets.
   */
  class FrameletCamera : public PushFrameCamera {
    public:
      static constexpr double Start = 1000.0;
      static constexpr double FrameletRate = 2.5;
      static constexpr int FrameletHeight = 40;
      static constexpr int BandFirstDetectorLine = 448;
      static constexpr double Exposure = 0.01;
      static constexpr int Samples = 64;
      static constexpr int Lines = 1000;
      // 1000 / 40 = 25. Lines should stay a multiple of the height, since integer division would
      // drop a partial framelet from the count passed to SetFrameletOrderReversed.
      static constexpr int Framelets = Lines / FrameletHeight;

      explicit FrameletCamera(Cube &cube) : PushFrameCamera(cube) {
        m_instrumentNameShort = "FRAMELETS";
        // Taking the flags from the label gives a cube reopened from disk the geometry it was
        // created with.
        const PvlGroup &instrument = cube.label()->findGroup("Instrument", Pvl::Traverse);
        auto *detector = new PushFrameCameraDetectorMap(this, Start, FrameletRate, FrameletHeight);
        // 64 samples at a summing of 16 span 1024 detector samples.
        detector->SetDetectorSampleSumming(16);
        detector->SetExposureDuration(Exposure);
        detector->SetBandFirstDetectorLine(BandFirstDetectorLine);
        detector->SetFrameletsGeometricallyFlipped(toBool(instrument["Flipped"][0]));
        // The reversed order needs the framelet count to place the times: with 25 framelets 2.5 s
        // apart, framelet 1 is exposed around 1000 + 24 * 2.5 + 0.005 = 1060.005 s and framelet 25
        // around 1000.005 s.
        detector->SetFrameletOrderReversed(toBool(instrument["Reversed"][0]), Framelets);

        makeMissionOptics(*this);
        new PushFrameCameraGroundMap(this, toBool(instrument["EvenFramelets"][0]));
        new CameraSkyMap(this);
        LoadCache();
      }

      static PvlGroup instrumentGroup(const FrameletImage &image) {
        PvlGroup instrument("Instrument");
        instrument += PvlKeyword("SpacecraftName", "CRAFT");
        instrument += PvlKeyword("InstrumentId", "FRAMELETS");
        instrument += PvlKeyword("TargetName", "Mars");
        instrument += PvlKeyword("Flipped", image.flipped ? "True" : "False");
        instrument += PvlKeyword("Reversed", image.reversed ? "True" : "False");
        instrument += PvlKeyword("EvenFramelets", image.evenFramelets ? "True" : "False");
        return instrument;
      }

      // The cast holds because the constructor gives the camera a detector map of this type.
      PushFrameCameraDetectorMap *detector() const {
        return static_cast<PushFrameCameraDetectorMap *>(DetectorMap());
      }

      int CkFrameId() const override { return naifCkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };

  // The order matters: storedImages() returns its paths in it, and camera() uses an index into
  // this array to pick one.
  const FrameletImage Images[] = {
      {"FlippedEven", true, false, true},
      {"UnflippedEven", false, false, true},
      {"FlippedOdd", true, false, false},
      {"ReversedFlippedEven", true, true, true},
      {"ReversedUnflippedOdd", false, true, false},
  };

  //! The stored images of every kind, made once for the whole program.
  const std::vector<QString> &storedImages() {
    // Has to come before paths, whose initialiser writes into the folder. Being static, it keeps
    // the files available to later tests.
    static TemporaryFolder folder;
    static const std::vector<QString> paths = [] {
      const CameraObservationCube observation(folder.path());
      std::vector<QString> made;
      for (const FrameletImage &image : Images) {
        made.push_back(observation.storedCube(
            QString(image.name) + ".cub", FrameletCamera::instrumentGroup(image),
            FrameletCamera::Samples, FrameletCamera::Lines,
            [](Cube &cube) { return std::make_unique<FrameletCamera>(cube); }));
      }
      return made;
    }();
    return paths;
  }

  class PushFrameCameraTest : public ::testing::TestWithParam<FrameletImage> {
    protected:
      //! A camera of its own over the stored image of a kind.
      FrameletCamera &camera(const FrameletImage &image = Images[0]) {
        // The image has to be an entry of Images, because the search ends only at a matching name.
        // Names are compared as text, not as pointers.
        int index = 0;
        while (QString(Images[index].name) != image.name) {
          index++;
        }
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(storedImages()[index], "r");
        m_cameras.push_back(std::make_unique<FrameletCamera>(*m_cubes.back()));
        return *m_cameras.back();
      }

      // Declared before m_cameras so that the cubes are destroyed after the cameras built on them.
      // Holding pointers keeps the references returned by camera() valid when the vectors grow.
      std::vector<std::unique_ptr<Cube>> m_cubes;
      std::vector<std::unique_ptr<FrameletCamera>> m_cameras;
  };

  //! The framelets the band of an image is searched in.
  bool isBandFramelet(const FrameletImage &image, int framelet) {
    // Framelets count from 1, and reversing the order swaps the parity. FlippedEven has its band
    // in 2, 4, ... 24, while ReversedFlippedEven has it in 1, 3, ... 25.
    const bool even = framelet % 2 == 0;
    return image.reversed ? image.evenFramelets != even : image.evenFramelets == even;
  }
}

TEST_P(PushFrameCameraTest, ImageToGroundToImageInTheBandsFramelets) {
  const FrameletImage &image = GetParam();
  FrameletCamera &frames = camera(image);
  for (int framelet = 1; framelet <= FrameletCamera::Framelets; framelet++) {
    // A framelet reaches from 0.5 to 40.5 in its own lines, so the first and last values lie a
    // quarter line inside its edges, where a wrong neighbour would be found most easily.
    for (const double frameletLine : {0.75, 1.0, 20.25, 40.25}) {
      for (const double sample : {0.5, 1.0, 32.5, 64.5}) {
        const double line = (framelet - 1) * FrameletCamera::FrameletHeight + frameletLine;
        ASSERT_TRUE(frames.SetImage(sample, line)) << sample << ", " << line;
        // Kept as a copy, since SetGround changes the state of the same camera.
        const SurfacePoint point = frames.GetSurfacePoint();
        const bool found = frames.SetGround(point);
        if (!isBandFramelet(image, framelet)) {
          // Framelets of one band are too far apart to share a point.
          EXPECT_FALSE(found) << sample << ", " << line;
          continue;
        }
        ASSERT_TRUE(found) << sample << ", " << line;
        // Checked apart from the line, so that a search settling in another framelet is reported
        // as such.
        EXPECT_EQ(framelet, frames.detector()->Framelet());
        EXPECT_NEAR(sample, frames.Sample(), 1e-6) << sample << ", " << line;
        EXPECT_NEAR(line, frames.Line(), 1e-6) << sample << ", " << line;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Framelets, PushFrameCameraTest, ::testing::ValuesIn(Images),
                         [](const ::testing::TestParamInfo<FrameletImage> &info) {
                           return std::string(info.param.name);
                         });

namespace {
  //! A parent line, the framelet it falls in and where in it.
  struct FrameletPlace {
    double line;
    int framelet;
    double frameletLine;
  };
}

TEST_F(PushFrameCameraTest, ParentLinesSplitIntoFramelets) {
  FrameletCamera &frames = camera();
  auto *map = new PushFrameCameraDetectorMap(&frames, 1001.0, 0.5, 16);
  const FrameletPlace places[] = {
      {1.0, 1, 1.0}, {16.4, 1, 16.4}, {16.5, 2, 0.5}, {33.0, 3, 1.0}, {160.5, 11, 0.5},
  };
  for (const FrameletPlace &p : places) {
    ASSERT_TRUE(map->SetParent(3.0, p.line));
    EXPECT_EQ(p.framelet, map->Framelet()) << p.line;
    EXPECT_NEAR(p.frameletLine, map->frameletLine(), 1e-12) << p.line;
    EXPECT_EQ(3.0, map->ParentSample());
    EXPECT_EQ(p.line, map->ParentLine());
    // No exposure duration was set on this map, so the expected time is the framelet's start
    // without half an exposure: 1001 + 0.5 * 10 = 1006 for framelet 11.
    EXPECT_NEAR(1001.0 + 0.5 * (p.framelet - 1), frames.time().Et(), 1e-9) << p.line;
  }

  // With line summing 2 a framelet of 16 detector lines holds 8 parent lines.
  map->SetDetectorLineSumming(2.0);
  // 1000 parent lines / 8 = 125 framelets.
  EXPECT_EQ(125, map->TotalFramelets());
  ASSERT_TRUE(map->SetParent(3.0, 8.6));
  EXPECT_EQ(2, map->Framelet());
  // Summing more lines than a framelet has leaves no parent line in it.
  map->SetDetectorLineSumming(32.0);
  EXPECT_FALSE(map->SetParent(3.0, 8.6));
}

TEST_F(PushFrameCameraTest, FrameletsLieOnTheBandsDetectorLines) {
  FrameletCamera &frames = camera();
  auto *map = new PushFrameCameraDetectorMap(&frames, 1001.0, 0.5, 16);
  map->SetBandFirstDetectorLine(32);
  const struct {
    bool flipped;
    double frameletLine;
    double detectorLine;
  } cases[] = {
      {true, 1.0, 47.0}, {true, 16.0, 32.0}, {true, 8.25, 39.75},
      {false, 1.0, 33.0}, {false, 16.0, 48.0}, {false, 8.25, 40.25},
  };
  for (const auto &c : cases) {
    map->SetFrameletsGeometricallyFlipped(c.flipped);
    // Places the line in the fourth framelet, so that the framelet's own offset has to be removed
    // and added back.
    const double line = 3 * 16 + c.frameletLine;
    ASSERT_TRUE(map->SetParent(5.0, line));
    EXPECT_EQ(c.detectorLine, map->DetectorLine()) << c.flipped << " " << c.frameletLine;
    // Backwards in the framelet just set, to the same parent line.
    ASSERT_TRUE(map->SetDetector(5.0, c.detectorLine));
    EXPECT_NEAR(line, map->ParentLine(), 1e-12) << c.flipped << " " << c.frameletLine;
    EXPECT_EQ(c.detectorLine, map->DetectorLine());
  }
  // A detector line outside the framelet is not in it.
  map->SetFrameletsGeometricallyFlipped(false);
  ASSERT_TRUE(map->SetParent(5.0, 50.0));
  EXPECT_TRUE(map->SetDetector(5.0, 32.5));
  EXPECT_TRUE(map->SetDetector(5.0, 48.5));
  EXPECT_FALSE(map->SetDetector(5.0, 32.4));
  EXPECT_FALSE(map->SetDetector(5.0, 48.6));
}

TEST_F(PushFrameCameraTest, FrameletTimesInEitherOrder) {
  FrameletCamera &frames = camera();
  const double start = 1001.0;
  const double rate = 0.5;
  const double exposure = 0.1;
  auto *map = new PushFrameCameraDetectorMap(&frames, start, rate, 16);
  map->SetExposureDuration(exposure);
  // In steps of the rate, the expected time is framelet - 1 - offset forwards and 10 - framelet +
  // offset reversed. Framelet 5 with offset 2 is thus 2 steps after the start or 7, and half the
  // exposure is added to reach its middle.
  const struct {
    bool reversed;
    int offset;
    int framelet;
    double et;
  } cases[] = {
      {false, 0, 1, start + exposure / 2},
      {false, 0, 10, start + 9 * rate + exposure / 2},
      {true, 0, 1, start + 9 * rate + exposure / 2},
      {true, 0, 10, start + exposure / 2},
      {false, 2, 5, start + 2 * rate + exposure / 2},
      {true, 2, 5, start + 7 * rate + exposure / 2},
  };
  for (const auto &c : cases) {
    // The map is shared by the cases, so order and offset are set anew for each one before
    // SetFramelet is called and the time is read.
    map->SetFrameletOrderReversed(c.reversed, 10);
    map->SetFrameletOffset(c.offset);
    map->SetFramelet(c.framelet);
    EXPECT_NEAR(c.et, frames.time().Et(), 1e-9) << c.reversed << " " << c.framelet;
    EXPECT_EQ(c.framelet, map->Framelet());
  }
}
