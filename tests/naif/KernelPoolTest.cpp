/*
 * Exercises the kernel pool and the list of loaded kernels through the toolkit's C calls. Most
 * tests write small kernels into the fixture's folder, load them with furnsh_c, and read the
 * outcome back through pool queries, kernel counts and error messages. The pool, the kernel list
 * and a signalled error outlast the call that made them, so tests undo them with unload_c,
 * kclear_c and reset_c where the next step needs a fresh start. An expected error has to be
 * cleared before numbers() is used, because that helper itself expects that no failure is pending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "DafWriter.h"
#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

class KernelPoolTest : public ToolkitFixture {
 protected:
  // Reads at most 64 values beginning at the zero-based index start. A variable that is absent,
  // holds strings or ends before start gives an empty vector, so a failed lookup shows up as a
  // mismatch against the expected list.
  std::vector<double> numbers(const char *name, int start = 0) {
    double values[64];
    SpiceInt n = -1;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name, start, 64, &n, values, &found);
    EXPECT_FALSE(failed_c()) << shortMessage() << " " << longMessage();
    // n is used only when found is set: a query that finds nothing leaves it at -1, and values + n
    // would then lie before the start of the array.
    return found ? std::vector<double>(values, values + n) : std::vector<double>{};
  }

  // Reads at most 16 strings of up to 80 characters, the 81st place in each row being the
  // terminator. Unlike numbers(), it does not look at the error state.
  std::vector<std::string> strings(const char *name) {
    char values[16][81];
    SpiceInt n = -1;
    SpiceBoolean found = SPICEFALSE;
    gcpool_c(name, 0, 16, 81, &n, values, &found);
    std::vector<std::string> result;
    for (SpiceInt i = 0; found && i < n; ++i) {
      result.push_back(values[i]);
    }
    return result;
  }

  // dtpool_c answers for numeric and string variables alike, so this tells an absent variable from
  // one of the other type, which numbers() and strings() cannot do.
  bool exists(const char *name) {
    SpiceBoolean found = SPICEFALSE;
    SpiceInt n = 0;
    char type = 0;
    dtpool_c(name, &found, &n, &type);
    return found;
  }

  // Takes one kind, a comma-separated list of kinds or "ALL". The count starts at -1, which no
  // real count equals, so a call that leaves it alone cannot pass for an empty list.
  SpiceInt total(const char *kind) {
    SpiceInt count = -1;
    ktotal_c(kind, &count);
    return count;
  }
};

// One kernel that packs the grammar into a single load: text ahead of the first \begindata and
// after \begintext is comment, even where it looks like an assignment, and the last data block
// uses CR LF line ends while the rest uses LF.
const char *const GrammarKernel =
    "KPL/PCK\n"
    "Comment before any data: NOT_A_VARIABLE = 1\n"
    "\\begindata\n"
    "   PLAIN      = 1.5\n"
    "   EXPONENTS  = ( 1.0D3, -2.5d-1 +4E2 .5e1\n"
    "                  7 )\n"
    "   APPENDED   = ( 1 2 )\n"
    "   APPENDED  += 3\n"
    "   GLUED+=( 4 )\n"
    "   REPLACED   = ( 1 2 3 )\n"
    "   REPLACED   = 9\n"
    "   QUOTES     = ( 'can''t', 'two words',\n"
    "                  '' )\n"
    "   DATES      = ( @1972-JAN-1, @2000-JAN-01/12:00:00 )\n"
    "   CONTINUED  = ( 'first part//' 'second part' )\n"
    "\\begintext\n"
    "   IN_COMMENT = 2\n"
    "\\begindata\r\n"
    "   AFTER_CRLF = 3\r\n";

TEST_F(KernelPoolTest, TextKernelGrammar) {
  furnsh_c(writeKernel("grammar.tpc", GrammarKernel).c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(numbers("PLAIN"), std::vector<double>({1.5}));
  // D and d mark an exponent just as E and e do, so -2.5d-1 is -0.25 and .5e1 is 5. Commas, blanks
  // and a line end all separate values, and the list runs on until its closing parenthesis.
  EXPECT_EQ(numbers("EXPONENTS"), std::vector<double>({1000.0, -0.25, 400.0, 5.0, 7.0}));
  EXPECT_EQ(numbers("APPENDED"), std::vector<double>({1, 2, 3}));
  EXPECT_EQ(numbers("GLUED"), std::vector<double>({4}));
  // A second plain assignment drops all three earlier values instead of overwriting the first of
  // them.
  EXPECT_EQ(numbers("REPLACED"), std::vector<double>({9}));
  // Two quotes inside a string stand for one, and an empty string counts as a value of its own.
  EXPECT_EQ(strings("QUOTES"), std::vector<std::string>({"can't", "two words", ""}));
  // Dates become seconds from noon on 1 January 2000, with no leap seconds counted. From midnight
  // on 1 January 1972 that is 10227 days and 12 hours: 10227 * 86400 + 43200 = 883656000, negative
  // because it lies earlier.
  EXPECT_EQ(numbers("DATES"), std::vector<double>({-883656000.0, 0.0}));
  // The pool stores the two pieces as written: a trailing // is plain text to it, and gcpool_c
  // does not join them.
  EXPECT_EQ(strings("CONTINUED"), std::vector<std::string>({"first part//", "second part"}));
  // Shows that \begindata is recognised with a CR behind it and that the CR does not become part
  // of the number.
  EXPECT_EQ(numbers("AFTER_CRLF"), std::vector<double>({3}));
  EXPECT_FALSE(exists("NOT_A_VARIABLE"));
  EXPECT_FALSE(exists("IN_COMMENT"));
}

TEST_F(KernelPoolTest, QueriesAnswerWithTheirFoundFlags) {
  furnsh_c(writeKernel("q.tk", "\\begindata\nN = ( 1.4 2.6 -3.5 )\nS = ( 'a' 'bcdef' )\n").c_str());
  double values[2] = {-1, -1};
  SpiceInt n = -1;
  SpiceBoolean found = SPICETRUE;

  // With room for two values from index 1, the query skips 1.4 and returns the other two.
  gdpool_c("N", 1, 2, &n, values, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(values[0], 2.6);
  EXPECT_EQ(values[1], -3.5);

  // Past the last value, of the wrong type, or absent: not found, outputs untouched.
  struct Case {
    const char *name;
    int start;
  };
  // N has the indices 0 to 2, so a start of 3 is the first one past its end.
  for (const Case &c : {Case{"N", 3}, Case{"S", 0}, Case{"ABSENT", 0}}) {
    n = -1;
    // Seeded with the opposite of the expected answer: gdpool_c has to clear the flag itself,
    // while n has to keep its -1.
    found = SPICETRUE;
    gdpool_c(c.name, c.start, 2, &n, values, &found);
    EXPECT_FALSE(found) << c.name;
    EXPECT_EQ(n, -1) << c.name;
  }

  SpiceInt ivals[3];
  // A negative start is taken as 0, and the integers are rounded, not cut: 1.4 gives 1, 2.6 gives
  // 3 and -3.5 gives -4.
  gipool_c("N", -5, 3, &n, ivals, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::vector<int>(ivals, ivals + 3), std::vector<int>({1, 3, -4}));

  // A row of four holds three characters and the terminator, so 'bcdef' comes back as "bcd"
  // without an error.
  char cvals[2][4];
  gcpool_c("S", 0, 2, 4, &n, cvals, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::string(cvals[0]), "a");
  EXPECT_EQ(std::string(cvals[1]), "bcd");

  char type = 0;
  // The size reported for a string variable is its number of strings, not of characters.
  dtpool_c("S", &found, &n, &type);
  EXPECT_TRUE(found);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(type, 'C');

  // Having no room for values is an error of the caller, signalled as such, whereas a variable
  // that is not found only clears the flag.
  gdpool_c("N", 0, 0, &n, values, &found);
  EXPECT_EQ(shortMessage(), "SPICE(BADARRAYSIZE)");
}

// Values assigned by the program belong to no kernel. INS-1_X is the telling case: the kernel set
// it to 1 and 2, the program replaced that with 5, 6 and 7, and the unload must neither bring the
// kernel's values back nor remove the variable.
TEST_F(KernelPoolTest, ProgramAssignmentsReplaceAndSurviveUnloading) {
  std::string kernel = writeKernel("a.ti", "\\begindata\nINS-1_X = ( 1 2 )\n");
  furnsh_c(kernel.c_str());
  const double doubles[] = {5.0, 6.0, 7.0};
  pdpool_c("INS-1_X", 3, doubles);
  const int ints[] = {42};
  pipool_c("INS-1_Y", 1, ints);
  const char texts[2][6] = {"one", "two"};
  // The 6 is the full row width of texts, terminator included, by which pcpool_c steps from one
  // string to the next.
  pcpool_c("INS-1_Z", 2, 6, texts);
  EXPECT_EQ(numbers("INS-1_X"), std::vector<double>({5, 6, 7}));
  EXPECT_EQ(numbers("INS-1_Y"), std::vector<double>({42}));
  EXPECT_EQ(strings("INS-1_Z"), std::vector<std::string>({"one", "two"}));

  unload_c(kernel.c_str());
  EXPECT_EQ(numbers("INS-1_X"), std::vector<double>({5, 6, 7}));
  EXPECT_EQ(numbers("INS-1_Y"), std::vector<double>({42}));

  // A blank inside a variable name is refused.
  pdpool_c("BAD NAME", 1, doubles);
  EXPECT_EQ(shortMessage(), "SPICE(BADVARNAME)");
}

TEST_F(KernelPoolTest, LoadCountsAndUnloadingRebuildThePool) {
  // Both kernels set V, while A and B are each set by one of them. V therefore shows which load
  // came last, and A and B show whose assignments are in the pool at all.
  std::string first = writeKernel("first.tk", "\\begindata\nV = 1\nA = 1\n");
  std::string second = writeKernel("second.tk", "\\begindata\nV = 2\nV += 3\nB = 2\n");
  furnsh_c(first.c_str());
  furnsh_c(second.c_str());
  // The second kernel's plain assignment replaces the 1, and its += then extends its own 2.
  EXPECT_EQ(numbers("V"), std::vector<double>({2, 3}));
  // Loaded again, the first kernel is listed once but its values win again.
  furnsh_c(first.c_str());
  EXPECT_EQ(total("ALL"), 2);
  EXPECT_EQ(numbers("V"), std::vector<double>({1}));

  // Unloading takes back the most recent load only.
  unload_c(first.c_str());
  // The first kernel is still counted because its earlier load remains. The loads in force are
  // first, then second, which puts V back to 2 and 3.
  EXPECT_EQ(total("ALL"), 2);
  EXPECT_EQ(numbers("V"), std::vector<double>({2, 3}));
  unload_c(second.c_str());
  // With the second kernel gone, the assignment it had replaced is in force again. This needs the
  // pool rebuilt from the remaining kernel, since the 1 was no longer held in V.
  EXPECT_EQ(numbers("V"), std::vector<double>({1}));
  EXPECT_FALSE(exists("B"));
  EXPECT_EQ(total("TEXT"), 1);
  unload_c(first.c_str());
  EXPECT_EQ(total("ALL"), 0);
  EXPECT_FALSE(exists("A"));

  // Unloading a file that was not loaded does nothing and signals no error.
  unload_c("/never/loaded.tk");
  EXPECT_FALSE(failed_c());

  // Two loads would take two calls of unload_c to undo; kclear_c drops both at once.
  furnsh_c(first.c_str());
  furnsh_c(first.c_str());
  kclear_c();
  EXPECT_EQ(total("ALL"), 0);
  EXPECT_FALSE(exists("A"));
}

// The leaf is loaded three times, once through each load of the meta-kernel and once directly, yet
// each file is listed once. Each unload of the meta-kernel takes back one leaf load, so after two
// of them the direct load still holds LEAF in the pool.
TEST_F(KernelPoolTest, MetaKernelsLoadedTwiceUnloadTheirFilesOnceEach) {
  std::string leaf = writeKernel("leaf.tk", "\\begindata\nLEAF = 1\n");
  std::string meta = writeKernel("twice.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + leaf + "' )\n");
  furnsh_c(meta.c_str());
  furnsh_c(meta.c_str());
  furnsh_c(leaf.c_str());
  EXPECT_EQ(total("ALL"), 2);
  unload_c(meta.c_str());
  unload_c(meta.c_str());
  EXPECT_EQ(total("META"), 0);
  EXPECT_EQ(total("TEXT"), 1);
  EXPECT_EQ(numbers("LEAF"), std::vector<double>({1}));
  unload_c(leaf.c_str());
  EXPECT_EQ(total("ALL"), 0);
}

// Unloading a meta-kernel takes back the loads it made, not the latest load
// of the same file: the direct load of x1 made after it (from a changed
// file, so that its values show which load is in force) stays, direct.
TEST_F(KernelPoolTest, UnloadingAMetaKernelTakesBackItsOwnLoads) {
  std::string x1 = writeKernel("x1.tk", "\\begindata\nA = 1\n");
  std::string x2 = writeKernel("x2.tk", "\\begindata\nB = 2\n");
  std::string meta = writeKernel("pair.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + x1 + "' '" + x2 + "' )\n");
  furnsh_c(meta.c_str());
  writeKernel("x1.tk", "\\begindata\nA = 7\n");
  furnsh_c(x1.c_str());
  EXPECT_EQ(numbers("A"), std::vector<double>({7}));
  unload_c(meta.c_str());
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(numbers("A"), std::vector<double>({7})) << "the direct load stays in force";
  // x2 was loaded by the meta-kernel alone, so its variable leaves with it.
  EXPECT_FALSE(exists("B"));
  EXPECT_EQ(total("ALL"), 1);
  // The buffer starts with text in it, so the empty string expected below has to be written by
  // kinfo_c.
  char type[8], source[256] = "untouched";
  SpiceInt handle = -1;
  SpiceBoolean found = SPICEFALSE;
  kinfo_c(x1.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::string(source), "") << "no meta-kernel loaded what remains";
  unload_c(x1.c_str());
  EXPECT_EQ(total("ALL"), 0);
}

// When the kernels left after an unload no longer fit together (an append
// of strings to what would again be a number), the unload is refused whole:
// the pool and the list of kernels stay as they were and the error names
// the kernel.
TEST_F(KernelPoolTest, AnUnloadWhoseRebuildFailsChangesNothing) {
  std::string number = writeKernel("number.tk", "\\begindata\nX = 1\nN = 5\n");
  std::string text = writeKernel("text.tk", "\\begindata\nX = 'a'\n");
  std::string append = writeKernel("append.tk", "\\begindata\nX += 'b'\n");
  std::string meta = writeKernel("text.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + text + "' )\n");
  // The strings kernel is loaded and unloaded once directly and once through a meta-kernel. In
  // both cases X goes from 1 to 'a' and then to 'a', 'b'; without the middle step, 'b' would be
  // appended to the number 1.
  for (const std::string &unloaded : {text, meta}) {
    kclear_c();
    furnsh_c(number.c_str());
    furnsh_c((unloaded == meta ? meta : text).c_str());
    furnsh_c(append.c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
    // The count depends on the case: three kernels when the text kernel is loaded directly, four
    // when the meta-kernel is listed beside it.
    SpiceInt before = total("ALL");
    unload_c(unloaded.c_str());
    EXPECT_EQ(shortMessage(), "SPICE(TYPEMISMATCH)") << unloaded;
    // The error names the kernel passed to unload_c, so for the second case it is the meta-kernel
    // and not the text kernel it loaded.
    EXPECT_EQ(longMessage(), "The kernel [" + unloaded +
                                 "] stays loaded: without its assignments the kernel pool cannot be rebuilt. Values "
                                 "appended to the kernel variable [X] are not of the type it already holds.");
    reset_c();
    // Both values still being there shows that the refused unload did not leave a half-rebuilt
    // pool behind.
    EXPECT_EQ(strings("X"), std::vector<std::string>({"a", "b"})) << unloaded;
    EXPECT_EQ(numbers("N"), std::vector<double>({5})) << unloaded;
    EXPECT_EQ(total("ALL"), before) << unloaded;
  }
}

// A program's assignment replaces a variable for good and makes an earlier
// one forgotten, after which the kernels loaded before it no longer fit
// together for that variable (an append of strings to a number). Unloading
// a kernel that does not touch it is not refused for it, and a kernel
// refused for appending to it is not listed as loaded.
TEST_F(KernelPoolTest, AfterProgramAssignmentsKernelsAreRefusedOnlyForTheirOwnFaults) {
  std::string number = writeKernel("number.tk", "\\begindata\nX = 1\n");
  std::string append = writeKernel("append.tk", "\\begindata\nX += 'b'\n");
  std::string other = writeKernel("other.tk", "\\begindata\nY = 2\n");
  std::string misfit = writeKernel("misfit.tk", "\\begindata\nX += 3\n");
  // Each array is one character and its terminator, which is the row width of 2 given to pcpool_c.
  const char a[] = "a", c[] = "c";
  furnsh_c(number.c_str());
  pcpool_c("X", 1, 2, a);
  furnsh_c(append.c_str());
  // The order of the steps is the point: X goes from 1 to 'a', then to 'a', 'b', and this call
  // replaces the whole with 'c'. Replaying the two kernels without the first program assignment
  // would append 'b' to the number 1.
  pcpool_c("X", 1, 2, c);
  furnsh_c(other.c_str());
  // Here the pool has to be rebuilt without other.tk. X keeps the program's 'c', so the clash
  // between number.tk and append.tk must not stop the unload.
  unload_c(other.c_str());
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_FALSE(exists("Y"));
  EXPECT_EQ(strings("X"), std::vector<std::string>({"c"}));
  EXPECT_EQ(total("ALL"), 2);

  // This append does clash with what X holds now, a string, so the load is refused and the count
  // stays at 2.
  furnsh_c(misfit.c_str());
  EXPECT_EQ(shortMessage(), "SPICE(TYPEMISMATCH)");
  reset_c();
  EXPECT_EQ(total("ALL"), 2);
  EXPECT_EQ(strings("X"), std::vector<std::string>({"c"}));
}

TEST_F(KernelPoolTest, MetaKernelsLoadWithPathSymbols) {
  writeKernel("one.tk", "\\begindata\nONE = 1\n");
  writeKernel("two.tk", "\\begindata\nTWO = 2\n");
  // An SPK image without segments is enough for the file to be recognised, listed and given a
  // handle.
  writeKernel("DAF_SPK.bsp", Tavi::Testing::DafWriter("DAF/SPK", 2, 6).image());
  // The folder is split after its third character, and the + at the end of the first piece joins
  // the two again. In the same way '$DIR/t+' and 'wo.tk' name the one file $DIR/two.tk. The symbol
  // is defined in lower case and used in upper case, so matching ignores case.
  std::string meta = writeKernel("set.tm",
                                 "KPL/MK\n\\begindata\n"
                                 "PATH_VALUES  = ( '" + folder().substr(0, 3) + "+' '" + folder().substr(3) + "' )\n"
                                 "PATH_SYMBOLS = ( 'dir' )\n"
                                 "KERNELS_TO_LOAD = ( '$DIR/one.tk',\n"
                                 "                    '$DIR/t+'\n"
                                 "                    'wo.tk'\n"
                                 "                    '$DIR/DAF_SPK.bsp' )\n"
                                 "OWN = 3\n");
  furnsh_c(meta.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(numbers("ONE"), std::vector<double>({1}));
  EXPECT_EQ(numbers("TWO"), std::vector<double>({2}));
  EXPECT_EQ(numbers("OWN"), std::vector<double>({3}));
  // The three variables that steer the loading are used up by it and do not stay in the pool,
  // while an ordinary assignment in the same file, OWN, does.
  EXPECT_FALSE(exists("KERNELS_TO_LOAD"));
  EXPECT_FALSE(exists("PATH_VALUES"));
  EXPECT_FALSE(exists("PATH_SYMBOLS"));
  EXPECT_EQ(total("META"), 1);
  EXPECT_EQ(total("TEXT"), 2);
  // Kinds may be listed together in any case: one SPK and one meta-kernel make 2.
  EXPECT_EQ(total("spk, meta"), 2);

  char file[256], type[32], source[256];
  SpiceInt handle = -1;
  SpiceBoolean found = SPICEFALSE;
  // The index counts from 0, so 3 is the fourth and last entry, after the meta-kernel and the two
  // text kernels. Its source is the meta-kernel that loaded it.
  kdata_c(3, "ALL", sizeof(file), sizeof(type), sizeof(source), file, type, source, &handle, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::string(file), folder() + "/DAF_SPK.bsp");
  EXPECT_EQ(std::string(type), "SPK");
  EXPECT_EQ(std::string(source), meta);
  EXPECT_GT(handle, 0);

  // A kernel loaded directly has an empty source, and one that is not binary has the handle 0.
  kinfo_c(meta.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(std::string(type), "META");
  EXPECT_EQ(std::string(source), "");
  EXPECT_EQ(handle, 0);

  kdata_c(4, "ALL", sizeof(file), sizeof(type), sizeof(source), file, type, source, &handle, &found);
  EXPECT_FALSE(found);

  // One unload removes the meta-kernel's own assignments and every file it loaded.
  unload_c(meta.c_str());
  EXPECT_EQ(total("ALL"), 0);
  EXPECT_FALSE(exists("ONE"));
  EXPECT_FALSE(exists("OWN"));
}

TEST_F(KernelPoolTest, MetaKernelFailures) {
  // The x.tk named here is not written, yet the expected error is about the nesting: a meta-kernel
  // inside another is refused before its own list is followed.
  std::string inner = writeKernel("inner.tm", "\\begindata\nKERNELS_TO_LOAD = ( 'x.tk' )\n");
  writeKernel("ok.tk", "\\begindata\nOK = 1\n");
  struct Case {
    std::string text;
    std::string shortMessage;
  };
  // The case with the missing file has to stay last: each round begins with kclear_c, and the
  // check after the loop needs the ok.tk that this case loaded before it failed.
  const Case cases[] = {
    {"\\begindata\nKERNELS_TO_LOAD = ( '" + inner + "' )\n", "SPICE(RECURSIVELOADING)"},
    {"\\begindata\nPATH_SYMBOLS = ( 'A' )\nKERNELS_TO_LOAD = ( '$A/x.tk' )\n", "SPICE(NOPATHVALUE)"},
    {"\\begindata\nKERNELS_TO_LOAD = ( '" + folder() + "/ok.tk' '" + folder() + "/missing.tk' )\n",
     "SPICE(NOSUCHFILE)"},
  };
  for (const Case &c : cases) {
    reset_c();
    kclear_c();
    furnsh_c(writeKernel("outer.tm", c.text).c_str());
    EXPECT_EQ(shortMessage(), c.shortMessage) << c.text;
  }
  // Files loaded before the failure stay loaded.
  reset_c();
  EXPECT_EQ(numbers("OK"), std::vector<double>({1}));
}

TEST_F(KernelPoolTest, MalformedKernelsFailWithLineNumbers) {
  struct Case {
    const char *text;
    const char *shortMessage;
    const char *detail;
  };
  // The line numbers in the details count within the case's own text. The long name has 33
  // characters, one more than allowed, and -1D400 is well formed but too large for a double.
  const Case cases[] = {
    {"\\begindata\nA = ( 1 2\n", "SPICE(UNBALANCEDPAREN)", "line 2: the value list of [A] has no closing parenthesis."},
    {"\\begindata\nA = ( 1 'x' )\n", "SPICE(TYPEMISMATCH)", "line 2: the values of [A] mix numbers and strings."},
    {"\\begindata\nA = 1\nA += 'x'\n", "SPICE(TYPEMISMATCH)", "line 3: the values appended to [A] are not of the type it already holds."},
    {"\\begindata\nA = 1.2.3\n", "SPICE(NUMBEREXPECTED)", "line 2: the value [1.2.3] of [A] is neither a number, a quoted string nor an @ date."},
    {"\\begindata\nA = ( 1 -1D400 )\n", "SPICE(NUMBEREXPECTED)", "line 2: the value [-1D400] of [A] lies beyond the range of numbers."},
    {"\\begindata\nA = 'open\n", "SPICE(BADVARASSIGN)", "line 2: a quoted string does not end on its line."},
    {"\\begindata\nA 1\n", "SPICE(BADVARASSIGN)", "line 2: the variable name [A] is not followed by = or +=."},
    {"\\begindata\nTHIS_NAME_IS_LONGER_THAN_32_CHARS = 1\n", "SPICE(BADVARNAME)", "line 2: the variable name [THIS_NAME_IS_LONGER_THAN_32_CHARS] is longer than 32 characters."},
    {"\\begindata\nA = @1999-FEB-30\n", "SPICE(BADTIMESPEC)", "line 2: the date [@1999-FEB-30] cannot be read."},
    {"\\begindata\nA = ( )\n", "SPICE(BADVARASSIGN)", "line 2: the value list of [A] is empty."},
    {"\\begindata\nA = 1\x01\n", "SPICE(NONPRINTINGCHARS)", "line 2: the data holds the non-printing character 1."},
  };
  for (const Case &c : cases) {
    reset_c();
    // EARLIER is well formed and stands ahead of the fault, so it would be found below if values
    // entered the pool while the file was still being read. The closing \begintext lets each case
    // open a data block of its own.
    std::string path = writeKernel("bad.tk", std::string("\\begindata\nEARLIER = 1\n\\begintext\n") + c.text);
    furnsh_c(path.c_str());
    EXPECT_EQ(shortMessage(), c.shortMessage) << c.text;
    // Lines count from the start of the file, three lines before the case.
    std::string detail = c.detail;
    int line = std::stoi(detail.substr(5)) + 3;
    EXPECT_EQ(longMessage(),
              "Kernel file [" + path + "], line " + std::to_string(line) + detail.substr(detail.find(':')));
    // Nothing of a rejected kernel enters the pool or the registry.
    reset_c();
    EXPECT_FALSE(exists("EARLIER"));
    EXPECT_EQ(total("ALL"), 0);
  }
}

// Lines that end in CR alone would read as one line of comment, with no
// data: such a kernel or meta-kernel is refused, naming the file and its
// line ends, where the same kernel with LF or CR LF line ends loads.
TEST_F(KernelPoolTest, KernelsWhoseLinesEndInCrAloneAreRefused) {
  // Builds the same small kernel with whichever line end is given, so the line end is the only
  // thing that differs between the loads that succeed and the one that fails.
  auto kernel = [](const std::string &end) {
    return "KPL/LSK" + end + "\\begindata" + end + "DELTET/DELTA_T_A = 32.184" + end;
  };
  for (const char *end : {"\n", "\r\n"}) {
    kclear_c();
    furnsh_c(writeKernel("unix.tls", kernel(end)).c_str());
    EXPECT_EQ(numbers("DELTET/DELTA_T_A"), std::vector<double>({32.184})) << end;
  }
  kclear_c();
  // Only the mac.tm case names this kernel, so TEXT in the pool would show that a refused
  // meta-kernel had been followed.
  std::string text = writeKernel("text.tk", "\\begindata\nTEXT = 1\n");
  struct Case {
    const char *name;
    std::string text;
    int line;
  };
  const Case cases[] = {
    {"mac.tls", kernel("\r"), 1},
    {"mac.tm", "\\begindata\rKERNELS_TO_LOAD = ( '" + text + "' )\r", 1},
    {"mixed.tk", "KPL/FK\n\\begindata\nA = 1\rB = 2\n", 3},
  };
  for (const Case &c : cases) {
    std::string path = writeKernel(c.name, c.text);
    furnsh_c(path.c_str());
    EXPECT_EQ(shortMessage(), "SPICE(BADLINEENDS)") << c.name;
    EXPECT_EQ(longMessage(), "Kernel file [" + path + "], line " + std::to_string(c.line) +
                                 ": the line ends in a carriage return alone (CR, as old Mac OS editors end lines), "
                                 "which is not read as a line end; the lines of a text kernel end in LF or CR LF.");
    reset_c();
    EXPECT_EQ(total("ALL"), 0) << c.name;
    EXPECT_FALSE(exists("TEXT")) << c.name;
  }
}

TEST_F(KernelPoolTest, MissingAndUnknownFiles) {
  furnsh_c((folder() + "/absent.tls").c_str());
  EXPECT_EQ(shortMessage(), "SPICE(NOSUCHFILE)");
  EXPECT_EQ(longMessage(), "The kernel file [" + folder() + "/absent.tls] does not exist.");
  reset_c();
  // A folder exists but is not a kernel file, and it gets the same message as a missing path.
  furnsh_c(folder().c_str());
  EXPECT_EQ(longMessage(), "The kernel file [" + folder() + "] does not exist.");
  reset_c();
  // A kernel removed since its load is missing for a load again, which
  // leaves its first load as it was.
  std::string gone = writeKernel("gone.tk", "\\begindata\nGONE = 1\n");
  furnsh_c(gone.c_str());
  std::remove(gone.c_str());
  furnsh_c(gone.c_str());
  EXPECT_EQ(longMessage(), "The kernel file [" + gone + "] does not exist.");
  reset_c();
  EXPECT_EQ(numbers("GONE"), std::vector<double>({1}));
  // Unloading works from the recorded load and does not need the file, which has been removed by
  // now.
  unload_c(gone.c_str());
  EXPECT_EQ(total("ALL"), 0);
  // The word begins like that of a DAF file but names no known kind, which is a different error
  // from a missing file.
  furnsh_c(writeKernel("odd.bin", "DAF/XYZ " + std::string(100, '\0')).c_str());
  EXPECT_EQ(shortMessage(), "SPICE(UNKNOWNKERNELTYPE)");
  reset_c();
  // A transfer file is recognised by its first line and refused with an error of its own, not read
  // as a text kernel.
  furnsh_c(writeKernel("ephemeris.xsp", "DAFETF NAIF DAF ENCODED TRANSFER FILE\n'DAF/SPK '\n").c_str());
  EXPECT_EQ(shortMessage(), "SPICE(TRANSFERFILE)");
  reset_c();
  // A name made of blanks counts as empty.
  furnsh_c("   ");
  EXPECT_EQ(shortMessage(), "SPICE(EMPTYSTRING)");
}

// The first bytes that tell a file's kind are those its text begins with:
// a kernel given as a pipe (a shell's process substitution) was read again
// after them and loaded as a comment, without its data and without a word.
TEST_F(KernelPoolTest, AKernelReadFromAPipeLoadsWhole) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string text = "KPL/FK\n\\begindata\nPIPED = ( 1 2 )\n";
  // The text is written before anyone reads it, which works in one thread because it is far
  // smaller than a pipe's buffer.
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // The write end must be closed before the load: a reader sees the end of a pipe only when no
  // writer is left, and furnsh_c would otherwise wait for more.
  close(ends[1]);
  // On Linux this path names the open read end, so the pipe can be passed to furnsh_c like any
  // file. Its bytes can be read just once.
  std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
  furnsh_c(path.c_str());
  close(ends[0]);
  EXPECT_EQ(numbers("PIPED"), std::vector<double>({1, 2}));
  EXPECT_EQ(total("TEXT"), 1);
}

TEST_F(KernelPoolTest, BinaryKernelTypesAreRecorded) {
  struct Case {
    const char *idWord;
    const char *type;
  };
  const Case cases[] = {{"DAF/SPK ", "SPK"}, {"DAF/CK  ", "CK"}, {"DAF/PCK ", "PCK"},
                        {"DAS/DSK ", "DSK"}, {"DAS/EK  ", "EK"}};
  for (const Case &c : cases) {
    std::string word = c.idWord;
    // The DAF kinds get an image from the writer, with 5 integers per summary for a binary PCK and
    // 6 for the others. The DAS kinds get only their 8-character word, filled up with 1016 zero
    // bytes to 1024.
    std::string image = word.compare(0, 4, "DAF/") == 0
                            ? Tavi::Testing::DafWriter(word, 2, word == "DAF/PCK " ? 5 : 6).image()
                            : word + std::string(1016, '\0');
    std::string path = writeKernel(std::string(c.type) + ".bin", image);
    furnsh_c(path.c_str());
    char type[8], source[8];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(path.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(type), c.type);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(total(c.type), 1);
  }
  // Nothing is unloaded between the rounds, so the five files add up.
  EXPECT_EQ(total("ALL"), 5);
  EXPECT_EQ(total("TEXT"), 0);
}

// An old binary file names no kernel kind in its identification word; the
// summary layout tells binary PCKs and C-kernels from ephemerides.
std::string legacyDaf(int ni, int body, int fourth) {
  std::vector<int> integers = {body, 1, 1, fourth};
  // Of the ni integers in a DAF summary the last two are the segment's addresses, which are not
  // given here. With ni = 6 all four values stay; with ni = 5 three stay and fourth is dropped.
  integers.resize(static_cast<size_t>(ni - 2));
  return Tavi::Testing::DafWriter("NAIF/DAF", 2, ni).segment({0.0, 1.0}, integers, {0.0, 0.0}).image();
}

TEST_F(KernelPoolTest, LegacyBinaryKernelsAreTypedByTheirSummaries) {
  struct Case {
    int ni, body, fourth;
    const char *type;
  };
  // Five integers make a PCK. Among those with six, -82000 is typed as a C-kernel but -82 as an
  // SPK, so a negative first integer alone does not decide it.
  const Case cases[] = {{5, 3000, 2, "PCK"}, {6, -82000, 1, "CK"}, {6, -82, 13, "SPK"}, {6, 499, 1, "SPK"}};
  int index = 0;
  for (const Case &c : cases) {
    // The running number gives each file a path of its own, as the earlier ones are still loaded.
    std::string path = writeKernel("legacy" + std::to_string(index++) + ".bin", legacyDaf(c.ni, c.body, c.fourth));
    furnsh_c(path.c_str());
    char type[8], source[8];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(path.c_str(), sizeof(type), sizeof(source), type, source, &handle, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(type), c.type) << c.body;
  }
}

TEST_F(KernelPoolTest, ConcurrentLoadsAndQueriesStayConsistent) {
  std::string kernel = writeKernel("shared.tk", "\\begindata\nSHARED = ( 1 2 3 )\n");
  // This load is held until the end of the test, so a thread's unload leaves at least this one in
  // force and SHARED has to be found, whole, at every query.
  furnsh_c(kernel.c_str());
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the counts are read only
  // after all threads are joined.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        furnsh_c(kernel.c_str());
        double values[3];
        SpiceInt n = 0;
        SpiceBoolean found = SPICEFALSE;
        gdpool_c("SHARED", 0, 3, &n, values, &found);
        if (!found || n != 3 || values[2] != 3.0) {
          ++mismatches[t];
        }
        unload_c(kernel.c_str());
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  // The 800 loads made in the threads are matched by as many unloads, which leaves the one made at
  // the start.
  EXPECT_EQ(total("ALL"), 1);
  EXPECT_FALSE(failed_c());
}

}
