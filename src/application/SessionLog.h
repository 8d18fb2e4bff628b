#ifndef SessionLog_h
#define SessionLog_h

#include <ostream>

#include <QString>

#include "Pvl.h"

namespace Tavi {
  class PvlObject;

  /**
   * The record of one program run, as one PVL document: the run's history
   * entry (an object named after the program), then inside it the result
   * groups the program logged, the errors that ended the run, and, when no
   * error came first, the run's accounting. At the end of the run it is
   * written to (or appended to) the log file and, when asked, echoed.
   *
   * The preference group "SessionLog" decides where the log goes. One log
   * exists per process at a time, reached through TheLog; a restart, before
   * each batch-list row after the first and each run from the parameter
   * window, begins a fresh one.
   */
  class SessionLog : public Pvl {
    public:
      //! The log of the current run; restart replaces it by a fresh one.
      static SessionLog &TheLog(bool restart = false);
      //! Deletes the log, when there is one.
      static void Shutdown();

      SessionLog(const SessionLog &) = delete;
      SessionLog &operator=(const SessionLog &) = delete;

      void AddResults(const PvlGroup &results);
      //! Adds the groups named "Error" of errors; other groups are ignored.
      void AddError(const Pvl &errors);
      //! Adds the accounting group once, and only when no error was logged before.
      void AddAccounting();
      //! Adds the accounting and writes the log file when file output is on.
      void Write();

      //! Whether the whole log is echoed at the end of each run.
      bool TerminalOutput() const;

    private:
      SessionLog();
      ~SessionLog();

      PvlObject *p_programObject;
      bool p_errorLogged;
      bool p_terminalOutput;
      bool p_fileOutput;
      QString p_logFileName;
      QString p_fileAccess;
      bool p_accountingDone;

      static SessionLog *p_log;
  };

  //! Adds the accounting group, then writes the log as PVL text.
  std::ostream &operator<<(std::ostream &os, SessionLog &log);
}

#endif
