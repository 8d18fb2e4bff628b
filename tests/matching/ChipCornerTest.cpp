// The corner rules of the geometric load, on cubes whose projection is
// made by the test: the ground is the world position itself (longitude the
// sample, latitude the line), except in a hole around a position, where a
// world position has no ground and a ground point no world position. The
// corners of a 21 x 21 chip move inward a quarter of the width and a third
// of the height at a time, so a hole of radius 13 around the tack takes
// every position of the corner (end sample, end line) but none of the first
// positions of the other three; a hole of radius 14.5 takes two corners.

#include <gtest/gtest.h>

#include <memory>

#include "Chip.h"
#include "ChipCubes.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IString.h"
#include "MappingLabels.h"
#include "Pvl.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class HoledProjection : public TProjection {
    public:
      explicit HoledProjection(Pvl &label)
          : TProjection(label), m_sample(value("TestHoleSample")), m_line(value("TestHoleLine")),
            m_radius(value("TestHoleRadius")) {}

      QString Name() const override { return "Holed"; }
      QString Version() const override { return "0"; }

      bool SetCoordinate(double x, double y) override {
        if (inHole(x, y)) {
          m_good = false;
          return false;
        }
        SetXY(x, y);
        m_latitude = y;
        m_longitude = x;
        m_good = true;
        return true;
      }

      bool SetGround(double lat, double lon) override {
        if (inHole(lon, lat)) {
          m_good = false;
          return false;
        }
        return TProjection::SetGround(lat, lon);
      }

    private:
      double value(const char *name) const { return toDouble(m_mappingGrp[name][0]); }

      bool inHole(double x, double y) const {
        return (x - m_sample) * (x - m_sample) + (y - m_line) * (y - m_line) <
               m_radius * m_radius;
      }

      double m_sample, m_line, m_radius;
  };

  class ChipCornerTest : public ::testing::Test {
    protected:
      void SetUp() override {
        Cube::setProjectionMaker(
            [](Pvl &label) { return std::make_shared<HoledProjection>(label); });
      }

      //! A cube of the holed projection, the hole at (100, 40) with the given radius.
      QString holedCube(const QString &name, double radius) {
        const QString path = writeCube(m_folder.filePath(name), 200, 80,
                                       [](int s, int l) { return s * 0.5 + l; });
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(triaxialMapping("Holed", {{"TestHoleSample", "100"},
                                                {"TestHoleLine", "40"},
                                                {"TestHoleRadius", toString(radius, 14)}}));
        cube.close();
        return path;
      }

      //! Loads the match chip at (100, 40) of the first cube and this chip over it in the second.
      void load(const QString &matchPath, const QString &path, Chip &chip) {
        Cube matchCube(FileName(matchPath), "r");
        Cube cube(FileName(path), "r");
        Chip match(21, 21);
        match.TackCube(100.0, 40.0);
        match.Load(matchCube);
        chip.TackCube(100.0, 40.0);
        chip.Load(cube, match, matchCube);
      }

      //! The ground is the world position: the chip shows the match chip's positions.
      static void expectPlainPositions(Chip &chip) {
        for (int l = 1; l <= 21; l += 4) {
          for (int s = 1; s <= 21; s += 4) {
            chip.SetChipPosition(s, l);
            EXPECT_NEAR(chip.CubeSample(), 100.0 + s - 11, 1e-9);
            EXPECT_NEAR(chip.CubeLine(), 40.0 + l - 11, 1e-9);
          }
        }
      }

      TemporaryFolder m_folder;
  };
}

TEST_F(ChipCornerTest, FourCornersSolveTheTransform) {
  const QString whole = holedCube("whole.cub", 0.0);
  Chip chip(21, 21);
  load(whole, whole, chip);
  expectPlainPositions(chip);
  EXPECT_EQ(chip.GetValue(11, 11), 100 * 0.5 + 40);
}

TEST_F(ChipCornerTest, ThreeCornersSufficeWhenTheLastIsNeverFound) {
  const QString whole = holedCube("whole.cub", 0.0);
  const QString holed = holedCube("holed.cub", 13.0);
  for (bool holeInMatch : {true, false}) {
    Chip chip(21, 21);
    load(holeInMatch ? holed : whole, holeInMatch ? whole : holed, chip);
    expectPlainPositions(chip);
  }
}

TEST_F(ChipCornerTest, TwoCornersAreTooFewAndChangeNothing) {
  const QString whole = holedCube("whole.cub", 0.0);
  const QString holed = holedCube("holed.cub", 14.5);
  Cube matchCube(FileName(holed), "r");
  Cube cube(FileName(whole), "r");
  Chip match(21, 21);
  match.TackCube(100.0, 40.0);
  match.Load(matchCube);
  Chip chip(21, 21);
  chip.SetAllValues(7.0);
  chip.TackCube(100.0, 40.0);
  expectError([&] { chip.Load(cube, match, matchCube); }, IException::UserError,
              "Cannot find enough points to perform Affine transformation. Unable to load chip "
              "from [" + cube.fileName() + "] to match chip from [" + matchCube.fileName() + "].");
  EXPECT_EQ(chip.GetValue(1, 1), 7.0);
  chip.SetChipPosition(1, 1);
  EXPECT_EQ(chip.CubeSample(), 90.0);
  EXPECT_EQ(chip.CubeLine(), 30.0);
}
