/*
 * Captures standard output around single CheckStatus calls to pin which percentages Progress
 * prints at which step, both with and without an Application, and checks the errors for wrong step
 * counts. The bar and its increment come from the UserInterface preferences, which the cases set
 * before constructing a Progress. The first CheckStatus reports the start, so a run of N steps
 * takes N + 1 calls and one more is an error.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "Application.h"
#include "IException.h"
#include "Preference.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ProgramCommandLine.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::ProgramCommandLine;

namespace {
  // Changes the store shared by the process and does not restore it, so each case sets both values
  // for itself.
  void setPreferences(const QString &progressBar, const QString &percent) {
    PvlGroup &ui = Preference::Preferences().findGroup("UserInterface");
    ui.addKeyword(PvlKeyword("ProgressBar", progressBar), PvlContainer::Replace);
    ui.addKeyword(PvlKeyword("ProgressBarPercent", percent), PvlContainer::Replace);
  }

  //! What each CheckStatus call writes to standard output, call by call.
  std::vector<std::string> outputPerCheck(Progress &progress, int checks) {
    std::vector<std::string> outputs;
    for (int check = 0; check < checks; check++) {
      testing::internal::CaptureStdout();
      progress.CheckStatus();
      outputs.push_back(testing::internal::GetCapturedStdout());
    }
    return outputs;
  }

  // Both ends are included. Lines below 100 end in a carriage return, so a terminal overwrites
  // them, and 100 ends in a newline: 80 to 100 by 10 gives two returns and then the newline.
  std::string percents(int from, int to, int step) {
    std::string text;
    for (int percent = from; percent <= to; percent += step) {
      text += std::to_string(percent) + (percent < 100 ? "% Processed\r" : "% Processed\n");
    }
    return text;
  }

}

TEST(Progress, TerminalSeriesWithoutAnApplication) {
  struct Case {
    int steps;
    const char *increment;
    std::vector<std::string> expected;
  };
  // Each call prints every increment reached since the last one. With 3 steps by 10, one step is
  // 33 percent and prints 10 to 30, two are 66 and print 40 to 60, and the third prints 70 to 100.
  // With 4 steps, 25 percent reaches only 20. Zero steps print the text alone, with no percentage.
  const std::vector<Case> cases = {
    {3, "10", {"Working\n0% Processed\r", percents(10, 30, 10), percents(40, 60, 10),
               percents(70, 100, 10)}},
    {4, "10", {"Working\n0% Processed\r", "10% Processed\r20% Processed\r",
               percents(30, 50, 10), "60% Processed\r70% Processed\r",
               percents(80, 100, 10)}},
    {1, "2", {"Working\n0% Processed\r", percents(2, 100, 2)}},
    {2, "5", {"Working\n0% Processed\r", percents(5, 50, 5), percents(55, 100, 5)}},
    {0, "1", {"Working\n"}},
  };

  for (const Case &c : cases) {
    setPreferences("On", c.increment);
    Progress progress;
    progress.SetMaximumSteps(c.steps);
    EXPECT_EQ(c.expected, outputPerCheck(progress, c.expected.size()))
        << c.steps << " steps, increment " << c.increment;
    EXPECT_EQ("**PROGRAMMER ERROR** Step exceeds maximumSteps in [Progress::CheckStatus].",
              failureOf([&] { progress.CheckStatus(); }));
  }
}

TEST(Progress, ThousandStepsReportOnlyAtTheIncrements) {
  setPreferences("on", "10");
  Progress progress;
  progress.SetText("Counting");
  progress.SetMaximumSteps(1000);
  // One call more than there are steps, so index 100 stands for 100 of 1000 steps, or 10 percent,
  // and its neighbours print nothing.
  std::vector<std::string> outputs = outputPerCheck(progress, 1001);
  EXPECT_EQ("Counting\n0% Processed\r", outputs[0]);
  EXPECT_EQ("", outputs[99]);
  EXPECT_EQ("10% Processed\r", outputs[100]);
  EXPECT_EQ("", outputs[101]);
  EXPECT_EQ("100% Processed\n", outputs[1000]);
}

TEST(Progress, QuietWhenTheBarIsOffOrDisplayDisabled) {
  // Only "on", in whatever case, turns the bar on; "Yes" counts as off.
  setPreferences("Yes", "10");
  Progress quiet;
  quiet.SetMaximumSteps(2);
  EXPECT_EQ(std::vector<std::string>(3, ""), outputPerCheck(quiet, 3));
  // Steps are counted even when nothing is printed, so the limit still applies to a quiet run.
  EXPECT_EQ(3, quiet.CurrentStep());

  setPreferences("ON", "10");
  Progress disabled;
  disabled.DisableAutomaticDisplay();
  disabled.SetMaximumSteps(1);
  EXPECT_EQ(std::vector<std::string>(2, ""), outputPerCheck(disabled, 2));
}

TEST(Progress, ReportsGoThroughTheApplicationObject) {
  setPreferences("On", "10");
  ProgramCommandLine stretch("stretch");
  {
    // The inner block ends the Application before iApp is checked. While it exists, its name is
    // put in front of the text, but not in front of the percentages.
    Application app(stretch.argc(), stretch.argv());
    Progress progress;
    progress.SetText("Stretching");
    progress.SetMaximumSteps(1);
    EXPECT_EQ(std::vector<std::string>({"stretch: Stretching\n0% Processed\r",
                                        percents(10, 100, 10)}),
              outputPerCheck(progress, 2));

    setPreferences("Off", "10");
    Progress unprinted;
    unprinted.SetMaximumSteps(1);
    EXPECT_EQ(std::vector<std::string>(2, ""), outputPerCheck(unprinted, 2));
  }
  // Destroying the Application clears the global pointer; otherwise later cases would report
  // through an object that is gone.
  EXPECT_EQ(nullptr, iApp);
}

TEST(Progress, TextTakesEffectAtTheNextStart) {
  setPreferences("On", "10");
  Progress progress;
  progress.SetMaximumSteps(1);
  outputPerCheck(progress, 1);
  progress.SetText("Second");
  // The series already under way prints only percentages. The new text appears once
  // SetMaximumSteps starts another series.
  EXPECT_EQ(percents(10, 100, 10), outputPerCheck(progress, 1)[0]);
  progress.SetMaximumSteps(1);
  EXPECT_EQ("Second\n0% Processed\r", outputPerCheck(progress, 1)[0]);
}

TEST(Progress, StepErrors) {
  setPreferences("Off", "10");
  Progress progress;
  EXPECT_EQ("**PROGRAMMER ERROR** Value for [steps] must be greater than or equal to zero in "
            "[Progress::SetMaximumSteps].", failureOf([&] { progress.SetMaximumSteps(-1); }));
  EXPECT_EQ("**PROGRAMMER ERROR** Value for [steps] must not be zero in [Progress::AddSteps].",
            failureOf([&] { progress.AddSteps(0); }));

  progress.SetMaximumSteps(10);
  for (int step = 0; step < 3; step++) {
    progress.CheckStatus();
  }
  // A negative count is accepted while the new maximum still covers the steps taken: 10 - 5 = 5
  // with 3 done.
  progress.AddSteps(-5);
  EXPECT_EQ(5, progress.MaximumSteps());

  progress.SetMaximumSteps(10);
  for (int step = 0; step < 7; step++) {
    progress.CheckStatus();
  }
  EXPECT_EQ("**PROGRAMMER ERROR** Step exceeds maximumSteps in [Progress::AddSteps].",
            failureOf([&] { progress.AddSteps(-5); }));
  // The maximum is changed before the error is raised, so it stays at 5 although 7 steps have been
  // taken.
  EXPECT_EQ(5, progress.MaximumSteps());

  Progress fresh;
  fresh.SetMaximumSteps(2);
  // 2 - 2 = 0 is refused here, while SetMaximumSteps itself accepts zero.
  EXPECT_EQ("**PROGRAMMER ERROR** Maximum steps must be greater than zero in "
            "[Progress::AddSteps].", failureOf([&] { fresh.AddSteps(-2); }));
}

TEST(Progress, OnlyIncrementsThatDivideAHundred) {
  // The constructor checks the increment even with the bar off. This leaves 3 in the shared store,
  // so a Progress constructed later needs a valid value set first.
  setPreferences("Off", "3");
  EXPECT_EQ("**USER ERROR** Invalid preference for [ProgressBarPercent] in group "
            "[UserInterface] must be 1, 2, 5, or 10.", failureOf([] { Progress progress; }));
}
