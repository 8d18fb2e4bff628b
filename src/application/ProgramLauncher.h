#ifndef ProgramLauncher_h
#define ProgramLauncher_h

#include <QString>

namespace Tavi {
  class IException;

  /**
   * Starts other programs from inside a program: a shell command line, or
   * another program of the installation as a linked child. A linked child
   * reports to this program over a local socket that only this user can
   * reach; its progress and results are shown as this program's own, and
   * its errors become the cause of the error raised when it fails.
   */
  class ProgramLauncher {
    public:
      //! Runs the program of that name from "$TAVIROOT/bin/" with the parameter text and waits for it.
      static void RunTaviProgram(const QString &programName, const QString &parameters);
      //! Runs a command line through the shell and waits for it; a nonzero status is an error.
      static void RunSystemCommand(const QString &fullCommand);
      //! Applies one message of a child; returns the errors an "ERROR" message carries.
      static IException ProcessTaviMessageFromChild(const QString &code, const QString &msg);
  };
}

#endif
