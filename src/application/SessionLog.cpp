#include "SessionLog.h"

#include <cstdlib>
#include <iostream>

#include "Application.h"
#include "IException.h"
#include "IString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  SessionLog *SessionLog::p_log = nullptr;


  SessionLog &SessionLog::TheLog(bool restart) {
    if (restart) {
      Shutdown();
    }
    if (!p_log) {
      static bool shutdownRegistered = false;
      p_log = new SessionLog();
      if (!shutdownRegistered) {
        std::atexit(Shutdown);
        shutdownRegistered = true;
      }
    }
    return *p_log;
  }


  void SessionLog::Shutdown() {
    delete p_log;
    p_log = nullptr;
  }


  SessionLog::SessionLog()
      : p_programObject(nullptr),
        p_errorLogged(false),
        p_terminalOutput(false),
        p_fileOutput(false),
        p_accountingDone(false) {
    if (!iApp) {
      throw IException(IException::ProgrammerError,
                       "The session log needs the application object of the program",
                       TAVI_FILEINFO);
    }
    const PvlGroup &preferences = Preference::Preferences().findGroup("SessionLog");
    p_terminalOutput = preferences.findKeyword("TerminalOutput")[0].toUpper() == "ON";
    p_fileOutput = preferences.findKeyword("FileOutput")[0].toUpper() == "ON";
    p_logFileName = preferences.findKeyword("FileName")[0];
    p_fileAccess = preferences.findKeyword("FileAccess")[0].toUpper();

    addObject(iApp->History());
    p_programObject = &object(0);
  }


  SessionLog::~SessionLog() {
  }


  void SessionLog::AddResults(const PvlGroup &results) {
    p_programObject->addGroup(results);
  }


  void SessionLog::AddError(const Pvl &errors) {
    for (int g = 0; g < errors.groups(); g++) {
      if (PvlKeyword::stringEqual(errors.group(g).name(), "Error")) {
        p_programObject->addGroup(errors.group(g));
        p_errorLogged = true;
      }
    }
  }


  void SessionLog::AddAccounting() {
    if (p_accountingDone) {
      return;
    }
    if (!p_errorLogged) {
      p_programObject->addGroup(iApp->Accounting());
    }
    p_accountingDone = true;
  }


  void SessionLog::Write() {
    AddAccounting();
    if (!p_fileOutput) {
      return;
    }
    // A log file holds one program object per run and no "End" lines.
    setTerminator("\n");
    try {
      if (p_fileAccess == "OVERWRITE") {
        write(p_logFileName);
      }
      else {
        append(p_logFileName);
      }
    }
    catch (...) {
      std::cerr << "**WARNING** Unable to write session log ["
                << p_logFileName
                << "] Disk may be full or directory permissions not writeable" << std::endl;
      std::exit(1);
    }
    setTerminator("End");
  }


  bool SessionLog::TerminalOutput() const {
    return p_terminalOutput;
  }


  std::ostream &operator<<(std::ostream &os, SessionLog &log) {
    log.AddAccounting();
    return os << static_cast<Pvl &>(log);
  }
}
