/*
 * Checks how a registrar is built from a PVL template: the defaults, the optional keywords, the
 * refusals, the two reports and the factory's choice of plugin. A TemplateText holds the template
 * in pieces; a test changes a piece, and the fixture writes it to a file, reads it as a Pvl and
 * passes it to AutoRegFactory::Create. The plugin libraries and the registry must be in the test
 * installation before that, which SetUp sees to. Failures are mostly compared as rendered text,
 * where "no failure" stands for success. Unnamed skips the factory where the base constructor or a
 * template without a name is to be tested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <QDir>
#include <QFile>

#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "AutoRegPlugins.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! An algorithm of this test alone, for templates that name none.
  class Unnamed : public AutoReg {
    public:
      // Hands the template straight to the base constructor, so neither a Name nor a plugin is
      // looked up first.
      explicit Unnamed(Pvl &templatePvl) : AutoReg(templatePvl) {}
      QString AlgorithmName() const override { return "Unnamed"; }
      double IdealFit() const override { return 1.0; }
      // No test here runs a registration, so a constant equal to IdealFit is enough.
      double MatchAlgorithm(Chip &, Chip &) override { return 1.0; }
  };

  /**
   * A registration template: the required keywords and what the case adds,
   * as lines of PVL placed in each group ("Algorithm", "PatternChip",
   * "SearchChip"), a SurfaceModel group inside the object, or text after
   * the object.
   */
  struct TemplateText {
    // Each piece ends with a newline, so a test can append or prepend further keyword lines
    // without joining two of them.
    QString algorithm = "Name = PearsonCorrelation\nTolerance = 0.7\n";
    QString pattern = "Samples = 15\nLines = 15\n";
    QString search = "Samples = 31\nLines = 31\n";
    // Null by default, which leaves the SurfaceModel group out and the registrar on its defaults.
    QString surface;
    QString after;

    QByteArray text() const {
      QString pvl = "Object = AutoRegistration\n";
      // A null string leaves the whole group out, while an empty but non-null one writes a group
      // without keywords. Use QString() to drop a group, not "".
      if (!algorithm.isNull()) pvl += "Group = Algorithm\n" + algorithm + "End_Group\n";
      if (!pattern.isNull()) pvl += "Group = PatternChip\n" + pattern + "End_Group\n";
      pvl += "Group = SearchChip\n" + search + "End_Group\n";
      if (!surface.isNull()) pvl += "Group = SurfaceModel\n" + surface + "End_Group\n";
      // The text in "after" lands between the end of the object and the closing End, so it is
      // still read but belongs to no object.
      pvl += "End_Object\n" + after + "End\n";
      return pvl.toUtf8();
    }
  };

  //! The keywords of a group as "name = value" lines, in order.
  QString linesOf(const PvlGroup &group) {
    QString lines;
    for (int i = 0; i < group.keywords(); i++) {
      // Takes only the first value of a keyword, which is enough for the single-valued keywords of
      // the reports.
      lines += group[i].name() + " = " + QString(group[i][0]) + "\n";
    }
    return lines;
  }

  class AutoRegTemplateTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Writes the registry afresh for each test. The factory reads it when a registrar is made,
        // so this has to come first.
        installAutoRegPlugins();
        // Set again before each test, so a registry lying in the folder the tests run from does
        // not count, even if an earlier test left the preference on.
        allowCurrentFolder(false);
      }

      QString templateFile(const TemplateText &text, const QString &name = "template.def") {
        return m_folder.writeFile(name, text.text());
      }

      // The Pvl lives only as long as this call, while tests ask the registrar for its template
      // afterwards, so the registrar must hold its own copy of what it reports.
      std::unique_ptr<AutoReg> create(const TemplateText &text) {
        Pvl pvl(templateFile(text));
        return std::unique_ptr<AutoReg>(AutoRegFactory::Create(pvl));
      }

      //! The rendering of what making the registrar raised, or "no failure".
      QString failureFor(const TemplateText &text) {
        return failureOf([&] { create(text); });
      }

      // The first entry of a wrapped failure, ending in the newline after which the cause follows.
      // It fits only templates written under the default name template.def.
      QString improper() const {
        return "**USER ERROR** Improper format for AutoReg PVL [" + m_folder.filePath("template.def") +
               "].\n";
      }

      TemporaryFolder m_folder;
  };
}

TEST_F(AutoRegTemplateTest, AMinimalTemplateGivesTheDefaults) {
  std::unique_ptr<AutoReg> reg = create(TemplateText());
  EXPECT_EQ(reg->AlgorithmName(), "PearsonCorrelation");
  EXPECT_EQ(reg->Tolerance(), 0.7);
  EXPECT_TRUE(reg->SubPixelAccuracy());
  EXPECT_EQ(reg->ReductionFactor(), 1);
  EXPECT_EQ(reg->PatternValidPercent(), 50.0);
  EXPECT_EQ(reg->SubsearchValidPercent(), 50.0);
  EXPECT_EQ(reg->PatternZScoreMinimum(), 1.0);
  EXPECT_EQ(reg->SurfaceModelWindowSize(), 5);
  EXPECT_EQ(reg->SurfaceModelDistanceTolerance(), 1.5);
  EXPECT_EQ(reg->GradientFilterType(), AutoReg::None);
  EXPECT_EQ(reg->GradientFilterString(), "None");
  // The smallest positive normal double, so a tolerance of zero lies below it.
  EXPECT_EQ(reg->MostLenientTolerance(), 2.2250738585072014e-308);
  EXPECT_EQ(reg->PatternChip()->Samples(), 15);
  EXPECT_EQ(reg->SearchChip()->Lines(), 31);
  EXPECT_EQ(reg->PatternChip()->GetValidMinimum(), ValidMinimum);
  // The largest finite double: without a ValidMaximum no finite value is too high.
  EXPECT_EQ(reg->SearchChip()->GetValidMaximum(), 1.7976931348623157e308);
  EXPECT_EQ(reg->PatternChip()->GetReadInterpolator(), Interpolator::CubicConvolutionKernel);
  // Before any registration the results are Null, not zero, so they cannot be taken for a real fit
  // or position.
  EXPECT_EQ(reg->GoodnessOfFit(), Null);
  EXPECT_EQ(reg->ChipSample(), Null);
  double minimum = 0.0, maximum = 0.0;
  reg->ZScores(minimum, maximum);
  EXPECT_EQ(minimum, Null);
  EXPECT_EQ(maximum, Null);
  EXPECT_EQ(reg->FitChip()->GetValue(5, 5), Null);
}

TEST_F(AutoRegTemplateTest, EveryOptionalKeywordIsApplied) {
  TemplateText text;
  // Appended to the required keywords, since replacing the piece would drop Name and Tolerance and
  // make the template fail.
  text.algorithm += "ChipInterpolator = BiLinearType\nSubpixelAccuracy = False\n"
                    "ReductionFactor = 2\nGradient = Sobel\n";
  text.pattern += "ValidMinimum = 10\nValidMaximum = 200\nMinimumZScore = 2.5\nValidPercent = 80\n";
  text.search += "ValidMinimum = 5\nValidMaximum = 250\nSubchipValidPercent = 100\n";
  text.surface = "DistanceTolerance = 2.5\nWindowSize = 3\n";
  std::unique_ptr<AutoReg> reg = create(text);
  EXPECT_FALSE(reg->SubPixelAccuracy());
  EXPECT_EQ(reg->ReductionFactor(), 2);
  EXPECT_EQ(reg->GradientFilterType(), AutoReg::Sobel);
  EXPECT_EQ(reg->GradientFilterString(), "Sobel");
  EXPECT_EQ(reg->PatternZScoreMinimum(), 2.5);
  EXPECT_EQ(reg->PatternValidPercent(), 80.0);
  EXPECT_EQ(reg->SubsearchValidPercent(), 100.0);
  EXPECT_EQ(reg->SurfaceModelDistanceTolerance(), 2.5);
  EXPECT_EQ(reg->SurfaceModelWindowSize(), 3);
  EXPECT_EQ(reg->PatternChip()->GetValidMinimum(), 10.0);
  EXPECT_EQ(reg->PatternChip()->GetValidMaximum(), 200.0);
  EXPECT_EQ(reg->SearchChip()->GetValidMinimum(), 5.0);
  EXPECT_EQ(reg->SearchChip()->GetValidMaximum(), 250.0);
  // The interpolator of the template reaches the pattern and search chips and their reduced
  // copies. The fit chip keeps cubic convolution, as the check after the loop shows.
  for (Chip *chip : {reg->PatternChip(), reg->SearchChip(), reg->ReducedPatternChip(),
                     reg->ReducedSearchChip()}) {
    EXPECT_EQ(chip->GetReadInterpolator(), Interpolator::BiLinearKernel);
  }
  EXPECT_EQ(reg->FitChip()->GetReadInterpolator(), Interpolator::CubicConvolutionKernel);
}

TEST_F(AutoRegTemplateTest, OnlyTheExactTrueTurnsSubPixelAccuracyOn) {
  for (const char *value : {"True", "true", "Yes", "TRUE"}) {
    TemplateText text;
    text.algorithm += QString("SubpixelAccuracy = ") + value + "\n";
    // "true", "Yes" and "TRUE" do not fail but turn the accuracy off, although leaving the keyword
    // out leaves it on.
    EXPECT_EQ(create(text)->SubPixelAccuracy(), QString(value) == "True") << value;
  }
}

TEST_F(AutoRegTemplateTest, ASurfaceModelOutsideTheObjectIsIgnored) {
  TemplateText text;
  // Both values are acceptable and differ from the defaults, so they would show if this group were
  // read.
  text.after = "Group = SurfaceModel\nDistanceTolerance = 3\nWindowSize = 7\nEnd_Group\n";
  std::unique_ptr<AutoReg> reg = create(text);
  EXPECT_EQ(reg->SurfaceModelDistanceTolerance(), 1.5);
  EXPECT_EQ(reg->SurfaceModelWindowSize(), 5);
}

TEST_F(AutoRegTemplateTest, RefusedValuesAreWrappedInTheTemplatesError) {
  struct Case {
    // A pointer to member lets each row say which piece of the template its lines go into.
    QString TemplateText::*group;
    QString lines;
    QString cause;  // empty: accepted
  };
  const QString user = "**USER ERROR** ";
  // The rows sit on the edges of the ranges: a window of 3 is accepted while 1 and 4 are refused,
  // and 100 percent is accepted while 0 and 100.5 are refused. Equal limits are refused as well.
  // The cause keeps its own type, be it user, programmer or unclassified error, under an outer
  // entry that is a user error. Texts are compared whole, so spacing and punctuation count.
  const Case cases[] = {
      {&TemplateText::algorithm, "ReductionFactor = 0\n",
       user + "Invalid value for Algorithm ReductionFactor [0].  Must greater than or equal to 1."},
      {&TemplateText::algorithm, "ChipInterpolator = Linear\n",
       user + "Invalid Interpolator type.  Cannot use [Linear] to load chip."},
      {&TemplateText::algorithm, "Gradient = sobel\n",
       user + "Invalid Gradient type.  Cannot use [sobel] to filter chip."},
      {&TemplateText::surface, "WindowSize = 4\n",
       user + "Invalid value for SurfaceModel WindowSize [4].  Must be an odd number greater "
              "than or equal to 3."},
      {&TemplateText::surface, "WindowSize = 1\n",
       user + "Invalid value for SurfaceModel WindowSize [1].  Must be an odd number greater "
              "than or equal to 3."},
      {&TemplateText::surface, "WindowSize = 3\n", ""},
      {&TemplateText::surface, "DistanceTolerance = 0\n",
       user + "Invalid value for SurfaceModel DistanceTolerance [0.0].  Must greater than 0.0."},
      {&TemplateText::pattern, "ValidPercent = 100\n", ""},
      {&TemplateText::pattern, "ValidPercent = 0\n",
       user + "Invalid value for PatternChip ValidPercent [0.0].  Must be greater than 0.0 and "
              "less than or equal to 100.0 (Default is 50.0)."},
      {&TemplateText::pattern, "ValidPercent = 100.5\n",
       user + "Invalid value for PatternChip ValidPercent [100.5].  Must be greater than 0.0 "
              "and less than or equal to 100.0 (Default is 50.0)."},
      {&TemplateText::pattern, "MinimumZScore = -1\n",
       user + "Invalid value for PatternChip MinimumZScore [-1.0].  Must be greater than 0.0. "
              "(Default is 1.0)."},
      {&TemplateText::search, "SubchipValidPercent = 0.0\n",
       user + "Invalid value for SearchChip SubchipValidPercent [0.0]].  Must be greater than "
              "0.0 and less than or equal to 100.0 (Default is 50.0)."},
      {&TemplateText::pattern, "ValidMinimum = 10\nValidMaximum = 10\n",
       "**PROGRAMMER ERROR** Unable to set valid chip range to [10.0, 10.0]. First parameter "
       "must be smaller than the second."},
      {&TemplateText::search, "Samples = 0\n",
       user + "Unable to set chip size to [0, 31]. Samples and lines must be greater than zero."},
      {&TemplateText::pattern, "Samples = abc\n",
       "**ERROR** Failed to convert string [abc] to an integer."},
      {&TemplateText::algorithm, "Tolerance = high\n",
       "**ERROR** Failed to convert string [high] to a double."},
  };
  for (const Case &c : cases) {
    TemplateText text;
    // A reference into text, so the assignment below changes the template itself. For the null
    // surface piece, adding the lines also makes the group appear.
    QString &lines = text.*(c.group);
    // A keyword given twice counts by its first value, so a case's keyword goes first.
    lines = c.lines + lines;
    EXPECT_EQ(failureFor(text), c.cause.isEmpty() ? "no failure" : improper() + c.cause)
        << c.lines.toStdString();
  }
}

TEST_F(AutoRegTemplateTest, MissingPartsAreWrappedAndAMissingObjectIsNot) {
  TemplateText noTolerance;
  noTolerance.algorithm = "Name = PearsonCorrelation\n";
  const QString missing = failureFor(noTolerance);
  // Compared by its beginning only, as the rest of the keyword's message is not fixed here.
  EXPECT_TRUE(missing.startsWith(improper() + "**ERROR** PVL Keyword [Tolerance] does not exist"))
      << missing.toStdString();

  TemplateText noPattern;
  // Null, not empty, so the PatternChip group itself is missing.
  noPattern.pattern = QString();
  EXPECT_TRUE(failureFor(noPattern).startsWith(improper())) << failureFor(noPattern).toStdString();

  // Built in memory, a template has no file name to give.
  Pvl inMemory;
  std::istringstream stream(noTolerance.text().toStdString());
  stream >> inMemory;
  // The wrapper is still added, with empty brackets where the file name would stand.
  EXPECT_TRUE(failureOf([&] { Unnamed reg(inMemory); })
                  .startsWith("**USER ERROR** Improper format for AutoReg PVL [].\n"));

  Pvl noObject(m_folder.writeFile("empty.def", "Object = Other\nEnd_Object\nEnd\n"));
  const QString objectMissing = failureOf([&] { Unnamed reg(noObject); });
  // A missing AutoRegistration object is reported without the wrapper, unlike a missing group or
  // keyword inside it. The check after this one is needed too, because "no failure" would also
  // pass here.
  EXPECT_FALSE(objectMissing.startsWith("**USER ERROR** Improper format")) << objectMissing.toStdString();
  EXPECT_NE(objectMissing, "no failure");
}

TEST_F(AutoRegTemplateTest, ChipSizesAreCheckedBeforeAnythingIsAllocated) {
  const QString limit = "].  Must be less than or equal to 65535.";
  struct Case {
    QString pattern;
    QString cause;
  };
  // 4294967311 is 2^32 + 15, so cut to 32 bits it would pass as 15, and -10737418244 would become
  // the positive 2147483644; both must be judged at full width. 65535 by 3 is within both limits.
  // 8193 by 8192 has sides that are allowed, but its product of 67117056 exceeds 67108864, which
  // is 8192 squared.
  const Case cases[] = {
      {"Samples = 65535\nLines = 3\n", ""},
      {"Samples = 65536\nLines = 15\n",
       "**USER ERROR** Invalid value for PatternChip Samples [65536" + limit},
      {"Samples = 15\nLines = 99999999999\n",
       "**USER ERROR** Invalid value for PatternChip Lines [99999999999" + limit},
      {"Samples = 4294967311\nLines = 15\n",
       "**USER ERROR** Invalid value for PatternChip Samples [4294967311" + limit},
      {"Samples = -10737418244\nLines = 9\n",
       "**USER ERROR** Unable to set chip size to [-10737418244, 9]. Samples and lines must be "
       "greater than zero."},
      {"Samples = 0\nLines = 9\n",
       "**USER ERROR** Unable to set chip size to [0, 9]. Samples and lines must be greater "
       "than zero."},
      {"Samples = 8193\nLines = 8192\n",
       "**USER ERROR** Invalid value for PatternChip Samples [8193] and Lines [8192].  Their "
       "product must be less than or equal to 67108864."},
  };
  for (const Case &c : cases) {
    TemplateText text;
    // Replaces the piece instead of adding to it, so the sizes of the case are the only ones in
    // the group.
    text.pattern = c.pattern;
    EXPECT_EQ(failureFor(text), c.cause.isEmpty() ? "no failure" : improper() + c.cause)
        << c.pattern.toStdString();
  }
  TemplateText search;
  // Both sides are too large, and Samples is the one reported. The message names SearchChip, so
  // the same limit holds for either chip.
  search.search = "Samples = 100000\nLines = 100000\n";
  EXPECT_EQ(failureFor(search),
            improper() + "**USER ERROR** Invalid value for SearchChip Samples [100000" + limit);
}

TEST_F(AutoRegTemplateTest, ARefusedSetterKeepsTheOldValue) {
  std::unique_ptr<AutoReg> reg = create(TemplateText());
  expectError([&] { reg->SetPatternValidPercent(0.0); }, IException::UserError,
              "Invalid value for PatternChip ValidPercent [0.0].  Must be greater than 0.0 and "
              "less than or equal to 100.0 (Default is 50.0).");
  EXPECT_EQ(reg->PatternValidPercent(), 50.0);
  // 6 is refused for being even, and the window stays at its default.
  EXPECT_THROW(reg->SetSurfaceModelWindowSize(6), IException);
  EXPECT_EQ(reg->SurfaceModelWindowSize(), 5);
  // The tolerance has no range check: even a negative value is taken.
  reg->SetTolerance(-3.0);
  EXPECT_EQ(reg->Tolerance(), -3.0);
}

TEST_F(AutoRegTemplateTest, TheTemplateReportGivesTheTemplatesOwnTexts) {
  TemplateText text;
  text.algorithm += "ChipInterpolator = NearestNeighborType\nSubpixelAccuracy = Yes\n"
                    "ReductionFactor = 3\nGradient = None\n";
  text.pattern = "Samples = 15\nLines = 17\nValidMinimum = 1.50\nValidMaximum = 4000\n"
                 "MinimumZScore = 1.5\nValidPercent = 60\n";
  text.search = "Samples = 45\nLines = 47\nValidMinimum = 2\nValidMaximum = 3000\n"
                "SubchipValidPercent = 70\n";
  text.surface = "DistanceTolerance = 2\nWindowSize = 7\n";
  std::unique_ptr<AutoReg> reg = create(text);
  // The setters move the values in force away from the template's 60 and 70, so the report below
  // shows which of the two it uses.
  reg->SetPatternValidPercent(80.0);
  reg->SetSubsearchValidPercent(90.0);
  // The report quotes the template's text as written: 1.50 keeps its zero, and SubpixelAccuracy
  // reads Yes although that value turns the accuracy off. Calling it is not free of effects, since
  // it also resets the two valid percents.
  const PvlGroup report = reg->RegTemplate();
  EXPECT_EQ(report.name(), "AutoRegistration");
  EXPECT_EQ(linesOf(report),
            "Algorithm = PearsonCorrelation\nTolerance = 0.7\nSubpixelAccuracy = Yes\n"
            "ReductionFactor = 3\nGradient = None\nPatternSamples = 15\nPatternLines = 17\n"
            "PatternMinimum = 1.50\nPatternMaximum = 4000\nMinimumZScore = 1.5\n"
            "ValidPercent = 60\nSearchSamples = 45\nSearchLines = 47\nSearchMinimum = 2\n"
            "SearchMaximum = 3000\nSubchipValidPercent = 70\nDistanceTolerance = 2\n"
            "WindowSize = 7\n");
  // Reporting the valid percents applies them again.
  EXPECT_EQ(reg->PatternValidPercent(), 60.0);
  EXPECT_EQ(reg->SubsearchValidPercent(), 70.0);

  // Keywords the template does not give are left out of this report, not filled in with their
  // defaults.
  const PvlGroup minimal = create(TemplateText())->RegTemplate();
  EXPECT_EQ(linesOf(minimal), "Algorithm = PearsonCorrelation\nTolerance = 0.7\n"
                              "PatternSamples = 15\nPatternLines = 15\nSearchSamples = 31\n"
                              "SearchLines = 31\n");

  TemplateText unnamed;
  // The constructor accepts a template without a Name, and the lack shows only when the report
  // asks for it.
  unnamed.algorithm = "Tolerance = 0.5\n";
  Pvl pvl(templateFile(unnamed, "unnamed.def"));
  Unnamed reg2(pvl);
  const QString missing = failureOf([&] { reg2.RegTemplate(); });
  EXPECT_TRUE(missing.startsWith("**ERROR** PVL Keyword [Name] does not exist")) << missing.toStdString();
}

// A template saved by a user in UTF-8, its comments and texts outside
// ASCII, in a folder named so, reads and is saved back whole.
TEST_F(AutoRegTemplateTest, TextOutsideAsciiReadsAndIsSavedBackWhole) {
  TemplateText text;
  // The comment stands directly above Name and so belongs to that keyword, which is where it is
  // looked for below. The Note is quoted because it contains a space.
  text.algorithm = "# Réglé par Jérôme: Ωmega λόγος\nName = PearsonCorrelation\n"
                   "Tolerance = 0.7\nNote = \"地図 smile🙂\"\n";
  text.search = "Samples = 31\nLines = 31\nOrigin = Ωmega/地図/🙂.cub\n";
  const QString folder = m_folder.filePath(QString::fromUtf8("modèles Ωmega 地図🙂"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QString::fromUtf8("/réglé.def");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.text());
  // Closed so that the bytes are on disk before the Pvl reads the same path.
  file.close();

  Pvl pvl(path);
  std::unique_ptr<AutoReg> reg(AutoRegFactory::Create(pvl));
  EXPECT_EQ(reg->AlgorithmName(), "PearsonCorrelation");
  const PvlGroup &algorithm = reg->RegistrationTemplate().findGroup("Algorithm");
  EXPECT_EQ(QString::fromUtf8("地図 smile🙂"), QString(algorithm["Note"]));
  // Asserted because comment(0) is read next and needs at least one comment.
  ASSERT_EQ(1, algorithm["Name"].comments());
  EXPECT_EQ(QString::fromUtf8("# Réglé par Jérôme: Ωmega λόγος"), algorithm["Name"].comment(0));

  Pvl saved;
  // Saves the object held by the registrar, not the Pvl read from the file, so the texts must have
  // survived the registrar's construction too.
  saved.addObject(reg->RegistrationTemplate());
  const QString savedPath = folder + QString::fromUtf8("/sauvé Ωmega.def");
  saved.write(savedPath);
  const QByteArray bytes = contentsOf(savedPath);
  // Bytes that are not valid UTF-8 decode to replacement characters, which encode to other bytes,
  // so the two sides agree only for valid text.
  EXPECT_EQ(bytes, QString::fromUtf8(bytes).toUtf8()) << "not UTF-8";
  Pvl back(savedPath);
  std::ostringstream original, again;
  original << pvl;
  again << back;
  // Both are rendered through the same stream operator, so a difference comes from the content and
  // not from the layout of the original file.
  EXPECT_EQ(original.str(), again.str());
  EXPECT_NE(std::string::npos, again.str().find("Ωmega/地図/🙂.cub"));
}

TEST_F(AutoRegTemplateTest, TheUpdatedTemplateGivesTheValuesInForce) {
  std::unique_ptr<AutoReg> reg = create(TemplateText());
  // Changed after construction, so the report must take these from the registrar and not from the
  // template's text.
  reg->SetSubPixelAccuracy(false);
  reg->SetPatternZScoreMinimum(1.25);
  const QString common = "Algorithm = PearsonCorrelation\nTolerance = 0.7\n";
  const QString rest = "ReductionFactor = 1\nGradient = None\nPatternSamples = 15\n"
                       "PatternLines = 15\nMinimumZScore = 1.25\nValidPercent = 50.0\n"
                       "SearchSamples = 31\nSearchLines = 31\nSubchipValidPercent = 50.0\n";
  PvlGroup off = reg->UpdatedTemplate();
  EXPECT_EQ(off.name(), "AutoRegistration");
  // With sub-pixel accuracy off, the two surface model keywords are absent; switching it on gives
  // 14 keywords.
  EXPECT_EQ(off.keywords(), 12);
  EXPECT_EQ(linesOf(off), common + "SubpixelAccuracy = False\n" + rest);
  reg->SetSubPixelAccuracy(true);
  // Here defaults are written out, unlike in RegTemplate, and numbers are rendered anew: the
  // window size of 5 appears as 5.0.
  EXPECT_EQ(linesOf(reg->UpdatedTemplate()), common + "SubpixelAccuracy = True\n" + rest +
                                                 "DistanceTolerance = 1.5\nWindowSize = 5.0\n");
}

TEST_F(AutoRegTemplateTest, TheFactoryMakesTheAlgorithmTheTemplateNames) {
  TemplateText difference;
  difference.algorithm = "Name = MeanAbsoluteDifference\nTolerance = 5\n";
  EXPECT_EQ(create(difference)->AlgorithmName(), "MeanAbsoluteDifference");

  // The Algorithm group may sit anywhere in the template.
  Pvl nested(m_folder.writeFile(
      "nested.def", "Object = AutoRegistration\nObject = Inner\nGroup = Algorithm\n"
                    "Name = PearsonCorrelation\nTolerance = 0.5\nEnd_Group\nEnd_Object\n"
                    "Group = PatternChip\nSamples = 5\nLines = 5\nEnd_Group\n"
                    "Group = SearchChip\nSamples = 9\nLines = 9\nEnd_Group\nEnd_Object\nEnd\n"));
  // Both the name that selects the plugin and the tolerance come from the group inside Inner,
  // while the chip groups lie directly in the AutoRegistration object.
  std::unique_ptr<AutoReg> made(AutoRegFactory::Create(nested));
  EXPECT_EQ(made->Tolerance(), 0.5);
}

TEST_F(AutoRegTemplateTest, TheFactorysFailuresNameTheRegistryAndTheLibrary) {
  const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
  auto named = [](const QString &name) {
    TemplateText text;
    text.algorithm = "Name = " + name + "\nTolerance = 0.5\n";
    return text;
  };
  const QString unknown = failureFor(named("Bogus"));
  Pvl registry(lib + "/AutoReg.plugin");
  // The expected text comes from doing the same lookup on the same registry file, which shows that
  // the factory passes this error on without adding to it.
  EXPECT_EQ(unknown, failureOf([&] { registry.findGroup("Bogus"); }));

  EXPECT_EQ(failureFor(named("Missing")),
            "**ERROR** Unable to find plugin [MissingPlugin] in shared library [" + lib +
                "/tavi_no_such_library].");
  // This library exists but lacks the routine. Only the folder is fixed in the comparison, as the
  // file name of the library is left open.
  const QString unresolved = failureFor(named("Unresolved"));
  EXPECT_TRUE(unresolved.startsWith("**ERROR** Unable to find plugin [NoSuchRoutine] in shared "
                                    "library [" + lib + "/"))
      << unresolved.toStdString();
  // The routine is found and called but gives no registrar, which the factory turns into an error
  // instead of returning null.
  EXPECT_EQ(failureFor(named("Nothing")),
            programmerError("The plugin for registration algorithm [Nothing] made no registrar"));

  TemplateText noName;
  noName.algorithm = "Tolerance = 0.5\n";
  // The factory reads Name before it makes a registrar, so this failure lacks the improper format
  // entry that the constructor adds to its own.
  EXPECT_TRUE(failureFor(noName).startsWith("**ERROR** PVL Keyword [Name] does not exist"));
}

TEST_F(AutoRegTemplateTest, TheInstalledRegistryNamesTheLibrarysOwnMatcher) {
  Pvl installed;
  // Read from the built registry itself, because the one installed for the tests also holds the
  // test groups.
  std::istringstream stream(builtAutoRegRegistry().toStdString());
  stream >> installed;
  const PvlGroup &gruen = installed.findGroup("Gruen");
  EXPECT_EQ(QString(gruen["Library"][0]), "tavi");
  EXPECT_EQ(QString(gruen["Routine"][0]), "GruenPlugin");
}

TEST_F(AutoRegTemplateTest, ARegistryInTheCurrentFolderCountsOnlyWhenThePreferencesAllowIt) {
  TemporaryFolder here;
  // The current folder belongs to the whole process, so it is remembered here and put back before
  // the test ends.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  // The crafted registry makes a correlation template give the difference
  // algorithm, from a library of the current folder when there is one.
  here.writeFile("AutoReg.plugin", "Group = PearsonCorrelation\n  Library = tavi_test_autoreg\n"
                                   "  Routine = MeanAbsoluteDifferencePlugin\nEnd_Group\nEnd\n");
  const QString made = create(TemplateText())->AlgorithmName();
  // The template and the folder stay the same between the two calls, so a different algorithm can
  // only come from this preference.
  allowCurrentFolder(true);
  const QString allowed = create(TemplateText())->AlgorithmName();
  allowCurrentFolder(false);
  QDir::setCurrent(previous);
  // Checked after the preference and the folder are restored. The template names
  // PearsonCorrelation both times; what changes is the registry that maps the name to a routine.
  EXPECT_EQ(made, "PearsonCorrelation");
  EXPECT_EQ(allowed, "MeanAbsoluteDifference");
}
