#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <QString>

#include "BundleNetwork.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Table.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The generator's own checks: every configuration of its table makes the
// network it describes, and the truth it reports is what the library's
// cameras see.

namespace {
  struct OpenCamera {
    explicit OpenCamera(const QString &file) {
      cube.open(file, "r");
      camera = CameraFactory::Create(cube);
    }
    Cube cube;
    std::unique_ptr<Camera> camera;
  };

  //! Kilometers between the ground point a camera sees at a measure and a truth point.
  double missKm(Camera &camera, const ControlMeasure &measure, const BundlePointTruth &truth) {
    EXPECT_TRUE(camera.SetImage(measure.GetSample(), measure.GetLine()));
    double seen[3];
    camera.Coordinate(seen);
    const BundleNetwork::Vector expected =
        BundleNetwork::bodyFixed(truth.latitude, truth.longitude, truth.radius);
    return std::sqrt(std::pow(seen[0] - expected[0], 2) + std::pow(seen[1] - expected[1], 2) +
                     std::pow(seen[2] - expected[2], 2));
  }

  class BundleNetworkTable : public ::testing::TestWithParam<BundleNetworkConfiguration> {
    protected:
      TemporaryFolder m_folder;
  };

  std::string nameOf(const ::testing::TestParamInfo<BundleNetworkConfiguration> &info) {
    return info.param.name.toStdString();
  }
}

TEST_P(BundleNetworkTable, MakesTheNetworkItsConfigurationDescribes) {
  const BundleNetworkConfiguration config = GetParam();
  BundleNetwork generated(m_folder.path(), config);
  SerialNumberList &images = generated.images();
  ControlNet &net = generated.network();
  const bool sweeps = config.instrument == BundleNetworkConfiguration::LineScan;

  ASSERT_EQ(sweeps ? 2 * config.columns : config.rows * config.columns, images.size());
  ASSERT_EQ(size_t(images.size()), generated.imageTruth().size());
  EXPECT_EQ(size_t(net.GetNumPoints()), generated.pointTruth().size());
  EXPECT_GT(net.GetNumPoints(), 30);

  // Identity through the translation tables: every image its own serial number; the
  // two CCDs of a sweep one observation number, every frame its own.
  std::set<QString> serials, observations;
  for (int i = 0; i < images.size(); i++) {
    const BundleImageTruth &truth = generated.imageTruth()[size_t(i)];
    EXPECT_EQ(truth.serialNumber, images.serialNumber(i));
    EXPECT_TRUE(images.serialNumber(i).startsWith(sweeps ? "TESTSAT/SWATH/" : "TESTSAT/FRAMER/"));
    serials.insert(images.serialNumber(i));
    observations.insert(images.observationNumber(i));
    if (sweeps && i % 2 == 1) {
      EXPECT_EQ(images.observationNumber(i - 1), images.observationNumber(i));
      EXPECT_EQ(images.serialNumber(i - 1).chopped(1), images.serialNumber(i).chopped(1));
    }
  }
  EXPECT_EQ(size_t(images.size()), serials.size());
  EXPECT_EQ(size_t(sweeps ? config.columns : images.size()), observations.size());

  // The lists on file name the same images.
  EXPECT_EQ(images.size(), SerialNumberList(generated.imageListFile()).size());
  EXPECT_EQ(config.heldImage >= 0 ? 1 : 0, generated.held().size());
  if (config.heldImage >= 0) {
    EXPECT_EQ(images.serialNumber(config.heldImage), generated.held().serialNumber(0));
    const BundleImageTruth &held = generated.imageTruth()[size_t(config.heldImage)];
    EXPECT_TRUE(held.held);
    EXPECT_EQ((std::array<double, 3>{}), held.pointingError);
  }

  // Every point has two measures or more; every image has two or more, but the one
  // that is to keep a single measure.
  for (int p = 0; p < net.GetNumPoints(); p++) {
    EXPECT_GE(net.GetPoint(p)->GetNumMeasures(), 2);
  }
  net.SetImages(images);
  for (int i = 0; i < images.size(); i++) {
    const int measures = net.GetNumberOfValidMeasuresInImage(images.serialNumber(i));
    if (i == config.singleMeasureImage) {
      EXPECT_EQ(1, measures);
    }
    else {
      EXPECT_GE(measures, 2) << i;
    }
    const int expectedType = sweeps ? Camera::LineScan : Camera::Framing;
    EXPECT_EQ(expectedType, net.Camera(i)->GetCameraType());
  }

  EXPECT_EQ(config.blunderPixels != 0.0, !generated.blunderPoint().isEmpty());
  EXPECT_EQ(config.farSidePoint, !generated.farSidePoint().isEmpty());
  if (config.farSidePoint) {
    ControlPoint *point = net.GetPoint(generated.farSidePoint());
    EXPECT_EQ(ControlPoint::Fixed, point->GetType());
    // No image sees its a priori ground point: it lies behind the target.
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      double x = 0.0, y = 0.0;
      EXPECT_FALSE(point->GetMeasure(m)->Camera()->GroundMap()->GetXY(
          point->GetAprioriSurfacePoint(), &x, &y));
    }
  }
}

TEST_P(BundleNetworkTable, MeasuresLieWhereTheTruthCamerasSeeTheTruthPoints) {
  const BundleNetworkConfiguration config = GetParam();
  BundleNetwork generated(m_folder.path(), config);
  ControlNet &net = generated.network();
  std::map<QString, std::unique_ptr<OpenCamera>> truthCameras, aprioriCameras;
  for (const BundleImageTruth &image : generated.imageTruth()) {
    truthCameras[image.serialNumber] = std::make_unique<OpenCamera>(image.truthFile);
    aprioriCameras[image.serialNumber] = std::make_unique<OpenCamera>(image.file);
  }

  // A measure is its truth point projected, plus noise: 0.8 km pixels, noise under 5 sigma.
  const double allowed = 0.8 * (5.0 * config.measureNoise + 1e-5);
  double largestAprioriMiss = 0.0;
  for (size_t p = 0; p < generated.pointTruth().size(); p++) {
    const BundlePointTruth &truth = generated.pointTruth()[p];
    const ControlPoint *point = net.GetPoint(truth.id);
    ASSERT_EQ(truth.images.size(), point->GetNumMeasures());
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      const ControlMeasure &measure = *point->GetMeasure(m);
      EXPECT_EQ(truth.images[m], measure.GetCubeSerialNumber());
      const bool blunder = truth.id == generated.blunderPoint() &&
                           measure.GetCubeSerialNumber() == generated.blunderImage();
      const double miss = missKm(*truthCameras[measure.GetCubeSerialNumber()]->camera, measure,
                                 truth);
      if (blunder) {
        EXPECT_GT(miss, 0.8 * config.blunderPixels);
      }
      else {
        EXPECT_LT(miss, allowed) << truth.id.toStdString();
      }
      if (blunder) continue;
      largestAprioriMiss = std::max(
          largestAprioriMiss,
          missKm(*aprioriCameras[measure.GetCubeSerialNumber()]->camera, measure, truth));
    }
  }
  // The a priori navigation is off by the configured errors, and only then.
  const double error = config.pointingError * BundleNetwork::Altitude + config.positionError;
  if (error == 0.0) {
    EXPECT_LT(largestAprioriMiss, allowed);
  }
  else {
    EXPECT_GT(largestAprioriMiss, 0.3 * error);
    EXPECT_LT(largestAprioriMiss, 3.0 * error + allowed);
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, BundleNetworkTable,
                         ::testing::ValuesIn(BundleNetwork::configurations()), nameOf);

TEST(BundleNetwork, TheCachesHoldTheClosedFormTruth) {
  TemporaryFolder folder;
  BundleNetwork generated(folder.path(), BundleNetwork::configuration("SweepsOfTwoImages"));
  const BundleImageTruth &image = generated.imageTruth()[1];
  OpenCamera truth(image.truthFile);
  Camera &camera = *truth.camera;

  // Five records, enough for the polynomials of degree two the adjustment fits.
  for (const char *name : {"InstrumentPointing", "InstrumentPosition", "BodyRotation"}) {
    Table table(name, image.truthFile, *truth.cube.label());
    EXPECT_EQ(5, table.Records()) << name;
  }

  // Each line of a sweep has its own time, and the spacecraft moves at constant velocity.
  ASSERT_TRUE(camera.SetImage(32.0, 1.0));
  const double early = camera.time().Et();
  const std::vector<double> first = camera.instrumentPosition()->Coordinate();
  ASSERT_TRUE(camera.SetImage(32.0, 128.0));
  const double late = camera.time().Et();
  EXPECT_NEAR(127.0 * 0.8 * (BundleNetwork::Radius + BundleNetwork::Altitude) /
                  (BundleNetwork::Radius * 3.3),
              late - early, 1e-9);
  const std::vector<double> last = camera.instrumentPosition()->Coordinate();
  for (int axis = 0; axis < 3; axis++) {
    EXPECT_NEAR(image.velocity[size_t(axis)] * (late - early), last[size_t(axis)] - first[size_t(axis)],
                1e-9);
    EXPECT_NEAR(image.position[size_t(axis)] + image.velocity[size_t(axis)] * (late - image.time),
                last[size_t(axis)], 1e-9);
  }

  // The pointing is the one of the truth at every time.
  const std::vector<double> matrix = camera.instrumentRotation()->Matrix();
  for (size_t k = 0; k < 9; k++) {
    EXPECT_NEAR(image.pointing[k], matrix[k], 1e-12);
  }

  // The target is a sphere: every ground point the camera meets lies at its radius.
  ASSERT_TRUE(camera.SetImage(10.0, 50.0));
  EXPECT_NEAR(BundleNetwork::Radius, camera.LocalRadius().kilometers(), 1e-9);
}

TEST(BundleNetwork, TheSameConfigurationMakesTheSameNetwork) {
  TemporaryFolder one, two;
  const BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  BundleNetwork first(one.path(), config), second(two.path(), config);
  ASSERT_EQ(first.network().GetNumPoints(), second.network().GetNumPoints());
  for (int p = 0; p < first.network().GetNumPoints(); p++) {
    const ControlPoint *a = first.network().GetPoint(p);
    const ControlPoint *b = second.network().GetPoint(p);
    ASSERT_EQ(a->GetNumMeasures(), b->GetNumMeasures());
    for (int m = 0; m < a->GetNumMeasures(); m++) {
      EXPECT_EQ(a->GetMeasure(m)->GetSample(), b->GetMeasure(m)->GetSample());
      EXPECT_EQ(a->GetMeasure(m)->GetLine(), b->GetMeasure(m)->GetLine());
    }
  }
  EXPECT_EQ(first.imageTruth()[3].pointingError, second.imageTruth()[3].pointingError);

  BundleNetworkConfiguration reseeded = config;
  reseeded.seed = 2;
  TemporaryFolder three;
  BundleNetwork third(three.path(), reseeded);
  EXPECT_NE(first.imageTruth()[3].pointingError, third.imageTruth()[3].pointingError);
}
