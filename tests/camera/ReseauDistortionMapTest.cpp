/*
 * Checks a reseau map in both directions against distortions whose answers can be worked out by
 * formula. Tests pick master reseaus, and the fixture's map() distorts them into refined ones,
 * writes the masters to a data file and the refined to a label, and builds a ReseauDistortionMap
 * from both on a minimal camera. Small helpers turn pixel positions into focal plane coordinates,
 * which go to SetFocalPlane or SetUndistortedFocalPlane; the answer is then read from the map,
 * which holds it until the next call. Further tests cover layouts that fix no plane and arrays
 * that do not match.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "NavigationCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ReseauDistortionMap.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Focal plane units per pixel, so 100 pixels span 1.0. The two origins are half of the 620
  // samples and 610 lines that dataFile() gives as the distorted size, which puts raw position
  // (310, 305) at focal plane (0, 0).
  constexpr double Pitch = 0.01;
  constexpr double OriginSample = 310.0;
  constexpr double OriginLine = 305.0;

  //! A camera that holds only what a reseau map needs: a pixel pitch and a detector origin.
  class ReseauCamera : public Camera {
    public:
      explicit ReseauCamera(Cube &cube) : Camera(cube) {
        // Pitch and origin must agree with distortedX() and distortedY(), which repeat this
        // conversion for the expected values. If one side changed alone, the positions would come
        // out shifted or scaled.
        SetPixelPitch(Pitch);
        CameraFocalPlaneMap *focalPlane = new CameraFocalPlaneMap(0);
        focalPlane->SetDetectorOrigin(OriginSample, OriginLine);
        SetFocalPlaneMap(focalPlane);
      }

      int GetCameraType() const override { return Framing; }
      int CkFrameId() const override { return naifCkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };

  struct Point {
    double sample;
    double line;
  };

  using Distortion = std::function<Point(const Point &)>;

  //! Master to refined: a small affine, so that every local fit is exact.
  Point affine(const Point &m) {
    // For example, (150, 250) becomes 151.5 + 5 - 3 = 153.5 and -1.5 + 247.5 + 4 = 250.
    return {1.01 * m.sample + 0.02 * m.line - 3.0, -0.01 * m.sample + 0.99 * m.line + 4.0};
  }

  // Takes off the offsets of affine(), then applies the inverse of its 2 x 2 matrix. The
  // determinant is 1.0001: its second product is added because one factor in affine() is -0.01.
  // Back from (153.5, 250), s is 156.5 and l is 246, giving 150.015 / 1.0001 = 150 and 250.025 /
  // 1.0001 = 250. A change to the constants of affine() must be repeated here.
  Point inverseAffine(const Point &r) {
    const double s = r.sample + 3.0;
    const double l = r.line - 4.0;
    const double determinant = 1.01 * 0.99 + 0.02 * 0.01;
    return {(0.99 * s - 0.02 * l) / determinant, (0.01 * s + 1.01 * l) / determinant};
  }

  //! The affine and a gentle bend that no affine fit takes exactly.
  Point bent(const Point &m) {
    const Point a = affine(m);
    return {a.sample + 2e-5 * (m.line - 300.0) * (m.line - 300.0),
            a.line + 1e-5 * (m.sample - 300.0) * (m.sample - 300.0)};
  }

  //! A 6 x 6 grid of reseaus 100 pixels apart on an undistorted image of 600 x 600.
  std::vector<Point> grid() {
    // Stored row by row, from (50, 50) to (550, 550), which leaves a margin of 50 pixels without
    // reseaus on each side of the image.
    std::vector<Point> points;
    for (int i = 0; i < 6; i++) {
      for (int j = 0; j < 6; j++) {
        points.push_back({50.0 + 100.0 * j, 50.0 + 100.0 * i});
      }
    }
    return points;
  }

  PvlKeyword numbers(const QString &name, const std::vector<double> &values) {
    PvlKeyword keyword(name);
    for (double v : values) {
      // Seventeen significant digits bring a double back unchanged when the text is read, so
      // rounding in the label or data file cannot use up the tight tolerances of the tests.
      keyword.addValue(QString::number(v, 'g', 17));
    }
    return keyword;
  }

  //! Line and Sample keywords of the points, the last drop values dropped from the lines.
  PvlGroup reseauGroup(const QString &name, const std::vector<Point> &points, int drop = 0) {
    std::vector<double> samples;
    std::vector<double> lines;
    for (const Point &p : points) {
      samples.push_back(p.sample);
      lines.push_back(p.line);
    }
    // Shortens only the lines, so a nonzero drop makes the two keywords disagree in length. drop
    // must not exceed the number of points, or the unsigned size would wrap around.
    lines.resize(lines.size() - drop);
    PvlGroup group(name);
    group += numbers("Line", lines);
    group += numbers("Sample", samples);
    return group;
  }

  class ReseauDistortionMapTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The camera is built on the open cube, so the order matters here. The members are
        // declared in the same order, which means the camera is destroyed before the cube, and the
        // cube before the folder.
        m_cube.open(m_navigation.storedCube("nav.cub"), "r");
        m_camera = std::make_unique<ReseauCamera>(m_cube);
      }

      //! The data file of master reseaus and image sizes.
      QString dataFile(const std::vector<Point> &masters, int dropLines = 0) {
        Pvl data;
        PvlGroup dimensions("Dimensions");
        // The raw image is larger than the undistorted one and not square, so a mix-up of lines
        // with samples, or of raw with undistorted sizes, moves the limits that the tests probe.
        dimensions += PvlKeyword("DistortedLines", "610");
        dimensions += PvlKeyword("DistortedSamples", "620");
        dimensions += PvlKeyword("UndistortedLines", "600");
        dimensions += PvlKeyword("UndistortedSamples", "600");
        data.addGroup(dimensions);
        data.addGroup(reseauGroup("MasterReseaus", masters, dropLines));
        // The counter gives each call its own file name, because a test may write several data
        // files into the same folder.
        const QString path = m_folder.path() + QString("/reseaus%1.def").arg(m_files++);
        data.write(path);
        return path;
      }

      //! A label with the refined reseaus inside its cube object.
      static Pvl label(const std::vector<Point> &refined, int dropLines = 0) {
        PvlObject cube("TaviCube");
        cube.addGroup(reseauGroup("Reseaus", refined, dropLines));
        Pvl label;
        label.addObject(cube);
        return label;
      }

      // Refined reseaus are made in the order of the masters, so the two lists pair up by index.
      // The map belongs to the camera, so use the returned reference only until the next call in
      // the same test: the looping tests finish with one map before making another.
      ReseauDistortionMap &map(const std::vector<Point> &masters, const Distortion &distortion) {
        std::vector<Point> refined;
        for (const Point &m : masters) {
          refined.push_back(distortion(m));
        }
        Pvl labels = label(refined);
        // The camera owns the map.
        return *new ReseauDistortionMap(m_camera.get(), labels, dataFile(masters));
      }

      // Pixel to focal plane for the raw image: sample 320 gives (320 - 310) * 0.01 = 0.1.
      static double distortedX(double sample) { return (sample - OriginSample) * Pitch; }
      static double distortedY(double line) { return (line - OriginLine) * Pitch; }
      // The undistorted origin is 300, half of 600 in both directions, not the detector origin.
      // The same pixel number therefore has different coordinates in the two planes.
      static double undistortedX(double sample) { return (sample - 300.0) * Pitch; }
      static double undistortedY(double line) { return (line - 300.0) * Pitch; }

      TemporaryFolder m_folder;
      NavigationCube m_navigation{m_folder.path()};
      Cube m_cube;
      std::unique_ptr<ReseauCamera> m_camera;
      int m_files = 0;
  };
}

TEST_F(ReseauDistortionMapTest, RawImagePositionsGoToTheirUndistortedPlace) {
  ReseauDistortionMap &reseaus = map(grid(), affine);
  const struct {
    const char *where;
    Point distorted;
    bool inside;
  } cases[] = {
      {"on a refined reseau", affine({150.0, 250.0}), true},
      {"between reseaus", {222.2, 333.3}, true},
      {"near a corner", {12.5, 20.0}, true},
      {"beyond the last reseaus", {600.0, 590.0}, true},
      {"before the first undistorted sample", {-20.0, 300.0}, false},
      {"below the last undistorted line", {300.0, 640.0}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_EQ(c.inside, reseaus.SetFocalPlane(distortedX(c.distorted.sample),
                                              distortedY(c.distorted.line)));
    // A refused position has no result to compare, so only the return value counts there.
    if (c.inside) {
      const Point master = inverseAffine(c.distorted);
      EXPECT_NEAR(undistortedX(master.sample), reseaus.UndistortedFocalPlaneX(), 1e-9);
      EXPECT_NEAR(undistortedY(master.line), reseaus.UndistortedFocalPlaneY(), 1e-9);
    }
  }
}

TEST_F(ReseauDistortionMapTest, UndistortedPositionsGoBackToTheRawImage) {
  ReseauDistortionMap &reseaus = map(grid(), affine);
  // The limits here are those of the raw image. Master (625, 300) goes to raw sample 631.25 + 6 -
  // 3 = 634.25, past 620, and master (300, -10) goes to raw line -8.9.
  const struct {
    const char *where;
    Point master;
    bool inside;
  } cases[] = {
      {"on a master reseau", {450.0, 150.0}, true},
      {"between reseaus", {111.0, 480.5}, true},
      {"before the first raw line", {300.0, -10.0}, false},
      {"past the last raw sample", {625.0, 300.0}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_EQ(c.inside, reseaus.SetUndistortedFocalPlane(undistortedX(c.master.sample),
                                                         undistortedY(c.master.line)));
    if (c.inside) {
      const Point refined = affine(c.master);
      EXPECT_NEAR(distortedX(refined.sample), reseaus.FocalPlaneX(), 1e-9);
      EXPECT_NEAR(distortedY(refined.line), reseaus.FocalPlaneY(), 1e-9);
    }
  }
}

TEST_F(ReseauDistortionMapTest, AReseauMapsToItsOtherPositionWithoutAFit) {
  // Bent, a fit would not give the reseau's own position back exactly.
  ReseauDistortionMap &reseaus = map(grid(), bent);
  // A corner, an inner reseau and one on the right edge, all taken from grid(). The comparisons
  // allow only a few units in the last place, which a fit through bent neighbours would miss.
  for (const Point &master : {Point{50.0, 50.0}, Point{250.0, 350.0}, Point{550.0, 150.0}}) {
    const Point refined = bent(master);
    ASSERT_TRUE(reseaus.SetFocalPlane(distortedX(refined.sample), distortedY(refined.line)));
    EXPECT_DOUBLE_EQ(undistortedX(master.sample), reseaus.UndistortedFocalPlaneX());
    EXPECT_DOUBLE_EQ(undistortedY(master.line), reseaus.UndistortedFocalPlaneY());
    ASSERT_TRUE(reseaus.SetUndistortedFocalPlane(undistortedX(master.sample),
                                                 undistortedY(master.line)));
    EXPECT_DOUBLE_EQ(distortedX(refined.sample), reseaus.FocalPlaneX());
    EXPECT_DOUBLE_EQ(distortedY(refined.line), reseaus.FocalPlaneY());
  }
}

TEST_F(ReseauDistortionMapTest, UndistortedAndBackReturnsNearTheStart) {
  ReseauDistortionMap &reseaus = map(grid(), bent);
  // These starting points lie between reseaus, inside the grid, so both directions have to fit.
  for (double line : {120.0, 255.5, 420.0}) {
    for (double sample : {130.0, 301.25, 470.0}) {
      SCOPED_TRACE(QString("%1 %2").arg(sample).arg(line).toStdString());
      ASSERT_TRUE(reseaus.SetUndistortedFocalPlane(undistortedX(sample), undistortedY(line)));
      // Both coordinates are read as arguments before the call replaces the map's state with the
      // way back.
      ASSERT_TRUE(reseaus.SetFocalPlane(reseaus.FocalPlaneX(), reseaus.FocalPlaneY()));
      // Each direction makes its own local fit to the bend, so the two are not exact inverses. A
      // fiftieth of a pixel is the error allowed.
      EXPECT_NEAR(undistortedX(sample), reseaus.UndistortedFocalPlaneX(), 0.02 * Pitch);
      EXPECT_NEAR(undistortedY(line), reseaus.UndistortedFocalPlaneY(), 0.02 * Pitch);
    }
  }
}

TEST_F(ReseauDistortionMapTest, FiveNearestReseausOnOneLineFixNoPlane) {
  // A row and a column of reseaus, with a few far away to make up the set.
  std::vector<Point> row;
  std::vector<Point> column;
  // Seven reseaus 80 pixels apart, from 50 to 530. The affine keeps straight lines straight, so
  // the refined ones are in line as well and both directions meet the same problem.
  for (int i = 0; i < 7; i++) {
    row.push_back({50.0 + 80.0 * i, 100.0});
    column.push_back({100.0, 50.0 + 80.0 * i});
  }
  for (const Point &far : {Point{550.0, 550.0}, Point{450.0, 560.0}}) {
    row.push_back(far);
    column.push_back(far);
  }
  // Near (290, 104) the five nearest are at samples 130 to 450, at most about 160 pixels away,
  // while the two far ones are more than 440 away. There are enough reseaus in all, but the chosen
  // five cannot fix a plane.
  const struct {
    const char *name;
    std::vector<Point> reseaus;
    Point near;
  } cases[] = {{"one row", row, {290.0, 104.0}}, {"one column", column, {97.0, 290.0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReseauDistortionMap &reseaus = map(c.reseaus, affine);
    const Point refined = affine(c.near);
    EXPECT_FALSE(reseaus.SetFocalPlane(distortedX(refined.sample), distortedY(refined.line)));
    EXPECT_FALSE(reseaus.SetUndistortedFocalPlane(undistortedX(c.near.sample),
                                                  undistortedY(c.near.line)));
    // Even on a reseau itself.
    EXPECT_FALSE(reseaus.SetFocalPlane(distortedX(affine(c.reseaus[3]).sample),
                                       distortedY(affine(c.reseaus[3]).line)));
  }
}

TEST_F(ReseauDistortionMapTest, EquallyNearReseausAreTakenInTheirOrder) {
  // Four reseaus on one line about the detector origin, then two at the
  // same distance from it: one on that line, one off it. The first of the
  // two is the fifth nearest and decides whether the five fix a plane. (At
  // the origin the distances tie exactly.)
  const Distortion none = [](const Point &p) { return p; };
  // Distances from the origin (310, 305) are 50, 50, 100 and 100. Both candidates for fifth place
  // are at 150, and the two far reseaus are beyond 350, so they cannot enter the five.
  const std::vector<Point> near = {{260, 305}, {360, 305}, {210, 305}, {410, 305}};
  const Point onLine = {160, 305};
  const Point offLine = {310, 455};
  const std::vector<Point> far = {{600, 600}, {50, 550}};
  const struct {
    const char *first;
    Point fifth;
    Point sixth;
    bool fitted;
  } cases[] = {{"on the line first", onLine, offLine, false},
               {"off the line first", offLine, onLine, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<Point> reseaus = near;
    reseaus.push_back(c.fifth);
    reseaus.push_back(c.sixth);
    reseaus.insert(reseaus.end(), far.begin(), far.end());
    // The local name hides the fixture's method, hence this->. With no distortion the refined
    // reseaus equal the masters, so their distances keep the exact ties.
    ReseauDistortionMap &map = this->map(reseaus, none);
    EXPECT_EQ(c.fitted, map.SetFocalPlane(0.0, 0.0));
  }
}

TEST_F(ReseauDistortionMapTest, FewerThanFiveReseausFixNoPlane) {
  const std::vector<Point> four = {{100, 100}, {500, 100}, {100, 500}, {500, 500}};
  ReseauDistortionMap &reseaus = map(four, affine);
  EXPECT_FALSE(reseaus.SetFocalPlane(distortedX(300.0), distortedY(300.0)));
  // Undistorted (100, 100) is itself a master reseau, so an exact hit does not make up for the
  // missing fifth one.
  EXPECT_FALSE(reseaus.SetUndistortedFocalPlane(undistortedX(100.0), undistortedY(100.0)));
}

TEST_F(ReseauDistortionMapTest, InconsistentReseauArraysAreRefused) {
  const std::vector<Point> masters = grid();
  // A map refused while it is made must not stay with the camera.
  const CameraDistortionMap *kept = &map(masters, affine);
  // One reseau less in both keywords: lines and samples agree at 35, but not with the 36 masters.
  std::vector<Point> fewer = masters;
  fewer.pop_back();
  const struct {
    const char *name;
    QString data;
    Pvl labels;
    QString message;
  } cases[] = {
      {"master lines short", dataFile(masters, 1), label(masters),
       "The number of lines and samples for the master reseaus arenot equal, the data file may "
       "be bad"},
      {"refined lines short", dataFile(masters), label(masters, 1),
       "The number of lines and samples for the refined reseaus arenot equal, the data file "
       "may be bad"},
      {"fewer refined than master", dataFile(masters), label(fewer),
       "The number of master reseaus and refined reseausdo not appear to be equal"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The case is const, so the constructor gets a modifiable copy of its label.
    Pvl labels = c.labels;
    expectError([&] { new ReseauDistortionMap(m_camera.get(), labels, c.data); },
                IException::UserError, c.message);
    // The earlier map must still be the camera's after each refusal, with no pointer left to an
    // object whose constructor threw.
    EXPECT_EQ(kept, m_camera->DistortionMap());
  }
}
