#include "Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStringList>

#include <sys/socket.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>

#include "CubeManager.h"
#include "Environment.h"
#include "FileName.h"
#include "FileSizeSignal.h"
#include "InterruptSignals.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "ParameterWindowInterface.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SessionLog.h"
#include "UserInterface.h"

namespace Tavi {
  Application *iApp = nullptr;
  bool Application::p_applicationForceGuiApp = false;

  namespace {
    std::mutex programNameMutex;

    //! Separates successive result groups on the terminal by one blank line.
    bool blankLineBeforeNextLog = false;

    const char MessageSeparator = 0x1B;

    QString &storedProgramName() {
      static QString name = "Unknown";
      return name;
    }

    /**
     * Runs the action with every exception that is not an IException turned
     * into an unclassified error with its text, so that it ends the run with
     * the error report and exit status of any other error instead of ending
     * the process.
     */
    template <typename Action>
    auto withTaviErrors(const Action &action) -> decltype(action()) {
      const QString unknown = "An exception of unknown type ended the run";
      try {
        return action();
      }
      catch (IException &) {
        throw;
      }
      catch (std::exception &e) {
        // An error without text would read as a stop request.
        const QString text = fromEightBit(e.what());
        throw IException(IException::UnclassifiedError, text.isEmpty() ? unknown : text,
                         TAVI_FILEINFO);
      }
      catch (...) {
        throw IException(IException::UnclassifiedError, unknown, TAVI_FILEINFO);
      }
    }

    template <typename T>
    QString pvlText(const T &pvl) {
      std::ostringstream text;
      text << const_cast<T &>(pvl);
      return QString::fromStdString(text.str());
    }

    /**
     * The description file beside the executable. A command without a
     * folder was found through the search path, so its folder is the
     * executable's own, never the current folder.
     */
    QString descriptionBesideExecutable(const QString &command) {
      if (command.contains('/')) {
        return command + ".xml";
      }
      const QString executable = QFileInfo("/proc/self/exe").symLinkTarget();
      if (executable.isEmpty()) {
        return QString();
      }
      return QFileInfo(executable).absolutePath() + "/" + command + ".xml";
    }

    //! Whether the process at the other end of the socket runs as this user.
    bool peerIsThisUser(qintptr descriptor) {
      struct ucred credentials;
      socklen_t length = sizeof(credentials);
      if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0) {
        return false;
      }
      return credentials.uid == geteuid();
    }

    /**
     * Runs a program with its arguments as a separate process (no shell)
     * and returns its standard output. A program that cannot be started or
     * ends unsuccessfully raises the error of a failed system command.
     */
    QByteArray outputOf(const QString &program, const QStringList &arguments) {
      QProcess process;
      process.start(program, arguments, QIODevice::ReadOnly);
      int status = -1;
      if (process.waitForStarted(-1) && process.waitForFinished(-1) &&
          process.exitStatus() == QProcess::NormalExit) {
        status = process.exitCode() * 256;
      }
      if (status != 0) {
        throw IException(IException::ProgrammerError,
                         "Executing command [" + (QStringList(program) + arguments).join(" ") +
                             "] failed with return status [" + toString(status) + "]",
                         TAVI_FILEINFO);
      }
      return process.readAllStandardOutput();
    }

    QString firstLineOf(const QString &program, const QStringList &arguments, int maxLength) {
      return QString::fromLocal8Bit(outputOf(program, arguments)).section('\n', 0, 0).left(maxLength);
    }

    //! Every output line cut to 511 characters and ended by a line feed.
    QString linesOf(const QString &program, const QStringList &arguments) {
      QString text;
      for (const QString &line : QString::fromLocal8Bit(outputOf(program, arguments)).split('\n')) {
        text += line.left(511) + "\n";
      }
      return text;
    }

    /**
     * Writes the text into the opened report file. The bytes leave Qt's
     * buffer only on the flush, where a full disk shows: a report the disk
     * did not take whole is an error, not a report written.
     */
    void writeReportText(QFile &report, const std::string &text, const QString &file) {
      const qint64 size = static_cast<qint64>(text.size());
      if (report.write(text.data(), size) != size || !report.flush()) {
        throw IException(IException::IoError,
                         "Unable to write debugging log file [" + file + "]", TAVI_FILEINFO);
      }
    }

    //! Seconds as hours, minutes and seconds: "%02d:%02d:%04.1f".
    QString durationText(double seconds) {
      const int totalMinutes = static_cast<int>(seconds / 60.0);
      const int hours = totalMinutes / 60;
      const int minutes = totalMinutes - 60 * hours;
      char text[64];
      std::snprintf(text, sizeof(text), "%02d:%02d:%04.1f", hours, minutes,
                    seconds - 60.0 * totalMinutes);
      return text;
    }
  }


  Application::Application(int &argc, char *argv[])
      : p_batchPass(0),
        p_startSeconds(0),
        p_startClockTicks(0),
        p_startDirectIo(0),
        p_startPageFaults(0),
        p_startSwaps(0) {
    // Points Qt's plug-in search at the installation.
    Environment environment;

    {
      std::lock_guard<std::mutex> lock(programNameMutex);
      storedProgramName() = (argc > 0 && argv && argv[0]) ? QString::fromLocal8Bit(argv[0]) : "";
    }

    // Before anything is written: a write past the file size limit must fail, not end the run,
    // and a run ended by a signal leaves no file it was writing.
    FileSizeSignal::ignore();
    InterruptSignals::install();

    std::setlocale(LC_ALL, "en_US");
    setenv("LANG", "en_US", 1);
    forceNumericLocale();

    if (Environment::getEnvironmentValue("TAVIROOT", "").isEmpty()) {
      std::cerr << "Please set TAVIROOT before running any Tavi applications" << std::endl;
      std::abort();
    }

    p_startDirectIo = DirectIO();
    p_startPageFaults = PageFaults();
    p_startSwaps = ProcessSwaps();

    try {
      startUp(argc, argv);
    }
    catch (IException &e) {
      e.print();
      std::exit(e.errorType());
    }

    if (p_userInterface->ParentPid() != 0) {
      connectToParent();
    }
  }


  Application::~Application() {
    p_userInterface.reset();
    p_helperFunctions.clear();
    p_parentLink.reset();
    p_qtApplication.reset();
    if (iApp == this) {
      iApp = nullptr;
    }
  }


  void Application::startUp(int &argc, char *argv[]) {
    const QString command = Name();
    FileName description(descriptionBesideExecutable(command));
    Preference::Preferences(description.name() == "unitTest.xml");
    if (description.original().isEmpty() || !description.fileExists()) {
      description = FileName("$TAVIROOT/bin/xml/" + FileName(command + ".xml").name());
      if (!description.fileExists()) {
        throw IException(IException::IoError, Message::FileOpen(description.expanded()),
                         TAVI_FILEINFO);
      }
    }

    p_userInterface.reset(new UserInterface(description.expanded(), argc, argv));
    if (!p_userInterface->ParameterWindow()) {
      restartAccounting();
      createQtApplication(argc, argv);
      QCoreApplication::setApplicationName(FileName(command).baseName());
    }
    iApp = this;
  }


  void Application::createQtApplication(int &argc, char *argv[]) {
    if (QCoreApplication::instance()) {
      return;
    }
    if (p_applicationForceGuiApp) {
      // A widget application object without a display connection.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
      }
      p_qtApplication.reset(new QApplication(argc, argv));
    }
    else {
      p_qtApplication.reset(new QCoreApplication(argc, argv));
    }
    // Qt takes the C locale from the environment when its object is made.
    forceNumericLocale();
  }


  void Application::forceNumericLocale() {
    // Number texts must never take a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
  }


  void Application::connectToParent() {
    const QString server =
        "tavi_" + UserName() + "_" + toString(p_userInterface->ParentPid());
    auto link = std::make_unique<QLocalSocket>();
    link->connectToServer(server, QIODevice::ReadWrite);
    if (!link->waitForConnected(30000) || !peerIsThisUser(link->socketDescriptor())) {
      return;
    }
    // A parent that goes away must turn the next send into an error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    p_parentLink = std::move(link);
  }


  void Application::restartAccounting() {
    p_startDateTime = DateTime(&p_startSeconds);
    p_startClockTicks = std::clock();
  }


  int Application::Run(std::function<void()> function) {
    // The function is guarded on its own too, so that in a batch run its
    // failure ends only its row, and in the window only that press of Run.
    const std::function<void()> guarded = [&function] { withTaviErrors(function); };
    try {
      return withTaviErrors([&] { return runInMode(guarded); });
    }
    catch (IException &e) {
      return FunctionError(e);
    }
  }


  int Application::runInMode(const std::function<void()> &function) {
    UserInterface &ui = *p_userInterface;
    if (ui.ParameterWindow()) {
      ui.ParameterWindow()->Exec(function);
      return 0;
    }
    if (ui.BatchRowCount() > 0) {
      return runBatch(function);
    }
    const auto warn = [](const QString &text) {
      std::cerr << "**WARNING** " << text << std::endl;
    };
    const QString notice = ui.SaveHistory(warn);
    if (!notice.isEmpty()) {
      warn(notice);
    }
    ui.VerifyAll();
    function();
    FunctionCleanup();
    return 0;
  }


  int Application::runBatch(const std::function<void()> &function) {
    UserInterface &ui = *p_userInterface;
    int status = 0;
    for (int row = 0; row < ui.BatchRowCount(); row++) {
      try {
        ui.SetBatchList(row);
        if (row > 0) {
          restartAccounting();
          p_startDirectIo = DirectIO();
          p_startPageFaults = PageFaults();
          p_startSwaps = ProcessSwaps();
          SessionLog::TheLog(true);
        }
        function();
        FunctionCleanup();
        p_batchPass++;
      }
      catch (IException &e) {
        ui.SetErrorList(row);
        status = FunctionError(e);
        // A failed row counts as a pass too, so the report of a later row
        // is appended to the first one instead of replacing it.
        p_batchPass++;
        if (ui.StopsOnError()) {
          for (int skipped = row + 1; skipped < ui.BatchRowCount(); skipped++) {
            ui.SetErrorList(skipped);
            p_batchPass++;
          }
          return status;
        }
      }
    }
    return status;
  }


  void Application::FunctionCleanup() {
    // Cubes the run left open are closed (and their labels written) before the log tells of it.
    CubeManager::instance().CleanCubes();
    SessionLog &log = SessionLog::TheLog();
    log.Write();
    if (log.TerminalOutput()) {
      std::ostringstream text;
      text << log << "\n";
      const QString whole = QString::fromStdString(text.str());
      if (HasParent()) {
        SendParentData("LOG", whole);
      }
      else if (window()) {
        window()->Log(whole);
      }
      else {
        std::cout << text.str() << std::flush;
      }
    }
    if (p_userInterface->GetInfoFlag()) {
      writeRunReport(true);
    }
  }


  int Application::FunctionError(IException &e) {
    Pvl errors = e.toPvl();
    try {
      SessionLog::TheLog().AddError(errors);
      SessionLog::TheLog().Write();
    }
    catch (IException &logFailure) {
      logFailure.print();
    }
    reportError(e, errors);
    if (p_userInterface->GetInfoFlag()) {
      writeRunReport(false);
    }
    return e.errorType();
  }


  void Application::reportError(const IException &e, Pvl &errors) {
    if (HasParent()) {
      // Without a working link the error still reaches the user, on standard error.
      try {
        SendParentErrors(errors);
        return;
      }
      catch (IException &) {
      }
    }
    else if (window()) {
      window()->LoadMessage(e.toString());
      return;
    }

    std::ostringstream text;
    try {
      SessionLog &log = SessionLog::TheLog();
      if (log.TerminalOutput()) {
        text << log;
      }
    }
    catch (IException &) {
    }
    if (text.str().empty()) {
      text << e.toString();
    }
    std::cerr << text.str() << std::endl;
  }


  void Application::GuiReportError(IException &e) {
    ParameterWindowInterface *parameterWindow = window();
    if (!parameterWindow) {
      return;
    }
    const QString text = e.toString();
    if (text.isEmpty()) {
      parameterWindow->ProgressText("Stopped");
    }
    else {
      parameterWindow->LoadMessage(text);
      parameterWindow->ProgressText("Error");
    }
    if (parameterWindow->ShowWarning() == 1) {
      std::exit(0);
    }
  }


  UserInterface &Application::GetUserInterface() {
    if (!iApp || !iApp->p_userInterface) {
      throw IException(IException::ProgrammerError,
                       "The user interface exists only once the application object has built it",
                       TAVI_FILEINFO);
    }
    return *iApp->p_userInterface;
  }


  bool Application::HasParent() {
    return iApp && iApp->p_userInterface && iApp->p_userInterface->ParentPid() != 0;
  }


  ParameterWindowInterface *Application::window() {
    if (!iApp || !iApp->p_userInterface) {
      return nullptr;
    }
    return iApp->p_userInterface->ParameterWindow();
  }


  QString Application::Name() {
    std::lock_guard<std::mutex> lock(programNameMutex);
    return storedProgramName();
  }


  QString Application::Version() {
    return Environment::taviVersion();
  }


  QString Application::HostName() {
    return Environment::hostName();
  }


  QString Application::UserName() {
    return Environment::userName();
  }


  QString Application::DateTime(time_t *curtime) {
    const time_t now = std::time(nullptr);
    if (curtime) {
      *curtime = now;
    }
    struct tm local;
    localtime_r(&now, &local);
    char text[80];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
  }


  void Application::Log(const PvlGroup &results) {
    SessionLog &log = SessionLog::TheLog();
    log.AddResults(results);
    // With terminal output on, the group is shown with the whole log at the end.
    if (log.TerminalOutput()) {
      return;
    }
    const QString text = (blankLineBeforeNextLog ? "\n" : "") + pvlText(results) + "\n";
    if (HasParent()) {
      iApp->SendParentData("LOG", text);
    }
    else if (window()) {
      window()->Log(text);
    }
    else {
      std::cout << text << std::flush;
    }
    blankLineBeforeNextLog = true;
  }


  void Application::GuiLog(const Pvl &results) {
    GuiLog(pvlText(results) + "\n");
  }


  void Application::GuiLog(const PvlGroup &results) {
    GuiLog(pvlText(results) + "\n");
  }


  void Application::GuiLog(const QString &text) {
    if (HasParent()) {
      iApp->SendParentData("GUILOG", text);
    }
    else if (window()) {
      window()->Log(text);
    }
  }


  int Application::DirectIO() {
    return 0 - p_startDirectIo;
  }


  int Application::PageFaults() {
    return 0 - p_startPageFaults;
  }


  int Application::ProcessSwaps() {
    return 0 - p_startSwaps;
  }


  PvlObject Application::History() {
    if (window()) {
      restartAccounting();
    }
    UserInterface &ui = GetUserInterface();
    PvlObject history(ui.ProgramName());
    history += PvlKeyword("TaviVersion", Version());
    history += PvlKeyword("ProgramVersion", ui.Version());
    history += PvlKeyword("ProgramPath", QCoreApplication::applicationDirPath());
    history += PvlKeyword("ExecutionDateTime", p_startDateTime);
    history += PvlKeyword("HostName", HostName());
    history += PvlKeyword("UserName", UserName());
    history += PvlKeyword("Description", ui.Brief());

    Pvl parameters;
    ui.CommandLine(parameters);
    history.addGroup(parameters.findGroup("UserParameters"));
    return history;
  }


  PvlGroup Application::Accounting() {
    PvlGroup accounting("Accounting");
    const double connectSeconds = static_cast<double>(std::time(nullptr) - p_startSeconds);
    accounting += PvlKeyword("ConnectTime", durationText(connectSeconds));
    const double cpuSeconds = static_cast<double>(std::clock() - p_startClockTicks) / 1000000.0;
    accounting += PvlKeyword("CpuTime", durationText(cpuSeconds));
    return accounting;
  }


  void Application::UpdateProgress(int percent, bool print) {
    if (HasParent()) {
      if (print) {
        iApp->SendParentData("PROGRESS", toString(percent));
      }
    }
    else if (window()) {
      window()->Progress(percent);
    }
    else if (print) {
      // Below 100 the carriage return lets the next report overwrite this one.
      if (percent < 100) {
        std::cout << percent << "% Processed\r" << std::flush;
      }
      else {
        std::cout << percent << "% Processed" << std::endl;
      }
    }
  }


  void Application::UpdateProgress(const QString &text, bool print) {
    if (HasParent()) {
      if (print) {
        iApp->SendParentData("PROGRESSTEXT", text);
      }
    }
    else if (window()) {
      window()->ProgressText(text);
    }
    else if (print) {
      const QString program = (iApp && iApp->p_userInterface)
                                  ? iApp->p_userInterface->ProgramName()
                                  : QFileInfo(Name()).fileName();
      std::cout << program << ": " << text << std::endl;
    }
    ProcessGuiEvents();
  }


  void Application::ProcessGuiEvents() {
    ParameterWindowInterface *parameterWindow = window();
    if (parameterWindow && parameterWindow->ProcessEvents()) {
      throw IException();
    }
  }


  void Application::SendParentData(const QString &code, const QString &data) {
    const QString parentPid = toString(p_userInterface->ParentPid());
    if (!p_parentLink) {
      throw IException(IException::UnclassifiedError,
                       "This process (program) was executed by an existing Tavi 3 process. "
                       "However, we failed to establish a communication channel with the parent "
                       "(launcher) process. The parent process has a PID of [" +
                           parentPid + "]",
                       TAVI_FILEINFO);
    }

    // An ESC inside the data would end the message early and let the rest
    // pass for a message of its own, so it is replaced.
    QString safeData = data;
    safeData.replace(QChar(MessageSeparator), QChar('?'));
    const QByteArray message =
        toEightBit(code + MessageSeparator + safeData + MessageSeparator + "\n");

    const IException sendFailure(
        IException::UnclassifiedError,
        "This process (program) was executed by an exiting Tavi 3 process. A communication "
        "channel was established with the parent (launcher) process, but when we tried to send "
        "data to the parent process an error occurred. The parent process has a PID of [" +
            parentPid + "]",
        TAVI_FILEINFO);
    if (p_parentLink->write(message) != message.size()) {
      throw sendFailure;
    }
    while (p_parentLink->bytesToWrite() > 0) {
      if (!p_parentLink->waitForBytesWritten(-1)) {
        throw sendFailure;
      }
    }
  }


  void Application::SendParentErrors(PvlObject &errors) {
    if (!HasParent()) {
      return;
    }
    for (int g = 0; g < errors.groups(); g++) {
      SendParentData("ERROR", pvlText(errors.group(g)) + "\n");
    }
  }


  PvlGroup Application::GetUnameInfo() {
    const struct {
      const char *keyword;
      const char *option;
    } rows[] = {{"MachineHardware", "-m"}, {"Processor", "-p"},       {"HardwarePlatform", "-i"},
                {"OperatingSystem", "-o"}, {"KernelName", "-s"},      {"KernelVersion", "-v"},
                {"KernelRelease", "-r"},   {"FullUnameString", "-a"}};
    PvlGroup uname("UNAME");
    for (const auto &row : rows) {
      uname += PvlKeyword(row.keyword, firstLineOf("uname", QStringList(row.option), 255));
    }
    return uname;
  }


  PvlGroup Application::GetEnviromentInfo() {
    const struct {
      const char *keyword;
      const char *variable;
    } rows[] = {{"Shell", "SHELL"},
                {"Home", "HOME"},
                {"Pwd", "PWD"},
                {"TAVIROOT", "TAVIROOT"},
                {"TAVI3DATA", "TAVI3DATA"}};
    PvlGroup environment("EnviromentVariables");
    for (const auto &row : rows) {
      environment += PvlKeyword(row.keyword, firstLineOf("printenv", QStringList(row.variable), 254));
    }
    return environment;
  }


  QString Application::GetSystemDiskSpace() {
    return linesOf("df", QStringList());
  }


  QString Application::GetLibraryDependencies(const QString &file) {
    return linesOf("ldd", QStringList({"-v", file}));
  }


  void Application::AddHelperFunctions(const std::map<QString, HelperFunction> &helpers) {
    p_helperFunctions = helpers;
  }


  Application::HelperFunction Application::FindHelperFunction(const QString &name) const {
    const auto found = p_helperFunctions.find(name);
    return found == p_helperFunctions.end() ? nullptr : found->second;
  }


  void Application::writeRunReport(bool successfulRun) {
    // The report describes the run; it never changes how the run ended.
    try {
      const QString file = p_userInterface->GetInfoFileName();
      if (p_batchPass == 0) {
        writeFirstPassReport(file, successfulRun);
        return;
      }
      std::ostringstream text;
      text << SessionLog::TheLog() << "\n";
      if (file.isEmpty()) {
        std::cout << text.str() << std::flush;
        return;
      }
      QFile report(FileName(file).expanded());
      if (report.open(QIODevice::WriteOnly | QIODevice::Append)) {
        writeReportText(report, text.str(), file);
      }
    }
    catch (IException &e) {
      std::cerr << "**WARNING** Unable to write the run-time information report" << std::endl;
      e.print();
    }
  }


  void Application::writeFirstPassReport(const QString &file, bool successfulRun) {
    std::ostringstream logText;
    logText << SessionLog::TheLog();
    Pvl document;
    std::istringstream logReader(logText.str());
    logReader >> document;
    document.addGroup(GetUnameInfo());
    document.addGroup(GetEnviromentInfo());

    // Everything is gathered before the file is made, so a failing probe leaves no half report.
    std::ostringstream text;
    text << document << "\n";
    text << "\n############### User Preferences ################\n"
         << "\n";
    text << Preference::Preferences();
    text << (successfulRun ? "\n############## System Disk Space ################\n"
                           : "\n############ System Disk Space #############\n")
         << "\n";
    text << GetSystemDiskSpace() << "\n";
    text << "\n############ Executable Information #############\n"
         << "\n";
    text << GetLibraryDependencies(QCoreApplication::applicationFilePath()) << "\n";

    if (file.isEmpty()) {
      std::cout << text.str() << std::flush;
      return;
    }
    QFile report(FileName(file).expanded());
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      throw IException(IException::IoError, "Error opening debugging log file [" + file + "]",
                       TAVI_FILEINFO);
    }
    writeReportText(report, text.str(), file);
  }
}
