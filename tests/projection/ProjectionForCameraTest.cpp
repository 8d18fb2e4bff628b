#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "../camera/CameraPlugins.h"
#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "MappingLabels.h"
#include "NavigationKernels.h"
#include "ProjectionFactory.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString Unable = "**ERROR** Unable to create projection.\n";

  //! The ground-range keywords, which a template for a camera's image need not hold.
  const KeywordChanges NoGroundRange = {{"MinimumLatitude", QString()},
                                        {"MaximumLatitude", QString()},
                                        {"MinimumLongitude", QString()},
                                        {"MaximumLongitude", QString()}};

  KeywordChanges withoutGroundRange(KeywordChanges changes) {
    changes.insert(changes.begin(), NoGroundRange.begin(), NoGroundRange.end());
    return changes;
  }

  /**
   * Mars shrunk to a sphere of 100 km seen from the orbit of 3,800 km: the
   * whole disk fits in FRAMER's detector, with the sky on every side and
   * the north pole in view.
   */
  const char *const SmallMarsText = "\\begindata\n"
                                    "BODY499_POLE_RA = ( 317.68 0 0 )\n"
                                    "BODY499_POLE_DEC = ( 52.88 0 0 )\n"
                                    "BODY499_PM = ( 176.63 350.89198226 0 )\n"
                                    "BODY499_RADII = ( 100.0 100.0 100.0 )\n";

  struct Extent {
    double minX = DBL_MAX;
    double maxX = -DBL_MAX;
    double minY = DBL_MAX;
    double maxY = -DBL_MAX;

    void widen(double x, double y) {
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  };

  //! The size and corner a new cube over an extent must get, snapped as for a map template.
  struct ExpectedCube {
    int samples;
    int lines;
    double cornerX;
    double cornerY;
  };

  ExpectedCube snapped(Extent e, double r) {
    auto onGrid = [r](double v) {
      const double m = std::fabs(std::fmod(v, r));
      return m <= 1e-6 || r - m <= 1e-6;
    };
    if (!onGrid(e.minX)) e.minX = std::floor(e.minX / r) * r;
    e.maxX = std::max(e.maxX, e.minX + r);
    if (!onGrid(e.maxY)) e.maxY = std::ceil(e.maxY / r) * r;
    e.minY = std::min(e.minY, e.maxY - r);
    return {int((e.maxX - e.minX) / r + 0.5), int((e.maxY - e.minY) / r + 0.5), e.minX, e.maxY};
  }

  //! Whether the camera's image position lies on the image, its outer edges included.
  bool onTheImage(const Camera &camera) {
    return camera.Sample() >= 0.5 && camera.Sample() <= camera.Samples() + 0.5 &&
           camera.Line() >= 0.5 && camera.Line() <= camera.Lines() + 0.5;
  }

  /**
   * What the image shows, found by brute force: every pixel corner of the
   * image goes through the camera and the projection; the first and last
   * corner rows count whole, every other row by its outermost accepted
   * corners, and a pole counts where the camera puts it inside the image.
   */
  Extent bruteForceExtent(Camera &camera, Projection &projection, bool ringPlane) {
    auto accepted = [&] {
      if (ringPlane) {
        projection.SetGround(camera.LocalRadius().meters(), camera.UniversalLongitude());
      }
      else {
        projection.SetUniversalGround(camera.UniversalLatitude(), camera.UniversalLongitude());
      }
      return projection.IsGood();
    };
    Extent extent;
    for (int i = 0; i <= camera.Lines(); i++) {
      std::vector<std::pair<double, double>> row;
      for (int j = 0; j <= camera.Samples(); j++) {
        if (camera.SetImage(j + 0.5, i + 0.5) && accepted()) {
          row.push_back({projection.XCoord(), projection.YCoord()});
        }
      }
      const bool wholeRow = i == 0 || i == camera.Lines();
      for (size_t k = 0; k < row.size(); k++) {
        if (wholeRow || k == 0 || k + 1 == row.size()) {
          extent.widen(row[k].first, row[k].second);
        }
      }
    }
    for (double latitude : {90.0, -90.0}) {
      if (!ringPlane && camera.SetUniversalGround(latitude, 0.0) && onTheImage(camera) &&
          accepted()) {
        extent.widen(projection.XCoord(), projection.YCoord());
      }
    }
    return extent;
  }

  class ProjectionForCameraTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      Camera &image(const FramerFrame &frame, const PvlGroup &kernels) {
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(
            m_framer.kernelCube("image" + QString::number(m_cubes.size()) + ".cub", frame, kernels),
            "r");
        return *m_cubes.back()->camera();
      }

      Camera &marsImage(const FramerFrame &frame) {
        return image(frame, m_framer.navigation().kernelsGroup());
      }

      Camera &smallMarsImage(const FramerFrame &frame) {
        const QString constants = QString::fromStdString(NavigationKernels::writeText(
            m_folder.filePath("smallmars.tpc").toStdString(), SmallMarsText));
        return image(frame,
                     m_framer.navigation().kernelsGroup({{"TargetAttitudeShape", constants}}));
      }

      //! The universal longitude at the middle of the image, a centre for its map.
      static QString middleLongitude(Camera &camera) {
        EXPECT_TRUE(camera.SetImage(camera.Samples() / 2.0 + 0.5, camera.Lines() / 2.0 + 0.5));
        return toString(camera.UniversalLongitude());
      }

      static NewCube newCube(Pvl &label, Camera &camera, bool ringPlane) {
        NewCube cube;
        cube.projection =
            ringPlane
                ? ProjectionFactory::RingsCreateForCube(label, cube.samples, cube.lines, camera)
                : ProjectionFactory::CreateForCube(label, cube.samples, cube.lines, camera);
        cube.mapping = label.findGroup("Mapping", Pvl::Traverse);
        return cube;
      }

      /**
       * The new cube from the template against the brute-force walk through
       * a projection of the same template; returns the new cube.
       */
      static NewCube expectSizedByTheImage(const PvlGroup &mappingTemplate, Camera &camera,
                                           bool ringPlane = false) {
        Pvl reference = labelOf(mappingTemplate);
        std::unique_ptr<Projection> walked = ProjectionFactory::Create(reference, true);
        const Extent extent = bruteForceExtent(camera, *walked, ringPlane);

        Pvl label = labelOf(mappingTemplate);
        NewCube cube = newCube(label, camera, ringPlane);
        const double resolution = toDouble(cube.mapping["PixelResolution"][0]);
        const ExpectedCube expected = snapped(extent, resolution);
        EXPECT_EQ(expected.samples, cube.samples);
        EXPECT_EQ(expected.lines, cube.lines);
        // The resolution read back is the written text of 14 digits, the factory's its double.
        const double tolerance = 1e-9 * resolution;
        EXPECT_NEAR(expected.cornerX, toDouble(cube.mapping["UpperLeftCornerX"][0]), tolerance);
        EXPECT_NEAR(expected.cornerY, toDouble(cube.mapping["UpperLeftCornerY"][0]), tolerance);
        EXPECT_NEAR(0.5, cube.projection->ToWorldX(expected.cornerX), 1e-6);
        EXPECT_NEAR(0.5, cube.projection->ToWorldY(expected.cornerY), 1e-6);
        for (const char *name : {"UpperLeftCornerX", "UpperLeftCornerY"}) {
          EXPECT_EQ("meters", cube.mapping[name].unit()) << name;
        }
        EXPECT_EQ("meters/pixel", cube.mapping["PixelResolution"].unit());
        EXPECT_EQ("pixels/degree", cube.mapping["Scale"].unit());
        return cube;
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };
}

TEST_F(ProjectionForCameraTest, NewCubesCoverWhatTheImageShowsWhateverTheMapConventions) {
  struct Case {
    const char *name;
    FramerFrame frame;
    QString projection;
    KeywordChanges changes;
    QString resolution;
    QString scale;
  };
  // One degree on the true-scale circle of Mars's equator is 59,274.7 m.
  const Case cases[] = {
      {"east 360, by resolution", {4, 4, 256, 1, 1}, "Equirectangular",
       {{"PixelResolution", "2000.0"}}, "2000.0", "29.637348761653"},
      {"west 180, by scale", {8, 6, 128, 1, 129}, "Equirectangular",
       {{"PixelResolution", QString()},
        {"Scale", "40.0"},
        {"LongitudeDirection", "PositiveWest"},
        {"LongitudeDomain", "180"}},
       "1481.8674380827", "40.0"},
      {"planetographic sinusoidal", {5, 7, 64, 300, 200}, "Sinusoidal",
       {{"PixelResolution", "750.0"}, {"LatitudeType", "Planetographic"},
        {"LongitudeDomain", "180"}},
       "750.0", "79.032930031075"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Camera &camera = marsImage(c.frame);
    KeywordChanges changes = withoutGroundRange(c.changes);
    changes.push_back({"CenterLongitude", middleLongitude(camera)});
    changes.push_back({"CenterLatitude", "0.0"});
    const NewCube cube = expectSizedByTheImage(triaxialMapping(c.projection, changes), camera);
    EXPECT_EQ(c.resolution, cube.mapping["PixelResolution"][0]);
    EXPECT_EQ(c.scale, cube.mapping["Scale"][0]);
    for (const char *name : {"EquatorialRadius", "PolarRadius"}) {
      EXPECT_EQ("meters", cube.mapping[name].unit()) << name;
    }
    EXPECT_FALSE(cube.mapping.hasKeyword("MinimumLatitude"));
    EXPECT_GT(cube.samples, 1);
    EXPECT_GT(cube.lines, 1);
  }
}

// The projection accepts only the box of the image's inner corners (x and
// y are longitude and latitude): the outermost accepted corner of a row now
// lies inside the image, and the walk must go on past refused corners to it.
TEST_F(ProjectionForCameraTest, CornersTheProjectionRefusesAreWalkedPast) {
  Camera &camera = marsImage({8, 8, 128, 1, 1});
  Extent inner;
  for (int i = 1; i < camera.Lines(); i++) {
    for (int j = 1; j < camera.Samples(); j++) {
      ASSERT_TRUE(camera.SetImage(j + 0.5, i + 0.5));
      inner.widen(camera.UniversalLongitude(), camera.UniversalLatitude());
    }
  }
  const PvlGroup clipped = triaxialMapping(
      "Clipped", withoutGroundRange({{"PixelResolution", "0.001"},
                                     {"TestMinimumLongitude", toString(inner.minX, 17)},
                                     {"TestMaximumLongitude", toString(inner.maxX, 17)},
                                     {"TestMinimumLatitude", toString(inner.minY, 17)},
                                     {"TestMaximumLatitude", toString(inner.maxY, 17)}}));
  expectSizedByTheImage(clipped, camera);
}

// On a small Mars an image off the detector's middle sees the whole disk,
// with the sky on every side and the north pole inside; its eastern half
// sees the pole's side of the disk but not the pole.
TEST_F(ProjectionForCameraTest, ImagesOfTheDiskTakeTheirLimbsAndAPoleInside) {
  struct Case {
    const char *name;
    FramerFrame frame;
    bool poleInside;
  };
  const Case cases[] = {
      {"the whole disk", {16, 16, 40, -3577, -738}, true},
      {"its eastern half", {8, 16, 40, -3257, -738}, false},
  };
  const KeywordChanges small = withoutGroundRange({{"EquatorialRadius", "100000.0"},
                                                   {"PolarRadius", "100000.0"},
                                                   {"PixelResolution", "5000.0"},
                                                   {"CenterLongitude", "0.0"},
                                                   {"CenterLatitude", "0.0"}});
  // y of latitude 90 on a sphere of 100 km, on the pixel grid above it.
  const double poleTop = std::ceil(M_PI / 2 * 100000.0 / 5000.0) * 5000.0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Camera &camera = smallMarsImage(c.frame);
    ASSERT_FALSE(camera.SetImage(0.5, 0.5));
    ASSERT_TRUE(camera.SetUniversalGround(90.0, 0.0));
    ASSERT_EQ(c.poleInside, onTheImage(camera));

    const NewCube cube = expectSizedByTheImage(triaxialMapping("Equirectangular", small), camera);
    const double top = toDouble(cube.mapping["UpperLeftCornerY"][0]);
    if (c.poleInside) {
      EXPECT_DOUBLE_EQ(poleTop, top);
    }
    else {
      EXPECT_LT(top, poleTop - 5000.0);
    }
  }
}

TEST_F(ProjectionForCameraTest, RingPlanesTakeTheCamerasRadiusAndLongitude) {
  Camera &camera = marsImage({6, 5, 128, 100, 1});
  const NewCube cube = expectSizedByTheImage(
      ringMapping("Planar", {{"MinimumRingRadius", QString()},
                             {"MaximumRingRadius", QString()},
                             {"MinimumRingLongitude", QString()},
                             {"MaximumRingLongitude", QString()},
                             {"TargetName", "Mars"},
                             {"CenterRingRadius", "3000000.0"},
                             {"CenterRingLongitude", "0.0"},
                             {"PixelResolution", "1000.0"}}),
      camera, true);
  EXPECT_FALSE(cube.mapping.hasKeyword("EquatorialRadius"));
}

TEST_F(ProjectionForCameraTest, FailuresChainUnderOneMessage) {
  Camera &mars = marsImage({4, 4, 256, 1, 1});
  // Far off the detector, beyond the limb: no corner sees Mars.
  Camera &sky = smallMarsImage({4, 4, 16, 3000, 3000});
  const PvlGroup equirectangular = triaxialMapping(
      "Equirectangular", withoutGroundRange({{"CenterLongitude", "0.0"},
                                             {"CenterLatitude", "0.0"},
                                             {"PixelResolution", "1000.0"}}));
  const PvlGroup planar = ringMapping("Planar", {{"TargetName", "Mars"},
                                                 {"CenterRingRadius", "3000000.0"},
                                                 {"CenterRingLongitude", "0.0"}});
  auto changed = [](PvlGroup mapping, const KeywordChanges &changes) {
    change(mapping, changes);
    return mapping;
  };
  const QString noScale = "**ERROR** PVL Keyword [Scale] does not exist in [Group = Mapping].";
  const QString noResolution =
      "**ERROR** PVL Keyword [PixelResolution] does not exist in [Group = Mapping].";
  struct Case {
    const char *name;
    PvlGroup mapping;
    Camera *camera;
    bool ringPlane;
    QString failure;
  };
  const Case cases[] = {
      // Only the ring-plane form reports the PixelResolution it could not read.
      {"triaxial without resolution or scale",
       changed(equirectangular, {{"PixelResolution", QString()}}), &mars, false, Unable + noScale},
      {"ring plane without resolution or scale", planar, &mars, true,
       Unable + noScale + "\n" + noResolution},
      {"no polar radius",
       changed(equirectangular, {{"PolarRadius", QString()}, {"TargetName", "Mars"}}), &mars, false,
       Unable + "**ERROR** The Mapping group of a new map cube must hold its target's radii, "
                "but it has no [PolarRadius]; complete a map template that names only its "
                "TargetName with TProjection::TargetRadii first.\n"
                "**ERROR** PVL Keyword [PolarRadius] does not exist in [Group = Mapping]."},
      {"an image that shows nothing", equirectangular, &sky, false,
       Unable + "**ERROR** No edge of the image shows a ground point that the projection "
                "accepts, so the image gives no map range."},
      // The first projection's failure is the factory's own, unwrapped.
      {"no projection", changed(equirectangular, {{"ProjectionName", "Raising"}}), &mars, false,
       "**I/O ERROR** Unable to initialize Projection information from group [Mapping].\n"
       "**USER ERROR** This projection refuses every label."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl label = labelOf(c.mapping);
    EXPECT_EQ(c.failure, failureOf([&] { newCube(label, *c.camera, c.ringPlane); }));
  }

  // A size no int holds is refused, not converted.
  Pvl tooFine = labelOf(changed(equirectangular, {{"PixelResolution", "1e-9"}}));
  const QString failure = failureOf([&] { newCube(tooFine, mars, false); });
  EXPECT_TRUE(failure.startsWith(Unable + "**ERROR** A new map cube cannot hold ["))
      << failure.toStdString();

  Pvl fromFile = labelOf(changed(equirectangular, {{"PixelResolution", QString()}}));
  fromFile.write(m_folder.filePath("template.map"));
  Pvl read(m_folder.filePath("template.map"));
  EXPECT_EQ("**ERROR** Unable to create projection from file [" +
                m_folder.filePath("template.map") + "].\n" + noScale,
            failureOf([&] { newCube(read, mars, false); }));
}
