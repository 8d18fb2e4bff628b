/*
 * Checks the statistics gathered over a camera cube and the report written from them. Each test
 * stores a small framing image in a temporary folder and builds the statistics from its path or
 * from the camera of the opened cube. Results are read back as text from the report's groups, so
 * names, units and number formatting count as much as values. The sampling test finds its expected
 * extremes by driving the same camera over a list of positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Camera.h"
#include "CameraPlugins.h"
#include "CameraStatistics.h"
#include "Cube.h"
#include "FramerCube.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class CameraStatisticsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      //! The latitudes the camera gives at the positions, where it meets the target.
      static std::vector<double> latitudesAt(Camera &camera,
                                             const std::vector<std::pair<int, int>> &positions) {
        // A position that misses the target adds nothing, so the result can be shorter than the
        // list of positions, or empty. The camera is left at the last position.
        std::vector<double> latitudes;
        for (const auto &[sample, line] : positions) {
          camera.SetImage(sample, line);
          if (camera.HasSurfaceIntersection()) {
            latitudes.push_back(camera.UniversalLatitude());
          }
        }
        return latitudes;
      }

      // Members are built in the order of declaration and m_framer takes its path from m_folder,
      // so the folder has to come first.
      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
  };
}

TEST_F(CameraStatisticsTest, TheReportHoldsEveryGroupInItsOrderWithItsUnits) {
  const QString path = m_framer.storedCube("image.cub", FramerFrame{8, 8, 128, 1, 1});
  const CameraStatistics fromFile(path, 3, 2);
  const Pvl report = fromFile.toPvl();
  const QStringList expected{"User Parameters", "Latitude",       "Longitude",
                             "SampleResolution", "LineResolution", "Resolution",
                             "AspectRatio",     "PhaseAngle",     "EmissionAngle",
                             "IncidenceAngle",  "LocalSolarTime", "LocalRadius",
                             "NorthAzimuth"};
  // A wrong count stops the test here, before the loop could index past the expected names.
  ASSERT_EQ(expected.size(), report.groups());
  for (int g = 0; g < report.groups(); ++g) {
    EXPECT_EQ(expected[g], report.group(g).name());
  }
  const PvlGroup &parameters = report.findGroup("User Parameters");
  EXPECT_EQ(path, parameters["Filename"][0]);
  EXPECT_EQ("2", parameters["Linc"][0]);
  EXPECT_EQ("3", parameters["Sinc"][0]);
  const PvlGroup &aspect = report.findGroup("AspectRatio");
  EXPECT_EQ("AspectRatioMaximun", aspect[1].name());
  EXPECT_EQ("meters/pixel", report.findGroup("Resolution")["ResolutionAverage"].unit());
  EXPECT_EQ("hours", report.findGroup("LocalSolarTime")["LocalSolarTimeMinimum"].unit());
  EXPECT_EQ("", report.findGroup("LocalRadius")["LocalRadiusMinimum"].unit());
  EXPECT_EQ("PhaseMinimum", report.findGroup("PhaseAngle")[0].name());
  // Local radii are gathered in metres.
  EXPECT_GT(toDouble(report.findGroup("LocalRadius")["LocalRadiusMinimum"][0]), 3.3e6);

  Cube cube;
  cube.open(path, "r");
  const CameraStatistics fromCamera(cube.camera(), 3, 2);
  EXPECT_FALSE(fromCamera.toPvl().findGroup("User Parameters").hasKeyword("Filename"));
}

TEST_F(CameraStatisticsTest, EveryExaminedLineEndsAtItsLastSampleAndTheLastLineIsAlwaysExamined) {
  const QString path = m_framer.storedCube("image.cub", FramerFrame{8, 8, 128, 1, 1});
  Cube cube;
  cube.open(path, "r");
  Camera &camera = *cube.camera();
  struct Case {
    int sinc, linc;
    std::vector<std::pair<int, int>> positions;
  };
  const std::vector<std::pair<int, int>> corners{{1, 1}, {8, 1}, {1, 8}, {8, 8}};
  std::vector<std::pair<int, int>> byThrees;
  // Steps of 3 reach 1, 4 and 7. The next would be 10, past the image, so 8 closes the row.
  for (int line : {1, 4, 7, 8}) {
    for (int sample : {1, 4, 7, 8}) {
      byThrees.emplace_back(sample, line);
    }
  }
  for (const Case &c : {Case{100, 100, corners}, Case{3, 3, byThrees}}) {
    const std::vector<double> latitudes = latitudesAt(camera, c.positions);
    // The extremes below dereference iterators, which an empty list would not allow.
    ASSERT_FALSE(latitudes.empty());
    const CameraStatistics stats(&camera, c.sinc, c.linc);
    const PvlGroup latitude = stats.toPvl().findGroup("Latitude");
    // Comparing the written text means that the statistics must have met the same extreme
    // latitude, not merely one close to it.
    EXPECT_EQ(toString(*std::min_element(latitudes.begin(), latitudes.end()), 14),
              latitude["LatitudeMinimum"][0]);
    EXPECT_EQ(toString(*std::max_element(latitudes.begin(), latitudes.end()), 14),
              latitude["LatitudeMaximum"][0]);
  }
}

TEST_F(CameraStatisticsTest, SpecialValuesAreWrittenAsNullWithoutAUnit) {
  const QString path = m_framer.storedCube("image.cub", FramerFrame{4, 4, 256, 1, 1});
  const CameraStatistics stats(path, 1, 1);
  struct Case {
    double value;
    const char *text;
    const char *unit;
  };
  for (const Case &c : {Case{Null, "NULL", ""}, Case{Lrs, "NULL", ""}, Case{His, "NULL", ""},
                        Case{12.5, "12.5", "hours"}, Case{-0.25, "-0.25", "hours"}}) {
    // The three special values lose both number and unit, while -0.25 shows that a plain negative
    // number keeps them.
    const PvlKeyword keyword = stats.constructKeyword("K", c.value, "hours");
    EXPECT_EQ(c.text, keyword[0]);
    EXPECT_EQ(c.unit, keyword.unit());
  }
}
