#ifndef UserInterface_h
#define UserInterface_h

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "TaviAml.h"

namespace Tavi {
  class ParameterWindowInterface;

  /**
   * The user interface of one running program: its parameter store, read
   * from the program's description, together with everything its command
   * line said about the run (GUI or command-line mode, the parent program,
   * batch list and error list, history, help and report requests).
   *
   * The command line holds NAME=value arguments (arrays in parentheses) and
   * reserved options, which begin with "-" and are matched without regard to
   * letter case by a unique beginning of their name. -HELP, -WEBHELP and
   * -LAST are carried out first, wherever they stand; then every other
   * argument in command-line order, so a later value of a parameter wins.
   *
   * One exists per process, owned by the application object.
   */
  class UserInterface : public TaviAml {
    public:
      //! Tells the person running the program what the run is doing, while it does it.
      using Announcement = std::function<void(const QString &text)>;

      UserInterface(const QString &descriptionFile, int &argc, char **argv);
      ~UserInterface();

      UserInterface(const UserInterface &) = delete;
      UserInterface &operator=(const UserInterface &) = delete;

      bool GetInfoFlag() const;
      //! The file of -INFO; empty when the report goes to standard output.
      QString GetInfoFileName() const;
      bool IsGuiMode() const;
      int ParentPid() const;
      //! The parameter window in GUI mode, else null.
      ParameterWindowInterface *ParameterWindow() const;
      int BatchRowCount() const;
      bool StopsOnError() const;

      /**
       * Appends the current parameters to the program's history file. A
       * history file that cannot be read is kept aside under its name with
       * ".bad" added, and the history starts again with these parameters;
       * the text returned then says so (empty otherwise), for the caller to
       * report once. A run whose parameters hold a text that PVL cannot
       * write as it is (both kinds of quote) is not added, and the text
       * returned names the parameter.
       *
       * The read, the addition and the replacement of the file happen under
       * an exclusive advisory lock (flock) on the history's name with
       * ".lock" added, so that runs side by side sharing one history each
       * keep their entry. When another run holds the lock for a second, the
       * announcement is given a text naming the lock's file, once, and the
       * save goes on waiting.
       */
      QString SaveHistory(const Announcement &announceWait = Announcement());
      //! Makes one batch-list row the current parameters, echoes them and verifies them.
      void SetBatchList(int row);
      //! Appends one batch-list row to the error list, when there is one.
      void SetErrorList(int row);

    private:
      void createHistoryFolder();
      void loadCommandLine(int argc, char **argv);
      void checkOptionCombinations(bool lastUsed, bool restoreUsed) const;
      void preProcess(const QString &option, std::vector<QString> &reservedOptions);
      void getNextParameter(unsigned int &index, QString &name,
                            std::vector<QString> &values) const;
      std::vector<QString> readArray(const QString &value) const;
      QString resolveParameter(QString &name, std::vector<QString> &reservedOptions,
                               bool throwWhenUnknown) const;
      void evaluateOption(const QString &option, const QString &value);
      void setSessionLogPreference(const QString &keyword, const QString &value) const;
      void startWebHelp() const;
      void writeHelp(const QString &parameterName) const;
      void writeParameterHelp(const QString &parameterName) const;
      bool isSelfTest() const;
      QString programFileName() const;

      void loadHistory(const QString &file);
      void restoreFromUserParameters(const PvlGroup &parameters);
      void restoreFromProgramObjects(const Pvl &history);
      QString historyFileName() const;

      void loadBatchList(const QString &file);
      static std::vector<QString> batchColumns(const QString &line);
      QString substitute(const QString &text, int row) const;

      bool stopOnError;
      std::vector<std::vector<QString>> batchRows;
      std::vector<char *> arguments;
      QString errorListFile;
      std::unique_ptr<ParameterWindowInterface> parameterWindow;
      bool infoRequested;
      QString infoReportFile;
      bool guiMode;
      int parentPid;
      QString programPath;
      QString historySaveFile;
  };
}

#endif
