/*
 * Runs whole registrations on synthetic chips and compares positions, fits, statuses and counts
 * with values worked out by hand. Options are turned into a parameter text from which registrar()
 * builds an AutoReg; place() then fills its two chips from one continuous image at a known shift,
 * so the right answer of Register() is known beforehand. Other tests call single steps such as
 * Reduce, SobelGradient or Match directly. Chips belong to the AutoReg and keep their contents
 * between registrations, so a test that wants special pixels must write them after place(), which
 * refills both chips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "AutoRegPlugins.h"
#include "Buffer.h"
#include "Chip.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SpotTexture.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // At namespace scope, so that the lambdas without captures in the failure cases can call it as
  // well as the default arguments below.
  const auto texture = spotTexture;

  //! Fills a chip with the texture, its tack pixel showing the texture at (x, y).
  void fill(Chip &chip, double x, double y,
            const std::function<double(double, double)> &image = texture) {
    // Chip coordinates start at 1. With a tack at 8, sample 1 shows the image at x - 7 and sample
    // 15 at x + 7.
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        chip.SetValue(s, l, image(x + s - chip.TackSample(), y + l - chip.TackLine()));
      }
    }
  }

  struct Options {
    QString algorithm = "PearsonCorrelation";
    QString tolerance = "0.3";
    int pattern = 15;
    int search = 31;
    QString extraAlgorithm;
    QString extraPattern;
    QString surface;
  };

  // Builds the AutoReg through the same text parser and factory a parameter file would go through.
  // The returned pointer owns it, and its chips live no longer than it does.
  std::unique_ptr<AutoReg> registrar(const Options &options) {
    // The SurfaceModel group is written only when it has lines of its own; without it the
    // registration keeps its default window and distance tolerance.
    const QString text =
        "Object = AutoRegistration\nGroup = Algorithm\nName = " + options.algorithm +
        "\nTolerance = " + options.tolerance + "\n" + options.extraAlgorithm +
        "End_Group\nGroup = PatternChip\nSamples = " + QString::number(options.pattern) +
        "\nLines = " + QString::number(options.pattern) + "\n" + options.extraPattern +
        "End_Group\nGroup = SearchChip\nSamples = " + QString::number(options.search) +
        "\nLines = " + QString::number(options.search) + "\nEnd_Group\n" +
        (options.surface.isEmpty() ? QString() : "Group = SurfaceModel\n" + options.surface +
                                                     "End_Group\n") +
        "End_Object\nEnd\n";
    Pvl pvl;
    std::istringstream stream(text.toStdString());
    stream >> pvl;
    return std::unique_ptr<AutoReg>(AutoRegFactory::Create(pvl));
  }

  /**
   * Loads the chips for a pattern whose tack shows the place the search
   * chip shows (shiftSample, shiftLine) from its own tack; the search chip
   * stands at cube position (100, 200).
   */
  void place(AutoReg &reg, double shiftSample, double shiftLine,
             const std::function<double(double, double)> &image = texture) {
    // References to the registration's own chips, so filling them here is what Register() will
    // see.
    Chip &pattern = *reg.PatternChip();
    Chip &search = *reg.SearchChip();
    fill(pattern, 0.0, 0.0, image);
    search.TackCube(100.0, 200.0);
    // The minus sign moves the image's origin to the tack plus the shift: with the tack at 16 and
    // a shift of 3, sample 19 shows image x = -3 + 19 - 16 = 0, which is what the pattern's tack
    // shows.
    fill(search, -shiftSample, -shiftLine, image);
  }

  // The two arrays are read with the same index, and tests rely on the order: index 0 fits best at
  // 1, index 1 at 0, where smaller is better. That is why the tolerances are on such different
  // scales.
  const char *const Algorithms[] = {"PearsonCorrelation", "MeanAbsoluteDifference"};
  const char *const Tolerances[] = {"0.3", "40"};

  class RegisterTest : public ::testing::Test {
    protected:
      // Runs before each test's body, so the plug-ins are in place before registrar() asks the
      // factory for an algorithm by name.
      void SetUp() override { installAutoRegPlugins(); }
  };
}

// Shifts by whole pixels make the pattern and the search chip sample the image at the same points,
// so the positions can be compared exactly rather than within a tolerance.
TEST_F(RegisterTest, WholePixelShiftsAreFoundExactlyUnderBothAlgorithms) {
  for (int a = 0; a < 2; a++) {
    for (bool subpixel : {true, false}) {
      Options options;
      options.algorithm = Algorithms[a];
      options.tolerance = Tolerances[a];
      // An empty string leaves the keyword out, so this half of the runs also covers the default
      // of sub-pixel accuracy.
      options.extraAlgorithm = subpixel ? "" : "SubpixelAccuracy = False\n";
      std::unique_ptr<AutoReg> reg = registrar(options);
      place(*reg, 3.0, -5.0);
      // A perfect fit is a whole-pixel success even with sub-pixel accuracy on.
      EXPECT_EQ(reg->Register(), AutoReg::SuccessPixel) << Algorithms[a];
      // The search chip's tack is 16: 16 + 3 = 19 and 16 - 5 = 11. On the cube the same steps
      // start from (100, 200) and give 103 and 195.
      EXPECT_EQ(reg->ChipSample(), 19.0);
      EXPECT_EQ(reg->ChipLine(), 11.0);
      EXPECT_EQ(reg->CubeSample(), 103.0);
      EXPECT_EQ(reg->CubeLine(), 195.0);
      EXPECT_NEAR(reg->GoodnessOfFit(), a == 0 ? 1.0 : 0.0, 1e-9);
      // Register() also leaves the search chip itself standing at the match, so callers may read
      // the position from either object.
      EXPECT_EQ(reg->SearchChip()->ChipSample(), 19.0);
      EXPECT_EQ(reg->SearchChip()->CubeLine(), 195.0);
      EXPECT_EQ(reg->LastRegistrationStatus(), AutoReg::SuccessPixel);
    }
  }
}

// Fractional shifts leave no position with a perfect fit, so the surface model has to run. The
// shifts cover both signs, and 0.5 lies midway between two samples.
TEST_F(RegisterTest, SubPixelShiftsAreRecoveredUnderBothAlgorithms) {
  struct Shift {
    double sample, line;
  };
  for (int a = 0; a < 2; a++) {
    for (const Shift &shift : {Shift{2.3, -1.6}, Shift{-4.45, 3.2}, Shift{0.5, 0.0}}) {
      Options options;
      options.algorithm = Algorithms[a];
      options.tolerance = Tolerances[a];
      std::unique_ptr<AutoReg> reg = registrar(options);
      place(*reg, shift.sample, shift.line);
      ASSERT_EQ(reg->Register(), AutoReg::SuccessSubPixel) << Algorithms[a] << " " << shift.sample;
      // The true position is the search tack plus the shift, for example 16 + 2.3 = 18.3.
      const double sampleError = reg->ChipSample() - (16.0 + shift.sample);
      const double lineError = reg->ChipLine() - (16.0 + shift.line);
      // The centroid of a window of fits comes within a quarter pixel.
      EXPECT_LT(std::fabs(sampleError), 0.25) << Algorithms[a] << " " << shift.sample;
      EXPECT_LT(std::fabs(lineError), 0.25) << Algorithms[a] << " " << shift.line;
      // The cube position follows the chip position one for one, fractions included, from the tack
      // at cube sample 100.
      EXPECT_DOUBLE_EQ(reg->CubeSample(), 100.0 + reg->ChipSample() - 16.0);
      // Movement is measured from the best whole pixel to the final position. For a shift of 0.5
      // that pixel is taken to be 17: 16.5 plus the small term rounds up.
      EXPECT_DOUBLE_EQ(reg->SampleMovement(), std::fabs(std::round(16.0 + shift.sample + 1e-9) -
                                                        reg->ChipSample()));
    }
  }
}

// Recomputes the surface model from the fit chip and expects the same position to within rounding,
// a much tighter check than the quarter pixel above.
TEST_F(RegisterTest, TheSubPixelStepIsTheCentroidOfTheFitsAboveAFifthOfTheirRise) {
  for (int a = 0; a < 2; a++) {
    Options options;
    options.algorithm = Algorithms[a];
    options.tolerance = Tolerances[a];
    std::unique_ptr<AutoReg> reg = registrar(options);
    place(*reg, 2.3, -1.6);
    ASSERT_EQ(reg->Register(), AutoReg::SuccessSubPixel);

    // The model: the 5 x 5 fits about the best position, turned by their
    // reciprocals when smaller is better, the region of those at least a
    // fifth of the way from the border's largest (or 0) to the best, and
    // its value-weighted centre.
    const int bestSample = 18, bestLine = 14;
    // Extract centres the window on the best fit, so window pixel (3, 3) is chip position (18,
    // 14), the whole pixel nearest to (18.3, 14.4).
    Chip window(5, 5);
    reg->FitChip()->Extract(bestSample, bestLine, window);
    double best = window.GetValue(3, 3);
    // A corner larger than the centre means smaller fits are better; only the difference algorithm
    // may give that.
    const bool turned = window.GetValue(1, 1) > best;
    EXPECT_EQ(turned, a == 1);
    double edge = 0.0;
    for (int l = 1; l <= 5; l++) {
      for (int s = 1; s <= 5; s++) {
        // The value is turned before the border is examined on the next line, so the edge is a
        // maximum of reciprocals, on the same scale as the turned best.
        if (turned) window.SetValue(s, l, 1.0 / window.GetValue(s, l));
        if (l == 1 || l == 5 || s == 1 || s == 5) edge = std::max(edge, window.GetValue(s, l));
      }
    }
    // The best was read before the loop and is still in the old scale. Turning it earlier would
    // change nothing in the window but would leave the limit below mixing two scales if it were
    // forgotten.
    if (turned) best = 1.0 / best;
    double sumSample = 0.0, sumLine = 0.0, sum = 0.0;
    for (int l = 1; l <= 5; l++) {
      for (int s = 1; s <= 5; s++) {
        // Every fit of these windows above the limit joins the centre's region.
        const double value = window.GetValue(s, l);
        // With an edge of 0.5 and a best of 0.9 the limit is 0.5 + 0.2 * 0.4 = 0.58. Starting the
        // edge at 0 keeps negative correlations on the border from lowering the limit below a
        // fifth of the best.
        if (value >= edge + 0.2 * (best - edge)) {
          sumSample += value * s;
          sumLine += value * l;
          sum += value;
        }
      }
    }
    // Window sample 3 is the best sample, so a centroid of 3.25 would mean 18 - 3 + 3.25 = 18.25.
    EXPECT_DOUBLE_EQ(reg->ChipSample(), bestSample - 3 + sumSample / sum);
    EXPECT_DOUBLE_EQ(reg->ChipLine(), bestLine - 3 + sumLine / sum);
    EXPECT_DOUBLE_EQ(reg->LineMovement(), std::fabs(bestLine - reg->ChipLine()));
  }
}

// The pattern must lie wholly inside the search chip: half of it is 7 pixels, so centres run from
// 1 + 7 = 8 to 18 - 7 = 11, and each fit is stored at its centre.
TEST_F(RegisterTest, TheFitChipHoldsTheFitsOfTheSearchRangeOnly) {
  Options options;
  options.search = 18;
  std::unique_ptr<AutoReg> reg = registrar(options);
  place(*reg, 1.0, 0.0);
  EXPECT_EQ(reg->Register(), AutoReg::SuccessPixel);
  const Chip &fits = *reg->FitChip();
  ASSERT_EQ(fits.Samples(), 18);
  for (int l = 1; l <= 18; l++) {
    for (int s = 1; s <= 18; s++) {
      const bool inRange = s >= 8 && s <= 11 && l >= 8 && l <= 11;
      EXPECT_EQ(fits.GetValue(s, l) != Null, inRange) << s << ", " << l;
    }
  }
  // An 18-pixel chip has its tack at 9, and the shift adds 1.
  EXPECT_EQ(reg->ChipSample(), 10.0);
}

// The margin asked for is half the window, rounded down, plus 1: 3 for the default window of 5 and
// 4 for 7. Samples are tested before lines, so a chip too small both ways reports its samples.
TEST_F(RegisterTest, SearchChipsMustLeaveRoomForTheSurfaceWindow) {
  Options options;
  options.search = 17;
  std::unique_ptr<AutoReg> reg = registrar(options);
  expectError([&] { reg->Register(); }, IException::UserError,
              "Search chips samples [17] must be at least [3] pixels wider than the pattern "
              "chip samples [15] for successful surface modeling");
  // 18 - 15 = 3 is just enough in samples, which lets the test reach the lines.
  reg->SearchChip()->SetSize(18, 17);
  expectError([&] { reg->Register(); }, IException::UserError,
              "Search chips lines [17] must be at least [3] pixels taller than the pattern "
              "chip lines [15] for successful surface modeling");
  options.search = 31;
  options.surface = "WindowSize = 7\n";
  std::unique_ptr<AutoReg> wide = registrar(options);
  wide->SearchChip()->SetSize(18, 31);
  expectError([&] { wide->Register(); }, IException::UserError,
              "Search chips samples [18] must be at least [4] pixels wider than the pattern "
              "chip samples [15] for successful surface modeling");
  // This refusal comes before the registration is counted, unlike the one for a narrow pattern in
  // the next test.
  EXPECT_EQ(wide->RegistrationStatistics().findGroup("AutoRegStatistics")["Total"][0], "0");
}

TEST_F(RegisterTest, APatternOneSampleWideIsRefusedWhateverTheFactor) {
  Options options;
  std::unique_ptr<AutoReg> reg = registrar(options);
  reg->PatternChip()->SetSize(1, 15);
  // Placed after the resize, because fill() covers the size the chip has at that moment.
  place(*reg, 0.0, 0.0);
  expectError([&] { reg->Register(); }, IException::UserError, "Reduction factor is too large");
  // The attempt has already been counted when the error is thrown.
  EXPECT_EQ(reg->RegistrationStatistics().findGroup("AutoRegStatistics")["Total"][0], "1");
}

// Each case breaks one condition and leaves the earlier ones met, so that registration gets as far
// as the step under test. The status, the matching counter and the total of failures must agree.
TEST_F(RegisterTest, EveryFailureEndsWithItsStatusAndCount) {
  struct Case {
    const char *name;
    Options options;
    // Runs on a fresh registration and must fill both chips.
    std::function<void(AutoReg &)> prepare;
    AutoReg::RegistrationStatus status;
    const char *group;
    const char *keyword;
  };
  auto algorithm = [](int a) {
    Options options;
    options.algorithm = Algorithms[a];
    options.tolerance = Tolerances[a];
    return options;
  };
  Options strict = algorithm(0);
  strict.tolerance = "0.999";
  Options nearby = algorithm(1);
  // The shift used with this is 0.4 pixels from the nearest whole position in both directions,
  // well beyond 0.1.
  nearby.surface = "DistanceTolerance = 0.1\n";
  Options demanding = algorithm(0);
  demanding.extraPattern = "MinimumZScore = 10\n";
  Options sparse = algorithm(0);
  // One valid value of 225 is 0.44 percent. A limit of 0.4 lets it pass the count of valid data,
  // so the z-score test is reached.
  sparse.extraPattern = "ValidPercent = 0.4\n";

  const Case cases[] = {
      {"half the pattern Null", algorithm(0),
       [](AutoReg &reg) {
         place(reg, 0.3, 0.2);
         // Takes 8 of 15 lines, leaving 105 of 225 values, about 47 percent.
         for (int l = 1; l <= 8; l++) {
           for (int s = 1; s <= 15; s++) reg.PatternChip()->SetValue(s, l, Null);
         }
       },
       AutoReg::PatternNotEnoughValidData, "PatternChipFailures", "PatternNotEnoughValidData"},
      {"no valid search", algorithm(0),
       [](AutoReg &reg) {
         place(reg, 0.3, 0.2);
         reg.SearchChip()->SetAllValues(Null);
       },
       AutoReg::FitChipNoData, "FitChipFailures", "FitChipNoData"},
      {"another image", strict,
       [](AutoReg &reg) {
         place(reg, 0.3, 0.2);
         // Stretches the image and swaps its axes, so the data are valid everywhere but no
         // position correlates to 0.999.
         fill(*reg.SearchChip(), 0.0, 0.0, [](double x, double y) { return texture(y * 1.7, -x); });
       },
       AutoReg::FitChipToleranceNotMet, "FitChipFailures", "FitChipToleranceNotMet"},
      // The best lies on the last sample of the range: the window's last
      // two columns are outside it, 15 of 25 fits are left.
      {"best on the range's border", algorithm(0), [](AutoReg &reg) { place(reg, 7.8, 0.3); },
       AutoReg::SurfaceModelNotEnoughValidData, "SurfaceModelFailures",
       "SurfaceModelNotEnoughValidData"},
      // One column short of the border the window's first column is Null, so
      // the differences are not turned, and no fit reaches the limit.
      {"smaller is better beside the border", algorithm(1),
       [](AutoReg &reg) { place(reg, -6.8, 0.3); }, AutoReg::SurfaceModelSolutionInvalid,
       "SurfaceModelFailures", "SurfaceModelSolutionInvalid"},
      {"moved too far", nearby, [](AutoReg &reg) { place(reg, 2.4, -1.6); },
       AutoReg::SurfaceModelDistanceInvalid, "SurfaceModelFailures", "SurfaceModelDistanceInvalid"},
      {"a constant pattern", algorithm(0),
       [](AutoReg &reg) {
         place(reg, 0.3, 0.2);
         // Equal values have no deviation from their mean to score, whatever their level.
         reg.PatternChip()->SetAllValues(42.0);
       },
       AutoReg::PatternZScoreNotMet, "PatternChipFailures", "PatternZScoreNotMet"},
      {"too little contrast", demanding, [](AutoReg &reg) { place(reg, 0.3, 0.2); },
       AutoReg::PatternZScoreNotMet, "PatternChipFailures", "PatternZScoreNotMet"},
      // A single valid value has no spread and so no z-scores.
      {"one valid value", sparse,
       [](AutoReg &reg) {
         place(reg, 0.3, 0.2);
         reg.PatternChip()->SetAllValues(Null);
         reg.PatternChip()->SetValue(8, 8, 50.0);
       },
       AutoReg::PatternZScoreNotMet, "PatternChipFailures", "PatternZScoreNotMet"},
  };
  for (const Case &c : cases) {
    // A new registration for each case starts its counters at 0, so a count of 1 belongs to this
    // failure alone.
    std::unique_ptr<AutoReg> reg = registrar(c.options);
    c.prepare(*reg);
    EXPECT_EQ(reg->Register(), c.status) << c.name;
    EXPECT_EQ(reg->LastRegistrationStatus(), c.status) << c.name;
    const Pvl statistics = reg->RegistrationStatistics();
    EXPECT_EQ(QString(statistics.findGroup(c.group)[c.keyword][0]), "1") << c.name;
    EXPECT_EQ(QString(statistics.findGroup("AutoRegStatistics")["Failure"][0]), "1") << c.name;
  }
}

// The search must replace its best on an equal fit as well as on a better one; changing that
// comparison would move the answer to (8, 9).
TEST_F(RegisterTest, OfEqualBestFitsTheLastInLineOrderWins) {
  Options options;
  std::unique_ptr<AutoReg> reg = registrar(options);
  Chip &search = *reg->SearchChip();
  fill(*reg->PatternChip(), 0.0, 0.0);
  // Two copies of the pattern, at search positions (8, 9) and (23, 24).
  search.SetAllValues(0.0);
  for (int l = 1; l <= 31; l++) {
    for (int s = 1; s <= 31; s++) {
      // Gives the background small steps from 100 to 104, so that positions off the copies have
      // valid, varying data to compare.
      search.SetValue(s, l, 100.0 + ((s * 7 + l * 3) % 5));
    }
  }
  // The copies cover samples 1 to 15 and 16 to 30, so the second does not overwrite the first.
  for (const auto &copy : {std::pair<int, int>{8, 9}, std::pair<int, int>{23, 24}}) {
    for (int l = 1; l <= 15; l++) {
      for (int s = 1; s <= 15; s++) {
        search.SetValue(copy.first + s - 8, copy.second + l - 8, reg->PatternChip()->GetValue(s, l));
      }
    }
  }
  EXPECT_EQ(reg->Register(), AutoReg::SuccessPixel);
  EXPECT_EQ(reg->ChipSample(), 23.0);
  EXPECT_EQ(reg->ChipLine(), 24.0);
  // Confirms that the two fits really are equal; otherwise the position above would say nothing
  // about ties.
  EXPECT_EQ(reg->FitChip()->GetValue(8, 9), reg->FitChip()->GetValue(23, 24));
}

TEST_F(RegisterTest, AReducedPreMatchNarrowsTheSearchAndFindsTheSamePosition) {
  Options options;
  options.extraAlgorithm = "ReductionFactor = 2\n";
  std::unique_ptr<AutoReg> reg = registrar(options);
  place(*reg, 3.0, -5.0);
  EXPECT_EQ(reg->Register(), AutoReg::SuccessPixel);
  EXPECT_EQ(reg->ChipSample(), 19.0);
  EXPECT_EQ(reg->ChipLine(), 11.0);
  // Incomplete blocks are dropped: 15 / 2 gives 7 and 31 / 2 gives 15.
  EXPECT_EQ(reg->ReducedPatternChip()->Samples(), 7);
  EXPECT_EQ(reg->ReducedSearchChip()->Samples(), 15);
  // The full-resolution search keeps to f + window + 1 = 8 pixels about the
  // reduced best; far from it the fit chip is Null.
  const Chip &fits = *reg->FitChip();
  int tried = 0;
  for (int l = 1; l <= 31; l++) {
    for (int s = 1; s <= 31; s++) tried += fits.GetValue(s, l) != Null;
  }
  // 17 * 17 is the count of a search over the full range, 8 to 24 both ways.
  EXPECT_LT(tried, 17 * 17);
  // This corner lies inside the full range and would hold a fit without the narrowing; it is 11
  // samples and 13 lines from the match at (19, 11).
  EXPECT_EQ(fits.GetValue(8, 24), Null);

  // With no valid search data the registration must end with the ordinary status for it, also when
  // a reduced match comes first.
  place(*reg, 0.0, 0.0);
  reg->SearchChip()->SetAllValues(Null);
  EXPECT_EQ(reg->Register(), AutoReg::FitChipNoData);
}

TEST_F(RegisterTest, ReductionAveragesTheValidValuesOfWholeBlocks) {
  std::unique_ptr<AutoReg> reg = registrar(Options());
  Chip chip(9, 9);
  for (int l = 1; l <= 9; l++) {
    for (int s = 1; s <= 9; s++) chip.SetValue(s, l, s + 10.0 * l);
  }
  // One Null in block (2, 2) leaves 34, 43 and 44, whose sum is divided by 3 rather than 4. The
  // next four empty block (4, 1) entirely, with Lrs and His counting as invalid just as Null does.
  chip.SetValue(3, 3, Null);
  chip.SetValue(7, 1, Null);
  chip.SetValue(8, 1, Null);
  chip.SetValue(7, 2, Lrs);
  chip.SetValue(8, 2, His);
  const Chip reduced = reg->Reduce(chip, 2);
  ASSERT_EQ(reduced.Samples(), 4);
  ASSERT_EQ(reduced.Lines(), 4);
  EXPECT_EQ(reduced.GetValue(1, 1), (11 + 12 + 21 + 22) / 4.0);
  EXPECT_EQ(reduced.GetValue(2, 2), (34 + 43 + 44) / 3.0);
  EXPECT_EQ(reduced.GetValue(4, 1), Null);
  EXPECT_EQ(reduced.GetValue(4, 4), (77 + 78 + 87 + 88) / 4.0);
  EXPECT_EQ(reduced.TackSample(), 2);
  EXPECT_EQ(reduced.GetValidMinimum(), ValidMinimum);
}

TEST_F(RegisterTest, TheSobelFilterTakesTheOuterRingAndFiltersBothChips) {
  Options options;
  options.pattern = 5;
  options.search = 11;
  options.extraAlgorithm = "Gradient = Sobel\n";
  std::unique_ptr<AutoReg> reg = registrar(options);
  place(*reg, 1.0, 0.0);
  // The filtered 5 x 5 pattern keeps 9 of 25 values, 36 percent.
  EXPECT_EQ(reg->Register(), AutoReg::PatternNotEnoughValidData);

  // The limit is inclusive: exactly 36 percent valid is enough.
  options.extraPattern = "ValidPercent = 36\n";
  std::unique_ptr<AutoReg> lenient = registrar(options);
  place(*lenient, 1.0, 0.0);
  EXPECT_EQ(lenient->Register(), AutoReg::SuccessPixel);
  // The 11-pixel search chip has its tack at 6, and the shift adds 1. Filtering both chips alike
  // leaves the match where it was.
  EXPECT_EQ(lenient->ChipSample(), 7.0);
  const Chip &pattern = *lenient->GradientPatternChip();
  ASSERT_EQ(pattern.Samples(), 5);
  EXPECT_EQ(pattern.GetValue(1, 3), Null);
  EXPECT_EQ(pattern.GetValue(5, 5), Null);
  EXPECT_NE(pattern.GetValue(3, 3), Null);
  EXPECT_EQ(lenient->GradientSearchChip()->Samples(), 11);
  EXPECT_EQ(lenient->GradientSearchChip()->GetValue(1, 6), Null);
}

TEST_F(RegisterTest, TheSobelGradientAddsTheLineAndSampleDifferences) {
  std::unique_ptr<AutoReg> reg = registrar(Options());
  Buffer buffer(3, 3, 1, Real);
  // Buffer order runs along the samples first, so the rows are 1 2 4, 3 5 8 and 6 7 9.
  const double values[9] = {1, 2, 4, 3, 5, 8, 6, 7, 9};
  for (int i = 0; i < 9; i++) buffer[i] = values[i];
  double result = 0.0;
  reg->SobelGradient(buffer, result);
  // |(1 + 4 + 4) - (6 + 14 + 9)| + |(4 + 16 + 9) - (1 + 6 + 6)|
  EXPECT_EQ(result, 20.0 + 16.0);
  // The centre has no weight in either difference, yet an invalid centre still makes the result
  // Null.
  buffer[4] = Null;
  reg->SobelGradient(buffer, result);
  EXPECT_EQ(result, Null);
}

TEST_F(RegisterTest, ZScoresAreThoseOfThePatternsExtremes) {
  std::unique_ptr<AutoReg> reg = registrar(Options());
  Chip chip(3, 1);
  chip.SetValue(1, 1, 1.0);
  chip.SetValue(2, 1, 2.0);
  chip.SetValue(3, 1, 6.0);
  // Must come before ZScores(), which reports what this call computed.
  EXPECT_TRUE(reg->ComputeChipZScore(chip));
  double minimum = 0.0, maximum = 0.0;
  reg->ZScores(minimum, maximum);
  // The mean is 3 and the squares 4, 1 and 9 are divided by n - 1 = 2, giving the square root of
  // 7, about 2.65.
  const double deviation = std::sqrt(((1 - 3.0) * (1 - 3.0) + 1 + 9) / 2.0);
  EXPECT_DOUBLE_EQ(minimum, -2.0 / deviation);
  EXPECT_DOUBLE_EQ(maximum, 3.0 / deviation);
  // The scores are about -0.76 and 1.13, so neither extreme reaches 1.2 in size.
  reg->SetPatternZScoreMinimum(1.2);
  EXPECT_FALSE(reg->ComputeChipZScore(chip));
}

// A range of a single position is a caller's mistake, so it is thrown as an error and does not
// become a registration status.
TEST_F(RegisterTest, AMatchOfOnePositionIsRefused) {
  std::unique_ptr<AutoReg> reg = registrar(Options());
  expectError([&] { reg->Match(*reg->SearchChip(), *reg->PatternChip(), *reg->FitChip(), 16, 16, 16, 16); },
              IException::ProgrammerError,
              "StartSample [16] = EndSample [16] and StartLine [16 = EndLine [16].");
}

// The counters belong to the AutoReg and add up over its registrations. The whole text is
// compared, which also fixes the order of groups and keywords and their alignment.
TEST_F(RegisterTest, TheStatisticsCountEveryRegistration) {
  Options options;
  std::unique_ptr<AutoReg> reg = registrar(options);
  place(*reg, 3.0, 1.0);
  EXPECT_EQ(reg->Register(), AutoReg::SuccessPixel);
  place(*reg, 2.3, -1.6);
  EXPECT_EQ(reg->Register(), AutoReg::SuccessSubPixel);
  // Only the search chip is emptied; the pattern from the last place() stays valid, so the failure
  // falls on the fit chip.
  reg->SearchChip()->SetAllValues(Null);
  EXPECT_EQ(reg->Register(), AutoReg::FitChipNoData);
  Pvl statistics = reg->RegistrationStatistics();
  std::ostringstream text;
  text << statistics;
  EXPECT_EQ(text.str(),
            "Group = AutoRegStatistics\n  Total      = 3\n  Successful = 2\n  Failure    = 1\n"
            "End_Group\n\nGroup = Successes\n  SuccessPixel    = 1\n  SuccessSubPixel = 1\n"
            "End_Group\n\nGroup = PatternChipFailures\n  PatternNotEnoughValidData = 0\n"
            "  PatternZScoreNotMet       = 0\nEnd_Group\n\nGroup = FitChipFailures\n"
            "  FitChipNoData          = 1\n  FitChipToleranceNotMet = 0\nEnd_Group\n\n"
            "Group = SurfaceModelFailures\n  SurfaceModelNotEnoughValidData = 0\n"
            "  SurfaceModelSolutionInvalid    = 0\n  SurfaceModelDistanceInvalid    = 0\n"
            "End_Group\nEnd");
}

TEST_F(RegisterTest, TheMatchTestsEachPositionAsItsExtractedSubsearchWould) {
  // Positions inside the chip are tested from the counts of valid values
  // made once; those whose subsearch reaches past the chip are extracted
  // and counted. Both must take the positions the plain test takes.
  for (const char *percent : {"30", "80", "100"}) {
    Options options;
    options.algorithm = Algorithms[1];
    options.tolerance = Tolerances[1];
    options.pattern = 7;
    options.search = 19;
    std::unique_ptr<AutoReg> reg = registrar(options);
    reg->SetSubsearchValidPercent(QString(percent).toDouble());
    Chip &search = *reg->SearchChip();
    Chip &pattern = *reg->PatternChip();
    // Unequal sides would show up a mix-up of samples and lines.
    search.SetSize(20, 18);
    fill(pattern, 0.0, 0.0);
    fill(search, -2.0, 1.0);
    for (int l = 1; l <= 18; l++) {
      for (int s = 1; s <= 20; s++) {
        // The Nulls lie on diagonals where s and l leave the same remainder by 9. They take 5 to 7
        // of the 49 values from every 7 x 7 window inside the chip, so such a window has at most
        // 90 percent valid data.
        if ((s * 7 + l * 11) % 9 == 0) search.SetValue(s, l, Null);
      }
    }
    search.SetValidRange(0.0, 260.0);
    Chip fits;
    // Covers every pixel, also the outer three on each side, where the subsearch reaches past the
    // chip.
    reg->Match(search, pattern, fits, 1, 20, 1, 18);

    Chip subsearch(7, 7);
    for (int l = 1; l <= 18; l++) {
      for (int s = 1; s <= 20; s++) {
        search.Extract(s, l, subsearch);
        // The plain test, done afresh for each position: extract, count, and fit only if enough is
        // valid. The fits must be equal exactly, not just close.
        const double expected = subsearch.IsValid(QString(percent).toDouble())
                                    ? reg->MatchAlgorithm(pattern, subsearch)
                                    : Null;
        ASSERT_EQ(fits.GetValue(s, l), expected) << percent << " at " << s << ", " << l;
      }
    }
  }
}
