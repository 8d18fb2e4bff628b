#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "../camera/CameraPlugins.h"
#include "Camera.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "Geometries.h"
#include "IException.h"
#include "IString.h"
#include "ImagePolygon.h"
#include "Latitude.h"
#include "LineManager.h"
#include "Longitude.h"
#include "MadeUpGround.h"
#include "MappingLabels.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::MultiPolygon;

namespace {
  //! Mars's equatorial radius, and so the metres of one degree on the equirectangular maps.
  const double EquatorialRadius = 3396190.0;
  const double Degree = EquatorialRadius * M_PI / 180.0;

  using Mask = std::function<bool(int sample, int line)>;

  //! The area where the footprint and the expected shape differ.
  double differenceArea(const MultiPolygon &footprint, const std::string &expectedWkt) {
    const std::unique_ptr<geos::geom::Geometry> expected = geometryOf(expectedWkt);
    return footprint.symDifference(expected.get())->getArea();
  }

  /**
   * A polygon given in image coordinates (the edges of pixels) as the
   * ground map puts it on the ground: along the rows and columns of a map
   * its edges stay straight in longitude and latitude.
   */
  std::unique_ptr<geos::geom::Geometry> onTheGround(UniversalGroundMap &groundMap,
                                                    const std::string &imageWkt) {
    const std::unique_ptr<geos::geom::Geometry> image = geometryOf(imageWkt);
    const std::unique_ptr<geos::geom::CoordinateSequence> vertices = image->getCoordinates();
    std::vector<geos::geom::Coordinate> ground;
    for (std::size_t i = 0; i < vertices->size(); ++i) {
      EXPECT_TRUE(groundMap.SetImage(vertices->getX(i), vertices->getY(i)));
      ground.emplace_back(groundMap.UniversalLongitude(), groundMap.UniversalLatitude());
    }
    const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
    return factory.createPolygon(factory.createLinearRing(std::move(ground)));
  }

  /**
   * Equirectangular maps of one pixel per degree whose left edge lies at
   * leftLon and top edge at 20 N; pixels outside the mask are Null.
   */
  class ImageFootprintTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      QString maskedMap(const QString &name, int samples, int lines, const Mask &valid,
                        double leftLon = 100.0, double centerLon = 110.0,
                        double topLat = 20.0) const {
        const PvlGroup mapping = triaxialMapping(
            "Equirectangular",
            {{"CenterLongitude", toString(centerLon, 14)},
             {"CenterLatitude", "0.0"},
             {"LongitudeDomain", centerLon < 0.5 ? "180" : "360"},
             {"MinimumLatitude", toString(topLat - lines, 14)},
             {"MaximumLatitude", toString(topLat, 14)},
             {"MinimumLongitude", toString(leftLon, 14)},
             {"MaximumLongitude", toString(leftLon + samples, 14)},
             {"PixelResolution", toString(Degree, 17)},
             {"UpperLeftCornerX", toString((leftLon - centerLon) * Degree, 17)},
             {"UpperLeftCornerY", toString(topLat * Degree, 17)}});
        const QString path = m_folder.filePath(name);
        Cube cube;
        cube.setDimensions(samples, lines, 1);
        cube.create(path);
        cube.putGroup(mapping);
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) {
            line[i] = valid(i + 1, line.Line()) ? 7.0 : Null;
          }
          cube.write(line);
        }
        cube.close();
        return path;
      }

      //! The footprint of a 12 x 10 map made from the mask, at the increment.
      std::unique_ptr<MultiPolygon> footprintOf(const Mask &valid, int increment = 1,
                                                double leftLon = 100.0,
                                                double centerLon = 110.0) {
        Cube cube;
        cube.open(maskedMap(QString("map%1.cub").arg(++m_maps), 12, 10, valid, leftLon, centerLon), "r");
        ImagePolygon footprint;
        footprint.Create(cube, increment, increment);
        EXPECT_TRUE(footprint.Polygons()->isValid());
        m_groundMap.reset(new UniversalGroundMap(cube));
        return PolygonTools::CopyMultiPolygon(footprint.Polygons());
      }

      //! The image polygon on the ground of the last map.
      std::unique_ptr<geos::geom::Geometry> expected(const std::string &imageWkt) {
        return onTheGround(*m_groundMap, imageWkt);
      }

      double differenceFrom(const MultiPolygon &footprint, const std::string &imageWkt) {
        return footprint.symDifference(expected(imageWkt).get())->getArea();
      }

      int m_maps = 0;
      std::unique_ptr<UniversalGroundMap> m_groundMap;
      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
  };

  Mask everything() {
    return [](int, int) { return true; };
  }
}

TEST_F(ImageFootprintTest, ProjectedFootprintsFollowTheNullMask) {
  // Expected outlines in image coordinates: pixel s spans samples s - 0.5
  // to s + 0.5. Edges and outer corners are met to the refinement's
  // accuracy; the walk steps diagonally round an inner corner, which the
  // outline then cuts: a triangle of legs 0.75 pixels beyond the valid area.
  const double innerCorner = 0.5 * 0.75 * 0.75;
  const struct {
    const char *shape;
    Mask valid;
    const char *expected;
    int innerCorners;
  } cases[] = {
      {"whole image", everything(), "POLYGON ((0.5 0.5, 12.5 0.5, 12.5 10.5, 0.5 10.5, 0.5 0.5))", 0},
      {"rectangle", [](int s, int l) { return s >= 3 && s <= 8 && l >= 2 && l <= 6; },
       "POLYGON ((2.5 1.5, 8.5 1.5, 8.5 6.5, 2.5 6.5, 2.5 1.5))", 0},
      {"L shape",
       [](int s, int l) { return (s >= 2 && s <= 9 && l >= 2 && l <= 4) || (s >= 2 && s <= 4 && l >= 5 && l <= 8); },
       "POLYGON ((1.5 1.5, 9.5 1.5, 9.5 4.5, 4.5 4.5, 4.5 8.5, 1.5 8.5, 1.5 1.5))", 1},
      // A hole one pixel in from the top edge: the walk follows the outside only.
      {"hole near an edge", [](int s, int l) { return !(s >= 3 && s <= 5 && l >= 2 && l <= 3); },
       "POLYGON ((0.5 0.5, 12.5 0.5, 12.5 10.5, 0.5 10.5, 0.5 0.5))", 0},
      {"notch in an edge", [](int s, int l) { return !(s >= 5 && s <= 6 && l <= 3); },
       "POLYGON ((0.5 0.5, 4.5 0.5, 4.5 3.5, 6.5 3.5, 6.5 0.5, 12.5 0.5, 12.5 10.5, 0.5 10.5, 0.5 0.5))", 2},
      // One pixel wide: the walk goes down one side and back up the same pixels.
      {"one column", [](int s, int) { return s == 5; },
       "POLYGON ((4.5 0.5, 5.5 0.5, 5.5 10.5, 4.5 10.5, 4.5 0.5))", 0},
      {"one row", [](int, int l) { return l == 4; },
       "POLYGON ((0.5 3.5, 12.5 3.5, 12.5 4.5, 0.5 4.5, 0.5 3.5))", 0},
      {"short column", [](int s, int l) { return s == 7 && l >= 3 && l <= 7; },
       "POLYGON ((6.5 2.5, 7.5 2.5, 7.5 7.5, 6.5 7.5, 6.5 2.5))", 0},
      {"short row", [](int s, int l) { return l == 6 && s >= 2 && s <= 9; },
       "POLYGON ((1.5 5.5, 9.5 5.5, 9.5 6.5, 1.5 6.5, 1.5 5.5))", 0},
      {"two columns", [](int s, int) { return s == 5 || s == 6; },
       "POLYGON ((4.5 0.5, 6.5 0.5, 6.5 10.5, 4.5 10.5, 4.5 0.5))", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shape);
    const std::unique_ptr<MultiPolygon> footprint = footprintOf(c.valid);
    ASSERT_EQ(1u, footprint->getNumGeometries()) << footprint->toString();
    const std::unique_ptr<geos::geom::Geometry> valid = expected(c.expected);
    // All of the valid area, and beyond it only the inner corners' triangles.
    EXPECT_LT(valid->difference(footprint.get())->getArea(), 1e-9) << footprint->toString();
    EXPECT_NEAR(c.innerCorners * innerCorner, footprint->difference(valid.get())->getArea(), 1e-3)
        << footprint->toString();
  }
}

TEST_F(ImageFootprintTest, AFootprintAcrossTheSeamIsCutThere) {
  // Longitudes -6 to 6 on a map centred on 0: 354 to 360 and 0 to 6.
  const std::unique_ptr<MultiPolygon> footprint = footprintOf(everything(), 1, -6.0, 0.0);
  ASSERT_EQ(2u, footprint->getNumGeometries()) << footprint->toString();
  // The part beyond the seam, moved back into 0 to 360, comes first.
  const geos::geom::Geometry &first = *footprint->getGeometryN(0);
  const geos::geom::Geometry &second = *footprint->getGeometryN(1);
  const std::unique_ptr<geos::geom::Geometry> east =
      expected("POLYGON ((6.5 0.5, 12.5 0.5, 12.5 10.5, 6.5 10.5, 6.5 0.5))");
  EXPECT_LT(first.symDifference(east.get())->getArea(), 1e-9) << first.toString();
  // The western half is the eastern one 354 degrees on.
  const geos::geom::Envelope &eastBox = *east->getEnvelopeInternal();
  const geos::geom::Envelope &westBox = *second.getEnvelopeInternal();
  EXPECT_NEAR(354.0, westBox.getMinX(), 1e-9);
  EXPECT_NEAR(360.0, westBox.getMaxX(), 1e-9);
  EXPECT_NEAR(eastBox.getMinY(), westBox.getMinY(), 1e-9);
  EXPECT_NEAR(eastBox.getMaxY(), westBox.getMaxY(), 1e-9);
  EXPECT_NEAR(east->getArea(), second.getArea(), 1e-9);
}

// The same across the seam with the top edge on the north pole: the edge
// along the pole crosses the seam there. (The pole lies on the image's edge:
// the outline runs along it, and no repair through the pole is needed.)
TEST_F(ImageFootprintTest, AFootprintAcrossTheSeamUpToThePoleIsCutThere) {
  for (double topLat : {90.0, 89.0}) {
    SCOPED_TRACE(topLat);
    Cube cube;
    cube.open(maskedMap(QString("pole%1.cub").arg(topLat), 12, 10, everything(), -6.0, 0.0, topLat),
              "r");
    ImagePolygon footprint;
    footprint.Create(cube);
    const MultiPolygon &pieces = *footprint.Polygons();
    ASSERT_TRUE(pieces.isValid()) << pieces.toString();
    ASSERT_EQ(2u, pieces.getNumGeometries()) << pieces.toString();
    const geos::geom::Envelope &east = *pieces.getGeometryN(0)->getEnvelopeInternal();
    const geos::geom::Envelope &west = *pieces.getGeometryN(1)->getEnvelopeInternal();
    EXPECT_NEAR(0.0, east.getMinX(), 1e-9);
    EXPECT_NEAR(6.0, east.getMaxX(), 1e-9);
    EXPECT_NEAR(354.0, west.getMinX(), 1e-9);
    EXPECT_NEAR(360.0, west.getMaxX(), 1e-9);
    // Lines are whole degrees of the meridian's arc, not of latitude, away
    // from the pole: only the pole itself is met exactly.
    for (const geos::geom::Envelope *piece : {&east, &west}) {
      EXPECT_NEAR(topLat, piece->getMaxY(), topLat == 90.0 ? 1e-9 : 0.3);
      EXPECT_NEAR(topLat - 10.0, piece->getMinY(), 0.3);
    }
    EXPECT_NEAR(pieces.getGeometryN(0)->getArea(), pieces.getGeometryN(1)->getArea(), 1e-9);
  }
}

TEST_F(ImageFootprintTest, CoarserIncrementsStayInsideTheValidArea) {
  const Mask rectangle = [](int s, int l) { return s >= 2 && s <= 11 && l >= 2 && l <= 9; };
  const char outline[] = "POLYGON ((1.5 1.5, 11.5 1.5, 11.5 9.5, 1.5 9.5, 1.5 1.5))";
  for (int increment : {2, 3, 4}) {
    SCOPED_TRACE(increment);
    const std::unique_ptr<MultiPolygon> footprint = footprintOf(rectangle, increment);
    const std::unique_ptr<geos::geom::Geometry> valid = expected(outline);
    // The steps may cut corners, never reach beyond the edge.
    EXPECT_LT(footprint->difference(valid.get())->getArea(), 1e-9) << footprint->toString();
    EXPECT_GT(footprint->getArea(), 0.95 * valid->getArea()) << footprint->toString();
  }
}

TEST_F(ImageFootprintTest, ASubAreaIsWalkedToStartPlusCount) {
  Cube cube;
  cube.open(maskedMap("map.cub", 12, 10, everything()), "r");
  ImagePolygon footprint;
  // Samples 2 to 2 + 4 and lines 3 to 3 + 2: the bound is one beyond the count.
  footprint.Create(cube, 1, 1, 2, 3, 4, 2);
  const std::unique_ptr<geos::geom::Geometry> area = onTheGround(
      *std::unique_ptr<UniversalGroundMap>(new UniversalGroundMap(cube)),
      "POLYGON ((1.5 2.5, 6.5 2.5, 6.5 5.5, 1.5 5.5, 1.5 2.5))");
  EXPECT_LT(footprint.Polygons()->symDifference(area.get())->getArea(), 1e-9)
      << footprint.Polygons()->toString();
  EXPECT_EQ(5.0, footprint.validSampleDim());
  // The columns are searched from line 1 to the cube's last line.
  EXPECT_EQ(10.0, footprint.validLineDim());

  ImagePolygon whole;
  whole.Create(cube, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(12.0, whole.validSampleDim());
  EXPECT_EQ(10.0, whole.validLineDim());
}

TEST_F(ImageFootprintTest, IncrementsBelowOneAreRefusedBeforeTheCubeIsTouched) {
  Cube cube;
  for (const auto &increments : {std::make_pair(0, 5), std::make_pair(5, 0), std::make_pair(-1, 1)}) {
    ImagePolygon footprint;
    expectError([&] { footprint.Create(cube, increments.first, increments.second); },
                IException::UserError, "Sample and line increments must be 1 or greater");
  }
}

TEST_F(ImageFootprintTest, ACubeWithoutCameraOrProjectionHasNoFootprint) {
  const QString path = m_folder.filePath("plain.cub");
  Cube plain;
  plain.setDimensions(4, 4, 1);
  plain.create(path);
  plain.close();
  Cube cube;
  cube.open(path, "r");
  ImagePolygon footprint;
  const QString failure = failureOf([&] { footprint.Create(cube); });
  EXPECT_TRUE(failure.startsWith("**USER ERROR** Can not create polygon, cube [" + cube.fileName() +
                                 "] is not a camera or map projection.\n"))
      << failure.toStdString();
  // Both geometries' own errors follow.
  EXPECT_GE(failure.count('\n'), 2) << failure.toStdString();
  EXPECT_EQ(nullptr, footprint.Polygons());
}

TEST_F(ImageFootprintTest, AnImageWithoutAnEdgeHasNoFootprint) {
  const struct {
    const char *shape;
    Mask valid;
    double validDim;
  } cases[] = {
      {"single pixel", [](int s, int l) { return s == 6 && l == 5; }, 1.0},
      {"no pixel", [](int, int) { return false; }, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shape);
    Cube cube;
    cube.open(maskedMap(QString("%1.cub").arg(c.shape), 12, 10, c.valid), "r");
    ImagePolygon footprint;
    testing::internal::CaptureStderr();
    const QString failure = failureOf([&] { footprint.Create(cube); });
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderedError(IException::UserError, "Cannot find polygon for image [" + cube.fileName() +
                                                       "]: The increment/step size might be too large"),
              failure);
    EXPECT_NE(std::string::npos, printed.find("No lat/lon data found for image")) << printed;
    EXPECT_EQ(nullptr, footprint.Polygons());
    EXPECT_EQ(c.validDim, footprint.validSampleDim());
    EXPECT_EQ(c.validDim, footprint.validLineDim());
  }
}

TEST_F(ImageFootprintTest, TheFramingCamerasFootprintLiesWithinItsGroundRange) {
  Cube cube;
  cube.open(m_framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), "r");
  UniversalGroundMap groundMap(cube);
  Latitude minLat, maxLat;
  Longitude minLon, maxLon;
  ASSERT_TRUE(groundMap.GroundRange(nullptr, minLat, maxLat, minLon, maxLon));
  for (int increment : {1, 8}) {
    SCOPED_TRACE(increment);
    ImagePolygon footprint;
    footprint.Create(cube, increment, increment);
    const MultiPolygon &polygons = *footprint.Polygons();
    ASSERT_TRUE(polygons.isValid());
    ASSERT_EQ(1u, polygons.getNumGeometries());
    const geos::geom::Envelope &box = *polygons.getEnvelopeInternal();
    const double slack = 1e-6;
    EXPECT_GE(box.getMinX(), minLon.degrees() - slack);
    EXPECT_LE(box.getMaxX(), maxLon.degrees() + slack);
    EXPECT_GE(box.getMinY(), minLat.degrees() - slack);
    EXPECT_LE(box.getMaxY(), maxLat.degrees() + slack);
    // The whole image sees the ground: the range's corners are the footprint's.
    EXPECT_GT(polygons.getArea(), 0.9 * (maxLon.degrees() - minLon.degrees()) *
                                      (maxLat.degrees() - minLat.degrees()) * 0.5);
    // Stored and read back, it is the same footprint.
    const QString copyPath = m_folder.filePath(QString("copy%1.cub").arg(increment));
    {
      Cube copy;
      copy.setDimensions(2, 2, 1);
      copy.create(copyPath);
      copy.write(footprint);
    }
    Cube copy;
    copy.open(copyPath, "r");
    ImagePolygon stored;
    copy.read(stored);
    EXPECT_TRUE(stored.Polygons()->equalsExact(footprint.Polygons()));
  }
}

TEST_F(ImageFootprintTest, TheEmissionLimitCutsTheFootprint) {
  // Longitude s and latitude -l, with an emission angle of 10 times the
  // sample: a limit of 75 degrees ends the image midway between two columns.
  MadeUpGround ground(10, 10, [](double s, double l, double &lon, double &lat) {
    lon = 100.0 + s;
    lat = -l;
    return true;
  });
  ground.setEmission([](double s, double) { return 10.0 * s; });
  ImagePolygon limited;
  limited.SetEmissionLimit(75.0);
  limited.Create(ground);
  EXPECT_LT(differenceArea(*limited.Polygons(), "POLYGON ((100.5 -0.5, 107.5 -0.5, 107.5 -10.5, "
                                                "100.5 -10.5, 100.5 -0.5))"),
            1e-9)
      << limited.Polygons()->toString();
  ImagePolygon whole;
  whole.Create(ground);
  EXPECT_LT(differenceArea(*whole.Polygons(), "POLYGON ((100.5 -0.5, 110.5 -0.5, 110.5 -10.5, "
                                              "100.5 -10.5, 100.5 -0.5))"),
            1e-9)
      << whole.Polygons()->toString();
}

TEST_F(ImageFootprintTest, ALimbImageIsWalkedOverTheEllipsoidWhenAsked) {
  // A disc: the corners see no ground.
  const MadeUpGround::ToGround disc = [](double s, double l, double &lon, double &lat) {
    lon = 100.0 + s;
    lat = -l;
    return std::hypot(s - 10.5, l - 10.5) < 9.0;
  };
  MadeUpGround ground(20, 20, disc);
  ground.setEmission([](double, double) { return 0.0; });
  ImagePolygon footprint;
  footprint.UseEllipsoidOnLimb(true);
  footprint.Create(ground, 2, 2);
  // Switched to the ellipsoid for the walk, and back at its end.
  EXPECT_FALSE(ground.ellipsoid);
  EXPECT_EQ(2, ground.elevationSwitches);
  EXPECT_NEAR(M_PI * 81.0, footprint.Polygons()->getArea(), 0.02 * M_PI * 81.0);

  MadeUpGround refusing(20, 20, disc);
  refusing.setEmission([](double, double) { return 0.0; });
  refusing.refuseEllipsoid();
  ImagePolygon refused;
  refused.UseEllipsoidOnLimb(true);
  expectError([&] { refused.Create(refusing); }, IException::UserError,
              "Cannot use an ellipsoid shape model on a limb image without a camera.");
}

TEST_F(ImageFootprintTest, FinerIncrementsAreTriedButNeverBelowOne) {
  // No ground at all: every walk fails after scanning all 6 x 4 positions.
  MadeUpGround ground(6, 4, [](double, double, double &, double &) { return false; });
  const struct {
    int sampleIncrement;
    int lineIncrement;
    int walks;
  } ladders[] = {{3, 3, 2}, {2, 5, 3}, {1, 1, 1}};
  for (const auto &ladder : ladders) {
    SCOPED_TRACE(ladder.sampleIncrement);
    ground.imageCalls = 0;
    ImagePolygon footprint;
    testing::internal::CaptureStderr();
    expectError([&] { footprint.Create(ground, ladder.sampleIncrement, ladder.lineIncrement, 1, 1, 0, 0, true); },
                IException::UserError,
                "Cannot find polygon for image [madeup.cub]: Cannot increase precision any further");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ladder.walks * 24, ground.imageCalls);
    EXPECT_EQ(1, footprint.SampleIncrement());
    EXPECT_EQ(1, footprint.LineIncrement());
  }
}
