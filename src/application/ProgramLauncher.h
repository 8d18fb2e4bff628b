#ifndef ProgramLauncher_h
#define ProgramLauncher_h

#include <QString>
#include <QStringList>

namespace Tavi {
  class IException;

  /**
   * Starts other programs from inside a program: a shell command line, or
   * another program of the installation as a linked child. A linked child
   * reports to this program over a local socket that only this user can
   * reach; its progress and results are shown as this program's own, and
   * its errors become the cause of the error raised when it fails.
   *
   * A child is started from its program path and an argument list, so no
   * file name is ever read by a shell; a child that does not connect in
   * time, or does not end in time after closing its connection, is stopped.
   */
  class ProgramLauncher {
    public:
      //! Runs the program of that name from "$TAVIROOT/bin/" with the parameter text and waits for it.
      static void RunTaviProgram(const QString &programName, const QString &parameters);
      //! The same with one argument per parameter, passed on as they stand.
      static void RunTaviProgram(const QString &programName, const QStringList &arguments);
      //! Runs a command line through the shell and waits for it; a nonzero status is an error.
      static void RunSystemCommand(const QString &fullCommand);
      //! Runs a program with its arguments, no shell between; a nonzero status is an error.
      static void RunSystemCommand(const QString &program, const QStringList &arguments);
      /**
       * Starts a program with its arguments as a process of its own, no shell
       * between, and does not wait for it; with discardOutput its standard
       * output goes nowhere. False when it cannot be started.
       */
      static bool StartProgram(const QString &program, const QStringList &arguments,
                               bool discardOutput = false);
      //! Applies one message of a child; returns the errors an "ERROR" message carries.
      static IException ProcessTaviMessageFromChild(const QString &code, const QString &msg);

      //! How long a started child may take to connect before it is stopped (30,000 ms).
      static void SetConnectionDeadline(int milliseconds);
      static int ConnectionDeadline();
      //! How long a child that has closed its connection may take to end before it is stopped (30,000 ms).
      static void SetEndDeadline(int milliseconds);
      static int EndDeadline();
  };
}

#endif
