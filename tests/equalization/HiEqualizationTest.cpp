/*
 * Builds synthetic CCD strips in a temporary folder and checks how HiEqualization orders, matches,
 * corrects or refuses them. A strip is written to disk, tagged with a CpmmNumber and handed over
 * through a list file, because the class takes its inputs, holds and outputs as lists of names.
 * The full run distorts pieces of one shared scene by known gains and offsets, so a right
 * correction must give the scene back. Its calls go in a fixed order: constructor, addHolds,
 * calculateStatistics, then applyCorrection and write. The error tests stop that chain at the
 * stage expected to refuse the input.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <vector>

#include "../process/ProcessCubes.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "HiEqualization.h"
#include "IException.h"
#include "MosaicCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * CCD strips of 128 samples by 64 lines; strip j of CCD order covers
   * scene samples 125 j + 1 to 125 j + 128, so that its last three columns
   * (the edge of 128 samples) are the next strip's first three.
   */
  class HiEqualizationTest : public ::testing::Test {
    protected:
      //! A strip whose instrument group gives the CpmmNumber.
      QString strip(const QString &name, const QString &cpmm, const PixelValue &value,
                    int samples = 128, int lines = 64, int bands = 1, PixelType type = Real) {
        const QString path = m_folder.filePath(name);
        makeCube(path, samples, lines, bands, value, type);
        // A null cpmm leaves the cube without an Instrument group, which is how a file that is no
        // HiRise image is made. An empty but non-null string would still write the group.
        if (!cpmm.isNull()) {
          Cube cube;
          cube.open(path, "rw");
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("CpmmNumber", cpmm);
          cube.putGroup(instrument);
        }
        return path;
      }

      //! A small strip of a CpmmNumber, named after it.
      QString small(int cpmm, const QString &suffix = "") {
        // At 8 samples by 2 lines the strip is cheap, but too narrow to have edge pixels, so it
        // suits only tests of ordering and refusal. The suffix keeps two strips of the same number
        // in separate files.
        return strip("cpmm" + QString::number(cpmm) + suffix + ".cub", QString::number(cpmm),
                     [](int s, int l, int) { return s + l; }, 8, 2);
      }

      //! The scene seen by the strip at CCD position j with this gain and offset.
      static PixelValue seen(int j, double gain, double offset) {
        // The captures are by value because the returned function outlives this call. Facing edges
        // read the same scene columns: sample 126 of strip 0 and sample 1 of strip 1 are both
        // scene sample 126.
        return [j, gain, offset](int s, int l, int b) {
          return gain * scene(125 * j + s, l, b) + offset;
        };
      }

      // The counter gives each list its own file name, so the FROM, hold and TO lists of one test
      // do not overwrite each other.
      QString list(const QStringList &names) {
        return listFile(m_folder, "list" + QString::number(m_lists++) + ".lis", names);
      }

      // Names are compared in expanded form, since the tests build theirs as full paths in the
      // temporary folder.
      QStringList inputsOf(const HiEqualization &equalization) const {
        QStringList names;
        for (const FileName &input : equalization.getInputs()) {
          names << input.expanded();
        }
        return names;
      }

      // Googletest makes a new fixture for each test, so tests can reuse names such as first.cub,
      // and the list counter starts again at 0.
      TemporaryFolder m_folder;
      int m_lists = 0;
  };
}

// The FROM list gives CpmmNumbers 5, 0 and 3 (CCDs 4, 0 and 3); sorted, the
// strips adjoin in CCD order, the middle one is held, and the others are
// corrected to the scene across each shared edge. The TO list, in FROM
// order, still sends each corrected strip to its own name.
TEST_F(HiEqualizationTest, StripsSortMatchAcrossTheirEdgesAndMapBackToTheirNames) {
  // The first argument of seen is the place among the strips present, not the CCD number: CCD 4 is
  // third in line here, so it takes position 2 and adjoins CCD 3.
  const QString ccd4 = strip("ccd4.cub", "5", seen(2, 0.5, -5.0));
  const QString ccd0 = strip("ccd0.cub", "0", seen(0, 2.0, 10.0));
  const QString ccd3 = strip("ccd3.cub", "3", seen(1, 1.0, 0.0));
  HiEqualization equalization(list({ccd4, ccd0, ccd3}));
  EXPECT_EQ((QStringList{ccd0, ccd3, ccd4}), inputsOf(equalization));

  // Holding the undistorted strip pins the solution to the scene itself, which is what lets the
  // outputs be compared with absolute values. The hold has to be in place before the statistics
  // are calculated.
  equalization.addHolds(list({ccd3}));
  equalization.calculateStatistics();
  const QString out4 = m_folder.filePath("out4.cub");
  const QString out0 = m_folder.filePath("out0.cub");
  const QString out3 = m_folder.filePath("out3.cub");
  equalization.applyCorrection(list({out4, out0, out3}));

  const std::pair<QString, int> outputs[] = {{out0, 0}, {out3, 1}, {out4, 2}};
  for (const auto &output : outputs) {
    SCOPED_TRACE(output.first.toStdString());
    const std::vector<double> pixels = cubePixels(output.first);
    const std::vector<double> expected = expectedPixels(128, 64, 1, seen(output.second, 1.0, 0.0));
    ASSERT_EQ(expected.size(), pixels.size());
    // A step of 7 has no factor in common with the 128 samples of a line, so the check still
    // reaches every column, edges included, while reading a seventh of the pixels.
    for (size_t i = 0; i < pixels.size(); i += 7) {
      ASSERT_NEAR(expected[i], pixels[i], 1e-4) << i;
    }
  }

  // The file records the edges as valid overlaps and no pair statistics; the
  // held strip's offset is 0 up to the weight that holds it.
  const QString file = m_folder.filePath("stats.pvl");
  equalization.write(file);
  // The folder differs from run to run, so its path is replaced before the text is compared.
  QString text = QString::fromLatin1(contentsOf(file)).replace(m_folder.path(), "$folder");
  const QString heldLine = "    Band1    = (1.0, ";
  const int held = text.indexOf(heldLine) + heldLine.size();
  const int heldEnd = text.indexOf(", 100.0)", held);
  // The held offset is only a tiny residue of the solve, so its size is checked here and its
  // digits are then masked for the exact comparison below.
  EXPECT_LT(std::fabs(toDouble(text.mid(held, heldEnd - held))), 1e-20);
  text.replace(held, heldEnd - held, "OFFSET");
  const QString comments = "  # Formula: newDN = (oldDN - AVERAGE) * GAIN + AVERAGE + OFFSET\n"
                           "  # BandN = (GAIN, OFFSET, AVERAGE)\n";
  // The numbers follow from the distortions. CCD 0 stores 2 * scene + 10, so its average of 210
  // stands for a scene average of 100: gain 0.5, offset 100 - 210 = -110. A scene value of 120 is
  // stored as 250 and comes back as (250 - 210) * 0.5 + 210 - 110 = 120. CCD 4 stores 0.5 * scene
  // - 5, averages 45, and gets gain 2 and offset 55. Each edge holds just 3 * 64 = 192 pixels, yet
  // both overlaps count as valid beside a MinCount of 1000.
  EXPECT_EQ(("Object = EqualizationInformation\n"
             "  Group = General\n"
             "    TotalOverlaps   = 2\n"
             "    ValidOverlaps   = 2\n"
             "    InvalidOverlaps = 0\n"
             "    Weighted        = false\n"
             "    MinCount        = 1000\n"
             "  End_Group\n\n" +
             comments +
             "  Group = Normalization\n"
             "    FileName = $folder/ccd0.cub\n"
             "    Band1    = (0.5, -110.0, 210.0)\n"
             "  End_Group\n\n" +
             comments +
             "  Group = Normalization\n"
             "    FileName = $folder/ccd3.cub\n"
             "    Band1    = (1.0, OFFSET, 100.0)\n"
             "  End_Group\n\n" +
             comments +
             "  Group = Normalization\n"
             "    FileName = $folder/ccd4.cub\n"
             "    Band1    = (2.0, 55.0, 45.0)\n"
             "  End_Group\n"
             "End_Object")
                .toStdString(),
            text.toStdString());
}

// The sort key is the CCD that a CpmmNumber maps to, and the constructor alone does the sorting,
// so no statistics are needed here.
TEST_F(HiEqualizationTest, InputsAreSortedByCcdNumberKeepingTheOrderOfEqualOnes) {
  struct Case {
    std::vector<int> cpmm;
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{13, 12, 11, 10, 8, 5, 3, 2, 1, 0}, {0, 1, 2, 3, 5, 8, 10, 11, 12, 13}},  // ten RED
      {{9, 4}, {4, 9}},                                                           // BG: 13, 12
      {{7, 6}, {6, 7}},                                                           // IR: 11, 10
  };
  for (const Case &c : cases) {
    QStringList names;
    QStringList expected;
    for (int cpmm : c.cpmm) names << small(cpmm);
    for (int cpmm : c.sorted) expected << m_folder.filePath("cpmm" + QString::number(cpmm) + ".cub");
    EXPECT_EQ(expected, inputsOf(HiEqualization(list(names))));
  }

  // Two strips share number 3 with number 0 listed between them. The zero must move to the front
  // while the equal pair stays in list order, which takes a stable sort.
  const QString first = small(3, "first");
  const QString second = small(3, "second");
  const QString zero = small(0);
  EXPECT_EQ((QStringList{zero, first, second}),
            inputsOf(HiEqualization(list({first, zero, second}))));
}

TEST_F(HiEqualizationTest, ListsOfTheWrongSizeOrMixedColoursAreRefused) {
  const QString red = small(0);
  QStringList eleven = {red};
  // These ten names are never created. Since the size message is expected, the count has to be
  // checked before the listed files are opened.
  for (int i = 0; i < 10; i++) eleven << m_folder.filePath("missing.cub");
  const QString elevenList = list(eleven);
  // The object needs a name: HiEqualization(elevenList); would declare a new variable called
  // elevenList instead of constructing from the list.
  expectError([&] { HiEqualization made(elevenList); }, IException::UserError,
              "The input file [" + elevenList + "] cannot contain more than 10 file names");

  const QString one = list({red});
  expectError([&] { HiEqualization made(one); }, IException::UserError,
              "The input file [" + one + "] must contain at least 2 file names");
  expectError([&] { HiEqualization(list({small(6), red})); }, IException::UserError,
              "The list of input images must be all RED, all IR, or all BG");
  // Three strips of one colour pass the limits of 2 and 10 names and the colour check, so only the
  // exact count for IR can refuse them.
  expectError([&] { HiEqualization(list({small(6), small(7), small(6, "again")})); },
              IException::UserError, "A list of IR images must have exactly two file names");
  expectError([&] { HiEqualization(list({small(4), small(9), small(4, "again")})); },
              IException::UserError, "A list of BG images must have exactly two file names");
}

TEST_F(HiEqualizationTest, AnInputWithoutAUsableCpmmNumberIsNoHiRiseImage) {
  const QString red = small(0);
  const QString none = strip("none.cub", QString(), [](int, int, int) { return 1.0; }, 8, 2);
  const QString outside = strip("outside.cub", "14", [](int, int, int) { return 1.0; }, 8, 2);
  const QString text = strip("text.cub", "x", [](int, int, int) { return 1.0; }, 8, 2);
  auto notHiRise = [](const QString &name) {
    return "**USER ERROR** The [" + name + "] file is not a valid HiRise image.";
  };
  // The valid red strip comes first, so the failure must name the second file. Where a lower-level
  // error caused the refusal, its message follows on a second line; the number 14 converts cleanly
  // but is not accepted, so it gives one line only.
  expectFailure([&] { HiEqualization(list({red, none})); }, IException::UserError,
                notHiRise(none) + "\n**ERROR** Unable to find PVL group [INSTRUMENT] in file [" +
                    none + "].");
  expectFailure([&] { HiEqualization(list({red, outside})); }, IException::UserError,
                notHiRise(outside));
  expectFailure([&] { HiEqualization(list({red, text})); }, IException::UserError,
                notHiRise(text) + "\n**ERROR** Failed to convert string [x] to an integer.");
}

// The suite has its own name because googletest does not let TEST and TEST_F share one. The
// power-of-two lengths keep 3 edge samples per 128, but the others show that the width is no plain
// proportion: 683 gives 18, where 683 * 3 / 128 is about 16, and the longer 684 gives 16.
TEST(HiEqualizationEdgeTest, TheEdgeWidthFollowsTheLineLength) {
  const std::pair<int, int> cases[] = {{2048, 48}, {1024, 24}, {512, 12}, {341, 7},
                                       {682, 18},  {683, 18},  {684, 16}, {128, 3}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.second, HiEqualization::edgeWidth(c.first)) << c.first;
  }
  // Type 0 is RED, 1 is IR and 2 is BG. A CCD of -1 also yields 2, so the type alone does not tell
  // that a CCD is valid.
  EXPECT_EQ(0, HiEqualization::getCCDType(9));
  EXPECT_EQ(1, HiEqualization::getCCDType(10));
  EXPECT_EQ(1, HiEqualization::getCCDType(11));
  EXPECT_EQ(2, HiEqualization::getCCDType(12));
  EXPECT_EQ(2, HiEqualization::getCCDType(-1));
}

// Double strips whose facing edges go from deviations of about 1e-150 to
// about 1e150: with the first held, the second's gain is about 1e-300 and
// the third's exactly 0, which would flatten it.
TEST_F(HiEqualizationTest, AZeroGainIsPrintedAndRefusedAsByTheDriver) {
  auto sign = [](int l) { return (l % 2) ? 1.0 : -1.0; };
  auto tiny = [sign](int l) { return 1e-150 * (2.0 + sign(l)); };
  auto huge = [sign](int l) { return 1e150 * (2.0 + sign(l)); };
  const QString first = strip("first.cub", "0", [tiny](int, int l, int) { return tiny(l); },
                              128, 8, 1, Double);
  // The left half faces the first strip and the right half the third. Matching huge to tiny gives
  // a gain of 1e-150 / 1e150 = 1e-300; the third strip needs that factor again, and 1e-600
  // underflows a double to exactly 0.
  const QString second = strip("second.cub", "1", [tiny, huge](int s, int l, int) {
    return s <= 64 ? huge(l) : tiny(l);
  }, 128, 8, 1, Double);
  const QString third = strip("third.cub", "2", [huge](int, int l, int) { return huge(l); },
                              128, 8, 1, Double);
  HiEqualization equalization(list({first, second, third}));
  equalization.addHolds(list({first}));

  // The capture has to begin before the solve, which prints its lines before it throws.
  testing::internal::CaptureStdout();
  expectError([&] { equalization.calculateStatistics(); }, IException::UnclassifiedError,
              "Calculation for equalization statistics failed. Gain = 0.");
  EXPECT_EQ("2\n0\n0\n", testing::internal::GetCapturedStdout());
  // A failed solve does not count as calculated statistics, so the correction is still refused
  // afterwards.
  expectError([&] { equalization.applyCorrection(""); }, IException::UserError,
              "Unable to apply the equalization corrections before the equalization "
              "statistics are calculated or imported");
}

TEST_F(HiEqualizationTest, MultiBandStripsAreRefusedBeforeTheirStatisticsAreTaken) {
  const QString first = strip("first.cub", "0", seen(0, 1.0, 0.0), 16, 4, 2);
  const QString second = strip("second.cub", "1", seen(1, 1.0, 0.0), 16, 4, 2);
  // Construction and holds accept two-band strips; the refusal comes only from calculateStatistics
  // and names the first of them.
  HiEqualization equalization(list({first, second}));
  equalization.addHolds(list({first}));
  expectError([&] { equalization.calculateStatistics(); }, IException::UserError,
              "The [" + first + "] file has [2] bands; CCD strips are equalized one band at "
                                "a time");
}

// Errors of the solve pass through unwrapped: lines of 8 samples have no
// edge pixels, so the strips share no overlap.
TEST_F(HiEqualizationTest, SolveErrorsPassThrough) {
  HiEqualization equalization(list({small(0), small(1)}));
  expectError([&] { equalization.calculateStatistics(); }, IException::UserError,
              "None of the input images overlap");
  // One output name for two inputs would not match either, but the missing statistics are
  // reported, so that state is checked first.
  expectError([&] { equalization.applyCorrection(list({small(0)})); }, IException::UserError,
              "Unable to apply the equalization corrections before the equalization "
              "statistics are calculated or imported");
}
