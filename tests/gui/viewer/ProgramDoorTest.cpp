/*
 * Checks what a program does before its window is up: whether it may start, and what it prints
 * when it may not. ProgramDoor::check() takes the arguments and the environment and gives Enter to
 * go on, or an exit status: 0 for help, 2 for wrong arguments, 1 for a missing installation or
 * display. guardedWindow() then makes the window and turns an exception into a line of text and a
 * null pointer. The tests are tables of cases that compare the status and the exact text of both
 * streams.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QTextStream>
#include <QWidget>

#include "IException.h"
#include "ProgramDoor.h"
#include "ScopedVariable.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // What one call of check() gave; the tables use the same type for what they expect.
  struct Outcome {
    int status;
    QString out;
    QString err;
  };

  Outcome enter(const ProgramDoor &door, const QStringList &arguments) {
    QString out, err;
    // A text stream over a string appends to it directly, so both texts are complete at the return
    // without a flush.
    QTextStream outStream(&out), errStream(&err);
    const int status = door.check(arguments, outStream, errStream);
    return {status, out, err};
  }

  // Help prints this text unchanged, its line end included.
  const char *const Usage = "Usage: viewer [CUBE...]\n";
}


// The rows that expect Enter also pass the installation and display checks, so they need a test
// process whose own environment satisfies both.
TEST(ProgramDoor, HelpOptionsAndArgumentCounts) {
  const ProgramDoor any("viewer", Usage);
  // The list holds the accepted numbers of arguments, the program's name not counted: none or two
  // pass, one or three are refused. Without a list, as above, the number is not limited.
  const ProgramDoor pairs("editor", "Usage: editor [LIST NETWORK]\n", {0, 2});
  struct Case {
    const ProgramDoor *door;
    // Begins with the program's name, as a command line does.
    QStringList arguments;
    Outcome expected;
  } cases[] = {
      {&any, {"viewer"}, {ProgramDoor::Enter, "", ""}},
      {&any, {"viewer", "a.cub", "b.cub+3,2,1"}, {ProgramDoor::Enter, "", ""}},
      // Help wins wherever it stands, also over an option the program does not know.
      {&any, {"viewer", "--help"}, {0, Usage, ""}},
      {&any, {"viewer", "a.cub", "-h"}, {0, Usage, ""}},
      {&any, {"viewer", "-x", "--help"}, {0, Usage, ""}},
      {&any, {"viewer", "-x"},
       {2, "", "viewer: unknown option [-x]; viewer --help tells what it takes\n"}},
      {&any, {"viewer", "a.cub", "--verbose"},
       {2, "", "viewer: unknown option [--verbose]; viewer --help tells what it takes\n"}},
      {&pairs, {"editor"}, {ProgramDoor::Enter, "", ""}},
      {&pairs, {"editor", "a.lis", "a.net"}, {ProgramDoor::Enter, "", ""}},
      {&pairs, {"editor", "a.lis"},
       {2, "", "editor: unexpected arguments [a.lis]; editor --help tells what it takes\n"}},
      {&pairs, {"editor", "a", "b", "c"},
       {2, "", "editor: unexpected arguments [a b c]; editor --help tells what it takes\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(" ").toStdString());
    const Outcome outcome = enter(*c.door, c.arguments);
    EXPECT_EQ(outcome.status, c.expected.status);
    EXPECT_EQ(outcome.out, c.expected.out);
    EXPECT_EQ(outcome.err, c.expected.err);
  }
}


TEST(ProgramDoor, AMissingInstallationOrDisplayEndsWithOneLine) {
  const ProgramDoor door("viewer", Usage);
  // A new folder without TaviPreferences: it exists, but is no installation.
  TemporaryFolder folder;
  // The root the tests themselves use, so that these rows get past the installation check and on
  // to the display.
  const QByteArray installed = TestEnvironment::instance().taviRoot().toLocal8Bit();
  struct Case {
    // A null array and an empty one have a row each, and both must count as not set.
    QByteArray root;
    // Null must be treated like xcb, as needing a display. The rows about the root name offscreen
    // and a display, so that only the root can fail.
    QByteArray platform;
    QByteArray display;
    Outcome expected;
  } cases[] = {
      {QByteArray(), "offscreen", ":0",
       {1, "", "viewer: TAVIROOT is not set: set it to the folder Tavi is installed in "
               "(export TAVIROOT=/path/to/tavi)\n"}},
      {"", "offscreen", ":0",
       {1, "", "viewer: TAVIROOT is not set: set it to the folder Tavi is installed in "
               "(export TAVIROOT=/path/to/tavi)\n"}},
      {folder.path().toLocal8Bit(), "offscreen", ":0",
       {1, "", "viewer: TAVIROOT [" + folder.path() + "] holds no Tavi installation (no "
               "TaviPreferences there): set it to the folder Tavi is installed in\n"}},
      {installed, QByteArray(), QByteArray(),
       {1, "", "viewer: no X display: DISPLAY is not set; set it to the display to show the "
               "window on (export DISPLAY=:0), or start the program under xvfb-run\n"}},
      {installed, "xcb", "",
       {1, "", "viewer: no X display: DISPLAY is not set; set it to the display to show the "
               "window on (export DISPLAY=:0), or start the program under xvfb-run\n"}},
      // A display number no server serves here.
      {installed, QByteArray(), ":987",
       {1, "", "viewer: cannot open the X display [:987]: set DISPLAY to a display that is "
               "running and that this user may use\n"}},
      // A platform without X needs no display.
      {installed, "offscreen", QByteArray(), {ProgramDoor::Enter, "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.root + " " + c.platform + " " + c.display).constData());
    // All three are in place before enter(), since check() reads the environment when it is
    // called. They last for one row.
    ScopedVariable root("TAVIROOT", c.root);
    ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
    ScopedVariable display("DISPLAY", c.display);
    const Outcome outcome = enter(door, {"viewer", "a.cub"});
    EXPECT_EQ(outcome.status, c.expected.status);
    EXPECT_EQ(outcome.out, c.expected.out);
    EXPECT_EQ(outcome.err, c.expected.err);
  }
}


// An error raised while a program made its window (the workbench's project
// refusing its temporary folder) left main through std::terminate: the
// program ended by SIGABRT with no window and no word of why. It ends with
// the error on one line after the program's name.
TEST(ProgramDoor, AWindowThatCannotBeMadeEndsWithOneLine) {
  const ProgramDoor door("workbench", "Usage: workbench [PROJECT]\n");
  // Passed on as the cause of the error thrown below. The expected line joins both messages, the
  // outer one first, and holds no line break between them and no source position.
  const IException cause(IException::IoError, "Unable to use the folder [/tmp/a]", TAVI_FILEINFO);
  struct Case {
    const char *name;
    // Returns a new window, which the caller then owns, or throws.
    std::function<QWidget *()> make;
    bool made;
    // The complete error output; empty when the window was made.
    QString err;
  } cases[] = {
      {"made", [] { return new QWidget; }, true, ""},
      {"the library's error",
       [&]() -> QWidget * {
         throw IException(cause, IException::ProgrammerError, "Error creating project folders.",
                          TAVI_FILEINFO);
       },
       false,
       "workbench: **PROGRAMMER ERROR** Error creating project folders. **I/O ERROR** Unable to "
       "use the folder [/tmp/a].\n"},
      {"another error", []() -> QWidget * { throw std::runtime_error("no memory left"); }, false,
       "workbench: no memory left\n"},
      // Another library's message in 8-bit text: UTF-8, or Latin-1 where it is none.
      {"another error in UTF-8",
       []() -> QWidget * { throw std::runtime_error("no room in \xce\xa9mega"); }, false,
       QString::fromUtf8("workbench: no room in \u03a9mega\n")},
      {"another error in Latin-1",
       []() -> QWidget * { throw std::runtime_error("no room in caf\xe9"); }, false,
       QString::fromUtf8("workbench: no room in caf\u00e9\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString err;
    QTextStream errStream(&err);
    // Takes ownership of the window, so the made one is deleted at the end of its pass. For the
    // throwing rows the pointer is null, and the exception must not get out of this call.
    std::unique_ptr<QWidget> window(door.guardedWindow(c.make, errStream));
    EXPECT_EQ(c.made, window != nullptr);
    EXPECT_EQ(c.err, err);
  }
}
