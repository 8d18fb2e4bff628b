#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

#include "Buffer.h"
#include "Cube.h"
#include "Equalization.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "MosaicCubes.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The mosaic of three 64 x 64 cubes: a at mosaic offset (0, 0), b at
   * (32, 0) and c at (16, 32), so that every pair overlaps: a and b in
   * 32 x 64 pixels, a and c and b and c in 48 x 32. Each overlap spans an
   * even number of lines, so each side of it averages as its whole image.
   */
  struct Placement {
    const char *name;
    int ox;
    int oy;
  };
  const Placement Mosaic[3] = {{"a.cub", 0, 0}, {"b.cub", 32, 0}, {"c.cub", 16, 32}};

  class EqualizationTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! The three cubes seen through these values, and their FROM list.
      QString mosaic(const std::vector<MosaicValue> &values, int bands = 1,
                     PixelType type = Real) {
        QStringList names;
        for (int k = 0; k < 3; k++) {
          names << mosaicCube(m_folder, Mosaic[k].name, Mosaic[k].ox, Mosaic[k].oy, 64, 64, bands,
                              values[k], type);
        }
        return listFile(m_folder, "from.lis", names);
      }

      QString path(const QString &name) const {
        return m_folder.filePath(name);
      }

      //! A statistics file that doubles both cubes' one band.
      QString doublingStatistics(const QString &a, const QString &b) {
        const QByteArray band = "    Band1 = (2.0, 0.0, 0.0)\n  End_Group\n";
        return m_folder.writeFile(
            "stats.pvl", "Object = EqualizationInformation\n  Group = General\n  End_Group\n"
                         "  Group = Normalization\n    FileName = \"" + a.toLatin1() + "\"\n" +
                             band + "  Group = Normalization\n    FileName = \"" + b.toLatin1() +
                             "\"\n" + band + "End_Object\n");
      }

      QString holdB() {
        return listFile(m_folder, "hold.lis", {path("b.cub")});
      }

      //! Every pixel of a cube of the mosaic holds the scene, within the given tolerance.
      void expectScene(const QString &name, int k, int bands, double tolerance) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<double> pixels = cubePixels(path(name));
        const std::vector<double> expected = expectedPixels(
            64, 64, bands, [k](int s, int l, int b) {
              return scene(Mosaic[k].ox + s, Mosaic[k].oy + l, b);
            });
        ASSERT_EQ(expected.size(), pixels.size());
        double worst = 0.0;
        for (size_t i = 0; i < pixels.size(); i++) {
          worst = std::max(worst, std::fabs(pixels[i] - expected[i]));
        }
        EXPECT_LE(worst, tolerance);
      }

      TemporaryFolder m_folder;
  };

  //! Exposes the protected parts a program never calls.
  class OpenEqualization : public Equalization {
    public:
      using Equalization::Equalization;
      using Equalization::fillOutList;
  };

  double keywordValue(const PvlGroup &group, int index, int value) {
    return toDouble(group[index][value]);
  }
}

// a and c see the scene with gains 2 and 0.5 and offsets 10 and -5; b is
// held. The solved gains undo the image gains exactly, the offsets bring
// every overlap average to b's, and each corrected cube is the scene.
TEST_F(EqualizationTest, AnEqualizedMosaicIsTheSceneItsCubesSaw) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            mosaic({seenAs(2.0, 10.0), seenAs(1.0, 0.0), seenAs(0.5, -5.0)}));
  equalization.addHolds(holdB());
  equalization.calculateStatistics(100.0, 1000, false, LeastSquares::QRD);
  equalization.applyCorrection("");

  for (int k = 0; k < 3; k++) {
    expectScene(QString(Mosaic[k].name).replace(".cub", ".equ.cub"), k, 1, 1e-4);
  }

  const PvlGroup results = equalization.getResults();
  EXPECT_EQ("Results", results.name());
  const char *general[] = {"TotalOverlaps", "ValidOverlaps", "InvalidOverlaps", "Weighted",
                           "MinCount"};
  const char *values[] = {"3", "3", "0", "false", "1000"};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(general[i], results[i].name());
    EXPECT_EQ(values[i], results[i][0]);
  }
  ASSERT_EQ(11, results.keywords());
  EXPECT_EQ("FileName", results[5].name());
  EXPECT_EQ(path("a.cub"), results[5][0]);
  EXPECT_EQ("Band1", results[6].name());
  EXPECT_NEAR(0.5, keywordValue(results, 6, 0), 1e-9);
  EXPECT_NEAR(-110.0, keywordValue(results, 6, 1), 1e-9);
  EXPECT_EQ(210.0, keywordValue(results, 6, 2));
  EXPECT_EQ(path("c.cub"), results[9][0]);
  EXPECT_NEAR(2.0, keywordValue(results, 10, 0), 1e-9);
  EXPECT_NEAR(55.0, keywordValue(results, 10, 1), 1e-9);
}

// Each solution type on a mosaic whose cubes differ only in what it solves;
// every method gives the same corrections. Weighting makes the sparse
// solve's weak pull toward 0 negligible. The rows that hold b weigh 1e30,
// some 1e13 times more than the weighted overlaps, and the singular value
// decomposition resolves the overlaps' part of such a system only to about
// 1e-4 of its values.
TEST_F(EqualizationTest, EverySolutionTypeAndMethodGivesTheSameCorrections) {
  struct Case {
    OverlapNormalization::SolutionType type;
    double gains[3];
    double offsets[3];
  };
  const Case cases[] = {
      {OverlapNormalization::SolveGainsAndOffsets, {2.0, 1.0, 0.5}, {10.0, 0.0, -5.0}},
      {OverlapNormalization::SolveOffsets, {1.0, 1.0, 1.0}, {10.0, 0.0, -5.0}},
      {OverlapNormalization::SolveGainsFromMeans, {2.0, 1.0, 0.5}, {0.0, 0.0, 0.0}},
      {OverlapNormalization::SolveGains, {2.0, 1.0, 0.5}, {0.0, 0.0, 0.0}},
  };
  int run = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    TemporaryFolder folder;
    QStringList names;
    for (int k = 0; k < 3; k++) {
      names << mosaicCube(folder, Mosaic[k].name, Mosaic[k].ox, Mosaic[k].oy, 64, 64, 1,
                          seenAs(c.gains[k], c.offsets[k]));
    }
    const QString from = listFile(folder, "from.lis", names);
    const QString hold = listFile(folder, "hold.lis", {names[1]});
    for (LeastSquares::SolveMethod method :
         {LeastSquares::SVD, LeastSquares::QRD, LeastSquares::SPARSE}) {
      SCOPED_TRACE(method);
      Equalization equalization(c.type, from);
      equalization.addHolds(hold);
      equalization.calculateStatistics(100.0, 1000, true, method);
      for (int k = 0; k < 3; k++) {
        for (double f : {95.0, 100.0, 104.0}) {
          const double seen = c.gains[k] * f + c.offsets[k];
          // Solving gains alone matches deviations but keeps each image's average.
          const double expected =
              c.type == OverlapNormalization::SolveGains ? f - 100.0 + 100.0 * c.gains[k] : f;
          const double tolerance = method == LeastSquares::SVD ? 0.1 : 1e-4;
          EXPECT_NEAR(expected, equalization.evaluate(seen, k, 0), tolerance) << k << " " << f;
        }
      }
      run++;
    }
  }
  EXPECT_EQ(12, run);
}

// Four bands, each seen with its own gain and offset by each cube.
TEST_F(EqualizationTest, EachBandIsSolvedOnItsOwn) {
  auto seen = [](double baseGain, double baseOffset) -> MosaicValue {
    return [baseGain, baseOffset](int s, int l, int b) {
      const double gain = baseGain * (b % 2 ? 1.0 : 0.5);
      return gain * scene(s, l, b) + baseOffset * b;
    };
  };
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            mosaic({seen(2.0, 10.0), seen(1.0, 0.0), seen(4.0, -3.0)}, 4));
  // Held twice: each band's solver holds it twice, which pins it the same.
  equalization.addHolds(listFile(m_folder, "hold.lis", {path("b.cub"), path("b.cub")}));
  equalization.calculateStatistics(100.0, 1000, false, LeastSquares::QRD);
  const PvlGroup results = equalization.getResults();
  EXPECT_EQ("12", results["TotalOverlaps"][0]);
  EXPECT_TRUE(results.hasKeyword("Band4"));

  // b itself is not the scene in its even bands; the others are corrected to b.
  equalization.applyCorrection("");
  const std::vector<double> a = cubePixels(path("a.equ.cub"));
  const std::vector<double> b = cubePixels(path("b.cub"));
  const std::vector<double> bCorrected = cubePixels(path("b.equ.cub"));
  ASSERT_EQ(b.size(), bCorrected.size());
  for (size_t i = 0; i < b.size(); i += 97) {
    EXPECT_NEAR(b[i], bCorrected[i], 1e-9) << i;
  }
  // Mosaic pixel (40, 10) is a's (40, 10) and b's (8, 10).
  for (int band = 1; band <= 4; band++) {
    const size_t plane = size_t(band - 1) * 64 * 64;
    EXPECT_NEAR(b[plane + 9 * 64 + 7], a[plane + 9 * 64 + 39], 1e-4) << band;
  }
}

// c's second band is Null, so its pairs overlap in band 1 only: they stay
// in the overlap list, their band 2 neither enters the solve nor marks c,
// and counts as invalid. With a and b held band 2 still solves (c keeps
// gain 1 and offset 0); with b alone it cannot, and the failure names the solve.
TEST_F(EqualizationTest, APairThatOverlapsInSomeBandsCountsItsOtherBandsInvalid) {
  const QString from = mosaic({seenAs(2.0, 10.0), seenAs(1.0, 0.0), [](int s, int l, int b) {
                                 return b == 2 ? Null : 0.5 * scene(s, l, b) - 5.0;
                               }}, 2);
  Equalization both(OverlapNormalization::SolveGainsAndOffsets, from);
  both.addHolds(listFile(m_folder, "holds.lis", {path("a.cub"), path("b.cub")}));
  both.calculateStatistics(100.0, 1000, false, LeastSquares::SVD);
  const PvlGroup results = both.getResults();
  EXPECT_EQ("4", results["ValidOverlaps"][0]);
  EXPECT_EQ("2", results["InvalidOverlaps"][0]);
  ASSERT_EQ("Band2", results[13].name());
  EXPECT_NEAR(1.0, keywordValue(results, 13, 0), 1e-12);
  EXPECT_NEAR(0.0, keywordValue(results, 13, 1), 1e-12);

  Equalization one(OverlapNormalization::SolveGainsAndOffsets, from);
  one.addHolds(holdB());
  expectFailure([&] { one.calculateStatistics(100.0, 1000, false, LeastSquares::QRD); },
                IException::UnclassifiedError,
                "**ERROR** Unable to calculate the equalization statistics. You may want to try "
                "another LeastSquares::SolveMethod.\n"
                "**USER ERROR** Unable to normalize overlaps. The number of overlaps and holds "
                "must be greater than the number of input images.");
}

TEST_F(EqualizationTest, InputsThatOnlyTouchAreNamedAsNotOverlapping) {
  const QString from = listFile(
      m_folder, "from.lis",
      {mosaicCube(m_folder, "left.cub", 0, 0, 16, 16, 1, seenAs(1.0, 0.0)),
       mosaicCube(m_folder, "right.cub", 16, 0, 16, 16, 1, seenAs(1.0, 0.0))});
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets, from);
  expectError([&] { equalization.calculateStatistics(100.0, 10, false, LeastSquares::QRD); },
              IException::UserError,
              "File(s) [" + path("left.cub") + "] [" + path("right.cub") +
                  "]  do(es) not overlap any other input images with enough valid pixels");
}

TEST_F(EqualizationTest, TheInputsAndHoldsAreCheckedWhenGiven) {
  const QString a = mosaicCube(m_folder, "a.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0));
  const QString b = mosaicCube(m_folder, "b.cub", 4, 0, 8, 8, 1, seenAs(1.0, 0.0));
  const QString twoBands = mosaicCube(m_folder, "two.cub", 4, 0, 8, 8, 2, seenAs(1.0, 0.0));
  const QString coarse =
      mosaicCube(m_folder, "coarse.cub", 4, 0, 8, 8, 1, seenAs(1.0, 0.0), Real, 2000.0);
  const OverlapNormalization::SolutionType type = OverlapNormalization::SolveGainsAndOffsets;

  const QString one = listFile(m_folder, "one.lis", {a});
  expectError([&] { Equalization(type, one); }, IException::UserError,
              "The input file [" + one + "] must contain at least 2 file names");
  expectError([&] { Equalization(type, listFile(m_folder, "bands.lis", {a, b, twoBands})); },
              IException::UserError,
              "Number of bands do not match between cubes [" + a + "] and [" + twoBands + "]");
  expectError([&] { Equalization(type, listFile(m_folder, "maps.lis", {a, b, coarse})); },
              IException::UserError,
              "Mapping groups do not match between cubes [" + a + "] and [" + coarse + "]");

  Equalization equalization(type, listFile(m_folder, "from.lis", {a, b}));
  expectError([&] { equalization.addHolds(listFile(m_folder, "hold3.lis", {a, b, a})); },
              IException::UserError,
              "The list of identifiers to be held must be less than or equal to the total "
              "number of identitifers.");
  expectError([&] { equalization.addHolds(listFile(m_folder, "other.lis", {coarse})); },
              IException::UserError,
              "The hold list file [" + coarse + "] does not match a file in the from list");
  // A hold names the same file however it is written.
  equalization.addHolds(listFile(m_folder, "dotted.lis", {m_folder.path() + "/./b.cub"}));
}

// The percent is refused before any cube is read: here one of them has
// gone since the driver was made.
TEST_F(EqualizationTest, TheSamplingPercentIsCheckedBeforeAnyCubeIsRead) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            mosaic({seenAs(1.0, 0.0), seenAs(1.0, 0.0), seenAs(1.0, 0.0)}));
  QFile::remove(path("a.cub"));
  for (double percent : {0.0, 100.5, std::nan(""), 1e-9}) {
    SCOPED_TRACE(percent);
    expectError([&] { equalization.calculateStatistics(percent, 10, false, LeastSquares::QRD); },
                IException::ProgrammerError,
                "The sampling percent must be a decimal (0.0, 100.0]");
  }
}

TEST(EqualizationFunctorTest, BandStatisticsSampleEveryIncrementthLineFromTheFirst) {
  const std::pair<int, std::vector<int>> cases[] = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {3, {1, 4, 7, 10}}, {4, {1, 5, 9}}, {100, {1}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    Statistics stats;
    Equalization::CalculateFunctor functor(&stats, c.first);
    Buffer line(2, 1, 1, Real);
    for (int l = 1; l <= 10; l++) {
      line.SetBasePosition(1, l, 1);
      line[0] = l;
      line[1] = Null;
      functor(line);
    }
    double sum = 0.0;
    for (int l : c.second) sum += l;
    EXPECT_EQ(sum, stats.Sum());
    EXPECT_EQ(qint64(c.second.size()), stats.ValidPixels());
    EXPECT_EQ(qint64(c.second.size()), stats.NullPixels());
  }
}

TEST(EqualizationFunctorTest, AnAdjustmentCorrectsByItsSolutionType) {
  Equalization::ImageAdjustment means(OverlapNormalization::SolveGainsFromMeans);
  Equalization::ImageAdjustment both(OverlapNormalization::SolveGainsAndOffsets);
  for (Equalization::ImageAdjustment *adjustment : {&means, &both}) {
    adjustment->addGain(1.5);
    adjustment->addOffset(2.0);
    adjustment->addAverage(80.0);
  }
  EXPECT_EQ(150.0, means.evaluate(100.0, 0));
  EXPECT_EQ(112.0, both.evaluate(100.0, 0));
  EXPECT_EQ(1, both.bandCount());
}

// The overlaps of a and c and of b and c hold 48 x 32 = 1536 valid pairs;
// a and b 2048. At a minimum count of 1536 all three enter the solve, but
// only a and b count as valid; one more and c overlaps nothing enough.
TEST_F(EqualizationTest, TheMinimumCountIsAtLeastForTheSolveAndMoreThanForTheCount) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            mosaic({seenAs(2.0, 10.0), seenAs(1.0, 0.0), seenAs(0.5, -5.0)}));
  equalization.addHolds(holdB());
  equalization.calculateStatistics(100.0, 1536, false, LeastSquares::QRD);
  PvlGroup results = equalization.getResults();
  EXPECT_EQ("1", results["ValidOverlaps"][0]);
  EXPECT_EQ("2", results["InvalidOverlaps"][0]);
  EXPECT_EQ("1536", results["MinCount"][0]);
  EXPECT_NEAR(100.0, equalization.evaluate(0.5 * 100.0 - 5.0, 2, 0), 1e-6);

  // A second calculation adds to the counts and replaces the corrections.
  equalization.calculateStatistics(100.0, 1000, true, LeastSquares::SPARSE);
  results = equalization.getResults();
  EXPECT_EQ("6", results["TotalOverlaps"][0]);
  EXPECT_EQ("4", results["ValidOverlaps"][0]);
  EXPECT_EQ("true", results["Weighted"][0]);
  EXPECT_NEAR(100.0, equalization.evaluate(0.5 * 100.0 - 5.0, 2, 0), 1e-4);

  expectError([&] { equalization.calculateStatistics(100.0, 1537, false, LeastSquares::QRD); },
              IException::UserError,
              "File(s) [" + path("c.cub") +
                  "]  do(es) not overlap any other input images with enough valid pixels");
}

// c's offset steps by 6 right of mosaic sample 64, so its overlap with a
// (samples 17 to 64) averages 95 and its overlap with b (33 to 80) 97: the
// offsets cannot all agree, and the weights (the valid pair counts 2048,
// 1536 and 1536 against 1, 1 and 1) decide between them. With b held the
// offsets of a and c solve 7a - 3c = -85, -3a + 6c = 54 weighted and
// 2a - c = -25, -a + 2c = 18 unweighted.
TEST_F(EqualizationTest, WeightingCountsEachOverlapByItsValidPairs) {
  const QString from = mosaic({seenAs(1.0, 10.0), seenAs(1.0, 0.0), [](int s, int l, int b) {
                                 return scene(s, l, b) - 5.0 + (s > 64 ? 6.0 : 0.0);
                               }});
  struct Case {
    bool weighted;
    double a;
    double c;
  };
  for (const Case &c : {Case{true, -116.0 / 11.0, 41.0 / 11.0}, Case{false, -32.0 / 3.0, 11.0 / 3.0}}) {
    SCOPED_TRACE(c.weighted);
    Equalization equalization(OverlapNormalization::SolveOffsets, from);
    equalization.addHolds(holdB());
    equalization.calculateStatistics(100.0, 1000, c.weighted, LeastSquares::QRD);
    EXPECT_NEAR(c.a, equalization.evaluate(0.0, 0, 0), 1e-9);
    EXPECT_NEAR(c.c, equalization.evaluate(0.0, 2, 0), 1e-9);
  }
}

TEST_F(EqualizationTest, OutputNamesComeFromTheInputsOrFromATurnedDownToList) {
  const QString a = mosaicCube(m_folder, "a.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0));
  const QString b = mosaicCube(m_folder, "x.lev1.cub", 4, 0, 8, 8, 1, seenAs(1.0, 0.0));
  OpenEqualization equalization(OverlapNormalization::SolveGainsAndOffsets,
                                listFile(m_folder, "from.lis", {a, b}));
  FileList generated;
  equalization.fillOutList(generated, "");
  ASSERT_EQ(2, generated.size());
  EXPECT_EQ(path("a.equ.cub"), generated[0].expanded());
  EXPECT_EQ(path("x.lev1.equ.cub"), generated[1].expanded());

  FileList given;
  equalization.fillOutList(given, listFile(m_folder, "to.lis", {path("1.cub"), path("2.cub")}));
  EXPECT_EQ(path("2.cub"), given[1].expanded());

  equalization.addHolds(listFile(m_folder, "hold.lis", {a}));
  equalization.calculateStatistics(100.0, 10, false, LeastSquares::QRD);
  expectError([&] { equalization.applyCorrection(listFile(m_folder, "short.lis", {path("1.cub")})); },
              IException::UserError,
              "Each input file in the FROM LIST must have a corresponding output file in the "
              "TO LIST.");
  expectError([&] { equalization.applyCorrection(listFile(m_folder, "same.lis", {path("1.cub"), b})); },
              IException::UserError,
              "The to list file [" + b + "] has the same name as its corresponding from list file.");
  EXPECT_FALSE(QFile::exists(path("1.cub")));
}

// An output named as an input would take its place, before or after it is
// read: the generated name of a.cub is a.equ.cub, and the TO list gives b
// the name of a. The installation lets a new cube replace an old one.
TEST_F(EqualizationTest, NoOutputIsWrittenOverAnInput) {
  setPreference("CubeCustomization", "Overwrite", "Allow");
  const QString a = mosaicCube(m_folder, "a.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0));
  const QString b = mosaicCube(m_folder, "a.equ.cub", 4, 0, 8, 8, 1, seenAs(1.0, 10.0));
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            listFile(m_folder, "from.lis", {a, b}));
  equalization.importStatistics(doublingStatistics(a, b));
  const std::vector<double> pixelsOfA = cubePixels(a);
  const std::vector<double> pixelsOfB = cubePixels(b);

  const struct {
    const char *what;
    QString toList;
    QString output;
  } cases[] = {{"generated", "", b},
               {"listed", listFile(m_folder, "to.lis", {path("x.cub"), a}), a}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    expectError([&] { equalization.applyCorrection(c.toList); }, IException::UserError,
                "The output file [" + c.output +
                    "] is an input file of the FROM LIST, which equalizing would write over.");
    EXPECT_EQ(pixelsOfA, cubePixels(a));
    EXPECT_EQ(pixelsOfB, cubePixels(b));
    EXPECT_FALSE(QFile::exists(path("x.cub")));
  }
  setPreference("CubeCustomization", "Overwrite", "Error");
}

// A TO list naming one output for two inputs is refused before anything is
// written: the second corrected cube replaced the first.
TEST_F(EqualizationTest, NoTwoInputsAreWrittenToOneOutput) {
  setPreference("CubeCustomization", "Overwrite", "Allow");
  const QString a = mosaicCube(m_folder, "a.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0));
  const QString b = mosaicCube(m_folder, "b.cub", 4, 0, 8, 8, 1, seenAs(1.0, 10.0));
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            listFile(m_folder, "from.lis", {a, b}));
  equalization.importStatistics(doublingStatistics(a, b));
  expectError([&] {
    equalization.applyCorrection(listFile(m_folder, "to.lis", {path("x.cub"), path("x.cub")}));
  }, IException::UserError,
              "The output file [" + path("x.cub") +
                  "] is named for two input files of the FROM LIST, so the second would be "
                  "written over the first.");
  EXPECT_FALSE(QFile::exists(path("x.cub")));
  setPreference("CubeCustomization", "Overwrite", "Error");
}

// Applying and evaluating need corrections, calculated or imported; a
// calculation that failed leaves none complete.
TEST_F(EqualizationTest, CorrectionsAreRefusedUntilCalculatedOrImported) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            mosaic({seenAs(1.0, 0.0), seenAs(1.0, 0.0), seenAs(1.0, 0.0)}));
  auto refusals = [&] {
    expectError([&] { equalization.applyCorrection(""); }, IException::UserError,
                "Unable to apply the equalization corrections before the equalization "
                "statistics are calculated or imported");
    expectError([&] { equalization.evaluate(1.0, 0, 0); }, IException::UserError,
                "Unable to evaluate an equalization correction before the equalization "
                "statistics are calculated or imported");
    expectError([&] { equalization.getResults(); }, IException::UserError,
                "Unable to log the equalization results before the equalization statistics "
                "are calculated or imported");
  };
  refusals();
  // Three overlaps suffice for three images without a hold.
  equalization.calculateStatistics(100.0, 1000, false, LeastSquares::SVD);
  EXPECT_NEAR(5.0, equalization.evaluate(5.0, 2, 0), 1e-9);
  expectError([&] { equalization.evaluate(1.0, 3, 0); }, IException::ProgrammerError,
              "There is no equalization correction for band index [0] of image index [3]");
  expectError([&] { equalization.evaluate(1.0, 0, 1); }, IException::ProgrammerError,
              "There is no equalization correction for band index [1] of image index [0]");

  expectError([&] { equalization.calculateStatistics(100.0, 2000, false, LeastSquares::QRD); },
              IException::UserError,
              "File(s) [" + path("c.cub") +
                  "]  do(es) not overlap any other input images with enough valid pixels");
  refusals();
  EXPECT_FALSE(QFile::exists(path("a.equ.cub")));
}

// Double cubes in a row: a and b overlap in a's right half and b's left,
// b and c in b's right half and c's left; a and c only touch. Each overlap
// goes from a side deviating by about 1e-150 to one deviating by about
// 1e150, so with a held the gain of b is about 1e-300 and that of c,
// e to the power -1381, is exactly 0.
TEST_F(EqualizationTest, AZeroGainIsPrintedAndRefused) {
  auto sign = [](int l) { return (l % 2) ? 1.0 : -1.0; };
  auto tiny = [sign](int l) { return 1e-150 * (2.0 + sign(l)); };
  auto huge = [sign](int l) { return 1e150 * (2.0 + sign(l)); };
  const QString from = listFile(
      m_folder, "from.lis",
      {mosaicCube(m_folder, "a.cub", 0, 0, 64, 8, 1, [tiny](int, int l, int) { return tiny(l); },
                  Double),
       mosaicCube(m_folder, "b.cub", 32, 0, 64, 8, 1,
                  [tiny, huge](int s, int l, int) { return s <= 64 ? huge(l) : tiny(l); }, Double),
       mosaicCube(m_folder, "c.cub", 64, 0, 64, 8, 1, [huge](int, int l, int) { return huge(l); },
                  Double)});
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets, from);
  equalization.addHolds(listFile(m_folder, "hold.lis", {path("a.cub")}));

  testing::internal::CaptureStdout();
  expectFailure([&] { equalization.calculateStatistics(100.0, 10, false, LeastSquares::QRD); },
                IException::UnclassifiedError,
                "**ERROR** Unable to calculate the equalization statistics. You may want to try "
                "another LeastSquares::SolveMethod.\n"
                "**ERROR** Calculation for equalization statistics failed. Gain = 0.");
  EXPECT_EQ("2\n0\n0\n", testing::internal::GetCapturedStdout());
}

// The corrections of a file applied to a cube of every special pixel and
// the smallest valid value of its type.
TEST_F(EqualizationTest, SpecialPixelsPassUnchangedAndEveryValidValueIsCorrected) {
  const float smallest = VALID_MIN4;
  const std::vector<double> row = {Null, Lrs, Lis, His, Hrs, smallest, 0.0, 10.0};
  const QString a = mosaicCube(m_folder, "a.cub", 0, 0, 8, 1, 1,
                               [&row](int s, int, int) { return row[s - 1]; });
  const QString b = mosaicCube(m_folder, "b.cub", 4, 0, 8, 1, 1, seenAs(1.0, 0.0));
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            listFile(m_folder, "from.lis", {a, b}));
  const QString stats = m_folder.writeFile(
      "stats.pvl",
      "Object = EqualizationInformation\n"
      "  Group = General\n  End_Group\n"
      "  Group = Normalization\n    FileName = \"" + a.toLatin1() + "\"\n"
      "    Band1 = (0.5, 1.0, 4.0)\n  End_Group\n"
      "  Group = Normalization\n    FileName = \"" + b.toLatin1() + "\"\n"
      "    Band1 = (1.0, 0.0, 0.0)\n  End_Group\n"
      "End_Object\n");
  equalization.importStatistics(stats);
  equalization.applyCorrection("");

  const std::vector<double> corrected = cubePixels(path("a.equ.cub"));
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(row[i], corrected[i]) << i;
  }
  EXPECT_EQ(float((smallest - 4.0) * 0.5 + 1.0 + 4.0), float(corrected[5]));
  EXPECT_EQ(3.0, corrected[6]);
  EXPECT_EQ(8.0, corrected[7]);
}
