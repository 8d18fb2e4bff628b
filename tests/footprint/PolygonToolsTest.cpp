/*
 * Checks PolygonTools against geometries written as well-known text, from making multipolygons and
 * rounding numbers to despiking, repairing, comparing and merging across seams. Most tests walk a
 * table of small cases: the text is parsed by geometryOf or read, passed to one operation, and the
 * result is compared with expected text, areas or a failure message caught by failureOf. Two
 * faster routines, the direct spike test and the ring walk, are also run beside plain models on
 * seeded random input and near the thresholds where answers change. Despiking builds on the spike
 * test, so a changed threshold shows in both groups. The tests share only constants and helpers,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "FailureText.h"
#include "Geometries.h"
#include "IException.h"
#include "PolygonTools.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::LineString;
using geos::geom::LinearRing;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace {
  // NaN compares unequal even to itself, so results expected to be NaN are checked with std::isnan
  // or by their bits, not with an equality macro.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Infinity = std::numeric_limits<double>::infinity();

  //! The vertices of a geometry as text, to show what a failed comparison held.
  std::string textOf(const Geometry &geometry) {
    return geometry.toString();
  }

  //! Equality to fifteen digits of two rings, polygons or multipolygons of one kind.
  bool equalToFifteenDigits(const Geometry &first, const Geometry &second) {
    // Comparing the type first is what lets the casts of the second geometry below succeed
    // whenever the cast of the first does. It also keeps a LinearRing from matching a LineString
    // with the same vertices, since their type ids differ.
    if (first.getGeometryTypeId() != second.getGeometryTypeId()) {
      return false;
    }
    if (const auto *polygon = dynamic_cast<const Polygon *>(&first)) {
      return PolygonTools::Equal(polygon, dynamic_cast<const Polygon *>(&second));
    }
    if (const auto *polygons = dynamic_cast<const MultiPolygon *>(&first)) {
      return PolygonTools::Equal(polygons, dynamic_cast<const MultiPolygon *>(&second));
    }
    // LinearRing derives from LineString, so this last branch takes rings and open lines alike.
    return PolygonTools::Equal(dynamic_cast<const LineString *>(&first),
                               dynamic_cast<const LineString *>(&second));
  }
}

// Areal parts are gathered from any kind of geometry, in the order they stand and through nested
// collections. Points, lines and rings add nothing, and input without area gives an empty
// multipolygon instead of a failure.
TEST(PolygonTools, MakeMultiPolygonKeepsThePolygonsOfAGeometryInTheirOrder) {
  struct Case {
    const char *wkt;
    // One area for each expected member, in order; an empty list expects an empty multipolygon.
    std::vector<double> areas;
  };
  // The two tiny rectangles lie on either side of the limit of twice the machine epsilon, about
  // 4.44e-16: 1e-8 by 3e-8 is 3e-16 and counts as none, while 1e-8 by 5e-8 is 5e-16 and is kept.
  const std::vector<Case> cases{
      {"POLYGON EMPTY", {}},
      {"POINT (1 2)", {}},
      {"LINESTRING (0 0, 1 1)", {}},
      {"LINEARRING (0 0, 1 0, 1 1, 0 0)", {}},
      {"MULTIPOINT ((0 0), (1 1))", {}},
      // Areas of at most twice the machine epsilon count as none.
      {"POLYGON ((0 0, 1e-8 0, 1e-8 3e-8, 0 3e-8, 0 0))", {}},
      {"POLYGON ((0 0, 1e-8 0, 1e-8 5e-8, 0 5e-8, 0 0))", {5e-16}},
      {"POLYGON ((0 0, 2 0, 2 1, 0 1, 0 0))", {2.0}},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 8 5, 8 8, 5 8, 5 5)))", {0.5, 9.0}},
      // A multipolygon whose members all lack area is tested for area first.
      {"MULTIPOLYGON (((0 0, 1 0, 2 0, 0 0)), ((5 5, 5 6, 5 7, 5 5)))", {}},
      {"GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0)), LINESTRING (0 0, 3 3), "
       "MULTIPOLYGON (((10 0, 12 0, 12 2, 10 2, 10 0)), ((20 0, 23 0, 23 3, 20 3, 20 0))))",
       {1.0, 4.0, 9.0}},
      {"GEOMETRYCOLLECTION (POINT (1 1), LINESTRING (0 0, 3 3))", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wkt);
    const std::unique_ptr<geos::geom::Geometry> input = geometryOf(c.wkt);
    const std::unique_ptr<geos::geom::MultiPolygon> result =
        PolygonTools::MakeMultiPolygon(input.get());
    // These two checks are assertions because the loop below dereferences the result and indexes
    // its members by the length of the expected list.
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(c.areas.size(), result->getNumGeometries());
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.areas[i], result->getGeometryN(i)->getArea());
    }
  }
}

// The forms that take a geometry over or read it in place give, bit for
// bit, what the copying form gives; only a multipolygon with area is handed
// back itself.
TEST(PolygonTools, TakingOrReadingTheMultiPolygonGivesWhatTheCopyGives) {
  // The list mixes inputs that can be handed back as they are with ones that need a new
  // multipolygon: other types, empty ones, and multipolygons whose area is nothing or within the
  // limit.
  for (const char *wkt :
       {"POLYGON EMPTY", "MULTIPOLYGON EMPTY", "LINESTRING (0 0, 1 1)",
        "POLYGON ((0 0, 1e-8 0, 1e-8 3e-8, 0 3e-8, 0 0))",
        "MULTIPOLYGON (((0 0, 1e-8 0, 1e-8 3e-8, 0 3e-8, 0 0)))",
        "POLYGON ((0 0, 2 0, 2 1, 0 1, 0 0))",
        "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0), (1 1, 2 1, 2 2, 1 1)), ((5 5, 8 5, 8 8, 5 5)))",
        "MULTIPOLYGON (((0 0, 1 0, 2 0, 0 0)), ((5 5, 5 6, 5 7, 5 5)))",
        "GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0)), LINESTRING (0 0, 3 3))"}) {
    SCOPED_TRACE(wkt);
    const std::unique_ptr<Geometry> input = geometryOf(wkt);
    const std::unique_ptr<MultiPolygon> copied = PolygonTools::MakeMultiPolygon(input.get());
    // The expected identity is worked out from the copy: the input must be a multipolygon and its
    // copy must have members. A multipolygon holding one rectangle of 3e-16 copies to an empty
    // one, so the other two forms must build a new object for it as well.
    const bool itself = input->getGeometryTypeId() == geos::geom::GEOS_MULTIPOLYGON &&
                        !copied->isEmpty();

    std::unique_ptr<MultiPolygon> holder;
    // The pointer returned owns nothing. It points either at the input or at a new multipolygon
    // owned by the holder, so both must stay alive while it is used; the holder stays null exactly
    // when the input itself is returned.
    const MultiPolygon *read = PolygonTools::AsMultiPolygon(input.get(), holder);
    EXPECT_EQ(itself, read == input.get());
    EXPECT_EQ(itself, holder == nullptr);

    // A clone is given away because the input must live on: the pointer read above may point
    // straight at it.
    std::unique_ptr<Geometry> given = input->clone();
    // The address is noted before the move, which leaves the smart pointer null.
    const Geometry *handed = given.get();
    const std::unique_ptr<MultiPolygon> taken = PolygonTools::MakeMultiPolygon(std::move(given));
    EXPECT_EQ(itself, taken.get() == handed);

    for (const MultiPolygon *result : {read, static_cast<const MultiPolygon *>(taken.get())}) {
      EXPECT_EQ(copied->toString(), result->toString());
      // A tolerance of zero demands the same vertices in the same order, and the factory check
      // below shows that all three forms build in the same factory.
      EXPECT_TRUE(copied->equalsExact(result, 0.0));
      EXPECT_EQ(copied->getFactory(), result->getFactory());
    }
  }
}

TEST(PolygonTools, TheMultiPolygonIsACopyThatOutlivesItsSource) {
  std::unique_ptr<geos::geom::Geometry> input =
      geometryOf("POLYGON ((100 10, 120 10, 120 30, 100 30, 100 10))");
  const std::unique_ptr<geos::geom::MultiPolygon> result =
      PolygonTools::MakeMultiPolygon(input.get());
  // The source goes before the result is looked at, so a result that still leaned on its storage
  // would not pass as a copy.
  input.reset();
  const std::unique_ptr<geos::geom::Geometry> expected =
      geometryOf("MULTIPOLYGON (((100 10, 120 10, 120 30, 100 30, 100 10)))");
  EXPECT_TRUE(result->equalsExact(expected.get()));
  EXPECT_EQ(&PolygonTools::globalFactory(), result->getFactory());
}

TEST(PolygonTools, ACopyIsDeepAndComesFromTheSharedFactory) {
  for (const char *wkt : {"MULTIPOLYGON EMPTY",
                          "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0), (1 1, 2 1, 2 2, 1 1)), "
                          "((10 10, 11 10, 11 11, 10 10)))"}) {
    SCOPED_TRACE(wkt);
    // A source of another factory, to see that the copy does not share it.
    std::unique_ptr<MultiPolygon> source = read<MultiPolygon>(wkt);
    const std::unique_ptr<MultiPolygon> byPointer = PolygonTools::CopyMultiPolygon(source.get());
    const std::unique_ptr<MultiPolygon> byReference = PolygonTools::CopyMultiPolygon(*source);
    EXPECT_TRUE(byPointer->equalsExact(source.get()));
    EXPECT_TRUE(byReference->equalsExact(source.get()));
    EXPECT_EQ(&PolygonTools::globalFactory(), byPointer->getFactory());
    // With the source gone, the two copies can only be compared with each other; both matched the
    // source above.
    source.reset();
    EXPECT_TRUE(byPointer->equalsExact(byReference.get()));
  }
}

// The longer side is that of the box around all members together, not of each one. Two unit
// squares reaching from (0, 0) to (4, 4) have area 2 in a box of side 4, which gives 2 / 16. A 10
// by 1 bar gives 10 / 100 whichever way it lies.
TEST(PolygonTools, ThicknessIsTheAreaOverTheSquareOfTheLongerSide) {
  struct Case {
    const char *wkt;
    double thickness;
  };
  for (const Case &c : {Case{"MULTIPOLYGON (((0 0, 2 0, 2 2, 0 2, 0 0)))", 1.0},
                        Case{"MULTIPOLYGON (((0 0, 10 0, 10 1, 0 1, 0 0)))", 0.1},
                        Case{"MULTIPOLYGON (((0 0, 1 0, 1 10, 0 10, 0 0)))", 0.1},
                        Case{"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((3 3, 4 3, 4 4, 3 4, 3 3)))",
                             2.0 / 16.0}}) {
    SCOPED_TRACE(c.wkt);
    EXPECT_DOUBLE_EQ(c.thickness, PolygonTools::Thickness(read<MultiPolygon>(c.wkt).get()));
  }
  // Without members there is neither area nor side, and the answer is NaN, not zero or a failure.
  EXPECT_TRUE(std::isnan(PolygonTools::Thickness(read<MultiPolygon>("MULTIPOLYGON EMPTY").get())));
}

// These names also stand in the failure messages of FixGeometry and ReducePrecision, so changing
// one here changes what those messages say.
TEST(PolygonTools, GeometryTypesHaveTheirDisplayNames) {
  struct Case {
    const char *wkt;
    const char *name;
  };
  for (const Case &c : {Case{"POINT (1 2)", "Point"}, Case{"LINESTRING (0 0, 1 1)", "Line String"},
                        Case{"LINEARRING (0 0, 1 0, 1 1, 0 0)", "Linear Ring"},
                        Case{"POLYGON ((0 0, 1 0, 1 1, 0 0))", "Polygon"},
                        Case{"MULTIPOINT ((0 0))", "Multi Point"},
                        Case{"MULTILINESTRING ((0 0, 1 1))", "Multi Line String"},
                        Case{"MULTIPOLYGON EMPTY", "Multi Polygon"},
                        Case{"GEOMETRYCOLLECTION EMPTY", "Geometry Collection"}}) {
    EXPECT_EQ(c.name, PolygonTools::GetGeometryName(geometryOf(c.wkt).get())) << c.wkt;
  }
}

// Places count up from 1 for numbers above 1 and down from 0 for fractions, whatever the sign:
// 123.4 has place 3, 0.5 has 0 and 0.05 has -1. Exactly 10 or 100 shares the place of the numbers
// just below it, so 10 gives 1 but 10.5 gives 2. Zero gives 0, and NaN and the infinities give 1.
TEST(PolygonTools, TheDecimalPlaceIsThatOfTheLeadingDigit) {
  struct Case {
    double value;
    int place;
  };
  for (const Case &c : {Case{0.0, 0}, Case{1.0, 1}, Case{5.5, 1}, Case{10.0, 1}, Case{10.5, 2},
                        Case{11.0, 2}, Case{99.0, 2}, Case{100.0, 2}, Case{0.5, 0},
                        Case{0.05, -1}, Case{-0.05, -1}, Case{-123.4, 3}, Case{1e300, 301},
                        Case{4.9e-324, -323}, Case{NaN, 1},
                        // Infinities would otherwise be divided by ten for ever.
                        Case{Infinity, 1}, Case{-Infinity, 1}}) {
    EXPECT_EQ(c.place, PolygonTools::DecimalPlace(c.value)) << c.value;
  }
}

TEST(PolygonTools, ASpikeIsAVertexThatTheBoundaryRunsOutToAndStraightBackFrom) {
  struct Case {
    const char *what;
    Coordinate first, middle, last;
    // The answer of TestSpiked, which looks only from the first point toward the last, so swapping
    // the ends can change it.
    bool seenFromFirst;
    // The answer of IsSpiked, which accepts a spike seen from either end and is the test that the
    // plain ring walk uses.
    bool fromEitherSide;
  };
  // For (0, 0), (10, 0), (9, 0.001) the way back is about 1 long and ends 0.001 off the first
  // edge, about 0.1 %, well under the 5 % limit. For (5, 2) the way back is about 5.4 long and
  // ends 2 off, far over it. The triangle (0, 0), (1, 0), (2, 1e-11) has area 0.5 * 1 * 1e-11 =
  // 5e-12, below the limit of 1e-10.
  const std::vector<Case> cases{
      {"back onto the middle", {0, 0}, {1, 1}, {1, 1}, true, true},
      {"back toward the first", {0, 0}, {10, 0}, {9, 0.001}, true, true},
      // The same vertex seen from its short side alone is no spike.
      {"back toward the first, seen from the far side", {9, 0.001}, {10, 0}, {0, 0}, false, true},
      {"a corner", {0, 0}, {10, 0}, {10, 10}, false, false},
      {"a wide turn back", {0, 0}, {10, 0}, {5, 2}, false, false},
      // A vertex on a straight line encloses no area: it goes as a spike does.
      {"a vertex on a straight line", {0, 0}, {1, 0}, {2, 0}, true, true},
      {"a triangle of 5e-12", {0, 0}, {1, 0}, {2, 1e-11}, true, true},
      {"a triangle of 5e-10", {0, 0}, {1, 0}, {2, 1e-9}, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.seenFromFirst, PolygonTools::TestSpiked(c.first, c.middle, c.last));
    EXPECT_EQ(c.fromEitherSide, PolygonTools::IsSpiked(c.first, c.middle, c.last));
  }
}

namespace {
  //! Both forms of the spike test answer alike, or both refuse.
  void expectSameSpikeTest(const Coordinate &first, const Coordinate &middle, const Coordinate &last) {
    // A refusal leaves -1, which no bool converts to. Two refusals therefore compare equal, while
    // a refusal on one side only differs from both 0 and 1 and fails the check, whatever kind of
    // exception was thrown.
    int plain = -1;
    try {
      plain = PolygonTools::TestSpikedAsGeometries(first, middle, last);
    }
    catch (...) {
    }
    int direct = -1;
    try {
      direct = PolygonTools::TestSpiked(first, middle, last);
    }
    catch (...) {
    }
    EXPECT_EQ(plain, direct) << first.toString() << " " << middle.toString() << " " << last.toString();
  }

  /**
   * Triples along a parameter whose plain answer changes between lo and
   * hi: the change is found to the last bit, and both forms are compared
   * on the sixteen parameters around it.
   */
  void expectSameAtTheChange(const std::function<void(double, Coordinate &, Coordinate &, Coordinate &)> &at,
                             double lo, double hi) {
    Coordinate a, b, c;
    at(lo, a, b, c);
    // The geometry form is the reference that steers the search; the direct form is not called
    // until the comparison at the end.
    const bool low = PolygonTools::TestSpikedAsGeometries(a, b, c);
    at(hi, a, b, c);
    // The search needs ends that answer differently. The assertion leaves only this helper, so the
    // caller goes on with its next family of triples.
    ASSERT_NE(low, PolygonTools::TestSpikedAsGeometries(a, b, c)) << "no change between " << lo << " and " << hi;
    // Plain bisection. The low end keeps the answer it began with and the high end the other one,
    // so a change always lies between them, and the loop stops when they are neighbouring doubles.
    // If the answer changed more than once in the range, one of the changes would be found.
    while (std::nextafter(lo, hi) != hi) {
      const double mid = lo + (hi - lo) / 2.0;
      // A midpoint that rounds onto an end would no longer narrow the range, so the search stops
      // there.
      if (mid == lo || mid == hi) {
        break;
      }
      at(mid, a, b, c);
      (PolygonTools::TestSpikedAsGeometries(a, b, c) == low ? lo : hi) = mid;
    }
    // The window starts eight doubles below the last parameter with the low answer. Its sixteen
    // steps cover those eight, that parameter itself, and seven above it, the first of which is
    // the high end.
    double t = lo;
    for (int k = 0; k < 8; ++k) {
      t = std::nextafter(t, -Infinity);
    }
    for (int k = 0; k < 16; ++k, t = std::nextafter(t, Infinity)) {
      at(t, a, b, c);
      expectSameSpikeTest(a, b, c);
    }
  }
}

// The spike test measures with GEOS's point-to-segment distance and ring
// area directly; the geometry form is the plain one. They answer alike at
// random over many scales and places, at the very bit where the distance
// and area thresholds change the answer, and on points that are not finite.
TEST(PolygonTools, TheDirectSpikeTestAnswersAsTheGeometryForm) {
  // A fixed seed makes the engine yield the same sequence on each run, and a mismatch prints its
  // three points, so a failing triple can be tried alone.
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (double scale : {1e-9, 1e-4, 0.1, 1.0, 3.0, 180.0, 1e6}) {
    // Large offsets beside small scales leave few significant bits for the differences between
    // coordinates: at an offset near 360 and a scale of 1e-9, rounding is a noticeable part of
    // each edge.
    for (double offset : {0.0, 0.123456789, 359.987654321, -179.5}) {
      for (int k = 0; k < 300; ++k) {
        const Coordinate first(offset + scale * unit(random), offset + scale * unit(random));
        const Coordinate middle(offset + scale * unit(random), offset + scale * unit(random));
        // Half the third points run back close to the first edge.
        const double t = unit(random);
        // For even k the last point lies at a fraction t along the first edge from the middle,
        // plus a jitter of a thousandth of the scale. A positive t turns back toward the first
        // point, the shape of a spike; a negative one runs on past the middle, the shape of a
        // nearly straight line.
        const Coordinate last = k % 2 ? Coordinate(offset + scale * unit(random), offset + scale * unit(random))
                                      : Coordinate(middle.x + t * (first.x - middle.x) + scale * 1e-3 * unit(random),
                                                   middle.y + t * (first.y - middle.y) + scale * 1e-3 * unit(random));
        expectSameSpikeTest(first, middle, last);
      }
    }
  }
  // Edges at odd slants away from the origin, where the measures round.
  for (double offset : {0.0, 17.3, 359.7}) {
    for (double slant : {0.0, 0.3, 2.1}) {
      SCOPED_TRACE(std::to_string(offset) + " " + std::to_string(slant));
      const Coordinate origin(offset + 0.1234567, offset + 0.7654321);
      // A unit vector along the first edge; turned left by a quarter it is (-uy, ux), which the
      // across distance follows below.
      const double ux = std::cos(slant), uy = std::sin(slant);
      // A point at distances along and across the first edge from the middle.
      const auto place = [origin, ux, uy](double length, double along, double across, Coordinate &a,
                                          Coordinate &b, Coordinate &c) {
        // With a slant of 0, a length of 10, along -0.5 and across 0.1, the middle lies 10 to the
        // right of the origin and the last point half a unit back from it and 0.1 above the edge.
        // A negative along means turning back; a positive one goes on beyond the middle.
        a = origin;
        b = Coordinate(origin.x + length * ux, origin.y + length * uy);
        c = Coordinate(b.x + along * ux - across * uy, b.y + along * uy + across * ux);
      };
      // The distance off the first edge against 5 % of the way back.
      expectSameAtTheChange(
          [&](double angle, Coordinate &a, Coordinate &b, Coordinate &c) {
            // The way back has a constant length of 0.5 and only turns, so its distance off the
            // edge relative to its length is the sine of the angle. That passes 0.05 near an angle
            // of 0.05, inside the range searched.
            place(10.0, -0.5 * std::cos(angle), 0.5 * std::sin(angle), a, b, c);
          },
          0.0, 0.2);
      // The distance against a hundredth of the first edge.
      expectSameAtTheChange(
          [&](double height, Coordinate &a, Coordinate &b, Coordinate &c) {
            place(1.0, -50.0, height, a, b, c);
          },
          0.0, 0.05);
      // The triangle's area against 1e-10, beyond both distance tests.
      expectSameAtTheChange(
          [&](double height, Coordinate &a, Coordinate &b, Coordinate &c) {
            // The last point lies a whole edge length beyond the middle, too far from the first
            // edge to count as close. The triangle's area is half the height, so the answer
            // changes near a height of 2e-10.
            place(1.0, 1.0, height, a, b, c);
          },
          1e-11, 1e-9);
    }
  }
  for (double odd : {NaN, Infinity, -Infinity}) {
    for (int place = 0; place < 6; ++place) {
      // An ordinary triangle in which one of the six ordinates at a time is replaced, so that a
      // value that is not finite reaches each argument in both x and y.
      double values[6] = {0.0, 0.0, 1.0, 0.0, 0.5, 0.5};
      values[place] = odd;
      expectSameSpikeTest({values[0], values[1]}, {values[2], values[3]}, {values[4], values[5]});
    }
    expectSameSpikeTest({odd, odd}, {odd, odd}, {odd, odd});
  }
}

// A removed spike can expose another one, so the expected rings show where the walk settles. In
// the ring that collapses, (0, 0) lies on the line between its neighbours (5, 0) and (10, 0) and
// goes first; two vertices remain, and the answer is an empty ring, not a failure.
TEST(PolygonTools, DespikingARingTakesOutItsSpikesAndKeepsItsCorners) {
  struct Case {
    const char *what;
    const char *ring;
    const char *expected;
  };
  const std::vector<Case> cases{
      {"a square", "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)",
       "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)"},
      {"a spike out and back along one line",
       "LINEARRING (0 0, 10 0, 10 5, 20 5, 15 5, 10 10, 0 10, 0 0)",
       "LINEARRING (0 0, 10 0, 10 5, 15 5, 10 10, 0 10, 0 0)"},
      // The spike starts the ring: the walk wraps round to find it, and the
      // ring it leaves starts at the vertex after it.
      {"a spike at the start", "LINEARRING (5 20, 5 10, 10 10, 10 0, 0 0, 0 10, 5 10, 5 20)",
       "LINEARRING (5 10, 10 10, 10 0, 0 0, 0 10, 5 10)"},
      {"a ring that collapses to two vertices", "LINEARRING (0 0, 10 0, 5 0, 0 0)",
       "LINEARRING EMPTY"},
      {"a closed line of two vertices", "LINESTRING (0 0, 1 1, 0 0)", "LINEARRING EMPTY"},
      {"an empty ring", "LINEARRING EMPTY", "LINEARRING EMPTY"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<LineString> ring = read<LineString>(c.ring);
    const std::unique_ptr<LinearRing> despiked = PolygonTools::Despike(ring.get());
    const std::unique_ptr<LinearRing> expected = read<LinearRing>(c.expected);
    // This comparison accepts any starting vertex, so the start of the ring is not checked here
    // but in the bit for bit comparison with the plain walk. The check after it makes sure that
    // the input was left as it was.
    EXPECT_TRUE(PolygonTools::Equal(despiked.get(), expected.get())) << textOf(*despiked);
    EXPECT_TRUE(ring->equalsExact(read<LineString>(c.ring).get()));
  }
}

namespace {
  /**
   * Despiking the plain way, the model: the walk over a vector of the
   * ring's vertices (the closing one left off) that erases each spike it
   * finds and steps back to the vertex before it; a step back from the
   * first vertex reaches the last.
   */
  std::vector<Coordinate> plainDespike(const LineString &line) {
    std::vector<Coordinate> vertices;
    line.getCoordinatesRO()->toVector(vertices);
    // The count still includes the closing vertex, so three or fewer means at most two corners,
    // and no area. An empty line leaves here too, before pop_back would need an element.
    if (vertices.size() <= 3) {
      return {};
    }
    vertices.pop_back();
    std::ptrdiff_t count = std::ptrdiff_t(vertices.size());
    // In C++ the remainder takes the sign of the dividend, so -1 % 5 is -1; adding the count and
    // taking the remainder again gives 4, the last vertex. The count is captured by reference
    // because it shrinks with each erased vertex.
    const auto wrap = [&count](std::ptrdiff_t index) { return ((index % count) + count) % count; };
    std::ptrdiff_t i = 0;
    // Below three vertices the neighbours on both sides would be the same vertex, so the walk
    // stops and the ring is given up as empty.
    while (i < count && count > 2) {
      const std::ptrdiff_t current = wrap(i);
      if (PolygonTools::IsSpiked(vertices[std::size_t(wrap(current - 1))], vertices[std::size_t(current)],
                                 vertices[std::size_t(wrap(current + 1))])) {
        vertices.erase(vertices.begin() + current);
        --count;
        // Neighbours of an erased vertex have a new angle, so the walk goes back one. With (5 20,
        // 5 10, 10 10, 10 0, 0 0, 0 10, 5 10), the first vertex goes, index -1 wraps to the last
        // (5, 10), which repeats the new first one and goes too, and (0, 10) is kept. The index
        // then reaches the count and the walk ends without a second round, so the starting (5, 10)
        // stays although it lies on a straight line.
        i = current - 1;
      }
      else {
        ++i;
      }
    }
    if (count <= 2) {
      return {};
    }
    std::vector<Coordinate> ring;
    for (const Coordinate &vertex : vertices) {
      // Only x and y are carried over. The two-argument Coordinate leaves z as NaN, and z takes
      // part in the comparison of bits, so a despiked ring must drop any height as well.
      ring.emplace_back(vertex.x, vertex.y);
    }
    ring.emplace_back(ring.front().x, ring.front().y);
    return ring;
  }

  //! Every x, y and z of the vertices, for comparing bit for bit.
  std::vector<double> bitsOf(const std::vector<Coordinate> &vertices) {
    std::vector<double> bits;
    for (const Coordinate &vertex : vertices) {
      bits.insert(bits.end(), {vertex.x, vertex.y, vertex.z});
    }
    return bits;
  }

  ::testing::AssertionResult despikesAsThePlainWalk(std::vector<Coordinate> ring) {
    // The ring comes in open and is closed here on the function's own copy. It must have at least
    // one vertex, as front needs one.
    ring.push_back(ring.front());
    const std::unique_ptr<LineString> line =
        PolygonTools::globalFactory().createLineString(std::vector<Coordinate>(ring));
    std::vector<Coordinate> found;
    // The vertices are copied out within this one statement because the despiked ring is a
    // temporary that is destroyed at its end.
    PolygonTools::Despike(line.get())->getCoordinatesRO()->toVector(found);
    const std::vector<double> expected = bitsOf(plainDespike(*line));
    const std::vector<double> given = bitsOf(found);
    // Sizes are compared first because std::equal with a single second iterator reads as many
    // values there as the first range has. Comparing bytes lets the NaN in z match itself and
    // tells -0.0 from 0.0; the == operator would do neither.
    if (expected.size() == given.size() &&
        std::equal(expected.begin(), expected.end(), given.begin(), [](double a, double b) {
          return std::memcmp(&a, &b, sizeof a) == 0;
        })) {
      return ::testing::AssertionSuccess();
    }
    // The despiking is run once more just to print its result beside the input.
    return ::testing::AssertionFailure() << line->toString() << "\ngives\n"
                                         << PolygonTools::Despike(line.get())->toString();
  }

  /**
   * A ring round a footprint's curved outline, walked every few pixels,
   * with what despiking meets put in at random: spikes out and straight
   * back (at the start and the end too), collinear runs, repeated
   * vertices, and bends whose triangles lie about the area limit.
   */
  std::vector<Coordinate> curvedRingWithFaults(std::mt19937 &random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    // At least three vertices, so even the coarsest outline encloses an area before faults are
    // added.
    const int count = std::uniform_int_distribution<int>(3, 400)(random);
    const double bow = 0.05 * unit(random);
    // The exponent is drawn evenly, so sizes from 1e-4 to 10 come up equally often in each decade
    // and the small rings bring short edges near the area limit.
    const double size = std::pow(10.0, std::uniform_real_distribution<double>(-4.0, 1.0)(random));
    const Coordinate centre(360.0 * fraction(random), 180.0 * fraction(random) - 90.0);
    std::vector<Coordinate> ring;
    for (int k = 0; k < count; ++k) {
      // The minus sign winds the ring clockwise. The last angle stops one step short of a full
      // turn, which leaves the ring open for despikesAsThePlainWalk to close.
      const double angle = -2.0 * M_PI * k / count;
      const double radius = size * (1.0 + bow * std::cos(4.0 * angle));
      ring.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    std::vector<Coordinate> faulty;
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Coordinate &vertex = ring[k];
      // The last vertex takes the first as its next, so faults also fall on the closing edge,
      // where the walk has to wrap.
      const Coordinate &next = ring[(k + 1) % ring.size()];
      faulty.push_back(vertex);
      // Values from 5 to 9 add nothing, so about half of the edges stay as they were and true
      // corners remain between the faults.
      const int fault = std::uniform_int_distribution<int>(0, 9)(random);
      const double dx = next.x - vertex.x, dy = next.y - vertex.y;
      if (fault == 0) {
        // Out beyond the next vertex along the edge, and back to it.
        faulty.emplace_back(vertex.x + 3.0 * dx, vertex.y + 3.0 * dy);
      }
      else if (fault == 1) {
        faulty.push_back(vertex);
      }
      else if (fault == 2) {
        // The second added point lies halfway between the first and the next vertex: with t = 0.4
        // they stand at 0.4 and 0.7 of the edge. Both are on the line apart from rounding, so
        // several removals follow one another.
        const double t = fraction(random);
        faulty.emplace_back(vertex.x + t * dx, vertex.y + t * dy);
        faulty.emplace_back(vertex.x + (t + 1.0) / 2.0 * dx, vertex.y + (t + 1.0) / 2.0 * dy);
      }
      else if (fault == 3) {
        // Off the edge's middle by a triangle of about 1e-10.
        const double length = std::hypot(dx, dy);
        // The triangle on the edge has area 0.5 * length * height, which is 1e-10 times a factor
        // from 1/e to e. It therefore falls between about 3.7e-11 and 2.7e-10, on both sides of
        // the limit of 1e-10.
        const double height = 2e-10 * std::exp(unit(random)) / length;
        faulty.emplace_back(vertex.x + 0.5 * dx - height * dy / length,
                            vertex.y + 0.5 * dy + height * dx / length);
      }
      else if (fault == 4) {
        // Nearly back toward the vertex, about 5 % off the way back.
        const double back = 0.5 * fraction(random);
        // The tip lies three edge lengths from the vertex, and both fractions are of that
        // distance. The ratio of off to back lies between 0.04 and 0.06: with back at 0.4, a ratio
        // of 0.05 moves the return point sideways by 0.02, just at the 5 % limit.
        const double off = (0.05 + 0.01 * unit(random)) * back;
        faulty.emplace_back(next.x + 2.0 * dx, next.y + 2.0 * dy);
        faulty.emplace_back(next.x + 2.0 * dx - back * (3.0 * dx) - off * 3.0 * dy,
                            next.y + 2.0 * dy - back * (3.0 * dy) + off * 3.0 * dx);
      }
    }
    return faulty;
  }
}

// The walk over linked vertices drops the vertices, and keeps the ring's
// start, that the walk over a vector erasing one at a time does, bit for
// bit: over the rings of the despiking tests, random curved rings with
// spikes, collinear runs, repeats and bends at the limits, and rings of a
// few vertices on a small grid, where spikes wrap round the start and end.
TEST(PolygonTools, DespikingDropsTheVerticesOfThePlainWalk) {
  // The rings are written without their closing vertex, which the helper adds. (0 0, 1 1) becomes
  // three points and has to come out empty from both walks.
  for (const char *wkt :
       {"LINESTRING (0 0, 10 0, 10 10, 0 10)", "LINESTRING (0 0, 10 0, 10 5, 20 5, 15 5, 10 10, 0 10)",
        "LINESTRING (5 20, 5 10, 10 10, 10 0, 0 0, 0 10, 5 10)", "LINESTRING (0 0, 10 0, 5 0)",
        "LINESTRING (0 0, 1 1)", "LINESTRING (2 2, 2 4, 3 4, 3 7, 3 4, 4 4, 4 2)",
        "LINESTRING (0 0, 100 0, 1 0.5, 0 1)"}) {
    std::vector<Coordinate> ring;
    read<LineString>(wkt)->getCoordinatesRO()->toVector(ring);
    EXPECT_TRUE(despikesAsThePlainWalk(ring));
  }
  std::mt19937 random(29);
  for (int k = 0; k < 400; ++k) {
    EXPECT_TRUE(despikesAsThePlainWalk(curvedRingWithFaults(random))) << "ring " << k;
  }
  // On a grid of four by four points, repeats, straight runs and exact turns back are frequent,
  // and with at most nine vertices many of them touch the start or the end of the ring.
  std::uniform_int_distribution<int> grid(0, 3);
  for (int k = 0; k < 20000; ++k) {
    std::vector<Coordinate> ring;
    for (int n = std::uniform_int_distribution<int>(3, 9)(random); n > 0; --n) {
      ring.emplace_back(grid(random), grid(random));
    }
    EXPECT_TRUE(despikesAsThePlainWalk(ring)) << "grid ring " << k;
  }
}

TEST(PolygonTools, DespikingAMultiPolygonCleansEveryRingAndChecksTheArea) {
  struct Case {
    const char *what;
    const char *input;
    const char *expected;  // or the start of the failure
    bool fails;
  };
  // In the last case the ring has area 25.5. Seen from (0, 0), the way back from (100, 0) to (1,
  // 0.5) is about 99 long and ends 0.5 off the edge, so that vertex is a spike; the triangle left
  // has area 0.5 and the operation refuses. In the hole, removing (3, 7) leaves (3, 4) twice: one
  // goes as a repeat and the other as a vertex on a straight line.
  const std::vector<Case> cases{
      {"a spike on the exterior ring",
       "MULTIPOLYGON (((0 0, 10 0, 10 5, 20 5, 15 5, 10 10, 0 10, 0 0)))",
       "MULTIPOLYGON (((0 0, 10 0, 10 5, 15 5, 10 10, 0 10, 0 0)))", false},
      {"a spike on a hole",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 3 4, 3 7, 3 4, 4 4, 4 2, 2 2)))",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 4 2, 2 2)))", false},
      {"a hole without area is dropped",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 3 2, 2 2)))",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)))", false},
      {"a member without area is dropped",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 5, 7 5, 6 5, 5 5)))",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", false},
      {"a polygon that despikes to nothing", "MULTIPOLYGON (((0 0, 10 0, 5 0, 0 0)))",
       "**PROGRAMMER ERROR** Despike failed to correct the polygon.", true},
      // Kept as it was, and as invalid as it was.
      {"a hole outside its shell",
       "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (20 20, 21 20, 21 21, 20 20)))",
       "**PROGRAMMER ERROR** Despike failed to correct the polygon.", true},
      // The spike to (100, 0) held most of the area.
      {"more than half of the area lost", "MULTIPOLYGON (((0 0, 100 0, 1 0.5, 0 1, 0 0)))",
       "**PROGRAMMER ERROR** Despike failed to correct the polygon MULTIPOLYGON", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<MultiPolygon> input = read<MultiPolygon>(c.input);
    std::unique_ptr<MultiPolygon> despiked;
    const QString failure = failureOf([&] { despiked = PolygonTools::Despike(input.get()); });
    if (c.fails) {
      // Only the start of the message is compared, so the text that follows, such as the polygon
      // itself, may vary. The rest of the loop is skipped because a refused call leaves no
      // despiked polygon to look at.
      EXPECT_TRUE(failure.startsWith(c.expected)) << failure.toStdString();
      continue;
    }
    ASSERT_EQ("no failure", failure);
    EXPECT_TRUE(PolygonTools::Equal(despiked.get(), read<MultiPolygon>(c.expected).get()))
        << textOf(*despiked);
    EXPECT_TRUE(despiked->isValid());
    // Any geometry goes through its multipolygon.
    const std::unique_ptr<Geometry> asGeometry = geometryOf(c.input);
    EXPECT_TRUE(PolygonTools::Equal(PolygonTools::Despike(asGeometry.get()).get(), despiked.get()));
    EXPECT_TRUE(input->equalsExact(read<MultiPolygon>(c.input).get()));
  }
}

TEST(PolygonTools, RepairingARingMergesVerticesThatFifteenDigitsCannotTellApart) {
  struct Case {
    const char *what;
    const char *ring;
    const char *expected;
  };
  // A vertex is merged only when both x and y agree with its neighbour to fifteen digits. 1 and
  // 1.0000000000000002 first differ in the seventeenth digit and merge, 1.0000000001 differs in
  // the eleventh and stays, and a pair that agrees in x but not in y stays as well.
  const std::vector<Case> cases{
      {"one unit in the last place", "LINEARRING (1 0, 1.0000000000000002 0, 1 1, 0 1, 1 0)",
       "LINEARRING (1 0, 1 1, 0 1, 1 0)"},
      {"1e-10 apart", "LINEARRING (1 0, 1.0000000001 0, 1 1, 0 1, 1 0)",
       "LINEARRING (1 0, 1.0000000001 0, 1 1, 0 1, 1 0)"},
      {"apart in y only", "LINEARRING (0 1, 0 1.0000000000000002, 1 1, 1 0, 0 1)",
       "LINEARRING (0 1, 1 1, 1 0, 0 1)"},
      {"apart in both, one of them by fifteen digits or less",
       "LINEARRING (1 1, 1.0000000000000002 1.000001, 2 2, 2 1, 1 1)",
       "LINEARRING (1 1, 1.0000000000000002 1.000001, 2 2, 2 1, 1 1)"},
      {"an exact repeat", "LINEARRING (0 0, 0 0, 1 0, 1 1, 0 0)", "LINEARRING (0 0, 1 0, 1 1, 0 0)"},
      // Nothing to merge in a crossing ring: the ring is given back as it was.
      {"a ring that crosses itself", "LINEARRING (0 0, 1 1, 1 0, 0 1, 0 0)",
       "LINEARRING (0 0, 1 1, 1 0, 0 1, 0 0)"},
      {"an empty ring", "LINEARRING EMPTY", "LINEARRING EMPTY"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<LinearRing> ring = read<LinearRing>(c.ring);
    const std::unique_ptr<LinearRing> fixed = PolygonTools::FixGeometry(ring.get());
    EXPECT_TRUE(PolygonTools::Equal(fixed.get(), read<LinearRing>(c.expected).get()))
        << textOf(*fixed);
    // The number of points includes the closing vertex: in the first case five points go in and
    // four must come out.
    EXPECT_EQ(read<LinearRing>(c.expected)->getNumPoints(), fixed->getNumPoints());
  }
}

TEST(PolygonTools, RepairingPolygonsRepairsTheirRingsAndKeepsTheValidOnes) {
  // The shell has a pair of vertices one unit in the last place apart and the hole an exact
  // repeat, so the polygon comes out right only if both kinds of ring are repaired.
  const std::unique_ptr<Polygon> polygon = read<Polygon>(
      "POLYGON ((1 0, 1.0000000000000002 0, 10 0, 10 10, 1 10, 1 0), "
      "(2 2, 2 2, 3 2, 3 3, 2 2))");
  const std::unique_ptr<Polygon> fixed = PolygonTools::FixGeometry(polygon.get());
  EXPECT_TRUE(PolygonTools::Equal(
      fixed.get(),
      read<Polygon>("POLYGON ((1 0, 10 0, 10 10, 1 10, 1 0), (2 2, 3 2, 3 3, 2 2))").get()))
      << textOf(*fixed);

  // A member that no merging makes valid leaves the multipolygon.
  const std::unique_ptr<MultiPolygon> mixed = read<MultiPolygon>(
      "MULTIPOLYGON (((0 0, 1 1, 1 0, 0 1, 0 0)), ((5 5, 5 5, 6 5, 6 6, 5 5)))");
  const std::unique_ptr<MultiPolygon> kept = PolygonTools::FixGeometry(mixed.get());
  EXPECT_TRUE(PolygonTools::Equal(kept.get(),
                                  read<MultiPolygon>("MULTIPOLYGON (((5 5, 6 5, 6 6, 5 5)))").get()))
      << textOf(*kept);

  // Any geometry by its type; a collection through its polygons.
  const std::unique_ptr<Geometry> collection = geometryOf(
      "GEOMETRYCOLLECTION (POINT (0 0), POLYGON ((5 5, 5 5, 6 5, 6 6, 5 5)))");
  const std::unique_ptr<Geometry> repaired = PolygonTools::FixGeometry(collection.get());
  EXPECT_EQ("Multi Polygon", PolygonTools::GetGeometryName(repaired.get()));
  EXPECT_DOUBLE_EQ(0.5, repaired->getArea());
  for (const char *unsupported : {"LINESTRING (0 0, 1 1)", "POINT (0 0)", "MULTIPOINT ((0 0))",
                                  "MULTILINESTRING ((0 0, 1 1))"}) {
    // Types without area are refused by name, unlike in MakeMultiPolygon, which answers them with
    // an empty multipolygon.
    const std::unique_ptr<Geometry> geometry = geometryOf(unsupported);
    EXPECT_EQ(programmerError("PolygonTools::FixGeometry does not support [" +
                              PolygonTools::GetGeometryName(geometry.get()) + "]"),
              failureOf([&] { PolygonTools::FixGeometry(geometry.get()); }));
  }
}

TEST(PolygonTools, ValuesAreRoundedToSignificantDigits) {
  struct Case {
    double value;
    unsigned int precision;
    double rounded;
  };
  // Digits are counted from the leading one, not from the decimal point: -0.0012345 to three
  // digits is -0.00123. A half goes away from zero, 1.25 to 1.3, and a carry may lengthen the
  // number, 99.96 to 100. NaN and infinity pass through.
  for (const Case &c : {Case{123.456, 4, 123.5}, Case{-123.456, 4, -123.5},
                        Case{-0.0012345, 3, -0.00123}, Case{0.0, 13, 0.0},
                        Case{99.96, 3, 100.0}, Case{1.25, 2, 1.3},
                        Case{359.99999999999994, 13, 360.0},
                        // More digits than a double holds: nothing to round.
                        Case{1.2345678901234567, 25, 1.2345678901234567},
                        Case{Infinity, 5, Infinity}}) {
    EXPECT_DOUBLE_EQ(c.rounded, PolygonTools::ReducePrecision(c.value, c.precision))
        << c.value << " to " << c.precision;
  }
  EXPECT_TRUE(std::isnan(PolygonTools::ReducePrecision(NaN, 13)));
  const Coordinate rounded = PolygonTools::ReducePrecision(Coordinate(1.23456, -9.87654), 3);
  EXPECT_DOUBLE_EQ(1.23, rounded.x);
  EXPECT_DOUBLE_EQ(-9.88, rounded.y);
  // The point was made without a z, and rounding leaves that as NaN, not as a number.
  EXPECT_TRUE(std::isnan(rounded.z));
}

TEST(PolygonTools, GeometriesAreRoundedRingByRing) {
  struct Case {
    const char *what;
    const char *input;
    unsigned int precision;
    const char *expected;
  };
  // As digits are significant ones, the step depends on the size of each ordinate: to three digits
  // 0.123456 becomes 0.123 but 10.123456 becomes 10.1. In the collapsing member both 10 and
  // 10.0001 become 10, so its corners fall together and the member is left out.
  const std::vector<Case> cases{
      {"a polygon with a hole",
       "POLYGON ((0.123456 0, 10.123456 0, 10.123456 10.123456, 0 10.123456, 0.123456 0), "
       "(2.2222 2.2222, 3.3333 2.2222, 3.3333 3.3333, 2.2222 2.2222))",
       3, "POLYGON ((0.123 0, 10.1 0, 10.1 10.1, 0 10.1, 0.123 0), (2.22 2.22, 3.33 2.22, 3.33 3.33, 2.22 2.22))"},
      // Rounding makes vertices of a line into a spike, which goes.
      {"a ring despiked after rounding", "LINEARRING (0 0, 10 0, 10.04 5, 10 10, 0 10, 0 0)", 3,
       "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)"},
      {"a multipolygon whose member collapses",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((10 10, 10.0001 10, 10.0001 10.0001, 10 10.0001, 10 10)))",
       3, "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))"},
      {"a collection through its polygons",
       "GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1), POLYGON ((0 0, 1.11 0, 1.11 1.11, 0 0)))", 2,
       "MULTIPOLYGON (((0 0, 1.1 0, 1.1 1.1, 0 0)))"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<Geometry> input = geometryOf(c.input);
    const std::unique_ptr<Geometry> rounded = PolygonTools::ReducePrecision(input.get(), c.precision);
    const std::unique_ptr<Geometry> expected = geometryOf(c.expected);
    // The expected type differs from case to case, and a collection comes back as a multipolygon,
    // so the helper compares the types before the vertices.
    EXPECT_TRUE(equalToFifteenDigits(*rounded, *expected)) << textOf(*rounded);
    EXPECT_TRUE(input->equalsExact(geometryOf(c.input).get()));
  }
  const std::unique_ptr<Geometry> line = geometryOf("LINESTRING (0 0, 1 1)");
  EXPECT_EQ(programmerError("PolygonTools::ReducePrecision does not support [Line String]"),
            failureOf([&] { PolygonTools::ReducePrecision(line.get(), 13); }));
}

TEST(PolygonTools, ValuesAreEqualToFifteenSignificantDigits) {
  struct Case {
    double first, second;
    bool equal;
  };
  // The comparison is relative, so zero equals only zero: even 1e-300 differs from it. 0.1 + 0.2
  // is 0.30000000000000004 and still equals 0.3, as the difference lies beyond the fifteenth
  // digit. NaN equals nothing, while an infinity equals itself.
  for (const Case &c : {Case{0.1 + 0.2, 0.3, true}, Case{1.0, 1.0000000000000002, true},
                        Case{1.0, 1.000000000001, false}, Case{5.0, 5.000000001, false},
                        Case{-7.25, -7.25, true}, Case{-7.25, 7.25, false},
                        // Either side of a power of ten the leading digits differ.
                        Case{10.0, 10.000000000000002, false}, Case{0.0, 0.0, true},
                        Case{0.0, 1e-300, false}, Case{NaN, NaN, false}, Case{NaN, 1.0, false},
                        Case{Infinity, Infinity, true}, Case{Infinity, 1e308, false},
                        // The same value at the ends of the range, and the two zeros.
                        Case{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), true},
                        Case{std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::denorm_min(), true},
                        Case{-0.0, 0.0, true}}) {
    EXPECT_EQ(c.equal, PolygonTools::Equal(c.first, c.second)) << c.first << " " << c.second;
  }
  // The heights 1 and 2 differ and the points are still equal: only x and y are compared.
  EXPECT_TRUE(PolygonTools::Equal(Coordinate(0.1 + 0.2, 4, 1), Coordinate(0.3, 4, 2)));
  EXPECT_FALSE(PolygonTools::Equal(Coordinate(1, 4), Coordinate(1, 4.001)));
}

TEST(PolygonTools, RingsAreEqualFromAnyStartInTheSameDirection) {
  const char *square = "LINEARRING (0 0, 1 0, 1 1, 0 1, 0 0)";
  struct Case {
    const char *other;
    bool equal;
  };
  // Direction and vertex count both matter. The reversed square is unequal, and so is the one with
  // an additional vertex at (0.5, 1), although both cover the same area.
  for (const Case &c : {Case{"LINEARRING (0 0, 1 0, 1 1, 0 1, 0 0)", true},
                        Case{"LINEARRING (1 1, 0 1, 0 0, 1 0, 1 1)", true},
                        Case{"LINEARRING (0 0, 1 0, 1 1, 0 1.0000000000000002, 0 0)", true},
                        Case{"LINEARRING (0 0, 0 1, 1 1, 1 0, 0 0)", false},
                        Case{"LINEARRING (0 0, 1 0, 1 1, 0.5 1, 0 1, 0 0)", false},
                        Case{"LINEARRING (5 5, 6 5, 6 6, 5 6, 5 5)", false},
                        Case{"LINEARRING EMPTY", false}}) {
    EXPECT_EQ(c.equal, PolygonTools::Equal(read<LinearRing>(square).get(),
                                           read<LinearRing>(c.other).get()))
        << c.other;
  }
  EXPECT_TRUE(PolygonTools::Equal(read<LinearRing>("LINEARRING EMPTY").get(),
                                  read<LinearRing>("LINEARRING EMPTY").get()));
}

TEST(PolygonTools, PolygonsAndMultiPolygonsAreEqualWhenTheirPartsPairUp) {
  const char *twoHoles = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), "
                         "(5 5, 6 5, 6 6, 5 5))";
  struct Case {
    const char *first, *second;
    bool equal;
  };
  // Holes may stand in any order and each ring may start anywhere, but each hole can be paired
  // once only. Otherwise a polygon that repeats one hole would match one with two different holes,
  // as both have the same count.
  const std::vector<Case> polygons{
      {twoHoles, twoHoles, true},
      {twoHoles,
       "POLYGON ((10 10, 0 10, 0 0, 10 0, 10 10), (6 6, 5 5, 6 5, 6 6), (1 1, 2 1, 2 2, 1 1))",
       true},
      {twoHoles, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 5, 7 5, 7 7, 5 5))",
       false},
      {twoHoles, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1))", false},
      // The same hole twice does not pair with two different ones.
      {twoHoles, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (1 1, 2 1, 2 2, 1 1))",
       false},
  };
  for (const Case &c : polygons) {
    EXPECT_EQ(c.equal,
              PolygonTools::Equal(read<Polygon>(c.first).get(), read<Polygon>(c.second).get()))
        << c.second;
  }
  const char *pair = "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))";
  const std::vector<Case> multiPolygons{
      {pair, "MULTIPOLYGON (((5 5, 6 5, 6 6, 5 5)), ((1 1, 0 0, 1 0, 1 1)))", true},
      {pair, "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))", false},
      {pair, "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((0 0, 1 0, 1 1, 0 0)))", false},
      {"MULTIPOLYGON EMPTY", "MULTIPOLYGON EMPTY", true},
  };
  for (const Case &c : multiPolygons) {
    EXPECT_EQ(c.equal, PolygonTools::Equal(read<MultiPolygon>(c.first).get(),
                                           read<MultiPolygon>(c.second).get()))
        << c.second;
  }
}

TEST(PolygonTools, PolygonsThatShareASeamAreMergedIntoOne) {
  // The seam is the edge from (0, 0) to (0, 1). The merged ring follows the first polygon to the
  // seam, goes round the second and returns; the seam's end points stay as vertices, and (-1, 0),
  // where the second ring starts and closes, is expected twice.
  const std::unique_ptr<Polygon> a = read<Polygon>("POLYGON ((1 1, 0 1, 0 0, 1 0, 1 1))");
  const std::unique_ptr<Polygon> b = read<Polygon>("POLYGON ((-1 0, 0 0, 0 1, -1 1, -1 0))");
  const std::unique_ptr<MultiPolygon> merged = PolygonTools::FixSeam(a.get(), b.get());
  ASSERT_NE(nullptr, merged);
  ASSERT_EQ(1u, merged->getNumGeometries());
  EXPECT_TRUE(PolygonTools::Equal(
      merged->getGeometryN(0)->getExteriorRing(),
      read<LinearRing>("LINEARRING (1 1, 0 1, -1 1, -1 0, -1 0, 0 0, 1 0, 1 1)").get()))
      << textOf(*merged);
  EXPECT_DOUBLE_EQ(2.0, merged->getArea());

  // The corner where the seam ends stays a corner.
  const std::unique_ptr<Polygon> notched =
      read<Polygon>("POLYGON ((10 30, 10 0, 0 0, 0 10, 0 20, 0 30, 10 30))");
  const std::unique_ptr<Polygon> below = read<Polygon>("POLYGON ((-10 0, -10 10, 0 10, 0 0, -10 0))");
  const std::unique_ptr<MultiPolygon> corner = PolygonTools::FixSeam(notched.get(), below.get());
  ASSERT_NE(nullptr, corner);
  // This compares the areas covered, not the vertices, so vertices on straight stretches, such as
  // (0, 20), need not be matched. A corner lost at (0, 10) would change the area and fail.
  EXPECT_TRUE(corner->equals(
      read<Polygon>("POLYGON ((10 30, 10 0, -10 0, -10 10, 0 10, 0 30, 10 30))").get()))
      << textOf(*corner);

  // The seam's two sides may differ beyond the thirteenth digit.
  const std::unique_ptr<Polygon> east = read<Polygon>("POLYGON ((11 11, 10 11, 10 10, 11 10, 11 11))");
  const std::unique_ptr<Polygon> nearlyWest = read<Polygon>(
      "POLYGON ((9 10, 10.00000000000001 10, 10 11.00000000000001, 9 11, 9 10))");
  const std::unique_ptr<MultiPolygon> nearlyMerged =
      PolygonTools::FixSeam(east.get(), nearlyWest.get());
  ASSERT_NE(nullptr, nearlyMerged);
  // The two sides of the seam lie about 1e-14 apart, so the merged area may miss 2 by a little and
  // gets a tolerance.
  EXPECT_NEAR(2.0, nearlyMerged->getArea(), 1e-12);

  // Where GEOS starts or which way it winds a ring does not decide the merge.
  struct Pair {
    const char *what;
    const char *first, *second;
  };
  for (const Pair &p :
       {Pair{"a seam through the first ring's start", "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
             "POLYGON ((-1 0, 0 0, 0 1, -1 1, -1 0))"},
        Pair{"rings wound opposite ways", "POLYGON ((1 1, 0 1, 0 0, 1 0, 1 1))",
             "POLYGON ((-1 0, -1 1, 0 1, 0 0, -1 0))"},
        Pair{"both", "POLYGON ((0 1, 0 0, 1 0, 1 1, 0 1))", "POLYGON ((-1 0, -1 1, 0 1, 0 0, -1 0))"}}) {
    SCOPED_TRACE(p.what);
    const std::unique_ptr<MultiPolygon> joined =
        PolygonTools::FixSeam(read<Polygon>(p.first).get(), read<Polygon>(p.second).get());
    ASSERT_NE(nullptr, joined);
    EXPECT_DOUBLE_EQ(2.0, joined->getArea());
    EXPECT_TRUE(joined->isValid()) << textOf(*joined);
  }

  struct Case {
    const char *what;
    const char *other;
  };
  // A null result means there is nothing to merge and is not a failure. A seam takes at least two
  // shared vertices, and a polygon compared with its own double has no vertex left outside the
  // seam.
  for (const Case &c :
       {Case{"no shared vertex", "POLYGON ((5 5, 6 5, 6 6, 5 6, 5 5))"},
        Case{"a single shared vertex", "POLYGON ((1 1, 2 1, 2 2, 1 2, 1 1))"},
        Case{"every vertex shared", "POLYGON ((1 1, 0 1, 0 0, 1 0, 1 1))"}}) {
    EXPECT_EQ(nullptr, PolygonTools::FixSeam(a.get(), read<Polygon>(c.other).get())) << c.what;
  }
}

TEST(PolygonTools, MembersThatShareSeamsAreMergedUntilNoneDo) {
  struct Case {
    const char *what;
    const char *input;
    std::vector<double> areas;
  };
  // In the row of three, the first square spans x from 0 to 1, the second from 2 to 3 and the
  // third from 1 to 2. The first two share nothing, so a single look at neighbours in the list is
  // not enough: the joined piece has to be compared again with what remains.
  const std::vector<Case> cases{
      {"two apart", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 5, 6 5, 6 6, 5 6, 5 5)))",
       {1.0, 1.0}},
      // The first and the last meet only through the middle one.
      {"three in a row",
       "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((2 1, 2 0, 3 0, 3 1, 2 1)), "
       "((1 1, 1 0, 2 0, 2 1, 1 1)))",
       {3.0}},
      {"one", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", {1.0}},
      {"none", "MULTIPOLYGON EMPTY", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<MultiPolygon> input = read<MultiPolygon>(c.input);
    const std::unique_ptr<MultiPolygon> merged = PolygonTools::FixSeam(input.get());
    ASSERT_EQ(c.areas.size(), merged->getNumGeometries()) << textOf(*merged);
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.areas[i], merged->getGeometryN(i)->getArea());
      EXPECT_TRUE(merged->getGeometryN(i)->isValid()) << textOf(*merged);
    }
  }
}

TEST(PolygonTools, AMissingGeometryIsRefused) {
  // The null pointers are typed because the operations are overloaded, and the type decides which
  // form is called; a bare nullptr would not single one out.
  const Geometry *none = nullptr;
  const MultiPolygon *noMultiPolygon = nullptr;
  const Polygon *noPolygon = nullptr;
  const LinearRing *noRing = nullptr;
  struct Case {
    const char *operation;
    std::function<void()> call;
  };
  // Overloads that take different geometry types are listed separately and must all name the
  // operation the caller used, not an inner helper reached on the way. The lambdas refer to the
  // locals above and run before this test returns.
  const std::vector<Case> cases{
      {"MakeMultiPolygon", [&] { PolygonTools::MakeMultiPolygon(none); }},
      {"MakeMultiPolygon", [&] { PolygonTools::MakeMultiPolygon(std::unique_ptr<Geometry>()); }},
      {"AsMultiPolygon",
       [&] {
         std::unique_ptr<MultiPolygon> holder;
         PolygonTools::AsMultiPolygon(none, holder);
       }},
      {"CopyMultiPolygon", [&] { PolygonTools::CopyMultiPolygon(noMultiPolygon); }},
      {"Thickness", [&] { PolygonTools::Thickness(noMultiPolygon); }},
      {"GetGeometryName", [&] { PolygonTools::GetGeometryName(none); }},
      {"Despike", [&] { PolygonTools::Despike(noMultiPolygon); }},
      {"Despike", [&] { PolygonTools::Despike(none); }},
      {"FixGeometry", [&] { PolygonTools::FixGeometry(noRing); }},
      {"FixGeometry", [&] { PolygonTools::FixGeometry(none); }},
      {"ReducePrecision", [&] { PolygonTools::ReducePrecision(noPolygon, 13); }},
      {"Equal", [&] { PolygonTools::Equal(noPolygon, noPolygon); }},
      {"FixSeam", [&] { PolygonTools::FixSeam(noMultiPolygon); }},
      {"SplitPolygonOn360", [&] { PolygonTools::SplitPolygonOn360(noPolygon); }},
      {"To180", [&] { PolygonTools::To180(noMultiPolygon); }},
      {"ToGML", [&] { PolygonTools::ToGML(noMultiPolygon, "1", "a.xsd"); }},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(programmerError(QString("No geometry was supplied to PolygonTools::") + c.operation),
              failureOf(c.call));
  }
}
