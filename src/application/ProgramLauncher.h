#ifndef ProgramLauncher_h
#define ProgramLauncher_h

#include <QString>
#include <QStringList>

namespace Tavi {
  class IException;

  /**
   * Starts other programs from inside a program: a fixed shell command, or
   * a sibling program of the installation as a linked child whose progress,
   * log output and errors come back over a local socket and are reported as
   * this program's own.
   *
   * Children are started from their program path and an argument list, so
   * that no file name is ever read by a shell.
   */
  class ProgramLauncher {
    public:
      ProgramLauncher() = delete;

      //! Runs a fixed command text through the system shell; raises on a nonzero status.
      static void RunSystemCommand(const QString &fullCommand);
      //! Runs a program with its arguments, no shell between; raises on a nonzero status.
      static void RunSystemCommand(const QString &program, const QStringList &arguments);

      //! Runs the sibling program with the parameter text that would follow it on a command line.
      static void RunTaviProgram(const QString &programName, const QString &parameters);
      //! Runs the sibling program with one argument per parameter.
      static void RunTaviProgram(const QString &programName, const QStringList &arguments);

      //! Applies one message of a child; the result holds the errors it carried.
      static IException ProcessTaviMessageFromChild(const QString &code, const QString &msg);

      //! How long a started child may take to connect before it is stopped (30,000 ms).
      static void SetConnectionDeadline(int milliseconds);
      static int ConnectionDeadline();
  };
}

#endif
