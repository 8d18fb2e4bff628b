/*
 * Checks the statistics file of an Equalization in both directions: the exact text that write
 * gives, and what importStatistics accepts, matches and refuses. The fixture makes three
 * overlapping cubes in a temporary folder. Tests then either solve for the corrections through
 * calculated() or compose a file by hand from group() and statisticsFile() and import it. The
 * corrections a driver holds are mostly observed through evaluate, which gives (value - average) *
 * gain + average + offset. The failure tests first put a known state in place, then check that the
 * refused import or the broken write left it untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>

#include <vector>

#include "Cube.h"
#include "Equalization.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "KilledPartWay.h"
#include "MosaicCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SmallFileSystem.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Three single-band cubes of one scene, every pair overlapping: a at
   * (0, 0) seen with gain 2 and offset 10, b at (32, 0) as it is and held,
   * c at (16, 32) with gain 0.5 and offset -5. The pixels and every sum of
   * them are exact, so the file's numbers are too.
   */
  class EqualizationStatisticsFileTest : public ::testing::Test {
    protected:
      // The scene averages 100 over the overlaps, so a averages 2 * 100 + 10 = 210 there and c 0.5
      // * 100 - 5 = 45. These are the averages the expected file shows. In mosaic samples a covers
      // 1 to 64, b 33 to 96 and c 17 to 80; c starts 32 lines below the other two.
      void SetUp() override {
        installProjectionPlugins();
        m_a = mosaicCube(m_folder, "a.cub", 0, 0, 64, 64, 1, seenAs(2.0, 10.0));
        m_b = mosaicCube(m_folder, "b.cub", 32, 0, 64, 64, 1, seenAs(1.0, 0.0));
        m_c = mosaicCube(m_folder, "c.cub", 16, 32, 64, 64, 1, seenAs(0.5, -5.0));
      }

      // The counter gives each list its own name, from0.lis, then from1.lis, so a test can make a
      // second driver without writing over the list of the first.
      QString fromList(const QStringList &names) {
        return listFile(m_folder, "from" + QString::number(m_lists++) + ".lis", names);
      }

      //! A calculated driver over a, b and c with b held.
      std::unique_ptr<Equalization> calculated() {
        std::unique_ptr<Equalization> equalization(new Equalization(
            OverlapNormalization::SolveGainsAndOffsets, fromList({m_a, m_b, m_c})));
        // Holding b makes it the reference: its gain stays 1 and its offset about 0, and a and c
        // are brought to its level, which gives the round numbers the tests expect.
        equalization->addHolds(listFile(m_folder, "hold.lis", {m_b}));
        // All lines are sampled, and the minimum count of 1000 lies below the smallest overlap, 48
        // x 32 = 1536 valid pairs, so all three pairs enter the solve and count as valid.
        equalization->calculateStatistics(100.0, 1000, false, LeastSquares::QRD);
        return equalization;
      }

      //! The corrections of an input's band, as evaluate gives them at three values.
      static std::vector<double> corrections(const Equalization &equalization, int image) {
        // A correction is a straight line in the pixel value, so two points already fix it; the
        // third, negative and fractional, lies outside the range of the other two.
        return {equalization.evaluate(0.0, image, 0), equalization.evaluate(100.0, image, 0),
                equalization.evaluate(-7.5, image, 0)};
      }

      // Wraps the groups in the object that importStatistics looks for. A repeated name replaces
      // the earlier file, which the tests use to import changed contents from one path.
      QString statisticsFile(const QString &name, const QByteArray &groups) {
        return m_folder.writeFile(name, "Object = EqualizationInformation\n" + groups +
                                            "End_Object\n");
      }

      // The bands go in verbatim, so a caller passes whole keyword lines, each with its newline.
      // An empty string gives a group without corrections, which serves both as the General group
      // that is skipped and as an input with too few bands.
      static QByteArray group(const QString &fileName, const QByteArray &bands,
                              const QByteArray &name = "Normalization") {
        return "  Group = " + name + "\n    FileName = \"" + fileName.toLatin1() + "\"\n" + bands +
               "  End_Group\n";
      }

      TemporaryFolder m_folder;
      // These paths go unchanged into both the FROM lists and the FileName keywords. Groups are
      // matched by text, so the two uses have to stay identical.
      QString m_a;
      QString m_b;
      QString m_c;
      int m_lists = 0;
  };
}

// The overlaps of the scene's even runs of lines average as their images,
// so a's gain 0.5 and offset -110 and c's gain 2 and offset 55 undo the
// images exactly. Each pair's variances are those of the scene's texture
// over its window (for a and b: 64 lines of the squares of 1 + sample mod 5
// over samples 33 to 64, 371, over 2047, scaled by the gains squared).
// The held b's offset is 0 up to the weight that holds it, so it is
// checked apart.
TEST_F(EqualizationStatisticsFileTest, TheWrittenFileHoldsTheCountsTheCorrectionsAndTheOverlaps) {
  std::unique_ptr<Equalization> equalization = calculated();
  const QString file = m_folder.filePath("stats.pvl");
  equalization->write(file);
  // The temporary folder differs from run to run; replacing its path lets the expected text be a
  // constant.
  QString text = QString::fromLatin1(contentsOf(file)).replace(m_folder.path(), "$folder");

  // Of the three inputs only b has gain 1.0, so this prefix finds its line. What stands between it
  // and the average is the offset, a rounding remainder whose digits cannot be written into the
  // expected text. It is cut out, checked for size and replaced by a fixed word.
  const QString heldLine = "    Band1    = (1.0, ";
  const int held = text.indexOf(heldLine);
  ASSERT_GE(held, 0);
  const int heldEnd = text.indexOf(", 100.0)\n", held);
  ASSERT_GT(heldEnd, held);
  const QString heldOffset = text.mid(held + heldLine.size(), heldEnd - held - heldLine.size());
  EXPECT_LT(std::fabs(toDouble(heldOffset)), 1e-20) << heldOffset.toStdString();
  text.replace(held + heldLine.size(), heldOffset.size(), "OFFSET");

  // Builds one OverlapStatistics object. Width and Height are one more than the pixels shared: a
  // and b share 32 x 64 and the file says 33 x 65. Of those 2145 positions 2048 are valid, and the
  // other 97 are counted as invalid. The regression is an intercept and a slope that take File1 to
  // File2: for a and b, -5 + 0.5 * 210 = 100.
  auto overlap = [](const char *first, const char *second, int width, int height,
                    const char *covariance, int valid, int invalid, const char *regression,
                    const char *window1, const char *stats1, const char *window2,
                    const char *stats2) {
    return QString("Object = OverlapStatistics\n"
                   "  File1             = %1\n"
                   "  File2             = %2\n"
                   "  Width             = %3\n"
                   "  Height            = %4\n"
                   "  SamplingPercent   = 100.0\n"
                   "  ValidOverlap      = true\n"
                   "  Covariance        = %5\n"
                   "  Correlation       = 1.0\n"
                   "  ValidPixels       = %6\n"
                   "  InvalidPixels     = %7\n"
                   "  TotalPixels       = %8\n"
                   "  LinearRegression1 = %9\n"
                   "\n"
                   "  Group = File1\n")
               .arg(first, second)
               .arg(width)
               .arg(height)
               .arg(covariance)
               .arg(valid)
               .arg(invalid)
               .arg(valid + invalid)
               .arg(regression) +
           QString(window1) + stats1 + "  End_Group\n\n  Group = File2\n" + window2 + stats2 +
           "  End_Group\nEnd_Object\n";
  };
  // Returns a std::string whose c_str() is passed straight to overlap. The temporary lives until
  // the end of that full expression, and overlap has copied the text by then; keeping the pointer
  // any longer would leave it dangling. The end values are one past the last shared pixel, such as
  // 65 in an image of 64.
  auto window = [](int startSample, int endSample, int startLine, int endLine) {
    return QString("    StartSample       = %1\n"
                   "    EndSample         = %2\n"
                   "    StartLine         = %3\n"
                   "    EndLine           = %4\n")
        .arg(startSample).arg(endSample).arg(startLine).arg(endLine).toStdString();
  };
  // The numbers are passed as text so that the digits themselves are compared. They follow the
  // image gains: a's variance over its overlap with b is 2 * 2 = 4 times b's, 46.397655105032
  // against 11.599413776258, and the covariance is 2 times b's.
  auto stats = [](const char *average, const char *deviation, const char *variance) {
    return QString("    Average           = %1\n"
                   "    StandardDeviation = %2\n"
                   "    Variance          = %3\n")
        .arg(average, deviation, variance).toStdString();
  };
  const char *comments = "  # Formula: newDN = (oldDN - AVERAGE) * GAIN + AVERAGE + OFFSET\n"
                         "  # BandN = (GAIN, OFFSET, AVERAGE)\n";
  // With the formula in the comments, a's average becomes (210 - 210) * 0.5 + 210 - 110 = 100 and
  // c's (45 - 45) * 2 + 45 + 55 = 100, both equal to b's. The overlap objects follow in the order
  // a-b, a-c, b-c, with a blank line between them.
  const QString expected =
      QString("Object = EqualizationInformation\n"
              "  Group = General\n"
              "    TotalOverlaps   = 3\n"
              "    ValidOverlaps   = 3\n"
              "    InvalidOverlaps = 0\n"
              "    Weighted        = false\n"
              "    MinCount        = 1000\n"
              "  End_Group\n\n") +
      comments +
      "  Group = Normalization\n"
      "    FileName = $folder/a.cub\n"
      "    Band1    = (0.5, -110.0, 210.0)\n"
      "  End_Group\n\n" +
      comments +
      "  Group = Normalization\n"
      "    FileName = $folder/b.cub\n"
      "    Band1    = (1.0, OFFSET, 100.0)\n"
      "  End_Group\n\n" +
      comments +
      "  Group = Normalization\n"
      "    FileName = $folder/c.cub\n"
      "    Band1    = (2.0, 55.0, 45.0)\n"
      "  End_Group\n"
      "End_Object\n\n" +
      overlap("a.cub", "b.cub", 33, 65, "23.198827552516", 2048, 97, "(-5.0, 0.5)",
              window(33, 65, 1, 65).c_str(),
              stats("210.0", "6.8115824229787", "46.397655105032").c_str(),
              window(1, 33, 1, 65).c_str(),
              stats("100.0", "3.4057912114893", "11.599413776258").c_str()) +
      "\n" +
      overlap("a.cub", "c.cub", 49, 33, "11.361563517915", 1536, 81, "(-7.5, 0.25)",
              window(17, 65, 33, 65).c_str(),
              stats("210.0", "6.7413836911766", "45.446254071661").c_str(),
              window(1, 49, 1, 33).c_str(),
              stats("45.0", "1.6853459227941", "2.8403908794788").c_str()) +
      "\n" +
      overlap("b.cub", "c.cub", 49, 33, "5.5973941368078", 1536, 81, "(-5.0, 0.5)",
              window(1, 49, 33, 65).c_str(),
              stats("100.0", "3.3458613649725", "11.194788273616").c_str(),
              window(17, 65, 1, 33).c_str(),
              stats("45.0", "1.6729306824862", "2.7986970684039").c_str());
  // No terminator: the text ends with the last object.
  EXPECT_EQ(expected.chopped(1).toStdString(), text.toStdString());
}

// The file keeps 14 digits, which read back to the same text; a driver that
// only imported writes the corrections it imported, with its own counts.
TEST_F(EqualizationStatisticsFileTest, AWrittenFileImportsToTheSameCorrections) {
  std::unique_ptr<Equalization> original = calculated();
  const QString file = m_folder.filePath("stats.pvl");
  original->write(file);

  // This driver is given the same inputs but calculates nothing, so whatever it evaluates or
  // writes comes from the file.
  Equalization imported(OverlapNormalization::SolveGainsAndOffsets, fromList({m_a, m_b, m_c}));
  imported.importStatistics(file);
  for (int image = 0; image < 3; image++) {
    const std::vector<double> expected = corrections(*original, image);
    const std::vector<double> actual = corrections(imported, image);
    for (size_t i = 0; i < expected.size(); i++) {
      // The allowance grows with the value because the file rounds to a number of digits, not of
      // decimals. The added 1.0 keeps it above zero where the result is about 0, as for b at 0: (0
      // - 100) * 1 + 100.
      EXPECT_NEAR(expected[i], actual[i], 1e-11 * (1.0 + std::fabs(expected[i]))) << image;
    }
  }

  // An import counts no overlaps, and the 1000 is what the driver reports without having been
  // given a minimum count. Keywords 0 to 4 are the general ones and 5 is the first FileName, so
  // index 6 is the Band1 of a.
  const PvlGroup results = imported.getResults();
  EXPECT_EQ("0", results["TotalOverlaps"][0]);
  EXPECT_EQ("false", results["Weighted"][0]);
  EXPECT_EQ("1000", results["MinCount"][0]);
  EXPECT_EQ(original->getResults()[6], results[6]);

  const QString again = m_folder.filePath("again.pvl");
  imported.write(again);
  const QByteArray first = contentsOf(file);
  const QByteArray second = contentsOf(again);
  const QByteArray general = "    TotalOverlaps   = 3\n    ValidOverlaps   = 3\n";
  // An importing driver has no overlap objects to write, so the first file is compared up to its
  // first End_Object alone. The 10 is the length of that word without its newline, since the
  // written text ends without one. Of the general counts the total and the valid ones differ.
  EXPECT_EQ(QByteArray(first.left(first.indexOf("End_Object\n") + 10))
                .replace(general, "    TotalOverlaps   = 0\n    ValidOverlaps   = 0\n")
                .toStdString(),
            second.toStdString());

  // Applied, the imported corrections write what the calculated ones write.
  original->applyCorrection("");
  // The empty list above makes the driver derive its output names from the inputs, c.cub to
  // c.equ.cub. The second driver needs a TO list, or it would aim at the same files. Its third
  // entry belongs to c, whose gain of 2 and offset of 55 change the pixels.
  const std::vector<double> calculatedPixels = cubePixels(m_folder.filePath("c.equ.cub"));
  imported.applyCorrection(listFile(m_folder, "to.lis", {m_folder.filePath("1.cub"),
                                                         m_folder.filePath("2.cub"),
                                                         m_folder.filePath("3.cub")}));
  EXPECT_EQ(calculatedPixels, cubePixels(m_folder.filePath("3.cub")));
}

// Nothing is kept of an earlier import: each write gives what is held now.
TEST_F(EqualizationStatisticsFileTest, ADriverThatOnlyImportsWritesWhatItImportedLast) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_a, m_b, m_c}));
  const QString written = m_folder.filePath("written.pvl");
  // The second pass rewrites stats.pvl and imports it into the same driver. Had the first import
  // been kept or added to, the gain 3.0 would be missing from the written file.
  for (const char *gain : {"2.0", "3.0"}) {
    const QByteArray band = QByteArray("    Band1 = (") + gain + ", 0.0, 0.0)\n";
    equalization.importStatistics(statisticsFile(
        "stats.pvl", group("General", "") + group(m_a, band) + group(m_b, band) +
                         group(m_c, band)));
    equalization.write(written);
    EXPECT_TRUE(contentsOf(written).contains(QByteArray("Band1    = (") + gain + ", 0.0, 0.0)"))
        << gain;
  }
}

// Groups are matched by the listed name in any order, by position whatever
// their names, after a first group that is skipped whatever its name; a
// group for a file outside the list is ignored, and bands are taken by
// keyword position.
TEST_F(EqualizationStatisticsFileTest, GroupsAreMatchedByListedNameAndBandsByPosition) {
  // Counted from 0, the groups are a first one to be skipped, then b, a file outside the list, c
  // and a again. The skipped group names a real input with other numbers, so using it by mistake
  // would show.
  const QString file = statisticsFile(
      "stats.pvl",
      group(m_a, "    Band1 = (5.0, 5.0, 5.0)\n", "NotGeneral") +
          group(m_b, "    Band1 = (2.0, 1.0, 0.0)\n") +
          group(m_folder.filePath("other.cub"), "    Band1 = (9.0, 9.0, 9.0)\n") +
          group(m_c, "    Whatever = (3.0, 0.0, 0.0)\n", "Elsewhere") +
          group(m_a, "    Band1 = (4.0, 0.0, 10.0)\n"));
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_c, m_a, m_b}));
  // The result holds, for each listed input in turn, the index of its group with the skipped one
  // counted as 0: c is in group 3, a in 4 and b in 1.
  EXPECT_EQ((std::vector<int>{3, 4, 1}), equalization.validateInputStatistics(file));
  equalization.importStatistics(file);
  // c gives 10 * 3 = 30, a (20 - 10) * 4 + 10 = 50 and b 10 * 2 + 1 = 21. Taking a from the
  // skipped group would give (20 - 5) * 5 + 5 + 5 = 85 instead.
  EXPECT_EQ(30.0, equalization.evaluate(10.0, 0, 0));
  EXPECT_EQ(50.0, equalization.evaluate(20.0, 1, 0));
  EXPECT_EQ(21.0, equalization.evaluate(10.0, 2, 0));
}

// A file that names an input twice serves it by its first group, and every
// other input by its own.
TEST_F(EqualizationStatisticsFileTest, AnInputNamedTwiceIsServedByItsFirstGroup) {
  // Each group has its own gain with no offset or average, so evaluating 1.0 returns the gain and
  // tells which group was used. Matching by position would hand b the second group of a, and so 5
  // instead of 7.
  const QString file = statisticsFile(
      "stats.pvl", group("General", "") + group(m_a, "    Band1 = (3.0, 0.0, 0.0)\n") +
                       group(m_a, "    Band1 = (5.0, 0.0, 0.0)\n") +
                       group(m_b, "    Band1 = (7.0, 0.0, 0.0)\n") +
                       group(m_c, "    Band1 = (11.0, 0.0, 0.0)\n"));
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_a, m_b, m_c}));
  equalization.importStatistics(file);
  EXPECT_EQ(3.0, equalization.evaluate(1.0, 0, 0));
  EXPECT_EQ(7.0, equalization.evaluate(1.0, 1, 0));
  EXPECT_EQ(11.0, equalization.evaluate(1.0, 2, 0));
}

// The comparison is with the listed text: an entry with attributes or a
// variable matches only a group written from the same text.
TEST_F(EqualizationStatisticsFileTest, AListedNameMatchesOnlyTheSameText) {
  // The variable has to be set before the driver is made, because the constructor already compares
  // the cubes of the list.
  qputenv("TAVIEQUALIZATIONTEST", m_folder.path().toLocal8Bit());
  const QString viaVariable = "$TAVIEQUALIZATIONTEST/b.cub";
  const QString withBand = m_c + "+1";
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_a, viaVariable, withBand}));
  const QByteArray band = "    Band1 = (1.0, 0.0, 0.0)\n";
  const QString expanded =
      statisticsFile("expanded.pvl", group("General", "") + group(m_a, band) +
                                         group(m_b, band) + group(m_c, band));
  // Two entries lack a group here, the one with the variable and the one with attributes; the
  // message names the one listed first.
  expectError([&] { equalization.importStatistics(expanded); }, IException::UserError,
              "The from list file [" + viaVariable +
                  "] does not have any corresponding file in the stats list.");
  const QString listed =
      statisticsFile("listed.pvl", group("General", "") + group(m_a, band) +
                                       group(viaVariable, band) + group(withBand, band));
  equalization.importStatistics(listed);
  EXPECT_EQ(1.0, equalization.evaluate(1.0, 2, 0));
}

// Every refusal leaves the corrections imported before it in place.
TEST_F(EqualizationStatisticsFileTest, AFileThatFailsToImportChangesNothing) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_a, m_b, m_c}));
  // With gain 2 and nothing else, evaluating 1.0 gives 2, the value looked for after each refused
  // file.
  const QByteArray band = "    Band1 = (2.0, 0.0, 0.0)\n";
  const QByteArray general = group("General", "");
  equalization.importStatistics(
      statisticsFile("good.pvl", general + group(m_a, band) + group(m_b, band) + group(m_c, band)));

  struct Case {
    const char *what;
    QByteArray contents;
    IException::ErrorType type;
    QString message;
  };
  // All cases are written to this one path, fixed beforehand because several of the expected
  // messages quote it.
  const QString name = m_folder.filePath("bad.pvl");
  // Each case passes the checks that the earlier ones fail. Naming b twice keeps the number of
  // groups sufficient, so the missing c is found by name. The text x cannot be converted at all,
  // whereas nan and -inf convert and are refused as not finite. The nan gain stands in a Band2
  // that the one-band cubes do not need, so surplus bands are checked too.
  const std::vector<Case> cases = {
      {"too few groups", general + group(m_a, band) + group(m_b, band), IException::UserError,
       "Each input file in the FROM LIST must have a corresponding input file in the INPUT "
       "STATISTICS."},
      {"an input without a group",
       general + group(m_a, band) + group(m_b, band) + group(m_b, band), IException::UserError,
       "The from list file [" + m_c + "] does not have any corresponding file in the stats list."},
      {"too few bands", general + group(m_a, band) + group(m_b, "") + group(m_c, band),
       IException::UserError,
       "The input statistics [" + name + "] hold corrections for [0] bands of [" + m_b +
           "], whose cubes have [1] bands"},
      {"a value that is no number",
       general + group(m_a, band) + group(m_b, band) + group(m_c, "    Band1 = (2.0, x, 0.0)\n"),
       IException::UnclassifiedError, "Failed to convert string [x] to a double"},
      {"a gain that is not a number",
       general + group(m_a, band) + group(m_b, band) +
           group(m_c, band + "    Band2 = (nan, 0.0, 0.0)\n"),
       IException::UserError,
       "The input statistics [" + name + "] give band [2] of [" + m_c +
           "] (keyword [Band2]) the gain [nan] and the offset [0.0]; gains and offsets must be "
           "finite numbers"},
      {"an infinite offset",
       general + group(m_a, "    Band1 = (2.0, -inf, 0.0)\n") + group(m_b, band) +
           group(m_c, band),
       IException::UserError,
       "The input statistics [" + name + "] give band [1] of [" + m_a +
           "] (keyword [Band1]) the gain [2.0] and the offset [-inf]; gains and offsets must be "
           "finite numbers"},
      {"an average that is not a number",
       general + group(m_a, band) + group(m_b, band) + group(m_c, "    Band1 = (2.0, 0.0, nan)\n"),
       IException::UserError,
       "The input statistics [" + name + "] give band [1] of [" + m_c +
           "] (keyword [Band1]) the average [nan]; averages must be finite numbers"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    m_folder.writeFile("bad.pvl", "Object = EqualizationInformation\n" + c.contents +
                                      "End_Object\n");
    expectError([&] { equalization.importStatistics(name); }, c.type, c.message);
    // All three images are evaluated, since an import that stored some inputs before it met the
    // bad one would leave a mixture.
    for (int image = 0; image < 3; image++) {
      EXPECT_EQ(2.0, equalization.evaluate(1.0, image, 0));
    }
  }

  // What the label layer refuses passes through.
  for (const QByteArray &contents :
       {QByteArray("Object = Other\nEnd_Object\n"),
        QByteArray("Object = EqualizationInformation\n") + general +
            "  Group = Normalization\n    Band1 = (1.0, 0.0, 0.0)\n  End_Group\nEnd_Object\n",
        QByteArray("Object = EqualizationInformation\n") + general + group(m_a, band) +
            group(m_b, band) + group(m_c, "    Band1 = (2.0, 1.0)\n") + "End_Object\n"}) {
    // The contents are, in turn, a file without the expected object, a group without a FileName
    // and a band with two values instead of three. Their messages are not this class's own, so
    // just the exception type is checked.
    m_folder.writeFile("bad.pvl", contents);
    EXPECT_THROW(equalization.importStatistics(name), IException);
    EXPECT_EQ(2.0, equalization.evaluate(1.0, 2, 0));
  }
}

// A new driver holds no corrections, and write refuses before it creates anything: the caller gets
// an error that names the path, and no empty file that a later import could pick up.
TEST_F(EqualizationStatisticsFileTest, NothingIsWrittenBeforeACalculationOrAnImport) {
  Equalization equalization(OverlapNormalization::SolveGainsAndOffsets,
                            fromList({m_a, m_b, m_c}));
  const QString file = m_folder.filePath("stats.pvl");
  expectError([&] { equalization.write(file); }, IException::UserError,
              "Unable to write the equalization statistics [" + file +
                  "] before the equalization statistics are calculated or imported");
  EXPECT_FALSE(QFile::exists(file));
}


// Written over the statistics of an earlier run on a full disk, or killed
// part-way, the write leaves that run's file as it was.
TEST_F(EqualizationStatisticsFileTest, AWriteThatCannotFinishKeepsTheOldFile) {
  SmallFileSystem disk(256);
  // The small disk cannot be mounted everywhere; the test is then skipped with the reason instead
  // of failing.
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  std::unique_ptr<Equalization> equalization = calculated();
  const QString file = disk.filePath("stats.pvl");
  const QByteArray old = "Object = EqualizationInformation\nEnd_Object\n";
  {
    // The inner scope closes the file, so the old contents have reached the disk before the
    // ballast takes up the remaining room.
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(old);
  }

  disk.fill("ballast", 512);
  const QString failure = failureOf([&] { equalization->write(file); });
  // Just the start of the message is compared, up to the file name; what follows it is left open.
  EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to write PVL to file [" + file + "]"))
      << failure.toStdString();
  EXPECT_EQ(old, contentsOf(file));
  // The listing shows that the failed write left no partial file beside the old one.
  EXPECT_EQ(QStringList({"ballast", "stats.pvl"}), QDir(disk.path()).entryList(QDir::Files));
  // Gives the room back, so that the next write is stopped by the kill and not by the full disk.
  QFile::remove(disk.filePath("ballast"));

  // SIGXFSZ is what a process receives when it grows a file past its size limit, so this result
  // proves that the write had begun and was cut off, and did not fail earlier for another reason.
  EXPECT_EQ(SIGXFSZ, killedPartWay(1000, [&] { equalization->write(file); }));
  EXPECT_EQ(old, contentsOf(file));

  // The same driver then writes in full, so the failures cost it none of its statistics. The old
  // contents had no Normalization group, so finding one shows that the file was replaced.
  equalization->write(file);
  EXPECT_TRUE(contentsOf(file).contains("Group = Normalization"));
}
