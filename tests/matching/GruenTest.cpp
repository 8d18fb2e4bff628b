/*
 * Tests the Gruen matcher, which refines an affine transform and a brightness shift and gain until
 * the search chip fits the pattern chip. Most tests build a definition from text, construct a
 * matcher from it, fill both chips through one helper with a known warp, register, and compare the
 * last match, the cube position or the failure counters with what was put in. Other tests call
 * single stages directly, such as the constraint check, the error analysis and the matrix
 * routines, to reach cases that a whole registration seldom meets. A matcher's counters and
 * statistics add up over its registrations, so the tests use new matchers where they need counts
 * from zero.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "Affine.h"
#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "AutoRegPlugins.h"
#include "Chip.h"
#include "ErrorExpectations.h"
#include "Gruen.h"
#include "IException.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SpotTexture.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const auto texture = spotTexture;

  Pvl parse(const QString &text) {
    Pvl pvl;
    std::istringstream stream(text.toStdString());
    stream >> pvl;
    return pvl;
  }

  //! A 15 x 15 in 31 x 31 template of the matcher with extra Algorithm keywords.
  Pvl gruenTemplate(const QString &algorithm = "", const QString &tolerance = "10",
                    const QString &validPercent = "50") {
    // The extra keywords are pasted directly before End_Group, so each of them has to end with its
    // own line break.
    return parse("Object = AutoRegistration\nGroup = Algorithm\nName = Gruen\nTolerance = " +
                 tolerance + "\n" + algorithm +
                 "End_Group\nGroup = PatternChip\nSamples = 15\nLines = 15\nValidPercent = " +
                 validPercent +
                 "\nEnd_Group\nGroup = SearchChip\nSamples = 31\nLines = 31\nEnd_Group\n"
                 "End_Object\nEnd\n");
  }

  // Small tolerances make the fit go on until its corrections almost vanish, which the comparisons
  // with known warps need; the iteration limit is raised from the default of 30 to leave room for
  // that.
  const QString Tight = "MaximumIterations = 80\nAffineTranslationTolerance = 0.0001\n"
                        "AffineScaleTolerance = 0.0001\n";

  /**
   * The pattern shows the search chip through a known affine of chip
   * offsets and a known radiometry: p(x, y) = (1 + gain) * s(A(x, y)) +
   * shift, the search chip showing the texture around its tack at cube
   * position (100, 200).
   */
  struct Warp {
    // The third column is the translation, in samples for row 0 and lines for row 1. The defaults
    // make the pattern an exact copy of the middle of the search chip.
    double m[2][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    double shift = 0.0;
    double gain = 0.0;
  };

  // Fills both chips of a matcher for one registration. The search chip has to be filled before
  // the pattern, which is resampled from it.
  void place(AutoReg &reg, const Warp &warp) {
    Chip &pattern = *reg.PatternChip();
    Chip &search = *reg.SearchChip();
    search.TackCube(100.0, 200.0);
    for (int l = 1; l <= search.Lines(); l++) {
      for (int s = 1; s <= search.Samples(); s++) {
        // The texture is evaluated at offsets from the tack, so its origin is at the search chip's
        // tack pixel whatever the chip's size.
        search.SetValue(s, l, texture(s - search.TackSample(), l - search.TackLine()));
      }
    }
    // The pattern is the search chip resampled as the matcher resamples it,
    // so that the known transform fits exactly.
    GMatrix m(3, 3, 0.0);
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 3; j++) m[i][j] = warp.m[i][j];
    }
    m[2][2] = 1.0;
    Affine affine(m);
    Chip warped(pattern.Samples(), pattern.Lines());
    search.Extract(warped, affine);
    pattern.TackCube(50.0, 60.0);
    for (int l = 1; l <= pattern.Lines(); l++) {
      for (int s = 1; s <= pattern.Samples(); s++) {
        // The warp must keep all positions inside the search chip, since a Null from Extract would
        // go through this arithmetic like a number. Pattern offsets reach 7 and search offsets 15,
        // so a translation of 5.4 reads as far as 12.4 and fits.
        pattern.SetValue(s, l, (1.0 + warp.gain) * warped.GetValue(s, l) + warp.shift);
      }
    }
  }

  BigInt failureCount(Gruen &gruen, const QString &name) {
    Pvl stats = gruen.RegistrationStatistics();
    return QString(stats.findGroup("GruenFailures")[name][0]).toLongLong();
  }

  QString render(PvlGroup group) {
    std::ostringstream out;
    out << group << "\n";
    return QString::fromStdString(out.str());
  }

  //! The eight pixels inside a 15 x 15 pattern's border that the few-pixel fits keep.
  const int Kept[8][2] = {{3, 3}, {12, 4}, {5, 11}, {9, 9}, {7, 2}, {13, 13}, {2, 8}, {10, 6}};

  //! A copy of a 15 x 15 pattern that keeps those pixels but the one at leftOut, the rest Null.
  Chip fewUsablePixels(const Chip &full, int leftOut) {
    Chip pattern(full);
    for (int l = 1; l <= 15; l++) {
      for (int s = 1; s <= 15; s++) {
        bool kept = false;
        for (int k = 0; k < 8; k++) {
          kept = kept || (k != leftOut && Kept[k][0] == s && Kept[k][1] == l);
        }
        if (!kept) pattern.SetValue(s, l, Null);
      }
    }
    return pattern;
  }

  // Installs the registration plugins before each test; one test has the factory create its
  // matcher by the name in the definition.
  class GruenTest : public ::testing::Test {
    protected:
      void SetUp() override { installAutoRegPlugins(); }
  };
}

TEST_F(GruenTest, ParametersComeFromTheAlgorithmGroupOrTheTopLevel) {
  struct Case {
    const char *name;
    Pvl definition;
    const char *log;
  };
  const Case cases[] = {
      {"defaults from a template without any of them", gruenTemplate(),
       "Group = GruenParameters\n"
       "  MaximumIterations          = 30\n"
       "  AffineScaleTolerance       = 0.3\n"
       "  AffineShearTolerance       = 0.3\n"
       "  AffineTranslationTolerance = 0.1\n"
       "  AffineTolerance            = Unbounded\n"
       "  SpiceTolerance             = Unbounded\n"
       "  RadioShiftTolerance        = Unbounded\n"
       "  RadioGainMinTolerance      = Unbounded\n"
       "  RadioGainMaxTolerance      = Unbounded\n"
       "  DefaultRadioGain           = 0.0\n"
       "  DefaultRadioShift          = 0.0\n"
       "End_Group\n"},
      {"top-level keywords, the shear following the scale, first values",
       parse("MaximumIterations = (12, 40)\nAffineScaleTolerance = 0.5\nSpiceTolerance = 2\n"
             "RadioGainMinTolerance = 0.8\nDefaultRadioShift = -3.25\nEnd\n"),
       "Group = GruenParameters\n"
       "  MaximumIterations          = 12\n"
       "  AffineScaleTolerance       = 0.5\n"
       "  AffineShearTolerance       = 0.5\n"
       "  AffineTranslationTolerance = 0.1\n"
       "  AffineTolerance            = Unbounded\n"
       "  SpiceTolerance             = 2.0\n"
       "  RadioShiftTolerance        = Unbounded\n"
       "  RadioGainMinTolerance      = 0.8\n"
       "  RadioGainMaxTolerance      = Unbounded\n"
       "  DefaultRadioGain           = 0.0\n"
       "  DefaultRadioShift          = -3.25\n"
       "End_Group\n"},
  };
  for (const Case &c : cases) {
    Pvl definition = c.definition;
    if (definition.hasObject("AutoRegistration")) {
      Gruen gruen(definition);
      EXPECT_EQ(render(gruen.ParameterLog()).toStdString(), c.log) << c.name;
    }
    else {
      // A definition without the template object only feeds init.
      Pvl base = gruenTemplate();
      Gruen gruen(base);
      // init replaces the parameters of a matcher that already exists. Of the list (12, 40) the
      // first value is used, and the shear tolerance, which is not given, takes the 0.5 of the
      // scale.
      gruen.init(definition);
      EXPECT_EQ(render(gruen.ParameterLog()).toStdString(), c.log) << c.name;
      EXPECT_EQ(gruen.getSpiceConstraint(), 2.0);
      EXPECT_EQ(gruen.getAffineTolerance().shear, 0.5);
    }
  }

  Pvl base = gruenTemplate();
  Gruen gruen(base);
  // The largest double arrives through fourteen significant digits.
  EXPECT_EQ(gruen.getSpiceConstraint(), toDouble(toString(1.7976931348623157e308, 14)));

  Pvl bad = gruenTemplate("MaximumIterations = many\n");
  // The braces matter: with parentheses the statement would declare a new matcher called bad
  // instead of constructing one from the definition.
  EXPECT_THROW(Gruen{bad}, IException);
  Pvl noAlgorithm = parse("Object = AutoRegistration\nEnd_Object\nEnd\n");
  EXPECT_THROW(Gruen{noAlgorithm}, IException);
}

TEST_F(GruenTest, StatisticsBeforeAnyRegistration) {
  Pvl definition = gruenTemplate();
  Gruen gruen(definition);
  // A code outside the list is counted under UnclassifiedErrors. That keyword appears only once
  // there is something to count, as the new matcher at the end of this test shows.
  gruen.logError(12, "not a code of the list");
  Pvl stats = gruen.RegistrationStatistics();
  std::ostringstream failures;
  failures << stats.findGroup("GruenFailures") << "\n";
  EXPECT_EQ(failures.str(),
            "Group = GruenFailures\n"
            "  Name                  = Gruen\n"
            "  Mode                  = Adaptive\n"
            "  NotEnoughPoints       = 0\n"
            "  CholeskyFailed        = 0\n"
            "  EigenSolutionFailed   = 0\n"
            "  AffineNotInvertable   = 0\n"
            "  MaxIterationsExceeded = 0\n"
            "  RadShiftExceeded      = 0\n"
            "  RadGainExceeded       = 0\n"
            "  MaxEigenExceeded      = 0\n"
            "  AffineDistExceeded    = 0\n"
            "  UnclassifiedErrors    = 1\n"
            "End_Group\n");
  const PvlGroup &log = stats.findGroup("GruenStatistics");
  const char *const names[] = {
      "TotalIterations",         "IterationMinimum",     "IterationAverage",
      "IterationMaximum",        "IterationStandardDeviation", "EigenMinimum",
      "EigenAverage",            "EigenMaximum",         "EigenStandardDeviation",
      "RadioShiftMinimum",       "RadioShiftAverage",    "RadioShiftMaximum",
      "RadioShiftStandardDeviation", "RadioGainMinimum", "RadioGainAverage",
      "RadioGainMaximum",        "RadioGainStandardDeviation"};
  ASSERT_EQ(log.keywords(), 17);
  for (int i = 0; i < 17; i++) EXPECT_EQ(log[i].name(), names[i]) << i;
  EXPECT_EQ(QString(log["TotalIterations"][0]), "0");
  // Without a registration there are no values to summarise, so all entries but the iteration
  // total are NULL and not zero.
  for (int i = 1; i < 17; i++) EXPECT_EQ(QString(log[i][0]), "NULL") << i;
  // The registrar's groups come first, then the three of the matcher.
  const int groups = stats.groups();
  // Counting from the end leaves the check independent of how many groups the registrar itself
  // puts in front.
  EXPECT_EQ(stats.group(groups - 3).name(), "GruenFailures");
  EXPECT_EQ(stats.group(groups - 2).name(), "GruenStatistics");
  EXPECT_EQ(stats.group(groups - 1).name(), "GruenParameters");

  Pvl fresh = gruenTemplate();
  Gruen clean(fresh);
  EXPECT_FALSE(clean.RegistrationStatistics().findGroup("GruenFailures").hasKeyword(
      "UnclassifiedErrors"));
}

TEST_F(GruenTest, AnIdenticalWindowConvergesOnTheSecondIteration) {
  Pvl definition = gruenTemplate();
  Gruen gruen(definition);
  place(gruen, Warp());
  ASSERT_EQ(gruen.Register(), AutoReg::SuccessSubPixel);
  const MatchPoint &match = gruen.getLastMatch();
  // Even a perfect start needs a second iteration, which is why a limit of 1 makes the same
  // identical window fail in the constraint test.
  EXPECT_EQ(match.iterations, 2);
  EXPECT_EQ(match.status, 0);
  // The eigenvalues are scaled by the variance of the fit, and an exact fit has a residual of
  // zero, so both are exactly zero.
  EXPECT_EQ(match.analysis.eigenvalues[0], 0.0);
  EXPECT_EQ(match.analysis.eigenvalues[1], 0.0);
  // The outermost ring of the pattern is not used, which leaves 15 - 2 = 13 pixels each way.
  EXPECT_EQ(match.analysis.points, 13 * 13);
  EXPECT_EQ(match.pair.left.x, 50.0);
  EXPECT_EQ(match.pair.left.y, 60.0);
  EXPECT_EQ(match.pair.right.x, 100.0);
  EXPECT_EQ(match.pair.right.y, 200.0);
  EXPECT_EQ(gruen.CubeSample(), 100.0);
  EXPECT_EQ(gruen.CubeLine(), 200.0);
  EXPECT_EQ(gruen.GoodnessOfFit(), 0.0);

  // One registration: the standard deviations have too few values.
  const PvlGroup log = gruen.StatsLog();
  EXPECT_EQ(QString(log["TotalIterations"][0]), "2");
  EXPECT_EQ(QString(log["IterationMinimum"][0]), "2.0");
  EXPECT_EQ(QString(log["IterationAverage"][0]), "2.0");
  EXPECT_EQ(QString(log["IterationMaximum"][0]), "2.0");
  EXPECT_EQ(QString(log["EigenMaximum"][0]), "0.0");
  EXPECT_EQ(QString(log["RadioGainAverage"][0]), "0.0");
  for (const char *prefix : {"Iteration", "Eigen", "RadioShift", "RadioGain"}) {
    EXPECT_EQ(QString(log[QString(prefix) + "StandardDeviation"][0]), "NULL") << prefix;
  }
  // The reset clears the collected minima, averages and deviations but leaves the running total of
  // iterations at 2.
  gruen.resetStats();
  EXPECT_EQ(QString(gruen.StatsLog()["IterationMinimum"][0]), "NULL");
  EXPECT_EQ(QString(gruen.StatsLog()["TotalIterations"][0]), "2");
}

TEST_F(GruenTest, AKnownAffineAndRadiometryAreRecovered) {
  const Warp warps[] = {
      {{{1.0, 0.0, 1.3}, {0.0, 1.0, -0.7}}, 0.0, 0.0},
      {{{1.04, 0.03, 0.6}, {-0.02, 0.97, 1.1}}, 12.0, 0.15},
      {{{0.98, -0.04, -1.4}, {0.05, 1.03, 0.4}}, -20.0, -0.1},
  };
  for (const Warp &warp : warps) {
    Pvl definition = gruenTemplate(Tight);
    Gruen gruen(definition);
    place(gruen, warp);
    ASSERT_EQ(gruen.Register(), AutoReg::SuccessSubPixel);
    const MatchPoint &match = gruen.getLastMatch();
    for (int i = 0; i < 2; i++) {
      for (int j = 0; j < 3; j++) {
        EXPECT_NEAR(match.transform.matrix[i][j], warp.m[i][j], 2e-3) << i << j;
      }
    }
    // The pattern is the gained search: shift and gain come back as given.
    EXPECT_NEAR(match.transform.radiometric.gain, warp.gain, 1e-3);
    EXPECT_NEAR(match.transform.radiometric.shift, warp.shift, 0.1);
    // The match is the search tack moved by the translation: for the first warp 100 + 1.3 = 101.3
    // and 200 - 0.7 = 199.3.
    EXPECT_NEAR(gruen.CubeSample(), 100.0 + warp.m[0][2], 2e-3);
    EXPECT_NEAR(gruen.CubeLine(), 200.0 + warp.m[1][2], 2e-3);
    EXPECT_LT(gruen.GoodnessOfFit(), 1e-3);
    EXPECT_GT(match.iterations, 2);

    // The fit chip holds the last resampling as a full extraction makes it.
    Affine last(match.transform.matrix);
    Chip expected(15, 15);
    // The values are compared exactly, not within a tolerance: repeating the extraction with the
    // reported transform must give the same bits, so the transform and the fit chip have to come
    // from the same iteration.
    gruen.SearchChip()->Extract(expected, last);
    const Chip &fit = *gruen.FitChip();
    for (int l = 1; l <= 15; l++) {
      for (int s = 1; s <= 15; s++) ASSERT_EQ(fit.GetValue(s, l), expected.GetValue(s, l));
    }
    EXPECT_EQ(fit.CubeTackSample(), expected.CubeTackSample());
    EXPECT_EQ(fit.CubeTackLine(), expected.CubeTackLine());
  }
}

TEST_F(GruenTest, AReducedSearchStartsTheRefinementAtItsBestWholePixel) {
  // Too far for the refinement alone from the centre, found by the
  // whole-pixel fit over the chips reduced by two.
  const Warp far{{{1.0, 0.0, 5.4}, {0.0, 1.0, -4.2}}, 0.0, 0.0};
  Pvl definition = gruenTemplate(Tight + "ReductionFactor = 2\n");
  Gruen gruen(definition);
  place(gruen, far);
  ASSERT_EQ(gruen.Register(), AutoReg::SuccessSubPixel);
  // The translation of 5.4 samples and -4.2 lines is added to the tack at full resolution, giving
  // 105.4 and 195.8, even though the start was found on chips reduced by two.
  EXPECT_NEAR(gruen.CubeSample(), 105.4, 2e-3);
  EXPECT_NEAR(gruen.CubeLine(), 195.8, 2e-3);
}

TEST_F(GruenTest, EveryConstraintFailsInItsOrderAndIsCounted) {
  struct Case {
    const char *counter;
    QString keywords;
    QString tolerance;
    Warp warp;
  };
  const Warp shifted{{{1.0, 0.0, 1.3}, {0.0, 1.0, -0.7}}, 0.0, 0.0};
  const Warp bright{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, 50.0, 0.0};
  // The gain limits apply to the whole factor, 1 + gain. A gain of 0.5 makes 1.5, which is above
  // the maximum of 1.2 in one case and below the minimum of 1.6 in the other.
  const Warp gained{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, 0.0, 0.5};
  // Each case breaks one limit by a wide margin; the affine case, for example, moves by about 1.48
  // pixels against a limit of 0.5. The last case breaks both the eigenvalue and the shift limit,
  // and the counter shows which is tested first.
  const Case cases[] = {
      {"MaxIterationsExceeded", "MaximumIterations = 1\n", "10", Warp()},
      {"RadShiftExceeded", "RadioShiftTolerance = 10\n", "10", bright},
      {"RadGainExceeded", "RadioGainMaxTolerance = 1.2\n", "10", gained},
      {"RadGainExceeded", "RadioGainMinTolerance = 1.6\n", "10", gained},
      {"MaxEigenExceeded", Tight, "1e-30", shifted},
      {"AffineDistExceeded", Tight + "AffineTolerance = 0.5\n", "10", shifted},
      // The eigenvalue test comes before the shift test.
      {"MaxEigenExceeded", Tight + "RadioShiftTolerance = 10\n", "1e-30",
       Warp{{{1.0, 0.0, 0.3}, {0.0, 1.0, 0.0}}, 50.0, 0.0}},
  };
  for (const Case &c : cases) {
    Pvl definition = gruenTemplate(c.keywords, c.tolerance);
    Gruen gruen(definition);
    place(gruen, c.warp);
    // Register gives the same result for each of these failures, so the counters are what tells
    // them apart. The second registration shows that they add up on one matcher.
    EXPECT_EQ(gruen.Register(), AutoReg::AdaptiveAlgorithmError) << c.counter;
    EXPECT_EQ(failureCount(gruen, c.counter), 1) << c.counter;
    place(gruen, c.warp);
    gruen.Register();
    EXPECT_EQ(failureCount(gruen, c.counter), 2) << c.counter;
  }

  // A negative shift of any size passes the one-sided shift test.
  Pvl definition = gruenTemplate(Tight + "RadioShiftTolerance = 10\n");
  Gruen gruen(definition);
  place(gruen, Warp{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}, -1000.0, 0.0});
  EXPECT_EQ(gruen.Register(), AutoReg::SuccessSubPixel);
  EXPECT_NEAR(gruen.getLastMatch().transform.radiometric.shift, -1000.0, 1e-6);
}

TEST_F(GruenTest, TheSolutionErrorsAreCountedAsStatusNine) {
  Pvl definition = gruenTemplate("", "10", "50");
  Gruen gruen(definition);
  Chip &pattern = *gruen.PatternChip();
  Chip &search = *gruen.SearchChip();
  place(gruen, Warp());
  Chip fit;

  // Exactly the minimum of usable pixels (84 of 169 at 50 percent) is too few.
  EXPECT_EQ(gruen.MinValidPoints(169), 84);
  Chip sparse(pattern);
  int kept = 0;
  for (int l = 1; l <= 15; l++) {
    for (int s = 1; s <= 15; s++) {
      const bool interior = l > 1 && l < 15 && s > 1 && s < 15;
      // The pixel must be tested before it is counted. With the two statements swapped, the 84th
      // pixel would raise the count to 84 and then be blanked itself, leaving 83.
      if (!(interior && kept < 84)) sparse.SetValue(s, l, Null);
      if (interior && kept < 84) kept++;
    }
  }
  Chip searchCopy(search);
  // The final pair, 16 and 16, is the tack pixel of the 31 x 31 search chip. The result 9 stands
  // for the solution errors in general, and errorCount tells which one occurred.
  EXPECT_EQ(gruen.Registration(searchCopy, sparse, fit, 0, 0, 0, 0, 16, 16), 9);
  EXPECT_EQ(gruen.errorCount(1), 1);
  sparse.SetAllValues(Null);
  searchCopy = search;
  EXPECT_EQ(gruen.Registration(searchCopy, sparse, fit, 0, 0, 0, 0, 16, 16), 9);
  EXPECT_EQ(gruen.errorCount(1), 2);

  // A flat search chip has no gradients: the normal matrix is singular.
  Chip flat(search);
  flat.SetAllValues(100.0);
  EXPECT_EQ(gruen.Registration(flat, pattern, fit, 0, 0, 0, 0, 16, 16), 9);
  EXPECT_EQ(gruen.errorCount(2), 1);

  // A singular seed cannot be inverted.
  AffineRadio singular;
  // With both diagonal elements at zero the linear part of the transform has no inverse.
  singular.matrix[0][0] = singular.matrix[1][1] = 0.0;
  gruen.setAffineRadio(singular);
  searchCopy = search;
  EXPECT_EQ(gruen.Registration(searchCopy, pattern, fit, 0, 0, 0, 0, 16, 16), 9);
  EXPECT_EQ(gruen.errorCount(4), 1);
  // The seed served one registration only.
  searchCopy = search;
  // A result of 1 instead of 9 shows that the singular seed was dropped after the run before, so a
  // caller has to set a seed again for each registration that needs one.
  EXPECT_EQ(gruen.Registration(searchCopy, pattern, fit, 0, 0, 0, 0, 16, 16), 1);

  // The report shows the same counters by name: code 1 is NotEnoughPoints, 2 is CholeskyFailed and
  // 4 is AffineNotInvertable.
  EXPECT_EQ(failureCount(gruen, "NotEnoughPoints"), 2);
  EXPECT_EQ(failureCount(gruen, "CholeskyFailed"), 1);
  EXPECT_EQ(failureCount(gruen, "AffineNotInvertable"), 1);
}

TEST_F(GruenTest, TheWholePixelFitAndTheConstraintsCalledDirectly) {
  Pvl definition = gruenTemplate("MaximumIterations = 10\n");
  Gruen gruen(definition);
  place(gruen, Warp());
  Chip window(*gruen.PatternChip());
  EXPECT_EQ(gruen.MatchAlgorithm(*gruen.PatternChip(), window), 0.0);
  // A direct call of the whole-pixel fit adds one iteration to the total.
  EXPECT_EQ(QString(gruen.StatsLog()["TotalIterations"][0]), "1");
  window.SetAllValues(7.0);
  // A flat window has no gradients to solve with. The fit then returns Null and counts a Cholesky
  // failure instead of throwing.
  EXPECT_EQ(gruen.MatchAlgorithm(*gruen.PatternChip(), window), Null);
  EXPECT_EQ(gruen.errorCount(2), 1);
  // Smaller fits are better and a tie counts as at least as good, in keeping with the ideal fit of
  // zero.
  EXPECT_TRUE(gruen.CompareFits(1.0, 1.0));
  EXPECT_FALSE(gruen.CompareFits(1.5, 1.0));
  EXPECT_EQ(gruen.IdealFit(), 0.0);

  MatchPoint point;
  point.status = 4;
  // A point that already carries an error keeps its status; the limits are not what decides it.
  EXPECT_EQ(gruen.CheckConstraints(point), 4);
  point.status = 0;
  point.iterations = 11;
  // Eleven iterations exceed the limit of 10 set above, which gives code 5.
  EXPECT_EQ(gruen.CheckConstraints(point), 5);
  EXPECT_EQ(gruen.errorCount(5), 1);
  point.iterations = 3;
  point.analysis.eigenvalues[0] = point.analysis.eigenvalues[1] = 0.0;
  EXPECT_EQ(gruen.CheckConstraints(point), 0);
  // A maximum of 3 and not 11 shows that the rejected point was left out of the statistics and the
  // accepted one was taken in.
  EXPECT_EQ(QString(gruen.StatsLog()["IterationMaximum"][0]), "3.0");
}

TEST_F(GruenTest, EightOrFewerUsablePixelsEndInTheEigenFailureNeverAnException) {
  // In place, the fit leaves no residual (a variance of 0 / 0); moved and
  // brightened, it converges with one, and so with an infinite variance.
  // Seven pixels in place give the eight parameters only through rounding,
  // and their exact fit leaves a variance of 0 / -1.
  Warp moved;
  moved.m[0][2] = 0.2;
  moved.m[1][2] = -0.1;
  moved.shift = 0.3;
  const struct {
    const char *name;
    Warp warp;
    int leftOut;
  } cases[] = {{"eight in place", Warp(), -1},
               {"eight moved and brightened", moved, -1},
               {"seven in place", Warp(), 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The tiny percentage lets eight of 169 pixels past the check for enough points; at 50 percent
    // the run would end there and never reach the error analysis.
    Pvl definition = gruenTemplate("", "10", "0.001");
    Gruen gruen(definition);
    place(gruen, c.warp);
    Chip pattern = fewUsablePixels(*gruen.PatternChip(), c.leftOut);
    Chip search(*gruen.SearchChip());
    Chip fit;
    EXPECT_EQ(gruen.Registration(search, pattern, fit, 0, 0, 0, 0, 16, 16), 9);
    EXPECT_EQ(gruen.errorCount(3), 1);
    // Registration returns the general 9, while the match keeps the specific code 3 for the
    // eigenvalue failure.
    EXPECT_EQ(gruen.getLastMatch().status, 3);
    EXPECT_EQ(gruen.getLastMatch().analysis.points, c.leftOut < 0 ? 8 : 7);
  }
}

TEST_F(GruenTest, AnErrorAnalysisWithoutDegreesOfFreedomFailsForAnyResidual) {
  Pvl definition = gruenTemplate();
  Gruen gruen(definition);
  // Eight points for eight parameters leave a variance of 0 / 0 or of an
  // infinity, and fewer one of zero or below, none of which makes
  // eigenvalues to judge a fit by.
  struct Case {
    const char *name;
    BigInt points;
    double squareSum;
    double coupling;
  };
  const Case cases[] = {{"no residual", 8, 0.0, 0.25},
                        {"a residual with coupled translations", 8, 1.0, 0.25},
                        {"a residual with independent translations", 8, 1.0, 0.0},
                        {"seven points without a residual", 7, 0.0, 0.25},
                        {"seven points with a residual", 7, 1.0, 0.25},
                        {"no point", 0, 0.0, 0.0}};
  BigInt failures = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GMatrix inverse = gruen.Identity(8);
    // Elements 0 and 3 belong to the two translations. Setting both mirrored elements keeps the
    // matrix symmetric.
    inverse[0][3] = inverse[3][0] = c.coupling;
    const FitAnalysis analysis = gruen.errorAnalysis(c.points, c.squareSum, inverse);
    EXPECT_EQ(analysis.status, 3);
    // All the cases share one matcher, so the counter has to grow by exactly one for each.
    EXPECT_EQ(gruen.errorCount(3), ++failures);
  }

  GMatrix inverse = gruen.Identity(8);
  inverse[0][3] = inverse[3][0] = 0.25;
  // Nine points leave one degree of freedom, so the variance is 1.0 / (9 - 8) = 1. The translation
  // block with 1 on its diagonal and 0.25 beside it then has the eigenvalues 1 + 0.25 and 1 -
  // 0.25, the larger one first.
  const FitAnalysis analysis = gruen.errorAnalysis(9, 1.0, inverse);
  EXPECT_EQ(analysis.status, 0);
  EXPECT_NEAR(analysis.eigenvalues[0], 1.25, 1e-12);
  EXPECT_NEAR(analysis.eigenvalues[1], 0.75, 1e-12);
}

TEST_F(GruenTest, CholeskyAndJacobiFollowTheirRules) {
  Pvl definition = gruenTemplate();
  Gruen gruen(definition);

  GMatrix a(3, 3);
  const double values[3][3] = {{4, 2, 0.4}, {2, 5, 1}, {0.4, 1, 3}};
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) a[i][j] = values[i][j];
  }
  GVector p(3);
  GMatrix factor = gruen.Choldc(a, p);
  // The diagonal of the factor is returned in p, not in the matrix: the square root of 4 is 2, and
  // the element below it is 2 / 2 = 1.
  EXPECT_EQ(p[0], 2.0);
  EXPECT_EQ(factor[1][0], 1.0);
  EXPECT_EQ(factor[0][1], 2.0);  // the upper triangle keeps the input
  // Solving for the columns of the identity gives the inverse, which the loop confirms by
  // multiplying it with the untouched input values.
  GMatrix inverse = gruen.Cholsl(factor, p, gruen.Identity(3), gruen.Identity(3));
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      double sum = 0.0;
      for (int k = 0; k < 3; k++) sum += values[i][k] * inverse[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14);
    }
  }
  // A negative diagonal element rules out a positive definite matrix, since the factor would need
  // the square root of a negative number.
  a[2][2] = -1.0;
  expectError([&] { gruen.Choldc(a, p); }, IException::ProgrammerError,
              "Choldc failed - matrix not postive definite");

  GMatrix sym(2, 2);
  sym[0][0] = 2.0;
  sym[0][1] = sym[1][0] = 1.0;
  sym[1][1] = 2.0;
  GVector evals;
  GMatrix evecs;
  gruen.Jacobi(sym, evals, evecs, 50);
  // The expected order, largest first, relies on this sort, which moves the vectors together with
  // their values.
  gruen.EigenSort(evals, evecs);
  EXPECT_NEAR(evals[0], 3.0, 1e-14);
  EXPECT_NEAR(evals[1], 1.0, 1e-14);
  // The eigenvector for 3 is (1, 1) divided by the square root of 2. Its sign is arbitrary, so the
  // size is checked here and the equality of the two components next.
  EXPECT_NEAR(std::fabs(evecs[0][0]), std::sqrt(0.5), 1e-14);
  EXPECT_NEAR(evecs[0][0], evecs[1][0], 1e-14);

  // With values that are not numbers the rotations cannot converge, so the limit of 50 has to end
  // the loop with an error.
  GMatrix nan(2, 2, std::nan(""));
  expectError([&] { gruen.Jacobi(nan, evals, evecs, 50); }, IException::ProgrammerError,
              "Too many iterations in Jacobi");

  // Among equal eigenvalues the last one moves to the front with its vector.
  GVector ties(3);
  ties[0] = 1.0;
  ties[1] = 2.0;
  ties[2] = 2.0;
  GMatrix vectors = gruen.Identity(3);
  gruen.EigenSort(ties, vectors);
  // Eigenvectors are columns. The values 1, 2, 2 start with the unit vectors in order; the third
  // column comes to the front, the second stays, and the first ends up last.
  EXPECT_EQ(ties[0], 2.0);
  EXPECT_EQ(vectors[2][0], 1.0);
  EXPECT_EQ(vectors[1][1], 1.0);
  EXPECT_EQ(vectors[0][2], 1.0);

  // The eight elements are the six of the affine transform plus the radiometric shift and gain.
  expectError([] { AffineRadio(GVector(7, 0.0)); }, IException::ProgrammerError,
              "Alpha array for AffineRadio must have 8 elements  but has 7");
}

TEST_F(GruenTest, SubsearchChipsAreWrittenForOneRegistrationOnly) {
  TemporaryFolder folder;
  Pvl definition = gruenTemplate();
  Gruen gruen(definition);
  // These two registrations write nothing but are counted, so the one that follows is number 3, as
  // its file names show.
  for (int i = 0; i < 2; i++) {
    place(gruen, Warp());
    gruen.Register();
  }
  const QString prefix = folder.path() + "/sub";
  gruen.WriteSubsearchChips(prefix);
  place(gruen, Warp());
  ASSERT_EQ(gruen.Register(), AutoReg::SuccessSubPixel);
  EXPECT_TRUE(QFile::exists(prefix + "C000003I000.cub"));
  // One file is written for each iteration, numbered from zero, and an identical window takes two.
  EXPECT_TRUE(QFile::exists(prefix + "C000003I001.cub"));
  EXPECT_FALSE(QFile::exists(prefix + "C000003I002.cub"));
  place(gruen, Warp());
  gruen.Register();
  // Still two files: the request was used up by the registration before this one, so it has to be
  // repeated for each registration to be recorded.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(GruenTest, TheDefaultSeedAndTheFactory) {
  Pvl definition = gruenTemplate("DefaultRadioShift = 5\nDefaultRadioGain = 0.25\n");
  Gruen gruen(definition);
  // Construction alone does not put the default seed into the last match, although the definition
  // asks for a shift of 5. It is there after the two calls below, with no registration made, and
  // so the match still has no valid left point.
  EXPECT_EQ(gruen.getLastMatch().transform.radiometric.shift, 0.0);
  gruen.setAffineRadio();
  gruen.init(definition);
  EXPECT_EQ(gruen.getLastMatch().transform.radiometric.shift, 5.0);
  EXPECT_EQ(gruen.getLastMatch().transform.radiometric.gain, 0.25);
  EXPECT_FALSE(gruen.getLastMatch().pair.left.isValid());

  // The caller owns the matcher that the factory creates.
  std::unique_ptr<AutoReg> made(AutoRegFactory::Create(definition));
  ASSERT_NE(dynamic_cast<Gruen *>(made.get()), nullptr);
  EXPECT_EQ(made->AlgorithmName(), "Gruen");
}

TEST_F(GruenTest, TheDefaultDefinitionIsReadOncePerMatcher) {
  Gruen gruen;
  EXPECT_EQ(gruen.PatternChip()->Samples(), 15);
  EXPECT_EQ(gruen.SearchChip()->Samples(), 30);
  EXPECT_EQ(QString(gruen.ParameterLog()["MaximumIterations"][0]), "30");
  EXPECT_EQ(QString(gruen.ParameterLog()["AffineTolerance"][0]), "Unbounded");
  EXPECT_EQ(QString(Gruen::getDefaultParameters().findGroup("Algorithm", Pvl::Traverse)["Name"][0]),
            "Gruen");

  // Without the data area's file the reader's error names it.
  TemporaryFolder folder;
  // The matcher above has already read the defaults. The error expected from the next one shows
  // that each construction goes back to the file and does not reuse the earlier document.
  setPreference("DataDirectory", "Base", folder.path());
  try {
    Gruen missing;
    // Reached only if the constructor does not throw.
    ADD_FAILURE() << "a matcher without its default definition";
  }
  catch (IException &e) {
    EXPECT_TRUE(e.toString(false).contains("pairmatch.adaptgruen.p1515s3030.def"))
        << e.toString(false).toStdString();
  }
  // The preference outlives this matcher, so it must be put back, or later matchers would look for
  // their defaults in the temporary folder.
  setPreference("DataDirectory", "Base", TestEnvironment::instance().baseDataDirectory());
}

// Matchers made from the default definition on two threads at once, while
// a third refills the shared document.
TEST(GruenThreads, MatchersAreMadeFromTheDefaultsOnTwoThreads) {
  Gruen first;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; t++) {
    threads.emplace_back([] {
      for (int i = 0; i < 5; i++) {
        Gruen made;
        // Each thread constructs five matchers, and every one must get the complete definition,
        // whose tolerance is 0.2, even while the document is being refilled.
        EXPECT_EQ(made.Tolerance(), 0.2);
      }
    });
  }
  threads.emplace_back([] {
    for (int i = 0; i < 5; i++) Gruen::getDefaultParameters();
  });
  // All threads must be joined before the vector goes out of scope, because destroying a thread
  // that is still joinable ends the program.
  for (std::thread &thread : threads) thread.join();
}

