/*
 * Builds latitude and longitude grids over a test scene and checks them through their child line
 * items, since the segments are the visible result of the whole construction. The fixture gives
 * each test a fresh scene with a projection, a helper builds a grid on that scene, and the
 * segments are then sorted by direction and counted per position. Tests that need another map
 * replace the scene's projection before building the grid. Table rows cover extents, increments
 * and density, while separate tests cover other projections, planetographic latitudes and
 * positive-west longitudes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include <QGraphicsLineItem>
#include <QPen>

#include "Angle.h"
#include "Distance.h"
#include "GridAngles.h"
#include "GridGraphicsItem.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "SceneFixtures.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  Angle degrees(double value) {
    return Angle(value, Angle::Degrees);
  }

  //! The grid's segments by line: latitude lines are level, longitude lines upright in these maps.
  struct Lines {
    std::map<double, int> latitudes;   //!< degrees → segments
    std::map<double, int> longitudes;  //!< degrees → segments
    // Counts segments that are neither level nor upright, so a stray diagonal cannot pass
    // unnoticed.
    int other = 0;
  };

  // Positions serve as exact map keys, so rounding to six decimals lets 44.99999999 and 45 fall on
  // one key.
  double rounded(double value) {
    return std::round(value * 1e6) / 1e6;
  }

  // Scene y grows downwards, hence the minus that makes northern latitudes positive. Dividing by
  // metres per degree gives true degrees only where the map scales evenly. The cast is unchecked,
  // so every child of the grid has to be a line item. A segment of no length counts as a latitude,
  // because the level test comes first.
  Lines linesOf(const GridGraphicsItem &grid) {
    Lines lines;
    for (QGraphicsItem *child : grid.childItems()) {
      const QLineF line = static_cast<QGraphicsLineItem *>(child)->line();
      if (line.y1() == line.y2()) {
        lines.latitudes[rounded(-line.y1() / metresPerDegree())]++;
      }
      else if (std::fabs(line.x1() - line.x2()) < 1e-6) {
        lines.longitudes[rounded(line.x1() / metresPerDegree())]++;
      }
      else {
        lines.other++;
      }
    }
    return lines;
  }

  // Repeated positions add up: evenly({0, 0, 45}, 715) gives 1430 segments at 0 and 715 at 45.
  std::map<double, int> evenly(std::initializer_list<double> positions, int segments) {
    std::map<double, int> result;
    for (double position : positions) result[position] += segments;
    return result;
  }

  class GridGraphicsItemTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_scene = std::make_unique<MosaicSceneWidget>(nullptr, false, false, nullptr);
        m_scene->setProjection(sceneMapping());
      }

      std::unique_ptr<GridGraphicsItem> grid(double baseLat, double baseLon, double latInc, double lonInc,
                                             int density, double minLat, double maxLat, double minLon,
                                             double maxLon) {
        return std::make_unique<GridGraphicsItem>(lat(baseLat), lon(baseLon), degrees(latInc), degrees(lonInc),
                                                  m_scene.get(), density, lat(minLat), lat(maxLat), lon(minLon),
                                                  lon(maxLon));
      }

      // Grids receive this as a raw pointer. They are locals of the test bodies, so they are
      // destroyed before the fixture releases the scene.
      std::unique_ptr<MosaicSceneWidget> m_scene;
  };
}

// Lines are expected at both extents and wherever base plus a whole number of increments falls
// between them. With base 10, step 45 and extents -50 to 50, the lattice gives -35 and 10, while
// -80 and 55 fall outside, so the lines are -50, -35, 10 and 50.
TEST_F(GridGraphicsItemTest, LinesLieOnTheLatticeBetweenTheExtents) {
  struct Row {
    const char *name;
    double baseLat, baseLon, latInc, lonInc;
    int density;
    double minLat, maxLat, minLon, maxLon;
    // The division drops fractions: 10000 / 14 + 1 is 715. In the first three rows the divisor is
    // one less than the lines listed, as ten longitudes count as nine; in the narrow rows it is
    // the full four, so 100 / 4 + 1 is 26.
    std::map<double, int> latitudes, longitudes;
  };
  // n = density / (latitude lines + longitude lines) + 1 segments per line.
  const Row rows[] = {
      {"whole globe", 0, 0, 45, 45, 10000, -90, 90, 0, 360,
       evenly({-90, -45, 0, 45, 90}, 715),
       evenly({0, 0, 45, 90, 135, 180, 225, 270, 315, 360}, 715)},
      {"latitudes from a base inside", 10, 0, 45, 45, 10000, -50, 50, 0, 360,
       evenly({-50, -35, 10, 50}, 770),
       evenly({0, 0, 45, 90, 135, 180, 225, 270, 315, 360}, 770)},
      {"longitudes from a base inside", 0, 10, 45, 45, 10000, -90, 90, 0, 360,
       evenly({-90, -45, 0, 45, 90}, 715),
       evenly({0, 10, 55, 100, 145, 190, 235, 280, 325, 360}, 715)},
      {"narrower than one increment", 0, 0, 45, 45, 100, 10, 20, 10, 20,
       evenly({10, 20}, 26), evenly({10, 20}, 26)},
      {"density 1, one segment a line", 0, 0, 45, 45, 1, 10, 20, 10, 20,
       evenly({10, 20}, 1), evenly({10, 20}, 1)},
      {"a negative density counts as 0", 0, 0, 45, 45, -50, 10, 20, 10, 20,
       evenly({10, 20}, 1), evenly({10, 20}, 1)},
      // A density of billions (a damaged file's) made a segment item each, past any memory.
      {"a density past the most counts as the most", 0, 0, 45, 45, std::numeric_limits<int>::max(),
       10, 20, 10, 20, evenly({10, 20}, GridGraphicsItem::MaximumDensity / 4 + 1),
       evenly({10, 20}, GridGraphicsItem::MaximumDensity / 4 + 1)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    auto item = grid(row.baseLat, row.baseLon, row.latInc, row.lonInc, row.density, row.minLat, row.maxLat,
                     row.minLon, row.maxLon);
    const Lines lines = linesOf(*item);
    EXPECT_EQ(row.latitudes, lines.latitudes);
    EXPECT_EQ(row.longitudes, lines.longitudes);
    EXPECT_EQ(0, lines.other);
    // This is the largest finite double, so no other item can have a higher z value.
    EXPECT_EQ(1.7976931348623157e308, item->zValue());
    EXPECT_EQ(item->calcRect(), item->boundingRect());
    for (QGraphicsItem *child : item->childItems()) {
      // Qt draws a pen of width 0 one pixel wide whatever the zoom.
      EXPECT_EQ(0, static_cast<QGraphicsLineItem *>(child)->pen().width()) << "cosmetic lines";
    }
  }
}

TEST_F(GridGraphicsItemTest, NothingIsBuiltWithoutAProjectionStepsOrRoom) {
  struct Row {
    const char *name;
    double latInc, lonInc, minLat, maxLat, minLon, maxLon;
    // Tells a grid given up for its number of lines from one that is empty because its steps or
    // extents leave nothing to draw.
    bool refused;
  };
  const Row rows[] = {{"no latitude increment", 0, 45, -90, 90, 0, 360, false},
                      {"a negative longitude increment", 45, -1, -90, 90, 0, 360, false},
                      {"latitudes the wrong way", 45, 45, 20, 10, 0, 360, false},
                      {"equal longitudes", 45, 45, -90, 90, 30, 30, false},
                      // 180,001 latitude lines would be millions of items on the GUI thread.
                      {"too many lines", 0.001, 45, -90, 90, 0, 360, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    auto item = grid(0, 0, row.latInc, row.lonInc, 10000, row.minLat, row.maxLat, row.minLon, row.maxLon);
    EXPECT_TRUE(item->childItems().isEmpty());
    EXPECT_EQ(QRectF(), item->boundingRect());
    EXPECT_EQ(row.refused, item->refusedLineCount() > GridGraphicsItem::MaximumLines);
  }

  // This scene never gets a projection, unlike the fixture's. It is declared before the grid that
  // points to it and so outlives it.
  MosaicSceneWidget bare(nullptr, false, false, nullptr);
  GridGraphicsItem none(lat(0), lon(0), degrees(45), degrees(45), &bare, 10000, lat(-90), lat(90), lon(0), lon(360));
  EXPECT_TRUE(none.childItems().isEmpty());
  // Having a projection is not enough: extents that give lines on the fixture's usual map give
  // none on a ring map.
  m_scene->setProjection(ringMapping("Planar", {{"CenterRingLongitude", "0.0"}, {"CenterRingRadius", "0.0"}}));
  auto ring = grid(0, 0, 45, 45, 10000, -90, 90, 0, 360);
  EXPECT_TRUE(ring->childItems().isEmpty());
}

TEST_F(GridGraphicsItemTest, PolesThatAreOnePointAndGroundOffTheMapBreakLines) {
  // A sinusoidal map draws each pole as one point: what lies along it is no longer than rounding.
  PvlGroup sinusoidal = sceneMapping();
  sinusoidal["ProjectionName"].setValue("Sinusoidal");
  m_scene->setProjection(sinusoidal);
  auto item = grid(0, 0, 45, 45, 1000, -90, 90, 0, 360);
  double alongPoles = 0;
  for (QGraphicsItem *child : item->childItems()) {
    const QLineF line = static_cast<QGraphicsLineItem *>(child)->line();
    // Picks level segments within one metre of either pole's y. Their lengths are summed, so many
    // tiny pieces cannot hide a pole drawn as a real line.
    if (std::fabs(std::fabs(line.y1()) - 90 * metresPerDegree()) < 1 && std::fabs(line.y1() - line.y2()) < 1e-6) {
      alongPoles += line.length();
    }
  }
  // Without this check, a grid with no segments at all would pass the length test below.
  EXPECT_FALSE(item->childItems().isEmpty());
  EXPECT_LT(alongPoles, 1e-3);
}

TEST_F(GridGraphicsItemTest, PlanetographicLatitudesAndPositiveWestMapsWalkTheSameGround) {
  // On an oblate body in planetographic terms the lines lie at whole planetographic increments.
  m_scene->setProjection(sceneMapping(10, 20, {{"PolarRadius", "3000000.0"}, {"LatitudeType", "Planetographic"}}));
  const Distance equatorial(SceneRadius, Distance::Meters);
  const Distance polar(3000000.0, Distance::Meters);
  // Takes planetographic degrees; both radii go along because converting to planetocentric depends
  // on the body's flattening.
  auto centric = [&](double graphic) {
    return Latitude(graphic, equatorial, polar, Latitude::Planetographic, Angle::Degrees);
  };
  GridGraphicsItem graphic(centric(0), lon(0), degrees(45), degrees(90), m_scene.get(), 1000, centric(-60),
                           centric(60), lon(0), lon(360));
  std::map<double, int> expected;
  // Expected positions come from the projection itself, which takes planetocentric latitude here.
  // Longitude 0 is enough because latitude lines are level. The keys are scaled y values, not
  // planetographic degrees.
  for (double each : {-60.0, -45.0, 0.0, 45.0, 60.0}) {
    auto *projection = static_cast<TProjection *>(m_scene->getProjection());
    ASSERT_TRUE(projection->SetUniversalGround(centric(each).planetocentric(Angle::Degrees), 0));
    expected[rounded(projection->YCoord() / metresPerDegree())] = 1;
  }
  std::map<double, int> latitudes;
  // Segment counts are flattened to 1, so only the positions are compared.
  for (const auto &entry : linesOf(graphic).latitudes) latitudes[entry.first] = 1;
  EXPECT_EQ(expected, latitudes);

  // A positive-west map: the longitudes are walked eastwards over the same ground and the walk ends.
  m_scene->setProjection(sceneMapping(10, 20, {{"LongitudeDirection", "PositiveWest"}}));
  auto west = grid(0, 0, 45, 45, 1000, -90, 90, 0, 360);
  const Lines lines = linesOf(*west);
  EXPECT_EQ(5u, lines.latitudes.size());
  // Three lines meet at x = 0, giving 3 × 72 = 216 segments there; 72 is 1000 / 14 + 1 in whole
  // numbers.
  EXPECT_EQ(evenly({0, 0, 0, -45, -90, -135, -180, -225, -270, -315}, 72), lines.longitudes)
      << "0 and 360 east are both x = 0 here";
}
