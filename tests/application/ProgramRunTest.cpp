/*
 * Runs the probe program as a separate process and compares its exit status, output streams and
 * files with exact expected text. A test sets up RunPreferences, builds a ProgramRunner from them,
 * writes input files, changes the environment if needed, and then calls run, which returns status,
 * out, err and whether the process crashed. Text that differs between machines and moments passes
 * through ProgramRunner::masked before it is compared. Runs of one runner share its folder and
 * environment, so in many tests a later run depends on the files an earlier one left. The
 * installation root is shared by the tests as well, so what is added there has to be removed
 * again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"

#include "ProgramRunner.h"
#include "TestEnvironment.h"

using namespace Tavi::Testing;

namespace {
  //! The history entry of a probe run, as its session log and history write it.
  std::string programHeader(const std::string &parameters) {
    // The asterisk and <programs> stand where masked replaces a time or a path, so this text
    // matches only masked output. The parameters are inserted as they are: each line needs its
    // four blanks of indentation and its line feed.
    return "Object = probe\n"
           "  TaviVersion       = \"7.1.0 2024-05-06 | stable\"\n"
           "  ProgramVersion    = 2024-03-01\n"
           "  ProgramPath       = <programs>\n"
           "  ExecutionDateTime = *\n"
           "  HostName          = testhost\n"
           "  UserName          = tester\n"
           "  Description       = \"Exercises the program run\"\n"
           "\n"
           "  Group = UserParameters\n" +
           parameters + "  End_Group\n";
  }

  //! The lock on a file as another run holds it, until it is let go.
  class HeldLock {
    public:
      // O_CREAT makes a missing lock file, but its folder has to exist. flock blocks until the
      // lock is free and belongs to this opening of the file, so a run that opens the file itself
      // conflicts with it. O_CLOEXEC matters because a program started meanwhile would otherwise
      // inherit the descriptor and keep the lock after release().
      explicit HeldLock(const QString &file)
          : m_descriptor(::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)),
            m_held(m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX) == 0) {}
      ~HeldLock() { release(); }
      // A copy would close the same descriptor a second time, by then perhaps another file's.
      HeldLock(const HeldLock &) = delete;
      HeldLock &operator=(const HeldLock &) = delete;

      bool held() const { return m_held; }
      // Closing the descriptor lets the lock go. The -1 makes a second call harmless, which the
      // destructor relies on after an explicit release.
      void release() {
        if (m_descriptor >= 0) ::close(m_descriptor);
        m_descriptor = -1;
        m_held = false;
      }

    private:
      // Declared before m_held because members are initialised in this order and m_held locks the
      // opened descriptor.
      int m_descriptor;
      bool m_held;
  };

  // Indented by two blanks because the group stands inside the program's object in the log.
  const std::string Accounting = "  Group = Accounting\n"
                                "    ConnectTime = *\n"
                                "    CpuTime     = *\n"
                                "  End_Group\n";

  // The groups as a LOG run prints them on standard output: outside an object, so without the
  // indentation they have in the session log.
  const std::string LoggedGroups = "Group = Results\n"
                                  "  From  = a.cub\n"
                                  "  Count = 3\n"
                                  "End_Group\n"
                                  "\n"
                                  "Group = More\n"
                                  "  Done = Yes\n"
                                  "End_Group\n";

  // The chain is printed from the outermost error to its cause. The first line's type, USER ERROR,
  // gives the exit status 2.
  const std::string FailureText = "**USER ERROR** Cannot process [x.cub].\n"
                                 "**I/O ERROR** Unable to read [x.cub].\n";

  //! What a run whose report goes to a full disk tells on standard error.
  const std::string FullReportDisk =
      "**WARNING** Unable to write the run-time information report\n"
      "**I/O ERROR** Unable to write debugging log file [/dev/full].\n";

  QString root() {
    return TestEnvironment::instance().taviRoot();
  }
}

TEST(ProgramRun, SingleRunLogsEachGroupAndWritesTheSessionLogFile) {
  RunPreferences preferences;
  // Written in lower case here and as "On" in other tests; both switch the session log file on.
  preferences.fileOutput = "on";
  ProgramRunner runner(preferences);
  // The line has to survive the run, which shows that the log is appended when fileAccess is left
  // at the runner's default.
  runner.write("print.prt", "earlier\n");

  const ProgramResult result = runner.run({"FROM=a.cub"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(LoggedGroups, result.out);
  EXPECT_EQ("", result.err);
  // Appended, with no "End" line, the accounting last.
  EXPECT_EQ("earlier\n" +
                programHeader("    FROM   = a.cub\n    ACTION = LOG\n    COUNT  = 3\n") +
                "\n  Group = Results\n    From  = a.cub\n    Count = 3\n  End_Group\n"
                "\n  Group = More\n    Done = Yes\n  End_Group\n\n" +
                Accounting + "End_Object\n\n\n",
            ProgramRunner::masked(runner.read("print.prt")));
}

TEST(ProgramRun, TerminalOutputEchoesTheWholeLogOnceAtTheEnd) {
  ProgramRunner runner;
  // -VERBOSE turns the terminal log on for this run without a preference. ACTION=L is accepted as
  // short for LOG, but the log keeps the value as it was typed.
  const ProgramResult result = runner.run({"FROM=a.cub", "-VERBOSE", "ACTION=L"});
  EXPECT_EQ(0, result.status);
  // Here the groups appear just once, inside the object, and not also singly as in LoggedGroups.
  // The terminal's log closes with an "End" line, which the session log file does not have.
  EXPECT_EQ(programHeader("    FROM   = a.cub\n    ACTION = L\n    COUNT  = 3\n") +
                "\n  Group = Results\n    From  = a.cub\n    Count = 3\n  End_Group\n"
                "\n  Group = More\n    Done = Yes\n  End_Group\n\n" +
                Accounting + "End_Object\nEnd\n",
            ProgramRunner::masked(result.out));
  // "(no file)" is what read returns for a file that does not exist; nobody asked for file output
  // in this run.
  EXPECT_EQ("(no file)", runner.read("print.prt"));
}

TEST(ProgramRun, FailureGoesToStandardErrorWithItsTypeAsExitStatus) {
  RunPreferences preferences;
  preferences.fileOutput = "On";
  // In contrast to the appending run above, the earlier line must be gone from the file
  // afterwards.
  preferences.fileAccess = "overwrite";
  ProgramRunner runner(preferences);
  runner.write("print.prt", "replaced\n");

  const ProgramResult result = runner.run({"FROM=x.cub", "ACTION=FAIL"});
  // The chain holds types 2 and 4; the exit status follows its first error.
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(FailureText, result.err);
  // The chosen option's exclusion keeps COUNT out of the entry; no accounting after an error.
  EXPECT_EQ(programHeader("    FROM   = x.cub\n    ACTION = FAIL\n") +
                "\n  Group = Error\n    Program = <programs>/probe\n    Class   = \"USER ERROR\"\n"
                "    Code    = 2\n    Message = \"Cannot process [x.cub]\"\n    File    = probe.cpp\n"
                "    Line    = 9\n  End_Group\n"
                "\n  Group = Error\n    Program = <programs>/probe\n    Class   = \"I/O ERROR\"\n"
                "    Code    = 4\n    Message = \"Unable to read [x.cub]\"\n    File    = probe.cpp\n"
                "    Line    = 7\n  End_Group\nEnd_Object\n\n\n",
            ProgramRunner::masked(runner.read("print.prt")));
}

// Under "ulimit -f" a write past the limit fails with its error, as on a
// full disk: the program ends with the error's type and message instead of
// being ended by the system's signal, and what fitted below the limit stays.
TEST(ProgramRun, AWritePastTheFileSizeLimitFailsWithItsError) {
  ProgramRunner runner;
  // FROM is eight bytes long and the limit is four, so "abcd" reaches the file and the rest is
  // refused.
  const ProgramResult result =
      runner.runWithFileSizeLimit(4, {"FROM=abcdefgh", "ACTION=WRITE", "TO=out.txt"});
  EXPECT_FALSE(result.crashed);
  // 4 is the type of an I/O error, so the program reported the failure itself.
  EXPECT_EQ(4, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("**I/O ERROR** Unable to write [out.txt].\n", result.err);
  EXPECT_EQ("abcd", runner.read("out.txt"));
}

TEST(ProgramRun, FailureWithTerminalOutputShowsTheWholeLogOnStandardError) {
  RunPreferences preferences;
  preferences.terminalOutput = "On";
  ProgramRunner runner(preferences);
  const ProgramResult result = runner.run({"FROM=x.cub", "ACTION=FAIL"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("", result.out);
  // With the terminal log on, the object takes the place of the plain error lines, and all of it
  // goes to standard error: standard output stays empty even though the log was asked for on the
  // terminal.
  EXPECT_TRUE(startsWith(ProgramRunner::masked(result.err), programHeader("    FROM   = x.cub\n    ACTION = FAIL\n") +
                              "\n  Group = Error\n"));
  const std::string end = "  End_Group\nEnd_Object\nEnd\n";
  EXPECT_EQ(end, result.err.substr(result.err.size() - end.size()));
}

TEST(ProgramRun, AnExceptionOfAnotherClassEndsTheRunAsAnUnclassifiedError) {
  RunPreferences preferences;
  preferences.fileOutput = "On";
  preferences.fileAccess = "overwrite";
  ProgramRunner runner(preferences);
  // The first kind carries a text of its own, which becomes the message. The second has none to
  // offer, so a fixed sentence stands in for it.
  const struct {
    const char *thrown;
    std::string message;
  } cases[] = {
      {"std", "Ran out of sky [x.cub]"},
      {"other", "An exception of unknown type ended the run"},
  };
  for (const auto &c : cases) {
    runner.environment().insert("PROBE_THROW", c.thrown);
    // The log is overwritten by each run, so the text looked for below cannot be left over from
    // the case before.
    const ProgramResult result = runner.run({"FROM=x.cub"});
    EXPECT_EQ(1, result.status) << c.thrown;
    EXPECT_FALSE(result.crashed) << c.thrown;
    EXPECT_EQ("**ERROR** " + c.message + ".\n", result.err);
    EXPECT_TRUE(contains(runner.read("print.prt"),
                         "    Code    = 1\n    Message = \"" + c.message + "\"\n"))
        << runner.read("print.prt");
  }

  // In a batch run it ends only its row.
  runner.environment().insert("PROBE_THROW", "std");
  runner.write("rows.lis", "a\nb\n");
  const ProgramResult batch = runner.run(
      {"FROM=$1", "-BATCHLIST=rows.lis", "-ONERROR=CONTINUE", "-ERRLIST=errors.lis"});
  // Both rows fail, since -ONERROR=CONTINUE goes on after the first, and the batch still ends with
  // the errors' type. In the error list each column is followed by a blank, hence "a " and "b ".
  EXPECT_EQ(1, batch.status);
  EXPECT_EQ("**ERROR** Ran out of sky [a].\n**ERROR** Ran out of sky [b].\n", batch.err);
  EXPECT_EQ("a \nb \n", runner.read("errors.lis"));
}

// A batch list Windows Notepad wrote: the byte-order mark before its first
// row is no part of that row's value (the error names each row's value).
TEST(ProgramRun, ABatchListWithAByteOrderMarkAndCrlfLinesRunsItsRows) {
  ProgramRunner runner;
  runner.environment().insert("PROBE_THROW", "std");
  // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part of
  // the escape \xBF.
  runner.write("windows.lis", "\xEF\xBB\xBF" "a\r\nb\r\n");
  const ProgramResult windows =
      runner.run({"FROM=$1", "-BATCHLIST=windows.lis", "-ONERROR=CONTINUE"});
  // The thrown message puts the value in brackets, so a byte-order mark or a carriage return left
  // in it would show up here.
  EXPECT_EQ("**ERROR** Ran out of sky [a].\n**ERROR** Ran out of sky [b].\n", windows.err);
}

TEST(ProgramRun, ProgressOnTheTerminal) {
  ProgramRunner runner;
  const ProgramResult result = runner.run({"ACTION=PROGRESS"});
  EXPECT_EQ(0, result.status);
  // The carriage return lets the next percentage overwrite the last one on a terminal; a line feed
  // follows only the final 100%.
  EXPECT_EQ("probe: Working\n37% Processed\r100% Processed\n", result.out);
}

TEST(ProgramRun, CommandLineErrors) {
  // Reserved names may be shortened in either case as long as one name fits: -l fits both -LAST
  // and -LOG, and -p fits -PREFERENCE as well as -PID, which is accepted although the list of
  // choices does not name it. Option values ignore case too: "Continue" is recognised, and what
  // fails is the missing -BATCHLIST. -GUI and -PID exclude each other in either order. -RESTORE
  // without a value looks for a file with an empty name, hence the empty brackets.
  const struct {
    QStringList arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"=x"}, 2, "**USER ERROR** Unknown parameter [=x].\n"},
      {{"X=(a"}, 2, "**USER ERROR** Invalid array format [(a].\n"},
      {{"NAMES=(a)b"}, 2, "**USER ERROR** Invalid array format [(a)b].\n"},
      {{"NAMES=(a\\"}, 2, "**USER ERROR** Invalid array format [(a\\].\n"},
      {{"BOGUS=1"}, 2, "**USER ERROR** Invalid command line.\n**USER ERROR** Unknown parameter [BOGUS].\n"},
      {{"-l"}, 2, "**USER ERROR** Ambiguous Reserve Parameter [-L]. Please clarify.\n"},
      {{"-p=1"}, 2, "**USER ERROR** Ambiguous Reserve Parameter [-P]. Please clarify.\n"},
      {{"-guix"}, 2,
       "**USER ERROR** Invalid Reserve Parameter Option [-GUIX]. Choices are  [-GUI,-NOGUI,"
       "-BATCHLIST,-LAST,-RESTORE,-WEBHELP,-HELP,-ERRLIST,-ONERROR,-SAVE,-INFO,-PREFERENCE,-LOG,"
       "-VERBOSE].\n"},
      {{"-onerror=(a,b)"}, 2, "**USER ERROR** Invalid value for reserve parameter [-ONERROR].\n"},
      {{"-onerror=never"}, 2,
       "**USER ERROR** [never] is an invalid value for -ONERROR, options are ABORT or CONTINUE.\n"},
      {{"-onerror=Continue"}, 2,
       "**USER ERROR** -ERRLIST and -ONERROR=continue cannot be used without  the -BATCHLIST "
       "option.\n"},
      {{"-errlist="}, 2, "**USER ERROR** -ERRLIST expects a file name.\n"},
      {{"-PID=12", "-GUI"}, 1, "**ERROR** -GUI and -PID are incompatible arguments.\n"},
      {{"-GUI", "-PID=12"}, 1, "**ERROR** -GUI and -PID are incompatible arguments.\n"},
      {{"-PID=twelve"}, 1, "**ERROR** Failed to convert string [twelve] to an integer.\n"},
      {{"-LAST"}, 2, "**USER ERROR** The history file [$HOME/.Tavi/history/probe.par] does not exist.\n"},
      {{"-RESTORE"}, 2, "**USER ERROR** The history file [] does not exist.\n"},
      {{"-BATCHLIST=none.lis"}, 2, "**USER ERROR** The batchlist file [none.lis] could not be opened.\n"},
      {{"COUNT=0"}, 2,
       "**USER ERROR** Parameter [COUNT] must be greater than or equal to [1].\n"},
  };
  ProgramRunner runner;
  for (const auto &c : cases) {
    const ProgramResult result = runner.run(c.arguments);
    EXPECT_EQ(c.status, result.status) << c.arguments.join(" ").toStdString();
    EXPECT_EQ(c.err, result.err) << c.arguments.join(" ").toStdString();
    // Wrong arguments stop the run before the probe logs its groups, so standard output has to
    // stay empty.
    EXPECT_EQ("", result.out) << c.arguments.join(" ").toStdString();
  }
}

TEST(ProgramRun, ArgumentForms) {
  // The value starts after the first equals sign, so "fr=b=c" gives b=c, with fr short for FROM.
  // The later of two FROM wins. Only a parenthesis at the start opens an array, and a backslash
  // before it takes that meaning away: \(a) gives (a), and \\(a) gives \(a). Inside an array,
  // blanks around an element are dropped, quotes or a backslash protect a comma, and nothing
  // between two commas gives Null: (a,,b) has three elements.
  const struct {
    QStringList arguments;
    std::string from;
    std::string names;
  } cases[] = {
      {{"FROM=a.cub"}, "a.cub", ""},
      {{"FROM=", "a.cub"}, "a.cub", ""},
      {{"FROM", "=", "a.cub"}, "a.cub", ""},
      {{"fr=b=c"}, "\"b=c\"", ""},
      {{"FROM=x", "FROM=y"}, "y", ""},
      {{"FROM=\\(a)"}, "\"(a)\"", ""},
      {{"FROM=\\\\(a)"}, "\"\\(a)\"", ""},
      {{"FROM=a", "NAMES=(1, 2 ,3)"}, "a", "(1, 2, 3)"},
      {{"FROM=a", "NAMES=(a b )"}, "a", "\"a b\""},
      {{"FROM=a", "NAMES=(\"x, y\",'p q')"}, "a", "(\"x, y\", \"p q\")"},
      {{"FROM=a", "NAMES=(a,,b)"}, "a", "(a, Null, b)"},
      {{"FROM=a", "NAMES=(a\\,b)"}, "a", "\"a,b\""},
  };
  ProgramRunner runner;
  for (const auto &c : cases) {
    const ProgramResult result = runner.run(c.arguments);
    EXPECT_EQ(0, result.status) << c.arguments.join(" ").toStdString() << result.err.c_str();
    std::string expected = "Group = Results\n  From  = " + c.from + "\n  Count = 3\n";
    // The probe adds Names to its first group only when NAMES has a value; otherwise Count is the
    // last keyword.
    if (!c.names.empty()) {
      expected = "Group = Results\n  From  = " + c.from + "\n  Count = 3\n  Names = " + c.names +
                 "\n";
    }
    // Only the start is compared, since the group More follows in each case.
    EXPECT_TRUE(startsWith(result.out, expected + "End_Group\n"))
        << c.arguments.join(" ").toStdString() << "\n" << result.out.c_str();
  }
}

TEST(ProgramRun, DescriptionIsFoundBesideTheExecutableOrInTheInstallation) {
  ProgramRunner runner;
  // The copy starts out with no description beside it, so that the places searched can be filled
  // one at a time.
  const QString copy = runner.path("bin/probe");
  QDir().mkpath(runner.path("bin"));
  ASSERT_TRUE(QFile::copy(ProgramRunner::probe(), copy));

  // The error names the installation's xml folder, the place that is tried when nothing is found
  // beside the program.
  ProgramResult result = runner.runProgram(copy, {"FROM=a.cub"});
  EXPECT_EQ(4, result.status);
  EXPECT_EQ("**I/O ERROR** Unable to open [" + root().toStdString() + "/bin/xml/probe.xml].\n",
            result.err);

  // A description in the working folder is not the program's.
  QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe.xml", runner.path("probe.xml"));
  // The runner's own folder goes in front, so that a program started by its bare name is this
  // copy.
  runner.environment().insert("PATH", runner.path("bin") + ":" +
                                          runner.environment().value("PATH"));
  // Started as plain "probe", the program gets no folder in its name and has to find its own place
  // through PATH. exec replaces the shell, so status and error text are the probe's own.
  result = runner.runProgram("/bin/sh", {"-c", "exec probe FROM=a.cub"});
  EXPECT_EQ(4, result.status);
  EXPECT_EQ("**I/O ERROR** Unable to open [" + root().toStdString() + "/bin/xml/probe.xml].\n",
            result.err);

  QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe.xml", runner.path("bin/probe.xml"));
  result = runner.runProgram("/bin/sh", {"-c", "exec probe FROM=a.cub"});
  EXPECT_EQ(0, result.status) << result.err.c_str();
  EXPECT_EQ(LoggedGroups, result.out);
  // With this description gone, the last run can succeed only through the one in the installation.
  QFile::remove(runner.path("bin/probe.xml"));

  QDir().mkpath(root() + "/bin/xml");
  QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe.xml", root() + "/bin/xml/probe.xml");
  result = runner.runProgram(copy, {"FROM=a.cub"});
  // Removed before the checks because the installation is shared: the first run above expects this
  // file to be missing, and so would a repetition of the test.
  QFile::remove(root() + "/bin/xml/probe.xml");
  EXPECT_EQ(0, result.status) << result.err.c_str();
  EXPECT_EQ(LoggedGroups, result.out);
}

TEST(ProgramRun, InstallationRootIsRequired) {
  ProgramRunner runner;
  // An unset variable and an empty one have to give the same message. The first pass removes the
  // variable and the second puts it back with no value.
  for (const bool unset : {true, false}) {
    if (unset) {
      runner.environment().remove("TAVIROOT");
    }
    else {
      runner.environment().insert("TAVIROOT", "");
    }
    const ProgramResult result = runner.run({"FROM=a.cub"});
    // The process ends abnormally instead of exiting, which is why no exit status is compared.
    EXPECT_TRUE(result.crashed);
    EXPECT_EQ("Please set TAVIROOT before running any Tavi applications\n", result.err);
  }
}

TEST(ProgramRun, HelpListsParametersAndEndsTheRun) {
  // The asterisk marks the default among the options; Null stands for a parameter that has neither
  // a value nor a default.
  const std::string all = "FROM   = Null\n"
                         "TO     = Null\n"
                         "ACTION = (*LOG, FAIL, PROGRESS, GUILOG, WRITE)\n"
                         "COUNT  = 3\n"
                         "NAMES  = Null\n";
  ProgramRunner runner;
  // In the third form "FROM=(a" and "-guix" would each be an error in a run of their own, yet
  // -HELP after them is still answered. The other two show the name shortened and in mixed case.
  for (const QStringList &arguments :
       {QStringList{"-h"}, QStringList{"-He"}, QStringList{"FROM=(a", "-guix", "-HELP"}}) {
    const ProgramResult result = runner.run(arguments);
    EXPECT_EQ(0, result.status) << arguments.join(" ").toStdString();
    EXPECT_EQ(all, result.out) << arguments.join(" ").toStdString();
    EXPECT_EQ("", result.err);
  }

  // Naming a parameter, here in lower case, prints its details instead of the list of all.
  const ProgramResult one = runner.run({"-help=count"});
  EXPECT_EQ(0, one.status);
  EXPECT_EQ("ParameterName      = COUNT\n"
            "Brief              = \"A count\"\n"
            "Type               = integer\n"
            "Default            = 3\n"
            "GreaterThanOrEqual = 1\n",
            one.out);

  // A list parameter shows each option as a group, with the names it excludes.
  const ProgramResult listed = runner.run({"-help=action"});
  EXPECT_EQ(0, listed.status);
  EXPECT_EQ("ParameterName = ACTION\n"
            "Brief         = \"What the run does\"\n"
            "Type          = string\n"
            "Default       = LOG\n"
            "\n"
            "Group = LOG\n"
            "  Brief = \"Log two result groups\"\n"
            "End_Group\n"
            "\n"
            "Group = FAIL\n"
            "  Brief      = \"Fail with a chained error\"\n"
            "  Exclusions = COUNT\n"
            "End_Group\n"
            "\n"
            "Group = PROGRESS\n"
            "  Brief = \"Report progress\"\n"
            "End_Group\n"
            "\n"
            "Group = GUILOG\n"
            "  Brief = \"Write to the window's log\"\n"
            "End_Group\n"
            "\n"
            "Group = WRITE\n"
            "  Brief = \"Write FROM into TO\"\n"
            "End_Group\n",
            listed.out);

  // An ambiguous name is treated differently from the unknown -guix above: it ends the run
  // although -HELP follows.
  const ProgramResult ambiguousFirst = runner.run({"-l", "-HELP"});
  EXPECT_EQ(2, ambiguousFirst.status);
  EXPECT_EQ("", ambiguousFirst.out);
}

TEST(ProgramRun, HistoryIsSavedAndRestoredWithLast) {
  RunPreferences preferences;
  preferences.historyRecording = "On";
  // With room for two entries, the third run pushes out the first: a.cub is gone, while b.cub and
  // c.cub remain in the order they were run.
  preferences.historyLength = "2";
  ProgramRunner runner(preferences);

  EXPECT_EQ(0, runner.run({"FROM=a.cub", "COUNT=5"}).status);
  EXPECT_EQ(0, runner.run({"FROM=b.cub", "COUNT=3", "NAMES=(p,q)"}).status);
  // A run whose parameters fail verification is recorded before it fails.
  EXPECT_EQ(2, runner.run({"FROM=c.cub", "COUNT=0"}).status);
  const std::string history = "Group = UserParameters\n"
                             "  FROM   = b.cub\n"
                             "  ACTION = LOG\n"
                             "  COUNT  = 3\n"
                             "  NAMES  = (p, q)\n"
                             "End_Group\n"
                             "\n"
                             "Group = UserParameters\n"
                             "  FROM   = c.cub\n"
                             "  ACTION = LOG\n"
                             "  COUNT  = 0\n"
                             "End_Group\n"
                             "End\n";
  EXPECT_EQ(history, runner.read(".Tavi/history/probe.par"));

  // The newest entry has COUNT=0, which would fail again if it were reused, so a valid run is
  // recorded first. -LAST then takes COUNT=2 from it, while FROM=e.cub on the command line
  // replaces the recorded d.cub.
  EXPECT_EQ(0, runner.run({"FROM=d.cub", "COUNT=2"}).status);
  const ProgramResult last = runner.run({"-LAST", "FROM=e.cub"});
  EXPECT_EQ(0, last.status) << last.err.c_str();
  EXPECT_TRUE(startsWith(last.out, "Group = Results\n  From  = e.cub\n  Count = 2\n"))
      << last.out.c_str();

  // -SAVE writes its own file and leaves the history alone.
  const std::string before = runner.read(".Tavi/history/probe.par");
  // An explicit file name sends the entry to the working folder. It holds the defaults as well,
  // such as COUNT = 3, not just what was typed.
  EXPECT_EQ(0, runner.run({"FROM=f.cub", "-SAVE=mine.par"}).status);
  EXPECT_EQ(before, runner.read(".Tavi/history/probe.par"));
  EXPECT_EQ("Group = UserParameters\n  FROM   = f.cub\n  ACTION = LOG\n  COUNT  = 3\nEnd_Group\nEnd\n",
            runner.read("mine.par"));
  // FROM comes from the saved file, and the COUNT given after it replaces the saved 3.
  const ProgramResult restored = runner.run({"-RESTORE=mine.par", "COUNT=4"});
  EXPECT_TRUE(startsWith(restored.out, "Group = Results\n  From  = f.cub\n  Count = 4\n"))
      << restored.err.c_str();

  // The same file was restored without complaint just above, where -RESTORE was the first
  // argument. With FROM set before it, the run ends with this error, so the order of the arguments
  // counts.
  const ProgramResult corrupt = runner.run({"FROM=x.cub", "-RESTORE=mine.par"});
  EXPECT_EQ(2, corrupt.status);
  EXPECT_EQ("**USER ERROR** The history file [mine.par] is corrupt, please fix or delete this "
            "file.\n",
            corrupt.err);
}

// A run that finds the history's lock held by another run waited without a
// word for as long as the other held it: after a second it names the lock's
// file, keeps waiting, and records its entry once the lock is let go.
TEST(ProgramRun, ARunWaitingForTheHistoryLockSaysWhichFileItWaitsFor) {
  RunPreferences preferences;
  preferences.historyRecording = "On";
  ProgramRunner runner(preferences);
  const QString history = runner.path(".Tavi/history/probe.par");
  // Opening the lock file creates the file but not the folders above it, and no earlier run has
  // made them.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(history).absolutePath()));
  // The lock is taken on a file of its own beside the history, so the history itself need not
  // exist yet.
  HeldLock other(history + ".lock");
  ASSERT_TRUE(other.held());

  QElapsedTimer clock;
  // Started before the process is, so the time measured covers the whole wait and a message that
  // comes too early fails the check for 1000 ms.
  clock.start();
  const std::unique_ptr<QProcess> waiting = runner.start({"FROM=a.cub", "COUNT=5"});
  // waitForReadyRead reports on the current read channel, which is standard output by default; the
  // message comes on standard error.
  waiting->setReadChannel(QProcess::StandardError);
  const std::string message = ("**WARNING** Waiting for the lock [" + history +
                               ".lock] of the parameter history [" + history +
                               "], which another run holds\n")
                                  .toStdString();
  std::string err;
  // The message may arrive in several pieces, so they are joined before the comparison. The loop
  // also ends when nothing comes for a minute or the process finishes, and the assertion after it
  // then fails with the text received so far.
  while (!contains(err, message) && waiting->waitForReadyRead(60000)) {
    err += waiting->readAllStandardError().toStdString();
  }
  ASSERT_TRUE(contains(err, message)) << err;
  EXPECT_GE(clock.elapsed(), 1000);
  // The message alone must not end the wait: while the lock is held, the run stays alive and
  // writes no history.
  EXPECT_EQ(QProcess::Running, waiting->state());
  EXPECT_EQ("(no file)", runner.read(".Tavi/history/probe.par"));

  other.release();
  ASSERT_TRUE(waiting->waitForFinished(60000));
  err += waiting->readAllStandardError().toStdString();
  EXPECT_EQ(0, waiting->exitCode()) << err;
  // Equality, not just containment: the message is given once and nothing else is told, before or
  // after the lock is let go.
  EXPECT_EQ(message, err);
  EXPECT_EQ("Group = UserParameters\n  FROM   = a.cub\n  ACTION = LOG\n  COUNT  = 5\n"
            "End_Group\nEnd\n",
            runner.read(".Tavi/history/probe.par"));
}

// A history file that cannot be read fails no run: the run says so once on
// standard error, keeps the file aside and starts the history again.
TEST(ProgramRun, ADamagedHistoryIsKeptAsideAndTheRunGoesOn) {
  RunPreferences preferences;
  preferences.historyRecording = "On";
  ProgramRunner runner(preferences);
  // The parenthesis opens a list that is never closed, so the text cannot be read as a history.
  const QByteArray damaged = "Group = UserParameters\n  FROM = (\n";
  const QString file = runner.write(".Tavi/history/probe.par", damaged);

  const ProgramResult first = runner.run({"FROM=a.cub", "COUNT=5"});
  EXPECT_EQ(0, first.status) << first.err;
  EXPECT_NE(std::string::npos,
            first.err.find(("**WARNING** The parameter history file [" + file +
                            "] cannot be read; it is kept as [" + file +
                            ".bad] and the history starts again with this run\n")
                               .toStdString()))
      << first.err;
  // The old content is kept byte for byte under the new name, and the run's own entry becomes the
  // first of a fresh history.
  EXPECT_EQ(damaged.toStdString(), runner.read(".Tavi/history/probe.par.bad"));
  EXPECT_EQ("Group = UserParameters\n  FROM   = a.cub\n  ACTION = LOG\n  COUNT  = 5\n"
            "End_Group\nEnd\n",
            runner.read(".Tavi/history/probe.par"));

  // The first run left a readable history, so the warning must not come back.
  const ProgramResult second = runner.run({"FROM=b.cub"});
  EXPECT_EQ(0, second.status);
  EXPECT_EQ(std::string::npos, second.err.find("WARNING")) << second.err;
}

// Text outside ASCII in the parameters: the terminal shows it as UTF-8, and
// the session log and the parameter history read back with it, so that the
// next run neither moves the history aside nor finds it corrupt with -LAST.
TEST(ProgramRun, TextOutsideAsciiReachesTheTerminalTheLogAndTheHistoryAsItIs) {
  RunPreferences preferences;
  preferences.historyRecording = "On";
  preferences.fileOutput = "On";
  ProgramRunner runner(preferences);
  // The texts cover UTF-8 sequences of two, three and four bytes. The four-byte character takes
  // two units in a QString, so a conversion character by character would damage it.
  const QString from = QString::fromUtf8("J\xc3\xa9r\xc3\xb4me.cub");
  const QString names =
      QString::fromUtf8("(\xce\xa9mega,\xe5\x9c\xb0\xe5\x9b\xb3,smile\xf0\x9f\x99\x82)");

  const ProgramResult first = runner.run({"FROM=" + from, "NAMES=" + names});
  ASSERT_EQ(0, first.status) << first.err;
  // mid(1) drops the parenthesis that the literal before it already supplies, and each comma gains
  // the blank that the printed list has.
  const QString logged = "Group = Results\n  From  = " + from + "\n  Count = 3\n  Names = (" +
                         names.mid(1).replace(",", ", ");
  EXPECT_TRUE(startsWith(first.out, logged.toStdString())) << first.out;

  // This failing run becomes the newest history entry, and it is the one that -LAST reads next.
  const ProgramResult failed =
      runner.run({"FROM=" + QString::fromUtf8("\xce\xa9.cub"), "ACTION=FAIL"});
  EXPECT_EQ(2, failed.status);
  EXPECT_EQ(QString::fromUtf8("**USER ERROR** Cannot process [\xce\xa9.cub].\n"
                              "**I/O ERROR** Unable to read [\xce\xa9.cub].\n")
                .toStdString(),
            failed.err);

  // The recorded ACTION is FAIL; giving LOG again lets the run succeed, so that the restored FROM
  // can be read from its output.
  const ProgramResult last = runner.run({"-LAST", "ACTION=LOG"});
  EXPECT_EQ(0, last.status) << last.err;
  EXPECT_EQ("", last.err);
  const QString restored = "Group = Results\n  From  = " + QString::fromUtf8("\xce\xa9.cub");
  EXPECT_TRUE(startsWith(last.out, restored.toStdString())) << last.out;
  EXPECT_FALSE(QFile::exists(runner.path(".Tavi/history/probe.par.bad")));

  // Three runs were recorded, the failed one included. Group 0 is the first run, with FROM as
  // typed and the last name as element 2.
  const Tavi::Pvl history(runner.path(".Tavi/history/probe.par"));
  ASSERT_EQ(3, history.groups());
  EXPECT_EQ(from, history.group(0)["FROM"][0]);
  EXPECT_EQ(QString::fromUtf8("smile\xf0\x9f\x99\x82"), history.group(0)["NAMES"][2]);

  const Tavi::Pvl log(runner.path("print.prt"));
  // The log holds one object for each of the three runs. Object 1 is the failed run, and its last
  // group is the error at the end of the chain, the unreadable file.
  ASSERT_EQ(3, log.objects());
  EXPECT_EQ(from, log.object(0).findGroup("Results")["From"][0]);
  EXPECT_EQ(QString::fromUtf8("Unable to read [\xce\xa9.cub]"),
            log.object(1).group(log.object(1).groups() - 1)["Message"][0]);
}

TEST(ProgramRun, BatchListRunsEachRowAndListsTheFailures) {
  ProgramRunner runner;
  // Columns may be separated by a blank, a comma or a tab, and quotes keep "my b" together as one
  // column.
  runner.write("rows.lis", "a LOG\n\"my b\" FAIL\nc,WRITE\nd\tFAIL\n");
  ProgramResult result = runner.run({"FROM=$1.cub", "ACTION=$2", "TO=out.txt", "-BATCHLIST=rows.lis",
                                     "-ONERROR=CONTINUE", "-ERRLIST=errors.lis"});
  // The batch goes through all four rows and still ends with the status of the rows that failed.
  EXPECT_EQ(2, result.status);
  const std::string program = ProgramRunner::probeText();
  // Before a row runs, its command line is printed with the columns filled in and a blank after
  // each argument. Only the LOG row adds output of its own.
  EXPECT_EQ(program + " FROM=a.cub ACTION=LOG TO=out.txt \n" + LoggedGroups +
                program + " FROM=my b.cub ACTION=FAIL TO=out.txt \n" +
                program + " FROM=c.cub ACTION=WRITE TO=out.txt \n" +
                program + " FROM=d.cub ACTION=FAIL TO=out.txt \n",
            result.out);
  EXPECT_EQ("**USER ERROR** Cannot process [my b.cub].\n**I/O ERROR** Unable to read [my b.cub].\n"
            "**USER ERROR** Cannot process [d.cub].\n**I/O ERROR** Unable to read [d.cub].\n",
            result.err);
  // The WRITE row puts the value of FROM and a line feed into the file.
  EXPECT_EQ("c.cub\n", runner.read("out.txt"));
  // A column with a blank is quoted, so the error list reruns as the same rows.
  EXPECT_EQ("\"my b\" FAIL \nd FAIL \n", runner.read("errors.lis"));

  // Without -ONERROR the batch stops at the first failure, so only the command line of "my b" is
  // printed. The new list still holds both rows: the failed one and the one that was not run.
  result = runner.run({"FROM=$1", "ACTION=$2", "-BATCHLIST=errors.lis", "-ERRLIST=again.lis"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(program + " FROM=my b ACTION=FAIL \n", result.out);
  EXPECT_EQ("\"my b\" FAIL \nd FAIL \n", runner.read("again.lis"));
}

TEST(ProgramRun, BatchListEdges) {
  ProgramRunner runner;
  // The empty second line counts as a row. Here it has fewer columns than the first and is
  // refused; in one.lis it is a row whose single column is empty.
  runner.write("two.lis", "a b\n\n");
  runner.write("one.lis", "a\n\n");
  runner.write("empty.lis", "");
  runner.write("unended.lis", "a\nb");
  runner.write("single.lis", "c");
  // In <$1>$$1$x.a$ with the row "a", both $1 become a, the dollar before the second $1 and the
  // one before x stay, and the one at the very end is dropped: <a>$a$x.a. The empty row gives
  // <>$$x.a. A column the list does not have, $2 here, ends the batch while the row's command line
  // is being printed, so the output breaks off after ACTION=WRITE.
  const struct {
    QStringList arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-BATCHLIST=two.lis"}, 2, "",
       "**USER ERROR** The number of columns must be constant in batchlist.\n"},
      {{"-BATCHLIST=empty.lis"}, 2, "",
       "**USER ERROR** The list file [empty.lis] does not contain any data.\n"},
      {{"-BATCHLIST=one.lis", "-SAVE"}, 2, "",
       "**USER ERROR** -BATCHLIST cannot be used with -GUI, -SAVE, -RESTORE, or -LAST.\n"},
      {{"-BATCHLIST=one.lis", "FROM=$1", "ACTION=WRITE", "TO=x$2"}, 2, " FROM=a ACTION=WRITE ",
       "**USER ERROR** The batchlist has no column [$2]; its rows have [1] columns.\n"},
      {{"-BATCHLIST=one.lis", "FROM=<$1>$$1$x.a$", "ACTION=WRITE", "TO=w.txt"}, 0,
       " FROM=<a>$a$x.a ACTION=WRITE TO=w.txt \n FROM=<>$$x.a ACTION=WRITE TO=w.txt \n", ""},
      // A last line without its line feed is a row too.
      {{"-BATCHLIST=unended.lis", "FROM=$1", "ACTION=WRITE", "TO=u.txt"}, 0,
       " FROM=a ACTION=WRITE TO=u.txt \n FROM=b ACTION=WRITE TO=u.txt \n", ""},
      {{"-BATCHLIST=single.lis", "FROM=$1", "ACTION=WRITE", "TO=s.txt"}, 0,
       " FROM=c ACTION=WRITE TO=s.txt \n", ""},
  };
  for (const auto &c : cases) {
    const ProgramResult result = runner.run(c.arguments);
    EXPECT_EQ(c.status, result.status) << c.arguments.join(" ").toStdString();
    EXPECT_EQ(c.err, result.err) << c.arguments.join(" ").toStdString();
    // The program's path depends on the build folder and is taken out, which leaves the blank
    // before the first argument.
    EXPECT_EQ(c.out, QString::fromStdString(result.out).remove(ProgramRunner::probe()).toStdString())
        << c.arguments.join(" ").toStdString();
  }
  // Both rows wrote to the same file and both lines are there, so WRITE adds to a file instead of
  // replacing it.
  EXPECT_EQ("<a>$a$x.a\n<>$$x.a\n", runner.read("w.txt"));
}

TEST(ProgramRun, BatchListAbortWritesTheRemainingRows) {
  ProgramRunner runner;
  // Aborting is the default. Row b fails, so c and d are not run but are listed after it, and the
  // error list can be used to resume the batch; row a succeeded and is left out.
  runner.write("rows.lis", "a LOG\nb FAIL\nc LOG\nd LOG\n");
  const ProgramResult result =
      runner.run({"FROM=$1", "ACTION=$2", "-BATCHLIST=rows.lis", "-ERRLIST=errors.lis"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("b FAIL \nc LOG \nd LOG \n", runner.read("errors.lis"));
  EXPECT_FALSE(contains(result.out, "FROM=c"));
}

TEST(ProgramRun, TheErrorListRemovesOnlyAPlainFileAndReportsAFullDisk) {
  ProgramRunner runner;
  runner.write("one.lis", "a\n");
  runner.write("rows.lis", "a LOG\nb FAIL\n");
  runner.write("errors.lis", "old row\n");
  const QString pipe = runner.path("pipe");
  // A batch without failures removes the error list of an earlier run. The pipe stands for a name
  // that is not a plain file and has to be left in place.
  ASSERT_EQ(0, mkfifo(pipe.toLocal8Bit().constData(), 0600));
  EXPECT_EQ(0, runner.run({"FROM=$1", "-BATCHLIST=one.lis", "-ERRLIST=pipe"}).status);
  // A program run as root would otherwise remove /dev/full below.
  ASSERT_TRUE(QFileInfo::exists(pipe)) << "-ERRLIST removed a pipe";

  // With a plain file the same run does remove it, so the old row cannot be mistaken for a new
  // failure.
  EXPECT_EQ(0, runner.run({"FROM=$1", "-BATCHLIST=one.lis", "-ERRLIST=errors.lis"}).status);
  EXPECT_EQ("(no file)", runner.read("errors.lis"));

  // /dev/full can be opened, but writing to it fails as on a full disk. Row b fails, so there is a
  // row to write.
  const ProgramResult full =
      runner.run({"FROM=$1", "ACTION=$2", "-BATCHLIST=rows.lis", "-ERRLIST=/dev/full"});
  EXPECT_EQ(2, full.status);
  EXPECT_TRUE(contains(full.err, "**USER ERROR** Unable to create error list [/dev/full] Disk may "
                                 "be full or directory permissions not writeable.\n"))
      << full.err;
  EXPECT_TRUE(QFileInfo::exists("/dev/full"));
}

TEST(ProgramRun, ParameterWindowRunsEachPressOfRunAndTheRunEndsWithZero) {
  RunPreferences preferences;
  preferences.terminalOutput = "On";
  ProgramRunner runner(preferences);
  // Each name is one press of Run, in this order, within a single process. The run has no
  // arguments, so the window opens and w.cub comes from there.
  runner.environment().insert("PROBE_GUI_RUNS", "PROGRESS,GUILOG,FAIL,STOP,REPORT");
  const ProgramResult result = runner.run({});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  const std::string out = ProgramRunner::masked(result.out);
  // The bracket closes the one opened by "window log: [" in the expected text.
  const std::string logEnd = "\n" + Accounting + "End_Object\nEnd\n]\n";
  // Presses that finish, PROGRESS and GUILOG, hand their log to the window and end with 100 and
  // "Done". The others show no log: FAIL and REPORT give a message and a warning, and STOP just
  // changes the progress text. An error in one press does not keep the next from running, and no
  // error reaches standard error or the exit status.
  EXPECT_EQ("window progress text: Working\n"
            "window progress: 37\n"
            "window progress: 50\n"
            "window progress: 100\n"
            "window log: [" + programHeader("    FROM   = w.cub\n    ACTION = PROGRESS\n    COUNT  = 3\n") + logEnd +
                "window progress: 100\n"
                "window progress text: Done\n"
                "window log: [plain text]\n"
                "window log: [Group = Shown\n  Value = 1\nEnd_Group\n]\n"
                "window log: [" +
                programHeader("    FROM   = w.cub\n    ACTION = GUILOG\n    COUNT  = 3\n") + logEnd +
                "window progress: 100\n"
                "window progress text: Done\n"
                "window message: [**USER ERROR** Cannot process [w.cub].\n"
                "**I/O ERROR** Unable to read [w.cub].]\n"
                "window warning shown\n"
                "window progress text: Working\n"
                "window progress text: Stopped\n"
                "window message: [**USER ERROR** Helper failed.]\n"
                "window progress text: Error\n"
                "window warning shown\n",
            out);
}

TEST(ProgramRun, InfoReportDescribesTheRunAndNeverChangesItsStatus) {
  ProgramRunner runner;
  // TAVI3DATA is not set yet, so printenv exits with 1, reported as the wait status 256. The
  // report is given up with a warning and no file is left, while the run itself succeeds.
  ProgramResult result = runner.run({"FROM=a.cub", "-INFO=report.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(LoggedGroups, result.out);
  EXPECT_EQ("**WARNING** Unable to write the run-time information report\n"
            "**PROGRAMMER ERROR** Executing command [printenv TAVI3DATA] failed with return "
            "status [256].\n",
            result.err);
  EXPECT_EQ("(no file)", runner.read("report.txt"));

  // From here on the report can be written. The failing run shows the other side: its status stays
  // 2, and standard error holds its own errors and no word about the report.
  runner.environment().insert("TAVI3DATA", "/data/tavi");
  result = runner.run({"FROM=x.cub", "ACTION=FAIL", "-INFO=report.txt"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(FailureText, result.err);
  const std::string report = runner.read("report.txt");
  // The report opens with the run's log, errors included; the sections on environment,
  // preferences, disk and executable come after it.
  EXPECT_TRUE(startsWith(ProgramRunner::masked(report), 
      programHeader("    FROM   = x.cub\n    ACTION = FAIL\n") + "\n  Group = Error\n"))
      << report.c_str();
  EXPECT_TRUE(contains(report, "Group = EnviromentVariables\n  Shell     = "));
  EXPECT_TRUE(contains(report, "  TAVI3DATA = /data/tavi\nEnd_Group\nEnd\n\n"
                              "############### User Preferences ################\n\n"));
  EXPECT_TRUE(contains(report, "\n############ System Disk Space #############\n\n"));
  EXPECT_TRUE(contains(report, "\n############ Executable Information #############\n\n"));
  EXPECT_TRUE(contains(report, "\t" + ProgramRunner::probeText() + ":\n"));

  // The folder does not exist, so the file cannot even be opened. That has its own message,
  // different from the one for /dev/full, which opens and then refuses the bytes.
  result = runner.run({"FROM=a.cub", "-INFO=" + runner.path("missing/report.txt")});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("**WARNING** Unable to write the run-time information report\n"
            "**I/O ERROR** Error opening debugging log file [" +
                runner.path("missing/report.txt").toStdString() + "].\n",
            result.err);

  // A disk that takes none of the report's bytes.
  result = runner.run({"FROM=a.cub", "-INFO=/dev/full"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(FullReportDisk, result.err);
}

TEST(ProgramRun, WebHelpFailureOfTheBrowserIsAnError) {
  ProgramRunner runner;
  // -WEB is short for -WEBHELP. The browser in this environment is the command "false", which
  // exits with 1, hence the wait status 256; the run ends with 3, the type of a programmer error.
  const ProgramResult result = runner.run({"FROM=a.cub", "-WEB"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ("**PROGRAMMER ERROR** Executing command [false " + root().toStdString() +
                "/doc/Application/presentation/Tabbed/probe/probe.html] failed with return "
                "status [256].\n",
            result.err);
}

TEST(ProgramRun, WidgetApplicationObjectOnRequestWithoutADisplay) {
  ProgramRunner runner;
  // The probe then reports which application class it got, and its normal output follows
  // unchanged.
  runner.environment().insert("PROBE_FORCE_GUI_APP", "1");
  runner.environment().remove("DISPLAY");
  const ProgramResult result = runner.run({"FROM=a.cub"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("application object: QApplication\n" + LoggedGroups, result.out);
}

TEST(ProgramRun, InfoReportOfABatchAppendsTheLaterRowsLogs) {
  ProgramRunner runner;
  // Without this variable the report would fail with a warning, as in the test of a single run.
  runner.environment().insert("TAVI3DATA", "/data/tavi");
  runner.write("rows.lis", "a\nb\nc\n");
  const ProgramResult result =
      runner.run({"FROM=$1.cub", "-BATCHLIST=rows.lis", "-INFO=report.txt"});
  EXPECT_EQ(0, result.status) << result.err;
  const std::string report = ProgramRunner::masked(runner.read("report.txt"));
  const std::string executable = "\n############ Executable Information #############\n\n";
  // The first row's log stands at the head of the report. Searching from the executable section
  // onwards skips it and finds the log of the second row.
  const size_t executablePart = report.find(executable);
  ASSERT_NE(std::string::npos, executablePart);
  const size_t secondLog = report.find("Object = probe", executablePart);
  ASSERT_NE(std::string::npos, secondLog);
  // Compared up to the end of the file: the later rows add just their logs, without repeating the
  // sections on the system.
  EXPECT_EQ(programHeader("    FROM   = b.cub\n    ACTION = LOG\n    COUNT  = 3\n") +
                "\n  Group = Results\n    From  = b.cub\n    Count = 3\n  End_Group\n"
                "\n  Group = More\n    Done = Yes\n  End_Group\n\n" +
                Accounting + "End_Object\nEnd\n" +
                programHeader("    FROM   = c.cub\n    ACTION = LOG\n    COUNT  = 3\n") +
                "\n  Group = Results\n    From  = c.cub\n    Count = 3\n  End_Group\n"
                "\n  Group = More\n    Done = Yes\n  End_Group\n\n" +
                Accounting + "End_Object\nEnd\n",
            report.substr(secondLog));

  // Every row's report that the disk does not take is told of, the later rows' appends too.
  const ProgramResult full =
      runner.run({"FROM=$1.cub", "-BATCHLIST=rows.lis", "-INFO=/dev/full"});
  EXPECT_EQ(0, full.status);
  // Qt adds a line of its own for the append to a device.
  int reports = 0;
  // The text is counted instead of compared as a whole because other lines may stand between. One
  // warning for each of the rows a, b and c makes three.
  for (size_t at = full.err.find(FullReportDisk); at != std::string::npos;
       at = full.err.find(FullReportDisk, at + 1)) {
    reports++;
  }
  EXPECT_EQ(3, reports) << full.err;
}

TEST(ProgramRun, LastReadsTheHistoryNamedAfterTheDescribedProgram) {
  RunPreferences preferences;
  preferences.historyRecording = "On";
  ProgramRunner runner(preferences);
  // A program file of another name than the program its description describes.
  QDir().mkpath(runner.path("bin"));
  // The description lies beside the program under the program's file name, but the program it
  // describes is still called probe.
  ASSERT_TRUE(QFile::copy(ProgramRunner::probe(), runner.path("bin/Probe-2")));
  ASSERT_TRUE(QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe.xml", runner.path("bin/Probe-2.xml")));

  EXPECT_EQ(0, runner.runProgram(runner.path("bin/Probe-2"), {"FROM=a.cub", "COUNT=7"}).status);
  // No history is kept under the file's name. COUNT=7 differs from the default of 3, so the 7
  // printed by the -LAST run must come from the recorded entry.
  EXPECT_EQ("(no file)", runner.read(".Tavi/history/Probe-2.par"));
  const ProgramResult last = runner.runProgram(runner.path("bin/Probe-2"), {"-LAST"});
  EXPECT_EQ(0, last.status) << last.err;
  EXPECT_TRUE(startsWith(last.out, "Group = Results\n  From  = a.cub\n  Count = 7\n")) << last.out;
}
