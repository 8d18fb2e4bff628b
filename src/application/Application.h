#ifndef Application_h
#define Application_h

#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include <QString>

class QCoreApplication;
class QLocalSocket;

namespace Tavi {
  class IException;
  class ParameterWindowInterface;
  class Pvl;
  class PvlGroup;
  class PvlObject;
  class UserInterface;

  /**
   * The running program. A program's main() constructs exactly one from its
   * command line and calls Run with its processing function; what Run
   * returns is the exit status: 0, or the error type of the exception that
   * ended the run.
   *
   * Construction prepares the process (locale, installation root,
   * preferences, a write past the file size limit failing with its error
   * instead of ending the program, FileSizeSignal, and a run ended by a
   * signal that ends programs (INT, TERM, HUP, PIPE, QUIT, XCPU, ...)
   * removing the files it was writing under temporary names first,
   * InterruptSignals), reads the
   * program's description found beside the executable or under
   * "$TAVIROOT/bin/xml/", parses the command line into the user interface
   * and, when the program was started by a parent program (-PID), connects
   * to the parent's local socket.
   *
   * It is also the router of everything a program reports (results, text
   * for the window's log, progress, errors): to the parent program when
   * there is one, else to the parameter window in GUI mode, else to the
   * terminal. Reports reach it through the global pointer iApp.
   */
  class Application {
    public:
      using HelperFunction = void (*)();

      Application(int &argc, char *argv[]);
      ~Application();

      Application(const Application &) = delete;
      Application &operator=(const Application &) = delete;

      /**
       * Runs the function once, once per batch-list row, or from the
       * parameter window. An exception of another class than IException
       * ends the run as an unclassified error with its text.
       */
      int Run(std::function<void()> function);
      //! What follows each successful call of the processing function.
      void FunctionCleanup();
      //! Logs and reports the error that ended a run; returns its error type.
      int FunctionError(IException &e);
      //! Shows an error of a parameter window action in the window.
      void GuiReportError(IException &e);

      static UserInterface &GetUserInterface();
      //! Whether -PID named a parent, whether or not the connection was made.
      static bool HasParent();

      //! The first command-line argument as given, or "Unknown" before any application object.
      static QString Name();
      static QString Version();
      static QString HostName();
      static QString UserName();
      //! The local time as "%Y-%m-%dT%H:%M:%S"; the calendar seconds go to curtime when given.
      static QString DateTime(time_t *curtime = nullptr);

      static void Log(const PvlGroup &results);
      static void GuiLog(const Pvl &results);
      static void GuiLog(const PvlGroup &results);
      static void GuiLog(const QString &text);

      int DirectIO();
      int PageFaults();
      int ProcessSwaps();

      //! The history entry of this run: an object named after the program.
      PvlObject History();
      //! The run's connect and processor times.
      PvlGroup Accounting();

      static void UpdateProgress(int percent, bool print);
      static void UpdateProgress(const QString &text, bool print);
      //! Lets the parameter window handle its events; a stop request raises an empty error.
      static void ProcessGuiEvents();

      //! Sends one message to the parent program: code, ESC, data, ESC, line feed.
      void SendParentData(const QString &code, const QString &data);
      //! Sends each error group to the parent as one "ERROR" message.
      void SendParentErrors(PvlObject &errors);

      static PvlGroup GetUnameInfo();
      static PvlGroup GetEnviromentInfo();
      static QString GetSystemDiskSpace();
      static QString GetLibraryDependencies(const QString &file);

      void AddHelperFunctions(const std::map<QString, HelperFunction> &helpers);
      //! The helper stored under the name, or null.
      HelperFunction FindHelperFunction(const QString &name) const;

      //! Set before construction for a widget application object in command-line mode.
      static bool p_applicationForceGuiApp;

    private:
      //! The parameter window in GUI mode, else null (also before the user interface exists).
      static ParameterWindowInterface *window();
      void startUp(int &argc, char *argv[]);
      void createQtApplication(int &argc, char *argv[]);
      void connectToParent();
      void restartAccounting();
      int runInMode(const std::function<void()> &function);
      int runBatch(const std::function<void()> &function);
      void reportError(const IException &e, Pvl &errors);
      void writeRunReport(bool successfulRun);
      void writeFirstPassReport(const QString &file, bool successfulRun);
      static void forceNumericLocale();

      int p_batchPass;
      std::unique_ptr<QLocalSocket> p_parentLink;
      time_t p_startSeconds;
      clock_t p_startClockTicks;
      QString p_startDateTime;
      int p_startDirectIo;
      int p_startPageFaults;
      int p_startSwaps;
      std::unique_ptr<UserInterface> p_userInterface;
      std::map<QString, HelperFunction> p_helperFunctions;
      std::unique_ptr<QCoreApplication> p_qtApplication;
  };

  //! The process's application object; cleared when it is destroyed, so no report reaches a freed one.
  extern Application *iApp;
}

#endif
