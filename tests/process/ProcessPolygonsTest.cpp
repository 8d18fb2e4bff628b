/*
 * Rasterises polygons with known corners into small average and count cubes and checks which
 * pixels receive a value and what mean and count they end up with. A test creates the two cubes
 * through the fixture, rasterises its rings, calls EndProcess and then reads the pixels back from
 * the files in the fixture's temporary folder. Pixels come back as one flat vector, line after
 * line and band after band, so positions are worked out from the index. The later tests give their
 * polygons in latitude and longitude, on maps and on a camera cube, and look at the same count
 * cube.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <QFile>

#include "../camera/CameraPlugins.h"
#include "../projection/MappingLabels.h"
#include "../projection/ProjectionPlugins.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "ProcessCubes.h"
#include "ProcessGroundPolygons.h"
#include "ProcessPolygons.h"
#include "ProgramApplication.h"
#include "Pvl.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The driver with its plain path, one covered pixel at a time, to hand.
  class Polygons : public ProcessPolygons {
    public:
      using ProcessPolygons::usePlainPath;
  };

  // Corner i is samples[i], lines[i], the two parallel arrays that Rasterize takes. The rings here
  // do not repeat their first corner at the end.
  struct Ring {
    std::vector<double> samples;
    std::vector<double> lines;
  };

  // Whole numbers are pixel centres, so bounds ending in .5 fall on pixel edges: square(1.5, 1.5,
  // 4.5, 4.5) covers pixels 2 to 4 exactly, in samples and in lines.
  Ring square(double s0, double l0, double s1, double l1) {
    return {{s0, s1, s1, s0}, {l0, l0, l1, l1}};
  }

  class ProcessPolygonsTest : public ::testing::Test {
    protected:
      QString file(const QString &name) const {
        return m_folder.filePath(name);
      }

      void create(ProcessPolygons &process, int samples, int lines, int bands,
                  PixelType type = Real, Cube::Format format = Cube::Tile) {
        // Several tests create the cubes once per case under the same names, so those of the
        // previous case go first and its pixels cannot be mistaken for new ones.
        QFile::remove(file("average.cub"));
        QFile::remove(file("count.cub"));
        CubeAttributeOutput attribute;
        attribute.setPixelType(type);
        attribute.setFileFormat(format);
        // Integer pixels need a range to scale into. 2000 units over at most 256 byte levels means
        // steps of nearly 8, so a mean read back from an UnsignedByte cube is rounded.
        if (type != Real) {
          attribute.setMinimum(-1000.0);
          attribute.setMaximum(1000.0);
        }
        process.SetStatCubes(file("average.cub"), file("count.cub"), attribute, samples, lines,
                             bands);
      }

      // Reads the file itself, not the open process, so the tests call this and count() only after
      // EndProcess.
      std::vector<double> average() const {
        return cubePixels(file("average.cub"));
      }

      std::vector<double> count() const {
        return cubePixels(file("count.cub"));
      }

      TemporaryFolder m_folder;
  };

  // Taking copies gives Rasterize named, modifiable vectors even when a caller passes a temporary,
  // and leaves the caller's ring as it was for the next polygon.
  void rasterize(ProcessPolygons &process, Ring ring, std::vector<double> values) {
    process.Rasterize(ring.samples, ring.lines, values);
  }

  //! Which pixels (sample, line, 1-based) of one band hold a valid value.
  std::vector<std::pair<int, int>> validPixels(const std::vector<double> &band, int samples) {
    std::vector<std::pair<int, int>> pixels;
    for (size_t i = 0; i < band.size(); i++) {
      if (IsValidPixel(band[i])) {
        pixels.emplace_back(int(i) % samples + 1, int(i) / samples + 1);
      }
    }
    return pixels;
  }

  // Both bounds are inclusive: block(3, 4, 2, 3) is (3, 2), (4, 2), (3, 3), (4, 3). Lines must
  // stay the outer loop to keep the order of validPixels.
  std::vector<std::pair<int, int>> block(int s0, int s1, int l0, int l1) {
    std::vector<std::pair<int, int>> pixels;
    for (int l = l0; l <= l1; l++) {
      for (int s = s0; s <= s1; s++) {
        pixels.emplace_back(s, l);
      }
    }
    return pixels;
  }
}

TEST_F(ProcessPolygonsTest, PolygonsFoldIntoTheMeanAndCountOfThePixelsTheyCover) {
  ProcessPolygons process;
  create(process, 6, 6, 3);
  // The bands carry values ten times apart, so a value folded into the wrong band changes the mean
  // visibly.
  rasterize(process, square(1.5, 1.5, 4.5, 4.5), {5.0, 50.0, 500.0});
  rasterize(process, square(1.5, 1.5, 4.5, 4.5), {7.0, 70.0, 700.0});
  // The single-value form touches its band only.
  std::vector<double> samples{1.5, 4.5, 4.5, 1.5};
  std::vector<double> lines{1.5, 1.5, 4.5, 4.5};
  int band = 3;
  double value = 100.0;
  process.Rasterize(samples, lines, band, value);
  process.EndProcess();

  const std::vector<double> mean = average();
  const std::vector<double> n = count();
  for (int b = 1; b <= 3; b++) {
    for (int l = 1; l <= 6; l++) {
      for (int s = 1; s <= 6; s++) {
        SCOPED_TRACE("sample " + std::to_string(s) + ", line " + std::to_string(l) + ", band " +
                     std::to_string(b));
        const size_t i = size_t((b - 1) * 36 + (l - 1) * 6 + s - 1);
        if (s >= 2 && s <= 4 && l >= 2 && l <= 4) {
          // Two polygons give (5 + 7) / 2 = 6 and (50 + 70) / 2 = 60. Band 3 has the single value
          // on top: (500 + 700 + 100) / 3.
          const double expected[] = {6.0, 60.0, (100.0 + 2 * 600.0) / 3};
          // 1300 / 3 has no exact binary form and a running mean may round differently from the
          // expression above, so the comparison is made in single precision with a tolerance.
          EXPECT_FLOAT_EQ(float(expected[b - 1]), float(mean[i]));
          EXPECT_EQ(b == 3 ? 3.0 : 2.0, n[i]);
        }
        else {
          EXPECT_TRUE(IsNullPixel(mean[i]));
          EXPECT_TRUE(IsNullPixel(n[i]));
        }
      }
    }
  }
}

// Per band, three polygons over one pixel in turn: a special value replaces
// the mean and leaves the count, Null replaces nothing but Null, and a valid
// value over a special mean starts the count afresh.
TEST_F(ProcessPolygonsTest, SpecialValuesFoldInTheOrderOfTheCalls) {
  ProcessPolygons process;
  create(process, 3, 3, 5);
  const Ring pixel = square(1.5, 1.5, 2.5, 2.5);
  // Each column is one band. Band 2 takes 5, ignores Null and takes 8: mean 6.5, count 2. In band
  // 1 Lrs replaces the 5, so the 9 starts again with count 1. Band 3 starts with Lrs, so 5 and 7
  // alone make the mean 6. Band 4 never sees a valid value and its count stays Null.
  rasterize(process, pixel, {5.0, 5.0, Lrs, Lrs, Null});
  rasterize(process, pixel, {Lrs, Null, 5.0, Null, Null});
  rasterize(process, pixel, {9.0, 8.0, 7.0, His, 3.0});
  process.EndProcess();

  const std::vector<double> mean = average();
  const std::vector<double> n = count();
  const struct {
    double mean, count;
  } expected[] = {{9.0, 1.0}, {6.5, 2.0}, {6.0, 2.0}, {His, Null}, {3.0, 1.0}};
  for (int b = 0; b < 5; b++) {
    SCOPED_TRACE("band " + std::to_string(b + 1));
    const size_t i = size_t(b * 9 + 4);
    // Comparing bytes tells one special value from another. It suits the valid results too,
    // because 9, 6.5, 6 and 3 are exact in floating point.
    EXPECT_EQ(0, std::memcmp(&expected[b].mean, &mean[i], sizeof(double))) << mean[i];
    EXPECT_EQ(0, std::memcmp(&expected[b].count, &n[i], sizeof(double))) << n[i];
  }
}

// Centres on the clipped polygon's edge at the image's right and bottom are
// not contained; the squares there are met. Pixel 0 lies outside the image.
TEST_F(ProcessPolygonsTest, HitModesDifferAtTheImageEdges) {
  const struct {
    const char *name;
    Ring ring;
    // True takes a pixel when its centre lies in the polygon, false when the polygon meets any
    // part of its square. Samples 1.2 to 2.8 contain only centre 2, but reach into the squares of
    // pixels 1 (up to 1.5) and 3 (from 2.5).
    bool centre;
    std::vector<std::pair<int, int>> hit;
  } cases[] = {
      {"beyond the bottom right, centres", square(2.6, 1.6, 9.0, 9.0), true, block(3, 4, 2, 3)},
      {"beyond the bottom right, squares", square(2.6, 1.6, 9.0, 9.0), false, block(3, 5, 2, 4)},
      {"beyond the top left, centres", square(-3.0, -3.0, 2.0, 2.0), true, block(1, 1, 1, 1)},
      {"beyond the top left, squares", square(-3.0, -3.0, 2.0, 2.0), false, block(1, 2, 1, 2)},
      {"within, centres", square(1.2, 1.2, 2.8, 3.4), true, block(2, 2, 2, 3)},
      {"within, squares", square(1.2, 1.2, 2.8, 3.4), false, block(1, 3, 1, 3)},
      {"outside", square(6.0, 1.0, 8.0, 3.0), false, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessPolygons process;
    create(process, 5, 4, 1);
    // The mode has to be set before the polygon it is meant for. It may come before or after the
    // cubes are created: the comparison with the plain path sets it first.
    process.SetIntersectAlgorithm(c.centre);
    rasterize(process, c.ring, {1.0});
    process.EndProcess();
    // A count stays Null until a valid value lands on the pixel, so the valid pixels of the count
    // cube are exactly the ones hit.
    EXPECT_EQ(c.hit, validPixels(count(), 5));
  }
}

// A ring crossing itself is invalid; one that despiking repairs is
// rasterised as repaired, one that despiking leaves in two parts not at all.
TEST_F(ProcessPolygonsTest, InvalidRingsAreDespikedOrSkipped) {
  const struct {
    const char *name;
    Ring ring;
    std::vector<std::pair<int, int>> hit;
  } cases[] = {
      {"spike", {{1.5, 4.5, 4.5, 3.0, 3.0, 3.0, 1.5}, {1.5, 1.5, 4.5, 4.5, 9.0, 4.5, 4.5}},
       block(2, 4, 2, 4)},
      {"bow tie", {{1.5, 5.5, 5.5, 1.5}, {1.5, 5.5, 1.5, 5.5}}, {}},
      {"two points", {{1.5, 3.5}, {1.5, 3.5}}, {}},
      {"infinite", {{1.5, INFINITY, INFINITY, 1.5}, {1.5, 1.5, 4.5, 4.5}}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessPolygons process;
    create(process, 6, 9, 1);
    // Nothing is expected to be thrown: a ring that cannot be repaired is passed over and leaves
    // the count cube Null.
    rasterize(process, c.ring, {1.0});
    process.EndProcess();
    EXPECT_EQ(c.hit, validPixels(count(), 6));
  }
}

TEST_F(ProcessPolygonsTest, PolygonsThatCannotBeFoldedInAreRefusedUntouched) {
  const Ring ring = square(1.5, 1.5, 3.5, 3.5);
  const struct {
    const char *name;
    std::vector<double> samples, lines, values;
    // Chooses the overload. 0 calls the form with one value per band; 100 and above calls the
    // single-value form with band - 100. The offset keeps band 0, itself one of the bad values to
    // try, apart from "no band given".
    int band;
    IException::ErrorType type;
    QString message;
  } cases[] = {
      {"lengths differ", {1.5, 3.5, 3.5}, ring.lines, {1.0}, 0, IException::UserError,
       "The polygon has [3] samples but [4] lines"},
      {"no point", {}, {}, {1.0}, 0, IException::UserError, "The polygon has no point"},
      {"more values than bands", ring.samples, ring.lines, {1.0, 2.0, 3.0}, 0,
       IException::UserError,
       "The polygon carries [3] values, more than the [2] bands of the statistics cubes"},
      {"band 0", ring.samples, ring.lines, {1.0}, 0 + 100, IException::UserError,
       "Band [0] is outside the [2] bands of the statistics cubes"},
      {"band 3", ring.samples, ring.lines, {1.0}, 3 + 100, IException::UserError,
       "Band [3] is outside the [2] bands of the statistics cubes"},
      // GEOS refuses the ring despiking makes of it.
      {"not a number", {1.5, 3.5, NAN, 1.5}, ring.lines, {1.0}, 0, IException::ProgrammerError,
       "ERROR! geos exception 1 [IllegalArgumentException: Points of LinearRing do not form a "
       "closed linestring]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessPolygons process;
    create(process, 4, 4, 2);
    std::vector<double> samples = c.samples;
    std::vector<double> lines = c.lines;
    std::vector<double> values = c.values;
    if (c.band >= 100) {
      int band = c.band - 100;
      double value = 1.0;
      expectError([&] { process.Rasterize(samples, lines, band, value); }, c.type, c.message);
    }
    else {
      expectError([&] { process.Rasterize(samples, lines, values); }, c.type, c.message);
    }
    process.EndProcess();
    // Even where the values themselves were fine, a refused call must not have written a pixel, so
    // the whole average cube is still Null.
    for (double pixel : average()) {
      EXPECT_TRUE(IsNullPixel(pixel));
    }
  }
}

/*
 * Each polygon reads the pixels under it at once and writes back the runs
 * it covered; one pixel at a time through the bricks, as the steps read,
 * must leave the same cubes bit for bit. Random polygons (convex and not,
 * within the image, across every edge and outside it) with valid and
 * special values into cubes of every pixel type the statistics take, in
 * tiles and band-sequential, in both hit modes.
 */
TEST_F(ProcessPolygonsTest, ReadingThePolygonsAreaAtOnceGivesThePlainCubes) {
  // A fixed seed repeats the same polygons on each run, so a failure can be reproduced with the
  // same standard library; how the distribution turns the numbers into doubles may vary between
  // libraries.
  std::mt19937 random(110);
  // The image reaches from 0.5 to 9.5 in samples and from 0.5 to 7.5 in lines, so coordinates from
  // -3 to 12 put corners beyond each of its edges.
  std::uniform_real_distribution<double> coordinate(-3.0, 12.0);
  const double specials[] = {Null, Lrs, Lis, His, Hrs};
  const int S = 9;
  const int L = 7;
  const int B = 3;
  for (PixelType type : {Real, SignedWord, UnsignedByte}) {
    for (Cube::Format format : {Cube::Tile, Cube::Bsq}) {
      for (bool centre : {true, false}) {
        SCOPED_TRACE(pixelTypeText(type).toStdString() + (format == Cube::Bsq ? " BSQ" : " tiles") +
                     (centre ? ", centres" : ", squares"));
        std::vector<Ring> rings;
        std::vector<std::vector<double>> values;
        for (int p = 0; p < 40; p++) {
          Ring ring;
          const int points = 3 + int(random() % 4);
          for (int i = 0; i < points; i++) {
            ring.samples.push_back(coordinate(random));
            ring.lines.push_back(coordinate(random));
          }
          rings.push_back(ring);
          std::vector<double> v;
          // The bound is drawn again on each pass. The first pass always runs, since 0 < 1 +
          // anything, and b = 3 never passes, so there are one to three values. Fewer values than
          // bands are accepted.
          for (int b = 0; b < 1 + int(random() % B); b++) {
            // Three draws in four give a whole number from 0 to 199, the fourth one of the five
            // special values.
            v.push_back(random() % 4 ? double(int(random() % 200)) : specials[random() % 5]);
          }
          values.push_back(v);
        }
        std::vector<double> results[2][2];
        // The rings and values are drawn before this loop, so both runs get the same polygons and
        // the path is all that differs.
        for (bool plain : {false, true}) {
          Polygons process;
          process.usePlainPath(plain);
          process.SetIntersectAlgorithm(centre);
          create(process, S, L, B, type, format);
          for (size_t p = 0; p < rings.size(); p++) {
            rasterize(process, rings[p], values[p]);
          }
          process.EndProcess();
          // The next run deletes and recreates these files, so the pixels have to be in memory
          // before it starts.
          results[plain][0] = average();
          results[plain][1] = count();
        }
        for (int k = 0; k < 2; k++) {
          ASSERT_EQ(results[0][k].size(), results[1][k].size());
          size_t differences = 0;
          for (size_t i = 0; i < results[0][k].size(); i++) {
            // Mismatches are counted, not reported one by one, which gives one message per cube
            // instead of up to 9 * 7 * 3 = 189.
            differences +=
                std::memcmp(&results[0][k][i], &results[1][k][i], sizeof(double)) != 0;
          }
          EXPECT_EQ(0u, differences) << (k ? "count" : "average");
          // Two cubes that were both left empty would also agree, so at least one pixel must have
          // been hit.
          EXPECT_LT(0u, validPixels(results[0][k], S).size());
        }
      }
    }
  }
}

namespace {
  // TO is the one parameter needed: the average cube is named by it, and the name of the count
  // cube is derived from it.
  const char *Description =
      "<application name=\"polygons\"><brief>Rasterises polygons</brief><groups>"
      "<group name=\"Files\">"
      "<parameter name=\"TO\"><type>cube</type><fileMode>output</fileMode></parameter>"
      "</group></groups></application>";

  //! A whole-planet equirectangular map of one degree per pixel, 360 x 180.
  Pvl worldMap() {
    Pvl label;
    // 3396190 * pi / 180, about 59275, is the length of one degree on a circle of that radius. As
    // the pixel resolution it makes a pixel one degree wide at the equator, so 360 by 180 degrees
    // become 360 x 180 pixels.
    label.addGroup(triaxialMapping(
        "Equirectangular",
        {{"MinimumLatitude", "-90.0"}, {"MaximumLatitude", "90.0"}, {"MinimumLongitude", "0.0"},
         {"MaximumLongitude", "360.0"}, {"CenterLongitude", "180.0"}, {"CenterLatitude", "0.0"},
         {"PixelResolution", toString(3396190.0 * M_PI / 180.0, 14)}}));
    return label;
  }
}

TEST_F(ProcessPolygonsTest, CountCubesAreNamedBesideTheAverage) {
  {
    ProgramApplication program(m_folder, "polygons", Description, {"TO=" + file("avg.cub") + "+Real"});
    ProcessPolygons pixels;
    // The pixel form ends the count cube's name in "-count", while the ground form below and
    // AppendOutputCube end it in "-count-". Code that looks for the file has to know which of them
    // made it.
    pixels.SetStatCubes("TO", 4, 4, 1);
    pixels.EndProcess();
    EXPECT_TRUE(QFile::exists(file("avg-count.cub")));

    installProjectionPlugins();
    // Both processes write their average to TO, so the first one's cube makes way for the
    // second's.
    QFile::remove(file("avg.cub"));
    ProcessGroundPolygons ground;
    Pvl map = worldMap();
    ground.SetStatCubes("TO", map, 1);
    ground.EndProcess();
    EXPECT_TRUE(QFile::exists(file("avg-count-.cub")));
  }
  QFile::remove(file("avg-count.cub"));
  ProcessPolygons appended;
  // No size is given, because the cubes are the ones the ground process left, 360 samples wide.
  // The square then covers pixel (2, 2) alone.
  Cube *count = appended.AppendOutputCube(file("avg.cub"), "");
  EXPECT_EQ(file("avg-count-.cub"), count->fileName());
  rasterize(appended, square(1.5, 1.5, 2.5, 2.5), {4.0});
  appended.EndProcess();
  EXPECT_EQ(1u, validPixels(cubePixels(file("avg-count-.cub")), 360).size());
}

namespace {
  class ProcessGroundPolygonsTest : public ProcessPolygonsTest {
    protected:
      // The map labels name the Equirectangular projection, so the projection plugins are
      // installed before any test of this fixture builds a map.
      void SetUp() override {
        installProjectionPlugins();
      }

      // The size is not passed but follows from the map, which is why the tests read the count
      // cube with 360 samples to a line.
      void createOnMap(ProcessGroundPolygons &process) {
        QFile::remove(file("average.cub"));
        QFile::remove(file("count.cub"));
        CubeAttributeOutput attribute;
        attribute.setPixelType(Real);
        Pvl map = worldMap();
        process.SetStatCubes(file("average.cub"), file("count.cub"), attribute, map, 1);
      }
  };
}

// One degree per pixel: longitude x lies on world sample x + 0.5, latitude
// y on world line 90.5 - y.
TEST_F(ProcessGroundPolygonsTest, PolygonsAcrossTheSeamAreCutThereAndEachPieceRasterised) {
  const struct {
    const char *name;
    std::vector<double> latitudes, longitudes;
    // An empty list does not mean that nothing is hit: it marks the triangle, which the loop
    // checks by its outermost pixels.
    std::vector<std::pair<int, int>> hit;
  } cases[] = {
      {"across the seam", {10.0, 10.0, 13.0, 13.0}, {358.0, 2.0, 2.0, 358.0}, [] {
         std::vector<std::pair<int, int>> hit;
         // Sample 360's centre lies on the image's edge, which clips the piece.
         for (int l = 78; l <= 80; l++) {
           // Longitudes 0 to 2 are samples 0.5 to 2.5, pixels 1 and 2; 358 to 360 are samples
           // 358.5 to 360.5, pixels 359 and 360. The samples rise within each line to match the
           // order of validPixels.
           for (int s : {1, 2, 359}) hit.emplace_back(s, l);
         }
         return hit;
       }()},
      {"east of it", {10.0, 10.0, 13.0, 13.0}, {10.0, 20.0, 20.0, 10.0}, block(11, 20, 78, 80)},
      // Only consecutive longitudes are compared: 340 back to 0 is no jump.
      {"last to first", {10.0, 13.0, 10.0}, {0.0, 170.0, 340.0}, {}},
      // A point the map refuses is left out of the ring.
      {"a refused point", {10.0, 10.0, 13.0, 130.0, 13.0}, {10.0, 20.0, 20.0, 15.0, 10.0},
       block(11, 20, 78, 80)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessGroundPolygons process;
    createOnMap(process);
    std::vector<double> latitudes = c.latitudes;
    std::vector<double> longitudes = c.longitudes;
    std::vector<double> values{2.0};
    process.Rasterize(latitudes, longitudes, values);
    process.EndProcess();
    const std::vector<std::pair<int, int>> hit = validPixels(count(), 360);
    if (c.hit.empty()) {
      // Converted whole, the triangle's base runs from sample 0.5 to 340.5
      // on line 80.5: line 80 is covered from sample 29 to 312.
      ASSERT_FALSE(hit.empty());
      // Pairs compare by sample first, so these are the leftmost and rightmost pixels. The sides
      // move 170 samples in 3 lines, 28.33 in half a line: 0.5 + 28.33 = 28.83 and 340.5 - 28.33 =
      // 312.17.
      EXPECT_EQ(std::make_pair(29, 80), *std::min_element(hit.begin(), hit.end()));
      EXPECT_EQ(std::make_pair(312, 80), *std::max_element(hit.begin(), hit.end()));
      continue;
    }
    EXPECT_EQ(c.hit, hit);
  }

  ProcessGroundPolygons process;
  createOnMap(process);
  std::vector<double> latitudes{10.0, 13.0};
  std::vector<double> longitudes{10.0, 20.0, 20.0};
  std::vector<double> values{2.0};
  expectError([&] { process.Rasterize(latitudes, longitudes, values); }, IException::UserError,
              "The polygon has [2] latitudes but [3] longitudes");
  int band = 2;
  double value = 1.0;
  // With the lengths equal again, the band is what the call is refused for.
  longitudes.pop_back();
  expectError([&] { process.Rasterize(latitudes, longitudes, band, value); },
              IException::UserError, "Band [2] is outside the [1] bands of the statistics cubes");
  process.EndProcess();
  EXPECT_TRUE(validPixels(count(), 360).empty());
}

// A polygon across the 0/360 seam on a map that straddles it: the map's
// domain puts one seam piece 360 degrees away unless each piece is placed
// where the map holds it. Universal longitudes 355 to 5 are samples 6 to 15
// of every map here (one degree a pixel, centred on the seam, 20 wide), in
// either domain and direction; latitudes 1 to 4 are lines 7 to 9.
TEST_F(ProcessGroundPolygonsTest, EachSeamPieceLiesWhereTheMapHoldsIt) {
  const struct {
    const char *domain, *direction, *minimum, *maximum, *centre;
  } maps[] = {
      {"360", "PositiveEast", "350.0", "370.0", "360.0"},
      {"360", "PositiveWest", "350.0", "370.0", "360.0"},
      {"180", "PositiveEast", "-10.0", "10.0", "0.0"},
      {"180", "PositiveWest", "-10.0", "10.0", "0.0"},
  };
  // The same area with its corners in two orders, so that the first edge crosses the seam once
  // from 355 to 5 and once from 5 to 355.
  const std::vector<double> eastward{355.0, 5.0, 5.0, 355.0};
  const std::vector<double> westward{5.0, 355.0, 355.0, 5.0};
  for (const auto &m : maps) {
    for (const std::vector<double> *ring : {&eastward, &westward}) {
      SCOPED_TRACE(std::string(m.domain) + " " + m.direction +
                   (ring == &eastward ? " eastward" : " westward"));
      Pvl label;
      label.addGroup(triaxialMapping(
          "Equirectangular",
          {{"LongitudeDomain", m.domain}, {"LongitudeDirection", m.direction},
           {"MinimumLatitude", "-10.0"}, {"MaximumLatitude", "10.0"},
           {"MinimumLongitude", m.minimum}, {"MaximumLongitude", m.maximum},
           {"CenterLongitude", m.centre}, {"CenterLatitude", "0.0"},
           {"PixelResolution", toString(3396190.0 * M_PI / 180.0, 14)}}));
      QFile::remove(file("average.cub"));
      QFile::remove(file("count.cub"));
      CubeAttributeOutput attribute;
      attribute.setPixelType(Real);
      ProcessGroundPolygons process;
      process.SetStatCubes(file("average.cub"), file("count.cub"), attribute, label, 1);
      std::vector<double> latitudes{1.0, 1.0, 4.0, 4.0};
      std::vector<double> longitudes = *ring;
      std::vector<double> values{2.0};
      process.Rasterize(latitudes, longitudes, values);
      process.EndProcess();
      const std::vector<double> counts = count();
      // The map's edge, 10 degrees from its centre, is position 0.5. The area starts 5 degrees
      // further in, at 5.5, and ends at 15.5. Latitude 4 is 6 degrees below the top, at 6.5, and
      // latitude 1 is at 9.5.
      EXPECT_EQ(block(6, 15, 7, 9), validPixels(counts, 20));
      for (double n : counts) {
        if (IsValidPixel(n)) {
          // A pixel covered by both pieces would count 2, so this also shows that they meet at the
          // seam without overlapping.
          EXPECT_EQ(1.0, n);
        }
      }
    }
  }
}

// The cubes take the camera cube's size and labels, and its camera maps
// the ground back to its pixels.
TEST_F(ProcessGroundPolygonsTest, ACameraCubeGivesTheCubesItsShapeAndGeometry) {
  installCameraPlugins();
  FramerCube framer(m_folder.path());
  FramerCube::Frame frame;
  frame.samples = 6;
  frame.lines = 5;
  frame.summing = 128;
  QString image = framer.kernelCube("framer.cub", frame);
  std::vector<double> latitudes;
  std::vector<double> longitudes;
  {
    Cube cube;
    cube.open(image);
    UniversalGroundMap map(cube);
    for (const auto &corner : std::vector<std::pair<double, double>>{
             {1.6, 1.6}, {4.4, 1.6}, {4.4, 3.4}, {1.6, 3.4}}) {
      ASSERT_TRUE(map.SetImage(corner.first, corner.second));
      latitudes.push_back(map.UniversalLatitude());
      longitudes.push_back(map.UniversalLongitude());
    }
  }
  ProcessGroundPolygons process;
  CubeAttributeOutput attribute;
  attribute.setPixelType(Real);
  process.SetStatCubes(file("average.cub"), file("count.cub"), attribute, image);
  std::vector<double> values{3.0};
  process.Rasterize(latitudes, longitudes, values);
  process.EndProcess();

  // This local hides the fixture's average() for the rest of the test.
  Cube average;
  average.open(file("average.cub"));
  EXPECT_EQ(6, average.sampleCount());
  EXPECT_EQ(5, average.lineCount());
  EXPECT_TRUE(average.hasGroup("Instrument"));
  EXPECT_EQ(block(2, 4, 2, 3), validPixels(count(), 6));
}
