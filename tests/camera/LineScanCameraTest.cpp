#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include <QString>

#include "CameraObservationCube.h"
#include "Cube.h"
#include "Displacement.h"
#include "ErrorExpectations.h"
#include "Latitude.h"
#include "LineOffsetFunctor.h"
#include "LineScanCameraDetectorMap.h"
#include "LineScanCameraGroundMap.h"
#include "Longitude.h"
#include "ScannerCamera.h"
#include "SensorSurfacePointDistanceFunctor.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "VariableLineScanCameraDetectorMap.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Rows whose lines follow each other without a gap in time: a row starts
  //! where the previous one's last line ends, half of its own line later.
  std::vector<LineRateChange> continuousRates(double start,
                                              const std::vector<std::pair<int, double>> &rows) {
    std::vector<LineRateChange> rates;
    double edge = start;
    int edgeLine = 1;
    for (const auto &[line, rate] : rows) {
      if (!rates.empty()) {
        edge += (line - edgeLine) * rates.back().lineRate;
      }
      rates.push_back({line, edge + 0.5 * rate, rate});
      edgeLine = line;
    }
    return rates;
  }

  ScannerImage constantImage() {
    return ScannerImage();
  }

  ScannerImage variableImage() {
    ScannerImage image;
    image.lines = 3000;
    image.rates = continuousRates(image.start, {{1, 0.01}, {1001, 0.02}, {2001, 0.005}});
    return image;
  }

  struct RateKind {
    const char *name;
    ScannerImage (*image)();
  };

  void PrintTo(const RateKind &kind, std::ostream *os) {
    *os << kind.name;
  }

  const RateKind Kinds[] = {{"constant", constantImage}, {"variable", variableImage}};

  //! The stored images of every rate kind, made once for the whole program.
  const std::vector<QString> &storedImages() {
    static TemporaryFolder folder;
    static const std::vector<QString> paths = [] {
      const CameraObservationCube observation(folder.path());
      std::vector<QString> made;
      for (const RateKind &kind : Kinds) {
        const ScannerImage image = kind.image();
        made.push_back(observation.storedCube(
            QString(kind.name) + ".cub", ScannerCamera::instrumentGroup(image), image.samples,
            image.lines, [](Cube &cube) { return std::make_unique<ScannerCamera>(cube); }));
      }
      return made;
    }();
    return paths;
  }

  //! The ground point an image position sees.
  SurfacePoint groundOf(Camera &camera, double sample, double line) {
    EXPECT_TRUE(camera.SetImage(sample, line)) << sample << ", " << line;
    return camera.GetSurfacePoint();
  }

  //! The second crossing of the ellipsoid by the ray from the spacecraft through a pixel's point.
  SurfacePoint farSideOf(Camera &camera, double sample, double line) {
    const SurfacePoint near = groundOf(camera, sample, line);
    double s[3];
    camera.instrumentPosition(s);
    const double p[3] = {near.GetX().kilometers(), near.GetY().kilometers(),
                         near.GetZ().kilometers()};
    const double radii[3] = {3396.19, 3396.19, 3376.20};
    double a = 0.0;
    double b = 0.0;
    double c = -1.0;
    for (int i = 0; i < 3; i++) {
      const double d = p[i] - s[i];
      a += d * d / (radii[i] * radii[i]);
      b += 2.0 * s[i] * d / (radii[i] * radii[i]);
      c += s[i] * s[i] / (radii[i] * radii[i]);
    }
    const double t = (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
    auto km = [](double value) { return Displacement(value, Displacement::Kilometers); };
    return SurfacePoint(km(s[0] + t * (p[0] - s[0])), km(s[1] + t * (p[1] - s[1])),
                        km(s[2] + t * (p[2] - s[2])));
  }

  class ScannerTest : public ::testing::Test {
    protected:
      //! A camera of its own over the stored image of a rate kind.
      ScannerCamera &camera(const RateKind &kind = Kinds[0]) {
        const int index = kind.image == variableImage ? 1 : 0;
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(storedImages()[index], "r");
        m_cameras.push_back(std::make_unique<ScannerCamera>(*m_cubes.back()));
        return *m_cameras.back();
      }

      static LineScanCameraGroundMap &groundMap(Camera &camera) {
        return *static_cast<LineScanCameraGroundMap *>(camera.GroundMap());
      }

      //! A rate table outlives the maps of the cameras.
      std::vector<LineRateChange> m_rates;
      std::vector<std::unique_ptr<Cube>> m_cubes;
      std::vector<std::unique_ptr<ScannerCamera>> m_cameras;
  };

  class LineScanCameraTest : public ScannerTest, public ::testing::WithParamInterface<RateKind> {};

  //! One image position of a round trip.
  struct Position {
    double sample;
    double line;
  };
}

TEST_P(LineScanCameraTest, ImageToGroundToImageOverTheImage) {
  ScannerCamera &scanner = camera(GetParam());
  LineScanCameraGroundMap &ground = groundMap(scanner);
  const double lines = scanner.Lines();
  std::vector<Position> positions;
  for (const double sample : {0.5, 1.0, 17.25, 32.5, 64.5}) {
    for (const double line : {0.75, 1.0, 2.5, lines / 3, 1000.5, 1001.0, 2000.25, lines - 1,
                              lines}) {
      positions.push_back({sample, line});
    }
  }
  for (const Position &p : positions) {
    const SurfacePoint point = groundOf(scanner, p.sample, p.line);
    ASSERT_TRUE(scanner.SetGround(point)) << p.sample << ", " << p.line;
    EXPECT_NEAR(p.sample, scanner.Sample(), 1e-6) << p.sample << ", " << p.line;
    EXPECT_NEAR(p.line, scanner.Line(), 1e-6) << p.sample << ", " << p.line;

    // From an approximate line a few lines off.
    const int approximate = std::max(1, static_cast<int>(p.line) + 3);
    ASSERT_TRUE(ground.SetGround(point, approximate)) << p.sample << ", " << p.line;
    ASSERT_TRUE(scanner.RawFocalPlanetoImage());
    EXPECT_NEAR(p.sample, scanner.Sample(), 1e-6) << p.sample << ", " << p.line;
    EXPECT_NEAR(p.line, scanner.Line(), 1e-6) << p.sample << ", " << p.line;
  }
}

TEST_P(LineScanCameraTest, SkyDirectionsOfTheImageGoBackToTheirPosition) {
  ScannerCamera &scanner = camera(GetParam());
  for (const Position &p : std::vector<Position>{{1, 1}, {32.5, 700.25}, {64, scanner.Lines() - 2.0}}) {
    ASSERT_TRUE(scanner.SetImage(p.sample, p.line));
    const double ra = scanner.RightAscension();
    const double dec = scanner.Declination();
    ASSERT_TRUE(scanner.SetRightAscensionDeclination(ra, dec)) << p.sample << ", " << p.line;
    // The search ends within a tenth of a line period.
    EXPECT_NEAR(p.sample, scanner.Sample(), 0.1) << p.sample << ", " << p.line;
    EXPECT_NEAR(p.line, scanner.Line(), 0.1) << p.sample << ", " << p.line;
  }
}

INSTANTIATE_TEST_SUITE_P(RateKinds, LineScanCameraTest,
                         ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<RateKind> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(ScannerTest, SearchEdges) {
  ScannerCamera &scanner = camera();
  const double lines = scanner.Lines();
  // A point seen at line 1 and one at the top edge of the image, where the
  // model of the offset may put its root just outside the time span.
  for (const double line : {1.0, 0.5, lines + 0.5}) {
    const SurfacePoint point = groundOf(scanner, 20.0, line);
    ASSERT_TRUE(scanner.SetGround(point)) << line;
    EXPECT_NEAR(line, scanner.Line(), 1e-6);
  }

  // On the far side of the body the line crosses the point too, but the
  // point is hidden.
  EXPECT_FALSE(scanner.SetGround(farSideOf(scanner, 32.5, lines / 2)));
  EXPECT_FALSE(groundMap(scanner).SetGround(farSideOf(scanner, 32.5, lines / 2),
                                            static_cast<int>(lines / 2)));

  // A point passed before the image began: its offset has one sign over the
  // whole time span.
  ASSERT_TRUE(scanner.SetImage(32.5, 1.0));
  const double lat1 = scanner.UniversalLatitude();
  const double lon1 = scanner.UniversalLongitude();
  ASSERT_TRUE(scanner.SetImage(32.5, 101.0));
  const double lat101 = scanner.UniversalLatitude();
  const double lon101 = scanner.UniversalLongitude();
  EXPECT_FALSE(scanner.SetUniversalGround(lat1 - 3 * (lat101 - lat1), lon1 - 3 * (lon101 - lon1)));
  EXPECT_TRUE(scanner.SetUniversalGround(lat1 + 3 * (lat101 - lat1), lon1 + 3 * (lon101 - lon1)));
  EXPECT_NEAR(301.0, scanner.Line(), 1.0);
}

TEST_F(ScannerTest, AnApproximateLineOnThePointTakesNoSecantStep) {
  ScannerCamera &scanner = camera();
  LineScanCameraGroundMap &ground = groundMap(scanner);
  const SurfacePoint point = groundOf(scanner, 12.0, 5000.0);
  ASSERT_TRUE(ground.SetGround(point, 5000));
  EXPECT_EQ(1, ground.Evaluations());
  ASSERT_TRUE(ground.SetGround(point, 5010));
  EXPECT_GT(ground.Evaluations(), 2);
  EXPECT_LE(ground.Evaluations(), 12);
}

TEST_F(ScannerTest, SpacecraftDistanceOfALine) {
  ScannerCamera &scanner = camera();
  LineScanCameraGroundMap &ground = groundMap(scanner);
  const SurfacePoint point = groundOf(scanner, 32.5, 2000.0);
  const double slant = scanner.SlantDistance();
  EXPECT_NEAR(slant, ground.FindSpacecraftDistance(2000, point), 1e-9);
  EXPECT_EQ(DBL_MAX, ground.FindSpacecraftDistance(2000, SurfacePoint()));
}

TEST_F(ScannerTest, TheSearchFunctionsRefuseTimesOutsideTheImage) {
  ScannerCamera &scanner = camera();
  const SurfacePoint point = groundOf(scanner, 32.5, 2000.0);
  const double before = scanner.cacheStartTime().Et() - 0.001;
  const double after = scanner.cacheEndTime().Et() + 0.001;
  const LineOffsetFunctor offset(&scanner, point);
  const SensorSurfacePointDistanceFunctor distance(&scanner, point);
  for (const double et : {before, after}) {
    expectError([&] { offset(et); }, IException::ProgrammerError,
                "Ephemeris time passed to LineOffsetFunctor is not within the image cache bounds");
    expectError([&] { distance(et); }, IException::ProgrammerError,
                "Ephemeris time passed to SensorSurfacePointDistanceFunctor is not within the "
                "image cache bounds");
  }
  // On the active line at the point's own time, at its distance.
  ASSERT_TRUE(scanner.SetImage(32.5, 2000.0));
  const double et = scanner.time().Et();
  const double slant = scanner.SlantDistance();
  EXPECT_NEAR(0.0, offset(et), 1e-9);
  EXPECT_NEAR(slant, distance(et), 1e-9);
}

TEST_F(ScannerTest, ASkyDirectionNeverOnTheActiveLineIsNotFound) {
  ScannerCamera &scanner = camera();
  ASSERT_TRUE(scanner.SetImage(32.5, 1.0));
  // Far above and below the active line on the detector: the image's sweep
  // brings neither onto it.
  for (const double detectorLine : {ScannerCamera::ActiveLine - 2500.0,
                                    ScannerCamera::ActiveLine + 2500.0}) {
    const double look[3] = {0.0, (detectorLine - 512.5) * 0.01, -50.0};
    scanner.Sensor::SetLookDirection(look);
    const double ra = scanner.RightAscension();
    const double dec = scanner.Declination();
    EXPECT_FALSE(scanner.SetRightAscensionDeclination(ra, dec)) << detectorLine;
  }
}

namespace {
  void setTime(Camera &camera, double et) {
    iTime time;
    time = et;
    camera.setTime(time);
  }

  //! A parent line and what the detector map makes of it, or of the time set before it.
  struct LineTime {
    double line;
    bool valid;
    double et;
    double lineRate;
  };
}

TEST_F(ScannerTest, ConstantRateTimesLinesFromTheTopEdgeOfLineOne) {
  ScannerCamera &scanner = camera();
  const double start = 1001.0;
  const double rate = 0.01;
  auto *map = new LineScanCameraDetectorMap(&scanner, start, rate);
  const LineTime cases[] = {
      {1.0, true, start + 0.5 * rate, rate},
      {0.5, true, start, rate},
      {10.5, true, start + 10.0 * rate, rate},
      {250.25, true, start + 249.75 * rate, rate},
  };
  for (const LineTime &c : cases) {
    ASSERT_TRUE(map->SetParent(7.0, c.line));
    EXPECT_NEAR(c.et, scanner.time().Et(), 1e-9) << c.line;
    EXPECT_EQ(ScannerCamera::ActiveLine, map->DetectorLine());
    EXPECT_EQ(7.0, map->DetectorSample());

    setTime(scanner, c.et);
    ASSERT_TRUE(map->SetDetector(7.0, 123.0));
    EXPECT_NEAR(c.line, map->ParentLine(), 1e-6) << c.line;
  }
  // With no line rate no time tells a line.
  map->SetLineRate(0.0);
  EXPECT_FALSE(map->SetDetector(7.0, 123.0));
}

TEST_F(ScannerTest, VariableRateTimesLinesFromTheCentreOfEachRowsFirstLine) {
  ScannerCamera &scanner = camera();
  const double start = 1001.0;
  const double r1 = 0.01;
  // A slower rate would make the rows overlap in time; their lines of one
  // time would then be equally right.
  const double r2 = 0.005;
  m_rates = {{1, start, r1}, {101, start + 100 * r1, r2}};
  auto *map = new VariableLineScanCameraDetectorMap(&scanner, m_rates);
  EXPECT_EQ(start, map->StartTime());
  EXPECT_EQ(r1, map->LineRate());
  const LineTime cases[] = {
      {1.0, true, start, r1},
      {0.5, true, start - 0.5 * r1, r1},
      {100.4, true, start + 99.4 * r1, r1},
      {100.5, true, start + 100 * r1 - 0.5 * r2, r2},
      {150.0, true, start + 100 * r1 + 49 * r2, r2},
      {0.4, false, 0.0, 0.0},
  };
  for (const LineTime &c : cases) {
    EXPECT_EQ(c.valid, map->SetParent(7.0, c.line)) << c.line;
    if (!c.valid) {
      continue;
    }
    EXPECT_NEAR(c.et, scanner.time().Et(), 1e-9) << c.line;
    EXPECT_EQ(c.lineRate, map->LineRate()) << c.line;
    EXPECT_EQ(ScannerCamera::ActiveLine, map->DetectorLine());

    // The time of a line finds that line's row again.
    setTime(scanner, c.et);
    ASSERT_TRUE(map->SetDetector(7.0, 123.0)) << c.line;
    EXPECT_NEAR(c.line, map->ParentLine(), 1e-6) << c.line;
    EXPECT_EQ(c.lineRate, map->LineRate()) << c.line;
  }
  setTime(scanner, start - 0.5 * r1 - 1e-6);
  EXPECT_FALSE(map->SetDetector(7.0, 123.0));

  // A row without a rate tells no line; a table without rows no time.
  m_rates.back().lineRate = 0.0;
  setTime(scanner, start + 200 * r1);
  EXPECT_FALSE(map->SetDetector(7.0, 123.0));
  std::vector<LineRateChange> none;
  expectError([&] { VariableLineScanCameraDetectorMap(nullptr, none); },
              IException::ProgrammerError,
              "A variable line-scan detector map needs at least one line rate");
}

TEST_F(ScannerTest, NoLineRateNoSearch) {
  ScannerCamera &scanner = camera();
  const SurfacePoint point = groundOf(scanner, 32.5, 2000.0);
  static_cast<LineScanCameraDetectorMap *>(scanner.DetectorMap())->SetLineRate(0.0);
  EXPECT_FALSE(scanner.SetGround(point));
  EXPECT_EQ(LineScanCameraGroundMap::NotFound, groundMap(scanner).FindFocalPlane(-1, point));
  EXPECT_EQ(0, groundMap(scanner).Evaluations());
}

// An image of a single line: the second time of the search from an
// approximate line lies a line before or after the first, and either is
// outside the image's time span.
TEST_F(ScannerTest, ASingleLineImageIsSearchedFromItsLine) {
  TemporaryFolder folder;
  ScannerImage image;
  image.lines = 1;
  const QString path = CameraObservationCube(folder.path())
                           .storedCube("single.cub", ScannerCamera::instrumentGroup(image),
                                       image.samples, image.lines,
                                       [](Cube &cube) { return std::make_unique<ScannerCamera>(cube); });
  Cube cube;
  cube.open(path, "r");
  ScannerCamera scanner(cube);
  for (const double line : {0.75, 1.0, 1.3}) {
    const SurfacePoint point = groundOf(scanner, 32.5, line);
    ASSERT_TRUE(groundMap(scanner).SetGround(point, 1)) << line;
    ASSERT_TRUE(scanner.RawFocalPlanetoImage());
    EXPECT_NEAR(line, scanner.Line(), 1e-6);
    ASSERT_TRUE(scanner.SetGround(point)) << line;
    EXPECT_NEAR(line, scanner.Line(), 1e-6);
  }
}
