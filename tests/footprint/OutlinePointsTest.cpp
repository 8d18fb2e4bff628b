#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <geos/geom/Coordinate.h>

#include "OutlinePoints.h"

using namespace Tavi;
using geos::geom::Coordinate;

namespace {
  //! The counted list and a plain vector, changed alike, give the same first repeat.
  void expectSameRepeat(const OutlinePoints &counted, const std::vector<Coordinate> &plain) {
    ASSERT_EQ(plain.size(), counted.size());
    std::size_t i = 0, j = 0, pi = 0, pj = 0;
    const bool found = counted.firstRepeat(i, j);
    ASSERT_EQ(OutlinePoints::FirstRepeat(plain, pi, pj), found);
    if (found) {
      EXPECT_EQ(pi, i);
      EXPECT_EQ(pj, j);
    }
  }
}

// Walks of appends, single drops and cuts of three over a few positions (so
// that repeats come and go), with 0 and -0 and NaN among them: after every
// change the counted answer is the plain scan's.
TEST(OutlinePoints, TheFirstRepeatIsThePlainScansAfterEveryChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {0.0, -0.0, 1.0, 2.5, 3.0, nan};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    OutlinePoints counted;
    std::vector<Coordinate> plain;
    for (int step = 0; step < 400; ++step) {
      const int what = action(random);
      if (what < 6 || plain.empty()) {
        const Coordinate point(values[pick(random)], values[pick(random)]);
        counted.push_back(point);
        plain.push_back(point);
      }
      else if (what < 8) {
        counted.pop_back();
        plain.pop_back();
      }
      else {
        const std::size_t keep = plain.size() > 3 ? plain.size() - 3 : 0;
        counted.shrink(keep);
        plain.resize(keep);
      }
      expectSameRepeat(counted, plain);
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

TEST(OutlinePoints, TheStartTakesNoPartInARepeat) {
  OutlinePoints points;
  for (const Coordinate &point : {Coordinate(1, 1), Coordinate(2, 1), Coordinate(1, 1)}) {
    points.push_back(point);
  }
  std::size_t i = 0, j = 0;
  EXPECT_FALSE(points.firstRepeat(i, j));
  points.push_back(Coordinate(2, 1));
  ASSERT_TRUE(points.firstRepeat(i, j));
  EXPECT_EQ(1u, i);
  EXPECT_EQ(3u, j);
  points.pop_back();
  EXPECT_FALSE(points.firstRepeat(i, j));
}
