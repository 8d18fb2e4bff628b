/*
 * One triangular plate in the plane z = 0, or a shifted copy of it, is put through ray
 * intersection, its measures and a lookup by ground position, and the intercepts it hands out are
 * then questioned in turn. An intercept carries the hit point and the plate it lies on, which is
 * how the emission and separation angles get their normal. Calls that find nothing return a null
 * pointer, while an intercept built empty throws from its accessors. The pointers returned by
 * intercept, point and clone belong to the caller, so the tests put them in unique_ptr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Angle.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PlateVectors.h"
#include "SurfacePoint.h"
#include "TriangularPlate.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The plate (0,0,0), (1,0,0), (0,1,0), or that plate moved by an offset.
  TriangularPlate unitPlate(double dx = 0, double dy = 0, double dz = 0, int id = 7) {
    // Each row is one vertex. Their order sets the side the normal points to: (1,0,0) cross
    // (0,1,0) gives (0,0,1), so swapping the last two would turn the normal and the emission
    // angles round.
    NaifTriangle vertices(3, 3, 0.0);
    vertices[1][0] = 1.0;
    vertices[2][1] = 1.0;
    for (int v = 0; v < 3; ++v) {
      vertices[v][0] += dx;
      vertices[v][1] += dy;
      vertices[v][2] += dz;
    }
    return TriangularPlate(vertices, id);
  }

  struct RayCase {
    const char *name;
    std::vector<double> origin, direction;
    bool hits;
    // Left empty for a miss, and read only when hits is true.
    std::vector<double> point;
  };
}

// Rays through the plate's inside, its vertices and edges hit; rays beside
// it, parallel to it, from its plane or pointing away miss.
TEST(TriangularPlate, RaysMeetThePlateWhereItIs) {
  const TriangularPlate plate = unitPlate();
  // The directions need not be unit vectors. The oblique ray takes five steps of (-0.2, 0, -1),
  // moving x from 1.25 to 0.25, and the ray from below reaches the plane after two thirds of its
  // step of 3.
  const std::vector<RayCase> cases = {
      {"inside", {0.25, 0.25, 5}, {0, 0, -1}, true, {0.25, 0.25, 0}},
      {"oblique", {1.25, 0.25, 5}, {-0.2, 0, -1}, true, {0.25, 0.25, 0}},
      {"from below", {0.25, 0.25, -2}, {0, 0, 3}, true, {0.25, 0.25, 0}},
      {"vertex", {1, 0, 5}, {0, 0, -1}, true, {1, 0, 0}},
      {"edge", {0.5, 0.5, 5}, {0, 0, -1}, true, {0.5, 0.5, 0}},
      {"beside", {2, 2, 5}, {0, 0, -1}, false, {}},
      {"parallel", {0.25, 0.25, 5}, {1, 0, 0}, false, {}},
      {"in the plane", {0.25, 0.25, 0}, {0, 0, -1}, false, {}},
      {"away", {0.25, 0.25, 5}, {0, 0, 1}, false, {}},
      // Every product that decides a miss compares false when it is no number.
      {"a direction of no number", {0.25, 0.25, 5}, {NAN, 0, -1}, false, {}},
      {"an origin of no number", {0.25, NAN, 5}, {0, 0, -1}, false, {}}};
  for (const RayCase &c : cases) {
    SCOPED_TRACE(c.name);
    const NaifVertex origin = vector3(c.origin[0], c.origin[1], c.origin[2]);
    const NaifVector direction = vector3(c.direction[0], c.direction[1], c.direction[2]);
    // The yes-or-no test and the call that builds the intercept must agree for each ray, so both
    // are held to the same expectation.
    EXPECT_EQ(c.hits, plate.hasIntercept(origin, direction));
    const std::unique_ptr<Intercept> intercept(plate.intercept(origin, direction));
    ASSERT_EQ(c.hits, intercept != nullptr);
    if (c.hits) {
      ASSERT_TRUE(intercept->isValid());
      double point[3];
      intercept->location().ToNaifArray(point);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(c.point[static_cast<size_t>(a)], point[a], 1e-14);
      }
      // The intercept leads back to the plate that was hit; 7 is the default id given by
      // unitPlate.
      EXPECT_EQ(7, dynamic_cast<const TriangularPlate *>(intercept->shape())->id());
    }
  }
}

TEST(TriangularPlate, MeasuresOfThePlate) {
  const TriangularPlate plate = unitPlate();
  const NaifVector normal = plate.normal();
  EXPECT_EQ((std::vector<double>{0, 0, 1}), (std::vector<double>{normal[0], normal[1], normal[2]}));
  EXPECT_DOUBLE_EQ(0.5, plate.area());
  const NaifVector centre = plate.center();
  EXPECT_DOUBLE_EQ(1.0 / 3.0, centre[0]);
  EXPECT_DOUBLE_EQ(1.0 / 3.0, centre[1]);
  EXPECT_EQ(0.0, centre[2]);
  // One vertex is the origin itself and the other two lie at distance 1, which gives the least and
  // greatest radius.
  EXPECT_EQ(0.0, plate.minRadius().kilometers());
  EXPECT_EQ(1.0, plate.maxRadius().kilometers());
  // The angle is taken from the normal (0,0,1) and does not depend on the length of the direction:
  // (0,0,-2) is exactly opposite.
  EXPECT_DOUBLE_EQ(M_PI, plate.separationAngle(vector3(0, 0, -2)).radians());
  EXPECT_EQ("TriangularPlate", plate.name());
  const NaifVertex second = plate.vertex(1);
  EXPECT_EQ(1.0, second[0]);
  // Index 3 is the first one past the end, and the message repeats the index that was asked for.
  expectError([&] { plate.vertex(3); }, IException::ProgrammerError,
              "Unable to get TriangularPlate vertex for index [3]. Valid index range is 0-2.");
}

// The plate keeps a copy of its vertices: changing the caller's array moves nothing.
TEST(TriangularPlate, KeepsItsOwnVertices) {
  NaifTriangle vertices(3, 3, 0.0);
  vertices[1][0] = 1.0;
  vertices[2][1] = 1.0;
  const TriangularPlate plate(vertices, 1);
  vertices[1][0] = 50.0;
  EXPECT_EQ(1.0, plate.vertex(1)[0]);
  // The clone is owned by the caller as well. Had the 50 written above reached the plate, the area
  // would be 25 and not 0.5.
  const std::unique_ptr<AbstractPlate> copy(plate.clone());
  EXPECT_DOUBLE_EQ(0.5, copy->area());
}

// A plate whose vertices lie on one line has no area; rounding in the side
// lengths must not turn that into the square root of a negative number.
TEST(TriangularPlate, PlateOnALineHasNoArea) {
  // In each case the longest side equals the sum of the other two, as with root 12, root 3 and
  // root 27 in the first. Half the perimeter minus the longest side is then zero in exact
  // arithmetic, but may come out slightly negative in doubles. The last case has whole-number
  // sides.
  const std::vector<std::vector<std::vector<double>>> cases = {
      {{0, 0, 0}, {2, 2, 2}, {3, 3, 3}},
      {{0, 0, 0}, {2, 2, -2}, {3, 3, -3}},
      {{0, -2, 2}, {0, 0, 0}, {0, -9, 9}},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const auto &corners = cases[c];
    NaifTriangle vertices(3, 3);
    for (int v = 0; v < 3; ++v) {
      for (int a = 0; a < 3; ++a) {
        vertices[v][a] = corners[size_t(v)][size_t(a)];
      }
    }
    // The bound is loose because a rounding error near 1e-15 under the square root grows to about
    // 1e-7 after it. A result that is not a number fails this comparison too.
    EXPECT_NEAR(0.0, TriangularPlate(vertices, 1).area(), 1e-6);
  }
}

// The ground position over a plate raised above the origin is found from above.
TEST(TriangularPlate, PointUnderAGroundPosition) {
  const TriangularPlate plate = unitPlate(0, 0, 10);
  // The direction is aimed at (0.25, 0.25, 10): the distance from the polar axis is the root of
  // 0.125, and longitude 45 splits it evenly between x and y.
  const Latitude above(std::atan2(10.0, std::sqrt(0.125)), Angle::Radians);
  const Longitude diagonal(45.0, Angle::Degrees);
  EXPECT_TRUE(plate.hasPoint(above, diagonal));
  const std::unique_ptr<SurfacePoint> point(plate.point(above, diagonal));
  ASSERT_TRUE(point);
  EXPECT_NEAR(0.25, point->GetX().kilometers(), 1e-12);
  EXPECT_NEAR(10.0, point->GetZ().kilometers(), 1e-12);
  // A southern latitude points below the origin, while the whole plate lies at z = 10, so there is
  // no point to return.
  EXPECT_FALSE(plate.hasPoint(Latitude(-45.0, Angle::Degrees), diagonal));
  EXPECT_EQ(nullptr, plate.point(Latitude(-45.0, Angle::Degrees), diagonal));
}

TEST(Intercept, EmptyInterceptRefusesEveryMeasure) {
  const Intercept empty;
  EXPECT_FALSE(empty.isValid());
  const NaifVector down = vector3(0, 0, -1);
  // Each accessor names itself in its message. The direction passed to separationAngle is a proper
  // one, so the refusal can only come from the empty intercept.
  const std::vector<std::pair<QString, std::function<void()>>> calls = {
      {"Unable to return Intercept location. Invalid/undefined Intercept point.",
       [&] { empty.location(); }},
      {"Unable to return Intercept normal. Invalid/undefined Intercept point.",
       [&] { empty.normal(); }},
      {"Unable to return Intercept separation angle. Invalid/undefined Intercept point.",
       [&] { empty.separationAngle(down); }},
      {"Unable to return Intercept emission angle. Invalid/undefined Intercept point.",
       [&] { empty.emission(); }}};
  for (const auto &[message, call] : calls) {
    EXPECT_EQ(programmerError(message), failureOf(call));
  }
}

// Emission is measured from the plate normal towards the observer.
TEST(Intercept, EmissionLooksBackAtTheObserver) {
  const TriangularPlate plate = unitPlate();
  const std::unique_ptr<Intercept> straight(plate.intercept(vector3(0.25, 0.25, 5), vector3(0, 0, -1)));
  EXPECT_NEAR(0.0, straight->emission().radians(), 1e-15);
  // Five steps along (-1, 0, -1) end at (0.25, 0.25, 0). The way back to the observer is (1, 0,
  // 1), 45 degrees from the normal, while the look direction itself is 135 degrees from it, as the
  // next check shows.
  const std::unique_ptr<Intercept> slanted(plate.intercept(vector3(5.25, 0.25, 5), vector3(-1, 0, -1)));
  EXPECT_NEAR(M_PI / 4, slanted->emission().radians(), 1e-14);
  EXPECT_NEAR(3 * M_PI / 4, slanted->separationAngle(vector3(-1, 0, -1)).radians(), 1e-14);
  const Intercept copy = *slanted;
  EXPECT_EQ(slanted->shape(), copy.shape()) << "copies share the plate";
}
