// A chip reads the pixels of all its interpolation windows in one read of
// their bounding window of the cube, or window by window when that would
// be too large. Both must give, bit for bit, what the plain reading gives:
// each pixel's cube position, Null outside the cube and outside the clip
// polygon, and otherwise the interpolator over a window read on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "Affine.h"
#include "Buffer.h"
#include "Chip.h"
#include "ChipCubes.h"
#include "Cube.h"
#include "Geometries.h"
#include "Interpolator.h"
#include "PolygonTools.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int CubeSamples = 300;
  const int CubeLines = 260;

  //! Values every stored type holds exactly, with special pixels scattered among them.
  double pattern(int sample, int line) {
    const int index = sample * 31 + line * 17;
    if (index % 23 == 0) return Null;
    if (index % 41 == 0) return His;
    if (index % 53 == 0) return Lrs;
    return 1 + (sample * 7 + line * 13 + (sample * line) % 11) % 250;
  }

  std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  /**
   * The plain reading of the chip as a model: every pixel's cube position
   * from a copy of the chip, the Null rules, and a window read for it alone.
   */
  std::vector<double> plainRead(Chip chip, Cube &cube, int band) {
    const Interpolator interpolator(chip.GetReadInterpolator());
    Buffer window(interpolator.Samples(), interpolator.Lines(), 1, cube.pixelType());
    std::vector<double> values;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        chip.SetChipPosition(s, l);
        const double cs = chip.CubeSample();
        const double cl = chip.CubeLine();
        if (cs < 0.5 || cl < 0.5 || cs > cube.sampleCount() + 0.5 ||
            cl > cube.lineCount() + 0.5) {
          values.push_back(Null);
          continue;
        }
        if (chip.GetClipPolygon()) {
          std::unique_ptr<geos::geom::Point> point(
              PolygonTools::globalFactory().createPoint(geos::geom::Coordinate(cs, cl)));
          if (!point->within(chip.GetClipPolygon())) {
            values.push_back(Null);
            continue;
          }
        }
        window.SetBasePosition(int(std::floor(cs - interpolator.HotSample())),
                               int(std::floor(cl - interpolator.HotLine())), band);
        cube.read(window);
        values.push_back(interpolator.Interpolate(cs, cl, window.DoubleData()));
      }
    }
    return values;
  }

  struct Placement {
    const char *name;
    int samples, lines;
    double tackSample, tackLine;
    double rotation, scale;
  };

  //! Chips inside the cube, over each of its edges and corners, turned, scaled and spread thin.
  const Placement placements[] = {
      {"inside", 31, 31, 150.3, 120.7, 0.0, 1.0},
      {"turned and scaled", 31, 31, 151.25, 99.5, 33.0, 1.7},
      {"shrunk", 31, 31, 40.6, 80.2, -71.0, 0.45},
      {"left edge", 31, 31, 3.2, 130.0, 12.0, 1.1},
      {"top left corner", 31, 31, 0.8, 0.6, 45.0, 1.3},
      {"bottom right corner", 31, 31, CubeSamples - 0.3, CubeLines + 0.4, 200.0, 0.9},
      {"right edge, even size", 4, 6, CubeSamples + 0.5, 77.0, 0.0, 1.0},
      {"one pixel at the edge", 1, 1, 0.5, CubeLines + 0.5, 0.0, 1.0},
      {"outside", 9, 9, -40.0, -40.0, 0.0, 1.0},
      {"spread thin", 5, 5, 150.0, 130.0, 10.0, 70.0},
      {"spread over the corner", 7, 3, 10.0, 250.0, 0.0, 60.0},
      {"whole pixels", 31, 31, 150.0, 120.0, 0.0, 1.0},
      {"whole pixels over the corner", 24, 25, 3.0, 2.0, 0.0, 1.0},
      {"whole pixels over the far edges", 9, 8, CubeSamples - 1.0, CubeLines, 0.0, 1.0},
      {"whole pixels two apart", 15, 15, 100.0, 90.0, 0.0, 2.0},
  };

  const CubeLayout layouts[] = {
      {UnsignedByte, Cube::Bsq}, {SignedWord, Cube::Bsq}, {UnsignedWord, Cube::Tile},
      {SignedInteger, Cube::Bsq}, {Real, Cube::Tile},     {Real, Cube::Bsq},
      {Double, Cube::Tile},       {UnsignedByte, Cube::Tile},
  };

  void expectSameAsPlain(Chip &chip, Cube &cube, const QString &what) {
    const std::vector<double> expected = plainRead(chip, cube, 1);
    chip.Read(cube, 1);
    int index = 0;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++, index++) {
        ASSERT_EQ(bitsOf(chip.GetValue(s, l)), bitsOf(expected[index]))
            << what.toStdString() << " at " << s << ", " << l;
      }
    }
    EXPECT_EQ(chip.ChipSample(), chip.Samples());
    EXPECT_EQ(chip.ChipLine(), chip.Lines());
  }
}

TEST(ChipRead, EveryTypeLayoutInterpolatorAndPlacementReadsAsThePlainReading) {
  TemporaryFolder folder;
  int number = 0;
  for (const CubeLayout &layout : layouts) {
    const QString path = writeCube(folder.filePath(QString("cube%1.cub").arg(number++)),
                                   CubeSamples, CubeLines, pattern, layout);
    Cube cube;
    cube.open(path, "r");
    for (Interpolator::interpType type :
         {Interpolator::NearestNeighborKernel, Interpolator::BiLinearKernel,
          Interpolator::CubicConvolutionKernel}) {
      for (const Placement &placement : placements) {
        Chip chip(placement.samples, placement.lines);
        chip.SetReadInterpolator(type);
        chip.TackCube(placement.tackSample, placement.tackLine);
        Affine transform;
        transform.Scale(placement.scale);
        transform.Rotate(placement.rotation);
        transform.Translate(placement.tackSample, placement.tackLine);
        chip.SetTransform(transform);
        expectSameAsPlain(chip, cube,
                          QString("%1, type %2, format %3, kernel %4")
                              .arg(placement.name)
                              .arg(int(layout.type))
                              .arg(int(layout.format))
                              .arg(int(type)));
      }
    }
  }
}

TEST(ChipRead, TheClipPolygonIsKeptByTheWindowRead) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("clip.cub"), 60, 60, pattern, {Real, Cube::Tile});
  Cube cube;
  cube.open(path, "r");
  for (Interpolator::interpType type :
       {Interpolator::NearestNeighborKernel, Interpolator::CubicConvolutionKernel}) {
    Chip chip(21, 21);
    chip.SetReadInterpolator(type);
    chip.TackCube(30.0, 30.0);
    chip.SetClipPolygon(*read<geos::geom::MultiPolygon>(
        "MULTIPOLYGON(((22 22, 40 25, 35 38, 26 36, 22 22), (28 28, 32 28, 30 31, 28 28)))"));
    Affine transform;
    transform.Rotate(17.0);
    transform.Translate(30.0, 30.0);
    chip.SetTransform(transform);
    expectSameAsPlain(chip, cube, "clipped");
  }
}

// Zeros of both signs, infinities and NaN beside special pixels, where the
// cubic convolution at whole positions is neither the centre pixel nor its
// sign of zero unless the whole window is finite and not special.
TEST(ChipRead, WholePositionsAmongZerosAndNonFiniteValuesReadAsThePlainReading) {
  auto awkward = [](int sample, int line) {
    const int k = (sample * 7 + line * 13) % 61;
    if (k < 6) return 0.0;
    if (k < 12) return -0.0;
    switch (k) {
      case 12: return std::numeric_limits<double>::infinity();
      case 13: return std::numeric_limits<double>::quiet_NaN();
      case 14: return -std::numeric_limits<double>::infinity();
      case 15: return Null;
      case 16: return -2.5;
      default: return 0.25 * ((sample * line) % 9);
    }
  };
  TemporaryFolder folder;
  int number = 0;
  for (const CubeLayout layout : {CubeLayout{Real, Cube::Bsq}, CubeLayout{Double, Cube::Tile}}) {
    const QString path = writeCube(folder.filePath(QString("awkward%1.cub").arg(number++)), 40,
                                   30, awkward, layout);
    Cube cube;
    cube.open(path, "r");
    for (const double scale : {1.0, 2.0}) {
      for (const double tackSample : {1.0, 20.0, 39.0, 40.0, 20.5}) {
        Chip chip(11, 9);
        chip.TackCube(tackSample, 15.0);
        Affine transform;
        transform.Scale(scale);
        transform.Translate(tackSample, 15.0);
        chip.SetTransform(transform);
        expectSameAsPlain(chip, cube, QString("awkward at %1, scale %2").arg(tackSample).arg(scale));
      }
    }
  }
}

// An unrotated load at scale 1 leaves out the scaling and the turn, which
// must leave the transform as they would, both ways, bit for bit.
TEST(ChipRead, APlainLoadHasTheTransformOfTheFullComposition) {
  auto bitsOfMatrix = [](const Affine::AMatrix &m) {
    std::vector<std::uint64_t> bits;
    for (int i = 0; i < m.dim1(); i++) {
      for (int j = 0; j < m.dim2(); j++) bits.push_back(bitsOf(m[i][j]));
    }
    return bits;
  };
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath("plain.cub"), 30, 30, pattern);
  Cube cube;
  cube.open(path, "r");
  for (const double rotation : {0.0, -0.0}) {
    for (const double tack : {12.0, 7.5, -3.25}) {
      Affine full;
      full.Identity();
      full.Scale(1.0);
      full.Rotate(rotation);
      full.Translate(tack, tack + 1);
      Chip chip(5, 5);
      chip.TackCube(tack, tack + 1);
      chip.Load(cube, rotation, 1.0);
      EXPECT_EQ(bitsOfMatrix(full.ForwardMatrix()), bitsOfMatrix(chip.GetTransform().ForwardMatrix()));
      EXPECT_EQ(bitsOfMatrix(full.InverseMatrix()), bitsOfMatrix(chip.GetTransform().InverseMatrix()));
    }
  }
}
