/*
 * Turns a program's command line into parameter values and run options. Construction does the
 * parsing: help and -LAST are handled ahead of the rest, then the arguments are taken from left to
 * right, and GUI mode gets its window last. For a batch run, SetBatchList reads the kept arguments
 * again with the columns of one row put in, and SetErrorList appends a row to the error list.
 * SaveHistory records the parameters in a file shared between runs, from which -LAST and -RESTORE
 * read them back.
 */
#include "UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegExp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ParameterWindowInterface.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TextFile.h"

namespace Tavi {
  namespace {
    //! Adds a keyword holding the size names given by nameAt, unless there are none.
    void addNameList(PvlContainer &container, const QString &keywordName, int size,
                     const std::function<QString(int)> &nameAt) {
      // Without this, a parameter with no such relation would show a keyword without a value in
      // the help.
      if (size == 0) {
        return;
      }
      PvlKeyword keyword(keywordName);
      for (int i = 0; i < size; i++) {
        keyword.addValue(nameAt(i));
      }
      container += keyword;
    }

    /**
     * An exclusive advisory lock on a file beside the parameter history,
     * held while a run reads the history, adds its entry and replaces the
     * file: runs side by side take turns, so that no run puts back a
     * history that lacks another's entry. The lock file stays, since
     * removing it would let two runs lock two files of one name. Where it
     * cannot be made or locked (a folder that cannot be written, a file
     * system without locks), the run goes on without it and the write
     * says what is wrong.
     *
     * Another run holds the lock for the moment its own save takes; one
     * that holds it for a second (stopped, or its history on a slow disk)
     * is named through the announcement, and the wait goes on.
     */
    class HistoryLock {
      public:
        // Opens the lock file, then takes the lock in two stages: repeated tries for up to a
        // second, and after that an announcement and a wait without limit.
        HistoryLock(const QString &history, const UserInterface::Announcement &announce)
            : m_descriptor(::open(QFile::encodeName(history + ".lock").constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
          // A false result covers both a lock that was taken and one that cannot be had; in
          // neither case is there anything to wait for.
          if (m_descriptor < 0 || !heldByAnotherAfter(std::chrono::seconds(1))) {
            return;
          }
          // An empty callback only drops the message; the wait below follows all the same.
          if (announce) {
            announce("Waiting for the lock [" + history + ".lock] of the parameter history [" +
                     history + "], which another run holds");
          }
          // A signal can break off the blocking call, which is then repeated. Any other failure
          // ends the loop, and the run goes on without the lock.
          while (::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
          }
        }
        // Closing the descriptor gives up the lock. O_CLOEXEC matters here too: a program started
        // meanwhile would otherwise inherit the open file and keep the lock with it.
        ~HistoryLock() {
          if (m_descriptor >= 0) ::close(m_descriptor);
        }
        // A copy would share the descriptor, and the first of the two to be destroyed would
        // release the lock under the other.
        HistoryLock(const HistoryLock &) = delete;
        HistoryLock &operator=(const HistoryLock &) = delete;

      private:
        //! Tries the lock until it is taken or fails, or the time is up while another holds it.
        bool heldByAnotherAfter(std::chrono::milliseconds patience) const {
          // The steady clock keeps the limit right when the system time is changed. The first try
          // comes before the limit is tested, so even zero patience tries once; one second with
          // pauses of 10 ms allows about 100 tries.
          const auto deadline = std::chrono::steady_clock::now() + patience;
          while (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            // Only a lock held elsewhere or a signal is worth another try; waiting would not cure
            // other errors.
            if (errno != EWOULDBLOCK && errno != EINTR) {
              return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
              return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          // Reached only when flock succeeded, so the lock is now held.
          return false;
        }

        // Negative when the lock file could not be opened; nothing is locked or closed then.
        int m_descriptor;
    };

    /**
     * The first keyword of the entry with a value that the PVL writer
     * cannot write as it is: one holding both kinds of quote, of which the
     * writer makes one kind, so that -LAST would restore another text.
     */
    const PvlKeyword *keywordWithBothQuotes(const PvlGroup &entry) {
      // The result points into the entry and is valid only as long as the entry is. Null means
      // that the whole entry can be written.
      for (int k = 0; k < entry.keywords(); k++) {
        for (int v = 0; v < entry[k].size(); v++) {
          if (PvlFormat::holdsBothQuoteKinds(entry[k][v])) {
            return &entry[k];
          }
        }
      }
      return nullptr;
    }

    //! The reserved options in the order their error message lists them.
    std::vector<QString> reservedOptionList() {
      // resolveParameter accepts any unambiguous beginning of these names, so a new option can
      // make a short form ambiguous that works today. No name here is the beginning of another,
      // which keeps every full name unambiguous.
      return {"-GUI",  "-NOGUI", "-BATCHLIST", "-LAST", "-RESTORE",    "-WEBHELP", "-HELP", "-ERRLIST",
              "-ONERROR", "-SAVE", "-INFO",   "-PREFERENCE", "-LOG", "-VERBOSE", "-PID"};
    }

    // TAVI_FILEINFO supplies both the file and the line, so the error carries the place of the
    // caller and not of this function.
    IException userError(const QString &message, const char *file, int line) {
      return IException(IException::UserError, message, file, line);
    }
  }


  // The flags get their defaults before the command line is read, since options change them. The
  // window comes last, because only the finished command line tells whether there is one.
  UserInterface::UserInterface(const QString &descriptionFile, int &argc, char **argv)
      : TaviAml(descriptionFile),
        stopOnError(true),
        infoRequested(false),
        guiMode(false),
        parentPid(0) {
    createHistoryFolder();
    loadCommandLine(argc, argv);
    if (guiMode) {
      parameterWindow.reset(ParameterWindowInterface::create(*this, argc, argv));
    }
  }


  UserInterface::~UserInterface() {
  }


  bool UserInterface::GetInfoFlag() const {
    return infoRequested;
  }


  // Empty when -INFO was not given or named no file.
  QString UserInterface::GetInfoFileName() const {
    return infoReportFile;
  }


  bool UserInterface::IsGuiMode() const {
    return guiMode;
  }


  // Zero unless -PID gave a process number.
  int UserInterface::ParentPid() const {
    return parentPid;
  }


  // Null outside GUI mode. The window stays owned by this object, so the caller must not delete
  // it.
  ParameterWindowInterface *UserInterface::ParameterWindow() const {
    return parameterWindow.get();
  }


  // Zero when there is no batch list, since loadBatchList refuses a list without rows.
  int UserInterface::BatchRowCount() const {
    return static_cast<int>(batchRows.size());
  }


  bool UserInterface::StopsOnError() const {
    return stopOnError;
  }


  void UserInterface::createHistoryFolder() {
    // A folder that cannot be made only means no history later; the run goes on.
    try {
      FileName folder("$HOME/.Tavi/history");
      if (!folder.fileExists()) {
        QDir().mkpath(folder.expanded());
      }
    }
    catch (IException &) {
    }
  }


  // Works in two passes over the arguments. The first picks out -HELP, -WEBHELP and -LAST wherever
  // they stand; the second goes from left to right, evaluates the other options and enters the
  // parameters. Combinations are checked at the end, when the order in which options were given no
  // longer matters.
  void UserInterface::loadCommandLine(int argc, char **argv) {
    programPath = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
    // A program started without arguments opens its window, except in the self test.
    if (argc == 1 && !isSelfTest()) {
      guiMode = true;
    }
    // Kept for the life of the object, because SetBatchList reads the arguments again for each
    // row.
    arguments.assign(argv, argv + argc);

    std::vector<QString> options = reservedOptionList();
    // Help comes first, since it ends the program before anything else takes effect. -LAST must
    // run before the parameters are entered, so that typed values win: with X=3 in the history and
    // X=5 on the command line, X ends as 5.
    preProcess("-HELP", options);
    preProcess("-WEBHELP", options);
    preProcess("-LAST", options);

    bool lastUsed = false;
    bool restoreUsed = false;
    for (unsigned int i = 1; i < arguments.size(); i++) {
      QString name;
      std::vector<QString> values;
      // Moves i to the last argument it used, so the loop's own step lands on the next parameter.
      getNextParameter(i, name, values);

      if (name.startsWith("-")) {
        // Options may be typed in any case; parameter names are passed on as typed.
        name = name.toUpper();
        // An option takes at most one value: -SAVE=(a,b) is refused, while -SAVE alone is fine.
        if (values.size() > 1) {
          throw userError("Invalid value for reserve parameter [" + name + "]", TAVI_FILEINFO);
        }
        const QString option = resolveParameter(name, options, true);
        // Already evaluated in the first pass. Loading the history again here would put old values
        // over parameters entered earlier in this loop.
        if (option == "-LAST") {
          lastUsed = true;
          continue;
        }
        // Only noted for the check at the end; unlike -LAST, it is evaluated here, at its place in
        // the command line.
        if (option == "-RESTORE") {
          restoreUsed = true;
        }
        evaluateOption(option, values.empty() ? QString() : values[0]);
        continue;
      }

      // Clearing first lets the last occurrence of a parameter win.
      try {
        Clear(name);
        PutAsString(name, values);
      }
      catch (IException &e) {
        throw IException(e, IException::UserError, "Invalid command line", TAVI_FILEINFO);
      }
    }
    checkOptionCombinations(lastUsed, restoreUsed);
  }


  void UserInterface::checkOptionCombinations(bool lastUsed, bool restoreUsed) const {
    // Rows exist only if -BATCHLIST was given, so the row list doubles as the sign of batch mode.
    if (!batchRows.empty() &&
        (guiMode || lastUsed || !historySaveFile.isEmpty() || restoreUsed)) {
      throw userError("-BATCHLIST cannot be used with -GUI, -SAVE, -RESTORE, or -LAST",
                      TAVI_FILEINFO);
    }
    // -ONERROR=abort passes without a batch list, because it leaves stopOnError at its default.
    if (batchRows.empty() && (!stopOnError || !errorListFile.isEmpty())) {
      throw userError("-ERRLIST and -ONERROR=continue cannot be used without  the -BATCHLIST "
                      "option",
                      TAVI_FILEINFO);
    }
  }


  // Evaluates one option wherever it stands, ahead of the normal pass. Its value is put in
  // capitals, so -HELP=from asks for FROM.
  void UserInterface::preProcess(const QString &option, std::vector<QString> &reservedOptions) {
    for (unsigned int i = 1; i < arguments.size(); i++) {
      // Parameter names are skipped without their values, so for `X= -5` the -5 arrives below as
      // if it were an option. It matches no option, which is why resolveParameter is told not to
      // throw on unknown names.
      if (arguments[i][0] != '-') {
        continue;
      }
      QString name;
      std::vector<QString> values;
      getNextParameter(i, name, values);
      name = name.toUpper();
      const QString value = values.empty() ? QString() : values[0].toUpper();
      if (resolveParameter(name, reservedOptions, false) == option) {
        evaluateOption(option, value);
      }
    }
  }


  // Reads one parameter in any of the forms `X=5`, `X= 5`, `X = 5` or `X` alone, and leaves index
  // on the last argument used. For `X = 5` as arguments 1 to 3, index goes from 1 to 3. An empty
  // list of values means that none was given.
  void UserInterface::getNextParameter(unsigned int &index, QString &name,
                                       std::vector<QString> &values) const {
    const QString argument = QString::fromLocal8Bit(arguments[index]);
    const unsigned int count = static_cast<unsigned int>(arguments.size());
    QString value;

    if (argument.contains("=")) {
      if (argument.endsWith("=")) {
        name = argument.left(argument.size() - 1);
        if (index + 1 < count) {
          value = QString::fromLocal8Bit(arguments[index + 1]);
        }
        // Moves on even when nothing follows; the index then lies past the end and the caller's
        // loop stops.
        index++;
      }
      else if (argument.indexOf("=") == 0) {
        throw userError("Unknown parameter [" + argument + "]", TAVI_FILEINFO);
      }
      else {
        // The first equals sign separates, so X=a=b gives the name X and the value a=b.
        const int equals = argument.indexOf("=");
        name = argument.left(equals);
        value = argument.mid(equals + 1);
      }
    }
    else {
      name = argument;
      if (index + 2 < count && QString::fromLocal8Bit(arguments[index + 1]) == "=") {
        value = QString::fromLocal8Bit(arguments[index + 2]);
        index += 2;
      }
    }

    values.clear();
    value = value.trimmed();
    if (value.isEmpty()) {
      return;
    }
    if (value.startsWith("(")) {
      values = readArray(value);
      return;
    }
    // A backslash before "(" makes a plain text that begins with a parenthesis.
    if (value.size() >= 2 && value.startsWith("\\(")) {
      value.remove(0, 1);
    }
    else if (value.size() >= 3 && value.startsWith("\\\\(")) {
      // Two backslashes lose one, so that a text can itself begin with a backslash and a
      // parenthesis: `\\(a` becomes `\(a`.
      value.remove(0, 1);
    }
    values.push_back(value);
  }


  // Splits `(a, "b,c" , d e)` into a, b,c and d e. It goes through the text once, collecting the
  // current element; a comma or the closing parenthesis outside quotes completes it. Quotes and
  // unescaped backslashes do not become part of the elements.
  std::vector<QString> UserInterface::readArray(const QString &value) const {
    const IException invalid =
        userError("Invalid array format [" + value + "]", TAVI_FILEINFO);
    if (value.isEmpty() || value[0] != '(') {
      throw invalid;
    }

    std::vector<QString> elements;
    QString element;
    bool started = false;
    bool inDoubleQuotes = false;
    bool inSingleQuotes = false;
    bool closed = false;

    for (int i = 1; i < value.size(); i++) {
      const QChar c = value[i];
      // Tested first, so a backslash also works inside quotes: the next character is taken as it
      // is, be it a quote, a comma or a parenthesis. One at the very end has nothing to protect
      // and is an error.
      if (c == '\\') {
        if (i + 1 >= value.size()) {
          throw invalid;
        }
        element += value[++i];
        continue;
      }
      if (inDoubleQuotes || inSingleQuotes) {
        const QChar quote = inDoubleQuotes ? '"' : '\'';
        if (c == quote) {
          inDoubleQuotes = inSingleQuotes = false;
        }
        else {
          element += c;
        }
        continue;
      }
      // Nothing may follow the closing parenthesis: `(a)b` is refused.
      if (closed) {
        throw invalid;
      }
      if (!started && c == ' ') {
        continue;
      }
      if (c == '"' || c == '\'') {
        started = true;
        (c == '"' ? inDoubleQuotes : inSingleQuotes) = true;
      }
      else if (c == ',' || c == ')') {
        // An element is added even when it is empty: `(a,,b)` has three elements, and `()` has one
        // empty element.
        elements.push_back(element);
        element.clear();
        started = false;
        closed = (c == ')');
      }
      else if (c == ' ') {
        // Blanks between words stay; blanks before a comma or ")" go.
        int next = i;
        // Looks past the whole run of blanks to see what follows. Each blank of the run is judged
        // this way, so `a  b` keeps both of its blanks.
        while (next < value.size() && value[next] == ' ') {
          next++;
        }
        if (next < value.size() && value[next] != ',' && value[next] != ')') {
          element += c;
        }
      }
      else {
        element += c;
        started = true;
      }
    }

    // The second test catches an escaped character after the parenthesis, as in `(a)\b`, which the
    // backslash branch takes before the test on closed is reached.
    if (!closed || !element.isEmpty()) {
      throw invalid;
    }
    return elements;
  }


  // Finds the one option that begins with the given name: -LA gives -LAST, while -L fits both
  // -LAST and -LOG and is refused. An ambiguous name throws even when throwWhenUnknown is false;
  // an unknown one then gives an empty string.
  QString UserInterface::resolveParameter(QString &name, std::vector<QString> &reservedOptions,
                                          bool throwWhenUnknown) const {
    QString match;
    for (const QString &option : reservedOptions) {
      if (!option.startsWith(name)) {
        continue;
      }
      if (!match.isEmpty()) {
        throw userError("Ambiguous Reserve Parameter [" + name + "]. Please clarify.",
                        TAVI_FILEINFO);
      }
      match = option;
    }
    if (match.isEmpty() && throwWhenUnknown) {
      QStringList choices;
      for (const QString &option : reservedOptions) {
        // -PID is accepted but not offered among the choices.
        if (option != "-PID") {
          choices.append(option);
        }
      }
      throw userError("Invalid Reserve Parameter Option [" + name + "]. Choices are  [" +
                          choices.join(",") + "]",
                      TAVI_FILEINFO);
    }
    return match;
  }


  // Carries out one option, given by its full name from resolveParameter. Values arrive in
  // capitals from the first pass and as typed from the second. -HELP and -WEBHELP do not return:
  // they end the program or throw.
  void UserInterface::evaluateOption(const QString &option, const QString &value) {
    if (option == "-GUI") {
      // Of -GUI and -NOGUI, the one given last decides.
      guiMode = true;
    }
    else if (option == "-NOGUI") {
      guiMode = false;
    }
    else if (option == "-BATCHLIST") {
      loadBatchList(value);
    }
    else if (option == "-LAST") {
      loadHistory(historyFileName());
    }
    else if (option == "-RESTORE") {
      loadHistory(value);
    }
    else if (option == "-WEBHELP") {
      startWebHelp();
    }
    else if (option == "-INFO") {
      infoRequested = true;
      if (!value.isEmpty()) {
        // A later -INFO without a value keeps the file named earlier.
        infoReportFile = value;
      }
    }
    else if (option == "-HELP") {
      writeHelp(value);
    }
    else if (option == "-PID") {
      parentPid = toInt(value);
    }
    else if (option == "-ERRLIST") {
      if (value.isEmpty()) {
        throw userError("-ERRLIST expects a file name", TAVI_FILEINFO);
      }
      errorListFile = value;
      // Every run starts a new error list. Only a plain file is removed: a
      // device or a pipe named here (/dev/null, a program run as root) stays.
      const QFileInfo list(FileName(value).expanded());
      if (list.isFile()) {
        QFile::remove(list.filePath());
      }
    }
    else if (option == "-ONERROR") {
      // The second pass hands values over as typed, so the case is levelled here.
      const QString choice = value.toUpper();
      if (choice == "CONTINUE") {
        stopOnError = false;
      }
      else if (choice == "ABORT") {
        stopOnError = true;
      }
      else {
        throw userError("[" + value +
                            "] is an invalid value for -ONERROR, options are ABORT or CONTINUE",
                        TAVI_FILEINFO);
      }
    }
    else if (option == "-SAVE") {
      // Without a value, the history goes to a file in the current folder, named after the
      // program.
      historySaveFile = value.isEmpty() ? ProgramName() + ".par" : value;
    }
    else if (option == "-PREFERENCE") {
      Preference::Preferences().Load(value);
    }
    else if (option == "-LOG") {
      setSessionLogPreference("FileOutput", "On");
      if (!value.isEmpty()) {
        setSessionLogPreference("FileName", value);
      }
    }
    else if (option == "-VERBOSE") {
      setSessionLogPreference("TerminalOutput", "On");
    }

    // Tested after every option, so the pair is caught in whichever order it is given.
    if (parentPid > 0 && guiMode) {
      throw IException(IException::UnclassifiedError, "-GUI and -PID are incompatible arguments",
                       TAVI_FILEINFO);
    }
  }


  void UserInterface::setSessionLogPreference(const QString &keyword,
                                              const QString &value) const {
    PvlGroup &sessionLog = Preference::Preferences().findGroup("SessionLog");
    // Replacing keeps a single keyword when an option is repeated. The preferences are shared by
    // the whole process, so the change reaches beyond this object although the method is const.
    sessionLog.addKeyword(PvlKeyword(keyword, value), PvlContainer::Replace);
  }


  void UserInterface::startWebHelp() const {
    // The self test must go on after the call, so it gets an exception where a real run starts a
    // browser and exits.
    if (isSelfTest()) {
      throw IException(IException::ProgrammerError,
                       "Evaluating -WEBHELP should only throw this exception during a unitTest",
                       TAVI_FILEINFO);
    }
    const QString name = programFileName();
    const QString page = FileName("$TAVIROOT/doc/Application/presentation/Tabbed/" + name + "/" +
                                  name + ".html")
                             .expanded();
    // This preference must hold a program name alone; arguments written after it would be taken as
    // part of the name.
    const QString browser = Preference::Preferences()
                                .findGroup("UserInterface")
                                .findKeyword("GuiHelpBrowser")[0];
    // The page is the browser's one argument; no shell reads it.
    const int exitCode = QProcess::execute(browser, QStringList(page));
    if (exitCode != 0) {
      // Reports the exit code as a shell-style wait status, with the code in the high byte: 1
      // becomes 256. The negative results of QProcess, for a program that did not start or that
      // crashed, both become -1.
      const int status = exitCode < 0 ? -1 : exitCode * 256;
      throw IException(IException::ProgrammerError,
                       "Executing command [" + browser + " " + page +
                           "] failed with return status [" + toString(status) + "]",
                       TAVI_FILEINFO);
    }
    // QProcess::execute waits for the browser, so the program ends only after the browser command
    // has returned.
    std::exit(0);
  }


  // Without a name, prints every parameter with its default; with one, prints the details of that
  // parameter. A name that fits no parameter prints just the empty line. Either way the program
  // ends here, before its own work starts.
  void UserInterface::writeHelp(const QString &parameterName) const {
    if (parameterName.isEmpty()) {
      Pvl help;
      help.setTerminator("");
      for (int g = 0; g < NumGroups(); g++) {
        for (int p = 0; p < NumParams(g); p++) {
          PvlKeyword keyword(ParamName(g, p));
          const QString defaultValue = ParamDefault(g, p);
          if (ParamListSize(g, p) > 0) {
            for (int o = 0; o < ParamListSize(g, p); o++) {
              const QString option = ParamListValue(g, p, o);
              // The default is marked among the options: with A and B to choose from and B as
              // default, the values are A and *B.
              keyword.addValue(option == defaultValue ? "*" + defaultValue : option);
            }
          }
          else {
            keyword.setValue(defaultValue);
          }
          help.addKeyword(keyword);
        }
      }
      std::cout << help;
    }
    else {
      writeParameterHelp(parameterName);
    }
    std::cout << std::endl;

    if (isSelfTest()) {
      throw IException(IException::ProgrammerError,
                       "Evaluating -HELP should only throw this exception during a unitTest",
                       TAVI_FILEINFO);
    }
    std::exit(0);
  }


  void UserInterface::writeParameterHelp(const QString &parameterName) const {
    for (int g = 0; g < NumGroups(); g++) {
      for (int p = 0; p < NumParams(g); p++) {
        // An exact comparison, made with the capitals that preProcess put into the name.
        if (ParamName(g, p) != parameterName) {
          continue;
        }
        Pvl help;
        help.setTerminator("");
        help += PvlKeyword("ParameterName", parameterName);
        help += PvlKeyword("Brief", ParamBrief(g, p));
        help += PvlKeyword("Type", ParamType(g, p));
        if (!PixelType(g, p).isEmpty()) {
          help += PvlKeyword("PixelType", PixelType(g, p));
        }
        // An internal default takes the place of the ordinary default, so only one of the two is
        // shown.
        if (!ParamInternalDefault(g, p).isEmpty()) {
          help += PvlKeyword("InternalDefault", ParamInternalDefault(g, p));
        }
        else {
          help += PvlKeyword("Default", ParamDefault(g, p));
        }
        if (!ParamMinimum(g, p).isEmpty()) {
          // Any text other than yes, an empty one included, counts as exclusive. A minimum of 0 is
          // then shown as GreaterThan = 0.
          const bool inclusive = ParamMinimumInclusive(g, p).toUpper() == "YES";
          help += PvlKeyword(inclusive ? "GreaterThanOrEqual" : "GreaterThan", ParamMinimum(g, p));
        }
        if (!ParamMaximum(g, p).isEmpty()) {
          const bool inclusive = ParamMaximumInclusive(g, p).toUpper() == "YES";
          help += PvlKeyword(inclusive ? "LessThanOrEqual" : "LessThan", ParamMaximum(g, p));
        }

        // These lists name other parameters, while the bounds above are values. A parameter with
        // an exclusive maximum and such a list therefore shows LessThan twice.
        addNameList(help, "LessThan", ParamLessThanSize(g, p),
                    [&](int i) { return ParamLessThan(g, p, i); });
        addNameList(help, "LessThanOrEqual", ParamLessThanOrEqualSize(g, p),
                    [&](int i) { return ParamLessThanOrEqual(g, p, i); });
        addNameList(help, "NotEqual", ParamNotEqualSize(g, p),
                    [&](int i) { return ParamNotEqual(g, p, i); });
        addNameList(help, "GreaterThan", ParamGreaterThanSize(g, p),
                    [&](int i) { return ParamGreaterThan(g, p, i); });
        addNameList(help, "GreaterThanOrEqual", ParamGreaterThanOrEqualSize(g, p),
                    [&](int i) { return ParamGreaterThanOrEqual(g, p, i); });
        addNameList(help, "Inclusions", ParamIncludeSize(g, p),
                    [&](int i) { return ParamInclude(g, p, i); });
        addNameList(help, "Exclusions", ParamExcludeSize(g, p),
                    [&](int i) { return ParamExclude(g, p, i); });
        if (!ParamOdd(g, p).isEmpty()) {
          help += PvlKeyword("Odd", ParamOdd(g, p));
        }

        // Each option becomes a group named after its value, since its relations hold only when
        // that option is chosen.
        for (int o = 0; o < ParamListSize(g, p); o++) {
          PvlGroup option(ParamListValue(g, p, o));
          option += PvlKeyword("Brief", ParamListBrief(g, p, o));
          addNameList(option, "Inclusions", ParamListIncludeSize(g, p, o),
                      [&](int i) { return ParamListInclude(g, p, o, i); });
          addNameList(option, "Exclusions", ParamListExcludeSize(g, p, o),
                      [&](int i) { return ParamListExclude(g, p, o, i); });
          help.addGroup(option);
        }
        std::cout << help;
      }
    }
  }


  // Decided by the file name of the running program alone. It turns the exits of the help options
  // into exceptions, stops the window from opening by default, and moves the default history file
  // to the current folder.
  bool UserInterface::isSelfTest() const {
    return programFileName() == "unitTest";
  }


  QString UserInterface::programFileName() const {
    return FileName(programPath).name();
  }


  // Parameter history

  QString UserInterface::historyFileName() const {
    if (isSelfTest()) {
      return "./" + programFileName() + ".par";
    }
    // Named after the description's program name, as SaveHistory names it,
    // so that -LAST finds what the last run saved whatever the program file is called.
    const PvlGroup &preferences =
        Preference::Preferences().findGroup("UserInterface", PvlObject::Traverse);
    // A file named with -SAVE is not considered here; such a history is read back with -RESTORE.
    return preferences.findKeyword("HistoryPath")[0] + "/" + ProgramName() + ".par";
  }


  // Adds this run's parameters to the history and returns a notice for the user, or an empty
  // string when there is nothing to tell. A notice does not always mean that the run was left out:
  // after a damaged file was moved aside, the run is recorded in a new one.
  QString UserInterface::SaveHistory(const Announcement &announceWait) {
    const PvlGroup &preferences =
        Preference::Preferences().findGroup("UserInterface", PvlObject::Traverse);
    if (preferences.findKeyword("HistoryRecording")[0] == "Off") {
      return QString();
    }
    const FileName file(historySaveFile.isEmpty()
                            ? preferences.findKeyword("HistoryPath")[0] + "/" + ProgramName() +
                                  ".par"
                            : historySaveFile);

    Pvl entry;
    CommandLine(entry);
    const PvlGroup &parameters = entry.findGroup("UserParameters");
    // Checked before the lock is taken and the file touched, so a refused entry leaves the history
    // as it was.
    if (const PvlKeyword *unwritable = keywordWithBothQuotes(parameters)) {
      return "The parameter [" + unwritable->name() +
             "] holds both kinds of quote, which the parameter history [" + file.expanded() +
             "] cannot record; this run is not added to it";
    }

    // Must be a named object that lives to the end of the method: the lock has to cover the
    // reading, the change and the replacement. The destructor releases it on each way out,
    // exceptions included.
    const HistoryLock lock(file.expanded(), announceWait);
    Pvl history;
    QString notice;
    if (file.fileExists()) {
      try {
        history.read(file.expanded());
      }
      catch (IException &) {
        // A damaged history must not stop every run until someone finds it.
        const QString aside = file.expanded() + ".bad";
        // An earlier .bad file is replaced by the rename, so only the latest damaged history is
        // kept.
        if (std::rename(QFile::encodeName(file.expanded()).constData(),
                        QFile::encodeName(aside).constData()) != 0) {
          return "The parameter history file [" + file.expanded() +
                 "] cannot be read, nor moved aside; this run is not added to it";
        }
        // The failed read may have left part of the file in the object.
        history = Pvl();
        notice = "The parameter history file [" + file.expanded() +
                 "] cannot be read; it is kept as [" + aside +
                 "] and the history starts again with this run";
      }
    }
    // Added after the older entries; loadHistory relies on the last group being the latest run.
    history.addGroup(parameters);

    const int length = toInt(preferences.findKeyword("HistoryLength")[0]);
    // With a HistoryLength of 10 and ten groups in the file, the new entry makes eleven and one is
    // deleted. A length of 0 leaves none, not even the new one.
    while (history.groups() > length) {
      history.deleteGroup("UserParameters");
    }
    // Written beside the old file and renamed over it: a write cut short
    // must not leave the history damaged.
    history.replace(file.expanded());
    return notice;
  }


  // Reads two layouts: UserParameters groups at the top level, of which the last is used, or
  // objects named after programs with such groups inside. Whatever goes wrong after the file is
  // found, a refused parameter value included, is reported as a corrupt file.
  void UserInterface::loadHistory(const QString &file) {
    const FileName history(file);
    if (!history.fileExists()) {
      throw userError("The history file [" + file + "] does not exist", TAVI_FILEINFO);
    }
    try {
      const Pvl label(history.expanded());
      const int groups = label.groups();
      // Only the last group is looked at; if it has another name, the file is tried in the other
      // layout.
      if (groups > 0 && PvlKeyword::stringEqual(label.group(groups - 1).name(), "UserParameters")) {
        restoreFromUserParameters(label.group(groups - 1));
        return;
      }
      restoreFromProgramObjects(label);
    }
    catch (...) {
      throw userError("The history file [" + file + "] is corrupt, please fix or delete this file",
                      TAVI_FILEINFO);
    }
  }


  void UserInterface::restoreFromUserParameters(const PvlGroup &parameters) {
    for (int k = 0; k < parameters.keywords(); k++) {
      const PvlKeyword &keyword = parameters[k];
      std::vector<QString> values;
      for (int v = 0; v < keyword.size(); v++) {
        values.push_back(keyword[v]);
      }
      // Values equal to the defaults stay unentered, so they keep following the defaults.
      const TaviParameterData *param = ReturnParam(keyword.name());
      // A single value is compared with the internal default, the whole list with the ordinary
      // defaults. For defaults of 1 and 2, a saved (1, 2) is skipped, while (2, 1) is entered.
      if ((values.size() == 1 && values[0] == param->internalDefault) ||
          values == param->defaultValues) {
        continue;
      }
      PutAsString(keyword.name(), values);
    }
  }


  void UserInterface::restoreFromProgramObjects(const Pvl &history) {
    // Goes from the end, so that the last object for this program is found first. Objects of other
    // programs and those without groups are passed over; if none is left, nothing is restored and
    // no error is raised.
    for (int o = history.objects() - 1; o >= 0; o--) {
      const PvlObject &program = history.object(o);
      if (!PvlKeyword::stringEqual(program.name(), ProgramName()) || program.groups() == 0) {
        continue;
      }
      const PvlGroup &parameters = program.group(program.groups() - 1);
      if (parameters.name() == "UserParameters") {
        for (int k = 0; k < parameters.keywords(); k++) {
          PutAsString(parameters[k].name(), parameters[k][0]);
        }
      }
      // The search ends with the first match, even when its last group is not UserParameters.
      return;
    }
  }


  // Batch lists and error lists

  void UserInterface::loadBatchList(const QString &file) {
    TextFile list;
    try {
      list.SetComment("");
      list.Open(file, "input", "");
    }
    catch (IException &) {
      throw userError("The batchlist file [" + file + "] could not be opened", TAVI_FILEINFO);
    }

    // A second -BATCHLIST replaces the rows of the first.
    batchRows.clear();
    const int lines = list.LineCount();
    QString line;
    // The line count takes in a last line without its line feed, and the
    // reader reports the end of the file with that line's text: every counted
    // line is a row.
    for (int i = 0; i < lines; i++) {
      list.GetLine(line, false);
      batchRows.push_back(batchColumns(line));
      // Comparing each row with the one before is enough to make all rows equally long.
      if (batchRows.size() > 1 &&
          batchRows.back().size() != batchRows[batchRows.size() - 2].size()) {
        throw userError("The number of columns must be constant in batchlist", TAVI_FILEINFO);
      }
    }
    // Other methods take an empty row list to mean that there is no batch run, so an empty file
    // must not pass.
    if (batchRows.empty()) {
      throw userError("The list file [" + file + "] does not contain any data", TAVI_FILEINFO);
    }
  }


  // Brings all separators down to single commas, then splits. `a ,  b c` becomes `a , b c`, then
  // `a, b c`, `a,b c` and at last `a,b,c`. The blanks beside commas must go before the remaining
  // blanks turn into commas, or `a , b` would gain empty columns.
  std::vector<QString> UserInterface::batchColumns(const QString &line) {
    IString text(IString::ToStd(line));
    text.Replace("\t", " ", true);
    text.Compress(false);
    text.Trim(" \t\n\r\v\f");
    text.Replace(" ,", ",", true);
    text.Replace(", ", ",", true);
    text.Replace(" ", ",", true);

    std::vector<QString> columns;
    // Empty parts are kept, so `a,,b` has three columns and an empty line has one empty column.
    for (QString piece : IString::ToQt(text).split(",", Qt::KeepEmptyParts)) {
      // Quotes go only after the split, since the steps before still need them to tell blanks
      // inside a column from separators.
      piece.remove('"');
      piece.remove('\'');
      columns.push_back(piece);
    }
    return columns;
  }


  // Sets up the parameters for one row, counted from 0, which must be below BatchRowCount. It
  // clears what the previous row left, enters the command line with the row's columns put in, and
  // prints the resulting command. Verification waits until all values are in.
  void UserInterface::SetBatchList(int row) {
    for (int g = 0; g < NumGroups(); g++) {
      for (int p = 0; p < NumParams(g); p++) {
        Clear(ParamName(g, p));
      }
    }

    std::cout << programPath << " ";
    for (unsigned int i = 1; i < arguments.size(); i++) {
      QString name;
      std::vector<QString> values;
      try {
        getNextParameter(i, name, values);
      }
      catch (IException &) {
        throw userError("Invalid command line", TAVI_FILEINFO);
      }
      // Options were evaluated once during construction and are not repeated for each row.
      if (name.startsWith("-")) {
        continue;
      }
      for (QString &value : values) {
        value = substitute(value, row);
      }
      PutAsString(name, values);

      std::cout << name;
      if (values.size() == 1) {
        std::cout << "=" << values[0] << " ";
      }
      else if (values.size() > 1) {
        QStringList joined;
        for (const QString &value : values) {
          joined.append(value);
        }
        std::cout << "=(" << joined.join(",") << ") ";
      }
    }
    std::cout << std::endl;

    VerifyAll();
  }


  // Replaces $1 to $9 by the columns of the row. With the columns a and b, `$1_$2.txt` becomes
  // `a_b.txt`: each round adds one column and then the plain text up to the next dollar sign. The
  // search runs over the original text, so a dollar sign that comes from a column is not replaced
  // in turn.
  QString UserInterface::substitute(const QString &text, int row) const {
    int dollar = text.indexOf('$');
    if (dollar < 0) {
      return text;
    }
    const std::vector<QString> &columns = batchRows[row];
    QString result = text.left(dollar);
    while (dollar >= 0) {
      int next = dollar + 1;
      if (next < text.size() && text[next] >= '0' && text[next] <= '9') {
        // One digit is read, so $12 means column 1 followed by a 2. Columns count from 1, and $0
        // is refused like a number beyond the last column.
        const int column = text[next].digitValue();
        if (column < 1 || column > static_cast<int>(columns.size())) {
          throw userError("The batchlist has no column [$" + QString(text[next]) + "]; its rows have [" +
                              toString(static_cast<int>(columns.size())) + "] columns",
                          TAVI_FILEINFO);
        }
        result += columns[column - 1];
        next++;
      }
      else if (next < text.size()) {
        // A dollar sign before anything but a digit stays, so $HOME passes unchanged.
        result += '$';
      }
      dollar = text.indexOf('$', next);
      // At the last dollar sign there is no next one, and a length of -1 takes the rest of the
      // text.
      result += text.mid(next, dollar < 0 ? -1 : dollar - next);
    }
    return result;
  }


  // Appends one batch row, counted from 0, to the file named by -ERRLIST; without that option it
  // does nothing. The file is opened anew for each row and closed on return, so the rows written
  // so far are on file even if the run stops later.
  void UserInterface::SetErrorList(int row) {
    if (errorListFile.isEmpty()) {
      return;
    }
    const auto unwritable = [this] {
      return userError("Unable to create error list [" + errorListFile +
                           "] Disk may be full or directory permissions not writeable",
                       TAVI_FILEINFO);
    };
    QFile list(FileName(errorListFile).expanded());
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append)) {
      throw unwritable();
    }
    QByteArray line;
    for (const QString &column : batchRows[row]) {
      // Quoted when it holds a blank or nothing, so that the error list
      // read back as a batch list gives the same columns.
      const bool needsQuotes = column.isEmpty() || column.contains(QRegExp("\\s"));
      // Wrapping in quotes is unambiguous, because batchColumns leaves neither quotes nor commas
      // in a column. The columns a, an empty one and b c give `a "" "b c"`.
      line += toEightBit(needsQuotes ? "\"" + column + "\"" : column) + " ";
    }
    line += "\n";
    // A full disk shows only when the bytes leave the buffer.
    if (list.write(line) != line.size() || !list.flush()) {
      throw unwritable();
    }
  }
}
