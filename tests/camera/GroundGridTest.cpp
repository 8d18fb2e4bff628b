/*
 * Draws latitude and longitude lines over a small synthetic map and compares the marked pixels
 * with sets worked out by hand. The fixture writes a map-projected cube to a temporary folder and
 * opens a ground map on it, which the grids use to turn ground points into pixels. Segments,
 * single bits and point mapping are tested first, then whole grids, boundaries and refused input.
 * Where the walked points matter more than the pixels, a recording subclass notes each requested
 * point and maps none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "CameraPlugins.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "GroundGrid.h"
#include "IException.h"
#include "IString.h"
#include "MappingLabels.h"
#include "Projection.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Pixels = std::set<std::pair<int, int>>;

  constexpr int Width = 20;
  constexpr int Height = 10;
  constexpr double Radius = 3396190.0;
  // Metres along the equator for one degree, about 59275; half of it is the pixel size of the test
  // map.
  constexpr double Degree = Radius * M_PI / 180.0;

  //! Every pixel whose bit is set, with the flag given.
  Pixels pixelsOn(GroundGrid &grid, bool latGrid) {
    Pixels on;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        if (grid.PixelOnGrid(x, y, latGrid)) {
          on.insert({x, y});
        }
      }
    }
    return on;
  }

  // Both ends of the x range are included, and by default a row spans the whole image width.
  Pixels rows(std::initializer_list<int> ys, int firstX = 0, int lastX = Width - 1) {
    Pixels on;
    for (int y : ys) {
      for (int x = firstX; x <= lastX; ++x) {
        on.insert({x, y});
      }
    }
    return on;
  }

  // Tests of longitude lines pass firstY = 1, because a line walked northward leaves its pixel in
  // row 0 clear.
  Pixels columns(std::initializer_list<int> xs, int firstY = 0, int lastY = Height - 1) {
    Pixels on;
    for (int x : xs) {
      for (int y = firstY; y <= lastY; ++y) {
        on.insert({x, y});
      }
    }
    return on;
  }

  // The first set is taken by value, so the caller's set stays unchanged and calls can be nested.
  Pixels both(Pixels first, const Pixels &second) {
    first.insert(second.begin(), second.end());
    return first;
  }

  //! A grid that maps no ground point and remembers every one it was asked for.
  class RecordingGrid : public GroundGrid {
    public:
      using GroundGrid::GroundGrid;

      // The pixel outputs stay unset, which the false result allows. With no point mapped, lines
      // can run far outside the map, such as to latitude 40, and still be recorded.
      bool GetXY(Latitude lat, Longitude lon, unsigned int &, unsigned int &) override {
        asked.emplace_back(lat.degrees(), lon.degrees());
        return false;
      }

      //! How many points the first line walked.
      int firstLinePoints() const {
        int points = 0;
        // Exact comparison works because a latitude line repeats one latitude for its points. The
        // size test comes first, so an empty record gives 0 without reading asked[0].
        while (points < int(asked.size()) && asked[points].first == asked[0].first) {
          ++points;
        }
        return points;
      }

      std::vector<std::pair<double, double>> asked;
  };

  /**
   * A 20 x 10 equirectangular map of a sphere of Mars's equatorial radius,
   * half a degree a pixel, from 0 to 5 north and 120 to 130 east: latitude
   * L lies on line (5 - L) * 2 + 0.5 and longitude E on sample
   * (E - 120) * 2 + 0.5.
   */
  class GroundGridTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The plugins are installed before the ground map is built, since the map has to find the
        // Equirectangular projection.
        installProjectionPlugins();
        m_cube.open(mapCube("map.cub", {}), "r");
        m_map = std::make_unique<UniversalGroundMap>(m_cube);
      }

      // The upper left corner lies 5 degrees west of the central longitude 125 and 5 degrees north
      // of the equator, which puts the image's corner at 120 east, 5 north. The changes are
      // applied last, so they override these defaults.
      QString mapCube(const QString &name, const KeywordChanges &changes) const {
        PvlGroup mapping = triaxialMapping(
            "Equirectangular",
            {{"PolarRadius", toString(Radius, 14)},
             {"CenterLongitude", "125.0"},
             {"CenterLatitude", "0.0"},
             {"MinimumLatitude", "0.0"},
             {"MaximumLatitude", "5.0"},
             {"MinimumLongitude", "120.0"},
             {"MaximumLongitude", "130.0"},
             {"PixelResolution", toString(Degree / 2, 14)},
             {"UpperLeftCornerX", toString(-5 * Degree, 14)},
             {"UpperLeftCornerY", toString(5 * Degree, 14)}});
        change(mapping, changes);
        const QString path = m_folder.filePath(name);
        Cube cube;
        cube.setDimensions(Width, Height, 1);
        cube.create(path);
        cube.putGroup(mapping);
        // Closed before the path is returned, because the callers open the same file again for
        // reading.
        cube.close();
        return path;
      }

      static Latitude lat(double degrees) {
        return Latitude(degrees, Angle::Degrees);
      }

      static Longitude lon(double degrees) {
        return Longitude(degrees, Angle::Degrees);
      }

      static Angle degrees(double value) {
        return Angle(value, Angle::Degrees);
      }

      // Members are destroyed in reverse order: the ground map goes before the cube it was built
      // on, and the folder goes last, after the cube that has a file in it.
      TemporaryFolder m_folder;
      Cube m_cube;
      std::unique_ptr<UniversalGroundMap> m_map;
  };
}

TEST_F(GroundGridTest, ASegmentMarksOnePixelInEachColumn) {
  struct Case {
    unsigned int x1, y1, x2, y2;
    Pixels expected;
  };
  // From (0, 0) to (4, 2) y grows by 0.5 a column, giving 0, 0.5, 1, 1.5, 2, and halves round up
  // to 0, 1, 1, 2, 2 in either direction. A steep segment still gets one pixel a column, leaving
  // gaps between rows, and a vertical one marks just its starting pixel.
  const std::vector<Case> cases{
      {5, 5, 5, 9, {{5, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {2, 9, 5, 0, {{2, 9}, {3, 6}, {4, 3}, {5, 0}}},
      {7, 3, 7, 3, {{7, 3}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    GroundGrid grid(m_map.get(), false, Width, Height);
    grid.DrawLineOnGrid(c.x1, c.y1, c.x2, c.y2, true);
    EXPECT_EQ(c.expected, pixelsOn(grid, true));
  }
}

TEST_F(GroundGridTest, KeptApartLinesAnswerOnlyForTheirOwnKind) {
  struct Case {
    bool split;
    Pixels latitudeAnswer, longitudeAnswer;
  };
  const Pixels latitudePixel{{3, 1}};
  const Pixels longitudePixel{{7, 2}};
  for (const Case &c : {Case{false, both(latitudePixel, longitudePixel),
                             both(latitudePixel, longitudePixel)},
                        Case{true, latitudePixel, longitudePixel}}) {
    SCOPED_TRACE(c.split ? "kept apart" : "one grid");
    GroundGrid grid(m_map.get(), c.split, Width, Height);
    grid.SetGridBit(3, 1, true);
    grid.SetGridBit(7, 2, false);
    // Positions outside the image have no bit; (20, 0) would otherwise be (0, 1).
    grid.SetGridBit(Width, 0, true);
    grid.SetGridBit(0, Height, false);
    EXPECT_EQ(c.latitudeAnswer, pixelsOn(grid, true));
    EXPECT_EQ(c.longitudeAnswer, pixelsOn(grid, false));
    // Without a flag the latitude lines are asked, so once the kinds are kept apart the longitude
    // pixel at (7, 2) is not reported.
    EXPECT_TRUE(grid.PixelOnGrid(3, 1));
    EXPECT_EQ(!c.split, grid.PixelOnGrid(7, 2));
    EXPECT_FALSE(grid.GetGridBit(Width, 0, true));
    for (const auto &[x, y] : std::vector<std::pair<int, int>>{
             {-1, 0}, {0, -1}, {Width, 0}, {0, Height}, {Width, Height}}) {
      EXPECT_FALSE(grid.PixelOnGrid(x, y, true));
      EXPECT_FALSE(grid.PixelOnGrid(x, y, false));
    }
  }
}

TEST_F(GroundGridTest, AGroundPointMapsToThePixelItFallsIn) {
  struct Case {
    double sample, line;
    bool mapped;
    unsigned int x, y;
  };
  GroundGrid grid(m_map.get(), false, Width, Height);
  // Image positions count from 1 with pixel centres at whole numbers: sample 7.2 rounds to 7 and
  // becomes x = 6. Below 0.5 the outputs keep their 99, but sample 20.6 is written as x = 20 and
  // still refused, so callers must test the result before using x and y.
  for (const Case &c : {Case{0.4, 3.0, false, 99, 99}, Case{3.0, 0.4, false, 99, 99},
                        Case{1.49, 1.49, true, 0, 0}, Case{20.49, 10.49, true, 19, 9},
                        Case{7.2, 3.9, true, 6, 3}, Case{20.6, 4.0, false, 20, 3}}) {
    SCOPED_TRACE(testing::Message() << c.sample << ", " << c.line);
    ASSERT_TRUE(m_map->SetImage(c.sample, c.line));
    const Latitude latitude = lat(m_map->UniversalLatitude());
    const Longitude longitude = lon(m_map->UniversalLongitude());
    unsigned int x = 99;
    unsigned int y = 99;
    EXPECT_EQ(c.mapped, grid.GetXY(latitude, longitude, x, y));
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
  }
}

TEST_F(GroundGridTest, TheGridHoldsItsLinesOfLatitudeAndLongitude) {
  const Pixels latitudeLines = rows({1, 3, 5, 7, 9});
  // Longitude lines are walked northward, up the image: each step to the
  // line above marks the pixel it leaves, so the last pixel, at the top, stays clear.
  const Pixels longitudeLines = columns({0, 4, 8, 12, 16}, 1);
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "kept apart" : "one grid");
    GroundGrid grid(m_map.get(), split, Width, Height);
    grid.CreateGrid(lat(0.1), lon(0.1), degrees(1.0), degrees(2.0), nullptr);
    if (split) {
      EXPECT_EQ(latitudeLines, pixelsOn(grid, true));
      EXPECT_EQ(longitudeLines, pixelsOn(grid, false));
    }
    else {
      EXPECT_EQ(both(latitudeLines, longitudeLines), pixelsOn(grid, true));
    }
  }
}

TEST_F(GroundGridTest, ASecondGridReplacesTheFirstAndTheBoundaryIsAdded) {
  GroundGrid grid(m_map.get(), false, Width, Height);
  grid.CreateGrid(lat(0.1), lon(0.1), degrees(1.0), degrees(2.0), nullptr);
  grid.CreateGrid(lat(0.6), lon(1.1), degrees(1.0), degrees(2.0), nullptr);
  const Pixels second = both(rows({0, 2, 4, 6, 8}), columns({2, 6, 10, 14, 18}, 1));
  EXPECT_EQ(second, pixelsOn(grid, true));

  grid.SetGroundLimits(lat(0.2), lon(120.2), lat(4.8), lon(129.8));
  grid.WalkBoundary();
  EXPECT_EQ(both(second, both(rows({0, 9}), columns({0, 19}, 1))), pixelsOn(grid, true));
}

TEST_F(GroundGridTest, TheBoundaryOfEqualLimitsIsOneLine) {
  struct Case {
    const char *name;
    double minLat, minLon, maxLat, maxLon;
    Pixels expected;
  };
  const std::vector<Case> cases{
      {"equal latitudes", 2.1, 120.2, 2.1, 129.8, rows({5})},
      {"equal longitudes", 0.2, 125.1, 4.8, 125.1, columns({10}, 1)},
      // A line of one point joins no two points, so it marks nothing.
      {"one point", 2.1, 125.1, 2.1, 125.1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GroundGrid grid(m_map.get(), false, Width, Height);
    grid.SetGroundLimits(lat(c.minLat), lon(c.minLon), lat(c.maxLat), lon(c.maxLon));
    grid.WalkBoundary();
    EXPECT_EQ(c.expected, pixelsOn(grid, true));
  }
}

TEST_F(GroundGridTest, IncrementsThatAreNotPositiveAreRefused) {
  struct Case {
    Angle latInc, lonInc;
    const char *message;
  };
  const std::vector<Case> cases{
      {degrees(0.0), degrees(2.0),
       "Grid increments must be positive, not [0.0 degrees] in latitude and [2.0 degrees] in "
       "longitude"},
      {degrees(1.0), degrees(-2.0),
       "Grid increments must be positive, not [1.0 degrees] in latitude and [-2.0 degrees] in "
       "longitude"},
      {Angle(), degrees(2.0),
       "Grid increments must be positive, not [no value] in latitude and [2.0 degrees] in longitude"},
  };
  GroundGrid grid(m_map.get(), false, Width, Height);
  // A grid is drawn first so that a refused call can be seen to leave it intact: the increments
  // have to be checked before the old lines are cleared.
  grid.CreateGrid(lat(0.1), lon(0.1), degrees(1.0), degrees(2.0), nullptr);
  const Pixels drawn = pixelsOn(grid, true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    expectError([&] { grid.CreateGrid(lat(0.1), lon(0.1), c.latInc, c.lonInc, nullptr); },
                IException::UserError, c.message);
    EXPECT_EQ(drawn, pixelsOn(grid, true));
  }
}

TEST_F(GroundGridTest, AGridNeedsAGroundMapAndBitPositionsOf32Bits) {
  expectError([] { GroundGrid grid(nullptr, false, Width, Height); }, IException::ProgrammerError,
              "A ground grid needs a ground map");
  // 65536 x 65536 pixels would wrap their bit positions around to the first line.
  expectError([&] { GroundGrid grid(m_map.get(), true, 65536, 65536); },
              IException::ProgrammerError,
              "A ground grid holds fewer than 2^32 pixels, not [65536] by [65536]");
}

TEST_F(GroundGridTest, MissingLimitsAreNamedInTheirOrder) {
  Cube cube;
  cube.open(mapCube("open.cub", {{"MaximumLatitude", QString()}, {"MaximumLongitude", QString()}}),
            "r");
  UniversalGroundMap map(cube);
  GroundGrid grid(&map, false, Width, Height);
  expectError([&] { grid.CreateGrid(lat(0.1), lon(0.1), degrees(1.0), degrees(2.0), nullptr); },
              IException::UnclassifiedError,
              "Could not determine values for [MaximumLatitude,MaximumLongitude], please "
              "specify them explicitly");
  EXPECT_TRUE(pixelsOn(grid, true).empty());
  // Limits without a value leave the map's own minimums in force, so supplying the two missing
  // maximums is enough for the grid to be drawn.
  grid.SetGroundLimits(Latitude(), Longitude(), lat(4.8), lon(129.8));
  grid.CreateGrid(lat(0.1), lon(0.1), degrees(1.0), degrees(2.0), nullptr);
  EXPECT_FALSE(pixelsOn(grid, true).empty());
}

TEST_F(GroundGridTest, TheFirstLineIsTheFirstAtOrAboveTheMinimum) {
  struct Case {
    double minLat, firstLine;
  };
  // The first line is the minimum divided by the increment, rounded up: -1.23 gives -1 and 1.23
  // gives 2. Rounding down would fail for both, and dropping the fraction would fail for 12.3. A
  // minimum already on a line keeps it.
  for (const Case &c : {Case{-12.3, -10.0}, Case{12.3, 20.0}, Case{10.0, 10.0}}) {
    SCOPED_TRACE(c.minLat);
    RecordingGrid grid(m_map.get(), false, Width, Height);
    grid.SetGroundLimits(lat(c.minLat), lon(120.0), lat(40.0), lon(130.0));
    grid.CreateGrid(lat(0.0), lon(0.0), degrees(10.0), degrees(5.0), nullptr);
    ASSERT_FALSE(grid.asked.empty());
    EXPECT_NEAR(c.firstLine, grid.asked.front().first, 1e-12);
  }
}

TEST_F(GroundGridTest, ALineTakesTheDefaultStepButNoMoreStepsThanTheImageBounds) {
  // Ten pixels of half a degree are 5 * pi / 180 radians, walked as that many degrees.
  const double defaultStep = 5.0 * M_PI / 180.0;
  // At most ten steps for each pixel of width plus height, 300 here, plus the starting point.
  const int mostPoints = 10 * (Width + Height) + 1;
  struct Case {
    const char *name;
    double minLon, maxLon;
    Angle step;
    int points;
    double lastLon;
  };
  // 10 degrees over a step of about 0.0873 make 114 whole steps, so the line ends near 129.95,
  // short of its limit. A whole turn would need over 4000 steps; it is walked in 300 of 1.2
  // degrees instead and reaches 360.
  const int defaultSteps = int(std::floor(10.0 / defaultStep));
  const double lastDefault = 120.0 + defaultSteps * defaultStep;
  const std::vector<Case> cases{
      {"default step", 120.0, 130.0, Angle(), defaultSteps + 1, lastDefault},
      {"zero step", 120.0, 130.0, degrees(0.0), defaultSteps + 1, lastDefault},
      {"a step of its own", 120.0, 130.0, degrees(2.5), 5, 130.0},
      {"a whole turn", 0.0, 360.0, Angle(), mostPoints, 360.0},
      {"a tiny step", 120.0, 130.0, degrees(1e-12), mostPoints, 130.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGrid grid(m_map.get(), false, Width, Height);
    grid.SetGroundLimits(lat(0.0), lon(c.minLon), lat(5.0), lon(c.maxLon));
    // Latitude lines at 0 and 5 make the second line differ from the first in latitude, which ends
    // the count of the first line's points.
    grid.CreateGrid(lat(0.0), lon(0.0), degrees(5.0), degrees(90.0), nullptr, c.step, Angle());
    EXPECT_EQ(c.points, grid.firstLinePoints());
    // Stops the test before the index below could run past the recorded points.
    ASSERT_GE(int(grid.asked.size()), c.points);
    EXPECT_NEAR(c.lastLon, grid.asked[c.points - 1].second, 1e-9);
  }
}
