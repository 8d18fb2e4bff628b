/*
 * Small plate solids are written to DSK files in a temporary folder, and the shape that reads them
 * is checked for ray intersections, normals and local radii. Some tests reach the shape through a
 * Target whose label names the file, so that the ellipsoid radii come along; the others build it
 * straight from a plate model and have no target. State runs from one call to the next: an
 * intersection leaves an intercept in the shape, the normal calls work from it, and a miss takes
 * it away again. The expected values follow from the geometry of the cube and the octahedron.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DskWriter.h"
#include "FailureText.h"
#include "IException.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifDskShape.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "TargetLabel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class NaifDskShapeTest : public testing::Test {
    protected:
      QString write(const QString &name, const PlateSolid &solid) {
        return QString::fromStdString(
            DskWriter().segment(solid).write(m_folder.filePath(name).toStdString()));
      }

      //! A target whose label names the plate model, with the given radii.
      std::unique_ptr<Target> targetOn(const QString &file, double a, double c,
                                       const KernelKeywords &before = {}) {
        // The extra keywords are copied in ahead of ShapeModel, so a test can add an
        // ElevationModel and see which of the two decides.
        KernelKeywords keywords = before;
        keywords.push_back({"ShapeModel", file});
        // The label is kept in the fixture and so outlives this call; a second call within one
        // test replaces it.
        m_label = targetLabel("Mars", keywords);
        std::unique_ptr<Target> target(new Target(nullptr, m_label));
        // Both equatorial radii are a and the polar one is c, so the ellipsoid is a sphere when a
        // equals c and flattened when c is smaller.
        target->setRadii(radiiKilometers(a, a, c));
        return target;
      }

      static std::vector<double> unitOf(const std::vector<double> &normal) {
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        return {normal[0] / length, normal[1] / length, normal[2] / length};
      }

      Pvl m_label;
      TemporaryFolder m_folder;
  };
}

// The factory tries the plate model first; a null ElevationModel leaves the choice to ShapeModel.
TEST_F(NaifDskShapeTest, TheLabelNamesThePlateModel) {
  const QString file = write("cube.bds", PlateSolid::cube(1.0));
  const std::unique_ptr<Target> target = targetOn(file, 1.0, 1.0, {{"ElevationModel", "NULL"}});
  NaifDskShape *shape = dynamic_cast<NaifDskShape *>(target->shape());
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ("DSK", shape->name());
  EXPECT_FALSE(shape->isDEM());
  EXPECT_EQ(file, shape->model().filename());
}

// Hits give the plate's own normal whatever the neighbours; a following miss
// clears the intersection and the intercept.
TEST_F(NaifDskShapeTest, IntersectionsAndTheirNormals) {
  const std::unique_ptr<Target> target = targetOn(write("octahedron.bds", PlateSolid::octahedron(3.0)), 3.0, 3.0);
  ShapeModel *shape = target->shape();
  // The face in this octant is the plane x + y + z = 3. From (4,4,4) the ray reaches it after
  // three steps of (-1,-1,-1), at (1,1,1), hence the X of 1 km below.
  ASSERT_TRUE(shape->intersectSurface({4, 4, 4}, {-1, -1, -1}));
  EXPECT_TRUE(shape->hasIntersection());
  EXPECT_NEAR(1.0, shape->surfaceIntersection()->GetX().kilometers(), 1e-12);
  // All four neighbours are the same zero vector, from which no normal could be worked out, so the
  // expected value can only come from the plate.
  double neighbour[3] = {0, 0, 0};
  shape->calculateLocalNormal(QVector<double *>{neighbour, neighbour, neighbour, neighbour});
  const double third = 1 / std::sqrt(3.0);
  for (double value : shape->normal()) {
    EXPECT_NEAR(third, value, 1e-15);
  }
  shape->calculateLocalNormal(QVector<double *>());
  EXPECT_NEAR(third, shape->normal()[0], 1e-15);

  // The same start with the opposite look leads away from the solid. The hit above must not
  // survive this miss, or callers would read a stale point.
  EXPECT_FALSE(shape->intersectSurface({4, 4, 4}, {1, 1, 1}));
  EXPECT_FALSE(shape->hasIntersection());
  EXPECT_EQ(nullptr, dynamic_cast<NaifDskShape *>(shape)->intercept());
  EXPECT_EQ(programmerError("Intercept point does not exist - cannot provide normal vector"),
            failureOf([&] { shape->calculateLocalNormal(QVector<double *>()); }));
}

// The surface normal is the ellipsoid's: radial on a sphere, tilted towards
// the nearer pole on an oblate body.
TEST_F(NaifDskShapeTest, SurfaceNormalsFollowTheEllipsoid) {
  const QString file = write("octahedron.bds", PlateSolid::octahedron(3.0));
  const std::unique_ptr<Target> round = targetOn(file, 3.0, 3.0);
  ASSERT_TRUE(round->shape()->intersectSurface({4, 4, 4}, {-1, -1, -1}));
  round->shape()->calculateSurfaceNormal();
  const double third = 1 / std::sqrt(3.0);
  for (double value : round->shape()->normal()) {
    EXPECT_NEAR(third, value, 1e-15);
  }
  const std::unique_ptr<Target> oblate = targetOn(file, 3.0, 2.0);
  // The plates, and so the hit at (1,1,1), are unchanged; only the ellipsoid differs. With radii
  // 3, 3, 2 its normal there lies along (1/9, 1/9, 1/4), which has a unit z of about 0.85 against
  // 0.577 on the sphere.
  ASSERT_TRUE(oblate->shape()->intersectSurface({4, 4, 4}, {-1, -1, -1}));
  oblate->shape()->calculateDefaultNormal();
  const std::vector<double> normal = oblate->shape()->normal();
  EXPECT_GT(normal[2], third + 0.1);
  EXPECT_NEAR(1.0, std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1e-15);
  EXPECT_EQ(normal[0], normal[1]);
}

// A shape made from a model alone intersects, but has no ellipsoid to give a normal.
TEST_F(NaifDskShapeTest, AShapeWithoutTarget) {
  NaifDskShape shape(NaifDskPlateModel(write("cube.bds", PlateSolid::cube(1.0))));
  EXPECT_FALSE(shape.hasValidTarget());
  // This shape lacks both an intersection and a target, and the message names the intersection:
  // that check comes first. The target is missed only once a hit exists, as the last expectation
  // shows.
  EXPECT_EQ(programmerError("An intersection must be defined before computing the surface normal."),
            failureOf([&] { shape.ellipsoidNormal(); }));
  ASSERT_TRUE(shape.intersectSurface({0.2, 0.3, 9}, {0, 0, -1}));
  shape.calculateLocalNormal(QVector<double *>());
  EXPECT_EQ((std::vector<double>{0, 0, 1}), shape.normal());
  EXPECT_EQ(programmerError("A valid target must be defined before computing the surface normal."),
            failureOf([&] { shape.calculateSurfaceNormal(); }));
}

// Local radii of the surface under ground positions: the cube's face centre and corner direction.
TEST_F(NaifDskShapeTest, LocalRadiiOfTheCube) {
  NaifDskShape shape(NaifDskPlateModel(write("cube.bds", PlateSolid::cube(2.0))));
  // Each case is latitude, longitude and expected radius in kilometres. The cube reaches 2 along
  // each axis, so an edge midpoint is at 2 times root 2 and a corner at 2 times root 3; the
  // corner's latitude is atan(1/root 2), about 35.26 degrees.
  const std::vector<std::vector<double>> cases = {
      {0, 0, 2.0}, {0, 90, 2.0}, {90, 10, 2.0}, {0, 45, 2 * std::sqrt(2.0)},
      {std::atan(1 / std::sqrt(2.0)) * 180 / M_PI, 225, 2 * std::sqrt(3.0)}};
  for (const auto &c : cases) {
    EXPECT_NEAR(c[2], shape.localRadius(Latitude(c[0], Angle::Degrees), Longitude(c[1], Angle::Degrees)).kilometers(),
                1e-12)
        << c[0] << " " << c[1];
  }
}
