/*
 * Checks how FileName expands variables, splits a name into parts, derives related names, picks
 * numeric and date versions, makes temporary files and compares names. Many tests are tables that
 * pair an original name with its expected results. Tests whose result depends on which files exist
 * create them in a TemporaryFolder. Failures are compared by their full message text, obtained
 * through failureOf.
 */
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "FileName.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Testing::failureOf;
using Tavi::Testing::TemporaryFolder;

namespace {
  // SetUp runs before each test of this fixture, but nothing removes the variables afterwards, so
  // they stay set for later tests in the same process.
  class FileNameVariables : public ::testing::Test {
    protected:
      void SetUp() override {
        qputenv("FNHOME", "/home/u");
        // The value itself holds a variable, so one pass is not enough: $FNNEST/f becomes
        // $FNHOME/n/f and then /home/u/n/f.
        qputenv("FNNEST", "$FNHOME/n");
        qputenv("FNEMPTY", "");
        qputenv("FNDOLLAR", "$");
        // This variable refers to itself directly, while FNPING and FNPONG do so through each
        // other: a/$FNPONG, a/b/$FNPING, and so on without end.
        qputenv("FNLOOP", "$FNLOOP/x");
        qputenv("FNPING", "a/$FNPONG");
        qputenv("FNPONG", "b/$FNPING");
        // Cleared explicitly, since a value inherited from the shell would change the expected
        // text.
        qunsetenv("FNUNSET");
      }
  };

  TEST_F(FileNameVariables, Expansion) {
    // Unset and empty variables are left as written. Braces are replaced before a slash but kept
    // before a letter, as in ${FNHOME}x. A dollar sign that comes out of a value is plain text:
    // $FNDOLLAR$FNHOME gives $/home/u.
    const struct {
      const char *original;
      const char *expanded;
    } cases[] = {
        {"$FNHOME/x.cub", "/home/u/x.cub"},
        {"$FNUNSET/x", "$FNUNSET/x"},
        {"$FNHOME_DIR/x", "/home/u_DIR/x"},
        {"${FNHOME}/x", "/home/u/x"},
        {"${FNHOME}x", "${FNHOME}x"},
        {"$$FNHOME", "$/home/u"},
        {"a/b$", "a/b$"},
        {"$FNNEST/f", "/home/u/n/f"},
        {"$FNEMPTY/x", "$FNEMPTY/x"},
        {"$FNDOLLAR$FNHOME", "$/home/u"},
        {"$FNHOME/a.cub+1,3", "/home/u/a.cub"},
        {"plain.cub", "plain.cub"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(FileName(c.original).expanded(), QString(c.expanded)) << c.original;
      // Expansion must leave the original spelling untouched, attributes included.
      EXPECT_EQ(FileName(c.original).original(), QString(c.original));
    }
  }

  // Construction alone raises the error. In the loop of two variables, the one named is the one
  // met again: FNPING leads to FNPONG and back to FNPING.
  TEST_F(FileNameVariables, SelfReferringVariableStopsWithError) {
    EXPECT_EQ(failureOf([] { FileName("$FNLOOP/a.cub"); }),
              "**USER ERROR** Unable to expand the variables of the file name [$FNLOOP/a.cub]: "
              "the variable [FNLOOP] refers back to itself.");
    EXPECT_EQ(failureOf([] { FileName("$FNPING"); }),
              "**USER ERROR** Unable to expand the variables of the file name [$FNPING]: "
              "the variable [FNPING] refers back to itself.");
  }

  TEST(FileName, PartsOfTheName) {
    // The name is cut at the plus before it is split into folder and file, so "/d+x/a.cub" is the
    // file "d" in "/" and has no attributes. Only the last dot starts the extension. A bare name
    // has the path ".", but an empty name has an empty one.
    const struct {
      const char *original;
      const char *attributes;
      const char *expanded;
      const char *name;
      const char *baseName;
      const char *extension;
      const char *originalPath;
    } cases[] = {
        {"a.cub+1,3", "1,3", "a.cub", "a.cub", "a", "cub", "."},
        {"/d+x/a.cub", "", "/d", "d", "d", "", "/"},
        {"a.tar.gz", "", "a.tar.gz", "a.tar.gz", "a.tar", "gz", "."},
        {"dir/sub/b", "", "dir/sub/b", "b", "b", "", "dir/sub"},
        {"", "", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
      const FileName file(c.original);
      EXPECT_EQ(file.attributes(), QString(c.attributes)) << c.original;
      EXPECT_EQ(file.expanded(), QString(c.expanded)) << c.original;
      EXPECT_EQ(file.toString(), QString(c.expanded)) << c.original;
      EXPECT_EQ(file.name(), QString(c.name)) << c.original;
      EXPECT_EQ(file.baseName(), QString(c.baseName)) << c.original;
      EXPECT_EQ(file.extension(), QString(c.extension)) << c.original;
      EXPECT_EQ(file.originalPath(), QString(c.originalPath)) << c.original;
    }
  }

  TEST_F(FileNameVariables, PathsAreExpandedOriginalPathsAreNot) {
    const FileName file("$FNHOME/sub/a.cub");
    EXPECT_EQ(file.originalPath(), "$FNHOME/sub");
    EXPECT_EQ(file.path(), "/home/u/sub");
    EXPECT_EQ(file.dir().path(), "/home/u/sub");
  }

  // A name that is rebuilt gains its folder, so "a.cub" turns into "./a.lbl". If the wanted
  // extension is already there, the name comes back unchanged, without "./". That comparison heeds
  // case: "a.CUB" still gets ".cub" added. Attributes move behind the new extension.
  TEST(FileName, RelatedNames) {
    const struct {
      QString result;
      const char *expected;
    } cases[] = {
        {FileName("a.cub").removeExtension().original(), "./a"},
        {FileName("a.cub").addExtension("lbl").original(), "./a.cub.lbl"},
        {FileName("a.cub").addExtension("cub").original(), "a.cub"},
        {FileName("a.CUB").addExtension("cub").original(), "./a.CUB.cub"},
        {FileName("a.cub").setExtension("lbl").original(), "./a.lbl"},
        {FileName("a.cub").setExtension("cub").original(), "a.cub"},
        {FileName("d/a.cub+1,3").setExtension("lbl").original(), "d/a.lbl+1,3"},
        {FileName("d/a.cub+1,3").removeExtension().original(), "d/a+1,3"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(c.result, QString(c.expected));
    }
  }

  TEST(FileName, NumericVersions) {
    TemporaryFolder folder;
    folder.writeFile("x001.cub", "");
    folder.writeFile("x002.cub", "");
    // The three question marks would match "abc" as wildcards, but it is no number, so the highest
    // version must remain 2.
    folder.writeFile("xabc.cub", "");
    const QString dir = folder.path();
    const FileName versioned(dir + "/x???.cub");

    EXPECT_TRUE(versioned.isVersioned());
    EXPECT_TRUE(versioned.isNumericallyVersioned());
    EXPECT_FALSE(versioned.isDateVersioned());
    EXPECT_EQ(versioned.highestVersionNum(), 2);
    EXPECT_EQ(versioned.highestVersion().expanded(), dir + "/x002.cub");
    EXPECT_EQ(versioned.newVersion().expanded(), dir + "/x003.cub");
    // The number is padded to the width of the question marks, and the file need not exist.
    EXPECT_EQ(versioned.version(0).expanded(), dir + "/x000.cub");
    EXPECT_EQ(versioned.splitNameAroundVersionNum(), qMakePair(QString("x"), QString(".cub")));

    const FileName missing(dir + "/y??.cub");
    // With no matching file newVersion starts at 1, whereas highestVersion has nothing to return
    // and fails.
    EXPECT_EQ(missing.newVersion().expanded(), dir + "/y01.cub");
    EXPECT_EQ(failureOf([&] { missing.highestVersion(); }),
              "**ERROR** No existing files found with a numerial version matching [y??.cub] in [" +
                  dir + "].");

    // Three question marks hold 0 to 999, so 1000 is the first number that does not fit.
    EXPECT_EQ(failureOf([&] { versioned.version(1000); }),
              "**ERROR** FileName does not support version numbers greater than what would fit in "
              "the file name, tried to get version [1000] in file named [" +
                  dir + "/x???.cub].");
    EXPECT_EQ(failureOf([&] { versioned.version(-1); }),
              "**ERROR** FileName does not support negative version numbers in the file name, "
              "tried to get version [-1] in file named [" +
                  dir + "/x???.cub].");

    const FileName unversioned("d/plain");
    // Without question marks, version 0 is appended as a digit, while version 1 is refused.
    EXPECT_EQ(unversioned.version(0).original(), "d/plain0");
    EXPECT_NE(failureOf([&] { unversioned.version(1); }), "no failure");
  }

  TEST(FileName, NewVersionRefusesAnExistingName) {
    TemporaryFolder folder;
    // After 9 the sequence is full, so the next version starts again at 1.
    folder.writeFile("full1.dat", "");
    folder.writeFile("full9.dat", "");
    const FileName full(folder.path() + "/full?.dat");
    EXPECT_EQ(failureOf([&] { full.newVersion(); }), "**ERROR** Could not generate unique new version of file named [full?.dat] in [" +
                                                         folder.path() +
                                                         "] because the file [full1.dat] exists.");
  }

  TEST(FileName, DateVersions) {
    TemporaryFolder folder;
    const QString dir = folder.path();
    // Compared as text, 991231 would win. Read as dates, the names mean 1999 and 2005, so the
    // second file is the highest.
    folder.writeFile("db991231.db", "");
    folder.writeFile("db050101.db", "");
    // The date decides before the number: 2016_05 beats 2015_07 despite its smaller number, and
    // then beats 2016_03 within the same year.
    folder.writeFile("n2015_07.dat", "");
    folder.writeFile("n2016_03.dat", "");
    folder.writeFile("n2016_05.dat", "");
    folder.writeFile("m2015_7.dat", "");
    folder.writeFile("m2016_3.dat", "");

    const FileName daily(dir + "/db{yyMMdd}.db");
    EXPECT_TRUE(daily.isDateVersioned());
    EXPECT_EQ(daily.highestVersionDate(), QDate(2005, 1, 1));
    EXPECT_EQ(daily.highestVersion().expanded(), dir + "/db050101.db");
    EXPECT_EQ(FileName("file{yyyyMMdd}.db").version(QDate(2016, 1, 31)).original(),
              "./file20160131.db");
    // The text around the braces is put in single quotes so that Qt does not read letters such as
    // the "d" in ".db" as date fields. A name with a quote of its own would break this pattern.
    EXPECT_EQ(FileName("file{yyyyMMdd}.db").fileNameQDatePattern(), "'file'yyyyMMdd'.db'");
    EXPECT_EQ(FileName("{yyyy}x").fileNameQDatePattern(), "yyyy'x'");

    EXPECT_EQ(FileName(dir + "/n{yyyy}_??.dat").highestVersion().expanded(), dir + "/n2016_05.dat");
    EXPECT_EQ(FileName(dir + "/m{yyyy}_?.dat").highestVersion().expanded(), dir + "/m2016_3.dat");

    // A new version takes the current date and then the next number, which is 01 because the
    // folder holds no such file yet.
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(FileName(dir + "/t{yyyyMMdd}_??.log").newVersion().expanded(),
              dir + "/t" + today + "_01.log");

    EXPECT_EQ(failureOf([&] { FileName(dir + "/q{yyyy}.x").highestVersion(); }),
              "**ERROR** No existing files found with a date version matching [q{yyyy}.x] in [" +
                  dir + "].");
  }

  TEST(FileName, UnusableVersionSequences) {
    const struct {
      const char *name;
      const char *message;
    } cases[] = {
        {"x??y??.cub",
         "**ERROR** Only one numerical version sequence is allowed in a filename; there are "
         "multiple in [x??y??.cub]."},
        {"a{xx}b.txt", "**ERROR** The date version sequences are not recognized in the file named "
                       "[a{xx}b.txt]."},
        {"it's{yyyy}", "**ERROR** Date version sequenced file names cannot have single quotes in "
                       "them; the file named [it's{yyyy}] is not usable."},
        {"d/plain.cub", "**ERROR** Asked for highest version of file named [plain.cub] in [d] but "
                        "there are no version sequences in the name."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf([&] { FileName(c.name).highestVersion(); }), QString(c.message));
    }
    // The same unversioned name is refused by both calls, but each message says which version was
    // asked for.
    EXPECT_EQ(failureOf([] { FileName("d/plain.cub").newVersion(); }),
              "**ERROR** Asked for new version of file named [plain.cub] in [d] but there are no "
              "version sequences in the name.");
    EXPECT_FALSE(FileName("d/plain.cub").isVersioned());
  }

  TEST(FileName, TemporaryFiles) {
    TemporaryFolder folder;
    // The folder is reached through a variable to show that the returned name keeps $FNTMP
    // unexpanded.
    qputenv("FNTMP", folder.path().toLocal8Bit());
    const FileName created = FileName::createTempFile(FileName("$FNTMP/run.cub"));

    EXPECT_TRUE(created.original().startsWith("$FNTMP/run")) << created.original().toStdString();
    // Six characters are inserted between the base name and the extension, so the result is that
    // much longer.
    EXPECT_EQ(created.original().size(), QString("$FNTMP/run.cub").size() + 6);
    EXPECT_EQ(created.extension(), "cub");
    // The file is created empty at once, which reserves the name: a second call with the same
    // pattern must yield another.
    EXPECT_TRUE(created.fileExists());
    EXPECT_EQ(QFileInfo(created.expanded()).size(), 0);
    EXPECT_NE(FileName::createTempFile(FileName("$FNTMP/run.cub")), created);

    EXPECT_EQ(failureOf([&] { FileName::createTempFile(FileName(folder.path() + "/none/run.cub")); }),
              "**I/O ERROR** Could not create a unique temporary file name based on [" +
                  folder.path() + "/none/run.cub].");
  }

  TEST(FileName, EqualityByTheFileDenoted) {
    TemporaryFolder folder;
    const QString real = folder.writeFile("real.cub", "x");
    ASSERT_TRUE(QFile::link(real, folder.filePath("link.cub")));

    // Names of existing files are equal if they lead to the same file, whether by a link, a "./"
    // or with attributes added. Names of missing files have only their text to go by, so
    // "missing/a.cub" and "missing/./a.cub" differ.
    EXPECT_TRUE(FileName(real) == FileName(folder.filePath("link.cub")));
    EXPECT_TRUE(FileName(real) == FileName(folder.path() + "/./real.cub+2"));
    EXPECT_TRUE(FileName("missing/a.cub") == FileName("missing/a.cub"));
    EXPECT_TRUE(FileName("missing/a.cub") != FileName("missing/./a.cub"));
    EXPECT_TRUE(FileName(real) != FileName(folder.filePath("absent.cub")));
    // The operands are swapped because one file exists and the other does not; the result must not
    // depend on which comes first.
    EXPECT_TRUE(FileName(folder.filePath("absent.cub")) != FileName(real));
  }

  TEST(FileName, CopiesShareTheirValue) {
    FileName first("a.cub+7");
    const FileName copy(first);
    // Assignment gives first a new value instead of altering the one it shares with copy, so copy
    // keeps "a.cub+7".
    first = FileName("b.lbl");
    EXPECT_EQ(copy.original(), "a.cub+7");
    EXPECT_EQ(first.original(), "b.lbl");
    EXPECT_EQ(FileName().original(), "");
  }
}
