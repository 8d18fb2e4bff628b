/*
 * Pins down the exact text that exceptions render to, alone and as chains in which a newer entry
 * is printed above its cause. The expected strings fix the heading for the error type, the closing
 * dot, the optional file and line, and the line break between entries. Other tests cover how
 * entries are gathered, copied, swapped and printed, and how bytes outside ASCII come back as
 * text. Calls to toString without an argument, and what(), depend on preferences not having been
 * read yet, so these tests expect file and line there.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"

using namespace Tavi;

namespace {
  // The message of the cause ends in a dot and the outer one does not, so the renderings show that
  // both come out with exactly one.
  IException twoLevelChain() {
    IException cause(IException::IoError, "Unable to read [a.dat].", "Reader", 12);
    return IException(cause, IException::UserError, "Cannot open [a.cub]", "Cube", 700);
  }

  TEST(IException, RenderingsOfChains) {
    const IException two = twoLevelChain();
    const IException three(two, IException::UnclassifiedError, "Program stopped", "Main", 3);
    // A null file name drops the line number as well, so the 5 does not appear in the expected
    // text.
    const IException noFileLine(two, IException::ProgrammerError, std::string("Bad state"),
                                nullptr, 5);

    const struct {
      QString rendering;
      QString expected;
    } cases[] = {
        {two.toString(true),
         "**USER ERROR** Cannot open [a.cub] in Cube at 700.\n"
         "**I/O ERROR** Unable to read [a.dat] in Reader at 12."},
        {two.toString(false),
         "**USER ERROR** Cannot open [a.cub].\n"
         "**I/O ERROR** Unable to read [a.dat]."},
        {three.toString(true),
         "**ERROR** Program stopped in Main at 3.\n"
         "**USER ERROR** Cannot open [a.cub] in Cube at 700.\n"
         "**I/O ERROR** Unable to read [a.dat] in Reader at 12."},
        {three.toString(false),
         "**ERROR** Program stopped.\n"
         "**USER ERROR** Cannot open [a.cub].\n"
         "**I/O ERROR** Unable to read [a.dat]."},
        {noFileLine.toString(true),
         "**PROGRAMMER ERROR** Bad state.\n"
         "**USER ERROR** Cannot open [a.cub] in Cube at 700.\n"
         "**I/O ERROR** Unable to read [a.dat] in Reader at 12."},
        // Until the error preferences are read, the plain rendering shows file and line.
        {three.toString(), three.toString(true)},
        {QString::fromLatin1(three.what()), three.toString(true)},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(c.rendering, c.expected);
    }
  }

  TEST(IException, SingleEntryRenderings) {
    // With a file name, one closing dot gives way to the position: "Ends twice.." becomes "Ends
    // twice. in F at 1.". Without a file name, a dot is added where the message lacks one. A line
    // of -1 leaves out the "at" part, and an unclassified entry with a blank message gets no
    // heading.
    const struct {
      IException exception;
      const char *expected;
    } cases[] = {
        {IException(IException::UserError, "Ends twice..", nullptr, 1), "**USER ERROR** Ends twice.."},
        {IException(IException::UserError, "Ends twice..", "F", 1), "**USER ERROR** Ends twice. in F at 1."},
        {IException(IException::UserError, "   ", nullptr, 0), "**USER ERROR**"},
        {IException(IException::UnclassifiedError, "  \t", "", 0), ""},
        {IException(IException::UnclassifiedError, "Bad value", nullptr, 4), "**ERROR** Bad value."},
        {IException(IException::IoError, "  Trimmed  ", "Reader", -1), "**I/O ERROR** Trimmed in Reader."},
        {IException(IException::UnclassifiedError, "", "Reader", 12), "in Reader at 12."},
        {IException(static_cast<IException::ErrorType>(9), "Odd", nullptr, 0), "**** Odd."},
        {IException(), ""},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(c.exception.toString(true), QString(c.expected));
    }
  }

  TEST(IException, UnclassifiedEntryWithOnlyFileKeepsItsBlankInsideAChain) {
    // With neither heading nor message, the entry starts with the blank that precedes "in".
    // Rendered alone it loses that blank, as the table above shows, but behind a line break it
    // stays.
    const IException inner(IException::UnclassifiedError, "", "Reader", 12);
    const IException outer(inner, IException::UserError, "Outer", "Cube", 1);
    EXPECT_EQ(outer.toString(true), "**USER ERROR** Outer in Cube at 1.\n in Reader at 12.");
  }

  TEST(IException, AppendGathersSeveralFailures) {
    IException gathered(IException::UserError, "Several problems", nullptr, 0);
    // append inserts directly behind the head entry, not at the end. The chain added second
    // therefore comes before "First", with its own cause still below it.
    gathered.append(IException(IException::UserError, "First", nullptr, 0));
    gathered.append(twoLevelChain());
    EXPECT_EQ(gathered.toString(false),
              "**USER ERROR** Several problems.\n"
              "**USER ERROR** Cannot open [a.cub].\n"
              "**I/O ERROR** Unable to read [a.dat].\n"
              "**USER ERROR** First.");
    // Converting to Latin-1 gives the same bytes as what() because this text is pure ASCII;
    // accented text would differ, since what() holds UTF-8.
    EXPECT_STREQ(gathered.what(), gathered.toString().toLatin1().constData());
  }

  TEST(IException, CopiesAndSwapsKeepEverything) {
    IException first = twoLevelChain();
    IException second(IException::IoError, "Other", "X", 2);
    IException copy(first);
    EXPECT_STREQ(copy.what(), first.what());
    copy = second;
    EXPECT_EQ(copy.errorType(), IException::IoError);
    EXPECT_EQ(copy.toString(true), "**I/O ERROR** Other in X at 2.");
    first.swap(second);
    EXPECT_EQ(first.toString(true), "**I/O ERROR** Other in X at 2.");
    EXPECT_EQ(second.errorType(), IException::UserError);
  }

  TEST(IException, ErrorTypeTexts) {
    const struct {
      IException::ErrorType type;
      const char *text;
    } types[] = {{IException::UnclassifiedError, "ERROR"},
                 {IException::UserError, "USER ERROR"},
                 {IException::ProgrammerError, "PROGRAMMER ERROR"},
                 {IException::IoError, "I/O ERROR"}};
    for (const auto &t : types) {
      EXPECT_EQ(IException::errorTypeToString(t.type), t.text);
      EXPECT_EQ(IException::stringToErrorType(t.text), t.type);
    }
    // A value outside the named types has empty text, which is why the entry of type 9 above
    // renders as "**** Odd.".
    EXPECT_EQ(IException::errorTypeToString(static_cast<IException::ErrorType>(0)), "");
    // The lookup is case-sensitive, and unknown text falls back to the unclassified type instead
    // of failing.
    EXPECT_EQ(IException::stringToErrorType("user error"), IException::UnclassifiedError);
    EXPECT_EQ(IException::stringToErrorType("anything"), IException::UnclassifiedError);
  }

  TEST(IException, StackTraceIsEmpty) {
    const IException trace = IException::createStackTrace();
    EXPECT_EQ(trace.errorType(), IException::UnclassifiedError);
    EXPECT_STREQ(trace.what(), "");
  }

  TEST(IException, PrintWritesRenderingToStandardError) {
    testing::internal::CaptureStderr();
    // An empty exception prints nothing, not even a line break, so the captured text starts with
    // the chain.
    IException().print();
    twoLevelChain().print(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "**USER ERROR** Cannot open [a.cub].\n**I/O ERROR** Unable to read [a.dat].\n");
  }

  TEST(IException, RaiseSiteMacroNamesThisFile) {
    // The expected line number is counted back from the statement below, so adding or removing a
    // line between the two breaks this test.
    const IException e(IException::UserError, "Here", TAVI_FILEINFO);
    EXPECT_EQ(e.toString(true),
              QString("**USER ERROR** Here in %1 at %2.").arg(__FILE__).arg(__LINE__ - 2));
  }
}

TEST(IException, MessagesOutsideAsciiKeepTheirText) {
  // The first message holds é as two UTF-8 bytes, the second as the single Latin-1 byte E9. Both
  // have to give the same text, and what() returns UTF-8 for either.
  const IException fromStd(IException::UserError, std::string("Cube [caf\xc3\xa9.cub] is missing"),
                           "Here.cpp", 1);
  const IException fromLatin1Bytes(IException::UserError, "Cube [caf\xe9.cub] is missing",
                                   "Here.cpp", 1);
  for (const IException *e : {&fromStd, &fromLatin1Bytes}) {
    EXPECT_EQ(e->toString(false), QString::fromUtf8("**USER ERROR** Cube [café.cub] is missing."));
    EXPECT_EQ(std::string(e->what()), "**USER ERROR** Cube [caf\xc3\xa9.cub] is missing in Here.cpp at 1.");
  }
}
