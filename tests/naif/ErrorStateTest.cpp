/*
 * Exercises the toolkit's error state through its C calls: how a failure is worded and raised,
 * what the current action does to later calls, and how the state is cleared. A message is set with
 * setmsg_c, its markers are filled one at a time, and sigerr_c raises it. The state lasts from
 * call to call, so under the RETURN action a failure has to be cleared with reset_c before the
 * next one can be observed.
 */
#include <gtest/gtest.h>

#include <string>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

class ErrorStateTest : public ToolkitFixture {};

TEST_F(ErrorStateTest, ReturnModeKeepsTheFirstFailureAndSkipsLaterCalls) {
  setmsg_c("Value # of # is bad: #.");
  // Each call fills the first marker still left, so their order decides which value lands where.
  // The double is written with 14 significant digits: 64.184 becomes 6.4184000000000E+01.
  errint_c("#", 7);
  errch_c("#", "  RADII  ");
  errdp_c("#", 64.184);
  sigerr_c("SPICE(BADVALUE)");
  EXPECT_TRUE(failed_c());
  EXPECT_TRUE(return_c());

  setmsg_c("A second failure.");
  sigerr_c("SPICE(SECOND)");
  furnsh_c("/no/such/kernel.tls");
  EXPECT_EQ(shortMessage(), "SPICE(BADVALUE)");
  EXPECT_EQ(longMessage(), "Value 7 of RADII is bad: 6.4184000000000E+01.");
  // ktotal_c returns before writing its output while a failure stands, so the -1 survives.
  SpiceInt count = -1;
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, -1);

  reset_c();
  EXPECT_FALSE(failed_c());
  EXPECT_FALSE(return_c());
  EXPECT_EQ(shortMessage(), "");
  EXPECT_EQ(longMessage(), "");
}

TEST_F(ErrorStateTest, ShortMessagesAreCutOnlyToTheCallersBuffer) {
  sigerr_c("SPICE(AVERYLONGSHORTMESSAGETEXT)");
  EXPECT_EQ(shortMessage(), "SPICE(AVERYLONGSHORTMESSAGETEXT)");
  // Room for 25 characters and the terminating zero, which cuts the 32-character message after
  // MESSA.
  char small[26];
  getmsg_c("short", sizeof(small), small);
  EXPECT_EQ(std::string(small), "SPICE(AVERYLONGSHORTMESSA");
}

TEST_F(ErrorStateTest, ActionsAndPrintListsReadBackAsSet) {
  char action[32];
  erract_c("GET", sizeof(action), action);
  EXPECT_EQ(std::string(action), "RETURN");
  char report[] = "report";
  erract_c("SET", 0, report);
  erract_c("GET", sizeof(action), action);
  EXPECT_EQ(std::string(action), "REPORT");

  char list[64] = "short, traceback";
  errprt_c("SET", 0, list);
  errprt_c("GET", sizeof(list), list);
  EXPECT_EQ(std::string(list), "SHORT, TRACEBACK");
  char none[] = "NONE";
  errprt_c("SET", 0, none);
  errprt_c("GET", sizeof(list), list);
  EXPECT_EQ(std::string(list), "NONE");

  // REPORT records the failure but lets later calls run and replace it.
  sigerr_c("SPICE(FIRST)");
  sigerr_c("SPICE(SECOND)");
  EXPECT_TRUE(failed_c());
  EXPECT_FALSE(return_c());
  EXPECT_EQ(shortMessage(), "SPICE(SECOND)");
}

TEST_F(ErrorStateTest, IgnoreRecordsNothing) {
  char ignore[] = "IGNORE";
  erract_c("SET", 0, ignore);
  setmsg_c("Not kept.");
  sigerr_c("SPICE(IGNORED)");
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(shortMessage(), "");
}

TEST_F(ErrorStateTest, BadActionIsItselfAFailure) {
  char bogus[] = "EXPLODE";
  erract_c("SET", 0, bogus);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDACTION)");
  char action[32];
  // Without the reset, the RETURN action would keep INVALIDACTION and hide the INVALIDOPERATION
  // expected below.
  reset_c();
  erract_c("GET", sizeof(action), action);
  EXPECT_EQ(std::string(action), "RETURN");
  erract_c("PUT", sizeof(action), action);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDOPERATION)");
}

TEST_F(ErrorStateTest, CheckOutMustMatchTheLastCheckIn) {
  chkin_c("outer");
  chkin_c("inner");
  chkout_c("inner");
  // The first check-out removed inner, so outer is now the latest name and does not match.
  chkout_c("inner");
  EXPECT_EQ(shortMessage(), "SPICE(NAMESDONOTMATCH)");
  reset_c();
  chkout_c("outer");
  EXPECT_FALSE(failed_c());
}

TEST_F(ErrorStateTest, MarkersAreReplacedOnceAndMissingMarkersIgnored) {
  setmsg_c("## and #");
  errint_c(" # ", -3);
  errint_c("@", 5);
  sigerr_c("SPICE(X)");
  EXPECT_EQ(longMessage(), "-3# and #");
}

// A long message keeps at most 1840 bytes, less a UTF-8 letter the limit
// would split: a missing kernel in a folder named in another script, as
// furnsh_c reports it, and the same name put into a message with errch_c.
// A byte that is not UTF-8 is a letter of its own.
TEST_F(ErrorStateTest, LongMessagesAreCutAtAWholeLetter) {
  const std::string start = "The kernel file [";
  struct Case {
    std::string letter;
    size_t bytesBeforeTheLimit;
    size_t kept;
  };
  const Case cases[] = {
    {"\u5730\u56f3", 1, 1839}, {"\u5730\u56f3", 2, 1838}, {"\u00e9", 1, 1839},
    {"\U0001F642", 3, 1837}, {"\u5730", 0, 1840}, {"\xe9\xb0", 1, 1840},
  };
  for (const Case &c : cases) {
    // The opening text has 17 bytes, so the first case pads with 1840 - 17 - 1 = 1822 letters. Its
    // three-byte letter then starts at offset 1839 and would be split, which leaves 1839 bytes.
    std::string name = std::string(1840 - start.size() - c.bytesBeforeTheLimit, 'a') + c.letter + "/k.bsp";
    std::string expected = (start + name).substr(0, c.kept);
    furnsh_c(name.c_str());
    EXPECT_EQ(longMessage(), expected) << c.letter;
    // Both halves expect the same text, so without this reset the second check would pass on the
    // message left by furnsh_c.
    reset_c();
    setmsg_c("The kernel file [#");
    errch_c("#", name.c_str());
    sigerr_c("SPICE(NOSUCHFILE)");
    EXPECT_EQ(longMessage(), expected) << c.letter;
    reset_c();
  }
}

TEST_F(ErrorStateTest, EqstrIgnoresCaseAndAllWhiteSpace) {
  EXPECT_TRUE(eqstr_c("SPICE(UNKNOWNFRAME)", " spice( unknown frame ) "));
  EXPECT_TRUE(eqstr_c("", " \t\n"));
  EXPECT_FALSE(eqstr_c("SPICE(UNKNOWNFRAME)", "SPICE(UNKNOWNFRAMES)"));
}

TEST(ErrorStateDeathTest, DefaultActionPrintsAndEndsTheProcess) {
  // The statement runs in a child process, so neither the exit nor the changed action reaches the
  // other tests.
  EXPECT_EXIT(
      {
        char action[] = "DEFAULT";
        erract_c("SET", 0, action);
        setmsg_c("The end.");
        sigerr_c("SPICE(FATAL)");
      },
      ::testing::ExitedWithCode(1), "SPICE\\(FATAL\\)");
}

}
